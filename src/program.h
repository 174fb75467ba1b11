// The whole run on the standard streams: the dialogue, what went wrong, the
// key wait. Returns the exit status.
#pragma once

int run_program();
