#!/bin/sh
# The rule for a test that cannot run here, in each language the tests are
# written in: one real way to skip of each (and skip_rule.h's probe) run
# without CI, where it skips saying why, and with CI set, where it fails
# saying the same.
#   check_skip_rule.sh SKIP_RULE_PROBE
set -u
here=$(cd "$(dirname "$0")" && pwd)
probe=$1
missing=/nonexistent/typea-test
failed=0
fail() { echo "FAIL: $*"; failed=1; }
on_ci="FAIL: CI is set, where no test may skip, and this one cannot run: "

# One way to skip: skipped (77, "skipped: WHY") without CI, and with CI failed
# (1), saying the same WHY.
check() {
    plain=$(env -u CI "$@" 2>&1)
    plain_status=$?
    ci=$(env CI=1 "$@" 2>&1)
    ci_status=$?
    why=$(printf '%s\n' "$plain" | sed -n 's/^skipped: //p')
    if [ "$plain_status" != 77 ] || [ -z "$why" ]; then
        fail "$* did not skip without CI ($plain_status): $plain"
    elif [ "$ci_status" != 1 ] || ! printf '%s\n' "$ci" | grep -qxF "$on_ci$why"; then
        fail "$* did not fail, saying why, with CI set ($ci_status): $ci"
    else
        echo "$*: skips without CI, fails with CI set: $why"
    fi
}

check "$here/check_arm_exe.sh" "$missing" arm64
check "$here/web_modules.mjs" "$missing/page-graph.json"
check env -u TYPEA_WINDOWS_EXE "$here/console_window.py" NoConsole

# GoogleTest's: skipped (status 0, "[  SKIPPED ]") without CI, failed with it.
plain=$(env -u CI "$probe" 2>&1)
plain_status=$?
ci=$(env CI=1 "$probe" 2>&1)
ci_status=$?
if [ $plain_status != 0 ] || ! printf '%s\n' "$plain" | grep -q '^\[  SKIPPED \] SkipRule.CannotRunHere'; then
    fail "skip_rule.h's probe did not skip without CI: $plain"
elif [ $ci_status != 1 ] || ! printf '%s\n' "$ci" | grep -qxF "${on_ci#FAIL: }the probe has nothing to run on"; then
    fail "skip_rule.h's probe did not fail, saying why, with CI set: $ci"
else
    echo "skip_rule.h: skips without CI, fails with CI set"
fi
exit $failed
