# Thin wrapper around CMake: `make play`, `make test`, `make sanitize`, `make bench`.
BUILD ?= build
SANBUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKEFLAGS ?=
ZUK_WERROR ?= OFF

.PHONY: all deps configure build play test sanitize bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DZUK_WERROR=$(ZUK_WERROR) $(CMAKEFLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/bin/zuk

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sanitize: deps
	@cmake -S . -B $(SANBUILD) -DZUK_SANITIZE=ON -DZUK_WERROR=$(ZUK_WERROR) -DCMAKE_BUILD_TYPE=Debug $(CMAKEFLAGS) >/dev/null
	@cmake --build $(SANBUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(SANBUILD) --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/bin/zukbench

clean:
	rm -rf $(BUILD) $(SANBUILD)
