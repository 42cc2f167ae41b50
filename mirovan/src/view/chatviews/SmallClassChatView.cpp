/*
 * Builds the floating chat window once, hidden, and from then on shows and hides that same object,
 * so its chat frame lives on between showings. The bubble menu is filled by setupUi and placed by
 * showAt. A click on one of its items hides the menu, waits kSnapshotDelayMs and then asks for a
 * snapshot through NotificationCenter. The two classes hold no pointer to each other: the menu
 * hides the chat by emitting a NotificationCenter signal to which the window's constructor
 * connects.
 */
#include "view/chatviews/SmallClassChatView.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "report/ReportConstants.h"
#include "view/headview/ClickableQLabel.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/chatviews/CSnapshotButton.h"
#include "view/exploreframe/ImFrame.h"

#include <QBoxLayout>
#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Returned by reference so that the constructor and destructor can assign to it. The QPointer
// turns null by itself when the window it tracks is destroyed.
QPointer<SmallClassChatView> &currentView()
{
    static QPointer<SmallClassChatView> view;
    return view;
}

QString text(const QString &key)
{
    return UISettings::instance()->getString(key);
}

} // namespace

SmallClassChatView::SmallClassChatView(QWidget *parent) : FrameBase(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setTopLevelWindow(true, false);
    setObjectName(QStringLiteral("chatDialog"));

    auto *title = new QHBoxLayout;
    title->setContentsMargins(14, 10, 14, 10);
    title->setSpacing(0);
    auto *label = new QLabel(text(QStringLiteral("smallclassChat")), this);
    label->setStyleSheet(QStringLiteral(
        "QLabel {margin-left:0px;margin-top:0px;padding:0px 0px 0px 0px;border: 0px;color:#ffffff;font-size:14px;}"));
    label->setMargin(0);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setFixedSize(50, 30);
    title->addWidget(label, 0, Qt::AlignLeft);
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("smallClassChatClose"));
    close->setStyleSheet(QStringLiteral(
        "QPushButton{border-image:url(:/icon/images/icon_smallclass_chat_close.png);background: transparent;}"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setFixedSize(14, 14);
    close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button hides the window instead of closing it, so the chat frame and its state stay in
    // place.
    connect(close, &QPushButton::clicked, this, &SmallClassChatView::slot_hideFrame);
    title->addWidget(close, 0, Qt::AlignRight);

    auto *panelLayout = new QVBoxLayout;
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addLayout(title, 1);
    auto *line = new QLabel(this);
    line->setObjectName(QStringLiteral("classBoardSeparatorLine"));
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    line->setFixedSize(340, 1);
    line->setStyleSheet(QStringLiteral("background-color:rgba(255,255,255,6%)"));
    panelLayout->addWidget(line, 0, Qt::AlignHCenter);
    m_imFrame = new ImFrame(this);
    m_imFrame->setup();
    m_imFrame->setFixedWidth(340);
    m_imFrame->setObjectName(QStringLiteral("imFrame"));
    panelLayout->addWidget(m_imFrame, 0, Qt::AlignHCenter);

    auto *panel = new QFrame(this);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    panel->setStyleSheet(QStringLiteral("QFrame {background-color: rgb(59,63,82);border-radius:10px;}"));
    panel->setLayout(panelLayout);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);

    // Starts hidden; the slot connected below makes it visible when the signal carries true.
    FrameBase::setVisible(false);
    setFixedSize(340, 590);
    connect(NotificationCenter::instance(), &NotificationCenter::signal_showSmallClassChatView, this,
            &SmallClassChatView::slot_showSmallClassChatView);
    // The newest window takes over even while an older one still exists; the destructor relies on
    // this when it compares before clearing.
    currentView() = this;
}

SmallClassChatView::~SmallClassChatView()
{
    qDebug().noquote() << "life-cycle:SmallClassChatView::~SmallClassChatView";
    // The explore bar deletes an earlier window after building its successor, which stays current.
    if (currentView() == this)
        currentView() = nullptr;
}

SmallClassChatView *SmallClassChatView::current()
{
    return currentView();
}

void SmallClassChatView::resetImFrame()
{
    if (m_imFrame)
        m_imFrame->reset();
}

