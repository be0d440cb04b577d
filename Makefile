# The two set-up commands: `make run` (install, build, start the app) and `make test`
# (install, build from scratch, run every test, plain and under the sanitizers).
BUILD      ?= build
TEST_BUILD ?= build/test
ASAN_BUILD ?= build/asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

PREFIX     ?= /usr/local

.PHONY: deps build run install package test test-plain test-asan test-fuzz bench format clean

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD)/app $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALE_TESTS=OFF
	cmake --build $(BUILD)/app --target orvale-play -j $(JOBS)

run: build
	bash scripts/run $(BUILD)/app/orvale-play $(ARGS)

# The binary, its libraries, assets, desktop entry and icon under $(PREFIX) (staged under $(DESTDIR)).
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)/app --prefix $(PREFIX)

# The Debian package, from the same install rules.
package: build
	cd $(BUILD)/app && cpack -G DEB

# The sanitizer run and a short fuzzing of the CSV reader come first, so the output ends with the
# plain run's CTest summary.
test: deps test-asan test-fuzz test-plain

test-fuzz:
	bash fuzz/run.sh 5 $(ASAN_BUILD)

test-plain:
	cmake -S . -B $(TEST_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALE_WERROR=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

# clang, so the sanitizers also catch float-to-integer conversions that overflow; g++ builds the rest.
test-asan:
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DORVALE_WERROR=ON -DORVALE_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: deps
	bash scripts/bench

format:
	find engine app localization tweens audio tangram drawing utilities src tests bench tools \
	  \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | xargs -r clang-format -i

clean:
	rm -rf $(BUILD)
