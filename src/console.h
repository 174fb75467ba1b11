// The console wait, one small file per platform.
#pragma once

// Waits for one keystroke read from the console itself, not from standard
// input, without echoing it; returns at once when there is no console.
void wait_for_key();
