// TFakeService: a loopback stand-in for the data-exchange service, for tests and benchmarks. It
// listens on 127.0.0.1 on a port of its own (plain HTTP, or HTTPS with a certificate made by
// MakeSelfSignedCertificate), serves everything under "/qde/v1/", and offers
//   - accounts, a fresh access token per sign-in, and 401 for unknown, revoked or expired tokens;
//   - the built-in sign-in, sign-out and user resources ("Tokens/Token", "Users/User");
//   - canned replies and handlers for any other resource (per method and resource);
//   - fault rules per method and resource (FakeFault), optionally for the first N calls only;
//   - a journal of every request as it arrived.
// Resources are named relative to "/qde/v1/" ("Users/User"); methods in capitals ("GET").
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace dral::testing {

// A query or parameter list in the order it arrived.
using FakeQuery = std::vector<std::pair<std::string, std::string>>;

// One part of a form upload ("multipart/form-data").
struct FakeFormPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;
};

// One request as the fake received it.
struct FakeJournalEntry {
    std::string method;
    // The whole path ("/qde/v1/Users/User") and the part below "/qde/v1/" ("Users/User").
    std::string path;
    std::string resource;
    // Percent-decoded, in the order sent.
    FakeQuery query;
    std::string contentType;
    std::string body;
    // The parts of a form upload, whose body the fake does not keep as `body`.
    std::vector<FakeFormPart> formParts;
    // The "Accept" header.
    std::string accept;

    // The first value of `name`; empty when there is none.
    std::string Param(const std::string& name) const;
};

struct FakeRequest {
    std::string method;
    std::string resource;
    FakeQuery query;
    std::string contentType;
    std::string body;
    // The user identifier of the request's valid token; empty when the resource is open.
    std::string userID;

    std::string Param(const std::string& name) const;
};

struct FakeResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    // Further headers ("Location" of a redirect).
    std::vector<std::pair<std::string, std::string>> headers;
};

// Whether a resource answers 401 unless the request carries a valid "accessToken".
enum class TokenCheck { Required, None };

using FakeHandler = std::function<void(const FakeRequest&, FakeResponse&)>;

// What goes wrong with a reply.
struct FakeFault {
    enum class Kind {
        // The reply is `status` with `body`, whatever the resource would have answered.
        Status,
        // Status 200 and the resource's reply turned into the other JSON kind (an object put in
        // an array, an array put in an object; anything else becomes "[]").
        WrongJsonKind,
        // Status 200 and the resource's reply without its last byte ("{" for an empty one).
        MalformedJson,
        // The whole reply is sent, but the declared length is longer; then the connection closes.
        TruncatedBody,
        // The connection is closed before the status line.
        CloseBeforeStatusLine,
        // Half of the reply's body is sent (chunked), then the connection is closed.
        CloseMidBody,
        // Nothing is sent for `delay`, then the normal reply; the fake's stop ends the wait.
        Delay,
        // The normal reply's body, one byte every `delay` (a slow but live transfer).
        Trickle,
        // `body` is the whole reply (status line, headers, body, trailers), written to the
        // connection byte for byte; then the connection closes. Plain HTTP only.
        RawReply,
    };
    Kind kind = Kind::Status;
    int status = 500;
    std::string body;
    std::chrono::milliseconds delay{0};

    static FakeFault WithStatus(int status, std::string body = {}) {
        return FakeFault{Kind::Status, status, std::move(body), {}};
    }
    static FakeFault Of(Kind kind) { return FakeFault{kind, 0, {}, {}}; }
    static FakeFault Delayed(std::chrono::milliseconds delay) { return FakeFault{Kind::Delay, 0, {}, delay}; }
    static FakeFault Trickled(std::chrono::milliseconds interval) {
        return FakeFault{Kind::Trickle, 0, {}, interval};
    }
    static FakeFault Raw(std::string reply) { return FakeFault{Kind::RawReply, 0, std::move(reply), {}}; }
};

// How often a fault rule applies.
inline constexpr int kAlways = -1;

struct FakeAccount {
    std::string userName;
    std::string password;
    std::string userID;
    std::string fullName;
    // The record "Users/User" answers; "id" is set to `userID` when missing.
    nlohmann::json user = nlohmann::json::object();
};

