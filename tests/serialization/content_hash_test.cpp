// The content hash of area items through their class mapping, the value texts by slot type, the
// byte form of texts, and the item's save hook under a pinned clock and time zone.
#include "serialization/content_hash.h"

#include <gtest/gtest.h>

#include "model/area.h"
#include "model/area_item.h"
#include "platform/clock.h"
#include "platform/md5.h"
#include "platform/rt/builder.h"
#include "serialization/class_mappings.h"
#include "tests/fixtures/log_capture.h"
#include "tests/fixtures/scoped_time_zone.h"
#include "tests/fixtures/stored_mappings.h"

namespace dral {
namespace {

using testing::PropertyRow;

// The digest an unmapped item hashes to and the save hook stores for such an item; the tests
// compare against this text and never compute it.
const std::string kEmptyDigest = "D41D8CD98F00B204E9800998ECF8427E";

// Each test starts from an area item of class identifier "Lamp" named "Hall", and the identifier
// and name always close the hashed text, as every expected "...LampHall" text shows.
class ContentHashTest : public ::testing::Test {
protected:
    void SetUp() override {
        item.SetClassIdentifier("Lamp");
        item.SetName("Hall");
    }
    // Registers one mapping for class "Lamp" with record class ZAV_AreaItem and the given rows.
    // The value lists are loaded before the area-item mappings that were constructed over them. A
    // test that never calls Map leaves "Lamp" unmapped.
    void Map(const std::vector<PropertyRow>& rows) {
        stored.Mapping(stored.Module("M"), "Lamp", NullableString("ZAV_AreaItem"), rows);
        valueLists.Initialize(stored.valueLists);
        areaItems.Initialize(stored.modules);
    }
    // The area-item mappings passed here decide which slots of the item enter the hash and in what
    // order.
    std::string Hash() { return GetObjectHash(&item, areaItems); }

    // The capture is declared first, so it exists before any other member can write a log line
    // that the tests read back.
    testing::LogCapture log;
    testing::StoredMappings stored;
    TValueListClassMappings valueLists;
    // Members are built in declaration order, so valueLists must stay declared above areaItems,
    // which takes it at construction.
    TAreaItemClassMappings areaItems{valueLists};
    TIBF_AreaItem item;
};

// An area yields an empty text. An unmapped item still yields a digest, of no slots at all, and
// logs its class identifier.
TEST_F(ContentHashTest, AnAreaHasNoHashAndAnUnmappedItemHashesNothing) {
    TIBF_Area area;
    EXPECT_EQ(GetObjectHash(&area, areaItems), "");
    item.SetClassIdentifier("Nowhere");
    EXPECT_EQ(Hash(), kEmptyDigest);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"No mapping for classidentifier Nowhere"});
}

// With no property rows only identifier and name are hashed: the MD5 of "Lamp" followed by "Hall".
// The name also appears as a log line.
TEST_F(ContentHashTest, AMappingWithoutPropertiesHashesIdentifierAndName) {
    Map({});
    EXPECT_EQ(Hash(), Md5HexUpper("LampHall"));
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Hall"});
}

// Each mapped slot's text is joined in row order before identifier and name: "Lobby", "-42",
// "0.1", "1E20", "-1" for the nullable true, "0" for false, "1" for the plain flag, and nothing
// for the null F3. That gives "Lobby-420.11E20-101LampHall". Default FormatSettings pin the point
// as the decimal separator.
TEST_F(ContentHashTest, MappedValuesComeFirstInMappingOrder) {
    ScopedFormatSettings settings(FormatSettings{});
    Map({PropertyRow("Label", "S100_2"),
         PropertyRow("Count", "I1"),
         PropertyRow("Watts", "F1"),
         PropertyRow("Big", "F2"),
         PropertyRow("On", "B1"),
         PropertyRow("Off", "B2"),
         PropertyRow("Identify", "NeedsIdentification"),
         PropertyRow("Absent", "F3")});
    item.SetS100_2(NullableString("Lobby"));
    item.SetI1(NullableInteger(-42));
    item.SetF1(NullableDouble(0.1));
    item.SetF2(NullableDouble(1e20));
    item.SetB1(NullableBoolean(true));
    item.SetB2(NullableBoolean(false));
    item.SetNeedsIdentification(true);
    // A nullable True is "-1", a plain True "1".
    EXPECT_EQ(Hash(), Md5HexUpper("Lobby-420.11E20-101LampHall"));
}

