// The naming rule of tables and columns.
#include "model/naming_rule.h"

#include <gtest/gtest.h>

#include <ostream>

namespace dral {
namespace {

struct NamingRow {
    const char* name;
    NameKind kind;
    const char* mapped;
};

void PrintTo(const NamingRow& row, std::ostream* out) { *out << row.name << " -> " << row.mapped; }

class NamingRuleTest : public testing::TestWithParam<NamingRow> {};

TEST_P(NamingRuleTest, MapsTheName) { EXPECT_EQ(MappedName(GetParam().name, GetParam().kind), GetParam().mapped); }

INSTANTIATE_TEST_SUITE_P(
    Names, NamingRuleTest,
    testing::Values(
        // Tables come from wire names, which carry no leading "T".
        NamingRow{"ZAV_AreaItem", NameKind::Whole, "ZAV_AREA_ITEM"},
        NamingRow{"ZAV_ToDo", NameKind::Whole, "ZAV_TO_DO"},
        NamingRow{"TQOSettings", NameKind::Class, "QOSETTINGS"},
        NamingRow{"TQOFileState", NameKind::Class, "QOFILE_STATE"},
        NamingRow{"TBOTableHash", NameKind::Class, "BOTABLE_HASH"},
        // A class name starting with another letter keeps it.
        NamingRow{"IQF_Organization", NameKind::Class, "IQF_ORGANIZATION"},
        NamingRow{"FSExpressions1", NameKind::Field, "SEXPRESSIONS_1"},
        NamingRow{"FSExpressionsBuildingInfoForNewFiles1", NameKind::Field,
                  "SEXPRESSIONS_BUILDING_INFO_FOR_NEW_FILES_1"},
        NamingRow{"FDynamicUIConfiguration", NameKind::Field, "DYNAMIC_UICONFIGURATION"},
        NamingRow{"FREVAZO_Password", NameKind::Field, "REVAZO_PASSWORD"},
        NamingRow{"FJSONDatd", NameKind::Field, "JSONDATD"},
        NamingRow{"FClientInfoClassIDForNewFiles", NameKind::Field, "CLIENT_INFO_CLASS_IDFOR_NEW_FILES"},
        NamingRow{"FisExternalSystemUserIDUpdated", NameKind::Field, "IS_EXTERNAL_SYSTEM_USER_IDUPDATED"},
        NamingRow{"FDefault_Operating_ScheduleInPeak", NameKind::Field, "DEFAULT_OPERATING_SCHEDULE_IN_PEAK"},
        NamingRow{"FAuditStepHTMLText", NameKind::Field, "AUDIT_STEP_HTMLTEXT"},
        // Digits after an upper-case letter or a digit are not separated.
        NamingRow{"FS100_1", NameKind::Field, "S100_1"},
        NamingRow{"FF1", NameKind::Field, "F1"},
        NamingRow{"FI10", NameKind::Field, "I10"},
        NamingRow{"FSUnlimited_1", NameKind::Field, "SUNLIMITED_1"},
        // Only an upper-case "F" is dropped; a name without it is converted whole.
        NamingRow{"fooBar", NameKind::Field, "FOO_BAR"},
        NamingRow{"phone1", NameKind::Field, "PHONE_1"},
        NamingRow{"ID", NameKind::Field, "ID"},
        NamingRow{"", NameKind::Field, ""}));

}  // namespace
}  // namespace dral
