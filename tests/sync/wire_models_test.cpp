// The wire models: keys exact and in order, empty texts and arrays written, missing members
// keeping the initial value, the one key read in any letter case, optional numbers, members of
// the wrong JSON kind, the validator's copy, and whole fixtures kept through a round trip.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "model/json_document.h"
#include "sync/catalogue_models.h"
#include "sync/exchange_models.h"
#include "sync/file_descriptor_models.h"
#include "sync/mapping_models.h"
#include "sync/optional_values.h"
#include "sync/program_models.h"
#include "sync/user_models.h"
#include "tests/fixtures/fixture_file.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

// A new model of each class written out: every key, in declaration order, with its initial value.
struct EmptyModelRow {
    const char* name;
    // Deferred, so each row builds and writes its fresh model only when its test runs, not while
    // the table is being initialised.
    std::function<std::string()> write;
    // Compared as a plain string, so key order, spacing and number form all have to match exactly,
    // for example "count":0 and not 0.0.
    const char* expected;

    // gtest finds this friend through argument-dependent lookup and uses it to print a row in
    // failure messages; without it gtest would dump the row's raw bytes, since std::function
    // cannot be printed.
    friend void PrintTo(const EmptyModelRow& row, std::ostream* os) { PrintRow(os, row.name, row.expected); }
};

// Returns a lambda that captures nothing: it default-constructs Model and writes it, giving one
// instantiation per model class in the table.
template <class Model>
std::function<std::string()> WriteNew() {
    return [] { return WriteJsonDocument(Model()); };
}

