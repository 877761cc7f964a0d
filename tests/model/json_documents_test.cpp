// The JSON documents kept in text columns: reading routines, written keys, round trips and the
// visibility operations.
#include <gtest/gtest.h>

#include "model/area_item_notes.h"
#include "model/audit_step_state.h"
#include "model/dynamic_ui_configuration.h"
#include "model/dynamic_visibilities.h"
#include "model/json_document.h"
#include "model/pdf_annotation.h"
#include "model/program_logos.h"
#include "model/program_lookup_tables.h"
#include "model/signable_documents.h"

namespace dral {
namespace {

// Quotes, back-slash, slash, a line break, a letter outside ASCII and one beyond U+FFFF.
const std::string kTricky = "Say \"hi\" \\ a/b\ncaf\xC3\xA9 \xF0\x9F\x98\x80";

// A new default configuration: the 33 keys of the two-column table, left column first.
const std::string kDefaultUIConfiguration =
    R"({"isFileUploadButtonEnabled":false,"isNotesAndMeasuresDisabled":false,)"
    R"("isDrawingsDisabled":false,"isBuildingInfoDisabled":false,)"
    R"("isClientInfoDisabled":false,"isAssessmentDateDisabled":false,)"
    R"("isProposalsDisabled":false,"isReadNotesDisabled":false,)"
    R"("isDirectionsDisabled":false,"isAllocationListDisabled":false,)"
    R"("isProgramListDisabled":false,"isClientAddressDisabled":false,)"
    R"("isAddToDoButtonEnabled":false,"isFileUploadButtonDisabled":false,)"
    R"("isEnabledPhotoButton":true,"isAdvancedRegionCollapsed":false,)"
    R"("isShowExistingOnly":false,"isHideAlreadyUsedItems":false,)"
    R"("isAddItemRecommendButtonDisabled":false,)"
    R"("isItemInfoRecommendButtonDisabled":false,"additionalMeasureButtonText":"",)"
    R"("isAddItemCountButtonBypassed":false,"isProposalEditUtilitiesHidden":false,)"
    R"("isProposalCostSavingTabHidden":false,"isProposalOtherTabHidden":false,)"
    R"("isProposalItemCostTabHidden":false,"proposalCostSavingTabText":"",)"
    R"("proposalOtherTabText":"","proposalItemCostTabText":"",)"
    R"("isAddDeleteProposalHeaderHidden":false,"isAddItemBackButtonHidden":false,)"
    R"("isAddItemAreaBurgerButtonHidden":false,"isAddItemAreaComboDisabled":false})";

// Replaces only the first occurrence of `from`. `from` must occur, because find would return npos
// and replace would then throw std::out_of_range.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(DynamicUIConfiguration, TheEmptyTextAndNullGiveTheDefaultAndAnEmptyObjectAllFalse) {
    // Here "null" gives the default just like empty text, unlike the general rule where it gives
    // no document.
    for (const char* text : {"", "null"}) {
        auto configuration = JSONDynamicUIConfiguration::FromJSONString(text);
        ASSERT_NE(configuration, nullptr) << text;
        EXPECT_EQ(configuration->ToJSONString(), kDefaultUIConfiguration) << text;
    }
    // "{}" leaves every member at its constructed value. Only isEnabledPhotoButton, whose default
    // is true, differs from the default text.
    auto empty = JSONDynamicUIConfiguration::FromJSONString("{}");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->ToJSONString(),
              Replaced(kDefaultUIConfiguration, R"("isEnabledPhotoButton":true)", R"("isEnabledPhotoButton":false)"));
    // Blanks still give no document, and a value that is not an object still throws.
    EXPECT_EQ(JSONDynamicUIConfiguration::FromJSONString(" "), nullptr) << "blanks follow the general rules";
    EXPECT_THROW(JSONDynamicUIConfiguration::FromJSONString("[]"), EJsonDocumentError);
}

