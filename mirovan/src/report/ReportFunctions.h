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
