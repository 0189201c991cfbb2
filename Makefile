# Set-up and everyday commands. `make play` and `make test` work on a fresh Debian 12
# machine with only git, g++ and make: missing packages are installed first.

BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
JOBS       ?= $(shell nproc)
XVFB       := xvfb-run -a -s "-screen 0 1280x1024x24 -noreset"
FUZZ_SECONDS ?= 30

.PHONY: all deps build play test test-asan bench fuzz clean

all: build

deps:
	@bash tools/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

play: build
	cd $(BUILD) && ./verdil

test: build
	cd $(BUILD) && $(XVFB) ctest --output-on-failure -j $(JOBS) -LE '^soak$$'

test-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DVERDIL_SANITIZE=ON -DVERDIL_BENCH=OFF
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(XVFB) ctest --output-on-failure -j $(JOBS) -E '^(WholeGame|Levels/LevelWin)\.'

bench: build
	cd $(BUILD) && VERDIL_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy ./verdil-bench

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVERDIL_FUZZ=ON -DVERDIL_TESTS=OFF -DVERDIL_BENCH=OFF
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	@set -e; for f in $(BUILD_FUZZ)/fuzz/*; do \
	  [ -x "$$f" ] || continue; name=$$(basename $$f); \
	  corpus=$(BUILD_FUZZ)/corpus/$$name; mkdir -p $$corpus; \
	  if [ -d tests/fuzz/corpus/$$name ]; then cp -r tests/fuzz/corpus/$$name/. $$corpus/; fi; \
	  echo "== $$name"; VERDIL_NO_DIALOGS=1 $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 $$corpus; \
	done

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)
