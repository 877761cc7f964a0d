// The catalogue resources against the fake service: the download's request, the catalogue it
// leaves in the data folder, archives the service serves that must be refused without touching
// csv.zip, CSV or anything outside the data folder, and the search page's reading.
#include "sync/area_items_client.h"

#include <gtest/gtest.h>

#include "tests/fixtures/table_rows.h"
#include "tests/fixtures/zip_archive.h"
#include "tests/sync/client_fixture.h"

namespace dral::testing {
namespace {

namespace fs = std::filesystem;

class AreaItemsClientTest : public ClientTest {
protected:
    // Each call replaces the archive the fake service serves. The re-download test relies on this
    // when its second download has to see the second archive.
    void Serve(std::string archive) {
        service.SetReply("GET", "AreaItems/AreaItemsForUserAsZIP", Reply(std::move(archive), "application/zip"));
    }
    // A fresh client is made on the signed-in session for every download. The status code is
    // checked only when the call answers true.
    bool Download(std::string& error) {
        TQDEAreaItems client(*session);
        int code = 0;
        const bool result = client.AreaItemsForUserAsZIP(code, error);
        if (result) {
            EXPECT_EQ(code, 200);
        }
        return result;
    }
};

TEST_F(AreaItemsClientTest, DownloadSavesTheArchiveAndUnpacksIt) {
    SignIn();
    const std::string archive =
        BuildZip({{"searchIndex.csv", "Lamp,ZAV_Lighting,{0A1B2C3D-0000-4000-8000-00000000ABCD},x,Lamp\n"},
                  {"ZAV_Lighting.csv", "{0A1B2C3D-0000-4000-8000-00000000ABCD},a,b,c,Lamp,\"{}\"\n"}});
    Serve(archive);
    // The preset "stale" shows that a successful download clears the error text.
    std::string error = "stale";
    ASSERT_TRUE(Download(error));
    EXPECT_EQ(error, "");
    const std::vector<FakeJournalEntry> journal = service.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].method, "GET");
    EXPECT_EQ(journal[0].resource, "AreaItems/AreaItemsForUserAsZIP");
    // The access token is sent as the query's only parameter.
    EXPECT_EQ(journal[0].query, (FakeQuery{{"accessToken", session->Token()}}));
    // csv.zip keeps the served bytes exactly, and CSV holds exactly the archive's two entries.
    EXPECT_EQ(ReadWholeFile((dataFolder() / "csv.zip").string()), archive);
    EXPECT_EQ(FolderSnapshot(csvFolder()).size(), 2u);
    EXPECT_EQ(ReadWholeFile((csvFolder() / "ZAV_Lighting.csv").string()),
              "{0A1B2C3D-0000-4000-8000-00000000ABCD},a,b,c,Lamp,\"{}\"\n");
}

TEST_F(AreaItemsClientTest, NewCatalogueRemovesAClassFileTheOldOneHad) {
    SignIn();
    std::string error;
    // The first catalogue has ZAV_Old.csv, which the second one lacks.
    Serve(BuildZip({{"searchIndex.csv", "old"}, {"ZAV_Old.csv", "old"}, {"ZAV_Kept.csv", "old"}}));
    ASSERT_TRUE(Download(error));
    Serve(BuildZip({{"searchIndex.csv", "new"}, {"ZAV_Kept.csv", "new"}}));
    ASSERT_TRUE(Download(error));
    // The second download replaces the folder whole, so ZAV_Old.csv is gone rather than left over
    // from the first.
    EXPECT_EQ(FolderSnapshot(csvFolder()), (std::map<std::string, std::string>{{"ZAV_Kept.csv", "file:new"},
                                                                               {"searchIndex.csv", "file:new"}}));
}

// --- archives that are refused -------------------------------------------------------------------

struct ServedRow {
    const char* name;
    std::string archive;
    // A transport fault instead of the archive's reply; the call then answers false.
    bool truncatedTransfer = false;
    // Left empty, the limits reset to the defaults when the row is run, undoing a lower cap set
    // for an earlier row.
    TCatalogArchiveLimits limits = {};

    friend void PrintTo(const ServedRow& row, std::ostream* os) { PrintRow(os, row.name); }
};

// The 3000-byte index makes a cut at two thirds land inside an entry's data rather than in a
// header.
const std::string kFine = BuildZip({{"searchIndex.csv", std::string(3000, 's')}, {"ZAV_A.csv", "a"}});
// A mebibyte of zeros packs small but unpacks past kSmall's per-entry cap.
const std::string kZeros(1 << 20, '\0');
// 65536 bytes per entry, one mebibyte in total, 100 entries, in the order Capped uses.
constexpr TCatalogArchiveLimits kSmall{65536, 1 << 20, 100};

class ServedArchiveTest : public AreaItemsClientTest, public ::testing::WithParamInterface<ServedRow> {};

