/*
 * Works out fixed pixel sizes for the class board's slide and video frames. Each policy's
 * full-screen setup derives them from the board's current width and height, then hands them to
 * apply, which stores them in the board and fixes both frames. A later updateWorkingspace refits
 * the slide frame alone to the proportions it is given, leaving the stored sizes and the video
 * frame as they were. In class mode 4 the small-group policy reads the stored slide height back,
 * so its full-screen setup has to run first.
 */
#include "view/classboard/ClassBoardContentLayoutPolicy.h"

#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "modules/note_board/NoteBoardPanel.h"
#include "view/classboard/ClassBoard.h"
#include "view/classboard/StudentClassBoard.h"
#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"
#include "view/previewcontainer/ActorsSmallClassMultiPagePreviewFrame.h"
#include "view/previewcontainer/ActorsSmallClassPreviewFrameStudentFlexible.h"
#include "view/previewcontainer/LargeGroupClassTeacherPreviewFrame.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>

#include <cmath>

namespace {

constexpr float kSlideAspect = 0.5625f; // height / width of a 16:9 slide

// Without a client context the mode is 1, which takes neither the mode 2 nor the mode 4 branches
// below.
int classMode()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getClassMode() : 1;
}

// The small-class seat strips whose seat row the slide area makes room for.
Actors1vsNPreviewFrame *sizedSeatRow(ActorsPreviewFrame *container)
{
    // Any other strip, or a null container, ends in a null result, and the caller then leaves out
    // the seat row sizing.
    if (auto *seats = qobject_cast<ActorsSmall32ClassPreviewFrameFlexible *>(container))
        return seats;
    if (auto *seats = qobject_cast<ActorsSmallClassPreviewFrameStudentFlexible *>(container))
        return seats;
    if (auto *seats = qobject_cast<ActorsSmallClassMultiPagePreviewFrame *>(container))
        return seats;
    return qobject_cast<LargeGroupClassTeacherPreviewFrame *>(container);
}

// A missing context or user counts as not a teacher, so no teacher width is reserved and a
// student's workspace may be used.
bool currentUserIsTeacher()
{
    ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    return user && user->isTeacher();
}

} // namespace

// Being a child of the board, the policy is deleted along with it, so the raw board_ pointer does
// not outlive its target.
ClassBoardContentLayoutPolicy::ClassBoardContentLayoutPolicy(ClassBoard *board)
    : QObject(board)
    , board_(board)
{
}

// The result can be zero or negative on a low board: a height of 100 in mode 2 gives -9, which
// fitWorkingspace answers with an empty size.
int ClassBoardContentLayoutPolicy::heightBelowSeats(int height) const
{
    if (!board_->hasSeatStripLayout())
        return height;
    return height - (classMode() == 2 ? 109 : 145);
}

// The board's fields are written before the frames are fixed, so code reacting to the resize
// already finds the new numbers. The prefix only alters the log text.
void ClassBoardContentLayoutPolicy::apply(const QSize &slide, const QSize &video, const char *prefix)
{
    qDebug().noquote() << QStringLiteral("%1fullscreen video: width=%2,height=%3")
                              .arg(QLatin1String(prefix))
                              .arg(video.width())
                              .arg(video.height());
    qDebug().noquote() << QStringLiteral("%1fullscreen slide: width=%2,height=%3")
                              .arg(QLatin1String(prefix))
                              .arg(slide.width())
                              .arg(slide.height());
    board_->fullScreenSlideWidth = slide.width();
    board_->fullScreenSlideHeight = slide.height();
    board_->fullScreenVideoWidth = video.width();
    board_->fullScreenVideoHeight = video.height();
    board_->sliderFrame()->setFixedSize(slide);
    board_->coreVideoFrame()->setFixedSize(video);
}

// Finds the largest area with the space's proportions inside width by height. A 1024x768 space in
// 1600x900 is relatively narrower, so the height stays and the result is 1200x900; a 1600x900
// space in 1200x800 is wider, so the width stays and the result is 1200x675.
QSize ClassBoardContentLayoutPolicy::fitWorkingspace(int width, int height, int spaceWidth, int spaceHeight)
{
    // A side of 0 would divide by zero and shrink the slide area to nothing: such a space is ignored.
    if (spaceWidth <= 0 || spaceHeight <= 0 || width <= 0 || height <= 0)
        return QSize();
    if (spaceWidth == width && spaceHeight == height)
        return QSize(width, height);
    const float q = float(width) / float(height);
    const float p = float(spaceWidth) / float(spaceHeight);
    if (p < q) {
        int slideWidth = int(height * p + 0.5f);
        // A one-pixel difference left by rounding snaps to the full side: 1279 against 1280
        // becomes 1280.
        if (std::abs(slideWidth - width) < 2)
            slideWidth = width;
        return QSize(slideWidth, height);
    }
    // An extremely wide space can round to height 0; the size then counts as empty and callers
    // ignore it.
    int slideHeight = int(width / p + 0.5f);
    if (std::abs(slideHeight - height) < 2)
        slideHeight = height;
    return QSize(width, slideHeight);
}

