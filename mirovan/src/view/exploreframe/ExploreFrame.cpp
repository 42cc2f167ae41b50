/*
 * Builds a fixed-width column that stacks a seat container above the chat and resizes itself to
 * follow that container. setup() and setActorsPreviewFrame() may run in either order, because each
 * takes the existing QVBoxLayout if there is one and creates it otherwise. createImFrame() makes
 * the chat and registers its web view with ClientContext. After set-up, class events arrive
 * through NotificationCenter, while width changes go out through signal_widthChanged().
 */
#include "view/exploreframe/ExploreFrame.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/exploreframe/ImFrame.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ExploreFrame::ExploreFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("exploreFrame"));
    setFixedWidth(getExploreFrameWidth());
}

// A second call returns at once, so the chat is not built twice and the notification slots are not
// connected twice. The connections name virtual slots, so an override in a subclass is what gets
// called.
void ExploreFrame::setup()
{
    qDebug() << "ExploreFrame::setup";
    if (isSetup_)
        return;
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(getExploreFrameWidth());
    // A seat container handed in before set-up already gave the column its layout: the chat goes
    // below it there, as the column refuses a second layout and the chat would be lost.
    auto *outer = qobject_cast<QVBoxLayout *>(layout());
    if (!outer) {
        outer = new QVBoxLayout;
        outer->setSpacing(0);
        outer->setContentsMargins(0, 0, 0, 0);
    }
    auto *message = new QFrame;
    message->setObjectName(QStringLiteral("messageFrame"));
    message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    message->setStyleSheet(QStringLiteral("#messageFrame {background-color: rgba(59,63,82,255);}"));
    auto *messageLayout = new QVBoxLayout;
    messageLayout->setContentsMargins(0, 0, 0, 0);
    messageLayout->setSpacing(0);
    imFrame_ = createImFrame();
    messageLayout->addWidget(imFrame_);
    message->setLayout(messageLayout);
    outer->addWidget(message);
    // A layout found on the widget is already installed. Only one created above still has to be
    // set, which also makes messageFrame a child of this column.
    if (!layout())
        setLayout(outer);
    NotificationCenter *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::signal_classStatusUpdated, this, &ExploreFrame::classStatusUpdated);
    connect(center, &NotificationCenter::signal_classEnd, this, &ExploreFrame::classEnd);
    connect(center, &NotificationCenter::signal_classStarted, this, &ExploreFrame::classStarted);
    isSetup_ = true;
}

// Also stores imFrame_ and chatWebView_, so calling it again replaces both pointers and the view
// that ClientContext knows.
ImFrame *ExploreFrame::createImFrame()
{
    auto *frame = new ImFrame(this);
    frame->setup();
    imFrame_ = frame;
    chatWebView_ = frame->chatView();
    if (ClientContext *context = ClientContext::instance())
        context->setChatWebView(chatWebView_);
    return frame;
}

// A null container is ignored and the earlier one stays in place.
void ExploreFrame::setActorsPreviewFrame(QWidget *container)
{
    qDebug() << "ExploreFrame::setActorsPreviewFrame";
    if (!container)
        return;
    actorsPreviewFrame_ = container;
    container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = qobject_cast<QVBoxLayout *>(layout());
    if (!column) {
        column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }
    // Index 0 keeps the seats above the chat even when setup() has already added messageFrame.
    column->insertWidget(0, container);
    // Every seat container declares the width signal; plain widgets have none to follow.
    if (container->metaObject()->indexOfSignal("signal_widthChanged(int)") >= 0)
        connect(container, SIGNAL(signal_widthChanged(int)), this, SLOT(actorsPreviewFrameWidthChanged(int)));
}

// The signal carries no width, so listeners have to read it from the frame; that is why the new
// width is set before the signal goes out.
void ExploreFrame::actorsPreviewFrameWidthChanged(int width)
{
    qDebug() << "ExploreFrame::actorsPreviewFrameWidthChanged:" << width;
    setFixedWidth(width);
    emit signal_widthChanged();
}

// Changes only the column's width and does not turn the widget into a full-screen window, unlike
// the QWidget method of the same name. In class mode 3 the column keeps its width unless the
// current user is a teacher.
void ExploreFrame::showFullScreen()
{
    qDebug() << "ExploreFrame::showFullScreen";
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    if (context && context->getClassMode() == 3 && !(user && user->isTeacher()))
        return;
    setFixedWidth(UISettings::instance()->getDimension(QStringLiteral("fsExploreFrameWidth"), 320));
}

void ExploreFrame::showNormal()
{
    qDebug() << "ExploreFrame::showNormal";
    setFixedWidth(getExploreFrameWidth());
}

void ExploreFrame::reset()
{
    qDebug() << "ExploreFrame::reset";
    if (imFrame_)
        imFrame_->reset();
}

void ExploreFrame::classStarted(const ClassEntry *)
{
    qDebug() << "ExploreFrame::classStarted";
}

void ExploreFrame::classEnd(const ClassEntry *)
{
    qDebug() << "ExploreFrame::classEnd";
}

void ExploreFrame::classBoardReady()
{
    qDebug() << "ExploreFrame::classBoardReady";
    applyUserRole();
}

// The bar is returned without a parent, so the caller has to put it in a layout or own it. The
// trailing stretch keeps the title at the left, 21 pixels in.
QWidget *ExploreFrame::createTitleBar()
{
    auto *bar = new QFrame;
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bar->setFixedHeight(34);
    bar->setStyleSheet(UISettings::instance()->getBackground(QStringLiteral("imFrame")));
    auto *row = new QHBoxLayout(bar);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(21);
    auto *title = new QLabel(UISettings::instance()->getString(QStringLiteral("imTitle")));
    title->setObjectName(QStringLiteral("imTitleBar"));
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    title->setFixedHeight(20);
    row->addWidget(title);
    row->addStretch(1);
    return bar;
}
