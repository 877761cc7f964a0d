// The Qt screen binding with a real application object on the offscreen platform: standard
// dialogs answered by timers, a paused script that sleeps in the event loop until a posted
// event resumes it, and an exception from an event handler raised in the paused script.
#include "ui/qt_screen_binding.h"

#include <ctime>
#include <memory>

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "engine/core/scripter_errors.h"
#include "engine/core/value_conversions.h"
#include "engine/languages/scripter_language.h"
#include "engine/languages/scripter_machine.h"
#include "platform/exception.h"
#include "tests/fixtures/engine_support.h"
#include "tests/ui/qt_test_support.h"
#include "ui/dral_application.h"

namespace dral {
namespace {

UString U(std::string_view text) { return UString::FromUtf8(text); }

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

class QtScreenBindingTest : public ::testing::Test {
protected:
    TQtScreenBinding screen;
    TScreenBinding* previous = nullptr;
    std::unique_ptr<TdiRarorezo> scripter;
    TdiVirtualMachine* machine = nullptr;

    void SetUp() override {
        previous = ScreenBinding();
        SetScreenBinding(&screen);
        StartScreenBinding();
        scripter = TdiRarorezo::Create();
        machine = scripter->CurrentScript()->VirtualMachine();
    }
    void TearDown() override { SetScreenBinding(previous); }

