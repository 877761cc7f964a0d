// Feeds arbitrary bytes, as the body of a service reply, to the reply classification, the
// element-wise reading of array replies and the reader of every wire model a reply is read into,
// and, as the lines of a reply's head, to the reader of status line and content type.
// Classification never raises; a reader gives a model or raises EJsonDocumentError, never
// anything else; a model that was read must write a text that reads back to the same text. Of
// the head lines only a status line where a reply is due begins one; header lines never change
// the status, trailers change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/json_document.h"
#include "sync/catalogue_models.h"
#include "sync/exchange_models.h"
#include "sync/file_descriptor_models.h"
#include "sync/mapping_models.h"
#include "sync/program_models.h"
#include "sync/rest_client.h"
#include "sync/service_reply.h"
#include "sync/user_models.h"

namespace {

using namespace dral;

template <class Model>
void ExpectStableRoundTrip(const Model& model) {
    const std::string text = WriteJsonDocument(model);
    Model back;
    try {
        ReadJSON(nlohmann::json::parse(text), back);
    } catch (const std::exception&) {
        std::abort();
    }
    if (WriteJsonDocument(back) != text) std::abort();
}

template <class Model>
void ReadObject(const nlohmann::json& object) {
    Model model;
    try {
        ReadJSON(object, model);
    } catch (const EJsonDocumentError&) {
        return;  // the documented failure
    }
    ExpectStableRoundTrip(model);
}

// The models read from the elements of an array reply.
template <class Model>
void ReadArray(const nlohmann::json& array) {
    for (const nlohmann::json& element : array) {
        if (element.is_object()) ReadObject<Model>(element);
    }
}

// The bytes as the lines a transfer hands over for a reply's head (each up to and with its LF);
// a line starting with NUL stands for a request going out (the first one goes out before).
void ReplyHeadLines(std::string_view bytes) {
    using Phase = RestReplyHead::Phase;
    RestReplyHead head;
    head.RequestSent();
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        const std::string_view line = bytes.substr(0, end == std::string_view::npos ? end : end + 1);
        bytes.remove_prefix(line.size());
        if (line.front() == '\0') {
            head.RequestSent();
            continue;
        }
        const Phase phase = head.CurrentPhase();
        const std::string statusLine = head.StatusLine();
        const std::string contentType = head.ContentType();
        const int code = head.StatusCode();
        if (head.TakeLine(line)) {
            // Only where a reply is due, and it starts with nothing of the earlier one.
            if (phase != Phase::Due || head.CurrentPhase() != Phase::Head || !head.ContentType().empty())
                std::abort();
        } else {
            if (head.StatusLine() != statusLine || head.StatusCode() != code) std::abort();
            if (phase != Phase::Head && head.ContentType() != contentType) std::abort();
        }
        const int held = head.StatusLine().empty() ? 0 : StatusLineCode(head.StatusLine());
        if (held != head.StatusCode()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);

    // Statuses other than 200 never look at the body.
    for (const int status : {401, 404, 409, 0}) {
        if (ClassifyReply(status, body, JsonKind::Object).outcome == ServiceReply::Outcome::Json) std::abort();
    }

    const ServiceReply object = ClassifyReply(200, body, JsonKind::Object);
    if (object.outcome == ServiceReply::Outcome::Json) {
        if (!object.value.is_object()) std::abort();
        ReadObject<TQDEModel_Token>(object.value);
        ReadObject<TQDEModel_User>(object.value);
        ReadObject<TQDEModel_HashID>(object.value);
        ReadObject<TQDEModel_Program>(object.value);
        ReadObject<TQDEModel_Photo>(object.value);
        ReadObject<TQDEModel_ActivityDto>(object.value);
        ReadObject<TQDEModel_Email>(object.value);
        ReadObject<TQDEModel_TokenRequestCredentials>(object.value);
        ReadObject<TQDEModel_FileDescriptor>(object.value);
        ReadObject<AreaItemPropertyValidator>(object.value);
    }

    const ServiceReply array = ClassifyReply(200, body, JsonKind::Array);
    if (array.outcome == ServiceReply::Outcome::Json) {
        if (!array.value.is_array()) std::abort();
        ReadArray<TQDEModel_ValueListMapping>(array.value);
        ReadArray<TQDEModel_AreaItemClassMappingModule>(array.value);
        ReadArray<TQDEModel_ValueListItem>(array.value);
        ReadArray<TQDEModel_AreaItemTypeDescriptorWithCount>(array.value);
        ReadArray<TQDEModel_ProgramDescriptor>(array.value);
        ReadArray<TQDEModel_FileDescriptor>(array.value);
    }
    // Element-wise reading of an array reply agrees with the classification.
    bool whole = false;
    try {
        whole = ReadReplyArray(body, [](const nlohmann::json& element) {
            if (element.is_object()) ReadObject<TQDEModel_FileDescriptor>(element);
        });
    } catch (...) {
        std::abort();
    }
    if (whole != (array.outcome == ServiceReply::Outcome::Json)) std::abort();

    ReplyHeadLines(body);
    return 0;
}
