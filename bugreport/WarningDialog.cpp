#include "WarningDialog.h"

#include "win32/msg/Messages.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

// "MS Shell Dlg" 9 for Chinese text: a Hei font at 9 points of 96 per inch, DejaVu for the
// symbols it lacks.
QFont dialogFont()
{
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setFamilies({QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(12);
    return font;
}

class IconArea : public QWidget
{
public:
    IconArea(const QPixmap &icon, QWidget *parent) : QWidget(parent), m_icon(icon) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_icon);
    }

private:
    QPixmap m_icon;
};

} // namespace

WarningDialog::WarningDialog(QWidget *parent) : DialogBase(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("错误报告"));
    setFont(dialogFont());
    // The dialog manager's base units: the average width of the Latin letters and the height.
    const QFontMetrics metrics(font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_baseX = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    m_baseY = metrics.height();
    setFixedSize(dialogRect(0, 0, kDialogWidthDu, kDialogHeightDu).size());

    m_restart = new QPushButton(QStringLiteral("重启程序"), this);
    m_restart->setGeometry(dialogRect(93, 78, 48, 18));
    m_restart->setDefault(true);
    m_restart->setAutoDefault(true);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setGeometry(dialogRect(162, 78, 48, 18));
    // Enter presses the push button that has the focus, as the dialog manager does, and the
    // default restart button otherwise: Enter on "关闭" must not restart the program.
    m_close->setAutoDefault(true);
    m_message = new QLabel(QStringLiteral("程序遇到未知错误，(╯°Д°)╯︵ ┻━┻"), this);
    // A margin of 10 units on the right, as the buttons keep: the text wraps inside the box.
    m_message->setGeometry(dialogRect(101, 19, 123, 40));
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_message->setWordWrap(true);
    connect(m_restart, &QPushButton::clicked, this, [this] { onCommand(BN_CLICKED, kRestartId, 0); });
    connect(m_close, &QPushButton::clicked, this, [this] { onCommand(BN_CLICKED, kCloseId, 0); });
    win32::registerWindow(this, QStringLiteral("#32770"));
}

QRect WarningDialog::dialogRect(int x, int y, int width, int height) const
{
    return QRect(x * m_baseX / 4, y * m_baseY / 8, width * m_baseX / 4, height * m_baseY / 8);
}

QColor WarningDialog::bandColorFor(int controlTop) const
{
    return controlTop < m_splitLine ? topColor() : bottomColor();
}

void WarningDialog::onInitDialog()
{
    m_icon = QPixmap(QStringLiteral(":/bugreport/icon129_64.png"));
    setWindowIcon(QIcon(QStringLiteral(":/bugreport/icon129_16.png")));
    m_splitLine = height() - kBottomBandHeight;
    m_iconArea = new IconArea(m_icon, this);
    m_iconArea->setGeometry(dialogRect(18, 18, 56, 50));
    m_iconArea->lower();
    m_iconArea->show();
    for (QWidget *control : {static_cast<QWidget *>(m_restart), static_cast<QWidget *>(m_close),
                             static_cast<QWidget *>(m_message)})
        bandBrushFor(control);
    // Centred on the screen and brought to the front.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - rect().center());
    }
    raise();
    activateWindow();
}

QBrush WarningDialog::bandBrushFor(QWidget *control)
{
    if (!control || control == this)
        return QBrush();
    const QColor band = bandColorFor(mapFromGlobal(control->mapToGlobal(QPoint(0, 0))).y());
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, band);
    control->setPalette(palette);
    control->setAutoFillBackground(control == m_message);
    return QBrush(band);
}

bool WarningDialog::onMessage(MSG *, LRESULT *result)
{
    *result = 0;
    return false;
}

void WarningDialog::onCommand(int notification, int id, LPARAM control)
{
    switch (id) {
    case kRestartId:
        done(1);
        break;
    case kCloseId:
        done(0);
        break;
    default:
        DialogBase::onCommand(notification, id, control);
        break;
    }
}

void WarningDialog::paintEvent(QPaintEvent *)
{
    paintBands();
}

void WarningDialog::paintBands()
{
    QPainter painter(this);
    painter.fillRect(0, 0, width(), m_splitLine, topColor());
    painter.fillRect(0, m_splitLine, width(), height() - m_splitLine, bottomColor());
}
