#pragma once
// The embedded browser's process-wide set-up. The browser itself comes with the web views; until
// then initialisation only marks the browser manager as up.
class CefWebView
{
public:
    static void initialize();
    static void uninitialize();
    static bool isInitialized();
};
