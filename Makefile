# User commands of the suite. Each installs what is missing, configures and builds.
BUILD ?= build
JOBS ?= $(shell nproc)
FILES ?=
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench clean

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

bench: build
	bash bench/run-all $(BUILD)

clean:
	rm -rf $(BUILD)
