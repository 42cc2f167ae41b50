#pragma once
// A blank whiteboard page (type 4): the page's background widget under the whiteboard host's
// drawing area, coloured by the setting "whiteboardBackground" (white when empty). For the
// teacher, opening brings back the strokes saved for the page: up to 5 attempts a second apart,
// while the whiteboard room has no drawing area for the page yet, after waiting up to a minute
// for the rooms of a running class to be entered.
#include "adapter/docadapter/SlideAdapter.h"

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

    // Attempts of the stroke restore that found no drawing area yet.
    int restoreAttempts() const { return restoreAttempts_; }
    static constexpr int kRestoreDelayMs = 1000;
    static constexpr int kRestoreAttempts = 5;
    // Looks, a second apart, for the whiteboard room and the signalling session of the class.
    static constexpr int kJoinWaits = 60;

private:
    void restoreStrokes(const QString &path);

    QPointer<QWidget> board_;
    int restoreAttempts_ = 0;
    int joinWaits_ = 0;
};
