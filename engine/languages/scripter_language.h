// The scripter hosts place on their forms: `TdiRarorezo`, a scripter with a choice of dialect.
// Every unit it makes is of the class its `DefaultLanguage` names at that moment; units made
// earlier keep their class.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/scripter.h"
#include "engine/languages/grammar_script.h"

namespace dral {

enum TScriptLanguage : std::uint8_t { slPascal = 0, slBasic = 1 };

class TdiBaseScripter : public TdiCustomScripter {
public:
    static std::unique_ptr<TdiBaseScripter> Create();
    // Pascal, short-circuit evaluation and explicit declarations are set here, before Init(),
    // so everything the build does already sees them.
    TdiBaseScripter();

    // Builds the scripter, then tells OnGlobalScripterCreate.
    void Init() override;

    TScriptLanguage DefaultLanguage() const { return FDefaultLanguage; }
    // Takes effect at the next unit made; existing units keep their dialect.
    void SetDefaultLanguage(TScriptLanguage value) { FDefaultLanguage = value; }
    // Basic gives the Basic class; every other value (out-of-range ones too) the Pascal class.
    static TScriptClass LanguageToClass(TScriptLanguage language);
    TScriptClass DefaultScriptClass() const override { return LanguageToClass(FDefaultLanguage); }
    // A new unit of that dialect in Scripts; the current unit stays.
    TdiScript* AddScript(TScriptLanguage language);

protected:
    void DefineInternalClasses() override;

private:
    TScriptLanguage FDefaultLanguage = slPascal;
};

class TdiRarorezo : public TdiBaseScripter {
public:
    static std::unique_ptr<TdiRarorezo> Create();
};

}  // namespace dral
