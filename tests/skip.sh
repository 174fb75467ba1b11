# The check scripts' rule for a check that cannot run here, sourced by them:
# `skip WHY` ends the check as skipped (status 77), saying why; on CI (the
# environment variable CI set, as .ci/run sets it), where no suite may skip,
# as failed, saying what is missing.
skip() {
    if [ -n "${CI:-}" ]; then
        echo "FAIL: CI is set, where no test may skip, and this one cannot run: $*"
        exit 1
    fi
    echo "skipped: $*"
    exit 77
}