// The rows fix the initial values: texts are "", numbers 0, flags false, single nested models null
// and arrays []. Optional numbers such as FloatValue are null, and the unset ActivityDateTime is
// written as the fixed text in its row. materialTaxPercentage starts as "" while
// installationTaxPercentage starts as 0, because the two differ in kind.
const EmptyModelRow kEmptyModelRows[] = {
    {"TokenRequestCredentials", WriteNew<TQDEModel_TokenRequestCredentials>(), R"({"userName":"","passWord":""})"},
    {"Token", WriteNew<TQDEModel_Token>(), R"({"token":"","userID":"","fullName":""})"},
    {"User", WriteNew<TQDEModel_User>(),
     R"({"userName":"","fullName":"","address":"","zip":"","email":"","phone1":"","phone2":"","fax":"",)"
     R"("organization":"","city":"","state":"","organizationID":"","role":"","appContainer":"",)"
     R"("ExternalSystemUserID":"","ExternalSystemUserPWD":"","id":""})"},
    {"ValueListMapping", WriteNew<TQDEModel_ValueListMapping>(), R"({"ClassIdentifier":"","ColumnName":"","DataType":""})"},
    {"AreaItemClassMappingModule", WriteNew<TQDEModel_AreaItemClassMappingModule>(),
     R"({"MappingModule":"","ClassMappings":[]})"},
    {"AreaItemClassMapping", WriteNew<TQDEModel_AreaItemClassMapping>(),
     R"({"TargetType":"","ClassIdentifier":"","DisplayGroups":"","IsControl":false,"Properties":[]})"},
    {"MappingProperty", WriteNew<TQDEModel_MappingProperty>(),
     R"({"Name":"","ColumnName":"","DataType":"","DisplayGroup":"","ValueListClassType":"",)"
     R"("AllowManualVLEntries":false,"IsReadOnly":false})"},
    {"ValueListItem", WriteNew<TQDEModel_ValueListItem>(),
     R"({"ClassIdentifier":"","organizationID":"","id":"","StringValue":"","FloatValue":null,"IntegerValue":null})"},
    {"HashID", WriteNew<TQDEModel_HashID>(), R"({"hash":""})"},
    {"AreaItemTypeDescriptorWithCount", WriteNew<TQDEModel_AreaItemTypeDescriptorWithCount>(),
     R"({"typeName":"","name":"","tag":"","navigationItem":"","count":0})"},
    {"ProgramDescriptor", WriteNew<TQDEModel_ProgramDescriptor>(), R"({"id":"","title":"","description":""})"},
    {"Program", WriteNew<TQDEModel_Program>(),
     R"({"title":"","description":"","permissions":null,"valueListValues":null,)"
     R"("valueListOverrideManualEntries":null,"measures":null,"isMultiFamily":false,"fundingSources":null,)"
     R"("reports":null,"classIdentifiers":null,"signableDocuments":null,)"
     R"("useFundingSourceFilteringForExistingItems":false,"UsesRecommendations":false,)"
     R"("BuildingInfoClassIDForNewFiles":"","SExpressionsBuildingInfoForNewFiles1":"",)"
     R"("SExpressionsBuildingInfoForNewFiles2":"","SExpressionsBuildingInfoForNewFiles3":"",)"
     R"("SExpressionsBuildingInfoForNewFiles4":"","SExpressionsBuildingInfoForNewFiles5":"",)"
     R"("ClientInfoClassIDForNewFiles":"","SExpressionsClientInfoForNewFiles1":"",)"
     R"("SExpressionsClientInfoForNewFiles2":"","SExpressionsClientInfoForNewFiles3":"",)"
     R"("SExpressionsClientInfoForNewFiles4":"","SExpressionsClientInfoForNewFiles5":"","FilterColumn":"",)"
     R"("TaxInstallation":0,"TaxMaterial":0,"TaxInstallationExpression":"","TaxMaterialExpression":"",)"
     R"("BuildingInfoFlags":"","ProgramLookupTables":"","IsHideOperatingScheduleFunctionality":false,)"
     R"("Logos":null,"AuditScriptItems":null,"ClientInfoScripts":null,"BuildingInfoScripts":null,)"
     R"("AreaItemScripts":null})"},
    {"ProgramPermissions", WriteNew<TQDEModel_ProgramPermissions>(),
     R"({"moduleNames":[],"areaItemTypes":[],"areaItemProperties":[]})"},
    {"ProgramAreaItemProperty", WriteNew<TQDEModel_ProgramAreaItemProperty>(),
     R"({"typeName":"","propertyName":"","validator":null})"},
    {"AreaItemPropertyValidator", WriteNew<AreaItemPropertyValidator>(),
     R"({"validateOnExisting":false,"validateOnRecommended":false,"validator":null})"},
    {"FundingSources", WriteNew<TQDEModel_TFundingSources>(), R"({"fundingSources":[]})"},
    {"FundingSource", WriteNew<TQDEModel_FundingSource>(), R"({"id":"","name":"","costItems":[]})"},
    {"FundingSourceCost", WriteNew<TQDEModel_FundingSourceCost>(),
     R"({"id":"","catalogItemID":"","productCode":"","materialPrice":0,"materialTaxPercentage":"",)"
     R"("installationPrice":0,"installationTaxPercentage":0,"measureCode":"","measureTypeCode":"",)"
     R"("subProgramCode":"","measureReportGroup":"","measureMaxPrice":0,"measureMaxCost":0,)"
     R"("measureMaxCostUnit":"","measureMaxCostUnitQty":0,"measurePriority":false,"BudgetTypeID":"",)"
     R"("measureClassification":"","measureReimbursementCode":"","measureUtilityRebate":"",)"
     R"("measurePreCondition":"","measurePostCondition":"","measureDeemedSavingsValue":"",)"
     R"("measureDeemedSavingsUnits":"","incentive":null,"applicability":null})"},
    {"ProgramReports", WriteNew<TQDEModel_ProgramReports>(), R"({"reports":[]})"},
    {"ProgramReport", WriteNew<TQDEModel_ProgramReport>(), R"({"id":"","title":"","content":""})"},
    {"ClassIdentifiers", WriteNew<TQDEModel_ClassIdentifiers>(), R"({"items":[]})"},
    {"SignableDocuments", WriteNew<TQDEModel_SignableDocuments>(), R"({"documents":[]})"},
    {"SignableDocument", WriteNew<TQDEModel_SignableDocument>(),
     R"({"id":"","title":"","docType":"","content":"","isRequired":false})"},
    {"FileDescriptor", WriteNew<TQDEModel_FileDescriptor>(),
     R"({"id":"","fileInfo":null,"programID":"","clientInfo":null,"fileStatistics":null,"buildingInfo":null,)"
     R"("utilities":[],"proposals":[],"documents":[]})"},
    {"FileInfo", WriteNew<TQDEModel_FileInfo>(),
     R"({"fileId":"","fileType":"","fileState":"","lastUpdated":"","owner":null,"AssignedTo":[],"VisibleTo":[],)"
     R"("siteAssessmentDate":""})"},
    {"UserAssignment", WriteNew<TQDEModel_UserAssignment>(), R"({"userID":""})"},
    {"FileClientInfo", WriteNew<TQDEModel_FileClientInfo>(),
     R"({"company":"","street":"","state":"","city":"","zip":""})"},
    {"FileStatistics", WriteNew<TQDEModel_FileStatistics>(),
     R"({"areaCount":0,"areaItemCount":0,"AuditEnergyUsageElectricity":0,"AuditEnergyUsageOil":0,)"
     R"("AuditEnergyUsageGas":0,"AuditEnergyUsageWater":0})"},
    {"BuildingInfo", WriteNew<TQDEModel_BuildingInfo>(),
     R"({"BuildingType":"","FacilityLabel":"","TotalArea":0,"YearBuilt":0,"BuildingStatus":"",)"
     R"("ProposedPowerDensities":[],"RealPowerDensities":[]})"},
    {"PowerDensity", WriteNew<TQDEModel_PowerDensity>(), R"({"Tag":"","Value":0})"},
    {"UtilityInfo", WriteNew<TQDEModel_UtilityInfo>(), R"({"name":"","fuelType":"","cost":0,"usage":0})"},
    {"FileProposals", WriteNew<TQDEModel_FileProposals>(),
     R"({"proposalID":"","title":"","description":"","energySavings":[]})"},
    {"EnergyInfo", WriteNew<TQDEModel_EnergyInfo>(),
     R"({"fuelType":"","costSavingsInPeak":0,"usageReductionInPeak":0,"costSavingsNonPeak":0,)"
     R"("usageReductionNonPeak":0})"},
    {"FileDocument", WriteNew<TQDEModel_FileDocument>(),
     R"({"name":"","pages":[],"isSigned":false,"numberOfPages":0})"},
    {"Photo", WriteNew<TQDEModel_Photo>(), R"({"name":"","data":""})"},
    {"ActivityDto", WriteNew<TQDEModel_ActivityDto>(),
     R"({"ID":"","userID":"","fileID":"","ActivityDateTime":"1899-12-30T00:00:00.000Z","activity":0,"fileType":""})"},
    {"Email", WriteNew<TQDEModel_Email>(),
     R"({"sendTo":"","subject":"","body":"","attachment":"","attachmentType":"","attachmentFilename":""})"},
};

