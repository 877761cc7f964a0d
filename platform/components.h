// The component layer: persistent objects, components with a name, an owner that frees what it
// owns, and free notification between components; the registry of component classes that form
// text may name. Published properties are the rt properties registered with Published
// visibility; event properties are rt method types (rt/method_type.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/callback.h"
#include "platform/exception.h"
#include "platform/rt/object.h"
#include "platform/rt/structured_type.h"
#include "platform/rt/well_known.h"
#include "platform/ustring.h"

namespace dral {

// A component name that is not an identifier, or that its owner already holds.
DRAL_DECLARE_EXCEPTION(EComponentError, Exception);

class TReader;

class TPersistent : public rt::Object {
    DRAL_RT_CLASS(TPersistent)
};

enum class TOperation : std::uint8_t { opInsert, opRemove };
enum class TComponentStateFlag : std::uint8_t { csLoading, csReading, csDestroying };
using TComponentState = rt::Set<TComponentStateFlag>;

// The event of every click and plain notification.
using TNotifyEvent = TCallback<void(rt::Object* Sender)>;

class TComponent : public TPersistent {
    DRAL_RT_CLASS(TComponent)

public:
    TComponent() = default;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    // Tells every component that asked for free notification, then frees the owned components.
    ~TComponent() override;

    const UString& Name() const { return FName; }
    // A name is empty or an identifier (letters, digits, "_", not starting with a digit) that
    // no other component of the same owner has (ASCII case ignored); EComponentError otherwise.
    virtual void SetName(const UString& NewName);
    std::int64_t Tag() const { return FTag; }
    void SetTag(std::int64_t Value) { FTag = Value; }

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents.at(static_cast<std::size_t>(Index)).get(); }
    // The owned component of that name (ASCII case ignored), or nullptr.
    TComponent* FindComponent(std::u16string_view AName) const;

    // Takes AComponent over: it is freed with this component. Its name must be free here.
    TComponent& InsertComponent(std::unique_ptr<TComponent> AComponent);
    // Gives an owned component back to the caller; nullptr when this does not own it.
    std::unique_ptr<TComponent> RemoveComponent(TComponent& AComponent);
    // Makes a T that AOwner owns and returns it.
    template <class T>
    static T& CreateOwned(TComponent& AOwner) {
        return static_cast<T&>(AOwner.InsertComponent(std::make_unique<T>()));
    }

    // Asks for Notification(this, opRemove) on AComponent when this component goes, and the
    // other way round; RemoveFreeNotification withdraws both.
    void FreeNotification(TComponent& AComponent);
    void RemoveFreeNotification(TComponent& AComponent);

    TComponentState ComponentState() const { return FComponentState; }
    bool IsDestroying() const { return FComponentState.contains(TComponentStateFlag::csDestroying); }
    // Marks this component and everything it owns as being destroyed.
    void Destroying();

    // Reads this component's properties and children; the reader calls it for the root.
    virtual void ReadState(TReader& Reader);
    // After a whole form text has been read, for every component it read.
    virtual void Loaded();
    void SetLoading(bool Value);

protected:
    // AComponent was inserted into or removed from this owner, or (opRemove) a component this
    // one asked for notification about is going. Passed on to every owned component.
    virtual void Notification(TComponent* AComponent, TOperation Operation);

private:
    void ValidateName(const UString& NewName) const;
    void DropFreeNotification(TComponent& AComponent);

    UString FName;
    std::int64_t FTag = 0;
    TComponent* FOwner = nullptr;
    std::vector<std::unique_ptr<TComponent>> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    TComponentState FComponentState;
};

// A component class that form text may name: registered, derived from TComponent and
// creatable without arguments.
void RegisterClass(const rt::ClassType& AClass);
// The registered class of that name (ASCII case ignored), or nullptr.
const rt::ClassType* FindClass(std::string_view AClassName);
// A new unowned component of a registered class.
std::unique_ptr<TComponent> CreateComponent(const rt::ClassType& AClass);

// Registers the rt classes of the component layer (idempotent); the controls register theirs.
void RegisterComponentTypes();

}  // namespace dral
