/*
 * Sets up the teacher's seat strip of a large group class on top of the base strip and keeps the
 * next-group button at its end. The button starts as a hidden child of the frame and moves into
 * the seat row as soon as one exists, which both the constructor and initLayout() try. The methods
 * that would float a seat or react to a resize or double-click are overridden to have no effect on
 * the seats.
 */
#include "view/previewcontainer/LargeGroupClassTeacherPreviewFrame.h"

#include "modules/large_group_class/LargeGroupClassNextGroupButton.h"

#include <QBoxLayout>
#include <QDebug>

LargeGroupClassTeacherPreviewFrame::LargeGroupClassTeacherPreviewFrame(QWidget *parent)
    : ActorsSmall32ClassPreviewFrameFlexible(parent)
{
    m_nextGroupButton = new LargeGroupClassNextGroupButton(this);
    // Stays hidden until code that gets it through nextGroupButton() shows it; reset() hides it
    // again.
    m_nextGroupButton->hide();
    m_nextGroupButton->setFixedSize(40, 112);
    placeNextGroupButton();
}

LargeGroupClassNextGroupButton *LargeGroupClassTeacherPreviewFrame::nextGroupButton() const
{
    return m_nextGroupButton;
}

void LargeGroupClassTeacherPreviewFrame::initLayout()
{
    ActorsSmall32ClassPreviewFrameFlexible::initLayout();
    // Runs after the base has built its layout, and before the button is placed at the row's end.
    forceSixSeatLayout();
    placeNextGroupButton();
}

// The seat row exists from the first layout on: the button goes to its end once.
void LargeGroupClassTeacherPreviewFrame::placeNextGroupButton()
{
    if (!m_nextGroupButton || !seatRow || m_nextGroupButton->parentWidget() == seatRow)
        return;
    // setParent() hides a widget, so the wish to be shown is read first and restored afterwards.
    // isVisibleTo() gives that wish even while the frame itself is not on screen.
    const bool shown = m_nextGroupButton->isVisibleTo(this);
    m_nextGroupButton->setParent(seatRow);
    m_nextGroupButton->setVisible(shown);
    if (auto *row = qobject_cast<QBoxLayout *>(seatRow->layout()))
        row->addWidget(m_nextGroupButton, 0);
}

void LargeGroupClassTeacherPreviewFrame::reset()
{
    ActorsSmall32ClassPreviewFrameFlexible::reset();
    if (m_nextGroupButton)
        m_nextGroupButton->hide();
}

FloatPreviewFrame *LargeGroupClassTeacherPreviewFrame::changePreviewToFloat(const QString &, StreamType)
{
    return nullptr;
}

void LargeGroupClassTeacherPreviewFrame::changeFloatToPreview(const QString &, StreamType)
{
}

int LargeGroupClassTeacherPreviewFrame::extraStripWidth() const
{
    // The width counts even while the button is hidden, so showing it later does not change the
    // result.
    return m_nextGroupButton ? m_nextGroupButton->width() : 0;
}

void LargeGroupClassTeacherPreviewFrame::adjustPreviewFrameSize()
{
    qDebug() << "LargeGroupClassTeacherPreviewFrame::adjustPreviewFrameSize";
    if (!m_nextGroupButton)
        return;
    // Outside a seat row layout the button keeps to the strip's right end.
    if (m_nextGroupButton->parentWidget() == this)
        m_nextGroupButton->move(width() - m_nextGroupButton->width(), 0);
    m_nextGroupButton->raise();
}

void LargeGroupClassTeacherPreviewFrame::resizeEvent(QResizeEvent *)
{
}

void LargeGroupClassTeacherPreviewFrame::doubleClickedPreview(const PreviewFrame *)
{
    qDebug() << "LargeGroupClassTeacherPreviewFrame::doubleClickedPreview";
}
