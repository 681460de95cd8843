# The two entry points of the README. Both install missing Debian packages first.
BUILD ?= build
# Parallel jobs: the cores, but no more than the memory available holds, at 1 GiB a job
# (a compile job peaks at about 0.7 GB: the largest test file under GCC, with or without
# the sanitizers; clang takes half that).
ifeq ($(origin JOBS),undefined)
JOBS := $(shell awk -v n="$$(nproc 2>/dev/null || echo 2)" '/^MemAvailable:/ { j = int($$2 / 1048576); \
          if (j > n) j = n; if (j < 1) j = 1; print j }' /proc/meminfo 2>/dev/null || echo 2)
endif
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test test-clang build configure game deps deps-run deps-deb asan drill fuzz soak deb deb-check clean \
        deps-web web-libs web web-node web-run web-test

deps:
	@scripts/install-deps test

deps-run:
	@scripts/install-deps run

deps-deb:
	@scripts/install-deps deb

# Configured again on every build (a second or two): a tree first configured by
# `make game`, without the test packages, gets its tests once they are installed.
configure:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) -j $(JOBS)

# The game alone, with only what building and playing need (no tests or benchmarks are
# built on the way).
game: deps-run
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) -j $(JOBS) --target mirelock3

run: game
	$(BUILD)/desktop/mirelock3 $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The same build and tests with clang, in its own folder (CI runs both compilers).
test-clang: deps
	cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)
	cmake --build build-clang -j $(JOBS)
	cd build-clang && ctest --output-on-failure --no-tests=error -j $(JOBS)

# Sanitizer configuration: same tests under ASan+UBSan, dummy video and audio drivers.
asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMIRELOCK_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --output-on-failure --no-tests=error -j $(JOBS)

# The settings store's kill drill at full length: 300 kills (make test runs a few dozen).
drill: build
	cd $(BUILD) && MIRELOCK_DRILL_KILLS=300 ./tests/engine_store_kill_drill_test

# The soak: 100,000 frames of the endless run with a scripted player, in the sanitizer
# tree; fails on any ASan/LSan report, or when the live heap or the floor of resident
# memory ends 2 MB or more above where it was after the warm-up. A small quarantine keeps
# freed memory from looking like growth.
SOAK_FRAMES ?= 100000
soak: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMIRELOCK_SANITIZE=ON
	cmake --build build-asan -j $(JOBS) --target soak
	SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=quarantine_size_mb=4:detect_leaks=1 \
	  build-asan/bench/soak $(SOAK_FRAMES)

# The four fuzzers (level files, sprite sheets, input scripts, store files), built with
# clang's libFuzzer in their own tree and run side by side for FUZZ_SECONDS each.
# Longer runs by hand: make fuzz FUZZ_SECONDS=600 (or scripts/run-fuzzers build-fuzz 600 NAME).
FUZZ_SECONDS ?= 30
fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DMIRELOCK_FUZZ=ON -DMIRELOCK_TESTS=OFF -DMIRELOCK_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

# The Debian packages, mirelock3 and mirelock3-data, built with debhelper from a copy of
# the tree in build-deb/ (the .deb files land there); deb-check runs lintian on them and
# plays the game installed from them into a staging root (scripts/check-deb).
DEB_DIR ?= build-deb
deb: deps-deb
	scripts/make-deb $(DEB_DIR) $(JOBS)

deb-check: deb
	scripts/check-deb $(DEB_DIR)

# ---- the browser build (Debian's emscripten; README "The game in a browser")
# Its libraries are built once from Debian's source packages into a cache folder outside
# the tree (a fresh clone reuses them); the page and the node build go to build-web/.
WEB_BUILD ?= build-web
WEB_LIBS  ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/mirelock3/web-libs
WEB_PORT  ?= 0
WEB_ENV   := NODE_PATH=/usr/share/nodejs

deps-web:
	@scripts/install-deps run web

web-libs: deps-web
	@$(WEB_ENV) JOBS=$(JOBS) scripts/build-web-libs $(WEB_LIBS)

$(WEB_BUILD)/CMakeCache.txt: | web-libs
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DMIRELOCK_TESTS=OFF \
	  -DMIRELOCK_BENCH=OFF -DCMAKE_PREFIX_PATH=$(WEB_LIBS) -DCMAKE_FIND_ROOT_PATH=$(WEB_LIBS)

# The page: build-web/mirelock3.html, .js, .wasm, .data.
web: web-libs $(WEB_BUILD)/CMakeCache.txt
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target mirelock3

# The same game for node, with the host's files: build-web/node/mirelock3.js, run as
#   node --no-experimental-fetch build-web/node/mirelock3.js --headless --frames 600 ...
web-node: web-libs $(WEB_BUILD)/CMakeCache.txt
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target mirelock3-node

# Serves build-web/ on 127.0.0.1 (WEB_PORT=8080 for a fixed port) and prints the URL.
web-run: web
	node scripts/web-serve.mjs $(WEB_BUILD) $(WEB_PORT)

# The stored routes replayed by the node build against the desktop build, then the page
# in headless Chromium (tests/web).
web-test: web web-node game
	python3 tests/web/replays.py --desktop $(BUILD)/desktop/mirelock3 --node $(WEB_BUILD)/node/mirelock3.js
	tests/web/run-browser-tests $(WEB_BUILD) $(BUILD)/desktop/mirelock3

clean:
	rm -rf $(BUILD) build-asan build-clang build-fuzz $(DEB_DIR) $(WEB_BUILD)
