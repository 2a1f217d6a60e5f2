# The two commands of the README, and a few for contributors.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test run clean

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
	rm -rf $(BUILD)

.PHONY: format
format:
	@scripts/check-format --fix

# The whole test suite again, built with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer in a build folder of its own. Any finding fails the test that
# made it; a leak is suppressed only inside a system library (tests/sanitize/lsan.supp).
SANITIZE_BUILD ?= build-sanitize
SANITIZE_JOBS ?= $(shell n=$$(nproc); echo $$(( n < 8 ? n : 8 )))
SANITIZER_ENV = \
	ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0

.PHONY: test-sanitize
test-sanitize:
	@scripts/install-deps sanitize
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DQUORBLEND_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@env $(SANITIZER_ENV) cmake --build $(SANITIZE_BUILD) -j $(SANITIZE_JOBS)
	@cd $(SANITIZE_BUILD) && env $(SANITIZER_ENV) ctest --output-on-failure -j $(SANITIZE_JOBS)

# The fuzz target: the picture loader, the image buffer and the blur under libFuzzer, built
# with clang in a folder of its own, for FUZZ_SECONDS seconds.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: fuzz
fuzz:
	@scripts/install-deps sanitize
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUORBLEND_FUZZ=ON \
		-DQUORBLEND_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(SANITIZE_JOBS) --target load_and_blur_fuzzer
	@scripts/run-fuzzer $(FUZZ_BUILD)/fuzz/load_and_blur_fuzzer $(FUZZ_BUILD) $(FUZZ_SECONDS)
