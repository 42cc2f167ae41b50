#pragma once
// Report functions read ClientContext and ReportContext, which belong to the main thread. One
// called on another thread (a media SDK's callback) is queued to the main thread as a whole.
#include <functional>

// True when the call was queued because this is not the main thread; the caller then returns.
bool queuedToMainThread(std::function<void()> call);
