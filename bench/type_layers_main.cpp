// The main routine of the benchmark programs: the type layers of the model, the local database
// and the project are opened first, as the workbench does at its start, then the benchmarks run.
#include <benchmark/benchmark.h>

#include "localdb/localdb_types.h"
#include "model/model_types.h"
#include "project/project_types.h"

int main(int argc, char** argv) {
    dral::RegisterModelTypes();
    dral::RegisterLocalDatabaseTypes();
    dral::RegisterProjectTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
