# Thin front for the CMake presets. `make demo` runs the example processing run,
# `make test` builds and runs the whole suite.
.PHONY: all deps build test demo asan tsan release bench install package lintian clean fuzz fuzz-smoke valgrind \
        windows-deps windows test-windows check-layers format check-format tidy

PACKAGES_SCRIPT := cmake/ensure-packages.sh

all: build

deps:
	@$(PACKAGES_SCRIPT)

build/debug/build.ninja: | deps
	cmake --preset debug

build: build/debug/build.ninja
	cmake --build --preset debug

# What the suite needs beyond the build, so that no case skips: Chromium for
# the report's browser check and the code-page locales (cmake/ensure-locales.sh).
TEST_PACKAGES := chromium
test: build
	@$(PACKAGES_SCRIPT) $(TEST_PACKAGES)
	@cmake/ensure-locales.sh
	ctest --preset debug

# Every #include of src/, include/ and tools/ against the layer graph of
# ARCHITECTURE.md.
check-layers: | deps
	python3 cmake/check-layers.py

demo: build
	./build/debug/examples/processing_run/processing_run

asan: deps
	@$(PACKAGES_SCRIPT) $(TEST_PACKAGES)
	@cmake/ensure-locales.sh
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

# ThreadSanitizer over the cases that run threads or child processes
# (labelled threads in tests/CMakeLists.txt): the loggers on threads, the
# code-page converters, the list's lock between programs, the crash harness.
tsan: deps
	@cmake/ensure-locales.sh
	cmake --preset tsan
	cmake --build --preset tsan
	ctest --preset tsan

release: deps
	cmake --preset release
	cmake --build --preset release

# Release build of bench/ with its peers, then every benchmark: the table,
# then the summary line. BENCH_ARGS passes flags to Google Benchmark.
BENCH_PACKAGES := libbenchmark-dev libtinyxml2-dev libspdlog-dev
BENCH_ARGS ?=
bench:
	@$(PACKAGES_SCRIPT) $(BENCH_PACKAGES)
	cmake --preset bench
	cmake --build --preset bench
	./build/bench/bench/kelmshore_bench $(BENCH_ARGS)

# The libFuzzer targets (Clang 14); fuzz-smoke runs each for 30 seconds,
# with a fixed seed so that CI replays the same search; fuzz/run-long.sh
# searches for as long as it is told.
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz

fuzz-smoke: fuzz
	FUZZ_SEED=1 fuzz/run-long.sh 30

# Memcheck over the suites of the file, text, list, registry, XML and
# processing-log layers (the DOM's lifetime tests among them): any error or
# definite leak fails, in forked children too. The harness's crash and
# contention cases are left out: slowed down this much, they measure
# valgrind rather than the library.
VALGRIND_TESTS := platform/platform_tests mru/mru_tests textlog/textlog_tests registry/registry_tests \
                  xml/xml_tests log/log_tests harness/harness_tests
VALGRIND_FILTER := -ListCrashTest.*:ListContentionTest.*:LogCrashTest.*
valgrind: build
	@for t in $(VALGRIND_TESTS); do \
	  echo "valgrind $$t"; \
	  valgrind --tool=memcheck --suppressions=tests/valgrind.supp --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
	    --quiet ./build/debug/tests/$$t --gtest_brief=1 --gtest_filter='$(VALGRIND_FILTER)' || exit 1; \
	done

# The house style (.clang-format) over the sources of src/, include/, tools/,
# tests/, bench/, fuzz/ and examples/: make format rewrites them in place,
# make check-format shows what it would change (BASE=commit: only the files
# changed since that commit).
FORMAT_PACKAGES := clang-format-14
BASE ?=
format:
	@$(PACKAGES_SCRIPT) $(FORMAT_PACKAGES)
	cmake/check-format.sh --apply

check-format:
	@$(PACKAGES_SCRIPT) $(FORMAT_PACKAGES)
	cmake/check-format.sh $(BASE)

# clang-tidy's bugprone and performance checks (.clang-tidy, tests/.clang-tidy)
# over every source of the debug build: any finding fails. The build's
# -Werror is for GCC: clang's own warnings are not findings here.
TIDY_PACKAGES := clang-tidy-14
tidy: build/debug/build.ninja
	@$(PACKAGES_SCRIPT) $(TIDY_PACKAGES)
	run-clang-tidy-14 -p build/debug -quiet -j $$(nproc) -extra-arg=-Wno-error -extra-arg=-Wno-unknown-warning-option \
	  '^$(CURDIR)/(src|include|tools|tests|fuzz|examples)/'

# make install PREFIX=/some/where
PREFIX ?= /usr/local
install: release
	cmake --install build/release --prefix $(PREFIX)

# The Debian packages, from the package preset: build/package/*.deb
# (libkelmshore1, libkelmshore-dev, kelmshore-tools; the debug symbols in
# build/package/debug-symbols/).
# cpack reads the packages' dependencies with dpkg-shlibdeps (dpkg-dev) and
# the binaries' kinds with file; binutils splits the debug symbols off.
# make lintian checks the packages: no error and no warning.
package: deps
	@$(PACKAGES_SCRIPT) dpkg-dev file binutils
	cmake --preset package
	cmake --build --preset package
	rm -f build/package/*.deb
	cd build/package && cpack -G DEB

lintian: package
	@cmake/ensure-packages.sh lintian
	lintian --fail-on error,warning build/package/*.deb

# The Windows DLL and test programs for i686 and x86_64 (mingw-w64), and
# both suites run under Wine, each in a prefix of its own.
WINDOWS_ARCHS := i686 x86_64
windows-deps: deps
	@cmake/ensure-windows-packages.sh
	@cmake/windows-deps.sh

windows: windows-deps
	@for arch in $(WINDOWS_ARCHS); do \
	  cmake --preset windows-$$arch && cmake --build --preset windows-$$arch || exit 1; \
	done

# Every case built for Windows runs, once: one that fails fails the run.
# Then each build is installed and a program is built against the install
# and run (cmake/windows-consumer.sh).
# Each case is killed after WINDOWS_CASE_TIMEOUT seconds, each suite after
# WINDOWS_RUN_TIMEOUT, and nothing of Wine outlives its suite (wine-run.sh).
WINDOWS_CASE_TIMEOUT ?= 120
WINDOWS_RUN_TIMEOUT ?= 900
test-windows: windows
	@status=0; for arch in $(WINDOWS_ARCHS); do \
	  echo "==== Windows $$arch under Wine"; \
	  KELMSHORE_WINE_TIMEOUT=$(WINDOWS_RUN_TIMEOUT) cmake/wine-run.sh $$arch \
	    ctest --preset windows-$$arch --timeout $(WINDOWS_CASE_TIMEOUT) \
	    || { echo "==== Windows $$arch: FAILED"; status=1; }; \
	  echo "==== Windows $$arch: the install and a program built against it"; \
	  cmake/windows-consumer.sh $$arch || { echo "==== Windows $$arch install: FAILED"; status=1; }; \
	done; exit $$status

clean:
	rm -rf build
