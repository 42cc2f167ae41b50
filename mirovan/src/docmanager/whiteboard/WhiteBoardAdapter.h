#pragma once
// A blank whiteboard page (type 4): the page's background widget under the whiteboard host's
// drawing area, coloured by the setting "whiteboardBackground" (white when empty).
#include "docmanager/SlideAdapter.h"

#include <QPointer>

class WhiteBoardAdapter : public SlideAdapter
{
    Q_OBJECT
public:
    WhiteBoardAdapter(const QString &docId, QWidget *container);
    ~WhiteBoardAdapter() override;

    bool openPresentation(const QString &path) override;
    QWidget *widget() override { return board_; }
    void show() override;
    void hide() override;
    void close() override { board_.clear(); }
    void refresh() override {}
    int getDocType() const override { return 4; }

private:
    QPointer<QWidget> board_;
};
