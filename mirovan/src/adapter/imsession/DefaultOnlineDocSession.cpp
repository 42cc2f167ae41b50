/*
 * Builds the JSON commands for documents, notes and floating seats and hands them to the messaging
 * session. A document command starts in commandHead, gains its own members and leaves through
 * sendCommand; note commands use sendOnlineDocCmdDirect, and seat commands are wrapped in a
 * stamped envelope by sendFloatCommand. Opens without a target that arrive while class messages
 * may not be sent are kept here, can be cancelled by removeDoc, and are later flushed by
 * sendPendingDocCmds or dropped by clearPendingDocCmds. Without a messaging session nothing is
 * sent and the caller gets no error.
 */
#include "adapter/imsession/DefaultOnlineDocSession.h"

#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/OnlineDocMessage.h"
#include "adapter/imsession/SessionContext.h"
#include "adapter/imsession/SessionSingleton.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QJsonArray>
#include <QVariant>

namespace {

// A missing messaging session counts as no permission, so callers need no null check of their own.
bool classMaySendCommands()
{
    DefaultImSession *im = DefaultImSession::instance();
    return im && im->canSendClassMessage();
}

// Meant for addRaw, so that the flag reaches the message as a bare 1 or 0 and not as quoted text.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The note commands carry the actor id unquoted, so a numeric id is a JSON number; any other
// id, or one too long to read back from a number unchanged, is written as a JSON string, since
// unquoted it would break the message or name another user.
QString noteActorId(const QString &actorId)
{
    bool ok = false;
    // An empty id, one with letters or one beyond the signed 64-bit range leaves ok false and ends
    // up quoted.
    const qlonglong number = actorId.toLongLong(&ok, 10);
    // Both round trips must give back the same text. "12345" passes and goes out bare. "007"
    // parses to 7 and prints as "7", so it is quoted. "9007199254740993" fits a 64-bit integer but
    // becomes 9007199254740992 as a double, so it is quoted too; the integer test alone would let
    // it through.
    const bool exact = ok && QString::number(number) == actorId && QVariant(double(number)).toString() == actorId;
    return exact ? actorId : JsonObjectWriter::valueText(actorId);
}

} // namespace

// Defined here for the base class. Without a client context the answer is true; class mode 3 is
// the one case that gives false. The note and seat commands below do not consult it.
bool OnlineDocSession::isEnabled() const
{
    ClientContext *context = ClientContext::instance();
    return !(context && context->getClassMode() == 3);
}

void DefaultOnlineDocSession::createInstance()
{
    // Returning early keeps the existing session, and with it the commands it may be holding back.
    if (SessionSingleton<DefaultOnlineDocSession>::get())
        return;
    qDebug() << "DefaultOnlineDocSession::createInstance";
    SessionSingleton<DefaultOnlineDocSession>::create();
}

DefaultOnlineDocSession *DefaultOnlineDocSession::instance()
{
    return SessionSingleton<DefaultOnlineDocSession>::get();
}

// The numbers come from the messaging session's counter, not from one of this class. Without that
// session the result is 0, so a command that openDoc keeps in that state still carries 0 when it
// is sent later.
int DefaultOnlineDocSession::nextRequestId()
{
    DefaultImSession *im = DefaultImSession::instance();
    return im ? im->nextRequestId() : 0;
}

// Each call draws a request number, even if the caller ends up sending nothing, as removeDoc does
// when it merely cancels a kept open. Gaps in the numbers are therefore normal.
JsonObjectWriter DefaultOnlineDocSession::commandHead(const QString &cmd)
{
    JsonObjectWriter writer;
    writer.add(QStringLiteral("requestID"), nextRequestId())
        .add(QStringLiteral("needAck"), 0)
        .add(QStringLiteral("cmd"), cmd);
    return writer;
}

// Checks neither isEnabled nor the class permission; the public methods do that before they build
// a command.
void DefaultOnlineDocSession::sendCommand(const QString &command, const QString &target)
{
    if (DefaultImSession *im = DefaultImSession::instance())
        im->sendOnlineDocCmd(command, target, false);
}

