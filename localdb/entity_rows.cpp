// Column values of entities; see entity_rows.h.
#include "localdb/entity_rows.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

#include "platform/rt/well_known.h"

namespace dral {
namespace {

// Conversions of a column value to a member's type: every kind converts, and what cannot be
// read (NULL, text that is no number, an integer out of range) gives 0 or the empty text.
int64_t ToInteger(const SqlValue& stored) {
    if (const auto* integer = std::get_if<int64_t>(&stored)) return *integer;
    if (const auto* real = std::get_if<double>(&stored)) {
        // Out-of-range and NaN reals (a damaged file) read as 0 rather than overflow.
        if (std::isfinite(*real) && std::fabs(*real) < 9.2e18) return static_cast<int64_t>(*real);
        return 0;
    }
    // from_chars takes the longest leading number and leaves `value` untouched on failure. So
    // "12abc" reads as 12, while "abc", " 12", "+12" and a number too large for 64 bits all read
    // as 0.
    if (const auto* text = std::get_if<std::string>(&stored)) {
        int64_t value = 0;
        std::from_chars(text->data(), text->data() + text->size(), value);
        return value;
    }
    return 0;
}

// Text is read the same way as in ToInteger, so "1e3" gives 1000 and unreadable text gives 0. An
// integer above 2^53 may lose its lowest digits as a double.
double ToReal(const SqlValue& stored) {
    if (const auto* real = std::get_if<double>(&stored)) return *real;
    if (const auto* integer = std::get_if<int64_t>(&stored)) return static_cast<double>(*integer);
    if (const auto* text = std::get_if<std::string>(&stored)) {
        double value = 0;
        std::from_chars(text->data(), text->data() + text->size(), value);
        return value;
    }
    return 0;
}

std::string ToText(const SqlValue& stored) {
    if (const auto* text = std::get_if<std::string>(&stored)) return *text;
    if (const auto* integer = std::get_if<int64_t>(&stored)) return std::to_string(*integer);
    // to_string formats a real with six decimals, so 0.5 becomes "0.500000", not "0.5".
    if (const auto* real = std::get_if<double>(&stored)) return std::to_string(*real);
    return {};
}

int32_t ToInt32(const SqlValue& stored) {
    const int64_t value = ToInteger(stored);
    // A value outside int32 becomes 0 rather than wrapping: 3000000000 reads as 0, not as a
    // negative number.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(value);
}

// Plain C++ value <-> SqlValue, one pair per stored type.
template <class T>
struct Plain;
template <>
struct Plain<std::string> {
    static SqlValue To(const std::string& value) { return value; }
    static std::string From(const SqlValue& stored) { return ToText(stored); }
};
template <>
struct Plain<int32_t> {
    static SqlValue To(int32_t value) { return int64_t{value}; }
    static int32_t From(const SqlValue& stored) { return ToInt32(stored); }
};
template <>
struct Plain<int64_t> {
    static SqlValue To(int64_t value) { return value; }
    static int64_t From(const SqlValue& stored) { return ToInteger(stored); }
};
template <>
struct Plain<double> {
    static SqlValue To(double value) { return value; }
    static double From(const SqlValue& stored) { return ToReal(stored); }
};
template <>
struct Plain<bool> {
    // Booleans are stored as 1 or 0. Reading goes through ToInteger, so 2 and "2" are true, while
    // the real 0.5 is cut to 0 and reads false.
    static SqlValue To(bool value) { return int64_t{value ? 1 : 0}; }
    static bool From(const SqlValue& stored) { return ToInteger(stored) != 0; }
};
template <>
struct Plain<TGUID> {
    static SqlValue To(const TGUID& value) { return GUIDToString(value); }
    // A column that holds no GUID text, NULL included, gives the default TGUID.
    static TGUID From(const SqlValue& stored) { return ToGuid(stored).value_or(TGUID{}); }
};

// The codecs are chosen by the field's exact type (CodecFor), so they read the value's storage
// as that type without checking it again.
template <class T>
const T& StorageOf(const rt::Value& value) {
    return *static_cast<const T*>(value.data());
}
template <class T>
T& StorageOf(rt::Value& value) {
    return *static_cast<T*>(value.data());
}

template <class T>
ColumnCodec CodecOf() {
    // Both lambdas capture nothing, so they convert to the plain function pointers that
    // ColumnCodec stores. Each instantiation yields one fixed pair per type.
    return {[](const rt::Value& value) { return Plain<T>::To(StorageOf<T>(value)); },
            [](const SqlValue& stored, rt::Value& value) { StorageOf<T>(value) = Plain<T>::From(stored); }};
}

template <class T>
ColumnCodec NullableCodecOf() {
    return {[](const rt::Value& value) {
                const auto& nullable = StorageOf<rt::Nullable<T>>(value);
                // A nullable without a value is written as the monostate, that is NULL.
                return nullable.hasValue() ? Plain<T>::To(nullable.fValue) : SqlValue{};
            },
            [](const SqlValue& stored, rt::Value& value) {
                auto& nullable = StorageOf<rt::Nullable<T>>(value);
                // Only NULL clears the nullable. Any other stored value gives it a value even when
                // unreadable: "abc" for a nullable int32 becomes a present 0.
                if (std::holds_alternative<std::monostate>(stored)) nullable = rt::Nullable<T>();
                else nullable = rt::Nullable<T>(Plain<T>::From(stored));
            }};
}

// Enumerations, named floats and anything else through the value's kind.
ColumnCodec OrdinalCodec() {
    return {[](const rt::Value& value) { return SqlValue{value.asOrdinal()}; },
            [](const SqlValue& stored, rt::Value& value) { value.setOrdinal(ToInteger(stored)); }};
}
ColumnCodec FloatCodec() {
    return {[](const rt::Value& value) { return SqlValue{value.asFloat()}; },
            [](const SqlValue& stored, rt::Value& value) { value.setFloat(ToReal(stored)); }};
}

// Types are compared by descriptor address, checking the exact types first. Any other type falls
// back to its column's kind: reals and times through the value's float access, integer-like kinds
// through its ordinal. A type with neither raises ELocalDatabaseError.
ColumnCodec CodecFor(const rt::Type& type, const Column& column) {
    using rt::typeOf;
    if (&type == &typeOf<std::string>()) return CodecOf<std::string>();
    if (&type == &typeOf<rt::Nullable<std::string>>()) return NullableCodecOf<std::string>();
    if (&type == &typeOf<int32_t>()) return CodecOf<int32_t>();
    if (&type == &typeOf<rt::Nullable<int32_t>>()) return NullableCodecOf<int32_t>();
    if (&type == &typeOf<int64_t>()) return CodecOf<int64_t>();
    if (&type == &typeOf<double>()) return CodecOf<double>();
    if (&type == &typeOf<rt::Nullable<double>>()) return NullableCodecOf<double>();
    if (&type == &typeOf<bool>()) return CodecOf<bool>();
    if (&type == &typeOf<rt::Nullable<bool>>()) return NullableCodecOf<bool>();
    if (&type == &typeOf<TGUID>()) return CodecOf<TGUID>();
    if (&type == &typeOf<rt::Nullable<TGUID>>()) return NullableCodecOf<TGUID>();
    switch (column.kind) {
        case ColumnKind::Real:
        case ColumnKind::DateTime:
        case ColumnKind::Time: return FloatCodec();
        case ColumnKind::Enumeration:
        case ColumnKind::Integer:
        case ColumnKind::Int64:
        case ColumnKind::Boolean: return OrdinalCodec();
        default: break;
    }
    throw ELocalDatabaseError("No column type for " + type.name() + " of " + column.name);
}

// Each column is matched to the first member whose column name equals its own. A column no member
// claims stays a ListColumn with no member and no codec. Only Value bindings get a codec.
RowMapping BuildMapping(const TableSchema& table) {
    RowMapping mapping;
    mapping.table = &table;
    for (const Column& column : table.columns) {
        ColumnBinding binding;
        binding.column = &column;
        for (const PersistentMember& member : table.entity->members()) {
            if (!member.hasColumn || member.column.name != column.name) continue;
            binding.member = &member;
            binding.kind = member.isIdentity() ? BindingKind::Identity
                           : member.isReference() ? BindingKind::Reference
                                                  : BindingKind::Value;
            break;
        }
        if (binding.kind == BindingKind::Value) binding.codec = CodecFor(*binding.member->field->type(), column);
        mapping.bindings.push_back(binding);
    }
    return mapping;
}

// The per-class cache is filled under one lock. The search walks up through the parents, so an FID
// declared in a base class is found.
const rt::Field& IdentityField(rt::Object& entity) {
    // Asked for every entity the manager touches; the flexible records have hundreds of fields.
    static std::mutex mutex;
    static std::map<const rt::ClassType*, const rt::Field*> known;
    const rt::ClassType& type = entity.rtClass();
    std::lock_guard lock(mutex);
    // operator[] inserts a null entry before searching. If the search throws, the entry stays
    // null, so the next call searches again instead of caching the failure.
    const rt::Field*& found = known[&type];
    if (!found) {
        for (const rt::ClassType* c = &type; c && !found; c = c->parent())
            for (const auto& field : c->fields())
                if (field->name() == "FID") found = field.get();
        if (!found) throw ELocalDatabaseError(type.name() + " has no identity");
    }
    return *found;
}

}  // namespace

// A table's mapping is built on first use and reused afterwards. The returned reference stays
// valid because std::map never moves its nodes when others are inserted.
const RowMapping& RowMappingOf(const TableSchema& table) {
    static std::mutex mutex;
    static std::map<const TableSchema*, RowMapping> mappings;
    std::lock_guard lock(mutex);
    auto found = mappings.find(&table);
    // Table descriptions are never freed (see MappedTables), so their addresses stay unique.
    if (found == mappings.end()) found = mappings.emplace(&table, BuildMapping(table)).first;
    return found->second;
}

// Meant for Value bindings, the only ones BuildMapping gives a codec. The InstanceCache saves the
// cast when consecutive fields share their declaring class.
SqlValue ColumnOfMember(const ColumnBinding& binding, InstanceCache& entity) {
    const rt::Field& field = *binding.member->field;
    rt::Value value;
    field.get(entity.of(field), value);
    return binding.codec.toSql(value);
}

SqlValue StoreColumnInMember(const ColumnBinding& binding, InstanceCache& entity, const SqlValue& stored) {
    const rt::Field& field = *binding.member->field;
    // The value is built with the field's type, so the codec's StorageOf reads and writes storage
    // of exactly that type.
    rt::Value value(*field.type());
    binding.codec.fromSql(stored, value);
    field.set(entity.of(field), value);
    // The answer is the member's value written back as a column would store it. It can differ from
    // `stored`: text "abc" into an int32 member answers 0, and NULL into a plain int answers 0.
    return binding.codec.toSql(value);
}

SqlValue GuidValue(const TGUID& guid) { return GUIDToString(guid); }

std::optional<TGUID> ToGuid(const SqlValue& stored) {
    // Only text can hold a GUID; integers, reals and NULL give nothing.
    if (const auto* text = std::get_if<std::string>(&stored)) return StringToGUID(*text);
    return std::nullopt;
}

TGUID IdentityOf(rt::Object& entity) {
    const rt::Field& field = IdentityField(entity);
    rt::Value value;
    field.get(field.instanceOf(entity), value);
    // The identity is read as a TGUID, since IdentityField finds it by the name FID alone.
    return value.ref<TGUID>();
}

void SetIdentity(rt::Object& entity, const TGUID& id) {
    const rt::Field& field = IdentityField(entity);
    // The identifier is set through the same cached FID field, reached through the instance of its
    // declaring class.
    field.set(field.instanceOf(entity), rt::Value::of(id));
}

}  // namespace dral
