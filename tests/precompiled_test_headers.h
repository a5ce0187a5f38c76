// The headers nearly every test unit includes, precompiled once for all the
// test programs of the batched test build (see halberd_test_precompiled_headers
// in cmake/halberd.cmake): the test framework and the standard library's
// headers that the tests use most, which were most of what a test unit
// parsed.  Only the standard library and the framework belong here: a test
// file still includes what it uses, and the build of single units (`make
// check-units`), which does without this header, checks that it does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>
