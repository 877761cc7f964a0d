// The options dialog on the offscreen platform with real widgets, a real SQLite file in a fresh
// home folder and runs against the loopback fake service, delivered through the Qt dispatcher:
// its layout and the masked password, the missing entries, the log of a wrong login, a first
// and a later run, a stage that fails once or for good, the stage choice after a failed photo
// download, the run-in-progress guards, the first show from the main window, and quitting the
// program mid-run.
#include "ui/form_options.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "localdb/application.h"
#include "localdb/local_database.h"
#include "localdb/sqlite_connection.h"
#include "localdb/worker_thread.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "serialization/class_mappings.h"
#include "sync/options_sync.h"
#include "tests/fakeservice/fake_service.h"
#include "tests/fixtures/download_service.h"
#include "tests/fixtures/scripted_screen.h"
#include "tests/fixtures/table_rows.h"
#include "tests/ui/qt_test_support.h"
#include "tests/ui/workbench_fixture.h"
#include "ui/form_main.h"
#include "ui/log_pane.h"
#include "ui/program_start.h"
#include "ui/qt_main_thread_dispatcher.h"

namespace dral {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// The login comes from the download fixture, so rows built with the defaults hold the login that
// the fake service accepts; only the rows made with WithPassword("wrong") fail the sign-in.
constexpr const char* kUser = testing::kDownloadUser;
constexpr const char* kPassword = testing::kDownloadPassword;
// The fake service hands this token out at the next sign-in, as set in the constructor; the
// first-run test searches the memo and the stored log for it to show that the token is never
// written to either.
constexpr char kToken[] = "tok-4711-do-not-log";

// Installed as the clock by SetNowSource, so the run's "Date:" header line and the stored
// last-sync time both equal this value, and the tests can compare them exactly.
TDateTime FixedNow() { return EncodeDate(2026, 12, 13) + EncodeTime(10, 30, 15, 0); }

// A flag of the stored sync state: absent (never set), False or True.
enum class Flag { Absent, False, True };

// The defaults give a stored login with no address and every download flag false, which is a
// first-run state; Open puts the fake service's address in when url is empty.
struct StoredRow {
    std::string user = kUser;
    std::string password = kPassword;
    std::string url;
    // Three states because the sync state keeps this flag as a nullable boolean; Absent leaves it
    // unset, and the photos rows use that to make the next run include the user stage.
    Flag userLoaded = Flag::Absent;
    bool classMappings = false, areaItems = false, programs = false, files = false, photos = false;