// signal_hide reports a hide made through this slot, such as the close button. Hiding through
// slot_showSmallClassChatView(false), as the snapshot menu does, emits nothing.
void SmallClassChatView::slot_hideFrame()
{
    FrameBase::setVisible(false);
    emit signal_hide();
}

void SmallClassChatView::slot_showSmallClassChatView(bool bshow)
{
    FrameBase::setVisible(bshow);
}

void SmallClassChatView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // Ignoring the event lets Qt offer other buttons to the parent widget, and no drag starts.
        event->ignore();
        return;
    }
    raise();
    // By default QWidget hands a double click to mousePressEvent too; the type check keeps that
    // event from starting a drag or moving the grip point.
    if (event->type() == QEvent::MouseButtonPress) {
        m_dragging = true;
        m_pressPos = event->pos();
    }
    event->accept();
}

// Works out the new top-left corner in screen coordinates, clamps it to the main window if there
// is one, and converts it to what move expects.
void SmallClassChatView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // m_pressPos is the grip point inside the window. Gripped at (30,20) with the cursor now at
    // (500,300) on screen, the corner goes to (470,280).
    QPoint target = event->globalPos() - m_pressPos;
    if (QWidget *main = MainWindow::instance()) {
        QPoint inside = main->mapFromGlobal(target);
        // In a main window 1000 wide, x stays within 0..660 for the 340 wide chat. If the main
        // window is narrower than the chat, qMax raises the upper bound to 0, which keeps the
        // range valid and pins the chat to the left edge; the next line does the same for the
        // height.
        inside.setX(qBound(0, inside.x(), qMax(0, main->width() - width())));
        inside.setY(qBound(0, inside.y(), qMax(0, main->height() - height())));
        target = main->mapToGlobal(inside);
    }
    // move takes parent coordinates for a child widget but screen coordinates for a top-level
    // window, so the target is mapped back just in the first case.
    move(parentWidget() && !isWindow() ? parentWidget()->mapFromGlobal(target) : target);
    event->accept();
}

void SmallClassChatView::mouseReleaseEvent(QMouseEvent *event)
{
    // The button isn't checked: releasing another one during a drag ends the drag as well.
    m_dragging = false;
    FrameBase::mouseReleaseEvent(event);
}

SmallclassChatPopView::SmallclassChatPopView(QWidget *parent) : FrameBase(parent) {}

