// Join columns derived by the naming rule and the tables of entity subclasses, on test entities.
// They live in this suite's process so that they never meet the golden schema of the model suite.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/entity_declare.h"
#include "model/entity_metadata.h"
#include "platform/rt/builder.h"

namespace dral {
namespace {

// Declared ahead because the owner holds lists of children before the child is defined.
class TTestChild;

class TTestOwner : public TBOBaseObject {
    DRAL_RT_CLASS(TTestOwner)
public:
    TGUID FID{};
    std::string FLabel;
    Lazy<std::vector<TTestChild*>> FChildren;
    Lazy<std::vector<TTestChild*>> FKept;
    Lazy<TTestOwner*> FLink;
};

class TTestSubOwner : public TTestOwner {
    DRAL_RT_CLASS(TTestSubOwner)
public:
    std::string FExtra;
};

class TTestChild : public TBOBaseObject {
    DRAL_RT_CLASS(TTestChild)
public:
    TGUID FID{};
    Lazy<TTestOwner*> FParent;
};

// A static local runs the registrations once per process, whichever test calls first. A throwaway
// TBOBaseObject is built and destroyed before any builder names TBOBaseObject as its base.
void RegisterTestEntities() {
    static const bool done = [] {
        { TBOBaseObject registersTheBase; }
        rt::ClassBuilder<TTestOwner, TBOBaseObject> owner("TTestOwner", "UJoinTest");
        owner.attr<EntityAttribute>("ZAV_TestOwner").field("FID", &TTestOwner::FID).field("FLabel", &TTestOwner::FLabel);
        // A derived join kind with an empty column name: the column comes from the naming rule,
        // while FKept and FLink below give theirs explicitly.
        ListField(owner, "FChildren", &TTestOwner::FChildren, JoinKind::Derived, "", Cascade::SaveMergeRemove);
        ListField(owner, "FKept", &TTestOwner::FKept, JoinKind::Explicit, "LIST_ZAV_TestOwner_Kept_ID",
                  Cascade::SaveMergeRemove);
        ReferenceField(owner, "FLink", &TTestOwner::FLink, JoinKind::Explicit, "ZAV_TestOwner_Link_ID",
                       Cascade::SaveMerge);
        rt::ClassBuilder<TTestSubOwner, TTestOwner> sub("TTestSubOwner", "UJoinTest");
        sub.attr<EntityAttribute>("ZAV_TestSubOwner", "ZAV_TestOwner_ID", true).field("FExtra", &TTestSubOwner::FExtra);
        rt::ClassBuilder<TTestChild, TBOBaseObject> child("TTestChild", "UJoinTest");
        child.attr<EntityAttribute>("ZAV_TestChild").field("FID", &TTestChild::FID);
        ReferenceField(child, "FParent", &TTestChild::FParent, JoinKind::Derived, "", Cascade::SaveMerge);
        return true;
    }();
    (void)done;
}

// A set, so the checks ignore column order and collapse repeated names.
std::set<std::string> ColumnNames(const rt::ClassType& type) {
    std::set<std::string> names;
    for (const Column& column : TableColumns(*MetadataOf(type))) names.insert(column.name);
    return names;
}

// A list's join columns live on the child's table. The derived one is "CHILDREN" from the member
// name, then the owner's table name with underscores at word breaks (ZAV_TEST_OWNER), then the
// owner's identity column. The child's own reference becomes "PARENT_" plus that identity column.
TEST(DerivedJoinColumnsTest, ReferencesAndListsDeriveTheirColumns) {
    RegisterTestEntities();
    EXPECT_EQ(ColumnNames(rt::classOf<TTestChild>()),
              (std::set<std::string>{"ZAV_TestChild_ID", "PARENT_ZAV_TestOwner_ID",
                                     "CHILDREN_ZAV_TEST_OWNER_ZAV_TestOwner_ID", "LIST_ZAV_TestOwner_Kept_ID"}));
    EXPECT_EQ(MetadataOf(rt::classOf<TTestOwner>())->member("FChildren")->joinColumn,
              "CHILDREN_ZAV_TEST_OWNER_ZAV_TestOwner_ID");
}

// The subclass table keeps the owner's identity column and the link column and adds only EXTRA.
// LABEL stays on the owner's table, yet the subclass metadata still holds the member FLabel. The
// table name follows the same word-break rule: ZAV_TestSubOwner gives ZAV_TEST_SUB_OWNER.
TEST(DerivedJoinColumnsTest, SubclassTableHasInheritedIdentityAndLinks) {
    RegisterTestEntities();
    EXPECT_EQ(ColumnNames(rt::classOf<TTestSubOwner>()),
              (std::set<std::string>{"ZAV_TestOwner_ID", "EXTRA", "ZAV_TestOwner_Link_ID"}));
    EXPECT_EQ(ColumnNames(rt::classOf<TTestOwner>()),
              (std::set<std::string>{"ZAV_TestOwner_ID", "LABEL", "ZAV_TestOwner_Link_ID"}));
    const EntityMetadata& sub = *MetadataOf(rt::classOf<TTestSubOwner>());
    EXPECT_EQ(sub.tableName(), "ZAV_TEST_SUB_OWNER");
    EXPECT_NE(sub.member("FLabel"), nullptr);
}

}  // namespace
}  // namespace dral
