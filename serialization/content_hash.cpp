// The content hash: value texts by slot type, the byte form of texts, and the MD5 digest.
#include "serialization/content_hash.h"

#include <algorithm>
#include <unordered_map>

#include "model/area.h"
#include "model/area_item.h"
#include "platform/date_time.h"
#include "platform/log.h"
#include "platform/md5.h"
#include "platform/number_text.h"
#include "platform/utf.h"
#include "serialization/class_mappings.h"
#include "serialization/reflection_helper.h"

namespace dral {

namespace {

// How a slot type's value becomes text; None marks a type that is not hashed.
enum class HashForm {
    None,
    Utf8Text,
    Utf16Text,
    ScriptText,
    Ordinal,
    Double,
    Currency,
    DateTime,
    NullableInteger,
    NullableDouble,
    NullableCurrency,
    NullableBoolean,
    NullableText,
};

struct HashTypes {
    const rt::Type* utf8 = &rt::typeOf<std::string>();
    const rt::Type* utf16 = &rt::typeOf<std::u16string>();
    const rt::Type* script = &rt::typeOf<UString>();
    const rt::Type* real = &rt::typeOf<double>();
    const rt::Type* extended = &rt::typeOf<rt::Extended>();
    const rt::Type* currency = &rt::typeOf<rt::Currency>();
    const rt::Type* dateTime = &rt::typeOf<rt::DateTime>();
    const rt::Type* nullableInteger = &rt::typeOf<NullableInteger>();
    const rt::Type* nullableDouble = &rt::typeOf<NullableDouble>();
    const rt::Type* nullableCurrency = &rt::typeOf<rt::Nullable<rt::Currency>>();
    const rt::Type* nullableBoolean = &rt::typeOf<NullableBoolean>();
    const rt::Type* nullableText = &rt::typeOf<NullableString>();
};

HashForm FormOf(const rt::Type* type) {
    static const HashTypes types;
    if (!type) return HashForm::None;
    if (type == types.utf8) return HashForm::Utf8Text;
    if (type == types.utf16) return HashForm::Utf16Text;
    if (type == types.script) return HashForm::ScriptText;
    // Integers, enumerations and Boolean (whose ordinals 0 and 1 are its texts).
    if (type->as<rt::OrdinalType>()) return HashForm::Ordinal;
    if (type == types.real || type == types.extended) return HashForm::Double;
    if (type == types.currency) return HashForm::Currency;
    if (type == types.dateTime) return HashForm::DateTime;
    if (type == types.nullableInteger) return HashForm::NullableInteger;
    if (type == types.nullableDouble) return HashForm::NullableDouble;
    if (type == types.nullableCurrency) return HashForm::NullableCurrency;
    if (type == types.nullableBoolean) return HashForm::NullableBoolean;
    if (type == types.nullableText) return HashForm::NullableText;
    return HashForm::None;
}

// A UTF-16 code unit below 128 is its own byte; every other unit (accents, each half of a
// character beyond the basic plane) is "?".
void AppendUnits(std::string& bytes, std::u16string_view text) {
    for (char16_t unit : text) bytes += unit < 128 ? static_cast<char>(unit) : '?';
}

void AppendText(std::string& bytes, std::string_view utf8) {
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
    if (ascii) {
        bytes += utf8;
    } else {
        AppendUnits(bytes, Utf8ToUtf16(utf8));
    }
}

void AppendDouble(std::string& bytes, double value) { AppendUnits(bytes, FloatToStr(value).View()); }
void AppendCurrency(std::string& bytes, std::int64_t scaled) { AppendUnits(bytes, CurrToStr(scaled).View()); }

template <class T>
const T& As(const rt::Value& value) {
    return *static_cast<const T*>(value.data());
}

void AppendValue(std::string& bytes, HashForm form, const rt::Value& value) {
    switch (form) {
    case HashForm::None: break;
    case HashForm::Utf8Text: AppendText(bytes, As<std::string>(value)); break;
    case HashForm::Utf16Text: AppendUnits(bytes, As<std::u16string>(value)); break;
    case HashForm::ScriptText: AppendUnits(bytes, As<UString>(value).View()); break;
    case HashForm::Ordinal: AppendUnits(bytes, IntToStr(value.asOrdinal()).View()); break;
    case HashForm::Double: AppendDouble(bytes, value.asFloat()); break;
    case HashForm::Currency: AppendCurrency(bytes, As<rt::Currency>(value).scaled); break;
    case HashForm::DateTime:
        AppendUnits(bytes, FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", As<rt::DateTime>(value).value).View());
        break;
    case HashForm::NullableInteger:
        if (const auto& v = As<NullableInteger>(value); v.hasValue()) AppendUnits(bytes, IntToStr(v.fValue).View());
        break;
    case HashForm::NullableDouble:
        if (const auto& v = As<NullableDouble>(value); v.hasValue()) AppendDouble(bytes, v.fValue);
        break;
    case HashForm::NullableCurrency:
        if (const auto& v = As<rt::Nullable<rt::Currency>>(value); v.hasValue()) AppendCurrency(bytes, v.fValue.scaled);
        break;
    case HashForm::NullableBoolean:
        // The value's variant form: True is -1.
        if (const auto& v = As<NullableBoolean>(value); v.hasValue()) bytes += v.fValue ? "-1" : "0";
        break;
    case HashForm::NullableText:
        if (const auto& v = As<NullableString>(value); v.hasValue()) AppendText(bytes, v.fValue);
        break;
    }
}

// Tests 2 to 5 of a property: not a generic list, a hash type, writable, no
// ExcludeFromHashAttribute. The form is None when the property does not take part.
HashForm TakingPartForm(const rt::Property& slot) {
    if (slot.isIndexed() || !slot.readable() || !slot.type()) return HashForm::None;
    if (IsGenericTList(*slot.type())) return HashForm::None;
    const HashForm form = FormOf(slot.type());
    if (form == HashForm::None || !slot.writable() || slot.hasAttribute<ExcludeFromHashAttribute>())
        return HashForm::None;
    return form;
}

void AppendSlot(std::string& bytes, HashForm form, const rt::Property& slot, rt::Object& object) {
    rt::Value value;
    slot.get(slot.instanceOf(object), value);
    AppendValue(bytes, form, value);
}

// TakingPartForm of an area item's slot. A mapping made for another record class (a
// client-information identifier given to an item) names slots the item does not have: they
// cannot be read, so they do not take part. The answer depends only on the immutable type
// descriptors, so each thread remembers it per slot: the attribute and type tests cost a
// third of a hash otherwise.
HashForm ItemSlotForm(const rt::Property& slot) {
    thread_local std::unordered_map<const rt::Property*, HashForm> known;
    auto [at, added] = known.try_emplace(&slot, HashForm::None);
    if (added) {
        const bool itemSlot = rt::classOf<TIBF_AreaItem>().isA(*static_cast<const rt::ClassType*>(slot.owner()));
        at->second = itemSlot ? TakingPartForm(slot) : HashForm::None;
    }
    return at->second;
}

FormatArg TextArg(const std::string& text) { return FormatArg::Text(UString::FromUtf8(text)); }

void AppendAreaItem(std::string& bytes, TIBF_AreaItem& item, const TAreaItemClassMappings& registry) {
    const std::string& classIdentifier = item.GetStoredClassIdentifier();
    TAreaItemClassMappingAccessor accessor(classIdentifier, registry);
    if (!accessor.IsValidMapping()) {
        Log("No mapping for classidentifier %s", {TextArg(classIdentifier)});
        return;
    }
    Log(item.GetName());
    for (const auto& property : accessor.Mapping()->GetProperties()) {
        const rt::Property& slot = *property->RTTIProperty();
        const HashForm form = property->IsExcludeFromHash() ? HashForm::None : ItemSlotForm(slot);
        if (form == HashForm::None) {
            Log("Property excluded from hash: %s for classidentifier %s",
                {TextArg(property->Name()), TextArg(classIdentifier)});
            continue;
        }
        AppendSlot(bytes, form, slot, item);
    }
    AppendText(bytes, classIdentifier);
    AppendText(bytes, item.GetName());
}

std::string HashThroughGlobalRegistry(const rt::Object* object) { return GetObjectHash(object); }

}  // namespace

std::string GetObjectHash(const rt::Object* object) { return GetObjectHash(object, areaItemClassMappings); }

std::string GetObjectHash(const rt::Object* object, const TAreaItemClassMappings& registry) {
    if (dynamic_cast<const TIBF_Area*>(object)) return "";
    std::string bytes;
    // Reading a property goes through rt, whose accessors take a mutable instance; nothing is
    // written.
    auto* target = const_cast<rt::Object*>(object);
    if (auto* item = dynamic_cast<TIBF_AreaItem*>(target)) {
        AppendAreaItem(bytes, *item, registry);
    } else if (const rt::ClassType* type = GetType(object)) {
        for (const rt::Property* property : type->allProperties()) {
            const HashForm form = TakingPartForm(*property);
            if (form != HashForm::None) AppendSlot(bytes, form, *property, *target);
        }
    }
    return Md5HexUpper(bytes);
}

void InstallObjectHash() { SetObjectHashFunction(&HashThroughGlobalRegistry); }

}  // namespace dral
