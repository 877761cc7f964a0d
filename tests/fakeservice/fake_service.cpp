// The loopback fake of the data-exchange service over cpp-httplib.
#include "tests/fakeservice/fake_service.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <httplib.h>

#include <optional>
#include <stdexcept>

namespace dral::testing {

// Holds the server through the base httplib::Server type, so the HTTPS constructor can put an
// httplib::SSLServer here and Start() uses it as it finds it.
struct TFakeService::Server {
    std::unique_ptr<httplib::Server> http;
};

namespace {

constexpr char kServicePrefix[] = "/qde/v1/";

// Gives the value of one hex digit in either case, or -1 for any other character, which
// DecodeQueryPart takes as "not an escape".
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Query decoding as web services do it: "%XX" and "+" for a blank.
std::string DecodeQueryPart(std::string_view text) {
    // Example: "a%2Fb+c" decodes to "a/b c". A "%" not followed by two hex digits, as in "%G1" or
    // a trailing "%4", is copied literally.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits the text after the first "?" at each "&", and each pair at its first "=". A pair without
// "=" gets an empty value, so "a&b=1" gives ("a","") and ("b","1"). A trailing "&" adds nothing,
// while "a&&b" adds an empty-named pair between them.
FakeQuery ParseQuery(std::string_view target) {
    FakeQuery query;
    const size_t mark = target.find('?');
    if (mark == std::string_view::npos) return query;
    std::string_view rest = target.substr(mark + 1);
    // A fragment is never sent by a client; should one arrive, it is part of the query text.
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const size_t eq = pair.find('=');
        if (eq == std::string_view::npos) {
            query.emplace_back(DecodeQueryPart(pair), std::string());
        } else {
            query.emplace_back(DecodeQueryPart(pair.substr(0, eq)), DecodeQueryPart(pair.substr(eq + 1)));
        }
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return query;
}

// Only the first occurrence counts: for "x=1&x=2" the result is "1". An absent name and an empty
// value both give an empty string.
std::string FirstParam(const FakeQuery& query, const std::string& name) {
    for (const auto& [key, value] : query) {
        if (key == name) return value;
    }
    return {};
}

FakeResponse JsonReply(int status, const nlohmann::json& value) {
    // The body is compact JSON text. The reply carries no further headers.
    return FakeResponse{status, value.dump(), "application/json", {}};
}

// The server-side end of a connection: local port `localPort`, peer port `peerPort`.
bool IsServerSocket(int fd, int localPort, int peerPort) {
    // Compares ports in host order after ntohs. A listening socket has no peer, so getpeername
    // fails and it is never matched; only accepted connections are.
    sockaddr_in local{};
    sockaddr_in peer{};
    socklen_t length = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET) return false;
    length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET) return false;
    // The test process may hold both ends of a loopback connection. Only the server end has
    // `localPort` as its own port, while the client end has it as the peer port. A `peerPort` of
    // -1 accepts any peer.
    return ntohs(local.sin_port) == localPort && (peerPort < 0 || ntohs(peer.sin_port) == peerPort);
}

// The server-side sockets of connections to `localPort` (from `peerPort`, or all for -1).
// cpp-httplib hands its handlers no socket, so the process's descriptors are searched.
std::vector<int> ServerSockets(int localPort, int peerPort) {
    // Every entry of /proc/self/fd names one open descriptor. Entries not starting with a digit,
    // such as "." and "..", are skipped.
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return {};
    std::vector<int> fds;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        fds.push_back(std::atoi(entry->d_name));
    }
    closedir(dir);
    std::vector<int> sockets;
    for (const int fd : fds) {
        struct stat info {};
        // Non-socket descriptors such as files and pipes are dropped before their addresses are
        // asked for.
        if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
        if (IsServerSocket(fd, localPort, peerPort)) sockets.push_back(fd);
    }
    return sockets;
}

// Shuts down those sockets; a shutdown (not a close) leaves the descriptor to the server, which
// closes it after its next write fails.
void ShutdownConnections(int localPort, int peerPort) {
    for (const int fd : ServerSockets(localPort, peerPort)) shutdown(fd, SHUT_RDWR);
}

