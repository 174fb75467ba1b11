// The fits beyond the straight line: placeholder.
#include <gtest/gtest.h>