class EmptyModelTest : public ::testing::TestWithParam<EmptyModelRow> {};

TEST_P(EmptyModelTest, WritesEveryKeyInOrder) { EXPECT_EQ(GetParam().write(), GetParam().expected); }

// RowName() names each generated test after its row, so a failure points to the model class.
INSTANTIATE_TEST_SUITE_P(Models, EmptyModelTest, ::testing::ValuesIn(kEmptyModelRows), RowName());

TEST(WireModelTest, ActivityTimeIsWrittenInUtcWithMilliseconds) {
    TQDEModel_ActivityDto activity;
    activity.userID = "U-17";
    activity.fileID = "F-1";
    // The fields run year, month, day, hour, minute, second and millisecond. Traced through,
    // {2023,3,3,14,5,9,250} becomes "2023-03-03T14:05:09.250Z", with two-digit padding and
    // three-digit milliseconds.
    activity.ActivityDateTime = JsonDateTime{2023, 3, 3, 14, 5, 9, 250};
    activity.activity = 1;
    activity.fileType = "SiteAssessment";
    // ID is never set, yet it is still written first as "", which keeps declaration order.
    EXPECT_EQ(WriteJsonDocument(activity),
              R"({"ID":"","userID":"U-17","fileID":"F-1","ActivityDateTime":"2023-03-03T14:05:09.250Z",)"
              R"("activity":1,"fileType":"SiteAssessment"})");
}

TEST(WireModelTest, KeysAreMatchedExactly) {
    // No key here matches exactly: UsesRecommendations appears in all-lower and all-upper case,
    // Title is capitalised and isMultiFamily is lower-cased.
    auto program = ReadJsonDocument<TQDEModel_Program>(
        R"({"usesrecommendations":true,"USESRECOMMENDATIONS":true,"Title":"x","ismultifamily":true})");
    EXPECT_FALSE(program->UsesRecommendations);
    EXPECT_FALSE(program->isMultiFamily);
    EXPECT_EQ(program->title, "");
    // Assigning to the pointer again frees the first model before the exact-key read is checked.
    program = ReadJsonDocument<TQDEModel_Program>(R"({"UsesRecommendations":true})");
    EXPECT_TRUE(program->UsesRecommendations);
}

