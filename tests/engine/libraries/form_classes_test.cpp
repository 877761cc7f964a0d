// The form and control classes a scripter of the desktop binding offers, and their removal by
// the workbench: scripts naming them no longer compile.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/languages/scripter_language.h"
#include "engine/languages/scripter_machine.h"
#include "engine/libraries/workbench_restrictions.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

TEST(FormClassesTest, SevenClassesExistUntilTheWorkbenchRemovesThem) {
    StartScreenBinding();
    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
    auto compile = [&](const std::string& name) {
        SetSourceText(*scripter, "var F; begin F := nil; if F is " + name + " then F := nil; end.\n");
        return MessageOf([&] { scripter->Compile(); });
    };
    for (std::string_view name : kWorkbenchRemovedClasses) {
        EXPECT_NE(scripter->ClassByName(name), nullptr) << name;
        EXPECT_EQ(compile(std::string(name)), "(no exception)") << name;
    }
    RemoveWorkbenchRestrictedMembers(*scripter);
    for (std::string_view name : kWorkbenchRemovedClasses) {
        EXPECT_EQ(scripter->ClassByName(name), nullptr) << name;
        EXPECT_NE(compile(std::string(name)), "(no exception)") << name;
    }
}

}  // namespace
}  // namespace dral
