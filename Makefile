# Corvelle: `make run` sets up, builds and starts the shell; `make test` runs every test.

# The Debian packages Corvelle needs, in three lists: what building the
# programs (and packaging them) needs, what the built programs read at run
# time besides their libraries (the window's fonts), and what the tests, the
# benchmarks and the fuzz targets need on top. `make run` installs the first
# two, `make test` all three; `make install`, `make uninstall` and `make deb`
# install nothing: they name what is missing of the first and stop.
BUILD_PACKAGES := cmake ninja-build g++ pkg-config dpkg-dev \
            libvterm-dev libinih-dev libsdl2-dev libwayland-dev libx11-dev zlib1g-dev \
            libarchive-dev libclamav-dev libglib2.0-dev libxxhash-dev libcups2-dev libncurses-dev libical-dev
RUN_PACKAGES := console-data console-setup-linux dosbox
TEST_PACKAGES := libgtest-dev libgmock-dev libbenchmark-dev tmux clang-16 libclang-rt-16-dev \
            xvfb xdotool imagemagick weston cups-daemon cups-client cups-core-drivers \
            groff-base man-db lintian python3-icalendar xclip x11-utils zip unzip tree
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# make install PREFIX=/usr DESTDIR=/tmp/root: programs in PREFIX/bin, the
# companions and DOS utilities in PREFIX/lib/corvelle, manual pages, docs.
PREFIX ?= /usr/local
DESTDIR ?=

FUZZ_SECONDS ?= 600

.PHONY: all deps test-deps build-deps build run test test-unit test-asan bench fuzz install uninstall deb format clean

all: build

# $(call missing,LIST): the shell's $$missing, the packages of LIST that
# dpkg does not have installed.
missing = missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done

# $(call apt_install,LIST): installs what is missing of LIST (sudo when not root).
apt_install = @$(call missing,$(1)); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update && $$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	fi

deps:
	$(call apt_install,$(BUILD_PACKAGES) $(RUN_PACKAGES))

test-deps:
	$(call apt_install,$(BUILD_PACKAGES) $(RUN_PACKAGES) $(TEST_PACKAGES))

# Installs nothing: says what building needs and is missing, and stops.
build-deps:
	@$(call missing,$(BUILD_PACKAGES)); \
	if [ -n "$$missing" ]; then \
	  echo "Missing Debian packages to build Corvelle:$$missing" >&2; \
	  echo "Install them (sudo apt-get install$$missing, or make deps) and try again." >&2; \
	  exit 1; \
	fi

# Configures with the tests where GoogleTest and Google Benchmark are
# installed (CONFIGURE=-DCRV_TESTS=ON insists on them).
build: build-deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CONFIGURE)
	cmake --build build -j $(JOBS)

run: deps
	@$(MAKE) --no-print-directory build
	./build/bin/crv10

test-unit: test-deps
	@$(MAKE) --no-print-directory build CONFIGURE=-DCRV_TESTS=ON
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: test-deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCRV_SANITIZE=ON -DCRV_BENCH=OFF -DCRV_TESTS=ON
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

test: test-unit test-asan

# Stripped: the debug symbols stay in the build tree.
install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)" --strip

# Removes what `make install` with the same PREFIX and DESTDIR put there: the
# list is what this build installs there, staged in a temporary directory
# (build/install_manifest.txt names whatever was installed last, `make deb`
# and the package test included, so it is not trusted). Corvelle's own
# directories go once empty; PREFIX's shared ones (bin, man1 ...) stay.
uninstall: build
	@stage=$$(mktemp -d) && trap 'rm -rf "$$stage"' EXIT && \
	DESTDIR="$$stage" cmake --install build --prefix "$(PREFIX)" >/dev/null && \
	cd "$$stage" && \
	find . ! -type d | sed 's|^\.||' | sort | while IFS= read -r f; do \
	  if [ -e "$(DESTDIR)$$f" ] || [ -L "$(DESTDIR)$$f" ]; then \
	    echo "-- Removing: $(DESTDIR)$$f"; rm -f "$(DESTDIR)$$f" || exit 1; \
	  fi; \
	done && \
	find . -depth -type d -name corvelle | sed 's|^\.||' | while IFS= read -r d; do \
	  if [ -d "$(DESTDIR)$$d" ] && rmdir "$(DESTDIR)$$d" 2>/dev/null; then \
	    echo "-- Removing: $(DESTDIR)$$d/"; fi; \
	done

# The Debian packages of the same install rules, in build/: corvelle_*.deb
# and the window's, SCAN's and Printers' packages beside it, their files
# dated with the last commit's time, so that one commit makes the same
# packages wherever and whenever it is built.
COMMIT_TIME := $(shell git log -1 --format=%ct 2>/dev/null)
deb: build
	rm -f build/corvelle_*.deb build/corvelle-*_*.deb
	cd build && $(if $(COMMIT_TIME),SOURCE_DATE_EPOCH=$(COMMIT_TIME)) cpack -G DEB
	@ls build/corvelle_*.deb build/corvelle-*_*.deb

bench: test-deps
	@$(MAKE) --no-print-directory build CONFIGURE=-DCRV_TESTS=ON
	@for b in build/bin/bench_*; do echo "== $$b"; $$b || exit 1; done

# Every fuzz target of fuzz/ (clang, libFuzzer), FUZZ_SECONDS each, from its
# seed corpus; what a run finds stays in build-fuzz/corpus/<name>.
fuzz: test-deps
	CXX=clang++-16 CC=clang-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRV_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)
	@for f in build-fuzz/bin/*_fuzz; do \
	  name=$$(basename $$f _fuzz); mkdir -p build-fuzz/corpus/$$name; \
	  echo "== $$f"; \
	  ASAN_OPTIONS=detect_leaks=1 $$f -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	    build-fuzz/corpus/$$name fuzz/corpus/$$name || exit 1; \
	done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan build-fuzz
