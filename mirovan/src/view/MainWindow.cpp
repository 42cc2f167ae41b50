#include "view/MainWindow.h"

#include "view/SchedulePage.h"
#include "view/common/FrameManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QLabel>

namespace {
MainWindow *g_mainWindow = nullptr;
}

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
{
    g_mainWindow = this;
    setObjectName(QStringLiteral("MainWindow"));
}

MainWindow::~MainWindow()
{
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

MainWindow *MainWindow::instance()
{
    return g_mainWindow;
}

void MainWindow::setStartPage(SchedulePage *page)
{
    startPage_ = page;
}

SchedulePage *MainWindow::startPage() const
{
    return startPage_;
}

void MainWindow::setModalDialog(QDialog *dialog)
{
    modalDialog_ = dialog;
}

bool MainWindow::hasNoModalDialog() const
{
    return modalDialog_.isNull();
}

QDialog *MainWindow::modalDialog() const
{
    return modalDialog_;
}

void MainWindow::shareScreen()
{
    isSharingScreen_ = true;
}

void MainWindow::unshareScreen()
{
    isSharingScreen_ = false;
}

bool MainWindow::isSharingScreen() const
{
    return isSharingScreen_;
}

void MainWindow::restore()
{
    qDebug() << "MainWindow::restore";
    showMaximized();
    raise();
    activateWindow();
}

void MainWindow::minimize()
{
    qDebug() << "mainwindow minimize";
    FrameManager::instance()->restoreFrames(false);
    showMinimized();
}

void MainWindow::exitApp()
{
    qDebug() << "MainWindow::exitApp";
    QCoreApplication::quit();
}

void MainWindow::maskScreen(bool show, const QString &message)
{
    auto *mask = findChild<QLabel *>(QStringLiteral("screenMask"), Qt::FindDirectChildrenOnly);
    if (!mask) {
        mask = new QLabel(this);
        mask->setObjectName(QStringLiteral("screenMask"));
        mask->setTextFormat(Qt::PlainText);
        mask->setAlignment(Qt::AlignCenter);
        mask->setStyleSheet(QStringLiteral("background-color: rgba(0,0,0,128); color: white; font-size: 18px;"));
    }
    mask->setText(message);
    mask->setGeometry(rect());
    mask->setVisible(show);
    if (show)
        mask->raise();
}
