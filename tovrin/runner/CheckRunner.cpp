/*
 * Performs one update check and, when due, tells the running product about the result.
 * initialize() loads the settings and the notification history, run() starts the download of the
 * description and enters the event loop, and onDownloadComplete() does the rest: parse, compare,
 * decide, notify, quit. The steps pass their results through member flags such as needUpdate and
 * isForceUpdate, which keep their false defaults when a step fails. The history is written back so
 * that later checks can space out their notices.
 */
#include "runner/CheckRunner.h"

#include "app/MainApplication.h"
#include "common/UpdateHistory.h"
#include "common/UpdateInfoManager.h"
#include "common/WinHelpers.h"
#include "data_report/DataReporter.h"
#include "win32/msg/Messages.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace runner {

namespace {

void report(int code, const char *description)
{
    data_report::DataReporter::instance()->reportKeyEvent(0, code, QString::fromLatin1(description));
}

} // namespace

bool CheckRunner::initialize()
{
    qInfo() << QStringLiteral("checkrunner initialize");
    app::MainApplication *application = app::MainApplication::instance();
    UpdateHistory *history = application->updateHistory();
    historyExists = history->exists();
    // Without a history the defaults stay: not cancelled, and a last notice at the epoch.
    if (historyExists) {
        userCancelled = history->isCancelled();
        lastNotifyTime = history->lastNotifyTime();
    }
    installedVersion = application->productVersion();
    isManual = application->mode() == QLatin1String("manual");
    checkInterval = application->checkInterval();
    notify = application->notify();
    checkIntervalAfterUserCancel = application->checkIntervalAfterUserCancel();
    return true;
}

int CheckRunner::run()
{
    qInfo() << QStringLiteral("checkrunner run");
    if (!startDownload()) {
        qCritical() << QStringLiteral("checkrunner startdownload failed");
        return -1;
    }
    // Blocks until onDownloadComplete() quits the loop; -1 above means that the request never
    // started.
    return QApplication::exec();
}

bool CheckRunner::startDownload()
{
    app::MainApplication *application = app::MainApplication::instance();
    downloader = downloader::createDownloader(0);
    const QUrl url(application->updateUrl(), QUrl::TolerantMode);
    downloadPath = updaterDataDir().absoluteFilePath(QStringLiteral("update.json"));
    qInfo() << QStringLiteral("checkrunner start download, url:%1, download_path:%2").arg(url.toString(), downloadPath);
    // shared_from_this() needs the runner to be owned by a shared_ptr, as createMainRunner()
    // arranges. It yields the MainRunner base, hence the cast; the downloader gets a weak
    // reference.
    const std::shared_ptr<downloader::Downloader::Delegate> self =
        std::static_pointer_cast<CheckRunner>(shared_from_this());
    if (!downloader->initialize(self, url, downloadPath)) {
        qCritical() << QStringLiteral("checkrunner initialize downloader failed");
        report(1, "packagedownloader init error");
        return false;
    }
    if (!downloader->run()) {
        qCritical() << QStringLiteral("checkrunner run downloader failed");
        report(2, "packagedownloader run error");
        return false;
    }
    return true;
}

void CheckRunner::onDownloadComplete(bool ok)
{
    // A failed download or parse leaves needUpdate false but does not end the handling here: a
    // manual check still goes on to send its notice.
    if (ok) {
        if (parseUpdateInfo()) {
            needUpdate = compareVersion(installedVersion, targetVersion) < 0;
        } else {
            qCritical() << QStringLiteral("checkrunner parse config failed");
            report(3, "updateinfo parse error");
        }
    } else {
        qCritical() << QStringLiteral("checkrunner download failed, error:%1").arg(downloader->error());
        report(4, "updateinfo download error");
    }
    qInfo() << QStringLiteral("checkrunner updateinfo download complete, success:%1, needupdate:%2")
                   .arg(ok ? 1 : 0)
                   .arg(needUpdate ? 1 : 0);
    if (shouldNotifyToUser()) {
        qInfo() << QStringLiteral("checkrunner notify to user");
        notifyToMaster();
    } else {
        qInfo() << QStringLiteral("checkrunner should not notify user");
        report(5, "no need notify to master");
    }
    // Reached on success and failure alike; without it run() would stay in the event loop.
    QCoreApplication::quit();
}

