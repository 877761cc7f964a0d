// The host object's operation list as scripts see it, the objects scripts read field by field
// (bulk results, annotations, the sample utilities), and the device, document and test-data
// operations, run from Pascal scripts through the test host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dral_test_host.h"
#include "engine/core/class_registry.h"
#include "engine/libraries/system_library.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/format_settings.h"

namespace dral {
namespace {

using Lines = std::vector<std::string>;

// Each test gets its own test host, and the tests below reach its scripter, project, accessor and
// log directly.
class DralDeviceTest : public ::testing::Test, public testing::DralTestHost {
protected:
    // Holds the default format settings while the fixture lives, so float and date texts such as
    // 12/24/2026 do not follow the machine's locale.
    ScopedFormatSettings pinned{FormatSettings{}};

    // The system library joins this scripter only (its conversions build the result texts).
    DralDeviceTest() { scripter->AddLibrary(LibraryClassOf<TdiSystemLibrary>(), true); }

    // Runs `body` as the statements of `function Main: Variant` (locals r, s and a declared).
    std::string Run(const std::string& body) {
        // The locals are untyped, so scripts can keep variants, arrays and objects in them alike.
        return RunScript("function Main: Variant;\nvar r, s, a;\nbegin\n" + body + "\nend;\n");
    }
};

TEST_F(DralDeviceTest, TheFiftyThreeOperationsInTheirOrder) {
    // The fifty-three operation names, in the order the host class registers them.
    const std::vector<std::string> expected{
        "GetProperty", "SetProperty", "TableLookup", "TableLookupDual", "LogString", "LogTDataAccessorBulkResult",
        "SetDefaultOperatingSchedule", "SetVisibility", "GetVisibility", "SetBackgroundColor", "BulkValidation",
        "BulkDralMessage", "SearchGlobal", "SearchGlobalExistingItemIDS", "SearchGlobalRecommendedItemIDS",
        "GetPropertyGlobal", "GetPropertyGlobalRecommended", "RetrieveGlobalPropertiesRecommendedAndExistingBulk",
        "GetProposalIDs", "GlobalPropertyDelete", "GlobalPropertyDeleteAll", "GlobalPropertyExists",
        "GlobalPropertiesDump", "GlobalPropertySet", "GlobalPropertyGetAsString", "GlobalPropertyGetAsNumber",
        "GlobalPropertyGetAsBoolean", "GetDocumentNames", "GetReportNames", "GetAreaNames", "IsDocumentSigned",
        "OpenDocuments", "OpenReports", "OpenReport", "OpenDocument", "OpenArea", "OpenAreaItemExisting",
        "OpenAreaItemExistingByID", "OpenInfo", "SetAuditStepDetailText", "SetAuditStepHTMLText",
        "SetAuditStepHTMLTextArray", "OpenClientInfo", "OpenBuildingInfo", "OpenDrawings", "OverrideValueListItems",
        "IsPDFDocumentProcessed", "GetPDFAnnotationItemList", "GetPDFAnnotationObject", "HasPDFAnnotationObject",
        "RegExIsMatch", "RegExReplace", "RegExSplit"};
    std::vector<std::string> registered;
    // Reads the runtime class's method list, so the comparison checks order as well as membership.
    for (const auto& method : rt::classOf<TDataAccessor>().methods()) registered.push_back(method->name());
    EXPECT_EQ(registered, expected);
    // The scripter's own registry must also resolve the class and each method by name, so that
    // scripts can call every one.
    TdiClass* cls = scripter->Classes()->ClassByName("TDataAccessor");
    ASSERT_NE(cls, nullptr);
    for (const std::string& name : expected) EXPECT_NE(cls->MethodByName(name), nullptr) << name;
    // TRegEx is registered as a separate class alongside TDataAccessor.
    EXPECT_NE(scripter->Classes()->ClassByName("TRegEx"), nullptr);
}

// One script body, its result as text and the exact log lines it must write; the label names the
// test instance.
struct DeviceRow {
    const char* label;
    const char* body;
    const char* result;
    Lines log;
};

// Shares the fixture, so each row runs in a fresh host with its own log.
class DralDeviceTable : public DralDeviceTest, public ::testing::WithParamInterface<DeviceRow> {};

// Run wraps the row's body in Main, and the result must match the row exactly.
TEST_P(DralDeviceTable, RunsAndLogs) {
    const DeviceRow& row = GetParam();
    EXPECT_EQ(Run(row.body), row.result);
    // The log must match line for line, so an extra or missing host message fails the row.
    EXPECT_EQ(TakeLog(), row.log);
}

// The rows cover operations that only log their call, operations that return fixed test data, and
// the name lookup of annotations. Log texts are matched exactly as the host writes them, and
// OpenReport, unlike OpenDocument, logs no parameter. In the last row, 'DaTe' finds the test name
// 'date' and gives True, which Ord shows as -1, while 'stamp' gives False, shown as 0, so the
// result reads "-10".
INSTANTIATE_TEST_SUITE_P(
    Rows, DralDeviceTable,
    ::testing::Values(
        DeviceRow{"OpenArea", "Result := DRAL.OpenArea('Hall');", "True",
                  {"DRAL.OpenArea -> function was called. No execution in IDE. Parameter was: Hall"}},
        DeviceRow{"OpenAreaItemExisting", "Result := DRAL.OpenAreaItemExisting('Hall', 'Lamp');", "True",
                  {"DRAL.OpenAreaItemExisting -> function was called. No execution in IDE. Parameters were: Hall and "
                   "Lamp"}},
        DeviceRow{"OpenAreaItemExistingByID", "DRAL.OpenAreaItemExistingByID('{X}');", "",
                  {"DRAL.OpenAreaItemExistingByID -> function was called. No execution in IDE. Parameter was: {X}"}},
        DeviceRow{"OpenDocument", "DRAL.OpenDocument('Contract');", "",
                  {"DRAL.OpenDocument -> function was called. No execution in IDE. Parameter was: Contract"}},
        DeviceRow{"OpenReportWritesNoName", "DRAL.OpenReport('R');", "",
                  {"DRAL.OpenReport -> function was called. No execution in IDE."}},
        DeviceRow{"TheFiveWithTheirTypo",
                  "DRAL.OpenBuildingInfo; DRAL.OpenClientInfo; DRAL.OpenReports; DRAL.OpenDocuments; "
                  "Result := DRAL.OpenDrawings;",
                  "True",
                  {"DRAL.OpenBuildingInfo -> function was called. No ewxecution in IDE.",
                   "DRAL.OpenClientInfo -> function was called. No ewxecution in IDE.",
                   "DRAL.OpenReports -> function was called. No ewxecution in IDE.",
                   "DRAL.OpenDocuments -> function was called. No ewxecution in IDE.",
                   "DRAL.OpenDrawings -> function was called. No ewxecution in IDE."}},
        DeviceRow{"DetailTextIsOnlyLogged", "DRAL.SetAuditStepDetailText('x');", "",
                  {"DRAL.SetAuditStepDetailText -> function was called. No execution in IDE. Parameter was: x"}},
        DeviceRow{"IsDocumentSignedIsFalse", "Result := DRAL.IsDocumentSigned('D');", "False",
                  {"DRAL.IsDocumentSigned -> function was called. The IDE does not return values. Not yet "
                   "implemented"}},
        DeviceRow{"GetDocumentNamesGivesNothing", "Result := DRAL.GetDocumentNames;", "",
                  {"DRAL.GetDocumentNames -> function was called. The IDE does not return values. Not yet "
                   "implemented"}},
        DeviceRow{"GetReportNames", "a := DRAL.GetReportNames; Result := a[0] + '|' + a[1];",
                  "Client Proposal|Internal Proposal",
                  {"DRAL.GetReportNames -> function was called. The IDE returns test data."}},
        DeviceRow{"GetProposalIDsLogsNothing", "a := DRAL.GetProposalIDs; Result := a[0] + '|' + a[1];",
                  "1234|5678", {}},
        DeviceRow{"SearchGlobalRecommendedItemIDS",
                  "a := DRAL.SearchGlobalRecommendedItemIDS('C'); Result := a[0][1] + '|' + a[1][0] + '|' + a[1][1];",
                  "456|789|012",
                  {"DRAL.SearchGlobalRecommendedItemIDS -> function was called. Always returns fixed test data."}},
        DeviceRow{"GetPropertyGlobalRecommended", "Result := DRAL.GetPropertyGlobalRecommended('m', 't', 'p');", "123",
                  {"DRAL.GetPropertyGlobalRecommended -> function was called. Always returns fixed test data."}},
        DeviceRow{"IsPDFDocumentProcessed", "Result := DRAL.IsPDFDocumentProcessed('D');", "True",
                  {"DRAL.IsPDFDocumentProcessed -> function was called. The IDE always returns true for testing "
                   "purposes."}},
        DeviceRow{"GetPDFAnnotationItemList",
                  "a := DRAL.GetPDFAnnotationItemList('D'); Result := a[0] + a[1] + a[2] + a[3];",
                  "signaturecheckmarktextdate",
                  {"DRAL.GetPDFAnnotationItemList -> function was called. The IDE returns some test names for the "
                   "various annotation types."}},
        DeviceRow{"HasPDFAnnotationObjectFoldsCase",
                  "Result := IntToStr(Ord(DRAL.HasPDFAnnotationObject('D', 'DaTe'))) + "
                  "IntToStr(Ord(DRAL.HasPDFAnnotationObject('D', 'stamp')));",
                  "-10",
                  {"DRAL.HasPDFAnnotationObject -> function was called. The IDE returns true for the test names "
                   "otherwise false.",
                   "DRAL.HasPDFAnnotationObject -> function was called. The IDE returns true for the test names "
                   "otherwise false."}}),
    [](const auto& info) { return std::string(info.param.label); });

// --- the audit step's HTML and info flag ---

struct HtmlRow {
    const char* label;
    const char* data;
    const char* html;  // FAuditScriptHTML afterwards ("old" when kept)
    // Every line the call writes, including one for each skipped element.
    Lines log;
};

class DralHtmlArrayTable : public DralDeviceTest, public ::testing::WithParamInterface<HtmlRow> {};

TEST_P(DralHtmlArrayTable, StoresTheTextRowsOrKeepsTheOldHtml) {
    const HtmlRow& row = GetParam();
    // Seeds a known value so that each row shows whether the call replaced the HTML or left it.
    project.FAuditScriptHTML = "old";
    // Main never sets Result here, so its text must be empty.
    EXPECT_EQ(Run(std::string("DRAL.SetAuditStepHTMLTextArray(") + row.data + ");"), "");
    EXPECT_EQ(project.FAuditScriptHTML, row.html);
    EXPECT_EQ(TakeLog(), row.log);
}

// String elements are joined with a CRLF after each and saved even when a non-string element is
// skipped with a logged line. An empty array saves an empty text, while Null, a scalar or a
// two-dimensional array only logs and keeps the old HTML.
INSTANTIATE_TEST_SUITE_P(
    Rows, DralHtmlArrayTable,
    ::testing::Values(
        HtmlRow{"TextsAndANumber", "['a', 5, 'b']", "a\r\nb\r\n",
                {"DRAL.SetAuditStepHTMLTextArray: data row is not a string",
                 "DRAL.SetAuditStepHTMLTextArray -> Minified parameter is saved. Parameter was: a\r\nb\r\n"}},
        HtmlRow{"EmptyArrayStoresEmpty", "[]", "",
                {"DRAL.SetAuditStepHTMLTextArray -> Minified parameter is saved. Parameter was: "}},
        HtmlRow{"Null", "Null", "old", {"DRAL.SetAuditStepHTMLTextArray: data is null"}},
        HtmlRow{"Scalar", "'<p>'", "old", {"DRAL.SetAuditStepHTMLTextArray: data is not an array"}},
        HtmlRow{"TwoDimensions", "VarArrayCreate([0, 1, 0, 1], 12)", "old",
                {"DRAL.SetAuditStepHTMLTextArray: data is not a 1D array"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DralDeviceTest, HtmlTextAndOpenInfoAreKeptInTheProject) {
    // One script saves the HTML and then calls OpenInfo, which returns True.
    EXPECT_EQ(Run("DRAL.SetAuditStepHTMLText('<b>x</b>'); Result := DRAL.OpenInfo;"), "True");
    EXPECT_EQ(project.FAuditScriptHTML, "<b>x</b>");
    // OpenInfo leaves its mark as a flag on the project, not in the result.
    EXPECT_TRUE(project.FAuditScriptOpenInfo);
    EXPECT_EQ(TakeLog(), (Lines{"DRAL.SetAuditStepHTMLText -> Parameter is saved. Parameter was: <b>x</b>",
                                "DRAL.OpenInfo -> function was called. Info mockup will open."}));
}

// --- objects handed to scripts ---

TDateTime PinnedNow() { return EncodeDate(2026, 12, 24) + EncodeTime(9, 30, 0, 0); }

TEST_F(DralDeviceTest, AnnotationObjectsByLowerCasedNameKeptUntilTheHostGoes) {
    // Fixes the clock so that the date annotation's text is 12/24/2026 rather than the current
    // day.
    SetNowSource(&PinnedNow);
    const std::string fields =
        "Result := r.annotationType + '|' + r.name + '|' + IntToStr(r.linkedImageIndex) + '|' + "
        "IntToStr(r.annotationIndex) + '|' + IntToStr(r.pageIndex) + '|' + IntToStr(Ord(r.isCheckmarked)) + '|' + "
        "r.text + '|' + r.textFont + '|' + FloatToStr(r.textFontSize) + '|' + IntToStr(r.textMaxCharactersPerLine) + "
        "'|' + IntToStr(r.textMaxLines);";
    // The name is lower-cased first, so 'TEXT' yields the type and name "text". Fields are joined
    // with '|', and booleans go through Ord, so True shows as -1.
    EXPECT_EQ(Run("r := DRAL.GetPDFAnnotationObject('D', 'TEXT'); " + fields),
              "text|text|1|3|1|0|Text that was entered for this text annotation field|Helvetica|12|30|3");
    EXPECT_EQ(Run("r := DRAL.GetPDFAnnotationObject('D', 'Date'); " + fields),
              "date|date|1|4|1|0|12/24/2026|Helvetica|12|30|3");
    // Only the checkmark object is checked (-1), and like the signature it has no text, font or
    // size.
    EXPECT_EQ(Run("r := DRAL.GetPDFAnnotationObject('D', 'checkmark'); " + fields),
              "checkmark|checkmark|1|2|1|-1|||0|0|0");
    EXPECT_EQ(Run("r := DRAL.GetPDFAnnotationObject('D', 'signature'); " + fields),
              "signature|signature|1|1|1|0|||0|0|0");
    // An unknown name gives an object whose fields are all empty or zero, not an error.
    EXPECT_EQ(Run("r := DRAL.GetPDFAnnotationObject('D', 'stamp'); " + fields), "||0|0|0|0|||0|0|0");
    // Clears the pinned clock source before later tests run.
    SetNowSource(nullptr);
    // The accessor keeps every object it handed out, one for each of the five calls.
    ASSERT_EQ(accessor.annotationObjectsForDestroying.size(), 5u) << "even the empty object is kept";
    EXPECT_EQ(accessor.annotationObjectsForDestroying[0]->text,
              "Text that was entered for this text annotation field");
    EXPECT_EQ(TakeLog().front(),
              "DRAL.GetPDFAnnotationObject -> function was called. The IDE returns some test data for the various "
              "annotation types.");
}

// Scripts read the rows through typed variables (the compiler then applies the list's default
// property) or through `Items`.
TEST_F(DralDeviceTest, TwoBulkCallsGiveTwoEqualObjectsWhoseRowsScriptsRead) {
    // Row 0 is read through Items explicitly and row 2 through the list's default property; a
    // holds row 0's existing values and b holds row 2's.
    const std::string read =
        "Result := IntToStr(r.items.Count);\n"
        "for i := 0 to r.items.Count - 1 do begin\n"
        "  s := r.items[i];\n"
        "  Result := Result + ';' + s.areaID + ',' + IntToStr(Ord(s.hasExisting)) + ',' + IntToStr(s.existingCount) +\n"
        "    ',' + s.existingOID + ',' + IntToStr(Ord(s.hasRecommendation)) + ',' + IntToStr(s.recommendedCount) +\n"
        "    ',' + FloatToStr(s.unitInstallationCost) + ',' + FloatToStr(s.unitItemCost) + ',' +\n"
        "    FloatToStr(s.unitInstallationPrice) + ',' + FloatToStr(s.unitItemPrice) + ',' +\n"
        "    FloatToStr(s.unitInstallationTax) + ',' + FloatToStr(s.unitMaterialTax) + ',' +\n"
        "    IntToStr(Ord(s.usedInProposal)) + ',' + IntToStr(s.existingInstallationState) + ',' +\n"
        "    IntToStr(s.recommendedInstallationState);\n"
        "end;\n"
        "a := r.items.Items[0].existingValues; b := r.items[2].existingValues;\n"
        "Result := Result + ';' + IntToStr(a[0]) + b[1] + IntToStr(Ord(VarIsNull(b[0]))) +\n"
        "  IntToStr(Ord(VarIsNull(r.items[0].recommendedValues)));\n";
    // There are three rows: 1234 has existing data only, 4567 has a recommendation only (with an
    // empty existing OID), and 8901 has both. The tail "12existing-1-1" is a[0] = 12, b[1] =
    // 'existing', b[0] null (-1) and row 0's recommended values null (-1).
    const std::string expected =
        "3;1234,-1,1,5678,0,0,0,0,0,0,0,0,0,0,0;4567,0,0,,-1,2,1,4,2,5,3,0,-1,0,0;8901,-1,2,1234,-1,2,1,4,2,5,3,0,-1,0,0;"
        "12existing-1-1";
    const std::string declarations = "var r: TDataAccessorBulkResult; s: TDataAccessorBulkResultRow; i: Integer; a, b;\n";
    EXPECT_EQ(RunScript("function Main: Variant;\n" + declarations +
                        "begin\nr := DRAL.RetrieveGlobalPropertiesRecommendedAndExistingBulk('C', ['p'], True, 'P');\n" +
                        read + "end;\n"),
              expected);
    // Empty and Null arguments give the same rows as the first call.
    EXPECT_EQ(RunScript("function Main: Variant;\n" + declarations +
                        "begin\nr := DRAL.RetrieveGlobalPropertiesRecommendedAndExistingBulk('', Null, False, '');\n" +
                        read + "end;\n"),
              expected);
    // Each call hands out its own result object, and the accessor keeps both.
    ASSERT_EQ(accessor.DataAccessorBulkResultObjectsForDestroying.size(), 2u);
    EXPECT_NE(accessor.DataAccessorBulkResultObjectsForDestroying[0].get(),
              accessor.DataAccessorBulkResultObjectsForDestroying[1].get());
    EXPECT_TRUE(TakeLog().empty()) << "the bulk retrieval writes no line";
}

TEST_F(DralDeviceTest, ARowIndexOutsideTheListEndsTheScript) {
    // With three rows, index 3 is past the end of the items list.
    const std::string result = RunScript(
        "function Main: Variant;\nvar r: TDataAccessorBulkResult;\nbegin\n"
        "r := DRAL.RetrieveGlobalPropertiesRecommendedAndExistingBulk('C', [], True, '');\n"
        "Result := r.items[3].areaID;\nend;\n");
    // The failure comes back as the run's result text, not as a thrown exception, so only the
    // message fragment is searched for.
    EXPECT_NE(result.find("Argument out of range"), std::string::npos) << result;
}

TEST_F(DralDeviceTest, ScriptsReadTheSampleUtilities) {
    // Utilities is read without being declared in the script. It holds five sample entries, and
    // entry 4 (Propane) supplies the numbers and the account text at the end.
    EXPECT_EQ(RunScript("function Main: Variant;\nvar s: TDataAccessorUtility; i: Integer;\nbegin\n"
                        "Result := IntToStr(Utilities.items.Count);\n"
                        "for i := 0 to Utilities.items.Count - 1 do begin\n"
                        "  s := Utilities.items[i];\n"
                        "  Result := Result + ';' + s.Name + ',' + s.FuelType;\n"
                        "end;\n"
                        "s := Utilities.items.Items[4];\n"
                        "Result := Result + ';' + FloatToStr(s.Cost) + ',' + FloatToStr(s.Usage) + ',' +\n"
                        "  FloatToStr(s.CostPeak) + ',' + FloatToStr(s.UsagePeak) + ',' + s.AccountNumber + ',' +\n"
                        "  FloatToStr(s.UnitCost) + ',' + FloatToStr(s.UnitCostPeak);\n"
                        "end;\n"),
              "5;Electricityco,Electricity;Gasco,Gas;Oilco,Oil;Waterco,Water;Propaneco,Propane;"
              "100,100,200,200,12345,1,1");
}

}  // namespace
}  // namespace dral
