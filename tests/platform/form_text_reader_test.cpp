// The form-text reader: properties of every kind, sets, collections, nested objects, references
// resolved after the read, event assignments through the hook, and clear errors for bad text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/collection.h"
#include "platform/controls.h"
#include "platform/form_text_reader.h"
#include "platform/rt/builder.h"
#include "platform/rt/type_of.h"

namespace dral {
namespace {

enum class TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline };

class TColumn : public TCollectionItem {
    DRAL_RT_CLASS(TColumn)

public:
    UString Title;
    int Width = 0;
};

// A control with a collection, a float, an Int64, a one-byte string and a class-valued property.
class TGrid : public TWinControl {
    DRAL_RT_CLASS(TGrid)

public:
    TGrid() : Columns(rt::classOf<TColumn>()) {}
    TCollection Columns;
    double Ratio = 0;
    std::int64_t Big = 0;
    std::string Code;
    rt::Set<TFontStyle> Style;
    TCollection* GetColumns() { return &Columns; }
};

void RegisterTestClasses() {
    static const bool done = [] {
        RegisterControlTypes();
        rt::registerEnum<TFontStyle>("TFontStyle", "Test", {"fsBold", "fsItalic", "fsUnderline"});
        rt::ClassBuilder<TColumn, TCollectionItem>("TColumn", "Test")
            .visibility(rt::Visibility::Published)
            .property("Title", &TColumn::Title)
            .property("Width", &TColumn::Width);
        rt::ClassBuilder<TGrid, TWinControl>("TGrid", "Test")
            .visibility(rt::Visibility::Published)
            .property("Columns", &TGrid::GetColumns, nullptr)
            .property("Ratio", &TGrid::Ratio)
            .property("Big", &TGrid::Big)
            .property("Code", &TGrid::Code)
            .property("Style", &TGrid::Style);
        RegisterClass(rt::classOf<TGrid>());
        return true;
    }();
    (void)done;
}

class FormTextReaderTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestClasses(); }

    // Collects "Component.Event=Handler" lines, as a form loader saves them.
    static bool Collect(void* lines, TComponent& AInstance, const rt::Property& AProperty, const UString& AName) {
        static_cast<std::vector<std::string>*>(lines)->push_back(AInstance.Name().ToUtf8() + "." + AProperty.name() +
                                                                 "=" + AName.ToUtf8());
        return true;
    }
    TFindMethodEvent Collector() { return {&Collect, &events}; }

    std::vector<std::string> events;
};

TEST_F(FormTextReaderTest, ReadsAFormWithNestedControlsAndEveryValueKind) {
    const char* text =
        "object Form1: TForm1\n"
        "  Left = 10\n"
        "  Top = -$1F\n"
        "  Caption = 'It''s '#$263A' '#65 +\n"
        "    'bc'\n"
        "  Position = poScreenCenter\n"
        "  KeyPreview = True\n"
        "  ActiveControl = Grid1\n"
        "  object Panel1: TWinControl\n"
        "    Anchors = [akLeft, akBottom]\n"
        "    object Grid1: TGrid\n"
        "      Ratio = 1.5E2\n"
        "      Big = 9000000000\n"
        "      Code = 'AB'\n"
        "      Style = []\n"
        "      Columns = <\n"
        "        item\n"
        "          Title = 'One'\n"
        "          Width = 40\n"
        "        end\n"
        "        item\n"
        "          Title = 'Two'\n"
        "        end>\n"
        "    end\n"
        "  end\n"
        "  object Button1: TControl\n"
        "    OnClick = Button1Click\n"
        "  end\n"
        "  OnCreate = FormCreate\n"
        "end\n";
    TForm form;
    ReadComponentText(text, form, Collector());
    EXPECT_EQ(form.Name(), u"Form1");
    EXPECT_EQ(form.Left, 10);
    EXPECT_EQ(form.Top, -31);
    EXPECT_EQ(form.Caption, u"It's \u263A Abc");
    EXPECT_EQ(form.Position, TPosition::poScreenCenter);
    EXPECT_TRUE(form.KeyPreview);
    EXPECT_FALSE(form.Visible());

    auto* panel = dynamic_cast<TWinControl*>(form.FindComponent(u"Panel1"));
    auto* grid = dynamic_cast<TGrid*>(form.FindComponent(u"Grid1"));
    ASSERT_TRUE(panel && grid);
    EXPECT_EQ(grid->Owner(), &form);
    EXPECT_EQ(grid->Parent(), panel);
    EXPECT_EQ(panel->Parent(), &form);
    EXPECT_EQ(form.ActiveControl(), grid) << "a reference to a component read later";
    EXPECT_TRUE(panel->Anchors.contains(TAnchorKind::akBottom));
    EXPECT_FALSE(panel->Anchors.contains(TAnchorKind::akTop));
    EXPECT_DOUBLE_EQ(grid->Ratio, 150);
    EXPECT_EQ(grid->Big, 9000000000);
    EXPECT_EQ(grid->Code, "AB");
    ASSERT_EQ(grid->Columns.Count(), 2);
    EXPECT_EQ(static_cast<TColumn*>(grid->Columns.Items(0))->Title, u"One");
    EXPECT_EQ(static_cast<TColumn*>(grid->Columns.Items(0))->Width, 40);
    EXPECT_EQ(static_cast<TColumn*>(grid->Columns.Items(1))->Title, u"Two");
    EXPECT_EQ(events, (std::vector<std::string>{"Button1.OnClick=Button1Click", "Form1.OnCreate=FormCreate"}));
    EXPECT_FALSE(form.ComponentState().contains(TComponentStateFlag::csLoading));
    EXPECT_FALSE(grid->ComponentState().contains(TComponentStateFlag::csLoading));
}

