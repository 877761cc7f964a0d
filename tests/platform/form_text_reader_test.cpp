// The form-text reader: properties of every kind, sets, collections, nested objects, references
// resolved after the read, event assignments through the hook, and clear errors for bad text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/collection.h"
#include "platform/controls.h"
#include "platform/data_module.h"
#include "platform/standard_controls.h"
#include "platform/form_text_reader.h"
#include "platform/rt/builder.h"
#include "platform/rt/type_of.h"

namespace dral {
namespace {

// An enum whose value names are given as text when it is registered; the order of those names
// matches the enumerators.
enum class TGridStyle : std::uint8_t { gsLines, gsStripes, gsHeader };

// The item type for TGrid's collection. Its two published properties are what each "item" block in
// the text sets.
class TColumn : public TCollectionItem {
    DRAL_RT_CLASS(TColumn)

public:
    UString Title;
    int Width = 0;
};

// A control with a collection, a float, an Int64, a one-byte string, a set, a list of integers
// and a byte list.
class TGrid : public TWinControl {
    DRAL_RT_CLASS(TGrid)

public:
    // The collection is created with TColumn as its item class. That is why every "item" read into
    // Columns is a TColumn, which the checks rely on when they use static_cast.
    TGrid() : Columns(rt::classOf<TColumn>()) {}
    TCollection Columns;
    double Ratio = 0;
    std::int64_t Big = 0;
    std::string Code;
    rt::Set<TGridStyle> Style;
    std::vector<int> Widths;
    std::vector<std::uint8_t> Data;
    // Columns is registered with this getter and no setter. The reader therefore fills the
    // existing collection in place; it cannot assign a new one.
    TCollection* GetColumns() { return &Columns; }
};

void RegisterTestClasses() {
    // A function-local static runs this lambda only once per process. Both fixtures call it in
    // SetUp for every test, so registering twice is avoided.
    static const bool done = [] {
        // The standard control types are registered before the test classes that build on them.
        RegisterControlTypes();
        rt::registerEnum<TGridStyle>("TGridStyle", "Test", {"gsLines", "gsStripes", "gsHeader"});
        rt::ClassBuilder<TColumn, TCollectionItem>("TColumn", "Test")
            .visibility(rt::Visibility::Published)
            .property("Title", &TColumn::Title)
            .property("Width", &TColumn::Width);
        // Each property is bound to a member of a different kind. One text can therefore exercise
        // float, Int64, one-byte string, set, integer-list and byte-list reading.
        rt::ClassBuilder<TGrid, TWinControl>("TGrid", "Test")
            .visibility(rt::Visibility::Published)
            .property("Columns", &TGrid::GetColumns, nullptr)
            .property("Ratio", &TGrid::Ratio)
            .property("Big", &TGrid::Big)
            .property("Code", &TGrid::Code)
            .property("Style", &TGrid::Style)
            .property("Widths", &TGrid::Widths)
            .property("Data", &TGrid::Data);
        // This makes TGrid resolvable from its class name in the text, as in "object Grid1:
        // TGrid".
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
    // Pairs the hook with this fixture's vector. The vector is a member, so it outlives every read
    // in the test.
    TFindMethodEvent Collector() { return {&Collect, &events}; }

    std::vector<std::string> events;
};

TEST_F(FormTextReaderTest, ReadsAFormWithNestedControlsAndEveryValueKind) {
    // "-$1F" is hex for -31. In Caption, the doubled quote is one apostrophe, #$263A and #65 are
    // character codes (U+263A and 'A'), and the '+' at a line end joins 'bc' from the next line.
    // ActiveControl names Grid1 before Grid1 is read, so the reference can only be resolved once
    // the read has finished.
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
    // Reading properties does not show the form, so Visible stays false.
    EXPECT_FALSE(form.Visible());

    auto* panel = dynamic_cast<TWinControl*>(form.FindComponent(u"Panel1"));
    auto* grid = dynamic_cast<TGrid*>(form.FindComponent(u"Grid1"));
    ASSERT_TRUE(panel && grid);
    // Every nested component is owned by the root form, however deep it sits.
    EXPECT_EQ(grid->Owner(), &form);
    // Parent, unlike Owner, follows the nesting in the text: the grid's parent is the panel it is
    // written inside.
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
    // Events are reported in text order. Button1's OnClick comes first, and the form's OnCreate,
    // written after its children, comes last.
    EXPECT_EQ(events, (std::vector<std::string>{"Button1.OnClick=Button1Click", "Form1.OnCreate=FormCreate"}));
    // Neither the root nor its children are left marked as loading once the read finishes.
    EXPECT_FALSE(form.ComponentState().contains(TComponentStateFlag::csLoading));
    EXPECT_FALSE(grid->ComponentState().contains(TComponentStateFlag::csLoading));
}

TEST_F(FormTextReaderTest, ReadsADesignersFormWithFontsColorsAndStandardControls) {
    const char* text =
        "object Form1: TForm1\n"
        "  Color = clBtnFace\n"
        "  Font.Charset = DEFAULT_CHARSET\n"
        "  Font.Color = clWindowText\n"
        "  Font.Height = -13\n"
        "  Font.Name = 'Segoe UI'\n"
        "  Font.Style = [fsBold, fsStrikeOut]\n"
        "  OldCreateOrder = True\n"
        "  PixelsPerInch = 120\n"
        "  TextHeight = 17\n"
        "  object Panel1: TPanel\n"
        "    BevelOuter = bvNone\n"
        "    Color = $FF000018\n"
        "    ParentBackground = False\n"
        "    object Label1: TLabel\n"
        "      Caption = 'Name'\n"
        "      Font.Charset = RUSSIAN_CHARSET\n"
        "      Font.Color = $000080FF\n"
        "      ParentFont = False\n"
        "    end\n"
        "    object Edit1: TEdit\n"
        "      Text = 'abc'\n"
        "      MaxLength = 20\n"
        "    end\n"
        "  end\n"
        "  object Button1: TButton\n"
        "    Caption = 'OK'\n"
        "    Default = True\n"
        "    ModalResult = 1\n"
        "  end\n"
        "  object CheckBox1: TCheckBox\n"
        "    Checked = True\n"
        "  end\n"
        "  object Memo1: TMemo\n"
        "    Lines.Strings = (\n"
        "      'first'\n"
        "      'sec' + \n"
        "      'ond'\n"
        "      '')\n"
        "    ScrollBars = ssVertical\n"
        "  end\n"
        "end\n";
    TForm form;
    ReadComponentText(text, form);
    EXPECT_EQ(form.Color, clBtnFace);
    EXPECT_EQ(form.Font()->Charset, DEFAULT_CHARSET);
    EXPECT_EQ(form.Font()->Color, clWindowText);
    EXPECT_EQ(form.Font()->Height, -13);
    // Size is worked out from the -13 Height that was read; it is not read itself.
    EXPECT_EQ(form.Font()->Size(), 10);
    EXPECT_EQ(form.Font()->Name, u"Segoe UI");
    EXPECT_TRUE(form.Font()->Style.contains(TFontStyle::fsStrikeOut));
    EXPECT_FALSE(form.Font()->Style.contains(TFontStyle::fsItalic));
    EXPECT_TRUE(form.OldCreateOrder);
    EXPECT_EQ(form.PixelsPerInch, 120);
    EXPECT_EQ(form.TextHeight, 17);

    auto* panel = dynamic_cast<TPanel*>(form.FindComponent(u"Panel1"));
    auto* label = dynamic_cast<TLabel*>(form.FindComponent(u"Label1"));
    auto* edit = dynamic_cast<TEdit*>(form.FindComponent(u"Edit1"));
    auto* button = dynamic_cast<TButton*>(form.FindComponent(u"Button1"));
    auto* check = dynamic_cast<TCheckBox*>(form.FindComponent(u"CheckBox1"));
    auto* memo = dynamic_cast<TMemo*>(form.FindComponent(u"Memo1"));
    ASSERT_TRUE(panel && label && edit && button && check && memo);
    EXPECT_EQ(panel->BevelOuter, TBevelCut::bvNone);
    // The 32-bit hex text $FF000018 does not fit a positive int32. It is read with the same bits,
    // which makes it negative.
    EXPECT_EQ(static_cast<std::int32_t>(panel->Color), static_cast<std::int32_t>(0xFF000018))
        << "hex text of a system colour is the negative number of the same bits";
    EXPECT_TRUE(IsSystemColor(panel->Color));
    EXPECT_EQ(label->Parent(), panel);
    // The charset name is read as its number, which is 204 here.
    EXPECT_EQ(static_cast<int>(label->Font()->Charset), 204);
    EXPECT_EQ(static_cast<std::int32_t>(label->Font()->Color), 0x80FF);
    EXPECT_FALSE(label->ParentFont);
    EXPECT_EQ(edit->Text, u"abc");
    EXPECT_EQ(edit->MaxLength, 20);
    EXPECT_TRUE(button->Default);
    EXPECT_TRUE(check->Checked);
    // 'sec' + 'ond' joins into one item, and the final '' is kept as an empty line. Text then ends
    // every line, the last included, with CR LF.
    EXPECT_EQ(memo->Lines()->Strings, (std::vector<UString>{u"first", u"second", u""}));
    EXPECT_EQ(memo->Lines()->Text(), u"first\r\nsecond\r\n\r\n");
    EXPECT_EQ(memo->ScrollBars, TScrollStyle::ssVertical);

    // Clicking copies the button's ModalResult of 1, read from the text, into its form.
    button->Click();
    EXPECT_EQ(form.ModalResult, 1) << "a button's ModalResult ends its form's modal showing";
}

// Widths is given twice. The result (3 4) shows that the second list replaces the first rather
// than adding to it. The Data hex digits run across a line break and may be in either case, as
// "7f" shows. The empty () and {} leave both lists empty.
TEST_F(FormTextReaderTest, ListAndBinaryValuesReplaceAListPropertysItems) {
    TForm form;
    ReadComponentText(
        "object F: TForm\n"
        "  object G: TGrid\n"
        "    Widths = (1 -2 $10)\n"
        "    Widths = (3 4)\n"
        "    Data = {\n"
        "      00FF7f\n"
        "      80}\n"
        "  end\n"
        "  object H: TGrid\n"
        "    Widths = ()\n"
        "    Data = {}\n"
        "  end\n"
        "end",
        form);
    auto* grid = dynamic_cast<TGrid*>(form.FindComponent(u"G"));
    auto* empty = dynamic_cast<TGrid*>(form.FindComponent(u"H"));
    ASSERT_TRUE(grid && empty);
    EXPECT_EQ(grid->Widths, (std::vector<int>{3, 4}));
    EXPECT_EQ(grid->Data, (std::vector<std::uint8_t>{0x00, 0xFF, 0x7F, 0x80}));
    EXPECT_TRUE(empty->Widths.empty());
    EXPECT_TRUE(empty->Data.empty());
}

TEST_F(FormTextReaderTest, ReadsADataModuleWithItsComponents) {
    TDataModule module;
    ReadComponentText(
        "object DataModule1: TDataModule1\n"
        "  OldCreateOrder = False\n"
        "  OnCreate = DataModuleCreate\n"
        "  Height = 300\n"
        "  Width = 400\n"
        "  object Helper: TComponent\n"
        "    Tag = 5\n"
        "  end\n"
        "end\n",
        module, Collector());
    EXPECT_EQ(module.Name(), u"DataModule1");
    EXPECT_EQ(module.Height, 300);
    EXPECT_EQ(module.Width, 400);
    ASSERT_NE(module.FindComponent(u"Helper"), nullptr);
    EXPECT_EQ(module.FindComponent(u"Helper")->Tag(), 5);
    EXPECT_EQ(events, (std::vector<std::string>{"DataModule1.OnCreate=DataModuleCreate"}));
    // Reading a data module also leaves TDataModule findable by its class name.
    EXPECT_NE(FindClass("TDataModule"), nullptr);
}

// A form whose ReadState reports back, as script forms do.
class TReportingForm : public TForm {
public:
    // The number of times ReadState ran.
    int readStates = 0;
    int leftSeen = -1;
    // This records Left after the base ReadState has run. Left being 7 then shows that properties
    // are read inside the root's ReadState, not after it.
    void ReadState(TReader& Reader) override {
        TForm::ReadState(Reader);
        ++readStates;
        leftSeen = Left;
    }
};

TEST_F(FormTextReaderTest, RootReadStateRunsAroundTheWholeRead) {
    TReportingForm form;
    // Blanks alone separate the tokens here, so line breaks are not needed.
    ReadComponentText("object F: TF Left = 7 end", form);
    EXPECT_EQ(form.readStates, 1);
    EXPECT_EQ(form.leftSeen, 7);
}

struct BadRow {
    const char* name;
    const char* text;
    const char* message;
};

// Prints only the row name, which keeps gtest's parameter output short.
void PrintTo(const BadRow& row, std::ostream* out) { *out << row.name; }

class BadFormTextTest : public ::testing::TestWithParam<BadRow> {
protected:
    void SetUp() override { RegisterTestClasses(); }
};

// Every bad text must raise an EReadError whose message gives the line and the cause.
TEST_P(BadFormTextTest, FailsWithLineAndCause) {
    TForm form;
    try {
        ReadComponentText(GetParam().text, form);
        FAIL() << "no error";
    } catch (const EReadError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
    // The loading mark is cleared even when the read fails partway through.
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
        BadRow{"BinaryForAString", "object F: TForm\n  Caption = {00FF}\nend",
               "Line 2: Error reading F.Caption: Property does not take a binary value"},
        BadRow{"ListForAString", "object F: TForm\n  Caption = ('a' 'b')\nend",
               "Line 2: Error reading F.Caption: Property does not take a list of values"},
        BadRow{"OddBinaryDigits", "object F: TForm\n  object G: TGrid\n    Data = {0A1\n}\n  end\nend",
               "Line 3: Invalid binary value"},
        BadRow{"BinaryNotHex", "object F: TForm\n  object G: TGrid\n    Data = {0A 1G}\n  end\nend",
               "Line 3: Invalid binary value"},
        BadRow{"UnterminatedBinary", "object F: TForm\n  object G: TGrid\n    Data = {0A\n",
               "Line 4: \"}\" expected but the end of the text found"},
        BadRow{"UnterminatedList", "object F: TForm\n  object G: TGrid\n    Widths = (1 2\n",
               "Line 3: Error reading G.Widths: Integer expected but the end of the text found"},
        BadRow{"WrongListItem", "object F: TForm\n  object G: TGrid\n    Widths = (1 'two')\n  end\nend",
               "Line 3: Error reading G.Widths: Integer expected but a string found"},
        BadRow{"UnknownColorName", "object F: TForm\n  Color = clNowhere\nend",
               "Line 2: Error reading F.Color: Integer expected but \"clNowhere\" found"},
        BadRow{"ColorOutOfRange", "object F: TForm\n  Font.Color = $1FFFFFFFF\nend",
               "Line 2: Error reading F.Font.Color: Value $1FFFFFFFF is out of range"},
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
