# Debian packages of the desk and the Collections service (packaging/):
#
#   make package API_BASE_URL=https://collections.bank.example \
#     AUTH_TOKEN_URL=https://login.bank.example/oauth2/token AUTH_CLIENT_ID=zuvo-agent [AUTH_SCOPE=…] \
#     [IDLE_LOCK_MINUTES=…] [SCREENSHOT_URL=https://intranet.bank.example/zuvo/desk.png]
#
# builds the release of the desk with `make release` (which needs the same
# settings: the https origin of the bank's Collections service, the https
# token endpoint of the bank's OAuth 2.0 authority and the desk's client id
# there), the service in build/, and writes
# $(PACKAGE_DIR)/zuvo-agent_<version>_<arch>.deb and
# zuvo-collections_<version>_<arch>.deb, versioned as the application is.
# Without the settings it refuses before building anything. SCREENSHOT_URL is
# where the bank publishes docs/desk.png for software centres to show.
#
#   make package-test   packages the programs `make build` made, checks the
#                       packages with lintian and the desktop, AppStream and
#                       systemd validators, installs them on this machine
#                       (root only), opens the installed desk from its
#                       desktop entry under Xvfb, runs the installed service
#                       as its unit does, and purges both. Its packages go to
#                       $(PACKAGE_TEST_DIR)/debs.

# `make release` leaves the desk in $(RELEASE_DIR)/bin/zuvo-agent.
PACKAGE_DIR ?= build/packages
PACKAGE_TEST_DIR := build/package-test
# The settings a bank's build cannot do without, and those of them not given.
PACKAGE_SETTINGS := API_BASE_URL AUTH_TOKEN_URL AUTH_CLIENT_ID
package_missing = $(strip $(foreach setting,$(PACKAGE_SETTINGS),$(if $(strip $($(setting))),,$(setting))))

.PHONY: package package-service package-test

package-service: shell-dist
	@test -f build/build.ninja || cmake -S . -B build -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS) --target zuvo-collections

# Checked here as well as by `make release`, so that a refusal comes before
# any installation or build.
package:
	@if [ -n "$(package_missing)" ]; then \
	  echo "make package: give the release settings explicitly; missing: $(package_missing)" >&2; \
	  echo "  API_BASE_URL    the https origin of the Collections service" >&2; \
	  echo "  AUTH_TOKEN_URL  the https token endpoint of the bank's OAuth 2.0 authority" >&2; \
	  echo "  AUTH_CLIENT_ID  the desk's client id at that authority (AUTH_SCOPE and IDLE_LOCK_MINUTES optional)" >&2; \
	  exit 2; \
	fi
	@$(MAKE) --no-print-directory release
	@$(MAKE) --no-print-directory package-service
	@$(if $(strip $(SCREENSHOT_URL)),,echo "make package: no SCREENSHOT_URL given: software centres show the desk without its screenshot")
	@ZUVO_SCREENSHOT_URL='$(SCREENSHOT_URL)' packaging/build-debs.sh $(RELEASE_DIR)/bin/zuvo-agent \
	  build/bin/zuvo-collections $(PACKAGE_DIR) build/deb

# The test packages the development desk that `make build` made (it calls the
# reference service on loopback) and the service beside it, and builds
# nothing of its own. What it checks is the packaging: the metadata, lintian
# and the validators, the installation, the desk opening from its desktop
# entry, the service running as its unit runs it, and the purge. A
# development desk exercises all of that just as a release desk does; the
# two differ only in the settings compiled into the document. The window test
# closes the desk the way a window manager does, with wm_close.
PACKAGE_TEST_PROGRAMS := build/bin/zuvo-agent build/bin/zuvo-collections build/tests/wm_close
# An address that can never be fetched: the validators run without the network.
PACKAGE_TEST_SCREENSHOT := https://screenshots.package-test.invalid/zuvo/desk.png

package-test:
	@for program in $(PACKAGE_TEST_PROGRAMS); do \
	  [ -x "$$program" ] || { echo "make package-test: no $$program; run make build first" >&2; exit 1; }; \
	done
	@rm -rf $(PACKAGE_TEST_DIR) && mkdir -p $(PACKAGE_TEST_DIR)
	@ZUVO_SCREENSHOT_URL=$(PACKAGE_TEST_SCREENSHOT) packaging/build-debs.sh build/bin/zuvo-agent \
	  build/bin/zuvo-collections $(PACKAGE_TEST_DIR)/debs $(PACKAGE_TEST_DIR)/deb >/dev/null
	@packaging/tests/package_test.sh $(PACKAGE_TEST_DIR)/debs build/tests/wm_close $(PACKAGE_TEST_DIR)

TEST_STEPS += package-test
