/*
 * Holds the one shared set of delays, made on first use.
 */
#include "adapter/recorderadapter/RecorderTimings.h"

RecorderTimings &recorderTimings()
{
    static RecorderTimings timings;
    return timings;
}
