/*
 * Shows one document of a drawing room on a tall board that scrolls under a title bar. initUI
 * comes first: without its widgets, sizes and documents are ignored. setCurrentDoc shows a
 * document at once if the room is entered, and otherwise parks it until the room reports success.
 * setPanelSize fixes the panel and board sizes, from which the document's draw area and scroll
 * offset are worked out. Only a teacher's scrolling is passed on to the document, and reset lets
 * go of the room but keeps the widgets.
 */
#include "modules/note_board/NoteBoardPanel.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/stylesheetreader/StyleSheetReader.h"
#include "utils/uisettings/UISettings.h"
#include "virovovu/VirovovuContext.h"
#include "virovovu/VirovovuRoom.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The writing surface is this many panel heights tall unless the board gives its own size.
const int kBoardHeights = 20;
// The teacher's scroll offset sent to the area is shifted up by this much.
const int kScrollShift = 795;

} // namespace

NoteBoardPanel::NoteBoardPanel(QWidget *parent)
    : QFrame(parent)
{
    // The style sheet set in buildWidgets selects the panel by this name; another name would lose
    // the background.
    setObjectName(QStringLiteral("noteBoardFrame"));
}

bool NoteBoardPanel::classExists()
{
    const ClientContext *context = ClientContext::instance();
    return context && context->getCurrentClass();
}

// No context or no current class counts as not ended, so the widgets can be built before a class
// is there.
bool NoteBoardPanel::classEnded()
{
    const ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    return entry && entry->getStatus() == 3;
}

void NoteBoardPanel::initUI()
{
    buildWidgets();
}

// Builds the widgets once and returns whether it did. mainLayout doubles as the mark that they
// exist. For an ended class nothing is built, and the other methods rely on their null checks.
bool NoteBoardPanel::buildWidgets()
{
    if (classEnded() || mainLayout)
        return false;
    titleBar = new QFrame(this);
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(12, 12, 12, 12);
    titleLayout->setSpacing(0);
    titleBar->setFixedHeight(44);
    titleBar->setSizePolicy(QSizePolicy::Expanding, titleBar->sizePolicy().verticalPolicy());
    auto *title = new QLabel(UISettings::instance()->getString(QStringLiteral("noteBoard")), titleBar);
    title->setFixedHeight(20);
    title->setStyleSheet(QStringLiteral("QLabel {color:white; font-weight: bold;}"));
    titleLayout->addWidget(title, 1, Qt::AlignCenter);
    closeButton = new QPushButton(titleBar);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setFixedSize(20, 20);
    closeButton->setStyleSheet(
        QStringLiteral("#closeButton {image: url(':/icon/images/new_icon_close.png');} #closeButton:hover {image: "
                       "url(':/icon/images/new_icon_close_hover.png');}#closeButton:pressed {image: "
                       "url(':/icon/images/new_icon_close_pressed.png');}"));
    titleLayout->addWidget(closeButton, 0, Qt::AlignRight);
    connect(closeButton, &QPushButton::clicked, this, &NoteBoardPanel::onCloseBtn);

    auto *separator = new QLabel(this);
    separator->setObjectName(QStringLiteral("separatorLabel"));
    separator->setMaximumHeight(1);
    separator->setStyleSheet(QStringLiteral("#separatorLabel{background-color: rgba(255,255,255,6%);}"));

    scrollArea = new QScrollArea(this);
    scrollArea->setStyleSheet(QStringLiteral("QScrollArea {background-color:transparent;}"));
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar = scrollArea->verticalScrollBar();
    verticalScrollBar->setStyleSheet(QssLoader::instance()->readQss(QStringLiteral(":/qss/scripts/chat_input_box.qss")));
    const ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    // Only a teacher gets a visible bar whose movement is reported. For everyone else the bar is
    // hidden, but setScrollPosition can still move it.
    if (user && user->isTeacher())
        connect(verticalScrollBar, &QScrollBar::valueChanged, this, &NoteBoardPanel::slot_scrollVBarValueChanged);
    else
        scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    drawBoard = new QFrame;
    drawBoard->setObjectName(QStringLiteral("drawBoard"));
    drawBoard->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The scroll area takes ownership of the board, which was created without a parent. It does
    // not resize the board to fit, so the size set in setPanelSize holds.
    scrollArea->setWidget(drawBoard);

    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(titleBar);
    mainLayout->addWidget(separator);
    mainLayout->addWidget(scrollArea);

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NativeWindow);
    setStyleSheet(QStringLiteral("#noteBoardFrame {background-color: rgba(59, 63, 82, 100%);}"));
    installEventFilter(this);
    return true;
}

