#pragma once
// The calls made on the SDK's capture and player objects, in order, as "Name arg1 arg2" texts;
// for tests that check what the adapters asked of the SDK.
#include "media/qormedia/QorMediaSdk.h"

#include <string>
#include <vector>

namespace QorMediaSdk {

QORMEDIA_API std::vector<std::string> journal();
QORMEDIA_API void clearJournal();

} // namespace QorMediaSdk
