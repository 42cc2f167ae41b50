// A whiteboard library without DllInit: the host must refuse it.
extern "C" __attribute__((visibility("default"))) bool DllCreateInstance(int, void **out)
{
    if (out)
        *out = nullptr;
    return false;
}