// A null room is ignored, so the current one is dropped only by reset. The old room is
// disconnected first, because others may keep it alive and its late result must not count for the
// new one.
void NoteBoardPanel::setVirovovuRoom(const QSharedPointer<VirovovuRoom> &newRoom)
{
    if (!newRoom)
        return;
    if (room)
        disconnect(room.data(), nullptr, this, nullptr);
    room = newRoom;
    connect(room.data(), &VirovovuRoom::EnterRoomResult, this, &NoteBoardPanel::onVirovovuRoomEnterComplete);
    room->enableDraw(true);
}

// A failed entry keeps the pending document, so a later successful result still shows it.
void NoteBoardPanel::onVirovovuRoomEnterComplete(int code)
{
    qDebug().noquote() << "NoteBoardPanel::onVirovovuRoomEnterComplete:" << code << "(0 表示成功)";
    if (code != 0)
        return;
    roomEntered = true;
    if (!pendingDocId.isEmpty()) {
        // Copies: setCurrentDoc clears the pending document.
        const QString doc = pendingDocId;
        const int page = pendingPageIndex;
        setCurrentDoc(doc, page);
    }
}

// Decides whether the document can be shown now; true means that attachCurrent may follow. Before
// the room is entered, only the latest request is kept: "a" page 0 followed by "b" page 2 leaves
// just "b" page 2 pending.
bool NoteBoardPanel::applyDocument(const QString &docId, int pageIndex)
{
    qDebug().noquote() << QStringLiteral("NoteBoardPanel::setCurrentDoc: docId=%1,pageIndex=%2")
                              .arg(docId, QString::number(pageIndex));
    if (docId.isEmpty() || !drawBoard)
        return false;
    // Asks the room itself, not roomEntered, so a room entered before it was handed over works at
    // once.
    if (!room || !room->isEntered()) {
        qDebug().noquote() << "-- pending: " + docId;
        pendingDocId = docId;
        pendingPageIndex = pageIndex;
        return false;
    }
    // The old document must leave the board before another is attached. A mere page change of the
    // same document skips this.
    if (docId != currentDocId) {
        if (VirovovuContext *old = room->contextByDocId(currentDocId)) {
            qDebug().noquote() << "--hide old doc " + currentDocId;
            old->attachTo(nullptr);
        }
    }
    // Without clearing, another enter result would bring back this request over a newer document.
    pendingDocId.clear();
    pendingPageIndex = -1;
    currentDocId = docId;
    currentPageIndex = pageIndex;
    return true;
}

bool NoteBoardPanel::attachCurrent(int drawWidth)
{
    // The one place that creates a context; the other methods only look up an existing one.
    VirovovuContext *context = room->createOrGetContextByDocId(currentDocId);
    if (!context)
        return false;
    context->attachTo(drawBoard);
    context->setDrawArea(0, 0, drawWidth, drawBoard->height());
    // -1 means no page chosen: the document is attached and sized, but no page is shown.
    if (currentPageIndex == -1)
        return false;
    context->showPage(currentPageIndex);
    if (context->area())
        context->area()->setAreaFlag(false);
    return true;
}

// Before setPanelSize the width is still 0; the updateDrawArea call there supplies the real one.
void NoteBoardPanel::setCurrentDoc(const QString &docId, int pageIndex)
{
    if (applyDocument(docId, pageIndex))
        attachCurrent(panelWidth);
}

// Height comes before width here. A board size counts only if both values are nonzero: (300, 400,
// 0, 0) gives a panel 400 wide and 300 high with a board of 400 x 6000.
void NoteBoardPanel::setPanelSize(int height, int width, int boardWidth, int boardHeight)
{
    if (!drawBoard)
        return;
    panelHeight = height;
    panelWidth = width;
    setFixedSize(width, height);
    if (boardWidth != 0 && boardHeight != 0)
        drawBoard->setFixedSize(boardWidth, boardHeight);
    else
        drawBoard->setFixedSize(width, height * kBoardHeights);
    // Must come last, as it reads the new panel width and board height.
    updateDrawArea();
}

