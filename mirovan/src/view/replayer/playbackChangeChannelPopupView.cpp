/*
 * Builds a column of numbered buttons and turns a click back into a list index through the clicked
 * button's object name. setupUI has to run before showAt, because the centring uses the fixed
 * width set there. The buttons come from the count given at construction, while the addresses are
 * read from the setting again at each click, so an index is checked against the list of that
 * moment. currentIndex_ and previousIndex_ are equal except while channelChanged handles a switch,
 * when they hold its two ends for the report.
 */
#include "view/replayer/playbackChangeChannelPopupView.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "report/ReportFunctions.h"
#include "utils/uisettings/UISettings.h"

#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Empty entries are dropped, so "a;;b" gives two addresses with indexes 0 and 1, and button
// numbers have no gaps.
QStringList vodUrls()
{
    return ClientContext::instance()->getConfigValue(QStringLiteral("vodUrls")).split(QLatin1Char(';'),
                                                                                     Qt::SkipEmptyParts);
}

QString channelPrefix()
{
    return UISettings::instance()->getString(QStringLiteral("studentChannelName"));
}
} // namespace

playbackChangeChannelPopupView::playbackChangeChannelPopupView(QWidget *parent, int count, int current)
    : QDialog(parent)
    , count_(count)
    , currentIndex_(current)
    , previousIndex_(current)
{
}

// Call once, before showAt: it sets the fixed size and creates the buttons that highlightChannel
// looks up by name.
void playbackChangeChannelPopupView::setupUI()
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setAttribute(Qt::WA_TranslucentBackground);
    // The chooser must live on the heap. Deletion is deferred to the event loop, so a slot that
    // calls close() can still return through this object.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("background-color: transparent;"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Each channel takes 30 px of button and 8 px of spacing, below a top margin of 16: four
    // channels give 4 * 38 + 16 = 168. The width is a 70 px button between two 10 px margins.
    setFixedSize(90, count_ * 38 + 16);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("playbackChangeChannelPopupFrame"));
    frame->setGeometry(0, 0, width(), height());
    frame->show();
    frame->setStyleSheet(UISettings::instance()->getBackground(frame->objectName()));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(10, 16, 10, 0);
    layout->setSpacing(0);

    const QString prefix = channelPrefix();
    for (int i = 0; i < count_; ++i) {
        auto *button = new QToolButton(frame);
        // The name carries the 1-based channel number, which channelChanged parses back; both must
        // use the same prefix.
        button->setObjectName(prefix + QString::number(i + 1));
        button->setText(prefix + QString::number(i + 1));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFixedSize(70, 30);
        layout->addWidget(button, 0, Qt::AlignHCenter);
        layout->addSpacing(8);
        connect(button, &QToolButton::clicked, this, &playbackChangeChannelPopupView::channelChanged);
    }
    highlightChannel(currentIndex_);
}

// Restyles the whole column, so the former highlight is cleared too. An index outside the column
// leaves no button highlighted.
void playbackChangeChannelPopupView::highlightChannel(int index)
{
    const QString prefix = channelPrefix();
    for (int i = 0; i < count_; ++i) {
        QWidget *button = findChild<QWidget *>(prefix + QString::number(i + 1));
        if (!button)
            continue;
        button->setStyleSheet(i == index ? QStringLiteral("background-color: #5fa2ee;border-radius: 6px;color: white;"
                                                          "font-size: 12px;")
                                         : QStringLiteral("background-color: white;border-radius: 6px;color: #8e9caa;"
                                                          "font-size: 12px;"));
    }
}

void playbackChangeChannelPopupView::showAt(QWidget *anchor)
{
    if (!anchor)
        return;
    const QPoint global = anchor->mapToGlobal(QPoint(0, 0));
    // Half the width difference shifts the chooser left: 90 wide under a 40 wide anchor starts 25
    // px before it.
    move(global.x() - ((width() - anchor->width()) >> 1), global.y() + anchor->height() + 1);
    show();
}

void playbackChangeChannelPopupView::channelChanged()
{
    const QString prefix = channelPrefix();
    QString name = sender() ? sender()->objectName() : QString();
    // "Channel3" becomes "3" and then index 2. Text that is no number converts to 0 and so to -1,
    // which the range check below rejects.
    const int clicked = name.remove(prefix).toInt() - 1;
    if (clicked == currentIndex_)
        return;
    const QStringList urls = vodUrls();
    // The setting may have changed since the buttons were built: such a click selects nothing.
    if (clicked < 0 || clicked >= urls.size()) {
        qWarning() << "playbackChangeChannelPopupView::channelChanged: no channel" << clicked + 1;
        return;
    }
    currentIndex_ = clicked;
    const QString newUrl = urls.at(currentIndex_);
    // The previous index may lie outside the present list; the report then gets an empty address.
    const QString oldUrl = previousIndex_ >= 0 && previousIndex_ < urls.size() ? urls.at(previousIndex_) : QString();
    qInfo() << "playbackChangeChannelPopupView::channelChanged:" << previousIndex_ + 1 << "->" << currentIndex_ + 1;
    NotificationCenter *center = NotificationCenter::instance();
    // The lambda runs from the event loop, after close() below. It holds copies and has the
    // notification center as its context, so it still fires once the chooser is deleted.
    QTimer::singleShot(1, center, [center, newUrl] { emit center->signal_vodUrlChanged(newUrl); });
    reportReplayLineSwitch(QString::number(previousIndex_ + 1), QString::number(currentIndex_ + 1), oldUrl, newUrl);
    previousIndex_ = currentIndex_;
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
