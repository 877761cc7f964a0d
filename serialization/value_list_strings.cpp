// Reading a program's value-list documents for one value-list type.
#include "serialization/value_list_strings.h"

#include "model/json_document.h"
#include "model/program.h"
#include "model/value_list_models.h"

namespace dral {

std::vector<std::string> GetValueListStrings(const TIBF_Program* program, std::string_view valueListType,
                                             bool& allowManualEntries) {
    std::vector<std::string> values;
    if (!program) return values;
    // The overrides document is read only when its text is non-empty. A null read result leaves
    // the flag as it is, and the break means a later entry for the same type is never looked at.
    if (const std::string& text = program->GetValueListOverrideManualEntries(); !text.empty()) {
        if (auto overrides = ReadJsonDocument<TQDEModel_ValueListOverrideManualEntries>(text)) {
            for (const auto& entry : overrides->items) {
                if (entry.ValueListTypeName == valueListType) {
                    allowManualEntries = entry.value;
                    break;
                }
            }
        }
    }
    // The Values are copied from the first matching list only. No text, no read result or no match
    // leaves the result empty.
    if (const std::string& text = program->GetValueListValues(); !text.empty()) {
        if (auto lists = ReadJsonDocument<TQDEModel_ValueListValues>(text)) {
            for (const auto& list : lists->items) {
                if (list.ValueListTypeName == valueListType) {
                    values = list.Values;
                    break;
                }
            }
        }
    }
    return values;
}

}  // namespace dral
