// Forms of the component layer in real offscreen windows: each control gets its widget with
// its state, clicks and typing reach the controls' event slots and state, state changed by a
// handler is shown, ShowModal ends by a button, the close box or Escape, and the form's
// shortcut keys come first.
#include "ui/forms/qt_form_screen.h"

#include <functional>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "platform/form_text_reader.h"
#include "platform/standard_controls.h"
#include "ui/forms/control_widgets.h"
#include "ui/qt_text.h"

namespace dral {
namespace {

// Before each test, the Qt form screen is installed through SetFormScreen and the form text is
// read into a TKeyForm. Each test then checks the Qt window and widgets that the screen builds for
// that form. The text nests a label and an edit inside a panel. It gives the OK and Cancel buttons
// ModalResult values and Default and Cancel flags, which the modal test relies on. Control finds a
// component by name and type, and Widget goes from that component through the form's window to the
// matching Qt widget.
constexpr const char* kFormText =
    "object Form1: TForm1\n"
    "  Caption = 'Order'\n"
    "  ClientWidth = 300\n"
    "  ClientHeight = 200\n"
    "  Font.Height = -13\n"
    "  Font.Name = 'Sans'\n"
    "  object Panel1: TPanel\n"
    "    Left = 5\n"
    "    Top = 5\n"
    "    Width = 200\n"
    "    Height = 100\n"
    "    Caption = 'Details'\n"
    "    object Label1: TLabel\n"
    "      Left = 4\n"
    "      Top = 4\n"
    "      Caption = 'Name'\n"
    "    end\n"
    "    object Edit1: TEdit\n"
    "      Left = 4\n"
    "      Top = 30\n"
    "      Width = 120\n"
    "      Height = 21\n"
    "      Text = 'abc'\n"
    "    end\n"
    "  end\n"
    "  object CheckBox1: TCheckBox\n"
    "    Left = 5\n"
    "    Top = 110\n"
    "    Width = 100\n"
    "    Height = 17\n"
    "    Caption = 'Urgent'\n"
    "  end\n"
    "  object Memo1: TMemo\n"
    "    Left = 210\n"
    "    Width = 80\n"
    "    Height = 80\n"
    "    Lines.Strings = ('one' 'two')\n"
    "  end\n"
    "  object ButtonOk: TButton\n"
    "    Left = 5\n"
    "    Top = 150\n"
    "    Width = 75\n"
    "    Height = 25\n"
    "    Caption = 'OK'\n"
    "    Default = True\n"
    "    ModalResult = 1\n"
    "  end\n"
    "  object ButtonCancel: TButton\n"
    "    Left = 90\n"
    "    Top = 150\n"
    "    Width = 75\n"
    "    Height = 25\n"
    "    Caption = 'Cancel'\n"
    "    Cancel = True\n"
    "    ModalResult = 2\n"
    "  end\n"
    "end\n";

// A form that answers the debugger's keys, as script forms do while their script is paused.
class TKeyForm : public TForm {
public:
    // Every key code the form is asked about, in order, whether or not it is taken.
    std::vector<int> keys;
    // Takes only key 120, which VirtualKeyOf gives for F9; every other key is recorded and
    // refused.
    bool IsShortCut(int AKey) override {
        keys.push_back(AKey);
        return AKey == 120;
    }
};

// Records every event it receives; its handlers may change the form.
struct Recorder {
    // Names of the senders, in the order their events fired.
    std::vector<std::string> events;
    // Optional extra work run after each recorded event; tests set it to change the form from
    // inside a handler.
    std::function<void()> onClick;

    // Sender is cast unchecked to TComponent, so only components may be wired to this slot.
    void Fired(rt::Object* Sender) {
        events.push_back(static_cast<TComponent*>(Sender)->Name().ToUtf8());
        if (onClick) onClick();
    }
    // Binds Fired to this recorder, so several controls can share one recorder and one event list.
    TNotifyEvent Slot() { return MakeCallback<&Recorder::Fired>(this); }
};

class FormWindowTest : public ::testing::Test {
protected:
    TQtFormScreen screen;
    TKeyForm form;
    Recorder recorder;

    // The screen is installed before the text is read, so a form read with Visible = True already
    // has a screen to show on.
    void SetUp() override {
        SetFormScreen(&screen);
        ReadComponentText(kFormText, form);
    }
    // Clears the screen so it is not left installed after the fixture that owns it is destroyed.
    void TearDown() override { SetFormScreen(nullptr); }

