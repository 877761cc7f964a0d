// The event broker, its dispatchers and the adapter table.
#include "engine/core/event_broker.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/object_handles.h"
#include "engine/core/scripter.h"
#include "engine/core/type_names.h"
#include "platform/ascii_case.h"
#include "platform/components.h"
#include "platform/placeholders.h"
#include "platform/rt/value.h"

namespace dral {

namespace {

// Every dispatcher alive, so that a method's data is known to be one before it is used as one.
std::unordered_set<const void*>& LiveDispatchers() {
    static std::unordered_set<const void*> live;
    return live;
}

// Dispatchers left on objects that are no components when their broker went: the objects may
// still fire them, so they live (dead, forwarding) until the process ends.
std::vector<std::shared_ptr<TdiEventDispatcher>>& OrphanDispatchers() {
    static std::vector<std::shared_ptr<TdiEventDispatcher>> orphans;
    return orphans;
}

const rt::MethodType* MethodTypeOf(const rt::Type* type) {
    return type && type->kind() == rt::Kind::Method ? static_cast<const rt::MethodType*>(type) : nullptr;
}

const rt::Property* PropertyNamed(rt::Object& instance, std::string_view name) {
    return instance.rtClass().propertyByName(name);
}

bool SameRoutineName(const UString& a, const UString& b) { return SameAsciiText(a.ToUtf8(), b.ToUtf8()); }

// The notify adapter's handler code: the dispatcher is its data.
void NotifyEventHandler(void* target, rt::Object* sender) {
    // Requires that the dispatcher be owned by a shared_ptr, as every one made by a
    // DispatcherClass is. Holding `self` keeps it alive while the routine runs, even if that
    // routine unsets this very event and the broker drops its own reference.
    std::shared_ptr<TdiEventDispatcher> self = static_cast<TdiEventDispatcher*>(target)->shared_from_this();
    auto call = [sender](const rt::TMethod& method) {
        if (rt::AssignedMethod(method)) TdiEventDispatcher::AsEvent<TNotifyEvent>(method)(sender);
    };
    // A dead dispatcher's broker is gone, so it only forwards to the handler it displaced. Its
    // before and after calls are not used.
    if (self->Dead()) return call(self->OldCall());
    // For a top binding, AfterCall holds the displaced handler, so it runs after the routine. For
    // a bottom binding, BeforeCall holds it, so it runs first. For a replacing binding both are
    // nil and only the routine runs.
    call(self->BeforeCall());
    ScriptValue arguments[] = {ObjectToVar(sender)};
    self->ExecuteRoutine(arguments);
    call(self->AfterCall());
}

}  // namespace

// --- adapters ---

TdiEventAdapters& EventAdapters() {
    // A function-local static, so the table is built on first use by any broker or registration.
    static TdiEventAdapters adapters;
    return adapters;
}

std::shared_ptr<TdiEventDispatcher> CreatePlainDispatcher() { return std::make_shared<TdiEventDispatcher>(); }

void RegisterNotifyEventAdapter() {
    // Component types are registered first, before the TNotifyEvent type information is looked up.
    RegisterComponentTypes();
    // ACheck is true, so registering again overwrites the existing notify adapter instead of
    // appending a second one.
    EventAdapters().DefineEventAdapter(&rt::typeOf<TNotifyEvent>(), &CreatePlainDispatcher,
                                       reinterpret_cast<rt::TMethod::CodePointer>(&NotifyEventHandler), true);
}

TdiEventAdapter* TdiEventAdapters::GetItem(int i) const {
    // Out-of-range indexes, negative ones included, answer nil instead of failing.
    return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)].get() : nullptr;
}

TdiEventAdapter* TdiEventAdapters::Add() {
    FItems.push_back(std::make_unique<TdiEventAdapter>());
    return FItems.back().get();
}

