# Quick Hands — the two commands: `make play` and `make test`.
JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-sanitize

.PHONY: setup build play test test-sanitize bench playtest art clean

setup:
	./scripts/setup

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/quickhands

# Render tests need a display: run under a private Xvfb unless one is given.
test: build
	./scripts/with-xvfb ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# ASan + UBSan over every test that needs no display (render tests report skipped).
test-sanitize: setup
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQH_SANITIZE=ON -DQH_BUILD_BENCHMARKS=OFF
	cmake --build $(SAN_BUILD) -j $(JOBS)
	env -u DISPLAY ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

bench: build
	./scripts/run-benchmarks $(BUILD)

playtest: build
	./scripts/playtest $(BUILD)

# Sheets of the generated hands, knives, desks, flags and effects, and the sounds as WAV.
ART_DIR ?= $(BUILD)/art
art: build
	cmake --build $(BUILD) --target quickhands-art -j $(JOBS)
	./$(BUILD)/quickhands-art $(ART_DIR)

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
