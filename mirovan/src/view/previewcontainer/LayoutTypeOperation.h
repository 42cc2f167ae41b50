/*
 * Splits the layout-dependent work of the seat container into one abstract interface with a
 * six-seat and a sixteen-seat implementation. buildLayout() fills the protected widget pointers,
 * which are null before it, so it has to come before the drawing and paging calls. Those calls
 * change the container's own seats directly, so the two implementations hold little beyond their
 * widgets.
 */
#pragma once
// The geometry and paging of the two 32-seat layouts: a strategy per layout working directly on
// the container's seats, page start and arrows and on the widgets it makes for its own layout.
#include <QObject>

class ActorsSmall32ClassPreviewFrameFlexible;
class ActorsSmall32ClassTeacherBtnFrame;
class PreviewFrame;
class PreviewVideoHolder;
class QFrame;
class QHBoxLayout;
class QVBoxLayout;

class LayoutTypeOperation : public QObject
{
public:
    // The container becomes the QObject parent and so deletes the operation with itself.
    explicit LayoutTypeOperation(ActorsSmall32ClassPreviewFrameFlexible *container);

    virtual void buildLayout() = 0;
    // Negative goes a page back, positive a page forward, 0 redraws the current page.
    virtual void updateStudentSeatsShow(int direction) = 0;
    // Works from the state the last updateStudentSeatsShow() left, which queues this call itself.
    virtual void updatePageButtons() = 0;
    virtual void sortStudentSeats() = 0;
    virtual void moveReturningSeat(PreviewVideoHolder *holder) = 0;
    // Not left to each layout: both button rows answer these alike.
    virtual void setLayoutSwitchVisible(bool visible);
    virtual void setTeacherButtonsLayout(bool six);
    virtual void updateLayoutStudentFrame() = 0;
    // Width taken beside the seats by the button row, the arrows and a fixed margin.
    virtual int extraWidth() const = 0;
    virtual void showPrePageButton(bool show) = 0;
    virtual void showNextPageButton(bool show) = 0;
    virtual void showRandomRollCallSeats(PreviewFrame *frame) = 0;

    ActorsSmall32ClassTeacherBtnFrame *buttonRow() const { return buttons; }
    // Null in the sixteen-seat layout, which places the teacher in teacherSlotColumn() instead.
    QHBoxLayout *teacherSlotLayout() const { return teacherSlotH; }
    // Null in the six-seat layout, which uses teacherSlotLayout().
    QVBoxLayout *teacherSlotColumn() const { return teacherSlotV; }
    QHBoxLayout *previousHolder() const { return prevHolder; }
    QHBoxLayout *nextHolder() const { return nextHolder_; }
    QFrame *layoutFrame() const { return frame; }

protected:
    // Puts the arrows into this layout's holders and queues the refresh after a page change.
    void placeArrowsAndRefresh();
    int arrowsWidth() const;

    // Not owned; it is this object's parent.
    ActorsSmall32ClassPreviewFrameFlexible *c;
    ActorsSmall32ClassTeacherBtnFrame *buttons = nullptr;
    // Created hidden by buildLayout() and also stored on the container.
    QFrame *frame = nullptr;
    QHBoxLayout *teacherSlotH = nullptr;
    QVBoxLayout *teacherSlotV = nullptr;
    QHBoxLayout *prevHolder = nullptr;
    QHBoxLayout *nextHolder_ = nullptr;
};

class LayoutType5Operation : public LayoutTypeOperation
{
public:
    using LayoutTypeOperation::LayoutTypeOperation;
    ~LayoutType5Operation() override;

    void buildLayout() override;
    void updateStudentSeatsShow(int direction) override;
    void updatePageButtons() override;
    void sortStudentSeats() override;
    void moveReturningSeat(PreviewVideoHolder *holder) override;
    void updateLayoutStudentFrame() override;
    int extraWidth() const override;
    void showPrePageButton(bool show) override;
    void showNextPageButton(bool show) override;
    void showRandomRollCallSeats(PreviewFrame *frame) override;

    // Seats in state 3; the next two rows take states 2 and 1.
    QHBoxLayout *platformRow = nullptr;
    QHBoxLayout *presentRow = nullptr;
    QHBoxLayout *absentRow = nullptr;
    QHBoxLayout *blankRow = nullptr;

private:
    // Returns a list index, or the given start when there is no further page.
    int findPageStart(int start, int count, int direction) const;
    QHBoxLayout *mainRow = nullptr;
};

class LayoutType16Operation : public LayoutTypeOperation
{
public:
    using LayoutTypeOperation::LayoutTypeOperation;

    void buildLayout() override;
    void updateStudentSeatsShow(int step) override;
    void updatePageButtons() override;
    void sortStudentSeats() override;
    // No swap is needed here, because sortStudentSeats() arranges the seats by their order value.
    void moveReturningSeat(PreviewVideoHolder *) override {}
    void updateLayoutStudentFrame() override;
    int extraWidth() const override;
    void showPrePageButton(bool show) override;
    void showNextPageButton(bool show) override;
    void showRandomRollCallSeats(PreviewFrame *frame) override;

private:
    QVBoxLayout *studentBlock = nullptr;
};
