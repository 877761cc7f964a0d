// Reading object-graph documents into entities: numbering scopes, the object map, member lookup
// and the conversion of each JSON value to the member's kind.
#include "serialization/object_graph_reader.h"

#include <limits>
#include <optional>

#include "platform/ascii_case.h"
#include "platform/base64.h"
#include "platform/guid.h"
#include "platform/log.h"
#include "platform/number_text.h"
#include "platform/rt/type_of.h"
#include "platform/utf.h"

namespace dral {
namespace {

// The message is kIncompatibleJsonValue, then CR LF, then the detail text.
[[noreturn]] void JsonError(std::string_view text) {
    throw EIncompatibleJsonValueType(std::string(kIncompatibleJsonValue) + "\r\n" + std::string(text));
}

// Kind ordinals of JSON values, as log lines report them.
enum JsonKind { kString = 0, kInteger = 1, kFloat = 2, kObject = 3, kArray = 4, kBoolean = 5, kNull = 6 };

// Discarded and null values both map to kNull. JsonToVariant and the member readers treat kNull as
// null.
JsonKind KindOf(const OrderedJson& value) {
    switch (value.type()) {
        case OrderedJson::value_t::string: return kString;
        case OrderedJson::value_t::number_integer: return kInteger;
        // A number counts as an integer when it is a 64-bit integer.
        case OrderedJson::value_t::number_unsigned:
            // Example: 18446744073709551615 does not fit an int64, so it counts as kFloat and is
            // read through get<double>.
            return value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? kInteger : kFloat;
        case OrderedJson::value_t::number_float: return kFloat;
        case OrderedJson::value_t::object: return kObject;
        case OrderedJson::value_t::array: return kArray;
        case OrderedJson::value_t::boolean: return kBoolean;
        default: return kNull;
    }
}

// The integer of a "$id" or "$ref" marker; any other value is a reader error.
std::int64_t MarkerNumber(const OrderedJson& value, std::string_view key, const std::string& where) {
    // Only kInteger passes, so a string "5" or a float 5.0 is refused with an
    // EIncompatibleJsonValueType.
    if (KindOf(value) != kInteger)
        JsonError(std::string(key) + " of " + where + ": Assertion failure (not an integer number)");
    return value.get<std::int64_t>();
}

// A marker's text: strings as they are, other values as their JSON text.
std::string TextOf(const OrderedJson& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// Objects, arrays and nulls all become the null variant. Integers become Int64, floats become
// Double, and booleans become Boolean with value 0 or 1.
TVariantValue JsonToVariant(const OrderedJson& value) {
    switch (KindOf(value)) {
        case kString: return TVariantValue::OfText(value.get<std::string>());
        case kInteger: return TVariantValue::OfInteger(TVariantValue::Type::Int64, value.get<std::int64_t>());
        case kFloat: return TVariantValue::OfReal(TVariantValue::Type::Double, value.get<double>());
        case kBoolean: return TVariantValue::OfInteger(TVariantValue::Type::Boolean, value.get<bool>() ? 1 : 0);
        default: return TVariantValue::Null();
    }
}

// The stub's key, or the null variant when it has none.
TVariantValue StubKey(const OrderedJson& stub, const std::string& keyName) {
    auto key = stub.find(keyName);
    return key == stub.end() ? TVariantValue::Null() : JsonToVariant(*key);
}

// Number text always reads with "."; the user's decimal separator is tried after it, so a
// document reads the same on every machine.
double NumberTextToFloat(const std::string& text) {
    // A default-constructed FormatSettings holds the "." that TryStrToFloat is tried with first.
    // "1,5" fails here and goes on to StrToFloat with the user's settings.
    static const FormatSettings dot;
    const std::u16string wide = Utf8ToUtf16(text);
    double value = 0;
    if (TryStrToFloat(wide, value, dot)) return value;
    return StrToFloat(wide);
}

// Counts the entity objects being read inside each other and refuses a level beyond kMaxDepth.
class DepthGuard {
public:
    DepthGuard(int& depth, const OrderedJson& object, const std::string& typeNameKey) : depth_(depth) {
        if (++depth_ > TStrelbyJsonDeserializer::kMaxDepth) {
            // The increment is undone before throwing, because the destructor does not run when
            // the constructor throws.
            --depth_;
            auto type = object.find(typeNameKey);
            JsonError("Objects nested deeper than " + std::to_string(TStrelbyJsonDeserializer::kMaxDepth) +
                      " levels at " + (type == object.end() ? std::string("an object") : TextOf(*type)));
        }
    }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

// Opens a fresh "$id" numbering scope and closes it on every exit, including exceptions. A "$ref"
// therefore only reaches ids given inside the same scope.
class ScopeGuard {
public:
    explicit ScopeGuard(std::vector<std::unordered_map<std::int64_t, rt::Object*>>& scopes) : scopes_(scopes) {
        scopes_.emplace_back();
    }
    ~ScopeGuard() { scopes_.pop_back(); }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    std::vector<std::unordered_map<std::int64_t, rt::Object*>>& scopes_;
};

// One simple member value being read: the member, its type, the JSON value and its kind, and
// where the typed value goes.
struct SimpleMemberRead {
    const GraphReadMember& member;
    const rt::Type& type;
    const OrderedJson& value;
    JsonKind json;
    rt::Value& out;
};

// A JSON value of a form the member's kind does not take: logged, the member keeps its value.
bool InvalidValueType(const SimpleMemberRead& read) {
    Log("invalid value type: " + std::to_string(read.json) + " in " + read.member.owner + "." + read.member.name);
    return false;
}

// A value the member's type cannot hold (beyond its range, an unknown name) leaves it as it is.
bool ValueNotStored(const SimpleMemberRead& read) {
    Log("Json value not stored in " + read.member.owner + "." + read.member.name + ": " + read.value.dump());
    return false;
}

// Example: 300 for a member whose range ends at 255 is logged and left unstored.
bool StoreOrdinal(const SimpleMemberRead& read, std::int64_t number) {
    const auto& ordinalType = *read.type.as<rt::OrdinalType>();
    if (number < ordinalType.minValue() || number > ordinalType.maxValue()) return ValueNotStored(read);
    read.out = rt::Value(read.type);
    read.out.setOrdinal(number);
    return true;
}

// Boolean, integer, character and enumeration members.
bool JsonToOrdinal(const SimpleMemberRead& read, ValueKind kind) {
    const OrderedJson& value = read.value;
    const JsonKind json = read.json;
    switch (kind) {
        case ValueKind::Boolean:
            // Only Boolean refuses other JSON kinds with an exception. The other ordinal kinds log
            // and go on.
            if (json != kBoolean) JsonError(read.member.name + ": (Boolean): Not a JSON boolean");
            return StoreOrdinal(read, value.get<bool>() ? 1 : 0);
        case ValueKind::Integer:
        case ValueKind::Int64:
            if (json == kString) {
                const std::string& text = value.get_ref<const std::string&>();
                // A numeric string that is out of range raises EConvertError, while the same
                // number given as a JSON integer is only logged. For a member limited to 255,
                // "300" throws and 300 is skipped.
                const std::int64_t number = StrToInt64(Utf8ToUtf16(text));
                const auto& ordinalType = *read.type.as<rt::OrdinalType>();
                if (number < ordinalType.minValue() || number > ordinalType.maxValue())
                    throw EConvertError("'" + text + "' is not a valid integer value");
                return StoreOrdinal(read, number);
            }
            break;
        case ValueKind::Char:
            if (json == kString) {
                const std::string& text = value.get_ref<const std::string&>();
                // An empty text stores 0. A Char member takes the first UTF-8 byte, and a WChar
                // member takes the first UTF-16 unit.
                if (text.empty()) return StoreOrdinal(read, 0);
                if (read.type.kind() == rt::Kind::Char) return StoreOrdinal(read, static_cast<unsigned char>(text[0]));
                return StoreOrdinal(read, Utf8ToUtf16(text)[0]);
            }
            break;
        default:  // ValueKind::Enumeration
            if (json == kString) {
                const std::int64_t found = read.type.as<rt::EnumType>()->valueOf(value.get_ref<const std::string&>());
                // valueOf returns a negative number for an unknown name, which is logged and left
                // unstored.
                return found < 0 ? ValueNotStored(read) : StoreOrdinal(read, found);
            }
            break;
    }
    // Every kind except Boolean also accepts a JSON integer as the ordinal itself, for example an
    // enumeration value or a character code.
    if (json == kInteger) return StoreOrdinal(read, value.get<std::int64_t>());
    return InvalidValueType(read);
}

// A GUID as text, braced or not; null is the empty GUID.
bool JsonToGuid(const SimpleMemberRead& read) {
    if (read.json == kNull) {
        read.out.set<TGUID>(TGUID{});
        return true;
    }
    if (read.json != kString) JsonError("(TGUID): Not a JSON String or NULL");
    const std::string& text = read.value.get_ref<const std::string&>();
    // A bare GUID gets braces before parsing. A text that already starts with "{" is passed on as
    // it is.
    const std::string braced = text.starts_with('{') ? text : "{" + text + "}";
    std::optional<TGUID> guid = StringToGUID(braced);
    if (!guid) throw EConvertError("'" + braced + "' is not a valid GUID value");
    read.out.set<TGUID>(*guid);
    return true;
}

// Text members take strings (Base64 where the member says so), numbers and Booleans as text.
bool JsonToText(const SimpleMemberRead& read) {
    rt::Value& out = read.out;
    switch (read.json) {
        case kString: {
            const std::string& text = read.value.get_ref<const std::string&>();
            if (!read.member.base64) {
                out.set<std::string>(text);
            } else if (text == "null") {
                out.set<std::string>(std::string());
            } else {
                // The decoded bytes are read as UTF-8; invalid sequences become U+FFFD.
                out.set<std::string>(Utf16ToUtf8(Utf8ToUtf16(DecodeBase64(text))));
            }
            return true;
        }
        case kInteger: out.set<std::string>(std::to_string(read.value.get<std::int64_t>())); return true;
        case kFloat: out.set<std::string>(FloatToStr(read.value.get<double>()).ToUtf8()); return true;
        case kBoolean: out.set<std::string>(read.value.get<bool>() ? "true" : "false"); return true;
        default: return InvalidValueType(read);
    }
}

}  // namespace

// A text nested deeper than kMaxJsonDepth is refused before nlohmann parses it. Brackets inside
// strings are not counted.
OrderedJson ParseObjectGraph(std::string_view text) {
    // The parser itself nests without recursion, but printing a value for a log line and the
    // reader recurse; a text nested deeper than any document is refused before it is parsed.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The backslash skips the character it escapes, so \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) JsonError("Not a JSON text: nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    try {
        // Every nlohmann exception from parsing becomes an EIncompatibleJsonValueType with the
        // parser's message.
        return OrderedJson::parse(text);
    } catch (const OrderedJson::exception& error) {
        // Numbers beyond a double's range raise out_of_range rather than parse_error.
        JsonError(std::string("Not a JSON text: ") + error.what());
    }
}

TStrelbyJsonDeserializer::TStrelbyJsonDeserializer() : TStrelbyJsonDeserializer(TGraphMappingModel::Default()) {}

TStrelbyJsonDeserializer::TStrelbyJsonDeserializer(const TGraphMappingModel& mapping)
    : TStrelbyJsonDeserializer(mapping, nullptr) {}

// A null settings pointer gives the default marker names.
TStrelbyJsonDeserializer::TStrelbyJsonDeserializer(const TGraphMappingModel& mapping,
                                                   std::unique_ptr<TJsonKeySettings> settings)
    : FExplorer(&mapping), FSettings(settings ? std::move(settings) : std::make_unique<TJsonKeySettings>()) {}

// Deletes what OnFindObject supplied only when OwnsEntities is set. NoteSupplied keeps each
// pointer in FSupplied once, so none is deleted twice.
TStrelbyJsonDeserializer::~TStrelbyJsonDeserializer() {
    if (!OwnsEntities) return;
    for (rt::Object* entity : FSupplied) std::unique_ptr<rt::Object> owned(entity);
}

// Each call gets its own numbering scope, so "$ref" numbers never reach the ids of an earlier
// call.
rt::Object* TStrelbyJsonDeserializer::FromJson(const OrderedJson& value) {
    ScopeGuard scope(FScopes);
    return JsonToEntity(value);
}

rt::Value TStrelbyJsonDeserializer::FromJson(const OrderedJson& value, const rt::Type& type) {
    rt::Value result;
    if (const auto* classType = type.as<rt::ClassType>()) {
        rt::Object* entity = FromJson(value);
        // The value takes the entity's actual class. A null result keeps the requested class.
        result.setObject(entity ? entity->rtClass() : *classType, entity);
        return result;
    }
    const auto* list = type.as<rt::ListType>();
    const auto* itemType = list && list->elementType() ? list->elementType()->as<rt::ClassType>() : nullptr;
    // A list that owns its objects would take the handler's entities over.
    if (!itemType || list->ownsElements()) throw rt::Error(type.name() + " is not a list class");
    // A non-array returns a default rt::Value, not an empty list.
    if (!value.is_array()) return result;
    // One scope covers the whole array, so an element can "$ref" an "$id" given in an earlier
    // element.
    ScopeGuard scope(FScopes);
    result = rt::Value(type);
    rt::Value item;
    for (const OrderedJson& element : value) {
        rt::Object* entity = JsonToEntity(element);
        if (!entity) continue;
        if (!itemType->isInstance(*entity)) {
            Log("Json value not stored in " + type.name() + ": " + entity->rtClass().name() + " is not a " + itemType->name());
            continue;
        }
        item.setObject(*itemType, entity);
        list->view().append(result.data(), item);
    }
    return result;
}

// The key is optional and becomes the null variant when absent. "list" in any ASCII case means
// List, and any other indicator means Single.
TJsonProxyInfo TStrelbyJsonDeserializer::ProxyInfoFromJson(const OrderedJson& value) const {
    if (!value.is_object()) JsonError("(ProxyInfo): Expected JSON Object");
    auto proxy = value.find(FSettings->proxy);
    if (proxy == value.end()) JsonError("(ProxyInfo): Proxy property not found");
    auto className = value.find(FSettings->stubClass);
    if (className == value.end()) JsonError("(ProxyInfo): ProxyClass property not found");
    auto memberName = value.find(FSettings->stubMember);
    if (memberName == value.end()) JsonError("(ProxyInfo): ProxyMember property not found");
    return TJsonProxyInfo{SameAsciiText(TextOf(*proxy), "list") ? TProxyType::List : TProxyType::Single,
                          TextOf(*className), TextOf(*memberName), StubKey(value, FSettings->stubKey)};
}

// Only the presence of the lazy-blob key is checked. Its value is not read.
TBlobInfo TStrelbyJsonDeserializer::BlobInfoFromJson(const OrderedJson& value) const {
    if (!value.is_object()) JsonError("(BlobInfo): Not a JSON object");
    auto className = value.find(FSettings->stubClass);
    if (className == value.end()) JsonError("(BlobInfo): ProxyClass property not found");
    auto memberName = value.find(FSettings->stubMember);
    if (memberName == value.end()) JsonError("(BlobInfo): ProxyMember property not found");
    if (!value.contains(FSettings->lazyBlob)) JsonError("(BlobInfo): Blob property not found");
    return TBlobInfo{TextOf(*className), TextOf(*memberName), StubKey(value, FSettings->stubKey)};
}

void TStrelbyJsonDeserializer::NoteSupplied(rt::Object* entity) {
    // FSuppliedSet ignores repeats, so FSupplied lists each supplied entity once.
    if (entity && FSuppliedSet.insert(entity).second) FSupplied.push_back(entity);
}

void TStrelbyJsonDeserializer::DeferredLoadListRemoveItem(std::size_t index) {
    // An index beyond the list is ignored.
    if (index < FDeferredLoadItems.size()) FDeferredLoadItems.erase(FDeferredLoadItems.begin() + static_cast<std::ptrdiff_t>(index));
}

// Results are cached by the name as written, including nullptr, so an unknown name reaches the
// model only once.
const rt::ClassType* TStrelbyJsonDeserializer::TranslateObjectClass(std::string_view typeName) {
    std::string name(typeName);
    if (auto found = FClasses.find(name); found != FClasses.end()) return found->second;
    const rt::ClassType* type = FExplorer->FindClass(typeName);
    FClasses.emplace(std::move(name), type);
    return type;
}

rt::Object* TStrelbyJsonDeserializer::JsonToEntity(const OrderedJson& value) {
    // A non-object gives nullptr, which the callers store as no entity or skip in lists.
    if (!value.is_object()) return nullptr;
    DepthGuard depth(FDepth, value, FSettings->typeName);
    return ReadEntityObject(value);
}

rt::Object* TStrelbyJsonDeserializer::ReadEntityObject(const OrderedJson& object) {
    const auto& members = object.get_ref<const OrderedJson::object_t&>();
    const OrderedJson* ref = nullptr;
    const OrderedJson* reference = nullptr;
    const OrderedJson* typeName = nullptr;
    const OrderedJson* selfContained = nullptr;
    const OrderedJson* id = nullptr;
    const TJsonKeySettings& keys = *FSettings;
    // The marker keys are compared exactly, and "ID" must be upper-case. A later duplicate key
    // overwrites an earlier one in this scan.
    for (const auto& [key, value] : members) {
        if (key == "ID") id = &value;
        else if (key == keys.ref) ref = &value;
        else if (key == keys.reference) reference = &value;
        else if (key == keys.typeName) typeName = &value;
        else if (key == keys.selfContained) selfContained = &value;
    }
    // "$ref" takes precedence over every other key and looks only in the innermost scope. An
    // unknown number gives nullptr.
    if (ref) {
        const Scope& scope = FScopes.back();
        auto found = scope.find(MarkerNumber(*ref, keys.ref, "a reference"));
        return found == scope.end() ? nullptr : found->second;
    }
    if (reference) return HandleReferencedObject(object);
    if (!typeName || !typeName->is_string()) return nullptr;
    const rt::ClassType* type = TranslateObjectClass(typeName->get_ref<const std::string&>());
    if (!type) return nullptr;

    // A self-contained object numbers its nested ids in its own scope, which closes when this call
    // returns.
    std::optional<ScopeGuard> ownScope;
    if (selfContained) ownScope.emplace(FScopes);
    // The ID must be a string or a number. "ID" is not skipped in the member loop below, so it is
    // also stored like any other key the class has a member for.
    if (!id || !(id->is_string() || id->is_number())) {
        Log("Json object without ID skipped: " + type->name());
        return nullptr;
    }
    rt::Object* entity = FindEntity(*type, TextOf(*id));
    if (!entity) return nullptr;

    const GraphClass& graph = FExplorer->ClassOf(entity->rtClass());
    for (const auto& [key, value] : members) {
        if (key == keys.typeName || key == keys.ref || key == keys.selfContained) continue;
        // An id is registered when its key is met in document order. A "$ref" to this entity
        // inside an earlier member therefore finds nothing.
        if (key == keys.id) {
            const std::int64_t number = MarkerNumber(value, keys.id, type->name());
            if (!FScopes.back().emplace(number, entity).second)
                JsonError("$id " + std::to_string(number) + " of " + type->name() + " was given before");
            continue;
        }
        const GraphReadMember* member = graph.readMember(key);
        if (!member) {
            Log("Json Property not found:  " + key + ": " + value.dump());
            continue;
        }
        LoadJsonProperty(*entity, *member, value);
    }
    // The entity is appended each time it is read, so one entity read twice appears twice in
    // FEntities.
    if (OnEntityCreated) OnEntityCreated(*this, *entity);
    FEntities.push_back(entity);
    return entity;
}

rt::Object* TStrelbyJsonDeserializer::FindEntity(const rt::ClassType& type, const std::string& id) {
    // The map key is the class name plus the ID text, for example "TIBF_File.42". A repeat reuses
    // the first entity found.
    std::string key = type.name() + "." + id;
    if (auto found = FObjectMap.find(key); found != FObjectMap.end()) return found->second;
    if (!OnFindObject) JsonError("OnFindObject not assigned");
    rt::Object* entity = nullptr;
    OnFindObject(*this, type, id, entity);
    NoteSupplied(entity);
    // NoteSupplied ignores nullptr, so a missing entity is neither owned nor mapped.
    if (!entity) {
        // Nothing is entered, so a later document can still supply the entity.
        Log("Json object not supplied: " + key);
        return nullptr;
    }
    FObjectMap.emplace(std::move(key), entity);
    return entity;
}

rt::Object* TStrelbyJsonDeserializer::HandleReferencedObject(const OrderedJson& object) {
    auto text = [&](const std::string& key, const char* missing) {
        auto found = object.find(key);
        if (found == object.end()) JsonError(missing);
        return TextOf(*found);
    };
    const TJsonKeySettings& keys = *FSettings;
    const std::string indicator = text(keys.reference, "Missing $reference");
    // Unlike a "$proxy" indicator, only the exact lower-case "single" or "list" is accepted.
    if (indicator != "single" && indicator != "list") JsonError("Invalid $reference indicator");
    const std::string className = text(keys.stubClass, "Missing proxy class");
    const std::string memberName = text(keys.stubMember, "Missing proxy member");
    const std::string ownerKey = text(keys.id, "Missing ID");
    const std::string typeName = text(keys.typeName, "Missing $type");
    // All six keys are required. The settings' id key holds the owner's key, and the stub key
    // holds the referenced entity's key.
    const std::string itemKey = text(keys.stubKey, "Missing key");

    const rt::ClassType* type = TranslateObjectClass(typeName);
    // An unknown class still gets the translated name, so a deferred item can later match an
    // object-map key built under that name.
    const std::string itemType = type ? type->name() : XAFTypeNameToLocalTypeName(typeName);
    rt::Object* entity = nullptr;
    if (auto found = FObjectMap.find(itemType + "." + itemKey); found != FObjectMap.end()) entity = found->second;
    // The handler may supply it; it is not entered in the object map.
    if (!entity && type && OnFindObject) {
        OnFindObject(*this, *type, itemKey, entity);
        NoteSupplied(entity);
    }
    // Nothing was found, so the reference is recorded for TryResolveReference to apply later, and
    // the member is stored as nullptr for now.
    if (!entity) {
        const rt::ClassType* ownerType = TranslateObjectClass(className);
        FDeferredLoadItems.push_back(TDeferredLoadItem{ownerType ? ownerType->name() : XAFTypeNameToLocalTypeName(className),
                                                       memberName, ownerKey, indicator == "list", itemType, itemKey});
    }
    return entity;
}

bool TStrelbyJsonDeserializer::TryResolveReference(const TDeferredLoadItem& item) {
    rt::Object* referenced = nullptr;
    if (auto found = FObjectMap.find(item.itemType + "." + item.itemKey); found != FObjectMap.end())
        referenced = found->second;
    else if (OnTryResolveFromDatabase)
        OnTryResolveFromDatabase(*this, item, referenced);
    // Returns false and leaves the item for another attempt when neither the object map nor the
    // database handler gives the entity.
    if (!referenced) return false;
    auto owner = FObjectMap.find(item.className + "." + item.classKeyName);
    // The owner must be in the object map, or the attempt fails with an exception.
    if (owner == FObjectMap.end()) JsonError("Member not found");
    rt::Object& entity = *owner->second;
    const GraphReadMember* member = FExplorer->ClassOf(entity.rtClass()).readMember(item.classMemberName);
    if (item.isListMember) {
        // For a list member, a missing member returns false, while a missing single member below
        // throws.
        if (!member) return false;
        if (member->shape.kind != ValueKind::List) JsonError("Invalid value type");
        const rt::ClassType& itemType = member->shape.itemClass();
        if (!itemType.isInstance(*referenced)) JsonError("Invalid value type");
        if (member->association) {
            const HolderAccess& access = member->association->access();
            // get returns the current items after loading them. The copy with the new item
            // appended is stored back as loaded.
            std::vector<rt::Object*> items = access.get(entity);
            items.push_back(referenced);
            access.setLoaded(access.holder(entity), items);
        } else if (member->field) {
            // A list kept in the field itself.
            const auto& list = *member->field->type()->as<rt::ListType>();
            void* instance = member->field->instanceOf(entity);
            rt::Value value;
            member->field->get(instance, value);
            rt::Value entry;
            entry.setObject(itemType, referenced);
            list.view().append(value.data(), entry);
            member->field->set(instance, value);
        } else {
            JsonError("Invalid value type");
        }
        return true;
    }
    if (!member)
        throw Exception("Member \"" + item.classMemberName + "\" not found on class \"" + entity.rtClass().name() + "\".");
    StoreReference(entity, *member, referenced);
    return true;
}

void TStrelbyJsonDeserializer::LoadJsonProperty(rt::Object& entity, const GraphReadMember& member, const OrderedJson& value) {
    const ValueShape& shape = member.shape;
    // A lazy association field also takes "$proxy" stubs, so it is routed to JsonToProxy before
    // kind dispatch.
    if (member.lazyField) {
        JsonToProxy(entity, member, value);
        return;
    }
    if (shape.kind == ValueKind::List) {
        // Another JSON value leaves the list as it was.
        if (value.is_array()) StoreList(entity, member, value);
        return;
    }
    if (shape.kind == ValueKind::Object) {
        // A non-object value gives nullptr from JsonToEntity and clears the reference.
        StoreReference(entity, member, JsonToEntity(value));
        return;
    }
    rt::Value stored;
    // JSON null stores a default Nullable record, which has no value. Otherwise fHasValue is set
    // to true next to the converted inner value.
    if (shape.nullable()) {
        stored = rt::Value(*shape.type);
        if (!value.is_null()) {
            rt::Value inner;
            // If the inner conversion fails, the whole member keeps its old value.
            if (!JsonToSimpleMemberValue(member, *shape.valueType, shape.kind, value, inner)) return;
            shape.nullableValue->set(stored.data(), inner);
            shape.nullableHas->set(stored.data(), rt::Value::of(true));
        }
    } else if (!JsonToSimpleMemberValue(member, *shape.type, shape.kind, value, stored)) {
        return;
    }
    StoreMember(entity, member, stored);
}

bool TStrelbyJsonDeserializer::JsonToSimpleMemberValue(const GraphReadMember& member, const rt::Type& type,
                                                       ValueKind kind, const OrderedJson& value, rt::Value& out) {
    const SimpleMemberRead read{member, type, value, KindOf(value), out};
    const JsonKind json = read.json;
    switch (kind) {
        case ValueKind::Boolean:
        case ValueKind::Integer:
        case ValueKind::Int64:
        case ValueKind::Char:
        case ValueKind::Enumeration: return JsonToOrdinal(read, kind);
        case ValueKind::DateTime:
            if (json != kString && json != kNull) JsonError("(TDateTime): Not a JSON String");
            out = rt::Value(type);
            // Null gives the zero date. Text that does not parse raises EConvertError from
            // JsonToDate.
            out.setFloat(json == kNull ? 0 : JsonToDate(value.get_ref<const std::string&>()));
            return true;
        case ValueKind::Guid: return JsonToGuid(read);
        case ValueKind::Real:
            // Booleans, objects, arrays and null are not numbers here. They are logged and not
            // stored.
            if (json != kString && json != kInteger && json != kFloat) return InvalidValueType(read);
            out = rt::Value(type);
            out.setFloat(json == kString ? NumberTextToFloat(value.get_ref<const std::string&>()) : value.get<double>());
            return true;
        case ValueKind::Text: return JsonToText(read);
        case ValueKind::Bytes:
            if (json == kString) {
                out.set<std::vector<std::uint8_t>>(DecodeBase64DigitsFirst(value.get_ref<const std::string&>()));
                return true;
            }
            if (json == kNull) {
                out.set<std::vector<std::uint8_t>>({});
                return true;
            }
            return InvalidValueType(read);
        case ValueKind::Variant: out.set<TVariantValue>(JsonToVariant(value)); return true;
        // A string is the content itself and null is an empty blob. An object is a lazy stub whose
        // controller asks BlobLoader when first read, and without a loader its content is empty.
        case ValueKind::Blob: {
            TBlob blob;
            if (json == kString)
                blob.SetContent(DecodeBase64DigitsFirst(value.get_ref<const std::string&>()));
            else if (json == kObject)
                blob.SetController(std::make_shared<TJsonBlobController>(BlobLoader, BlobInfoFromJson(value)));
            else if (json != kNull)
                JsonError(member.name + ": (TBlob): Not JSON String nor Null");
            out.set<TBlob>(std::move(blob));
            return true;
        }
        case ValueKind::Object:
        case ValueKind::List:
        case ValueKind::Unsupported: break;
    }
    // Object, List and Unsupported kinds all reach this throw. The type is shown as "?" when the
    // shape has no declared type, as association shapes do.
    ThrowMemberTypeNotSupported(member.owner, member.name, member.shape.type ? member.shape.type->name() : "?");
}

void TStrelbyJsonDeserializer::JsonToProxy(rt::Object& entity, const GraphReadMember& member, const OrderedJson& value) {
    // Each case below ends in its own return or an exception.
    const bool list = member.shape.kind == ValueKind::List;
    switch (value.type()) {
        case OrderedJson::value_t::object:
            if (value.contains(FSettings->proxy)) {
                // The association stays unloaded until it is first read.
                const HolderAccess& access = member.association->access();
                // The shared ProxyLoader is captured now, so changing it later does not affect
                // holders already set.
                access.holder(entity).SetLoader(
                    std::make_shared<TJsonProxyController>(access, ProxyLoader, ProxyInfoFromJson(value)));
                return;
            }
            // An object is no list.
            StoreReference(entity, member, list ? nullptr : JsonToEntity(value));
            return;
        case OrderedJson::value_t::array:
            // An array given for a single association clears it instead of taking an element.
            if (list)
                StoreList(entity, member, value);
            else
                StoreReference(entity, member, nullptr);
            return;
        case OrderedJson::value_t::null: StoreReference(entity, member, nullptr); return;
        default: JsonError(member.name + ": (Proxy): Expected JSON Object, Array or Null");
    }
}

// Setter exceptions are logged and not rethrown, so one bad member does not stop the rest of the
// object. A property without a setter is passed over silently.
void TStrelbyJsonDeserializer::StoreMember(rt::Object& entity, const GraphReadMember& member, const rt::Value& value) {
    try {
        if (member.property) {
            if (member.property->writable()) member.property->set(member.property->instanceOf(entity), value);
        } else {
            member.field->set(member.field->instanceOf(entity), value);
        }
    } catch (const std::exception& error) {
        Log("Json value not stored in " + member.owner + "." + member.name + ": " + error.what());
    }
}

void TStrelbyJsonDeserializer::StoreReference(rt::Object& entity, const GraphReadMember& member, rt::Object* target) {
    try {
        if (member.property) {
            const auto* type = member.property->type() ? member.property->type()->as<rt::ClassType>() : nullptr;
            // Only a writable property of class type can take an entity. Anything else is left
            // untouched.
            if (!member.property->writable() || !type) return;
            rt::Value value;
            value.setObject(*type, target);
            member.property->set(member.property->instanceOf(entity), value);
        } else if (member.association) {
            const HolderAccess& access = member.association->access();
            access.get(entity);
            // The holder is read first, as StoreList does, and then set to zero or one entity.
            access.setLoaded(access.holder(entity), target ? std::vector<rt::Object*>{target} : std::vector<rt::Object*>{});
        } else {
            rt::Value value;
            value.setObject(*member.shape.valueType->as<rt::ClassType>(), target);
            member.field->set(member.field->instanceOf(entity), value);
        }
    } catch (const std::exception& error) {
        Log("Json value not stored in " + member.owner + "." + member.name + ": " + error.what());
    }
}

void TStrelbyJsonDeserializer::StoreList(rt::Object& entity, const GraphReadMember& member, const OrderedJson& array) {
    // A property over no stored field has nowhere to keep a list, so the array is ignored.
    if (!member.association && !member.field) return;
    const rt::ClassType& itemType = member.shape.itemClass();
    // The list is read (loading it) before it is refilled, as its getter would.
    if (member.association) member.association->access().get(entity);
    std::vector<rt::Object*> items;
    for (const OrderedJson& element : array) {
        rt::Object* item = JsonToEntity(element);
        if (!item) continue;
        // Items of the wrong class are logged and left out, and the rest are stored.
        if (!itemType.isInstance(*item)) {
            Log("Json value not stored in " + member.owner + "." + member.name + ": " + item->rtClass().name() +
                " is not a " + itemType.name());
            continue;
        }
        items.push_back(item);
    }
    if (member.association) {
        const HolderAccess& access = member.association->access();
        access.setLoaded(access.holder(entity), items);
        return;
    }
    try {
        const auto& list = *member.field->type()->as<rt::ListType>();
        void* instance = member.field->instanceOf(entity);
        rt::Value value;
        member.field->get(instance, value);
        // The field's list is cleared before refilling, so the array replaces its contents. An
        // empty array empties it.
        list.view().clear(value.data());
        rt::Value item;
        for (rt::Object* entry : items) {
            item.setObject(itemType, entry);
            list.view().append(value.data(), item);
        }
        member.field->set(instance, value);
    } catch (const std::exception& error) {
        Log("Json value not stored in " + member.owner + "." + member.name + ": " + error.what());
    }
}

}  // namespace dral
