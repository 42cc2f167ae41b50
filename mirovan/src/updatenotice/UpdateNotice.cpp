#include "updatenotice/UpdateNotice.h"

#include "ClientContext.h"
#include "logtext/LoggedMessage.h"
#include "win32/deviceid/CSeqIDGen.h"
#include "utils/json/Json.h"
#include "view/MainWindow.h"
#include "win32/msg/Messages.h"
#include "win32/process/Process.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>
#include <QTimer>

QString innerInstitutionId;
QString updateState;
bool updateIsDownload = false;
QString updateTipText;
QString updateDownloadUrl;

namespace {

const char kUpdaterFile[] = "tovrin.exe";
constexpr int kCheckDelayMs = 1000;

bool g_updateNimbaraCalled = false;

} // namespace

bool checkMSInst()
{
    ClientContext *context = ClientContext::instance();
    const QString text = context ? context->getRuntimeValue(QStringLiteral("update_info")) : QString();
    qDebug().noquote().nospace() << "checkMSInst updateInfo = " << loggedMessage(text);
    if (text.isEmpty())
        return true;
    Json notice(text);
    innerInstitutionId = notice.getString(QStringLiteral("inner_institution_id"));
    updateState = notice.getString(QStringLiteral("update"));
    updateIsDownload = notice.getString(QStringLiteral("is_download")) == QLatin1String("1");
    updateTipText = notice.getString(QStringLiteral("tip_text"));
    updateDownloadUrl = notice.getString(QStringLiteral("download_url"));
    return false;
}

void updateNimbara()
{
    const ClientContext *context = ClientContext::instance();
    if (g_updateNimbaraCalled && !(context && context->isEnteredClassRoom())) {
        qDebug() << "updateNimbara only call once";
        return;
    }
    g_updateNimbaraCalled = true;
    qDebug() << "updateNimbara start";
    QTimer::singleShot(kCheckDelayMs, QCoreApplication::instance(), &autoCheckUpdate);
}

void autoCheckUpdate()
{
    qDebug() << "autoCheckUpdate";
    if (!MainWindow::instance()) {
        qDebug() << "autoCheckUpdate mainwindow is null";
        return;
    }
    startUpdater(QStringLiteral("auto"), QStringLiteral("checkupdate"), &innerInstitutionId);
}

QStringList updaterArguments(const QString &mode, const QString &action, const QString *innerInstitution)
{
    MainWindow *window = MainWindow::instance();
    if (!window)
        return {};
    char guid[33] = {};
    if (!getDeviceGuid(guid, sizeof guid) || guid[0] == '\0') {
        qDebug() << "got an error when fetching guid";
        return {};
    }
    ClientContext *context = ClientContext::instance();
    QString language = context ? context->getLanguage() : QStringLiteral("ch");
    if (language == QLatin1String("ch"))
        language = QStringLiteral("cn");
    QStringList arguments = {
        QStringLiteral("--mode=%1").arg(mode),
        QStringLiteral("--action=%1").arg(action),
        QStringLiteral("--guid=%1").arg(QString::fromLatin1(guid)),
        QStringLiteral("--masterpid=%1").arg(win32::currentProcessId()),
    };
    if (innerInstitution)
        arguments.append(QStringLiteral("--innerinstid=%1").arg(*innerInstitution));
    arguments.append(QStringLiteral("--lang=%1").arg(language));
    arguments.append(QStringLiteral("--masterhwnd=%1").arg(win32::hwndOf(window)));
    return arguments;
}

bool startUpdater(const QString &mode, const QString &action, const QString *innerInstitution)
{
    const QStringList arguments = updaterArguments(mode, action, innerInstitution);
    if (arguments.isEmpty())
        return false;
    // By absolute path beside the client, never through a search path; a failed start is
    // logged by the process layer.
    const QString updater = win32::companionProgramPath(QString::fromLatin1(kUpdaterFile));
    return !updater.isEmpty() && win32::startDetached(updater, arguments);
}
