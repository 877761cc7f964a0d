// The values a funding program allows for one value-list type, from the value-list documents
// kept in the program's text columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dral {

class TIBF_Program;

// The `Values` of the first entry of the program's value-list values whose type name is exactly
// `valueListType` (case counts), in their order; and, when the program's manual-entry overrides
// hold an entry for that type, its flag in `allowManualEntries` (otherwise the flag is left as
// it is). Without a program: no values, flag untouched. A document text that does not read
// raises EJsonDocumentError.
std::vector<std::string> GetValueListStrings(const TIBF_Program* program, std::string_view valueListType,
                                             bool& allowManualEntries);

}  // namespace dral