    // Throws rather than returning null, so a misspelt name or wrong type fails the test at once
    // instead of crashing it.
    template <class T>
    T& Control(const char16_t* name) {
        auto* control = dynamic_cast<T*>(form.FindComponent(name));
        if (!control) throw std::runtime_error("no such control");
        return *control;
    }
    // Returns null when the form has no window or when the control's widget is not of type W.
    template <class W>
    W* Widget(const char16_t* name) {
        TFormWindow* window = screen.WindowOf(form);
        return window ? qobject_cast<W*>(window->WidgetOf(Control<TControl>(name))) : nullptr;
    }
};

TEST_F(FormWindowTest, ShowsEveryControlWithItsStateInItsParentsWidget) {
    form.Show();
    TFormWindow* window = screen.WindowOf(form);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Order"));
    EXPECT_EQ(window->size(), QSize(300, 200));
    // The negative Font.Height of -13 becomes a pixel size of 13.
    EXPECT_EQ(window->font().pixelSize(), 13);

    auto* edit = Widget<QLineEdit>(u"Edit1");
    auto* label = Widget<QLabel>(u"Label1");
    auto* memo = Widget<QPlainTextEdit>(u"Memo1");
    auto* check = Widget<QCheckBox>(u"CheckBox1");
    auto* ok = Widget<QPushButton>(u"ButtonOk");
    ASSERT_TRUE(edit && label && memo && check && ok);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    EXPECT_EQ(edit->geometry(), QRect(4, 30, 120, 21));
    // The edit's widget is a child of the panel's widget, following the text's nesting, so its
    // geometry is relative to the panel.
    EXPECT_EQ(edit->parentWidget(), window->WidgetOf(Control<TControl>(u"Panel1")));
    EXPECT_EQ(label->text(), QStringLiteral("Name"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(check->text(), QStringLiteral("Urgent"));
    EXPECT_TRUE(ok->isDefault());

    // Hide and a later Show reuse the window that the first Show built.
    form.Hide();
    EXPECT_FALSE(window->isVisible());
    form.Show();
    EXPECT_EQ(screen.WindowOf(form), window) << "a form keeps its window";
}

TEST_F(FormWindowTest, ClicksAndTypingReachTheControlsAndHandlersChangesAreShown) {
    Control<TButton>(u"ButtonOk").OnClick = recorder.Slot();
    Control<TCheckBox>(u"CheckBox1").OnClick = recorder.Slot();
    Control<TEdit>(u"Edit1").OnChange = recorder.Slot();
    Control<TMemo>(u"Memo1").OnChange = recorder.Slot();
    Control<TLabel>(u"Label1").OnClick = recorder.Slot();
    form.Show();
    // Set after Show, so the handler changes controls whose widgets already exist, and the checks
    // below see those changes in the shown widgets.
    recorder.onClick = [this] {
        Control<TLabel>(u"Label1").Caption = UString(u"Clicked");
        Control<TEdit>(u"Edit1").Text = UString(u"set by handler");
    };

    QTest::mouseClick(Widget<QPushButton>(u"ButtonOk"), Qt::LeftButton);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"ButtonOk"});
    // A click on a button with a ModalResult sets the form's ModalResult even when the form was
    // not shown modally.
    EXPECT_EQ(form.ModalResult, mrOk);
    EXPECT_EQ(Widget<QLabel>(u"Label1")->text(), QStringLiteral("Clicked"));
    EXPECT_EQ(Widget<QLineEdit>(u"Edit1")->text(), QStringLiteral("set by handler"));

    recorder.onClick = nullptr;
    recorder.events.clear();
    // click() toggles the box through Qt, so Checked reads true only if the widget's change
    // reached the control.
    Widget<QCheckBox>(u"CheckBox1")->click();
    EXPECT_TRUE(Control<TCheckBox>(u"CheckBox1").Checked);
    // The typed character is appended to the text set by the handler, because the widget shows
    // that text.
    QTest::keyClicks(Widget<QLineEdit>(u"Edit1"), QStringLiteral("!"));
    EXPECT_EQ(Control<TEdit>(u"Edit1").Text, u"set by handler!");
    auto* memo = Widget<QPlainTextEdit>(u"Memo1");
    // Moves to the end so that Return starts a third line rather than splitting an existing one.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("three"));
    EXPECT_EQ(Control<TMemo>(u"Memo1").Lines()->Strings, (std::vector<UString>{u"one", u"two", u"three"}));
    QTest::mouseClick(Widget<QLabel>(u"Label1"), Qt::LeftButton);
    // The memo's Return and letters may each fire OnChange, so only the first two entries and the
    // last one have fixed positions.
    EXPECT_EQ(recorder.events.front(), "CheckBox1");
    EXPECT_EQ(recorder.events[1], "Edit1");
    EXPECT_EQ(recorder.events.back(), "Label1");
}

TEST_F(FormWindowTest, ShowModalEndsByButtonCloseBoxOrEscape) {
    // The click is queued on a zero timer because ShowModal blocks in its own event loop; the
    // timer fires inside that loop.
    QTimer::singleShot(0, [this] { QTest::mouseClick(Widget<QPushButton>(u"ButtonOk"), Qt::LeftButton); });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(form.Modal());
    EXPECT_FALSE(screen.WindowOf(form)->isVisible());

    QTimer::singleShot(0, [this] {
        // Checked while the dialog runs: a modal show makes the window application modal.
        EXPECT_EQ(screen.WindowOf(form)->windowModality(), Qt::ApplicationModal);
        screen.WindowOf(form)->close();
    });
    EXPECT_EQ(form.ShowModal(), mrCancel) << "the close box";

    // Escape presses the button with Cancel = True, whose ModalResult 2 is returned as mrCancel.
    QTimer::singleShot(0, [this] { QTest::keyClick(screen.WindowOf(form), Qt::Key_Escape); });
    EXPECT_EQ(form.ShowModal(), mrCancel) << "Escape clicks the cancel button";

    form.Show();
    // ShowModal on a form that is already shown raises instead of nesting.
    EXPECT_THROW(form.ShowModal(), EInvalidOperation);
    form.Close();
    EXPECT_FALSE(form.Visible()) << "a form shown without ShowModal hides on Close";
}

TEST_F(FormWindowTest, FormShortcutKeysComeFirst) {
    form.Show();
    TFormWindow* window = screen.WindowOf(form);
    QTest::keyClick(window, Qt::Key_F9);
    QTest::keyClick(window, Qt::Key_F7);
    // Both keys reach IsShortCut as virtual key codes, in the order they were pressed.
    EXPECT_EQ(form.keys, (std::vector<int>{120, 118}));
}

TEST_F(FormWindowTest, AControlOrFormFreedWhileShownTakesItsWidgetAlong) {
    form.Show();
    TFormWindow* window = screen.WindowOf(form);
    TEdit& edit = Control<TEdit>(u"Edit1");
    QPointer<QWidget> widget = window->WidgetOf(edit);
    Control<TButton>(u"ButtonOk").OnClick = recorder.Slot();
    // Frees Edit1 from inside the OK button's click handler while the window is shown, by removing
    // it and resetting the owner that is returned.
    recorder.onClick = [this, &edit] { form.RemoveComponent(edit).reset(); };
    QTest::mouseClick(Widget<QPushButton>(u"ButtonOk"), Qt::LeftButton);
    // The widget may be gone at once, or only hidden and queued for deletion; processing
    // DeferredDelete events must then remove it.
    EXPECT_TRUE(widget.isNull() || !widget->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());

    // A second form freed while shown leaves its window alive but detached: Form() returns null
    // and the window is hidden.
    auto other = std::make_unique<TForm>();
    ReadComponentText("object F2: TForm Caption = 'x' end", *other);
    other->Show();
    QPointer<TFormWindow> otherWindow = screen.WindowOf(*other);
    other.reset();
    ASSERT_FALSE(otherWindow.isNull());
    EXPECT_EQ(otherWindow->Form(), nullptr);
    EXPECT_FALSE(otherWindow->isVisible());
}

TEST_F(FormWindowTest, AFormReadVisibleShowsOnceItsTextIsRead) {
    TForm shown;
    // Visible = True in the text shows the form only after reading ends, so the title already
    // holds the caption that was read.
    ReadComponentText("object F3: TForm\n  Visible = True\n  Caption = 'Late'\nend", shown);
    ASSERT_NE(screen.WindowOf(shown), nullptr);
    EXPECT_TRUE(screen.WindowOf(shown)->isVisible());
    EXPECT_EQ(screen.WindowOf(shown)->windowTitle(), QStringLiteral("Late")) << "shown with the whole state read";
}

// Runs without the fixture and relies on each fixture's TearDown having cleared the screen.
TEST(FormScreenTest, WithoutAScreenShowModalRaises) {
    TForm form;
    EXPECT_THROW(form.ShowModal(), EInvalidOperation);
    EXPECT_FALSE(form.Visible());
}

TEST(ControlWidgetsTest, ColoursFontsAndKeysInQtTerms) {
    // TColor keeps red in its low byte, so 0x0000FF is red, and 0x804020 maps to red 0x20, green
    // 0x40 and blue 0x80.
    EXPECT_EQ(ToQColor(TColor{0x0000FF}), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(TColor{0x804020}), QColor(0x20, 0x40, 0x80));
    EXPECT_FALSE(ToQColor(clNone).isValid());
    // A system colour such as clBtnFace maps to the application palette rather than to fixed RGB
    // values.
    EXPECT_EQ(ToQColor(clBtnFace), QApplication::palette().color(QPalette::Button));
    EXPECT_FALSE(ToQColor(TColor{static_cast<std::int32_t>(0xFF0000FE)}).isValid());

    TFont font;
    font.Height = -16;
    font.Name = UString(u"Serif");
    font.Style.include(TFontStyle::fsBold);
    font.Style.include(TFontStyle::fsUnderline);
    const QFont qfont = ToQFont(font);
    // The negative height -16 becomes pixel size 16; only the two included styles are set.
    EXPECT_EQ(qfont.pixelSize(), 16);
    EXPECT_EQ(qfont.family(), QStringLiteral("Serif"));
    EXPECT_TRUE(qfont.bold() && qfont.underline());
    EXPECT_FALSE(qfont.italic() || qfont.strikeOut());

    EXPECT_EQ(VirtualKeyOf(Qt::Key_F7), 118);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_F9), 120);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_A), 65);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Escape), 27);
    // A key with no mapping gives 0.
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Launch0), 0);
}

}  // namespace
}  // namespace dral
