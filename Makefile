# The two entry points of the README. Both install missing Debian packages first.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test test-clang build game deps asan drill clean

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The game alone: no tests or benchmarks are built on the way.
game: deps $(BUILD)/CMakeCache.txt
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

clean:
	rm -rf $(BUILD) build-asan build-clang
