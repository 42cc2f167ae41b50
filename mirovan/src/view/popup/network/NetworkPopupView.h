#pragma once
// The small dark popup under a network indicator: the live figures of one media stream and,
// where asked and the class has more than one line, the media lines with the current one
// checked. A click on another line asks the user and then requests the switch from the rest of
// the client; the popup itself switches nothing. It closes when it loses activation.
#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

class QVBoxLayout;

class NetworkPopupView : public QDialog
{
    Q_OBJECT
public:
    explicit NetworkPopupView(QWidget *parent = nullptr);

    // Builds the rows for the item keys the engine reports ("upBitrate" ... "downQuality") and,
    // for "changeStreamService", the line buttons.
    virtual void setup(const QString &streamUrl, const QStringList &items);
    // Centres the popup 17 pixels under the anchor, fills it and shows it.
    virtual void show(const QWidget *anchor);
    // Checks the line button at the index and unchecks the others.
    void setCheckedLine(int index);

    bool isInquiryOpen() const { return inquiryOpen_; }

protected:
    bool event(QEvent *event) override;

private slots:
    void onStreamQosUpdated(QString streamUrl, QString qosJson);
    void onChangeStreamService();

private:
    int addLineBlock(QWidget *frame, QVBoxLayout *layout, const QStringList &lines, const QStringList &names);
    void applyQos(const QString &qosJson);
    static QString currentLine();

    QString streamUrl_;
    bool inquiryOpen_ = false;
    QList<QPair<QString, QString>> lines_; // line id, display text; in button order
};
