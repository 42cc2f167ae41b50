#pragma once
// The AI courseware page over the AI video: the player view opens the page here and follows the
// page's requests to move the video. This holds the page's address and its host frame; the
// read-along itself (web view, speech evaluation, score report) is not here yet.
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

class WebAiAdapter : public QObject
{
    Q_OBJECT
public:
    WebAiAdapter(const QString &docId, QWidget *frame);
    ~WebAiAdapter() override;

    // Opens the AI courseware page; answers true in every case.
    bool openPresentation(const QString &url);
    // Fits the page to its frame; the flag is not read.
    void updateLayout(bool);
    void show();
    void hide();

    QString docId() const { return m_docId; }
    QString pageUrl() const { return m_url; }
    QWidget *frame() const { return m_frame; }

signals:
    // The page asks the video to move to a position in milliseconds.
    void signal_updateAISlider(int msec);

private:
    QString m_docId;
    QPointer<QWidget> m_frame;
    QString m_url;
};
