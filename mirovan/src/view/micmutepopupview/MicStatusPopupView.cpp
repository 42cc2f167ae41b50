#include "view/micmutepopupview/MicStatusPopupView.h"

#include "utils/uisettings/UISettings.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

MicStatusPopupView::MicStatusPopupView(QWidget *parent) : QDialog(parent)
{
}

void MicStatusPopupView::initView()
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(80, 22);
    setStyleSheet(QStringLiteral("background: transparent;"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *frame = new QFrame(this);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    frame->setStyleSheet(QStringLiteral("QFrame {background: rgba(255, 255, 255, 200); border-radius: 3px;}"));
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    m_status = new QLabel(frame);
    m_status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setStyleSheet(QStringLiteral("QLabel {background: transparent; color: rgb(50, 50, 50); font-size: 12px;}"));
    inner->addWidget(m_status);
    column->addWidget(frame);
}

void MicStatusPopupView::showFor(QWidget *anchor)
{
    if (!anchor)
        return;
    m_anchor = anchor;
    place();
    show();
}

void MicStatusPopupView::setStatus(int status)
{
    const char *key = status == 2   ? "mic_closed"
                      : status == 3 ? "mic_notfound"
                      : status == 4 ? "mic_error"
                      : status == 5 ? "mic_unauthorized"
                                    : nullptr;
    const QString text = key ? UISettings::instance()->getString(QLatin1String(key), QString()) : QString();
    setFixedWidth(QFontMetrics(m_status->font()).horizontalAdvance(text) + 8);
    m_status->setText(text);
    if (m_anchor)
        place();
}

QString MicStatusPopupView::text() const
{
    return m_status ? m_status->text() : QString();
}

void MicStatusPopupView::place()
{
    const QPoint corner = m_anchor->mapToGlobal(QPoint(0, 0));
    int x = corner.x() - ((width() - m_anchor->width()) >> 1);
    const int y = corner.y() + m_anchor->height() + 2;
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    if (x < 0)
        x = corner.x();
    else if (window && window->x() + window->width() < width() + x)
        x = corner.x() + m_anchor->width() - width();
    move(x, y);
}

bool MicStatusPopupView::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        close();
        return true;
    }
    return QDialog::event(event);
}

void MicStatusPopupView::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    m_anchor = nullptr;
    emit signal_hide();
}
