// The notes helper: reading and writing the notes text, finding, adding, deleting and re-keying
// notes, and the local path of a photo address; the photo-address names used by the photo stages.
#include "sync/area_item_note_helper.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "localdb/application.h"
#include "localdb/local_database.h"
#include "model/json_document.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "serialization/data_paths.h"
#include "tests/fixtures/scoped_time_zone.h"
#include "tests/fixtures/table_rows.h"
#include "tests/localdb/local_database_fixture.h"

namespace dral::testing {
namespace {

namespace fs = std::filesystem;

// Photo note P1 and text notes "first" and "third" share hash h1; P2 and "second" share h2. {T1}
// appears twice and {t2} differs from {T2} only in case, so lookups can show first-match and case
// rules. P2's address keeps the doubled "://" form.
constexpr char kNotes[] =
    R"({"photoNotes":[{"id":"{P1}","hash":"h1","text":"front","photoPath":"portal://IMG_0001.jpg",)"
    R"("lastChangedDateTime":"2024-05-01T10:00:00.000Z","isReadOnly":true},)"
    R"({"id":"{P2}","hash":"h2","text":"back","photoPath":"mobile://://IMG_0002.jpg",)"
    R"("lastChangedDateTime":"2024-05-01T10:00:00.000Z","isReadOnly":false}],)"
    R"("textNotes":[{"id":"{T1}","hash":"h1","text":"first","userID":"u1","userName":"Anna"},)"
    R"({"id":"{T1}","hash":"h2","text":"second","userID":"u1","userName":"Anna"},)"
    R"({"id":"{t2}","hash":"h1","text":"third","userID":"u2","userName":"Ben"}]})";

// The exact text ToJson writes for a document without notes, so comparing against it also pins key
// order and the absence of whitespace.
constexpr char kEmptyNotes[] = R"({"photoNotes":[],"textNotes":[]})";

struct EmptyTextRow {
    const char* name;
    const char* text;
};
// Prints the quoted text instead of the row's name, so blanks and line breaks show in failure
// output.
void PrintTo(const EmptyTextRow& row, std::ostream* os) { PrintQuoted(*os, row.text); }

class NotesFromEmptyText : public ::testing::TestWithParam<EmptyTextRow> {};

TEST_P(NotesFromEmptyText, GiveAnEmptyDocument) {
    TAreaItemNoteHelper helper;
    // Loading real notes first shows that a blank or null text replaces an existing document
    // instead of being ignored.
    helper.FromJson(kNotes);
    helper.FromJson(GetParam().text);
    EXPECT_TRUE(helper.GetPhotoNotes().empty());
    EXPECT_TRUE(helper.GetTextNotes().empty());
    EXPECT_EQ(helper.ToJson(), kEmptyNotes);
}

// "NULL" and "  nUlL \n" show that null is recognised in any letter case and with blanks around
// it.
INSTANTIATE_TEST_SUITE_P(AreaItemNoteHelper, NotesFromEmptyText,
                         ::testing::Values(EmptyTextRow{"Empty", ""}, EmptyTextRow{"Blanks", " \t\r\n "},
                                           EmptyTextRow{"Null", "null"}, EmptyTextRow{"NullInCapitals", "NULL"},
                                           EmptyTextRow{"NullMixedWithBlanks", "  nUlL \n"}),
                         RowName());

TEST(AreaItemNoteHelperTest, ATextThatIsNoObjectRaisesAndLeavesNoDocument) {
    // The texts cover valid JSON that is no object (array, number, string), a cut-off object, and
    // null followed by extra letters.
    for (const char* text : {"[]", "[{\"photoNotes\":[]}]", "42", "\"notes\"", "{\"photoNotes\":", "nullx"}) {
        SCOPED_TRACE(text);
        TAreaItemNoteHelper helper;
        helper.FromJson(kNotes);
        EXPECT_THROW(helper.FromJson(text), EJsonDocumentError);
        // The old document is gone; what follows works on an empty one.
        EXPECT_TRUE(helper.GetPhotoNotes().empty());
        EXPECT_EQ(helper.ToJson(), kEmptyNotes);
    }
}

TEST(AreaItemNoteHelperTest, WithoutADocumentEveryOperationWorksOnAnEmptyOne) {
    // No FromJson call at all: the helper has never held a document.
    TAreaItemNoteHelper helper;
    EXPECT_TRUE(helper.GetPhotoNotes().empty());
    EXPECT_TRUE(helper.GetTextNotesForHash("h").empty());
    EXPECT_EQ(helper.GetPhotoNoteByID("{P1}"), nullptr);
    // Deleting and re-keying on no document change nothing and raise nothing.
    helper.DeleteTextNote("{T1}");
    helper.ChangeNotesHash("a", "b");
    EXPECT_EQ(helper.ToJson(), kEmptyNotes);
    // A fresh helper shows that adding also works without a loaded document.
    TAreaItemNoteHelper adding;
    adding.AddPhotoNote("h", "DCIM/1.jpg", "x");
    EXPECT_EQ(adding.GetPhotoNotes().size(), 1u);
}

TEST(AreaItemNoteHelperTest, ReadsListsAndWritesBackTheDocument) {
    TAreaItemNoteHelper helper;
    helper.FromJson(kNotes);
    ASSERT_EQ(helper.GetPhotoNotes().size(), 2u);
    // The address is kept exactly as read, doubled "://" included; only GetPhotoPath turns it into
    // a local path.
    EXPECT_EQ(helper.GetPhotoNotes()[1]->photoPath, "mobile://://IMG_0002.jpg");
    EXPECT_TRUE(helper.GetPhotoNotes()[0]->isReadOnly);
    ASSERT_EQ(helper.GetTextNotes().size(), 3u);
    EXPECT_EQ(helper.GetTextNotes()[2]->userName, "Ben");
    // The notes are the helper's own: a change shows in the written text.
    helper.GetPhotoNotes()[0]->text = "changed";
    TAreaItemNoteHelper again;
    again.FromJson(helper.ToJson());
    EXPECT_EQ(again.GetPhotoNotes()[0]->text, "changed");
    // Writing the re-read document gives identical text, so ToJson and FromJson round-trip.
    EXPECT_EQ(again.ToJson(), helper.ToJson());
}

TEST(AreaItemNoteHelperTest, FindsByExactIdAndHash) {
    TAreaItemNoteHelper helper;
    helper.FromJson(kNotes);
    ASSERT_NE(helper.GetTextNoteByID("{T1}"), nullptr);
    // With {T1} twice, the note found is the first in document order, "first".
    EXPECT_EQ(helper.GetTextNoteByID("{T1}")->text, "first");
    EXPECT_EQ(helper.GetTextNoteByID("{t1}"), nullptr) << "letter case counts";
    EXPECT_EQ(helper.GetTextNoteByID("{T2}"), nullptr);
    EXPECT_EQ(helper.GetPhotoNoteByID("{P2}")->text, "back");
    EXPECT_EQ(helper.GetPhotoNoteByID("{p2}"), nullptr);

    // Matches come back in document order: "first" and "third" carry h1, while "second" (h2) is
    // skipped between them.
    const auto texts = helper.GetTextNotesForHash("h1");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "first");
    EXPECT_EQ(texts[1]->text, "third");
    // Hashes also compare with letter case.
    EXPECT_TRUE(helper.GetTextNotesForHash("H1").empty());
    ASSERT_EQ(helper.GetPhotoNotesForHash("h2").size(), 1u);
    EXPECT_EQ(helper.GetPhotoNotesForHash("h2")[0]->text, "back");
}

TEST(AreaItemNoteHelperTest, DeleteRemovesOnlyTheFirstMatch) {
    TAreaItemNoteHelper helper;
    helper.FromJson(kNotes);
    // Only the first {T1} goes; the second, "second", moves to the front.
    helper.DeleteTextNote("{T1}");
    ASSERT_EQ(helper.GetTextNotes().size(), 2u);
    EXPECT_EQ(helper.GetTextNotes()[0]->text, "second");
    // An unknown id and {T2}, which differs from the stored {t2} only in case, both remove
    // nothing, so the count stays 2.
    helper.DeleteTextNote("{T9}");
    helper.DeleteTextNote("{T2}");
    EXPECT_EQ(helper.GetTextNotes().size(), 2u);
    helper.DeletePhotoNote("{P1}");
    ASSERT_EQ(helper.GetPhotoNotes().size(), 1u);
    EXPECT_EQ(helper.GetPhotoNotes()[0]->id, "{P2}");
}

TEST(AreaItemNoteHelperTest, ChangeNotesHashMovesTextAndPhotoNotes) {
    TAreaItemNoteHelper helper;
    helper.FromJson(kNotes);
    // Every note carrying the old hash is re-keyed in both lists: text notes "first" and "third"
    // and photo P1. P2, with h2, keeps its hash.
    helper.ChangeNotesHash("h1", "h9");
    EXPECT_TRUE(helper.GetTextNotesForHash("h1").empty());
    EXPECT_EQ(helper.GetTextNotesForHash("h9").size(), 2u);
    EXPECT_EQ(helper.GetPhotoNotesForHash("h9").size(), 1u);
    EXPECT_EQ(helper.GetPhotoNotesForHash("h2").size(), 1u);
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case hexadecimal digits.
bool IsBraceGuid(const std::string& text) {
    // 38 characters are two braces, 32 hexadecimal digits and 4 dashes. With the brace at 0, the
    // dashes sit at 9, 14, 19 and 24, after groups of 8, 4, 4 and 4 digits, and 12 digits fill
    // positions 25 to 36.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    for (size_t i = 1; i < 37; ++i) {
        const char c = text[i];
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// A fixed local time, 2024-07-01 14:30:05.250, returned by the clock hook so added notes get a
// predictable timestamp.
TDateTime PinnedNow() { return EncodeDate(2024, 7, 1) + EncodeTime(14, 30, 5, 250); }

class AreaItemNoteAuthorTest : public LocalDatabaseTest {
protected:
    // The block ends the database object's life after saving the user id and full name, before the
    // application is created and checks the settings that the added text notes take their author
    // from.
    AreaItemNoteAuthorTest() {
        {
            TLocalDatabase database;
            auto& row = database.ObjectManager().New<TQOSettings>();
            row.SetUserID(std::string("{0000-USER}"));
            row.SetFullName(std::string("Anna Auditor"));
            database.ObjectManager().Save(row);
        }
        GApplication = std::make_unique<TQOApplication>();
        EXPECT_TRUE(GApplication->StartupObject().CheckSettings());
        SetNowSource(&PinnedNow);
    }
    // Undoes the constructor in reverse: first the clock hook, then the application, then
    // objectStore.
    ~AreaItemNoteAuthorTest() override {
        SetNowSource(nullptr);
        GApplication.reset();
        objectStore.reset();
    }
    // A POSIX TZ rule for Central European time with summer time, under which 1 July is UTC+2.
    ScopedTimeZone zone_{"CET-1CEST,M3.5.0,M10.5.0/3"};
};

TEST_F(AreaItemNoteAuthorTest, AddedNotesGetANewIdTheTimeInUtcAndTheAuthor) {
    TAreaItemNoteHelper helper;
    // An empty text starts from an empty document.
    helper.FromJson("");
    const TAreaItemPhotoNote& photo = helper.AddPhotoNote("h1", "DCIM/IMG_7.jpg", "roof");
    const TAreaItemTextNote& text = helper.AddTextNote("h1", "leaks");
    EXPECT_TRUE(IsBraceGuid(photo.id)) << photo.id;
    EXPECT_TRUE(IsBraceGuid(text.id)) << text.id;
    EXPECT_NE(photo.id, text.id);
    EXPECT_EQ(photo.photoPath, "mobile://DCIM/IMG_7.jpg");
    EXPECT_EQ(photo.hash, "h1");
    EXPECT_EQ(photo.text, "roof");
    EXPECT_FALSE(photo.isReadOnly);
    // 14:30 summer time in Central Europe is 12:30 UTC.
    const JsonDateTime expected{2024, 7, 1, 12, 30, 5, 250};
    EXPECT_EQ(photo.lastChangedDateTime, expected);
    EXPECT_EQ(text.lastChangedDateTime, expected);
    EXPECT_EQ(text.userID, "{0000-USER}");
    EXPECT_EQ(text.userName, "Anna Auditor");
    // Reading the written text back keeps the address, the time down to milliseconds and the
    // author.
    TAreaItemNoteHelper back;
    back.FromJson(helper.ToJson());
    ASSERT_EQ(back.GetPhotoNotes().size(), 1u);
    EXPECT_EQ(back.GetPhotoNotes()[0]->photoPath, "mobile://DCIM/IMG_7.jpg");
    EXPECT_EQ(back.GetPhotoNotes()[0]->lastChangedDateTime, expected);
    EXPECT_EQ(back.GetTextNotes()[0]->userName, "Anna Auditor");
}

struct PhotoPathRow {
    const char* name;
    const char* uri;
    const char* rest;  // joined to the photos folder
};
void PrintTo(const PhotoPathRow& row, std::ostream* os) { PrintQuoted(*os, row.uri); }

class PhotoPathTest : public LocalDatabaseTest, public ::testing::WithParamInterface<PhotoPathRow> {};

TEST_P(PhotoPathTest, JoinsTheAddressToThePhotosFolder) {
    const std::string photos = CaseHelpers::GetPhotoPath();
    // The expectation is built with a path join, so the separator matches the platform's.
    EXPECT_EQ(TAreaItemNoteHelper::GetPhotoPath(GetParam().uri), (fs::path(photos) / GetParam().rest).string());
}

INSTANTIATE_TEST_SUITE_P(
    AreaItemNoteHelper, PhotoPathTest,
    ::testing::Values(PhotoPathRow{"MobileWithEmptyHost", "mobile://://IMG_1.jpg", "IMG_1.jpg"},
                      PhotoPathRow{"PlainMobileStaysWhole", "mobile://IMG_1.jpg", "mobile://IMG_1.jpg"},
                      PhotoPathRow{"PortalWithEmptyHost", "portal://://IMG_2.jpg", "IMG_2.jpg"},
                      PhotoPathRow{"BlanksTrimmed", "  mobile://://IMG_3.jpg \t", "IMG_3.jpg"},
                      PhotoPathRow{"CapitalsAreNotRemoved", "MOBILE://://IMG_4.jpg", "MOBILE://://IMG_4.jpg"},
                      PhotoPathRow{"EveryOccurrenceGoes", "mobile://://a/mobile://://b.jpg", "a/b.jpg"},
                      PhotoPathRow{"OnePassOnly", "mobile:mobile://://////b.jpg", "mobile:////b.jpg"}),
    RowName());

struct PhotoNameRow {
    const char* name;
    const char* uri;
    const char* fileName;
    bool mobile;
};
void PrintTo(const PhotoNameRow& row, std::ostream* os) { PrintQuoted(*os, row.uri); }

class PhotoAddressTest : public ::testing::TestWithParam<PhotoNameRow> {};

// The name is the text after the last slash or backslash. Both IsMobile functions must agree.
// SetToPortalURI leaves every one of these addresses unchanged, mobile ones included.
TEST_P(PhotoAddressTest, NameAndKind) {
    const PhotoNameRow& row = GetParam();
    EXPECT_EQ(TPhotosEncodeDecode::PhotoFileName(row.uri), row.fileName);
    EXPECT_EQ(TPhotosEncodeDecode::IsMobile(row.uri), row.mobile);
    EXPECT_EQ(TAreaItemNoteHelper::IsMobile(row.uri), row.mobile);
    std::string unchanged = row.uri;
    TPhotosEncodeDecode::SetToPortalURI(unchanged);
    EXPECT_EQ(unchanged, row.uri);
}

INSTANTIATE_TEST_SUITE_P(
    PhotosEncodeDecode, PhotoAddressTest,
    ::testing::Values(PhotoNameRow{"Portal", "portal://IMG_0001.jpg", "IMG_0001.jpg", false},
                      PhotoNameRow{"MobileEmptyHost", "mobile://://IMG_0002.jpg", "IMG_0002.jpg", true},
                      PhotoNameRow{"MobileInCapitals", "MOBILE://DCIM/IMG_3.jpg", "IMG_3.jpg", true},
                      PhotoNameRow{"Backslashes", "mobile://C:\\Photos\\IMG_4.jpg", "IMG_4.jpg", true},
                      PhotoNameRow{"BareName", "IMG_5.jpg", "IMG_5.jpg", false},
                      PhotoNameRow{"ClimbingOut", "portal://../x.jpg", "x.jpg", false},
                      PhotoNameRow{"EndsInSeparator", "portal://photos/", "", false},
                      PhotoNameRow{"DotDot", "portal://a/..", "..", false},
                      PhotoNameRow{"Empty", "", "", false}),
    RowName());

TEST(PhotosEncodeDecodeTest, TheBaseTextOperationsDoNothing) {
    TPhotosEncodeDecode codec;
    // FromString accepts text, yet ToString still writes nothing.
    codec.FromString("a\nb");
    EXPECT_EQ(codec.ToString(), "");
}

}  // namespace
}  // namespace dral::testing
