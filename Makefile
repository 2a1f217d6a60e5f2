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
	rm -rf $(BUILD) $(BENCH_BUILD)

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
