// Scripts binding their routines to events of host objects: a host component with an event of
// its own type and a test adapter for it, then the notify adapter of clicks. Binding, firing,
// stacked bindings removed in either order, the clear modes, the text a host handler reads as,
// the errors, and dispatchers outliving their instance or their broker.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/error_texts.h"
#include "engine/core/event_broker.h"
#include "engine/core/object_handles.h"
#include "engine/core/value_conversions.h"
#include "engine/languages/scripter_language.h"
#include "platform/controls.h"
#include "platform/rt/builder.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

using TFireEvent = TCallback<void(rt::Object* Sender, std::int32_t Value)>;

// The component whose OnFire the script binds. Fire is how the host raises the event, and it does
// nothing while no handler is assigned.
class TFireHost : public TComponent {
    DRAL_RT_CLASS(TFireHost)
public:
    TFireEvent OnFire;
    void Fire(std::int32_t value) {
        if (OnFire) OnFire(this, value);
    }
};

// A plain object (no component) with the same event.
class TFirePlain : public rt::Object {
    DRAL_RT_CLASS(TFirePlain)
public:
    TFireEvent OnFire;
};

// Registers the component types, the TFireEvent method type with its parameter names, and both
// classes with OnFire published, so a script can assign the property by name. The static
// initializer makes the work happen once per process, so every fixture and lifetime test may call
// this freely.
void RegisterFireTypes() {
    static const bool done = [] {
        RegisterComponentTypes();
        rt::registerMethodType<void, rt::Object*, std::int32_t>("TFireEvent", "EventBrokerTest", {"Sender", "Value"});
        rt::ClassBuilder<TFireHost, TComponent>("TFireHost", "EventBrokerTest")
            .visibility(rt::Visibility::Published)
            .property("OnFire", &TFireHost::OnFire);
        rt::ClassBuilder<TFirePlain>("TFirePlain", "EventBrokerTest")
            .visibility(rt::Visibility::Published)
            .property("OnFire", &TFirePlain::OnFire);
        return true;
    }();
    (void)done;
}

// The test adapter: before call, the routine with (Sender, Value), after call.
void FireHandler(void* target, rt::Object* sender, std::int32_t value) {
    // Holding a shared owner for the whole call keeps the dispatcher alive until this handler
    // returns, even if the broker drops its own hold meanwhile.
    auto self = static_cast<TdiEventDispatcher*>(target)->shared_from_this();
    auto call = [&](const rt::TMethod& m) {
        // Unassigned handlers are skipped. An assigned one gets the same Sender and Value, which
        // lets a stacked binding pass the event on to what lies below it.
        if (rt::AssignedMethod(m)) TdiEventDispatcher::AsEvent<TFireEvent>(m)(sender, value);
    };
    // A dead dispatcher runs no script routine: the event goes straight to OldCall, and the before
    // and after calls are skipped.
    if (self->Dead()) return call(self->OldCall());
    call(self->BeforeCall());
    // The sender travels as an object value and the number as an integer, matching the two
    // parameters of the script's handlers, e.g. H(S, V) gets V = 7 from Fire(7).
    ScriptValue arguments[] = {ObjectToVar(sender), ScriptValue::Integer(value)};
    self->ExecuteRoutine(arguments);
    call(self->AfterCall());
}

// Ties TFireEvent to the plain dispatcher and FireHandler so the broker can bind script routines
// to it. SetUp and the lifetime tests each call this before binding.
void DefineFireAdapter() {
    EventAdapters().DefineEventAdapter(&rt::typeOf<TFireEvent>(), &CreatePlainDispatcher,
                                       reinterpret_cast<rt::TMethod::CodePointer>(&FireHandler), true);
}

// A host handler that counts its calls.
struct HostHandler {
    int calls = 0;
    // Static, so this function's address together with the instance makes a TFireEvent.
    // HostHandlerReadsAsAddresses compares exactly these two addresses with the text the script
    // reads.
    static void Run(void* self, rt::Object*, std::int32_t) { ++static_cast<HostHandler*>(self)->calls; }
    TFireEvent Event() { return {&HostHandler::Run, this}; }
};