void NoteBoardPanel::updateDrawArea()
{
    if (currentDocId.isEmpty() || !room || !drawBoard)
        return;
    VirovovuContext *context = room->contextByDocId(currentDocId);
    if (context && context->area())
        context->setDrawArea(0, 0, panelWidth, drawBoard->height());
}

// The horizontal position is ignored, and the bar limits y to its range. For a teacher a changed
// position also runs slot_scrollVBarValueChanged, just as dragging does.
void NoteBoardPanel::setScrollPosition(int, int y)
{
    if (verticalScrollBar)
        verticalScrollBar->setSliderPosition(y);
}

void NoteBoardPanel::setScrollScale(float) {}

void NoteBoardPanel::hideCloseButton()
{
    if (closeButton)
        closeButton->hide();
}

void NoteBoardPanel::showCloseButton()
{
    if (closeButton)
        closeButton->show();
}

VirovovuContext *NoteBoardPanel::virovovuContext()
{
    return room ? room->contextByDocId(currentDocId) : nullptr;
}

void NoteBoardPanel::setDrawEnabled(bool enabled)
{
    drawEnabled = enabled;
}

void NoteBoardPanel::saveCurrentPage() {}

void NoteBoardPanel::loadCurrentPage() {}

void NoteBoardPanel::onOpenNote(QString) {}

void NoteBoardPanel::onNarrowDisappear() {}

// 0 until the widgets are built; the scroll slot relies on this to skip its division.
int NoteBoardPanel::drawBoardHeight() const
{
    return drawBoard ? drawBoard->height() : 0;
}

int NoteBoardPanel::verticalScrollPosition() const
{
    return verticalScrollBar ? verticalScrollBar->sliderPosition() : 0;
}

void NoteBoardPanel::setContainerRect(int x, int y, int w, int h)
{
    containerRect = QRect(x, y, w, h);
}

// The position is the panel's offset from the container, the size is the container's: a panel at
// (140, 90) with container (100, 50, 800, 600) gives (40, 40, 800, 600).
QRect NoteBoardPanel::relativeRect() const
{
    return QRect(x() - containerRect.x(), y() - containerRect.y(), containerRect.width(), containerRect.height());
}

void NoteBoardPanel::activateVirovovuFrame()
{
    if (!room)
        return;
    emit signal_contextActivated(room.data(), currentDocId);
}

// The position signal goes out first, even with no document or room; the offset needs both.
void NoteBoardPanel::slot_scrollVBarValueChanged(int value)
{
    emit signal_syncNoteBordPos(QString());
    if (currentDocId.isEmpty() || !room)
        return;
    VirovovuContext *context = room->contextByDocId(currentDocId);
    const int boardHeight = drawBoardHeight();
    // A board not sized yet has no height to divide by.
    if (!context || !context->area() || boardHeight <= 0)
        return;
    // Multiplying before the integer division matters, since value / boardHeight alone would be 0
    // for values below the board height. With 500 left after the header, value 1000 and a board of
    // 10000, the result is 50 - 795 = -745.
    context->setScrollOffset((panelHeight - kHeaderHeight) * value / boardHeight - kScrollShift);
}

// Only announces the wish to close; the panel does not hide itself here. A hidden panel sends
// nothing.
void NoteBoardPanel::onCloseBtn()
{
    if (isVisible())
        emit NotificationCenter::instance()->signal_changeNoteBoardMode(false);
}

void NoteBoardPanel::onAnimationFinished()
{
    animating = false;
    if (isVisible())
        hide();
}

void NoteBoardPanel::reset()
{
    // Disconnected before the pointer is released, because the room may live on with other holders
    // and would still report to this panel.
    if (room)
        disconnect(room.data(), nullptr, this, nullptr);
    room.reset();
    roomEntered = false;
    currentPageIndex = -1;
    pendingPageIndex = -1;
    panelWidth = 0;
    panelHeight = 0;
    // With no current document, updateDrawArea and the scroll slot return early until the next one
    // is set.
    currentDocId.clear();
    animating = false;
}

bool NoteBoardPanel::eventFilter(QObject *obj, QEvent *event)
{
    if (obj == this && event->type() == QEvent::MouseButtonPress)
        activateVirovovuFrame();
    // The press is not consumed; the base class decides, so normal handling goes on.
    return QFrame::eventFilter(obj, event);
}
