#pragma once
// What a seat container asks of the teacher's class board: whether a student is on stage, taking
// him off, the platform limit tip and the note that the seats on the platform changed. The
// teacher board registers itself; without one these requests are dropped.
#include <QString>

class SeatBoard
{
public:
    virtual ~SeatBoard() = default;

    virtual bool isUserOnStage(const QString &userId) const = 0;
    virtual void seatUp(const QString &userId, bool up) = 0;
    // The platform holds its most students; limit is that number.
    virtual void showSeatLimitTip(int limit) = 0;
    virtual void seatupStatusChanged() = 0;

    // Main thread only; the board clears it before it goes.
    static SeatBoard *current() { return current_; }
    static void setCurrent(SeatBoard *board) { current_ = board; }

private:
    static inline SeatBoard *current_ = nullptr;
};
