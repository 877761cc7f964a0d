// The scripter's host binding: definitions forwarded from the scripter, load on demand from type
// descriptors, record wrappers that live as long as a value holds them, and what a machine's
// runs made released when that machine is cleared.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/counted_handles.h"
#include "engine/core/host_binding.h"
#include "engine/core/object_handles.h"
#include "engine/core/scripter.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "platform/rt/builder.h"

namespace dral {
namespace {

// Plain record with three integer fields, registered below as a record type so the binding can
// build wrappers around values of it.
struct TPoint3 {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Z = 0;
};

// Enumeration registered with its two value names; the recursive definition test expects these
// names to become constants of the internal class.
enum class TShade : std::uint8_t { shLight, shDark };

// Host class with one published property and three public methods; the load-on-demand test relies
// on this split between published and public members.
class TWidget : public rt::Object {
    DRAL_RT_CLASS(TWidget)
public:
    std::int32_t Size = 1;
    std::int32_t Grow(std::int32_t by) { return Size += by; }
    TShade Shade() const { return TShade::shDark; }
    TPoint3 Corner() const { return {1, 2, 3}; }
};

// Registers the record, enumeration and class descriptors once per process through a
// function-local static initializer, so every fixture and test may call it without registering
// anything twice.
void RegisterWidgetTypes() {
    static const bool done = [] {
        rt::RecordBuilder<TPoint3>("TPoint3", "UScripterBindingTest")
            .field("X", &TPoint3::X)
            .field("Y", &TPoint3::Y)
            .field("Z", &TPoint3::Z);
        rt::registerEnum<TShade>("TShade", "UScripterBindingTest", {"shLight", "shDark"});
        // Size is added while the visibility is Published and the three methods after the switch
        // to Public, which is what lets loading with published members only be told apart from
        // loading with public methods.
        rt::ClassBuilder<TWidget>("TWidget", "UScripterBindingTest")
            .visibility(rt::Visibility::Published)
            .property("Size", &TWidget::Size)
            .visibility(rt::Visibility::Public)
            .method("Grow", &TWidget::Grow, {"By"})
            .method("Shade", &TWidget::Shade)
            .method("Corner", &TWidget::Corner)
            .constructor<>("Create");
        return true;
    }();
    (void)done;
}

// The downcast holds because TPoint3 was registered through RecordBuilder, so its descriptor is a
// record type.
const rt::RecordType& Point3Type() { return static_cast<const rt::RecordType&>(rt::typeOf<TPoint3>()); }

// The scripter member is created when the fixture is constructed, so it already exists when SetUp
// runs the registration.
class ScripterHostBindingTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterWidgetTypes(); }
    std::unique_ptr<TdiCustomScripter> scripter = TdiCustomScripter::Create();
};

TEST_F(ScripterHostBindingTest, DefinitionsForwardToTheScriptersRegistry) {
    TdiClass* widget = scripter->DefineClassByRTTI(&rt::classOf<TWidget>());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(scripter->Classes()->ClassByName("TWidget"), widget);
    EXPECT_NE(widget->MethodByName("Grow"), nullptr) << "public methods with the generic procedure";
    // The overload with the redefine option first hands back the class already defined rather than
    // a new one.
    EXPECT_EQ(scripter->DefineClassByRTTI(&rt::classOf<TWidget>(), roInclude), widget)
        << "the second overload takes the redefine option first";
    // Asking for the same descriptor under the name "Gadget" gives a separate class whose ancestor
    // is the one defined first.
    TdiClass* alias = scripter->DefineClassByRTTI(&rt::classOf<TWidget>(), "Gadget");
    EXPECT_EQ(alias->Ancestor(), widget);

    // DefineRecordByRTTI exposes the record's fields as properties and adds Create, whereas
    // DefineRecord under an explicit name only adds Create and Free and keeps a reference to the
    // record type.
    TdiClass* point = scripter->DefineRecordByRTTI(&Point3Type());
    ASSERT_NE(point, nullptr);
    EXPECT_NE(point->PropertyByName("Z"), nullptr);
    EXPECT_NE(point->MethodByName("Create"), nullptr);
    TdiClass* named = scripter->DefineRecord(&Point3Type(), "TPlace");
    EXPECT_EQ(named->RecordRef(), &Point3Type());
    EXPECT_EQ(named->PropertyByName("X"), nullptr) << "DefineRecord adds Create and Free only";
    EXPECT_NE(named->MethodByName("Free"), nullptr);
}

TEST_F(ScripterHostBindingTest, RecursiveDefinitionMakesEnumerationValuesConstants) {
    // With the recursive flag set, the test expects the values of TShade, which TWidget reaches
    // only through the return type of Shade, to appear as properties of the internal class.
    scripter->DefineClassByRTTI(&rt::classOf<TWidget>(), "", kPublicAndPublished, true);
    EXPECT_NE(scripter->InternalClass()->PropertyByName("shDark"), nullptr);
}

