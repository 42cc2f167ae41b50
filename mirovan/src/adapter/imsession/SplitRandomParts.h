#pragma once
// Splits a positive total into the given number of positive parts at random cut points
// (red packet scores). Returns 0, or -1 for a total below 1, -2 for a count below 1, -3 for
// a total smaller than the count, -4 without a result vector; on an error the result is
// untouched.
#include <vector>

int splitRandomParts(int total, int parts, std::vector<int> *result);
