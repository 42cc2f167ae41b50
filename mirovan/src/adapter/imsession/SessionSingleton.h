#pragma once
// The process-wide sessions: created once by their createInstance, reached through instance
// (null before), deleted at process exit by a static guard registered with the creation.
// Main thread only.
template <typename T> class SessionSingleton
{
public:
    static T *create()
    {
        if (!object()) {
            static Guard guard;
            object() = new T();
        }
        return object();
    }
    static T *get() { return object(); }

private:
    struct Guard
    {
        ~Guard()
        {
            delete object();
            object() = nullptr;
        }
    };
    static T *&object()
    {
        static T *p = nullptr;
        return p;
    }
};
