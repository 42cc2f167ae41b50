#pragma once
// The lesson's audio and video files fetched one after the other into the media folder, under the
// names the overlay player looks for, so the player plays them from disk or takes a running
// download over. One per process. A run asks the business service for the lesson's list and
// ends when the list is done or on stop.
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "utils/download/BigFileDownloader.h"

class LessonCoursewareDownloader : public QObject
{
    Q_OBJECT
public:
    static LessonCoursewareDownloader *instance();

    // Asks for the lesson's courseware list; nothing while a run is on.
    void start();
    // With true the current download is dropped at once; with false it finishes and the rest go.
    void stop(bool clearAll);
    bool isRunning() const { return m_running; }
    // The URL being fetched; empty when idle.
    QString currentUrl() const;
    // The running download, owned here; null when none.
    BigFileDownloader *downloader() const { return m_downloader; }

public slots:
    void getLessonCourseware();
    void onGetLessonCoursewareSuccess(const QStringList &urlList);
    void onGetLessonCoursewareFailed(const QString &errorMsg);
    void downloadLessonCoursewares();
    void downloadCourseware();
    void downloadFile();
    void onFileDownloaded(const QString &localFilePath);
    void onFileDownloadError(int error, const QString &errorString);

private:
    LessonCoursewareDownloader() = default;
    void releaseDownloader();

    QPointer<BigFileDownloader> m_downloader;
    QStringList m_urls;
    int m_index = -1;
    bool m_running = false;
};
