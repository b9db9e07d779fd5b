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

# Release build of bench/, then one run of every benchmark.
bench: deps
	cmake --preset bench
	cmake --build --preset bench
	./build/bench/bench/processing_log_bench

# make install PREFIX=/some/where
PREFIX ?= /usr/local
install: release
	cmake --install build/release --prefix $(PREFIX)

clean:
	rm -rf build