TEST_P(ServedArchiveTest, IsRefusedAndLeavesEverythingByteForByte) {
    const ServedRow& row = GetParam();
    SignIn();
    std::string error;
    // A good catalogue is installed first. The snapshot then covers the whole scratch folder,
    // inside and outside the data folder.
    Serve(BuildZip({{"searchIndex.csv", "old index"}, {"ZAV_Old.csv", "old class"}}));
    ASSERT_TRUE(Download(error));
    const auto before = FolderSnapshot(scratch_.path());

    SetCatalogArchiveLimitsForTesting(row.limits);
    Serve(row.archive);
    if (row.truncatedTransfer) {
        // A cut-off transfer ends in false with an error text starting "Exception: ". Every other
        // row instead lets ECatalogArchiveError out of the client.
        service.AddFault("GET", "AreaItems/AreaItemsForUserAsZIP", FakeFault::Of(FakeFault::Kind::TruncatedBody));
        EXPECT_FALSE(Download(error));
        // rfind from position 0 equal to 0 is a starts-with test.
        EXPECT_EQ(error.rfind("Exception: ", 0), 0u) << error;
    } else {
        EXPECT_THROW(Download(error), ECatalogArchiveError);
    }
    // Nothing changed, nothing added inside or outside the data folder, no temporary file.
    EXPECT_EQ(FolderSnapshot(scratch_.path()), before);
}

// The rows are bytes that only begin like a zip, a transfer cut short, an archive cut to two
// thirds, entry names leaving the folder, and a symbolic link. Two bombs overrun the cap: one of
// them declares just 100 bytes, so the cap must hold against the bytes actually unpacked.
INSTANTIATE_TEST_SUITE_P(
    Archives, ServedArchiveTest,
    ::testing::Values(ServedRow{"CorruptBytes", "PK\x03\x04 but nothing a zip archive holds"},
                      ServedRow{"TruncatedTransfer", kFine, true},
                      ServedRow{"TruncatedArchive", kFine.substr(0, kFine.size() * 2 / 3)},
                      ServedRow{"ParentFolderEntry", BuildZip({{"searchIndex.csv", "i"}, {"../x.csv", "x"}})},
                      ServedRow{"AbsoluteEntry", BuildZip({{"searchIndex.csv", "i"}, {"/x.csv", "x"}})},
                      ServedRow{"BackslashEntry", BuildZip({{"searchIndex.csv", "i"}, {"a\\x.csv", "x"}})},
                      ServedRow{"SymbolicLink",
                                BuildZip({{"searchIndex.csv", "i"},
                                          {"ZAV_Link.csv", "../../outside", ZipEntry::Kind::SymbolicLink}})},
                      ServedRow{"InflatesPastTheCap", BuildZip({{"ZAV_Bomb.csv", kZeros}}), false, kSmall},
                      ServedRow{"InflatesPastTheCapDeclaringLittle",
                                WithDeclaredSize(BuildZip({{"ZAV_Bomb.csv", kZeros}}), "ZAV_Bomb.csv", 100), false,
                                kSmall}),
    RowName());

// --- search page ---------------------------------------------------------------------------------

TEST_F(AreaItemsClientTest, SearchPageTakesTheItemsArray) {
    SignIn();
    TQDEAreaItems client(*session);
    int code = 0;
    std::int32_t count = -1;
    std::string error = "stale";
    // The reply says total 9, but count is the length of the items array, 2; data holds only that
    // array.
    service.SetReply("GET", "AreaItems/AreaItemSearchAndPage", Reply(R"({"items":[{"id":1},{"id":2}],"total":9})"));
    ASSERT_TRUE(client.GetAreaItemsSearchAndPage("ZAV_Lighting", 20, 10, count, code, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(client.data, nlohmann::json::parse(R"([{"id":1},{"id":2}])"));
    // The class name, start index and item count travel as decimal text alongside the token.
    EXPECT_EQ(service.Journal().at(0).query, (FakeQuery{{"accessToken", session->Token()},
                                                        {"classIdentifier", "ZAV_Lighting"},
                                                        {"startIndex", "20"},
                                                        {"itemCount", "10"}}));

    // An object without an "items" array is a page of nothing, and still success.
    for (const char* reply : {R"({"total":0})", R"({"items":{"id":1}})", R"({"items":null})"}) {
        SCOPED_TRACE(reply);
        service.SetReply("GET", "AreaItems/AreaItemSearchAndPage", Reply(reply));
        // Resetting count to -1 each time shows the call itself writes 0.
        count = -1;
        EXPECT_TRUE(client.GetAreaItemsSearchAndPage("ZAV_Lighting", 0, 10, count, code, error));
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(client.data.is_null());
    }
}

}  // namespace
}  // namespace dral::testing
