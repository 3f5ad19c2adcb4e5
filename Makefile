# The set-up commands of README.md: "make run" and "make test".
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps test-deps configure build run test clean
# Two package installs must never run at once.
.NOTPARALLEL:

deps:
	./scripts/deps.sh

test-deps:
	./scripts/deps.sh --test

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Builds only the program and starts it from the build folder, on a fresh empty store the
# first time.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target VumoOffice
	@[ -d $(BUILD)/bin/Data ] || $(BUILD)/bin/VumoOffice --create-data $(BUILD)/bin/Data
	$(BUILD)/bin/VumoOffice

test: test-deps build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
