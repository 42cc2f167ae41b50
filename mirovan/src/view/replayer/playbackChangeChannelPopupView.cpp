#include "view/replayer/playbackChangeChannelPopupView.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "utils/uisettings/UISettings.h"

#include <QButtonGroup>
#include <QDebug>
#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QStringList vodUrls()
{
    return ClientContext::instance()->getConfigValue(QStringLiteral("vodUrls")).split(QLatin1Char(';'),
                                                                                     Qt::SkipEmptyParts);
}
} // namespace

playbackChangeChannelPopupView::playbackChangeChannelPopupView(QWidget *parent, int lineCount, int currentIndex)
    : QDialog(parent)
    , lineCount_(lineCount)
    , currentIndex_(currentIndex)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("playbackChangeChannelPopupView"));
    setStyleSheet(QStringLiteral("#playbackChangeChannelPopupView{background-color:#454961;}"
                                 "QPushButton{color:#e0e1ec;background:transparent;border:none;height:30px;}"
                                 "QPushButton:checked{color:#5280fb;}"));
}

void playbackChangeChannelPopupView::setupUI()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    auto *group = new QButtonGroup(this);
    const QString name = UISettings::instance()->getString(QStringLiteral("playback_change_button_name"));
    for (int i = 0; i < lineCount_; ++i) {
        auto *button = new QPushButton(QStringLiteral("%1 %2").arg(name).arg(i + 1), this);
        button->setObjectName(QStringLiteral("playbackChannel_%1").arg(i));
        button->setCheckable(true);
        button->setChecked(i == currentIndex_);
        button->setFocusPolicy(Qt::NoFocus);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    connect(group, &QButtonGroup::idClicked, this, &playbackChangeChannelPopupView::chooseLine);
    setFixedSize(110, 8 + 30 * lineCount_);
}

void playbackChangeChannelPopupView::showBelow(const QWidget *anchor)
{
    if (!anchor)
        return;
    const QPoint bottom = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    move(bottom.x() - width() / 2, bottom.y() + 1);
    show();
}

void playbackChangeChannelPopupView::chooseLine(int index)
{
    const QStringList urls = vodUrls();
    if (index == currentIndex_ || index < 0 || index >= urls.size())
        return;
    currentIndex_ = index;
    qInfo() << "playbackChangeChannelPopupView::chooseLine:" << index;
    ClientContext::instance()->setRuntimeValue(QStringLiteral("lastPlaybackChannelUrl"), urls.at(index));
    emit NotificationCenter::instance()->signal_vodUrlChanged(urls.at(index));
    close();
}

bool playbackChangeChannelPopupView::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        close();
        return true;
    }
    return QDialog::event(event);
}
