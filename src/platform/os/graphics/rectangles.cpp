/*
 * Does arithmetic on rectangles whose right and bottom edges lie outside them, so one with equal
 * left and right is empty. IsRectEmpty decides this for the others, which turn an empty result
 * into all zeros.
 */
#include <algorithm>

#include "platform/os/windows.h"

BOOL IsRectEmpty(const RECT* rect) {
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
    if (rect) *rect = {rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
    return rect != nullptr;
}

BOOL IntersectRect(RECT* result, const RECT* a, const RECT* b) {
    if (!result || !a || !b) return FALSE;
    // Rectangles that only touch, such as 0 to 10 and 10 to 20, share nothing.
    const RECT common{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                      std::min(a->bottom, b->bottom)};
    *result = IsRectEmpty(&common) ? RECT{} : common;
    return !IsRectEmpty(result);
}

BOOL UnionRect(RECT* result, const RECT* a, const RECT* b) {
    if (!result || !a || !b) return FALSE;
    // An empty rectangle is replaced by the other, so that its position does not stretch the
    // result.
    if (IsRectEmpty(a)) a = b;
    if (IsRectEmpty(b)) b = a;
    *result = IsRectEmpty(a) ? RECT{}
                             : RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                                    std::max(a->bottom, b->bottom)};
    return !IsRectEmpty(result);
}
