/*
 * Shows the file and folder choosers and hands back what was picked. DoModal turns the dialog's
 * settings into a DialogRequest, and ask passes it to an installed answerer or, without one, to
 * QFileDialog. The paths come back as a list kept in m_chosen, which the getters read, so they
 * have something to report only after a DoModal that returned IDOK. An empty list stands for a
 * cancelled dialog.
 */
#include "mfc/FileDialog.h"

#include "win/Window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace mfc {

namespace {
DialogAnswerer &answerer()
{
    static DialogAnswerer a;
    return a;
}

QStringList ask(const DialogRequest &r)
{
    if (answerer())
        return answerer()(r);
    QWidget *owner = r.owner ? legacy::hostWidget(r.owner) : nullptr;
    switch (r.kind) {
    case DialogRequest::Folder: {
        const QString d = QFileDialog::getExistingDirectory(owner, r.title, r.initial, QFileDialog::ShowDirsOnly);
        // QFileDialog returns an empty path on cancel; wrapped as it is, it would make a list of
        // one entry that DoModal takes for a choice.
        return d.isEmpty() ? QStringList() : QStringList{d};
    }
    case DialogRequest::SaveFile: {
        const QString f = QFileDialog::getSaveFileName(owner, r.title, r.initial, r.qtFilter);
        return f.isEmpty() ? QStringList() : QStringList{f};
    }
    default:
        if (r.multiple)
            return QFileDialog::getOpenFileNames(owner, r.title, r.initial, r.qtFilter);
        const QString f = QFileDialog::getOpenFileName(owner, r.title, r.initial, r.qtFilter);
        return f.isEmpty() ? QStringList() : QStringList{f};
    }
}
} // namespace

void setDialogAnswerer(DialogAnswerer a)
{
    answerer() = std::move(a);
}

QString qtFilterFromMfc(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // The closing "||" leaves empty parts after the last pair, and the first empty name ends
        // the list: "A|*.a||" splits into "A", "*.a" and two empty parts, so the loop takes i = 0
        // and stops at i = 2.
        if (parts.at(i).isEmpty())
            break;
        QString name = parts.at(i);
        // Qt reads the patterns from the parentheses, so those in the MFC name are dropped first:
        // "Images (*.png;*.jpg)" becomes "Images" and ends as "Images (*.png *.jpg)".
        const int paren = name.indexOf(QLatin1Char('('));
        if (paren >= 0)
            name = name.left(paren).trimmed();
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QLatin1String("*.*"), QLatin1String("*"));
        out.append(QStringLiteral("%1 (%2)").arg(name, patterns.simplified()));
    }
    return out.join(QLatin1String(";;"));
}

} // namespace mfc

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter, CWnd *)
    : m_open(openFileDialog != FALSE)
    , m_defaultExt(defaultExt)
    , m_fileName(fileName)
    , m_filter(filter)
{
    m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal()
{
    mfc::DialogRequest r;
    r.kind = m_open ? mfc::DialogRequest::OpenFile : mfc::DialogRequest::SaveFile;
    r.multiple = m_open && (m_ofn.Flags & OFN_ALLOWMULTISELECT);
    r.title = m_ofn.lpstrTitle ? QString::fromWCharArray(m_ofn.lpstrTitle) : QString();
    const QString dir = m_ofn.lpstrInitialDir ? QString::fromWCharArray(m_ofn.lpstrInitialDir) : QString();
    r.initial = dir.isEmpty() ? m_fileName.toQString() : QDir(dir).filePath(m_fileName.toQString());
    r.qtFilter = mfc::qtFilterFromMfc(m_filter.toQString());
    r.owner = m_ofn.hwndOwner;
    m_chosen = mfc::ask(r);
    // Only a single saved name without a suffix is completed: with "txt", "report" becomes
    // "report.txt" while "report.doc" stays.
    if (!m_open && !m_defaultExt.IsEmpty() && m_chosen.size() == 1 && QFileInfo(m_chosen.first()).suffix().isEmpty())
        m_chosen.first() += QLatin1Char('.') + m_defaultExt.toQString();
    return m_chosen.isEmpty() ? IDCANCEL : IDOK;
}

CString CFileDialog::GetPathName() const
{
    return m_chosen.isEmpty() ? CString() : CString(QDir::toNativeSeparators(m_chosen.first()));
}

CString CFileDialog::GetFileName() const
{
    return m_chosen.isEmpty() ? CString() : CString(QFileInfo(m_chosen.first()).fileName());
}

CString CFileDialog::GetFileExt() const
{
    return m_chosen.isEmpty() ? CString() : CString(QFileInfo(m_chosen.first()).suffix());
}

CString CFileDialog::GetFolderPath() const
{
    return m_chosen.isEmpty() ? CString() : CString(QFileInfo(m_chosen.first()).absolutePath());
}

POSITION CFileDialog::GetStartPosition() const
{
    // A position is the one-based index of the next path stored in a pointer, which leaves null
    // free to mean the end.
    return m_chosen.isEmpty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t(1));
}

CString CFileDialog::GetNextPathName(POSITION &pos) const
{
    const auto index = reinterpret_cast<std::uintptr_t>(pos);
    if (index == 0 || index > std::uintptr_t(m_chosen.size())) {
        pos = nullptr;
        return CString();
    }
    // With two paths, position 1 returns entry 0 and moves on to 2; position 2 returns entry 1 and
    // sets null, which ends the caller's loop.
    const CString path(m_chosen.at(int(index - 1)));
    pos = index < std::uintptr_t(m_chosen.size()) ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return path;
}

// The folder travels in the base class's file name field, where DoModal below picks it up as the
// starting place.
CFolderPickerDialog::CFolderPickerDialog(LPCTSTR folder, DWORD flags, CWnd *parent)
    : CFileDialog(TRUE, nullptr, folder, flags, nullptr, parent)
{
}

INT_PTR CFolderPickerDialog::DoModal()
{
    mfc::DialogRequest r;
    r.kind = mfc::DialogRequest::Folder;
    r.initial = m_fileName.toQString();
    r.title = m_ofn.lpstrTitle ? QString::fromWCharArray(m_ofn.lpstrTitle) : QString();
    r.owner = m_ofn.hwndOwner;
    m_chosen = mfc::ask(r);
    return m_chosen.isEmpty() ? IDCANCEL : IDOK;
}
