#pragma once
// The online document commands ("onlineDoc"): opened, paged, scrolled, moved and played
// documents mirrored on every client, numbered with one request id sequence. Received
// commands reach the class boards through ImSession::signal_onRecivedOnlineDocCmd.
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

class OnlineDocSession : public QObject
{
    Q_OBJECT
public:
    virtual int nextRequestId() = 0;
    virtual void updateDocGeometry(const QString &docId, bool fullScreen, bool fixed, const QRect &geometry,
                                   int containerWidth, const QString &target) = 0;
    virtual void updateAVDocControl(const QString &docId, int playState, int position, const QString &target,
                                    float playbackRate) = 0;
    virtual void requestAVDocProgress(const QString &docId, const QString &from, const QString &target) = 0;
    virtual void feedbackAVDocProgress(const QString &docId, int position, const QString &from,
                                       const QString &target) = 0;
    virtual void openDoc(const QString &docId, int docType, const QString &docUrl, const QString &docName,
                         const QStringList &backupUrls, const QString &target) = 0;
    virtual void removeDoc(const QString &docId, const QString &target) = 0;
    virtual void gotoDocPage(const QString &docId, int pageIndex, int stepIndex, const QString &target) = 0;
    virtual void scrollPage(const QString &docId, int pageIndex, double rate, const QString &target) = 0;
    virtual void activateDoc(const QString &docId, const QString &target) = 0;
    virtual void requestDocSync(const QString &docId, const QString &aspects, const QString &from,
                                const QString &target) = 0;
    virtual void syncNoteMode(const QString &docId, const QString &actorId, const QString &actorType, int mode, int pw,
                              int ph, int pcw, int pch, int cw, int ch, int p_w, int p_h, int sdw, int sdh,
                              const QString &target) = 0;
    virtual void syncNotePos(const QString &docId, const QString &actorId, const QString &actorType,
                             const QRect &geometry, int scroll_x_offset, int scroll_y_offset, int p_x, int p_y, int p_w,
                             int p_h, int contentw, int contenth, int cw, int ch, const QString &target) = 0;
    virtual void syncNoteState(const QString &docId, const QString &actorId, const QString &actorType, int page,
                               bool noteState, const QString &target) = 0;
    // Off in the large class.
    virtual bool isEnabled() const;
    virtual void sendPendingDocCmds() = 0;
    virtual void clearPendingDocCmds() = 0;
};
