#pragma once
// A student's side of an audio, video or AI teaching video: a follower player view that plays
// the teacher's media, asks the teacher for the state when it cannot follow, and answers a
// teacher's request for its position. The three kinds differ only in their view and number.
#include "adapter/docadapter/SlideAdapter.h"

#include <QJsonObject>
#include <QPointer>

class DocPlayerFactory;
class DocPlayerView;

class AVDocAdapter : public SlideAdapter
{
    Q_OBJECT
public:
    ~AVDocAdapter() override;

    bool openPresentation(const QString &path) override;
    // The view tries the address, then each backup, in order.
    bool openPresentationWithBackups(const QString &path, const QStringList &backupUrls) override;
    QWidget *widget() override;
    void refresh() override {}
    void updateLayout(bool) override {}
    void show() override;
    void hide() override;
    void close() override;
    bool isMediaDoc() override { return true; }
    void setDocName(const QString &name) override;

    // Null when no players were handed in.
    DocPlayerView *view() const;
    QString url() const { return url_; }
    // The teacher asked where we are: our position goes to the requester only.
    void feedbackPlayProgress(const QString &requesterId);
    // The teacher's "updateAVDocControl": a stopped state is not followed, a rate of 0 is none.
    void applyControl(int playState, int position, float playbackRate);
    // A media command of the teacher for this document: "updateAVDocControl",
    // "requestAVDocProgress" (answered when it names a requester) or "activateDoc".
    void applyCommand(const QString &cmd, const QJsonObject &command);

public slots:
    void onRequestSyncControl();

protected:
    // Makes the kind's follower player and wires it to the container.
    AVDocAdapter(const QString &docId, QWidget *container, DocPlayerFactory *players, int docType);

private:
    // The window the player stands in; null without one.
    QWidget *window() const;

    DocPlayerFactory *players_;
    // Its window is ours, though parented to the main window, which may go first.
    QPointer<DocPlayerView> view_;
    QString url_;
};

class AudioDocAdapter : public AVDocAdapter
{
    Q_OBJECT
public:
    AudioDocAdapter(const QString &docId, QWidget *container, DocPlayerFactory *players);
    int getDocType() const override;
};

class VideoDocAdapter : public AVDocAdapter
{
    Q_OBJECT
public:
    VideoDocAdapter(const QString &docId, QWidget *container, DocPlayerFactory *players);
    int getDocType() const override;
};

class AiDocAdapter : public AVDocAdapter
{
    Q_OBJECT
public:
    AiDocAdapter(const QString &docId, QWidget *container, DocPlayerFactory *players);
    int getDocType() const override;
};
