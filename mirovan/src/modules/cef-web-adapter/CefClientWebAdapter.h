#pragma once
// The native bridge object of the client's own web pages, bound to one browser view; the page
// calls its tagged methods, which come out as these signals.
#include "model/ClassEntry.h"
#include "modules/cef-web-adapter/CefWebAdapter.h"

class ClassEntry;

class CefClientWebAdapter : public CefWebAdapter
{
    Q_OBJECT
public:
    // The adapter is a child of the view it serves.
    explicit CefClientWebAdapter(QObject *view);

    // Tells the page whether the workbench window is open.
    void setKivraWorkbenchIsOpen(bool open);

signals:
    void signal_joinClassRoom(const ClassEntry *classEntry);
    void signal_logout();
    void signal_exitApp();
    // An empty address closes the workbench.
    void signal_showKivraWorkbench(QString url);
    void signal_getKivraWorkbenchIsOpen();
    // A percent-encoded JSON text with "url" and "title".
    void signal_showCefView(QString json);
    void signal_showDeviceTestView(QString url);
};
