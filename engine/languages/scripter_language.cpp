// The dialect choice of the scripter: the class of new units, and the defaults this scripter
// sets before the base build runs.
#include "engine/languages/scripter_language.h"

#include "engine/languages/basic_script.h"
#include "engine/languages/pascal_script.h"

namespace dral {

std::unique_ptr<TdiBaseScripter> TdiBaseScripter::Create() {
    auto scripter = std::make_unique<TdiBaseScripter>();
    scripter->Init();
    return scripter;
}

TdiBaseScripter::TdiBaseScripter() {
    FDefaultLanguage = slPascal;
    SetShortBooleanEval(true);
    SetOptionExplicit(true);
}

void TdiBaseScripter::Init() {
    TdiCustomScripter::Init();
    if (OnGlobalScripterCreate) OnGlobalScripterCreate(*this);
}

void TdiBaseScripter::DefineInternalClasses() {
    TdiCustomScripter::DefineInternalClasses();
    SetScriptClass(&TdiScript::Create);
}

TScriptClass TdiBaseScripter::LanguageToClass(TScriptLanguage language) {
    return language == slBasic ? &TdiBasicScript::Create : &TdiVariruScript::Create;
}

TdiScript* TdiBaseScripter::AddScript(TScriptLanguage language) {
    return Scripts().Add(LanguageToClass(language));
}

std::unique_ptr<TdiRarorezo> TdiRarorezo::Create() {
    auto scripter = std::make_unique<TdiRarorezo>();
    scripter->Init();
    return scripter;
}

}  // namespace dral
