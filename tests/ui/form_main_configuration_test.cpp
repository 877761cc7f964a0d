// The window layout: stored rectangles and their placement on the screens (pure), and the main
// window restoring and storing its own and the tool windows' places and visibility across
// starts on the offscreen platform.
#include <climits>
#include <filesystem>
#include <memory>
#include <string>

#include <QAction>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "model/configuration.h"
#include "project/project.h"
#include "serialization/data_paths.h"
#include "tests/fixtures/scripted_screen.h"
#include "tests/fixtures/table_rows.h"
#include "tests/ui/qt_test_support.h"
#include "tests/ui/workbench_fixture.h"
#include "ui/form_class_mapping.h"
#include "ui/form_main.h"
#include "ui/form_options.h"
#include "ui/form_project_view.h"
#include "ui/form_value_list.h"
#include "ui/form_view_expressions.h"
#include "ui/window_placement.h"

namespace dral {
namespace {

// --- rectangles, pure ----------------------------------------------------------------------------

TEST(WindowPlacementTest, RightAndBottomAreExclusiveBothWays) {
    EXPECT_EQ(StoredRect(QRect(100, 50, 800, 600)), (TRect{100, 50, 900, 650}));
    EXPECT_EQ(GeometryOf(TRect{100, 50, 900, 650}), QRect(100, 50, 800, 600));
    EXPECT_EQ(GeometryOf(StoredRect(QRect(-30, -7, 65, 65))), QRect(-30, -7, 65, 65));
}

struct ApplicableRow {
    const char* name;
    TRect rect;
    bool applied;
};
void PrintTo(const ApplicableRow& row, std::ostream* os) { PrintRow(os, row.name, row.applied); }

class ApplicableRectTest : public ::testing::TestWithParam<ApplicableRow> {};

TEST_P(ApplicableRectTest, OnlyRectanglesWiderAndTallerThan64Apply) {
    EXPECT_EQ(IsApplicableRect(GetParam().rect), GetParam().applied);
    // Whatever the file held, the geometry it gives is computed without overflow.
    const QRect geometry = GeometryOf(GetParam().rect);
    EXPECT_GE(geometry.width(), 0);
    EXPECT_GE(geometry.height(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ApplicableRectTest,
    ::testing::Values(ApplicableRow{"Empty", {}, false}, ApplicableRow{"Width64", {10, 10, 74, 200}, false},
                      ApplicableRow{"Height64", {10, 10, 200, 74}, false},
                      ApplicableRow{"Square65", {10, 10, 75, 75}, true},
                      ApplicableRow{"Reversed", {200, 200, 10, 10}, false},
                      ApplicableRow{"Negative", {-500, -400, -100, -100}, true},
                      ApplicableRow{"WholeRange", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, true},
                      ApplicableRow{"ReversedRange", {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, false}),
    RowName());

struct PlacementRow {
    const char* name;
    QRect geometry;
    QList<QRect> screens;
    QRect placed;
};
void PrintTo(const PlacementRow& row, std::ostream* os) { PrintRow(os, row.name); }

class PlaceOnScreensTest : public ::testing::TestWithParam<PlacementRow> {};

TEST_P(PlaceOnScreensTest, ARectangleOnNoScreenMovesOntoTheNearest) {
    EXPECT_EQ(PlaceOnScreens(GetParam().geometry, GetParam().screens), GetParam().placed);
}

const QRect kLeft(0, 0, 1920, 1080), kRight(1920, 0, 1280, 1024);

INSTANTIATE_TEST_SUITE_P(
    Rows, PlaceOnScreensTest,
    ::testing::Values(
        PlacementRow{"OnAScreen", {100, 50, 800, 600}, {kLeft}, {100, 50, 800, 600}},
        PlacementRow{"PartlyOnAScreen", {1800, 1000, 800, 600}, {kLeft}, {1800, 1000, 800, 600}},
        PlacementRow{"OnTheSecondScreen", {2000, 100, 800, 600}, {kLeft, kRight}, {2000, 100, 800, 600}},
        PlacementRow{"FarBelowAndRight", {5000, 5000, 300, 200}, {kLeft}, {1620, 880, 300, 200}},
        PlacementRow{"LeftOfTheFirst", {-3000, 200, 300, 200}, {kLeft, kRight}, {0, 200, 300, 200}},
        PlacementRow{"RemovedRightScreen", {3400, 300, 300, 200}, {kLeft, kRight}, {2900, 300, 300, 200}},
        PlacementRow{"LargerThanTheScreen", {5000, -5000, 2500, 1500}, {kLeft}, {0, 0, 1920, 1080}},
        PlacementRow{"NoScreens", {5000, 5000, 300, 200}, {}, {5000, 5000, 300, 200}}),
    RowName());

// --- the main window's layout across starts ----------------------------------------------------

class FormMainConfigurationTest : public testing::WorkbenchTest {
protected:
    void Start() {
        ASSERT_NO_FATAL_FAILURE(CreateWorkbench());
        form->show();
        QCoreApplication::processEvents();
    }
    void Close() {
        form->acExit->trigger();
        ASSERT_FALSE(form->isVisible());
        form.reset();
    }

    static std::string ConfigurationFile() { return CaseHelpers::GetConfigurationPath(); }
    static std::unique_ptr<TConfiguration> Written() { return TConfiguration::LoadFromFile(ConfigurationFile()); }
    static void Write(const TConfiguration& configuration) { configuration.SaveToFile(ConfigurationFile()); }
    static QRect ScreenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(FormMainConfigurationTest, AMainWindowRectangleOf64PixelsIsIgnoredAndOneOf65IsApplied) {
    TConfiguration configuration;
    configuration.posMain = {10, 20, 74, 400};
    Write(configuration);
    Start();
    EXPECT_EQ(form->size(), QSize(1080, 1012)) << "the design size";
    EXPECT_NE(form->pos(), QPoint(10, 20));
    form.reset();

    configuration.posMain = {10, 20, 75, 85};
    Write(configuration);
    Start();
    // The place is the stored one; the size grows to what the window's content needs at least.
    EXPECT_EQ(form->geometry().topLeft(), QPoint(10, 20));
    EXPECT_EQ(form->width(), std::max(65, form->minimumWidth()));
    EXPECT_EQ(form->height(), std::max(65, form->minimumHeight()));
}

// A tool window stored at 5000,5000 (a screen that is gone) opens on the screen, in its size.
TEST_F(FormMainConfigurationTest, AToolWindowStoredOnNoScreenOpensOnTheScreen) {
    TConfiguration configuration;
    configuration.posValueList = {5000, 5000, 5300, 5250};
    configuration.visibleValueList = true;
    Write(configuration);
    Start();
    ASSERT_TRUE(form->formValueList->isVisible());
    const QRect placed = form->formValueList->geometry();
    EXPECT_EQ(placed.size(), QSize(300, 250));
    EXPECT_TRUE(ScreenArea().contains(placed)) << placed.x() << "," << placed.y();
}

// The project data and value-list windows open at close reopen at the same places; the others
// stay hidden.
TEST_F(FormMainConfigurationTest, ToolWindowsOpenAtCloseReopenInPlace) {
    Start();
    form->Project().valueLists = {{"Fuel", {"Gas", "Oil"}}};
    form->FillClassMappings();
    form->lbValueLists->setCurrentRow(0);
    form->acVLView->trigger();
    form->acProjectData->trigger();
    ASSERT_TRUE(form->formValueList->isVisible());
    ASSERT_TRUE(form->FormProjectView->isVisible());
    form->formValueList->setGeometry(300, 200, 250, 300);
    form->FormProjectView->setGeometry(40, 60, 500, 400);
    QCoreApplication::processEvents();
    Close();

    const std::unique_ptr<TConfiguration> written = Written();
    EXPECT_EQ(written->posValueList, (TRect{300, 200, 550, 500}));
    EXPECT_EQ(written->posProjectView, (TRect{40, 60, 540, 460}));
    EXPECT_TRUE(written->visibleValueList);
    EXPECT_TRUE(written->visibleProjectView);
    EXPECT_FALSE(written->visibleClassMapping);
    EXPECT_FALSE(written->visibleViewExpressions);

    Start();
    EXPECT_TRUE(form->formValueList->isVisible());
    EXPECT_TRUE(form->FormProjectView->isVisible());
    EXPECT_FALSE(form->formClassMapping->isVisible());
    EXPECT_FALSE(form->FormViewExpressions->isVisible());
    EXPECT_EQ(form->formValueList->geometry(), QRect(300, 200, 250, 300));
    EXPECT_EQ(form->FormProjectView->geometry(), QRect(40, 60, 500, 400));
    EXPECT_TRUE(errors.messages.empty());
}

// Regression: the project data window that the start reopened was empty until "Project
// Data..." was chosen again; it shows the project the start loaded.
TEST_F(FormMainConfigurationTest, TheReopenedProjectDataWindowShowsTheLoadedProject) {
    TScreenMessageDialog messages;
    TProject project{messages};
    project.clientCompanyName = "Miller";
    project.currentScript = "// miller";
    const std::string file = (std::filesystem::path(CaseHelpers::GetProjectPath()) / "miller.dralproj").string();
    Start();
    project.SaveToDiskFile(file);
    form->LoadProject(file);
    form->acProjectData->trigger();
    ASSERT_TRUE(form->FormProjectView->isVisible());
    const auto roots = [this] {
        QStringList texts;
        QTreeWidget& tree = *form->FormProjectView->tvStructure;
        for (int i = 0; i < tree.topLevelItemCount(); ++i) texts << tree.topLevelItem(i)->text(0);
        return texts;
    };
    const QStringList shown = roots();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QStringLiteral("Default File: Miller"));
    Close();

    Start();
    ASSERT_TRUE(form->FormProjectView->isVisible());
    EXPECT_EQ(form->Project().fileName, file);
    EXPECT_EQ(roots(), shown);
    EXPECT_TRUE(errors.messages.empty());
}

// Every rectangle survives three starts unchanged, whether its window was shown or not; the
// options dialog's rectangle and visibility, whose window is not made, are written as read.
TEST_F(FormMainConfigurationTest, ThreeRestartsLeaveEveryRectangleUnchanged) {
    TConfiguration configuration;
    configuration.posMain = {20, 30, 780, 580};
    configuration.posClassMapping = {50, 60, 450, 360};
    configuration.posProjectView = {70, 80, 570, 480};
    configuration.posSelectItem = {11, 12, 611, 712};
    configuration.posValueList = {90, 100, 340, 400};
    configuration.posViewExpressions = {110, 120, 900, 620};
    configuration.posOptions = {130, 140, 630, 540};
    configuration.visibleClassMapping = true;
    configuration.visibleViewExpressions = true;
    configuration.visibleSelectItem = true;
    configuration.visibleOptions = true;
    configuration.lastProjectPath = "";
    Write(configuration);
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        Start();
        Close();
        const std::unique_ptr<TConfiguration> written = Written();
        EXPECT_EQ(written->posMain, configuration.posMain);
        EXPECT_EQ(written->posClassMapping, configuration.posClassMapping);
        EXPECT_EQ(written->posProjectView, configuration.posProjectView);
        EXPECT_EQ(written->posSelectItem, configuration.posSelectItem);
        EXPECT_EQ(written->posValueList, configuration.posValueList);
        EXPECT_EQ(written->posViewExpressions, configuration.posViewExpressions);
        EXPECT_EQ(written->posOptions, configuration.posOptions);
        EXPECT_TRUE(written->visibleClassMapping);
        EXPECT_TRUE(written->visibleViewExpressions);
        EXPECT_FALSE(written->visibleProjectView);
        EXPECT_FALSE(written->visibleValueList);
        EXPECT_TRUE(written->visibleSelectItem) << "shown at the start, still shown at the close";
        EXPECT_TRUE(written->visibleOptions) << "neither written nor applied";
    }
}

// The options dialog, made by the program's start, opens at its stored rectangle and gives its
// place back at the close; whether it is open is neither applied nor written.
TEST_F(FormMainConfigurationTest, TheOptionsDialogTakesAndKeepsItsRectangle) {
    TConfiguration configuration;
    configuration.posOptions = {130, 140, 930, 740};
    configuration.visibleOptions = true;
    Write(configuration);
    ASSERT_NO_FATAL_FAILURE(CreateWorkbench(Parts::OptionsAndToolWindows));
    // The first show without a confirmed login opens the dialog modally; it is closed at once.
    QRect placed;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!FormOptions->isVisible()) return;
        placed = FormOptions->geometry();
        FormOptions->reject();
    });
    closer.start(10);
    form->show();
    QTest::qWait(100);
    closer.stop();
    if (placed.isNull()) placed = FormOptions->geometry();
    EXPECT_EQ(placed, QRect(130, 140, 800, 600));
    EXPECT_FALSE(FormOptions->isVisible()) << "its visibility is not applied";
    FormOptions->setGeometry(150, 160, 800, 600);
    form->acExit->trigger();
    // The program frees the dialog before its main window.
    FormOptions.reset();
    form.reset();
    const std::unique_ptr<TConfiguration> written = Written();
    EXPECT_EQ(written->posOptions, (TRect{150, 160, 950, 760}));
    EXPECT_TRUE(written->visibleOptions) << "written as read";
}

// A tool window that was never shown nor placed has no rectangle to store: the stored one stays.
TEST_F(FormMainConfigurationTest, AWindowNeverShownKeepsTheStoredRectangle) {
    Start();
    Close();
    const std::unique_ptr<TConfiguration> written = Written();
    EXPECT_EQ(written->posClassMapping, TRect{});
    EXPECT_EQ(written->posValueList, TRect{});
    EXPECT_NE(written->posMain, TRect{});
}

}  // namespace
}  // namespace dral
