/*
 * Places the floating seat windows over the stage, one cell per present seat in list order.
 * buildTables computes the cells for the last known stage size, and changes of the list or of the
 * mode lead through autoAdjust to arrange, which maps the cells to the screen and moves the
 * windows. The free-mode entry goes to arrange directly and so works with the flag off. The cells
 * keep the size they were built for until refreshLayouts builds them again.
 */
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"

#include "logtext/LoggedMessage.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "view/ClassRoomPage.h"
#include "view/MainWindow.h"
#include "view/classboard/ClassBoard.h"
#include "view/previewframe/PreviewFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>
#include <QFrame>

namespace {
// A grid of columns by rows filled column by column; every cell cellW by cellH, placed after the
// previous cell of its row and column.
QList<QRect> grid(int columns, int rows, int cellW, int cellH)
{
    // The cell of a column and row has the index column * rows + row. Since QRect::right() is left
    // + width - 1, adding 1 gives the first free pixel.
    QList<QRect> cells;
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            const int x = column == 0 ? 0 : cells.at((column - 1) * rows).right() + 1;
            const int y = row == 0 ? 0 : cells.at(column * rows + row - 1).bottom() + 1;
            cells.append(QRect(x, y, cellW, cellH));
        }
    }
    return cells;
}
} // namespace

FloatPreviewAutoAdjustMgr *FloatPreviewAutoAdjustMgr::instance()
{
    static FloatPreviewAutoAdjustMgr manager;
    return &manager;
}

FloatPreviewAutoAdjustMgr::FloatPreviewAutoAdjustMgr()
{
    if (QFrame *stage = getSliderFrame()) {
        m_sliderWidth = stage->width();
        m_sliderHeight = stage->height();
    }
    // Only counts of 1 to 6 have a table until refreshLayouts builds all 16. With no stage yet
    // both sizes are 0 and these cells are empty.
    buildTables(6);
}

QList<QRect> FloatPreviewAutoAdjustMgr::cellsFor(int n, int W, int H)
{
    QList<QRect> cells;
    switch (n) {
    case 1:
        cells = {QRect(0, 0, W, H)};
        break;
    case 2:
        // Halves are rounded up so an odd width leaves no gap: for W = 101 both cells are 51 wide
        // and start at 0 and 50, sharing one pixel.
        cells = {QRect(0, 0, (W + 1) / 2, H), QRect(W / 2, 0, (W + 1) / 2, H)};
        break;
    case 3:
        for (int i = 0; i < 3; ++i)
            cells.append(QRect(i == 0 ? 0 : cells.last().right() + 1, 0, (W + 2) / 3, H));
        break;
    case 4:
        // Seats go down the left column first, then down the right one.
        for (int column = 0; column < 2; ++column)
            for (int row = 0; row < 2; ++row)
                cells.append(QRect(column * W / 2, row * H / 2, (W + 1) / 2, (H + 1) / 2));
        break;
    case 5:
    case 6:
        // Widths are rounded up, so W = 100 gives cells of 34 at 0, 34 and 68. For 5 seats, index
        // 4 is the top of the last column and takes its full height; the sixth cell stays in the
        // list, but arrange stops after n seats.
        cells = grid(3, 2, (W + 2) / 3, (H + 1) / 2);
        if (n == 5)
            cells[4].setHeight(H);
        break;
    case 7:
    case 8:
        // Index 6 is the top of the fourth column, which the seventh seat gets to itself.
        cells = grid(4, 2, (W + 3) / 4, (H + 1) / 2);
        if (n == 7)
            cells[6].setHeight(H);
        break;
    case 9:
        cells = grid(3, 3, W / 3, H / 3);
        break;
    case 10:
    case 11:
    case 12:
        // The last column starts at index 9. The tenth seat fills it alone; with 11 seats the last
        // one takes the two lower rows, so for H = 900 it starts at 300 and is 600 high.
        cells = grid(4, 3, W / 4, H / 3);
        if (n == 10)
            cells[9].setHeight(H);
        else if (n == 11)
            cells[10].setHeight(2 * H / 3);
        break;
    case 13:
    case 14:
    case 15:
    case 16:
        cells = grid(4, 4, W / 4, H / 4);
        // Thirteen seats end in a block two columns wide and two rows high at the lower right.
        // Seats 11 and 12 move to the top of the last column to make room, and the corner must be
        // read before cell 10 is overwritten.
        if (n == 13) {
            const QPoint corner = cells.at(10).topLeft();
            cells[10] = cells.at(12);
            cells[11] = cells.at(13);
            cells[12] = QRect(corner, QSize(W / 2, H / 2));
        } else if (n == 14) {
            // Index 13 is the second row of the last column, so three quarters of the height reach
            // the bottom edge.
            cells[13].setHeight(3 * H / 4);
        } else if (n == 15) {
            cells[14].setHeight(H / 2);
        }
        break;
    default:
        break;
    }
    return cells;
}

