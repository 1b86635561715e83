# User commands of the suite. Each installs what is missing, configures and builds.
BUILD ?= build
JOBS ?= $(shell nproc)
FILES ?=
CMAKE_FLAGS ?=
# make install PREFIX=/opt/quillon (DESTDIR=/tmp/stage for packagers).
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps configure build build-quiet run test bench install uninstall clean

all: build

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The build with its output in $(BUILD)/build.log, shown only when it fails.
build-quiet: deps
	@echo "Configuring and building (log in $(BUILD)/build.log)"
	@mkdir -p $(BUILD)
	@{ cmake -S . -B $(BUILD) $(CMAKE_FLAGS) && cmake --build $(BUILD) -j $(JOBS); } >$(BUILD)/build.log 2>&1 || \
	  { cat $(BUILD)/build.log; echo "The build failed; the log is $(BUILD)/build.log"; exit 1; }

# Starts the editor on FILES (make run FILES="a.php b.css"). Closing it with a
# signal (Ctrl+C in the terminal) is an ordinary end, not a failed command.
run: build
	@if [ -x $(BUILD)/quillon/quillon ]; then \
	  $(BUILD)/quillon/quillon $(FILES); status=$$?; \
	  if [ $$status -gt 128 ]; then echo "quillon ended by signal $$((status - 128))"; status=0; fi; \
	  exit $$status; \
	else echo "quillon is not built yet"; fi

# Runs every test under a virtual X server; the runner's summary comes last.
test: build-quiet
	xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
	  ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 900

bench: build
	bash bench/run-all $(BUILD)

# Installs the stripped programs and their data under PREFIX (DESTDIR staged).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# Removes what the last install wrote (listed in $(BUILD)/install_manifest.txt).
uninstall:
	DESTDIR="$(DESTDIR)" bash scripts/uninstall $(BUILD)/install_manifest.txt

clean:
	rm -rf $(BUILD)
