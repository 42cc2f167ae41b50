/*
 * Declares a session whose methods each turn one action on a document, a note or a floating seat
 * into a command for a target. Call createInstance before using instance. The session's own state
 * is limited to the opens it holds back: openDoc fills them, removeDoc can cancel them, and
 * sendPendingDocCmds or clearPendingDocCmds empties them. Everything else is sent or dropped at
 * once, and no method reports which of the two happened.
 */
#pragma once
// The process-wide online document session; also sends the teacher's floating seat commands.
#include "adapter/imsession/JsonObjectWriter.h"
#include "adapter/imsession/OnlineDocSession.h"

#include <QMap>
#include <QPair>

class ImMessageCmdBase;

template <typename T> class SessionSingleton;

class DefaultOnlineDocSession : public OnlineDocSession
{
    Q_OBJECT
public:
    // The only creator; the session lives until the process ends.
    static void createInstance();
    // Null before createInstance; never creates.
    static DefaultOnlineDocSession *instance();

    // Gives 0 while there is no messaging session, so 0 does not identify a command.
    int nextRequestId() override;
    void updateDocGeometry(const QString &docId, bool fullScreen, bool fixed, const QRect &geometry, int containerWidth,
                           const QString &target) override;
    void updateAVDocControl(const QString &docId, int playState, int position, const QString &target,
                            float playbackRate) override;
    void requestAVDocProgress(const QString &docId, const QString &from, const QString &target) override;
    void feedbackAVDocProgress(const QString &docId, int position, const QString &from, const QString &target) override;
    // May keep the command instead of sending it, but only when target is empty.
    void openDoc(const QString &docId, int docType, const QString &docUrl, const QString &docName,
                 const QStringList &backupUrls, const QString &target) override;
    void removeDoc(const QString &docId, const QString &target) override;
    void gotoDocPage(const QString &docId, int pageIndex, int stepIndex, const QString &target) override;
    void scrollPage(const QString &docId, int pageIndex, double rate, const QString &target) override;
    void activateDoc(const QString &docId, const QString &target) override;
    void requestDocSync(const QString &docId, const QString &aspects, const QString &from,
                        const QString &target) override;
    void syncNoteMode(const QString &docId, const QString &actorId, const QString &actorType, int mode, int pw, int ph,
                      int pcw, int pch, int cw, int ch, int p_w, int p_h, int sdw, int sdh,
                      const QString &target) override;
    void syncNotePos(const QString &docId, const QString &actorId, const QString &actorType, const QRect &geometry,
                     int scroll_x_offset, int scroll_y_offset, int p_x, int p_y, int p_w, int p_h, int contentw,
                     int contenth, int cw, int ch, const QString &target) override;
    void syncNoteState(const QString &docId, const QString &actorId, const QString &actorType, int page, bool noteState,
                       const QString &target) override;
    // Leaves nothing kept, so a second call sends nothing unless openDoc has kept another command
    // in between.
    void sendPendingDocCmds() override;
    // Drops the kept opens without sending them or any removal.
    void clearPendingDocCmds() override;

    // The floating seat commands, over both carriers; an empty receiver means everybody.
    void sendFloatPreviewLayoutMode(int mode, const QString &seats, const QString &receiver);
    // Unlike the overrides above, the floating seat senders are not part of the base interface, so
    // callers need this class itself.
    void sendChangePreviewToFloat(const QString &actor, int st, const QString &muteAudio, const QString &receiver);
    void sendChangeFloatToPreview(const QString &actor, int st, const QString &muteAudio, const QString &receiver);
    void sendFloatPreviewGeometryChanged(const QString &actor, int st, int x, int y, int w, int h, int cw, int ch,
                                         int floatPreviewSize, const QString &receiver);

private:
    // The constructor is private, so the holder needs friendship to build the one session.
    friend class SessionSingleton<DefaultOnlineDocSession>;
    DefaultOnlineDocSession() = default;

    // The first three members of every command: "requestID", "needAck" 0 and "cmd".
    JsonObjectWriter commandHead(const QString &cmd);
    // Takes finished JSON text; the enabled and permission checks belong to the caller.
    void sendCommand(const QString &command, const QString &target);
    // Expects a command whose fields, request number included, are already filled in.
    void sendFloatCommand(ImMessageCmdBase *command, const QString &receiver);

    // A single slot, so a later open of a document that is neither video nor audio replaces the
    // earlier one. An empty command means that nothing is kept.
    QPair<QString, QString> mKeptDoc; // document id, "openDoc" command
    // Maps the id of a video or audio document to its finished "openDoc" command, one entry for
    // each id.
    QMap<QString, QString> mKeptMediaDocs;
};
