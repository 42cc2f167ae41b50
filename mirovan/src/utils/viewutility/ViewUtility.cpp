#include "utils/viewutility/ViewUtility.h"

#include "logtext/LoggedMessage.h"
#include "utils/UtilityHost.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ScreenLayout.h"
#include "utils/viewutility/WindowHost.h"

#include <QDebug>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QRegion>
#include <QToolButton>

namespace {

const char kToolTipStyle[] = "QToolTip{background-color:white;color:black;}";

// The visible main window, else the visible start page while the main window is hidden.
QWidget *referenceWindow(const QWidget *widget)
{
    QWidget *reference = windowHost().visibleWindow();
    return reference == widget ? nullptr : reference;
}

// Screen rectangles whose top pixel row is left out, as dragged frames are checked against them.
QRect withoutTopRow(QRect screen)
{
    screen.setTop(screen.top() + 1);
    return screen;
}

// Moves the proposed corner into the home screen. Right and bottom are the first coordinates past
// each rectangle, so a corrected frame ends flush with the screen's edge.
void correctCorner(int &x, int &y, const QRect &proposed, const QRect &home)
{
    if (x < home.left())
        x = home.left();
    if (home.x() + home.width() < proposed.x() + proposed.width())
        x = home.x() + home.width() - proposed.width();
    if (y < home.top())
        y = home.top();
    if (home.y() + home.height() < proposed.y() + proposed.height())
        y = home.y() + home.height() - proposed.height();
}

QDialog *makeTipDialog(const QString &text, bool centreOnMainWindow, QWidget *parent)
{
    return windowHost().createMessageDialog(WindowHost::MessageKind::Tip, text, QString(), centreOnMainWindow,
                                            parent);
}

} // namespace

void centerWidgetOnMainWindowScreen(QWidget *widget)
{
    if (!widget)
        return;
    const ScreenLayout layout = ScreenLayout::current();
    const QWidget *reference = referenceWindow(widget);
    const QRect screen = reference ? layout.screenOf(reference) : layout.primary();
    widget->move(screen.x() + ((screen.width() - widget->width()) >> 1),
                 screen.y() + ((screen.height() - widget->height()) >> 1));
}

void centerWidgetOnParent(QWidget *widget, QWidget *parent)
{
    if (!widget)
        return;
    if (!parent) {
        centerWidgetOnMainWindowScreen(widget);
        return;
    }
    if (!(widget->windowFlags() & Qt::Window)) {
        widget->move((parent->width() - widget->width()) / 2, (parent->height() - widget->height()) / 2);
        return;
    }
    const QPoint parentTopLeft = parent->mapToGlobal(QPoint(0, 0));
    int x = parentTopLeft.x() + (parent->width() - widget->width()) / 2;
    int y = parentTopLeft.y() + (parent->height() - widget->height()) / 2;
    const QRect screen = ScreenLayout::current().screenOf(parent);
    if (x < screen.left())
        x = screen.left();
    else if (x + widget->width() > screen.x() + screen.width())
        x = screen.x() + screen.width() - widget->width();
    if (y < screen.top())
        y = screen.top();
    else if (y + widget->height() > screen.y() + screen.height())
        y = screen.y() + screen.height() - widget->height();
    widget->move(x, y);
}

bool fitRectInScreen(int &x, int &y, const QRect &geometry)
{
    const QRect proposed(x, y, geometry.width(), geometry.height());
    QRegion desktop;
    std::optional<QRect> home;
    for (const QRect &screenGeometry : ScreenLayout::current().screens) {
        const QRect screen = withoutTopRow(screenGeometry);
        if (screen.contains(proposed))
            return true;
        if (screen.contains(geometry))
            home = screen;
        desktop += screen;
    }
    if (desktop.contains(proposed.topLeft()) && desktop.contains(proposed.topRight())
        && desktop.contains(proposed.bottomLeft()) && desktop.contains(proposed.bottomRight()))
        return true;
    if (!home)
        return false;
    correctCorner(x, y, proposed, *home);
    return true;
}

bool clampRectToScreen(QRect &rect)
{
    for (const QRect &screenGeometry : ScreenLayout::current().screens) {
        const QRect screen = withoutTopRow(screenGeometry);
        if (screen.contains(rect))
            return false;
        if (!screen.contains(rect.center()))
            continue;
        // Shrink before moving, so that a rectangle larger than the screen ends up inside it.
        QRect corrected = rect;
        corrected.setWidth(qMin(corrected.width(), screen.width()));
        corrected.setHeight(qMin(corrected.height(), screen.height()));
        int x = corrected.x();
        int y = corrected.y();
        correctCorner(x, y, corrected, screen);
        corrected.moveTo(x, y);
        rect = corrected;
        return true;
    }
    return false;
}

