#include "view/common/basedragview/BaseDragDemoFrame.h"

#include <QLabel>
#include <QVBoxLayout>

void BaseDragDemoFrame::initContent(QWidget *content)
{
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = new QLabel(QStringLiteral("good"), content);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    label->setStyleSheet(QStringLiteral("background-color:rgba(255, 0, 0, 100);border:2px groove rgba(0, 255, 0, 200);"));
    layout->addWidget(label);
}
