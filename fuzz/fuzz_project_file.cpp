// Feeds arbitrary bytes to the project-file loader as the content of a file. A load must succeed
// or raise EProjectFileError (then the project keeps its content); a project that loaded must
// save a text that loads back and saves to the same text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_contents.h"
#include "project/project.h"
#include "project/project_dto.h"

namespace {

using namespace dral;

class SilentMessages : public IMessageDialog {
public:
    void ShowMessage(std::string_view) override {}
};

std::string PathFor(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("fuzz_project_file_" + std::to_string(::getpid()) + "_" + name + ".dralproj"))
        .string();
}

std::string SavedText(TProject& project, const std::string& path) {
    project.SaveToDiskFile(path);
    return ReadWholeFile(path).value_or("");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string input = PathFor("input");
    static const std::string output = PathFor("output");
    ReplaceFileContents(input, std::string_view(reinterpret_cast<const char*>(data), size));
    SilentMessages messages;
    TProject project(messages);
    const std::string empty = SavedText(project, output);
    try {
        project.LoadFromDiskFile(input);
    } catch (const EProjectFileError&) {
        if (SavedText(project, output) != empty || !project.fileName.empty()) std::abort();
        return 0;
    }
    const std::string first = SavedText(project, output);
    TProject again(messages);
    try {
        again.LoadFromDiskFile(output);
    } catch (const EProjectFileError&) {
        std::abort();
    }
    if (SavedText(again, output) != first) std::abort();
    return 0;
}
