# Browser checks of the web document. frontend-e2e builds its own copy of the
# document against a stand-in Collections service and token authority on
# loopback and drives the
# whole agent journey in Debian's Chromium (screenshots land in
# frontend/e2e/screenshots/). frontend-render-bench times the drawing of
# 2,000- and 10,000-row shift lists in Chromium, and weighs the main thread's
# work of a lookup-and-payment cycle with 10,000 rows against an empty shift.
#
#   make frontend-e2e
#   make frontend-render-bench [RENDER_BENCH_RUNS=7]
#   make frontend-change-bench   (style and layout of one change of 10,000 rows)
#   UPDATE_DESK_PICTURE=1 make frontend-e2e     (also refreshes docs/desk.png)

RENDER_BENCH_RUNS ?= 7

.PHONY: frontend-e2e frontend-render-bench frontend-change-bench

frontend-e2e:
	@npx --no-install vitest run --config frontend/e2e/vitest.config.ts

frontend-render-bench:
	@node frontend/bench/render-bench.mjs $(RENDER_BENCH_RUNS)

frontend-change-bench:
	@node frontend/bench/change-bench.mjs

TEST_STEPS += frontend-e2e
BENCH_STEPS += frontend-render-bench frontend-change-bench
