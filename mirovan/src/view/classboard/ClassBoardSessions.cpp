// The class board's own tool sessions: the courseware authorisation and the courseware page
// commands, made once with the board and registered with the classroom session while a class
// is held. The roll-call and red-packet sessions belong to the board's web tools.
#include "view/classboard/ClassBoard.h"

#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/DefaultImSession.h"
#include "modules/authorize/AuthorizeImSession.h"
#include "modules/courswarejspenetrate/CourswareJsPenetrateImSession.h"
#include "view/gather/GatherHost.h"
#include "view/gather/GatherManager.h"
#include "view/webtools/ClassWebTools.h"

#include <initializer_list>

void ClassBoard::createFeatureImSessions()
{
    if (!authorizeSession_)
        authorizeSession_ = new AuthorizeImSession(this);
    if (!jsPenetrateSession_) {
        jsPenetrateSession_ = new CourswareJsPenetrateImSession(this);
        connect(jsPenetrateSession_, &CourswareJsPenetrateImSession::signal_getjspenetratecmd, this,
                &ClassBoard::slot_receivejspenetratecmd);
    }
}

namespace {

// The tool sessions made of those given.
QList<ImSessionToolBase *> madeTools(std::initializer_list<ImSessionToolBase *> tools)
{
    QList<ImSessionToolBase *> made;
    for (ImSessionToolBase *tool : tools) {
        if (tool)
            made.append(tool);
    }
    return made;
}

} // namespace

void ClassBoard::registerFeatureImSessions()
{
    if (DefaultImSession *session = DefaultImSession::instance()) {
        for (ImSessionToolBase *tool : madeTools({authorizeSession_, jsPenetrateSession_}))
            session->registerToolSession(tool);
    }
}

void ClassBoard::unregisterFeatureImSessions()
{
    if (DefaultImSession *session = DefaultImSession::instance()) {
        for (ImSessionToolBase *tool : madeTools({authorizeSession_, jsPenetrateSession_}))
            session->unregisterToolSession(tool);
    }
}

void ClassBoard::createGatherManager()
{
    // One manager a board: a second would answer every gather message again and the first would leak.
    if (gatherManager_)
        return;
    if (!gatherHost_) {
        gatherHost_ = std::make_unique<ClassRoomGatherHost>([this](bool hidden) {
            if (hidden)
                tempHideContentOnGatherOpen();
            else
                recoverDisplayContentOnGatherStop();
        });
    }
    gatherManager_ = new GatherManager(gatherHost_.get());
    gatherManager_->init();
    connect(gatherManager_, &GatherManager::signal_gatherOpen, this, &ClassBoard::slot_gatherOpen);
    connect(gatherManager_, &GatherManager::signal_gatherClose, this, &ClassBoard::slot_gatherClose);
}

GatherManager *ClassBoard::gatherManager() const
{
    return gatherManager_;
}

void ClassBoard::enterFeatureSessions()
{
    if (gatherManager_)
        gatherManager_->enter();
    if (webTools_)
        webTools_->enter();
    registerFeatureImSessions();
    ChannelWithBypassAgent::instance()->attach();
}
