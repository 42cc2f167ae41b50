#pragma once
// The updater's only window, 398 x 272: the progress of the installer download, a message, or a
// failure page with Retry, Cancel and a download link. It owns the download, turns its result
// codes into texts, and after a completed installation starts the client again and closes.
#include "HttpDownload.h"
#include "WindowWnd.h"

#include <QFont>
#include <QString>

#include <memory>
#include <string>

namespace update {

enum class ViewState { Message = 0, Progress = 1, Failure = 2 };

class CDownloadWnd : public CWindowWnd
{
public:
    CDownloadWnd(const std::wstring &url, const std::wstring &displayName, const std::wstring &clientPath,
                 const std::wstring &clientArguments);
    ~CDownloadWnd() override;

    const wchar_t *className() const override { return L"DOWNLOADWND"; }
    void onCreated() override { startDownload(); }
    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void startDownload();
    void stopDownload();

    // What the window shows, for its callers and tests.
    ViewState view() const { return m_view; }
    int percentage() const { return m_percentage; }
    int errorValue() const { return m_errorValue; }
    const std::wstring &messageText() const { return m_messageText; }
    const std::wstring &failureText() const { return m_failureText; }
    const QString &fontFamily() const { return m_fontFamily; }
    // The six rectangles: bottom button, failure Cancel, close box, Retry, link, progress area.
    enum Button { Bottom, FailureCancel, Close, Retry, Link, ProgressArea, ButtonCount };
    RECT buttonRect(Button b) const { return m_rects[b]; }
    // The text for a result code.
    static std::wstring textForCode(int code);
    // A press of a named button ("bottom", "close", "retry", "cancel", "link") at its centre.
    void press(const QString &button);

private:
    void chooseFontFamily();
    void onDownloadStatus(int code, int value);
    void onMouseMove(int x, int y);
    LRESULT onLButtonUp(int x, int y);
    void setView(ViewState view, const std::wstring &text = std::wstring());
    void layout();
    bool shows(Button b) const;
    void paint();
    QFont font(int pixels, bool bold) const;

    int m_lastX = 0;
    int m_lastY = 0;
    ViewState m_view = ViewState::Progress;
    int m_errorValue = 0;
    int m_titleBarHeight = 41;
    int m_percentage = 0;
    int m_bottomBarHeight = 40;
    RECT m_rects[ButtonCount] = {};
    std::wstring m_messageText;
    std::wstring m_failureText;
    // Close box, Retry, bottom button, failure Cancel: 8 while hovered.
    int m_hoverClose = 0;
    int m_hoverRetry = 0;
    int m_hoverBottom = 0;
    int m_hoverCancel = 0;
    std::wstring m_url;
    std::wstring m_displayName;
    std::wstring m_clientPath;
    std::wstring m_clientArguments;
    std::unique_ptr<CHttpDownload> m_download;
    QString m_fontFamily;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace update
