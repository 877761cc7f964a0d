// A signed-in session on a fake service, a scratch data folder, and helpers to read what the
// data folder holds, for the suites of the resource clients.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "model/audit_file.h"
#include "platform/file_contents.h"
#include "serialization/data_paths.h"
#include "sync/catalog_archive.h"
#include "tests/fixtures/scratch_dir.h"
#include "tests/sync/service_fixture.h"

namespace dral::testing {

// Everything below a folder: relative path -> "file:" + content, "folder" or "link:" + target.
inline std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> result;
    if (!fs::exists(root)) return result;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), root).string();
        if (it->is_symlink()) result[name] = "link:" + fs::read_symlink(it->path()).string();
        else if (it->is_directory()) result[name] = "folder";
        else result[name] = "file:" + ReadWholeFile(it->path().string()).value_or("?");
    }
    return result;
}

// A reply of the fake with status 200 unless told.
inline FakeResponse Reply(std::string body, std::string contentType = "application/json", int status = 200) {
    FakeResponse reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

class ClientTest : public ServiceTest {
protected:
    ClientTest() {
        SetDataRootForTesting(dataFolder());
    }
    ~ClientTest() override {
        SetDataRootForTesting({});
        SetFileMarksForTesting({});
        SetCatalogArchiveLimitsForTesting({});
    }

    std::filesystem::path dataFolder() const { return scratch_ / "ZEZAZUZ"; }
    std::filesystem::path csvFolder() const { return dataFolder() / "CSV"; }

    ScratchDir scratch_{"dral_clients"};
};

}  // namespace dral::testing
