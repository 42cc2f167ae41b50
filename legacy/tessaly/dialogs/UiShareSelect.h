#pragma once
// The modal picker of what to share: every screen and window the TRTC SDK can capture, with its
// thumbnail and name, and whether the computer's own sound goes with it. Result 1 confirmed,
// 2 closed.
#include "duilib/WinImplBase.h"

#include "media/trtc/TRTCCloud.h"

#include <functional>
#include <memory>
#include <vector>

namespace tessaly {

class ShareSelectItem;

class UiShareSelect : public DuiLib::WindowImplBase
{
public:
    // Where the source list comes from: the core's TRTC wrapper unless a test gives another.
    using SourceListProvider = std::function<trtc::ITRTCScreenCaptureSourceList *()>;

    explicit UiShareSelect(bool screensOnly, SourceListProvider sources = {});
    ~UiShareSelect() override;

    // The selected entry's record; type -1 when no entry is selected (the caller treats it as a cancel).
    void selectedSource(TRTCScreenCaptureSourceInfo &out) const;
    bool systemAudioAllowed() const { return m_systemAudio; }
    int entryCount() const { return int(m_items.size()); }
    static int selectedIndex();

protected:
    LPCTSTR GetWindowClassName() const override { return L"UiShareSelect"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"Skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"ShareSelect.xml"); }
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;

private:
    void clearItems();
    void onClose();
    void onConfirm();
    void onSelectChanged(DuiLib::TNotifyUI &msg);

    bool m_screensOnly;
    bool m_systemAudio = false;
    SourceListProvider m_sources;
    std::vector<std::unique_ptr<ShareSelectItem>> m_items;
};

} // namespace tessaly
