#pragma once
// System strings (BSTR): wide text with its byte length stored just before the first character
// and a terminating null, allocated by SysAllocString and freed by SysFreeString (null is the
// empty string to every call). A BSTR may carry text across threads in a private message; the
// receiver frees it.
#include "win/WinDef.h"

using BSTR = OLECHAR *;

BSTR SysAllocString(const OLECHAR *text);
// `length` characters of `text` (zeros when text is null), plus the terminator.
BSTR SysAllocStringLen(const OLECHAR *text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);
// Replaces *target by a copy of `text`; FALSE when out of memory.
BOOL SysReAllocString(BSTR *target, const OLECHAR *text);
