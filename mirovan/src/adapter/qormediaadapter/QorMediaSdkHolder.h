#pragma once
// Starts the maker's media SDK for its first user and stops it after its last.
class QorMediaSdkHolder
{
public:
    // True when the SDK runs afterwards.
    static bool initialize();
    static void uninitialize();
    static void setLogFile();
    static int refCount();
};
