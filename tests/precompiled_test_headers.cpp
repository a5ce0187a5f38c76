// The unit that makes the test programs' precompiled header (it has nothing
// of its own to compile).
#include "precompiled_test_headers.h"
