// Building a project from a generated audit file of 1,000 area items (10 areas of 100, four item
// classes of 30 mapped properties each, a program with lookup tables and value lists), then
// saving the project to its file and loading it back; the file's size is reported as a counter.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_contents.h"
#include "project/project.h"
#include "serialization/class_mappings.h"
#include "tests/fixtures/audit_graph.h"
#include "tests/fixtures/stored_mappings.h"

namespace dral {
namespace {

constexpr int kClasses = 4;

class SilentMessages : public IMessageDialog {
public:
    void ShowMessage(std::string_view) override {}
};

// Each item class maps ten texts, ten numbers, five integers and five flags.
void InstallMappings() {
    static testing::StoredMappings stored;
    auto* module = stored.Module("Bench");
    for (int c = 0; c < kClasses; ++c) {
        std::vector<testing::PropertyRow> rows;
        for (int i = 1; i <= 10; ++i) rows.emplace_back("Text " + std::to_string(i), "S100_" + std::to_string(i));
        for (int i = 1; i <= 10; ++i) rows.emplace_back("Number " + std::to_string(i), "F" + std::to_string(i));
        for (int i = 1; i <= 5; ++i) rows.emplace_back("Count " + std::to_string(i), "I" + std::to_string(i));
        for (int i = 1; i <= 5; ++i) rows.emplace_back("Flag " + std::to_string(i), "B" + std::to_string(i));
        stored.Mapping(module, "Class " + std::to_string(c), NullableString("ZAV_AreaItem"), rows);
    }
    valueListClassMappings.Initialize(stored.valueLists);
    areaItemClassMappings.Initialize(stored.modules);
}

testing::AuditGraph& Graph() {
    static testing::AuditGraph graph = [] {
        InstallMappings();
        testing::AuditGraph made = testing::MakeAuditFile(10, 100);
        made.file->SetGlobalScriptProperties(NullableString(R"({"items":[{"name":"Visits","value":"2"}]})"));
        std::string tables = R"({"simpleTables":[)";
        for (int t = 0; t < 20; ++t) {
            tables += std::string(t ? "," : "") + R"({"name":"Table )" + std::to_string(t) + R"(","items":[)";
            for (int k = 0; k < 50; ++k) {
                tables += std::string(k ? "," : "") + R"({"key":"Key )" + std::to_string(k) + R"(","value":")" +
                          std::to_string(k * 0.5) + R"("})";
            }
            tables += "]}";
        }
        tables += R"(],"dualTables":[]})";
        made.file->Get_Program()->SetProgramLookupTables(NullableString(tables));
        made.file->Get_Program()->SetValueListValues(
            R"({"items":[{"ValueListTypeName":"Colours","Values":["Red","Green","Blue"]}]})");
        int area = 0, item = 0;
        for (TIBF_Area* a : made.file->GetAreas()) {
            a->SetCompareID(NullableGUID(testing::NumberedGuid(0x200000 + area++)));
            for (TIBF_AreaItem* i : a->GetAreaItems()) i->SetClassIdentifier("Class " + std::to_string(item++ % kClasses));
        }
        return made;
    }();
    return graph;
}

std::string ProjectPath() {
    return (std::filesystem::temp_directory_path() / ("dral_bench_project_" + std::to_string(::getpid()) + ".dralproj"))
        .string();
}

// Into a new project each time, as the import window does; freeing the project is not timed
// (on a reused project, freeing the previous content takes about as long as the build).
void BM_ImportFromFile(benchmark::State& state) {
    SilentMessages messages;
    Graph();
    for (auto _ : state) {
        auto project = std::make_unique<TProject>(messages);
        project->ImportFromFile(*Graph().file, "bench");
        state.PauseTiming();
        state.counters["items"] = static_cast<double>(project->areaItemsData.Count());
        state.counters["values"] = static_cast<double>(project->areaItemsData.begin()->second->Count());
        project.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportFromFile)->Unit(benchmark::kMillisecond);

void BM_SaveProject(benchmark::State& state) {
    SilentMessages messages;
    TProject project(messages);
    project.ImportFromFile(*Graph().file, "bench");
    const std::string path = ProjectPath();
    for (auto _ : state) project.SaveToDiskFile(path);
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state) {
    SilentMessages messages;
    TProject project(messages);
    project.ImportFromFile(*Graph().file, "bench");
    const std::string path = ProjectPath();
    project.SaveToDiskFile(path);
    for (auto _ : state) project.LoadFromDiskFile(path);
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
