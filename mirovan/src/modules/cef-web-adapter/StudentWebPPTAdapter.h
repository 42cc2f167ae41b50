#pragma once
// The H5 courseware bridge of a student's board: everything of the page bridge, plus a page bar
// of the student's own whose page turns reach the board as signal_gotopage. The bar is never
// allowed to show, so it stays hidden for the adapter's life. The bar comes from the page controls
// above, through the web courseware host (WebSlideHost).
#include "modules/cef-web-adapter/CefWebPPTAdapterAsync.h"

#include <QPointer>

class StudentWebPPTAdapter : public CefWebPPTAdapterAsync
{
    Q_OBJECT
public:
    StudentWebPPTAdapter(const QString &docId, QWidget *container, int docType);
    ~StudentWebPPTAdapter() override;

    void show() override;
    void hide() override;
    // The student's courseware right does not open the bar here.
    void setCoursewareAuthorized(bool) override {}
    void setControlBarParent(QWidget *parent) override;

    // Null on a client without page bars.
    QWidget *pageBar() const;
    // Centred, its top two bar heights above the parent's bottom edge.
    static QPoint barPosition(const QSize &parent, const QSize &bar);

signals:
    void signal_gotopage(QString docId, int page, int step);

public slots:
    void slot_sizechang();
    void slot_slidePageFlipped(QString docId, int page, int step);

private:
    void placeBar();

    // Ours, though parented to a board widget that may go first: deleted with us if still alive.
    QPointer<QWidget> pageBar_;
};