TdiEventAdapter* TdiEventAdapters::DefineEventAdapter(const rt::Type* ARttiInfo, TDispatcherClass ADispatcherClass,
                                                      rt::TMethod::CodePointer AMethodCode, bool ACheck) {
    const rt::MethodType* type = MethodTypeOf(ARttiInfo);
    if (!type) FatalError(std::string_view(error_text::InvalidAdapterTypeInfo));
    if (!ADispatcherClass) FatalError(std::string_view(error_text::InvalidAdapterClass));
    if (!AMethodCode) FatalError(std::string_view(error_text::InvalidAdapterMethod));
    // Without ACheck a new entry is always appended. Because AdapterByPropInfo searches newest
    // first, that new adapter shadows older ones of the same type.
    TdiEventAdapter* adapter = ACheck ? FindAdapter(type) : nullptr;
    if (!adapter) adapter = Add();
    adapter->RttiInfo = type;
    adapter->DispatcherClass = ADispatcherClass;
    adapter->MethodCode = AMethodCode;
    return adapter;
}

TdiEventAdapter* TdiEventAdapters::FindAdapter(const rt::Type* ARttiInfo) const {
    // This is a forward scan, so the oldest adapter wins. AdapterByPropInfo scans the other way.
    for (const auto& adapter : FItems)
        if (adapter->RttiInfo == ARttiInfo) return adapter.get();
    return nullptr;
}

TdiEventAdapter& TdiEventAdapters::AdapterByPropInfo(const rt::Property* APropInfo) const {
    if (!APropInfo) FatalError(std::string_view(error_text::InvalidEventPropInfo));
    // A property whose type is missing or not a method type skips the search and reaches the error
    // below.
    if (const rt::MethodType* type = MethodTypeOf(APropInfo->type())) {
        for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
            if ((*it)->RttiInfo == type) return **it;
    }
    FatalError(FillPlaceholders(error_text::EventAdapterNotDefined,
                                {APropInfo->name(), APropInfo->type() ? APropInfo->type()->name() : ""}));
}

// --- dispatcher ---

// Tells its dispatcher when the bound component goes.
class TdiDispatcherRemoveNotificator : public TComponent {
public:
    explicit TdiDispatcherRemoveNotificator(TdiEventDispatcher& dispatcher) : FDispatcher(&dispatcher) {}

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        // Only an opRemove of the very component this dispatcher is bound to matters. The
        // dynamic_cast gives nil for non-component instances, so those never match.
        if (Operation == TOperation::opRemove && FDispatcher &&
            AComponent == dynamic_cast<TComponent*>(FDispatcher->FInstance))
            FDispatcher->InstanceRemoved(AComponent->IsDestroying());
    }

private:
    TdiEventDispatcher* FDispatcher;
};

// The notificator is made in the initializer list, so SetInstance can always rely on it.
// Registering in the live set lets FromData recognise this address from now on.
TdiEventDispatcher::TdiEventDispatcher() : FNotificator(std::make_unique<TdiDispatcherRemoveNotificator>(*this)) {
    LiveDispatchers().insert(this);
}

TdiEventDispatcher::~TdiEventDispatcher() {
    // Clearing the instance drops any free notification still registered on a bound component
    // before the notificator itself is destroyed.
    SetInstance(nullptr);
    LiveDispatchers().erase(this);
}

TdiEventDispatcher* TdiEventDispatcher::FromData(const void* data) {
    // Property methods may carry data that is no dispatcher at all, such as an ordinary handler's
    // object. Checking the live set first keeps the cast below from misreading such data.
    if (!data || !LiveDispatchers().contains(data)) return nullptr;
    return static_cast<TdiEventDispatcher*>(const_cast<void*>(data));
}

void TdiEventDispatcher::SetInstance(rt::Object* Value) {
    // Setting the same instance twice is a no-op, so a component is never registered for free
    // notification twice.
    if (Value == FInstance) return;
    if (FIsComponent) {
        // The old component's notification is withdrawn before FInstance changes. After the
        // change, the old one could no longer be found.
        if (auto* old = dynamic_cast<TComponent*>(FInstance)) FNotificator->RemoveFreeNotification(*old);
    }
    FInstance = Value;
    auto* component = dynamic_cast<TComponent*>(Value);
    FIsComponent = component != nullptr;
    if (component) FNotificator->FreeNotification(*component);
}

