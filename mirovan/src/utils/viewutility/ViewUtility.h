#pragma once
// Free functions that the client's widgets share: window placement, image-button styles, elided
// labels, tool buttons, the standard tip and inquiry dialogs, and toast shortcuts. Main thread only.
#include "utils/viewutility/ToastTipType.h"

#include <QRect>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

// Placement. The reference window is the visible main window, else the visible start page.
void centerWidgetOnMainWindowScreen(QWidget *widget);
void centerWidgetOnParent(QWidget *widget, QWidget *parent);
// Checks a proposed top-left corner for a dragged frame and corrects it into its screen;
// false when the move is to be refused.
bool fitRectInScreen(int &x, int &y, const QRect &geometry);
// Moves and, where needed, shrinks the rectangle into the screen holding its centre; false when
// nothing was changed.
bool clampRectToScreen(QRect &rect);
bool clampPositionToPrimaryScreen(int &x, int &y, const QRect &geometry);
void restoreMainWindow();

// Styles and widgets.
QString makeImageButtonStyle(const QString &normalImage, const QString &hoverImage);
QString makeImageButtonStyleWithHover(const QString &image, const QString &hoverColor, int radius);
void setElidedLabelText(QLabel *label, const QString &text, int extraWidth = 0);
QToolButton *createToolButton(QWidget *parent, const QString &objectName, const QString &toolTipKey,
                              int width, int height);
int getExploreFrameWidth();
int getFixedSideWidth();

// Dialogs: modal; while another modal dialog is open they wait for it to close. The inquiries
// are false when no dialog can be shown at all (no main window).
void popTipDialog(const QString &text, bool centreOnMainWindow = true, QWidget *parent = nullptr);
void popTipDialogWithKey(const QString &key, bool centreOnMainWindow = true, QWidget *parent = nullptr);
bool popInquiryDlg(const QString &text, const QString &content = QString(), QWidget *parent = nullptr);
bool popInquiryDlgWithKey(const QString &key, const QString &contentKey = QString(), QWidget *parent = nullptr);

// Toasts; the text may be a UI text key.
int showToast(EToastTipType kind, const QString &text, int durationMs);
void closeToast(int id);
void updateToastText(int id, const QString &text);
