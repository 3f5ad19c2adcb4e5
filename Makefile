# The set-up commands of README.md: "make run", "make test" and "make check-sanitize".
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)

.PHONY: deps test-deps configure build run test check-sanitize clean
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

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer, in a folder of
# its own; any finding fails its test. Run by hand: it builds everything again and runs slower.
check-sanitize: test-deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DVUMO_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen \
	    ASAN_OPTIONS=detect_stack_use_after_return=1:strict_init_order=1 \
	    UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
