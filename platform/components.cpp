/*
 * Implements component ownership, naming, free notification and the registry of classes that form
 * text names. An owner holds its children as unique_ptrs in FComponents, and each child's FOwner
 * points back to it. The destructor marks the whole subtree destroying, tells each
 * free-notification peer, then frees the children newest first. Free notification is a two-way
 * link: both components list each other in FFreeNotifies, so whichever goes first is dropped from
 * the other's list and notifies it. Registered classes sit in a process-wide list guarded by a
 * mutex.
 */
#include "platform/components.h"

#include <algorithm>
#include <mutex>

#include "platform/ascii_case.h"
#include "platform/collection.h"
#include "platform/rt/builder.h"
#include "platform/rt/method_type.h"

namespace dral {

namespace {

// ASCII letters (by IsAsciiLetter) and "_" may appear anywhere, digits only after the first unit:
// "Button1" passes, while "1Button" and "" fail.
bool IsIdentifier(std::u16string_view text) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool letter = IsAsciiLetter(c) || c == u'_';
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9')) return false;
    }
    return true;
}

struct ClassList {
    std::mutex mutex;
    std::vector<const rt::ClassType*> classes;
};

// The function-local static is built on first use, and the language makes that initialisation
// thread-safe.
ClassList& RegisteredClasses() {
    static ClassList list;
    return list;
}

}  // namespace

TComponent::~TComponent() {
    // Marks the whole subtree before any peer or child is told or freed.
    Destroying();
    while (!FFreeNotifies.empty()) {
        TComponent* peer = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        // The peer's link back is dropped before it is notified, so its list no longer holds the
        // dying component.
        peer->DropFreeNotification(*this);
        peer->Notification(this, TOperation::opRemove);
    }
    // Newest first; each leaves the list before it is freed, so nothing sees a dead entry.
    while (!FComponents.empty()) {
        std::unique_ptr<TComponent> child = std::move(FComponents.back());
        FComponents.pop_back();
        // The child is detached from this owner before it is freed.
        child->FOwner = nullptr;
        child.reset();
    }
}

void TComponent::ValidateName(const UString& NewName) const {
    // Empty names are never checked for duplicates, so any number of unnamed components may share
    // one owner.
    if (!NewName.IsEmpty() && !IsIdentifier(NewName.View()))
        throw EComponentError(u"\"" + NewName + u"\" is not a valid component name");
    if (FOwner && !NewName.IsEmpty()) {
        const TComponent* other = FOwner->FindComponent(NewName.View());
        // The other != this test lets a component keep or recase its own name; FindComponent
        // ignores ASCII case, so "btn" and "BTN" clash between siblings.
        if (other && other != this)
            throw EComponentError(u"A component named " + NewName + u" already exists");
    }
}

void TComponent::SetName(const UString& NewName) {
    // Setting the current name again returns before validation.
    if (NewName == FName) return;
    ValidateName(NewName);
    FName = NewName;
}

TComponent* TComponent::FindComponent(std::u16string_view AName) const {
    if (AName.empty()) return nullptr;
    for (const auto& component : FComponents)
        if (SameAsciiText(component->FName.View(), AName)) return component.get();
    return nullptr;
}

TComponent& TComponent::InsertComponent(std::unique_ptr<TComponent> AComponent) {
    if (!AComponent) throw EComponentError(std::string_view("Cannot insert a nil component"));
    if (AComponent->FOwner) throw EComponentError(std::string_view("The component already has an owner"));
    // Walks up from this component through its owners. Inserting this component itself or any of
    // its owners would create an ownership cycle, and throws.
    for (const TComponent* owner = this; owner; owner = owner->FOwner)
        if (owner == AComponent.get()) throw EComponentError(std::string_view("A component cannot own itself"));
    // FOwner is set first so that ValidateName checks the name against this owner's children.
    AComponent->FOwner = this;
    try {
        AComponent->ValidateName(AComponent->FName);
    } catch (...) {
        // Resetting FOwner leaves the rejected component unowned, and the unique_ptr argument
        // frees it as the exception leaves.
        AComponent->FOwner = nullptr;
        throw;
    }
    FComponents.push_back(std::move(AComponent));
    TComponent& inserted = *FComponents.back();
    // Runs after the push, so every child, the new one included, receives opInsert.
    Notification(&inserted, TOperation::opInsert);
    return inserted;
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent& AComponent) {
    auto found = std::find_if(FComponents.begin(), FComponents.end(),
                              [&](const auto& owned) { return owned.get() == &AComponent; });
    if (found == FComponents.end()) return nullptr;
    std::unique_ptr<TComponent> removed = std::move(*found);
    // The removed component leaves FComponents before the notification walk, so it is not told
    // about its own removal.
    FComponents.erase(found);
    removed->FOwner = nullptr;
    Notification(removed.get(), TOperation::opRemove);
    return removed;
}

