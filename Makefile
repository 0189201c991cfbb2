# Set-up and everyday commands. `make play` and `make test` work on a fresh Debian 12
# machine with only git, g++ and make: missing packages are installed first.

BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
JOBS       ?= $(shell nproc)
XVFB       := xvfb-run -a -s "-screen 0 1280x1024x24 -noreset"
FUZZ_CPU_SECONDS ?= 600
FUZZ_MAX_LEN ?= 65536
FUZZ_TARGETS ?= $(basename $(notdir $(wildcard tests/fuzz/*.cpp)))
PREFIX     ?= /usr/local
# A leading ~ is the home folder even when the shell leaves it alone after `PREFIX=` (as zsh does).
INSTALL_PREFIX = $(if $(filter ~,$(PREFIX)),$(HOME),$(patsubst ~/%,$(HOME)/%,$(PREFIX)))

.PHONY: all deps build play test test-asan bench levelbench fuzz fuzz-merge clean install uninstall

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

# Every benchmark, in a virtual display with Mesa's software renderer (the level benchmark plays each level
# in the game at 640 x 480 there).
bench: build
	cd $(BUILD) && VERDIL_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 $(XVFB) ./verdil-bench

# The level benchmark alone: fails when a level misses a target or cannot be played (LEVELBENCH_FRAMES frames a level).
LEVELBENCH_FRAMES ?= 900
levelbench: build
	cd $(BUILD) && VERDIL_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
	  VERDIL_LEVELBENCH_FRAMES=$(LEVELBENCH_FRAMES) $(XVFB) ./verdil-bench --benchmark_filter=BM_LevelRoute \
	  2>&1 | tee levelbench.log
	@! grep -q 'LEVELBENCH MISS\|ERROR OCCURRED' $(BUILD)/levelbench.log

# Each fuzz target runs for FUZZ_CPU_SECONDS of CPU time (resumable: the CPU used so far is kept beside
# the work corpus in $(BUILD_FUZZ)/corpus), one target after another; FUZZ_TARGETS picks some of them.
# `make fuzz-merge` then folds each work corpus into the kept set in tests/fuzz/corpus/: the fewest inputs
# that still reach every code edge reached (hit counts are not kept apart, which keeps the set small).
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVERDIL_FUZZ=ON -DVERDIL_TESTS=OFF -DVERDIL_BENCH=OFF
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target $(FUZZ_TARGETS)
	@set -e; for name in $(FUZZ_TARGETS); do \
	  tests/fuzz/run-budget.sh $(BUILD_FUZZ)/fuzz/$$name $(BUILD_FUZZ)/corpus/$$name $(FUZZ_CPU_SECONDS) \
	    tests/fuzz/corpus/$$name; \
	done

fuzz-merge:
	@set -e; for name in $(FUZZ_TARGETS); do \
	  [ -d $(BUILD_FUZZ)/corpus/$$name ] || continue; \
	  rm -rf $(BUILD_FUZZ)/merged/$$name; mkdir -p $(BUILD_FUZZ)/merged/$$name tests/fuzz/corpus/$$name; \
	  VERDIL_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy $(BUILD_FUZZ)/fuzz/$$name -merge=1 -use_counters=0 -timeout=10 -rss_limit_mb=2048 \
	    -max_len=$(FUZZ_MAX_LEN) $(BUILD_FUZZ)/merged/$$name tests/fuzz/corpus/$$name $(BUILD_FUZZ)/corpus/$$name \
	    > $(BUILD_FUZZ)/merged/$$name.log 2>&1 || { echo "$$name: merge failed, see $(BUILD_FUZZ)/merged/$$name.log"; exit 1; }; \
	  rm -rf tests/fuzz/corpus/$$name; mv $(BUILD_FUZZ)/merged/$$name tests/fuzz/corpus/$$name; \
	  echo "$$name: $$(ls tests/fuzz/corpus/$$name | wc -l) files, $$(du -sk tests/fuzz/corpus/$$name | cut -f1) KB"; \
	done

# The game, its content, desktop entry and icon under PREFIX (DESTDIR=... stages them for a package).
# Builds only what is installed: the game, its content and the icon.
install: deps $(BUILD)/CMakeCache.txt
	@test -n "$(INSTALL_PREFIX)" || { echo "PREFIX is empty"; exit 1; }
	cmake --build $(BUILD) -j $(JOBS) --target verdil content icons
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(INSTALL_PREFIX)"

# Removes exactly what install puts under PREFIX.
uninstall:
	@test -n "$(INSTALL_PREFIX)" || { echo "PREFIX is empty"; exit 1; }
	rm -f "$(DESTDIR)$(INSTALL_PREFIX)/bin/verdil" "$(DESTDIR)$(INSTALL_PREFIX)/share/applications/verdil.desktop"
	rm -f "$(DESTDIR)$(INSTALL_PREFIX)"/share/icons/hicolor/*/apps/verdil.png
	rm -rf "$(DESTDIR)$(INSTALL_PREFIX)/share/verdil"

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)