void TdiEventDispatcher::InstanceRemoved(bool destroying) {
    // While the component is being destroyed, writing its property back would touch a dying
    // object, so the dispatcher only forgets it. When it is removed without being destroyed, the
    // binding is undone through the broker.
    if (destroying) {
        // The component is going: its event must not be touched any more.
        FIsComponent = false;
        FInstance = nullptr;
        return;
    }
    Unset();
}

void TdiEventDispatcher::Unset() {
    // Without a broker, as with a dead or freed dispatcher, there is nothing to unset.
    if (FBroker) FBroker->InternalUnsetEvent(FInstance, FPropInfo, FRoutineName, FScripter);
}

ScriptValue TdiEventDispatcher::ExecuteRoutine(std::span<ScriptValue> arguments) {
    // Nothing runs if the broker or scripter is already gone, so the checks below can dereference
    // FBroker safely.
    if (Dead() || !FScripter) return ScriptValue();
    bool execute = true;
    if (FBroker->OnExecuteEvent) FBroker->OnExecuteEvent(*this, execute);
    if (!execute) return ScriptValue();
    // A cleared event is bound to the bare handle: it fires nothing (the unit's main block
    // would run otherwise).
    UString routine = FRoutineName;
    TdiVirtualMachine* machine = nullptr;
    // `routine` is a copy passed by reference and may be rewritten. FRoutineName itself keeps its
    // handle for ExecuteSubroutine below.
    FScripter->GetInfoFromRoutineName(routine, machine);
    if (routine.IsEmpty()) return ScriptValue();
    // This keeps the dispatcher alive until ExecuteSubroutine returns, even if the routine frees
    // its binding.
    std::shared_ptr<TdiEventDispatcher> keep = shared_from_this();
    return FScripter->ExecuteSubroutine(FRoutineName, std::span<const ScriptValue>(arguments.data(), arguments.size()));
}

// --- broker ---

TdiRarorezoEventBroker::TdiRarorezoEventBroker(TdiCustomScripter& AScripter) : FScripter(&AScripter) {}

TdiRarorezoEventBroker::~TdiRarorezoEventBroker() {
    // With this flag set, UnsetAllEvents skips dispatchers on non-components, so their events stay
    // pointed at them.
    FDestroying = true;
    // Errors are swallowed because this is a destructor. The dispatchers still have to be detached
    // below.
    try {
        UnsetAllEvents();
    } catch (...) {
    }
    // Every remaining dispatcher is cut off from this broker and scripter, which makes it Dead so
    // that it only forwards.
    for (auto& dispatcher : FDispatchers) {
        dispatcher->FBroker = nullptr;
        dispatcher->FScripter = nullptr;
        dispatcher->FScript = nullptr;
        // A non-component object still holds {code, dispatcher} in its event and gives no notice
        // when it goes, so the dispatcher is kept in the orphan list instead of being freed.
        if (dispatcher->FInstance && !dispatcher->FIsComponent) OrphanDispatchers().push_back(dispatcher);
    }
    FDispatchers.clear();
}

TdiEventDispatcher* TdiRarorezoEventBroker::Dispatcher(int i) const {
    return i >= 0 && i < DispatcherCount() ? FDispatchers[static_cast<std::size_t>(i)].get() : nullptr;
}