TEST(AuditStepStateData, TheEmptyTextGivesTheDefaultNullNothingAndAnEmptyObjectAllEmpty) {
    // Empty text gives the default, with three visibility flags true and preset button texts and
    // glyphs. Here "null" gives no document.
    auto state = JSONAuditStepStateData::FromJSONString("");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->ToJSONString(),
              R"({"isCompleted":false,"isEnabled":false,"isVisible":true,"isLeftButtonVisible":false,)"
              R"("isRightButtonVisible":true,"isInfoButtonVisible":true,"leftButtonText":"",)"
              R"("rightButtonText":"Open...","infoButtonText":"Info...","leftButtonGlyph":"H",)"
              R"("rightButtonGlyph":"H","infoButtonGlyph":"q"})");
    EXPECT_EQ(JSONAuditStepStateData::FromJSONString("null"), nullptr);
    // An empty object writes every flag false and every text empty, so the defaults above are not
    // the members' constructed values.
    auto empty = JSONAuditStepStateData::FromJSONString("{}");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->ToJSONString(),
              R"({"isCompleted":false,"isEnabled":false,"isVisible":false,"isLeftButtonVisible":false,)"
              R"("isRightButtonVisible":false,"isInfoButtonVisible":false,"leftButtonText":"",)"
              R"("rightButtonText":"","infoButtonText":"","leftButtonGlyph":"",)"
              R"("rightButtonGlyph":"","infoButtonGlyph":""})");
}

TEST(AuditStepStateData, AMemberOfTheWrongTypeNamesItsKey) {
    try {
        // The message quotes the key exactly, as shown.
        JSONAuditStepStateData::FromJSONString(R"({"isEnabled":"yes"})");
        ADD_FAILURE() << "no error";
    } catch (const EJsonDocumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid value for member \"isEnabled\"");
    }
}

TEST(PDFAnnotation, EveryTextThatCannotBeReadGivesNothingAndRaisesNothing) {
    // Every failing text gives null and nothing is thrown. The list covers empty text, null,
    // blanks, an array, a truncated object, a wrong type, numbers out of the pageIndex range
    // (4294967296 is one past the uint32 maximum) and a byte that is not valid UTF-8.
    for (const char* text : {"", "null", "  ", "[]", "{", "{\"name\":5}", "{\"pageIndex\":1e40}",
                             "{\"pageIndex\":4294967296}", "\xFF"}) {
        EXPECT_EQ(TJSONPDFAnnotation::FromJSONString(text), nullptr) << text;
    }
    // Keys that are absent keep their constructed values, so annotationType stays empty.
    auto annotation = TJSONPDFAnnotation::FromJSONString(R"({"name":"Sign here","pageIndex":2,"textFontSize":10.5})");
    ASSERT_NE(annotation, nullptr);
    EXPECT_EQ(annotation->name, "Sign here");
    EXPECT_EQ(annotation->pageIndex, 2);
    EXPECT_EQ(annotation->textFontSize, 10.5);
    EXPECT_EQ(annotation->annotationType, "");
}

// Written, read back and written again, a document gives the same text; `check` then looks at
// members of the copy directly.
template <class Document, class Check>
void ExpectRoundTrip(const Document& document, Check check) {
    // An ASSERT failure here returns only from this function, so `check` is not run for a document
    // that did not read back.
    const std::string text = WriteJsonDocument(document);
    std::unique_ptr<Document> back = ReadJsonDocument<Document>(text);
    ASSERT_NE(back, nullptr) << text;
    // Comparing the written texts covers every member, including those that `check` does not
    // inspect.
    EXPECT_EQ(WriteJsonDocument(*back), text);
    check(*back);
}

