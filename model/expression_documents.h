// The expression and script documents of a program: stored parse trees (`Expression`, `Operand`),
// the expression set of a class identifier (`Expressions`), script expressions, audit-step scripts
// and the two script lists kept in program text columns. Each class lists its members with their
// keys once (json_members.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"

namespace dral {

// Expression trees nest through operands without a limit of their own; reading, copying, freeing
// and turning a tree into script text all recurse, so a document nested deeper than this many
// expressions is refused (EJsonDocumentError naming "_expression") instead of overflowing the stack.
inline constexpr int kMaxExpressionDepth = 256;

class Operand;

// A node of a parse tree: an operator over up to three operands.
class Expression {
public:
    std::string _operator;
    std::unique_ptr<Operand> _operand1;  // each null when absent
    std::unique_ptr<Operand> _operand2;
    std::unique_ptr<Operand> _operand3;
    std::string resultStoragePropertyName;

    Expression();
    // A deep copy: the operator, the result property and copies of the operands present.
    Expression(const Expression& other);
    Expression(Expression&& other) noexcept;
    Expression& operator=(Expression&& other) noexcept;
    Expression& operator=(const Expression&) = delete;
    ~Expression();

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("_operator", &Expression::_operator);
        visit("_operand1", &Expression::_operand1);
        visit("_operand2", &Expression::_operand2);
        visit("_operand3", &Expression::_operand3);
        visit("resultStoragePropertyName", &Expression::resultStoragePropertyName);
    }
    void ReadJSON(const nlohmann::json& object);
};

// A leaf or a nested tree: `_type` is "variable", "literal" or "expression".
class Operand {
public:
    std::string _type;
    std::string _variable;  // the property name of a variable operand
    std::string _literal;   // the value of a literal operand
    std::unique_ptr<Expression> _expression;  // the nested tree of an expression operand

    Operand();
    // A deep copy: type, variable, literal and a copy of the nested tree when present.
    Operand(const Operand& other);
    Operand(Operand&& other) noexcept;
    Operand& operator=(Operand&& other) noexcept;
    Operand& operator=(const Operand&) = delete;
    ~Operand();

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("_type", &Operand::_type);
        visit("_variable", &Operand::_variable);
        visit("_literal", &Operand::_literal);
        visit("_expression", &Operand::_expression);
    }
    void ReadJSON(const nlohmann::json& object);
};

// A script text and the property that receives its result.
class ScriptExpression {
public:
    std::string version;
    std::string script;
    std::string resultStoragePropertyName;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("version", &ScriptExpression::version);
        visit("script", &ScriptExpression::script);
        visit("resultStoragePropertyName", &ScriptExpression::resultStoragePropertyName);
    }
};

// The expression set of one class identifier: when it is evaluated, for which file types, and
// the trees and scripts it holds.
class Expressions {
public:
    bool importBasicFileData = false;
    bool importCompleteFileData = false;
    bool isJSONResult = false;
    bool isStoreResultInItem = false;
    std::string jsonResultPropertyName;
    bool evaluateOnAddToArea = false;
    bool evaluateOnItemInfoButton = false;
    std::string evaluateOnItemInfoButtonText;
    bool evaluateOnItemInfoClose = false;
    bool evaluateOnProposalCalculation = false;
    bool evaluateOnItemInfoPropertyChange = false;
    bool evaluateOnIsCompleteQuery = false;
    bool evaluateOnBeforeItemDeleting = false;
    bool evaluateOnItemInfoOpen = false;
    bool evaluateOnFTSiteAssessmentData = false;
    bool evaluateOnFTProposalData = false;
    bool evaluateOnFTInstallationData = false;
    bool evaluateOnFTVerificationData = false;
    bool evaluateOnFTSiteAssessmentDataNoTransformations = false;
    bool evaluateOnFTInstallationDataNoTransformations = false;
    bool evaluateOnFTVerificationDataNoTransformations = false;
    bool evaluateOnFTCallbackNoTransformations = false;
    std::string classIdentifier;
    bool isExisting = false;
    std::vector<Expression> _expressions;
    std::vector<ScriptExpression> _scriptExpressions;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("importBasicFileData", &Expressions::importBasicFileData);
        visit("importCompleteFileData", &Expressions::importCompleteFileData);
        visit("isJSONResult", &Expressions::isJSONResult);
        visit("isStoreResultInItem", &Expressions::isStoreResultInItem);
        visit("jsonResultPropertyName", &Expressions::jsonResultPropertyName);
        visit("evaluateOnAddToArea", &Expressions::evaluateOnAddToArea);
        visit("evaluateOnItemInfoButton", &Expressions::evaluateOnItemInfoButton);
        visit("evaluateOnItemInfoButtonText", &Expressions::evaluateOnItemInfoButtonText);
        visit("evaluateOnItemInfoClose", &Expressions::evaluateOnItemInfoClose);
        visit("evaluateOnProposalCalculation", &Expressions::evaluateOnProposalCalculation);
        visit("evaluateOnItemInfoPropertyChange", &Expressions::evaluateOnItemInfoPropertyChange);
        visit("evaluateOnIsCompleteQuery", &Expressions::evaluateOnIsCompleteQuery);
        visit("evaluateOnBeforeItemDeleting", &Expressions::evaluateOnBeforeItemDeleting);
        visit("evaluateOnItemInfoOpen", &Expressions::evaluateOnItemInfoOpen);
        visit("evaluateOnFTSiteAssessmentData", &Expressions::evaluateOnFTSiteAssessmentData);
        visit("evaluateOnFTProposalData", &Expressions::evaluateOnFTProposalData);
        visit("evaluateOnFTInstallationData", &Expressions::evaluateOnFTInstallationData);
        visit("evaluateOnFTVerificationData", &Expressions::evaluateOnFTVerificationData);
        visit("evaluateOnFTSiteAssessmentDataNoTransformations", &Expressions::evaluateOnFTSiteAssessmentDataNoTransformations);
        visit("evaluateOnFTInstallationDataNoTransformations", &Expressions::evaluateOnFTInstallationDataNoTransformations);
        visit("evaluateOnFTVerificationDataNoTransformations", &Expressions::evaluateOnFTVerificationDataNoTransformations);
        visit("evaluateOnFTCallbackNoTransformations", &Expressions::evaluateOnFTCallbackNoTransformations);
        visit("classIdentifier", &Expressions::classIdentifier);
        visit("isExisting", &Expressions::isExisting);
        visit("_expressions", &Expressions::_expressions);
        visit("_scriptExpressions", &Expressions::_scriptExpressions);
    }
};