// Depends on isEnabled alone: it does not ask classMaySendCommands and keeps nothing for later.
// Both booleans are written as 1 or 0.
void DefaultOnlineDocSession::updateDocGeometry(const QString &docId, bool fullScreen, bool fixed,
                                                const QRect &geometry, int containerWidth, const QString &target)
{
    if (!isEnabled())
        return;
    JsonObjectWriter writer = commandHead(QStringLiteral("updateDocGeometry"));
    writer.add(QStringLiteral("docID"), docId)
        .add(QStringLiteral("fullScreen"), fullScreen ? 1 : 0)
        .add(QStringLiteral("x"), geometry.x())
        .add(QStringLiteral("y"), geometry.y())
        .add(QStringLiteral("w"), geometry.width())
        .add(QStringLiteral("h"), geometry.height())
        .add(QStringLiteral("cw"), containerWidth)
        .add(QStringLiteral("fixed"), fixed ? 1 : 0);
    sendCommand(writer.toString(), target);
}

void DefaultOnlineDocSession::updateAVDocControl(const QString &docId, int playState, int position,
                                                 const QString &target, float playbackRate)
{
    if (!isEnabled())
        return;
    JsonObjectWriter writer = commandHead(QStringLiteral("updateAVDocControl"));
    // The rate is added raw to make it a JSON number. A float 0.1 widens to about 0.10000000149 as
    // a double, and printing six significant digits brings it back to 0.1.
    writer.add(QStringLiteral("docID"), docId)
        .add(QStringLiteral("playState"), playState)
        .add(QStringLiteral("position"), position)
        .addRaw(QStringLiteral("playbackRate"), QString::number(double(playbackRate), 'g', 6));
    sendCommand(writer.toString(), target);
}

// Returns without waiting for an answer. feedbackAVDocProgress sends the same docID and from
// members plus a position, and nothing in this class matches the two.
void DefaultOnlineDocSession::requestAVDocProgress(const QString &docId, const QString &from, const QString &target)
{
    if (!isEnabled())
        return;
    JsonObjectWriter writer = commandHead(QStringLiteral("requestAVDocProgress"));
    writer.add(QStringLiteral("docID"), docId).add(QStringLiteral("from"), from);
    sendCommand(writer.toString(), target);
}

void DefaultOnlineDocSession::feedbackAVDocProgress(const QString &docId, int position, const QString &from,
                                                    const QString &target)
{
    if (!isEnabled())
        return;
    // The feedback draws a request number of its own, so requestID cannot be used to pair it with
    // the request.
    JsonObjectWriter writer = commandHead(QStringLiteral("feedbackAVDocProgress"));
    writer.add(QStringLiteral("docID"), docId)
        .add(QStringLiteral("from"), from)
        .add(QStringLiteral("position"), position);
    sendCommand(writer.toString(), target);
}

// Sends at once when class messages are allowed and otherwise keeps the finished text for
// sendPendingDocCmds. In an experience lesson it neither sends nor keeps anything.
void DefaultOnlineDocSession::openDoc(const QString &docId, int docType, const QString &docUrl, const QString &docName,
                                      const QStringList &backupUrls, const QString &target)
{
    if (!isEnabled() || isCurrentExperienceLesson())
        return;
    JsonObjectWriter writer = commandHead(QStringLiteral("openDoc"));
    writer.add(QStringLiteral("docID"), docId)
        .add(QStringLiteral("docType"), docType)
        .add(QStringLiteral("docUrl"), docUrl)
        .add(QStringLiteral("docName"), docName)
        .add(QStringLiteral("backupUrls"), QJsonArray::fromStringList(backupUrls));
    // Both paths below use this text. A kept command therefore holds the request number drawn now,
    // not one drawn when it finally goes out.
    const QString command = writer.toString();
    if (classMaySendCommands()) {
        sendCommand(command, target);
        return;
    }
    // Kept commands are replayed with an empty target, so an open addressed to one target cannot
    // be kept without losing its address.
    if (!target.isEmpty())
        return;
    // Video and audio are kept side by side by id, while other types share one slot. Opening
    // documents A and B and then video V leaves B and V; opening V again replaces its command.
    if (docType == DocType::Video || docType == DocType::Audio)
        mKeptMediaDocs.insert(docId, command);
    else
        mKeptDoc = {docId, command};
}