// Rows marked ExcludeFromHash(true), and rows on the MustBeChanged and SExpressions1 slots, are
// left out and logged once each, in row order, after the name line. A row marked
// ExcludeFromHash(false) is hashed like any other.
TEST_F(ContentHashTest, PropertiesLeftOutChangeNothingAndAreLogged) {
    Map({PropertyRow("Label", "S100_1"),
         PropertyRow("Secret", "S100_2").ExcludeFromHash(true),
         PropertyRow("Must", "MustBeChanged"),
         PropertyRow("Expr", "SExpressions1"),
         PropertyRow("Hashed", "F1").ExcludeFromHash(false)});
    const std::string before = Hash();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Hall", "Property excluded from hash: Secret for classidentifier Lamp",
                                                    "Property excluded from hash: Must for classidentifier Lamp",
                                                    "Property excluded from hash: Expr for classidentifier Lamp"}));
    item.SetS100_2(NullableString("changed"));
    item.SetMustBeChanged(NullableBoolean(true));
    item.SetSExpressions1(NullableString("a = 1"));
    // Changing only left-out slots keeps the digest; changing each hashed slot afterwards moves it
    // again.
    EXPECT_EQ(Hash(), before);
    item.SetS100_1(NullableString("changed"));
    const std::string afterText = Hash();
    EXPECT_NE(afterText, before);
    item.SetF1(NullableDouble(2));
    EXPECT_NE(Hash(), afterText);
}

// A null text and an empty text both add nothing to the hashed text.
TEST_F(ContentHashTest, AnAbsentTextAndAnEmptyTextHashAlike) {
    Map({PropertyRow("Label", "S100_1")});
    const std::string absent = Hash();
    item.SetS100_1(NullableString(""));
    EXPECT_EQ(Hash(), absent);
}

// Each UTF-16 unit above ASCII becomes one '?' before hashing. The two-byte UTF-8 sequence in the
// name is one unit and gives one '?'. The four-byte sequence is a surrogate pair and gives two.
TEST_F(ContentHashTest, EveryUnitBeyondAsciiIsAQuestionMark) {
    Map({PropertyRow("Label", "S100_1")});
    item.SetName("Caf\xC3\xA9");
    item.SetS100_1(NullableString("\xF0\x9F\x92\xA1"));  // beyond the basic plane: two units
    const std::string accented = Hash();
    item.SetName("Caf?");
    item.SetS100_1(NullableString("??"));
    EXPECT_EQ(Hash(), accented);
    EXPECT_EQ(accented, Md5HexUpper("??LampCaf?"));
}

// Float slots are written with the current FormatSettings, so the same 1.5 hashes as "1,5" or
// "1.5" depending on the pinned decimal separator.
TEST_F(ContentHashTest, TheDecimalSeparatorOfTheLocaleCounts) {
    Map({PropertyRow("Watts", "F1")});
    item.SetF1(NullableDouble(1.5));
    FormatSettings comma;
    comma.DecimalSeparator = u',';
    std::string withComma, withPoint;
    {
        ScopedFormatSettings pinned(comma);
        withComma = Hash();
    }
    {
        ScopedFormatSettings pinned{FormatSettings{}};
        withPoint = Hash();
    }
    EXPECT_EQ(withComma, Md5HexUpper("1,5LampHall"));
    EXPECT_EQ(withPoint, Md5HexUpper("1.5LampHall"));
}

// The mapping's record class here is ZAV_ClientInfo rather than ZAV_AreaItem. Its row is logged as
// excluded, and only "Client" followed by "Hall" is hashed.
TEST_F(ContentHashTest, SlotsOfAnotherRecordClassAreLeftOut) {
    stored.Mapping(stored.Module("C"), "Client", NullableString("ZAV_ClientInfo"), {PropertyRow("Firm", "Company")});
    valueLists.Initialize(stored.valueLists);
    areaItems.Initialize(stored.modules);
    item.SetClassIdentifier("Client");
    EXPECT_EQ(Hash(), Md5HexUpper("ClientHall"));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Hall", "Property excluded from hash: Firm for classidentifier Client"}));
}

// Any other object: every hashable property, own ones first, silently.
enum class TShade : std::uint8_t { Light, Dark };

// THashed is no area item, so its hash takes its registered properties. It leaves out the one
// carrying ExcludeFromHashAttribute and the getter-only ReadOnly, as the expected text below
// shows.
class THashed : public rt::Object {
    DRAL_RT_CLASS(THashed)
public:
    std::string FText = "t";
    // The stamp carries 8 milliseconds, which the expected text writes zero-padded as "008".
    rt::DateTime FStamp{EncodeDate(2023, 3, 4) + EncodeTime(5, 6, 7, 8)};
    // In the expected text Currency{12345} is written "1,2345" and Currency{-5000} "-0,5", so
    // currency values are shown divided by 10000.
    rt::Currency FPrice{12345};
    rt::Nullable<rt::Currency> FRebate{rt::Currency{-5000}};
    TShade FShade = TShade::Dark;
    std::int32_t FHidden = 9;
    std::int32_t ReadOnly() const { return 7; }
};

// The subclass's own property Big comes first in the hashed text ("-3"), then THashed's properties
// in registration order.
class TMoreHashed : public THashed {
    DRAL_RT_CLASS(TMoreHashed)
public:
    std::int64_t FBig = -3;
};

