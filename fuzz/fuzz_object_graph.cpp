// Feeds arbitrary bytes to the object-graph reader (as a document; an array as a list of the
// test-only entity with every member kind, stubs included) and to the catalogue reader (as the
// base64 of a document). Either reads or raises the platform's or the type layer's errors; what
// reads must settle: written, read into new objects and written again, it gives the same text
// twice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/audit_file.h"
#include "platform/base64.h"
#include "platform/log.h"
#include "serialization/catalog_item.h"
#include "serialization/object_graph_reader.h"
#include "serialization/object_graph_writer.h"
#include "tests/serialization/object_graph_test_kinds.h"

namespace {

struct NewObjects {
    std::vector<std::unique_ptr<dral::rt::Object>> made;
    void Find(dral::TStrelbyJsonDeserializer&, const dral::rt::ClassType& type, const std::string&,
              dral::rt::Object*& entity) {
        if (!type.canCreate()) return;
        made.push_back(type.create());
        entity = made.back().get();
    }
};

// The text of what `text` reads as, empty when it reads as nothing or raises.
std::string ReadAndWrite(std::string_view text, NewObjects& objects, bool mayFail) {
    dral::TStrelbyJsonDeserializer reader;
    reader.OnFindObject = dral::MakeCallback<&NewObjects::Find>(&objects);
    dral::rt::Value root;
    try {
        const dral::OrderedJson document = dral::ParseObjectGraph(text);
        if (document.is_array())
            root = reader.FromJson(document, dral::rt::typeOf<std::vector<dral::testing::TGraphKinds*>>());
        else if (dral::rt::Object* entity = reader.FromJson(document))
            root.setObject(entity->rtClass(), entity);
    } catch (const dral::Exception&) {
        if (!mayFail) std::abort();
        return "";
    } catch (const dral::rt::Error&) {
        if (!mayFail) std::abort();
        return "";
    }
    if (root.isEmpty()) return "";
    return dral::TStrelbyJsonSerializer().ToJson(root);
}

void IgnoreLine(void*, std::string_view) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool setUp = [] {
        dral::testing::RegisterGraphKinds();
        dral::SetLogSink(dral::TLogSink{IgnoreLine, nullptr});
        return true;
    }();
    (void)setUp;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    NewObjects first, second, third;
    const std::string written = ReadAndWrite(text, first, true);
    if (!written.empty()) {
        const std::string again = ReadAndWrite(written, second, false);
        // An entity whose identifier is the zero GUID is written with "ID": null and reads as
        // nothing, so the second reading may give no document.
        if (!again.empty() && ReadAndWrite(again, third, false) != again) std::abort();
    }
    try {
        dral::TDeSerializeStringToAreaItem().DeSerializeStringToAreaItem(dral::EncodeBase64(text));
    } catch (const dral::Exception&) {
    } catch (const dral::rt::Error&) {
    }
    return 0;
}
