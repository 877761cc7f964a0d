// Reflection helpers: lookups on objects (nil included), parameterless calls, generic-list
// detection, types by exact simple name, attributes with inheritance and the anchor class.
#include "serialization/reflection_helper.h"

#include <gtest/gtest.h>

#include "model/area.h"
#include "model/area_item.h"
#include "model/audit_file.h"
#include "model/entity_metadata.h"
#include "platform/rt/builder.h"

namespace dral {
namespace {

// The value shows which class an attribute came from when inherited attributes are listed.
class MarkerAttribute : public rt::Attribute {
public:
    explicit MarkerAttribute(int value) : value(value) {}
    int value;
};
class DerivedMarkerAttribute : public MarkerAttribute {
public:
    using MarkerAttribute::MarkerAttribute;
};

// Touch takes no parameters and Take takes one, and both change touched, so any call the helper
// makes can be seen.
class TReflected : public rt::Object {
    DRAL_RT_CLASS(TReflected)
public:
    void Touch() { ++touched; }
    void Take(int32_t value) { touched += value; }
    int32_t touched = 0;
};

// An entity marked as the anchor, through its parent.
class TAnchorBase : public rt::Object {
    DRAL_RT_CLASS(TAnchorBase)
};
class TAnchorEntity : public TAnchorBase {
    DRAL_RT_CLASS(TAnchorEntity)
};

// A class named like the generic list without its type argument.
class TBareList : public rt::Object {
    DRAL_RT_CLASS(TBareList)
};

// A static lambda registers these classes once per process, even though SetUp calls this before
// every test.
void RegisterTestClasses() {
    static const bool done = [] {
        // touched is registered both as field FTouched and as property Touched, so field and
        // property lookups can be tested separately.
        rt::ClassBuilder<TReflected>("TReflected", "UReflectionTest")
            .attr<MarkerAttribute>(1)
            .field("FTouched", &TReflected::touched)
            .property("Touched", &TReflected::touched)
            .method("Touch", &TReflected::Touch)
            .method("Take", &TReflected::Take, {"Value"});
        // The base carries the anchor marker and a DerivedMarkerAttribute with 2. The subclass
        // adds the entity marker and a MarkerAttribute with 3.
        rt::ClassBuilder<TAnchorBase>("TAnchorBase", "UReflectionTest")
            .attr<AnchorAttribute>()
            .attr<DerivedMarkerAttribute>(2);
        rt::ClassBuilder<TAnchorEntity, TAnchorBase>("TAnchorEntity", "UReflectionTest")
            .attr<EntityAttribute>("ZAV_AnchorEntity")
            .attr<MarkerAttribute>(3);
        // Registered under the bare name "TList" with no type argument.
        rt::ClassBuilder<TBareList>("TList", "UReflectionTest");
        return true;
    }();
    (void)done;
}

class ReflectionHelperTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterTestClasses();
    }
};

TEST_F(ReflectionHelperTest, NilHasNoTypeAndNoMembers) {
    const rt::ClassType* type = &rt::classOf<TReflected>();
    // On nil the out-parameter is cleared to nullptr as well as false being returned.
    EXPECT_FALSE(TryGetType(nullptr, type));
    EXPECT_EQ(type, nullptr);
    EXPECT_EQ(GetProperty(nullptr, "Touched"), nullptr);
    EXPECT_FALSE(HasField(nullptr, "FTouched"));
    EXPECT_FALSE(HasMethod(nullptr, "Touch"));
    EXPECT_TRUE(GetProperties(nullptr).empty());
}

TEST_F(ReflectionHelperTest, MembersByNameIgnoreCase) {
    TReflected object;
    EXPECT_EQ(GetType(&object), &rt::classOf<TReflected>());
    EXPECT_TRUE(HasProperty(&object, "touched"));
    EXPECT_TRUE(HasField(&object, "FTOUCHED"));
    EXPECT_FALSE(HasProperty(&object, "Missing"));
    const rt::Method* method = nullptr;
    EXPECT_TRUE(TryGetMethod(&object, "take", method));
    EXPECT_EQ(method->params().size(), 1u);

    TIBF_AreaItem item;
    // Property names are found on a model entity too. FOtherCosts exists only as a field, so the
    // property lookup fails.
    EXPECT_NE(GetProperty(&item, "s100_50"), nullptr);
    EXPECT_NE(GetField(&item, "FOtherCosts"), nullptr);
    EXPECT_EQ(GetProperty(&item, "OtherCosts"), nullptr);
}

