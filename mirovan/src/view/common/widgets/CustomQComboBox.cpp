/*
 * Lets the base class open and place the popup first, then shifts it.
 */
#include "view/common/widgets/CustomQComboBox.h"

#include <QFrame>

CustomQComboBox::CustomQComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setStyleSheet(QStringLiteral("QComboBox {\tborder: 1px solid #32435E;\tborder-radius: 3px;\tpadding: 1px 18px 1px "
                                 "3px;\tmin-width: 6em;\t}\tQComboBox::hover{\tborder-color:#5D8B9E;\t}"));
}

void CustomQComboBox::showPopup()
{
    // With a 30-pixel box at y 100 and a 200-pixel popup at 130, the new y is 130 - 30 - 200 =
    // -100, so the popup ends at the box's top.
    QComboBox::showPopup();
    // The list's popup container is the combo box's first descendant frame.
    if (QFrame *popup = findChild<QFrame *>())
        popup->move(popup->x(), popup->y() - height() - popup->height());
}
