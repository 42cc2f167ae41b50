#pragma once
// Splits a positive total into the given number of positive parts at random cut points
// (red packet scores). Returns 0, or -1 for a total below 1, -2 for a count below 1, -3 for
// a total smaller than the count, -4 without a result vector, -5 for more than kMaxRandomParts
// parts; on an error the result is untouched.
#include <vector>

constexpr int kMaxRandomParts = 1000000;

int splitRandomParts(int total, int parts, std::vector<int> *result);