TdiEventDispatcher* TdiRarorezoEventBroker::SetEvent(rt::Object* AInstance, std::string_view APropName,
                                                     const UString& ARoutineName, TdiCustomScripter* AScripter,
                                                     TdiEventPlacement APlacement, TdiScript* AScript) {
    // A nil instance or an empty property name is fatal. An unknown name gives a nil property,
    // which fails later in AdapterByPropInfo.
    if (!AInstance || APropName.empty()) FatalError(std::string_view(error_text::CannotSetEvent));
    bool procede = true;
    if (OnSettingEvent) OnSettingEvent(*this, AInstance, APropName, ARoutineName, AScripter, APlacement, procede);
    // OnSettingEvent may clear `procede` to veto the binding. Nothing is changed then.
    if (!procede) return nullptr;
    return InternalSetEvent(AInstance, PropertyNamed(*AInstance, APropName), ARoutineName, AScripter, APlacement,
                            AScript);
}

bool TdiRarorezoEventBroker::UnsetEvent(rt::Object* AInstance, std::string_view APropName,
                                        const UString& ARoutineName, TdiCustomScripter* AScripter) {
    if (!AInstance || APropName.empty()) FatalError(std::string_view(error_text::CannotUnsetEvent));
    return InternalUnsetEvent(AInstance, PropertyNamed(*AInstance, APropName), ARoutineName, AScripter);
}

bool TdiRarorezoEventBroker::UnsetEvents(rt::Object* AInstance, std::string_view APropName) {
    if (!AInstance || APropName.empty()) FatalError(std::string_view(error_text::CannotUnsetEvents));
    return InternalUnsetEvents(AInstance, PropertyNamed(*AInstance, APropName));
}

UString TdiRarorezoEventBroker::GetAssignedRoutineName(rt::Object* AInstance, std::string_view APropName,
                                                       TdiCustomScripter* AScripter) {
    const rt::Property* property = AInstance ? PropertyNamed(*AInstance, APropName) : nullptr;
    if (!property) FatalError(std::string_view(error_text::InvalidEventPropInfo));
    // An empty name matches any routine, so the top-most binding of this broker and scripter is
    // found.
    TdiEventDispatcher* found = FindInChain(*AInstance, *property, UString(), AScripter, nullptr);
    if (!found) return UString();
    UString name = found->RoutineName();
    // Only names starting with '[' carry a handle. GetInfoFromRoutineName takes `name` by
    // reference, and the plain name is what gets returned.
    if (!name.IsEmpty() && name.View().front() == u'[') {
        TdiVirtualMachine* machine = nullptr;
        FScripter->GetInfoFromRoutineName(name, machine);
    }
    return name;
}

void TdiRarorezoEventBroker::UnsetAllEvents() {
    // The walk goes backwards because each successful unset erases an entry from FDispatchers.
    for (int i = DispatcherCount() - 1; i >= 0; --i) {
        // The chain walk may free a dispatcher other than the one at i, such as a newer binding of
        // the same name. The list can then shrink by more than one, so i can fall past the end.
        if (i >= DispatcherCount()) continue;
        TdiEventDispatcher& dispatcher = *FDispatchers[static_cast<std::size_t>(i)];
        if (FDestroying && !dispatcher.FIsComponent) continue;
        // If the unset fails and the instance is already gone, as after a component was destroyed,
        // the dispatcher is only dropped from the list.
        if (!InternalUnsetEvent(dispatcher.FInstance, dispatcher.FPropInfo, dispatcher.FRoutineName,
                                dispatcher.FScripter) &&
            !dispatcher.FInstance)
            Free(dispatcher);
    }
}

