// What the teacher board lays over its content: the page pictures of the H5 courseware in front
// and the button that brings them back, the front document's refresh button, and the chat button
// of a standard group class with its unread count.
#include "view/classboard/TeacherClassBoard.h"

#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "view/pagecontrol/CourseWarePreviewFrame.h"
#include "docmanager/MutiDocManager.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/classboard/BoardContext.h"
#include "view/common/FrameBase.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Falls back to the given widget when there is no main window or it has no host widget yet, so
// callers that pass the board always get a usable parent.
QWidget *hostWidgetOf(QWidget *fallback)
{
    QWidget *host = MainWindow::instance() ? MainWindow::instance()->hostWidget() : nullptr;
    return host ? host : fallback;
}

// The strip's own events: hidden with pictures, the preview button takes its place; shown, the
// button goes; left for another window, the strip hides.
class CoursewarePreviewWatcher : public QObject
{
public:
    // The watcher is the board's child and is deleted with it. Qt forgets a deleted filter object
    // by itself, so the strip needs no removeEventFilter at that point.
    CoursewarePreviewWatcher(TeacherClassBoard *board, CourseWarePreviewFrame *strip)
        : QObject(board)
        , board_(board)
        , strip_(strip)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A strip whose own destructor has run is a QWidget going away (its layout's end still
        // sends it events): qobject_cast no longer takes it for the strip, and neither its
        // members nor a cast of the guard to the strip's class may be used then.
        auto *strip = qobject_cast<CourseWarePreviewFrame *>(watched);
        if (!strip || watched != strip_)
            return false;
        QPushButton *button = board_->coursewarePreviewButton();
        switch (event->type()) {
        case QEvent::Hide:
            // The button is offered only when there are pictures to bring back. A strip without
            // previews hides and leaves nothing in its place.
            if (button && strip->hasPreviews()) {
                // Board coordinates of the lower left corner: with a board 600 high the 70 by 30
                // button starts at y 570 and ends on the board's bottom edge.
                QPoint at(10, board_->height() - 30);
                // The button usually lives in the host widget, so the point is mapped into that
                // parent. mapTo demands an ancestor; when the board itself is the parent
                // isAncestorOf is false and the point already fits.
                if (QWidget *parent = button->parentWidget(); parent && parent->isAncestorOf(board_))
                    at = board_->mapTo(parent, at);
                button->setGeometry(QRect(at, QSize(70, 30)));
                button->show();
                // The button shares its parent with other widgets, and those made or raised later
                // would otherwise cover it.
                button->raise();
            }
            break;
        case QEvent::Show:
            if (button)
                button->hide();
            break;
        // Hiding a visible strip sends it a Hide event, which comes back through this filter, so
        // the case above also brings up the button here.
        case QEvent::WindowDeactivate:
            strip->hide();
            break;
        default:
            break;
        }
        // The filter only watches: false lets the strip handle its events as usual.
        return false;
    }

private:
    TeacherClassBoard *board_;
    QPointer<QObject> strip_; // compared only: no cast of a strip that may be half destroyed
};

} // namespace

// Builds strip, watcher and button once; further calls return at the first check. The filter is in
// place before the button exists, which is why eventFilter tests the button for null.
void TeacherClassBoard::createCoursewarePreview()
{
    if (coursewarePreview_)
        return;
    QWidget *host = hostWidgetOf(this);
    coursewarePreview_ = new CourseWarePreviewFrame(host);
    coursewarePreview_->initUI();
    coursewarePreview_->hide();
    connect(coursewarePreview_.data(), &CourseWarePreviewFrame::signal_loaded, this,
            &TeacherClassBoard::onCoursewarePreviewsLoaded);
    previewWatcher_ = new CoursewarePreviewWatcher(this, coursewarePreview_);
    coursewarePreview_->installEventFilter(previewWatcher_);
    previewButton_ = new QPushButton(host);
    previewButton_->setObjectName(QStringLiteral("coursewarePreviewButton"));
    previewButton_->setStyleSheet(QStringLiteral(
        "QPushButton {image: url(':/icon/images/icon_open_ppt_preview'); border:none;} "
        "QPushButton:hover {image: url(':/icon/images/icon_open_ppt_preview_hover');}"));
    previewButton_->hide();
    // The click only shows the strip. The button is hidden by the watcher when the strip's Show
    // event arrives, so both ways of showing the strip end in the same state.
    connect(previewButton_.data(), &QPushButton::clicked, coursewarePreview_.data(), &QWidget::show);
    // Both are windows or children of the host widget: they go with the board.
    connect(this, &QObject::destroyed, coursewarePreview_.data(), &QObject::deleteLater);
    // The host widget can outlive the board, so its ownership alone would leave these behind. If
    // the parent deletes one of them first, the queued deletion goes with it, so either may end
    // first.
    connect(this, &QObject::destroyed, previewButton_.data(), &QObject::deleteLater);
}

