# Orvu ZUVO Agent Desktop: one entry point for set-up, build, run and test.
#
#   make run    install what is missing, build everything, start the reference
#               Collections service on loopback and open the desk window
#               (make run PORT=9000 for another port than 8787; make run
#               CLUSTER=1 for the highly available stack of make cluster)
#   make test   install what is missing, build everything, run every test
#
# Each part of the tree adds its own targets in mk/<part>.mk and hooks them
# into the aggregate targets below through BUILD_STEPS, TEST_STEPS, BENCH_STEPS,
# FUZZ_STEPS, LINT_STEPS and FMT_STEPS. The test steps that run a build tree
# of their own (the sanitizer and fuzz builds) are also named in
# TEST_LATE_STEPS, and what they build in ASAN_TEST_TARGETS and
# FUZZ_TEST_TARGETS: `make test` compiles those trees in the background
# (test-trees) while the other steps run, and runs the late steps last.

SHELL := /bin/bash
.DEFAULT_GOAL := build
ROOT := $(abspath .)
JOBS ?= $(shell nproc)

# The loopback port of the reference service in a development build: the
# desk's document is built to call http://127.0.0.1:$(PORT), and `make run`
# starts the service there (make run PORT=9000). Only the command line sets
# it: a PORT left in the environment by other tools changes nothing.
ifneq ($(origin PORT),command line)
PORT := 8787
endif
# The loopback port of the demo token authority that `make run` starts and a
# development build signs in at (make run AUTH_PORT=9001); set the same way.
ifneq ($(origin AUTH_PORT),command line)
AUTH_PORT := 8789
endif

# `make run DATABASE=postgresql://…` runs the service on that PostgreSQL
# database instead of var/collections.db; set like PORT, on the command line.
ifneq ($(origin DATABASE),command line)
DATABASE :=
endif

BUILD_STEPS :=
TEST_STEPS :=
BENCH_STEPS :=
FUZZ_STEPS :=
LINT_STEPS :=
FMT_STEPS :=
TEST_LATE_STEPS :=
ASAN_TEST_TARGETS :=
FUZZ_TEST_TARGETS :=

include $(sort $(wildcard mk/*.mk))

.PHONY: deps build run test bench fuzz lint fmt clean

deps:
	@tools/install-deps.sh

build: deps
	@$(MAKE) --no-print-directory $(BUILD_STEPS)

run: build
	@ZUVO_LISTEN=127.0.0.1:$(PORT) ZUVO_AUTH_PORT=$(AUTH_PORT) ZUVO_CLUSTER=$(CLUSTER) ZUVO_DATABASE='$(DATABASE)' tools/run-desk.sh

test: build
	@bash tools/run-tests.sh --meanwhile test-trees $(filter-out $(TEST_LATE_STEPS),$(TEST_STEPS)) \
	  -- $(filter $(TEST_LATE_STEPS),$(TEST_STEPS))

bench: build
	@set -e; for s in $(BENCH_STEPS); do $(MAKE) --no-print-directory $$s; done

fuzz: deps
	@set -e; for s in $(FUZZ_STEPS); do $(MAKE) --no-print-directory $$s; done

lint: deps
	@set -e; for s in $(LINT_STEPS); do $(MAKE) --no-print-directory $$s; done

fmt: deps
	@set -e; for s in $(FMT_STEPS); do $(MAKE) --no-print-directory $$s; done

clean:
	rm -rf build build-* dist var
