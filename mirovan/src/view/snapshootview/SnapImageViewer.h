#pragma once
// A frameless window showing one chat picture, loaded from its web address. Only http and https
// addresses are fetched; anything else is logged and shows nothing.
#include "view/common/FrameBase.h"

#include <QUrl>

class QLabel;
class QNetworkAccessManager;

class SnapImageViewer : public FrameBase
{
    Q_OBJECT
public:
    SnapImageViewer(QWidget *parent, const QString &url);

    // Fetches the picture and shows it at the given size (its own size when 0).
    void showImage(const QString &url, const QString &fileName, int width, int height);
    bool hasPicture() const;
    // Web addresses only: a chat message must not make the client open local files or schemes.
    static bool isWebAddress(const QUrl &url);
    // A chat picture's file name names a file of the picture cache: no folder part, no "..".
    static bool isSafeFileName(const QString &fileName);

signals:
    void signal_loaded(bool ok);

private:
    QLabel *picture_ = nullptr;
    QNetworkAccessManager *network_ = nullptr;
};
