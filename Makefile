# Every command a user or CI needs.
JOBS ?= $(shell nproc)
CTEST_ARGS ?=

.PHONY: deps configure build test test-asan bench demo package format clean

deps:
	@./scripts/install-deps

configure: deps
	@cmake --preset dev $(if $(CI),-DQUILLMERE_WERROR=ON,) >/dev/null

build: configure
	cmake --build --preset dev -j $(JOBS)

test: build
	cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# Unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@cmake --preset asan $(if $(CI),-DQUILLMERE_WERROR=ON,) >/dev/null
	cmake --build --preset asan -j $(JOBS) --target quillmere_unit_tests
	cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L unit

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
	rm -rf build build-asan build-release
