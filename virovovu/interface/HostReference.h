#pragma once
// A host object held by its reference count, as the host interfaces hand them over.

// Holds `next` in `slot` in place of what it held: the new one is taken before the old one is
// let go, so that handing over the object already held never lets its count reach 0 between.
template <class T>
void holdHostReference(T *&slot, T *next)
{
    if (next)
        next->AddRef();
    T *previous = slot;
    slot = next;
    if (previous)
        previous->Release();
}