void DefaultOnlineDocSession::removeDoc(const QString &docId, const QString &target)
{
    if (!isEnabled() || isCurrentExperienceLesson())
        return;
    JsonObjectWriter writer = commandHead(QStringLiteral("removeDoc"));
    writer.add(QStringLiteral("docID"), docId);
    // Once sending is allowed, the removal goes out and the kept commands stay untouched.
    if (classMaySendCommands()) {
        sendCommand(writer.toString(), target);
        return;
    }
    // A removal for a single target must not cancel an open that was kept without one.
    if (!target.isEmpty())
        return;
    // The slot is cleared on a matching id alone: if B has already replaced A, removing A leaves B
    // waiting.
    if (mKeptDoc.first == docId)
        mKeptDoc = {};
    // No check of the document type is needed, since removing an id the map lacks does nothing.
    mKeptMediaDocs.remove(docId);
}

// Without permission the page change is dropped, not kept, so sendPendingDocCmds replays the open
// but not the page reached meanwhile.
void DefaultOnlineDocSession::gotoDocPage(const QString &docId, int pageIndex, int stepIndex, const QString &target)
{
    if (!isEnabled() || isCurrentExperienceLesson() || !classMaySendCommands())
        return;
    // There may be no current user; the command is still sent, with null strings for actorId and
    // roles.
    User *user = sessionCurrentUser();
    JsonObjectWriter writer = commandHead(QStringLiteral("gotoDocPage"));
    writer.add(QStringLiteral("docID"), docId)
        .add(QStringLiteral("pageIndex"), pageIndex)
        .add(QStringLiteral("stepIndex"), stepIndex)
        .add(QStringLiteral("actorId"), user ? user->getId() : QString())
        .add(QStringLiteral("roles"), user ? user->getType() : QString());
    sendCommand(writer.toString(), target);
}

void DefaultOnlineDocSession::scrollPage(const QString &docId, int pageIndex, double rate, const QString &target)
{
    if (!isEnabled() || isCurrentExperienceLesson() || !classMaySendCommands())
        return;
    JsonObjectWriter writer = commandHead(QStringLiteral("scrollPage"));
    // Six significant digits are kept for the rate: 0.123456789 is written as 0.123457.
    writer.add(QStringLiteral("docID"), docId)
        .add(QStringLiteral("pageIndex"), pageIndex)
        .addRaw(QStringLiteral("rate"), QString::number(rate, 'g', 6));
    sendCommand(writer.toString(), target);
}

// Has no experience lesson check, unlike openDoc, removeDoc, gotoDocPage and scrollPage. Without
// class permission it is dropped and not kept.
void DefaultOnlineDocSession::activateDoc(const QString &docId, const QString &target)
{
    if (!isEnabled() || !classMaySendCommands())
        return;
    JsonObjectWriter writer = commandHead(QStringLiteral("activateDoc"));
    writer.add(QStringLiteral("docID"), docId);
    sendCommand(writer.toString(), target);
}

// Does not ask for class permission, so a sync can be requested while page commands are still held
// off. The aspects text is passed on without being parsed or checked.
void DefaultOnlineDocSession::requestDocSync(const QString &docId, const QString &aspects, const QString &from,
                                             const QString &target)
{
    if (!isEnabled())
        return;
    JsonObjectWriter writer = commandHead(QStringLiteral("requestDocSync"));
    writer.add(QStringLiteral("docID"), docId)
        .add(QStringLiteral("aspects"), aspects)
        .add(QStringLiteral("from"), from);
    sendCommand(writer.toString(), target);
}