// Empties the strip between classes but keeps the strip, its watcher and the button. The filter
// comes off first: with it on, a hide while previews remain would show the button for a class that
// is over.
void TeacherClassBoard::resetCoursewarePreview()
{
    if (coursewarePreview_) {
        if (previewWatcher_)
            coursewarePreview_->removeEventFilter(previewWatcher_);
        coursewarePreview_->reset();
        coursewarePreview_->hide();
        // Only the reset's own hiding goes unwatched: the strip is made once at set-up and
        // serves the board's next class.
        if (previewWatcher_)
            coursewarePreview_->installEventFilter(previewWatcher_);
    }
    // The button may be up from an earlier hide of the strip, and the unwatched hide above does
    // not touch it.
    if (previewButton_)
        previewButton_->hide();
}

CourseWarePreviewFrame *TeacherClassBoard::coursewarePreviewFrame() const
{
    return coursewarePreview_;
}

QPushButton *TeacherClassBoard::coursewarePreviewButton() const
{
    return previewButton_;
}

// Runs on the strip's signal_loaded and lays it along the bottom of the host, in screen
// coordinates. With the host's corner at (100, 50), a size of 1280 by 720 and a strip 120 high,
// the bottom left is (100, 770) and the strip goes to (100, 650).
void TeacherClassBoard::onCoursewarePreviewsLoaded()
{
    if (!coursewarePreview_)
        return;
    QWidget *host = hostWidgetOf(this);
    coursewarePreview_->setFixedWidth(host->width());
    const QPoint bottomLeft = host->mapToGlobal(QPoint(0, host->height()));
    coursewarePreview_->move(bottomLeft.x(), bottomLeft.y() - coursewarePreview_->height());
    // Showing the strip also removes the preview button, through the watcher.
    coursewarePreview_->show();
    coursewarePreview_->raise();
}

// Makes the small refresh frame once and leaves it hidden; setRefreshFrameShown shows it and
// resizeWhiteboard places it.
void TeacherClassBoard::createSlideRefreshFrame()
{
    if (slideRefreshFrame_)
        return;
    auto *frame = new FrameBase(hostWidgetOf(this));
    frame->setObjectName(QStringLiteral("slideRefreshFrame"));
    frame->setAttribute(Qt::WA_TranslucentBackground);
    frame->setTopLevelWindow(true, false);
    frame->hide();
    // The button reloads the document in front, as the courseware's own reload does.
    auto *refresh = new QPushButton(frame);
    refresh->setObjectName(QStringLiteral("refreshSlide"));
    // Without focus of its own, the button leaves the keyboard with the document when it is
    // clicked.
    refresh->setFocusPolicy(Qt::NoFocus);
    refresh->setFixedSize(20, 20);
    refresh->setToolTip(UISettings::instance()->getString(QStringLiteral("refreshSlide")));
    refresh->setStyleSheet(QStringLiteral("QPushButton {background-color: transparent; border: none; image: "
                                          "url(':/icon/ry_images/sliderefresh');} QPushButton:hover{image: "
                                          "url(':/icon/ry_images/sliderefresh')} "
                                          "QToolTip{background-color:white;color:black;}"));
    connect(refresh, &QPushButton::clicked, this, [this] {
        // The adapter is looked up at each click, not when the button is made, so the reload
        // follows a change of document. With no manager or no current adapter the click does
        // nothing.
        if (SlideAdapter *adapter = docManager() ? docManager()->currentAdapter() : nullptr)
            adapter->refresh();
    });
    auto *row = new QHBoxLayout(frame);
    // Margins of 5 on both sides of the 20 pixel button add up to 30, the size resizeWhiteboard
    // gives the frame; change them together.
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(0);
    row->addWidget(refresh);
    slideRefreshFrame_ = frame;
    connect(this, &QObject::destroyed, frame, &QObject::deleteLater);
}

QWidget *TeacherClassBoard::slideRefreshFrame() const
{
    return slideRefreshFrame_;
}

