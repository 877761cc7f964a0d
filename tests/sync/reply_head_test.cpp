// What of a reply counts, with replies the fake writes byte for byte: the status line that opens
// the reply (after any interim reply) gives status, reason phrase and error text, and its headers
// the content type. A header line that looks like a status line is a header; the trailers after a
// chunked body change neither status, text, content type nor body.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "tests/fixtures/table_rows.h"
#include "tests/sync/service_fixture.h"

namespace dral::testing {
namespace {

struct RawReplyRow {
    const char* name;
    std::string reply;
    // What the call gives: sent, response code (-1: kept), status line, reason phrase, content
    // type, body, error text.
    bool sent;
    int code;
    const char* statusLine;
    const char* statusText;
    const char* contentType;
    const char* body;
    const char* error;

    friend void PrintTo(const RawReplyRow& row, std::ostream* os) { PrintRow(os, row.name, row.reply); }
};

// A chunked 200 reply with the body {"a":1} and `trailers` (each line ending in CR LF).
std::string ChunkedWithTrailers(const std::string& trailers) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
           "7\r\n{\"a\":1}\r\n0\r\n" +
           trailers + "\r\n";
}

const RawReplyRow kRawReplyRows[] = {
    {"TrailerStartingWithHttp", ChunkedWithTrailers("http/x: y\r\n"), true, 200, "HTTP/1.1 200 OK", "OK",
     "application/json", "{\"a\":1}", ""},
    {"TrailerLookingLikeAStatusLine", ChunkedWithTrailers("HTTP/1.1 500 Server: Error\r\n"), true, 200,
     "HTTP/1.1 200 OK", "OK", "application/json", "{\"a\":1}", ""},
    {"TrailerWithAContentType", ChunkedWithTrailers("Content-Type: text/html\r\n"), true, 200, "HTTP/1.1 200 OK",
     "OK", "application/json", "{\"a\":1}", ""},
    {"HeaderLookingLikeAStatusLine",
     "HTTP/1.1 400 Bad Request\r\nHttp/1.1: 500 x\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}",
     true, 400, "HTTP/1.1 400 Bad Request", "Bad Request", "application/json", "{}", ""},
    {"ServerErrorWithAHeaderLookingLikeAStatusLine",
     "HTTP/1.1 503 Service Unavailable\r\nHttp/1.1: 200 fine\r\nContent-Length: 4\r\n\r\nbusy", false, -1,
     "HTTP/1.1 503 Service Unavailable", "Service Unavailable", "", "busy",
     "Exception: HTTP/1.1 503 Service Unavailable"},
    // An interim reply is followed by the reply that counts.
    {"InterimReplyFirst",
     "HTTP/1.1 100 Continue\r\nContent-Type: text/html\r\n\r\n"
     "HTTP/1.1 201 Created\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok",
     true, 201, "HTTP/1.1 201 Created", "Created", "text/plain", "ok", ""},
};

class RawReplyTest : public ServiceTest, public ::testing::WithParamInterface<RawReplyRow> {};

TEST_P(RawReplyTest, OnlyTheHeadOfTheReplyCounts) {
    const RawReplyRow& row = GetParam();
    SignIn();
    service.AddFault("GET", "Raw", FakeFault::Raw(row.reply));
    session->PrepareRequest(RestMethod::Get, "Raw");
    session->AddAccessToken();
    int code = -1;
    std::string error;
    EXPECT_EQ(session->Send(code, error, TransportErrorText::Message), row.sent) << error;
    EXPECT_EQ(code, row.code);
    EXPECT_EQ(error, row.error);
    const RestResponse& response = *session->restResponse;
    EXPECT_EQ(response.StatusLine(), row.statusLine);
    EXPECT_EQ(response.StatusText(), row.statusText);
    EXPECT_EQ(response.ContentType(), row.contentType);
    EXPECT_EQ(response.Content(), row.body);
}

INSTANTIATE_TEST_SUITE_P(Rows, RawReplyTest, ::testing::ValuesIn(kRawReplyRows), RowName());

// The form alone makes a status line; where it stands (a reply due) is the head reader's part.
TEST(StatusLineTest, OnlyTheFormOfAStatusLineGivesACode) {
    const std::pair<const char*, int> lines[] = {
        {"HTTP/1.1 200 OK", 200},      {"HTTP/1.0 404 Not Found", 404}, {"HTTP/2 204", 204},
        {"HTTP/1.1 500 Server: Error", 500}, {"http/1.1 200 OK", 0},     {"Http/1.1: 500 x", 0},
        {"http/x: y", 0},              {"HTTP/1.1 20 OK", 0},           {"HTTP/1.1 2000 OK", 0},
        {"HTTP/1. 200 OK", 0},         {"HTTP/11 200 OK", 0},           {"HTTP/1.1  200 OK", 0},
        {"HTTP/", 0},                  {"", 0},
    };
    for (const auto& [line, code] : lines) EXPECT_EQ(StatusLineCode(line), code) << line;
}

}  // namespace
}  // namespace dral::testing
