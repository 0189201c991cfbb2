# Set-up and everyday commands. `make play` and `make test` work on a fresh Debian 12
# machine with only git, g++ and make: missing packages are installed first.

BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
JOBS       ?= $(shell nproc)
XVFB       := xvfb-run -a -s "-screen 0 1280x1024x24 -noreset"
FUZZ_SECONDS ?= 30
PREFIX     ?= /usr/local
# A leading ~ is the home folder even when the shell leaves it alone after `PREFIX=` (as zsh does).
INSTALL_PREFIX = $(if $(filter ~,$(PREFIX)),$(HOME),$(patsubst ~/%,$(HOME)/%,$(PREFIX)))

.PHONY: all deps build play test test-asan bench levelbench fuzz clean install uninstall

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