// A certificate and its private key in PEM files.
struct FakeCertificate {
    std::filesystem::path certificateFile;
    std::filesystem::path keyFile;
};

// Writes a self-signed certificate for 127.0.0.1 (usable as its own certificate authority)
// and its key into `folder`.
FakeCertificate MakeSelfSignedCertificate(const std::filesystem::path& folder);

class TFakeService {
public:
    // Starts listening on 127.0.0.1, port 0, with plain HTTP.
    TFakeService();
    // Starts listening with HTTPS and `certificate`.
    explicit TFakeService(const FakeCertificate& certificate);
    TFakeService(const TFakeService&) = delete;
    TFakeService& operator=(const TFakeService&) = delete;
    // Stops.
    ~TFakeService();

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>" or "https://...": the address a session is made with.
    std::string BaseURL() const;

    // Stops listening and cuts every open connection: later requests are refused. Waits for
    // the handlers to end (a delayed reply ends at once).
    void Stop();

    // --- accounts and tokens ---------------------------------------------------------------
    void AddAccount(FakeAccount account);
    // The user record as last stored (by AddAccount or a "Users/User" POST); null when unknown.
    nlohmann::json UserRecord(const std::string& userID) const;
    // The token the next sign-in hands out (then tokens are made up again).
    void SetNextToken(std::string token);
    // Tokens handed out from now on stay valid for `calls` checked requests; kAlways for ever.
    void SetTokenLifetime(int calls);
    // A token valid for `userID`, as if signed in.
    std::string IssueToken(const std::string& userID);
    void RevokeToken(const std::string& token);

    // --- resources ---------------------------------------------------------------------------
    // A fixed reply for `method` and `resource` (replacing a built-in one).
    void SetReply(const std::string& method, const std::string& resource, FakeResponse reply,
                  TokenCheck check = TokenCheck::Required);
    void SetHandler(const std::string& method, const std::string& resource, FakeHandler handler,
                    TokenCheck check = TokenCheck::Required);

    // --- faults --------------------------------------------------------------------------------
    // `fault` for the next `times` requests of `method` and `resource` (kAlways: every one);
    // afterwards the resource answers normally. Rules apply in the order added.
    void AddFault(const std::string& method, const std::string& resource, FakeFault fault, int times = kAlways);
    void ClearFaults();

    // Called with the 1-based number of every request once it is in the journal, before it is
    // answered (on the server's thread); an empty hook removes it.
    void SetRequestHook(std::function<void(size_t number)> hook);

    // --- journal -------------------------------------------------------------------------------
    std::vector<FakeJournalEntry> Journal() const;
    void ClearJournal();
    // How many requests arrived.
    size_t RequestCount() const;

    struct Server;

private:
    struct Route {
        FakeHandler handler;
        TokenCheck check = TokenCheck::Required;
    };
    struct FaultRule {
        std::string method;
        std::string resource;
        FakeFault fault;
        int remaining = kAlways;
    };
    struct TokenState {
        std::string userID;
        int remainingCalls = kAlways;
        bool revoked = false;
    };

    void Start();
    void InstallBuiltIns();
    // Handles one request: journal, faults, routes. Runs on the server's threads.
    void Serve(const httplib::Request& request, httplib::Response& response);
    // The reply of the resource itself (routes, tokens), without faults.
    FakeResponse Answer(const FakeRequest& request);
    // The request's token check: the user identifier, or nothing (401).
    bool CheckToken(const FakeQuery& query, std::string& userID);
    void CutConnections() const;
    // Waits `delay` or until the fake stops; false when it stopped.
    bool Wait(std::chrono::milliseconds delay);

    std::unique_ptr<Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool https_ = false;

    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::vector<FakeAccount> accounts_;
    std::map<std::string, TokenState> tokens_;
    std::string nextToken_;
    int tokenLifetime_ = kAlways;
    unsigned tokenSerial_ = 0;
    std::map<std::pair<std::string, std::string>, Route> routes_;
    std::vector<FaultRule> faults_;
    std::vector<FakeJournalEntry> journal_;
    std::function<void(size_t number)> requestHook_;
};

}  // namespace dral::testing
