// Which stream carries the teacher's content once the content area shows the documents again:
// a large class goes on with its class streams, any other class takes the primary view's video
// back to its seat and, while the board captures the screen, adds the screen stream, which the
// primary view then shows.
#include "view/classboard/TeacherClassBoard.h"

#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "docmanager/MutiDocManager.h"
#include "controller/classcontroller/ClassController.h"
#include "view/classboard/BoardContext.h"
#include "view/previewframe/VideoHolder.h"

using boardcontext::classMode;
using boardcontext::currentUser;

StreamType TeacherClassBoard::announceContentStreams()
{
    StreamSession *session = StreamSession::instance();
    ClassController *controller = classController();
    const VideoHolder *core = coreVideoHolder();
    if (!session || !controller || !core)
        return StreamTypeNone;
    if (classMode() == 3) {
        // The class's live picture is the content again; a student on the primary view keeps it.
        const QString screen = controller->getScreenStreamId();
        const QString camera = controller->getCameraStreamId();
        session->addLargeClassStream(controller->getStreamId7(), screen, camera, controller->getH5MixStreamId());
        controller->setLargeClassStreamId(screen);
        controller->setSecondStreamId(camera);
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
    const StreamType bits = announceContentStreams();
    // A seat's video goes back to the strip; the content capture shown before only goes away.
    if (core->videoSource() && !(core->streamTypes() & StreamTypeImage))
        changeCoreVideoToPreview(nullptr);
    if (VideoHolder *left = coreVideoHolder())
        left->reset();
    clearCoreVideoFrame();
    if (bits & StreamTypeImage)
        showContentCaptureOnCoreVideo(bits);
}

void TeacherClassBoard::showContentCaptureOnCoreVideo(StreamType bits)
{
    VideoHolder *core = coreVideoHolder();
    CaptureAdapter *screen = screenCapture();
    if (!core || !screen)
        return;
    // The primary view carries what the class sees of the content: the screen capture.
    PreviewFrame *frame = createCoreVideoPreviewFrame();
    core->setUser(currentUser());
    core->setStreamTypes(bits);
    core->setVideoSource(VideoSourceLocalCamera, screen);
    core->setPreviewFrame(frame);
    core->render();
}

void TeacherClassBoard::fitContentAfterFlip()
{
    // The large-class capture follows the documents, unless the screen is shared.
    if (isLargeClassScreenCaptureActive() && !isScreenSharing()) {
        auto *screen = dynamic_cast<IScreenCapture *>(screenCapture());
        if (screen && !screenCapture()->isStopped())
            screen->updateCaptureScreen(sliderFrame()->mapToGlobal(QPoint(0, 0)), sliderFrame()->size());
    }
    // The front document fits itself to the frame it is shown in again.
    if (SlideAdapter *adapter = docManager() ? docManager()->currentAdapter() : nullptr)
        adapter->onAttached(0);
    adjustCapture();
}
