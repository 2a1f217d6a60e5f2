# The two commands of the README, and a few for contributors.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test run clean bench

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@$(BUILD)/window/quorblend

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD)

# The blur against its peers: a Release build of its own with the benchmark only, one run, then
# the table and the ratios from that run.
BENCH_BUILD ?= build-bench
BENCH_FLAGS ?= --benchmark_repetitions=9 --benchmark_min_time=0.2 --benchmark_enable_random_interleaving=true

bench:
	@scripts/install-deps bench
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORBLEND_BENCH=ON \
		-DQUORBLEND_TESTS=OFF -DQUORBLEND_GUI=OFF >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target quorblend-bench
	@$(BENCH_BUILD)/bench/quorblend-bench $(BENCH_FLAGS) --benchmark_report_aggregates_only=true \
		--benchmark_out=$(BENCH_BUILD)/bench.json --benchmark_out_format=json
	@scripts/bench-ratios $(BENCH_BUILD)/bench.json

.PHONY: format
format:
	@scripts/check-format --fix

# The whole test suite again, built with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer in a build folder of its own, with line numbers in the reports.
# Any finding fails the test that made it; a leak is suppressed only inside a system library
# (tests/sanitize/lsan.supp).
SANITIZE_BUILD ?= build-sanitize
SANITIZE_JOBS ?= $(shell n=$$(nproc); echo $$(( n < 8 ? n : 8 )))
SANITIZER_ENV = \
	ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0

.PHONY: test-sanitize
test-sanitize:
	@scripts/install-deps sanitize
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DQUORBLEND_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@env $(SANITIZER_ENV) cmake --build $(SANITIZE_BUILD) -j $(SANITIZE_JOBS)
	@cd $(SANITIZE_BUILD) && env $(SANITIZER_ENV) ctest --output-on-failure -j $(SANITIZE_JOBS)

# The fuzz target: the picture loader, the image buffer and the blur under libFuzzer, built
# with clang in a folder of its own, for FUZZ_SECONDS seconds.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: fuzz
fuzz:
	@scripts/install-deps sanitize
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DQUORBLEND_FUZZ=ON \
		-DQUORBLEND_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(SANITIZE_JOBS) --target load_and_blur_fuzzer
	@scripts/run-fuzzer $(FUZZ_BUILD)/fuzz/load_and_blur_fuzzer $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The program for 32-bit Windows, cross-built with mingw-w64 in a folder of its own, and its
# tests run there under Wine, in a fresh Wine prefix inside that folder.
WINDOWS_BUILD ?= build-windows

.PHONY: windows test-windows
windows:
	@scripts/install-deps windows
	@cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake \
		$(CMAKE_FLAGS) >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)

test-windows: windows
	@scripts/wine-prefix $(WINDOWS_BUILD)/wineprefix
	@cd $(WINDOWS_BUILD) && status=0; ctest --output-on-failure -j $(JOBS) || status=$$?; \
		WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD)/wineprefix wineserver -k 2>/dev/null; exit $$status
