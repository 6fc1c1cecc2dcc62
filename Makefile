# Front door: `make test` and `make run` each set up, build and go.
BUILD      ?= build
ASAN_BUILD ?= build/asan
JOBS       ?= $(shell nproc)

ARTIFACTS  ?= $(BUILD)/test-artifacts
# Every build starts cold on a fresh clone: compile in batches (see CMakeLists.txt).
CMAKE_ARGS ?= -DSORVANTA_UNITY_BUILD=ON
FUZZ_BUILD ?= build/fuzz
FUZZ_TIME  ?= 600
CLANGXX    := $(shell command -v clang++ 2>/dev/null)

.PHONY: all setup build build-asan frontend test test-fast test-frontend fuzz fuzz-brief fuzz-build bench run clean

all: build

setup:
	@scripts/bootstrap

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSORVANTA_SANITIZE=ON $(CMAKE_ARGS)

# Everything, and the benchmarks, which `cmake --build` alone leaves out.
build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target all benches

# Only what its tests run: the test program and the headless host, not the desktop program,
# the page or the benchmarks.
build-asan: setup $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target sorvanta_tests

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSORVANTA_FUZZ=ON -DBUILD_TESTING=OFF $(CMAKE_ARGS)

# The libFuzzer harnesses, built with clang when it is installed.
fuzz-build: setup
	@if [ -z "$(CLANGXX)" ]; then echo "fuzz: clang++ is not installed; harnesses not built"; exit 0; fi; \
	  $(MAKE) --no-print-directory $(FUZZ_BUILD)/build.ninja && cmake --build $(FUZZ_BUILD) -j $(JOBS) --target request_fuzz archive_fuzz

# A short run of each harness over its seeds (part of `make test`); `make fuzz` runs long.
fuzz-brief: fuzz-build
	@if [ -n "$(CLANGXX)" ]; then \
	  mkdir -p $(FUZZ_BUILD)/corpus/requests $(FUZZ_BUILD)/corpus/archives && \
	  $(FUZZ_BUILD)/request_fuzz -artifact_prefix=$(FUZZ_BUILD)/ -runs=20000 -max_len=2048 $(FUZZ_BUILD)/corpus/requests tests/fuzz/corpus/requests && \
	  $(FUZZ_BUILD)/archive_fuzz -artifact_prefix=$(FUZZ_BUILD)/ -runs=20000 -max_len=4096 $(FUZZ_BUILD)/corpus/archives tests/fuzz/corpus/archives; fi

fuzz: fuzz-build
	@if [ -n "$(CLANGXX)" ]; then \
	  mkdir -p $(FUZZ_BUILD)/corpus/requests $(FUZZ_BUILD)/corpus/archives && \
	  $(FUZZ_BUILD)/request_fuzz -artifact_prefix=$(FUZZ_BUILD)/ -max_total_time=$(FUZZ_TIME) $(FUZZ_BUILD)/corpus/requests tests/fuzz/corpus/requests && \
	  $(FUZZ_BUILD)/archive_fuzz -artifact_prefix=$(FUZZ_BUILD)/ -max_total_time=$(FUZZ_TIME) $(FUZZ_BUILD)/corpus/archives tests/fuzz/corpus/archives; fi

# The page: exactly one HTML, one script and one style sheet in frontend/dist/.
frontend: setup
	cd frontend && npm run build

# Every test: native ones in the regular build and again under ASan+UBSan, then the front end's.
test: build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz-brief
	$(MAKE) --no-print-directory test-frontend

# Lint and formatting (checked, never rewritten) with their self-test, unit and component
# tests, then every browser script against the real headless back end.
test-frontend: frontend build
	cd frontend && npm run lint && npm run format:check && npm run lint:self-test
	cd frontend && npm test
	mkdir -p $(ARTIFACTS)
	cd frontend && npm run test:browser-all -- --headless ../$(BUILD)/sorvanta-headless \
	  --artifacts ../$(ARTIFACTS) --models ../$(BUILD)/test-models

# The regular build's tests only, for quick iterations.
test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Benchmarks against peer tools; not tests, never run by `make test`.
bench: build
	./$(BUILD)/hash_bench
	./$(BUILD)/scan_bench
	./$(BUILD)/zip_bench

# The desktop program; it needs a display.
run: build
	@if [ -z "$${DISPLAY:-}" ] && [ -z "$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "make run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)."; \
	  echo "Start it on a virtual display instead: xvfb-run -a ./$(BUILD)/sorvanta"; \
	  exit 1; \
	fi
	./$(BUILD)/sorvanta

clean:
	rm -rf $(BUILD)
