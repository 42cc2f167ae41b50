#pragma once
// The holder of one seat: a video holder that also carries the seat's stream authorisation.
#include "view/previewcontainer/VideoHolder.h"

class PreviewVideoHolder : public VideoHolder
{
    Q_OBJECT
public:
    PreviewVideoHolder(const User *user, VideoSourceType type, QObject *source, PreviewFrame *frame, int streamTypes,
                       bool authorizationEnabled = false, QObject *parent = nullptr);

    bool isAuthorizationEnabled() const { return authorizationEnabled_; }
    // Acts only on holders made with authorisation enabled.
    void setAuthorized(bool authorized);
    bool isAuthorized() const { return authorized_; }

private:
    bool authorizationEnabled_;
    bool authorized_ = false;
};
