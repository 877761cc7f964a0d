// Properties, methods and argument definitions: collections, copying, value-class resolution,
// parameter hints and by-reference marks.
#include "engine/core/class_members.h"

#include <algorithm>

#include "engine/core/class_registry.h"
#include "platform/ascii_case.h"

namespace dral {

namespace {

// Implements the member collections of a script class: argument definitions, properties and
// methods, each kept in an owning list whose name index is updated on every add, delete, rename
// and clear. Assign copies each field, then points any callback aimed at the source member, or at
// its scripter, to the copy instead. UpdateObjectInfo works out the class of a property's or
// method's value from the cached link, the registry or the host's undefined class, and caches the
// result. SetPropExtra and SetVarArgs pass their change on to same-named members of descendant
// classes. The file also holds the class-link resolution and the ancestor check by registered
// name.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Every character with a code at or below space counts as blank, control characters included; the
// result is a view into the same text, and all-blank input gives an empty view.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Rebinds a callback copied from `from` (a member or its scripter) to `to`.
TGenericProc Rebound(TGenericProc proc, const void* from, void* to) {
    // A null target is never replaced, even when `from` is null, so an unbound callback stays
    // unbound.
    if (proc.target != nullptr && proc.target == from) proc.target = to;
    return proc;
}

}  // namespace

TdiClassLink& TdiClassLink::operator=(TdiClass* entry) {
    // Only the handle is stored, so the link never keeps a pointer that could outlive the entry.
    handle_ = rt::handleOf(entry);
    return *this;
}

TdiClass* TdiClassLink::get() const {
    auto* entry = dynamic_cast<TdiClass*>(rt::ObjectTable::resolve(handle_));
    // An entry the table still resolves but that is retired also reads as nil.
    return entry && !entry->IsRetired() ? entry : nullptr;
}

bool InheritsFromClassNamed(const rt::ClassType* type, std::string_view name) {
    // Walks the type and then each ancestor through parent(); a null type gives false.
    for (; type; type = type->parent())
        if (SameAsciiText(type->name(), name)) return true;
    return false;
}

// --- argument definitions ---

TdiDataDef* TdiDataDefs::Add(std::string name, TdiTypeKind dataType, TdiArgumentModifier modifier) {
    // Items are held by unique_ptr, so the returned pointer stays valid while the vector grows,
    // until the item is deleted or the list reassigned.
    items_.push_back(std::make_unique<TdiDataDef>(std::move(name), dataType, modifier));
    return items_.back().get();
}

void TdiDataDefs::Delete(int i) {
    // Out-of-range positions are ignored rather than reported.
    if (i >= 0 && i < Count()) items_.erase(items_.begin() + i);
}

void TdiDataDefs::Assign(const TdiDataDefs& source) {
    // Without this guard, clearing first would destroy the items about to be copied.
    if (&source == this) return;
    items_.clear();
    for (const auto& def : source.items_) Add()->Assign(*def);
}

// --- properties ---

TdiProperty::TdiProperty(TdiProperties& collection) : FCollection(&collection) {
    // The scripter is taken once, from the owning class at construction; a collection without a
    // class leaves it nil.
    if (TdiClass* owner = collection.diClass()) FScripter = owner->Scripter();
}

TdiProperty::~TdiProperty() {
    // Lets the owning class drop its references to this property before the memory goes.
    if (TdiClass* owner = FCollection->diClass()) owner->ForgetProperty(this);
}

void TdiProperty::SetName(std::string name) {
    // The old name is kept so the collection can remove its index entry under that name.
    std::string old = std::move(FName);
    FName = std::move(name);
    FCollection->Renamed(*this, old);
}

TdiClass* TdiProperty::diClass() const { return FCollection->diClass(); }

int TdiProperty::Index() const { return FCollection->IndexOfItem(this); }

void TdiProperty::Assign(const TdiProperty& source) {
    SetName(source.FName);
    FDataType = source.FDataType;
    FGetter = source.FGetter;
    FSetter = source.FSetter;
    FPropertyClass = source.FPropertyClass;
    FVirtualClass = source.FVirtualClass;
    FPropInfo = source.FPropInfo;
    FPropType = source.FPropType;
    FValue = source.FValue;
    FIsClassProp = source.FIsClassProp;
    FIndexCount = source.FIndexCount;
    // A bound host variable goes with the callbacks that read it, so a copy never reaches back
    // into the property it was copied from.
    FVariable = source.FVariable;
    // Two passes: callbacks aimed at the source property move to this one, then callbacks aimed at
    // the source's scripter move to this property's scripter.
    for (TGenericProc* proc : {&FGetter, &FSetter}) {
        *proc = Rebound(*proc, &source, this);
        *proc = Rebound(*proc, source.FScripter, FScripter);
    }
}

void TdiProperty::UpdateObjectInfo(TdiClass*& ACurrentClass) {
    TdiClass* owner = diClass();
    TdiRegistryHost* host = owner ? owner->Host() : nullptr;
    TdiClass* undefined = host ? host->UndefinedClass() : nullptr;
    TdiClasses* registry = owner ? owner->Collection() : nullptr;
    // Non-class kinds are settled here: Variant maps to the undefined class, any other kind to
    // nil.
    if (FDataType != tkClass) {
        ACurrentClass = FDataType == tkVariant ? undefined : nullptr;
    } else if (TdiClass* cached = FVirtualClass.get()) {
        ACurrentClass = cached;
    } else if (!FPropertyClass || !registry || (host && host->DeferObjectResolution())) {
        ACurrentClass = undefined;
    } else if (registry->TestCheckLoaded(FPropertyClass, ACurrentClass, FPropertyClassName) && ACurrentClass) {
        // A class found by the registry records this property as its implicit element.
        ACurrentClass->SetImplicitElement(this);
    }
    // Whatever ACurrentClass holds at this point is cached, so the next call returns through the
    // cached branch.
    FVirtualClass = ACurrentClass;
}

std::string TdiProperty::GetPropTypeName() const {
    // Precedence: the runtime type's name, then the stored class name, then the type of the
    // published property; empty when none is known.
    if (FPropType) return FPropType->name();
    if (!FPropertyClassName.empty()) return FPropertyClassName;
    if (FPropInfo && FPropInfo->type()) return FPropInfo->type()->name();
    return {};
}

void TdiProperty::SetPropExtra(TGenericProc AGetter, TGenericProc ASetter, const ScriptValue& AValue) {
    FGetter = AGetter;
    FSetter = ASetter;
    FValue = AValue;
    TdiClass* owner = diClass();
    if (!owner) return;
    // The descendant list is taken once up front, before any recursive call.
    std::vector<TdiClass*> descendants = owner->Descendants();
    for (TdiClass* descendant : descendants) {
        TdiProperty* copy = descendant->PropertyByName(FName);
        if (!copy || copy == this) continue;
        // Each copy answers through itself: a copy bound to this property would outlive it
        // when this property is removed.
        copy->FVariable = FVariable;
        // The recursive call also reaches the copy's own descendants.
        copy->SetPropExtra(Rebound(AGetter, this, copy), Rebound(ASetter, this, copy), AValue);
    }
}

TdiProperty* TdiProperties::Add() {
    items_.push_back(std::make_unique<TdiProperty>(*this));
    // A new item is indexed under an empty name; SetName later moves the entry through Renamed.
    index_.Add({}, Count() - 1);
    return items_.back().get();
}

void TdiProperties::Delete(int i) {
    if (i < 0 || i >= Count()) return;
    items_.erase(items_.begin() + i);
    // Rebuilt in full because erasing shifts the position of every later item.
    index_.Rebuild(items_, [](const TdiProperty& p) -> const std::string& { return p.Name(); });
}

void TdiProperties::Clear() {
    // Item by item from the end, so the index stays valid for a destructor that looks.
    while (!items_.empty()) items_.pop_back();
    index_.Clear();
}

void TdiProperties::Assign(const TdiProperties& source) {
    if (&source == this) return;
    Clear();
    for (const auto& property : source.items_) Add()->Assign(*property);
}

TdiProperty* TdiProperties::ClassPropertyByName(std::string_view AName) const {
    // Walked from the back, so the newest class property of that name wins over older ones.
    const auto& positions = index_.Positions(AName);
    for (auto at = positions.rbegin(); at != positions.rend(); ++at)
        if (TdiProperty* property = GetItem(*at); property->IsClassProp()) return property;
    return nullptr;
}

void TdiProperties::Renamed(const TdiProperty& item, std::string_view oldName) {
    int index = IndexOfItem(&item);
    // An item not found in this collection leaves the index unchanged.
    if (index < 0) return;
    index_.Remove(oldName, index);
    index_.Add(item.Name(), index);
}

// --- methods ---

TdiMethod::TdiMethod(TdiMethods& collection) : FCollection(&collection) {
    if (TdiClass* owner = collection.diClass()) FScripter = owner->Scripter();
}

void TdiMethod::SetName(std::string name) {
    std::string old = std::move(FName);
    FName = std::move(name);
    FCollection->Renamed(*this, old);
}

TdiClass* TdiMethod::diClass() const { return FCollection->diClass(); }

int TdiMethod::Index() const { return FCollection->IndexOfItem(this); }

void TdiMethod::SetArgCount(int value) {
    // Negative counts clamp to zero; for example, -2 gives 0 and removes every definition, while
    // going from 1 to 3 appends two blank ones.
    FArgCount = std::max(0, value);
    AdjustArgDefsCount();
}

void TdiMethod::AdjustArgDefsCount() {
    while (FArgDefs.Count() < FArgCount) FArgDefs.Add();
    while (FArgDefs.Count() > FArgCount) FArgDefs.Delete(FArgDefs.Count() - 1);
}

void TdiMethod::Assign(const TdiMethod& source) {
    SetName(source.FName);
    FProc = source.FProc;
    FResultDataType = source.FResultDataType;
    FResultType = source.FResultType;
    // Resizes first; the FArgDefs.Assign below then replaces the definitions with the source's.
    SetArgCount(source.FArgCount);
    FDefArgCount = source.FDefArgCount;
    FCode = source.FCode;
    FResultClass = source.FResultClass;
    FResultVirtualClass = source.FResultVirtualClass;
    FArgDefs.Assign(source.FArgDefs);
    FIsClassMethod = source.FIsClassMethod;
    FByRefArgMask = source.FByRefArgMask;
    // A callback aimed at the source's scripter moves to this method's scripter; otherwise one
    // aimed at the source method moves to this method.
    if (FProc.target != nullptr && FProc.target == source.FScripter)
        FProc.target = FScripter;
    else
        FProc = Rebound(FProc, &source, this);
}

void TdiMethod::UpdateObjectInfo(TdiClass*& ACurrentClass) {
    TdiClass* owner = diClass();
    TdiRegistryHost* host = owner ? owner->Host() : nullptr;
    TdiClass* undefined = host ? host->UndefinedClass() : nullptr;
    TdiClasses* registry = owner ? owner->Collection() : nullptr;
    if (FResultDataType != tkClass) {
        ACurrentClass = FResultDataType == tkVariant ? undefined : nullptr;
    } else if (TdiClass* cached = FResultVirtualClass.get()) {
        ACurrentClass = cached;
    } else if (!FResultClass || !registry || (host && host->DeferObjectResolution())) {
        ACurrentClass = undefined;
    } else if (registry->TestCheckLoaded(FResultClass, ACurrentClass, FResultClassName) && ACurrentClass) {
        ACurrentClass->SetImplicitElement(this);
    }
    FResultVirtualClass = ACurrentClass;
}

// Example: "a: Integer = 0; b" gives definition 0 the name a, type name Integer and default 0, and
// definition 1 the name b with an empty type and default. Hints past the last definition are
// dropped, and definitions past the last hint stay as they were.
void TdiMethod::UpdateParameterHints(std::string_view AParameterHints) {
    std::string_view rest = Trim(AParameterHints);
    int i = 0;
    while (!rest.empty() && i < FArgDefs.Count()) {
        std::string_view item;
        if (auto semicolon = rest.find(';'); semicolon != std::string_view::npos) {
            item = rest.substr(0, semicolon);
            rest.remove_prefix(semicolon + 1);
        } else {
            item = rest;
            rest = {};
        }
        std::string_view defaultText;
        // The default is split off before the type, so a colon inside the default text stays part
        // of the default.
        if (auto equals = item.find('='); equals != std::string_view::npos) {
            defaultText = Trim(item.substr(equals + 1));
            item = item.substr(0, equals);
        }
        std::string_view typeName;
        if (auto colon = item.find(':'); colon != std::string_view::npos) {
            typeName = Trim(item.substr(colon + 1));
            item = item.substr(0, colon);
        }
        TdiDataDef* def = FArgDefs.GetItem(i);
        def->FName = std::string(Trim(item));
        def->FDataTypeName = std::string(typeName);
        def->FDefaultValueText = std::string(defaultText);
        ++i;
    }
}

void TdiMethod::SetVarArgs(std::span<const std::uint8_t> indexes) {
    // Run first so that a definition exists for every position below ArgCount.
    AdjustArgDefsCount();
    std::uint32_t mask = 0;
    for (std::uint8_t i : indexes) {
        // A position past the definitions still marks the host's mask but has no definition.
        if (TdiDataDef* def = FArgDefs.GetItem(i)) def->SetModifier(moVar);
        // Positions wrap at 32; for example, index 33 sets bit 1.
        mask |= std::uint32_t{1} << (i % 32);
    }
    // The new mask replaces the old one, but moVar marks already set on other definitions are not
    // cleared.
    FByRefArgMask = static_cast<std::int32_t>(mask);
    TdiClass* owner = diClass();
    if (!owner) return;
    std::vector<TdiClass*> descendants = owner->Descendants();
    for (TdiClass* descendant : descendants) {
        TdiMethod* method = descendant->MethodByName(FName);
        // Only descendant methods of the same name and argument count are updated.
        if (method && method != this && method->ArgCount() == FArgCount) method->SetVarArgs(indexes);
    }
}

bool TdiMethod::IsByRefArg(int n) const {
    // This reads the definition's modifier rather than the mask; a position with no definition
    // gives false.
    const TdiDataDef* def = FArgDefs.GetItem(n);
    return def && def->Modifier() == moVar;
}

std::string TdiMethod::GetResultTypeName() const {
    if (FResultType) return FResultType->name();
    if (!FResultClassName.empty()) return FResultClassName;
    // Integer and Int64 both report "Integer", and every string kind reports "string"; any other
    // kind gives an empty name.
    switch (FResultDataType) {
    case tkInteger:
    case tkInt64: return "Integer";
    case tkFloat: return "Double";
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: return "string";
    default: return {};
    }
}

// A method with no result class gives false, since the ancestor walk starts from null.
bool TdiMethod::GetReturnsLibrary() const { return InheritsFromClassNamed(FResultClass, "TdiRarorezoLibrary"); }

TdiMethod* TdiMethods::Add() {
    items_.push_back(std::make_unique<TdiMethod>(*this));
    index_.Add({}, Count() - 1);
    return items_.back().get();
}

void TdiMethods::Delete(int i) {
    if (i < 0 || i >= Count()) return;
    items_.erase(items_.begin() + i);
    index_.Rebuild(items_, [](const TdiMethod& m) -> const std::string& { return m.Name(); });
}

void TdiMethods::Clear() {
    items_.clear();
    index_.Clear();
}

void TdiMethods::Assign(const TdiMethods& source) {
    if (&source == this) return;
    Clear();
    for (const auto& method : source.items_) Add()->Assign(*method);
}

TdiMethod* TdiMethods::ClassMethodByName(std::string_view AName) const {
    const auto& positions = index_.Positions(AName);
    // Walked newest first, as in the property lookup.
    for (auto at = positions.rbegin(); at != positions.rend(); ++at)
        if (TdiMethod* method = GetItem(*at); method->IsClassMethod()) return method;
    return nullptr;
}

void TdiMethods::Renamed(const TdiMethod& item, std::string_view oldName) {
    int index = IndexOfItem(&item);
    if (index < 0) return;
    // The item keeps its position; only the key it is indexed under changes.
    index_.Remove(oldName, index);
    index_.Add(item.Name(), index);
}

}  // namespace dral
