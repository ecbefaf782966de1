# Every command a user or CI needs.
JOBS ?= $(shell nproc)
CTEST_ARGS ?=

.PHONY: deps configure build test test-asan test-tsan test-windows bench demo package format clean fuzz tidy

deps:
	@./scripts/install-deps

configure: deps
	@cmake --preset dev $(if $(CI),-DQUILLMERE_WERROR=ON,) >/dev/null

build: configure
	cmake --build --preset dev -j $(JOBS)

test: build
	cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# Every test (unit, integration with real redis-server and the local service, GUI) again
# under AddressSanitizer and UndefinedBehaviorSanitizer; the tools they start are built so too.
test-asan: deps
	@cmake --preset asan $(if $(CI),-DQUILLMERE_WERROR=ON,) >/dev/null
	cmake --build --preset asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS) \
	  -LE stile $(CTEST_ARGS)

# The tests that cross threads (label "thread") under ThreadSanitizer. Qt and GoogleTest are
# not built with it: what they do inside is not watched, and our hand-offs through Qt's event
# queue say so themselves (src/base/annotazioni_tsan.h). A report from a tool a test starts
# does not fail that test (the fixture stops the tool), so the whole log is checked too.
test-tsan: deps
	@cmake --preset tsan $(if $(CI),-DQUILLMERE_WERROR=ON,) >/dev/null
	cmake --build --preset tsan -j $(JOBS) --target quillmere_thread_tests
	cd build-tsan && QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 die_after_fork=0" \
	  ctest --output-on-failure -j $(JOBS) -L thread $(CTEST_ARGS)
	@if grep -q "WARNING: ThreadSanitizer" build-tsan/Testing/Temporary/LastTest.log; then \
	  echo "test-tsan: rapporti di ThreadSanitizer nei processi avviati dai test," \
	    "vedi build-tsan/Testing/Temporary/LastTest.log" >&2; \
	  exit 1; \
	fi

# clang-tidy over every source of the tree (.clang-tidy: the project's naming and a few
# bugprone checks, every finding an error), with the compile commands of the `tidy` preset
# (clang); the tree is built first so that the generated sources exist. Not part of CI: see
# the README for its time.
tidy: deps
	@cmake --preset tidy >/dev/null
	cmake --build --preset tidy -j $(JOBS)
	run-clang-tidy -quiet -p build-tidy -j $(JOBS) '$(CURDIR)/(src|tests|tools|bench)/'

# libFuzzer targets under the sanitizers, each run for FUZZ_SECONDS (needs clang and
# libclang-rt-14-dev; not part of CI).
fuzz:
	./scripts/fuzz

# The Windows side of the native layer cross-built with mingw-w64 and run under wine in a
# throw-away prefix (no Qt for Windows on Debian: only the plain system calls and their tests).
test-windows:
	@./scripts/install-deps --windows
	JOBS=$(JOBS) ./scripts/test-windows build-windows

bench: configure
	cmake --build --preset dev -j $(JOBS) --target quillmere_benchmarks
	./scripts/run-bench build

demo: build
	./scripts/demo build

# The update package build/pacchetto/Quillmere.zip (the installed tree beside it) and its SHA-256.
package: build
	./scripts/pacchetto build build/pacchetto

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-release
