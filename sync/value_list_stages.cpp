// The value-list stages (no stage list of the program schedules them): one value file per stored
// value-list mapping in the CSV folder, each line the item's value in the mapping's column.
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "localdb/local_database.h"
#include "model/class_mapping.h"
#include "model/settings.h"
#include "platform/number_text.h"
#include "platform/text_file.h"
#include "serialization/data_paths.h"
#include "sync/definitions_clients.h"
#include "sync/stage_support.h"
#include "sync/sync_run.h"
#include "sync/sync_stages.h"

namespace dral {
namespace {

// Deletes the value file of a class identifier and opens it anew.
std::unique_ptr<std::ofstream> StartCSVStream(const std::string& classIdentifier) {
    const std::string fileName = CaseHelpers::GetCSVFileName(classIdentifier);
    std::remove(fileName.c_str());
    auto stream = std::make_unique<std::ofstream>(fileName, std::ios::binary | std::ios::trunc);
    if (!*stream) throw EInOutError(errno, UString::FromUtf8("Cannot create " + fileName));
    return stream;
}

void CloseCSVStream(std::unique_ptr<std::ofstream> stream, const std::string& classIdentifier) {
    stream->close();
    if (stream->fail()) throw EInOutError(5, UString::FromUtf8("Cannot write the value file of " + classIdentifier));
}

struct Mapping {
    std::string classIdentifier, columnName;
};

// The value file of one mapping from the items the client holds.
void WriteValueFile(const Mapping& mapping, const std::vector<TQDEModel_ValueListItem>& items) {
    std::unique_ptr<std::ofstream> stream = StartCSVStream(mapping.classIdentifier);
    for (const TQDEModel_ValueListItem& item : items) {
        std::string line;
        if (mapping.columnName == "StringValue") line = item.StringValue;
        else if (mapping.columnName == "FloatValue")
            line = FloatToStr(item.FloatValue.valueOr(0.0)).ToUtf8();
        else if (mapping.columnName == "IntegerValue")
            line = std::to_string(item.IntegerValue.valueOr(0));
        *stream << line << "\r\n";
    }
    CloseCSVStream(std::move(stream), mapping.classIdentifier);
}

}  // namespace

void DoGetValueListItems(TSyncRun& run) {
    run.isSuccess = true;
    std::vector<Mapping> mappings;
    for (TIBF_ValueListMapping* mapping : run.Manager().FindAll<TIBF_ValueListMapping>())
        mappings.push_back({mapping->GetStoredClassIdentifier(), mapping->GetColumnName()});
    TQDEValueListItems items(run.token);
    const int count = static_cast<int>(mappings.size());
    for (int i = 0; i < count; ++i) {
        const Mapping& mapping = mappings[static_cast<size_t>(i)];
        run.Progress(mapping.classIdentifier + " " + PositionText(i + 1, count), run.isSuccess);
        if (!run.Call(items, &TQDEValueListItems::GetAllValueListItems, mapping.classIdentifier)) {
            run.isSuccess = false;
            break;
        }
        WriteValueFile(mapping, items.data);
    }
    SettingsRefresh(run, [](TQOSyncState& state, bool success) { state.SetIsValueListsDownloaded(success); },
                    run.isSuccess);
}

void DoUpdateValueLists(TSyncRun& run) { DoGetValueListItems(run); }

}  // namespace dral
