/*
 * Shows a list of troubleshooting steps in a frameless window beside a help icon. An icon just
 * holds what its tip should say and signals when the pointer enters or leaves; one shared window,
 * created along with the first icon, does the rest. On entry it reads the steps file, fits its
 * size to the measured texts and moves next to the icon that sent the signal. On exit it starts a
 * timer, and it hides once that fires with the pointer outside the tip.
 */
#include "setup/VideoHelp.h"

#include "ClientContext.h"
#include "utils/stylesheetreader/StyleSheetReader.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"

#include <QCursor>
#include <QDebug>
#include <QFile>
#include <QListWidget>
#include <QScrollBar>
#include <QMutex>
#include <QPainter>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cstdlib>
#include <new>

namespace {

constexpr int kHideDelayMs = 500;
constexpr int kArrowWidth = 8;
constexpr int kArrowTipY = kArrowWidth + 20;
// The arrow's point is at y = 28 in the window, and the window starts 35 pixels above the icon's
// bottom edge. The point therefore lies 7 pixels above that edge, the middle of an icon 14 pixels
// high.
constexpr int kWindowOffsetY = kArrowWidth + 27;
constexpr int kCornerRadius = 4;

} // namespace

VideoHelp::VideoHelp(QWidget *parent) : QFrame(parent)
{
    // slot_showtips() finds the icon through sender(), so it has to be reached by this signal and
    // not by a plain call.
    if (QVideoHelpTip *tip = QVideoHelpTip::instance()) {
        connect(this, &VideoHelp::show_tips, tip, &QVideoHelpTip::slot_showtips);
        connect(this, &VideoHelp::hide_tips, tip, &QVideoHelpTip::slot_hidetips);
    }
}

void VideoHelp::setTipInfo(const QString &kind, const QString &text, bool showText, bool showHint)
{
    m_kind = kind;
    m_text = text;
    m_showText = showText;
    m_showHint = showHint;
}

void VideoHelp::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    emit show_tips(m_kind, m_text, m_showText, m_showHint);
}

void VideoHelp::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit hide_tips();
}

// The first call creates a widget, so it must come from the GUI thread once the application object
// exists. A failed allocation gives null, which the VideoHelp constructor checks for.
QVideoHelpTip *QVideoHelpTip::instance()
{
    static QMutex mutex;
    static QVideoHelpTip *tip = nullptr;
    if (tip)
        return tip;
    QMutexLocker lock(&mutex);
    if (!tip) {
        tip = new (std::nothrow) QVideoHelpTip;
        if (tip)
            std::atexit([] {
                delete tip;
                tip = nullptr;
            });
    }
    return tip;
}

QVideoHelpTip::QVideoHelpTip()
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Keeps the strip around the arrow and the cut corners see-through, as paintEvent() fills just
    // the bubble and the arrow.
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("videohelptip"));
    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("deviceNegativeEffectLabel"));
    m_warning->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_warning->setFixedHeight(20);
    m_steps = new QListWidget(this);
    m_steps->setObjectName(QStringLiteral("deviceExceptionSolutionList"));
    m_steps->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_steps->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_steps->setFocus();
    m_steps->setSelectionMode(QAbstractItemView::NoSelection);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("deviceHelpHintLabel"));
    m_hint->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_hint->setFixedHeight(16);
    m_hint->setText(UISettings::instance()->getString(QStringLiteral("setup_deviceHelpHint"), QString()));
    auto *layout = new QVBoxLayout(this);
    // loadqss() adds these margins, the two spacings and the fixed label heights as plain numbers,
    // so a change here has to be repeated there.
    layout->setContentsMargins(20, 25, 20, 20);
    layout->setSpacing(0);
    layout->addWidget(m_warning);
    layout->addSpacing(10);
    layout->addWidget(m_steps);
    layout->addSpacing(10);
    layout->addWidget(m_hint);
    layout->addStretch();
}

QString QVideoHelpTip::stepsFile(const QString &kind)
{
    // Only the two shipped languages name a file: no other text reaches the path.
    const QString language = ClientContext::instance() && ClientContext::instance()->getLanguage() == QLatin1String("en")
                                 ? QStringLiteral("en")
                                 : QStringLiteral("ch");
    return QStringLiteral("%1/res/%2_solutions_%3.txt").arg(getApplicationDirPath(), kind, language);
}

