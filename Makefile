# The two everyday commands: `make run` and `make test`.
# `make run` needs only cmake, make and a C++17 compiler; `make test` needs
# GoogleTest as well (and says so when it is missing).
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=
TESTS_MISSING := $(BUILD)/tests-need-googletest.txt

.PHONY: all build run test bench fuzz clean

all: build

# A configure that fails leaves no cache behind, so the next make configures
# again instead of building in a half-made folder.
$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) || { rm -f $@; exit 1; }

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Builds the program and its files, then starts taplog in run/ with the
# documents and the demonstration catalogue. The documents follow the build;
# the demonstration catalogue is copied only when missing (keeping the files'
# times, which its record of a clean close names), so a changed one survives.
run: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target taplog run_files
	mkdir -p run
	cp -np $(BUILD)/run-files/SAMPLE* run/ 2>/dev/null || true
	cp -p $(BUILD)/run-files/TAPLOG.* run/
	cd run && ../$(BUILD)/taplog

# A build made without GoogleTest looks for it again, so installing it is
# enough; while it is still missing, the hint is shown and the target fails.
# The run ends with one line per group of skipped tests saying what was
# missing (ctest itself names them only with -V).
test: $(BUILD)/CMakeCache.txt
	@if [ -f $(TESTS_MISSING) ]; then cmake $(BUILD) >/dev/null 2>&1 || true; fi
	cmake --build $(BUILD) -j $(JOBS)
	@if [ -f $(TESTS_MISSING) ]; then cat $(TESTS_MISSING); exit 1; fi
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS); status=$$?; \
	  sh tools/skipped-tests.sh $(BUILD)/Testing/Temporary/LastTest.log; exit $$status

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD)
