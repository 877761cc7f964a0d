// The host object's log path: single lines to the owner's OnLog, LogString's unfolding of
// values and arrays, and the listing of a bulk retrieval result.
#include <initializer_list>
#include <span>

#include "engine/core/value_arrays.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "platform/exception.h"
#include "platform/format_text.h"
#include "project/data_accessor.h"
#include "project/project.h"

namespace dral {

namespace {

// VarToStr can raise for a value that has no text, and each caller decides whether to catch it.
std::string Text(const ScriptValue& value) { return VarToStr(value).ToUtf8(); }

std::string Formatted(std::u16string_view format, std::initializer_list<FormatArg> args) {
    return Format(format, std::span<const FormatArg>(args.begin(), args.size())).ToUtf8();
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

// Logging needs an owner and a set OnLog handler. Callers test it first so they skip building
// texts nobody will see.
bool TDataAccessor::Logging() const { return owner != nullptr && owner->OnLog(); }

void TDataAccessor::Log(std::string_view line) {
    // The handler receives the owner, not this accessor.
    if (Logging()) owner->OnLog()(owner, line);
}

void TDataAccessor::LogString(const ScriptValue& argument) {
    if (!Logging()) return;
    // A reference is judged by its target, so Null or an array behind a reference is handled like
    // a direct one.
    const ScriptValue value = Deref(argument);
    if (value.IsNull()) {
        Log("DRAL.LogString: IsNull");
        return;
    }
    if (value.IsEmpty()) {
        Log("DRAL.LogString: IsEmpty");
        return;
    }
    if (!value.IsArray()) {
        std::string line;
        try {
            line = Text(value);
        } catch (const Exception& e) {
            line = "DRAL.LogString (exception): " + e.Message().ToUtf8();
        }
        Log(line);
        return;
    }
    // Conversion errors of elements are deliberately not caught: they end the script.
    Log("DRAL.LogString IsArray:");
    // This walks the indexes of the outer array. A scalar element logs as "i: text", and a nested
    // array is unfolded below.
    for (const std::int32_t i : ScriptArrayIndexes(value)) {
        // ScriptArrayGet takes a list of indexes, so a one-element list addresses position i of
        // this array.
        const std::int32_t outer[] = {i};
        const ScriptValue element = Deref(ScriptArrayGet(value, outer));
        const std::string index = std::to_string(i);
        if (!element.IsArray()) {
            if (element.IsNull())
                Log(index + ": Null");
            else if (element.IsEmpty())
                Log(index + ": Empty");
            else
                Log(index + ": " + Text(element));
            continue;
        }
        // One level of nesting is expanded. Element j of element i logs as "[i,j]: text", for
        // example "[2,0]: abc", while anything deeper goes through Text.
        for (const std::int32_t j : ScriptArrayIndexes(element)) {
            const std::int32_t inner[] = {j};
            const ScriptValue item = Deref(ScriptArrayGet(element, inner));
            // Lower-case "null" and "empty" mark inner items, as opposed to "Null" and "Empty" for
            // outer ones.
            const std::string text = item.IsNull() ? "null" : item.IsEmpty() ? "empty" : Text(item);
            Log("[" + index + "," + std::to_string(j) + "]: " + text);
        }
    }
}

void TDataAccessor::LogTDataAccessorBulkResult(TDataAccessorBulkResult* value) {
    Log("DRAL.LogTDataAccessorBulkResult-> Start");
    // A null result still logs the Start line but never the End line.
    if (!value) return;
    Log("Item Count: " + std::to_string(value->items.size()));
    for (std::size_t i = 0; i < value->items.size(); ++i) {
        const TDataAccessorBulkResultRow& row = value->items[i];
        Log("ItemIndex: " + std::to_string(i));
        Log("AreaID: " + row.areaID);
        Log(std::string("hasExisting: ") + TrueFalse(row.hasExisting));
        Log(std::string("hasRecommendation: ") + TrueFalse(row.hasRecommendation));
        Log("existingOID: " + row.existingOID);
        Log("existingCount: " + std::to_string(row.existingCount));
        Log("recommendedCount: " + std::to_string(row.recommendedCount));
        Log("existingInstallationState: " + std::to_string(row.existingInstallationState));
        Log("recommendedInstallationState: " + std::to_string(row.recommendedInstallationState));
        // %g with an Extended argument picks the shorter of fixed and exponent notation.
        Log(Formatted(u"unitInstallationCost: %g", {FormatArg::Extended(row.unitInstallationCost)}));
        Log(Formatted(u"unitInstallationPrice: %g", {FormatArg::Extended(row.unitInstallationPrice)}));
        Log(Formatted(u"unitInstallationTax: %g", {FormatArg::Extended(row.unitInstallationTax)}));
        Log(Formatted(u"unitItemCost: %g", {FormatArg::Extended(row.unitItemCost)}));
        Log(Formatted(u"unitItemPrice: %g", {FormatArg::Extended(row.unitItemPrice)}));
        Log(std::string("usedInProposal: ") + TrueFalse(row.usedInProposal));
        Log("existingValues->");
        // The value lists may be Null, Empty, scalars or arrays, and LogString reports each case
        // in its own form.
        LogString(row.existingValues);
        Log("recommendedValues->");
        LogString(row.recommendedValues);
        // After each row's values, an empty text is passed through LogString.
        LogString(ScriptValue::Text(UString()));
    }
    // The End line is written only when the loop completed, which also means the result was not
    // null.
    Log("DRAL.LogTDataAccessorBulkResult-> End");
}

}  // namespace dral
