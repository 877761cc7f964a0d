/*
 * Keeps one mutex-guarded map from each registered integer type to its table of constant names,
 * and looks a name up by scanning that table in order, ignoring ASCII case. Only the span is
 * stored, so the array must stay alive, and registering a type again replaces its table.
 */
#include "platform/integer_idents.h"

#include <mutex>
#include <unordered_map>

#include "platform/ascii_case.h"

namespace dral {
namespace {

struct IdentTables {
    std::mutex mutex;
    std::unordered_map<const rt::Type*, std::span<const TIdentMapEntry>> tables;
};

IdentTables& Tables() {
    static IdentTables tables;
    return tables;
}

// The lock covers only the map lookup; the caller scans the returned span without it.
std::span<const TIdentMapEntry> TableOf(const rt::Type& AType) {
    IdentTables& all = Tables();
    std::lock_guard lock(all.mutex);
    const auto found = all.tables.find(&AType);
    return found == all.tables.end() ? std::span<const TIdentMapEntry>() : found->second;
}

}  // namespace

void RegisterIntegerIdents(const rt::Type& AType, std::span<const TIdentMapEntry> AMap) {
    IdentTables& all = Tables();
    std::lock_guard lock(all.mutex);
    all.tables[&AType] = AMap;
}

bool IdentToInteger(const rt::Type& AType, std::string_view AIdent, std::int64_t& AValue) {
    for (const TIdentMapEntry& entry : TableOf(AType))
        if (SameAsciiText(entry.Name, AIdent)) {
            AValue = entry.Value;
            return true;
        }
    return false;
}

}  // namespace dral
