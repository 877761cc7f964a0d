// An area item made from the base64 text of its catalogue entry: every entity object in the
// text becomes a new instance, connected to nothing stored.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/area_item.h"
#include "serialization/object_graph_reader.h"

namespace dral {

// The item and every object made with it. Entities hold their associations without owning
// them, so this holder owns them all; the item lives as long as the holder.
struct TAreaItemGraph {
    TIBF_AreaItem* item = nullptr;
    std::vector<std::unique_ptr<rt::Object>> objects;
};

class TDeSerializeStringToAreaItem {
public:
    // The item the text holds, or nullptr for a document whose root is no entity object or
    // names no class. Text that is not JSON once decoded, a root of another class and the
    // reader's errors raise; nothing made survives then.
    std::unique_ptr<TAreaItemGraph> DeSerializeStringToAreaItem(std::string_view text);

private:
    // Makes a new instance of `type` for every identifier.
    void DoFindObject(TStrelbyJsonDeserializer& sender, const rt::ClassType& type, const std::string& id,
                      rt::Object*& entity);

    TAreaItemGraph* FMaking = nullptr;
};

}  // namespace dral
