/*
 * Builds an overlay that starts hidden, has a translucent background and takes no mouse events
 * itself.
 */
#include "modules/cef-web-view/TransparentLayer.h"

TransparentLayer::TransparentLayer(QWidget *mainWindow)
    : QWidget(mainWindow)
{
    setObjectName(QStringLiteral("TransparentLayer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}