// Writes `bytes` to the connection from `peerPort` as they are, then shuts it down (the data
// sent goes out before the end of the connection).
void WriteRawAndClose(int localPort, int peerPort, std::string_view bytes) {
    // Every matching socket, normally one for a given peer port, gets the whole byte string.
    for (const int fd : ServerSockets(localPort, peerPort)) {
        std::string_view rest = bytes;
        while (!rest.empty()) {
            // MSG_NOSIGNAL makes a write to a closed peer return an error rather than raise
            // SIGPIPE. A partial send moves `rest` on, and any error or zero stops writing to that
            // socket.
            const ssize_t sent = send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (sent <= 0) break;
            rest.remove_prefix(static_cast<size_t>(sent));
        }
        shutdown(fd, SHUT_RDWR);
    }
}

}  // namespace

// Both entry kinds look up their query through FirstParam, so the first occurrence of a repeated
// name wins.
std::string FakeJournalEntry::Param(const std::string& name) const { return FirstParam(query, name); }
std::string FakeRequest::Param(const std::string& name) const { return FirstParam(query, name); }

TFakeService::TFakeService() { Start(); }

// `server_` is made here before Start(), so Start() keeps this SSL server instead of making a
// plain one.
TFakeService::TFakeService(const FakeCertificate& certificate) : https_(true) {
    server_ = std::make_unique<Server>();
    server_->http = std::make_unique<httplib::SSLServer>(certificate.certificateFile.c_str(),
                                                         certificate.keyFile.c_str());
    // is_valid() is false when the SSL server could not set itself up with the given certificate
    // and key files.
    if (!server_->http->is_valid()) throw std::runtime_error("the fake service cannot use its certificate");
    Start();
}

TFakeService::~TFakeService() { Stop(); }

void TFakeService::Start() {
    // A write to a connection the client (or a fault) has closed must fail, not end the process.
    signal(SIGPIPE, SIG_IGN);
    // Only the default constructor reaches Start() with no server.
    if (!server_) {
        server_ = std::make_unique<Server>();
        server_->http = std::make_unique<httplib::Server>();
    }
    httplib::Server& http = *server_->http;
    // One connection serves a whole run (a benchmark sends thousands of requests on it).
    http.set_keep_alive_max_count(1000000);
    http.set_keep_alive_timeout(30);
    // Headers and body go in separate writes; without this each kept-alive reply waits for the
    // client's delayed acknowledgement (about 40 ms).
    http.set_tcp_nodelay(true);
    auto serve = [this](const httplib::Request& request, httplib::Response& response) { Serve(request, response); };
    // The pattern ".*" sends every path of these four methods to Serve. Routing by resource
    // happens there, not in httplib.
    http.Get(".*", serve);
    http.Post(".*", serve);
    http.Put(".*", serve);
    http.Delete(".*", serve);
    // Built-ins are routed before the port opens, so the first request can already sign in.
    InstallBuiltIns();
    // Binding to any port lets the system pick a free one, which Port() and BaseURL() then report.
    // A result of zero or less means no port was bound.
    port_ = http.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the fake service cannot listen on 127.0.0.1");
    // The thread holds a reference to the server, which stays valid because `server_` is only
    // released after Stop() has joined this thread in the destructor.
    thread_ = std::thread([&http] { http.listen_after_bind(); });
    // stop() does nothing before the server runs, so it must be running before anyone can stop it.
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string TFakeService::BaseURL() const {
    return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void TFakeService::Stop() {
    // A thread that is no longer joinable means the fake is already stopped. An explicit Stop()
    // followed by the destructor therefore runs the shutdown only once.
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Setting `stopping_` under the mutex before notifying means no Wait() can miss the stop
        // between checking the flag and sleeping. Delayed and trickled replies return false and
        // end.
        stopping_ = true;
    }
    stopped_.notify_all();
    // The server stops first, so no new connection is accepted while the open ones are being shut
    // down.
    server_->http->stop();
    // Kept-alive connections would hold their worker threads until their idle time ends.
    CutConnections();
    // The join returns once listen_after_bind() has returned.
    thread_.join();
}

void TFakeService::CutConnections() const { ShutdownConnections(port_, -1); }

bool TFakeService::Wait(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // Returns true when the whole delay passed. It returns false at once if the fake is already
    // stopping, because `stopping_` is never reset.
    return !stopped_.wait_for(lock, delay, [this] { return stopping_; });
}

// --- accounts and tokens ------------------------------------------------------------------------

void TFakeService::AddAccount(FakeAccount account) {
    // A record that already has "id" keeps its own value, even if it differs from `userID`.
    if (!account.user.contains("id")) account.user["id"] = account.userID;
    std::lock_guard lock(mutex_);
    accounts_.push_back(std::move(account));
}

nlohmann::json TFakeService::UserRecord(const std::string& userID) const {
    std::lock_guard lock(mutex_);
    for (const FakeAccount& account : accounts_) {
        if (account.userID == userID) return account.user;
    }
    // A null JSON value marks an unknown user; the "Users/User" GET turns it into a 404.
    return nullptr;
}

void TFakeService::SetNextToken(std::string token) {
    std::lock_guard lock(mutex_);
    nextToken_ = std::move(token);
}

void TFakeService::SetTokenLifetime(int calls) {
    std::lock_guard lock(mutex_);
    tokenLifetime_ = calls;
}

std::string TFakeService::IssueToken(const std::string& userID) {
    std::lock_guard lock(mutex_);
    // A token set by SetNextToken is handed out once, then the slot is empty again.
    std::string token = std::exchange(nextToken_, std::string());
    // Example: with port 40000, the first token made up for user "u7" is "tok1-40000-u7". The
    // serial keeps later tokens apart.
    if (token.empty()) token = "tok" + std::to_string(++tokenSerial_) + "-" + std::to_string(port_) + "-" + userID;
    // The state copies the current lifetime, so SetTokenLifetime affects only tokens issued after
    // it. Reissuing an existing token string resets its state.
    tokens_[token] = TokenState{userID, tokenLifetime_, false};
    return token;
}

void TFakeService::RevokeToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    auto it = tokens_.find(token);
    // An unknown token is ignored. A revoked token stays in the map, so it can never count as
    // valid again.
    if (it != tokens_.end()) it->second.revoked = true;
}

