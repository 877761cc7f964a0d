// The diagnostic log: one unchanged line per call, from any thread.
#include "platform/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/exception.h"
#include "tests/fixtures/log_capture.h"
#include "tests/fixtures/scratch_dir.h"

namespace dral {
namespace {

using Lines = std::vector<std::string>;

TEST(Log, WritesEachTextAsOneUnchangedLine) {
    testing::LogCapture log;
    Log("");
    Log("Sync failed: caf\xC3\xA9 %d");  // a plain text is not a format
    Log("%s rows in %d ms", {FormatArg::Text(u"12"), FormatArg::Integer(40)});
    EXPECT_EQ(log.Take(), (Lines{"", "Sync failed: caf\xC3\xA9 %d", "12 rows in 40 ms"}));
}

TEST(Log, AFormatThatDoesNotFitItsArgumentsRaisesLikeFormat) {
    testing::LogCapture log;
    EXPECT_THROW(Log("%d", {FormatArg::Text(u"x")}), EConvertError);
    EXPECT_TRUE(log.Take().empty());
}

// Two threads write long lines to the default sink at once; every line of standard error must be
// one of the two texts, whole.
TEST(Log, LinesOfTwoThreadsNeverMix) {
    ScratchDir dir;
    const std::string file = (dir / "stderr.txt").string();
    const int saved = ::dup(2);
    const int target = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(target, 0);
    ::dup2(target, 2);
    ::close(target);

    const std::string a(300, 'a');
    const std::string b(300, 'b');
    constexpr int kLines = 500;
    {
        std::thread first([&] {
            for (int i = 0; i < kLines; ++i) Log(a);
        });
        std::thread second([&] {
            for (int i = 0; i < kLines; ++i) Log(b);
        });
        first.join();
        second.join();
    }
    ::dup2(saved, 2);
    ::close(saved);

    std::ifstream in(file);
    int countA = 0;
    int countB = 0;
    for (std::string line; std::getline(in, line);) {
        if (line == a) {
            ++countA;
        } else if (line == b) {
            ++countB;
        } else {
            ADD_FAILURE() << "mixed line: " << line.substr(0, 40);
            break;
        }
    }
    EXPECT_EQ(countA, kLines);
    EXPECT_EQ(countB, kLines);
}

}  // namespace
}  // namespace dral
