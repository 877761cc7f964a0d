// The catalogue end to end on a generated catalogue of 10,000 items in ten class files: the
// download from the loopback fake service, unpacked and swapped into the data folder; reading
// its search index; and looking up the last item of a class file of 2,000 lines.
// Targets: download, unpack and swap 1 s or less; the search index 20 ms or less; the lookup
// 30 ms or less.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/scratch_data.h"
#include "localdb/catalog_files.h"
#include "platform/guid.h"
#include "sync/area_items_client.h"
#include "sync/catalog_archive.h"
#include "sync/qde_token.h"
#include "tests/fakeservice/fake_service.h"
#include "tests/fixtures/zip_archive.h"

namespace dral {
namespace {

using testing::FakeAccount;
using testing::FakeResponse;
using testing::TFakeService;

// Ten class files of 1,000 items each make 10,000 items, and BM_ReadSearchIndex expects exactly
// that many index entries. kLookupLines applies only to the single file that the lookup benchmark
// builds for itself.
constexpr int kClasses = 10;
constexpr int kItemsPerClass = 1000;
constexpr int kLookupLines = 2000;

// Writes n in hex twice, as 8 and 12 digits, so n = 255 gives
// "{000000FF-0000-4000-8000-0000000000FF}". The lookup benchmark parses this same text, so its key
// matches the first column of a class line.
std::string ItemGuid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-0000-4000-8000-%012X}", n, n);
    return text;
}

// An area item as the catalogue carries it: identity, name, class and a spread of slots.
std::string ItemJson(int n, int classIndex) {
    // Adds 20 real slots (n % 97 + f, then ".25"), 10 integer slots (n % 13 + i) and 10 text
    // slots. For n = 100 this gives F1 = 4.25 and I1 = 10.
    std::string json = R"({"$typename":"ZAV_AreaItem","$id":1,"ID":")" + ItemGuid(n) + R"(","Name":"Item )" +
                       std::to_string(n) + R"(","ClassIdentifier":"ZAV_Class)" + std::to_string(classIndex) + R"(")";
    for (int f = 1; f <= 20; ++f) json += ",\"F" + std::to_string(f) + "\":" + std::to_string(n % 97 + f) + ".25";
    for (int i = 1; i <= 10; ++i) json += ",\"I" + std::to_string(i) + "\":" + std::to_string(n % 13 + i);
    for (int s = 1; s <= 10; ++s)
        json += ",\"S100_" + std::to_string(s) + "\":\"text " + std::to_string(s) + " of item " + std::to_string(n) + "\"";
    return json + "}";
}

// Each line holds the GUID, three filler columns, the name and then the item JSON in quotes, and
// ends in CRLF.
std::string ClassLine(int n, int classIndex) {
    return ItemGuid(n) + ",a,b,c,Item " + std::to_string(n) + ",\"" + ItemJson(n, classIndex) + "\"\r\n";
}

// Item numbers run across all classes as n = c * 1000 + i, so class 3 holds items 3000 to 3999.
// Every index line names the class file and the GUID of one class line.
std::string GeneratedCatalogue() {
    std::vector<testing::ZipEntry> entries;
    std::string index;
    for (int c = 0; c < kClasses; ++c) {
        std::string classFile;
        for (int i = 0; i < kItemsPerClass; ++i) {
            const int n = c * kItemsPerClass + i;
            classFile += ClassLine(n, c);
            index += "Item " + std::to_string(n) + " >><<lamp>><<,ZAV_Class" + std::to_string(c) + "," + ItemGuid(n) +
                     ",x,Item " + std::to_string(n) + "\r\n";
        }
        entries.push_back({"ZAV_Class" + std::to_string(c) + ".csv", std::move(classFile)});
    }
    // The search index goes into the same archive as the ten class files, under its own name.
    entries.push_back({"searchIndex.csv", std::move(index)});
    return testing::BuildZip(entries);
}

// Registers the account before asking for a token and aborts the process if sign-in fails, because
// every download depends on the session.
void SignIn(TFakeService& service, TQDEToken& session) {
    FakeAccount account;
    account.userName = "bench";
    account.password = "pw";
    account.userID = "U-1";
    service.AddAccount(account);
    int code = 0;
    std::string error;
    if (!session.GetToken("bench", "pw", code, error)) std::abort();
}

void BM_DownloadUnpackAndSwap(benchmark::State& state) {
    // The scratch data is declared first, so it is destroyed after the client, session and
    // service.
    ScratchData data;
    TFakeService service;
    FakeResponse reply;
    reply.body = GeneratedCatalogue();
    reply.contentType = "application/zip";
    // Every iteration fetches the same archive from this one registered reply and then unpacks and
    // swaps it again.
    service.SetReply("GET", "AreaItems/AreaItemsForUserAsZIP", reply);
    TQDEToken session(service.BaseURL());
    SignIn(service, session);
    TQDEAreaItems client(session);
    int code = 0;
    std::string error;
    for (auto _ : state) {
        if (!client.AreaItemsForUserAsZIP(code, error)) state.SkipWithError(error.c_str());
    }
    // Recorded after the loop as the size of the archive that was served.
    state.counters["archive_bytes"] = static_cast<double>(reply.body.size());
}
BENCHMARK(BM_DownloadUnpackAndSwap)->Unit(benchmark::kMillisecond);

void BM_ReadSearchIndex(benchmark::State& state) {
    ScratchData data;
    // The archive is installed once, outside the loop, so only reading the index is timed.
    InstallCatalogArchive(GeneratedCatalogue());
    for (auto _ : state) {
        const std::vector<TCatalogSearchEntry> entries = ReadCatalogSearchIndex();
        // 10 × 1,000 = 10,000 entries are expected.
        if (entries.size() != kClasses * kItemsPerClass) state.SkipWithError("entries missing");
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_ReadSearchIndex)->Unit(benchmark::kMillisecond);

void BM_LookUpTheLastOf2000Lines(benchmark::State& state) {
    ScratchData data;
    std::string classFile;
    // Items 0 to 1,999 are all in class 0, so the last line is item 1,999.
    for (int n = 0; n < kLookupLines; ++n) classFile += ClassLine(n, 0);
    InstallCatalogArchive(testing::BuildZip({{"ZAV_Class0.csv", classFile}}));
    // ItemGuid always produces text in the form that is parsed here, so the result is dereferenced
    // without a check.
    const TGUID last = *StringToGUID(ItemGuid(kLookupLines - 1));
    for (auto _ : state) {
        const auto graph = GetAreaItemObject(last, "ZAV_Class0");
        if (!graph) state.SkipWithError("not found");
        benchmark::DoNotOptimize(graph.get());
    }
    // Records the bytes of the file the lookup searched.
    state.counters["file_bytes"] = static_cast<double>(classFile.size());
}
BENCHMARK(BM_LookUpTheLastOf2000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
