#pragma once
// Sees every file-open dialog the process opens: the client's own file dialogs and the web
// views' file choosers, which open the same Qt file dialog. It stands in for the detour on the
// system's creation of the file-open dialog object: installed once per process, it hands each
// new dialog to one handler, and the dialog later tells what the user picked.
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace filedialoghook {

// One opened file-open dialog; shared by the hook and whoever captured it.
class CapturedFileOpenDialog
{
public:
    // The picked file's path: false while the dialog is open, when it was cancelled, or when it
    // gave no local file.
    bool getResultPath(QString &path) const;
    void setResult(const QStringList &files);

private:
    mutable QMutex m_mutex;  // set on the dialog's thread, read wherever the capture went
    QStringList m_files;
};

using DialogCreatedHandler = std::function<void(const std::shared_ptr<CapturedFileOpenDialog> &)>;

class FileOpenDialogHook : public QObject
{
    Q_OBJECT
public:
    // Installs the hook on the application object; false without an application and when it
    // was installed before (it initialises once per process). The hook lives as long as the
    // application.
    static bool install(DialogCreatedHandler handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FileOpenDialogHook(DialogCreatedHandler handler, QObject *parent);

    DialogCreatedHandler m_handler;
};

} // namespace filedialoghook
