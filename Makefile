# The two set-up commands: `make run` and `make test`; `make help` lists the
# rest.
BUILD   ?= build
PREFIX  ?= /usr/local
WERROR  ?= OFF
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
# The Release build that `make install` and `make deb` take the programs from.
RELEASE_BUILD ?= $(BUILD)-release
# The programs a user runs; `make run` builds these and no test.
PROGRAMS := oddsum sinbench termprobe

# cmake --build runs make again; its directory messages are noise here. The
# silent flag also keeps make from adding a line of its own after a program's
# run-time error report (see run).
MAKEFLAGS += --no-print-directory -s

.DEFAULT_GOAL := help
.PHONY: help all deps deps-run configure build run test test-sanitize test-tsan fuzz bench \
        release install uninstall deb clean

help:
	@echo "make run            install what the programs need, build them, start ODDSUM"
	@echo "make test           install what the tests need, build everything, run every test"
	@echo "make test-sanitize  the tests again under AddressSanitizer and UBSan"
	@echo "make test-tsan      the graphics and hardening tests under ThreadSanitizer"
	@echo "make fuzz           each libFuzzer target for FUZZ_SECONDS (60) seconds"
	@echo "make bench          the benchmarks; writes docs/PERFORMANCE.md"
	@echo "make install        a stripped Release build into PREFIX ($(PREFIX))"
	@echo "make uninstall      removes what make install put into PREFIX"
	@echo "make deb            a Debian package in $(RELEASE_BUILD)/package"
	@echo "make clean          removes the build folders"
	@echo "Packages: scripts/install-deps.sh run (make run) or test (every other target)."

all: build

# The packages: a small set for the programs, the whole set for the tests,
# the sanitizer, fuzz and benchmark builds and the package.
deps-run:
	@scripts/install-deps.sh run

deps:
	@scripts/install-deps.sh test

# No "Built target" line per target: a build with nothing to do says nothing.
configure: deps
	@cmake -S . -B $(BUILD) -DWERROR=$(WERROR) -DBUILD_TESTS=ON -DCMAKE_TARGET_MESSAGES=OFF >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the programs. A first configuration leaves the tests out (their
# libraries are not installed for it); a build folder that has them keeps
# them. A run-time error is reported by the program itself; its status is
# left aside ("-") so that make adds no error line of its own after that
# report.
run: deps-run
	@cmake -S . -B $(BUILD) -DWERROR=$(WERROR) -DCMAKE_TARGET_MESSAGES=OFF \
	    $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTS=OFF) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)
	-@$(BUILD)/bin/oddsum

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The unit, end-to-end and hardening tests again, built with AddressSanitizer
# and UndefinedBehaviorSanitizer. Left out there: the machine-code checks of
# SINBENCH's loops (they read the instructions of an uninstrumented build) and
# the out-of-memory test of the graphics frame (it limits the address space,
# which the sanitizer's shadow memory needs), and the packaging tests (they
# build and install an uninstrumented Release build). The programs' own handlers
# restore the terminal on a crash, so the sanitizer leaves SIGSEGV, SIGBUS,
# SIGABRT and SIGFPE to them.
SAN_BUILD   ?= $(BUILD)-asan
SAN_FLAGS   := -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
# GCC 12 with the sanitizers reports uninitialised values inside std::regex
# and std::function that are not there; the plain build keeps the warning.
SAN_CFLAGS  := $(SAN_FLAGS) -Wno-maybe-uninitialized
SAN_EXCLUDE := CoprocessorLoopIsLoadFsinStoreAndTheCounter|LibraryLoopCallsTheLibrarySine|OutOfMemoryForTheFrameIsCodeMinus5
SAN_ENV     := ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:detect_leaks=1 \
               UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-sanitize: deps
	@cmake -S . -B $(SAN_BUILD) -DWERROR=$(WERROR) -DBUILD_TESTS=ON \
	    -DCMAKE_CXX_FLAGS="$(SAN_CFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SAN_FLAGS)" >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS) -E '$(SAN_EXCLUDE)' -LE packaging

# The graphics and hardening tests again, built with ThreadSanitizer: the
# drawing thread and the showing thread share the frame, and the programs the
# hardening tests start are built with it too (a report ends them with 66).
# Left out as above: the out-of-memory test of the frame; and the job-control
# tests (also the ones in a tmux pane), because the sanitizer holds a stop
# raised inside the Ctrl-Z handler until the handler has returned, so the
# program never stops there. The sanitizer needs an address-space layout that
# it knows, hence setarch -R.
TSAN_BUILD ?= $(BUILD)-tsan
TSAN_FLAGS := -fsanitize=thread -fno-omit-frame-pointer
TSAN_ENV   := TSAN_OPTIONS=halt_on_error=1:exitcode=66

test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -DWERROR=$(WERROR) -DBUILD_TESTS=ON \
	    -DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(TSAN_FLAGS)" >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target graphics_tests hardening_tests
	@$(TSAN_ENV) setarch -R $(TSAN_BUILD)/bin/graphics_tests --gtest_brief=1 \
	    --gtest_filter=-*OutOfMemoryForTheFrameIsCodeMinus5
	@$(TSAN_ENV) setarch -R $(TSAN_BUILD)/bin/hardening_tests --gtest_brief=1 \
	    --gtest_filter=-JobControl.*:OddsumEndingsInTmux.StopAtThePictureThenKillTheJob:OddsumInTmux.StoppedJobHasThePassthroughOptionAsFound

# libFuzzer targets (clang-14), each run for FUZZ_SECONDS seconds.
FUZZ_SECONDS ?= 60
fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_BUILD=$(CURDIR)/$(BUILD)-fuzz fuzz/run.sh

bench: deps
	@cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF -DBUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS)
	@$(BUILD)-bench/bin/run-benchmarks

# The programs alone, optimised, without the tests.
release: deps-run
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF \
	    -DCMAKE_TARGET_MESSAGES=OFF >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)

# The programs, stripped, and their manual pages under PREFIX; uninstall
# removes exactly that, and the directories the install created.
install: release
	@scripts/install.sh $(RELEASE_BUILD) $(PREFIX)

# The install's record is kept under PREFIX: give the PREFIX of the install.
uninstall:
	@scripts/uninstall.sh $(PREFIX)

# A Debian package of the same files under /usr, in $(RELEASE_BUILD)/package.
deb: deps release
	@cd $(RELEASE_BUILD) && cpack -G DEB

clean:
	@rm -rf $(BUILD) $(BUILD)-bench $(SAN_BUILD) $(BUILD)-fuzz $(RELEASE_BUILD)
