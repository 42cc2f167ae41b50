#pragma once
// Windows types and constants used by the programs, with their Windows values.
#include <cstdint>

using HWND = std::uint32_t;      // a window handle is a 32-bit number
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using WPARAM = std::uint32_t;
using LPARAM = std::int32_t;
using LRESULT = std::int32_t;
using BOOL = int;
