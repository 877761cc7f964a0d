// The host object as scripts see it: its class defined from the type description and the
// instance registered as DRAL.
#include <gtest/gtest.h>

#include "dral_test_host.h"
#include "engine/core/class_registry.h"
#include "platform/format_settings.h"

namespace dral {
namespace {

using Lines = std::vector<std::string>;

class DralScriptTest : public ::testing::Test, public testing::DralTestHost {
protected:
    ScopedFormatSettings pinned{FormatSettings{}};
};

TEST_F(DralScriptTest, EveryOperationIsAMethodOfTheDefinedClass) {
    TdiClass* cls = scripter->Classes()->ClassByName("TDataAccessor");
    ASSERT_NE(cls, nullptr);
    struct Operation {
        const char* name;
        int argCount;
        TdiTypeKind result;
    };
    for (const Operation& op : {Operation{"GetProperty", 1, tkVariant}, Operation{"SetProperty", 2, tkNone},
                                Operation{"LogString", 1, tkNone}, Operation{"LogTDataAccessorBulkResult", 1, tkNone},
                                Operation{"SetDefaultOperatingSchedule", 5, tkNone},
                                Operation{"SetVisibility", 2, tkNone}, Operation{"GetVisibility", 1, tkEnumeration},
                                Operation{"SetBackgroundColor", 2, tkEnumeration},
                                Operation{"OverrideValueListItems", 2, tkEnumeration}}) {
        TdiMethod* method = cls->MethodByName(op.name);
        ASSERT_NE(method, nullptr) << op.name;
        EXPECT_EQ(method->ArgCount(), op.argCount) << op.name;
        EXPECT_EQ(method->ResultDataType(), op.result) << op.name;
    }
    EXPECT_EQ(cls->MethodByName("Create"), nullptr) << "scripts make no host objects";
    EXPECT_EQ(cls->MethodByName("CreateResult"), nullptr);
    TdiProperty* dral = scripter->InternalClass()->PropertyByName("dral");
    ASSERT_NE(dral, nullptr) << "the instance is found without regard to case";
}

}  // namespace
}  // namespace dral
