# User commands of the suite. Each installs what is missing, configures and builds.
BUILD ?= build
JOBS ?= $(shell nproc)
FILES ?=
CMAKE_FLAGS ?=
# make install PREFIX=/opt/quillon (DESTDIR=/tmp/stage for packagers).
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps configure build build-quiet run test test-sanitize fuzz bench install uninstall clean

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
# signal (Ctrl+C in the terminal) is an ordinary end, not a failed command. Ctrl+C
# reaches the recipe's shell too: its trap keeps the shell alive to say so (a trap,
# unlike an ignored signal, is not passed on to the editor).
run: build
	@if [ -x $(BUILD)/quillon/quillon ]; then \
	  trap : INT QUIT; \
	  $(BUILD)/quillon/quillon $(FILES); status=$$?; \
	  if [ $$status -gt 128 ]; then echo "quillon ended by signal $$((status - 128))"; status=0; fi; \
	  exit $$status; \
	else echo "quillon is not built yet"; fi

# Runs every test under a virtual X server; the runner's summary comes last.
test: build-quiet
	xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
	  ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 900

# The whole suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (any report fails the test that caused it). Leak reports are off: the toolkit keeps
# its caches until the process ends. The install checks are left out: instrumented
# programs carry their source paths by design, which a packaged tree must not.
SANITIZE_BUILD ?= build-sanitize
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# -O1 with line tables only: a third of the build time of the usual flags, and the
# reports still name files and lines.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DSUITE_SANITIZE=ON -DSUITE_FUZZ=OFF -DCMAKE_BUILD_TYPE=Debug \
	  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(SANITIZER_ENV) xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) --timeout 900 -LE install

# Runs every fuzz target for FUZZ_SECONDS each (FUZZ_TARGETS="scan paths" for some);
# corpora grow in $(BUILD)/fuzz/corpus, findings land in $(BUILD)/fuzz/findings.
FUZZ_SECONDS ?= 300
FUZZ_TARGETS ?=
fuzz: build
	bash tests/fuzz/run $(BUILD)/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

bench: build
	bash bench/run-all $(BUILD)

# Installs the stripped programs and their data under PREFIX (DESTDIR staged).
install: build
	DESTDIR="$(DESTDIR)" bash scripts/install-suite $(BUILD) "$(PREFIX)"

# Removes what the last install wrote (listed in $(BUILD)/install_manifest.txt) and
# the folders it made (in $(BUILD)/install_folders.txt).
uninstall:
	DESTDIR="$(DESTDIR)" bash scripts/uninstall $(BUILD)/install_manifest.txt

clean:
	rm -rf $(BUILD)
