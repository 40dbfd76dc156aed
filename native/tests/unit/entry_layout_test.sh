#!/bin/sh
# The program's layout, read from what the build made: the executable is
# built from the entry module alone, that module defines `main` and nothing
# else, and `run` and the generated context come from the library it links.
#
#   entry_layout_test.sh <nm> <the executable's objects, ;-separated> <library archive>
set -eu
nm=$1 objects=$2 library=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

# Every object of the executable's own: one, compiled from main.cpp.
count=$(printf '%s' "$objects" | tr ';' '\n' | grep -c .)
[ "$count" -eq 1 ] || fail "the executable has $count objects of its own: $objects"
case $objects in
  */main.cpp.o) ;;
  *) fail "the executable's object is not the entry module: $objects" ;;
esac

# External definitions of the entry module (weak ones included: an inline
# function instantiated there would be code of the entry module too).
defined=$("$nm" --defined-only --extern-only -C "$objects" | awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }')
[ "$defined" = "main" ] || fail "the entry module defines more than main:
$defined"

# `run` and the generated context, each defined once by the library.
library_defs=$("$nm" --defined-only --extern-only -C "$library" | awk '$2 == "T" { $1 = ""; $2 = ""; sub(/^  /, ""); print }')
for symbol in 'zuvo::run()' 'zuvo::generate_context()' 'zuvo::embedded_assets()'; do
  n=$(printf '%s\n' "$library_defs" | grep -cxF "$symbol" || true)
  [ "$n" -eq 1 ] || fail "the library defines $symbol $n times"
done
echo "entry module: main only; library: run, generate_context, embedded_assets"
