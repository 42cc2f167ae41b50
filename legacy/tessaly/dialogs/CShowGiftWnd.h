#pragma once
// One lane of gift notices over the chat: "<sender> 送出 <gift> X <count>" with the gift's
// picture slides in from the right, holds three seconds, hides and tells its parent (2058) that
// the lane is free for the next queued gift.
#include "duilib/WinImplBase.h"

#include "app/ContextRecords.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tessaly {

struct GiftNoticeRequest
{
    struct Message
    {
        QString senderName;
        std::uint16_t count = 0;
    };
    std::optional<Message> message; // none: the lane only hides
    GiftInfo gift;
};

class CShowGiftWnd : public DuiLib::WindowImplBase
{
public:
    static constexpr UINT kSlideTimer = 1000;
    static constexpr UINT kHoldTimer = 1002;

    CShowGiftWnd(int left, int top, int right, int bottom);

    void setShowPermission(bool allowed) { m_allowed = allowed; }
    bool showPermission() const { return m_allowed; }
    // A notice runs (slides or holds, shown or not) until the lane reports itself free (2058).
    bool busy() const { return m_busy; }
    void moveArea(int left, int top, int right, int bottom);
    RECT area() const { return m_area; }

    // The sender's name as the notice shows it: cut to what fits 140 pixels of bold 12-pixel
    // "Microsoft YaHei", followed by '..."'.
    static QString fittedName(const QString &name);

protected:
    LPCTSTR GetWindowClassName() const override { return L"__TessalyCShowGiftWnd__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"ShowGiftWnd.xml"); }
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void Notify(DuiLib::TNotifyUI &) override {}
    void OnFinalMessage(HWND hWnd) override;
    // Filters nothing, so Escape does not close the window.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;

private:
    friend void showGiftNotice(CShowGiftWnd *window, const GiftNoticeRequest &request);
    void show(const GiftNoticeRequest &request);
    void slide();
    void endHold();
    POINT positionInParent() const;

    RECT m_area;
    bool m_allowed = true;
    bool m_busy = false;
};

void showGiftNotice(CShowGiftWnd *window, const GiftNoticeRequest &request);

} // namespace tessaly
