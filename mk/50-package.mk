# Debian packages of the desk and the Collections service (packaging/):
#
#   make package API_BASE_URL=https://collections.bank.example AGENT_ROSTER=/secure/agents.json
#
# builds the release of the desk with `make release` (which needs both
# settings), the service in build/, and writes
# $(PACKAGE_DIR)/zuvo-agent_<version>_<arch>.deb and
# zuvo-collections_<version>_<arch>.deb, versioned as the application is.
#
#   make package-test   builds the packages with a throwaway roster, checks
#                       them with lintian and the desktop, AppStream and
#                       systemd validators, installs them on this machine
#                       (root only), opens the installed desk under Xvfb,
#                       runs the installed service as its unit does, and
#                       purges both. It rebuilds the release build with its
#                       own settings; its packages go to $(PACKAGE_TEST_DIR).

# Where `make release` leaves the desk: bin/zuvo-agent under this folder.
RELEASE_DIR ?= build
PACKAGE_DIR ?= build/packages
PACKAGE_TEST_DIR := build/package-test

.PHONY: package package-service package-test

package-service: shell-dist
	@test -f build/build.ninja || cmake -S . -B build -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS) --target zuvo-collections

package: release
	@$(MAKE) --no-print-directory package-service
	@packaging/build-debs.sh $(RELEASE_DIR)/bin/zuvo-agent build/bin/zuvo-collections $(PACKAGE_DIR) build/deb

# The window test closes the desk the way a window manager does, with wm_close.
package-test:
	@rm -rf $(PACKAGE_TEST_DIR) && mkdir -p $(PACKAGE_TEST_DIR)
	@echo 'package-test password' | node tools/roster/roster.mjs add $(PACKAGE_TEST_DIR)/roster.json p.tester >/dev/null
	@$(MAKE) --no-print-directory package API_BASE_URL=https://collections.package-test.invalid \
	  AGENT_ROSTER=$(ROOT)/$(PACKAGE_TEST_DIR)/roster.json PACKAGE_DIR=$(PACKAGE_TEST_DIR)/debs
	@cmake --build build -j $(JOBS) --target wm_close
	@packaging/tests/package_test.sh $(PACKAGE_TEST_DIR)/debs build/tests/wm_close $(PACKAGE_TEST_DIR)

TEST_STEPS += package-test