// Like the other two note commands, this one skips isEnabled and the class permission and uses
// sendOnlineDocCmdDirect instead of sendCommand.
void DefaultOnlineDocSession::syncNoteMode(const QString &docId, const QString &actorId, const QString &actorType,
                                           int mode, int pw, int ph, int pcw, int pch, int cw, int ch, int p_w, int p_h,
                                           int sdw, int sdh, const QString &target)
{
    JsonObjectWriter writer = commandHead(QStringLiteral("syncNoteMode"));
    writer.add(QStringLiteral("docID"), docId)
        .addRaw(QStringLiteral("actorId"), noteActorId(actorId))
        .add(QStringLiteral("actorType"), actorType);
    // The table ties each key to its argument. The parameters are neighbouring ints that compile
    // in any order, and pw and p_w are different members, so callers must follow the declared
    // order exactly.
    const QPair<const char *, int> numbers[] = {{"mode", mode}, {"pw", pw},   {"ph", ph},  {"pcw", pcw},
                                                {"pch", pch},   {"cw", cw},   {"ch", ch},  {"p_w", p_w},
                                                {"p_h", p_h},   {"sdw", sdw}, {"sdh", sdh}};
    // These values become JSON strings: mode 2 is written as "2".
    for (const auto &number : numbers)
        writer.add(QString::fromLatin1(number.first), QString::number(number.second));
    // Added raw from text so that the member reads 1.0 exactly; a number type might be printed as
    // 1.
    writer.addRaw(QStringLiteral("version"), QStringLiteral("1.0"));
    if (DefaultImSession *im = DefaultImSession::instance())
        im->sendOnlineDocCmdDirect(writer.toString(), target);
}

void DefaultOnlineDocSession::syncNotePos(const QString &docId, const QString &actorId, const QString &actorType,
                                          const QRect &geometry, int scroll_x_offset, int scroll_y_offset, int p_x,
                                          int p_y, int p_w, int p_h, int contentw, int contenth, int cw, int ch,
                                          const QString &target)
{
    JsonObjectWriter writer = commandHead(QStringLiteral("syncNotePos"));
    writer.add(QStringLiteral("docID"), docId)
        .addRaw(QStringLiteral("actorId"), noteActorId(actorId))
        .add(QStringLiteral("actorType"), actorType)
        .add(QStringLiteral("x"), geometry.x())
        .add(QStringLiteral("y"), geometry.y())
        .add(QStringLiteral("w"), geometry.width())
        .add(QStringLiteral("h"), geometry.height());
    // The order here differs from the parameter list, so match entries by key and not by position.
    const QPair<const char *, int> numbers[] = {{"cw", cw},
                                                {"ch", ch},
                                                {"p_x", p_x},
                                                {"p_y", p_y},
                                                {"p_w", p_w},
                                                {"p_h", p_h},
                                                {"contentw", contentw},
                                                {"contenth", contenth},
                                                {"scroll_x_offset", scroll_x_offset},
                                                {"scroll_y_offset", scroll_y_offset}};
    // Unlike in syncNoteMode the values stay numbers: cw 800 is written as 800, not "800".
    for (const auto &number : numbers)
        writer.add(QString::fromLatin1(number.first), number.second);
    writer.addRaw(QStringLiteral("version"), QStringLiteral("1.0"));
    if (DefaultImSession *im = DefaultImSession::instance())
        im->sendOnlineDocCmdDirect(writer.toString(), target);
}

void DefaultOnlineDocSession::syncNoteState(const QString &docId, const QString &actorId, const QString &actorType,
                                            int page, bool noteState, const QString &target)
{
    JsonObjectWriter writer = commandHead(QStringLiteral("syncNoteState"));
    // The actor id skips noteActorId and goes in as a string, so "12345" is quoted here but bare
    // in the other two note commands.
    writer.add(QStringLiteral("docID"), docId)
        .add(QStringLiteral("actorId"), actorId)
        .add(QStringLiteral("actorType"), actorType)
        .add(QStringLiteral("page"), page)
        .addRaw(QStringLiteral("notestate"), flag(noteState))
        .addRaw(QStringLiteral("version"), QStringLiteral("1.0"));
    if (DefaultImSession *im = DefaultImSession::instance())
        im->sendOnlineDocCmdDirect(writer.toString(), target);
}

