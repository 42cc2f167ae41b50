#pragma once
// The transparent widget over the class in the main window that parents floating widgets
// (popups over the browser views). It lets the mouse through where it has no children.
#include <QWidget>

class TransparentLayer : public QWidget
{
    Q_OBJECT
public:
    explicit TransparentLayer(QWidget *mainWindow);
};
