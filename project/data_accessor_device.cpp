// The host object's answers for what only the device can do: opening screens and documents,
// signatures, PDF annotations and the values of measures and proposals. The workbench logs each
// call and answers with fixed test data or nothing; OpenInfo and the audit-step HTML are kept in
// the project for the run commands.
#include <array>
#include <string_view>
#include <vector>

#include "engine/core/value_arrays.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "platform/case_mapping.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "project/data_accessor.h"
#include "project/project.h"

namespace dral {

namespace {

// Wraps UTF-8 text as a script text value; the helpers below build every fixed answer from it.
ScriptValue Text(std::string_view text) { return ScriptValue::Text(UString::FromUtf8(text)); }

// A one-dimensional script array of the texts in the given order.
ScriptValue Texts(std::initializer_list<std::string_view> texts) {
    std::vector<ScriptValue> elements;
    for (std::string_view text : texts) elements.push_back(Text(text));
    return MakeScriptArray(elements);
}

// A two-element script array, the given value then the text, used as the sample rows' value pairs.
ScriptValue Pair(ScriptValue first, std::string_view second) {
    const std::array<ScriptValue, 2> elements{std::move(first), Text(second)};
    return MakeScriptArray(elements);
}

// The annotation names the workbench has test objects for (also the script constants' values).
constexpr std::array<std::string_view, 4> kTestAnnotationNames{"signature", "checkmark", "text", "date"};

// The sample annotation of that (lower-cased) name; any other name leaves it empty.
void FillTestAnnotation(TJSONPDFAnnotation& annotation, const std::string& name) {
    // The index is the name's position in kTestAnnotationNames plus one, so signature is 1 and
    // date is 4; zero means no test object.
    std::int32_t index = 0;
    for (std::size_t i = 0; i < kTestAnnotationNames.size(); ++i)
        if (kTestAnnotationNames[i] == name) index = static_cast<std::int32_t>(i) + 1;
    // An unknown name returns the annotation as constructed, so the caller still receives an
    // object, just with no fields set here.
    if (index == 0) return;
    annotation.annotationType = name;
    annotation.name = name;
    annotation.linkedImageIndex = 1;
    // Every sample sits on page 1 and links image 1; only annotationIndex differs between the
    // names.
    annotation.annotationIndex = index;
    annotation.pageIndex = 1;
    if (name == "checkmark") annotation.isCheckmarked = true;
    // Only the text and date kinds get font and layout limits; the date kind's text is today's
    // date as DateToStr writes it.
    if (name == "text" || name == "date") {
        annotation.textFont = "Helvetica";
        annotation.textFontSize = 12.0;
        annotation.textMaxCharactersPerLine = 30;
        annotation.textMaxLines = 3;
        annotation.text =
            name == "text" ? "Text that was entered for this text annotation field" : DateToStr(Today()).ToUtf8();
    }
}

// The fields one fixed bulk row sets; the row fields it lacks, such as the installation states and
// unitMaterialTax, keep their zero defaults.
struct SampleRow {
    const char* areaID;
    bool hasExisting;
    std::int32_t existingCount;
    const char* existingOID;
    ScriptValue existingValues;
    bool hasRecommendation;
    std::int32_t recommendedCount;
    ScriptValue recommendedValues;
    double unitInstallationCost, unitItemCost, unitInstallationPrice, unitItemPrice, unitInstallationTax;
    bool usedInProposal;
};

}  // namespace

ScriptValue TDataAccessor::SearchGlobalRecommendedItemIDS(const std::string&) {
    Log("DRAL.SearchGlobalRecommendedItemIDS -> function was called. Always returns fixed test data.");
    // Two inner arrays of two identifiers each; the class identifier is not read.
    const std::array<ScriptValue, 2> lists{Texts({"123", "456"}), Texts({"789", "012"})};
    return MakeScriptArray(lists);
}

// All three arguments are ignored; every call answers the text 123.
ScriptValue TDataAccessor::GetPropertyGlobalRecommended(const std::string&, const std::string&, const std::string&) {
    Log("DRAL.GetPropertyGlobalRecommended -> function was called. Always returns fixed test data.");
    return Text("123");
}

TDataAccessorBulkResult* TDataAccessor::RetrieveGlobalPropertiesRecommendedAndExistingBulk(const std::string&,
                                                                                           const ScriptValue&, bool,
                                                                                           const std::string&) {
    // Three fixed rows: existing only, recommendation only, and both, the third with Null in place
    // of the existing number. All arguments are ignored.
    const SampleRow rows[] = {
        {"1234", true, 1, "5678", Pair(ScriptValue::Integer(12), "existing"), false, 0, NullValue, 0, 0, 0, 0, 0,
         false},
        {"4567", false, 0, "", NullValue, true, 2, Pair(ScriptValue::Integer(34), "recommended"), 1.0, 4.0, 2.0, 5.0,
         3.0, true},
        {"8901", true, 2, "1234", Pair(NullValue, "existing"), true, 2, Pair(ScriptValue::Integer(56), "recommended"),
         1.0, 4.0, 2.0, 5.0, 3.0, true},
    };
    // DataAccessorBulkResultObjectsForDestroying owns the result, so the returned pointer stays
    // valid until the host object goes, and each call adds one more.
    auto& result = *DataAccessorBulkResultObjectsForDestroying.emplace_back(std::make_unique<TDataAccessorBulkResult>());
    for (const SampleRow& sample : rows) {
        auto row = std::make_unique<TDataAccessorBulkResultRow>();
        row->areaID = sample.areaID;
        row->hasExisting = sample.hasExisting;
        row->existingCount = sample.existingCount;
        row->existingOID = sample.existingOID;
        row->existingValues = sample.existingValues;
        row->hasRecommendation = sample.hasRecommendation;
        row->recommendedCount = sample.recommendedCount;
        row->recommendedValues = sample.recommendedValues;
        row->unitInstallationCost = sample.unitInstallationCost;
        row->unitItemCost = sample.unitItemCost;
        row->unitInstallationPrice = sample.unitInstallationPrice;
        row->unitItemPrice = sample.unitItemPrice;
        row->unitInstallationTax = sample.unitInstallationTax;
        row->usedInProposal = sample.usedInProposal;
        // The row is passed as a unique_ptr, so its ownership moves into the result's list.
        result.items.Add(std::move(row));
    }
    return &result;
}

// Unlike its neighbours, answers without writing a log line.
ScriptValue TDataAccessor::GetProposalIDs() { return Texts({"1234", "5678"}); }

// Writes its line and answers with a default-constructed ScriptValue rather than an array.
ScriptValue TDataAccessor::GetDocumentNames() {
    Log("DRAL.GetDocumentNames -> function was called. The IDE does not return values. Not yet implemented");
    return ScriptValue();
}

ScriptValue TDataAccessor::GetReportNames() {
    Log("DRAL.GetReportNames -> function was called. The IDE returns test data.");
    return Texts({"Client Proposal", "Internal Proposal"});
}

// Answers False for every document name after writing its line.
bool TDataAccessor::IsDocumentSigned(const std::string&) {
    Log("DRAL.IsDocumentSigned -> function was called. The IDE does not return values. Not yet implemented");
    return false;
}

// The open family writes one line each and returns True; nothing is opened.
bool TDataAccessor::OpenDocuments() {
    Log("DRAL.OpenDocuments -> function was called. No ewxecution in IDE.");
    return true;
}

bool TDataAccessor::OpenReports() {
    Log("DRAL.OpenReports -> function was called. No ewxecution in IDE.");
    return true;
}

bool TDataAccessor::OpenReport(const std::string&) {
    Log("DRAL.OpenReport -> function was called. No execution in IDE.");
    return true;
}

// The parameter is appended to the log line as given, without quoting.
bool TDataAccessor::OpenDocument(const std::string& documentName) {
    Log("DRAL.OpenDocument -> function was called. No execution in IDE. Parameter was: " + documentName);
    return true;
}

bool TDataAccessor::OpenArea(const std::string& areaName) {
    Log("DRAL.OpenArea -> function was called. No execution in IDE. Parameter was: " + areaName);
    return true;
}

bool TDataAccessor::OpenAreaItemExisting(const std::string& areaName, const std::string& areaItemName) {
    Log("DRAL.OpenAreaItemExisting -> function was called. No execution in IDE. Parameters were: " + areaName +
        " and " + areaItemName);
    return true;
}

bool TDataAccessor::OpenAreaItemExistingByID(const std::string& id) {
    Log("DRAL.OpenAreaItemExistingByID -> function was called. No execution in IDE. Parameter was: " + id);
    return true;
}

// Without an owner nothing is recorded, and since Log needs an owner, nothing is written; True is
// returned either way.
bool TDataAccessor::OpenInfo() {
    if (owner) owner->FAuditScriptOpenInfo = true;
    Log("DRAL.OpenInfo -> function was called. Info mockup will open.");
    return true;
}

void TDataAccessor::SetAuditStepDetailText(const std::string& text) {
    Log("DRAL.SetAuditStepDetailText -> function was called. No execution in IDE. Parameter was: " + text);
}

void TDataAccessor::SetAuditStepHTMLText(const std::string& text) {
    // Replaces any HTML kept before, so only the latest call's text reaches the run commands.
    if (owner) owner->FAuditScriptHTML = text;
    Log("DRAL.SetAuditStepHTMLText -> Parameter is saved. Parameter was: " + text);
}

void TDataAccessor::SetAuditStepHTMLTextArray(const ScriptValue& argument) {
    const ScriptValue data = Deref(argument);
    // The three shape checks return before anything is stored, so a rejected argument leaves the
    // earlier HTML in place.
    if (data.IsNull()) return Log("DRAL.SetAuditStepHTMLTextArray: data is null");
    if (!data.IsArray()) return Log("DRAL.SetAuditStepHTMLTextArray: data is not an array");
    if (ScriptArrayDimensionCount(data) != 1) return Log("DRAL.SetAuditStepHTMLTextArray: data is not a 1D array");
    std::string html;
    for (const std::int32_t i : ScriptArrayIndexes(data)) {
        const std::int32_t index[] = {i};
        const ScriptValue row = Deref(ScriptArrayGet(data, index));
        // A non-text element is logged and skipped; the remaining rows are still joined.
        if (!row.IsText()) {
            Log("DRAL.SetAuditStepHTMLTextArray: data row is not a string");
            continue;
        }
        // Each row ends with CR LF, so rows A and B give A, CR LF, B, CR LF.
        html += VarToStr(row).ToUtf8() + "\r\n";
    }
    // Stored even when every row was skipped, in which case the earlier HTML is replaced by an
    // empty string.
    if (owner) owner->FAuditScriptHTML = html;
    Log("DRAL.SetAuditStepHTMLTextArray -> Minified parameter is saved. Parameter was: " + html);
}

bool TDataAccessor::OpenClientInfo() {
    Log("DRAL.OpenClientInfo -> function was called. No ewxecution in IDE.");
    return true;
}

bool TDataAccessor::OpenBuildingInfo() {
    Log("DRAL.OpenBuildingInfo -> function was called. No ewxecution in IDE.");
    return true;
}

bool TDataAccessor::OpenDrawings() {
    Log("DRAL.OpenDrawings -> function was called. No ewxecution in IDE.");
    return true;
}

bool TDataAccessor::IsPDFDocumentProcessed(const std::string&) {
    Log("DRAL.IsPDFDocumentProcessed -> function was called. The IDE always returns true for testing purposes.");
    return true;
}

ScriptValue TDataAccessor::GetPDFAnnotationItemList(const std::string&) {
    Log("DRAL.GetPDFAnnotationItemList -> function was called. The IDE returns some test names for the various "
        "annotation types.");
    // The same four names, in table order, that HasPDFAnnotationObject accepts and
    // FillTestAnnotation fills.
    return Texts({kTestAnnotationNames[0], kTestAnnotationNames[1], kTestAnnotationNames[2], kTestAnnotationNames[3]});
}

TJSONPDFAnnotation* TDataAccessor::GetPDFAnnotationObject(const std::string&, const std::string& annotationName) {
    Log("DRAL.GetPDFAnnotationObject -> function was called. The IDE returns some test data for the various "
        "annotation types.");
    // Every call adds a new annotation to annotationObjectsForDestroying, also for names without
    // test data, so repeated calls grow the list until the host object goes.
    auto& annotation = *annotationObjectsForDestroying.emplace_back(std::make_unique<TJSONPDFAnnotation>());
    // Lower-casing makes the lookup ignore case, so Signature and SIGNATURE both get the signature
    // sample.
    FillTestAnnotation(annotation, AnsiLowerCase(annotationName));
    return &annotation;
}

bool TDataAccessor::HasPDFAnnotationObject(const std::string&, const std::string& annotationName) {
    Log("DRAL.HasPDFAnnotationObject -> function was called. The IDE returns true for the test names otherwise "
        "false.");
    // The same lower-cased comparison as GetPDFAnnotationObject, so the two agree on which names
    // have data; the document name is ignored.
    const std::string name = AnsiLowerCase(annotationName);
    for (std::string_view test : kTestAnnotationNames)
        if (test == name) return true;
    return false;
}

}  // namespace dral
