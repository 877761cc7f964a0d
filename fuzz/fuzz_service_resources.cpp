// Feeds arbitrary bytes to the catalogue readers and to the resource clients' reply readers; the
// first byte picks which: the splitter and the item lookup (the bytes as a class file in a
// scratch data folder), the search-index reader, the archive unpacker (the bytes as a downloaded
// archive, with small caps), or a reply body (search page, upload identifier, photo, the arrays
// read into models). Nothing may raise from the lookup; the unpacker installs or refuses (a name
// too long for the file system included), and either way leaves no temporary file and only
// regular files with bare names in CSV, an empty one only from an entry that declares the CRC of
// no bytes; the reply readers raise nothing but the models' EJsonDocumentError, and the photo
// reply read in place agrees with the general path.
#include <stdlib.h>
#include <zip.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "localdb/catalog_files.h"
#include "model/json_document.h"
#include "model/model_types.h"
#include "platform/base64.h"
#include "sync/area_items_client.h"
#include "sync/catalogue_models.h"
#include "sync/exchange_models.h"
#include "sync/file_descriptor_models.h"
#include "sync/files_client.h"
#include "sync/mapping_models.h"
#include "sync/photo_reply.h"
#include "sync/program_models.h"
#include "sync/resource_call.h"
#include "sync/service_reply.h"
#include "model/audit_file.h"
#include "platform/bare_name.h"
#include "platform/log.h"
#include "platform/text_file.h"
#include "serialization/data_paths.h"
#include "sync/catalog_archive.h"

namespace {

namespace fs = std::filesystem;

void IgnoreLine(void*, std::string_view) {}

constexpr char kKey[] = "{0A1B2C3D-0000-4000-8000-00000000ABCD}";

const fs::path& DataFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "dral_fuzz_catalog_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern) / "ZEZAZUZ";
    }();
    return folder;
}

void Lookup(std::string_view bytes) {
    dral::TCsvLineReader lines(bytes);
    std::string_view line;
    while (lines.Next(line)) {
        const dral::TCsvFields split = dral::SplitCsvLine(line);
        if (split.end > line.size() || (split.fields.empty() != line.empty())) std::abort();
    }
    fs::create_directories(DataFolder() / "CSV");
    std::ofstream(DataFolder() / "CSV" / "ZAV_Fuzz.csv", std::ios::binary | std::ios::trunc) << bytes;
    const auto graph = dral::GetAreaItemObject(*dral::StringToGUID(kKey), "ZAV_Fuzz");
    if (graph && !graph->item) std::abort();
}

struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// An installed empty file comes from an entry whose headers give the CRC of no bytes (0): libzip
// checks no CRC of an empty read, so the unpacker does.
void CheckEmptyFiles(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    std::unique_ptr<zip_t, ArchiveDiscarder> archive(source ? zip_open_from_source(source, ZIP_RDONLY, &error)
                                                            : nullptr);
    zip_error_fini(&error);
    if (!archive) std::abort();  // it was installed
    for (const auto& entry : fs::directory_iterator(DataFolder() / "CSV")) {
        if (entry.file_size() != 0) continue;
        zip_stat_t stat;
        zip_stat_init(&stat);
        // A name the unpacker changed (a NUL inside) is not found again.
        if (zip_stat(archive.get(), entry.path().filename().c_str(), 0, &stat) != 0) continue;
        if ((stat.valid & ZIP_STAT_CRC) && stat.crc != 0) std::abort();
    }
}

void Unpack(std::string_view bytes) {
    const dral::TCatalogArchiveLimits limits{1 << 20, 4 << 20, 64};
    bool installed = false;
    try {
        dral::InstallCatalogArchive(bytes, limits);
        installed = true;
    } catch (const dral::ECatalogArchiveError&) {
    } catch (const dral::EInOutError& error) {
        // The disk may fail; a name it cannot hold is the archive's fault and refuses it.
        if (error.ErrorCode() == ENAMETOOLONG) std::abort();
    }
    if (installed) CheckEmptyFiles(bytes);
    for (const auto& entry : fs::directory_iterator(DataFolder()))
        if (entry.path().filename().string().starts_with(".catalogue-")) std::abort();
    if (!fs::exists(DataFolder() / "CSV")) return;
    for (const auto& entry : fs::directory_iterator(DataFolder() / "CSV")) {
        if (!entry.is_regular_file() || entry.is_symlink()) std::abort();
        if (!dral::IsBareName(std::string_view(entry.path().filename().string()))) std::abort();
    }
}

template <class Model>
void ReadArray(const nlohmann::json& array) {
    std::vector<Model> models;
    try {
        const bool read = dral::ReadModels(array, models);
        if (!read && !models.empty()) std::abort();
    } catch (const dral::EJsonDocumentError&) {
    }
}

// The photo reply read where its strings lie (ReadPhotoReply) must come out as the general path:
// the same verdict, the same raise, the same bytes, and the bytes untouched when it refuses.
void PhotoReply(std::string_view body, const dral::ServiceReply& object) {
    enum { NotObject, Raised, Read } expected = NotObject, got = NotObject;
    std::string expectedBytes;
    if (object.outcome == dral::ServiceReply::Outcome::Json) {
        try {
            dral::TQDEModel_Photo photo;
            ReadJSON(object.value, photo);
            expectedBytes = dral::DecodeBase64(photo.data);
            expected = Read;
        } catch (const dral::EJsonDocumentError&) {
            expected = Raised;
        }
    }
    std::string bytes = "{kept}";
    try {
        if (dral::ReadPhotoReply(body, bytes)) got = Read;
    } catch (const dral::EJsonDocumentError&) {
        got = Raised;
    }
    if (got != expected) std::abort();
    if (got == Read ? bytes != expectedBytes : bytes != "{kept}") std::abort();
}

void Replies(std::string_view body) {
    std::string fileID = "{kept}";
    dral::ReadUploadedFileID(body, fileID);
    dral::ServiceReply object = dral::ClassifyReply(200, body, dral::JsonKind::Object);
    PhotoReply(body, object);
    if (object.outcome == dral::ServiceReply::Outcome::Json) {
        std::int32_t count = -1;
        const nlohmann::json items = dral::TakeSearchPageItems(object.value, count);
        if (count < 0 || (items.is_null() ? count != 0 : static_cast<std::size_t>(count) != items.size())) std::abort();
    }
    const dral::ServiceReply array = dral::ClassifyReply(200, body, dral::JsonKind::Array);
    if (array.outcome == dral::ServiceReply::Outcome::Json) {
        ReadArray<dral::TQDEModel_ValueListMapping>(array.value);
        ReadArray<dral::TQDEModel_AreaItemClassMappingModule>(array.value);
        ReadArray<dral::TQDEModel_ValueListItem>(array.value);
        ReadArray<dral::TQDEModel_AreaItemTypeDescriptorWithCount>(array.value);
        ReadArray<dral::TQDEModel_ProgramDescriptor>(array.value);
        ReadArray<dral::TQDEModel_FileDescriptor>(array.value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool setUp = [] {
        dral::RegisterModelTypes();
        dral::SetLogSink(dral::TLogSink{IgnoreLine, nullptr});
        dral::SetDataRootForTesting(DataFolder());
        return true;
    }();
    (void)setUp;
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: Lookup(bytes); break;
        case 1: dral::ParseCatalogSearchIndex(bytes); break;
        case 2: Unpack(bytes); break;
        default: Replies(bytes); break;
    }
    return 0;
}
