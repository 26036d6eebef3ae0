# Front door: `make run` and `make test` do everything on a fresh Debian 12 machine.
JOBS ?= $(shell nproc)
BUILD ?= build/release
TEST_BUILD ?= build/sanitize
RELEASE_TEST_BUILD ?= build/release-tests
BENCH_BUILD ?= build/bench
FUZZ_BUILD ?= build/fuzz
PREFIX ?= /usr/local

.PHONY: deps build run install test bench fuzz clean

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-examples.sh $(BUILD)/vantorel

# PREFIX is where the program will live; DESTDIR, as usual, stages the whole tree elsewhere.
install: build
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# The sanitizers find memory and undefined-behaviour faults; the optimised build
# then meets the warnings and code paths that only -O3 brings, as users get it.
test: deps
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_SANITIZE=ON -DVANTOREL_TESTS=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	@cmake -S . -B $(RELEASE_TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_SANITIZE=OFF -DVANTOREL_TESTS=ON >/dev/null
	@cmake --build $(RELEASE_TEST_BUILD) -j $(JOBS)
	@cd $(RELEASE_TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)

fuzz: deps
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_TESTS=OFF -DVANTOREL_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

clean:
	rm -rf build