void FloatPreviewAutoAdjustMgr::buildTables(int upTo)
{
    // Counts above upTo lose their table as well, not just the ones rebuilt below.
    m_posLists.clear();
    for (int n = 1; n <= upTo; ++n)
        m_posLists.insert(n, cellsFor(n, m_sliderWidth, m_sliderHeight));
}

QFrame *FloatPreviewAutoAdjustMgr::getSliderFrame() const
{
    // The override is a QPointer: once that frame is destroyed, the search falls back to the class
    // board.
    if (m_stageOverride)
        return m_stageOverride;
    MainWindow *mainWindow = MainWindow::instance();
    ClassRoomPage *page = mainWindow ? mainWindow->classRoomPage() : nullptr;
    ClassBoard *board = page ? page->classBoard() : nullptr;
    QFrame *stage = board ? board->findChild<QFrame *>(QStringLiteral("sliderFrame")) : nullptr;
    if (!stage)
        qDebug() << "FloatPreviewAutoAdjustMgr::getSliderFrame. Slider Frame is null";
    return stage;
}

int FloatPreviewAutoAdjustMgr::hereSeatCount() const
{
    int count = 0;
    for (const FloatSeatInfo &seat : m_previewList)
        count += seat.isHere ? 1 : 0;
    return count;
}

void FloatPreviewAutoAdjustMgr::setIsAutoAdjustOn(bool on)
{
    qDebug() << "FloatPreviewAutoAdjustMgr::setIsAutoAdjustOn.m_isAutoAdjustOn:" << m_isAutoAdjustOn;
    // Without a stage the call ends here and the flag keeps its old value.
    QFrame *stage = getSliderFrame();
    if (!stage)
        return;
    m_sliderHeight = stage->height();
    m_sliderWidth = stage->width();
    if (on) {
        // The flag must be set first, since autoAdjust does nothing while it is off.
        m_isAutoAdjustOn = true;
        if (!m_previewList.isEmpty())
            adjustFloatSeatPos(FloatPreviewFrame::PosTypeCell);
        return;
    }
    // Switching off runs the other way round: the windows get their centred size while the flag
    // still lets autoAdjust through, and only then is it cleared.
    if (!m_previewList.isEmpty())
        adjustFloatSeatPos(FloatPreviewFrame::PosTypeCenterFix);
    m_isAutoAdjustOn = false;
}

void FloatPreviewAutoAdjustMgr::resetFloatSeatsInfo(const QString &seatIds, bool adjust)
{
    qDebug().noquote() << "FloatPreviewAutoAdjustMgr::resetFloatSeatsInfo. seatsIDs:" << loggedMessage(seatIds);
    // The given ids become the whole list. With a, b, c listed, "c;a;d" gives c, a and a new entry
    // d without a window, and b is dropped. addFloatSeatInfo later fills d in place, so the given
    // order survives.
    QList<FloatSeatInfo> ordered;
    for (const QString &id : seatIds.split(QLatin1Char(';'))) {
        FloatSeatInfo probe;
        probe.id = id;
        // Seats compare by id alone, so a probe with nothing else set finds the entry.
        const int index = m_previewList.indexOf(probe);
        if (index >= 0) {
            ordered.append(m_previewList.at(index));
        } else {
            qDebug().noquote() << "FloatPreviewAutoAdjustMgr::resetFloatSeatsInfo. id:" << loggedMessage(id)
                                << " not in the list.";
            ordered.append(probe);
        }
    }
    m_previewList = ordered;
    if (adjust)
        adjustFloatSeatPos(FloatPreviewFrame::PosTypeCell);
}

void FloatPreviewAutoAdjustMgr::addFloatSeatInfo(const QString &id, bool isHere, FloatPreviewFrame *frame,
                                                 bool needAdjust)
{
    qDebug().noquote() << "FloatPreviewAutoAdjustMgr::addFloatSeatInfo. before add. length:" << m_previewList.size()
                       << "  id:" << loggedMessage(id) << "   isHere:" << isHere << "   needAdjust:" << needAdjust;
    bool found = false;
    // A known id is updated where it stands and keeps its place in the order; a new one goes to
    // the end.
    for (FloatSeatInfo &seat : m_previewList) {
        if (seat.id == id) {
            seat.frame = frame;
            seat.isHere = isHere;
            found = true;
        }
    }
    if (!found)
        m_previewList.append(FloatSeatInfo{id, isHere, frame});
    if (needAdjust && m_isAutoAdjustOn)
        autoAdjust(FloatPreviewFrame::PosTypeCell);
}

void FloatPreviewAutoAdjustMgr::removeFloatSeatInfo(FloatPreviewFrame *frame)
{
    qDebug() << "FloatPreviewAutoAdjustMgr::removeFloatSeatInfo byFloatFrame, length:" << m_previewList.size();
    const int before = m_previewList.size();
    // Walking backwards keeps the indexes still to be visited valid after a removal.
    for (int i = m_previewList.size() - 1; i >= 0; --i) {
        if (m_previewList.at(i).frame == frame)
            m_previewList.removeAt(i);
    }
    // The destructor of every floating window calls this, often after the seat has left by id;
    // then nothing matches and the other windows are not moved.
    if (m_previewList.size() != before) {
        qDebug() << "--remove floatFrame from floatSeats";
        adjustFloatSeatPos(FloatPreviewFrame::PosTypeCell);
    }
}

