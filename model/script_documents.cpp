// Registration of the documents that scripts see, from each class's one key list.
#include "model/audit_step_state.h"
#include "model/dynamic_ui_configuration.h"
#include "model/entity_registration.h"
#include "model/json_members.h"
#include "model/pdf_annotation.h"
#include "platform/rt/builder.h"

namespace dral {

namespace {

template <class Document>
void RegisterDocument(const char* name) {
    rt::ClassBuilder<Document> builder(name, "UJSONDocuments");
    AddJsonMembersAsFields<Document>(builder);
}

}  // namespace

void RegisterScriptDocumentClasses() {
    RegisterDocument<JSONDynamicUIConfiguration>("JSONDynamicUIConfiguration");
    RegisterDocument<JSONAuditStepStateData>("JSONAuditStepStateData");
    RegisterDocument<TJSONPDFAnnotation>("TJSONPDFAnnotation");
}

}  // namespace dral
