#pragma once
// Makes the selection anchor that frames a selected stroke, by the stroke's pen type.
#include "model/IAuthor.h"

class AnchorFactory
{
public:
    // Line and arrow: AnchorLine; picture: AnchorTexture; text: AnchorText; else AuthorRect.
    IAuthorPtr createAnchor(int penType, const QRect &frame) const;
};