TEST(JsonDocuments, RoundTripsKeepTextsWithQuotesSlashesAndNonAsciiLetters) {
    JSONDynamicUIConfiguration ui;
    // A flag changed from its default and a tricky text show that both are written and read.
    ui.isProposalOtherTabHidden = true;
    ui.proposalOtherTabText = kTricky;
    ExpectRoundTrip(ui, [](const JSONDynamicUIConfiguration& back) {
        EXPECT_EQ(back.proposalOtherTabText, kTricky);
        EXPECT_TRUE(back.isProposalOtherTabHidden);
    });

    auto state = JSONAuditStepStateData::NewDefault();
    state->rightButtonText = kTricky;
    ExpectRoundTrip(*state, [](const JSONAuditStepStateData& back) { EXPECT_EQ(back.rightButtonText, kTricky); });

    JSONDynamicVisibilities visibilities;
    // 0xFFFFFFFF is the top of the colour range and must come back unsigned and unchanged.
    visibilities.items = {{kTricky, true, 0xFFFFFFFF}, {"b", false, 0}};
    ExpectRoundTrip(visibilities, [](const JSONDynamicVisibilities& back) {
        ASSERT_EQ(back.items.size(), 2u);
        EXPECT_EQ(back.items[0].mappedPropertyName, kTricky);
        EXPECT_EQ(back.items[0].backgroundColor, 0xFFFFFFFFu);
    });

    JSONProgramLookupTables tables;
    // Simple tables hold key–value pairs, and dual tables hold a primary key, a secondary key and
    // a value.
    tables.simpleTables = {{"Fuel", {{"Gas", kTricky}, {"Oil", "2"}}}};
    tables.dualTables = {{"Rates", {{"A", "B", "1.5"}}}};
    ExpectRoundTrip(tables, [](const JSONProgramLookupTables& back) {
        ASSERT_EQ(back.simpleTables.size(), 1u);
        EXPECT_EQ(back.simpleTables[0].items[0].value, kTricky);
        EXPECT_EQ(back.dualTables[0].items[0].keySecondary, "B");
    });

    JSONProgramLogos logos;
    logos.items = {{"Power & Light", kTricky}};
    ExpectRoundTrip(logos, [](const JSONProgramLogos& back) { EXPECT_EQ(back.items[0].logoFilename, kTricky); });

    TSignableDocuments documents;
    // emplace_back returns a reference to the new element, which is then filled in place.
    TSignableDocument& document = documents.documents.emplace_back();
    document.name = kTricky;
    document.pages = {"p1", kTricky};
    document.isPDF = true;
    document.lastChanged = JsonDateTime{2023, 3, 20, 14, 5, 9, 123};
    document.pdfAnnotationItems.emplace_back().text = kTricky;
    // A negative count must survive the round trip as a signed value.
    document.pdfDocumentAnnotationCount = -3;
    ExpectRoundTrip(documents, [](const TSignableDocuments& back) {
        ASSERT_EQ(back.documents.size(), 1u);
        EXPECT_EQ(back.documents[0].pages[1], kTricky);
        EXPECT_EQ(back.documents[0].lastChanged, (JsonDateTime{2023, 3, 20, 14, 5, 9, 123}));
        EXPECT_EQ(back.documents[0].pdfAnnotationItems.at(0).text, kTricky);
    });

    TAreaItemNotes notes;
    // The back-slashes of the path must be escaped and read back. JsonDateTime{2024, 1, 2} leaves
    // the time parts at their constructed values.
    notes.photoNotes = {{"1", "h", kTricky, "C:\\Photos\\a.jpg", JsonDateTime{2024, 1, 2}, true}};
    notes.textNotes = {{"2", "h2", kTricky, JsonDateTime{}, "u1", "J\xC3\xBCrgen"}};
    ExpectRoundTrip(notes, [](const TAreaItemNotes& back) {
        EXPECT_EQ(back.photoNotes.at(0).photoPath, "C:\\Photos\\a.jpg");
        EXPECT_TRUE(back.photoNotes.at(0).isReadOnly);
        EXPECT_EQ(back.textNotes.at(0).userName, "J\xC3\xBCrgen");
    });
}

TEST(JsonDocuments, SmallDocumentsWriteTheirKeysInTheListedOrder) {
    // Exact texts pin the key order and show that nested objects and arrays are written inline
    // with no spacing.
    JSONProgramLookupTables tables;
    tables.simpleTables = {{"T", {{"k", "v"}}}};
    tables.dualTables = {{"D", {{"p", "s", "v"}}}};
    EXPECT_EQ(WriteJsonDocument(tables),
              R"({"simpleTables":[{"name":"T","items":[{"key":"k","value":"v"}]}],)"
              R"("dualTables":[{"name":"D","items":[{"keyPrimary":"p","keySecondary":"s","value":"v"}]}]})");
    TAreaItemNotes notes;
    // A default text note writes every string empty and its date as the default date text.
    notes.textNotes.emplace_back();
    EXPECT_EQ(WriteJsonDocument(notes),
              R"({"photoNotes":[],"textNotes":[{"id":"","hash":"","text":"",)"
              R"("lastChangedDateTime":"1899-12-30T00:00:00.000Z","userID":"","userName":""}]})");
    // The double textFontSize is written as 0, with no fraction, just like the integer members.
    EXPECT_EQ(TJSONPDFAnnotation().ToJSONString(),
              R"({"annotationType":"","name":"","linkedImageIndex":0,"isCheckmarked":false,"text":"",)"
              R"("textFont":"","textFontSize":0,"textMaxCharactersPerLine":0,"textMaxLines":0,)"
              R"("annotationIndex":0,"pageIndex":0})");
    TSignableDocuments documents;
    documents.documents.emplace_back().name = "Contract";
    EXPECT_EQ(WriteJsonDocument(documents),
              R"({"documents":[{"name":"Contract","pages":[],"isSigned":false,"isStoredAsPhotos":false,)"
              R"("isPDF":false,"documentType":"","lastChanged":"1899-12-30T00:00:00.000Z",)"
              R"("pdfAnnotationItems":[],"isPDFAnnotationsProcessed":false,"pdfDocumentAnnotationCount":0}]})");
}

