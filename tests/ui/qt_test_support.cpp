// The test program's application object, made once for all suites.
#include "tests/ui/qt_test_support.h"

#include <memory>

#include "ui/dral_application.h"

namespace dral {
namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_ui";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<TDralApplication>(argc, argv);
        QApplication::setApplicationDisplayName(QStringLiteral("Dral IDE"));
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<TDralApplication> app_;
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
}  // namespace dral