    static StoredRow WithPassword(std::string password) {
        StoredRow row;
        row.password = std::move(password);
        return row;
    }
    static StoredRow At(std::string url) {
        StoredRow row;
        row.url = std::move(url);
        return row;
    }
};

// Writes the settings row into the data folder's database, as an earlier session left it.
void StoreSettingsRow(const StoredRow& stored) {
    // The connection lives only for this function, so the row is written and flushed before the
    // application object opens the file for the test.
    TLocalDatabase database;
    TStrelbyObjectManager& manager = database.ObjectManager();
    // The row, its sync state and its user data are all made by the same manager, and the row is
    // linked to the other two before Save and Flush.
    auto& row = manager.New<TQOSettings>();
    row.SetUsername(stored.user);
    row.SetPassword(stored.password);
    row.SetPortalURL(stored.url);
    row.SetAppID(NullableString("{00000000-0000-0000-0000-0000000000A1}"));
    auto& state = manager.New<TQOSyncState>();
    // Set only when the flag is not Absent, so Absent leaves the column null instead of writing
    // false.
    if (stored.userLoaded != Flag::Absent) state.SetIsUserLoaded(NullableBoolean(stored.userLoaded == Flag::True));
    state.SetIsClassMappingsLoaded(stored.classMappings);
    state.SetIsAreaItemsDownloaded(stored.areaItems);
    state.SetIsProgramsDownloaded(stored.programs);
    state.SetIsFilesDownloaded(stored.files);
    state.SetIsPhotosDownloaded(stored.photos);
    row.SetSyncState(&state);
    row.SetUserData(&manager.New<TQOUserData>());
    manager.Save(row);
    manager.Flush();
}

Lines SplitLines(const QString& text) {
    Lines lines;
    // Empty text gives no lines at all, where QString::split would give one empty line; tests
    // compare Log() against an empty vector.
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(line.toStdString());
    return lines;
}

std::string Joined(const Lines& lines) {
    std::string text;
    // Every line, the last one included, ends in CRLF, which is the form the tests expect in
    // LAST_SYNC_LOG; for example {"a","b"} gives "a\r\nb\r\n".
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The memo shows each text as a single line, so stage texts lose their line breaks before they are
// matched against log lines.
std::string Stripped(std::string_view text) { return RemoveLineBreaks(text); }

// The step, start and end lines of a run that ran `stages` with success, in order.
Lines StageLines(const std::vector<TQDESyncStage>& stages) {
    Lines lines;
    for (size_t i = 0; i < stages.size(); ++i) {
        // The count starts at 1 and names the total: with three stages the lines run "Processing
        // step 1 of 3", the first stage's start text, its end text, then "Processing step 2 of 3".
        lines.push_back("Processing step " + std::to_string(i + 1) + " of " + std::to_string(stages.size()));
        lines.push_back(Stripped(SyncStageTexts(stages[i]).start));
        lines.push_back(Stripped(SyncStageTexts(stages[i]).end));
    }
    return lines;
}

// The log's step lines and the start and end texts of the stage table, in order (progress
// messages and the header left out).
Lines StageLinesOf(const Lines& log) {
    // Collects every non-empty start and end text of the stage table, so a progress line such as
    // "Getting Programs: ..." is dropped unless it equals one of these texts.
    std::set<std::string> texts;
    for (size_t stage = 0; stage < kSyncStageCount; ++stage) {
        const TSyncStageTexts& row = SyncStageTexts(static_cast<TQDESyncStage>(stage));
        if (!row.start.empty()) texts.insert(Stripped(row.start));
        if (!row.end.empty()) texts.insert(Stripped(row.end));
    }
    Lines lines;
    for (const std::string& line : log)
        if (line.starts_with("Processing step ") || texts.count(line)) lines.push_back(line);
    return lines;
}

// Whether `block` occurs in `log` as consecutive lines.
bool ContainsBlock(const Lines& log, const Lines& block) {
    // std::search returns the first place where the block occurs as a contiguous run; an empty
    // block matches at begin, so the result is then true.
    return std::search(log.begin(), log.end(), block.begin(), block.end()) != log.end();
}

class FormOptionsTest : public ::testing::Test {
protected:
    // previousDispatcher_ is declared after dispatcher_, so the Qt dispatcher exists when it is
    // installed here; worker callbacks are then delivered through the event loop, and the old
    // dispatcher is put back last in the destructor.
    FormOptionsTest() : previousDispatcher_(SetMainThreadDispatcher(&dispatcher_)) {
        SetNowSource(&FixedNow);
        testing::ServeDownloads(service);
        service.SetNextToken(kToken);
        // Both class-mapping registries are global, so they are emptied here and again in the
        // destructor; otherwise mappings such as "Lamp", downloaded in one test, would reach the
        // next test.
        valueListClassMappings.Initialize({});
        areaItemClassMappings.Initialize({});
    }
    ~FormOptionsTest() override {
        // Teardown order: let go of held requests so that no hook keeps a worker waiting, drop the
        // dialog, wait up to 10 s for every worker, and only then clear the globals and shut down
        // the dispatcher that workers post to.
        releaseRequests_ = true;
        dialog.reset();
        EXPECT_TRUE(TWorkerThreads::WaitForAll(std::chrono::steady_clock::now() + 10s));
        valueListClassMappings.Initialize({});
        areaItemClassMappings.Initialize({});
        GApplication.reset();
        objectStore.reset();
        dispatcher_.Shutdown();
        SetMainThreadDispatcher(previousDispatcher_);
        SetNowSource(nullptr);
    }

    // The stored row, the application object over it, and the dialog made and shown.
    void Open(StoredRow row = {}) {
        // The fake service's address is known only at run time, so a row without an address gets
        // BaseURL here; StoredRow::At passes one explicitly.
        if (row.url.empty()) row.url = service.BaseURL();
        StoreSettingsRow(row);
        // As the main window's creation does: the start-up action reads the settings row.
        GApplication = std::make_unique<TQOApplication>();
        // The dialog fills its edits from the settings row that this start-up action loads, so it
        // must run before the dialog is made.
        GApplication->StartupObject().StartWorkingAction();
        dialog = std::make_unique<TFormOptions>();
        dialog->show();
    }

    // Clicks Connect and waits for the run's end.
    Lines ConnectAndWait() {
        // The click starts the run on a worker; qWaitFor keeps the event loop running so the
        // dispatcher can deliver the run's lines and its end, for up to 60 s. On a timeout the
        // test fails, but the log as it stands is still returned.
        QTest::mouseClick(dialog->btnConnect, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->RunActive(); }, 60000)) << "the run did not end";
        return Log();
    }
    // Reads the memo as shown, so lines that the dispatcher has not delivered yet are absent.
    Lines Log() const { return SplitLines(dialog->memStatus->toPlainText()); }