// One audit-step script with the file types it applies to.
class AuditScriptExpression {
public:
    std::string version;
    int32_t order = 0;
    bool evaluateOnFTSiteAssessmentData = false;
    bool evaluateOnFTProposalData = false;
    bool evaluateOnFTInstallationData = false;
    bool evaluateOnFTVerificationData = false;
    bool evaluateOnFTSiteAssessmentDataNoTransformations = false;
    bool evaluateOnFTInstallationDataNoTransformations = false;
    bool evaluateOnFTVerificationDataNoTransformations = false;
    bool evaluateOnFTCallbackNoTransformations = false;
    std::string script;
    std::string title;
    std::string scriptID;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("version", &AuditScriptExpression::version);
        visit("order", &AuditScriptExpression::order);
        visit("evaluateOnFTSiteAssessmentData", &AuditScriptExpression::evaluateOnFTSiteAssessmentData);
        visit("evaluateOnFTProposalData", &AuditScriptExpression::evaluateOnFTProposalData);
        visit("evaluateOnFTInstallationData", &AuditScriptExpression::evaluateOnFTInstallationData);
        visit("evaluateOnFTVerificationData", &AuditScriptExpression::evaluateOnFTVerificationData);
        visit("evaluateOnFTSiteAssessmentDataNoTransformations", &AuditScriptExpression::evaluateOnFTSiteAssessmentDataNoTransformations);
        visit("evaluateOnFTInstallationDataNoTransformations", &AuditScriptExpression::evaluateOnFTInstallationDataNoTransformations);
        visit("evaluateOnFTVerificationDataNoTransformations", &AuditScriptExpression::evaluateOnFTVerificationDataNoTransformations);
        visit("evaluateOnFTCallbackNoTransformations", &AuditScriptExpression::evaluateOnFTCallbackNoTransformations);
        visit("script", &AuditScriptExpression::script);
        visit("title", &AuditScriptExpression::title);
        visit("scriptID", &AuditScriptExpression::scriptID);
    }
};

// The audit-step scripts of a program.
class JSONAuditScripts {
public:
    std::vector<AuditScriptExpression> scripts;

    // An empty text gives a new empty list; any other text is read as a JSON document, so "null"
    // and blanks give none and a text that is not a JSON object raises EJsonDocumentError.
    static std::unique_ptr<JSONAuditScripts> FromJSONString(std::string_view text);
    std::string ToJSONString() const;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("scripts", &JSONAuditScripts::scripts);
    }
};

// The expression sets of a program for area items, building or client information.
class JSONProgramExpressions {
public:
    std::vector<Expressions> items;

    // As JSONAuditScripts::FromJSONString.
    static std::unique_ptr<JSONProgramExpressions> FromJSONString(std::string_view text);
    std::string ToJSONString() const;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        // The one member without an explicit key: its member name, "FItems", without the "F" and
        // lower-cased.
        visit("items", &JSONProgramExpressions::items);
    }
};

}  // namespace dral
