#pragma once
// The base of the native objects that talk to a QtWebKit page: the view whose page they talk
// to and whether the page (or the channel behind the object) has logged in.
#include <QObject>

class WebKitView;

class CommunicatorBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void setAttachView(WebKitView *view) { m_attachView = view; }
    WebKitView *attachView() const { return m_attachView; }
    // Calls onLoginStateChanged only when the value changes.
    void setLoginState(bool state);
    bool loginState() const { return m_loginState; }

    // Plain virtuals, not slots: a page sees every slot of its object and must not reach these.
    // Adds the object's names to the attached page's window object; the view calls it whenever
    // the window object is cleared.
    virtual void injectObjects() {}
    // Clears what was kept for one class; the logged-in flag goes without onLoginStateChanged.
    virtual void reset() { m_loginState = false; }
    virtual void onLoginStateChanged(bool state) { Q_UNUSED(state) }

private:
    WebKitView *m_attachView = nullptr; // not owned
    bool m_loginState = false;
};
