#include "MainWindow.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace kestrun {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("MainWindow"));
    menuBar()->setObjectName(QStringLiteral("menuBar"));
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("mainToolBar"));
    addToolBar(toolBar);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("statusBar"));
}

} // namespace kestrun
