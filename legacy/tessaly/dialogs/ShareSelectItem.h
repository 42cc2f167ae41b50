#pragma once
// One entry of the share picker: its controls from "ShareSelectItem.xml" (thumbnail frame, name,
// option, by position) and its capture source, whose name it keeps a copy of.
#include "duilib/UIBase.h"

#include "media/trtc/TRTCCloud.h"

#include <QString>

namespace DuiLib {
class CPaintManagerUI;
class CContainerUI;
} // namespace DuiLib

namespace tessaly {

class ShareSelectItem : public DuiLib::IDialogBuilderCallback
{
public:
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;

    // The entry's controls in the manager; false when the skin cannot be built.
    bool createView(DuiLib::CPaintManagerUI &manager);
    void setSource(const TRTCScreenCaptureSourceEntry &entry);
    void setSelected(bool selected);
    bool ownsOption(DuiLib::CControlUI *control) const;

    DuiLib::CControlUI *root() const { return m_root; }
    const TRTCScreenCaptureSourceInfo &source() const { return m_source; }
    const QString &shownName() const { return m_shownName; }

private:
    DuiLib::CControlUI *child(int index) const;

    DuiLib::CControlUI *m_root = nullptr; // owned by the window's control tree once added
    TRTCScreenCaptureSourceInfo m_source{-1, 0, nullptr, {}};
    QByteArray m_name;
    QString m_shownName;
};

} // namespace tessaly
