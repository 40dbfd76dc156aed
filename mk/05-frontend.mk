# The web document (frontend/). Vite builds it into dist/, which the native
# build embeds, so frontend-build comes before cmake-build (this file sorts
# first). A development build talks to the reference service on loopback and
# lets the demo agent in; `make release` needs both settings given and
# refuses the demo roster:
#
#   make release API_BASE_URL=https://collections.example.com AGENT_ROSTER=/path/roster.json
#
# Agents are added to a roster with tools/roster/roster.mjs.

NPM ?= npm
# The sizes the desk's script module and stylesheet must stay below.
FRONTEND_JS_BUDGET := 247159
FRONTEND_CSS_BUDGET := 34933

.PHONY: frontend-build frontend-unit frontend-lint frontend-fmt frontend-size release

frontend-build:
	@$(NPM) run --silent build -- --logLevel warn

frontend-unit:
	@$(NPM) run --silent test

frontend-lint:
	@$(NPM) run --silent lint

frontend-fmt:
	@$(NPM) run --silent fmt

frontend-size:
	@set -e; for kind in js:$(FRONTEND_JS_BUDGET):script css:$(FRONTEND_CSS_BUDGET):stylesheet; do \
	  IFS=: read -r ext budget name <<< "$$kind"; \
	  file=$$(ls dist/assets/index-*.$$ext); size=$$(stat -c %s "$$file"); \
	  verdict=$$([ "$$size" -lt "$$budget" ] && echo "smaller, goal met" || echo "NOT smaller, goal missed"); \
	  printf 'frontend-size: %-10s %-32s %8d bytes (budget %d: %s)\n' "$$name" "$${file#dist/}" "$$size" "$$budget" "$$verdict"; \
	done

release: deps
	@if [ -z "$(API_BASE_URL)" ] || [ -z "$(AGENT_ROSTER)" ]; then \
	  echo "make release: give both build settings explicitly:" >&2; \
	  echo "  API_BASE_URL  the https origin of the Collections service" >&2; \
	  echo "  AGENT_ROSTER  the agent roster file (make one with tools/roster/roster.mjs add)" >&2; \
	  exit 2; \
	fi
	@API_BASE_URL='$(API_BASE_URL)' AGENT_ROSTER='$(AGENT_ROSTER)' $(NPM) run --silent build -- --mode release --logLevel warn
	@$(MAKE) --no-print-directory cmake-build

BUILD_STEPS += frontend-build
TEST_STEPS += frontend-unit frontend-lint
BENCH_STEPS += frontend-size
LINT_STEPS += frontend-lint
FMT_STEPS += frontend-fmt
