#pragma once
// The Windows names the legacy programs are written with, in the global namespace: text types
// (TCHAR is wchar_t), handles, COM results and colours, over the window-message layer's own
// types. Calls that Windows declares in user32 come from "win/WinUser.h".
#include "win32/Win32Types.h"

#include <cstddef>
#include <cstdint>
#include <cwchar>

using TCHAR = wchar_t;
using WCHAR = wchar_t;
using OLECHAR = wchar_t;
using CHAR = char;
using BYTE = std::uint8_t;
using BOOLEAN = BYTE;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using INT = int;
using UINT64 = std::uint64_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using SIZE_T = std::size_t;
using LPVOID = void *;
using LPCVOID = const void *;
using LPSTR = char *;
using LPCSTR = const char *;
using LPWSTR = wchar_t *;
using LPCWSTR = const wchar_t *;
using LPTSTR = wchar_t *;
using LPCTSTR = const wchar_t *;
using LPCOLESTR = const wchar_t *;
using LPBYTE = BYTE *;
using LPDWORD = DWORD *;
using LPRECT = RECT *;
using LPCRECT = const RECT *;
using LPPOINT = POINT *;
using LPSIZE = SIZE *;
using HRESULT = std::int32_t;
using COLORREF = DWORD;
using ATOM = WORD;

// Handles other than windows: opaque pointers, null when absent.
struct QorInstanceTag;
using HINSTANCE = QorInstanceTag *;
using HMODULE = HINSTANCE;
using HANDLE = void *;
using HICON = void *;
using HCURSOR = void *;
using HMENU = void *;

#define _T(x) L##x
#define TEXT(x) L##x
#ifndef MAX_PATH
#define MAX_PATH 260
#endif
#define _countof(array) (sizeof(array) / sizeof((array)[0]))

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = HRESULT(0x80004005);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);
constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

// COLORREF is 0x00BBGGRR.
constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(BYTE(r)) | (COLORREF(BYTE(g)) << 8) | (COLORREF(BYTE(b)) << 16);
}
constexpr BYTE GetRValue(COLORREF c)
{
    return BYTE(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c)
{
    return BYTE((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return BYTE((c >> 16) & 0xFF);
}
constexpr WORD MAKEWORD(int low, int high)
{
    return WORD(BYTE(low) | (WORD(BYTE(high)) << 8));
}
constexpr LONG MAKELONG(int low, int high)
{
    return LONG(std::uint32_t(WORD(low)) | (std::uint32_t(WORD(high)) << 16));
}
constexpr WPARAM MAKEWPARAM(int low, int high)
{
    return WPARAM(std::uint32_t(WORD(low)) | (std::uint32_t(WORD(high)) << 16));
}
