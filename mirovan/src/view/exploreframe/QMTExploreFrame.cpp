#include "view/exploreframe/QMTExploreFrame.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/ClassRoomPage.h"
#include "view/MainWindow.h"
#include "view/chatviews/ChatWebView.h"
#include "view/exploreframe/ImFrame.h"
#include "view/memberlist/UserListFrame.h"

#include <QDebug>
#include <QVBoxLayout>

namespace {
QVBoxLayout *bareColumn(QWidget *owner)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QFrame *expandingFrame(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return frame;
}
} // namespace

QMTExploreFrame::QMTExploreFrame(QWidget *parent) : ExploreFrame(parent) {}

void QMTExploreFrame::setup()
{
    if (isSetup_)
        return;
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(getExploreFrameWidth());
    QFrame *container = expandingFrame(this);
    bareColumn(this)->addWidget(container);
    contentLayout_ = bareColumn(container);

    chatHolder_ = expandingFrame(container);
    QVBoxLayout *chatLayout = bareColumn(chatHolder_);
    ImFrame *im = createImFrame();
    if (ClientContext::instance()->getClassMode() != 2) {
        chatLayout->addWidget(createTitleBar());
        auto *shadow = new QFrame(chatHolder_);
        shadow->setFixedHeight(5);
        shadow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        shadow->setStyleSheet(QStringLiteral("border-image: url(':/bkg/images/bk_im_bar_shadow.png'); height:5px;"));
        chatLayout->addWidget(shadow);
        chatLayout->addSpacing(-5);
    }
    chatLayout->addWidget(im);

    studentListHolder_ = expandingFrame(container);
    studentListFrame_ = new UserListFrame(studentListHolder_);
    studentListFrame_->buildContent();
    bareColumn(studentListHolder_)->addWidget(studentListFrame_);

    contentLayout_->addWidget(chatHolder_);
    contentLayout_->addWidget(studentListHolder_);
    chatHolder_->hide();
    studentListFrame_->show();
    connect(NotificationCenter::instance(), &NotificationCenter::signal_classStatusUpdated, this,
            &QMTExploreFrame::classStatusUpdated);
    isSetup_ = true;
    qDebug() << "QMTExploreFrame setup";
}

QWidget *QMTExploreFrame::createTitleBar()
{
    QWidget *bar = ExploreFrame::createTitleBar();
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return bar;
}

void QMTExploreFrame::reset()
{
    if (ChatWebView *chat = chatWebView())
        chat->reset();
    if (studentListFrame_)
        studentListFrame_->clearPage();
    qDebug() << "QMTExploreFrame reset";
}

void QMTExploreFrame::setActorsPreviewFrame(QWidget *container)
{
    if (!container || !contentLayout_)
        return;
    container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    contentLayout_->insertWidget(1, container);
    // Every seat container declares the width signal; plain widgets have none to follow.
    if (container->metaObject()->indexOfSignal("signal_widthChanged(int)") >= 0)
        connect(container, SIGNAL(signal_widthChanged(int)), this, SLOT(actorsPreviewFrameWidthChanged(int)));
}

void QMTExploreFrame::actorsPreviewFrameWidthChanged(int width)
{
    qDebug() << "QMTExploreFrame::actorsPreviewFrameWidthChanged:" << width;
    setFixedWidth(width);
    emit signal_widthChanged();
}

void QMTExploreFrame::classBoardReady()
{
    qDebug() << "QMTExploreFrame::classBoardReady";
    if (studentListFrame_)
        studentListFrame_->loadPage();
    if (chatHolder_)
        chatHolder_->hide();
    if (studentListFrame_)
        studentListFrame_->show();
    applyUserRole();
}

void QMTExploreFrame::classStarted(const ClassEntry *)
{
    qDebug() << "QMTExploreFrame::classStarted";
}

void QMTExploreFrame::classEnd(const ClassEntry *)
{
    qDebug() << "QMTExploreFrame::classEnd";
}

void QMTExploreFrame::toggleFullScreen()
{
    qDebug() << "QMTExploreFrame::toggleFullScreen";
    MainWindow *window = MainWindow::instance();
    ClassRoomPage *page = window ? window->classRoomPage() : nullptr;
    if (!page)
        return;
    if (window->isFullScreen())
        page->showNormal();
    else
        page->showFullScreen();
}

void QMTExploreFrame::showFullScreen()
{
    qDebug() << "QMTExploreFrame::showFullScreen";
    setFixedWidth(UISettings::instance()->getDimension(QStringLiteral("fsExploreFrameWidth"), 320));
}

void QMTExploreFrame::showNormal()
{
    qDebug() << "QMTExploreFrame::showNormal";
    setFixedWidth(getExploreFrameWidth());
}
