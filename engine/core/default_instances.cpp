// Named default instances and the lookups that find the instance behind a bare member name.
#include "engine/core/default_instances.h"

#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "platform/ascii_case.h"

namespace dral {

// Looks Value up by name in this collection's registry rather than storing Value itself, so a
// class from another registry is swapped for the same-named entry here. A null Value searches for
// the empty name, and a collection without a registry finds nothing. FdiClass is overwritten
// before the check, so a failed call leaves the entry with no class.
void TdiObject::SetdiClass(TdiClass* Value) {
    std::string name = Value ? Value->Name() : std::string();
    TdiClasses* registry = FCollection->Classes();
    TdiClass* found = registry ? registry->ClassByName(name) : nullptr;
    FdiClass = found;
    if (!found) DefinitionError(FillPlaceholders(error_text::UndefinedDefaultInstanceClass, {name}));
}

// FCollection is not copied, so the entry stays in the collection that made it. Only the handle is
// copied, so both entries then resolve to the same host object.
void TdiObject::Assign(const TdiObject& ASource) {
    FName = ASource.FName;
    FInstance = ASource.FInstance;
    FdiClass = ASource.FdiClass;
}

// The entries are freed, so any TdiObject pointer taken from Add or GetItem is invalid afterwards.
// The host objects are untouched because only their handles were kept.
void TdiObjects::Clear() {
    items_.clear();
    index_.Clear();
}

// The name index is rebuilt because the later entries shift down one place. For example, deleting
// index 1 of [A, B, C] leaves C at index 1.
void TdiObjects::Delete(int i) {
    if (i < 0 || i >= Count()) return;
    items_.erase(items_.begin() + i);
    index_.Rebuild(items_, [](const TdiObject& o) -> const std::string& { return o.Name(); });
}

// An empty name falls back to the host's library name for the object, else to its runtime class
// name. When the name is taken, the existing entry comes back unchanged, and AInstance and
// AClassName are ignored.
TdiObject* TdiObjects::Add(rt::Object* AInstance, std::string AName, std::string AClassName) {
    // DefinitionError never returns, so a null instance never reaches the dereferences below.
    if (!AInstance) DefinitionError(std::string_view(error_text::InvalidDefaultInstance));
    TdiRegistryHost* host = FClasses ? FClasses->Host() : nullptr;
    if (AName.empty()) {
        std::string libraryName = host ? host->LibraryNameOf(*AInstance) : std::string();
        AName = !libraryName.empty() ? libraryName : AInstance->rtClass().name();
    }
    // GetItem turns an out-of-range index into null, so only an index inside the list returns the
    // old entry.
    if (TdiObject* existing = GetItem(IndexOf(AName))) return existing;
    auto entry = std::make_unique<TdiObject>(*this);
    entry->FInstance = AInstance->handle();
    if (FClasses) entry->FdiClass = FClasses->CheckLoaded(&AInstance->rtClass(), AClassName);
    entry->FName = std::move(AName);
    items_.push_back(std::move(entry));
    // Count() - 1 is taken after push_back, so it is the new entry's own position.
    index_.Add(items_.back()->FName, Count() - 1);
    return items_.back().get();
}

// Unlike Add, an empty AName is kept as given, with no fallback name.
TdiObject* TdiObjects::AddWithoutClass(rt::Object* AInstance, std::string AName) {
    if (!AInstance) DefinitionError(std::string_view(error_text::InvalidDefaultInstance));
    if (TdiObject* existing = GetItem(IndexOf(AName))) return existing;
    auto entry = std::make_unique<TdiObject>(*this);
    entry->FInstance = AInstance->handle();
    entry->FName = std::move(AName);
    items_.push_back(std::move(entry));
    index_.Add(items_.back()->FName, Count() - 1);
    return items_.back().get();
}

// The search runs from the last entry down, so the latest registration wins when two classes share
// a member. For example, with [Lib, Form] both defining Show, the result is 1. Entries without a
// class are skipped.
int TdiObjects::FindInstanceByMethodName(std::string_view AMethodName, TdiMethod*& AMethod) const {
    for (int i = Count() - 1; i >= 0; --i)
        if (TdiClass* c = GetItem(i)->diClass())
            if (TdiMethod* method = c->MethodByName(AMethodName)) {
                AMethod = method;
                return i;
            }
    AMethod = nullptr;
    return -1;
}

// Searches in the same newest-first order as FindInstanceByMethodName, but over properties.
int TdiObjects::FindInstanceByPropertyName(std::string_view APropertyName, TdiProperty*& AProperty) const {
    for (int i = Count() - 1; i >= 0; --i)
        if (TdiClass* c = GetItem(i)->diClass())
            if (TdiProperty* property = c->PropertyByName(APropertyName)) {
                AProperty = property;
                return i;
            }
    AProperty = nullptr;
    return -1;
}

// Compares with SameAsciiText and returns the newest matching entry; entries without a class never
// match.
TdiObject* TdiObjects::FindInstanceByClassName(std::string_view AClassName) const {
    for (int i = Count() - 1; i >= 0; --i)
        if (TdiClass* c = GetItem(i)->diClass(); c && SameAsciiText(c->Name(), AClassName)) return GetItem(i);
    return nullptr;
}

}  // namespace dral
