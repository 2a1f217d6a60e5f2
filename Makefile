# The two commands of the README, and a few for contributors.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# The blur against its peers: a Release build of its own with the benchmark only.
BENCH_BUILD ?= build-bench
BENCH_FLAGS ?= --benchmark_repetitions=9 --benchmark_min_time=0.2 --benchmark_enable_random_interleaving=true

# The whole test suite again, built with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer in a build folder of its own, with line numbers in the reports.
# Any finding fails the test that made it; a leak is suppressed only inside a system library
# (tests/sanitize/lsan.supp).
SANITIZE_BUILD ?= build-sanitize
SANITIZE_JOBS ?= $(shell n=$(JOBS); echo $$(( n < 8 ? n : 8 )))
SANITIZER_ENV = \
	ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0

# The fuzz targets, built with clang in a folder of their own: the picture loader, the image
# buffer and the blur under libFuzzer, for FUZZ_SECONDS seconds; then the blur's differential
# target (tools/fuzz/blur_round.h: pictures, radii, threads and SIMD targets against a plain
# reference blur, every target this processor has), from its seeds, for BLUR_FUZZ_SECONDS.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
BLUR_FUZZ_SECONDS ?= $(FUZZ_SECONDS)

# 64-bit ARM: the Qt-free part cross-built for aarch64 in a folder of its own, every test of it
# under QEMU user mode, then the blur's tests again on each processor of ARM_CPUS (QEMU_CPU
# values): NEON only, and SVE with vectors of 512, 128 and 256 bits. Each run says which form of
# the blur it ran. Exactness only: times under QEMU say nothing about speed.
ARM_BUILD ?= build-arm
ARM_CPUS ?= max,sve=off cortex-a72 max max,sve-default-vector-length=16 \
	max,sve-default-vector-length=32 a64fx

# 32-bit Windows: the program cross-built with mingw-w64 in a folder of its own, and its tests
# (the Qt-free ones, the Win32 forms run time, the program end to end in Xvfb) run there under
# Wine, in a fresh Wine prefix inside that folder.
WINDOWS_BUILD ?= build-windows

# `make install`: the build installed under PREFIX, below DESTDIR when given (a staging root).
# The build is configured for PREFIX first, so that the folders below it are the ones the
# system uses there (lib/<multiarch triplet> for /usr). The list of the files put in place
# (below DESTDIR) is kept in the build folder for `make uninstall`, which removes them.
PREFIX ?= /usr/local
DESTDIR ?=
INSTALLED_FILES = $(BUILD)/installed-files.txt

# `make deb`: the Debian package, built from a copy of the tree in a folder of its own.
DEB_BUILD ?= build-deb
# `make test-debian-system`: those packages in a minimal Debian 12 system made with debootstrap.
DEB_SYSTEM ?= $(DEB_BUILD)/system

# Configures with the preset $(1) of CMakePresets.json in the build folder $(2), with the CMake
# options $(3) besides, quietly: CMake's output is shown only when the configuration fails.
configure_quietly = out=$$(cmake --preset $(1) -B $(2) $(3) 2>&1) || { printf '%s\n' "$$out" >&2; exit 1; }

.PHONY: all deps configure build test run install uninstall clean bench bench-python format \
	test-sanitize fuzz test-arm windows test-windows windows-zip windows-installer deb \
	test-debian-system

all: build

deps:
	@scripts/install-deps

configure: deps
	@$(call configure_quietly,default,$(BUILD),$(CMAKE_FLAGS))

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@$(BUILD)/window/quorblend

install: deps
	@$(call configure_quietly,default,$(BUILD),$(CMAKE_FLAGS) -DCMAKE_INSTALL_PREFIX="$(PREFIX)")
	@cmake --build $(BUILD) -j $(JOBS)
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD)
	@sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt >$(INSTALLED_FILES)

uninstall:
	@scripts/uninstall $(INSTALLED_FILES)

# Built and tested by dpkg-buildpackage, checked by lintian, its file list checked.
deb:
	@scripts/install-deps package
	@scripts/build-deb $(DEB_BUILD) $(JOBS)

