// The host object's bulk rule interpreters: a table of rows, each naming a property, a comparison
// and what to do when it holds or not. BulkValidation applies every row's visibility and colour;
// BulkDralMessage writes the text of the first row that holds into one message property.
// Malformed rows are logged and skipped; a value that does not convert ends the script with its
// error, after the end line has been written.
#include <vector>

#include "engine/core/value_arrays.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/value_operations.h"
#include "project/data_accessor.h"

namespace dral {

namespace {

// Operation codes of a rule row.
enum BulkOperation : std::int32_t {
    valEquals = 0,
    valLess,
    valGreater,
    valNotEqual,
    valLessOrEqual,
    valGreaterOrEqual,
    valInRange,
    valNotInRange,
    valIsNullOrEmpty,
    valIsNotNullOrEmpty,
    valAlways,
};

// Visibility codes of a validation row; every other code leaves the visibility alone.
constexpr std::int32_t kHide = 1;
constexpr std::int32_t kShow = 2;
// A colour whose low 32 bits read -1 leaves the colour alone.
constexpr std::int32_t kNoColour = -1;

// One accepted row; the fields a row kind does not carry stay zero, empty or False.
struct TDataAccessorBulkData {
    std::string name;
    std::int32_t operation = 0;
    ScriptValue value;
    ScriptValue value2;
    std::int64_t trueColor = 0;
    std::int64_t falseColor = 0;
    std::int32_t trueVisibility = 0;
    std::int32_t falseVisibility = 0;
    std::string text;
    bool ignore = false;
};

// The texts of one interpreter's lines ("BulkValidation" or "BulkDralMessage").
struct BulkTexts {
    std::string operation;
    std::string Line(std::string_view what) const { return "Error: " + operation + " " + std::string(what); }
};

// A row's element by its fixed index, whatever the row's low bound (an index outside the row
// raises the array's index error).
ScriptValue Element(const ScriptValue& row, std::int32_t index) {
    const std::int32_t at[] = {index};
    return Deref(ScriptArrayGet(row, at));
}

std::int32_t ElementCount(const ScriptValue& row) { return ScriptArrayFirstBound(row).count; }

// The rows of `data` that have the right shape, in table order; everything else is logged.
// `acceptsCount` decides the element counts a row may have.
template <class LogLine, class AcceptsCount, class MakeRecord>
std::vector<TDataAccessorBulkData> ParseRows(LogLine log, const BulkTexts& texts, const ScriptValue& data,
                                             std::string_view wrongCountLine, AcceptsCount acceptsCount,
                                             MakeRecord makeRecord) {
    std::vector<TDataAccessorBulkData> records;
    if (data.IsNull()) {
        log(texts.Line("data is null"));
        return records;
    }
    if (!data.IsArray()) {
        log(texts.Line("data is not an array"));
        return records;
    }
    if (ScriptArrayDimensionCount(data) > 1) {
        log(texts.Line("data is not a 1d array"));
        return records;
    }
    for (const std::int32_t i : ScriptArrayIndexes(data)) {
        const std::int32_t at[] = {i};
        const ScriptValue row = Deref(ScriptArrayGet(data, at));
        if (row.IsNull())
            log(texts.Line("data row is null"));
        else if (!row.IsArray())
            log(texts.Line("data row is not an array"));
        else if (ScriptArrayDimensionCount(row) > 1)
            log(texts.Line("data row is not a 1d array"));
        else if (!acceptsCount(ElementCount(row)))
            log(texts.Line(wrongCountLine));
        else
            records.push_back(makeRecord(row));
    }
    return records;
}

bool IsNullOrEmpty(const ScriptValue& p) { return p.IsText() ? VarToStr(p).IsEmpty() : p.IsNull(); }

// Whether the record's condition holds for the property value `p`.
bool Holds(const TDataAccessorBulkData& record, const ScriptValue& p) {
    switch (record.operation) {
        case valEquals: return ScriptValueEqual(p, record.value);
        case valLess: return ScriptValueLess(p, record.value);
        case valGreater: return ScriptValueGreater(p, record.value);
        case valNotEqual: return !ScriptValueEqual(p, record.value);
        case valLessOrEqual: return ScriptValueLessOrEqual(p, record.value);
        case valGreaterOrEqual: return ScriptValueGreaterOrEqual(p, record.value);
        case valInRange: return ScriptValueLessOrEqual(record.value, p) && ScriptValueLessOrEqual(p, record.value2);
        case valNotInRange: return !(ScriptValueLessOrEqual(record.value, p) && ScriptValueLessOrEqual(p, record.value2));
        case valIsNullOrEmpty: return IsNullOrEmpty(p);
        case valIsNotNullOrEmpty: return !IsNullOrEmpty(p);
        default: return true;  // valAlways
    }
}

bool KnownOperation(std::int32_t operation) { return operation >= valEquals && operation <= valAlways; }

}  // namespace

// Runs `body` between the interpreter's start and end lines; the end line is written also when
// the body raises.
template <class Body>
void TDataAccessor::BetweenBulkLines(std::string_view operation, Body body) {
    Log(std::string(operation) + " start");
    try {
        body();
    } catch (...) {
        Log(std::string(operation) + " end");
        throw;
    }
    Log(std::string(operation) + " end");
}

void TDataAccessor::BulkValidation(const ScriptValue& argument) {
    const BulkTexts texts{"BulkValidation"};
    BetweenBulkLines(texts.operation, [&] {
        const std::vector<TDataAccessorBulkData> records = ParseRows(
            [this](std::string_view line) { Log(line); }, texts, Deref(argument), "data row has invalid item count",
            [](std::int32_t count) { return count == 8; },
            [](const ScriptValue& row) {
                TDataAccessorBulkData record;
                record.name = VarToStr(Element(row, 0)).ToUtf8();
                record.operation = ScriptValueAsInteger(Element(row, 1));
                record.value = Element(row, 2);
                record.value2 = Element(row, 3);
                record.trueColor = ScriptValueAsInt64(Element(row, 4));
                record.falseColor = ScriptValueAsInt64(Element(row, 5));
                record.trueVisibility = ScriptValueAsInteger(Element(row, 6));
                record.falseVisibility = ScriptValueAsInteger(Element(row, 7));
                return record;
            });
        for (const TDataAccessorBulkData& record : records) {
            const ScriptValue p = record.operation == valAlways ? ScriptValue() : GetProperty(record.name);
            if (!KnownOperation(record.operation)) {
                Log(texts.Line("data row has unknown opcode"));
                continue;
            }
            const bool holds = Holds(record, p);
            const std::int32_t visibility = holds ? record.trueVisibility : record.falseVisibility;
            if (visibility == kHide) SetVisibility(record.name, false);
            if (visibility == kShow) SetVisibility(record.name, true);
            const auto colour = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(static_cast<std::uint64_t>(holds ? record.trueColor : record.falseColor)));
            if (colour != kNoColour) SetBackgroundColor(record.name, colour);
        }
    });
}

