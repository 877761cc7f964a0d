// The event broker: scripts bind their routines to events (method-typed properties) of host
// objects. Each binding is a `TdiEventDispatcher` put at the head of the event's handler chain:
// the property then holds {adapter's handler code, dispatcher}, and the dispatcher remembers
// the handler it displaced, so bindings of several scripters stack and come off in any order.
// What runs when a bound event fires comes from an adapter registered per event type in the
// process-wide table `EventAdapters()`; `RegisterNotifyEventAdapter` adds the one for
// TNotifyEvent (clicks and plain notifications).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/value.h"
#include "platform/callback.h"
#include "platform/rt/method_type.h"
#include "platform/rt/object.h"
#include "platform/ustring.h"

namespace dral {

class TdiCustomScripter;
class TdiScript;
class TdiEventDispatcher;
class TdiRarorezoEventBroker;
class TdiDispatcherRemoveNotificator;

enum TdiEventPlacement : std::uint8_t { epReplaceCall, epTopCall, epBottomCall };
enum TEventSetMode : std::uint8_t { esReplaceEvent, esAddEventOnTop, esAddEventOnBottom };
enum TEventUnsetMode : std::uint8_t { euReplaceNil, euOriginalEvent, euClearEvent, euPreviousEvent };

// Makes a dispatcher of an adapter's class.
using TDispatcherClass = std::shared_ptr<TdiEventDispatcher> (*)();

using TExecuteEventProc = TCallback<void(TdiEventDispatcher& AEventDispatcher, bool& AExecute)>;
using TSettingEventProc =
    TCallback<void(TdiRarorezoEventBroker& Sender, rt::Object* AInstance, std::string_view APropName,
                   const UString& ARoutineName, TdiCustomScripter* AScripter, TdiEventPlacement APlacement,
                   bool& AProcede)>;
using TSetEventProc = TCallback<void(TdiEventDispatcher& AEventDispatcher)>;
using TUnsetEventProc = TCallback<void(TdiEventDispatcher& AEventDispatcher, bool& AProcede)>;

struct TdiEventAdapter {
    const rt::MethodType* RttiInfo = nullptr;
    rt::TMethod::CodePointer MethodCode = nullptr;
    TDispatcherClass DispatcherClass = nullptr;

    void Assign(const TdiEventAdapter& source) { *this = source; }
};

class TdiEventAdapters {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TdiEventAdapter* GetItem(int i) const;
    TdiEventAdapter* Add();
    // Errors: type information missing or not a method type, no dispatcher class, no code.
    // With ACheck an adapter of the same type is reused.
    TdiEventAdapter* DefineEventAdapter(const rt::Type* ARttiInfo, TDispatcherClass ADispatcherClass,
                                        rt::TMethod::CodePointer AMethodCode, bool ACheck);
    // The oldest adapter of that type, or nil.
    TdiEventAdapter* FindAdapter(const rt::Type* ARttiInfo) const;
    // The newest adapter of the property's type; none is an error naming property and type.
    TdiEventAdapter& AdapterByPropInfo(const rt::Property* APropInfo) const;

private:
    std::vector<std::unique_ptr<TdiEventAdapter>> FItems;
};

// The table every scripter's broker uses.
TdiEventAdapters& EventAdapters();
// The adapter of TNotifyEvent: a click runs the bound routine with the sender as argument.
void RegisterNotifyEventAdapter();

// A plain dispatcher (the dispatcher class of the notify adapter).
std::shared_ptr<TdiEventDispatcher> CreatePlainDispatcher();

class TdiEventDispatcher : public std::enable_shared_from_this<TdiEventDispatcher> {
public:
    TdiEventDispatcher();
    virtual ~TdiEventDispatcher();
    TdiEventDispatcher(const TdiEventDispatcher&) = delete;
    TdiEventDispatcher& operator=(const TdiEventDispatcher&) = delete;

    // The live dispatcher whose address `data` is, else nil.
    static TdiEventDispatcher* FromData(const void* data);

    TdiCustomScripter* Scripter() const { return FScripter; }
    TdiScript* Script() const { return FScript; }
    const rt::TMethod& BeforeCall() const { return FBeforeCall; }
    const rt::TMethod& AfterCall() const { return FAfterCall; }
    const rt::TMethod& OldCall() const { return FOldCall; }
    const UString& RoutineName() const { return FRoutineName; }
    const TdiEventAdapter* Adapter() const { return FAdapter; }
    rt::Object* Instance() const { return FInstance; }
    const rt::Property* PropInfo() const { return FPropInfo; }
    rt::TMethod CustomCall;
    // Nil once the broker is gone; the dispatcher then only forwards to OldCall.
    TdiRarorezoEventBroker* EventBroker() const { return FBroker; }
    bool Dead() const { return FBroker == nullptr; }

    // Asks the broker to remove the top-most binding with this routine name and scripter.
    void Unset();

