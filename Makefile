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
.PHONY: help all deps deps-run deps-deb configure build run test test-sanitize test-tsan fuzz bench \
        format format-check lint release install uninstall deb clean

help:
	@echo "make run            install what the programs need, build them, start ODDSUM"
	@echo "make test           install what the tests need, build everything, run every test"
	@echo "make test-sanitize  the tests again under AddressSanitizer and UBSan"
	@echo "make test-tsan      the graphics and hardening tests under ThreadSanitizer"
	@echo "make fuzz           each libFuzzer target for FUZZ_SECONDS (60) seconds"
	@echo "make bench          the benchmarks; writes docs/PERFORMANCE.md"
	@echo "make format-check   fails on a C++ line that is not as .clang-format has it"
	@echo "make format         formats the C++ files in place (clang-format-14)"
	@echo "make lint           clang-tidy-14 over the programs' code; fails on any finding"
	@echo "make install        a stripped Release build into PREFIX ($(PREFIX)), under DESTDIR if given"
	@echo "make uninstall      removes what make install put into PREFIX (the same DESTDIR)"
	@echo "make deb            a Debian package in $(RELEASE_BUILD)/package"
	@echo "make clean          removes the build folders"
	@echo "Packages: scripts/install-deps.sh run (make run, install), deb (make deb) or test"
	@echo "(every other target); INSTALL_DEPS=no only checks that they are there."
	@echo "The builds are the presets of CMakePresets.json: cmake --list-presets all."

all: build

# The packages: a small set for the programs, that and the packaging tools
# for the package, the whole set for the tests, the sanitizer, fuzz and
# benchmark builds. Where apt is, what is missing is installed; elsewhere,
# and with INSTALL_DEPS=no, what is missing is named and the target stops.
INSTALL_DEPS ?= yes
install_deps := scripts/install-deps.sh $(if $(filter no,$(INSTALL_DEPS)),--check)

deps-run:
	@$(install_deps) run

deps-deb:
	@$(install_deps) deb

deps:
	@$(install_deps) test

# The build flavours are the presets of CMakePresets.json, which an IDE
# (VS Code's CMake Tools, CLion, Qt Creator) and `cmake --preset` use too:
# each target here configures its preset in its folder (BUILD and the other
# folder variables move it; WERROR=ON goes on top), builds and runs it. Every
# build folder has a compile_commands.json for clangd, and a build with
# nothing to do says nothing (no "Built target" line per target).
configure: deps
	@cmake --preset plain -B $(BUILD) -DWERROR=$(WERROR) -DBUILD_TESTING=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the programs. A first configuration leaves the tests out (their
# libraries are not installed for it); a build folder that has them keeps
# them. A run-time error is reported by the program itself; its status is
# left aside ("-") so that make adds no error line of its own after that
# report.
run: deps-run
	@cmake --preset plain -B $(BUILD) -DWERROR=$(WERROR) \
	    $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)
	-@$(BUILD)/bin/oddsum

test: build
	@ctest --preset plain --test-dir $(BUILD) -j $(JOBS)

# The tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer;
# the test preset leaves out the labels that say why a test cannot run there
# (tests/CMakeLists.txt lists them).
SAN_BUILD ?= $(BUILD)-asan

test-sanitize: deps
	@cmake --preset asan -B $(SAN_BUILD) -DWERROR=$(WERROR) >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@ctest --preset asan --test-dir $(SAN_BUILD) -j $(JOBS)

# The tests labelled "threads" (graphics and hardening) again, built with
# ThreadSanitizer: the drawing thread and the showing thread share the frame,
# and the programs the hardening tests start are built with it too. Only
# their binaries are built; they run under setarch -R (the preset's
# emulator).
TSAN_BUILD ?= $(BUILD)-tsan

test-tsan: deps
	@cmake --preset tsan -B $(TSAN_BUILD) -DWERROR=$(WERROR) >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target thread_tests
	@ctest --preset tsan --test-dir $(TSAN_BUILD) -j $(JOBS)

# libFuzzer targets (the fuzz preset, clang-14), each run for FUZZ_SECONDS
# seconds.
FUZZ_SECONDS ?= 60
fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_BUILD=$(CURDIR)/$(BUILD)-fuzz fuzz/run.sh

bench: deps
	@cmake --preset bench -B $(BUILD)-bench >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS)
	@$(BUILD)-bench/bin/run-benchmarks

# The checks CI makes besides the tests: every C++ file git tracks as
# .clang-format has it (format formats them so), and clang-tidy with the
# checks of .clang-tidy over the programs' code, compiled as the plain
# build's compile_commands.json says.
format-check: deps
	@scripts/format.sh --check

format: deps
	@scripts/format.sh

lint: configure
	@scripts/lint.sh $(BUILD) $(JOBS)

# The programs alone, optimised, without the tests.
release: deps-run
	@cmake --preset release -B $(RELEASE_BUILD) >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)

# The programs, stripped, and their manual pages under PREFIX (inside
# DESTDIR when given, as a packager stages them: every file, the install's
# record too); uninstall removes exactly that, and the directories the
# install created.
install: release
	@DESTDIR="$(DESTDIR)" scripts/install.sh $(RELEASE_BUILD) $(PREFIX)

# The install's record is kept under PREFIX: give the PREFIX (and DESTDIR)
# of the install.
uninstall:
	@DESTDIR="$(DESTDIR)" scripts/uninstall.sh $(PREFIX)

# A Debian package of the same files under /usr, in $(RELEASE_BUILD)/package.
# Its files are dated as the Debian changelog's latest entry, as Debian's
# own builds date them, unless SOURCE_DATE_EPOCH says otherwise: two builds
# of one source are the same bytes.
changelog_epoch = $(shell date -d "$$(sed -n 's/^ -- .*>  //p' $(CURDIR)/cmake/debian/changelog | head -1)" +%s)

deb: deps-deb release
	@cd $(RELEASE_BUILD) && SOURCE_DATE_EPOCH=$${SOURCE_DATE_EPOCH:-$(changelog_epoch)} cpack -G DEB

clean:
	@rm -rf $(BUILD) $(BUILD)-bench $(SAN_BUILD) $(TSAN_BUILD) $(BUILD)-fuzz $(RELEASE_BUILD)
