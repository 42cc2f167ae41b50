/*
 * Keeps one process-wide table of recorder calls that current() reads and replace() overwrites by
 * copy.
 */
#include "RecorderCalls.h"

namespace tessaly {

namespace {

RecorderCalls &table()
{
    static RecorderCalls calls;
    return calls;
}

} // namespace

const RecorderCalls &RecorderCalls::current()
{
    return table();
}

void RecorderCalls::replace(const RecorderCalls *calls)
{
    table() = calls ? *calls : RecorderCalls{};
}

} // namespace tessaly
