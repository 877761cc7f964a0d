// The process-wide generator: one Mersenne twister behind a lock, seeded from the system's entropy
// source at first use.
#include "platform/random.h"

#include <mutex>
#include <random>

namespace dral {

namespace {

struct Generator {
    std::mutex lock;
    std::mt19937_64 engine{std::random_device{}()};
};

Generator& Shared() {
    static Generator generator;
    return generator;
}

}  // namespace

double RandomFloat() {
    Generator& g = Shared();
    std::lock_guard guard(g.lock);
    // 53 random bits scaled into [0, 1): never 1.
    return static_cast<double>(g.engine() >> 11) * 0x1.0p-53;
}

std::int64_t RandomInt64(std::int64_t range) {
    if (range <= 0) return 0;
    Generator& g = Shared();
    std::lock_guard guard(g.lock);
    std::uniform_int_distribution<std::int64_t> pick(0, range - 1);
    return pick(g.engine);
}

std::int32_t RandomInt(std::int32_t range) { return static_cast<std::int32_t>(RandomInt64(range)); }

void RandomSeed(std::uint64_t seed) {
    Generator& g = Shared();
    std::lock_guard guard(g.lock);
    g.engine.seed(seed);
}

}  // namespace dral
