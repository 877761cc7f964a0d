// The signable documents of an audit file: each with its pages, signing state, kind and the
// annotations of a PDF document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"
#include "model/pdf_annotation.h"

namespace dral {

class TSignableDocument {
public:
    std::string name;
    // For documents stored as photos or as PDF the photo file names derive from the pages.
    std::vector<std::string> pages;
    bool isSigned = false;
    bool isStoredAsPhotos = false;
    bool isPDF = false;
    std::string documentType;
    JsonDateTime lastChanged;
    std::vector<TJSONPDFAnnotation> pdfAnnotationItems;
    bool isPDFAnnotationsProcessed = false;
    std::int32_t pdfDocumentAnnotationCount = 0;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("name", &TSignableDocument::name);
        visit("pages", &TSignableDocument::pages);
        visit("isSigned", &TSignableDocument::isSigned);
        visit("isStoredAsPhotos", &TSignableDocument::isStoredAsPhotos);
        visit("isPDF", &TSignableDocument::isPDF);
        visit("documentType", &TSignableDocument::documentType);
        visit("lastChanged", &TSignableDocument::lastChanged);
        visit("pdfAnnotationItems", &TSignableDocument::pdfAnnotationItems);
        visit("isPDFAnnotationsProcessed", &TSignableDocument::isPDFAnnotationsProcessed);
        visit("pdfDocumentAnnotationCount", &TSignableDocument::pdfDocumentAnnotationCount);
    }
};

class TSignableDocuments {
public:
    std::vector<TSignableDocument> documents;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("documents", &TSignableDocuments::documents);
    }
};

}  // namespace dral
