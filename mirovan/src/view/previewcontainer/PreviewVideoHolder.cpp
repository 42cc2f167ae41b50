/*
 * Fills a seat's holder through the base class setters when it is made, and lets the authorised
 * flag change from false only if authorisation was enabled at construction.
 */
#include "view/previewcontainer/PreviewVideoHolder.h"

PreviewVideoHolder::PreviewVideoHolder(const User *user, VideoSourceType type, QObject *source, PreviewFrame *frame,
                                       int streamTypes, bool authorizationEnabled, QObject *parent)
    : VideoHolder(parent, false)
    , authorizationEnabled_(authorizationEnabled)
{
    setUser(user);
    setVideoSource(type, source);
    setPreviewFrame(frame);
    setStreamTypes(streamTypes);
}

void PreviewVideoHolder::setAuthorized(bool authorized)
{
    if (authorizationEnabled_)
        authorized_ = authorized;
}
