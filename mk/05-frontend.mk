# The web document (frontend/). Vite builds it into dist/, which the native
# build embeds, so frontend-build comes before cmake-build (this file sorts
# first). A development build talks to the reference service on
# http://127.0.0.1:$(PORT) and signs agents in at the demo authority on
# http://127.0.0.1:$(AUTH_PORT). `make release` needs the service origin, the
# token endpoint and the desk's client id given, and builds the document and
# the program apart from the development build, in build-release/:
#
#   make release API_BASE_URL=https://collections.example.com \
#     AUTH_TOKEN_URL=https://login.example.com/oauth2/token AUTH_CLIENT_ID=zuvo-desk [AUTH_SCOPE=zuvo-collections] \
#     [IDLE_LOCK_MINUTES=15]
#
# Every build, development or release, signs the agent out after
# IDLE_LOCK_MINUTES without activity: 15 unless given, 0 never.

NPM ?= npm
# The sizes the desk's script module and stylesheet must stay below.
FRONTEND_JS_BUDGET := 247159
FRONTEND_CSS_BUDGET := 34933

RELEASE_DIR := build-release

.PHONY: frontend-build frontend-unit frontend-lint frontend-fmt frontend-size release FORCE

# What the document is made of. dist/ is built again only when one of these is
# newer than dist/index.html, or when the build settings changed, so a run on
# an unchanged tree leaves dist/ (and so the program that embeds it) alone.
FRONTEND_INPUTS := $(shell find frontend/src frontend/build frontend/public frontend/fonts \
  -type f ! -name '*.test.*') frontend/index.html frontend/favicon.svg frontend/vite.config.ts \
  package.json package-lock.json $(wildcard tsconfig*.json)
# A development build calls the reference service and the demo authority on
# loopback, unless it is given addresses of its own. The demo authority
# refuses a password grant that names a public client, so the development
# build names none unless AUTH_CLIENT_ID is given.
FRONTEND_DEV_API_BASE_URL = $(or $(API_BASE_URL),http://127.0.0.1:$(PORT))
FRONTEND_DEV_AUTH_TOKEN_URL = $(or $(AUTH_TOKEN_URL),http://127.0.0.1:$(AUTH_PORT)/api/oidc/token)
FRONTEND_DEV_AUTH_SCOPE = $(or $(AUTH_SCOPE),zuvo-collections)
# The settings the last development build was made with; rewritten only when
# they change, so that its date says when they last did.
FRONTEND_SETTINGS := build/frontend-settings.txt

$(FRONTEND_SETTINGS): FORCE
	@mkdir -p $(@D)
	@printf 'API_BASE_URL=%s\nAUTH_TOKEN_URL=%s\nAUTH_CLIENT_ID=%s\nAUTH_SCOPE=%s\nIDLE_LOCK_MINUTES=%s\n' \
	  '$(FRONTEND_DEV_API_BASE_URL)' '$(FRONTEND_DEV_AUTH_TOKEN_URL)' '$(AUTH_CLIENT_ID)' '$(FRONTEND_DEV_AUTH_SCOPE)' \
	  '$(IDLE_LOCK_MINUTES)' >$@.new
	@if cmp -s $@.new $@; then rm $@.new; else mv $@.new $@; fi

dist/index.html: $(FRONTEND_INPUTS) $(FRONTEND_SETTINGS)
	@API_BASE_URL='$(FRONTEND_DEV_API_BASE_URL)' AUTH_TOKEN_URL='$(FRONTEND_DEV_AUTH_TOKEN_URL)' \
	  AUTH_CLIENT_ID='$(AUTH_CLIENT_ID)' AUTH_SCOPE='$(FRONTEND_DEV_AUTH_SCOPE)' IDLE_LOCK_MINUTES='$(IDLE_LOCK_MINUTES)' \
	  $(NPM) run --silent build -- --logLevel warn

frontend-build: dist/index.html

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
	@missing=0; \
	if [ -z "$(API_BASE_URL)" ]; then echo "make release: give API_BASE_URL, the https origin of the Collections service" >&2; missing=1; fi; \
	if [ -z "$(AUTH_TOKEN_URL)" ]; then echo "make release: give AUTH_TOKEN_URL, the https token endpoint of the sign-in authority" >&2; missing=1; fi; \
	if [ -z "$(AUTH_CLIENT_ID)" ]; then echo "make release: give AUTH_CLIENT_ID, the desk's client id at that authority" >&2; missing=1; fi; \
	[ $$missing -eq 0 ] || exit 2
	@API_BASE_URL='$(API_BASE_URL)' AUTH_TOKEN_URL='$(AUTH_TOKEN_URL)' AUTH_CLIENT_ID='$(AUTH_CLIENT_ID)' \
	  AUTH_SCOPE='$(AUTH_SCOPE)' IDLE_LOCK_MINUTES='$(IDLE_LOCK_MINUTES)' $(NPM) run --silent build -- --mode release \
	  --outDir '$(ROOT)/$(RELEASE_DIR)/dist' --logLevel warn
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DZUVO_DIST_DIR='$(ROOT)/$(RELEASE_DIR)/dist' \
	  -DZUVO_SERVICE=OFF -DZUVO_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target zuvo-agent
	@echo "make release: $(RELEASE_DIR)/bin/zuvo-agent, built for $(API_BASE_URL)"

BUILD_STEPS += frontend-build
TEST_STEPS += frontend-unit frontend-lint
BENCH_STEPS += frontend-size
LINT_STEPS += frontend-lint
FMT_STEPS += frontend-fmt
