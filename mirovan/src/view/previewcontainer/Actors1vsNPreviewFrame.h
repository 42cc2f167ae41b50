#pragma once
// The seat row of a one-to-many class. Only its place in the page so far.
#include "view/previewcontainer/ActorsPreviewFrame.h"

class Actors1vsNPreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT
public:
    explicit Actors1vsNPreviewFrame(QWidget *parent = nullptr)
        : ActorsPreviewFrame(parent)
    {
    }
};
