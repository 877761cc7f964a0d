// The business-object base: its answers, the change-notifying setter and attribute lookup.
#include "model/bo_base_object.h"

#include <gtest/gtest.h>

#include "model/bo_attributes.h"
#include "model/dynamic_visibilities.h"
#include "platform/rt/builder.h"
#include "platform/rt/well_known.h"

namespace dral {
namespace {

// One recorded UpdateAdapter call: the property name and whether the value changed. The defaulted
// equality lets whole sequences of calls be compared at once.
struct Notification {
    std::string name;
    bool changed;
    friend bool operator==(const Notification&, const Notification&) = default;
};

// An entity with notifying setters of each kind the comparison distinguishes.
class TSampleEntity : public TBOBaseObject {
public:
    // Each setter passes a notification name, the backing field and the new value to SetNotifying.
    // The notification name may differ from the setter's own name: F1 is used for the size and
    // _Parent for the reference.
    void SetName(std::string value) { SetNotifying("Name", FName, std::move(value)); }
    void SetSize(rt::Nullable<double> value) { SetNotifying("F1", FSize, value); }
    void SetParent(TSampleEntity* value) { SetNotifying("_Parent", FParent, value); }

    // The override captures every notification in order so the test can compare the full sequence.
    void UpdateAdapter(std::string_view propertyName, bool changed) override {
        notifications.push_back({std::string(propertyName), changed});
    }

    std::string FName;
    rt::Nullable<double> FSize;
    TSampleEntity* FParent = nullptr;
    std::vector<Notification> notifications;
};

// The base class has no class identifier, no expressions and no visibility document. Setting
// visibilities, including to null, is accepted without effect, and change tracking starts false.
TEST(BOBaseObject, TheBaseAnswersNothing) {
    TBOBaseObject base;
    EXPECT_EQ(base.GetClassIdentifier(), "");
    EXPECT_TRUE(base.GetSExpressions().empty());
    EXPECT_EQ(base.GetDynamicVisibilities(), nullptr);
    JSONDynamicVisibilities visibilities;
    base.SetDynamicVisibilities(&visibilities);
    base.SetDynamicVisibilities(nullptr);
    EXPECT_FALSE(base.IsChanged());
    base.ResetIsChanged();
    EXPECT_EQ(base.rtClass().name(), "TBOBaseObject");
}

// SetNotifying notifies on every call and passes true only when the new value differs. Texts
// compare case-sensitively, null and a value always differ (even 0.0 against the empty slot), and
// pointers compare by address. The last assignment of each kind is the one kept in the field.
TEST(BOBaseObject, EveryAssignmentNotifiesWhetherTheValueChanged) {
    TSampleEntity entity;
    TSampleEntity other;
    entity.SetName("Hall");
    entity.SetName("Hall");
    entity.SetName("hall");  // texts compare with regard to case
    entity.SetSize(2.5);
    entity.SetSize(2.5);
    entity.SetSize({});  // null over a value
    entity.SetSize({});
    entity.SetSize(0.0);  // a value over null, though equal to the empty slot's
    entity.SetParent(&other);
    entity.SetParent(&other);
    entity.SetParent(nullptr);
    EXPECT_EQ(entity.notifications, (std::vector<Notification>{{"Name", true},
                                                               {"Name", false},
                                                               {"Name", true},
                                                               {"F1", true},
                                                               {"F1", false},
                                                               {"F1", true},
                                                               {"F1", false},
                                                               {"F1", true},
                                                               {"_Parent", true},
                                                               {"_Parent", false},
                                                               {"_Parent", true}}));
    EXPECT_EQ(entity.FName, "hall");
    EXPECT_EQ(entity.FSize, rt::Nullable<double>(0.0));
    EXPECT_EQ(entity.FParent, nullptr);
}

// Attributes ride on the type layer's own lists: a class keeps its own and inherits its parent's,
// members keep theirs, and arguments come back unchanged.
class TAttributedBase : public TBOBaseObject {
    DRAL_RT_CLASS(TAttributedBase)
};
class TAttributed : public TAttributedBase {
    DRAL_RT_CLASS(TAttributed)
public:
    std::string FName;
    std::string Name() const { return FName; }
};

TEST(BOBaseObject, AttributesAreFoundThroughTheTypeLayer) {
    // This object is created before the builders run; both builders name TBOBaseObject or a class
    // derived from it as the parent.
    TBOBaseObject registersTheBase;
    rt::ClassBuilder<TAttributedBase, TBOBaseObject>("TAttributedBase", "USample")
        .attr<AnchorAttribute>()
        .attr<DisplayNameAttribute>("Base");
    // Each attr call attaches to the item added most recently: to the class itself until field or
    // property is called, and to that member afterwards.
    rt::ClassBuilder<TAttributed, TAttributedBase>("TAttributed", "USample")
        .attr<DisplayNameAttribute>("Sample")
        .attr<DisplayGroupOrderAttribute>("General~~##~~Costs")
        .field("FName", &TAttributed::FName)
        .attr<MobileNoSyncAttribute>()
        .property("Name", &TAttributed::Name)
        .attr<RuleRequiredFieldAttribute>("", rrtWarning, "Check")
        .attr<ValueListAttribute>("Fuel", true)
        .attr<DisplayGroupAttribute>("Costs", "coins");
    // The derived class has its own two class attributes plus the parent's two, which makes four.
    // A lookup finds its own DisplayName, "Sample", before the inherited "Base", while Anchor
    // comes only from the parent.
    const rt::ClassType& type = rt::classOf<TAttributed>();
    ASSERT_NE(type.findAttribute<DisplayNameAttribute>(), nullptr);
    EXPECT_EQ(type.findAttribute<DisplayNameAttribute>()->Name(), "Sample") << "own before inherited";
    EXPECT_NE(type.findAttribute<AnchorAttribute>(), nullptr);
    EXPECT_EQ(type.findAttribute<StandAlonePersistenceAttribute>(), nullptr);
    EXPECT_EQ(type.allAttributes().size(), 4u);
    EXPECT_EQ(type.findAttribute<DisplayGroupOrderAttribute>()->Order(), "General~~##~~Costs");

    // Field attributes stay on their field: FName has MobileNoSync and not SyncOIDOnly.
    EXPECT_TRUE(type.fieldByName("FName")->hasAttribute<MobileNoSyncAttribute>());
    EXPECT_FALSE(type.fieldByName("FName")->hasAttribute<SyncOIDOnlyAttribute>());
    // The property keeps its three attributes with their arguments unchanged: a warning result,
    // the function "Check", the value list "Fuel" that allows manual entries, and the group image
    // "coins".
    const rt::Property* name = type.propertyByName("Name");
    const auto* rule = name->attribute<RuleRequiredFieldAttribute>();
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->ResultType(), rrtWarning);
    EXPECT_EQ(rule->AnalysisFunctionName(), "Check");
    EXPECT_EQ(name->attribute<ValueListAttribute>()->TypeName(), "Fuel");
    EXPECT_TRUE(name->attribute<ValueListAttribute>()->AllowManualEntries());
    EXPECT_EQ(name->attribute<DisplayGroupAttribute>()->Image(), "coins");
    // The result-type enum has fixed values: error is 0 and information is 2.
    EXPECT_EQ(static_cast<int>(rrtError), 0);
    EXPECT_EQ(static_cast<int>(rrtInformation), 2);
}

}  // namespace
}  // namespace dral
