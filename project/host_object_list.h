// An owning list of host objects that scripts read like the platform's generic object list: a
// `Count`, and the rows through the default indexed property `Items` (so `list[i]` and
// `list.Items[i]` both work). The bulk result and the utilities object keep their rows in one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/rt/builder.h"
#include "platform/rt/object.h"
#include "platform/rt/type_of.h"

namespace dral {

template <class T>
class THostObjectList : public rt::Object {
    DRAL_RT_CLASS(THostObjectList<T>)

public:
    // Describes the list class for scripts under `name` (registering it again changes nothing).
    static void Register(std::string name, std::string unitName) {
        rt::ClassBuilder<THostObjectList<T>>(std::move(name), std::move(unitName))
            .property("Count", &THostObjectList::Count)
            .property("Items", &THostObjectList::Item)
            .asDefault();
    }

    // Appends a row and keeps it until the list goes.
    T& Add(std::unique_ptr<T> row) { return *rows_.emplace_back(std::move(row)); }

    std::int32_t Count() const { return static_cast<std::int32_t>(rows_.size()); }
    // The row at a 0-based index; any other index raises into the script.
    T* Item(std::int32_t index) const {
        if (index < 0 || index >= Count()) throw Exception("Argument out of range");
        return rows_[static_cast<std::size_t>(index)].get();
    }

    std::size_t size() const { return rows_.size(); }
    T& operator[](std::size_t index) const { return *rows_[index]; }

private:
    std::vector<std::unique_ptr<T>> rows_;
};

}  // namespace dral
