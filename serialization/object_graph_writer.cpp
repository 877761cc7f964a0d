// Writing entities, their members and their associations in the object-graph form.
#include "serialization/object_graph_writer.h"

#include <cmath>

#include "platform/ascii_case.h"
#include "platform/base64.h"
#include "platform/decimal_digits.h"
#include "platform/guid.h"
#include "platform/utf.h"
#include "platform/rt/type_of.h"

namespace dral {
namespace {

// A code of 0 gives an empty text. For Char kinds the code's low byte becomes one char. For other
// kinds it is taken as one UTF-16 unit and written as UTF-8.
std::string CharText(std::int64_t code, rt::Kind kind) {
    if (code == 0) return "";
    if (kind == rt::Kind::Char) return std::string(1, static_cast<char>(code));
    const char16_t unit = static_cast<char16_t>(code);
    return Utf16ToUtf8(std::u16string_view(&unit, 1));
}

// Numbers of this format keep plain notation one decade lower than the general form of
// JsonWriter::Real, which the project file uses: 0.00001 and 0.000025 are plain, only smaller
// magnitudes take the exponent (9.9E-6).
void WriteNumber(JsonWriter& writer, double value) {
    if (std::isfinite(value)) {
        const DecimalDigits d = DecimalFromDouble(value);  // 0.digits x 10^exponent, 15 digits
        // DecimalFromDouble gives 0.digits x 10^exponent. An exponent of -4 covers magnitudes from
        // 0.00001 up to but not including 0.0001. For example, 0.00003 gives digits "3" and
        // exponent -4, so the text is "0.0000" + "3" = "0.00003". Every other exponent, and every
        // NaN or infinity, falls through to JsonWriter::Real.
        if (!d.digits.empty() && d.exponent == -4) {
            writer.Number((d.negative ? "-0.0000" : "0.0000") + d.digits);
            return;
        }
    }
    writer.Real(value);
}

}  // namespace

// Uses the default mapping model, and the next constructor supplies the format's key names.
TStrelbyJsonSerializer::TStrelbyJsonSerializer() : TStrelbyJsonSerializer(TGraphMappingModel::Default()) {}

TStrelbyJsonSerializer::TStrelbyJsonSerializer(const TGraphMappingModel& mapping)
    : TStrelbyJsonSerializer(mapping, nullptr) {}

// A null settings pointer is replaced by a fresh TJsonKeySettings, so FSettings is never null and
// the key lookups need no checks.
TStrelbyJsonSerializer::TStrelbyJsonSerializer(const TGraphMappingModel& mapping,
                                               std::unique_ptr<TJsonKeySettings> settings)
    : FExplorer(&mapping), FSettings(settings ? std::move(settings) : std::make_unique<TJsonKeySettings>()) {}

// Every public writing entry point calls this first. Each document therefore starts with an empty
// writer, numbers its "ID"s from 1, and only refers back to entities written in the same document.
void TStrelbyJsonSerializer::Start() {
    FWriter = JsonWriter();
    FObjectMap.clear();
    FCurId = 0;
}

// Only the root entity can carry the self-contained flag. Nested entities are always written with
// it false.
std::string TStrelbyJsonSerializer::EntityDocument(rt::Object* entity, bool selfContained) {
    Start();
    EntityToJson(entity, selfContained, false);
    return FWriter.Take();
}

std::string TStrelbyJsonSerializer::ToJson(rt::Object* entity) { return EntityDocument(entity, true); }

// The writer's own text is always a JSON text.
OrderedJson TStrelbyJsonSerializer::ToJsonValue(rt::Object* entity, bool selfContained) {
    return OrderedJson::parse(EntityDocument(entity, selfContained));
}

OrderedJson TStrelbyJsonSerializer::ToJsonValue(const TJsonProxyInfo& info) { return OrderedJson::parse(ToJson(info)); }

OrderedJson TStrelbyJsonSerializer::ToJsonValue(const TBlobInfo& info) { return OrderedJson::parse(ToJson(info)); }

// A value whose type is not a list is written as the single entity it holds. A list must hold a
// class type, otherwise rt::Error is raised before any text is written.
std::string TStrelbyJsonSerializer::ToJson(const rt::Value& value) {
    const auto* list = value.type() ? value.type()->as<rt::ListType>() : nullptr;
    if (!list) return ToJson(value.asObject());
    const rt::Type* element = list->elementType();
    if (!element || !element->as<rt::ClassType>()) throw rt::Error(list->name() + " is not a list class");
    Start();
    ListToJson(*list, value.data());
    return FWriter.Take();
}

std::string TStrelbyJsonSerializer::ToJson(const TJsonProxyInfo& info) {
    Start();
    // Any proxy type other than List is written as "single".
    FWriter.BeginObject().Key(FSettings->proxy).String(info.proxyType == TProxyType::List ? "list" : "single");
    StubRestToJson(info.className, info.memberName, info.key);
    return FWriter.Take();
}

std::string TStrelbyJsonSerializer::ToJson(const TBlobInfo& info) {
    Start();
    BlobInfoToJson(info);
    return FWriter.Take();
}

void TStrelbyJsonSerializer::BlobInfoToJson(const TBlobInfo& info) {
    FWriter.BeginObject().Key(FSettings->lazyBlob).Boolean(true);
    StubRestToJson(info.className, info.memberName, info.key);
}

// Writes the stub's key, class and member, then closes the object. The caller must already have
// opened it and written its own flag key.
void TStrelbyJsonSerializer::StubRestToJson(const std::string& className, const std::string& memberName,
                                            const TVariantValue& key) {
    FWriter.Key(FSettings->stubKey);
    VariantToJson(key);
    FWriter.Key(FSettings->stubClass).String(className).Key(FSettings->stubMember).String(memberName).EndObject();
}

void TStrelbyJsonSerializer::ListToJson(const rt::ListType& list, const void* items) {
    FWriter.BeginArray();
    rt::Value item;
    // Items go through EntityToJson, so a null item becomes null and an item met earlier in the
    // document becomes a reference object.
    for (std::size_t i = 0, n = list.view().count(items); i < n; ++i) {
        list.view().get(items, i, item);
        EntityToJson(item.asObject(), false, false);
    }
    FWriter.EndArray();
}

void TStrelbyJsonSerializer::VariantToJson(const TVariantValue& value) {
    using Type = TVariantValue::Type;
    // Every small integer kind, and Error, is written through Integer. UInt64 goes through
    // Unsigned so values above the signed range keep their digits.
    switch (value.type()) {
        case Type::Empty:
        case Type::Null: FWriter.Null(); return;
        case Type::SmallInt:
        case Type::Integer:
        case Type::ShortInt:
        case Type::Byte:
        case Type::Word:
        case Type::LongWord:
        case Type::Int64:
        case Type::Error: FWriter.Integer(value.integer()); return;
        case Type::UInt64: FWriter.Unsigned(value.unsignedInteger()); return;
        case Type::Single:
        case Type::Double: WriteNumber(FWriter, value.real()); return;
        // The stored integer is divided by 10000. For example, 12345 is written as 1.2345.
        case Type::Currency: WriteNumber(FWriter, static_cast<double>(value.integer()) / 10000); return;
        case Type::Date: FWriter.String(DateToJson(value.real())); return;
        case Type::OleStr:
        case Type::String:
        case Type::UString: FWriter.String(value.text()); return;
        case Type::Boolean: FWriter.Boolean(value.integer() != 0); return;
    }
    // Any variant type the switch does not name ends here. The numeric type code is put in the
    // message.
    throw EVariantTypeNotSupported("Could not convert variant of type " +
                                   std::to_string(static_cast<unsigned>(value.type())) + " to a Json value");
}

// Names are compared with ASCII case ignored, so "Name" also excludes "NAME".
bool TStrelbyJsonSerializer::IsExcluded(const std::string& fieldName) const {
    for (const std::string& name : excludedPropertyNames)
        if (SameAsciiText(name, fieldName)) return true;
    return false;
}

void TStrelbyJsonSerializer::EntityToJson(rt::Object* entity, bool selfContained, bool identifierOnly) {
    if (!entity) {
        FWriter.Null();
        return;
    }
    // An entity already written in this document is written only as a reference to its "ID".
    // Shared entities therefore appear once, and cycles terminate.
    if (auto found = FObjectMap.find(entity); found != FObjectMap.end()) {
        FWriter.BeginObject().Key(FSettings->ref).Integer(found->second).EndObject();
        return;
    }
    // The entity gets its "ID" before its members are written. A member that leads back to it,
    // however deep, then finds it in FObjectMap and becomes a reference.
    FObjectMap.emplace(entity, ++FCurId);
    const GraphClass& graph = FExplorer->ClassOf(entity->rtClass());
    FWriter.BeginObject().Key(FSettings->typeName).String(graph.typeName()).Key(FSettings->id).Integer(FCurId);
    if (selfContained) FWriter.Key(FSettings->selfContained).Boolean(true);
    for (const GraphWriteMember& member : graph.writeMembers()) {
        // Three filters apply in turn: excluded names, identity-only mode (which keeps just
        // identity members) and members marked noSync.
        if (!excludedPropertyNames.empty() && IsExcluded(member.field->name())) continue;
        if (identifierOnly && !member.identity) continue;
        if (member.noSync) continue;
        MemberToJson(member, *entity);
    }
    FWriter.EndObject();
}

void TStrelbyJsonSerializer::MemberToJson(const GraphWriteMember& member, rt::Object& owner) {
    FWriter.Key(member.key);
    if (member.association) {
        // Reading through the holder runs a waiting loader first.
        const std::vector<rt::Object*> entities = member.association->access().get(owner);
        if (member.association->kind() == AssociationKind::List) {
            FWriter.BeginArray();
            for (rt::Object* item : entities) EntityToJson(item, false, false);
            FWriter.EndArray();
        } else {
            // identifierOnly carries into the target entity, which then gets only its identity
            // members, unless it was already written and becomes a reference.
            EntityToJson(entities.empty() ? nullptr : entities.front(), false, member.identifierOnly);
        }
        return;
    }
    rt::Value value;
    member.field->get(member.field->instanceOf(owner), value);
    // An object field marked identifier-only is written with just its target's identity members.
    if (member.identifierOnly && member.shape.kind == ValueKind::Object) {
        EntityToJson(value.asObject(), false, true);
        return;
    }
    // For a nullable shape, the has-flag decides between JSON null and the inner value. The inner
    // value is written with the same shape as the field.
    if (member.shape.nullable()) {
        rt::Value has;
        member.shape.nullableHas->get(value.data(), has);
        if (!has.get<bool>()) {
            FWriter.Null();
            return;
        }
        rt::Value inner;
        member.shape.nullableValue->get(value.data(), inner);
        ValueToJson(member, member.shape, inner);
        return;
    }
    ValueToJson(member, member.shape, value);
}

void TStrelbyJsonSerializer::ValueToJson(const GraphWriteMember& member, const ValueShape& shape, const rt::Value& value) {
    switch (shape.kind) {
        case ValueKind::Text: {
            const std::string& text = value.ref<std::string>();
            FWriter.String(member.base64 ? EncodeBase64(text) : text);
            return;
        }
        case ValueKind::Integer:
        case ValueKind::Int64:
            // Integers stay exact: a double would lose the digits of large 64-bit values.
            if (shape.valueType->as<rt::OrdinalType>()->storage() == rt::OrdinalKind::U64)
                FWriter.Unsigned(static_cast<std::uint64_t>(value.asOrdinal()));
            else
                FWriter.Integer(value.asOrdinal());
            return;
        case ValueKind::Char: FWriter.String(CharText(value.asOrdinal(), shape.valueType->kind())); return;
        case ValueKind::Enumeration:
            // An enumeration is written by value name, not by its ordinal.
            FWriter.String(shape.valueType->as<rt::EnumType>()->valueName(value.asOrdinal()));
            return;
        case ValueKind::Boolean: FWriter.Boolean(value.asOrdinal() != 0); return;
        case ValueKind::Real: WriteNumber(FWriter, value.asFloat()); return;
        case ValueKind::DateTime: FWriter.String(DateToJson(value.asFloat())); return;
        case ValueKind::Guid: {
            const TGUID& guid = value.ref<TGUID>();
            // An empty GUID is written as null, not as a zero GUID text.
            if (guid.IsEmpty())
                FWriter.Null();
            else
                FWriter.String(GUIDToString(guid));
            return;
        }
        case ValueKind::Bytes: {
            const auto& bytes = value.ref<std::vector<std::uint8_t>>();
            // An empty byte vector is written as null, never as an empty string.
            if (bytes.empty())
                FWriter.Null();
            else
                FWriter.String(EncodeBase64DigitsFirst(bytes));
            return;
        }
        case ValueKind::Object: EntityToJson(value.asObject(), false, false); return;
        case ValueKind::List: ListToJson(*shape.valueType->as<rt::ListType>(), value.data()); return;
        case ValueKind::Blob: {
            // An unread blob is named, not read.
            const TBlob& blob = value.ref<TBlob>();
            // A blob with a controller is written as a lazy-blob stub object, from its info,
            // without loading its data. A blob with no data is written as null, and a loaded blob
            // as base64.
            if (const TBlobController* controller = blob.Controller())
                BlobInfoToJson(controller->Info());
            else if (!blob.Peek())
                FWriter.Null();
            else
                FWriter.String(EncodeBase64DigitsFirst(*blob.Peek()));
            return;
        }
        case ValueKind::Variant: VariantToJson(value.ref<TVariantValue>()); return;
        case ValueKind::Unsupported: break;
    }
    // An unsupported kind raises the error with the field's owner and type names. A missing owner
    // gives "" and a missing type gives "?".
    const rt::Type* owner = member.field->owner();
    ThrowMemberTypeNotSupported(owner ? owner->name() : "", member.field->name(),
                                member.field->type() ? member.field->type()->name() : "?");
}

}  // namespace dral
