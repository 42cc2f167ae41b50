#pragma once
// The document scroll bar the system creates for every web-rendered document. It announces
// where the teacher has scrolled, as the offset over the content height, once the content has
// been still for 500 ms.
#include "view/pagecontrol/SlideScrollBar.h"

class PagesScrollBar : public SlideScrollBar
{
    Q_OBJECT
public:
    explicit PagesScrollBar(const QString &documentId, QWidget *parent = nullptr);
    ~PagesScrollBar() override;

    void showBar() override;
    void hideBar() override;
    void setup() override;
    void sendScrollMessage() override;
    void scrollStep(int step) override;

    bool isAnnouncementPending() const { return scrollTimerId_ != -1; }

signals:
    void signal_slidePageScrolled(QString docId, int pageIndex, double rate);

public slots:
    void scroll(int steps) override;
    void scrollTo(int offset) override;
    void scrollToTop() override;
    void slideOpened(bool successed) override;

private slots:
    void slideWillEnd() override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    int scrollTimerId_ = -1;
};