bool TFakeService::CheckToken(const FakeQuery& query, std::string& userID) {
    const std::string token = FirstParam(query, "accessToken");
    std::lock_guard lock(mutex_);
    auto it = tokens_.find(token);
    // Unknown, revoked and used-up tokens all fail. A missing "accessToken" is looked up as the
    // empty string.
    if (it == tokens_.end() || it->second.revoked || it->second.remainingCalls == 0) return false;
    // A negative count (kAlways) is never decremented. Example: with a lifetime of 2, two checked
    // requests pass and the third gets 401.
    if (it->second.remainingCalls > 0) --it->second.remainingCalls;
    userID = it->second.userID;
    return true;
}

// --- resources ------------------------------------------------------------------------------------

void TFakeService::SetReply(const std::string& method, const std::string& resource, FakeResponse reply,
                            TokenCheck check) {
    // The reply is copied into the handler, and each request gets the same copy.
    SetHandler(
        method, resource, [reply](const FakeRequest&, FakeResponse& response) { response = reply; }, check);
}

void TFakeService::SetHandler(const std::string& method, const std::string& resource, FakeHandler handler,
                              TokenCheck check) {
    std::lock_guard lock(mutex_);
    // A second registration for the same method and resource replaces the first, including a
    // built-in one.
    routes_[{method, resource}] = Route{std::move(handler), check};
}

void TFakeService::InstallBuiltIns() {
    // Sign-in: the credentials of an account give a fresh token.
    SetHandler(
        "POST", "Tokens/Token",
        [this](const FakeRequest& request, FakeResponse& response) {
            // Parsing without exceptions turns bad JSON into a discarded value that is not an
            // object, so it gets the 400 below.
            nlohmann::json credentials = nlohmann::json::parse(request.body, nullptr, false);
            if (!credentials.is_object() || !credentials.value("userName", nlohmann::json()).is_string() ||
                !credentials.value("passWord", nlohmann::json()).is_string()) {
                response = JsonReply(400, {{"message", "bad credentials document"}});
                return;
            }
            std::string userID, fullName;
            {
                std::lock_guard lock(mutex_);
                for (const FakeAccount& account : accounts_) {
                    // The loop does not stop at a match, so when several accounts share the
                    // credentials the last one added wins.
                    if (account.userName == credentials["userName"] && account.password == credentials["passWord"]) {
                        userID = account.userID;
                        fullName = account.fullName;
                    }
                }
            }
            if (userID.empty()) {
                response = JsonReply(401, {{"message", "unknown user or wrong password"}});
                return;
            }
            response = JsonReply(200, {{"token", IssueToken(userID)}, {"userID", userID}, {"fullName", fullName}});
        },
        TokenCheck::None);
    // Sign-out: the token ends.
    SetHandler("DELETE", "Tokens/Token", [this](const FakeRequest& request, FakeResponse& response) {
        RevokeToken(request.Param("accessToken"));
        response = FakeResponse{200, "", "application/json", {}};
    });
    SetHandler("GET", "Users/User", [this](const FakeRequest& request, FakeResponse& response) {
        nlohmann::json user = UserRecord(request.Param("id"));
        response = user.is_null() ? JsonReply(404, {{"message", "no such user"}}) : JsonReply(200, user);
    });
    // The user record sent back replaces the stored one of the token's user.
    SetHandler("POST", "Users/User", [this](const FakeRequest& request, FakeResponse& response) {
        nlohmann::json user = nlohmann::json::parse(request.body, nullptr, false);
        if (!user.is_object()) {
            response = JsonReply(400, {{"message", "bad user document"}});
            return;
        }
        // The handler takes the mutex itself. It can only do so because Answer() runs handlers
        // without holding it.
        std::lock_guard lock(mutex_);
        for (FakeAccount& account : accounts_) {
            if (account.userID == request.userID) {
                account.user = user;
                response = FakeResponse{200, "", "application/json", {}};
                return;
            }
        }
        response = JsonReply(404, {{"message", "no such user"}});
    });
}

