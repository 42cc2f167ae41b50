#pragma once
// The teacher's side of an audio or video document: a controlling player view whose play,
// pause, seek and rate reach the students as "updateAVDocControl", a position kept across
// close and open, and one open report per opening.
#include "docmanager/DocItem.h"

#include <QPointer>
#include <memory>

class DocPlayerView;
class ReportOnlineDocInfo;

class AVDocItem : public DocItem
{
    Q_OBJECT
public:
    ~AVDocItem() override;

    bool isOpened() override { return opened_; }
    // Titles the player; no signal_fileNameChanged.
    void setTitle(const QString &title) override;
    void hide() override;
    void close() override;
    bool isPageSyncable() override { return false; }
    bool isMediaDoc() override { return true; }
    QWidget *playerWindow() override;
    bool isFullScreen() override;
    QRect geometry() override;
    // The page position first, then the player's state to the receiver only.
    void synchronizeControl(const QString &receiverId) override;

    DocPlayerView *view() const;
    // Whether its player plays now; false without a player.
    bool isPlaying() const;
    int savedPosition() const { return savedPosition_; }
    QString customTitle() const { return customTitle_; }

signals:
    void signal_playStateChanged(int playState, int position);

protected slots:
    void onPlayerControlUpdated(int playState, int position);
    void onPlayerHidden();
    void onRequestProgress();
    void onPlayerActivated();
    void onLoadSuccess();
    void onLoadError(int code, QString message);

protected:
    AVDocItem(const QString &docId, QWidget *container, const QString &docName, int type);

    // The audio and video opening: the view (made on first use) plays docName from the saved
    // position, and one report measures the opening. False without a player.
    bool openMedia();
    // From the players the document manager was handed; null without them.
    virtual DocPlayerView *makeView() = 0;
    // False when no player could be made.
    bool createPlayerView();
    // Closes the player and deletes its window.
    void destroyView();
    void connectPlayerView();
    void disconnectPlayerView();
    void onLoadedNotify();
    void onLoadErrorNotify(int code, const QString &message);
    // "AudioDocItem" or "VideoDocItem", the prefix of the log lines.
    QString kindName() const;

    // Its window is ours, though parented to the main window's host area, which may go first.
    QPointer<DocPlayerView> view_;
    bool opened_ = false;
    int savedPosition_ = 0;
    QString customTitle_;
    std::unique_ptr<ReportOnlineDocInfo> pendingOpenReport_;
    QList<QMetaObject::Connection> viewConnections_;
};

class AudioDocItem : public AVDocItem
{
    Q_OBJECT
public:
    AudioDocItem(const QString &docId, QWidget *container, const QString &docName);
    bool open() override { return openMedia(); }
    bool isFullScreen() override { return false; }
    bool isFixed() override { return true; }

protected:
    DocPlayerView *makeView() override;
};

class VideoDocItem : public AVDocItem
{
    Q_OBJECT
public:
    VideoDocItem(const QString &docId, QWidget *container, const QString &docName);
    bool open() override { return openMedia(); }

protected:
    DocPlayerView *makeView() override;
};
