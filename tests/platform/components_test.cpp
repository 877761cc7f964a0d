// The component layer: names and ownership, free notification, the registered classes and
// their published properties, and the control tree.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/components.h"
#include "platform/controls.h"
#include "platform/data_module.h"
#include "platform/standard_controls.h"
#include "platform/rt/method_type.h"
#include "platform/rt/type_of.h"

namespace dral {
namespace {

// Records every notification it receives.
class TWatcher : public TComponent {
public:
    // Each pair is the component the notification was about and the operation, in the order they
    // arrived.
    std::vector<std::pair<TComponent*, TOperation>> seen;

protected:
    // The base handler is still called after recording, so the component's own reaction to the
    // notification is unchanged.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        seen.emplace_back(AComponent, Operation);
        TComponent::Notification(AComponent, Operation);
    }
};

// Registering the control types before each test lets FindClass and the property lookups below
// resolve the class names.
class ComponentsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterControlTypes(); }
};

TEST_F(ComponentsTest, OwnerFreesWhatItOwnsAndFindsByName) {
    auto form = std::make_unique<TForm>();
    // CreateOwned returns a reference and the form keeps ownership, so the test never deletes
    // button itself.
    auto& button = TComponent::CreateOwned<TControl>(*form);
    button.SetName(u"Button1");
    auto& edit = TComponent::CreateOwned<TWinControl>(*form);
    edit.SetName(u"Edit1");
    EXPECT_EQ(form->ComponentCount(), 2);
    // FindComponent ignores case, so the upper-case lookup still finds "Button1".
    EXPECT_EQ(form->FindComponent(u"BUTTON1"), &button);
    EXPECT_EQ(form->FindComponent(u"Nope"), nullptr);
    EXPECT_EQ(button.Owner(), form.get());

    // RemoveComponent hands ownership back as a unique_ptr and clears the owner. edit is freed
    // when taken goes out of scope at the end of the test.
    std::unique_ptr<TComponent> taken = form->RemoveComponent(edit);
    ASSERT_EQ(taken.get(), &edit);
    EXPECT_EQ(edit.Owner(), nullptr);
    EXPECT_EQ(form->ComponentCount(), 1);
    form.reset();  // frees Button1; ASan reports a leak or double free otherwise
}

// A name must start with a letter or underscore and contain no blanks. It must also be unique
// among one owner's components, ignoring case.
TEST_F(ComponentsTest, NamesMustBeIdentifiersAndUniqueUnderOneOwner) {
    TForm form;
    auto& first = TComponent::CreateOwned<TControl>(form);
    first.SetName(u"Button1");
    auto& second = TComponent::CreateOwned<TControl>(form);
    // Each rejected SetName leaves the previous (here empty) name in place, as the check on Name()
    // shows.
    EXPECT_THROW(second.SetName(u"button1"), EComponentError);
    EXPECT_THROW(second.SetName(u"1abc"), EComponentError);
    EXPECT_THROW(second.SetName(u"a b"), EComponentError);
    EXPECT_TRUE(second.Name().IsEmpty());
    second.SetName(u"_Button2");
    first.SetName(u"BUTTON1");  // its own name in another case is no clash

    // An unowned component whose name differs from an existing sibling's only in case is refused
    // when it is inserted.
    auto named = std::make_unique<TControl>();
    named->SetName(u"_button2");
    EXPECT_THROW(form.InsertComponent(std::move(named)), EComponentError);
}

TEST_F(ComponentsTest, FreeNotificationReachesTheOtherSideOnce) {
    auto watcher = std::make_unique<TWatcher>();
    auto watched = std::make_unique<TComponent>();
    TComponent* address = watched.get();
    watched->FreeNotification(*watcher);
    // Registering the same watcher twice still yields a single notification.
    watched->FreeNotification(*watcher);
    watched.reset();
    ASSERT_EQ(watcher->seen.size(), 1u);
    // The address was captured beforehand because watched's pointer is null after reset.
    EXPECT_EQ(watcher->seen[0].first, address);
    EXPECT_EQ(watcher->seen[0].second, TOperation::opRemove);

    // The watcher going first leaves the watched one nothing to call.
    auto other = std::make_unique<TComponent>();
    other->FreeNotification(*watcher);
    // Freeing the watcher first must remove the link on both sides; otherwise freeing other would
    // call into freed memory.
    watcher.reset();
    other.reset();
}