    // Holds every request of the fake until the test lets them go (or ends).
    void HoldRequests() {
        // Each request waits in 2 ms steps until ReleaseRequests or for at most 30 s, so the run
        // stays active while the test tries the dialog's controls; the destructor sets the flag as
        // well.
        service.SetRequestHook([this](size_t) {
            const auto until = std::chrono::steady_clock::now() + 30s;
            while (!releaseRequests_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
        });
    }

    void ReleaseRequests() { releaseRequests_ = true; }

    // A separate connection straight to the file, outside the object manager, so the tests read
    // what was committed to disk.
    SqliteConnection Raw() const {
        return SqliteConnection((home.DataFolder() / "ZEZAZUZ.sdb").string(), OpenMode::ExistingFile, 1000);
    }
    // std::get throws when the value is null or not an integer, so such a value fails the test
    // instead of reading as a number.
    int64_t Number(const std::string& sql) const { return std::get<int64_t>(Raw().QueryValue(sql)); }
    std::string StoredLog() const {
        // A null column reads as "<null>", which is unequal to any expected log text.
        const SqlValue value = Raw().QueryValue("SELECT LAST_SYNC_LOG FROM QOSETTINGS");
        return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "<null>";
    }
    TDateTime StoredLastSync() {
        // The cached objects are dropped and the settings row reloaded, so the time comes from the
        // database and not from the in-memory row that the run changed.
        objectStore->ClearObjectManager();
        GApplication->StartupObject().ReloadSettings();
        return GApplication->StartupObject().Settings()->GetLastSync().value;
    }

    // The home folder is declared first, so it is destroyed last, after the service and the
    // scripted screen.
    FreshHome home;
    testing::ScriptedScreen screen;
    ReportedErrors errors;
    testing::TFakeService service;
    std::unique_ptr<TFormOptions> dialog;

private:
    TQtMainThreadDispatcher dispatcher_;
    TMainThreadDispatcher* previousDispatcher_;
    std::atomic<bool> releaseRequests_{false};
};

// --- the layout ----------------------------------------------------------------------------------

TEST_F(FormOptionsTest, TheDialogShowsTheStoredLoginWithTheDocumentedLayoutAndAMaskedPassword) {
    Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Options"));
    // The page control takes 559 px and Panel1 the remaining 41 px at the bottom: 559 + 41 = 600.
    EXPECT_EQ(dialog->size(), QSize(800, 600));
    ASSERT_EQ(dialog->PageControl1->count(), 1);
    EXPECT_EQ(dialog->PageControl1->tabText(0), QStringLiteral("QDE/Core"));
    EXPECT_EQ(dialog->PageControl1->geometry(), QRect(0, 0, 800, 559));
    EXPECT_EQ(dialog->Panel1->geometry(), QRect(0, 559, 800, 41));
    EXPECT_EQ(dialog->btnDone->geometry(), QRect(696, 8, 75, 25));
    EXPECT_EQ(dialog->btnDone->text(), QStringLiteral("Done"));
    EXPECT_EQ(dialog->btnConnect->geometry(), QRect(16, 184, 225, 25));
    EXPECT_EQ(dialog->btnConnect->text(), QStringLiteral("Connect"));
    EXPECT_EQ(dialog->memStatus->geometry(), QRect(16, 264, 761, 249));
    EXPECT_TRUE(dialog->memStatus->isReadOnly());
    EXPECT_EQ(dialog->memStatus->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(dialog->memStatus->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("Log"));
    EXPECT_EQ(dialog->Label1->pos(), QPoint(16, 245));
    const struct {
        QLineEdit* edit;
        QPoint at;
        const char* label;
    } edits[] = {{dialog->edtUser, {16, 24}, "User"}, {dialog->edtPassword, {16, 72}, "Password"}, {dialog->edtURL, {16, 128}, "URL"}};
    for (const auto& row : edits) {
        EXPECT_EQ(row.edit->pos(), row.at) << row.label;
        EXPECT_EQ(row.edit->width(), 225) << row.label;
        // Each edit's label is found by the edit's object name with "Label" added; it must be the
        // edit's buddy and stand above it.
        auto* label = dialog->findChild<QLabel*>(row.edit->objectName() + QStringLiteral("Label"));
        ASSERT_NE(label, nullptr) << row.label;
        EXPECT_EQ(label->text(), QString::fromUtf8(row.label));
        EXPECT_EQ(label->buddy(), row.edit);
        EXPECT_LE(label->geometry().bottom(), row.at.y()) << row.label << " stands above its edit";
    }

    // Filled once from the settings row; the password is there but shown as bullets only.
    EXPECT_TRUE(dialog->edtUser->isEnabled());
    EXPECT_EQ(dialog->edtUser->text().toStdString(), kUser);
    EXPECT_EQ(dialog->edtPassword->text().toStdString(), kPassword);
    EXPECT_EQ(dialog->edtURL->text().toStdString(), service.BaseURL());
    EXPECT_EQ(dialog->edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog->edtPassword->displayText().contains(QStringLiteral("s3cret")));
    // One mask character for each character of the password.
    EXPECT_EQ(dialog->edtPassword->displayText().size(), static_cast<qsizetype>(std::strlen(kPassword)));

    // The tab order runs user, password, address, Connect.
    const auto nextTabStop = [](QWidget* widget) {
        // Skips widgets without tab focus, such as labels; the focus chain is circular and the
        // start widget takes Tab itself, so at worst the loop ends back at it.
        do widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus));
        return widget;
    };
    EXPECT_EQ(nextTabStop(dialog->edtUser), dialog->edtPassword);
    EXPECT_EQ(nextTabStop(dialog->edtPassword), dialog->edtURL);
    EXPECT_EQ(nextTabStop(dialog->edtURL), dialog->btnConnect);
    EXPECT_TRUE(dialog->memStatus->toPlainText().isEmpty());
}

