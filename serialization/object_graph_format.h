// What the object-graph writer and reader share: marker keys, the server type names of entity
// classes and their way back, member keys, the date text, the error classes, and each class's
// description for both directions (its stored members in writing order and the folded lookup
// from a document key to the member that takes it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/persistence_attributes.h"
#include "platform/date_time.h"
#include "platform/exception.h"
#include "platform/rt/structured_type.h"

namespace dral {

// Marker keys of entity, reference and deferred reference objects and of the lazy-loading stubs.
inline constexpr char kTypeNameKey[] = "$typename";
inline constexpr char kIdKey[] = "$id";
inline constexpr char kSelfContainedKey[] = "$selfcontained";
inline constexpr char kRefKey[] = "$ref";
inline constexpr char kReferenceKey[] = "$reference";
inline constexpr char kProxyKey[] = "$proxy";
inline constexpr char kLazyBlobKey[] = "$lazyblob";
inline constexpr char kStubKeyKey[] = "key";
inline constexpr char kStubClassKey[] = "class";
inline constexpr char kStubMemberKey[] = "member";

// The key names of a document's markers and stubs (the deferred reference object shares the
// stubs' "key", "class" and "member"). The defaults are this format's; a writer or a reader owns
// its settings, never changes them, and writes and looks for exactly these names.
struct TJsonKeySettings {
    std::string typeName = kTypeNameKey;
    std::string id = kIdKey;
    std::string selfContained = kSelfContainedKey;
    std::string ref = kRefKey;
    std::string reference = kReferenceKey;
    std::string proxy = kProxyKey;
    std::string lazyBlob = kLazyBlobKey;
    std::string stubKey = kStubKeyKey;
    std::string stubClass = kStubClassKey;
    std::string stubMember = kStubMemberKey;
};

// Documents keep their member order: a "$ref" only reaches an "$id" met before it.
using OrderedJson = nlohmann::ordered_json;

// A member whose value kind the writer or the reader cannot handle.
DRAL_DECLARE_EXCEPTION(EMemberTypeNotSupported, Exception);
// A variant of a type the writer has no JSON form for.
DRAL_DECLARE_EXCEPTION(EVariantTypeNotSupported, Exception);
// A document value of a form the reader cannot take; the message is kIncompatibleJsonValue
// followed by CR LF and what was wrong.
DRAL_DECLARE_EXCEPTION(EIncompatibleJsonValueType, Exception);
inline constexpr char kIncompatibleJsonValue[] = "Incompatible json value. Cannot serialize to the proper type.";

// "Cannot serialize/deserialize member "<owner>.<member>". Unsupported type: <type>".
[[noreturn]] void ThrowMemberTypeNotSupported(std::string_view owner, std::string_view member, std::string_view type);

// The type name a class is written under: the wire name of an entity class ("ZAV_File" for
// `TIBF_File`), otherwise the class name without one leading upper-case "T".
std::string ServerTypeName(const rt::ClassType& type);
// The first step of reading a type name back: a "T" goes before the last dotted part when that
// part begins with "I" or "i" ("IQF_Organization" -> "TIQF_Organization").
std::string XAFTypeNameToLocalTypeName(std::string_view typeName);
// The class a type name names, case-sensitive: the translated name as a qualified class name
// ("ZerezaZO.BuildingFoundation.TIBF_File"), else its last part as a simple class name, else
// the last part of the name as written as the wire name of an entity class named "TI..." (whose
// unit must match a qualifier); nullptr when none matches.
const rt::ClassType* FindObjectClass(std::string_view typeName);

// The key of a stored field: its name without one leading upper-case "F".
std::string MemberKey(std::string_view fieldName);

// Date-time text: "" for zero, "yyyy-mm-dd" for whole days, "hh:nn:ss.zzz" for a time of day
// alone, else "yyyy-mm-dd hh:nn:ss.zzz"; separators never follow the regional settings.
std::string DateToJson(TDateTime value);
// Reads those forms back ("" gives zero); other text raises EConvertError.
TDateTime JsonToDate(std::string_view text);

// How a member's value travels.
enum class ValueKind : std::uint8_t {
    Unsupported,
    Text,
    Integer,
    Int64,
    Char,
    Enumeration,
    Boolean,
    Real,
    DateTime,
    Guid,
    Bytes,
    Blob,
    Variant,
    Object,
    List,
};

struct ValueShape {
    ValueKind kind = ValueKind::Unsupported;
    // The member's declared type, and the type of its value (the inner type of an optional).
    const rt::Type* type = nullptr;
    const rt::Type* valueType = nullptr;
    // The parts of an optional value ("Nullable<...>" records); nullptr otherwise.
    const rt::Field* nullableValue = nullptr;
    const rt::Field* nullableHas = nullptr;