void FixedApsect4x3ClassBoardContentLayoutPolicy::setupLayout(bool fullScreen)
{
    if (fullScreen)
        setupFullScreenLayout();
    else
        setupNormalLayout();
}

void FixedApsect4x3ClassBoardContentLayoutPolicy::setupFullScreenLayout()
{
    const int w = board_->width();
    const int h = board_->height();
    qDebug() << "FixedApsect4x3ClassBoardContentLayoutPolicy::setupFullScreenLayout:" << w << h;
    // The margins add up to 442 pixels. A board no wider than that returns before apply, so the
    // earlier sizes stay in force.
    const int usable = w - 320 - 50 - 54 - 18;
    if (usable <= 0) {
        qDebug() << "FixedApsect4x3ClassBoardContentLayoutPolicy::setupFullScreenLayout:valide width less than 0,may "
                    "in adjusting";
        return;
    }
    // The frames measure 4u by 3u. Keeping u even and stepping it by 2 holds the ratio exact in
    // whole pixels: on a 1600x1080 board usable is 1158, u drops from 360 to 288, and the size is
    // 1152x864.
    int u = h / 3;
    if (u % 2)
        u -= 1;
    while (u > 0 && !(usable >= 4 * u && 4 * u <= 1600 && 3 * u <= 1200))
        u -= 2;
    const QSize size(4 * qMax(u, 0), 3 * qMax(u, 0));
    apply(size, size, "");
}

void FixedApsect16x9ClassBoardContentLayoutPolicy::setupLayout(bool fullScreen)
{
    if (fullScreen)
        setupFullScreenLayout();
    else
        setupNormalLayout();
}

void FixedApsect16x9ClassBoardContentLayoutPolicy::setupFullScreenLayout()
{
    // Same search with 16u by 9u. A 1366x768 board starts at u = 84, giving 1344x756 without the
    // reserve; for a teacher only 1216 pixels are available, so u falls to 76 and the size is
    // 1216x684.
    int u = board_->height() / 9;
    if (u % 2)
        u -= 1;
    const int reserve = currentUserIsTeacher() ? 150 : 0;
    // Stops at 0: a board narrower than the reserve would otherwise get negative frame sizes.
    while (u > 0 && !(board_->width() - reserve >= 16 * u && 16 * u <= 1600 && 9 * u <= 1200))
        u -= 2;
    const QSize size(16 * qMax(u, 0), 9 * qMax(u, 0));
    apply(size, size, "");
}

void FixedApsectSmallGroupClassBoardContentLayoutPolicy::setupFullScreenLayout()
{
    const int w = board_->width();
    const int h = board_->height();
    const int h1 = heightBelowSeats(h);
    // A board without area yet (still being laid out) would get negative frame sizes.
    if (w <= 0 || h1 <= 0) {
        qDebug() << "FixedApsectSmallGroupClassBoardContentLayoutPolicy::setupFullScreenLayout: no room" << w << h1;
        return;
    }
    int slideWidth, slideHeight;
    // The side that runs out first decides: a relatively tall area is bound by its width, a flat
    // one by the height below the seats.
    if (float(h1) / float(w) > kSlideAspect) {
        slideWidth = w;
        slideHeight = int(w * kSlideAspect);
    } else {
        slideHeight = h1;
        slideWidth = int(h1 / kSlideAspect);
    }
    // In mode 4 fitSeatRow overwrites both slide sizes through its references, working from the
    // full height h instead of h1.
    Actors1vsNPreviewFrame *seats = classMode() == 4 ? sizedSeatRow(board_->actorsPreviewFrame()) : nullptr;
    if (seats)
        fitSeatRow(seats, w, h, slideWidth, slideHeight);
    // The width is derived again from the reduced height to keep 16:9, so fitSeatRow's width has
    // effect only through the height. With h1 = 935 on a 1920 wide board the result is 1659x933.
    slideHeight -= 2;
    slideWidth = int(slideHeight / kSlideAspect + 0.5f);
    const QSize size(slideWidth, slideHeight);
    apply(size, size, "resize-hint:");
}

