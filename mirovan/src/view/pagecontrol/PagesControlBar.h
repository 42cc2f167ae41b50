#pragma once
// The page bar of a paged document: first, previous, next and last page and the typed page
// "current / total". Page changes are announced with signal_slidePageFlipped, which the
// teacher's board sends to the class. The buttons only ask the document; the indicator follows
// the document's own report.
#include "view/pagecontrol/SlideControlBar.h"

class QLineEdit;
class QPushButton;
class QTimer;

class PagesControlBar : public SlideControlBar
{
    Q_OBJECT
public:
    explicit PagesControlBar(const QString &containerId, QWidget *parent = nullptr);

    void setSlideAdapter(SlideAdapter *adapter) override;
    void setDisplayEnabled(bool enabled) override;
    void showBar() override;
    void hideBar() override;
    void startPageCheck() override;
    void stopPageCheck() override;
    void resumePageCheck() override;
    void pausePageCheck() override;
    void setup() override;

    virtual void applyBackgroundAttribute();
    virtual QPushButton *createButton(const QString &objectName, const QSize &size, const QString &icon,
                                      const QString &hoverIcon, const QString &toolTip);

    int pageCount() const { return pageCount_; }
    int currentPage() const { return currentPage_; }
    int currentStep() const { return currentStep_; }

signals:
    void signal_slidePageFlipped(QString containerID, int pageIndex, int stepIndex);
    void signal_slidePageChange();

public slots:
    void toFirstPage();
    void toPreviousPage();
    void toNextPage();
    void toLastPage();
    void toPage(int pageIndex, int stepIndex);
    void slideOpened(bool successed) override;
    void updatePageEdit();

protected slots:
    void slideWillEnd() override;
    void updateSlidePageIndex(int pageIndex, int stepIndex, bool sync) override;
    void updateSlidePageIndex(int pageIndex, int stepIndex) { updateSlidePageIndex(pageIndex, stepIndex, true); }
    // No page-check slot: nothing would run it, as the bar follows the document's own reports.
    void slot_timeout();
    void slot_updateCurrentPage(int pageIndex, int stepIndex);

private:
    void clearEditFocus();

    int pageCount_ = 0;
    int currentPage_ = 0;
    int currentStep_ = 0;
    QLineEdit *pageEdit_ = nullptr;
    QTimer *checkTimer_;
    bool checking_ = true;
    bool displayEnabled_ = true;
};
