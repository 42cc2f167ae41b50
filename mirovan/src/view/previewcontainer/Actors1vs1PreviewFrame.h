#pragma once
// The seats of a one-to-one class. Only its place in the page so far.
#include "view/previewcontainer/ActorsPreviewFrame.h"

class Actors1vs1PreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT
public:
    explicit Actors1vs1PreviewFrame(QWidget *parent = nullptr)
        : ActorsPreviewFrame(parent)
    {
    }
};