bool CheckRunner::parseUpdateInfo()
{
    app::MainApplication *application = app::MainApplication::instance();
    UpdateInfoManager *info = application->updateInfoManager();
    if (!info->parse(downloadPath)) {
        qCritical() << QStringLiteral("updateinfo manager parse updateinfo failed");
        return false;
    }
    isForceUpdate = info->isForce();
    targetVersion = info->version();
    updateInfoContent = info->displayContent(application->lang());
    application->updateHistory()->setDestVersion(targetVersion);
    application->updateHistory()->setPreVersion(installedVersion);
    if (targetVersion.split(QLatin1Char('.')).size() != 4) {
        qCritical() << QStringLiteral("checkrunner parsed target version invalid");
        return false;
    }
    return true;
}

bool CheckRunner::shouldNotifyToUser() const
{
    const QDateTime now = QDateTime::currentDateTime();
    // The order of these tests is the rule. A manual check is answered even without an update, and
    // past the needUpdate test the "true" setting, a forced update or a missing history each skip
    // the waiting time.
    if (isManual)
        return true;
    if (!needUpdate)
        return false;
    if (notify == QLatin1String("true"))
        return true;
    if (isForceUpdate)
        return true;
    if (!historyExists)
        return true;
    if (userCancelled) {
        // Intervals are in seconds. With 86400 and a last notice on Monday at 10:00, the user is
        // told again only after Tuesday 10:00; at that exact moment the answer is still no.
        if (now > lastNotifyTime.addSecs(qint64(checkIntervalAfterUserCancel)))
            return true;
        qInfo() << QStringLiteral("checkrunner not notify to user cause user cancelled before");
        return false;
    }
    return now > lastNotifyTime.addSecs(qint64(checkInterval));
}

QByteArray CheckRunner::noticeText() const
{
    QJsonObject notice;
    // The order of the insertions does not matter, as QJsonObject keeps its keys sorted.
    notice.insert(QStringLiteral("isForceUpdate"), isForceUpdate);
    notice.insert(QStringLiteral("isManual"), isManual);
    notice.insert(QStringLiteral("isSilent"), false);
    notice.insert(QStringLiteral("needUpdate"), needUpdate);
    notice.insert(QStringLiteral("targetVersion"), targetVersion);
    notice.insert(QStringLiteral("updateInfoContent"), updateInfoContent);
    return QJsonDocument(notice).toJson(QJsonDocument::Compact);
}

bool CheckRunner::masterWindowIsProduct() const
{
    app::MainApplication *application = app::MainApplication::instance();
    DWORD owner = 0;
    win32::GetWindowThreadProcessId(HWND(application->masterHwnd().toLong()), &owner);
    bool ok = false;
    const qint64 pid = application->masterPid().toLongLong(&ok);
    // An owner still at 0 means that the window's process was not found. It is refused by itself,
    // so a "masterpid" of 0 cannot match it.
    if (!ok || owner == 0 || qint64(owner) != pid)
        return false;
    // The process must run the product program of this installation.
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
    // canonicalFilePath() resolves links on both sides and gives an empty string for a file that
    // does not exist. The test for empty keeps two unresolved paths from counting as equal.
    return !exe.isEmpty() && exe == QFileInfo(application->productExePath()).canonicalFilePath();
}

void CheckRunner::notifyToMaster()
{
    qInfo() << QStringLiteral("check runner notifyToMaster");
    app::MainApplication *application = app::MainApplication::instance();
    // The update text goes to the product's own window only, and a notice nobody took is a failure.
    const bool delivered =
        masterWindowIsProduct() && sendCopyData(application->masterHwnd(), 0, QString::fromUtf8(noticeText()));
    // Covers both a window that failed the check, to which nothing was sent, and a message that
    // was not taken. The history stays untouched, so the waiting time does not start over.
    if (!delivered) {
        report(6, "notify to master failed");
        return;
    }
    // Only a delivered notice about a real update is recorded; a manual check that finds nothing
    // leaves the history as it was.
    if (needUpdate) {
        report(0, "notify to master success, need update");
        UpdateHistory *history = application->updateHistory();
        history->setNotified(true);
        history->setLastNotifyTime(QDateTime::currentDateTime());
        // While the history reads back as cancelled, the next check waits for
        // checkIntervalAfterUserCancel instead of checkInterval.
        history->setCancelled(true);
    } else {
        report(0, "notify to master success, no need update");
    }
}

} // namespace runner
