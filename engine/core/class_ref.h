// The record of a member whose value class was loaded on demand: where the member sits (class
// and member index and names) and which class it loaded. Classes keep one; the compiled-code
// stream writes them so that a loaded unit can load the same classes again.
#pragma once

#include <string>

namespace dral {

struct TdiClassRef {
    int ClassIndex = -1;
    int ElementIndex = -1;
    bool ElementIsMethod = false;
    std::string ClassName;
    std::string ElementName;
    int ElementClassIndex = -1;
    std::string ElementClassName;
};

}  // namespace dral
