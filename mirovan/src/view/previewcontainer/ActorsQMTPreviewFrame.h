#pragma once
// The seats of an interactive lesson. Only its place in the page so far.
#include "view/previewcontainer/ActorsPreviewFrame.h"

class ActorsQMTPreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT
public:
    explicit ActorsQMTPreviewFrame(QWidget *parent = nullptr)
        : ActorsPreviewFrame(parent)
    {
    }
};
