// The area item's save hook: the content hash and the modification time in UTC.
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "model/area_item.h"
#include "platform/clock.h"

namespace dral {

namespace {

std::atomic<TObjectHashFunction> g_objectHash{nullptr};

constexpr double kMillisecondsPerDay = 86400000.0;

}  // namespace

void SetObjectHashFunction(TObjectHashFunction function) { g_objectHash.store(function); }

void TIBF_AreaItem::OnSaving() {
    TBOBaseObject::OnSaving();
    const TObjectHashFunction hash = g_objectHash.load();
    if (!hash) throw std::logic_error("No content hash installed for area items");
    std::string hashID = hash(this);
    // Local time less the zone's offset at that moment, counted in whole milliseconds so the
    // stored time keeps the clock's milliseconds exactly.
    const TDateTime local = Now();
    const double milliseconds = std::round(local * kMillisecondsPerDay) - LocalUtcOffsetSeconds(local) * 1000.0;
    FLastModifiedDate.value = milliseconds / kMillisecondsPerDay;
    if (hashID != FAreaItemHashID) SetAreaItemHashID(std::move(hashID));
}

}  // namespace dral