TdiEventDispatcher* TdiRarorezoEventBroker::InternalSetEvent(rt::Object* AInstance, const rt::Property* APropInfo,
                                                             const UString& ARoutineName,
                                                             TdiCustomScripter* AScripter,
                                                             TdiEventPlacement APlacement, TdiScript* AScript) {
    // A broker-specific table, when set, takes the place of the process-wide one. An unknown
    // property type is fatal here, before anything is changed.
    const TdiEventAdapter& adapter = (EventAdapters ? *EventAdapters : dral::EventAdapters()).AdapterByPropInfo(APropInfo);
    if (!AInstance) FatalError(std::string_view(error_text::CannotSetEvent));
    std::shared_ptr<TdiEventDispatcher> dispatcher = adapter.DispatcherClass();
    dispatcher->FBroker = this;
    dispatcher->FAdapter = &adapter;
    dispatcher->SetInstance(AInstance);
    dispatcher->FPropInfo = APropInfo;
    dispatcher->FScripter = AScripter;
    // The script is the explicit one if given, else the scripter's current script, else none.
    dispatcher->FScript = AScript ? AScript : (AScripter ? AScripter->CurrentScript() : nullptr);
    // A name starting with '[' already carries its handle and is kept as it is. Otherwise it is
    // prefixed with the script's handle, or with "[0]" when there is no script.
    if (!ARoutineName.IsEmpty() && ARoutineName.View().front() == u'[')
        dispatcher->FRoutineName = ARoutineName;
    else if (dispatcher->FScript)
        dispatcher->FRoutineName = TdiCustomScripter::RoutineNameWithHandle(*dispatcher->FScript, ARoutineName);
    else
        dispatcher->FRoutineName = UString::FromLatin1("[0]") + ARoutineName;
    // The current handler is read before the property is overwritten below. It may be another
    // dispatcher, which forms the chain.
    dispatcher->FOldCall = GetMethodPropEx(*AInstance, *APropInfo);
    // Example: binding B on top of an existing handler H gives AfterCall = H, so a fire runs B
    // then H. With epBottomCall it runs H then B. With epReplaceCall H is only kept for restoring.
    if (APlacement == epTopCall) dispatcher->FAfterCall = dispatcher->FOldCall;
    if (APlacement == epBottomCall) dispatcher->FBeforeCall = dispatcher->FOldCall;
    // From here on, firing the event enters the adapter's code with this dispatcher as data.
    SetMethodPropEx(*AInstance, *APropInfo, rt::TMethod{adapter.MethodCode, dispatcher.get()});
    FDispatchers.push_back(dispatcher);
    if (OnSetEvent) OnSetEvent(*dispatcher);
    return dispatcher.get();
}

TdiEventDispatcher* TdiRarorezoEventBroker::FindInChain(rt::Object& AInstance, const rt::Property& APropInfo,
                                                        const UString& ARoutineName, TdiCustomScripter* AScripter,
                                                        TdiEventDispatcher** APrevious) const {
    // The walk starts from the handler the property holds now, which is the newest binding.
    rt::TMethod current = GetMethodPropEx(AInstance, APropInfo);
    TdiEventDispatcher* previous = nullptr;
    // Each step moves to a dispatcher's OldCall, taken when that dispatcher was bound, so the
    // chain ends; the bound only guards against a chain damaged from outside.
    for (std::size_t steps = 0; rt::AssignedMethod(current) && steps <= LiveDispatchers().size(); ++steps) {
        // Dispatchers of other brokers never match, but the walk still passes through them via
        // GetOldMethod.
        if (MethodIsDesiredDispatcher(current, ARoutineName, AScripter)) {
            if (APrevious) *APrevious = previous;
            return TdiEventDispatcher::FromData(current.Data);
        }
        previous = TdiEventDispatcher::FromData(current.Data);
        // A handler whose data is no live dispatcher yields NilMethod, ending the walk.
        current = GetOldMethod(current);
    }
    return nullptr;
}

