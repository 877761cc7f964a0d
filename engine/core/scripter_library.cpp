// The library base class, class references to library classes and the process-wide list of
// registered libraries.
#include "engine/core/scripter_library.h"

#include "engine/core/machine_call.h"
#include "engine/core/object_handles.h"
#include "platform/ascii_case.h"

namespace dral {

const std::string& TdiLibraryClassInfo::ClassName() const { return RtClass().name(); }

void TdiRarorezoLibrary::DefineRtClass() {
    // The static local runs the registration once per process, and C++ makes its initialisation
    // thread-safe.
    static const bool defined = [] {
        rt::ClassBuilder<TdiRarorezoLibrary>("TdiRarorezoLibrary", "diLibraries");
        return true;
    }();
    (void)defined;
}

std::string TdiRarorezoLibrary::LibraryName() const {
    // The class reference's name wins. Only an instance without one falls back to its run-time
    // class name.
    if (FLibraryClass) return FLibraryClass->LibraryName();
    return DefaultLibraryName(rtClass().name());
}

std::string TdiRarorezoLibrary::DefaultLibraryName(std::string_view className) {
    // Only one leading letter is removed: "TMath" gives "Math", "tlib" gives "lib", and "T" gives
    // "".
    if (!className.empty() && (className[0] == 'T' || className[0] == 't')) className.remove_prefix(1);
    return std::string(className);
}

void TdiRarorezoLibrary::SelfProc(TdiMachineCall& call) {
    call.ReturnOutputArg(ObjectToVar(static_cast<rt::Object*>(this)));
}

TdiLibraryListItem* TdiLibraryList::GetItem(int index) {
    // An out-of-range index yields null instead of failing.
    return index >= 0 && index < Count() ? FItems[static_cast<std::size_t>(index)].get() : nullptr;
}

TdiLibraryListItem* TdiLibraryList::Add() {
    FItems.push_back(std::make_unique<TdiLibraryListItem>());
    return FItems.back().get();
}

void TdiLibraryList::Remove(TdiLibraryClass library) {
    for (auto it = FItems.begin(); it != FItems.end(); ++it) {
        // Only the first match is removed, so a class registered twice still has one entry.
        if ((*it)->LibraryClass == library) {
            FItems.erase(it);
            return;
        }
    }
}

TdiLibraryListItem* TdiLibraryList::FindByLibraryName(std::string_view libName) {
    for (const auto& item : FItems) {
        // Items without a class are skipped, and the earliest registration wins.
        if (item->LibraryClass && SameAsciiText(item->LibraryClass->LibraryName(), libName)) return item.get();
    }
    return nullptr;
}

TdiLibraryList& diLibraryList() {
    // A function-local static is built on first use, so registrations from other files' start-up
    // code find it ready.
    static TdiLibraryList list;
    return list;
}

void RegisterScripterLibrary(TdiLibraryClass library, bool explicitLoad) {
    // No duplicate check is made.
    TdiLibraryListItem* item = diLibraryList().Add();
    item->LibraryClass = library;
    item->ExplicitLoad = explicitLoad;
}

}  // namespace dral
