#pragma once
// The student's half of the AI teaching video: the AI courseware page over the video, seen by
// the page as "webAdapter". The teacher's "onlineRead" start shows the word to read, starts the
// speech evaluation against it and moves the video to the moment; its end stops both; the
// evaluation's result reports the student's score to the interaction service.
#include "adapter/docadapter/SlideAdapter.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>

class EvalSpeech;
class QNetworkAccessManager;
class WebKitView;
class QWidget;

class WebAiAdapter : public SlideAdapter
{
    Q_OBJECT
public:
    WebAiAdapter(const QString &docId, QWidget *frame);
    ~WebAiAdapter() override;

    // Loads the AI courseware page for students; answers true in every case.
    bool openPresentation(const QString &url) override;
    void refresh() override {}
    // The page's viewport takes the smaller, the view the larger of its own and its parent's size.
    void updateLayout(bool) override;
    void show() override;
    void hide() override;
    void close() override;
    int getDocType() const override { return 9; }

    QVariant eval(const QString &script);
    QString pageUrl() const { return m_url; }
    QWidget *frame() const { return m_frame; }
    WebKitView *webView() const;
    int interactionId() const { return m_interactionId; }
    // The evaluation parameters of a word: "RefText" carries it as a JSON string.
    static QString evalParameters(const QString &word);

signals:
    // The page asks the video to move to a position in milliseconds.
    void signal_updateAISlider(int msec);
    // The score report went out (its body) and what the service answered.
    void signal_scoreReported(QString body, QString answer);

public slots:
    void addJavaScriptWindowObject();
    void web_log(QString log);
    void slot_onEvalResult(QString json);

protected slots:
    void onRecievedOnlineReadCmd(QString command, QString version);

private:
    void createWebView();

    QPointer<QWidget> m_frame;
    QPointer<WebKitView> m_webView;
    std::unique_ptr<EvalSpeech> m_evaluator;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QMetaObject::Connection m_readConnection;
    QString m_url;
    int m_interactionId = 0;
};
