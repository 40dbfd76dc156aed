# The desktop app (native/) on the shell's GTK backend: its real-window tests
# under a virtual X server (the window test and the agent's journey driven by
# WebKitWebDriver), its unit tests and window tests under the sanitizers, and
# the start-up and bridge benches against bare WebKitGTK windows.
#
#   make native-window-test  the window tests of build/ (CTest label "window")
#   make native-asan         the app's and the runtime's unit tests in build-asan/
#   make native-asan-window  the window tests of build-asan/
#   make native-bench        first paint and memory of build/bin/zuvo-agent against the floor
#   make native-bridge-bench greet round trips through the desk's bridge against bare
#                            script-message round trips
#   make native-bridge-hop-bench the page-side cost of a bridge call alone: request/answer
#                            pairs between the page's world and an isolated one, former
#                            transport against the current one, no native round trip
#   make native-list-bench   the shift list of 2,000 and 10,000 payments drawn in the
#                            WebDriver build's window, and a payment's cost beside it

NATIVE_BENCH_ROUNDS ?= 5
NATIVE_BRIDGE_BENCH_ROUNDS ?= 3
NATIVE_BRIDGE_BENCH_CALLS ?= 20000
NATIVE_LIST_BENCH_ROUNDS ?= 3

NATIVE_WINDOW_PROGRAMS := zuvo-agent-window-test zuvo-agent-failing-context wm_close drag_file \
  zuvo-agent-webdriver

.PHONY: native-window-test native-asan native-asan-window native-bench native-bridge-bench \
  native-bridge-hop-bench native-list-bench

native-window-test:
	@WEBKIT_DISABLE_COMPOSITING_MODE=1 xvfb-run -a -s "-screen 0 1600x1000x24" \
	  ctest --test-dir build -L window --output-on-failure

native-asan: shell-dist build-asan/build.ninja
	@cmake --build build-asan -j $(JOBS) --target zuvo_app_tests shell_runtime_tests
	@set -e; for t in build-asan/tests/zuvo_app_tests build-asan/bin/shell_runtime_tests; do \
	  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 $$t --gtest_brief=1; \
	done

# Leak detection is off here: GTK, GLib, fontconfig and WebKit keep what they
# allocate for the life of the process, and everything the program allocates
# after start-up is allocated under the GLib main loop, so suppressing those
# libraries would suppress our own leaks too (the unit tests above keep leak
# detection on). A memory error still stops the program at once, and so does
# undefined behaviour; the journey reads the desk's reports from its log.
native-asan-window: shell-dist build-asan/build.ninja
	@cmake --build build -j $(JOBS) --target zuvo-collections
	@cmake --build build-asan -j $(JOBS) --target $(NATIVE_WINDOW_PROGRAMS)
	@ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 WEBKIT_DISABLE_COMPOSITING_MODE=1 \
	  xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir build-asan -L window --output-on-failure

native-bench:
	@cmake --build build -j $(JOBS) --target zuvo-agent native_bench_floor paint_watch
	@native/bench/startup_bench.sh build $(NATIVE_BENCH_ROUNDS)

native-bridge-bench:
	@cmake --build build -j $(JOBS) --target bridge_bench_desk bridge_bench_floor
	@native/bench/bridge_bench.sh build $(NATIVE_BRIDGE_BENCH_ROUNDS) $(NATIVE_BRIDGE_BENCH_CALLS)

native-bridge-hop-bench:
	@cmake --build build -j $(JOBS) --target bridge_hop_bench
	@echo "bridge-hop-bench: load average $$(cut -d' ' -f1-3 /proc/loadavg)"
	@WEBKIT_DISABLE_COMPOSITING_MODE=1 xvfb-run -a -s "-screen 0 1600x1000x24" \
	  timeout -k 5 240 build/bench/bridge_hop_bench
	@echo "bridge-hop-bench: load average at the end $$(cut -d' ' -f1-3 /proc/loadavg)"

TEST_STEPS += native-window-test native-asan native-asan-window
TEST_LATE_STEPS += native-asan native-asan-window
ASAN_TEST_TARGETS += zuvo_app_tests shell_runtime_tests $(NATIVE_WINDOW_PROGRAMS)
native-list-bench: shell-dist
	@cmake --build build -j $(JOBS) --target zuvo-agent-webdriver zuvo-collections
	@NATIVE_LIST_BENCH_ROUNDS=$(NATIVE_LIST_BENCH_ROUNDS) WEBKIT_DISABLE_COMPOSITING_MODE=1 \
	  node native/bench/list_bench.mjs --app build/tests/zuvo-agent-webdriver \
	  --service build/bin/zuvo-collections --authority tools/authority/authority.sh --out build/list-bench

BENCH_STEPS += native-bench native-bridge-bench native-bridge-hop-bench native-list-bench