// --- missing entries -----------------------------------------------------------------------------

struct MissingRow {
    const char* name;
    const char* user;
    const char* password;
    bool address;
    // One expected box for each missing entry, in the order the dialog checks them: the login
    // before the address.
    std::vector<const char*> messages;
};
void PrintTo(const MissingRow& row, std::ostream* os) { PrintRow(os, row.name, row.user, row.password, row.address); }

class FormOptionsMissingTest : public FormOptionsTest, public ::testing::WithParamInterface<MissingRow> {};

TEST_P(FormOptionsMissingTest, EachMissingEntryIsShownAndNoRunStarts) {
    const MissingRow& row = GetParam();
    Open();
    dialog->edtUser->setText(QString::fromUtf8(row.user));
    dialog->edtPassword->setText(QString::fromUtf8(row.password));
    if (!row.address) dialog->edtURL->clear();
    // The scripted screen needs an answer queued for every box it is to show, so one OK is queued
    // per expected message.
    for (size_t i = 0; i < row.messages.size(); ++i) screen.messageBoxAnswers.push_back(mbrOk);
    QTest::mouseClick(dialog->btnConnect, Qt::LeftButton);
    ASSERT_EQ(screen.messageBoxes.size(), row.messages.size());
    for (size_t i = 0; i < row.messages.size(); ++i) {
        EXPECT_EQ(screen.messageBoxes[i].text.ToUtf8(), row.messages[i]);
        EXPECT_EQ(screen.messageBoxes[i].style.Buttons, std::vector<TMessageBoxResult>{mbrOk});
    }
    // No active run, no sync thread and an empty log show that the check stopped the click before
    // any worker started; the 50 ms wait gives a stray request time to reach the service.
    EXPECT_FALSE(dialog->RunActive());
    EXPECT_TRUE(dialog->btnConnect->isEnabled());
    EXPECT_EQ(dialog->syncThread, nullptr);
    EXPECT_TRUE(dialog->memStatus->toPlainText().isEmpty());
    QTest::qWait(50);
    EXPECT_EQ(service.RequestCount(), 0u);
    EXPECT_TRUE(errors.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, FormOptionsMissingTest,
    ::testing::Values(MissingRow{"EmptyPasswordAndAddress", kUser, "", false, {kLoginMissingText, kServiceURLMissingText}},
                      MissingRow{"EmptyUser", "", kPassword, true, {kLoginMissingText}},
                      MissingRow{"EmptyAddress", kUser, kPassword, false, {kServiceURLMissingText}}),
    RowName());

// --- runs ----------------------------------------------------------------------------------------

TEST_F(FormOptionsTest, AWrongLoginBeforeTheFirstSynchronisationEndsWithTheSummary) {
    // The stored password is wrong, so the connect stage fails for good and the run stops at step
    // 1 of 10.
    Open(StoredRow::WithPassword("wrong"));
    const Lines log = ConnectAndWait();
    const Lines run = {
        "User: anna",
        "URL: " + service.BaseURL(),
        "Date: " + DateTimeToStr(FixedNow()).ToUtf8(),
        "Processing step 1 of 10",
        "Connecting to server...",
        "Stage connect: Finally failed. Cannot ignore this error.",
        "Failed: Username or Password is invalid!",
    };
    // The memo ends with the two summary lines, while StoredLog must equal `run` without them.
    Lines expected = run;
    expected.push_back("Failed: No Connection Username or Password is invalid!");
    expected.push_back("Try again or contact support.");
    EXPECT_EQ(log, expected);
    // The time is stored after every run, the log without its summary.
    EXPECT_EQ(StoredLog(), Joined(run));
    EXPECT_EQ(StoredLastSync(), FixedNow());
    // A failed sign-in leaves both flags at 0.
    EXPECT_EQ(Number("SELECT IS_FIRST_SYNC_DONE FROM QOSYNC_STATE"), 0);
    EXPECT_EQ(Number("SELECT IS_USER_AND_PASSWORD_CORRECT FROM QOSETTINGS"), 0);
    EXPECT_TRUE(dialog->btnConnect->isEnabled());
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(FormOptionsTest, AFirstRunDownloadsEverythingAndALaterRunTakesTheFixedList) {
    Open();
    // Typed into the dialog: the connect stage stores what the service confirmed.
    dialog->edtUser->setText(QString::fromUtf8(kUser));
    Lines log = ConnectAndWait();
    const std::vector<TQDESyncStage> first = {qdessConnect,  qdessGetUser,  qdessGetDefinitions,
                                              qdessGetPrograms, qdessGetAreaItems, qdessGetFiles,
                                              qdessPostDownloadActivities, qdessGetPhotos, qdessGetLogos,
                                              qdessDisConnect};
    // A first run has ten stages; StageLinesOf drops the header and the progress lines before the
    // comparison.
    EXPECT_EQ(StageLinesOf(log), StageLines(first));
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log.back(), "Disconnected from server") << "no summary after a complete first run";
    EXPECT_EQ(StoredLog(), Joined(log));
    EXPECT_EQ(StoredLastSync(), FixedNow());
    EXPECT_EQ(Number("SELECT IS_FIRST_SYNC_DONE FROM QOSYNC_STATE"), 1);
    EXPECT_EQ(Number("SELECT IS_USER_AND_PASSWORD_CORRECT FROM QOSETTINGS"), 1);
    // The run rebuilt both global registries from what it downloaded.
    EXPECT_NE(areaItemClassMappings.GetMapping("Lamp"), nullptr);
    EXPECT_TRUE(valueListClassMappings.GetHasMapping("ZAV_LampType"));

    // Neither the password nor the access token reaches the log or the stored log.
    for (const std::string& secret : {std::string(kPassword), std::string(kToken)}) {
        EXPECT_EQ(dialog->memStatus->toPlainText().toStdString().find(secret), std::string::npos) << secret;
        EXPECT_EQ(StoredLog().find(secret), std::string::npos) << secret;
    }

    // The logos are downloaded now: the next Connect runs the nine stages of a later run, and the
    // log keeps the first run's lines.
    const Lines firstLog = log;
    log = ConnectAndWait();
    ASSERT_GT(log.size(), firstLog.size());
    // The second run adds to the memo: the first firstLog.size() lines stay as they were, and the
    // rest is the second run, whose header is the user, the address and the date, so step 1 of 9
    // is at index 3.
    const auto secondStart = log.begin() + static_cast<std::ptrdiff_t>(firstLog.size());
    EXPECT_EQ(Lines(log.begin(), secondStart), firstLog);
    const Lines second(secondStart, log.end());
    ASSERT_GE(second.size(), 4u);
    EXPECT_EQ(second[0], "User: anna");
    EXPECT_EQ(second[3], "Processing step 1 of 9");
    EXPECT_EQ(StageLinesOf(second),
              StageLines({qdessConnect, qdessGetUser, qdessGetDefinitions, qdessGetPrograms, qdessGetFiles,
                          qdessGetPhotos, qdessUpdateAreaItems, qdessGetLogos, qdessDisConnect}));
    EXPECT_EQ(StoredLog(), Joined(log)) << "the stored log is the whole log of the session";
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(FormOptionsTest, AStageThatFailsOnceIsRunAgainAfterAFreshSignIn) {
    Open();
    // The fault is limited to one occurrence here, so the retry after the fresh sign-in succeeds;
    // the fault at 944 has no such count and fails every attempt.
    service.AddFault("GET", "Programs/AssignedPrograms", testing::FakeFault::WithStatus(401), 1);
    const Lines log = ConnectAndWait();
    // The retry shows as a second "Processing step 4 of 10" around a reconnect, followed by the
    // stage's normal end and step 5.
    EXPECT_TRUE(ContainsBlock(log, {
                                       "Processing step 4 of 10",
                                       "Getting Programs...",
                                       "Getting Programs: Username or Password is invalid!",
                                       "Getting Programs: Security Manager: Cloud Server Connecting...",
                                       "Processing step 4 of 10",
                                       "Connecting to server...",
                                       "Connected to server",
                                       "Getting Programs finished",
                                       "Processing step 5 of 10",
                                   }))
        << dialog->memStatus->toPlainText().toStdString();
    EXPECT_EQ(Number("SELECT IS_FIRST_SYNC_DONE FROM QOSYNC_STATE"), 1);
}

TEST_F(FormOptionsTest, AStageThatFailsForGoodEndsTheRunAndTheSummaryNamesTheFirstMissingDownload) {
    Open();
    service.AddFault("GET", "Programs/AssignedPrograms", testing::FakeFault::WithStatus(401));
    const Lines log = ConnectAndWait();
    ASSERT_GE(log.size(), 4u);
    // The last four lines are the stage's final failure, the error kept from the last sign-in, and
    // the two summary lines, which name the catalogs as the first missing download.
    const Lines tail(log.end() - 4, log.end());
    // Every attempt reported the service's error; the sign-in after the last one keeps it, so the
    // stage's end names it.
    EXPECT_EQ(tail, (Lines{"Getting Programs: Finally failed. Cannot ignore this error.",
                           "Failed: Username or Password is invalid!",
                           "Failed: Catalogs not loaded", "Try again or contact support."}));
    EXPECT_TRUE(ContainsBlock(log, {"Getting Programs: Username or Password is invalid!",
                                    "Getting Programs: Security Manager: Cloud Server Connecting..."}));
    // No step 5 line shows that the run stopped at the failing stage.
    for (const std::string& line : log) EXPECT_NE(line, "Processing step 5 of 10");
    // As in the wrong-login test, the stored log leaves out the two summary lines.
    EXPECT_EQ(StoredLog(), Joined(Lines(log.begin(), log.end() - 2)));
    EXPECT_EQ(Number("SELECT IS_FIRST_SYNC_DONE FROM QOSYNC_STATE"), 0);
}

struct PhotosFailedRow {
    const char* name;
    Flag userLoaded;
    std::vector<TQDESyncStage> stages;
};
void PrintTo(const PhotosFailedRow& row, std::ostream* os) { PrintRow(os, row.name); }

class FormOptionsPhotosFailedTest : public FormOptionsTest, public ::testing::WithParamInterface<PhotosFailedRow> {};

TEST_P(FormOptionsPhotosFailedTest, TheNextConnectFetchesWhatIsMissing) {
    StoredRow row;
    row.userLoaded = GetParam().userLoaded;
    // A chained assignment: all four flags become true, and only the photos are left to fetch.
    row.classMappings = row.areaItems = row.programs = row.files = true;
    row.photos = false;
    Open(row);
    const Lines log = ConnectAndWait();
    EXPECT_EQ(StageLinesOf(log), StageLines(GetParam().stages));
    EXPECT_EQ(Number("SELECT IS_FIRST_SYNC_DONE FROM QOSYNC_STATE"), 1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Disconnected from server");
}

INSTANTIATE_TEST_SUITE_P(
    Flags, FormOptionsPhotosFailedTest,
    ::testing::Values(PhotosFailedRow{"UserLoaded", Flag::True, {qdessConnect, qdessGetPhotos, qdessGetLogos, qdessDisConnect}},
                      PhotosFailedRow{"UserNeverLoaded", Flag::Absent,
                                      {qdessConnect, qdessGetUser, qdessGetPhotos, qdessGetLogos, qdessDisConnect}}),
    RowName());

// No stage of a run reports progress of the logo stage, so the event is raised here directly.
TEST_F(FormOptionsTest, ProgressLinesFollowTheStagesPrefix) {
    Open();
    TQDESyncThreadPtr engine = TQDESyncThread::Create(service.BaseURL(), kUser, kPassword);
    // The engine is made but never run; the handler is called here on the test thread. The
    // expected lines below trace three cases: the logo text follows its prefix with no space, the
    // user message stands bare, and the programs text gets its prefix and loses its line breaks.
    dialog->DoStageProgress(*engine, qdessGetLogos, "2 of 3", true);
    dialog->DoStageProgress(*engine, qdessGetUser, "Username data not found!", false);
    dialog->DoStageProgress(*engine, qdessGetPrograms, "Exception: 503\r\nService Unavailable\r\n", false);
    EXPECT_TRUE(Log().empty()) << "lines are shown together, once the event loop has run";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Log().empty(); }, 5000));
    EXPECT_EQ(Log(), (Lines{"Getting Logos:2 of 3", "Username data not found!",
                            "Getting Programs: Exception: 503Service Unavailable"}));
}