TEST_F(ComponentsTest, OwnerHearsInsertAndRemoveAndDestroyingMarksChildren) {
    TWatcher owner;
    auto& child = TComponent::CreateOwned<TComponent>(owner);
    auto& grandchild = TComponent::CreateOwned<TComponent>(child);
    // Only the direct child's insertion reaches owner. The grandchild's insertion is sent to
    // child, its own owner.
    ASSERT_EQ(owner.seen.size(), 1u);
    EXPECT_EQ(owner.seen[0].second, TOperation::opInsert);
    // Destroying() marks the whole owned tree, reaching the grandchild through child.
    owner.Destroying();
    EXPECT_TRUE(child.IsDestroying());
    EXPECT_TRUE(grandchild.IsDestroying());
}

TEST_F(ComponentsTest, ActiveControlClearsWhenTheControlGoes) {
    TForm form;
    auto& edit = TComponent::CreateOwned<TWinControl>(form);
    form.SetActiveControl(&edit);
    // Removing the active control and then freeing it resets ActiveControl to null rather than
    // leaving a dangling pointer.
    form.RemoveComponent(edit).reset();
    EXPECT_EQ(form.ActiveControl(), nullptr);
}

// Parent, the visual container, is separate from owner: the form owns button, yet panel lists it
// among its controls.
TEST_F(ComponentsTest, ControlsJoinAndLeaveTheirParent) {
    TForm form;
    auto& panel = TComponent::CreateOwned<TWinControl>(form);
    auto& button = TComponent::CreateOwned<TControl>(form);
    panel.SetParent(&form);
    button.SetParent(&panel);
    EXPECT_EQ(panel.ControlCount(), 1);
    EXPECT_THROW(panel.SetParent(&panel), EComponentError);
    // Freeing the button through its owner also takes it out of its parent's control list.
    form.RemoveComponent(button).reset();
    EXPECT_EQ(panel.ControlCount(), 0);
}

TEST_F(ComponentsTest, SevenClassesAreRegisteredByNameWithTheirAncestry) {
    const char* chain[] = {"TForm", "TCustomForm", "TScrollingWinControl", "TWinControl",
                           "TControl", "TComponent", "TPersistent"};
    // The lookup ignores case. parent() then climbs seven classes, ending at TPersistent.
    const rt::ClassType* cls = FindClass("tform");
    ASSERT_NE(cls, nullptr);
    for (const char* name : chain) {
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_EQ(cls->name(), name);
        cls = cls->parent();
    }
    // TPersistent is in the chain but not registered, so looking it up fails and registering it
    // throws.
    EXPECT_EQ(FindClass("TPersistent"), nullptr) << "not creatable from form text";
    EXPECT_THROW(RegisterClass(rt::classOf<TPersistent>()), EComponentError);
    // CreateComponent builds an instance from the class record, and the result has the most
    // derived type, not just TComponent.
    std::unique_ptr<TComponent> made = CreateComponent(*FindClass("TForm"));
    EXPECT_NE(dynamic_cast<TForm*>(made.get()), nullptr);
}

struct KindRow {
    const char* className;
    const char* property;
    rt::Kind kind;
};

void PrintTo(const KindRow& row, std::ostream* out) { *out << row.className << "." << row.property; }

// FindClass's result is dereferenced without a null check, so every class named in the rows,
// including TMemo, TEdit and TDataModule, must be registered here.
class PublishedKindTest : public ::testing::TestWithParam<KindRow> {
protected:
    void SetUp() override {
        RegisterStandardControlTypes();
        RegisterDataModuleTypes();
    }
};

// Each listed property must be published and have the given kind: events are methods, Anchors is a
// set, and Color is an integer.
TEST_P(PublishedKindTest, PropertyHasItsTypeKind) {
    const KindRow& row = GetParam();
    const rt::Property* property = FindClass(row.className)->propertyByName(row.property);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->visibility(), rt::Visibility::Published);
    EXPECT_EQ(property->type()->kind(), row.kind);
}

