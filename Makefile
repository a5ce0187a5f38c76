# The two set-up commands are `make run` and `make test`; each installs what is
# missing, configures, builds and runs.
JOBS          ?= $(shell nproc)
FUZZ_SECONDS  ?= 30
ARGS          ?=
# `make run LEVEL=Demo.loa` starts that level directly (the built-in command
# line's override, with the catalogs); plain `make run` starts at the front end.
LEVEL         ?=

TEST_DIR  := build/test
RUN_DIR   := build/release
BENCH_DIR := build/bench
FUZZ_DIR  := build/fuzz
UNITS_DIR := build/nounity

# Freed memory is not handed back to the system while a test runs: the
# program's level loads free and take hundreds of megabytes, and giving them
# back and faulting them in again was a quarter of a level start's page faults.
# Freed blocks wait in a quarantine of 32 MB rather than the checker's 256 MB
# before they are handed out again (a use after free is still caught while the
# block waits there): with the larger one every level load took fresh pages,
# and a saved-game test's run made 121,000 page faults against 71,000 and
# spent 11.4 CPU-s against 7.9.
# The checker does not fill new blocks itself (max_malloc_fill_size=0): the
# program's own allocator fills every block it hands out with its pattern, and
# the checker's fill of the same bytes before it was a tenth of a level start.
export ASAN_OPTIONS  := detect_leaks=1:abort_on_error=0:strict_string_checks=1:allocator_release_to_os_interval_ms=-1:quarantine_size_mb=32:max_malloc_fill_size=0
export UBSAN_OPTIONS := halt_on_error=1:print_stacktrace=1

.PHONY: run test bench fuzz build-test build-run check-units pictures clean

run: build-run
	$(if $(LEVEL),HALBERD_COMMAND_LINE="-d $(LEVEL)") $(RUN_DIR)/halberd $(ARGS)

# The libraries are compiled in the same batches as in the test build, so that
# what CI built is what `make run` builds (and a file that leans on its batch
# for an include, which `make check-units` finds, cannot break the one and not
# the other).
build-run:
	tools/install-deps.sh core
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALBERD_TESTS=OFF -DHALBERD_UNITY_LIBS=ON
	cmake --build $(RUN_DIR) -j $(JOBS)

# Half as many computing tests again as there are cores (a "cpu" slot each,
# counted in the test build's resource file), and beside them the tests that
# mostly wait on the network (see cmake/halberd_test_suites.cmake).
test: build-test
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $$(( 3 * $(JOBS) ))

# The test build (what CI runs), the one place its flags are set: sanitizers,
# line-table debug information (enough for the sanitizers' stack traces), the
# test programs' own sources without optimisation and without the undefined-
# behaviour checks (the code under test keeps -O1 and both sanitizers; in the
# tests' own code, mostly calls into it and assertion macros, those checks
# were a third of the build's compile time) and, there too, without the
# address checker's poisoning of each block's locals as the block ends (the
# rest of its checks stay: the assertion macros' many short-lived temporaries
# made that a third of a test unit's machine code), and the sources of the libraries
# and the test programs compiled in batches of one folder's files (see
# cmake/halberd.cmake).
# Configure a build of your own with these same flags so that the shared
# compiler cache serves it.
TEST_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
	      -DHALBERD_SANITIZE=ON -DHALBERD_UNITY_BATCH=8 -DHALBERD_UNITY_TEST_BATCH=16 \
	      -DHALBERD_TEST_SOURCE_FLAGS="-O0 -fno-sanitize=undefined -fno-sanitize-address-use-after-scope" -DHALBERD_TEST_CPUS=$(JOBS)

build-test:
	tools/install-deps.sh core
	cmake -S . -B $(TEST_DIR) $(TEST_FLAGS) -DHALBERD_UNITY_TESTS=ON -DHALBERD_UNITY_LIBS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

# The test build without batches: every source compiled as a unit of its
# own, so that a file that uses what it does not include (hidden in the
# batched build by the files before it in its batch) stops the build.  Not
# part of `make test`: it compiles every file once more.  `-k 0` lists every
# such file, not only the first.
check-units:
	tools/install-deps.sh core
	cmake -S . -B $(UNITS_DIR) $(TEST_FLAGS) -DHALBERD_UNITY_TESTS=OFF -DHALBERD_UNITY_LIBS=OFF
	cmake --build $(UNITS_DIR) -j $(JOBS) -- -k 0

bench:
	tools/install-deps.sh bench
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	      -DHALBERD_TESTS=OFF -DHALBERD_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	bench/run_benchmarks.sh $(BENCH_DIR)

fuzz:
	tools/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DHALBERD_FUZZ=ON -DHALBERD_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	fuzz/run_fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Mission1 won on the keys, one picture an objective, in docs/mission1/ (the
# release program replays the recorded winning input).
pictures: build-run
	tools/mission1_pictures.sh $(RUN_DIR)

clean:
	rm -rf build