void QVideoHelpTip::slot_showtips(QString kind, QString text, bool showText, bool showHint)
{
    // A hide still pending from the icon just left would otherwise close the new icon's tip.
    if (m_hideTimerId > 0) {
        killTimer(m_hideTimerId);
        // Forgotten once killed: a later hide would kill the stale id again, which Qt refuses with a warning.
        m_hideTimerId = 0;
    }
    auto *anchor = qobject_cast<QWidget *>(sender());
    if (!anchor)
        return;
    m_showText = showText;
    m_showHint = showHint;
    m_warning->setText(text);
    // So that the entries measure their own text width.
    m_steps->setFixedWidth(10);
    QFile file(stepsFile(kind));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_steps->clear();
        // Steps are separated by an asterisk at the end of a line, so one step may span several
        // lines: "a\nb*\nc*\n" gives the two entries "a\nb" and "c". The empty rest after the last
        // separator is dropped.
        for (const QString &step : QString::fromUtf8(file.readAll()).split(QStringLiteral("*\n"), Qt::SkipEmptyParts))
            m_steps->addItem(step);
    }
    loadqss();
    // The geometry is relative to the parent, hence the mapping through it; an icon without a
    // parent is a window and already has screen coordinates.
    const QRect frame = anchor->frameGeometry();
    const QPoint corner = anchor->parentWidget() ? anchor->parentWidget()->mapToGlobal(frame.bottomRight())
                                                 : frame.bottomRight();
    move(corner.x() + 5, corner.y() - kWindowOffsetY);
    show();
    setFocus();
}

void QVideoHelpTip::slot_hidetips()
{
    if (m_hideTimerId > 0)
        killTimer(m_hideTimerId);
    // The delay gives the pointer time to cross the gap of 5 pixels from the icon to the tip.
    m_hideTimerId = startTimer(kHideDelayMs, Qt::CoarseTimer);
}

void QVideoHelpTip::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_hideTimerId)
        return;
    // The pointer moved from the icon onto the tip: it stays, looked at again next time.
    if (isVisible() && geometry().contains(QCursor::pos()))
        return;
    killTimer(m_hideTimerId);
    m_hideTimerId = 0;
    hide();
}

// Fits the window to its content. The style sheet comes first because it sets the fonts and
// paddings that are measured, and the list is laid out at once because its item rectangles are
// read right after.
void QVideoHelpTip::loadqss()
{
    setStyleSheet(StyleSheetReader::instance()->readFile(QStringLiteral(":/qss/scripts/videohelptip.qss")));
    m_steps->doItemsLayout();
    int width = 0;
    int height = 0;
    for (int i = 0; i < m_steps->count(); ++i) {
        const QRect entry = m_steps->visualItemRect(m_steps->item(i));
        width = qMax(width, entry.width());
        height += entry.height();
    }
    const auto textWidth = [](QLabel *label) {
        label->ensurePolished();
        return label->fontMetrics().horizontalAdvance(label->text());
    };
    if (m_showText)
        width = qMax(width, textWidth(m_warning));
    if (m_showHint)
        width = qMax(width, textWidth(m_hint));
    m_steps->setFixedSize(width, height);
    if (m_showText || m_showHint) {
        // 40 is the left and right margin; 101 is 25 + 20 for the margins, 20 + 16 for the labels
        // and 10 + 10 for the spacings. A list of 200 x 60 gives a window of 250 x 161, arrow
        // strip included.
        width += 40;
        height += 101;
        layout()->setContentsMargins(20, 25, 20, 20);
    } else {
        width += 10;
        // Hidden labels take no room, but the two spacings of 10 remain: 200 x 60 becomes 220 x
        // 80.
        height += 20;
        layout()->setContentsMargins(0, 0, 0, 0);
    }
    m_warning->setVisible(m_showText);
    m_hint->setVisible(m_showHint);
    setFixedSize(width + kArrowWidth + 2, height);
    qDebug() << "QVideoHelpTip::loadqss: vertical scroll bar enabled" << m_steps->verticalScrollBar()->isEnabled();
    qDebug() << "QVideoHelpTip::loadqss: vertical scroll bar visible" << m_steps->verticalScrollBar()->isVisible();
}

void QVideoHelpTip::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadqss();
}

void QVideoHelpTip::paintEvent(QPaintEvent *event)
{
    // The bubble runs past the right edge, so only its left corners show rounded; the arrow on
    // its left edge points at the icon.
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(69, 73, 97, 255));
    painter.drawRoundedRect(QRectF(kArrowWidth, 0, width(), height()), kCornerRadius, kCornerRadius);
    const QPointF arrow[] = {{0, kArrowTipY}, {kArrowWidth, kArrowTipY - kArrowWidth}, {kArrowWidth, kArrowTipY + kArrowWidth}};
    painter.drawPolygon(arrow, 3);
    // QLabel opens its own painter on this widget, and two must not be active on it at once.
    painter.end();
    QLabel::paintEvent(event);
}
