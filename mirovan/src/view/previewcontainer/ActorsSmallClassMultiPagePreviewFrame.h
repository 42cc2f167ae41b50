#pragma once
// The paged seats of a small class ("super"). Only its place in the page so far.
#include "view/previewcontainer/ActorsPreviewFrame.h"

class ActorsSmallClassMultiPagePreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT
public:
    explicit ActorsSmallClassMultiPagePreviewFrame(QWidget *parent = nullptr)
        : ActorsPreviewFrame(parent)
    {
    }
};
