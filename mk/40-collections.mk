# The reference Collections service: its tests (CTest label "service") and
# its bench against nginx serving the same bytes.

.PHONY: collections-test collections-bench
collections-test:
	@cd build && ctest -L service --output-on-failure

collections-bench:
	@collections/bench/run-bench.sh build

TEST_STEPS += collections-test
BENCH_STEPS += collections-bench
