// The whole run on the standard streams: the dialogue, what went wrong, the
// key wait. Returns the exit status.
#pragma once

#include "dialogue.h"

// m gets the run's measurements and results; they stay in place, for the
// caller to read (during the key wait too) and then release.
int run_program(measurements& m);
