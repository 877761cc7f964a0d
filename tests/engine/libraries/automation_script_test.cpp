// Automation objects a Pascal script creates by class name: late-bound reads, writes and calls
// reach the object's invoke with the arguments last first, and a failing invoke is a script error.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/value_conversions.h"
#include "engine/languages/scripter_language.h"
#include "engine/libraries/automation_classes.h"
#include "engine/libraries/library_startup.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/fake_automation.h"

namespace dral {
namespace {

// The object the registered class made last, kept alive for the test to read.
FakeAutomationObject* gLastMade = nullptr;
ScriptValue gLastHolder;

IAutomationDispatch* MakeFake() {
    gLastMade = new FakeAutomationObject;
    gLastHolder = ScriptValue::Interface(gLastMade);
    return gLastMade;
}

class AutomationScriptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        StartEngineLibraries();
        RegisterAutomationClass(u"Fake.Application", &MakeFake);
    }
    static void TearDownTestSuite() {
        RegisterAutomationClass(u"Fake.Application", nullptr);
        gLastHolder = ScriptValue();
    }

    std::string Run(std::string_view body) {
        SetSourceText(*scripter, "function F; var o; begin o := CreateOleObject('Fake.Application');\n" +
                                     std::string(body) + "\nend;\nbegin end.");
        std::string text;
        const std::string error = ErrorOf([&] { text = VarToStr(scripter->ExecuteSubroutine(u"F")).ToUtf8(); });
        return error == "(no exception)" ? text : error;
    }

    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
};

TEST_F(AutomationScriptTest, MembersReachInvokeWithReversedArguments) {
    EXPECT_EQ(Run("o.Items[2] := 5; o.Visible := True; result := o.Add(1, 2, 3) + o.Count;"),
              "from automationfrom automation");
    ASSERT_NE(gLastMade, nullptr);
    EXPECT_EQ(gLastMade->calls,
              (std::vector<std::string>{"Items/4/5,2/-3", "Visible/4/True/-3", "Add/3/3,2,1/", "Count/3//"}));
}

TEST_F(AutomationScriptTest, AFailingInvokeIsAScriptError) {
    auto* fake = new FakeAutomationObject;
    const ScriptValue object = ScriptValue::Interface(fake);
    fake->failStatus = DISP_E_EXCEPTION;
    fake->failInfo = {u"Fake", u"No such thing"};
    SetSourceText(*scripter, "function F(o); begin result := o.Add(1); end;\nbegin end.");
    EXPECT_EQ(ErrorOf([&] { scripter->ExecuteSubroutine(u"F", object); }).rfind(
                  "Status code: -2147352567\r\nSource: Fake\r\nDescription: No such thing", 0),
              0u);
}

}  // namespace
}  // namespace dral
