// The object-graph writer: one entity and everything reachable from it as one compact JSON
// document, written straight onto JsonWriter. Entities are numbered in the order they are first
// met (depth-first, from 1 in every document); a later meeting writes {"$ref": n}.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/json_writer.h"
#include "platform/rt/value.h"
#include "serialization/lazy_stubs.h"
#include "serialization/object_graph_format.h"

namespace dral {

class TStrelbyJsonSerializer {
public:
    // The default model and the format's key names.
    TStrelbyJsonSerializer();
    explicit TStrelbyJsonSerializer(const TGraphMappingModel& mapping);
    // Takes the settings over (null gives the format's key names).
    TStrelbyJsonSerializer(const TGraphMappingModel& mapping, std::unique_ptr<TJsonKeySettings> settings);

    // The document of `entity` ("null" for none). Lazy associations are loaded first, so the
    // document is always complete. Raises EMemberTypeNotSupported for a member of a kind the
    // format has no form for, and lets the errors of loading and of date text pass.
    std::string ToJson(rt::Object* entity);
    // The document of an entity held in `value`, or of a list of entities: an array of their
    // objects (without "$selfcontained"), numbered together. Other values raise rt::Error.
    std::string ToJson(const rt::Value& value);
    // The stub of an unloaded association or of an unread blob.
    std::string ToJson(const TJsonProxyInfo& info);
    std::string ToJson(const TBlobInfo& info);

    // The same documents as JSON values; an entity's root object carries "$selfcontained" only
    // when `selfContained` is set (ToJson sets it).
    OrderedJson ToJsonValue(rt::Object* entity, bool selfContained);
    OrderedJson ToJsonValue(const TJsonProxyInfo& info);
    OrderedJson ToJsonValue(const TBlobInfo& info);

    const TJsonKeySettings& Settings() const { return *FSettings; }

    // Field names that are never written (ASCII case ignored); empty unless a caller fills it.
    std::vector<std::string> excludedPropertyNames;

private:
    void Start();
    std::string EntityDocument(rt::Object* entity, bool selfContained);
    void EntityToJson(rt::Object* entity, bool selfContained, bool identifierOnly);
    void ListToJson(const rt::ListType& list, const void* items);
    void BlobInfoToJson(const TBlobInfo& info);
    // The members of a stub after its marker, and its end.
    void StubRestToJson(const std::string& className, const std::string& memberName, const TVariantValue& key);
    void VariantToJson(const TVariantValue& value);
    void MemberToJson(const GraphWriteMember& member, rt::Object& owner);
    void ValueToJson(const GraphWriteMember& member, const ValueShape& shape, const rt::Value& value);
    bool IsExcluded(const std::string& fieldName) const;

    const TGraphMappingModel* FExplorer;
    std::unique_ptr<const TJsonKeySettings> FSettings;
    JsonWriter FWriter;
    // The "$id" each entity of the current document got, by address.
    std::unordered_map<const rt::Object*, std::int64_t> FObjectMap;
    std::int64_t FCurId = 0;
};

}  // namespace dral