// Each handler appends one letter to Log, and GetLog returns Log and empties it, so each check
// sees only the runs since the previous one. Bind assigns whatever value it is given to
// Obj.OnFire, ReadBinding reads the property back, and the main block only sets Log to empty.
constexpr const char* kScript =
    "var Log, Last;\n"
    "procedure H(S, V); begin Log := Log + 'H'; Last := V; end;\n"
    "function GetLast; begin result := Last; end;\n"
    "procedure G(S, V); begin Log := Log + 'G'; end;\n"
    "procedure Click(S); begin Log := Log + 'C'; end;\n"
    "function GetLog; begin result := Log; Log := ''; end;\n"
    "procedure Bind(N); begin Obj.OnFire := N; end;\n"
    "function ReadBinding; begin result := Obj.OnFire; end;\n"
    "procedure BindClick; begin Button.OnClick := 'Click'; end;\n"
    "begin Log := ''; end.\n";

class EventBrokerTest : public ::testing::Test {
protected:
    // Types, adapter and classes are set up before compiling, since the script names Obj and
    // Button. Execute runs the main block once so that Log starts as an empty text.
    void SetUp() override {
        RegisterFireTypes();
        DefineFireAdapter();
        RegisterControlTypes();
        scripter->DefineClass(&rt::classOf<TFireHost>());
        scripter->DefineClass(&rt::classOf<TFirePlain>());
        scripter->DefineClass(&rt::classOf<TControl>());
        scripter->AddObject("Obj", &host);
        scripter->AddObject("Button", &button);
        SetSourceText(*scripter, kScript);
        scripter->Compile();
        scripter->Execute();
    }
    // Goes through the script's Bind, so every binding passes through script assignment and the
    // scripter's set and unset modes rather than through SetEvent directly.
    void Bind(const ScriptValue& name) { scripter->ExecuteSubroutine(UString(u"Bind"), name); }
    void Bind(const char* name) { Bind(ScriptValue::Text(UString::FromLatin1(name))); }
    std::string Log() { return VarToStr(scripter->ExecuteSubroutine(UString(u"GetLog"))).ToUtf8(); }
    std::string ReadBinding() { return VarToStr(scripter->ExecuteSubroutine(UString(u"ReadBinding"))).ToUtf8(); }
    // The text a bound routine reads back as: the routine name joined with the script's handle,
    // built by the engine's own function so the tests need not know its form.
    std::string Bound(const char* routine) {
        return TdiCustomScripter::RoutineNameWithHandle(*scripter->CurrentScript(), UString::FromLatin1(routine))
            .ToUtf8();
    }
    TdiRarorezoEventBroker& Broker() { return scripter->EventBroker(); }

    // Members are destroyed in reverse order, so the scripter, and with it its broker, goes before
    // button, host and original.
    HostHandler original;
    TFireHost host;
    TControl button;
    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
};

// Fire(7) runs H once, which stores 7 in Last. The property reads back as H with the handle, while
// the broker reports the plain name.
TEST_F(EventBrokerTest, ScriptAssignmentBindsAndHostFireRunsRoutine) {
    Bind("H");
    host.Fire(7);
    EXPECT_EQ(Log(), "H");
    EXPECT_EQ(ScriptValueAsInt64(scripter->ExecuteSubroutine(UString(u"GetLast"))), 7);
    EXPECT_EQ(ReadBinding(), Bound("H"));
    EXPECT_EQ(Broker().GetAssignedRoutineName(&host, "OnFire", scripter.get()).ToUtf8(), "H");
    // Binding again replaces: one dispatcher on top of the other, only the top one runs.
    Bind("G");
    host.Fire(1);
    EXPECT_EQ(Log(), "G");
}

