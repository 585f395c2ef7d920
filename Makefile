# The two set-up commands: `make run` plays the game's demo road, `make test` runs every test.
BUILD     ?= build
BUILDTYPE ?= RelWithDebInfo
JOBS      ?= $(shell nproc)
SANITIZE  ?= OFF
WERROR    ?= OFF

.PHONY: all deps configure build test test-web screenshot run coverage bench bench-peers soak sanitize clang format format-check tidy fuzz clean

all: build

# cmake's own make runs below this one: without this, every line of it says which
# directory it entered and left.
MAKEFLAGS += --no-print-directory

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

# The demo needs only the program, not the tests and benchmarks.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target cellbreak
	$(BUILD)/cellbreak run --trace scenarios/demo.scn

# What the scenarios reach of the game: scenes, levels, buttons and named methods,
# summarised on stdout and in full in $(BUILD)/coverage.json.
coverage: configure
	cmake --build $(BUILD) -j $(JOBS) --target cellbreak
	$(BUILD)/cellbreak run -j $(JOBS) --coverage $(BUILD)/coverage.json scenarios/

bench: build
	$(BUILD)/bench/cellbreak_bench

# The same work on another engine (bench/peers/README.md): installs it if missing,
# runs both sides in turns, best of 3 rounds, and prints one table. Not in `make test`.
PEER_PROJECT = $(BUILD)/peers/godot
bench-peers: configure
	@scripts/install-deps.sh --peers
	cmake --build $(BUILD) -j $(JOBS) --target cellbreak_bench cellbreak_peer_scene
	rm -rf $(PEER_PROJECT) && mkdir -p $(BUILD)/peers && cp -r bench/peers/godot $(PEER_PROJECT)
	$(BUILD)/bench/cellbreak_peer_scene bench/scenes GamePlaykyn $(PEER_PROJECT)/GamePlaykyn.tscn
	python3 bench/peers/compare.py --ours $(BUILD)/bench/cellbreak_bench --project $(PEER_PROJECT)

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

# Coverage-guided fuzzing of the scene reader, the plain YAML reader (held to the
# general ones), the scenario reader and the store opener (clang's libFuzzer
# with AddressSanitizer and UndefinedBehaviorSanitizer, in build-fuzz/): each target runs FUZZ_SECONDS from its committed corpus
# (fuzz/corpus/TARGET/, replayed first) and the inputs it finds (build-fuzz/corpus/).
# A crash stops it and leaves its input in build-fuzz/crashes/TARGET/: fix the
# fault, then commit the input to the target's corpus, where `make test` replays it.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = scene_reader plain_yaml scenario_parser store_opener
build-fuzz/CMakeCache.txt:
	@scripts/install-deps.sh --clang
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCELLBREAK_FUZZ=ON -DCELLBREAK_PCH=OFF -DCELLBREAK_BENCH=OFF -DCELLBREAK_WERROR=$(WERROR)

fuzz: build-fuzz/CMakeCache.txt
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$t build-fuzz/crashes/$$t && \
	  echo "fuzz $$t for $(FUZZ_SECONDS) s" && \
	  build-fuzz/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -max_len=16384 -timeout=20 -rss_limit_mb=2048 \
	    -print_final_stats=1 -artifact_prefix=build-fuzz/crashes/$$t/ build-fuzz/corpus/$$t fuzz/corpus/$$t \
	    > build-fuzz/$$t.log 2>&1 || { tail -n 60 build-fuzz/$$t.log; exit 1; }; \
	  grep -E '^stat::number_of_executed_units|^Done' build-fuzz/$$t.log; \
	done

clean:
	rm -rf $(BUILD) build-asan build-clang build-fuzz
