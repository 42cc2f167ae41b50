#include "setup/CommView.h"

CommView::CommView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("commview"));
}
