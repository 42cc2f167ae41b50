#pragma once
// The paged seats of a small class ("super"). Only its place in the page so far.
#include "view/previewcontainer/Actors1vsNPreviewFrame.h"

class ActorsSmallClassMultiPagePreviewFrame : public Actors1vsNPreviewFrame
{
    Q_OBJECT
public:
    explicit ActorsSmallClassMultiPagePreviewFrame(QWidget *parent = nullptr)
        : Actors1vsNPreviewFrame(parent)
    {
    }
};
