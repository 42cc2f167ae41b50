#include "view/dialog/background/BackgroundDialog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>

BackgroundDialog::BackgroundDialog(QWidget *parent)
    : QDialog(parent)
{
    setupForm();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    background_.load(QStringLiteral(":/bkg/images/device_backgroud.9.png"));
}

void BackgroundDialog::setupForm()
{
    // A subclass may have named itself already.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BackgroundDialog"));
    resize(560, 292);
    setWindowTitle(QCoreApplication::translate("BackgroundDialog", "Dialog"));
    QMetaObject::connectSlotsByName(this);
}

void BackgroundDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    background_.paint(painter, size(), "BackgroundDialog::paintEvent:");
}
