// A data folder of the benchmark's own under the temporary folder: the paths module points at
// it while it lives, and the entities are registered.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "model/audit_file.h"
#include "serialization/data_paths.h"

namespace dral {

class ScratchData {
public:
    ScratchData() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dral_bench_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
        root_ = pattern;
        SetDataRootForTesting(root_ / "ZEZAZUZ");
    }
    ~ScratchData() {
        SetDataRootForTesting({});
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchData(const ScratchData&) = delete;
    ScratchData& operator=(const ScratchData&) = delete;

    // Removes the data folder (and the database in it).
    void Reset() {
        std::error_code ignored;
        std::filesystem::remove_all(root_ / "ZEZAZUZ", ignored);
    }

private:
    std::filesystem::path root_;
};

}  // namespace dral
