# The two set-up commands: `make run` plays the game's demo road, `make test` runs every test.
BUILD     ?= build
BUILDTYPE ?= RelWithDebInfo
JOBS      ?= $(shell nproc)
SANITIZE  ?= OFF

.PHONY: all deps configure build test run bench sanitize clang clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILDTYPE) -DCELLBREAK_SANITIZE=$(SANITIZE)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	$(BUILD)/cellbreak run --fresh-store --trace scenarios/demo.scn

bench: build
	$(BUILD)/bench/cellbreak_bench

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	$(MAKE) test BUILD=build-asan BUILDTYPE=Debug SANITIZE=ON

# The whole build and test suite with clang, without precompiled headers (which
# also checks that every file includes what it uses).
clang:
	CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=$(BUILDTYPE) -DCELLBREAK_PCH=OFF
	$(MAKE) test BUILD=build-clang

clean:
	rm -rf $(BUILD) build-asan build-clang
