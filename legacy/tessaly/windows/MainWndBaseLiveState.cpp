// The main windows' live state: what the own user puts on the air (2030), the live document the
// server announces (2080) and a document removed from the class (2081).
#include "LiveState.h"
#include "MainWndBase.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/Utilities.h"
#include "controls/CTabWnd.h"
#include "dialogs/CLiveAVWnd.h"
#include "docs/CDocFileManager.h"
#include "duilib/UIControl.h"
#include "media/TRTCCloudCore.h"
#include "store/CSqliteMgr.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <memory>

namespace tessaly {

using namespace livestate;

// Tells whether changes of the live state are sent out. In other room states onLiveChanged still
// records them locally.
bool MainWndBase::roomPublishes() const
{
    const std::uint32_t state = CGlobalContext::instance()->roomState();
    return state == 2 || state == 5;
}

// Stores the 11 byte document part and brings the whiteboard in line with it. In a state byte the
// top two bits tell whether it is live and the low six give its position.
void MainWndBase::applyLiveDocument(const std::uint8_t state[11])
{
    m_liveState[0] = std::uint8_t((m_liveState[0] | 0x01) & ~0x02);
    std::memcpy(&m_liveState[Document], state, 11);
    std::uint8_t &whiteboard = m_liveState[WhiteboardByte];
    // A live document takes the whiteboard off the air; a document that is not live leaves the
    // whiteboard's live bits alone.
    if (isLive(m_liveState[DocumentByte]))
        whiteboard &= 0x3F;
    // The whiteboard always follows the document's position. Example: document 0x41 and whiteboard
    // 0x42 leave the whiteboard at 0x01, off the air at position 1.
    whiteboard = std::uint8_t((whiteboard & 0xC0) | (m_liveState[DocumentByte] & 0x3F));
}

// The mirror of applyLiveDocument, for a 3 byte whiteboard part. Example: a whiteboard of 0x01,
// not live, turns a document of 0x40 into 0x41, still live but moved to position 1.
void MainWndBase::applyLiveWhiteboard(const std::uint8_t state[3])
{
    m_liveState[0] = std::uint8_t((m_liveState[0] | 0x02) & ~0x01);
    std::memcpy(&m_liveState[Whiteboard], state, 3);
    std::uint8_t &document = m_liveState[DocumentByte];
    if (isLive(m_liveState[WhiteboardByte]))
        document &= 0x3F;
    document = std::uint8_t((document & 0xC0) | (m_liveState[WhiteboardByte] & 0x3F));
}

// Sends the live whiteboard or document once more after a share or the camera gave up the main
// area. While either still holds it, or when no content is live, nothing is sent.
void MainWndBase::reannounceContent()
{
    const bool shareLive = m_liveState[0] & 0x04;
    // The camera fills the main area only when live at position 1: 0x41 does, 0x42 and 0x01 do
    // not.
    const bool cameraFills = isLive(m_liveState[CameraByte]) && (m_liveState[CameraByte] & 0x3F) == 1;
    if (shareLive || cameraFills)
        return;
    if (isLive(m_liveState[WhiteboardByte]))
        m_protocol->sendLiveWb(&m_liveState[Whiteboard]);
    else if (isLive(m_liveState[DocumentByte]))
        m_protocol->sendLiveDoc(&m_liveState[Document]);
}

// True when a document or whiteboard is live and neither a share nor a live camera at position 1
// takes precedence. It reads m_liveState, so callers must update that first.
bool MainWndBase::liveContentHasMainArea() const
{
    const std::uint8_t camera = m_liveState[CameraByte];
    return !(m_liveState[Flags] & ShareLive) && !(isLive(camera) && position(camera) == 1)
           && (isLive(m_liveState[DocumentByte]) || isLive(m_liveState[WhiteboardByte]));
}

void MainWndBase::showLiveContentInMain()
{
    if (liveContentHasMainArea() && sharedScreenMode() == 0)
        showDocInMain(true);
}

// Handler of message 2030, which informLiveChanged sends or posts. Kinds 1 to 3 carry a byte array
// made with new[] in lParam, which this method owns and frees; kinds 4 and 5 carry plain on or
// off. The state is recorded in any room state but announced only while the room publishes.
void MainWndBase::onLiveChanged(WPARAM kind, LPARAM lParam)
{
    CLogger &log = CLogger::instance();
    const bool publishing = roomPublishes();
    // A reference, not a copy, so the log lines below show the state after the change.
    const auto &s = m_liveState;
    switch (kind) {
    // Needs at least 3 bytes. A null pointer changes nothing and announces the stored whiteboard
    // again.
    case 1: {
        std::unique_ptr<std::uint8_t[]> state(reinterpret_cast<std::uint8_t *>(lParam));
        if (state)
            applyLiveWhiteboard(state.get());
        if (publishing) {
            m_protocol->sendLiveWb(&m_liveState[Whiteboard]);
            log.logf(L"Infor : Inform Live Changed---WB(live=%d,page=%d,pos=%d)", s[WhiteboardByte] >> 6,
                     int(pageAt(s, Whiteboard)), s[WhiteboardByte] & 0x3F);
        }
        return;
    }
    // Needs at least 11 bytes; null announces the stored document again.
    case 2: {
        std::unique_ptr<std::uint8_t[]> state(reinterpret_cast<std::uint8_t *>(lParam));
        if (state)
            applyLiveDocument(state.get());
        // Page 0 is only logged; the state is still recorded and announced.
        if (pageAt(s, Document) == 0)
            log.logf(L"Error : What ? Inform live changed, PPT page = %d", 0);
        if (publishing) {
            m_protocol->sendLiveDoc(&m_liveState[Document]);
            log.logf(L"Infor : Inform Live Changed---PPT(live=%d,ID=%I64d,page=%d,pos=%d)", s[DocumentByte] >> 6,
                     static_cast<long long>(fileIdOf(s)), int(pageAt(s, Document)), s[DocumentByte] & 0x3F);
        }
        return;
    }
    // Needs at least 2 bytes, the camera's part of the state; null keeps the stored one.
    case 3: {
        std::unique_ptr<std::uint8_t[]> camera(reinterpret_cast<std::uint8_t *>(lParam));
        if (camera) {
            m_liveState[0] |= 0x08;
            std::memcpy(&m_liveState[Camera], camera.get(), 2);
        }
        if (publishing) {
            m_protocol->sendType822(&m_liveState[Camera]);
            log.logf(L"Infor : Inform Live Changed---Camera(live=%d,pos=%d)", s[CameraByte] >> 6, s[CameraByte] & 0x3F);
            // Only a camera that is off, at a position other than 1 and with no share running,
            // leads to a new announcement. Example: 0x02 passes, 0x01 and 0x42 do not.
            if ((s[CameraByte] & 0x3F) != 1 && !isLive(s[CameraByte]) && !(s[0] & 0x04)) {
                reannounceContent();
                log.logf(L"Infor : Re-inform Live Changed---wb(live=%d,page=%d,pos=%d); ppt(live=%d,ID=%I64d,page=%d,pos=%d)",
                         s[WhiteboardByte] >> 6, int(pageAt(s, Whiteboard)), s[WhiteboardByte] & 0x3F,
                         s[DocumentByte] >> 6, static_cast<long long>(fileIdOf(s)), int(pageAt(s, Document)),
                         s[DocumentByte] & 0x3F);
                // The camera left the document area: the documents take it back.
                if (sharedScreenMode() == 0)
                    showDocInMain(true);
            }
        }
        // Done whether or not the room publishes, so a live camera uses the chosen device before
        // class too.
        if (isLive(s[CameraByte]))
            TRTCCloudCore::instance()->selectCamera(CGlobalContext::instance()->cameraId());
        if (CLiveAVWnd *live = presenterWindow())
            ::InvalidateRect(live->GetHWND(), nullptr, TRUE);
        return;
    }
    // The share bit is changed before anything else, because reannounceContent stays silent while
    // it is set.
    case 4:
        if (lParam)
            m_liveState[0] |= 0x04;
        else
            m_liveState[0] &= ~0x04;
        if (publishing) {
            m_protocol->sendType823(lParam != 0);
            log.logf(L"Infor : Inform Live Changed---Screen(live=%d)", lParam ? 1 : 0);
            // Once the share is over, the others need to be told again which content is live.
            if (!lParam) {
                reannounceContent();
                log.logf(L"Infor : Re-inform Live Changed---ppt(live=%d,ID=%I64d,page=%d,pos=%d); wb(live=%d,page=%d,pos=%d)",
                         s[DocumentByte] >> 6, static_cast<long long>(fileIdOf(s)), int(pageAt(s, Document)),
                         s[DocumentByte] & 0x3F, s[WhiteboardByte] >> 6, int(pageAt(s, Whiteboard)),
                         s[WhiteboardByte] & 0x3F);
            }
            onOwnShareChanged(lParam != 0);
        }
        return;
    case 5: {
        if (lParam)
            m_liveState[0] |= 0x10;
        else
            m_liveState[0] &= ~0x10;
        const std::uint32_t state = CGlobalContext::instance()->roomState();
        // While publishing the real value is sent; in room state 4 it is always off, whatever
        // lParam says; in other states nothing goes out.
        if (publishing)
            m_protocol->sendType839(lParam != 0);
        else if (state == 4)
            m_protocol->sendType839(false);
        log.logf(L"Infor : Inform Live Changed---MediaFile(RoomState=%d,l_bLive=%d)", int(state), lParam ? 1 : 0);
        return;
    }
    default: return;
    }
}

// Takes the own camera and share off the air and sends that directly, without message 2030. False
// means the own role does not run the class and nothing was touched.
bool MainWndBase::takeOwnMediaOffAir()
{
    if (!classRunsForOwnRole())
        return false;
    TRTCCloudCore *core = TRTCCloudCore::instance();
    std::uint8_t &camera = m_liveState[CameraByte];
    if (isLive(camera)) {
        core->stopLocalPreview();
        // Drops the live bits and keeps the position, 0x41 becoming 0x01. The name refers into
        // m_liveState, so the message sent below already carries the new byte.
        camera = std::uint8_t(position(camera));
        m_liveState[Flags] |= CameraSet;
        m_protocol->sendType822(&m_liveState[Camera]);
    }
    if (m_liveState[Flags] & ShareLive) {
        core->stopScreenCapture();
        m_protocol->sendType823(false);
    }
    // Stopped even when neither camera nor share was live.
    stopTimer(RecordClockTimer);
    return true;
}

// Takes over a complete state in one go by passing its parts to the handlers for single changes.
// The record is only read here and not freed; null is ignored.
void MainWndBase::onLivingStateChanged(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const LivingStateRecord *>(lParam);
    if (!record)
        return;
    const Bytes &s = record->bytes;
    const bool share = s[Flags] & ShareLive;
    // The test of liveContentHasMainArea, made on the received bytes because m_liveState still
    // holds the earlier state.
    if (!share && !(isLive(s[CameraByte]) && position(s[CameraByte]) == 1)) {
        // At most one content is opened, and the document wins if both bytes say live.
        if (isLive(s[DocumentByte])) {
            // Copied into a real record, since the bytes inside the array need not be aligned for
            // its fields.
            LiveDocRecord document;
            std::memcpy(&document, &s[Document], sizeof document);
            liveDocument(document);
        } else if (isLive(s[WhiteboardByte])) {
            liveWhiteboard(pageAt(s, Whiteboard), s[WhiteboardByte]);
        }
    }
    onLiveScreenShare(share);
    applyLiveCamera(cameraRecordOf(s));
    // Stored whole at the end: liveDocument has adjusted the whiteboard byte on its way, and this
    // copy makes every byte equal to the received record again.
    m_liveState = s;
    CLogger::instance().logf(L"Infor : User=%s; On Living State Changed--- wb(live--%d,page--%d,pos--%d); "
                             L"doc(live--%d,page--%d,pos--%d,fileid=%I64u); camera(live--%d,pos--%d)",
                             CGlobalContext::instance()->userName().GetString(), int(isLive(s[WhiteboardByte])),
                             int(pageAt(s, Whiteboard)), position(s[WhiteboardByte]), int(isLive(s[DocumentByte])),
                             int(pageAt(s, Document)), position(s[DocumentByte]),
                             static_cast<unsigned long long>(fileIdOf(s)), int(isLive(s[CameraByte])),
                             position(s[CameraByte]));
}

void MainWndBase::onLiveDocument(WPARAM, LPARAM lParam)
{
    if (const auto *record = reinterpret_cast<const LiveDocRecord *>(lParam))
        liveDocument(*record);
}

// Common path for a single document message, a complete state and the stored document. The state
// goes first, since showLiveContentInMain at the end decides by it.
void MainWndBase::liveDocument(const LiveDocRecord &record)
{
    applyLiveDocument(reinterpret_cast<const std::uint8_t *>(&record));
    CLogger::instance().logf(L"Infor : On Live Doc---ID=%I64u,live=%d,page=%d,pos=%d",
                             static_cast<unsigned long long>(record.documentId), record.state >> 6, int(record.page),
                             record.state & 0x3F);
    // The page is recorded with the document manager before the document is shown.
    CDocFileManager::instance().setCurrentPage(record.documentId, record.page);
    showLiveDocument(record.documentId, record.page);
    // The documents take the main area back unless a share or the camera there holds it.
    showLiveContentInMain();
}

// Shows the document already held in m_liveState again. It goes through a local copy because
// applyLiveDocument copies the record back into the same bytes, and memcpy must not get
// overlapping ranges.
void MainWndBase::applyStoredLiveDocument()
{
    LiveDocRecord record;
    std::memcpy(&record, &m_liveState[Document], sizeof record);
    liveDocument(record);
}

// Here wParam is the user who asks for the removal. A record with neither an id nor an argument
// names no document and is dropped, as is one that queryFile does not find.
void MainWndBase::onDocumentChanged(WPARAM wParam, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const DocRemoveRecord *>(lParam);
    if (!record || (!record->documentId && !record->argument))
        return;
    // Only the document's owner, the server, a teacher or the assistant may remove it.
    const auto sender = std::uint32_t(wParam);
    CDocFileManager &documents = CDocFileManager::instance();
    DocFileInfo info;
    if (!documents.queryFile(record->documentId, record->argument, info))
        return;
    // The owner passes without a further check; for anyone else acceptCommand decides from the
    // member list.
    if (sender != info.owner && !acceptCommand(m_members, sender, WM_USER_DOC_REMOVE))
        return;
    // The order counts: the transfer is cancelled and the tab removed before the files are
    // deleted, so that neither still works with a file that is going away.
    documents.cancelTransfer(info.fileId, info.cookie, m_hWnd, TransferParkTimer, 15000);
    documents.removeFile(info);
    if (CTabWnd *tabs = tabWindow())
        tabs->removeDocTab(info.fileId);
    removeDocumentFiles(info);
}

// Deletes what the document left on disk, but only in state 7 or once unpacked; in any other state
// nothing is touched.
void MainWndBase::removeDocumentFiles(const DocFileInfo &info)
{
    if (info.state != 7 && info.state != CDocFileManager::kUnpacked)
        return;
    // Exactly this document's package and unpacked folder: names are matched whole, so removing
    // document 12 never touches the files of document 123.
    const QString folder = (info.folder.IsEmpty() ? downloadFolder() : info.folder).toQString();
    // Document 12 has its package under "12" and its unpacked pages under "12_p".
    const QString id = QString::number(info.fileId);
    QDir dir(folder);
    if (info.state == CDocFileManager::kUnpacked) {
        // The package and the stored pages go only once the slides are gone, so a folder that
        // cannot be removed keeps the document whole; one already gone counts as removed.
        QDir unpacked(dir.filePath(id + "_p"));
        if (unpacked.exists() && !unpacked.removeRecursively()) {
            CLogger::instance().logf(L"Error : remove document folder failed, file id = %I64u",
                                     static_cast<unsigned long long>(info.fileId));
            return;
        }
    }
    // The package may be a single file or a directory. From a directory only the files directly
    // inside go, hidden ones included; subfolders and the directory itself stay.
    const QFileInfo package(dir.filePath(id));
    // A download keeps its package as a file named by the id, so that file goes as well.
    if (package.isFile())
        QFile::remove(package.filePath());
    else if (package.isDir())
        for (const QFileInfo &file : QDir(package.filePath()).entryInfoList(QDir::Files | QDir::Hidden))
            QFile::remove(file.filePath());
    // Only an unpacked document has its stored pages deleted, keyed by document and room.
    if (info.state == CDocFileManager::kUnpacked)
        if (IDBMgr *store = CSqliteMgr::instance())
            store->DeletePPTInfo(info.fileId, CGlobalContext::instance()->roomInfo().roomId);
}

// Switches the main area when a share starts or ends. A nonzero member is the user whose sub
// stream fills the share view; zero leads to showScreenShare.
void MainWndBase::showLiveScreenShare(bool live, std::uint32_t member)
{
    CGlobalContext *context = CGlobalContext::instance();
    CLogger::instance().logf(L"Infor : On Live Screen Share, live=%d", int(live));
    const int role = context->userRole();
    const std::uint32_t state = context->roomState();
    // The one presenting is a teacher in room state 2 or role 5 in room state 5; only there are
    // the buttons at the end changed.
    const bool presenting = (isTeacherRole(role) && state == 2) || (role == 5 && state == 5);
    if (live) {
        m_liveState[Flags] |= ShareLive;
        // The share takes the main area from the documents.
        if (member) {
            // No showDocInMain here, as showShareView hides the documents itself.
            showShareView(member);
        } else {
            showDocInMain(false);
            showScreenShare();
        }
    } else {
        // In this mode the end of a share is ignored entirely: the method leaves before the share
        // bit, the view or a button changes.
        if (sharedScreenMode() == 2)
            return;
        TRTCCloudCore *engine = TRTCCloudCore::instance();
        engine->stopScreenCapture();
        if (trtc::ITRTCCloud *cloud = engine->cloud())
            cloud->stopSystemAudioLoopback();
        // Cleared before liveContentHasMainArea is asked below, which would otherwise still say no
        // and leave the documents hidden.
        m_liveState[Flags] &= ~ShareLive;
        showControl(L"smallwindowbtn", false);
        if (m_compactStrip.on())
            setCompactMode(false, m_compactStrip.wide(), true);
        if (liveContentHasMainArea())
            showDocInMain(true);
        // Besides hiding the window this stops the sharer's sub stream, if one was being shown.
        hideShareView();
    }
    if (!presenting)
        return;
    // During a share the presenter can neither add a whiteboard, upload, nor tick a second share;
    // the end of the share enables these again.
    for (const wchar_t *name : {L"NewWbBtn", L"UploadFileBtn", L"UploadImageBtn", L"ScreenShareCheck"})
        if (DuiLib::CControlUI *c = control(name))
            c->SetEnabled(!live);
    // The camera box is enabled at the start of a share as well as at its end.
    if (DuiLib::CControlUI *video = control(L"VideoCheck"))
        video->SetEnabled(true);
}

} // namespace tessaly