TEST(DynamicVisibilities, AnEmptyDocumentShowsEverythingAndAddOrModifyAddsALowerCasedEntry) {
    // With no items, IsVisible gives true, the colour is 0 and HasItem gives false.
    JSONDynamicVisibilities visibilities;
    EXPECT_TRUE(visibilities.IsVisible("anything"));
    EXPECT_EQ(visibilities.GetBackgroundColor("anything"), 0u);
    EXPECT_FALSE(visibilities.HasItem("anything"));

    // AddOrModify stores the name lower-cased with colour 0. Lookups lower-case their argument
    // too, so any casing matches.
    visibilities.AddOrModify("Wall Type", false);
    ASSERT_EQ(visibilities.items.size(), 1u);
    EXPECT_EQ(visibilities.items[0].mappedPropertyName, "wall type");
    EXPECT_FALSE(visibilities.items[0].isVisible);
    EXPECT_EQ(visibilities.items[0].backgroundColor, 0u);
    EXPECT_FALSE(visibilities.IsVisible("WALL TYPE"));
    EXPECT_TRUE(visibilities.HasItem("wall TYPE"));

    // AddOrModifyColor on a new name adds an entry that is visible.
    visibilities.AddOrModifyColor("\xC3\x84rea", 0xFF00);  // "Ärea": locale-aware lower case
    ASSERT_EQ(visibilities.items.size(), 2u);
    EXPECT_EQ(visibilities.items[1].mappedPropertyName, "\xC3\xA4rea");
    EXPECT_TRUE(visibilities.items[1].isVisible);
    EXPECT_EQ(visibilities.GetBackgroundColor("\xC3\x84REA"), 0xFF00u);
    // A name that differs only in case changes the existing entry, so the count stays 2.
    visibilities.AddOrModify("WALL TYPE", true);
    EXPECT_EQ(visibilities.items.size(), 2u);
    EXPECT_TRUE(visibilities.IsVisible("Wall Type"));
}

// Duplicates (as a stored text may hold them): the lookups read the first match, so a change must
// reach it; it used to reach only the last one, and the change had no effect.
TEST(DynamicVisibilities, AChangeReachesEveryMatchingEntry) {
    // The first and third entries differ only in case, so both match "wall type".
    auto visibilities = ReadJsonDocument<JSONDynamicVisibilities>(
        R"({"items":[{"mappedPropertyName":"Wall Type","isVisible":true,"backgroundColor":1},)"
        R"({"mappedPropertyName":"other","isVisible":true,"backgroundColor":7},)"
        R"({"mappedPropertyName":"wall type","isVisible":true,"backgroundColor":2}]})");
    ASSERT_NE(visibilities, nullptr);
    // Both changes must reach both matching entries: the lookups read index 0, and index 2 is
    // checked directly. The unrelated entry stays visible and no entry is added.
    visibilities->AddOrModify("WALL TYPE", false);
    visibilities->AddOrModifyColor("wall type", 9);
    EXPECT_FALSE(visibilities->IsVisible("Wall Type"));
    EXPECT_EQ(visibilities->GetBackgroundColor("Wall Type"), 9u);
    EXPECT_FALSE(visibilities->items[2].isVisible);
    EXPECT_EQ(visibilities->items[2].backgroundColor, 9u);
    EXPECT_TRUE(visibilities->IsVisible("other"));
    EXPECT_EQ(visibilities->items.size(), 3u);
}

}  // namespace
}  // namespace dral
