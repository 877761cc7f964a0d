# Entry points for a fresh Debian 12 machine; see README.md.
JOBS ?= $(shell nproc)
TEST_DIR := build/test
RELEASE_DIR := build/release
# Compile-cache entries name files relative to the clone, so a fresh clone elsewhere (CI) reuses
# what an earlier build of the same sources compiled.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

.PHONY: deps test run build-run build-test build-release bench clean

deps:
	./tools/install-deps.sh

# Sanitized build (AddressSanitizer + UndefinedBehaviorSanitizer).
build-test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DDRAL_SANITIZE=ON -DDRAL_BENCH=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)

# Every test in both builds: the sanitized one finds memory and undefined-behaviour faults, the
# optimised one is the code that `make run` ships (the two share nothing but the compile cache).
test: build-test build-release
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)
	cd $(RELEASE_DIR) && ctest --output-on-failure -j $(JOBS)

# Optimised build for running and benchmarks.
build-release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# The program alone, in the optimised build's folder: tests and benchmarks are built by
# `make test` and `make bench`.
build-run: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target dral-ide

run: build-run
	$(RELEASE_DIR)/ui/dral-ide

bench: build-release
	@for b in $(RELEASE_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build
