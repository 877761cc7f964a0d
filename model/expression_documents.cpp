// Deep copies, the nesting guard and the reading routines of the expression and script documents.
#include "model/expression_documents.h"

#include "model/json_members.h"

namespace dral {

namespace {

template <class Document>
std::unique_ptr<Document> DeepCopy(const std::unique_ptr<Document>& source) {
    return source ? std::make_unique<Document>(*source) : nullptr;
}

// How many expressions the reading on this thread is inside. Reading reaches a nested tree only
// through the generic member readers, so the depth travels beside them rather than through them.
thread_local int expressionReadDepth = 0;

class ExpressionReadScope {
public:
    ExpressionReadScope() { ++expressionReadDepth; }
    ~ExpressionReadScope() { --expressionReadDepth; }
    ExpressionReadScope(const ExpressionReadScope&) = delete;
    ExpressionReadScope& operator=(const ExpressionReadScope&) = delete;
};

}  // namespace

// --- Expression ------------------------------------------------------------------------------

Expression::Expression() = default;
Expression::Expression(Expression&& other) noexcept = default;
Expression& Expression::operator=(Expression&& other) noexcept = default;
Expression::~Expression() = default;

Expression::Expression(const Expression& other)
    : _operator(other._operator),
      _operand1(DeepCopy(other._operand1)),
      _operand2(DeepCopy(other._operand2)),
      _operand3(DeepCopy(other._operand3)),
      resultStoragePropertyName(other.resultStoragePropertyName) {}

void Expression::ReadJSON(const nlohmann::json& object) {
    ExpressionReadScope scope;
    ReadJsonMembers(object, *this);
}

// --- Operand ---------------------------------------------------------------------------------

Operand::Operand() = default;
Operand::Operand(Operand&& other) noexcept = default;
Operand& Operand::operator=(Operand&& other) noexcept = default;
Operand::~Operand() = default;

Operand::Operand(const Operand& other)
    : _type(other._type),
      _variable(other._variable),
      _literal(other._literal),
      _expression(DeepCopy(other._expression)) {}

void Operand::ReadJSON(const nlohmann::json& object) {
    if (expressionReadDepth >= kMaxExpressionDepth) {
        const nlohmann::json* nested = FindMember(object, "_expression");
        if (nested != nullptr && nested->is_object()) {
            throw EJsonDocumentError("Expressions nested deeper than " + std::to_string(kMaxExpressionDepth) +
                                     " levels at member \"_expression\"");
        }
    }
    ReadJsonMembers(object, *this);
}

// --- the script lists of a program -----------------------------------------------------------

std::unique_ptr<JSONAuditScripts> JSONAuditScripts::FromJSONString(std::string_view text) {
    return ReadJsonDocumentOrNew<JSONAuditScripts>(text);
}

std::string JSONAuditScripts::ToJSONString() const { return WriteJsonDocument(*this); }

std::unique_ptr<JSONProgramExpressions> JSONProgramExpressions::FromJSONString(std::string_view text) {
    return ReadJsonDocumentOrNew<JSONProgramExpressions>(text);
}

std::string JSONProgramExpressions::ToJSONString() const { return WriteJsonDocument(*this); }

}  // namespace dral
