#pragma once
// A small help icon of the device pages; while the pointer is over it, the one floating tip
// (QVideoHelpTip) lists the troubleshooting steps of its device kind beside it.
#include <QFrame>
#include <QLabel>

class QListWidget;

class VideoHelp : public QFrame
{
    Q_OBJECT
public:
    explicit VideoHelp(QWidget *parent = nullptr);

    void setTipInfo(const QString &kind, const QString &text, bool showText, bool showHint);

signals:
    void show_tips(QString kind, QString text, bool showText, bool showHint);
    void hide_tips();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_kind;
    QString m_text;
    bool m_showText = false;
    bool m_showHint = false;
};

class QVideoHelpTip : public QLabel
{
    Q_OBJECT
public:
    static QVideoHelpTip *instance();
    // The steps file of a kind in the UI language: "<app>/res/<kind>_solutions_<ch|en>.txt".
    static QString stepsFile(const QString &kind);
    QListWidget *steps() const { return m_steps; }

public slots:
    void slot_showtips(QString kind, QString text, bool showText, bool showHint);
    void slot_hidetips();
    void loadqss();

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QVideoHelpTip();

    QListWidget *m_steps = nullptr;
    QLabel *m_warning = nullptr;
    QLabel *m_hint = nullptr;
    int m_hideTimerId = 0;
    bool m_showText = false;
    bool m_showHint = false;
};
