// The WebAssembly program that the page runs (main.cpp), and what the page
// reads of it through the functions it exports (exports.cpp).
#pragma once

#include "dialogue.h"

// The run, kept in place for the page: its results are read as the key wait
// begins, and the module's memory goes with the run.
extern measurements page_run;
