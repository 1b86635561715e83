# User commands of the suite. Each installs what is missing, configures and builds.
BUILD ?= build
JOBS ?= $(shell nproc)
FILES ?=
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test test-sanitize fuzz bench clean

all: build

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Starts the editor on FILES (make run FILES="a.php b.css").
run: build
	@if [ -x $(BUILD)/quillon/quillon ]; then $(BUILD)/quillon/quillon $(FILES); \
	else echo "quillon is not built yet"; fi

# Runs every test under a virtual X server and prints the runner's summary.
test: build
	xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
	  ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 900

# The whole suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (any report fails the test that caused it). Leak reports are off: the toolkit keeps
# its caches until the process ends.
SANITIZE_BUILD ?= build-sanitize
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# -O1 with line tables only: a third of the build time of the usual flags, and the
# reports still name files and lines.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DSUITE_SANITIZE=ON -DSUITE_FUZZ=OFF -DCMAKE_BUILD_TYPE=Debug \
	  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(SANITIZER_ENV) xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) --timeout 900

# Runs every fuzz target for FUZZ_SECONDS each (FUZZ_TARGETS="scan paths" for some);
# corpora grow in $(BUILD)/fuzz/corpus, findings land in $(BUILD)/fuzz/findings.
FUZZ_SECONDS ?= 300
FUZZ_TARGETS ?=
fuzz: build
	bash tests/fuzz/run $(BUILD)/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

bench: build
	bash bench/run-all $(BUILD)

clean:
	rm -rf $(BUILD)
