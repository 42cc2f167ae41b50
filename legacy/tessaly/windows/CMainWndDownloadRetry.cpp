// The classic window's failed document download (2033 kind 1): the box offers a retry, which
// fetches the document again over the file server's transfer; a retry that cannot start is
// reported the same way.
#include "CMainWnd.h"

#include "common/CLogger.h"
#include "dialogs/CTQMessageBox.h"
#include "docs/CDocFileManager.h"

#include <memory>

namespace tessaly {

void CMainWnd::onFailureWithRetry(WPARAM kind, LPARAM lParam)
{
    if (kind != 1) {
        onFailureReport(kind, lParam);
        return;
    }
    const std::unique_ptr<std::uint64_t> fileId(reinterpret_cast<std::uint64_t *>(lParam));
    CDocFileManager &documents = CDocFileManager::instance();
    DocFileInfo doc;
    if (!fileId || !documents.queryFile(*fileId, 0, doc))
        return;
    const CString text = downloadFailureText(doc);
    const CString caption = languageText(110, L"Error");
    CLogger::instance().logf(L"Infor : message box %s: %s", caption.GetString(), text.GetString());
    if (showTQMessageBox(m_hWnd, text.toQString(), caption.toQString(), 5) == IDCANCEL)
        return;
    // Nothing to do while the document is fetched or shown already.
    if (!documents.needsFetch(doc.fileId, CString(), true))
        return;
    if (startDocTransfer(doc))
        return;
    CLogger::instance().logf(L"Error : try to download file again failed, file(%s), file id = %I64u",
                             doc.name.GetString(), static_cast<unsigned long long>(doc.fileId));
    postDocError(doc.fileId);
}

} // namespace tessaly