bool TdiRarorezoEventBroker::InternalUnsetEvent(rt::Object* AInstance, const rt::Property* APropInfo,
                                                const UString& ARoutineName, TdiCustomScripter* AScripter) {
    if (!AInstance) return false;
    // A component being destroyed must not have its property written, so it reports no unset.
    if (auto* component = dynamic_cast<TComponent*>(AInstance); component && component->IsDestroying()) return false;
    if (!APropInfo) FatalError(std::string_view(error_text::InvalidEventPropInfo));
    TdiEventDispatcher* previous = nullptr;
    TdiEventDispatcher* found = FindInChain(*AInstance, *APropInfo, ARoutineName, AScripter, &previous);
    if (!found) return false;
    bool procede = true;
    if (OnUnsettingEvent) OnUnsettingEvent(*found, procede);
    if (!procede) return false;
    const rt::TMethod value = found->FOldCall;
    // Example: the chain is D2 -> D1 -> H and D1 is removed. D2's OldCall becomes H, and so does
    // D2's BeforeCall or AfterCall where they held D1, so D2 now calls H directly.
    if (previous) {
        const rt::TMethod before = previous->FOldCall;
        previous->FOldCall = value;
        if (previous->FBeforeCall == before) previous->FBeforeCall = value;
        if (previous->FAfterCall == before) previous->FAfterCall = value;
    } else {
        // The found dispatcher was on top, so the property itself goes back to what it displaced.
        SetMethodPropEx(*AInstance, *APropInfo, value);
    }
    // This runs only after the chain is relinked, so no handler still points at the freed
    // dispatcher.
    Free(*found);
    return true;
}

bool TdiRarorezoEventBroker::InternalUnsetEvents(rt::Object* AInstance, const rt::Property* APropInfo) {
    bool any = false;
    while (InternalUnsetEvent(AInstance, APropInfo, UString(), nullptr)) any = true;
    return any;
}

void TdiRarorezoEventBroker::Free(TdiEventDispatcher& ADispatcher) {
    auto it = std::find_if(FDispatchers.begin(), FDispatchers.end(),
                           [&](const auto& held) { return held.get() == &ADispatcher; });
    if (it == FDispatchers.end()) return;
    // The reference is moved out first, so the dispatcher outlives the erase long enough to be
    // detached.
    std::shared_ptr<TdiEventDispatcher> removed = std::move(*it);
    FDispatchers.erase(it);
    removed->FBroker = nullptr;
    // Clearing the instance ends any free notification on a component. Once `removed` goes out of
    // scope, the dispatcher is destroyed unless something else, such as a running handler, still
    // holds it.
    removed->SetInstance(nullptr);
}

rt::TMethod TdiRarorezoEventBroker::GetMethodPropEx(rt::Object& AInstance, const rt::Property& APropInfo) {
    const rt::MethodType* type = MethodTypeOf(APropInfo.type());
    // A property that is not method-typed reads as NilMethod. SetMethodPropEx likewise does
    // nothing for it.
    if (!type) return rt::NilMethod;
    rt::Value value;
    APropInfo.get(APropInfo.instanceOf(AInstance), value);
    return type->read(value.data());
}

void TdiRarorezoEventBroker::SetMethodPropEx(rt::Object& AInstance, const rt::Property& APropInfo,
                                             const rt::TMethod& AMethod) {
    const rt::MethodType* type = MethodTypeOf(APropInfo.type());
    if (!type) return;
    // A value of the property's method type is built so the property's setter receives correctly
    // typed data.
    rt::Value value(*type);
    type->write(value.data(), AMethod);
    APropInfo.set(APropInfo.instanceOf(AInstance), value);
}

rt::TMethod TdiRarorezoEventBroker::GetOldMethod(const rt::TMethod& AMethod) {
    TdiEventDispatcher* dispatcher = TdiEventDispatcher::FromData(AMethod.Data);
    return dispatcher ? dispatcher->OldCall() : rt::NilMethod;
}

bool TdiRarorezoEventBroker::MethodIsDesiredDispatcher(const rt::TMethod& AMethod, const UString& ARoutineName,
                                                       TdiCustomScripter* AScripter) const {
    TdiEventDispatcher* dispatcher = TdiEventDispatcher::FromData(AMethod.Data);
    // Only live dispatchers of this broker qualify.
    if (!dispatcher || dispatcher->FBroker != this) return false;
    // A nil scripter matches any. An empty name matches any, and any other name must include the
    // stored handle prefix to match.
    if (AScripter && dispatcher->FScripter != AScripter) return false;
    return ARoutineName.IsEmpty() || SameRoutineName(ARoutineName, dispatcher->FRoutineName);
}

}  // namespace dral
