# The reference Collections service: its tests (CTest label "service"), its
# bench against nginx serving the same bytes, on PostgreSQL against pgbench
# on the same cluster, and the cost of checking one bearer token.

.PHONY: collections-test collections-bench collections-postgres-bench collections-token-bench
collections-test:
	@cd build && ctest -L service --output-on-failure

collections-bench:
	@cmake --build build -j $(JOBS) --target zuvo-collections collections-bench-fill collections-commit-bench
	@collections/bench/run-bench.sh build

collections-postgres-bench:
	@cmake --build build -j $(JOBS) --target zuvo-collections
	@collections/bench/run-postgres-bench.sh build

collections-token-bench:
	@cmake --build build -j $(JOBS) --target collections-token-bench
	@build/bin/collections-token-bench

TEST_STEPS += collections-test
BENCH_STEPS += collections-bench collections-postgres-bench collections-token-bench