// --- a run in progress -----------------------------------------------------------------------------

// Regression: Connect stayed available and the dialog closed during a run, so a second run could
// start beside the first on one object manager.
TEST_F(FormOptionsTest, DuringARunConnectIsDisabledAndTheDialogStaysOpen) {
    Open(StoredRow::WithPassword("wrong"));
    // Every request is held, so the first sign-in gets no answer and the run stays active while
    // Done, the close button, Escape and a second Connect are tried.
    HoldRequests();
    QTest::mouseClick(dialog->btnConnect, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.RequestCount() > 0; }, 30000));
    EXPECT_TRUE(dialog->RunActive());
    EXPECT_FALSE(dialog->btnConnect->isEnabled());

    QTest::mouseClick(dialog->btnDone, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible()) << "Done";
    // close() returns false when the close event is ignored.
    EXPECT_FALSE(dialog->close());
    EXPECT_TRUE(dialog->isVisible()) << "the close button";
    QTest::keyClick(dialog->edtUser, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible()) << "Escape";
    QTest::mouseClick(dialog->btnConnect, Qt::LeftButton);
    QTest::qWait(50);
    // One request only, the held sign-in; a second run would have added another.
    EXPECT_EQ(service.RequestCount(), 1u) << "no second run";
    // Regression: the refusals were silent. Each one says why, in the log.
    const std::string refused = "The synchronisation must end before the dialog can close.";
    // Three refusals, from Done, close and Escape; the disabled Connect button emits no click, so
    // it adds none.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::ranges::count(Log(), refused) == 3; }, 5000))
        << dialog->memStatus->toPlainText().toStdString();

    ReleaseRequests();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->RunActive(); }, 60000));
    EXPECT_TRUE(dialog->btnConnect->isEnabled());
    ASSERT_FALSE(Log().empty());
    // Once released, the wrong password fails the sign-in, and the run ends with the try-again
    // line.
    EXPECT_EQ(Log().back(), kTryAgainText);
    QTest::keyClick(dialog->edtUser, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible()) << "Escape closes once the run has ended";
    dialog->show();
    QTest::mouseClick(dialog->btnDone, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible()) << "so does Done";
    // Gives queued lines time to arrive, so a late refusal would still be counted.
    QTest::qWait(100);
    EXPECT_EQ(std::ranges::count(Log(), refused), 3) << "nothing is refused after the run";
    EXPECT_TRUE(errors.messages.empty());
}

