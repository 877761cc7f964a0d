// Cost of one host call through the run-time type layer: arguments built in the inline
// argument vector, the overload found by name, the method invoked and its result read.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/rt/well_known.h"

namespace {

using namespace dral;

class TCounter : public rt::Object {
    DRAL_RT_CLASS(TCounter)
public:
    // `total` stays 0, so Add returns a + b.
    std::int32_t add(std::int32_t a, std::int32_t b) { return a + b + total; }
    // The argument is taken by reference, so invoking Bump increments the value held in `args`.
    void bump(std::int32_t& value) { ++value; }
    std::int32_t total = 0;
};

// The static initializer registers the class once, however many benchmarks call this.
void RegisterCounter() {
    static const bool done = [] {
        rt::ClassBuilder<TCounter>("TCounter", "UBench").method("Add", &TCounter::add).method("Bump", &TCounter::bump);
        return true;
    }();
    (void)done;
}

void BM_InvokeWithTwoArguments(benchmark::State& state) {
    RegisterCounter();
    TCounter counter;
    // The lookup is done once, outside the loop; at(0) takes the first method of that name.
    const rt::Method* add = rt::classOf<TCounter>().methodsByName("Add").at(0);
    rt::Value result;
    std::int32_t i = 0;
    for (auto _ : state) {
        // The arguments are rebuilt each iteration, so their construction is part of the timed
        // cost.
        rt::Args args;
        args.push_back(rt::Value::of<std::int32_t>(i++));
        args.push_back(rt::Value::of<std::int32_t>(2));
        add->invoke(add->instanceOf(counter), args, result);
        benchmark::DoNotOptimize(result.get<std::int32_t>());
    }
}
BENCHMARK(BM_InvokeWithTwoArguments);

void BM_LookUpByNameAndInvokeVar(benchmark::State& state) {
    RegisterCounter();
    TCounter counter;
    rt::Value result;
    rt::Args args;
    args.push_back(rt::Value::of<std::int32_t>(0));
    for (auto _ : state) {
        // Here the lookup by name is inside the loop and is timed with the call.
        const rt::Method* bump = counter.rtClass().methodsByName("bump").at(0);
        bump->invoke(bump->instanceOf(counter), args, result);
    }
    // After the loop args[0] holds the number of iterations, each call having incremented it once.
    benchmark::DoNotOptimize(args[0].get<std::int32_t>());
}
BENCHMARK(BM_LookUpByNameAndInvokeVar);

void BM_ResolveHandle(benchmark::State& state) {
    TCounter counter;
    const rt::Handle handle = counter.handle();
    for (auto _ : state) benchmark::DoNotOptimize(rt::ObjectTable::resolve(handle));
}
BENCHMARK(BM_ResolveHandle);

}  // namespace
