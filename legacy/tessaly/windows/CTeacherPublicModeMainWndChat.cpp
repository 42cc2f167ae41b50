// The teacher window's chat, gifts, screenshots and local settings: received texts and gifts in
// the shared chat output and lanes, the own texts, flowers and emoticons, the stored font kept up
// to date, the record box and the volume boxes' slider, the options read at the first join.
#include "CTeacherPublicModeMainWnd.h"
#include "SystemReport.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CTabWnd.h"
#include "store/CSqliteMgr.h"

#include "duilib/UICommonControls.h"

namespace tessaly {

bool CTeacherPublicModeMainWnd::onFeatureNotify(DuiLib::TNotifyUI &msg)
{
    if (onVolumeBoxHover(msg) || onChatNotify(msg))
        return true;
    const CString type = msg.sType;
    const CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
    if (type == L"selectchanged" && name == L"RecordCheck") {
        if (auto *box = dynamic_cast<DuiLib::COptionUI *>(msg.pSender))
            onRecordCheck(box);
        return true;
    }
    if (type == L"selectchanged"
        && (name == L"BoldCheck" || name == L"ItalicCheck" || name == L"UnderlineCheck")) {
        onChatFontChanged(msg);
        return true;
    }
    return false;
}

void CTeacherPublicModeMainWnd::reportLoginStatistics()
{
    // On the window's request task, which 2040 ends.
    queueWebRequest(appLoginReportUrl());
}

void CTeacherPublicModeMainWnd::chatFontChanged()
{
    MainWndBase::chatFontChanged();
    // Kept for the next class, as this window's chat font is described; the store's own list of
    // its callers names no writer of the font.
    CSqliteMgr::instance()->SaveFontInfo(m_chatFont);
}

void CTeacherPublicModeMainWnd::onChatFontChanged(DuiLib::TNotifyUI &msg)
{
    auto *box = dynamic_cast<DuiLib::COptionUI *>(msg.pSender);
    if (!box)
        return;
    const CString name = box->GetName();
    std::uint8_t &field = name == L"BoldCheck" ? m_chatFont.bold
                          : name == L"UnderlineCheck" ? m_chatFont.underline : m_chatFont.italic;
    field = box->IsSelected() ? 1 : 0;
    chatFontChanged();
}

bool CTeacherPublicModeMainWnd::onFeatureClick(const CString &name)
{
    if (onChatButton(name))
        return true;
    if (name == L"CaptureBtn") {
        // The folder's tip speaks only from the language table.
        takeScreenshot(true);
        return true;
    }
    if (name == L"RecordAnswerBtn") {
        // The tip's text lives only in the language table: without one there is nothing to say.
        if (CGlobalContext::instance()->languageTable().isEmpty())
            return true;
        // The link opens the folder, so it ends in one separator, also for a folder stored with one.
        showCaptureTip(languageText(361, L""),
                       folderWithSeparator(CGlobalContext::instance()->options().recordpath.toQString()), 0xFF363C42);
        return true;
    }
    if (name == L"UploadFileBtn") {
        OnUploadFile();
        return true;
    }
    if (name == L"UploadImageBtn") {
        OnUploadImages();
        return true;
    }
    return false;
}

} // namespace tessaly
