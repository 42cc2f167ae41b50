/*
 * Computes the intersection and union of two rectangles, treating one without width or height as
 * empty.
 */
#include "win/WinUser.h"

#include <algorithm>

BOOL IntersectRect(RECT *out, const RECT *a, const RECT *b)
{
    if (!out || !a || !b)
        return FALSE;
    // Built in a local first, so out may be a or b. Rectangles that only touch, such as 0..10 and
    // 10..20, give left 10 and right 10, which is empty.
    const RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *out = RECT{};
        return FALSE;
    }
    *out = r;
    return TRUE;
}

BOOL UnionRect(RECT *out, const RECT *a, const RECT *b)
{
    if (!out || !a || !b)
        return FALSE;
    if (IsRectEmpty(a) && IsRectEmpty(b)) {
        *out = RECT{};
        return FALSE;
    }
    if (IsRectEmpty(a)) {
        *out = *b;
        return TRUE;
    }
    if (IsRectEmpty(b)) {
        *out = *a;
        return TRUE;
    }
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}
