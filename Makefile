# The two set-up commands: `make run` plays the game's demo road, `make test` runs every test.
BUILD     ?= build
BUILDTYPE ?= RelWithDebInfo
JOBS      ?= $(shell nproc)
SANITIZE  ?= OFF
WERROR    ?= OFF

.PHONY: all deps configure build test test-web screenshot run bench sanitize clang format format-check tidy clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILDTYPE) -DCELLBREAK_SANITIZE=$(SANITIZE) -DCELLBREAK_WERROR=$(WERROR)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Where Chromium and Node.js are installed, the browser test's npm packages are
# fetched first so that the suite drives the browser view too.
test: build
	@if command -v chromium >/dev/null && command -v node >/dev/null; then scripts/install-deps.sh --web; fi
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The browser view in headless Chromium (also part of `make test` where Chromium
# is installed); its screenshot lands in $(BUILD)/serve.png, and `make screenshot`
# puts a fresh one in docs/ for the README.
test-web: build
	@scripts/install-deps.sh --web
	cd $(BUILD) && ctest --output-on-failure -R '^web$$'

screenshot: test-web
	cp $(BUILD)/serve.png docs/serve.png

run: build
	$(BUILD)/cellbreak run --fresh-store --trace scenarios/demo.scn

bench: build
	$(BUILD)/bench/cellbreak_bench

# The store's long crash test: writer processes killed at every step of creating a
# store and at CRASH_KILLS random moments; `make test` runs a short version.
CRASH_KILLS ?= 5000
.PHONY: crash-test
crash-test: build
	$(BUILD)/tests/store_crash --kills $(CRASH_KILLS)

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	$(MAKE) test BUILD=build-asan BUILDTYPE=Debug SANITIZE=ON

# One formatting config (.clang-format) for every C++ file; CI checks it.
SOURCES = $(shell git ls-files '*.h' '*.cpp')
format:
	clang-format -i $(SOURCES)

format-check: | deps
	@clang-format --dry-run --Werror $(SOURCES) && echo "formatting: $(words $(SOURCES)) files as .clang-format says"

# The whole build and test suite with clang, without precompiled headers or
# unity builds (which also checks that every file includes what it uses).
build-clang/CMakeCache.txt:
	@scripts/install-deps.sh --clang
	CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=$(BUILDTYPE) -DCELLBREAK_PCH=OFF -DCELLBREAK_WERROR=$(WERROR)

clang: build-clang/CMakeCache.txt
	$(MAKE) test BUILD=build-clang

# The static checks of .clang-tidy over the game and runtime sources, with
# clang's view of the build.
tidy: build-clang/CMakeCache.txt
	run-clang-tidy -quiet -j $(JOBS) -p build-clang '$(CURDIR)/src/'

clean:
	rm -rf $(BUILD) build-asan build-clang
