// The scripter's library instances: the libraries every new scripter creates, libraries added
// and removed by class or instance, and the resolution of a uses-clause name (LoadLibrary).
#include <algorithm>
#include <filesystem>

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/script_based_library.h"
#include "engine/core/scripter.h"
#include "platform/ascii_case.h"
#include "platform/case_mapping.h"
#include "platform/text_file.h"

namespace dral {

// Creates every registered library that is not explicit-load, each as a default instance.
void TdiCustomScripter::CreateLibraries() {
    TdiLibraryList& list = diLibraryList();
    // By index: a library's Init may register further libraries.
    for (int i = 0; i < list.Count(); ++i) {
        // GetItem returns null outside the range, and an item may lack a class, so both cases are
        // skipped.
        const TdiLibraryListItem* item = list.GetItem(i);
        if (item && !item->ExplicitLoad && item->LibraryClass) AddLibrary(item->LibraryClass, true);
    }
}

// Compares class references by pointer, since each library class has exactly one info record.
TdiRarorezoLibrary* TdiCustomScripter::FindLibraryByClass(TdiLibraryClass libraryClass) const {
    for (const auto& library : FLibInstances)
        if (library->LibraryClass() == libraryClass) return library.get();
    return nullptr;
}

TdiRarorezoLibrary* TdiCustomScripter::AddLibrary(TdiLibraryClass libraryClass, bool isDefault) {
    // Adding a class twice returns the first instance, without running Init again and without a
    // second default instance.
    if (TdiRarorezoLibrary* existing = FindLibraryByClass(libraryClass)) return existing;
    // Create registers the run-time class and stamps the instance with its class reference.
    std::unique_ptr<TdiRarorezoLibrary> library = libraryClass->Create(*this);
    const std::string name = libraryClass->LibraryName();
    // Added with a method under the library name and an empty default-instance name.
    return AddLibraryInstance(std::move(library), name, isDefault, true, {});
}

namespace {

// Clears the library under registration however Init ends.
class LibraryRegistrationScope {
public:
    // The slot holds the name for the scope's lifetime, and the destructor empties it even when
    // Init throws.
    LibraryRegistrationScope(std::string& slot, const std::string& name) : slot_(slot) { slot_ = name; }
    ~LibraryRegistrationScope() { slot_.clear(); }
    LibraryRegistrationScope(const LibraryRegistrationScope&) = delete;
    LibraryRegistrationScope& operator=(const LibraryRegistrationScope&) = delete;

private:
    std::string& slot_;
};

}  // namespace

// Order matters. The instance is owned by the list first, then reachable through a method, then
// initialised while its name is marked as under registration, and only then named and made a
// default instance.
TdiRarorezoLibrary* TdiCustomScripter::AddLibraryInstance(std::unique_ptr<TdiRarorezoLibrary> library,
                                                          const std::string& name, bool isDefault, bool addMethod,
                                                          const std::string& libName) {
    TdiRarorezoLibrary* instance = library.get();
    FLibInstances.push_back(std::move(library));
    if (addMethod) {
        // Calling the method runs SelfProc, which returns this library object.
        TdiMethod* method = DefineMethod(name, 0, tkClass, &instance->rtClass(),
                                         MakeMachineProc<&TdiRarorezoLibrary::SelfProc>(instance));
        if (method) method->SetResultClassName(libName);
    }
    {
        LibraryRegistrationScope scope(FLibraryNameUnderRegistration, name);
        instance->Init();
    }
    instance->SetDefaultInstanceName(libName);
    // A default instance is registered under libName for both the instance name and the class
    // name.
    if (isDefault) UsesObject(instance, libName, libName);
    return instance;
}

// Returns null when this scripter does not hold the library. Otherwise Finalize runs while the
// library is still listed, and ownership passes to the caller.
std::unique_ptr<TdiRarorezoLibrary> TdiCustomScripter::RemoveLibraryInstance(TdiRarorezoLibrary* library,
                                                                             const std::string& name) {
    auto it = std::find_if(FLibInstances.begin(), FLibInstances.end(),
                           [library](const auto& held) { return held.get() == library; });
    if (it == FLibInstances.end()) return nullptr;
    library->Finalize();
    std::unique_ptr<TdiRarorezoLibrary> removed = std::move(*it);
    FLibInstances.erase(it);
    // The internal class's method of that name is deleted through its index.
    if (TdiClass* internal = InternalClass()) internal->Methods().Delete(internal->Methods().IndexOf(name));
    // The default instance goes by the object it holds: a library added under an empty name
    // got its library name as instance name, which its empty default-instance name would miss.
    for (int i = FDefaultInstances->Count() - 1; i >= 0; --i) {
        if (FDefaultInstances->GetItem(i)->Instance() == library) {
            FDefaultInstances->Delete(i);
            break;
        }
    }
    // Units that used a script-based library compile again without it.
    if (auto* scriptBased = dynamic_cast<TdiScriptBasedLibrary*>(library); scriptBased && FScripts) {
        for (std::int32_t i = 0; i < FScripts->Count(); ++i) {
            TdiScript* unit = FScripts->GetItem(i);
            // The library's own unit, units with no machine, and units still compiling are left
            // alone.
            if (unit != scriptBased->InternalScript() && unit->VirtualMachine() && !unit->Compiling()) unit->Clear();
        }
    }
    return removed;
}

void TdiCustomScripter::FreeLibInstances() {
    while (!FLibInstances.empty()) FLibInstances.pop_back();
}

// Tries four sources in order, and the first hit wins. A hit can still yield null when the host
// handler reports found without a library, and silent turns a miss into a null result instead of
// an error.
TdiRarorezoLibrary* TdiCustomScripter::LoadLibrary(const UString& libraryName, bool isDefault, bool silent) {
    TdiRarorezoLibrary* result = nullptr;
    bool found = false;
    const std::string name = libraryName.ToUtf8();

    // 1. Registered library classes, explicit or not, in registration order.
    if (TdiLibraryListItem* item = diLibraryList().FindByLibraryName(name)) {
        // An explicit-load class is created here on demand. An already created class returns its
        // existing instance.
        result = AddLibrary(item->LibraryClass, isDefault);
        found = true;
    }

    // 2. This scripter's own units.
    if (!found && !name.empty()) {
        for (std::int32_t i = 0; i < FScripts->Count(); ++i) {
            TdiScript* script = FScripts->GetItem(i);
            // Matches the unit name or the script info's unit name, ignoring ASCII case.
            if (!SameAsciiText(script->UnitName().ToUtf8(), name) &&
                !SameAsciiText(script->ScriptInfo().UnitName().ToUtf8(), name))
                continue;
            // A named unit that is still compiling means the uses chain has come back to it.
            if (script->Compiling()) InternalError(FillPlaceholders(error_text::CircularUnitReference, {name}));
            // A unit already registered as a library is reused; otherwise it registers itself
            // under the requested name.
            if (!script->CheckRegisteredAsLibrary(*this, result)) result = script->SelfRegisterAsLibrary(*this, libraryName);
            found = true;
            break;
        }
    }

    // 3. Script files along the search path.
    if (!found && FLibOptions.UseScriptFiles) {
        // FindScriptFile tries the compiled extension first, then the source extension.
        const UString file = FindScriptFile(libraryName);
        if (!file.IsEmpty()) {
            // A file some unit has already loaded is reused rather than loaded a second time.
            if (!IsFileRegisteredAsLibrary(file, result)) result = LoadScriptFileAsLibrary(file, libraryName);
            found = true;
        }
    }

    // 4. The host's handler.
    if (!found && OnLoadLibrary) OnLoadLibrary(*this, libraryName, isDefault, result, found);

    if (!found && !silent) InternalError(FillPlaceholders(error_text::LibraryNotFound, {name}));
    return result;
}

// The first unit with the same file name, ignoring case, decides the result. The out-parameter is
// null whenever false is returned.
bool TdiCustomScripter::IsFileRegisteredAsLibrary(const UString& fileName, TdiRarorezoLibrary*& library) const {
    library = nullptr;
    for (std::int32_t i = 0; i < FScripts->Count(); ++i) {
        TdiScript* script = FScripts->GetItem(i);
        if (AnsiSameText(script->FileName().ToUtf8(), fileName.ToUtf8())) return script->CheckRegisteredAsLibrary(*this, library);
    }
    return false;
}

TdiRarorezoLibrary* TdiCustomScripter::LoadScriptFileAsLibrary(const UString& fileName, const UString& libraryName) {
    // The unit is added before loading, and the catch deletes it again, so a failed load leaves no
    // unit behind and the error still propagates.
    TdiScript* unit = FScripts->Add();
    try {
        // Only a set extension marks compiled code: with none, every file would count as one.
        const UString& compiledExt = FLibOptions.CompiledFileExt;
        const std::string extension = std::filesystem::path(fileName.ToUtf8()).extension().string();
        // path::extension keeps the leading dot, and the comparison is exact. With ".x" set,
        // "lib.x" loads as compiled code but "lib.X" loads as source.
        if (!compiledExt.IsEmpty() && UString::FromUtf8(extension) == compiledExt) {
            unit->LoadCodeFromFile(fileName);
        } else {
            TStringList lines;
            lines.SetText(LoadTextFile(fileName).ToU16String());
            unit->SetSourceCode(lines);
        }
        TdiRarorezoLibrary* library = unit->SelfRegisterAsLibrary(*this, libraryName);
        unit->SetFileName(fileName);
        // FLoadedScripts records the units that came from files.
        FLoadedScripts.push_back(unit);
        return library;
    } catch (...) {
        FScripts->Delete(FScripts->IndexOf(unit));
        throw;
    }
}

TdiRarorezoLibrary* TdiScript::LoadLibrary(const UString& libraryName, bool isDefault) {
    TdiCustomScripter* scripter = Scripter();
    // With no scripter the result is null. Errors are suppressed while the script compiles
    // silently.
    return scripter ? scripter->LoadLibrary(libraryName, isDefault, SilentCompilation()) : nullptr;
}

}  // namespace dral