// A form whose ReadState reports back, as script forms do.
class TReportingForm : public TForm {
public:
    int readStates = 0;
    int leftSeen = -1;
    void ReadState(TReader& Reader) override {
        TForm::ReadState(Reader);
        ++readStates;
        leftSeen = Left;
    }
};

TEST_F(FormTextReaderTest, RootReadStateRunsAroundTheWholeRead) {
    TReportingForm form;
    ReadComponentText("object F: TF Left = 7 end", form);
    EXPECT_EQ(form.readStates, 1);
    EXPECT_EQ(form.leftSeen, 7);
}

struct BadRow {
    const char* name;
    const char* text;
    const char* message;
};

void PrintTo(const BadRow& row, std::ostream* out) { *out << row.name; }

class BadFormTextTest : public ::testing::TestWithParam<BadRow> {
protected:
    void SetUp() override { RegisterTestClasses(); }
};

TEST_P(BadFormTextTest, FailsWithLineAndCause) {
    TForm form;
    try {
        ReadComponentText(GetParam().text, form);
        FAIL() << "no error";
    } catch (const EReadError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
    EXPECT_FALSE(form.ComponentState().contains(TComponentStateFlag::csLoading));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BadFormTextTest,
    ::testing::Values(
        BadRow{"Empty", "", "Line 1: \"object\" expected but the end of the text found"},
        BadRow{"NoEnd", "object F: TForm\n  Left = 1\n", "Line 3: \"end\" expected but the end of the text found"},
        BadRow{"UnknownProperty", "object F: TForm\n  Colour = 1\nend",
               "Line 2: Error reading F.Colour: Property Colour does not exist"},
        BadRow{"WrongKind", "object F: TForm\n  Left = 'x'\nend",
               "Line 2: Error reading F.Left: Integer expected but a string found"},
        BadRow{"OutOfRange", "object F: TForm\n  Left = 99999999999\nend",
               "Line 2: Error reading F.Left: Value 99999999999 is out of range"},
        BadRow{"BadEnum", "object F: TForm\n  Position = poNowhere\nend",
               "Line 2: Error reading F.Position: Invalid value \"poNowhere\""},
        BadRow{"BadSetElement", "object F: TForm\n  Anchors = [akLeft, akUp]\nend",
               "Line 2: Error reading F.Anchors: Invalid set element \"akUp\""},
        BadRow{"UnknownClass", "object F: TForm\n  object B: TButtonX\n  end\nend", "Line 2: Class TButtonX not found"},
        BadRow{"DuplicateName", "object F: TForm\n  object B: TControl\n  end\n  object b: TControl\n  end\nend",
               "Line 4: A component named b already exists"},
        BadRow{"MissingReference", "object F: TForm\n  ActiveControl = Nobody\nend",
               "Line 2: Error reading F.ActiveControl: Component \"Nobody\" not found"},
        BadRow{"ReferenceOfWrongClass", "object F: TForm\n  ActiveControl = B\n  object B: TControl\n  end\nend",
               "Line 2: Error reading F.ActiveControl: Component \"B\" is not a TWinControl"},
        BadRow{"EventWithoutHook", "object F: TForm\n  OnClick = FClick\nend",
               "Line 2: Error reading F.OnClick: Event handler \"FClick\" not found"},
        BadRow{"UnterminatedString", "object F: TForm\n  Caption = 'abc\nend", "Line 2: Unterminated string"},
        BadRow{"BigCharCode", "object F: TForm\n  Caption = #70000\nend", "Line 2: Character code out of range"},
        BadRow{"BinaryValue", "object F: TForm\n  Caption = {00FF}\nend",
               "Line 2: Error reading F.Caption: Binary values are not supported"},
        BadRow{"ItemOutsideCollection", "object F: TForm\n  Left = <\n  >\nend",
               "Line 2: Error reading F.Left: Integer expected but \"<\" found"},
        BadRow{"TrailingText", "object F: TForm\nend\nend", "Line 3: End of text expected but \"end\" found"}));

TEST_F(FormTextReaderTest, DeepNestingIsRefusedNotOverflowed) {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "object TWinControl\n";
    TForm form;
    try {
        ReadComponentText(text, form);
        FAIL() << "no error";
    } catch (const EReadError& error) {
        EXPECT_EQ(std::string(error.what()), "Line 65: Objects nested too deeply");
    }
}

}  // namespace
}  // namespace dral