    // For adapters' handler code: runs the bound routine with the event's arguments (by
    // reference arguments write into `arguments`) unless the broker's OnExecuteEvent refuses,
    // the dispatcher is dead or its routine name names no routine (a cleared event). Answers the
    // routine's result, or Unassigned when nothing ran.
    ScriptValue ExecuteRoutine(std::span<ScriptValue> arguments);

    // The method as the callback type of its event.
    template <class Event>
    static Event AsEvent(const rt::TMethod& method) {
        return Event{reinterpret_cast<typename Event::Code>(method.Code), method.Data};
    }

private:
    friend class TdiRarorezoEventBroker;
    friend class TdiDispatcherRemoveNotificator;
    void SetInstance(rt::Object* Value);
    void InstanceRemoved(bool destroying);

    rt::TMethod FBeforeCall;
    rt::TMethod FAfterCall;
    rt::TMethod FOldCall;
    TdiCustomScripter* FScripter = nullptr;
    UString FRoutineName;
    const TdiEventAdapter* FAdapter = nullptr;
    rt::Object* FInstance = nullptr;
    const rt::Property* FPropInfo = nullptr;
    std::unique_ptr<TdiDispatcherRemoveNotificator> FNotificator;
    bool FIsComponent = false;
    TdiScript* FScript = nullptr;
    TdiRarorezoEventBroker* FBroker = nullptr;
};

class TdiRarorezoEventBroker {
public:
    explicit TdiRarorezoEventBroker(TdiCustomScripter& AScripter);
    // Dispatchers on components restore their events; those on other objects are left in
    // place, dead, forwarding to the handler they displaced.
    ~TdiRarorezoEventBroker();
    TdiRarorezoEventBroker(const TdiRarorezoEventBroker&) = delete;
    TdiRarorezoEventBroker& operator=(const TdiRarorezoEventBroker&) = delete;

    TdiCustomScripter& Scripter() const { return *FScripter; }
    int DispatcherCount() const { return static_cast<int>(FDispatchers.size()); }
    TdiEventDispatcher* Dispatcher(int i) const;
    TdiEventAdapters* EventAdapters = nullptr;

    TExecuteEventProc OnExecuteEvent;
    TSettingEventProc OnSettingEvent;
    TSetEventProc OnSetEvent;
    TUnsetEventProc OnUnsettingEvent;

    // Binds a routine; nil when OnSettingEvent refused.
    TdiEventDispatcher* SetEvent(rt::Object* AInstance, std::string_view APropName, const UString& ARoutineName,
                                 TdiCustomScripter* AScripter, TdiEventPlacement APlacement, TdiScript* AScript);
    // Removes the top-most binding of this broker for the routine (empty: any) and scripter
    // (nil: any); the name must carry its handle to match.
    bool UnsetEvent(rt::Object* AInstance, std::string_view APropName, const UString& ARoutineName,
                    TdiCustomScripter* AScripter);
    bool UnsetEvents(rt::Object* AInstance, std::string_view APropName);
    // The plain routine name of the top-most binding of this broker and scripter, or empty.
    UString GetAssignedRoutineName(rt::Object* AInstance, std::string_view APropName, TdiCustomScripter* AScripter);
    void UnsetAllEvents();

    TdiEventDispatcher* InternalSetEvent(rt::Object* AInstance, const rt::Property* APropInfo,
                                         const UString& ARoutineName, TdiCustomScripter* AScripter,
                                         TdiEventPlacement APlacement, TdiScript* AScript);
    bool InternalUnsetEvent(rt::Object* AInstance, const rt::Property* APropInfo, const UString& ARoutineName,
                            TdiCustomScripter* AScripter);
    bool InternalUnsetEvents(rt::Object* AInstance, const rt::Property* APropInfo);

    static rt::TMethod GetMethodPropEx(rt::Object& AInstance, const rt::Property& APropInfo);
    static void SetMethodPropEx(rt::Object& AInstance, const rt::Property& APropInfo, const rt::TMethod& AMethod);
    // The OldCall of the dispatcher (of any broker) that is the method's data, else NilMethod.
    static rt::TMethod GetOldMethod(const rt::TMethod& AMethod);
    bool MethodIsDesiredDispatcher(const rt::TMethod& AMethod, const UString& ARoutineName,
                                   TdiCustomScripter* AScripter) const;

private:
    // The chain walk: the first dispatcher wanted, with the link above it (nil when it is on top).
    TdiEventDispatcher* FindInChain(rt::Object& AInstance, const rt::Property& APropInfo,
                                    const UString& ARoutineName, TdiCustomScripter* AScripter,
                                    TdiEventDispatcher** APrevious) const;
    void Free(TdiEventDispatcher& ADispatcher);

    TdiCustomScripter* FScripter;
    std::vector<std::shared_ptr<TdiEventDispatcher>> FDispatchers;
    bool FDestroying = false;
};

}  // namespace dral
