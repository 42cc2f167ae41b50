#pragma once
// For the windows' tests: the deletes of the addresses a test names are counted, so that a record
// a window forgets to free shows. The test binary's operator new and delete are replaced for this.
#include "protocol/ProtocolRecords.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace recordwatch {

// Watches up to two addresses; the count starts at 0.
void watch(void *first, void *second = nullptr);
// How many of the watched addresses were deleted since watch().
int freed();
void clear();

// A posted message and the heap objects it carries.
struct Posted
{
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::vector<void *> objects;
};

template <typename T>
Posted record(WPARAM wParam = 0)
{
    auto *p = new T();
    return {wParam, LPARAM(p), {p}};
}

struct PostedCase
{
    UINT id;
    std::function<Posted()> make;
};

// One case per record kind the protocol client posts (some ids with several wParams).
const std::vector<PostedCase> &postedRecordCases();
// The media engine's event texts, for the windows registered for its events.
const std::vector<PostedCase> &engineTextCases();

} // namespace recordwatch
