#pragma once
// The client's tests share the test support's log capture.
#include "TestSupport.h"

using LogCapture = qortest::LogCapture;