void TComponent::FreeNotification(TComponent& AComponent) {
    // Self-links and duplicate entries are skipped; each side lists the other, so either
    // destructor reaches the other.
    if (&AComponent == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), &AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(&AComponent);
    if (std::find(AComponent.FFreeNotifies.begin(), AComponent.FFreeNotifies.end(), this) ==
        AComponent.FFreeNotifies.end())
        AComponent.FFreeNotifies.push_back(this);
}

void TComponent::DropFreeNotification(TComponent& AComponent) {
    // Clears only this side of the link; RemoveFreeNotification clears both sides.
    std::erase(FFreeNotifies, &AComponent);
}

void TComponent::RemoveFreeNotification(TComponent& AComponent) {
    DropFreeNotification(AComponent);
    AComponent.DropFreeNotification(*this);
}

void TComponent::Destroying() {
    // The guard stops the walk on a subtree that is already marked, such as a child whose owner's
    // destructor already marked it.
    if (IsDestroying()) return;
    FComponentState.include(TComponentStateFlag::csDestroying);
    for (const auto& component : FComponents) component->Destroying();
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // Drops the link so that this component's destructor will not notify one that has already
    // gone.
    if (Operation == TOperation::opRemove && AComponent) DropFreeNotification(*AComponent);
    // A component notified about may free others of this list; walk by index and re-check.
    for (std::size_t i = 0; i < FComponents.size(); ++i) FComponents[i]->Notification(AComponent, Operation);
}

// The base version only clears csLoading.
void TComponent::Loaded() { SetLoading(false); }

void TComponent::SetLoading(bool Value) {
    if (Value)
        FComponentState.include(TComponentStateFlag::csLoading);
    else
        FComponentState.exclude(TComponentStateFlag::csLoading);
}

void RegisterClass(const rt::ClassType& AClass) {
    // Makes sure TComponent's rt class exists before the isA check.
    RegisterComponentTypes();
    // Rejects classes that are not components and classes that cannot be created without
    // arguments.
    if (!AClass.isA(rt::classOf<TComponent>()) || !AClass.canCreate())
        throw EComponentError("Class " + AClass.name() + " cannot be created from form text");
    ClassList& list = RegisteredClasses();
    std::lock_guard lock(list.mutex);
    // Duplicates are ignored; FindClass returns the first registered class whose name matches with
    // ASCII case ignored.
    if (std::find(list.classes.begin(), list.classes.end(), &AClass) == list.classes.end())
        list.classes.push_back(&AClass);
}

const rt::ClassType* FindClass(std::string_view AClassName) {
    ClassList& list = RegisteredClasses();
    std::lock_guard lock(list.mutex);
    for (const rt::ClassType* cls : list.classes)
        if (SameAsciiText(cls->name(), AClassName)) return cls;
    return nullptr;
}

std::unique_ptr<TComponent> CreateComponent(const rt::ClassType& AClass) {
    std::unique_ptr<rt::Object> made = AClass.create();
    // made keeps ownership until the cast succeeds, so on failure the object is freed as the
    // exception leaves.
    auto* component = dynamic_cast<TComponent*>(made.get());
    if (!component) throw EComponentError("Class " + AClass.name() + " is not a component class");
    // Ownership moves to the TComponent pointer; TComponent's virtual destructor frees the whole
    // object.
    made.release();
    return std::unique_ptr<TComponent>(component);
}

void RegisterComponentTypes() {
    // The lambda runs once, thread-safely by the language, and later calls return at once.
    static const bool registered = [] {
        rt::registerMethodType<void, rt::Object*>("TNotifyEvent", "Classes", {"Sender"});
        rt::ClassBuilder<TPersistent>("TPersistent", "Classes");
        // Name is published through SetName, so names set from form text are validated.
        rt::ClassBuilder<TComponent, TPersistent>("TComponent", "Classes")
            .visibility(rt::Visibility::Published)
            .property("Name", &TComponent::Name, &TComponent::SetName)
            .property("Tag", &TComponent::Tag, &TComponent::SetTag);
        rt::ClassBuilder<TCollectionItem, TPersistent>("TCollectionItem", "Classes");
        rt::ClassBuilder<TCollection, TPersistent>("TCollection", "Classes");
        return true;
    }();
    (void)registered;
}

}  // namespace dral