FakeResponse TFakeService::Answer(const FakeRequest& request) {
    Route route;
    {
        // The route is copied and the lock released before CheckToken and the handler run. Both of
        // those lock `mutex_` again, and a non-recursive mutex held here would deadlock.
        std::lock_guard lock(mutex_);
        auto it = routes_.find({request.method, request.resource});
        if (it == routes_.end()) return JsonReply(404, {{"message", "no such resource"}});
        route = it->second;
    }
    // The handler gets a copy whose `userID` is filled by the token check. For TokenCheck::None
    // routes it stays empty.
    FakeRequest checked = request;
    if (route.check == TokenCheck::Required && !CheckToken(request.query, checked.userID)) {
        return JsonReply(401, {{"message", "invalid or expired token"}});
    }
    FakeResponse response;
    route.handler(checked, response);
    return response;
}

// --- faults ----------------------------------------------------------------------------------------

void TFakeService::AddFault(const std::string& method, const std::string& resource, FakeFault fault, int times) {
    std::lock_guard lock(mutex_);
    faults_.push_back(FaultRule{method, resource, std::move(fault), times});
}

void TFakeService::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

// --- journal ---------------------------------------------------------------------------------------

std::vector<FakeJournalEntry> TFakeService::Journal() const {
    std::lock_guard lock(mutex_);
    return journal_;
}

void TFakeService::ClearJournal() {
    std::lock_guard lock(mutex_);
    journal_.clear();
}

size_t TFakeService::RequestCount() const {
    std::lock_guard lock(mutex_);
    return journal_.size();
}

// --- serving ---------------------------------------------------------------------------------------

void TFakeService::SetRequestHook(std::function<void(size_t number)> hook) {
    std::lock_guard lock(mutex_);
    requestHook_ = std::move(hook);
}

