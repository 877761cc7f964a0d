// Reading one catalogue entry into new objects with a reader of its own.
#include "serialization/catalog_item.h"

#include "platform/base64.h"
#include "platform/utf.h"

namespace dral {

std::unique_ptr<TAreaItemGraph> TDeSerializeStringToAreaItem::DeSerializeStringToAreaItem(std::string_view text) {
    // The type names of the text are looked up among registered classes.
    // The bytes are read as UTF-8; invalid sequences become U+FFFD.
    const OrderedJson document = ParseObjectGraph(Utf16ToUtf8(Utf8ToUtf16(DecodeBase64(text))));
    auto graph = std::make_unique<TAreaItemGraph>();
    TStrelbyJsonDeserializer reader;
    reader.OnFindObject = MakeCallback<&TDeSerializeStringToAreaItem::DoFindObject>(this);
    FMaking = graph.get();
    rt::Object* root = nullptr;
    try {
        root = reader.FromJson(document);
    } catch (...) {
        FMaking = nullptr;
        throw;
    }
    FMaking = nullptr;
    if (!root) return nullptr;
    graph->item = dynamic_cast<TIBF_AreaItem*>(root);
    if (!graph->item) throw rt::Error("Invalid class typecast: " + root->rtClass().name() + " is not TIBF_AreaItem");
    return graph;
}

void TDeSerializeStringToAreaItem::DoFindObject(TStrelbyJsonDeserializer&, const rt::ClassType& type,
                                                const std::string&, rt::Object*& entity) {
    // A class without a factory gets no object, and the reader skips it.
    if (!FMaking || !type.canCreate()) return;
    FMaking->objects.push_back(type.create());
    entity = FMaking->objects.back().get();
}

}  // namespace dral
