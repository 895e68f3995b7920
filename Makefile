# Thin wrapper around CMake: `make play`, `make test`, `make sanitize`, `make bench`.
# Each installs what is missing first (scripts/install-deps), then builds.
# `make play` installs and builds only what playing needs, quietly; the rest
# installs the test packages too and builds everything.
#   make play ARGS="--square"      options for the game
#   make test ZUK_WERROR=ON        warnings as errors, as CI builds
BUILD ?= build
SANBUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKEFLAGS ?=
ZUK_WERROR ?= OFF
ARGS ?=

# Tests never open a window or a sound device on the desktop they run on
# (the Xvfb test brings its own display).
TESTENV = SDL_VIDEODRIVER=$${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=$${SDL_AUDIODRIVER:-dummy}

FUZZBUILD ?= build-fuzz
FUZZSECONDS ?= 30
FUZZJOBS ?= 1
FUZZRUNS ?=

# The play build filters the progress lines out of a pipe, and must still
# fail when the build does.
SHELL = /bin/bash

.PHONY: format format-check all deps deps-play deps-package configure configure-play build build-play play package install uninstall test sanitize bench fuzz levelreport clean
.PHONY: deps-web web web-check web-bench serve

all: build

# The repository's .clang-format over every C++ file git knows: `make
# format` rewrites them, `make format-check` (run by CI) lists the ones
# that differ and fails.
FORMATFILES = git ls-files -z -- '*.cpp' '*.h'
CLANGFORMAT ?= clang-format

format:
	@command -v $(CLANGFORMAT) >/dev/null || scripts/install-deps test
	@$(FORMATFILES) | xargs -0 $(CLANGFORMAT) -i

format-check:
	@command -v $(CLANGFORMAT) >/dev/null || scripts/install-deps test
	@$(FORMATFILES) | xargs -0 $(CLANGFORMAT) --dry-run -Werror

deps:
	@scripts/install-deps test

deps-play:
	@scripts/install-deps play

deps-package:
	@scripts/install-deps package

configure: deps
	@cmake -S . -B $(BUILD) -DZUK_WERROR=$(ZUK_WERROR) -DCMAKE_RULE_MESSAGES=ON $(CMAKEFLAGS) >/dev/null

configure-play: deps-play
	@cmake -S . -B $(BUILD) -DZUK_WERROR=$(ZUK_WERROR) -DCMAKE_RULE_MESSAGES=OFF $(CMAKEFLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

# Only the game, zuktool and the data; what the compiler says still shows.
build-play: configure-play
	@echo "Building zuk, zuktool and the game's data..."
	@set -o pipefail; cmake --build $(BUILD) -j $(JOBS) --target zuk zuktool zukdata -- --no-print-directory 2>&1 \
		| { grep -v '^\[ *[0-9]*%\] Built target' || true; }

play: build-play
	@./$(BUILD)/bin/zuk $(ARGS)

# A Debian package of the game in $(BUILD)/package (zuk_VERSION_ARCH.deb),
# built as Debian builds its packages: in a tree of its own without the
# tests, with dpkg-buildflags' compiler and linker flags, all its hardening
# on (NDEBUG as in the build the tests run). MAINTAINER="NAME <ADDRESS>"
# sets the package's Maintainer field.
DEBBUILD = $(BUILD)/deb
MAINTAINER ?=
DEBFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: deps-package
	@cmake -S . -B $(DEBBUILD) -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DZUK_WERROR=$(ZUK_WERROR) \
		-DCMAKE_C_FLAGS="$$($(DEBFLAGS) CFLAGS) $$($(DEBFLAGS) CPPFLAGS) -DNDEBUG" \
		-DCMAKE_CXX_FLAGS="$$($(DEBFLAGS) CXXFLAGS) $$($(DEBFLAGS) CPPFLAGS) -DNDEBUG" \
		-DCMAKE_EXE_LINKER_FLAGS="$$($(DEBFLAGS) LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$$($(DEBFLAGS) LDFLAGS)" \
		$(if $(MAINTAINER),-DZUK_PACKAGE_MAINTAINER="$(MAINTAINER)") $(CMAKEFLAGS) >/dev/null
	@cmake --build $(DEBBUILD) -j $(JOBS) -- --no-print-directory
	@cd $(DEBBUILD) && cpack -B $(abspath $(BUILD))/package

# The game installed from this tree under PREFIX (default /usr/local;
# DESTDIR stages it): builds what the install needs and the play build
# lacks (the icons, the manual pages), then installs. `make uninstall`
# removes what the last install from this build put there.
PREFIX ?= /usr/local
DESTDIR ?=
install: deps-package
	@cmake -S . -B $(BUILD) -DZUK_WERROR=$(ZUK_WERROR) -DCMAKE_RULE_MESSAGES=OFF \
		-DCMAKE_INSTALL_PREFIX="$(PREFIX)" $(CMAKEFLAGS) >/dev/null
	@echo "Building what the install needs..."
	@set -o pipefail; cmake --build $(BUILD) -j $(JOBS) --target zuk-installables -- --no-print-directory 2>&1 \
		| { grep -v '^\[ *[0-9]*%\] Built target' || true; }
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD)
	@echo "$(DESTDIR)$(PREFIX)" >$(BUILD)/install_prefix.txt

# The folders the install made go too once empty; those every prefix has
# (bin, share/applications, share/man/man6, ...) stay.
uninstall:
	@scripts/uninstall "$(BUILD)"

test: build
	$(TESTENV) ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

sanitize: deps
	@cmake -S . -B $(SANBUILD) -DZUK_SANITIZE=ON -DZUK_WERROR=$(ZUK_WERROR) -DCMAKE_BUILD_TYPE=Debug $(CMAKEFLAGS) >/dev/null
	@cmake --build $(SANBUILD) -j $(JOBS)
	$(TESTENV) ASAN_OPTIONS=$${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=$${UBSAN_OPTIONS:-print_stacktrace=1} \
		ctest --test-dir $(SANBUILD) --output-on-failure -j $(JOBS)

# The benchmarks, then (when Xvfb is there) a paced flight in a real window.
bench: build
	@scripts/install-deps bench
	@uptime
	@if [ -x $(BUILD)/bin/zukbench ]; then ./$(BUILD)/bin/zukbench; \
	else echo "bench: no benchmarks are built (Google Benchmark missing, or bench/ is empty)"; fi
	@bench/windowed-cpu.sh $(BUILD)/bin || [ $$? -eq 77 ]
	@echo "How evenly the window presents in each pacing, and the filters' row heights (Xvfb):"
	@tests/platform/xvfb-present.sh $(BUILD)/bin/presentprobe || \
		echo "bench: the presentation figures could not be measured (above)"

# The level flown by the automatic players (idle, novice, good) over 20
# seeds: a report and a loss map for each player in $(BUILD)/levelreport.
levelreport: build
	./$(BUILD)/bin/levelreport --data $(BUILD)/bin --out $(BUILD)/levelreport

# libFuzzer targets (clang, from the test set of install-deps), each run
# FUZZSECONDS over its seeds in fuzz/corpus, FUZZJOBS side by side; with
# FUZZRUNS, until that many executions (FUZZSECONDS 0: no time bound).
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZBUILD) -DZUK_FUZZ=ON -DBUILD_TESTING=OFF $(CMAKEFLAGS) >/dev/null
	@cmake --build $(FUZZBUILD) -j $(JOBS) --target fuzzers
	fuzz/run.sh $(FUZZBUILD)/bin $(FUZZSECONDS) $(FUZZJOBS) $(FUZZRUNS)

# ------------------------------------------------------------------ the browser
# The game for a browser tab in $(BUILD)/web (web/build.sh): Debian's
# emscripten, with SDL, zlib, libpng, inih, libsamplerate and the OPL
# emulator built from Debian's source packages fetched into
# $(BUILD)/web-deps (once; kept across builds); the data from the native
# build. `make serve` serves it on localhost (PORT), `make web-check` runs
# the browser checks (node and headless Chromium against the native game),
# `make web-bench` measures it.
PORT ?= 8026
deps-web:
	@scripts/install-deps web

web: deps-web build-play
	@JOBS=$(JOBS) ZUK_WERROR=$(ZUK_WERROR) web/build.sh $(BUILD)

web-check: web
	@/usr/bin/python3 web/check.py $(BUILD)

web-bench: web
	@/usr/bin/python3 web/check.py $(BUILD) --bench

serve: web
	@/usr/bin/python3 web/serve.py $(BUILD)/web $(PORT)

clean:
	rm -rf $(BUILD) $(SANBUILD) $(FUZZBUILD)
