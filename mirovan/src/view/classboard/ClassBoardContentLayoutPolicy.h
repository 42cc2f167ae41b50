#pragma once
// How a class board sizes its two content frames (the slider frame with documents and whiteboard,
// the core video frame) from the board's size, the class mode and the seat strip. Each board owns
// one policy, chosen by class mode in its set-up; a policy keeps no state of its own and writes
// the sizes it computes into the board.
#include <QObject>
#include <QSize>

class Actors1vsNPreviewFrame;
class ClassBoard;

class ClassBoardContentLayoutPolicy : public QObject
{
    Q_OBJECT
public:
    explicit ClassBoardContentLayoutPolicy(ClassBoard *board);

    virtual void setupLayout(bool fullScreen) = 0;
    // The slide area takes the aspect of the teacher's slide size.
    virtual void updateWorkingspace(int width, int height) = 0;

protected:
    // Height left for the content once the seat strip in the board took its share.
    int heightBelowSeats(int height) const;
    // Applies and stores the sizes.
    void apply(const QSize &slide, const QSize &video, const char *prefix);
    // The slide size of a working space inside width x height; an empty size when the space has
    // a side of 0 or less.
    static QSize fitWorkingspace(int width, int height, int spaceWidth, int spaceHeight);

    ClassBoard *board_;
};

// Largest 4:3 video beside the reserved columns, at most 1600 x 1200; the teacher's working space
// changes nothing.
class FixedApsect4x3ClassBoardContentLayoutPolicy : public ClassBoardContentLayoutPolicy
{
    Q_OBJECT
public:
    using ClassBoardContentLayoutPolicy::ClassBoardContentLayoutPolicy;

    void setupLayout(bool fullScreen) override;
    void updateWorkingspace(int, int) override {}

protected:
    virtual void setupFullScreenLayout();
    virtual void setupNormalLayout() {}
};

// Largest 16:9 video, at most 1600 x 1200, with a column kept for a teacher. No class mode
// chooses it today.
class FixedApsect16x9ClassBoardContentLayoutPolicy : public ClassBoardContentLayoutPolicy
{
    Q_OBJECT
public:
    using ClassBoardContentLayoutPolicy::ClassBoardContentLayoutPolicy;

    void setupLayout(bool fullScreen) override;
    void updateWorkingspace(int, int) override {}

protected:
    virtual void setupFullScreenLayout();
    virtual void setupNormalLayout() {}
};

// A 16:9 slide below the seat strip of the one-to-many and small classes.
class FixedApsectSmallGroupClassBoardContentLayoutPolicy : public FixedApsect4x3ClassBoardContentLayoutPolicy
{
    Q_OBJECT
public:
    using FixedApsect4x3ClassBoardContentLayoutPolicy::FixedApsect4x3ClassBoardContentLayoutPolicy;

    void updateWorkingspace(int width, int height) override;

protected:
    void setupFullScreenLayout() override;
    void setupNormalLayout() override {}

private:
    // In a small class: sizes the seat row and leaves the slide the height below it.
    void fitSeatRow(Actors1vsNPreviewFrame *seats, int w, int h, int &slideWidth, int &slideHeight);
};

// The video fills the board; a student's slide follows the teacher's working space.
class FitAspectClassBoardContentLayoutPolicy : public ClassBoardContentLayoutPolicy
{
    Q_OBJECT
public:
    using ClassBoardContentLayoutPolicy::ClassBoardContentLayoutPolicy;

    void setupLayout(bool fullScreen) override;
    void updateWorkingspace(int width, int height) override;

private:
    void setupFullScreenLayout();
};
