#pragma once
// The student list of an interactive lesson: a QtWebKit page at the setting "userListPageUrl"
// with its native object UserListAdapter ("userListAdapter") bound to the lesson's teacher-side
// logic of the current plug-in context. The object enters only pages of the origin loaded here
// or of one the bridge allow-list names. Main thread only.
#include <QFrame>
#include <QPointer>

#include <memory>

class WebKitView;
class UserListAdapter;

class UserListFrame : public QFrame
{
    Q_OBJECT
public:
    explicit UserListFrame(QWidget *parent = nullptr);
    ~UserListFrame() override;

    // Builds the page view once.
    void buildContent();
    // Loads the page with a new page object for the current class (the previous object goes).
    void loadPage();
    // Shows a blank page and drops the page object.
    void clearPage();

    WebKitView *webView() const { return m_webView; }
    UserListAdapter *adapter() const { return m_adapter.get(); }

private:
    QPointer<WebKitView> m_webView;
    std::unique_ptr<UserListAdapter> m_adapter;
};