// A function-local static runs the registrations exactly once, however many tests call this.
void RegisterHashed() {
    static const bool done = [] {
        rt::registerEnum<TShade>("TShade", "UHashTest", {"shLight", "shDark"});
        rt::ClassBuilder<THashed>("THashed", "UHashTest")
            .property("Text", &THashed::FText)
            .property("Stamp", &THashed::FStamp)
            .property("Price", &THashed::FPrice)
            .property("Rebate", &THashed::FRebate)
            .property("Shade", &THashed::FShade)
            .property("Hidden", &THashed::FHidden)
            .attr<ExcludeFromHashAttribute>()
            .property("ReadOnly", &THashed::ReadOnly);
        rt::ClassBuilder<TMoreHashed, THashed>("TMoreHashed", "UHashTest").property("Big", &TMoreHashed::FBig);
        return true;
    }();
    (void)done;
}

// Worked text: "-3" from Big, then "t", then the stamp as date, space and time with '.' as time
// separator. Then "1,2345", "-0,5", and "1" for Dark as its ordinal. Hidden (9) and ReadOnly (7)
// add nothing, and nothing is logged.
TEST_F(ContentHashTest, OtherObjectsHashEveryHashablePropertyOwnFirst) {
    RegisterHashed();
    FormatSettings settings;
    settings.TimeSeparator = u'.';
    settings.DecimalSeparator = u',';
    ScopedFormatSettings pinned(settings);
    TMoreHashed hashed;
    EXPECT_EQ(GetObjectHash(&hashed, areaItems), Md5HexUpper("-3t2023-03-04 05.06.07.0081,2345-0,51"));
    EXPECT_TRUE(log.Take().empty());
}

// The save hook, with the clock pinned to a local time and the zone to US Eastern.
TDateTime g_now = 0;
// The clock the save hook reads while the suite below is installed; each parameter row sets g_now
// before saving.
TDateTime PinnedNow() { return g_now; }

// Counts only adapter notifications for AreaItemHashID, so a test can see whether OnSaving
// reported a new hash.
class CountingItem : public TIBF_AreaItem {
public:
    void UpdateAdapter(std::string_view propertyName, bool changed) override {
        if (propertyName == "AreaItemHashID") hashNotifications++;
    }
    int hashNotifications = 0;
};

// A local wall-clock time, and the UTC day, hour and minute the save hook must store for it in the
// EST5EDT zone.
struct SavingRow {
    const char* name;
    int year, month, day, hour, minute;
    int utcDay, utcHour, utcMinute;
};

// SetUp replaces ContentHashTest::SetUp, so the fixture item gets no class identifier here. It
// installs the hash hook and the pinned clock. TearDown sets the clock source back to null so the
// pinned one does not outlive the suite.
class OnSavingTest : public ContentHashTest, public ::testing::WithParamInterface<SavingRow> {
protected:
    void SetUp() override {
        InstallObjectHash();
        SetNowSource(&PinnedNow);
    }
    void TearDown() override { SetNowSource(nullptr); }

    testing::ScopedTimeZone zone{"EST5EDT"};
};

TEST_P(OnSavingTest, StoresTheModificationTimeInUtc) {
    const SavingRow& row = GetParam();
    // The 250 milliseconds are added so the check can see that milliseconds survive the conversion
    // to UTC.
    g_now = EncodeDate(row.year, row.month, row.day) + EncodeTime(row.hour, row.minute, 0, 250);
    CountingItem saved;
    saved.OnSaving();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeDate(saved.GetLastModifiedDate().value, year, month, day);
    DecodeTime(saved.GetLastModifiedDate().value, hour, minute, second, millisecond);
    EXPECT_EQ(day, row.utcDay);
    EXPECT_EQ(hour, row.utcHour);
    EXPECT_EQ(minute, row.utcMinute);
    EXPECT_EQ(millisecond, 250);
}

// Winter rows shift by five hours and summer rows by four: 10:00 in January is 15:00 UTC, in July
// 14:00. 1:30 on the night the clocks go back occurs twice, and the test expects 6:30 UTC, the
// later, standard-time one. 22:00 in July becomes 02:00 on the next day.
INSTANTIATE_TEST_SUITE_P(Rows, OnSavingTest,
                         ::testing::Values(SavingRow{"January", 2023, 1, 15, 10, 0, 15, 15, 0},
                                           SavingRow{"July", 2023, 7, 15, 10, 0, 15, 14, 0},
                                           SavingRow{"RepeatedHour", 2023, 11, 5, 1, 30, 5, 6, 30},
                                           SavingRow{"CrossesMidnight", 2023, 7, 15, 22, 0, 16, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// With class "Nowhere" the item is unmapped and hashes to kEmptyDigest. The first save stores it
// and notifies once. The second save computes the same digest and sends no notification.
TEST_F(ContentHashTest, OnSavingStoresTheHashOnlyWhenItChanged) {
    InstallObjectHash();
    CountingItem saved;
    saved.SetClassIdentifier("Nowhere");
    saved.OnSaving();
    EXPECT_EQ(saved.GetAreaItemHashID(), kEmptyDigest);
    EXPECT_EQ(saved.hashNotifications, 1);
    saved.OnSaving();
    EXPECT_EQ(saved.hashNotifications, 1);
}

}  // namespace
}  // namespace dral
