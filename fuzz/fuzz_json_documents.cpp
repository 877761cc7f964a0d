// Feeds arbitrary bytes to every reader of the JSON documents kept in text columns and to the
// reader of the workbench configuration. Each must give a document, nothing, or
// EJsonDocumentError, never anything else; a document that was read must write a text that reads
// back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "model/area_item_notes.h"
#include "model/audit_step_state.h"
#include "model/configuration.h"
#include "model/dynamic_ui_configuration.h"
#include "model/dynamic_visibilities.h"
#include "model/global_properties.h"
#include "model/json_document.h"
#include "model/pdf_annotation.h"
#include "model/program_logos.h"
#include "model/program_lookup_tables.h"
#include "model/signable_documents.h"
#include "model/value_list_models.h"

namespace {

using namespace dral;

// What the program wrote it must read back, to the same text; any error here is a finding.
template <class Document>
void ExpectStableRoundTrip(const Document& document) {
    const std::string text = WriteJsonDocument(document);
    std::unique_ptr<Document> back;
    try {
        back = ReadJsonDocument<Document>(text);
    } catch (const EJsonDocumentError&) {
        std::abort();
    }
    if (!back || WriteJsonDocument(*back) != text) std::abort();
}

// Runs one reader; a document it gives must round-trip.
template <class Read>
void Feed(Read read) {
    decltype(read()) document;
    try {
        document = read();
    } catch (const EJsonDocumentError&) {
        return;  // the documented failure
    }
    if (document) ExpectStableRoundTrip(*document);
}

template <class Document>
std::unique_ptr<Document> Plain(std::string_view text) {
    return ReadJsonDocument<Document>(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    Feed([&] { return JSONDynamicUIConfiguration::FromJSONString(text); });
    Feed([&] { return JSONAuditStepStateData::FromJSONString(text); });
    Feed([&] { return Plain<JSONProgramLookupTables>(text); });
    Feed([&] { return Plain<JSONProgramLogos>(text); });
    Feed([&] { return Plain<TSignableDocuments>(text); });
    Feed([&] { return Plain<TAreaItemNotes>(text); });
    Feed([&] { return GlobalProperties::CreateFromString(text); });
    Feed([&] { return Plain<TConfiguration>(text); });
    Feed([&] { return Plain<TQDEModel_ValueListValues>(text); });
    Feed([&] { return Plain<TQDEModel_ValueListOverrideManualEntries>(text); });
    // Never raises.
    if (auto annotation = TJSONPDFAnnotation::FromJSONString(text)) ExpectStableRoundTrip(*annotation);

    Feed([&] {
        auto visibilities = Plain<JSONDynamicVisibilities>(text);
        if (visibilities && !visibilities->items.empty()) {
            // The lookups lower-case stored names; a change must be seen by the next lookup.
            const std::string name = visibilities->items.front().mappedPropertyName;
            const bool visible = !visibilities->IsVisible(name);
            visibilities->AddOrModify(name, visible);
            if (visibilities->IsVisible(name) != visible) std::abort();
        }
        return visibilities;
    });
    return 0;
}