void FloatPreviewAutoAdjustMgr::removeFloatSeatInfo(const QString &id)
{
    qDebug().noquote() << "FloatPreviewAutoAdjustMgr::removeFloatSeatInfo. before remove. length:" << m_previewList.size()
                       << " id to be removed:" << loggedMessage(id);
    for (int i = m_previewList.size() - 1; i >= 0; --i) {
        if (m_previewList.at(i).id == id) {
            m_previewList.removeAt(i);
            qDebug().noquote() << "FloatPreviewAutoAdjustMgr::removeFloatSeatInfoview. " << " id is removed:"
                               << loggedMessage(id);
        }
    }
    // Runs even when no entry had the id, so the remaining windows return to their cells either
    // way.
    adjustFloatSeatPos(FloatPreviewFrame::PosTypeCell);
}

void FloatPreviewAutoAdjustMgr::adjustFloatSeatPos(FloatPreviewFrame::enPosType type)
{
    qDebug() << "FloatPreviewAutoAdjustMgr::adjustFloatSeatPos. m_isAutoAdjustOn:" << m_isAutoAdjustOn;
    if (!m_previewList.isEmpty())
        autoAdjust(type);
}

void FloatPreviewAutoAdjustMgr::autoAdjust(FloatPreviewFrame::enPosType type)
{
    qDebug() << "FloatPreviewAutoAdjustMgr::posType :" << int(type);
    if (!m_isAutoAdjustOn)
        return;
    arrange(type, true);
}

void FloatPreviewAutoAdjustMgr::adjustFloatSetPosForFreeMode(FloatPreviewFrame::enPosType type)
{
    qDebug() << "FloatPreviewAutoAdjustMgr::adjustFloatSetPosForFreeMode posType :" << int(type);
    arrange(type, false);
}

void FloatPreviewAutoAdjustMgr::arrange(FloatPreviewFrame::enPosType type, bool activate)
{
    QFrame *stage = getSliderFrame();
    if (!stage)
        return;
    // Seats after the sixteenth present one stay where they are. A count of 0 has no table and
    // ends the call below.
    const int n = qMin(hereSeatCount(), 16);
    const auto table = m_posLists.constFind(n);
    if (table == m_posLists.constEnd()) {
        qDebug() << "FloatPreviewAutoAdjustMgr::AutoAdjust_N. Can not find pos list, m_previewList size:"
                 << m_previewList.size();
        return;
    }
    qDebug() << "FloatPreviewAutoAdjustMgr::autoAdjust.actorCnt:" << n;
    int j = 0;
    for (const FloatSeatInfo &seat : qAsConst(m_previewList)) {
        if (j >= n)
            break;
        FloatPreviewFrame *frame = seat.frame.data();
        // Passing over a seat without raising j keeps the filled cells consecutive.
        if (!seat.isHere || !frame)
            continue;
        const QRect cell = table->at(j);
        // Cells are in stage coordinates, while the floating frames are placed in screen
        // coordinates.
        QRect rect(stage->mapToGlobal(cell.topLeft()), cell.size());
        qDebug() << "FloatPreviewAutoAdjustMgr::autoAdjust.rect:" << rect;
        // Ends the hover polling and hides the resize handle before the window moves away from
        // under the cursor.
        frame->stopHoverWatch();
        // Changes rect in place, so it has to come before the move. The size follows from the
        // stage height, not from the cell.
        if (type == FloatPreviewFrame::PosTypeCenterFix)
            frame->getCenterFixPos(rect, m_sliderHeight);
        frame->moveToRect(rect, type);
        if (activate)
            frame->activateWindow();
        if (PreviewVideoHolder *holder = frame->previewHolder()) {
            if (PreviewFrame *seatWidget = frame->seatWidget()) {
                // A user with no state yet still has a bar at its defaults; moving windows adds no state.
                if (UserState *state = UserManager::instance()->findUserState(holder->actorId()))
                    seatWidget->updateControlBar(state);
            }
        }
        ++j;
    }
}

void FloatPreviewAutoAdjustMgr::refreshLayouts()
{
    if (QFrame *stage = getSliderFrame()) {
        m_sliderHeight = stage->height();
        m_sliderWidth = stage->width();
    }
    // Only the tables change here; the windows move at the next arrangement. With no stage the
    // last known size is used.
    buildTables(16);
}

void FloatPreviewAutoAdjustMgr::emitAllGeometries()
{
    for (const FloatSeatInfo &seat : qAsConst(m_previewList)) {
        if (seat.frame)
            seat.frame->emitGeometry();
    }
}