// --- from the main window --------------------------------------------------------------------------

class FormOptionsMainWindowTest : public testing::WorkbenchTest {};

TEST_F(FormOptionsMainWindowTest, TheFirstShowWithoutAConfirmedLoginOpensTheDialogModally) {
    // This variant builds the options dialog and the tool windows with the main window, which is
    // why Options... is available here.
    ASSERT_NO_FATAL_FAILURE(CreateWorkbench(Parts::OptionsAndToolWindows));
    EXPECT_TRUE(form->acOptions->isEnabled());
    form->show();
    bool shownModally = false;
    AnswerNextDialog<TFormOptions>([&](TFormOptions& shown) {
        // Inside the handler, the shown dialog must be the global FormOptions instance and must be
        // modal.
        shownModally = &shown == FormOptions.get() && shown.isModal();
        QTest::mouseClick(shown.btnDone, Qt::LeftButton);
    });
    // The request for the login is posted during show, so processing the events opens the modal
    // dialog and runs the handler.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownModally);
    EXPECT_FALSE(FormOptions->isVisible()) << "hidden when closed, not freed";
    // A new settings row has no login to show.
    EXPECT_TRUE(FormOptions->edtUser->text().isEmpty());

    // "Options..." shows the same dialog again.
    shownModally = false;
    AnswerNextDialog<TFormOptions>([&](TFormOptions& shown) {
        shownModally = &shown == FormOptions.get();
        QTest::keyClick(shown.edtUser, Qt::Key_Escape);
    });
    form->acOptions->trigger();
    EXPECT_TRUE(shownModally);
    EXPECT_TRUE(errors.messages.empty());
}