void FixedApsectSmallGroupClassBoardContentLayoutPolicy::fitSeatRow(Actors1vsNPreviewFrame *seats, int w, int h,
                                                                     int &slideWidth, int &slideHeight)
{
    // The seat containers' own sizing names: a six-seat layout is the single row of seatsPerPage
    // seats, the other the five-seat arrangement; setSeatHeight takes the row width and seat height.
    const int spacing = seats->seatSpacing();
    const int extra = seats->extraStripWidth();
    // Compares the exact class name, so a subclass with its own meta-object would not match.
    const bool small32 = qstrcmp(seats->metaObject()->className(), "ActorsSmall32ClassPreviewFrameFlexible") == 0;
    QHBoxLayout *strip = board_->seatStripLayout();
    int rowWidth, seatHeight;
    if (seats->isSixSeatLayout()) {
        const int n = seats->seatsPerPage();
        seatHeight = int(h * 0.1616);
        rowWidth = (16 * seatHeight / 9) * (n + 1) + spacing * n + extra;
        // A row too wide for the board is solved backwards from the available width. With h =
        // 1000, n = 6, spacing 8 and no extra, seats of 161 need 2050 pixels; on a 1920 board the
        // height drops to 150.
        if (rowWidth > w) {
            rowWidth = w - extra;
            seatHeight = int(double(rowWidth - spacing * n) / (n + 1) * 9 / 16);
        }
        if (strip)
            strip->setContentsMargins(0, small32 ? 0 : 10, 0, small32 ? 0 : 10);
        slideHeight = h - seatHeight - 2 * spacing - (small32 ? 0 : 10);
    } else {
        seatHeight = int(h * 0.2238);
        rowWidth = (16 * seatHeight / 9) * 5 + 8 * spacing + extra;
        if (rowWidth > w) {
            rowWidth = w - extra;
            seatHeight = int(double(rowWidth - 8 * spacing) / 5 * 9 / 16);
        }
        if (strip)
            strip->setContentsMargins(0, small32 ? 0 : 6, 0, small32 ? 0 : 6);
        slideHeight = h - seatHeight - (small32 ? 16 : 22);
    }
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (entry && entry->isNotEnded())
        seats->setSeatHeight(rowWidth, seatHeight);
    // Read after setSeatHeight, as an earlier hint could still describe the old seats. It also
    // bounds the slide when the class has ended and the seats were not resized.
    slideHeight = qMin(slideHeight, h - seats->sizeHint().height());
    slideWidth = int(slideHeight / kSlideAspect);
    if (slideWidth > w) {
        slideWidth = w;
        slideHeight = int(w * kSlideAspect);
    }
    const NoteBoardPanel *noteBoard = board_->noteBoardPanel();
    // A visible note board overrides the sizes found above: a width of 700 gives a slide of
    // 1374x772.
    if (noteBoard && noteBoard->isVisible()) {
        slideWidth = 2 * (noteBoard->width() - 6) - 14;
        slideHeight = int(slideWidth * kSlideAspect);
    }
}

void FixedApsectSmallGroupClassBoardContentLayoutPolicy::updateWorkingspace(int width, int height)
{
    int h = board_->height();
    // The stored height already allows for the seat row, and it is not changed here, so repeated
    // updates fit against the same height instead of shrinking step by step.
    if (classMode() == 4)
        h = board_->fullScreenSlideHeight;
    else
        h = heightBelowSeats(h);
    const QSize slide = fitWorkingspace(board_->width(), h, width, height);
    if (slide.isEmpty()) {
        qWarning() << "FixedApsectSmallGroupClassBoardContentLayoutPolicy::updateWorkingspace: ignored" << width
                   << height;
        return;
    }
    qDebug() << "FixedApsectSmallGroupClassBoardContentLayoutPolicy::updateWorkingspace:" << slide;
    board_->sliderFrame()->setFixedSize(slide);
}

void FitAspectClassBoardContentLayoutPolicy::setupLayout(bool)
{
    setupFullScreenLayout();
}

void FitAspectClassBoardContentLayoutPolicy::setupFullScreenLayout()
{
    const int w = board_->width();
    const int h = board_->height();
    const int h1 = heightBelowSeats(h);
    const QSize video(w, h);
    QSize slide(w, h1);
    const auto *student = qobject_cast<const StudentClassBoard *>(board_);
    // One non-zero side is enough to try; if the other is still 0 the fit comes back empty and the
    // slide keeps the whole area below the seats.
    if (!currentUserIsTeacher() && student && (student->workingspaceWidth || student->workingspaceHeight)) {
        const QSize fitted = fitWorkingspace(w, h1, student->workingspaceWidth, student->workingspaceHeight);
        if (!fitted.isEmpty())
            slide = fitted;
    }
    apply(slide, video, "");
}

// The given size is not stored, so a later setupFullScreenLayout goes by the student board's own
// workspace fields.
void FitAspectClassBoardContentLayoutPolicy::updateWorkingspace(int width, int height)
{
    const QSize slide = fitWorkingspace(board_->width(), heightBelowSeats(board_->height()), width, height);
    if (slide.isEmpty()) {
        qWarning() << "FitAspectClassBoardContentLayoutPolicy::updateWorkingspace: ignored" << width << height;
        return;
    }
    qDebug() << "FitAspectClassBoardContentLayoutPolicy::updateWorkingspace:" << slide;
    board_->sliderFrame()->setFixedSize(slide);
}
