// Feeds arbitrary bytes to the local database as its file: opening either raises the
// database's own error (no database, damaged, a schema it cannot repair) or gives a database
// whose schema then validates without differences and whose rows of every class load (a row
// that cannot be read raises the database's error, never anything else).
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "localdb/local_database.h"
#include "localdb/localdb_types.h"
#include "model/audit_file.h"
#include "model/model_types.h"
#include "platform/log.h"
#include "serialization/data_paths.h"

namespace {

namespace fs = std::filesystem;

void Quiet(void*, std::string_view) {}

const fs::path& Folder() {
    static const fs::path folder = [] {
        dral::RegisterModelTypes();
        dral::RegisterLocalDatabaseTypes();
        dral::SetLogSink({&Quiet, nullptr});
        std::string pattern = (fs::temp_directory_path() / "dral_fuzz_localdb_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dral::SetDataRootForTesting(fs::path(pattern) / "ZEZAZUZ");
        return fs::path(pattern) / "ZEZAZUZ";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& folder = Folder();
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "ZEZAZUZ.sdb", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        dral::TLocalDatabase database(0);
        if (!database.DatabaseManager().ValidateDatabase().empty()) std::abort();
        for (const dral::EntityMetadata* entity : dral::RegisteredEntities()) {
            try {
                database.ObjectManager().FindAll(entity->type());
            } catch (const dral::ELocalDatabaseError&) {
            }
        }
    } catch (const dral::ELocalDatabaseError&) {
    }
    return 0;
}
