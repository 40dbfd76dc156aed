# The shell's platform-neutral core: its unit tests (also under AddressSanitizer
# and UndefinedBehaviorSanitizer), libFuzzer runs of the resolver and the
# bridge decoding, and the asset-serving bench.
#
#   make shell-unit        unit tests of build/ (CTest label "unit")
#   make shell-asan        the core's unit tests in build-asan/
#   make shell-fuzz-smoke  each fuzzer for SHELL_FUZZ_SMOKE_SECONDS (make test)
#   make shell-fuzz        each fuzzer for SHELL_FUZZ_SECONDS (make fuzz)
#   make shell-bench       resolver against a bare Brotli decode of dist/ (make bench)

SHELL_FUZZ_SMOKE_SECONDS ?= 20
SHELL_FUZZ_SECONDS ?= 600
SHELL_FUZZERS := asset_resolver ipc_decode

.PHONY: shell-unit shell-asan shell-fuzz-smoke shell-fuzz shell-bench shell-dist

# Every CMake build embeds dist/ into the app, so configuring one needs the
# front end built; `make fuzz` alone does not build it first.
shell-dist:
	@test -f dist/index.html || $(MAKE) --no-print-directory frontend-build

shell-unit:
	@ctest --test-dir build -L unit --output-on-failure -j $(JOBS)

shell-asan: shell-dist build-asan/build.ninja
	@cmake --build build-asan -j $(JOBS) --target shell_unit_tests
	@ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  build-asan/bin/shell_unit_tests --gtest_brief=1

# $(1): seconds per fuzzer. The fuzzers run side by side, each on a core of
# its own. The checked-in seeds are copied into a working corpus under
# build-fuzz/, so what a run finds never lands in the source tree.
define shell_fuzz_run
	@cmake --build build-fuzz -j $(JOBS) --target $(addprefix fuzz_,$(SHELL_FUZZERS))
	@pids=(); for f in $(SHELL_FUZZERS); do \
	  corpus=build-fuzz/corpus/$$f; mkdir -p $$corpus; cp -n shell/fuzz/corpus/$$f/* $$corpus/ 2>/dev/null || true; \
	  dict=; if [ -f shell/fuzz/$$f.dict ]; then dict=-dict=shell/fuzz/$$f.dict; fi; \
	  build-fuzz/bin/fuzz_$$f -max_total_time=$(1) -timeout=10 -max_len=4096 \
	    -artifact_prefix=build-fuzz/ $$dict $$corpus >build-fuzz/fuzz_$$f.log 2>&1 & pids+=($$!); \
	done; \
	failed=0; for f in $(SHELL_FUZZERS); do \
	  log=build-fuzz/fuzz_$$f.log; \
	  if wait $${pids[0]}; then echo "fuzz_$$f: $$(grep -E '^Done' $$log)"; \
	  else tail -40 $$log; echo "fuzz_$$f: FAILED (log: $$log)"; failed=1; fi; \
	  pids=("$${pids[@]:1}"); \
	done; exit $$failed
endef

shell-fuzz-smoke: shell-dist build-fuzz/build.ninja
	$(call shell_fuzz_run,$(SHELL_FUZZ_SMOKE_SECONDS))

shell-fuzz: shell-dist build-fuzz/build.ninja
	$(call shell_fuzz_run,$(SHELL_FUZZ_SECONDS))

shell-bench: shell-dist
	@test -f build/build.ninja || cmake -S . -B build -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS) --target shell_asset_bench
	@build/bin/shell_asset_bench

TEST_STEPS += shell-unit shell-asan shell-fuzz-smoke
TEST_LATE_STEPS += shell-asan shell-fuzz-smoke
ASAN_TEST_TARGETS += shell_unit_tests
FUZZ_TEST_TARGETS += $(addprefix fuzz_,$(SHELL_FUZZERS))
FUZZ_STEPS += shell-fuzz
BENCH_STEPS += shell-bench