TEST(WireModelTest, SiteAssessmentDateIsReadInAnyLetterCase) {
    for (const char* key : {"siteAssessmentDate", "SiteAssessmentDate", "SITEASSESSMENTDATE", "siteassessmentdate"}) {
        // Builds {"fileInfo":{"<key>":"..."}}, so the case-blind match is exercised inside the
        // nested FileInfo.
        const std::string text = std::string(R"({"fileInfo":{")") + key + R"(":"2026-12-01T00:00:00.000Z"}})";
        auto descriptor = ReadJsonDocument<TQDEModel_FileDescriptor>(text);
        // ASSERT ends the whole test before fileInfo is dereferenced; the streamed key names the
        // spelling that failed.
        ASSERT_NE(descriptor->fileInfo, nullptr) << key;
        EXPECT_EQ(descriptor->fileInfo->SiteAssessmentDate, "2026-12-01T00:00:00.000Z") << key;
    }
    // The exact spelling wins over another.
    auto info = ReadJsonDocument<TQDEModel_FileInfo>(
        R"({"SiteAssessmentDate":"other","siteAssessmentDate":"exact","FileId":"not read"})");
    // The exact spelling wins even though the other spelling comes first in the text.
    EXPECT_EQ(info->SiteAssessmentDate, "exact");
    // FileId differs from fileId only in case and is still not read, so only this one key is
    // matched without regard to case.
    EXPECT_EQ(info->fileId, "");
    // A wrong kind under another spelling is refused like any other member.
    EXPECT_THROW(ReadJsonDocument<TQDEModel_FileInfo>(R"({"SiteAssessmentDate":5})"), EJsonDocumentError);
}

TEST(WireModelTest, ProgramWithoutSignableDocumentsHasNone) {
    // reports is given as an object with an empty array, so it becomes a non-null model with an
    // empty list; absent nested members stay null.
    auto program = ReadJsonDocument<TQDEModel_Program>(R"({"title":"T","reports":{"reports":[]}})");
    EXPECT_EQ(program->signableDocuments, nullptr);
    EXPECT_EQ(program->permissions, nullptr);
    ASSERT_NE(program->reports, nullptr);
    EXPECT_TRUE(program->reports->reports.empty());
    // Destroying a model whose nested pointers are partly null is exercised explicitly here.
    program.reset();  // frees only what exists (checked by the address sanitizer)
}

TEST(WireModelTest, MissingMembersKeepTheirValue) {
    TQDEModel_User user;
    user.email = "kept@example.invalid";
    // ReadJSON onto an existing model, rather than ReadJsonDocument, lets earlier values show
    // through. "email":null counts as missing, so the preset text is kept.
    ReadJSON(nlohmann::json::parse(R"({"fullName":"New Name","email":null})"), user);
    EXPECT_EQ(user.fullName, "New Name");
    EXPECT_EQ(user.email, "kept@example.invalid");
    EXPECT_EQ(user.userName, "");

    TQDEModel_FundingSourceCost cost;
    // An empty object reads nothing and does not raise; nested pointers and numbers keep their
    // initial values.
    ReadJSON(nlohmann::json::parse("{}"), cost);
    EXPECT_EQ(cost.incentive, nullptr);
    EXPECT_EQ(cost.materialPrice, 0);
}

TEST(WireModelTest, OptionalNumbersAreNumberOrNull) {
    auto item = ReadJsonDocument<TQDEModel_ValueListItem>(R"({"FloatValue":2.5,"IntegerValue":7})");
    ASSERT_TRUE(item->FloatValue.hasValue());
    // 2.5 is exactly representable as a double, so exact equality is sound.
    EXPECT_EQ(item->FloatValue.value(), 2.5);
    ASSERT_TRUE(item->IntegerValue.hasValue());
    EXPECT_EQ(item->IntegerValue.value(), 7);
    EXPECT_EQ(WriteJsonDocument(*item),
              R"({"ClassIdentifier":"","organizationID":"","id":"","StringValue":"","FloatValue":2.5,"IntegerValue":7})");

    // null clears an optional number, unlike the text member above, where null kept the old value.
    ReadJSON(nlohmann::json::parse(R"({"FloatValue":null})"), *item);
    EXPECT_FALSE(item->FloatValue.hasValue());
    EXPECT_TRUE(item->IntegerValue.hasValue());  // missing: kept
    // A fraction is refused for an integer member instead of being truncated.
    EXPECT_THROW(ReadJsonDocument<TQDEModel_ValueListItem>(R"({"IntegerValue":1.5})"), EJsonDocumentError);
    // 4294967296 is 2^32, just past any 32-bit range, and is refused rather than wrapped.
    EXPECT_THROW(ReadJsonDocument<TQDEModel_ValueListItem>(R"({"IntegerValue":4294967296})"), EJsonDocumentError);
}

// A member of the wrong JSON kind raises, naming its key.
struct WrongKindRow {
    const char* name;
    // Builds a fresh model and reads into it; only the exception it raises matters.
    std::function<void(const nlohmann::json&)> read;
    const char* json;
    // The key the error message must contain, wrapped in double quotes.
    const char* key;

    friend void PrintTo(const WrongKindRow& row, std::ostream* os) { PrintRow(os, row.name, row.json, row.key); }
};

template <class Model>
std::function<void(const nlohmann::json&)> ReadInto() {
    return [](const nlohmann::json& object) {
        // A fresh model per call, so rows never share state.
        Model model;
        ReadJSON(object, model);
    };
}

// The two tax rows check both directions of kind: one member must be text, the other a number.
// DeepInNestedModel expects the innermost key userID to be named, not fileInfo or owner.
// "yesterday" shows that text which is not a date also raises.
const WrongKindRow kWrongKindRows[] = {
    {"TokenNumber", ReadInto<TQDEModel_Token>(), R"({"token":5})", "token"},
    {"UserArray", ReadInto<TQDEModel_User>(), R"({"email":["a"]})", "email"},
    {"MaterialTaxIsText", ReadInto<TQDEModel_FundingSourceCost>(), R"({"materialTaxPercentage":7.25})",
     "materialTaxPercentage"},
    {"InstallationTaxIsNumber", ReadInto<TQDEModel_FundingSourceCost>(), R"({"installationTaxPercentage":"6.5"})",
     "installationTaxPercentage"},
    {"NestedObjectIsArray", ReadInto<TQDEModel_Program>(), R"({"permissions":[]})", "permissions"},
    {"ArrayIsObject", ReadInto<TQDEModel_FileDescriptor>(), R"({"utilities":{}})", "utilities"},
    {"ArrayElementIsText", ReadInto<TQDEModel_FileDescriptor>(), R"({"documents":["x"]})", "documents"},
    {"TextArrayHoldsNumber", ReadInto<TQDEModel_ProgramPermissions>(), R"({"moduleNames":[1]})", "moduleNames"},
    {"BooleanIsText", ReadInto<TQDEModel_MappingProperty>(), R"({"IsReadOnly":"true"})", "IsReadOnly"},
    {"IntegerHasFraction", ReadInto<TQDEModel_AreaItemTypeDescriptorWithCount>(), R"({"count":1.5})", "count"},
    {"DateIsNumber", ReadInto<TQDEModel_ActivityDto>(), R"({"ActivityDateTime":0})", "ActivityDateTime"},
    {"DateIsNoDate", ReadInto<TQDEModel_ActivityDto>(), R"({"ActivityDateTime":"yesterday"})", "ActivityDateTime"},
    {"DeepInNestedModel", ReadInto<TQDEModel_FileDescriptor>(), R"({"fileInfo":{"owner":{"userID":false}}})",
     "userID"},
};

class WrongKindTest : public ::testing::TestWithParam<WrongKindRow> {};

TEST_P(WrongKindTest, RaisesNamingTheKey) {
    const WrongKindRow& row = GetParam();
    try {
        // A malformed row JSON would make parse throw its own exception, which is not caught here,
        // so gtest reports it as an error.
        row.read(nlohmann::json::parse(row.json));
        // Reached only when read returned normally.
        FAIL() << "nothing raised";
    } catch (const EJsonDocumentError& error) {
        // Searching for the quoted key, such as "\"count\"", requires the key as a whole quoted
        // token and not just as part of another word.
        EXPECT_NE(std::string(error.what()).find(std::string("\"") + row.key + "\""), std::string::npos)
            << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, WrongKindTest, ::testing::ValuesIn(kWrongKindRows), RowName());

TEST(WireModelTest, ValidatorCloneIsADeepCopy) {
    // Clone of a null pointer returns null instead of raising.
    EXPECT_EQ(AreaItemPropertyValidator::Clone(nullptr), nullptr);

    auto source = ReadJsonDocument<AreaItemPropertyValidator>(
        R"({"validateOnExisting":true,"validateOnRecommended":true,"validator":{"_operator":">",)"
        R"("_operand1":{"_type":"variable","_variable":"Wattage","_literal":"","_expression":null},)"
        R"("_operand2":null,"_operand3":null,"resultStoragePropertyName":"R"}})");
    // Clone takes a raw pointer and returns a copy the caller owns.
    std::unique_ptr<AreaItemPropertyValidator> copy = AreaItemPropertyValidator::Clone(source.get());
    // Captured before the source is destroyed, for the comparison after it.
    const std::string before = WriteJsonDocument(*source);
    EXPECT_EQ(WriteJsonDocument(*copy), before);
    ASSERT_NE(copy->validator, nullptr);
    // Different addresses at both the validator and the operand level show that the nested
    // expression tree was copied, not shared.
    EXPECT_NE(copy->validator.get(), source->validator.get());
    EXPECT_NE(copy->validator->_operand1.get(), source->validator->_operand1.get());
    source.reset();
    // Writing the copy after the source is freed would touch freed memory if anything were still
    // shared.
    EXPECT_EQ(WriteJsonDocument(*copy), before);

    // A validator with no expression: its flags are copied and its null validator stays null.
    AreaItemPropertyValidator bare;
    bare.validateOnRecommended = true;
    copy = AreaItemPropertyValidator::Clone(&bare);
    EXPECT_TRUE(copy->validateOnRecommended);
    EXPECT_EQ(copy->validator, nullptr);
}

// Every value of a full fixture survives reading and writing: the written JSON equals the
// fixture, and reading it again writes the same bytes.
template <class Model>
void ExpectRoundTrip(const nlohmann::json& fixture) {
    Model model;
    ReadJSON(fixture, model);
    const std::string written = WriteJsonDocument(model);
    // Comparing parsed values ignores the fixture's whitespace and key order, but every key and
    // value must survive and nothing may be added.
    EXPECT_EQ(nlohmann::json::parse(written), fixture);
    Model again;
    ReadJSON(nlohmann::json::parse(written), again);
    // The second pass compares bytes, so writing what was read back is stable.
    EXPECT_EQ(WriteJsonDocument(again), written);
}

TEST(WireModelTest, FullProgramKeepsEveryValue) {
    const nlohmann::json fixture = nlohmann::json::parse(ReadFixtureFile("service/program.json"));
    ExpectRoundTrip<TQDEModel_Program>(fixture);
    // Read a second time into a typed model to check individual values.
    auto program = ReadJsonDocument<TQDEModel_Program>(ReadFixtureFile("service/program.json"));
    ASSERT_NE(program->fundingSources, nullptr);
    // at() throws if the fixture lacks these entries, failing the test instead of reading out of
    // bounds.
    const TQDEModel_FundingSourceCost& cost = program->fundingSources->fundingSources.at(0).costItems.at(0);
    // The two tax members keep different JSON kinds: text "7.25" and the number 6.5.
    EXPECT_EQ(cost.materialTaxPercentage, "7.25");
    EXPECT_EQ(cost.installationTaxPercentage, 6.5);
    ASSERT_NE(cost.incentive, nullptr);
    EXPECT_EQ(cost.incentive->_operator, ">");
    // A cost item without applicability keeps a null pointer after reading.
    EXPECT_EQ(program->fundingSources->fundingSources.at(0).costItems.at(1).applicability, nullptr);
    EXPECT_EQ(program->permissions->areaItemProperties.at(1).validator, nullptr);
    EXPECT_EQ(program->SExpressionsClientInfoForNewFiles5, "(set c5 5)");
}

TEST(WireModelTest, FullFileDescriptorsKeepEveryValue) {
    const nlohmann::json fixture = nlohmann::json::parse(ReadFixtureFile("service/file_descriptors.json"));
    // Without this check, iterating an object would walk its values as if they were descriptors.
    ASSERT_TRUE(fixture.is_array());
    for (const nlohmann::json& descriptor : fixture) ExpectRoundTrip<TQDEModel_FileDescriptor>(descriptor);
}

TEST(WireModelTest, UserRecordKeepsEveryValue) {
    nlohmann::json user = nlohmann::json::object();
    // JsonMembers calls the visitor once per member key; the second argument is ignored. Each key
    // gets a distinct text, such as "v-email", so a swapped or dropped member shows in the round
    // trip.
    TQDEModel_User::JsonMembers([&](std::string_view key, auto) { user[std::string(key)] = "v-" + std::string(key); });
    ExpectRoundTrip<TQDEModel_User>(user);
}

}  // namespace
}  // namespace dral
