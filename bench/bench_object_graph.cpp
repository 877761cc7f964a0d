// Writing and reading a generated audit file of 10,000 area items (100 areas of 100, every stored
// member filled): bytes per second of the document text for the write, the parse alone, filling
// new entities from the parsed tree, and the whole read.
#include <benchmark/benchmark.h>

#include <string>

#include "serialization/object_graph_reader.h"
#include "serialization/object_graph_writer.h"
#include "tests/fixtures/audit_graph.h"

namespace dral {
namespace {

const testing::AuditGraph& Graph() {
    static const testing::AuditGraph graph = testing::MakeAuditFile(100, 100);
    return graph;
}

const std::string& Document() {
    static const std::string text = TStrelbyJsonSerializer().ToJson(Graph().file);
    return text;
}

struct NewObjects {
    std::vector<std::unique_ptr<rt::Object>> made;
    void Find(TStrelbyJsonDeserializer&, const rt::ClassType& type, const std::string&, rt::Object*& entity) {
        made.push_back(type.create());
        entity = made.back().get();
    }
};

void BM_WriteAuditFile(benchmark::State& state) {
    TStrelbyJsonSerializer writer;
    for (auto _ : state) benchmark::DoNotOptimize(writer.ToJson(Graph().file));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Document().size()));
}
BENCHMARK(BM_WriteAuditFile)->Unit(benchmark::kMillisecond);

void BM_ParseAuditFile(benchmark::State& state) {
    // The first parse of a process grows the heap and pays for it several times over.
    benchmark::DoNotOptimize(ParseObjectGraph(Document()));
    for (auto _ : state) benchmark::DoNotOptimize(ParseObjectGraph(Document()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Document().size()));
}
BENCHMARK(BM_ParseAuditFile)->Unit(benchmark::kMillisecond);

// Reading into new entities, as the catalogue and a first download do; freeing them is not timed.
void BM_FillAuditFile(benchmark::State& state) {
    const OrderedJson tree = ParseObjectGraph(Document());
    for (auto _ : state) {
        NewObjects objects;
        TStrelbyJsonDeserializer reader;
        reader.OnFindObject = MakeCallback<&NewObjects::Find>(&objects);
        benchmark::DoNotOptimize(reader.FromJson(tree));
        state.PauseTiming();
        objects.made.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Document().size()));
}
BENCHMARK(BM_FillAuditFile)->Unit(benchmark::kMillisecond);

void BM_ReadAuditFile(benchmark::State& state) {
    for (auto _ : state) {
        NewObjects objects;
        TStrelbyJsonDeserializer reader;
        reader.OnFindObject = MakeCallback<&NewObjects::Find>(&objects);
        benchmark::DoNotOptimize(reader.FromJson(ParseObjectGraph(Document())));
        state.PauseTiming();
        objects.made.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Document().size()));
}
BENCHMARK(BM_ReadAuditFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
