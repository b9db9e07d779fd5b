# Thin front for the CMake presets. `make demo` runs the example processing run,
# `make test` builds and runs the whole suite.
.PHONY: all deps build test demo asan release bench install clean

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

clean:
	rm -rf build