// Without a current class it returns before setting flags, size, items or the signal connection,
// which leaves a bare frame. Each full call adds another body and another connection, so call it
// once per object.
void SmallclassChatPopView::setupUi()
{
    if (!ClientContext::instance()->getCurrentClass())
        return;
    setHoverTracking(true);
    // Qt::Window makes the menu a top-level window even when it has a parent, which is why showAt
    // positions it in screen coordinates.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Deletion follows close() only. The menu is dismissed with setVisible(false), so it survives
    // for the next showing and for the pending snapshot timer.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The lower 8 pixels belong to the pointer drawn in paintEvent; the body with the items takes
    // the upper 80.
    setFixedSize(154, 88);
    auto *body = new QFrame(this);
    body->setObjectName(QStringLiteral("smallclasschatpopview"));
    body->setGeometry(0, 0, 154, 80);
    body->setStyleSheet(QStringLiteral("#smallclasschatpopview {background-color: rgb(69,73,97);border-radius:10px;}"));
    auto *layout = new QVBoxLayout(body);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 5, 0, 5);
    // The first item hides the chat before the snapshot, the second leaves it as it is. Both run
    // through the loop below, so a further item needs a row here and enough height: two rows of 32
    // plus margins of 5 and 5 use 74 of the 80 pixels.
    const struct
    {
        const char *name;
        const char *key;
        void (SmallclassChatPopView::*slot)();
    } items[] = {{"itemLabel", "hidechatviewtosnap", &SmallclassChatPopView::slot_labelclicked},
                 {"itemLabelhidechat", "chatviewsnap", &SmallclassChatPopView::slotSnaplabelclicked}};
    for (const auto &item : items) {
        auto *label = new ClickableQLabel(body);
        label->setObjectName(QString::fromLatin1(item.name));
        label->setText(text(QString::fromLatin1(item.key)));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        label->setFixedSize(154, 32);
        label->setContentsMargins(20, 8, 20, 8);
        label->setStyleSheet(QStringLiteral("QLabel {background-color: transparent; font-size: 14px;color:#ffffff;}"
                                            "QLabel:hover {background-color: rgba(222,228,255,30%); font-size:14px; "
                                            "color:#ffffff;}"));
        connect(label, &ClickableQLabel::clicked, this, item.slot);
        layout->addWidget(label, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    connect(NotificationCenter::instance(), &NotificationCenter::signal_showSmallClassChatPopViewAndSnapshot, this,
            &SmallclassChatPopView::slot_showSmallClassChatPopView);
}

void SmallclassChatPopView::mouseEnter()
{
    FrameBase::setVisible(true);
}

void SmallclassChatPopView::mouseLeave()
{
    FrameBase::setVisible(false);
}

bool SmallclassChatPopView::event(QEvent *event)
{
    // Activating another window dismisses the menu. Returning true ends the handling here, so
    // FrameBase doesn't see this event.
    if (event->type() == QEvent::WindowDeactivate) {
        FrameBase::setVisible(false);
        return true;
    }
    return FrameBase::event(event);
}

void SmallclassChatPopView::slot_showSmallClassChatPopView(bool bshow)
{
    FrameBase::setVisible(bshow);
}

void SmallclassChatPopView::slot_labelclicked()
{
    FrameBase::setVisible(false);
    emit NotificationCenter::instance()->signal_showSmallClassChatView(false);
    // The menu and the chat are hidden before the wait starts; the 200 ms give the screen time to
    // repaint without them, or they could still appear in the picture. With this as the timer's
    // context, destroying the menu cancels the snapshot.
    QTimer::singleShot(kSnapshotDelayMs, this, &SmallclassChatPopView::slot_daleyTakeSnapshow);
    reportUserOpt(ReportModule::common, UserOptCode::common56, QStringLiteral("hide_chatview_printscreen"), ReportParams(),
                  QStringLiteral("hide_chatview_to_snap"), 0);
    SensorsReportManager::instance()->track(QStringLiteral("PC_Printscreen_Chatview_Click"));
}

void SmallclassChatPopView::slotSnaplabelclicked()
{
    FrameBase::setVisible(false);
    // The chat stays visible here, but the menu still needs the delay to disappear from the
    // screen.
    QTimer::singleShot(kSnapshotDelayMs, this, &SmallclassChatPopView::slot_daleyTakeSnapshow);
    SensorsReportManager::instance()->track(QStringLiteral("PC_Printscreen_Click"));
}

void SmallclassChatPopView::slot_daleyTakeSnapshow()
{
    emit NotificationCenter::instance()->signal_takeSnapshot(QStringLiteral("im"));
}

void SmallclassChatPopView::showAt(QWidget *anchor)
{
    if (!anchor)
        return;
    const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
    // Centres the menu on the anchor with its lower edge at the anchor's top. For an anchor 24
    // wide at (500,400), the 154 by 88 menu moves left by (154-24)/2 = 65 and up by 88, to
    // (435,312).
    move(corner.x() - ((width() - anchor->width()) >> 1), corner.y() - height());
    FrameBase::setVisible(true);
}

void SmallclassChatPopView::showPopup(bool show, CSnapshotButton *anchor)
{
    // With a null anchor showAt returns early, so the menu keeps its position and visibility and
    // is merely raised.
    if (show) {
        showAt(anchor);
        raise();
    } else {
        FrameBase::setVisible(false);
    }
}

void SmallclassChatPopView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(69, 73, 97, 255));
    painter.drawRoundedRect(QRectF(0, 0, width(), height() - 8), 10, 10);
    // At 154 by 88 the triangle runs from (69,80) and (85,80) down to its tip at (77,88), in the
    // bubble's colour so that the two shapes join.
    const QPointF pointer[] = {QPointF(width() / 2 - 8, height() - 8), QPointF(width() / 2 + 8, height() - 8),
                               QPointF(width() / 2, height())};
    painter.drawPolygon(pointer, 3);
    // Ended before the base class paints, because a widget can have just one active painter at a
    // time.
    painter.end();
    FrameBase::paintEvent(event);
}
