# Thin front for the CMake presets. `make demo` runs the example processing run,
# `make test` builds and runs the whole suite.
.PHONY: all deps build test demo asan release bench install package clean fuzz fuzz-smoke valgrind \
        windows-deps windows test-windows

PACKAGES_SCRIPT := cmake/ensure-packages.sh

all: build

deps:
	@$(PACKAGES_SCRIPT)

build/debug/build.ninja: | deps
	cmake --preset debug

build: build/debug/build.ninja
	cmake --build --preset debug

test: build
	ctest --preset debug

demo: build
	./build/debug/examples/processing_run/processing_run

asan: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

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

# make install PREFIX=/some/where
PREFIX ?= /usr/local
install: release
	cmake --install build/release --prefix $(PREFIX)

# The Debian package, from the release build: build/release/kelmshore_*.deb.
# cpack reads the package's dependencies with dpkg-shlibdeps (dpkg-dev).
package: release
	@command -v dpkg-shlibdeps >/dev/null || { \
	  if [ "$$(id -u)" -ne 0 ]; then echo "missing packages; run: sudo apt-get install -y dpkg-dev" >&2; exit 1; fi; \
	  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends dpkg-dev >/dev/null \
	    || { apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends dpkg-dev >/dev/null; }; }
	cd build/release && cpack -G DEB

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

# The test groups that pass under Wine on both architectures; the others
# are not yet ported (README). WINDOWS_TESTS=. runs every case.
WINDOWS_TESTS ?= ^(ArenaTest|AtomicReplacementFaultTest|AtomicReplacementTest|CArrayTest|CharsetTest|CListTest|CMRUModelTest|CRecentModelEntryTest|CStringTest|CStringCodePageTest|CallingWrapperTest|CodePageConversionTest|ComFactoryTest|CompanionTest|DomEngineTest|FaultInjectionTest|FileLockTest|FoldersTest|HostileInputTest|ListFaultTest|LoadSaveTest|LogFaultTest|LogReaderTest|LogRecordsTest|LogRoundTripTest|LogThreadsTest|ModuleTest|RegFileTest|RegistryStoreTest|RegistryViewTest|SurfaceTest|TextLogFaultTest|VersionTest|VxRegistryTest|XMLLoggerTest|XPathTest|XmlProcessorLifetime|XmlProcessorReaders|XmlProcessorTest|FuzzRegressionTest|CStdioFileTest|CLogFileTest|LogFileTest|ListConcurrencyTest|ListContentionTest|ListCrashTest|LogCrashTest|SavePathsTest)\.
# Each case is killed after WINDOWS_CASE_TIMEOUT seconds, each suite after
# WINDOWS_RUN_TIMEOUT, and nothing of Wine outlives its suite (wine-run.sh).
WINDOWS_CASE_TIMEOUT ?= 120
WINDOWS_RUN_TIMEOUT ?= 900
# A case that fails is run once more, so that a fault of Wine itself is told
# apart from one of ours, which fails twice. (The one seen, 32-bit Wine
# crashing a program that exits while a thread of it is starting, is
# avoided by the test programs themselves: support/result_watcher.h.)
WINDOWS_REPEAT ?= until-pass:2
test-windows: windows
	@status=0; for arch in $(WINDOWS_ARCHS); do \
	  echo "==== Windows $$arch under Wine"; \
	  KELMSHORE_WINE_TIMEOUT=$(WINDOWS_RUN_TIMEOUT) cmake/wine-run.sh $$arch \
	    ctest --preset windows-$$arch --timeout $(WINDOWS_CASE_TIMEOUT) --repeat $(WINDOWS_REPEAT) -R '$(WINDOWS_TESTS)' \
	    || { echo "==== Windows $$arch: FAILED"; status=1; }; \
	done; exit $$status

clean:
	rm -rf build
