// The object-graph reader: fills entities from a parsed document. It never decides where an
// entity comes from: each entity object with an "ID" is looked up in the reader's object map
// (class name + "." + the "ID" text, kept for the reader's life) and otherwise handed to
// `OnFindObject`, which supplies the object to fill. Members are found by key (ASCII case
// ignored) and stored through their properties' setters, or into the field when the key names
// one directly. Lazy-loading stubs leave a controller on their member that asks the reader's
// `ProxyLoader` or `BlobLoader` when the member is first read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/callback.h"
#include "platform/rt/structured_type.h"
#include "platform/rt/value.h"
#include "serialization/lazy_stubs.h"
#include "serialization/object_graph_format.h"

namespace dral {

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

// Told of every entity read, after its members.
using TObjectCreatedEvent = TCallback<void(TStrelbyJsonDeserializer& sender, rt::Object& entity)>;
// Asked for the entity a deferred reference names when the object map has none; leaving
// `entity` nil means there is none.
using TTryResolveEvent =
    TCallback<void(TStrelbyJsonDeserializer& sender, const TDeferredLoadItem& item, rt::Object*& entity)>;

class TStrelbyJsonDeserializer {
public:
    // Documents nest at most this deep; a deeper one is a reader error, not a stack overflow.
    static constexpr int kMaxDepth = 256;

    // The default model and the format's key names.
    TStrelbyJsonDeserializer();
    explicit TStrelbyJsonDeserializer(const TGraphMappingModel& mapping);
    // Takes the settings over (null gives the format's key names).
    TStrelbyJsonDeserializer(const TGraphMappingModel& mapping, std::unique_ptr<TJsonKeySettings> settings);
    TStrelbyJsonDeserializer(const TStrelbyJsonDeserializer&) = delete;
    TStrelbyJsonDeserializer& operator=(const TStrelbyJsonDeserializer&) = delete;
    // Frees the entities its handler supplied when OwnsEntities is set.
    ~TStrelbyJsonDeserializer();

    TFindObjectEvent OnFindObject;
    TObjectCreatedEvent OnEntityCreated;
    TTryResolveEvent OnTryResolveFromDatabase;
    // Whether the reader owns every entity its handler supplies (each freed once, when the
    // reader is); otherwise they stay the handler's.
    bool OwnsEntities = false;
    // Where the stubs of this reader's documents load from; shared with the controllers the stubs
    // leave, which may outlive the reader.
    std::shared_ptr<TJsonProxyLoader> ProxyLoader;
    std::shared_ptr<TJsonBlobLoader> BlobLoader;

    // The entity the document's root object gives, or nullptr (a root that is not an entity
    // object, an unknown type name, a "$ref" that resolves to nothing). Raises
    // EIncompatibleJsonValueType for values of the wrong form, EConvertError for number, date
    // and identifier texts that do not read and EMemberTypeNotSupported for members of a kind
    // the format lacks; entities filled so far stay filled (they are the handler's).
    rt::Object* FromJson(const OrderedJson& value);
    // The same for a document whose root is what `type` holds: for a class, a value holding the
    // entity (typed by the entity's own class; nil of `type` when none); for a list of entities, an array gives a new list
    // holding the entities of the array (those of another class left out and logged), any other
    // value an empty Value. A type that is neither raises rt::Error.
    rt::Value FromJson(const OrderedJson& value, const rt::Type& type);

    // The descriptions a lazy association stub and a lazy blob stub give; a value of another
    // form raises EIncompatibleJsonValueType.
    TJsonProxyInfo ProxyInfoFromJson(const OrderedJson& value) const;
    TBlobInfo BlobInfoFromJson(const OrderedJson& value) const;

    const TJsonKeySettings& Settings() const { return *FSettings; }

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
    // A member that is a lazy association field itself: a stub, an entity, an array or null.
    void JsonToProxy(rt::Object& entity, const GraphReadMember& member, const OrderedJson& value);
    void NoteSupplied(rt::Object* entity);
    const rt::ClassType* TranslateObjectClass(std::string_view typeName);
    rt::Object* FindEntity(const rt::ClassType& type, const std::string& id);

    const TGraphMappingModel* FExplorer;
    std::unique_ptr<const TJsonKeySettings> FSettings;
    std::unordered_map<std::string, rt::Object*> FObjectMap;
    std::vector<rt::Object*> FEntities;
    // Every entity the handler supplied, once each, in supply order.
    std::vector<rt::Object*> FSupplied;
    std::unordered_set<const rt::Object*> FSuppliedSet;
    std::vector<TDeferredLoadItem> FDeferredLoadItems;
    std::vector<Scope> FScopes;
    // Type names met so far and the class each names (nullptr for none).
    std::unordered_map<std::string, const rt::ClassType*> FClasses;
    int FDepth = 0;
};

}  // namespace dral