void TFakeService::Serve(const httplib::Request& request, httplib::Response& response) {
    FakeRequest fake;
    fake.method = request.method;
    // The prefix is stripped by length; sizeof counts the closing NUL, hence the -1.
    // "/qde/v1/Users/User" becomes "Users/User". A path outside the prefix keeps its leading "/"
    // and so matches no route added by a resource name.
    fake.resource = request.path.rfind(kServicePrefix, 0) == 0 ? request.path.substr(sizeof kServicePrefix - 1)
                                                               : request.path;
    fake.query = ParseQuery(request.target);
    fake.contentType = request.get_header_value("Content-Type");
    fake.body = request.body;

    std::optional<FakeFault> fault;
    std::function<void(size_t)> hook;
    size_t number = 0;
    {
        std::lock_guard lock(mutex_);
        // The hook is copied under the lock and called outside it, so a hook may call back into
        // the fake without deadlock.
        hook = requestHook_;
        journal_.push_back(FakeJournalEntry{fake.method, request.path, fake.resource, fake.query, fake.contentType,
                                            fake.body, {}, request.get_header_value("Accept")});
        // Multipart parts are kept apart, since httplib leaves the parts of a form upload out of
        // the request body.
        for (const auto& [name, part] : request.files)
            journal_.back().formParts.push_back({part.name, part.filename, part.content_type, part.content});
        // The journal length right after the push is this request's 1-based number. A
        // ClearJournal() starts the numbering again.
        number = journal_.size();
        // Only the first rule that matches and still has uses left applies. A rule added with
        // times=2 faults two requests, then is skipped.
        for (FaultRule& rule : faults_) {
            if (rule.method != fake.method || rule.resource != fake.resource || rule.remaining == 0) continue;
            if (rule.remaining > 0) --rule.remaining;
            fault = rule.fault;
            break;
        }
    }

    if (hook) hook(number);

    using Kind = FakeFault::Kind;
    // These four kinds act before Answer(), so neither the token check nor the handler runs for
    // them.
    if (fault && fault->kind == Kind::CloseBeforeStatusLine) {
        // The remote port picks out this request's own connection among all those open to the
        // fake.
        ShutdownConnections(port_, request.remote_port);
        return;
    }
    if (fault && fault->kind == Kind::RawReply) {
        WriteRawAndClose(port_, request.remote_port, fault->body);
        return;
    }
    if (fault && fault->kind == Kind::Status) {
        response.status = fault->status;
        response.set_content(fault->body, "application/json");
        return;
    }
    // After a full delay the request falls through to the normal answer. If the fake stops during
    // the wait, the connection is cut with no reply.
    if (fault && fault->kind == Kind::Delay && !Wait(fault->delay)) {
        ShutdownConnections(port_, request.remote_port);
        return;
    }

    FakeResponse answer = Answer(fake);
    std::string body = std::move(answer.body);
    if (fault) {
        switch (fault->kind) {
            case Kind::WrongJsonKind: {
                // Examples: '{"a":1}' becomes '[{"a":1}]', '[1]' becomes '{"items":[1]}', and an
                // empty or non-JSON body becomes "[]". The status is forced to 200 even for an
                // error answer.
                nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
                if (value.is_object()) {
                    body = "[" + body + "]";
                } else if (value.is_array()) {
                    body = "{\"items\":" + body + "}";
                } else {
                    body = "[]";
                }
                answer.status = 200;
                break;
            }
            case Kind::MalformedJson:
                if (body.empty()) {
                    body = "{";
                } else {
                    // Example: '{"a":1}' is sent as '{"a":1'.
                    body.pop_back();
                }
                answer.status = 200;
                break;
            case Kind::TruncatedBody: {
                response.status = answer.status;
                // The provider runs after Serve returns, so the body is held in shared ownership
                // by the copyable lambda.
                auto shared = std::make_shared<std::string>(std::move(body));
                response.set_content_provider(
                    shared->size() + 16, answer.contentType,
                    [shared](size_t offset, size_t, httplib::DataSink& sink) {
                        if (offset >= shared->size()) return false;
                        return sink.write(shared->data() + offset, shared->size() - offset);
                    });
                return;
            }
            case Kind::CloseMidBody: {
                response.status = answer.status;
                // An empty reply has no middle: a stand-in body is cut instead.
                if (body.empty()) body = "{\"reply\":\"cut short\"}";
                auto shared = std::make_shared<std::string>(std::move(body));
                auto sent = std::make_shared<bool>(false);
                response.set_chunked_content_provider(answer.contentType,
                                                      [shared, sent](size_t, httplib::DataSink& sink) {
                                                          if (*sent) return false;
                                                          *sent = true;
                                                          // Rounds up: a 21-byte body sends 11 bytes. The
                                                          // `sent` flag makes the second call stop the stream.
                                                          return sink.write(shared->data(), (shared->size() + 1) / 2);
                                                      });
                return;
            }
            case Kind::Trickle: {
                response.status = answer.status;
                auto shared = std::make_shared<std::string>(std::move(body));
                const std::chrono::milliseconds interval = fault->delay;
                response.set_content_provider(shared->size(), answer.contentType,
                                              [this, shared, interval](size_t offset, size_t, httplib::DataSink& sink) {
                                                  // Every byte after the first waits `interval`. With
                                                  // a 3-byte body and 100 ms, bytes go out at about 0,
                                                  // 100 and 200 ms. A stop during a wait ends the
                                                  // transfer.
                                                  if (offset > 0 && !Wait(interval)) return false;
                                                  return sink.write(shared->data() + offset, 1);
                                              });
                return;
            }
            // Kinds already handled before Answer(), Delay after a completed wait among them, send
            // the resource's own reply.
            default:
                break;
        }
    }
    response.status = answer.status;
    // Headers are sent only on this path; the streamed fault replies above carry only the status
    // and content type.
    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    response.set_content(body, answer.contentType);
}

}  // namespace dral::testing