TEST_F(ScripterHostBindingTest, LoadOnDemandFollowsAutoLoadClassUsingRTTI) {
    TdiClass* loaded = nullptr;
    // Without the auto-load flag the class is still loaded, but only with its published members,
    // so Size is found and Grow is not.
    EXPECT_TRUE(scripter->Classes()->TestCheckLoaded(&rt::classOf<TWidget>(), loaded, ""));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->PropertyByName("Size"), nullptr) << "published properties only";
    EXPECT_EQ(loaded->MethodByName("Grow"), nullptr);

    // A second scripter keeps the auto-load flag away from the fixture's scripter.
    auto other = TdiCustomScripter::Create();
    other->SetAutoLoadClassUsingRTTI(true);
    TdiClass* defined = other->Classes()->CheckLoaded(&rt::classOf<TWidget>(), "Elsewhere");
    ASSERT_NE(defined, nullptr);
    EXPECT_EQ(defined->Name(), "TWidget") << "under the class's own name whatever name was asked";
    EXPECT_NE(defined->MethodByName("Grow"), nullptr) << "public methods from the type descriptor";
}

TEST_F(ScripterHostBindingTest, RecordWrappersLiveWhileAValueHoldsThem) {
    TdiHostBinding& binding = scripter->HostBinding();
    ScriptValue first = binding.NewRecordWrapper(rt::Value(Point3Type()), nullptr);
    EXPECT_EQ(first.Kind(), varInt64) << "scripts see a plain object handle";
    ScriptValue copy = first;
    // The round trip through VarToObject and ObjectToVar makes another counted value for the same
    // wrapper, so one object has three holders and the count stays 1.
    ScriptValue viaObject = ObjectToVar(VarToObject(first));
    EXPECT_EQ(binding.ScriptObjectCount(), 1u);
    first.Clear();
    copy = ScriptValue::Integer(0);
    EXPECT_EQ(binding.ScriptObjectCount(), 1u) << "a value made from the object counts too";
    // plain is built from the raw integer, so it holds the handle without counting it; once
    // viaObject is nulled no counted holder is left, the wrapper is released, and plain then maps
    // to nil.
    const ScriptValue plain = ScriptValue::Int64(VarToInt64(viaObject));
    viaObject.SetNull();
    EXPECT_EQ(binding.ScriptObjectCount(), 0u) << "released with the last counted value";
    EXPECT_EQ(VarToObject(plain), nullptr) << "an uncounted copy of the handle reads nil afterwards";
    EXPECT_EQ(CountedHandleCount(), 0u);

    // Free releases the wrapper at once; the values that still hold it read nil.
    ScriptValue held = binding.NewRecordWrapper(rt::Value(Point3Type()), nullptr);
    ScriptValue other = held;
    // FreeScriptObject reports true for a live wrapper and releases it even though two values
    // still hold its handle.
    ASSERT_TRUE(binding.FreeScriptObject(static_cast<rt::Object*>(VarToObject(held))));
    EXPECT_EQ(VarToObject(other), nullptr);
    held.Clear();
    other.Clear();
    EXPECT_EQ(CountedHandleCount(), 0u);
}

TEST_F(ScripterHostBindingTest, ClearingAMachineReleasesWhatItsRunsMade) {
    TdiScript* second = scripter->Scripts().Add();
    TdiVirtualMachine* mine = scripter->CurrentScript()->VirtualMachine();
    TdiVirtualMachine* theirs = second->VirtualMachine();
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    TdiHostBinding& binding = scripter->HostBinding();
    // Each adopted object and wrapper is tied to the machine passed in: two to the current unit's
    // machine and one to the second unit's, so clearing the current unit drops the count from 3 to
    // 1.
    rt::Object* made = binding.AdoptScriptObject(std::make_unique<TWidget>(), mine);
    const ScriptValue madeHandle = ObjectToVar(made);
    binding.AdoptScriptObject(std::make_unique<TWidget>(), theirs);
    ScriptValue wrapper = binding.NewRecordWrapper(rt::Value(Point3Type()), mine);
    EXPECT_EQ(binding.ScriptObjectCount(), 3u);

    scripter->CurrentScript()->Clear();
    EXPECT_EQ(binding.ScriptObjectCount(), 1u) << "only the objects of the cleared machine go";
    EXPECT_EQ(VarToObject(madeHandle), nullptr);
    EXPECT_EQ(VarToObject(wrapper), nullptr) << "a wrapper still held goes with its machine";
}

// Destroying the scripter releases its objects even while a value still holds one, so that value
// reads nil afterwards and clearing it leaves no counted handle.
TEST(ScripterHostBindingLifetimeTest, ValuesMayOutliveTheScripter) {
    // This test has no fixture, so it registers the descriptors itself.
    RegisterWidgetTypes();
    ScriptValue survivor;
    {
        auto scripter = TdiCustomScripter::Create();
        survivor = scripter->HostBinding().NewRecordWrapper(rt::Value(Point3Type()), nullptr);
        ASSERT_NE(VarToObject(survivor), nullptr);
    }
    EXPECT_EQ(VarToObject(survivor), nullptr) << "the scripter's objects went with it";
    survivor.Clear();
    EXPECT_EQ(CountedHandleCount(), 0u);
}

}  // namespace
}  // namespace dral