// Before createSlideRefreshFrame has run this does nothing. Showing the frame runs the whole board
// layout again, so that the frame lands on the view that is visible now.
void TeacherClassBoard::setRefreshFrameShown(bool shown)
{
    if (!slideRefreshFrame_)
        return;
    slideRefreshFrame_->setVisible(shown);
    if (shown)
        resizeWhiteboard();
}

void TeacherClassBoard::resizeWhiteboard()
{
    ClassBoard::resizeWhiteboard();
    fitShadowMask();
    placeScrollBarFrame();
    // The layout can run before the refresh frame is made; the steps above must not depend on it.
    if (!slideRefreshFrame_)
        return;
    // The frame sits on the slider frame while that is visible, otherwise on the core video frame.
    // Being a window of its own, it needs the view's corner in screen coordinates; with neither
    // view it keeps its last place.
    QFrame *view = sliderFrame() && sliderFrame()->isVisible() ? sliderFrame() : coreVideoFrame();
    if (view)
        slideRefreshFrame_->setGeometry(QRect(view->mapToGlobal(QPoint(0, 0)), QSize(30, 30)));
}

// Returns the button without storing it in chatButton_, but sets unreadLabel_ itself. The label
// starts as the board's child and moves into the button when the row becomes the button's layout.
QPushButton *TeacherClassBoard::createChatButton()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setMargin(0);
    unreadLabel_ = new QLabel(this);
    unreadLabel_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    unreadLabel_->setObjectName(QStringLiteral("unreadChatMsgLabel"));
    unreadLabel_->setAttribute(Qt::WA_TranslucentBackground, false);
    // A height and minimum width of 16 with the radius of 8 make a circle for one digit; a longer
    // text such as 99+ widens it to a pill.
    unreadLabel_->setFixedHeight(16);
    unreadLabel_->setMinimumWidth(16);
    unreadLabel_->setStyleSheet(QStringLiteral("#unreadChatMsgLabel { border-radius:8px; background-color: #ff4d44; "
                                               "color:white;font-size:10px;padding-left:2px;padding-right:2px;}"));
    unreadLabel_->setAlignment(Qt::AlignCenter);
    unreadLabel_->hide();
    row->addWidget(unreadLabel_, 0, Qt::AlignRight | Qt::AlignTop);
    auto *button = new QPushButton(this);
    button->setStyleSheet(QStringLiteral(
        "QPushButton{border-image:url(:/icon/images/teacher_chat_btn_nomarl.png);background-repeat: none;"
        "background-position: center;}QPushButton{background-color:transparent;}"
        "QToolTip{background-color:white;color:black;}"
        "QPushButton:hover{border-image:url(:/icon/images/teacher_chat_btn_hover.png);}"
        "QPushButton:pressed{border-image:url(:/icon/images/teacher_chat_btn_nomarl.png);}"));
    button->setObjectName(QStringLiteral("teacherChatButton"));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(50, 50);
    button->setToolTip(UISettings::instance()->getString(QStringLiteral("studentChat")));
    button->setLayout(row);
    button->setFlat(true);
    // The click is passed straight on as the notification centre's signal; the board does nothing
    // else with it.
    connect(button, &QPushButton::clicked, NotificationCenter::instance(), &NotificationCenter::signal_ChatBtnClicked);
    return button;
}

QPushButton *TeacherClassBoard::chatButton() const
{
    return chatButton_;
}

QLabel *TeacherClassBoard::unreadLabel() const
{
    return unreadLabel_;
}

// Keeps the button 10 pixels from the right and bottom edges: on a board of 1000 by 700 the 50
// pixel button goes to (940, 640). It must be called again after a resize.
void TeacherClassBoard::adjustChatBtnPos()
{
    if (chatButton_)
        chatButton_->move(width() - chatButton_->width() - 10, height() - chatButton_->height() - 10);
}

// Zero or a negative count gives an empty text, which the caller takes as a sign to hide the
// label; 7 gives 7, 99 gives 99, and 100 gives 99+.
QString TeacherClassBoard::unreadCountText(int count)
{
    if (count <= 0)
        return QString();
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

// The number is the whole unread count, not an increment, since it replaces the text. Boards
// without a chat button have no label and ignore it.
void TeacherClassBoard::slot_unreadMsgChanged(int num)
{
    if (!unreadLabel_)
        return;
    const QString text = unreadCountText(num);
    unreadLabel_->setText(text);
    unreadLabel_->setVisible(!text.isEmpty());
}
