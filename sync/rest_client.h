// The HTTP layer of the service session: `RestClient` (one libcurl handle, reused so the
// connection stays open between calls), `RestRequest` (method, resource, parameters, body,
// time-outs) and `RestResponse` (status line, headers of interest and the body as raw bytes).
// A request is executed synchronously on the caller's thread. A reply with a status below 500
// is a normal return; a reply with status 500 or above and every failure of the transfer
// (refused, time-out, closed connection, TLS) raise ERestClientError. Nothing here logs: request
// addresses carry the access token, and bodies carry passwords.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dral {

// A transport error: its message is the reply's status line for a status of 500 or above
// ("HTTP/1.1 500 Internal Server Error"), else the transfer's own error text.
class ERestClientError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class RestMethod { Get, Post, Put, Delete };

// The status code of a status line: "HTTP/", a version (a digit, or a digit, a dot and a digit),
// a blank and three digits, then the end or a blank and the reason phrase ("HTTP/1.1 404 Not
// Found" gives 404); 0 for any other line.
int StatusLineCode(std::string_view line);

// The head of the reply that counts, read from the lines a transfer hands over: status lines,
// header lines and the trailer lines after a chunked body, with no mark of which is which. A
// reply begins only where one is due (after a request went out, or after the head of an interim
// 1xx reply) and only with a status line; inside a head every line is a header, whatever it looks
// like, and the lines after the head of a final reply are trailers, which change nothing.
class RestReplyHead {
public:
    enum class Phase {
        Due,   // a status line is awaited
        Head,  // header lines, up to the empty line
        Done,  // no reply is due (nothing sent yet, or the head of a final reply is over)
    };

    // A request went out (the first, or a followed redirect's): its reply is due.
    void RequestSent() { phase_ = Phase::Due; }
    // Takes one line, its line end included or not. True when the line began a new reply: what
    // came of an earlier one (an interim reply, a redirect) is to be forgotten.
    bool TakeLine(std::string_view line);

    Phase CurrentPhase() const { return phase_; }
    // The status line without its line end, and its code; empty and 0 before a reply began.
    const std::string& StatusLine() const { return statusLine_; }
    int StatusCode() const { return statusCode_; }
    // The value of the reply's "Content-Type" header; empty when it has none.
    const std::string& ContentType() const { return contentType_; }

private:
    Phase phase_ = Phase::Done;
    std::string statusLine_;
    int statusCode_ = 0;
    std::string contentType_;
};

class RestRequest;
class RestResponse;

class RestClient {
public:
    // `baseURL` is the base of every request's resource. Only http and https are accepted, both
    // for the address and for redirects (and never from https down to http).
    explicit RestClient(std::string baseURL);
    RestClient(const RestClient&) = delete;
    RestClient& operator=(const RestClient&) = delete;
    ~RestClient();

    std::string BaseURL;
    // The content type of request bodies.
    std::string ContentType = "application/json";

    // Test hook: trust the certificates of this file (PEM) instead of the system's store.
    void SetCaFile(std::string path) { caFile_ = std::move(path); }
    // A flag read while a transfer runs; once set, the transfer stops with an error. Not owned;
    // nullptr for none.
    void SetAbortFlag(const std::atomic<bool>* flag) { abortFlag_ = flag; }

private:
    friend class RestRequest;
    struct Transfer;

    void Perform(const RestRequest& request, RestResponse& response);

    struct HandleDeleter {
        void operator()(void* handle) const;
    };
    std::unique_ptr<void, HandleDeleter> handle_;
    std::string caFile_;
    const std::atomic<bool>* abortFlag_ = nullptr;
};

class RestResponse {
public:
    // Status code of the last reply; 0 before one came.
    int StatusCode() const { return statusCode_; }
    // The reply's status line without its line end: "HTTP/1.1 404 Not Found".
    const std::string& StatusLine() const { return statusLine_; }
    // The reason phrase of the status line ("Not Found").
    std::string StatusText() const;
    const std::string& ContentType() const { return contentType_; }
    // The body exactly as received.
    const std::string& RawBytes() const { return body_; }
    // The body as text (UTF-8, taken as it came).
    std::string_view Content() const { return body_; }

    // Forgets the last reply.
    void Clear();

private:
    friend class RestClient;

    int statusCode_ = 0;
    std::string statusLine_;
    std::string contentType_;
    std::string body_;
};

class RestRequest {
public:
    // Bound to `client` (which sends it) and `response` (which receives the reply); neither is
    // owned and both must outlive the request.
    RestRequest(RestClient& client, RestResponse& response) : client_(client), response_(response) {}

    RestMethod Method = RestMethod::Get;
    // Relative to the client's base address; may carry its own query ("Users/User?accessToken=x").
    std::string Resource;
    // Milliseconds allowed for connecting, and without any byte moving while the request is
    // sent and the reply read (an idle limit, not a cap on the whole transfer).
    int ConnectTimeout = 300000;
    int ReadTimeout = 300000;

    // Query parameters, sent percent-encoded in the order added.
    void AddParameter(std::string name, std::string value) {
        parameters_.emplace_back(std::move(name), std::move(value));
    }
    void ClearParameters() { parameters_.clear(); }
    const std::vector<std::pair<std::string, std::string>>& Parameters() const { return parameters_; }

    // The request's body, sent with the client's content type; empty for none.
    void SetBody(std::string bytes) { body_ = std::move(bytes); }
    void ClearBody() { body_.clear(); }
    const std::string& Body() const { return body_; }

    // A form upload in place of the body (POST or PUT): one part `name` holding the bytes of the
    // file `path`, labelled `contentType`. The request's content type is then the form's own
    // ("multipart/form-data" with its boundary), whatever the client's says.
    struct FilePart {
        std::string name;
        std::string path;
        std::string contentType;
    };
    void SetFilePart(FilePart part) { filePart_ = std::move(part); }
    void ClearFilePart() { filePart_.reset(); }
    const std::optional<FilePart>& GetFilePart() const { return filePart_; }

    // The reply types the request accepts (the "Accept" header); empty for JSON first, then any.
    std::string Accept;

    // The address the request goes to: base, resource and query.
    std::string FullURL() const;

    // Clears the response, sends the request and waits for the reply. Returns when a reply with
    // a status below 500 came; raises ERestClientError otherwise (the response then holds the
    // reply's body when there was a reply).
    void Execute();

private:
    RestClient& client_;
    RestResponse& response_;
    std::vector<std::pair<std::string, std::string>> parameters_;
    std::string body_;
    std::optional<FilePart> filePart_;
};

}  // namespace dral