// Sends the shared slot first and then the media opens by ascending document id, the order in
// which QMap iterates, not the order of opening. It does not check the permission, so call it once
// class messages may be sent.
void DefaultOnlineDocSession::sendPendingDocCmds()
{
    // An empty command text marks an empty slot.
    if (!mKeptDoc.second.isEmpty())
        sendCommand(mKeptDoc.second, QString());
    mKeptDoc = {};
    // The map is emptied before the loop, so an open kept while these are being sent lands in the
    // fresh map and does not disturb the iteration.
    const QMap<QString, QString> media = std::exchange(mKeptMediaDocs, {});
    for (const QString &command : media)
        sendCommand(command, QString());
}

void DefaultOnlineDocSession::clearPendingDocCmds()
{
    mKeptDoc = {};
    mKeptMediaDocs.clear();
}

// This and the next three senders fill a command object and leave the envelope to
// sendFloatCommand; none of them checks isEnabled or the class permission.
void DefaultOnlineDocSession::sendFloatPreviewLayoutMode(int mode, const QString &seats, const QString &receiver)
{
    auto *command = new FloatPreviewLayoutModeCmd();
    command->requestID = nextRequestId();
    command->mode = mode;
    command->seats = seats;
    sendFloatCommand(command, receiver);
}

void DefaultOnlineDocSession::sendChangePreviewToFloat(const QString &actor, int st, const QString &muteAudio,
                                                       const QString &receiver)
{
    auto *command = new ChangePreviewToFloatCmd();
    command->requestID = nextRequestId();
    command->actor = actor;
    command->st = st;
    command->muteAudio = muteAudio;
    sendFloatCommand(command, receiver);
}

// Carries the same fields as sendChangePreviewToFloat, so the command class is what sets the two
// directions apart.
void DefaultOnlineDocSession::sendChangeFloatToPreview(const QString &actor, int st, const QString &muteAudio,
                                                       const QString &receiver)
{
    auto *command = new ChangeFloatToPreviewCmd();
    command->requestID = nextRequestId();
    command->actor = actor;
    command->st = st;
    command->muteAudio = muteAudio;
    sendFloatCommand(command, receiver);
}

// Position and sizes are passed on as given, with no scaling or clamping.
void DefaultOnlineDocSession::sendFloatPreviewGeometryChanged(const QString &actor, int st, int x, int y, int w, int h,
                                                              int cw, int ch, int floatPreviewSize,
                                                              const QString &receiver)
{
    auto *command = new FloatPreviewGeometryChangedCmd();
    command->requestID = nextRequestId();
    command->actor = actor;
    command->st = st;
    command->x = x;
    command->y = y;
    command->w = w;
    command->h = h;
    command->cw = cw;
    command->ch = ch;
    command->floatPreviewSize = floatPreviewSize;
    sendFloatCommand(command, receiver);
}

void DefaultOnlineDocSession::sendFloatCommand(ImMessageCmdBase *command, const QString &receiver)
{
    // The caller drew the request number before the envelope is stamped: the two counters are
    // independent, so neither value depends on the order.
    OnlineDocMessage message;
    // Stamping and attaching the command must both come before toJsonStr, which takes the text
    // that is sent. The receiver goes into the envelope and into the send call, and the two should
    // stay the same.
    ChannelWithBypassAgent::instance()->stampMessage(&message, QStringLiteral("onlineDoc"), receiver);
    message.setCommand(command);
    if (DefaultImSession *im = DefaultImSession::instance())
        im->sendStreamMessageBoth(message.toJsonStr(), receiver);
}
