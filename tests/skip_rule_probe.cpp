// A test that cannot run, for check_skip_rule.sh: skipped, or failed on CI.
#include "skip_rule.h"

TEST(SkipRule, CannotRunHere) { TYPEA_SKIP("the probe has nothing to run on"); }
