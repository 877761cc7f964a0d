// The documents scripts see: their classes defined from the type description, an instance added
// under its script name, and its members read and changed from Pascal.
#include <gtest/gtest.h>

#include "engine/core/value_conversions.h"
#include "engine/languages/scripter_language.h"
#include "model/audit_step_state.h"
#include "model/dynamic_ui_configuration.h"
#include "model/pdf_annotation.h"
#include "platform/string_list.h"
#include "platform/utf.h"

namespace dral {
namespace {

// Each test gets a fresh fixture, so the scripter, its defined classes and the two documents start
// over. `state` and `ui` are declared before `scripter`, so both already exist when the
// constructor body hands their pointers to the scripter.
class ScriptObjects : public ::testing::Test {
protected:
    ScriptObjects() : scripter(TdiRarorezo::Create()) {
        // As the main window defines them: public and published members, no renaming.
        for (const rt::ClassType* type : {&rt::classOf<JSONAuditStepStateData>(),
                                          &rt::classOf<JSONDynamicUIConfiguration>(),
                                          &rt::classOf<TJSONPDFAnnotation>()}) {
            scripter->DefineClassByRTTI(type, "", kPublicAndPublished, false, roNone);
        }
        // Scripts reach the two documents under these names. TJSONPDFAnnotation gets a class but
        // no instance, so a script can use its type but has no object of it under a name.
        scripter->InternalClass()->AddObject("State", state.get());
        scripter->InternalClass()->AddObject("DynamicUIConfiguration", ui.get());
    }

    // Wraps the body in a Pascal function `Main` returning a Variant, then replaces the whole
    // source and compiles it again on every call. The documents are not reset between calls, so a
    // change made by one `Run` is seen by the next. The Variant is turned into text, which is why
    // a Boolean result comes back as "False".
    std::string Run(std::string_view body) {
        TStringList lines;
        lines.SetText(Utf8ToUtf16(std::string("function Main: Variant;\nbegin\n") + std::string(body) + "\nend;\n"));
        scripter->SetSourceCode(lines);
        scripter->Compile();
        return VarToStr(scripter->ExecuteSubroutine(u"Main")).ToUtf8();
    }

    // The fixture owns both documents through these pointers; the scripter only receives the raw
    // pointers in the constructor.
    std::unique_ptr<JSONAuditStepStateData> state = JSONAuditStepStateData::NewDefault();
    std::unique_ptr<JSONDynamicUIConfiguration> ui = JSONDynamicUIConfiguration::NewDefault();
    std::unique_ptr<TdiRarorezo> scripter;
};

TEST_F(ScriptObjects, AScriptReadsAndChangesTheStateAndTheSwitches) {
    // "Open..." is the value `NewDefault` puts in this member.
    EXPECT_EQ(Run("Result := State.rightButtonText;"), "Open...");
    // The read at the end spells the member `RightButtonText`; Pascal identifiers ignore case, so
    // it reaches the same member that was just assigned.
    EXPECT_EQ(Run("State.rightButtonText := 'Go'; State.isEnabled := true; Result := State.RightButtonText;"), "Go");
    // The script's assignments land in the C++ object itself, not in a copy held by the scripter.
    EXPECT_EQ(state->rightButtonText, "Go");
    EXPECT_TRUE(state->isEnabled);
    // The result is the text form of a Boolean member of a new configuration, which the test
    // expects to be False.
    EXPECT_EQ(Run("DynamicUIConfiguration.isEnabledPhotoButton := false; "
                  "DynamicUIConfiguration.proposalOtherTabText := 'Other'; "
                  "Result := DynamicUIConfiguration.isAddItemAreaComboDisabled;"),
              "False");
    EXPECT_FALSE(ui->isEnabledPhotoButton);
    EXPECT_EQ(ui->proposalOtherTabText, "Other");
}

TEST_F(ScriptObjects, EveryKeyIsAFieldOfTheSameName) {
    // These counts pin how many fields the type description gives each class, so adding or
    // removing a key changes them.
    EXPECT_EQ(rt::classOf<JSONDynamicUIConfiguration>().fields().size(), 33u);
    EXPECT_EQ(rt::classOf<JSONAuditStepStateData>().fields().size(), 12u);
    const rt::ClassType& annotation = rt::classOf<TJSONPDFAnnotation>();
    EXPECT_EQ(annotation.fields().size(), 11u);
    // The first and last names check that the field list keeps the keys' order and their exact
    // spelling.
    EXPECT_EQ(annotation.fields().front()->name(), "annotationType");
    EXPECT_EQ(annotation.fields().back()->name(), "pageIndex");
}

}  // namespace
}  // namespace dral
