# The two everyday commands: `make run` and `make test`.
# `make run` needs only cmake, make and a C++17 compiler; `make test` needs
# GoogleTest as well (and says so when it is missing).
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=
TESTS_MISSING := $(BUILD)/tests-need-googletest.txt

.PHONY: all build run test sanitize bench fuzz clean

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

# The whole test suite again, built with AddressSanitizer and UBSan in
# build-sanitize/ (taplog as the terminal tests start it, and the tools), by
# clang where it is installed: its runtime writes UBSan's reports to the
# report folder as well, where GCC's writes them only on standard error. Each
# report ends its process and is written to build-sanitize/sanitizer-reports/
# (open to all, as some tests give up root in a child); any report of a
# fault there fails the target, so one from a child process counts even where
# its test cannot see it (a runtime's warning alone, such as a missing
# symbolizer, is shown and fails nothing).
SANITIZE_BUILD := build-sanitize
SANITIZE_CXX ?= $(shell command -v clang++ 2>/dev/null || echo c++)
SANITIZE_REPORTS := $(CURDIR)/$(SANITIZE_BUILD)/sanitizer-reports
SANITIZE_ENV := \
  ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1:log_path=$(SANITIZE_REPORTS)/asan \
  UBSAN_OPTIONS=abort_on_error=1:halt_on_error=1:print_stacktrace=1:log_path=$(SANITIZE_REPORTS)/ubsan \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0

sanitize:
	CXX=$(SANITIZE_CXX) cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTAPLOG_SANITIZE=ON -DTAPLOG_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	rm -rf $(SANITIZE_REPORTS) && mkdir -p -m 1777 $(SANITIZE_REPORTS)
	$(SANITIZE_ENV) $(MAKE) --no-print-directory test BUILD=$(SANITIZE_BUILD); \
	status=$$?; \
	for report in $(SANITIZE_REPORTS)/*; do \
	  [ -f "$$report" ] || continue; echo "== $$report"; cat "$$report"; \
	  if grep -q -e 'ERROR:' -e 'runtime error' "$$report"; then status=1; fi; \
	done; \
	exit $$status

# Every benchmark runs, each to its end; one that fails is named and fails
# the target.
bench: build
	@status=0; for b in $(BUILD)/bench/*_bench; do \
	  [ -x "$$b" ] || continue; "$$b" || { echo "== $$b failed"; status=1; }; \
	done; exit $$status

clean:
	rm -rf $(BUILD)