    // kProcedureCallScript, compiled and linked.
    void LoadFixture() {
        SetSourceText(*scripter->CurrentScript(), kProcedureCallScript);
        scripter->Compile();
        scripter->SolveAbsoluteAddressing();
    }
    std::int64_t G() const { return VarToInt64(machine->StackSlot(0)); }
};

TEST_F(QtScreenBindingTest, MessageBoxWithoutFlagsOrCaptionShowsTheTitleAndOneOkButton) {
    QString title;
    int buttonCount = 0;
    AnswerNextDialog<QMessageBox>([&](QMessageBox& box) {
        title = box.windowTitle();
        buttonCount = static_cast<int>(box.buttons().size());
        box.button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(machine->PerformMessageBox(U("Saved"), -1, UString()), 1);
    EXPECT_EQ(title, QStringLiteral("Dral IDE"));
    EXPECT_EQ(buttonCount, 1);
}

TEST_F(QtScreenBindingTest, MessageBoxAnswersTheCodeOfTheButtonPressed) {
    // Yes/No/Cancel with the question icon and the second button as default.
    QString title;
    bool noIsDefault = false;
    AnswerNextDialog<QMessageBox>([&](QMessageBox& box) {
        title = box.windowTitle();
        noIsDefault = box.defaultButton() == box.button(QMessageBox::No);
        EXPECT_EQ(box.icon(), QMessageBox::Question);
        box.button(QMessageBox::No)->click();
    });
    EXPECT_EQ(machine->PerformMessageBox(U("Go on?"), 0x123, U("Question")), mbrNo);
    EXPECT_EQ(title, QStringLiteral("Question"));
    EXPECT_TRUE(noIsDefault);
}

TEST_F(QtScreenBindingTest, InputQueryConfirmedEditsTheValueCancelledLeavesIt) {
    UString value = U("old");
    AnswerNextDialog<QInputDialog>([](QInputDialog& dialog) {
        EXPECT_EQ(dialog.textValue(), QStringLiteral("old"));
        dialog.setTextValue(QStringLiteral("typed"));
        dialog.reject();
    });
    EXPECT_FALSE(machine->PerformInputQuery(U("Caption"), U("Prompt"), value));
    EXPECT_EQ(value, U("old"));

    AnswerNextDialog<QInputDialog>([](QInputDialog& dialog) {
        EXPECT_EQ(dialog.labelText(), QStringLiteral("Prompt"));
        dialog.setTextValue(QString::fromUtf8("n\u00e9w"));
        dialog.accept();
    });
    EXPECT_TRUE(machine->PerformInputQuery(U("Caption"), U("Prompt"), value));
    EXPECT_EQ(value, U("n\u00e9w"));
}

TEST_F(QtScreenBindingTest, PausedScriptSleepsInTheEventLoopUntilAPostedEventResumesIt) {
    LoadFixture();
    machine->DebugToggleBreakLine(3);
    double cpuAtPause = 0, cpuAtResume = 0;
    std::int32_t pausedLine = 0;
    // The first timer fires once the pause is waiting; the second resumes it 300 ms later.
    QTimer::singleShot(0, [&] {
        pausedLine = machine->DebugExecutionLine();
        cpuAtPause = CpuSeconds();
        QTimer::singleShot(300, [&] {
            cpuAtResume = CpuSeconds();
            machine->SetPaused(false);
        });
    });
    scripter->ExecuteSubroutine(UString());
    EXPECT_EQ(pausedLine, 3);
    EXPECT_EQ(G(), 110);
    // A busy loop would burn the whole 300 ms; waiting in the event loop uses next to nothing.
    EXPECT_LT(cpuAtResume - cpuAtPause, 0.1) << "the paused loop spins the processor";
}

TEST_F(QtScreenBindingTest, ExceptionOfAnEventHandlerDuringAPauseIsRaisedAtThePausedPosition) {
    LoadFixture();
    machine->DebugToggleBreakLine(4);
    QTimer::singleShot(0, [] { throw EConvertError(std::string_view("bad input in a dialog")); });
    try {
        scripter->ExecuteSubroutine(UString());
        ADD_FAILURE() << "no exception";
    } catch (const EdiRarorezoRuntime& e) {
        const std::string message = e.Message().ToUtf8();
        EXPECT_NE(message.find("bad input in a dialog"), std::string::npos) << message;
        EXPECT_NE(message.find("Position: 4,"), std::string::npos) << message;
    }
    EXPECT_EQ(G(), 0);
    EXPECT_FALSE(machine->Running());
}

// A command that ends with the silent abort during a pause (a Cancel answer) leaves the paused
// run alone: it went to the pause's sink and ended the run with an "Operation aborted" error.
TEST_F(QtScreenBindingTest, SilentAbortOfAnEventHandlerDuringAPauseLeavesThePausedRunGoing) {
    LoadFixture();
    machine->DebugToggleBreakLine(4);
    bool stillPaused = false;
    QTimer::singleShot(0, [] { throw EAbort(std::string_view("Operation aborted")); });
    QTimer::singleShot(20, [&] {
        stillPaused = machine->Paused() && machine->Running();
        machine->SetPaused(false);
    });
    EXPECT_NO_THROW(scripter->ExecuteSubroutine(UString()));
    EXPECT_TRUE(stillPaused);
    EXPECT_EQ(G(), 110);
    EXPECT_FALSE(machine->Running());
}

// The workbench's yield hook: keeps the interface alive while a script runs unpaused.
void ProcessEventsWhileRunning(void*, TdiMachineCall&) { QCoreApplication::processEvents(); }

TEST_F(QtScreenBindingTest, EndlessLoopIsPausedAndHaltedFromTheInterfaceThroughTheYieldHook) {
    SetSourceText(*scripter->CurrentScript(), "var g;\n"
                                              "begin g := 0;\n"
                                              "  while True do\n"
                                              "    g := g + 1;\n"
                                              "end.\n");
    scripter->Compile();
    scripter->SolveAbsoluteAddressing();
    machine->SetYieldHook({&ProcessEventsWhileRunning, nullptr}, 1000, std::chrono::milliseconds(10));

    bool pausedInTheLoop = false;
    std::int64_t countAtHalt = -1;
    // "Pause" after 50 ms of running; "Reset" 100 ms into the pause.
    QTimer::singleShot(50, [&] {
        machine->SetPaused(true);
        QTimer::singleShot(100, [&] {
            pausedInTheLoop = machine->Paused() && machine->DebugExecutionLine() >= 3;
            countAtHalt = G();
            scripter->Halt();
        });
    });
    EXPECT_NO_THROW(scripter->ExecuteSubroutine(UString()));
    EXPECT_TRUE(pausedInTheLoop);
    EXPECT_GT(countAtHalt, 0) << "the loop ran before it was paused";
    EXPECT_EQ(G(), countAtHalt) << "nothing ran between the pause and the halt";
    EXPECT_FALSE(machine->Running());
}

TEST_F(QtScreenBindingTest, WithoutAPauseAnEscapingExceptionIsReportedNotThrownThroughTheLoop) {
    std::string reported;
    struct Reporter {
        std::string* out;
        void Report(const std::exception& error) { *out = error.what(); }
    } reporter{&reported};
    TDralApplication::Instance()->SetErrorReporter(MakeCallback<&Reporter::Report>(&reporter));
    QTimer::singleShot(0, [] { throw EConvertError(std::string_view("lost input")); });
    QTimer::singleShot(0, [] { throw EAbort(std::string_view("silent")); });
    QTimer::singleShot(20, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    TDralApplication::Instance()->SetErrorReporter({});
    EXPECT_EQ(reported, "lost input");
}

}  // namespace
}  // namespace dral
