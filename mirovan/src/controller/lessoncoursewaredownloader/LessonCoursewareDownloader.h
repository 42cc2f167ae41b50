#pragma once
// The lesson's audio and video files fetched one after the other into the media folder, under the
// names the overlay player looks for, so the player plays them from disk or takes a running
// download over. One per process. Here the list arrives through onGetLessonCoursewareSuccess;
// fetching it from the business service at a class join is not here yet.
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "utils/download/BigFileDownloader.h"

class LessonCoursewareDownloader : public QObject
{
    Q_OBJECT
public:
    static LessonCoursewareDownloader *instance();

    // With true the current download is dropped at once; with false it finishes and the rest go.
    void stop(bool clearAll);
    // The URL being fetched; empty when idle.
    QString currentUrl() const;
    // The running download, owned here; null when none.
    BigFileDownloader *downloader() const { return m_downloader; }

public slots:
    void onGetLessonCoursewareSuccess(const QStringList &urlList);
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
};
