// The scripter's library instances: the libraries every new scripter creates, libraries added
// and removed by class or instance, and the resolution of a uses-clause name (LoadLibrary).
#include <algorithm>

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/scripter.h"
#include "platform/ascii_case.h"

namespace dral {

void TdiCustomScripter::CreateLibraries() {
    TdiLibraryList& list = diLibraryList();
    // By index: a library's Init may register further libraries.
    for (int i = 0; i < list.Count(); ++i) {
        const TdiLibraryListItem* item = list.GetItem(i);
        if (item && !item->ExplicitLoad && item->LibraryClass) AddLibrary(item->LibraryClass, true);
    }
}

TdiRarorezoLibrary* TdiCustomScripter::FindLibraryByClass(TdiLibraryClass libraryClass) const {
    for (const auto& library : FLibInstances)
        if (library->LibraryClass() == libraryClass) return library.get();
    return nullptr;
}

TdiRarorezoLibrary* TdiCustomScripter::AddLibrary(TdiLibraryClass libraryClass, bool isDefault) {
    if (TdiRarorezoLibrary* existing = FindLibraryByClass(libraryClass)) return existing;
    std::unique_ptr<TdiRarorezoLibrary> library = libraryClass->Create(*this);
    const std::string name = libraryClass->LibraryName();
    return AddLibraryInstance(std::move(library), name, isDefault, true, {});
}

namespace {

// Clears the library under registration however Init ends.
class LibraryRegistrationScope {
public:
    LibraryRegistrationScope(std::string& slot, const std::string& name) : slot_(slot) { slot_ = name; }
    ~LibraryRegistrationScope() { slot_.clear(); }
    LibraryRegistrationScope(const LibraryRegistrationScope&) = delete;
    LibraryRegistrationScope& operator=(const LibraryRegistrationScope&) = delete;

private:
    std::string& slot_;
};

}  // namespace

TdiRarorezoLibrary* TdiCustomScripter::AddLibraryInstance(std::unique_ptr<TdiRarorezoLibrary> library,
                                                          const std::string& name, bool isDefault, bool addMethod,
                                                          const std::string& libName) {
    TdiRarorezoLibrary* instance = library.get();
    FLibInstances.push_back(std::move(library));
    if (addMethod) {
        TdiMethod* method = DefineMethod(name, 0, tkClass, &instance->rtClass(),
                                         MakeMachineProc<&TdiRarorezoLibrary::SelfProc>(instance));
        if (method) method->SetResultClassName(libName);
    }
    {
        LibraryRegistrationScope scope(FLibraryNameUnderRegistration, name);
        instance->Init();
    }
    instance->SetDefaultInstanceName(libName);
    if (isDefault) UsesObject(instance, libName, libName);
    return instance;
}

std::unique_ptr<TdiRarorezoLibrary> TdiCustomScripter::RemoveLibraryInstance(TdiRarorezoLibrary* library,
                                                                             const std::string& name) {
    auto it = std::find_if(FLibInstances.begin(), FLibInstances.end(),
                           [library](const auto& held) { return held.get() == library; });
    if (it == FLibInstances.end()) return nullptr;
    library->Finalize();
    std::unique_ptr<TdiRarorezoLibrary> removed = std::move(*it);
    FLibInstances.erase(it);
    if (TdiClass* internal = InternalClass()) internal->Methods().Delete(internal->Methods().IndexOf(name));
    // The default instance goes by the object it holds: a library added under an empty name
    // got its library name as instance name, which its empty default-instance name would miss.
    for (int i = FDefaultInstances->Count() - 1; i >= 0; --i) {
        if (FDefaultInstances->GetItem(i)->Instance() == library) {
            FDefaultInstances->Delete(i);
            break;
        }
    }
    return removed;
}

void TdiCustomScripter::FreeLibInstances() {
    while (!FLibInstances.empty()) FLibInstances.pop_back();
}

TdiRarorezoLibrary* TdiCustomScripter::LoadLibrary(const UString& libraryName, bool isDefault, bool silent) {
    TdiRarorezoLibrary* result = nullptr;
    bool found = false;
    const std::string name = libraryName.ToUtf8();

    // 1. Registered library classes, explicit or not, in registration order.
    if (TdiLibraryListItem* item = diLibraryList().FindByLibraryName(name)) {
        result = AddLibrary(item->LibraryClass, isDefault);
        found = true;
    }

    // 2. This scripter's own units.
    if (!found && !name.empty()) {
        for (std::int32_t i = 0; i < FScripts->Count(); ++i) {
            TdiScript* script = FScripts->GetItem(i);
            if (!SameAsciiText(script->UnitName().ToUtf8(), name) &&
                !SameAsciiText(script->ScriptInfo().UnitName().ToUtf8(), name))
                continue;
            if (script->Compiling()) InternalError(FillPlaceholders(error_text::CircularUnitReference, {name}));
            // FIXME: the unit registers itself as a library under the name here once
            // script-based libraries exist.
            break;
        }
    }

    // 4. The host's handler.
    if (!found && OnLoadLibrary) OnLoadLibrary(*this, libraryName, isDefault, result, found);

    if (!found && !silent) InternalError(FillPlaceholders(error_text::LibraryNotFound, {name}));
    return result;
}

TdiRarorezoLibrary* TdiScript::LoadLibrary(const UString& libraryName, bool isDefault) {
    TdiCustomScripter* scripter = Scripter();
    return scripter ? scripter->LoadLibrary(libraryName, isDefault, SilentCompilation()) : nullptr;
}

}  // namespace dral
