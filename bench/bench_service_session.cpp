// The service session against the loopback fake service: user-record fetches on one signed-in
// session (the connection is reused, so this is the per-call cost of the HTTP layer, the
// reply's classification and the model reading), and a listing of 10,000 audit file
// descriptors fetched and read into models, end to end.
// Targets: 0.5 ms or less per user fetch; 30 MB/s or more for the descriptor listing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "model/json_document.h"
#include "platform/file_contents.h"
#include "sync/file_descriptor_models.h"
#include "sync/qde_token.h"
#include "sync/service_reply.h"
#include "tests/fakeservice/fake_service.h"

namespace dral {
namespace {

using testing::FakeAccount;
using testing::FakeResponse;
using testing::TFakeService;

void SignIn(TFakeService& service, TQDEToken& session) {
    FakeAccount account;
    account.userName = "bench";
    account.password = "pw";
    account.userID = "U-1";
    account.fullName = "Bench User";
    account.user = {{"userName", "bench"}, {"fullName", "Bench User"}, {"email", "bench@example.invalid"},
                    {"organization", "Acme"}, {"role", "Auditor"}, {"city", "Burlington"}};
    service.AddAccount(account);
    int code = 0;
    std::string error;
    if (!session.GetToken("bench", "pw", code, error)) std::abort();
}

void BM_GetUserOnOneSession(benchmark::State& state) {
    TFakeService service;
    TQDEToken session(service.BaseURL());
    SignIn(service, session);
    int code = 0;
    std::string error;
    for (auto _ : state) {
        if (!session.GetUser(code, error)) state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_GetUserOnOneSession)->Iterations(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 descriptors made from the fixture's first one, each with its own identifier.
std::string DescriptorListing() {
    const std::string path = std::string(DRAL_SOURCE_DIR) + "/tests/fixtures/service/file_descriptors.json";
    const nlohmann::json fixture = nlohmann::json::parse(ReadWholeFile(path).value());
    nlohmann::json listing = nlohmann::json::array();
    for (int i = 0; i < 10000; ++i) {
        nlohmann::json descriptor = fixture.at(0);
        descriptor["id"] = "file-" + std::to_string(i);
        descriptor["fileInfo"]["fileId"] = descriptor["id"];
        listing.push_back(std::move(descriptor));
    }
    return listing.dump();
}

void BM_Fetch10000FileDescriptors(benchmark::State& state) {
    TFakeService service;
    const std::string listing = DescriptorListing();
    service.SetReply("GET", "Files/AssignedFiles", FakeResponse{200, listing, "application/json", {}});
    TQDEToken session(service.BaseURL());
    SignIn(service, session);
    int code = 0;
    std::string error;
    for (auto _ : state) {
        session.PrepareRequest(RestMethod::Get, "Files/AssignedFiles");
        session.AddAccessToken();
        session.restRequest->AddParameter("onlyOpenFiles", "true");
        if (!session.Send(code, error, TransportErrorText::Message)) {
            state.SkipWithError(error.c_str());
            break;
        }
        std::vector<TQDEModel_FileDescriptor> descriptors;
        const bool whole = ReadReplyArray(session.restResponse->Content(), [&](const nlohmann::json& element) {
            ReadJSON(element, descriptors.emplace_back());
        });
        if (!whole || descriptors.size() != 10000) state.SkipWithError("listing not read whole");
        benchmark::DoNotOptimize(descriptors.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(listing.size()));
    state.counters["listing_MB"] = static_cast<double>(listing.size()) / 1e6;
}
BENCHMARK(BM_Fetch10000FileDescriptors)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same listing without the transfer: parsing and model reading alone, to tell the HTTP
// layer's share from the reading's.
void BM_Read10000FileDescriptors(benchmark::State& state) {
    const std::string listing = DescriptorListing();
    for (auto _ : state) {
        std::vector<TQDEModel_FileDescriptor> descriptors;
        (void)ReadReplyArray(listing, [&](const nlohmann::json& element) { ReadJSON(element, descriptors.emplace_back()); });
        benchmark::DoNotOptimize(descriptors.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(listing.size()));
}
BENCHMARK(BM_Read10000FileDescriptors)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace dral
