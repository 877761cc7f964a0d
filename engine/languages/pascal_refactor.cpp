// The Pascal refactor: its texts and member headers; see pascal_refactor.h.
#include "engine/languages/pascal_refactor.h"

#include "engine/core/class_members.h"
#include "engine/core/script_info.h"
#include "platform/ascii_case.h"

namespace dral {

namespace {

constexpr RefactorTexts kPascalTexts{u"var ", u": ", u"; ", 2, u"{$FORM", u"}", u"}", u"{$CLASS", u";"};

UString Utf16(const std::string& utf8) { return UString::FromUtf8(utf8); }

}  // namespace

TdiVariruRefactor::TdiVariruRefactor(TdiScript* script) : TdiDialectRefactor(script, kPascalTexts) {}

std::unique_ptr<TdiScriptRefactor> TdiVariruRefactor::Create(TdiScript* script) {
    return std::make_unique<TdiVariruRefactor>(script);
}

std::vector<std::u16string> TdiVariruRefactor::RoutineSkeleton(const TdiRoutineInfo& info) {
    // The skeleton is the header line, then "begin", an empty body line, "end;" and an empty line.
    return {std::u16string(BuildProcedureHeader(info).View()), u"begin", u"", u"end;", u""};
}

UString TdiVariruRefactor::BuildMethodHeader(const TdiMethod& meth) {
    UString hint = BuildMethodHint(meth);
    // The hint is wrapped in parentheses only when it is not empty.
    if (!hint.IsEmpty()) hint = UString(u"(") + hint + UString(u")");
    // A method whose result type is anything other than tkNone is written as a function.
    const char* word = meth.ResultDataType() != tkNone ? "function " : "procedure ";
    return UString::FromLatin1(word) + Utf16(meth.Name()) + hint;
}

UString TdiVariruRefactor::BuildPropertyDeclaration(const TdiProperty& prop) {
    UString hint = BuildPropertyHint(prop);
    if (!hint.IsEmpty()) hint = UString(u"[") + hint + UString(u"]");
    return UString::FromLatin1("property ") + Utf16(prop.Name()) + hint;
}

UString TdiVariruRefactor::BuildProcedureHeader(const TdiRoutineInfo& info) {
    std::u16string args;
    bool grouped = false;
    const TdiVariablesInfo& variables = info.Variables();
    for (std::int32_t i = 0; i < variables.Count(); ++i) {
        const TdiVariableInfo& variable = *variables.GetItem(i);
        // Only arguments (ArgIndex of 0 or more) are written; other variables are skipped.
        if (variable.ArgIndex() < 0) continue;
        if (!args.empty()) args += grouped ? u", " : u"; ";
        if (!grouped && variable.Modifier() == moVar) args += u"var ";
        args += variable.VarName().View();
        // Adjacent arguments with the same type text, compared ignoring ASCII case, and the same
        // modifier share one type: a, b Integer and var c String give "(a, b: Integer; var c:
        // String)". "var " is written only at the start of a group, and a non-argument between two
        // arguments ends the group.
        const TdiVariableInfo* next = variables.GetItem(i + 1);
        if (next && next->ArgIndex() >= 0 && SameAsciiText(next->TypeDecl().View(), variable.TypeDecl().View()) &&
            next->Modifier() == variable.Modifier()) {
            grouped = true;
            continue;
        }
        grouped = false;
        // An argument with an empty type is written as its name alone.
        if (!variable.TypeDecl().IsEmpty()) args.append(u": ").append(variable.TypeDecl().View());
    }
    if (!args.empty()) args = u"(" + args + u")";
    std::u16string header = info.IsFunction() ? u"function " : u"procedure ";
    header += info.Name().View();
    header += args;
    // A result type is appended only for a function that has one; the header always ends with ";".
    if (info.IsFunction() && !info.GetResultTypeDecl().IsEmpty()) header.append(u": ").append(info.GetResultTypeDecl().View());
    header += u';';
    return UString(std::u16string_view(header));
}

}  // namespace dral
