#pragma once
// The report functions the client calls; each builds one report message and hands it to the
// report manager, through the repeat filter. No result: a refused or failed report is silent.
#include <QMap>
#include <QString>
#include <QVariantMap>

void reportKeyTip(const QString &module, const QString &code, const QString &text);
void reportKeyTipWithMessage(const QString &module, const QString &code, const QString &message, const QString &extra);
void reportTip(const QString &module, const QString &code, const QString &message);
// A common tip under the upload-tip key, the text percent-encoded.
void reportUploadTip(const QString &text);
void reportDeviceInfo();
void reportKeyTipWithProperties(const QString &module, const QString &code, const QString &event,
                                const QVariantMap &properties);
// A key tip carrying extra parameters (the "keyTipExtraParamMsg" message).
void reportKeyTipExtraParam(const QString &module, const QString &code, const QString &event,
                            const QMap<QString, QString> &params, int level, const QString &description,
                            const QString &text);
// A user-operation key tip ("useropt") naming the operation, with its extra parameters.
void reportKeyTipWithParams(const QString &module, const QString &code, const QString &name,
                            const QMap<QString, QString> &params, const QString &event);
void reportUserOperation(const QString &module, const QString &code, const QString &event,
                         const QVariantMap &properties = QVariantMap());
void reportKeyEventWithLevel(const QString &module, const QString &code, const QString &event, int level,
                             const QString &message, const QString &extra = QString());
// The class start (true) or end (false) operation, and its result.
void reportClassOperate(bool start, const QString &text);
void reportClassOperateResult(bool start, int result, const QString &reason);
void reportVirovovuEnterRoomResult(int failed, const QString &reason);
// Whiteboard authorisation: a request to a guest (remembered as pending), the guest's
// acknowledgement (reported only for the pending guest) and the own authorisation state.
void reportVirovovuAuth(bool isAuth, const QString &guestId);
void reportVirovovuAuthResult(bool isAuth, const QString &guestId, int status);
void reportVirovovuAuthorized(bool isAuthorized);
// A received key message (kind "msg_recv", "subopt=<subOption>&data=<data>" and the text);
// nothing in a large class (class type 1, 2, 5 or 6).
void reportChannelRecvKey(const QString &subOption, const QString &data, const QString &message);
// Signalling channel events: a key tip of module "channel" (code "3000" without a detail), the
// join and its result, a lost connection, and the page's resend counts.
void reportChannelLog(const QString &event, const QString &detail);
void reportChannelJoin(int mode);
void reportChannelJoinRet(int mode, int status, qint64 duration, qint64 connDuration, const QString &text);
void reportChannelDisconnect();
void reportChannelResend(int resendCount, int unconfirmedCount, int serverCachedCount);
// An automatic change of the large-class CDN line from one supplier to another, with its cause.
void reportLineChange(int fromSupplier, int toSupplier, const QString &cause);

// A key event of the media layer; the five texts form the repeat filter's key.
void reportKeyEvent(const QString &module, const QString &code, const QString &event, const QString &message,
                    const QString &extra);
// One state of a played stream ("start", "stop", "started", "buffering", "buffered", "update",
// "error"); other states are ignored.
void reportPlayerState(const QString &state, const QString &service, const QString &stream, int code);
// An "av_event" key event carrying a property map, through the repeat filter.
void reportKeyEventWithProperties(const QString &code, const QString &event, const QMap<QString, QString> &properties,
                                  const QString &message, const QString &extra);
// An "av_event" key event with a property map and a level (0 success, 1 failure).
void reportKeyEventWithLevelAndProperties(const QString &code, const QString &event,
                                          const QMap<QString, QString> &properties, int level, const QString &message,
                                          const QString &extra);
// A media tip: an engine error of the media service, with the engine's own error text.
void reportMediaTip(const QString &code, const QString &message, const QString &serviceName = QString(),
                    const QString &engineError = QString());
// A common tip of two texts (module and text), through the repeat filter.
void reportCommonTip(const QString &module, const QString &text);
