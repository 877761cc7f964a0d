// The object-graph reader: fills entities from a parsed document. It never decides where an
// entity comes from: each entity object with an "ID" is looked up in the reader's object map
// (class name + "." + the "ID" text, kept for the reader's life) and otherwise handed to
// `OnFindObject`, which supplies the object to fill. Members are found by key (ASCII case
// ignored) and stored through their properties' setters, or into the field when the key names
// one directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/callback.h"
#include "platform/rt/structured_type.h"
#include "serialization/object_graph_format.h"

namespace dral {

// Documents keep their member order: a "$ref" only reaches an "$id" met before it.
using OrderedJson = nlohmann::ordered_json;

// Arrays and objects nest at most this deep in a document text.
inline constexpr int kMaxJsonDepth = 1024;

// Parses a document text; malformed text and text nested deeper than kMaxJsonDepth raise
// EIncompatibleJsonValueType.
OrderedJson ParseObjectGraph(std::string_view text);

class TStrelbyJsonDeserializer;

// Supplies the entity to fill for a class and an identifier text (an existing one or a new
// one); leaving `entity` nil skips the object. The reader never owns what it is given.
using TFindObjectEvent = TCallback<void(TStrelbyJsonDeserializer& sender, const rt::ClassType& type,
                                        const std::string& id, rt::Object*& entity)>;

// A deferred reference that named an entity the reader did not know.
struct TDeferredLoadItem {
    std::string className;
    std::string classMemberName;
    std::string classKeyName;
    bool isListMember = false;
    std::string itemType;
    std::string itemKey;
};

class TStrelbyJsonDeserializer {
public:
    // Documents nest at most this deep; a deeper one is a reader error, not a stack overflow.
    static constexpr int kMaxDepth = 256;

    TFindObjectEvent OnFindObject;

    // The entity the document's root object gives, or nullptr (a root that is not an entity
    // object, an unknown type name, a "$ref" that resolves to nothing). Raises
    // EIncompatibleJsonValueType for values of the wrong form, EConvertError for number, date
    // and identifier texts that do not read and EMemberTypeNotSupported for members of a kind
    // the format lacks; entities filled so far stay filled (they are the handler's).
    rt::Object* FromJson(const OrderedJson& value);

    // Every entity read so far, in reading order (not owned).
    const std::vector<rt::Object*>& Entities() const { return FEntities; }

    std::size_t DeferredLoadListCount() const { return FDeferredLoadItems.size(); }
    const TDeferredLoadItem& DeferredLoadListGet(std::size_t index) const { return FDeferredLoadItems.at(index); }
    void DeferredLoadListRemoveItem(std::size_t index);
    // Attaches the entity a queued item names to its owner once both are in the object map.
    bool TryResolveReference(const TDeferredLoadItem& item);

private:
    using Scope = std::unordered_map<std::int64_t, rt::Object*>;

    rt::Object* JsonToEntity(const OrderedJson& value);
    rt::Object* ReadEntityObject(const OrderedJson& object);
    rt::Object* HandleReferencedObject(const OrderedJson& object);
    void LoadJsonProperty(rt::Object& entity, const GraphReadMember& member, const OrderedJson& value);
    // The member's new value; false when the JSON value gives none (logged, the member keeps
    // its value).
    bool JsonToSimpleMemberValue(const GraphReadMember& member, const rt::Type& type, ValueKind kind,
                                 const OrderedJson& value, rt::Value& out);
    void StoreMember(rt::Object& entity, const GraphReadMember& member, const rt::Value& value);
    void StoreReference(rt::Object& entity, const GraphReadMember& member, rt::Object* target);
    void StoreList(rt::Object& entity, const GraphReadMember& member, const OrderedJson& array);
    const rt::ClassType* TranslateObjectClass(std::string_view typeName);
    rt::Object* FindEntity(const rt::ClassType& type, const std::string& id);

    std::unordered_map<std::string, rt::Object*> FObjectMap;
    std::vector<rt::Object*> FEntities;
    std::vector<TDeferredLoadItem> FDeferredLoadItems;
    std::vector<Scope> FScopes;
    // Type names met so far and the class each names (nullptr for none).
    std::unordered_map<std::string, const rt::ClassType*> FClasses;
    int FDepth = 0;
};

}  // namespace dral
