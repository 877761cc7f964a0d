// The HTTP layer on libcurl.
#include "sync/rest_client.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <mutex>

#include "sync/url_encoding.h"

namespace dral {

namespace {

using Clock = std::chrono::steady_clock;

void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw ERestClientError("libcurl cannot be initialised");
    });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

std::string_view TrimLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
    return line;
}

// Checks a libcurl option call: a failure here means this libcurl lacks something we rely on.
void Set(CURLcode code) {
    if (code != CURLE_OK) throw ERestClientError(curl_easy_strerror(code));
}

}  // namespace

// What the callbacks of one transfer share.
struct RestClient::Transfer {
    Transfer(RestResponse& response, const std::atomic<bool>* abortFlag, std::chrono::milliseconds idleLimit,
             RestMethod method)
        : response(response), abortFlag(abortFlag), idleLimit(idleLimit), method(method) {}

    RestResponse& response;
    const std::atomic<bool>* abortFlag;
    std::chrono::milliseconds idleLimit;
    RestMethod method;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastDownloaded = 0;
    curl_off_t lastUploaded = 0;
    // Requests sent on this transfer (a followed redirect sends another), and whether any byte
    // of a reply came since the last one went out.
    int requestsSent = 0;
    bool receivedSinceRequest = false;
    RestReplyHead head;
    // Why a callback stopped the transfer; empty when none did.
    std::string stopReason;

    // Called before every request the transfer sends. libcurl sends a request again by itself,
    // on a fresh connection, when the reused connection it went out on closed before any byte of
    // a reply came; the service may have acted on it all the same. A POST is not idempotent (a
    // second sign-in, a second upload): it is sent once, and such a resend fails the call with
    // the transport error instead. A redirect's request follows a reply, so it passes.
    static int OnRequest(void* context, char*, char*, int, int) {
        auto& t = *static_cast<Transfer*>(context);
        if (t.requestsSent > 0 && !t.receivedSinceRequest && t.method == RestMethod::Post) {
            t.stopReason = "Connection closed before a reply came";
            return CURL_PREREQFUNC_ABORT;
        }
        ++t.requestsSent;
        t.receivedSinceRequest = false;
        t.head.RequestSent();
        return CURL_PREREQFUNC_OK;
    }

    // Status lines, header lines and trailer lines, one at a time.
    static size_t OnHeader(char* data, size_t size, size_t count, void* context) {
        auto& t = *static_cast<Transfer*>(context);
        const size_t length = size * count;
        t.lastActivity = Clock::now();
        t.receivedSinceRequest = true;
        // A new reply (after an interim reply or a redirect): forget the body of the earlier one.
        if (t.head.TakeLine(std::string_view(data, length))) t.response.body_.clear();
        return length;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* context) {
        auto& t = *static_cast<Transfer*>(context);
        t.lastActivity = Clock::now();
        t.receivedSinceRequest = true;
        t.response.body_.append(data, size * count);
        return size * count;
    }

    // Called by libcurl at least once a second while the transfer runs, whether bytes move or
    // not; the idle limit and the abort flag are checked here.
    static int OnProgress(void* context, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
        auto& t = *static_cast<Transfer*>(context);
        const Clock::time_point now = Clock::now();
        if (downloaded != t.lastDownloaded || uploaded != t.lastUploaded) {
            t.lastDownloaded = downloaded;
            t.lastUploaded = uploaded;
            t.lastActivity = now;
        }
        if (t.abortFlag != nullptr && t.abortFlag->load(std::memory_order_relaxed)) {
            t.stopReason = "Request aborted";
            return 1;
        }
        if (now - t.lastActivity >= t.idleLimit) {
            t.stopReason = "Read timed out: no data received for " + std::to_string(t.idleLimit.count()) + " ms";
            return 1;
        }
        return 0;
    }
};

void RestClient::HandleDeleter::operator()(void* handle) const { curl_easy_cleanup(static_cast<CURL*>(handle)); }

RestClient::RestClient(std::string baseURL) : BaseURL(std::move(baseURL)) {
    InitialiseCurlOnce();
    handle_.reset(curl_easy_init());
    if (!handle_) throw ERestClientError("libcurl cannot make a transfer handle");
}

RestClient::~RestClient() = default;

