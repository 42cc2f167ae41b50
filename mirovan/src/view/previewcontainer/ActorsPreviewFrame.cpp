#include "view/previewcontainer/ActorsPreviewFrame.h"

#include <QDebug>

ActorsPreviewFrame::ActorsPreviewFrame(QWidget *parent)
    : QFrame(parent)
{
}

void ActorsPreviewFrame::initLayout()
{
    setMinimumHeight(120);
}

void ActorsPreviewFrame::setStudents(const QList<User *> &users)
{
    qDebug() << "ActorsPreviewFrame::setStudents:" << users.size();
    students_ = users;
}

void ActorsPreviewFrame::reset()
{
    students_.clear();
}

void ActorsPreviewFrame::showFullScreen() {}

void ActorsPreviewFrame::showNormal() {}
