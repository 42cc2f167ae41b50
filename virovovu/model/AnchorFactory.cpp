/*
 * Turns a pen type into a new selection anchor; the anchor receives only its frame, so the caller
 * still has to give it the stroke.
 */
#include "model/AnchorFactory.h"

#include "model/AnchorLine.h"
#include "model/AnchorTexture.h"
#include "model/AuthorRect.h"

IAuthorPtr AnchorFactory::createAnchor(int penType, const QRect &frame) const
{
    switch (penType) {
    case PenLine:
    case PenLineArrow: return IAuthorPtr(new AnchorLine(frame));
    case PenImage: return IAuthorPtr(static_cast<IAuthor *>(new AnchorTexture(frame)));
    case PenText: return IAuthorPtr(new AnchorText(frame));
    default: return IAuthorPtr(new AuthorRect(frame));
    }
}
