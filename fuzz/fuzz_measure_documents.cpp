// Feeds arbitrary bytes to the readers of the measure library and of the two script lists of a
// program. A reader either gives a document (or none) or raises EJsonDocumentError; what it gives
// writes a text that reads back to the same text, and a copy of every expression tree read writes
// as its source.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/expression_documents.h"
#include "model/json_document.h"
#include "model/measure_documents.h"

namespace {

std::unique_ptr<dral::TMeasures> ReadMeasures(std::string_view text) {
    return dral::ReadJsonDocument<dral::TMeasures>(text);
}

template <class Document>
std::string WrittenOrNothing(const std::unique_ptr<Document>& document) {
    return document ? dral::WriteJsonDocument(*document) : std::string();
}

void CheckCopy(const dral::Expression& tree) {
    const dral::Expression copy(tree);
    if (dral::WriteJsonDocument(copy) != dral::WriteJsonDocument(tree)) std::abort();
}

void CheckCopies(const dral::TMeasures& library) {
    for (const dral::Measure& measure : library.items) {
        if (measure.preConditionParseTree) CheckCopy(*measure.preConditionParseTree);
        for (const dral::Expression& tree : measure.preConditionDataRequirements) CheckCopy(tree);
    }
}

void CheckCopies(const dral::JSONProgramExpressions& sets) {
    for (const dral::Expressions& set : sets.items) {
        for (const dral::Expression& tree : set._expressions) CheckCopy(tree);
    }
}

void CheckCopies(const dral::JSONAuditScripts&) {}

// What was read writes a text that reads back and writes as the same text.
template <class Document>
void CheckReader(std::string_view text, std::unique_ptr<Document> (*read)(std::string_view)) {
    std::unique_ptr<Document> document;
    try {
        document = read(text);
    } catch (const dral::EJsonDocumentError&) {
        return;
    }
    if (!document) return;
    CheckCopies(*document);
    const std::string written = dral::WriteJsonDocument(*document);
    if (WrittenOrNothing(read(written)) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckReader(text, ReadMeasures);
    CheckReader(text, dral::JSONAuditScripts::FromJSONString);
    CheckReader(text, dral::JSONProgramExpressions::FromJSONString);
    return 0;
}
