#include "utils/windows/hook/FileOpenDialogHook.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QMutexLocker>

namespace filedialoghook {

namespace {

QAtomicInt g_installed;

} // namespace

bool CapturedFileOpenDialog::getResultPath(QString &path) const
{
    QMutexLocker lock(&m_mutex);
    if (m_files.isEmpty() || m_files.first().isEmpty())
        return false;
    path = m_files.first();
    return true;
}

void CapturedFileOpenDialog::setResult(const QStringList &files)
{
    QMutexLocker lock(&m_mutex);
    m_files = files;
}

FileOpenDialogHook::FileOpenDialogHook(DialogCreatedHandler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
}

bool FileOpenDialogHook::install(DialogCreatedHandler handler)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || !handler || !g_installed.testAndSetOrdered(0, 1))
        return false;
    // Owned by the application; the event filter sees the events of every object.
    application->installEventFilter(new FileOpenDialogHook(std::move(handler), application));
    return true;
}

bool FileOpenDialogHook::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        if (dialog && dialog->acceptMode() == QFileDialog::AcceptOpen) {
            // Every showing is a dialog of its own, as every creation of the system's dialog is.
            auto captured = std::make_shared<CapturedFileOpenDialog>();
            disconnect(dialog, &QFileDialog::filesSelected, this, nullptr);
            const std::weak_ptr<CapturedFileOpenDialog> weak = captured;
            connect(dialog, &QFileDialog::filesSelected, this, [weak](const QStringList &files) {
                if (const auto dialogResult = weak.lock())
                    dialogResult->setResult(files);
            });
            m_handler(captured);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace filedialoghook