// Regression: after the first synchronisation the main window's "Item Classes" list stayed empty
// until an import or a restart, although the run had rebuilt the class-mapping registries.
class FormOptionsRunEndTest : public FormOptionsTest {
protected:
    ~FormOptionsRunEndTest() override {
        // The global dialog is reset before the window it was made with, and both go before the
        // base destructor drops the application object and the store.
        FormOptions.reset();
        form.reset();
    }
    std::unique_ptr<TFormMain> form;
};

TEST_F(FormOptionsRunEndTest, TheEndOfARunRefillsTheMainWindowsItemClassList) {
    // The row holds the service's address but no confirmed login, so the main window's first show
    // asks for the login.
    StoreSettingsRow(StoredRow::At(service.BaseURL()));
    form = CreateFormMain();
    ASSERT_NE(form, nullptr);
    // The test makes the options dialog and the tool windows itself, since CreateFormMain makes
    // only the window.
    FormOptions = std::make_unique<TFormOptions>(form.get());
    CreateToolWindows(*form);
    bool ended = false;
    bool lampBefore = true;
    QStringList classesAtTheEnd;
    form->show();
    // The first show asks for the login: Connect, wait for the run's end, Done.
    AnswerNextDialog<TFormOptions>([&](TFormOptions& shown) {
        // Read before Connect with a case-insensitive match; the list is read again, in lowercase,
        // right after the run and before Done, so the refill is tied to the run's end and not to
        // the dialog's close.
        lampBefore = !form->lbItemClasses->findItems(QStringLiteral("lamp"), Qt::MatchFixedString).isEmpty();
        QTest::mouseClick(shown.btnConnect, Qt::LeftButton);
        ended = QTest::qWaitFor([&] { return !shown.RunActive(); }, 60000);
        for (int i = 0; i < form->lbItemClasses->count(); ++i)
            classesAtTheEnd << form->lbItemClasses->item(i)->text().toLower();
        QTest::mouseClick(shown.btnDone, Qt::LeftButton);
    });
    QCoreApplication::processEvents();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(lampBefore) << "no class is downloaded before the run";
    ASSERT_NE(areaItemClassMappings.GetMapping("Lamp"), nullptr);
    EXPECT_TRUE(classesAtTheEnd.contains(QStringLiteral("lamp"))) << classesAtTheEnd.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(FormOptions->isVisible());
    EXPECT_TRUE(errors.messages.empty());
}

