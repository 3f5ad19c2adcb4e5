# The two set-up commands of README.md: "make run" and "make test".
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test clean

deps:
	./scripts/deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Starts VumoOffice from the build folder, on a fresh empty store the first time.
run: build
	@[ -d $(BUILD)/bin/Data ] || $(BUILD)/bin/VumoOffice --create-data $(BUILD)/bin/Data
	$(BUILD)/bin/VumoOffice

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
