#pragma once
// Key events of the updater's runs, each one HTTP GET on the report address whose query names
// the event and the installation. Reports never block the runners; the end of a run waits for
// those under way. Event 0 check, 1 upgrade, 2 silent upgrade. Main thread only.
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>

#include <memory>

class QNetworkReply;

namespace data_report {

class DataReporter : public QObject
{
    Q_OBJECT
public:
    static DataReporter *instance();

    bool initialize(const QString &reportUrl, const QString &productName, const QString &productTn,
                    const QString &guid, const QString &currentVersion, const QString &mode);
    void reportKeyEvent(int event, int errcode, const QString &description);
    // Waits at most 30 s for the pending reports, then ends the network manager.
    bool unInitialize();

public slots:
    void onReportFinished();

private:
    DataReporter() = default;

    QString reportUrl_, productName_, productTn_, guid_, currentVersion_, mode_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    QSet<QNetworkReply *> pending_;
    QEventLoop waitLoop_;
};

} // namespace data_report
