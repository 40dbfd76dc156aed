#!/usr/bin/env bash
# The shipped program must hold none of WebKit's automation: it imports no
# automation function and never names the property that hands a web view to
# automation. The WebDriver build of the same program must hold both, or the
# check above proves nothing.
#
# Usage: automation_symbols.sh <shipped program> <WebDriver build>
set -uo pipefail
shipped=$1 webdriver=$2
automation_imports='^webkit_(web_context_set_automation_allowed|automation_session_|application_info_)'
failures=0

imports() { nm -D --undefined-only "$1" | awk '{print $2}' | sed 's/@.*//' | grep -E "$automation_imports" | sort -u; }
names_property() { grep -a -q 'is-controlled-by-automation' "$1"; }

found=$(imports "$shipped")
if [ -z "$found" ]; then echo "ok: $shipped imports no automation function"; else
  echo "FAIL: $shipped imports: $found"; failures=$((failures + 1)); fi
if names_property "$shipped"; then echo "FAIL: $shipped names is-controlled-by-automation"; failures=$((failures + 1))
else echo "ok: $shipped never names is-controlled-by-automation"; fi

found=$(imports "$webdriver" | tr '\n' ' ')
for needed in webkit_web_context_set_automation_allowed webkit_automation_session_set_application_info; do
  if [[ " $found" == *" $needed "* ]]; then echo "ok: the WebDriver build imports $needed"; else
    echo "FAIL: the WebDriver build lacks $needed (imports: $found)"; failures=$((failures + 1)); fi
done
if names_property "$webdriver"; then echo "ok: the WebDriver build names is-controlled-by-automation"; else
  echo "FAIL: the WebDriver build never names is-controlled-by-automation"; failures=$((failures + 1)); fi
[ $failures = 0 ]