INSTANTIATE_TEST_SUITE_P(Forms, PublishedKindTest,
                         ::testing::Values(KindRow{"TComponent", "Name", rt::Kind::UString},
                                           KindRow{"TControl", "Left", rt::Kind::Integer},
                                           KindRow{"TControl", "Visible", rt::Kind::Enumeration},
                                           KindRow{"TControl", "Anchors", rt::Kind::Set},
                                           KindRow{"TControl", "OnClick", rt::Kind::Method},
                                           KindRow{"TForm", "Position", rt::Kind::Enumeration},
                                           KindRow{"TForm", "ActiveControl", rt::Kind::Class},
                                           KindRow{"TForm", "OnCreate", rt::Kind::Method},
                                           KindRow{"TControl", "Color", rt::Kind::Integer},
                                           KindRow{"TControl", "Font", rt::Kind::Class},
                                           KindRow{"TForm", "PixelsPerInch", rt::Kind::Integer},
                                           KindRow{"TForm", "TextHeight", rt::Kind::Integer},
                                           KindRow{"TForm", "OldCreateOrder", rt::Kind::Enumeration},
                                           KindRow{"TDataModule", "OldCreateOrder", rt::Kind::Enumeration},
                                           KindRow{"TMemo", "Lines", rt::Kind::Class},
                                           KindRow{"TEdit", "OnChange", rt::Kind::Method}));

// Handler target that counts calls and remembers the last Sender.
struct Counter {
    int clicks = 0;
    rt::Object* sender = nullptr;
    void Clicked(rt::Object* Sender) {
        ++clicks;
        sender = Sender;
    }
};

TEST_F(ComponentsTest, EventPropertyHoldsAHandlerSlotThroughItsMethodType) {
    TControl button;
    Counter counter;
    const rt::Property& onClick = *rt::classOf<TControl>().propertyByName("OnClick");
    const auto& type = static_cast<const rt::MethodType&>(*onClick.type());
    EXPECT_EQ(type.name(), "TNotifyEvent");
    ASSERT_EQ(type.params().size(), 1u);
    EXPECT_EQ(type.params()[0].name, "Sender");

    // Written untyped, as an event broker does, and fired by the control.
    const TNotifyEvent handler = MakeCallback<&Counter::Clicked>(&counter);
    // The slot gets storage shaped by the method type. read turns the typed handler into an
    // rt::TMethod and write stores it in the slot, so the property only ever sees untyped data.
    rt::Value slot(type);
    type.write(slot.data(), type.read(&handler));
    // instanceOf adapts button to the object form the property accessor takes.
    onClick.set(onClick.instanceOf(button), slot);
    // Click fires the stored handler with the control itself as Sender.
    button.Click();
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(counter.sender, &button);

    rt::Value read;
    onClick.get(onClick.instanceOf(button), read);
    // Reading the property back gives a TMethod whose Data is the counter the callback was bound
    // to.
    const rt::TMethod method = type.read(read.data());
    EXPECT_TRUE(rt::AssignedMethod(method));
    EXPECT_EQ(method.Data, &counter);
    EXPECT_FALSE(rt::AssignedMethod(rt::NilMethod));
}

// A new font has size 8. Size and Height follow a ratio of 4 pixels to 3 points, with Height
// negative: 12 points give -16, and -15 gives 11.25 points, shown as 11.
TEST_F(ComponentsTest, FontSizeFollowsHeightAndAssignmentCopies) {
    TFont font;
    EXPECT_EQ(font.Size(), 8);
    font.SetSize(12);
    EXPECT_EQ(font.Height, -16);
    font.Height = -15;
    EXPECT_EQ(font.Size(), 11) << "11.25 points round to 11";
    font.Style.include(TFontStyle::fsItalic);

    TControl label;
    // SetFont copies the font's height and style into the control's own font. Passing null leaves
    // those values unchanged.
    label.SetFont(&font);
    EXPECT_EQ(label.Font()->Height, -15);
    EXPECT_TRUE(label.Font()->Style.contains(TFontStyle::fsItalic));
    label.SetFont(nullptr);
    EXPECT_EQ(label.Font()->Height, -15);
    // TColor has its own registered type name rather than appearing as a bare integer.
    EXPECT_EQ(rt::typeOf<TColor>().name(), "TColor");
}

// A TForm starts invisible, while a plain TControl starts visible.
TEST_F(ComponentsTest, FormsStartHidden) {
    TForm form;
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(TControl().Visible());
}

}  // namespace
}  // namespace dral