bool clampPositionToPrimaryScreen(int &x, int &y, const QRect &geometry)
{
    const QRect home = ScreenLayout::current().primary();
    if (!home.contains(geometry))
        return false;
    correctCorner(x, y, QRect(x, y, geometry.width(), geometry.height()), home);
    return true;
}

void restoreMainWindow()
{
    windowHost().restoreMainWindowIfMinimized();
}

QString makeImageButtonStyle(const QString &normalImage, const QString &hoverImage)
{
    return QStringLiteral("QPushButton {image: url('%1'); border: none; background-color:transparent;} "
                          "QPushButton:hover{image: url('%2')} QToolTip{background-color:white;color:black;}")
        .arg(normalImage, hoverImage);
}

QString makeImageButtonStyleWithHover(const QString &image, const QString &hoverColor, int radius)
{
    return QStringLiteral("QPushButton {image: url('%1'); border: none; background-color:transparent;} "
                          "QPushButton:hover{image: url('%2'); background-color:%3; border-radius:%4px;} "
                          "QToolTip{background-color:white;color:black;}")
        .arg(image, image, hoverColor, QString::number(radius));
}

void setElidedLabelText(QLabel *label, const QString &text, int extraWidth)
{
    if (!label)
        return;
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width() + extraWidth));
}

QToolButton *createToolButton(QWidget *parent, const QString &objectName, const QString &toolTipKey,
                              int width, int height)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(width, height);
    button->setToolTip(UISettings::instance()->getString(toolTipKey));
    button->setStyleSheet(QLatin1String(kToolTipStyle));
    return button;
}

int getExploreFrameWidth()
{
    return UISettings::instance()->getDimension(QStringLiteral("exploreFrameWidth"), 240);
}

int getFixedSideWidth()
{
    // Subtracted by the class board's 4:3 content layout from the width it has.
    return 320;
}

void popTipDialog(const QString &text, bool centreOnMainWindow, QWidget *parent)
{
    // Tips carry pages' and servers' texts: logged cut and escaped, on one line.
    qDebug().noquote() << QStringLiteral("popTipDialog:") + loggedMessage(text);
    QDialog *dialog = makeTipDialog(text, centreOnMainWindow, parent);
    if (!dialog)
        return;
    // Screen sharing leaves the dialog's window out of the shared picture while it is shown.
    utilityHost().announcePopWindow(dialog, true);
    // Deleted with its parent while open (a classroom page going away), the dialog is gone with
    // its window: nothing is left to delete or to announce.
    QPointer<QDialog> alive = dialog;
    // Waits for an open dialog rather than dropping the tip: a tip never shown is lost to the user.
    windowHost().execMessageDialog(dialog);
    if (!alive)
        return;
    dialog->deleteLater();
    utilityHost().announcePopWindow(dialog, false);
}

void popTipDialogWithKey(const QString &key, bool centreOnMainWindow, QWidget *parent)
{
    qDebug().noquote() << QStringLiteral("popTipDialogWithKey ") + key;
    const QString text = UISettings::instance()->getString(key);
    if (text.isEmpty())
        return;
    if (QDialog *dialog = makeTipDialog(text, centreOnMainWindow, parent)) {
        QPointer<QDialog> alive = dialog;
        // Waits for an open dialog rather than dropping the tip, as popTipDialog does.
        windowHost().execMessageDialog(dialog);
        if (alive)
            dialog->deleteLater();
    }
    qDebug().noquote() << QStringLiteral("popTipDialogWithKey end...") + key;
}

bool popInquiryDlg(const QString &text, const QString &content, QWidget *parent)
{
    qDebug().noquote() << QStringLiteral("popInquiryDlg:") + loggedMessage(text);
    WindowHost &windows = windowHost();
    QDialog *dialog = windows.createMessageDialog(WindowHost::MessageKind::Inquiry, text, content, true, parent);
    if (!dialog)
        return false;
    QPointer<QDialog> alive = dialog;
    // Waits while another dialog is open: not being shown yet is no answer.
    const bool ok = windows.execMessageDialog(dialog);
    if (alive)
        dialog->deleteLater();
    return ok;
}

bool popInquiryDlgWithKey(const QString &key, const QString &contentKey, QWidget *parent)
{
    qDebug().noquote() << QStringLiteral("popInquiryDlgWithKey:") + key;
    UISettings *ui = UISettings::instance();
    const QString text = ui->getString(key);
    if (text.isEmpty())
        return false;
    const QString content = contentKey.isEmpty() ? QString() : ui->getString(contentKey);
    return popInquiryDlg(text, content, parent);
}

int showToast(EToastTipType kind, const QString &text, int durationMs)
{
    return windowHost().showToast(kind, text, durationMs);
}

void closeToast(int id)
{
    windowHost().closeToast(id);
}

void updateToastText(int id, const QString &text)
{
    windowHost().updateToastText(id, text);
}