void RestClient::Perform(const RestRequest& request, RestResponse& response) {
    CURL* curl = static_cast<CURL*>(handle_.get());
    // A reset keeps the open connections, so the next request to the same service reuses them.
    curl_easy_reset(curl);

    Transfer transfer(response, abortFlag_, std::chrono::milliseconds(request.ReadTimeout), request.Method);
    char errorText[CURL_ERROR_SIZE] = {};
    const std::string url = request.FullURL();

    Set(curl_easy_setopt(curl, CURLOPT_URL, url.c_str()));
    // Only the web's protocols: the address is typed by the user, and libcurl would open
    // file:// and others too. A redirect from https never goes down to http.
    Set(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"));
    Set(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                         StartsWithNoCase(url, "https:") ? "https" : "http,https"));
    Set(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L));
    Set(curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L));
    // The transport error of a 500 reply is its status line, reason phrase included; HTTP/2
    // replies have none.
    Set(curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
    // Requests run on worker threads, where libcurl must not use signals for its time-outs.
    Set(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
    Set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L));
    Set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!caFile_.empty()) Set(curl_easy_setopt(curl, CURLOPT_CAINFO, caFile_.c_str()));
    Set(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.ConnectTimeout)));
    Set(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText));
    // No body decoding: the body is kept as the bytes that came.
    Set(curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader));
    Set(curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer));
    Set(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::OnBody));
    Set(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer));
    Set(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L));
    Set(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress));
    Set(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer));
    Set(curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &Transfer::OnRequest));
    Set(curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer));

    struct HeaderList {
        curl_slist* list = nullptr;
        ~HeaderList() { curl_slist_free_all(list); }
        void Add(const std::string& line) {
            curl_slist* extended = curl_slist_append(list, line.c_str());
            if (extended == nullptr) throw ERestClientError("out of memory");
            list = extended;
        }
    } headers;
    // The whole body goes at once; waiting for "100 Continue" only costs a round trip.
    headers.Add("Expect:");
    headers.Add("Accept: " + (request.Accept.empty() ? std::string("application/json, */*") : request.Accept));
    struct Form {
        curl_mime* mime = nullptr;
        ~Form() { curl_mime_free(mime); }
    } form;

    switch (request.Method) {
        case RestMethod::Get:
            Set(curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L));
            break;
        case RestMethod::Delete:
            Set(curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L));
            Set(curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE"));
            break;
        case RestMethod::Post:
        case RestMethod::Put:
            if (const std::optional<RestRequest::FilePart>& part = request.GetFilePart()) {
                // libcurl writes the form's content type with its boundary and reads the file
                // while sending.
                form.mime = curl_mime_init(curl);
                if (form.mime == nullptr) throw ERestClientError("out of memory");
                curl_mimepart* field = curl_mime_addpart(form.mime);
                if (field == nullptr) throw ERestClientError("out of memory");
                Set(curl_mime_name(field, part->name.c_str()));
                Set(curl_mime_filedata(field, part->path.c_str()));
                Set(curl_mime_type(field, part->contentType.c_str()));
                Set(curl_easy_setopt(curl, CURLOPT_MIMEPOST, form.mime));
            } else {
                Set(curl_easy_setopt(curl, CURLOPT_POST, 1L));
                Set(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                                     static_cast<curl_off_t>(request.Body().size())));
                Set(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.Body().data()));
                headers.Add("Content-Type: " + ContentType);
            }
            if (request.Method == RestMethod::Put) Set(curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT"));
            break;
    }
    Set(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list));

    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        std::string message;
        if (result == CURLE_ABORTED_BY_CALLBACK && !transfer.stopReason.empty()) {
            message = transfer.stopReason;
        } else if (errorText[0] != '\0') {
            message = TrimLineEnd(errorText);
        } else {
            message = curl_easy_strerror(result);
        }
        // Nothing of a reply that did not arrive whole stays in the response.
        response.Clear();
        throw ERestClientError(message);
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode_ = static_cast<int>(status);
    response.statusLine_ = transfer.head.StatusLine();
    response.contentType_ = transfer.head.ContentType();
    if (status >= 500) throw ERestClientError(response.statusLine_);
}

int StatusLineCode(std::string_view line) {
    const auto digit = [line](size_t at) { return at < line.size() && line[at] >= '0' && line[at] <= '9'; };
    if (!line.starts_with("HTTP/") || !digit(5)) return 0;
    size_t at = 6;
    if (at < line.size() && line[at] == '.') {
        if (!digit(at + 1)) return 0;
        at += 2;
    }
    if (at >= line.size() || line[at] != ' ' || !digit(at + 1) || !digit(at + 2) || !digit(at + 3)) return 0;
    if (at + 4 < line.size() && line[at + 4] != ' ') return 0;
    return (line[at + 1] - '0') * 100 + (line[at + 2] - '0') * 10 + (line[at + 3] - '0');
}

bool RestReplyHead::TakeLine(std::string_view rawLine) {
    const std::string_view line = TrimLineEnd(rawLine);
    switch (phase_) {
        case Phase::Due: {
            const int code = StatusLineCode(line);
            if (code == 0) return false;
            statusLine_ = std::string(line);
            statusCode_ = code;
            contentType_.clear();
            phase_ = Phase::Head;
            return true;
        }
        case Phase::Head:
            if (rawLine.find_first_not_of("\r\n") == std::string_view::npos) {
                // An interim reply is followed by another; after a final one come trailers only.
                phase_ = statusCode_ >= 100 && statusCode_ < 200 ? Phase::Due : Phase::Done;
            } else if (StartsWithNoCase(line, "content-type:")) {
                std::string_view value = line.substr(13);
                while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
                contentType_ = std::string(value);
            }
            return false;
        case Phase::Done:
            return false;
    }
    return false;
}

std::string RestResponse::StatusText() const {
    // "HTTP/1.1 404 Not Found": the phrase follows the second blank.
    const size_t first = statusLine_.find(' ');
    if (first == std::string::npos) return {};
    const size_t second = statusLine_.find(' ', first + 1);
    if (second == std::string::npos) return {};
    return statusLine_.substr(second + 1);
}

void RestResponse::Clear() {
    statusCode_ = 0;
    statusLine_.clear();
    contentType_.clear();
    body_.clear();
}

std::string RestRequest::FullURL() const {
    std::string url = client_.BaseURL + Resource;
    char separator = Resource.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [name, value] : parameters_) {
        url += separator;
        url += PercentEncode(name);
        url += '=';
        url += PercentEncode(value);
        separator = '&';
    }
    return url;
}

void RestRequest::Execute() {
    response_.Clear();
    client_.Perform(*this, response_);
}

}  // namespace dral
