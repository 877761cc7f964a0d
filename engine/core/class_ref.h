// The record of a member whose value class was loaded on demand: where the member sits (class
// and member index and names) and which class it loaded. Classes keep one; the compiled-code
// stream writes them so that a loaded unit can load the same classes again.
#pragma once

#include <string>
#include <vector>

namespace dral {

class TdiScript;

struct TdiClassRef {
    int ClassIndex = -1;
    int ElementIndex = -1;
    bool ElementIsMethod = false;
    std::string ClassName;
    std::string ElementName;
    int ElementClassIndex = -1;
    std::string ElementClassName;

    // Loads the implicit class again in `script`'s registry: the member's value class, found
    // through the member's owner (code_stream.cpp). Any failure is the internal error
    // "Error loading implicit class reference.\r\n" followed by its message.
    void CheckLoaded(TdiScript& script) const;
};

// The implicit-class records one load of compiled code read, in stream order.
class TdiClassRefs {
public:
    TdiClassRef& Add(int classIndex, int elementIndex, int elementClassIndex, bool elementIsMethod,
                     std::string className, std::string elementName, std::string elementClassName);
    int Count() const { return static_cast<int>(FItems.size()); }
    const TdiClassRef& GetItem(int i) const { return FItems[static_cast<std::size_t>(i)]; }

private:
    std::vector<TdiClassRef> FItems;
};

}  // namespace dral
