#pragma once
// MFC's file and folder choosers: CFileDialog (open, save, several files at once) and
// CFolderPickerDialog, shown by QFileDialog. Tests answer them through setDialogAnswerer instead.
#include "mfc/CString.h"

#include <QStringList>

#include <functional>

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_DONTADDTORECENT = 0x02000000;

using POSITION = void *;

namespace mfc {

struct DialogRequest
{
    enum Kind { OpenFile, SaveFile, Folder } kind = OpenFile;
    bool multiple = false;
    QString title;
    QString initial;   // file name or folder
    QString qtFilter;  // "Images (*.png *.jpg);;All (*)"
    HWND owner = 0;    // the window the dialog is modal to; 0 for none
};
// Returns the chosen paths; empty for a cancelled dialog.
using DialogAnswerer = std::function<QStringList(const DialogRequest &)>;
// An empty answerer restores QFileDialog.
void setDialogAnswerer(DialogAnswerer answerer);
// "Images (*.png;*.jpg)|*.png;*.jpg|All|*.*||" in the Qt form.
QString qtFilterFromMfc(const QString &filter);

} // namespace mfc

class CWnd;

class CFileDialog
{
public:
    CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt = nullptr, LPCTSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr, CWnd *parent = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK with the choice, IDCANCEL without.
    virtual INT_PTR DoModal();
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFolderPath() const;
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION &pos) const;

    struct
    {
        DWORD Flags = 0;
        HWND hwndOwner = 0;
        LPCWSTR lpstrTitle = nullptr;
        LPCWSTR lpstrInitialDir = nullptr;
    } m_ofn;

protected:
    bool m_open;
    CString m_defaultExt;
    CString m_fileName;
    CString m_filter;
    QStringList m_chosen;
};

// Picks one file-system folder (never a file); m_ofn.hwndOwner owns it.
class CFolderPickerDialog : public CFileDialog
{
public:
    explicit CFolderPickerDialog(LPCTSTR folder = nullptr, DWORD flags = 0, CWnd *parent = nullptr);
    INT_PTR DoModal() override;
};
