#pragma once
// A thin coloured bar across the top of its parent with one line of text and a close button; it
// hides itself two seconds after it is shown. The owner keeps it and shows it again as needed.
#include <QWidget>

class QLabel;
class QToolButton;

class CommonHintBar : public QWidget
{
    Q_OBJECT
public:
    explicit CommonHintBar(QWidget *parent);

    // Shown as plain text.
    void setText(const QString &text);
    QString text() const;

protected slots:
    void closeWidget();

protected:
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QToolButton *closeButton_ = nullptr;
    QLabel *textLabel_ = nullptr;
    int timerId_ = 0;
};
