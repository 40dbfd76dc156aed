# Formatting and static checks of the C++ tree, from the root .clang-format and
# .clang-tidy. The format check is cheap and runs with the tests; clang-tidy
# reads build/compile_commands.json and runs with `make lint`.

CPP_SOURCES = $(shell git ls-files '*.cpp' '*.hpp' '*.c' '*.h')
CPP_TIDY_SOURCES = $(shell git ls-files 'shell/src/*.cpp' 'shell/plugins/*.cpp' 'collections/src/*.cpp' 'native/src/*.cpp' 'tools/*.cpp')

.PHONY: cpp-format-check cpp-fmt cpp-tidy

cpp-format-check:
	@clang-format --dry-run --Werror $(CPP_SOURCES) && echo "clang-format: $(words $(CPP_SOURCES)) files formatted"

cpp-fmt:
	@clang-format -i $(CPP_SOURCES)

cpp-tidy:
	@test -f build/compile_commands.json || $(MAKE) --no-print-directory cmake-build
	@found=$$(clang-tidy -p build --quiet $(CPP_TIDY_SOURCES) 2>/dev/null | grep -E 'warning:|error:' | sort -u); \
	  echo "clang-tidy: $(words $(CPP_TIDY_SOURCES)) files checked"; \
	  if [ -n "$$found" ]; then echo "$$found"; echo "clang-tidy: $$(echo "$$found" | wc -l) findings"; exit 1; fi

TEST_STEPS += cpp-format-check
LINT_STEPS += cpp-format-check cpp-tidy
FMT_STEPS += cpp-fmt
