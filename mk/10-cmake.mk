# The C++ tree (shell, native app, Collections service, build tools) is one
# CMake project. build/ holds the shipped programs and the tests; build-asan/
# the sanitizer build of the desk's and the shell's tests; build-fuzz/ the
# clang fuzz targets.

CMAKE_FLAGS ?=

.PHONY: cmake-build
cmake-build:
	@cmake -S . -B build -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)

BUILD_STEPS += cmake-build

# The sanitizer build is of the desk and the shell: the window journey there
# pays at build/'s service, which the service's own tests cover.
build-asan/build.ninja:
	@cmake -S . -B build-asan -G Ninja -DZUVO_SANITIZE=ON -DZUVO_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
	  -DZUVO_SERVICE=OFF -DZUVO_SERVICE_BINARY=$(ROOT)/build/bin/zuvo-collections >/dev/null

build-fuzz/build.ninja:
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZUVO_FUZZ=ON -DZUVO_BENCH=OFF -DZUVO_SERVICE=OFF >/dev/null

# The sanitizer and fuzz trees as far as `make test` runs them; it compiles
# them at idle priority while its other steps run (tools/run-tests.sh).
.PHONY: test-trees
test-trees: shell-dist build-asan/build.ninja build-fuzz/build.ninja
	@cmake --build build-asan -j $(JOBS) --target $(ASAN_TEST_TARGETS)
	@cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TEST_TARGETS)
