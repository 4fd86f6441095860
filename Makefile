# Quick Hands — the two commands: `make play` and `make test`.
JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-sanitize
WEB_BUILD ?= build-web
# Debian's Emscripten: its JavaScript tools find their modules through NODE_PATH; its
# system libraries are built once into the web build's own cache, not the frozen system one.
EM_ENV = NODE_PATH=/usr/share/nodejs EM_FROZEN_CACHE= EM_CACHE=$(CURDIR)/$(WEB_BUILD)/.build/emcache

.PHONY: setup build play test test-sanitize bench playtest art clean web test-web bench-web

setup:
	./scripts/setup

# Everything the tests need, tests and benchmarks included.
build:
	./scripts/setup play test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQH_BUILD_TESTS=ON -DQH_BUILD_BENCHMARKS=ON
	cmake --build $(BUILD) -j $(JOBS)

# Only what the game needs: a fresh machine installs and builds no test tools to play.
play:
	./scripts/setup play
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target quickhands
	./$(BUILD)/quickhands

# Render tests need a display: run under a private Xvfb unless one is given.
test: build
	./scripts/with-xvfb ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# ASan + UBSan over every test that needs no display (render tests report skipped).
# Line tables are enough for the reports and build much faster than full debug info. The
# holder sweep replays every level twice in both modes; it tunes play, not memory safety,
# so it runs in the release suite only.
test-sanitize:
	./scripts/setup play test
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
	  -DQH_SANITIZE=ON -DQH_BUILD_TESTS=ON -DQH_BUILD_BENCHMARKS=OFF
	cmake --build $(SAN_BUILD) -j $(JOBS)
	env -u DISPLAY ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS) -E '^EveryLevel/HolderOnLevel\.'

# The browser build: the page's files in $(WEB_BUILD)/, its build tree in $(WEB_BUILD)/.build
# (hidden names are never served). Host it with
#   $(BUILD)/quickhands-leaderboard --web-root $(WEB_BUILD)
web:
	./scripts/setup web
	$(EM_ENV) emcmake cmake -S . -B $(WEB_BUILD)/.build -DCMAKE_BUILD_TYPE=Release -DQH_WEB_SITE=$(CURDIR)/$(WEB_BUILD)
	$(EM_ENV) cmake --build $(WEB_BUILD)/.build -j $(JOBS)

# The page played by touch in headless Chromium, served by the real service.
test-web: build web tests/web/node_modules
	QH_BUILD=$(CURDIR)/$(BUILD) QH_WEB_ROOT=$(CURDIR)/$(WEB_BUILD) ./scripts/with-xvfb node --test tests/web/

tests/web/node_modules: tests/web/package.json tests/web/package-lock.json
	cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund
	touch $@

bench-web: build web tests/web/node_modules
	./scripts/setup bench
	QH_BUILD=$(CURDIR)/$(BUILD) QH_WEB_ROOT=$(CURDIR)/$(WEB_BUILD) ./scripts/with-xvfb node bench/web_bench.mjs

bench: build
	./scripts/setup bench
	./scripts/run-benchmarks $(BUILD)

playtest: build
	./scripts/playtest $(BUILD)

# Sheets of the generated hands, knives, desks, flags and effects, and the sounds as WAV.
ART_DIR ?= $(BUILD)/art
art: build
	cmake --build $(BUILD) --target quickhands-art -j $(JOBS)
	./$(BUILD)/quickhands-art $(ART_DIR)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(WEB_BUILD)
