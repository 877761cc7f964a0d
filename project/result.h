// One typed property value of a project (a number, a Boolean, a text or an error text). Values
// are shared between the project's dictionaries, so they live behind std::shared_ptr.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dral {

enum class TResultDatatype { rdtDouble = 0, rdtBoolean = 1, rdtString = 2, rdtError = 3 };

// The type's name ("rdtDouble" ...), the form in which it is stored and written.
std::string_view ResultDatatypeName(TResultDatatype type);
std::optional<TResultDatatype> ResultDatatypeFromName(std::string_view name);

class TResult {
public:
    // Which of the next four fields carries the value; readers look only at that one, the others
    // keep their initial values.
    TResultDatatype dataType = TResultDatatype::rdtDouble;
    double valueDouble = 0;
    bool valueBoolean = false;
    std::string valueString;  // UTF-8
    std::string valueError;   // UTF-8
};

using TResultPtr = std::shared_ptr<TResult>;

}  // namespace dral
