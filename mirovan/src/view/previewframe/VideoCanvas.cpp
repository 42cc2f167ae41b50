#include "view/previewframe/VideoCanvas.h"

VideoCanvas::VideoCanvas(QWidget *parent, PreviewFrame *owner)
    : QWidget(parent)
    , owner_(owner)
{
    setObjectName(QStringLiteral("videoCanvas"));
}
