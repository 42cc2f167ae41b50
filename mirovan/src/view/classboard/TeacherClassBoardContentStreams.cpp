// Which stream carries the teacher's content once the content area shows the documents again:
// a large class goes on with its class streams, any other class takes the primary view's video
// back to its seat and, while the board captures the screen, adds the screen stream.
#include "view/classboard/TeacherClassBoard.h"

#include "adapter/imsession/streamsession/StreamSession.h"
#include "controller/classcontroller/ClassController.h"
#include "view/classboard/BoardContext.h"
#include "view/previewframe/VideoHolder.h"

using boardcontext::classMode;

StreamType TeacherClassBoard::announceContentStreams()
{
    StreamSession *session = StreamSession::instance();
    ClassController *controller = classController();
    const VideoHolder *core = coreVideoHolder();
    if (!session || !controller || !core)
        return StreamTypeNone;
    if (classMode() == 3) {
        announceShareContentStreams();
        return StreamType(StreamTypeAudio | StreamTypeImage);
    }
    if (core->videoSource() && core->videoSource() == cameraCapture())
        session->changeStream(controller->getCameraStreamId(), StreamTypeVideoAudio, 2);
    else
        announceShareContentStreams(); // a student's video goes back to his seat on every client
    if (!needScreenCapture())
        return StreamTypeNone;
    session->addStream(controller->getScreenStreamId(), StreamType(StreamTypeAudio | StreamTypeImage), 1);
    return StreamType(StreamTypeAudio | StreamTypeImage);
}

void TeacherClassBoard::returnPrimaryViewToContent()
{
    VideoHolder *core = coreVideoHolder();
    if (!core)
        return;
    // A large class keeps a student's primary view: only the teacher's own camera gives way.
    if (classMode() == 3 && !(core->videoSource() && core->videoSource() == cameraCapture()))
        return;
    announceContentStreams();
    if (!core->videoSource())
        return;
    changeCoreVideoToPreview(nullptr);
    if (VideoHolder *left = coreVideoHolder())
        left->reset();
}