void TDataAccessor::BulkDralMessage(const ScriptValue& argument, const std::string& messagePropertyName) {
    const BulkTexts texts{"BulkDralMessage"};
    BetweenBulkLines(texts.operation, [&] {
        const std::vector<TDataAccessorBulkData> records = ParseRows(
            [this](std::string_view line) { Log(line); }, texts, Deref(argument), "data row has wrong item count",
            [](std::int32_t count) { return count == 5 || count == 6; },
            [](const ScriptValue& row) {
                TDataAccessorBulkData record;
                record.name = VarToStr(Element(row, 0)).ToUtf8();
                record.operation = ScriptValueAsInteger(Element(row, 1));
                record.value = Element(row, 2);
                record.value2 = Element(row, 3);
                record.text = VarToStr(Element(row, 4)).ToUtf8();
                if (ElementCount(row) == 6) record.ignore = ScriptValueAsBool(Element(row, 5));
                return record;
            });
        for (const TDataAccessorBulkData& record : records) {
            if (record.ignore) continue;
            const ScriptValue p = record.operation == valAlways ? ScriptValue() : GetProperty(record.name);
            if (!KnownOperation(record.operation)) {
                Log(texts.Line("data row has unknown opcode"));
                continue;
            }
            if (!Holds(record, p)) continue;
            Log("TDataAccessor.BulkDralMessage: SetProperty \"" + messagePropertyName + "\" to \"" + record.text + "\"");
            SetProperty(messagePropertyName, ScriptValue::Text(UString::FromUtf8(record.text)));
            break;
        }
    });
}

}  // namespace dral