// Quitting the program while a run waits for a slow reply: the run is stopped, the exit waits
// for its worker, and the database file stays sound.
TEST(FormOptionsExitTest, QuittingMidRunStopsTheRunAndLeavesTheFileIntact) {
    FreshHome home;
    testing::TFakeService service;
    testing::ServeDownloads(service);
    // The user request is held for 60 s, so the run is in the middle of a stage when the program
    // quits; the sign-in before it has already succeeded.
    service.AddFault("GET", "Users/User", testing::FakeFault::Delayed(60s));
    StoreSettingsRow(StoredRow::At(service.BaseURL()));
    bool clicked = false, runWasActive = false;
    std::chrono::steady_clock::time_point quitAt;
    QTimer driver;
    // Polls every 10 ms: waits until the options dialog is the active modal window, clicks Connect
    // once, then waits until the journal's last request is the delayed user request, and quits
    // with code 0.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!FormOptions || !FormOptions->isVisible() || QApplication::activeModalWidget() != FormOptions.get()) return;
        if (!clicked) {
            clicked = true;
            QTest::mouseClick(FormOptions->btnConnect, Qt::LeftButton);
            return;
        }
        const std::vector<testing::FakeJournalEntry> journal = service.Journal();
        if (journal.empty() || journal.back().resource != "Users/User") return;
        runWasActive = FormOptions->RunActive();
        quitAt = std::chrono::steady_clock::now();
        driver.stop();
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(0, [&] { driver.start(10); });
    const QString displayName = QApplication::applicationDisplayName();
    EXPECT_EQ(RunWorkbench(), 0);
    const auto ended = std::chrono::steady_clock::now();
    QApplication::setApplicationDisplayName(displayName);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(runWasActive);
    // Ending within 8 s of the quit, despite the 60 s delay, shows that the run was stopped and
    // not waited out.
    EXPECT_LT(ended - quitAt, 8s);
    EXPECT_TRUE(TWorkerThreads::WaitForAll(ended)) << "no thread is left behind";
    // All three globals are gone once RunWorkbench has returned.
    EXPECT_EQ(FormOptions, nullptr);
    EXPECT_EQ(GApplication, nullptr);
    EXPECT_EQ(objectStore, nullptr);

    // A fresh connection after the program has ended; integrity_check returns the single value
    // "ok" for a sound file.
    SqliteConnection raw((home.DataFolder() / "ZEZAZUZ.sdb").string(), OpenMode::ExistingFile, 1000);
    EXPECT_EQ(std::get<std::string>(raw.QueryValue("PRAGMA integrity_check")), "ok");
    EXPECT_EQ(std::get<int64_t>(raw.QueryValue("SELECT count(*) FROM QOSETTINGS")), 1);
    // One settings row with the sign-in flag at 1 shows that the connect stage's write survived
    // the stop.
    EXPECT_EQ(std::get<int64_t>(raw.QueryValue("SELECT IS_USER_AND_PASSWORD_CORRECT FROM QOSETTINGS")), 1)
        << "the sign-in before the stop was recorded";
}

}  // namespace
}  // namespace dral