    bool nullable() const { return nullableValue != nullptr; }
    // The class of the entities a List holds (its value type is the association's class, or the
    // list type of a list kept in a field).
    const rt::ClassType& itemClass() const;
};

// One stored member in writing order.
struct GraphWriteMember {
    const rt::Field* field = nullptr;
    std::string key;
    ValueShape shape;
    // Set for association fields (their values are reached through the holder).
    const AssociationAttribute* association = nullptr;
    bool identity = false;
    bool noSync = false;
    bool identifierOnly = false;
    // A text written as standard base64.
    bool base64 = false;
};

// The member a document key reaches.
struct GraphReadMember {
    // Named in messages: the found member's name and its declaring class.
    std::string name;
    std::string owner;
    // The property the key found (its setter stores), or nullptr when the key found a field.
    const rt::Property* property = nullptr;
    // The field the value lives in: the one found, or the association field behind the property;
    // nullptr for a property over no stored field.
    const rt::Field* field = nullptr;
    ValueShape shape;
    const AssociationAttribute* association = nullptr;
    // An association field that the key names itself (not through a property, nor as the
    // "F" + key of a field without one): it also takes lazy-loading stubs.
    bool lazyField = false;
    // A text read as standard base64 (decided by the key, whatever the class).
    bool base64 = false;
};

class GraphClass {
public:
    explicit GraphClass(const rt::ClassType& type);
    GraphClass(const GraphClass&) = delete;
    GraphClass& operator=(const GraphClass&) = delete;

    const rt::ClassType& type() const { return type_; }
    const std::string& typeName() const { return typeName_; }
    // The stored fields of the class (or of its nearest entity ancestor) and of its entity
    // ancestors, own ones first.
    const std::vector<GraphWriteMember>& writeMembers() const { return writeMembers_; }
    // The member for a document key, ASCII case ignored: a field of that name, a property, a
    // field or property named "_" + key, then the field "F" + key; nullptr when none.
    const GraphReadMember* readMember(std::string_view key) const;

private:
    const rt::ClassType& type_;
    std::string typeName_;
    std::vector<GraphWriteMember> writeMembers_;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::unordered_map<std::string, GraphReadMember, KeyHash, std::equal_to<>> readMembers_;
};

// The description of a class, made on first request; safe from any thread.
const GraphClass& GraphClassOf(const rt::ClassType& type);

// The mapper's model of the mapped classes as the writer and the reader use it: the description
// of each class (its stored members both ways) and the class a type name names. The default
// model covers every registered class; a host may narrow it. Writers and readers do not own it.
class TGraphMappingModel {
public:
    virtual ~TGraphMappingModel() = default;
    static const TGraphMappingModel& Default();

    virtual const GraphClass& ClassOf(const rt::ClassType& type) const { return GraphClassOf(type); }
    // nullptr when the name names no class of the model.
    virtual const rt::ClassType* FindClass(std::string_view typeName) const { return FindObjectClass(typeName); }
};

}  // namespace dral
