#pragma once
// The reward agreement window lives with the sign-up window.
#include "CSignUpWnd.h"
