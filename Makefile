# Thin front for the CMake presets. `make demo` runs the example processing run,
# `make test` builds and runs the whole suite.
.PHONY: all deps build test demo asan release bench install package clean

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

clean:
	rm -rf build
