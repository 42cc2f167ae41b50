/*
 * Shows a tool icon and a name bubble, and counts down the time the pair may stay without a move.
 * setPenKind picks the icon and its size, setName fills or hides the bubble, and moveTo places the
 * widget and refills the countdown. A timer takes the elapsed time off m_remaining and, at zero,
 * schedules deletion or, for the laser, starts over. The kind has to be set before moveTo, which
 * reads it for its offset.
 */
#include "view/UserCursor.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QTimerEvent>

namespace {

const char *const ArrowStyle =
    "background-color:transparent; border-image:url(':/ico/images/ico_user_cursor.png'); border: 0px;";
const char *const PenStyle =
    "background-color:transparent; border-image:url(':/ico/images/ico_pen.png'); border: 0px;";
const char *const LaserStyle =
    "background-color:transparent; border-image:url(':/ico/images/ico_laser_pen_show.png'); border: 0px;";
const char *const LabelStyle =
    "background-color:transparent; border-image:url(':/ico/images/ico_user_label.png') 3 3 3 15;"
    "border-top:3px transparent; border-bottom: 3px transparent; border-right: 3px transparent; "
    "border-left: 15px;padding:0px 7px 0px 0px;font: 12px; color: #5fa2ee;";

} // namespace

UserCursor::UserCursor(QWidget *parent)
    : QWidget(parent), m_cursor(new QFrame(this)), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("UserCursor"));
    setWindowTitle(QCoreApplication::translate("UserCursor", "Form"));
    resize(300, 30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_cursor->setObjectName(QStringLiteral("cursor"));
    m_cursor->setGeometry(1, 1, 22, 22);
    m_cursor->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_cursor->setFrameShape(QFrame::StyledPanel);
    m_cursor->setFrameShadow(QFrame::Raised);

    m_label->setObjectName(QStringLiteral("label"));
    m_label->setGeometry(28, 0, 44, 24);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_label->setMinimumSize(44, 24);
    m_label->setMaximumSize(16777214, 24);
    m_label->setScaledContents(false);
    m_label->setMargin(0);
    m_label->setIndent(0);

    setAttribute(Qt::WA_TranslucentBackground);
    // The pointer's events pass through to the widget beneath, so a remote cursor never blocks
    // drawing.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_cursor->setStyleSheet(QString::fromLatin1(ArrowStyle));
    m_label->setStyleSheet(QString::fromLatin1(LabelStyle));
    m_label->setAlignment(Qt::AlignLeft);

    m_timer = startTimer(TickMs, Qt::CoarseTimer);
    // Started here because moveTo and timerEvent call restart(), which needs a running clock.
    m_clock.start();
}

// A kind other than pen or laser shows the arrow. The size is set back each time, since the
// laser's icon is larger.
void UserCursor::setPenKind(int kind)
{
    m_penKind = kind;
    if (kind == PenKindPen) {
        m_cursor->setFixedSize(22, 22);
        m_cursor->setStyleSheet(QString::fromLatin1(PenStyle));
    } else if (kind == PenKindLaser) {
        m_cursor->setFixedSize(30, 30);
        m_cursor->setStyleSheet(QString::fromLatin1(LaserStyle));
    } else {
        m_cursor->setFixedSize(22, 22);
        m_cursor->setStyleSheet(QString::fromLatin1(ArrowStyle));
    }
}

void UserCursor::setName(const QString &name)
{
    m_name = name;
    m_label->setText(name);
    m_label->adjustSize();
    // A cursor already shown gets no further show event: a name turned on or off by the room
    // would otherwise leave the bubble as it was.
    m_label->setVisible(!name.isEmpty());
}

void UserCursor::moveTo(const QPoint &pos)
{
    // Until the first move the countdown holds only FirstIdleMs, so a cursor that is never placed
    // goes after about a second.
    m_remaining = IdleMs;
    m_clock.restart();
    // For (100, 80) the widget goes to (100, 60) with the pen and to (100, 50) with the laser.
    if (m_penKind == PenKindPen)
        move(pos.x(), pos.y() - 20);
    else if (m_penKind == PenKindLaser)
        move(pos.x(), pos.y() - 30);
    else
        move(pos);
}

void UserCursor::showEvent(QShowEvent *)
{
    m_label->setVisible(!m_name.isEmpty());
}

void UserCursor::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer) {
        QWidget::timerEvent(event);
        return;
    }
    // Takes off the time really passed, so late ticks of the coarse timer do not prolong the stay.
    // With ticks on time, 5000 reaches 0 at the tenth.
    m_remaining -= int(m_clock.restart());
    if (m_remaining > 0)
        return;
    if (m_penKind == PenKindLaser) {
        m_remaining = IdleMs;
        return;
    }
    // Deferred, since the object is still inside its own event handler.
    deleteLater();
}
