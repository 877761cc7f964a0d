// Type names, member keys, date text and the per-class descriptions of the object-graph format.
#include "serialization/object_graph_format.h"

#include <cmath>
#include <memory>
#include <mutex>

#include "model/blob.h"
#include "model/bo_attributes.h"
#include "model/variant_value.h"
#include "platform/ascii_case.h"
#include "platform/date_time_parse.h"
#include "platform/guid.h"
#include "platform/rt/type_of.h"
#include "platform/rt/type_registry.h"
#include "platform/utf.h"
#include "serialization/reflection_helper.h"

namespace dral {
namespace {

// Returns the EntityAttribute among the class's attributes, or nullptr. GraphClass and
// FindObjectClass use its presence to tell entity classes from other classes.
const EntityAttribute* OwnEntityAttribute(const rt::ClassType& type) {
    return rt::findAttribute<EntityAttribute>(type.attributes());
}

// Takes the text after the last dot, or the whole name when there is no dot: "A.B.TIX" gives
// "TIX".
std::string_view LastPart(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

// Fixed separators for the date text, whatever the user's settings are.
const FormatSettings& DateTextSettings() {
    // Built once, on the first call, through thread-safe static initialisation. DateToJson and
    // JsonToDate share it, so text written by one is read back by the other with the same
    // separators and formats.
    static const FormatSettings settings = [] {
        FormatSettings fixed;
        fixed.DateSeparator = u'-';
        fixed.TimeSeparator = u':';
        fixed.DecimalSeparator = u'.';
        fixed.ShortDateFormat = u"yyyy/mm/dd";
        fixed.LongTimeFormat = u"hh:nn:ss";
        return fixed;
    }();
    return settings;
}

// Sorts a declared type into a ValueKind. A "Nullable<...>" record is first unwrapped to the type
// of its fValue. The kind stays Unsupported for a null type, for a Nullable record that lacks
// fValue or fHasValue, and for a type that matches no branch.
ValueShape ShapeOf(const rt::Type* type) {
    ValueShape shape;
    shape.type = type;
    shape.valueType = type;
    if (!type) return shape;
    // A record counts as optional only by this name prefix. The field lookups below decide whether
    // it can be used.
    if (const auto* record = type->as<rt::RecordType>(); record && type->name().starts_with("Nullable<")) {
        shape.nullableValue = record->fieldByName("fValue");
        shape.nullableHas = record->fieldByName("fHasValue");
        shape.valueType = shape.nullableValue ? shape.nullableValue->type() : nullptr;
        // If fValue was found but fHasValue was not, nullable() is still true and the kind stays
        // Unsupported.
        if (!shape.valueType || !shape.nullableHas) return shape;
    }
    const rt::Type& value = *shape.valueType;
    // Types are compared by the address of their registry entry, so only std::string itself is
    // Text.
    if (&value == &rt::typeOf<std::string>()) {
        shape.kind = ValueKind::Text;
    } else if (const auto* enumeration = value.as<rt::EnumType>()) {
        // An enumeration that the registry marks as boolean travels as a JSON Boolean. Other
        // enumerations travel by name or by ordinal.
        shape.kind = enumeration->isBoolean() ? ValueKind::Boolean : ValueKind::Enumeration;
    } else if (value.as<rt::OrdinalType>()) {
        // Int64 is kept apart so its full range is read. Char and WChar read from the first
        // character of a text. Every other ordinal is Integer.
        shape.kind = value.kind() == rt::Kind::Int64                                   ? ValueKind::Int64
                     : value.kind() == rt::Kind::Char || value.kind() == rt::Kind::WChar ? ValueKind::Char
                                                                                         : ValueKind::Integer;
    } else if (value.as<rt::FloatType>()) {
        const std::string& name = value.name();
        // A floating type is DateTime only under these three names. Any other floating type name
        // is Real.
        shape.kind = name == "TDateTime" || name == "TDate" || name == "TTime" ? ValueKind::DateTime : ValueKind::Real;
    } else if (&value == &rt::typeOf<TGUID>()) {
        shape.kind = ValueKind::Guid;
    } else if (&value == &rt::typeOf<TBlob>()) {
        shape.kind = ValueKind::Blob;
    } else if (&value == &rt::typeOf<TVariantValue>()) {
        shape.kind = ValueKind::Variant;
    } else if (value.as<rt::ClassType>()) {
        shape.kind = ValueKind::Object;
    } else if (const auto* list = value.as<rt::ListType>()) {
        const rt::Type* element = list->elementType();
        // Only exactly std::vector<std::uint8_t> is Bytes. A list is List only when its elements
        // are classes and it does not own them. Any other list stays Unsupported.
        if (element == &rt::typeOf<std::uint8_t>() && &value == &rt::typeOf<std::vector<std::uint8_t>>())
            shape.kind = ValueKind::Bytes;
        else if (element && element->as<rt::ClassType>() && !list->ownsElements())
            shape.kind = ValueKind::List;
    }
    // Optionals of associations, lists, byte arrays, blobs and variants have no form.
    if (shape.nullable() && (shape.kind == ValueKind::Object || shape.kind == ValueKind::List ||
                             shape.kind == ValueKind::Bytes || shape.kind == ValueKind::Blob ||
                             shape.kind == ValueKind::Variant))
        shape.kind = ValueKind::Unsupported;
    return shape;
}

// An association's shape comes from its attribute, not from the field's type. The holder's target
// class becomes valueType, and type stays nullptr.
ValueShape AssociationShape(const AssociationAttribute& association) {
    ValueShape shape;
    shape.kind = association.kind() == AssociationKind::List ? ValueKind::List : ValueKind::Object;
    shape.valueType = &association.access().target();
    return shape;
}

// The three texts that travel as base64, by field name for writing and by key for reading.
bool IsBase64Field(std::string_view fieldName) {
    // Field names are compared ignoring ASCII case, so "FFILEMEASURES" also matches.
    return SameAsciiText(fieldName, "FFileMeasures") || SameAsciiText(fieldName, "FFileProposals") ||
           SameAsciiText(fieldName, "FMeasureLibrary");
}
bool IsBase64Key(std::string_view foldedKey) {
    // The constructor passes keys already lowered by AsciiLowerCase, so plain comparison is enough
    // here.
    return foldedKey == "filemeasures" || foldedKey == "fileproposals" || foldedKey == "measurelibrary";
}

// The property over a stored field: named by PropertyNameAttribute, else the field's name
// without its "F".
std::string PropertyNameOf(const rt::Field& field) {
    // Without the attribute, one leading "F" is removed by MemberKey: "FTags" gives "Tags".
    if (const auto* named = field.attribute<PropertyNameAttribute>()) return named->name();
    return MemberKey(field.name());
}

}  // namespace

// For an association List, valueType is the target class itself. For a list kept in a field,
// valueType is the list type and its element class is taken. The result is dereferenced without a
// check, which is consistent because ShapeOf marks a list as List only when its element is a
// class.
const rt::ClassType& ValueShape::itemClass() const {
    const auto* list = valueType->as<rt::ListType>();
    return *(list ? list->elementType() : valueType)->as<rt::ClassType>();
}

void ThrowMemberTypeNotSupported(std::string_view owner, std::string_view member, std::string_view type) {
    throw EMemberTypeNotSupported("Cannot serialize/deserialize member \"" + std::string(owner) + "." +
                                  std::string(member) + "\". Unsupported type: " + std::string(type));
}

// Only one leading "T" is removed: "TTFoo" gives "TFoo". A name that does not start with "T" is
// written unchanged.
std::string ServerTypeName(const rt::ClassType& type) {
    if (const EntityAttribute* entity = OwnEntityAttribute(type)) return entity->wireName();
    const std::string& name = type.name();
    return name.starts_with('T') ? name.substr(1) : name;
}

// Example: "Unit.IQF_X" has its last dot at 4, so "T" is inserted at 5, giving "Unit.TIQF_X". An
// empty name, or a name ending in a dot, is returned unchanged.
std::string XAFTypeNameToLocalTypeName(std::string_view typeName) {
    const std::size_t dot = typeName.rfind('.');
    const std::size_t last = dot == std::string_view::npos ? 0 : dot + 1;
    std::string local(typeName);
    if (last < typeName.size() && (typeName[last] == 'I' || typeName[last] == 'i')) local.insert(last, "T");
    return local;
}

const rt::ClassType* FindObjectClass(std::string_view typeName) {
    const std::string local = XAFTypeNameToLocalTypeName(typeName);
    // A snapshot of the registry is taken once and used by both passes below.
    const std::vector<const rt::Type*> types = rt::TypeRegistry::instance().types();
    for (const rt::Type* type : types)
        if (const auto* c = type->as<rt::ClassType>(); c && c->qualifiedName() == local) return c;
    // The simple-name lookup may find a type that is not a class. dynamic_cast turns that into
    // nullptr, and the search goes on.
    if (const auto* c = dynamic_cast<const rt::ClassType*>(FindTypeBySimpleName(LastPart(local)))) return c;
    // Entity classes are named apart from their wire names, which the writer puts in documents;
    // as with the translation above, only classes named "TI..." are read back by them
    // ("BOTableHash" and "QOSettings" name no class).
    const std::string_view wire = LastPart(typeName);
    // The unit is the qualifier before the last part. For "A.B.ZAV_File" the wire part has 8
    // characters, so the unit is the first 12 − 8 − 1 = 3 characters, "A.B". An unqualified name
    // gives an empty unit, which matches any unit.
    const std::string_view unit =
        wire.size() == typeName.size() ? std::string_view() : typeName.substr(0, typeName.size() - wire.size() - 1);
    for (const rt::Type* type : types) {
        const auto* c = type->as<rt::ClassType>();
        const EntityAttribute* entity = c ? OwnEntityAttribute(*c) : nullptr;
        if (entity && entity->wireName() == wire && c->name().starts_with("TI") && (unit.empty() || unit == c->unitName()))
            return c;
    }
    return nullptr;
}

// Only the first character is checked, so any field starting with "F" loses it: "FID" gives "ID",
// and "Flag" gives "lag".
std::string MemberKey(std::string_view fieldName) {
    if (fieldName.starts_with('F')) fieldName.remove_prefix(1);
    return std::string(fieldName);
}

// Zero maps to "" and JsonToDate maps "" back to zero. The middle test holds when the whole-day
// part is zero: 0.5 gives "12:00:00.000", while 45000.25 gets both date and time.
std::string DateToJson(TDateTime value) {
    if (value == 0) return "";
    const char16_t* format = value == std::trunc(value)                 ? u"yyyy-mm-dd"
                             : value == value - std::trunc(value)       ? u"hh:nn:ss.zzz"
                                                                        : u"yyyy-mm-dd hh:nn:ss.zzz";
    return FormatDateTime(format, value, DateTextSettings()).ToUtf8();
}

TDateTime JsonToDate(std::string_view text) {
    // An empty text gives zero, mirroring DateToJson. Non-empty text goes through the same fixed
    // settings.
    if (text.empty()) return 0;
    return StrToDateTime(Utf8ToUtf16(text), DateTextSettings());
}

// Builds both directions once per class. The write members come from the entity chain, and the
// read members come from every field and property of the class itself.
GraphClass::GraphClass(const rt::ClassType& type) : type_(type), typeName_(ServerTypeName(type)) {
    // A class derived from an entity without being one stores what its nearest entity stores.
    const rt::ClassType* entity = &type;
    while (entity && !OwnEntityAttribute(*entity)) entity = entity->parent();
    // Walks from the nearest entity up through consecutive entity ancestors, stopping at the first
    // parent without its own EntityAttribute. Own fields therefore come first.
    for (const rt::ClassType* c = entity; c && OwnEntityAttribute(*c); c = c->parent()) {
        for (const auto& field : c->fields()) {
            GraphWriteMember member;
            member.field = field.get();
            member.key = MemberKey(field->name());
            member.association = field->attribute<AssociationAttribute>();
            member.shape = member.association ? AssociationShape(*member.association) : ShapeOf(field->type());
            // Only the exact name "FID" marks the identity member.
            member.identity = field->name() == "FID";
            // The synchronisation markers may sit on the field or on the property over it.
            const rt::Property* property = c->propertyByName(PropertyNameOf(*field));
            member.noSync = IsDefined<MobileNoSyncAttribute>(*field) ||
                            (property && IsDefined<MobileNoSyncAttribute>(*property));
            member.identifierOnly = IsDefined<SyncOIDOnlyAttribute>(*field) ||
                                    (property && IsDefined<SyncOIDOnlyAttribute>(*property));
            member.base64 = IsBase64Field(field->name());
            writeMembers_.push_back(std::move(member));
        }
    }

    // The read members use all fields and properties of the type itself, whether or not it is an
    // entity.
    const std::vector<const rt::Field*> fields = type.allFields();
    const std::vector<const rt::Property*> properties = type.allProperties();
    enum class Named { Itself, WithoutF };
    auto fieldMember = [&](const rt::Field& field, Named named) {
        GraphReadMember member;
        member.name = field.name();
        member.owner = field.owner() ? field.owner()->name() : type.name();
        member.field = &field;
        member.association = field.attribute<AssociationAttribute>();
        member.shape = member.association ? AssociationShape(*member.association) : ShapeOf(field.type());
        // lazyField is set only for an association reached by its own field name. The same field
        // reached through its "F"-less key is read as a property would be.
        member.lazyField = member.association && named == Named::Itself;
        return member;
    };
    auto propertyMember = [&](const rt::Property& property) {
        GraphReadMember member;
        member.name = property.name();
        member.owner = property.owner() ? property.owner()->name() : type.name();
        member.property = &property;
        member.shape = ShapeOf(property.type());
        // An association keeps its value in the holder of the field behind the property.
        for (const rt::Field* field : fields) {
            const auto* association = field->attribute<AssociationAttribute>();
            if (association && field->owner() == property.owner() && PropertyNameOf(*field) == property.name()) {
                member.field = field;
                member.association = association;
                member.shape = AssociationShape(*association);
            }
        }
        return member;
    };
    auto add = [&](std::string key, GraphReadMember member) {
        member.base64 = IsBase64Key(key);
        // try_emplace never replaces an entry, so the first loop that produces a key decides its
        // member. The order of the loops below is therefore the lookup precedence.
        readMembers_.try_emplace(std::move(key), std::move(member));
    };
    // First match wins, in the documented order of the lookup.
    for (const rt::Field* field : fields) add(AsciiLowerCase(field->name()), fieldMember(*field, Named::Itself));
    for (const rt::Property* property : properties)
        if (!property->isIndexed()) add(AsciiLowerCase(property->name()), propertyMember(*property));
    for (const rt::Field* field : fields)
        if (field->name().starts_with('_'))
            add(AsciiLowerCase(field->name().substr(1)), fieldMember(*field, Named::Itself));
    for (const rt::Property* property : properties)
        if (!property->isIndexed() && property->name().starts_with('_'))
            add(AsciiLowerCase(property->name().substr(1)), propertyMember(*property));
    // Fields without a property of their name ("FTags") are still reached by the key the
    // writer makes for them; such a key reads an association as a property would.
    for (const rt::Field* field : fields)
        if (field->name().size() > 1 && (field->name()[0] == 'F' || field->name()[0] == 'f'))
            add(AsciiLowerCase(field->name().substr(1)), fieldMember(*field, Named::WithoutF));
}

const GraphReadMember* GraphClass::readMember(std::string_view key) const {
    // Keys are short: folding them on the stack keeps the lookup free of allocation.
    char folded[64];
    // Keys longer than the 64-byte buffer fall back to an allocating lowered copy. Both paths give
    // the same answer.
    if (key.size() > sizeof folded) {
        auto found = readMembers_.find(AsciiLowerCase(key));
        return found == readMembers_.end() ? nullptr : &found->second;
    }
    for (std::size_t i = 0; i < key.size(); ++i) folded[i] = AsciiLower(key[i]);
    // The transparent KeyHash and std::equal_to<> let the map be searched with a string_view,
    // without building a std::string.
    auto found = readMembers_.find(std::string_view(folded, key.size()));
    return found == readMembers_.end() ? nullptr : &found->second;
}

const TGraphMappingModel& TGraphMappingModel::Default() {
    // Built once through thread-safe static initialisation. It is never destroyed before exit, so
    // references to it stay valid.
    static const TGraphMappingModel model;
    return model;
}

const GraphClass& GraphClassOf(const rt::ClassType& type) {
    static std::mutex mutex;
    // Each GraphClass is held by unique_ptr, so rehashing never moves it, and the reference handed
    // out stays valid. Entries are never removed.
    static std::unordered_map<const rt::ClassType*, std::unique_ptr<GraphClass>> built;
    // The lock is held while a description is built. This is possible because the GraphClass
    // constructor does not call GraphClassOf.
    std::lock_guard lock(mutex);
    auto& slot = built[&type];
    if (!slot) slot = std::make_unique<GraphClass>(type);
    return *slot;
}

}  // namespace dral