# The packages of `make deb` (made first when there are none) installed into a minimal Debian 12
# system with --no-install-recommends, the window's screenshot taken there, purged, and their
# autopkgtests run on that system (scripts/test-debian-system). Needs root (sudo otherwise).
test-debian-system:
	@scripts/install-deps package
	@ls $(DEB_BUILD)/quorblend_*.deb >/dev/null 2>&1 || $(MAKE) deb
	@scripts/test-debian-system $(DEB_BUILD) $(DEB_SYSTEM)

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(ARM_BUILD) $(WINDOWS_BUILD) \
		$(DEB_BUILD)

# One run of every case, then the table and the ratios from that run.
bench:
	@scripts/install-deps bench
	@$(call configure_quietly,bench,$(BENCH_BUILD))
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target quorblend-bench
	@$(BENCH_BUILD)/tools/bench/quorblend-bench $(BENCH_FLAGS) --benchmark_report_aggregates_only=true \
		--benchmark_out=$(BENCH_BUILD)/bench.json --benchmark_out_format=json
	@scripts/bench-ratios $(BENCH_BUILD)/bench.json

# The Python call against OpenCV, SciPy and Pillow from Python, on the package of the same
# Release build, and the C call of the library it loads.
bench-python:
	@scripts/install-deps bench
	@$(call configure_quietly,bench,$(BENCH_BUILD),-DQUORBLEND_PYTHON=ON)
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target quorblend_python
	@PYTHONPATH=$(BENCH_BUILD)/python /usr/bin/python3 python/bench/quorblend_bench.py \
		--json $(BENCH_BUILD)/bench-python.json

format:
	@scripts/check-format --fix

test-sanitize:
	@scripts/install-deps sanitize
	@$(call configure_quietly,sanitize,$(SANITIZE_BUILD),$(CMAKE_FLAGS))
	@env $(SANITIZER_ENV) cmake --build $(SANITIZE_BUILD) -j $(SANITIZE_JOBS)
	@cd $(SANITIZE_BUILD) && env $(SANITIZER_ENV) ctest --output-on-failure -j $(SANITIZE_JOBS)

fuzz:
	@scripts/install-deps sanitize
	@$(call configure_quietly,fuzz,$(FUZZ_BUILD),$(CMAKE_FLAGS))
	@cmake --build $(FUZZ_BUILD) -j $(SANITIZE_JOBS) --target load_and_blur_fuzzer blur_fuzzer
	@scripts/run-fuzzer $(FUZZ_BUILD)/tools/fuzz/load_and_blur_fuzzer $(FUZZ_BUILD) $(FUZZ_SECONDS)
	@scripts/run-fuzzer $(FUZZ_BUILD)/tools/fuzz/blur_fuzzer $(FUZZ_BUILD)/blur $(BLUR_FUZZ_SECONDS) \
		$(CURDIR)/tools/fuzz/blur-seeds 4096 $(CURDIR)/tests/data/blur-fuzz-regressions

test-arm:
	@scripts/install-deps arm
	@$(call configure_quietly,arm,$(ARM_BUILD),$(CMAKE_FLAGS))
	@cmake --build $(ARM_BUILD) -j $(JOBS)
	@cd $(ARM_BUILD) && ctest --output-on-failure -j $(JOBS)
	@scripts/test-blur-on-cpus $(ARM_BUILD) $(JOBS) $(ARM_CPUS)

windows:
	@scripts/install-deps windows
	@$(call configure_quietly,windows,$(WINDOWS_BUILD),$(CMAKE_FLAGS))
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# quorblend-<version>-windows-x86.zip in the Windows build folder.
windows-zip: windows
	@cd $(WINDOWS_BUILD) && cpack -G ZIP --config CPackConfig.cmake

# quorblend-<version>-windows-x86-setup.exe, the installer, in the Windows build folder.
windows-installer: windows
	@cd $(WINDOWS_BUILD) && cpack -G NSIS --config CPackConfig.cmake

test-windows: windows
	@scripts/wine-prefix $(WINDOWS_BUILD)/wineprefix
	@cd $(WINDOWS_BUILD) && status=0; ctest --output-on-failure -j $(JOBS) || status=$$?; \
		WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD)/wineprefix wineserver -k 2>/dev/null; exit $$status
