#pragma once
// The seat row of an interactive lesson: only its first seat is sized; it hides itself when its
// last seat goes and shows itself when one comes. Its seats carry no bars.
#include "view/previewcontainer/ActorsPreviewFrame.h"

class ActorsQMTPreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT
public:
    explicit ActorsQMTPreviewFrame(QWidget *parent = nullptr);

    using ActorsPreviewFrame::addActorPreview;
    using ActorsPreviewFrame::removeActorPreview;
    PreviewVideoHolder *addActorPreview(const User *user, QObject *source, VideoSourceType sourceType,
                                        StreamType streamType) override;
    void removeActorPreview(const QString &actorId, StreamType streamType) override;
    void initLayout() override;
    void reset() override;
    void showFullScreen() override;
    void showNormal() override;
    void resizeSeat(int width, int height);

protected:
    void removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroyPreview) override;

private slots:
    void resizePreviewFrame();

private:
    void hideWhenEmpty();

    QFrame *topLine = nullptr;
};
