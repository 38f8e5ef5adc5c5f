# The two set-up commands: `make run` and `make test`. Each installs what is
# missing, configures and builds what it needs.

JOBS      ?= $(shell nproc)
BUILD     ?= build
RELEASE   ?= build-release
ASAN      ?= build-asan
FUZZ      ?= build-fuzz
# `make fuzz FUZZ_TARGETS=psd FUZZ_SECONDS=3600` runs one target longer.
FUZZ_SECONDS ?= 30
FUZZ_TARGETS ?=
GENERATOR := -G Ninja
# Tests and benchmarks need a display; without one they run under Xvfb. It
# must not reset when its last client leaves: a test program connecting at
# that moment would lose its connection.
XVFB      := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1920x1200x24 -noreset")

.PHONY: all deps build run test bench fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(RELEASE)/build.ninja: | deps
	cmake -S . -B $(RELEASE) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release

$(ASAN)/build.ninja: | deps
	cmake -S . -B $(ASAN) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=ON

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS) --target zanvora
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "Zanvora needs a desktop session: no DISPLAY or WAYLAND_DISPLAY is set."; exit 1; \
	fi
	$(RELEASE)/src/zanvora

# Many GUI test processes share one X server; each test program waits for
# the display itself, so a test that fails once is a failure.
test: deps $(BUILD)/build.ninja $(ASAN)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	cmake --build $(ASAN) -j $(JOBS)
	$(XVFB) sh -c 'ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --no-tests=error && \
	  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN) -j $(JOBS) --output-on-failure -L "fuzz|asan"'

# The readers' fuzz targets, in a tree of their own built with clang.
$(FUZZ)/build.ninja: | deps
	cmake -S . -B $(FUZZ) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DZV_SANITIZE=ON -DZV_FUZZ=ON

fuzz: deps $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS) --target fuzz_targets
	JOBS=$(JOBS) bash scripts/run-fuzz.sh $(FUZZ) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

bench: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS) --target run_benchmarks

clean:
	rm -rf $(BUILD) $(RELEASE) $(ASAN) $(FUZZ)