TEST_F(ReflectionHelperTest, ParameterlessCallsOnly) {
    TReflected object;
    // Nil, a method that takes parameters and a missing name all return false without calling
    // anything, so touched stays 0.
    EXPECT_FALSE(TryCallParameterlessMethod(nullptr, "Touch"));
    EXPECT_FALSE(TryCallParameterlessMethod(&object, "Take"));
    EXPECT_FALSE(TryCallParameterlessMethod(&object, "Missing"));
    EXPECT_EQ(object.touched, 0);
    // The name is matched ignoring case.
    EXPECT_TRUE(TryCallParameterlessMethod(&object, "touch"));
    EXPECT_EQ(object.touched, 1);
}

TEST_F(ReflectionHelperTest, GenericListsByName) {
    const rt::Type& areas = rt::typeOf<std::vector<TIBF_Area*>>();
    EXPECT_EQ(areas.name(), "TList<ZerezaZO.BuildingFoundation.TIBF_Area>");
    EXPECT_TRUE(IsGenericTList(areas));
    EXPECT_FALSE(IsGenericTypeOf(areas, "TObjectList"));
    // A prefix of the generic name does not match. The whole name before the type argument must
    // match.
    EXPECT_FALSE(IsGenericTypeOf(areas, "TLis"));
    // A class named "TList" without a type argument is not a generic list.
    EXPECT_FALSE(IsGenericTList(rt::classOf<TBareList>()));
    EXPECT_FALSE(IsGenericTList(rt::typeOf<std::string>()));
}

TEST_F(ReflectionHelperTest, TypesByExactSimpleName) {
    EXPECT_EQ(FindTypeBySimpleName("TIBF_File"), &rt::classOf<TIBF_File>());
    // Case and namespace both matter here, unlike member lookups.
    EXPECT_EQ(FindTypeBySimpleName("tibf_file"), nullptr);
    EXPECT_EQ(FindTypeBySimpleName("ZerezaZO.BuildingFoundation.TIBF_File"), nullptr);
    EXPECT_EQ(FindTypeBySimpleName(""), nullptr);
}

TEST_F(ReflectionHelperTest, ClassAttributesWithInheritanceOwnFirst) {
    const rt::ClassType& entity = rt::classOf<TAnchorEntity>();
    // The subclass's own attribute comes first (3). The base's DerivedMarkerAttribute (2) follows,
    // because it counts as a MarkerAttribute.
    auto markers = GetCustomAttributes<MarkerAttribute>(entity);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0]->value, 3);
    EXPECT_EQ(markers[1]->value, 2);
    EXPECT_EQ(GetCustomAttribute<DerivedMarkerAttribute>(entity)->value, 2);
    EXPECT_TRUE(IsDefined<AnchorAttribute>(entity));
    EXPECT_FALSE(IsDefined<AnchorAttribute>(rt::classOf<TReflected>()));
    // Two are the subclass's own (entity, marker) and two are inherited from the base (anchor,
    // derived marker).
    EXPECT_EQ(GetAllCustomAttributes(entity).size(), 4u);

    const rt::Field* building = MetadataOf(rt::classOf<TIBF_File>())->field("FBuilding");
    // Attributes are looked up on fields as well as classes. FBuilding has the no-sync marker but
    // not the identifier-only one.
    EXPECT_TRUE(IsDefined<MobileNoSyncAttribute>(*building));
    EXPECT_FALSE(IsDefined<SyncOIDOnlyAttribute>(*building));
}

TEST_F(ReflectionHelperTest, AnchorClassNeedsBothMarkers) {
    // TAnchorBase carries the anchor marker but is no entity; its entity subclass inherits it.
    EXPECT_EQ(GetAnchorClass(), &rt::classOf<TAnchorEntity>());
}

}  // namespace
}  // namespace dral
