// The Basic refactor: its texts and routine headers; see basic_refactor.h.
#include "engine/languages/basic_refactor.h"

#include "engine/core/script_info.h"

namespace dral {

namespace {

// Basic words for the shared refactor texts, including "ByRef ", " AS ", the ", " separator and
// the #FORM and #CLASS directive starts.
constexpr RefactorTexts kBasicTexts{u"ByRef ", u" AS ", u", ", 1, u"#FORM", u"\r", u"", u"#CLASS", u""};

}  // namespace

TdiBasicRefactor::TdiBasicRefactor(TdiScript* script) : TdiDialectRefactor(script, kBasicTexts) {}

std::unique_ptr<TdiScriptRefactor> TdiBasicRefactor::Create(TdiScript* script) {
    return std::make_unique<TdiBasicRefactor>(script);
}

UString TdiBasicRefactor::BuildProcedureHeader(const TdiRoutineInfo& info) {
    std::u16string args;
    const TdiVariablesInfo& variables = info.Variables();
    for (std::int32_t i = 0; i < variables.Count(); ++i) {
        const TdiVariableInfo& variable = *variables.GetItem(i);
        // Variables with a negative ArgIndex are not arguments, so locals and the result variable
        // are left out. Arguments appear in the order of Variables().
        if (variable.ArgIndex() < 0) continue;
        if (!args.empty()) args += u", ";
        if (variable.Modifier() == moVar) args += u"BYREF ";
        args += variable.VarName().View();
        if (!variable.TypeDecl().IsEmpty()) args.append(u" AS ").append(variable.TypeDecl().View());
    }
    // Parentheses are added only when at least one argument exists: "SUB P" versus "SUB P(BYREF a
    // AS Integer, b)".
    if (!args.empty()) args = u"(" + args + u")";
    std::u16string header = info.IsFunction() ? u"FUNCTION " : u"SUB ";
    header += info.Name().View();
    header += args;
    // A result type is appended only for a function that has one declared, e.g. "FUNCTION F(x) AS
    // Integer".
    if (info.IsFunction() && !info.GetResultTypeDecl().IsEmpty())
        header.append(u" AS ").append(info.GetResultTypeDecl().View());
    return UString(std::u16string_view(header));
}

std::vector<std::u16string> TdiBasicRefactor::RoutineSkeleton(const TdiRoutineInfo& info) {
    // The skeleton is the header, an empty body line, the matching END line and a trailing empty
    // line.
    return {std::u16string(BuildProcedureHeader(info).View()), u"", info.IsFunction() ? u"END FUNCTION" : u"END SUB",
            u""};
}

}  // namespace dral
