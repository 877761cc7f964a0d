// The class registry: entries, ancestor links, member definition with propagation to
// descendants, load on demand and implicit-class records.
#include "engine/core/class_registry.h"

#include <algorithm>

#include "platform/ascii_case.h"

namespace dral {

// --- TdiClass ---

TdiClass::TdiClass(TdiClasses* ACollection) : FCollection(ACollection), FProperties(this), FMethods(this) {}

// Retire leaves a null ancestor, empty descendant list and no members, so when a retired entry is
// destroyed later, this second run finds nothing left to unlink.
TdiClass::~TdiClass() { Retire(); }

// The flag is set first so that TdiClasses::Renamed ignores this entry from now on. Descendants
// get a null ancestor rather than this one's ancestor, and the ancestor drops this class from its
// list.
void TdiClass::Retire() {
    FRetired = true;
    NotifyDescendants();
    if (FAncestor) FAncestor->RemoveDescendant(this);
    FAncestor = nullptr;
    FDescendants.clear();
    ClearMembers();
    FImplicitClassRef.reset();
}

// The old name is handed to the registry so that its name index can drop the old key and add the
// new one under the same position.
void TdiClass::SetName(std::string name) {
    std::string old = std::move(FName);
    FName = std::move(name);
    if (FCollection) FCollection->Renamed(*this, old);
}

void TdiClass::SetProperties(const TdiProperties& value) { FProperties.Assign(value); }
void TdiClass::SetMethods(const TdiMethods& value) { FMethods.Assign(value); }

TdiCustomScripter* TdiClass::Scripter() const { return FCollection ? FCollection->Scripter() : nullptr; }
TdiRegistryHost* TdiClass::Host() const { return FCollection ? FCollection->Host() : nullptr; }
int TdiClass::Index() const { return FCollection ? FCollection->IndexOfItem(this) : -1; }

void TdiClass::Inherits(const std::string& AAncestorName) {
    // A host class whose type has a parent registers that parent first, under the parent type's
    // own name. This lets the lookup below find it as an ancestor.
    if (FClassRef && FClassRef->parent() && FCollection) FCollection->AddClassByRTTI(FClassRef->parent(), "");
    // The lookup is by name without regard to ASCII case and takes the first match; an unknown
    // name leaves the class with no ancestor.
    TdiClass* ancestor = FCollection ? FCollection->ClassByName(AAncestorName) : nullptr;
    // A class never descends from itself or from one of its descendants: the copies and the
    // propagation below would run in a circle.
    for (TdiClass* up = ancestor; up; up = up->FAncestor)
        if (up == this) {
            ancestor = nullptr;
            break;
        }
    // Example of the cycle walk: when B's ancestor is A and A.Inherits("B") runs, the walk visits
    // B and then A, meets this class, and A ends with no ancestor.
    FAncestor = ancestor;
    // A class already listed among the ancestor's descendants returns here, so a repeated Inherits
    // adds no second set of copied members.
    if (!FAncestor || std::find(FAncestor->FDescendants.begin(), FAncestor->FDescendants.end(), this) !=
                          FAncestor->FDescendants.end())
        return;
    FAncestor->InsertDescendant(this);
    // An internal object's class that is not a library class is linked to its ancestor but gets no
    // copies of its members.
    if (IsInternalObject() && !IsScripterLibrary()) return;
    // Every method is copied, appended after any this class already has. A copy takes this
    // registry's library context only when the copied one has none.
    const int methodCount = FAncestor->FMethods.Count();
    for (int i = 0; i < methodCount; ++i) {
        TdiMethod* copy = FMethods.Add();
        copy->Assign(*FAncestor->FMethods.GetItem(i));
        SetLibContext(copy);
    }
    const int propertyCount = FAncestor->FProperties.Count();
    for (int i = 0; i < propertyCount; ++i) {
        const TdiProperty* source = FAncestor->FProperties.GetItem(i);
        // Properties that carry host type information are not copied; AddClassByRTTI takes them
        // from the type-information walk, which includes inherited published properties.
        if (source->PropInfo()) continue;
        TdiProperty* copy = FProperties.Add();
        copy->Assign(*source);
        SetLibContext(copy);
    }
    // The default property is matched by name among this class's properties, which now include the
    // copies, so it never points into the ancestor.
    if (FAncestor->FDefaultProperty) SetDefaultProperty(PropertyByName(FAncestor->FDefaultProperty->Name()));
}

void TdiClass::InsertDescendant(TdiClass* AClass) { FDescendants.push_back(AClass); }

void TdiClass::RemoveDescendant(TdiClass* AClass) {
    FDescendants.erase(std::remove(FDescendants.begin(), FDescendants.end(), AClass), FDescendants.end());
}

void TdiClass::NotifyDescendants() {
    for (TdiClass* descendant : FDescendants) descendant->AncestorDestroyed();
}

// For example, "tbutton" matches a class named TButton. The walk runs from this class up through
// its ancestors, and the first match is returned. A name that matches none of them gives nullptr.
TdiClass* TdiClass::CastFromString(std::string_view AClassName) {
    for (TdiClass* c = this; c; c = c->FAncestor)
        if (SameAsciiText(c->FName, AClassName)) return c;
    return nullptr;
}

bool TdiClass::PassesOnDefinitions() const { return FClassRef && !IsInternalObject() && !IsScripterLibrary(); }

template <class Apply>
void TdiClass::PassOnToDescendants(Apply apply) {
    // Most classes have no descendants: skip the class-name walks then.
    if (FDescendants.empty() || !PassesOnDefinitions()) return;
    // The walk runs over a copy of the list, so it does not depend on the list staying unchanged
    // while descendants are updated.
    std::vector<TdiClass*> descendants = FDescendants;
    for (TdiClass* descendant : descendants)
        if (!descendant->IsInternalObject() && !descendant->IsScripterLibrary()) apply(*descendant);
}

TdiMethod* TdiClass::AddProc(const std::string& AName, const void* ACode, int AArgCount, TdiTypeKind AResultDataType,
                             TGenericProc AProc, const rt::ClassType* AResultClass, bool AIsClassMethod,
                             int ADefArgCount) {
    // An existing member of the same name stays; the new method is appended after it.
    TdiMethod* method = FMethods.Add();
    SetLibContext(method);
    method->SetName(AName);
    method->SetCode(ACode);
    method->SetArgCount(AArgCount);
    method->SetDefArgCount(ADefArgCount);
    method->SetResultDataType(AResultDataType);
    method->SetProc(AProc);
    method->SetResultClass(AResultClass);
    method->SetIsClassMethod(AIsClassMethod);
    // A descendant gets the method only when it has none of that name, so its own override is
    // kept. Example with A→B→C: when A adds Foo, B lacks it and calls AddProc, and that call
    // passes Foo on to C. If B already had Foo, C is not reached through B.
    PassOnToDescendants([&](TdiClass& d) {
        if (!d.MethodByName(AName))
            d.AddProc(AName, ACode, AArgCount, AResultDataType, AProc, AResultClass, AIsClassMethod, ADefArgCount);
    });
    return method;
}

TdiMethod* TdiClass::SetProc(const std::string& AName, const void* ACode, int AArgCount, TdiTypeKind AResultDataType,
                             TGenericProc AProc, const rt::ClassType* AResultClass, bool AIsClassMethod,
                             int ADefArgCount, std::string_view AParameterHints) {
    // SetProc reuses the method found under that name, or appends one when none exists.
    // SetLibContext only fills an empty context, so a replaced method keeps the library it was
    // first registered under.
    TdiMethod* method = MethodByName(AName);
    if (!method) method = FMethods.Add();
    SetLibContext(method);
    method->SetName(AName);
    method->SetCode(ACode);
    method->SetArgCount(AArgCount);
    method->SetDefArgCount(ADefArgCount);
    method->SetResultDataType(AResultDataType);
    method->SetProc(AProc);
    method->SetResultClass(AResultClass);
    method->SetIsClassMethod(AIsClassMethod);
    // Only SetProc and DefineMethod take parameter hints; the Add paths leave them as the new
    // method starts.
    method->UpdateParameterHints(AParameterHints);
    PassOnToDescendants([&](TdiClass& d) {
        if (!d.MethodByName(AName))
            d.SetProc(AName, ACode, AArgCount, AResultDataType, AProc, AResultClass, AIsClassMethod, ADefArgCount,
                      AParameterHints);
    });
    return method;
}

TdiMethod* TdiClass::AddMethod(const std::string& AName, int AArgCount, TdiTypeKind AResultDataType,
                               const rt::ClassType* AResultClass, TGenericProc AProc, bool AIsClassMethod,
                               int ADefArgCount) {
    // AddMethod passes no code pointer; the method is reached only through AProc.
    return AddProc(AName, nullptr, AArgCount, AResultDataType, AProc, AResultClass, AIsClassMethod, ADefArgCount);
}

TdiMethod* TdiClass::DefineNewMethod(const std::string& AName, int AArgCount, TdiTypeKind AResultDataType,
                                     const rt::ClassType* AResultClass, TMachineProc AProc, bool AIsClassMethod,
                                     int ADefArgCount) {
    // The machine-level callback is wrapped as a generic procedure, and no code pointer is given.
    return AddProc(AName, nullptr, AArgCount, AResultDataType, GenericProc(AProc), AResultClass, AIsClassMethod,
                   ADefArgCount);
}

TdiMethod* TdiClass::DefineMethod(const std::string& AName, int AArgCount, TdiTypeKind AResultDataType,
                                  const rt::ClassType* AResultClass, TMachineProc AProc, bool AIsClassMethod,
                                  int ADefArgCount, std::string_view AParameterHints) {
    return SetProc(AName, nullptr, AArgCount, AResultDataType, GenericProc(AProc), AResultClass, AIsClassMethod,
                   ADefArgCount, AParameterHints);
}

namespace {

void FillProperty(TdiProperty& property, const std::string& name, TdiTypeKind dataType, TGenericProc getter,
                  TGenericProc setter, const rt::ClassType* propertyClass, bool isClassProp, int indexCount) {
    property.SetName(name);
    property.SetDataType(dataType);
    property.SetGetter(getter);
    property.SetSetter(setter);
    property.SetPropertyClass(propertyClass);
    property.SetIsClassProp(isClassProp);
    property.SetIndexCount(indexCount);
}

// True only for a variant-kind property with neither getter nor setter and no property class.
// There is nothing to register for such a property.
bool NothingToDefine(TdiTypeKind dataType, TMachineProc getter, TMachineProc setter, const rt::ClassType* cls) {
    return dataType == tkVariant && !AssignedMethod(getter) && !AssignedMethod(setter) && !cls;
}

}  // namespace

TdiProperty* TdiClass::AddProp(const std::string& AName, TdiTypeKind ADataType, TGenericProc AGetter,
                               TGenericProc ASetter, const rt::ClassType* APropertyClass, bool AIsClassProp,
                               int AIndexCount) {
    TdiProperty* property = FProperties.Add();
    SetLibContext(property);
    FillProperty(*property, AName, ADataType, AGetter, ASetter, APropertyClass, AIsClassProp, AIndexCount);
    PassOnToDescendants([&](TdiClass& d) {
        if (!d.PropertyByName(AName))
            d.AddProp(AName, ADataType, AGetter, ASetter, APropertyClass, AIsClassProp, AIndexCount);
    });
    return property;
}

TdiProperty* TdiClass::SetProp(const std::string& AName, TdiTypeKind ADataType, TGenericProc AGetter,
                               TGenericProc ASetter, const rt::ClassType* APropertyClass, bool AIsClassProp,
                               int AIndexCount) {
    TdiProperty* property = PropertyByName(AName);
    if (!property) property = FProperties.Add();
    SetLibContext(property);
    FillProperty(*property, AName, ADataType, AGetter, ASetter, APropertyClass, AIsClassProp, AIndexCount);
    PassOnToDescendants([&](TdiClass& d) {
        if (!d.PropertyByName(AName))
            d.SetProp(AName, ADataType, AGetter, ASetter, APropertyClass, AIsClassProp, AIndexCount);
    });
    return property;
}

TdiProperty* TdiClass::DefineProp(const std::string& AName, TdiTypeKind ADataType, TMachineProc AGetter,
                                  TMachineProc ASetter, const rt::ClassType* APropertyClass, bool AIsClassProp,
                                  int AIndexCount) {
    // For such a property DefineProp returns nullptr, and an existing property of that name is
    // left untouched.
    if (NothingToDefine(ADataType, AGetter, ASetter, APropertyClass)) return nullptr;
    return SetProp(AName, ADataType, GenericProc(AGetter), GenericProc(ASetter), APropertyClass, AIsClassProp,
                   AIndexCount);
}

TdiProperty* TdiClass::DefineNewProp(const std::string& AName, TdiTypeKind ADataType, TMachineProc AGetter,
                                     TMachineProc ASetter, const rt::ClassType* APropertyClass, bool AIsClassProp,
                                     int AIndexCount) {
    if (NothingToDefine(ADataType, AGetter, ASetter, APropertyClass)) return nullptr;
    return AddProp(AName, ADataType, GenericProc(AGetter), GenericProc(ASetter), APropertyClass, AIsClassProp,
                   AIndexCount);
}

void TdiClass::AddIntegerProp(const std::string& AName, TGenericProc AGetter, TGenericProc ASetter, bool AIsClassProp) {
    SetProp(AName, tkInteger, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
void TdiClass::AddStringProp(const std::string& AName, TGenericProc AGetter, TGenericProc ASetter, bool AIsClassProp) {
    SetProp(AName, tkLString, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
void TdiClass::AddBooleanProp(const std::string& AName, TGenericProc AGetter, TGenericProc ASetter, bool AIsClassProp) {
    // A boolean property is registered with the integer kind, tkInteger.
    SetProp(AName, tkInteger, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
void TdiClass::AddFloatProp(const std::string& AName, TGenericProc AGetter, TGenericProc ASetter, bool AIsClassProp) {
    SetProp(AName, tkFloat, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
void TdiClass::AddVariantProp(const std::string& AName, TGenericProc AGetter, TGenericProc ASetter, bool AIsClassProp) {
    SetProp(AName, tkVariant, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
void TdiClass::AddObjectProp(const std::string& AName, TGenericProc AGetter, TGenericProc ASetter,
                             const rt::ClassType* APropertyClass, bool AIsClassProp) {
    SetProp(AName, tkClass, AGetter, ASetter, APropertyClass, AIsClassProp, 0);
}
void TdiClass::DefineIntegerProp(const std::string& AName, TMachineProc AGetter, TMachineProc ASetter,
                                 bool AIsClassProp) {
    DefineProp(AName, tkInteger, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
void TdiClass::DefineStringProp(const std::string& AName, TMachineProc AGetter, TMachineProc ASetter,
                                bool AIsClassProp) {
    DefineProp(AName, tkLString, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
void TdiClass::DefineBooleanProp(const std::string& AName, TMachineProc AGetter, TMachineProc ASetter,
                                 bool AIsClassProp) {
    // As with AddBooleanProp, the boolean is registered as tkInteger.
    DefineProp(AName, tkInteger, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
void TdiClass::DefineFloatProp(const std::string& AName, TMachineProc AGetter, TMachineProc ASetter,
                               bool AIsClassProp) {
    DefineProp(AName, tkFloat, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
void TdiClass::DefineVariantProp(const std::string& AName, TMachineProc AGetter, TMachineProc ASetter,
                                 bool AIsClassProp) {
    DefineProp(AName, tkVariant, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
void TdiClass::DefineObjectProp(const std::string& AName, TMachineProc AGetter, TMachineProc ASetter,
                                const rt::ClassType* APropertyClass, bool AIsClassProp) {
    DefineProp(AName, tkClass, AGetter, ASetter, APropertyClass, AIsClassProp, 0);
}

// Later properties move down one index, so a saved property index past this one is stale
// afterwards.
void TdiClass::RemoveProperty(std::string_view AName) { FProperties.Delete(FProperties.IndexOf(AName)); }

void TdiClass::ClearMembers() {
    // The default is cleared before the properties are freed, so it never points at a freed
    // property.
    FDefaultProperty = nullptr;
    FMethods.Clear();
    FProperties.Clear();
}

void TdiClass::ForgetProperty(const TdiProperty* property) {
    // Keeps the default from pointing at a property that is going away; any other property leaves
    // it as is.
    if (FDefaultProperty == property) FDefaultProperty = nullptr;
}

void TdiClass::SetDefaultProperty(TdiProperty* Value) {
    // Only a property of this class can be its default: one of another class could be freed
    // with that class while this one still points at it.
    if (Value && Value->diClass() != this) Value = PropertyByName(Value->Name());
    FDefaultProperty = Value;
    // A null default, or a class that does not pass on definitions, stops here. Otherwise
    // descendants that have no default of their own get the property of the same name. When a
    // descendant has no property of that name, it gets nullptr and the chain stops there.
    if (!Value || !PassesOnDefinitions()) return;
    std::vector<TdiClass*> descendants = FDescendants;
    for (TdiClass* descendant : descendants)
        if (!descendant->IsInternalObject() && !descendant->IsScripterLibrary() && !descendant->FDefaultProperty)
            descendant->SetDefaultProperty(descendant->PropertyByName(Value->Name()));
}

namespace {

template <class Member>
std::unique_ptr<TdiClassRef> ImplicitRecord(const TdiClass& loaded, const Member& member, bool isMethod) {
    auto record = std::make_unique<TdiClassRef>();
    // ClassIndex is the loaded class's position in the registry, while ElementClass names the
    // member's owner. A member without an owner leaves that index at -1 and the name empty.
    record->ClassIndex = loaded.Index();
    record->ElementIndex = member.Index();
    record->ElementIsMethod = isMethod;
    record->ClassName = loaded.Name();
    record->ElementName = member.Name();
    if (const TdiClass* owner = member.diClass()) {
        record->ElementClassIndex = owner->Index();
        record->ElementClassName = owner->Name();
    }
    return record;
}

}  // namespace

void TdiClass::SetImplicitElement(const TdiMethod* Value) {
    // A null member leaves any earlier record in place; a record makes IsImplicit true and counts
    // in GetImplicitCount.
    if (Value) FImplicitClassRef = ImplicitRecord(*this, *Value, true);
}

void TdiClass::SetImplicitElement(const TdiProperty* Value) {
    if (Value) FImplicitClassRef = ImplicitRecord(*this, *Value, false);
}

void TdiClass::SetLibContext(TdiMethod* AMethod) {
    TdiRegistryHost* host = Host();
    // The context is only filled when empty, with whichever library the host reports as being
    // registered at that moment.
    if (AMethod && AMethod->FLibContext.empty() && host) AMethod->FLibContext = host->LibraryUnderRegistration();
}

void TdiClass::SetLibContext(TdiProperty* AProperty) {
    TdiRegistryHost* host = Host();
    if (AProperty && AProperty->FLibContext.empty() && host)
        AProperty->FLibContext = host->LibraryUnderRegistration();
}

bool TdiClass::IsDefaultInstance() const {
    TdiRegistryHost* host = Host();
    return host && host->HasDefaultInstanceOfClass(*this);
}

// Both checks walk the host class ancestry by class name. A class without host type information is
// neither kind.
bool TdiClass::IsInternalObject() const { return InheritsFromClassNamed(FClassRef, "TdiInternalObject"); }

bool TdiClass::IsScripterLibrary() const { return InheritsFromClassNamed(FClassRef, "TdiRarorezoLibrary"); }

// --- TdiClasses ---

TdiClasses::TdiClasses(TdiCustomScripter* AScripter, TdiRegistryHost* AHost) : FScripter(AScripter), FHost(AHost) {}

TdiClasses::~TdiClasses() { Clear(); }

TdiClass* TdiClasses::Add() {
    // A new entry is indexed under the empty name at the last position. SetName later moves that
    // key through Renamed, for example from ("", 5) to ("TFoo", 5).
    items_.push_back(std::make_unique<TdiClass>(this));
    index_.Add({}, Count() - 1);
    return items_.back().get();
}

void TdiClasses::Delete(int i) {
    if (i < 0 || i >= Count()) return;
    std::unique_ptr<TdiClass> entry = std::move(items_[static_cast<std::size_t>(i)]);
    items_.erase(items_.begin() + i);
    // The whole name index is rebuilt because every later entry moved down one position.
    index_.Rebuild(items_, [](const TdiClass& c) -> const std::string& { return c.Name(); });
    // The entry is retired only after it has left items_, and then kept in retired_. Holders of
    // the pointer find an empty class rather than freed memory.
    entry->Retire();
    retired_.push_back(std::move(entry));
}

void TdiClasses::Clear() {
    while (!items_.empty()) Delete(Count() - 1);
    retired_.clear();
    index_.Clear();
}

int TdiClasses::IndexOfItem(const TdiClass* entry) const {
    // Returns -1 for an entry not in the live list, including a retired one.
    for (int i = Count() - 1; i >= 0; --i)
        if (items_[static_cast<std::size_t>(i)].get() == entry) return i;
    return -1;
}

void TdiClasses::Renamed(const TdiClass& entry, std::string_view oldName) {
    // Retired entries are out of the list and the index, so there is nothing to re-key.
    if (entry.IsRetired()) return;
    int index = IndexOfItem(&entry);
    if (index < 0) return;
    index_.Remove(oldName, index);
    index_.Add(entry.Name(), index);
}

TdiClass* TdiClasses::FindOrAppend(const std::string& name) {
    // The first entry of that name wins; an appended entry is named at once so the index can find
    // it.
    if (TdiClass* found = ClassByName(name)) return found;
    TdiClass* entry = Add();
    entry->SetName(name);
    return entry;
}

void TdiClasses::SetLibraryContext(TdiClass* AClass) {
    if (!AClass || !FHost) return;
    // The outermost registration, at level 1, always sets the context. Nested ones, such as an
    // ancestor registered from inside AddClassByRTTI, only fill an empty one.
    if (AClass->FLibContext.empty() || FRegLevel == 1) AClass->FLibContext = FHost->LibraryUnderRegistration();
}

TdiClass* TdiClasses::AddRecord(const rt::RecordType* ATypeInfo, std::string AName) {
    // The level is held for the whole call and dropped on any return or exception.
    RegistrationLevel level(*this);
    if (AName.empty() && ATypeInfo) AName = ATypeInfo->name();
    TdiClass* entry = FindOrAppend(AName);
    SetLibraryContext(entry);
    // An entry that already has a record type keeps its name and type; a later call only refreshes
    // its library context.
    if (!entry->FRecordRef) {
        entry->SetName(AName);
        entry->FRecordRef = ATypeInfo;
    }
    return entry;
}

TdiClass* TdiClasses::AddClassByRTTI(const rt::ClassType* AClass, std::string AName) {
    RegistrationLevel level(*this);
    if (!AClass) return nullptr;
    if (AName.empty()) AName = AClass->name();
    TdiClass* entry = FindOrAppend(AName);
    SetLibraryContext(entry);
    // A host class already attached to the entry is returned as is, which also ends recursion
    // through ancestors.
    if (entry->FClassRef) return entry;
    entry->SetName(AName);
    entry->FClassRef = AClass;
    // Alias case: AddClassByRTTI(TFoo, "Foo") first registers TFoo under its own name. It then
    // makes "Foo" inherit from TFoo, so Foo receives copies of TFoo's methods.
    if (!SameAsciiText(AName, AClass->name())) {
        AddClassByRTTI(AClass, "");
        entry->FAncestorName = AClass->name();
        entry->Inherits(entry->FAncestorName);
    } else if (const rt::ClassType* parent = AClass->parent()) {
        entry->FAncestorName = parent->name();
        if (!entry->FAncestorName.empty()) entry->Inherits(entry->FAncestorName);
    }
    // Published properties, inherited ones included, in ascending order of name; static arrays
    // are not taken.
    std::vector<const rt::Property*> published;
    // Indexed and array properties are skipped. When there is a host, so are kinds it does not
    // import.
    for (const rt::Property* property : AClass->allProperties())
        if (property->visibility() == rt::Visibility::Published && !property->isIndexed() && property->type() &&
            property->type()->kind() != rt::Kind::Array &&
            (!FHost || FHost->ImportsTypeKind(MapTdiTypeKind(property->type()->kind()))))
            published.push_back(property);
    // The stable sort compares lowercased names, so properties that differ only in case keep their
    // walk order.
    std::stable_sort(published.begin(), published.end(), [](const rt::Property* x, const rt::Property* y) {
        return AsciiLowerCase(x->name()) < AsciiLowerCase(y->name());
    });
    for (const rt::Property* property : published) entry->FProperties.AddByRTTI(property);
    return entry;
}

TdiClass* TdiClasses::CheckLoaded(const rt::ClassType* AClass, std::string_view AName) {
    // With host auto-loading on, the host defines the class; otherwise it is registered here. A
    // null class gives nullptr on that path.
    if (FHost && FHost->AutoLoadClassUsingRTTI() && AClass) return FHost->DefineClassByRTTI(*AClass);
    return AddClassByRTTI(AClass, std::string(AName));
}

bool TdiClasses::TestCheckLoaded(const rt::ClassType* AClass, TdiClass*& ACurrentClass, std::string AName) {
    if (AName.empty() && AClass) AName = AClass->name();
    TdiClass* found = ClassByName(AName);
    // An entry of that name without host type information, such as a record or script class, is
    // also loaded. AddClassByRTTI then finds that same entry and attaches the type. The result is
    // true only when loading ran.
    if (!found || !found->ClassRef()) {
        ACurrentClass = CheckLoaded(AClass, AName);
        return true;
    }
    ACurrentClass = found;
    return false;
}

int TdiClasses::GetImplicitCount() const {
    // Only live entries are counted; retired ones are out of items_ and have lost their record.
    return static_cast<int>(
        std::count_if(items_.begin(), items_.end(), [](const auto& entry) { return entry->IsImplicit(); }));
}

}  // namespace dral