// A handler the host set itself, with no dispatcher, reads as @instance-code in hexadecimal; an
// empty event reads as zeros.
TEST_F(EventBrokerTest, HostHandlerReadsAsAddresses) {
    host.OnFire = original.Event();
    char expected[64];
    // %.4llX gives upper-case hexadecimal, padded to at least four digits, which is the form the
    // engine is expected to produce.
    std::snprintf(expected, sizeof expected, "@%.4llX-%.4llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&original)),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&HostHandler::Run)));
    EXPECT_EQ(ReadBinding(), expected);
    host.OnFire = {};
    EXPECT_EQ(ReadBinding(), "@0000-0000");
}

TEST_F(EventBrokerTest, StackedBindingsComeOffInEitherOrder) {
    // Each pass puts back the host's own handler, stacks H and then G over it, and removes them in
    // one order or the other. Both passes must end with the original handler restored and no
    // dispatcher left.
    for (bool topFirst : {true, false}) {
        SCOPED_TRACE(topFirst ? "top first" : "bottom first");
        host.OnFire = original.Event();
        original.calls = 0;
        scripter->SetEventSetMode(esAddEventOnTop);
        Bind("H");
        Bind("G");
        host.Fire(2);
        // G on top runs first, then H below it, then the host's own handler once.
        EXPECT_EQ(Log(), "GH");
        EXPECT_EQ(original.calls, 1);
        // UnsetEvent takes the same name-with-handle text that ReadBinding returns.
        const UString first = topFirst ? UString::FromUtf8(Bound("G")) : UString::FromUtf8(Bound("H"));
        const UString second = topFirst ? UString::FromUtf8(Bound("H")) : UString::FromUtf8(Bound("G"));
        EXPECT_TRUE(Broker().UnsetEvent(&host, "OnFire", first, scripter.get()));
        host.Fire(3);
        // Removing the top leaves H; removing the bottom leaves G, whose chain now skips the
        // removed H and still reaches the original handler, bringing its count to 2.
        EXPECT_EQ(Log(), topFirst ? "H" : "G");
        EXPECT_EQ(original.calls, 2);
        EXPECT_TRUE(Broker().UnsetEvent(&host, "OnFire", second, scripter.get()));
        EXPECT_TRUE(host.OnFire == original.Event());
        EXPECT_EQ(Broker().DispatcherCount(), 0);
        scripter->SetEventSetMode(esReplaceEvent);
    }
}

// Walks the unset modes in turn on one host: the default, then original, previous and clear.
TEST_F(EventBrokerTest, ClearModes) {
    // Default (replace with nil): a binding of the bare handle that fires nothing.
    host.OnFire = original.Event();
    Bind("H");
    // Under the default mode, assigning 0 leaves a dispatcher with no routine on top. It reads as
    // the handle alone, and neither H nor the host's handler runs.
    Bind(ScriptValue::Integer(0));
    EXPECT_EQ(ReadBinding(), Bound(""));
    host.Fire(1);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(original.calls, 0);

    // Original mode puts the host's own handler back and leaves no dispatcher, even with the
    // routine-less dispatcher on top.
    scripter->SetEventUnsetMode(euOriginalEvent);
    Bind("");
    EXPECT_TRUE(host.OnFire == original.Event());
    EXPECT_EQ(Broker().DispatcherCount(), 0);

    scripter->SetEventUnsetMode(euPreviousEvent);
    scripter->SetEventSetMode(esAddEventOnTop);
    Bind("H");
    Bind("G");
    // Under previous mode, an empty value takes off only the top binding G, so firing 4 runs H
    // alone.
    Bind(ScriptValue());
    host.Fire(4);
    EXPECT_EQ(Log(), "H");

    // Clear mode empties the event, yet the broker still counts one dispatcher.
    scripter->SetEventUnsetMode(euClearEvent);
    Bind(ScriptValue());
    EXPECT_FALSE(static_cast<bool>(host.OnFire));
    EXPECT_EQ(Broker().DispatcherCount(), 1);
}

// Every failure below must leave no dispatcher behind and the event unassigned.
TEST_F(EventBrokerTest, Errors) {
    // An empty adapter registry makes the bind fail for want of an adapter for TFireEvent. The
    // shared registry is put back before the remaining checks.
    TdiEventAdapters none;
    Broker().EventAdapters = &none;
    EXPECT_EQ(ErrorOf([&] { Bind("H"); }).rfind("Event adapter not defined for 'OnFire' property (TFireEvent) ", 0), 0u);
    Broker().EventAdapters = &EventAdapters();
    EXPECT_EQ(MessageOf([&] { Broker().SetEvent(&host, "OnNothing", UString(u"H"), scripter.get(), epTopCall, nullptr); }),
              error_text::InvalidEventPropInfo);
    EXPECT_EQ(MessageOf([&] { Broker().SetEvent(nullptr, "OnFire", UString(u"H"), scripter.get(), epTopCall, nullptr); }),
              error_text::CannotSetEvent);
    // A plain integer type is not a method type, so defining an adapter for it is refused.
    EXPECT_EQ(MessageOf([&] { EventAdapters().DefineEventAdapter(&rt::typeOf<std::int32_t>(), &CreatePlainDispatcher,
                                                                 reinterpret_cast<rt::TMethod::CodePointer>(&FireHandler), true); }),
              error_text::InvalidAdapterTypeInfo);
    EXPECT_EQ(Broker().DispatcherCount(), 0);
    EXPECT_FALSE(static_cast<bool>(host.OnFire));
}

// Relies on the notify adapter the control types provide, not the test adapter. Click takes one
// parameter, S.
TEST_F(EventBrokerTest, ClickReachesScriptThroughNotifyAdapter) {
    scripter->ExecuteSubroutine(UString(u"BindClick"));
    button.Click();
    EXPECT_EQ(Log(), "C");
}

// Both recompiling and clearing the unit remove the dispatchers it made. After the recompile the
// event is empty, because the host had no handler of its own.
TEST_F(EventBrokerTest, RecompileAndClearUnbindTheUnitsHandlers) {
    Bind("H");
    scripter->Compile();
    scripter->Execute();
    EXPECT_EQ(Broker().DispatcherCount(), 0);
    EXPECT_FALSE(static_cast<bool>(host.OnFire));
    Bind("H");
    scripter->CurrentScript()->Clear();
    EXPECT_EQ(Broker().DispatcherCount(), 0);
}

// Freeing the component leaves the broker holding a dispatcher without an instance, and Unset on
// that dispatcher does not remove it from the count.
TEST_F(EventBrokerTest, FreedComponentLeavesDispatcherWithoutInstance) {
    auto owned = std::make_unique<TFireHost>();
    Broker().SetEvent(owned.get(), "OnFire", UString(u"H"), scripter.get(), epReplaceCall, nullptr);
    owned.reset();
    ASSERT_EQ(Broker().DispatcherCount(), 1);
    EXPECT_EQ(Broker().Dispatcher(0)->Instance(), nullptr);
    Broker().Dispatcher(0)->Unset();
    EXPECT_EQ(Broker().DispatcherCount(), 1);
}

// A plain object has no component lifetime, so here it outlives the scripter that bound it.
TEST(EventBrokerLifetime, PlainObjectOutlivingScripterForwardsToOldCall) {
    RegisterFireTypes();
    DefineFireAdapter();
    TFirePlain plain;
    HostHandler original;
    plain.OnFire = original.Event();
    {
        auto scripter = TdiRarorezo::Create();
        scripter->DefineClass(&rt::classOf<TFirePlain>());
        SetSourceText(*scripter, "procedure H(S, V); begin end; begin end.");
        scripter->Compile();
        scripter->EventBroker().SetEvent(&plain, "OnFire", UString(u"H"), scripter.get(), epReplaceCall, nullptr);
    }
    // The dispatcher stays, dead, and only forwards to the handler it displaced.
    plain.OnFire(&plain, 1);
    EXPECT_EQ(original.calls, 1);
}

// A component gets its own handler back when the scripter that bound it is destroyed.
TEST(EventBrokerLifetime, ComponentGetsItsHandlerBackWhenScripterGoes) {
    RegisterFireTypes();
    DefineFireAdapter();
    TFireHost component;
    HostHandler original;
    component.OnFire = original.Event();
    {
        auto scripter = TdiRarorezo::Create();
        SetSourceText(*scripter, "procedure H(S, V); begin end; begin end.");
        scripter->Compile();
        scripter->EventBroker().SetEvent(&component, "OnFire", UString(u"H"), scripter.get(), epTopCall, nullptr);
    }
    EXPECT_TRUE(component.OnFire == original.Event());
}

}  // namespace
}  // namespace dral
