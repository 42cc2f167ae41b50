#pragma once
// The report functions through which the whole client reports tips and events. Each makes one
// message, fills the common fields, asks the frequency filter where it has a key and hands the
// message to ReportManager, kept for resending. They never report failure and never block; one
// called off the main thread is queued to it first.
#include "report/ReportContext.h"

#include <QMap>
#include <QObject>
#include <QString>

class KeyEventMsg;
class ReportMsgBase;

using ReportParams = QMap<QString, QString>;

// Preparation steps of every report function.
void fillCommonFields(ReportMsgBase *msg);
void prepareKeyEvent(KeyEventMsg *msg);

// Key tips ("key_tip") and their module wrappers; an empty code takes the module's default.
void reportKeyTip(const QString &module, const QString &code, const QString &message);
void reportTip(const QString &module, const QString &code, const QString &message);
void reportChannelLog(const QString &message, const QString &code = QString());
void reportVirovovuLog(const QString &message, const QString &code = QString());
void reportDocLog(const QString &message, const QString &code = QString());
void reportRecordMessage(const QString &message, const QString &code = QString());
void reportNetworkEvent(const QString &message);

// Error tips ("error") with the given media service name, and their module wrappers.
void reportKeyTipWithMessage(const QString &module, const QString &code, const QString &message,
                             const QString &sdkType);
void reportErrorTip(const QString &module, const QString &code, const QString &message, const QString &sdkType);
void reportChannelError(const QString &message, const QString &code = QString());
void reportVirovovuError(const QString &message, const QString &code = QString());
void reportDocError(const QString &message, const QString &code = QString());
void reportReplayError(const QString &message, const QString &code = QString());
void reportFatalError(const QString &module, const QString &code, const QString &message);

// Media error tips carrying the media service's own error code.
void reportMediaTip(const QString &code, const QString &message, const QString &sdkType = QString(),
                    const QString &origCode = QString());
void reportMediaError(const QString &code, const QString &message, const QString &sdkType = QString(),
                      const QString &origCode = QString());

// Tips with named parameters; an empty sdkType takes the current media service.
void reportExtraParamTip(const QString &module, const QString &opt, const QString &code, const QString &subopt,
                         const ReportParams &params, const QString &message, int status, const QString &sdkType);
void reportKeyTipParams(const QString &module, const QString &code, const QString &subopt, const ReportParams &params,
                        int status, const QString &message, const QString &sdkType = QString());
void reportKeyTipParamsEx(const QString &module, const QString &code, const QString &subopt,
                          const ReportParams &params, int status, const QString &message,
                          const QString &sdkType = QString());
void reportKeyTipResult(const QString &module, const QString &subopt, const QString &code, int status,
                        const QString &message);
void reportErrorTipParams(const QString &module, const QString &code, const QString &subopt,
                          const ReportParams &params, const QString &message, const QString &sdkType, int status);
void reportErrorTipEx(const QString &module, const QString &code, const QString &subopt, const ReportParams &params,
                      const QString &message, const QString &sdkType, int status);
void reportUserOptTip(const QString &module, const QString &code, const QString &subopt, const ReportParams &params,
                      const QString &message, int status);
// The user interface's entry for user operations ("useropt").
void reportUserOpt(const QString &module, const QString &code, const QString &subopt,
                   const ReportParams &params = ReportParams(), const QString &message = QString(), int status = 0);
// A user operation of a tool bar or popup: the event as sub-option, the level as status. The
// channel names the report family; the beacon carries it as a parameter.
void reportKeyTipWithParams(const QString &channel, const QString &code, const QString &module,
                            const ReportParams &params, const QString &event, int level);
// A button click: the same beacon with level 0.
void reportClickEvent(const QString &type, const QString &code, const QString &module, const ReportParams &params,
                      const QString &event);
void reportAvKeyTip(const QString &keyPrefix, const QString &code, const QString &subopt, const QString &sdkType,
                    const ReportParams &params, const QString &message);
void reportAvKeyTipWithStatus(const QString &keyPrefix, const QString &code, const QString &subopt,
                              const QString &sdkType, const ReportParams &params, int status, const QString &message);
void reportAvEventTip(const QString &code, const QString &subopt, const ReportParams &params, const QString &sdkType,
                      const QString &message);
void reportAvEventTipWithStatus(const QString &code, const QString &subopt, const ReportParams &params, int status,
                                const QString &sdkType, const QString &message);
void reportDeviceChanged(int deviceType, const QString &deviceName, int foreState, int newState);
void reportLineSwitch(const QString &fromLine, const QString &toLine);
void reportReplayLineSwitch(const QString &fromLine, const QString &toLine, const QString &fromUrl,
                            const QString &toUrl);
void reportAutoLineChange(int fromLine, int toLine, const QString &cause);
// Only the host of each address is reported.
void reportUrlSwitch(const QString &fromUrl, const QString &toUrl);
void reportDeviceState(int deviceType, const QString &deviceId, const QString &deviceName, bool inClassroom,
                       int testResult, int sdkResult);

// Interaction keys of module "interaction".
void reportInteractionKey(int optMode, const QString &opt, const QString &subopt, const QString &suboptId,
                          const QString &suboptData, const QString &suboptError);

// Common tips on "common.gif"; the checked forms share the message as their filter key.
void sendCommonTip(const QString &itype, const QString &message);
void reportCommonTipChecked(const QString &itype, const QString &message);
void reportCommonTip(const QString &itype, const QString &message);
void reportUploadTip(const QString &message);

// Media session events.
void reportKeyEvent(const QString &opt, const QString &code, const QString &subopt, const QString &sdkType,
                    const QString &message);
void reportKeyEventWithLevel(const QString &opt, const QString &code, const QString &subopt, int status,
                             const QString &message, const QString &sdkType = QString());

// Plain events.
void reportOptEvent(const QString &opt, const QString &message);
void reportOptSubEvent(const QString &opt, const QString &subopt, const QString &message);
void reportKeyEventResult(const QString &opt, const QString &subopt, const QString &message, int status);

// Signalling channel; the two key-message reports are skipped in large classes.
void reportChannelJoin(int mode);
void reportChannelLeave();
void reportChannelJoinResult(int mode, int status, int duration, int connDuration, const QString &message);
void reportChannelDisconnect();
void reportChannelResend(int count, int ucCount, int cacheCount);
void reportChannelRecvKey(const QString &msgSubopt, const QString &data, const QString &message);
void reportChannelKey(const QString &msgSubopt, const QString &opt, const QString &data, const QString &json);

// Class room and class operations. The join clears the recorder-found flags.
void reportJoinClassroom(const QString &message);
void reportJoinClassroomResult(int status, const QString &message);
void reportLeaveClassroom(const QString &message);
void reportClassOperate(bool isStart, const QString &message);
void reportClassOperateResult(bool isStart, int status, const QString &message);

// Whiteboard room and authorisation.
void reportVirovovuAuth(bool isAuth, const QString &guestId);
void reportVirovovuAuthResult(bool isAuth, const QString &guestId, int status);
void reportVirovovuAuthorized(bool isAuthorized);
void reportVirovovuEnterRoom(int roomType);
void reportVirovovuEnterRoomResult(int status, const QString &message);
void reportVirovovuLeaveRoom();
void reportVirovovuDisconnect();
void reportVirovovuReconnect();

// The machine ("device.gif", only with a user) and its media devices ("mediaDevice.gif").
void reportDeviceInfo();
void reportMediaDeviceInfo();

// The client's start and installation on its distribution platform.
namespace ReportNimbara {
void reportNimbaraStart();
void reportNimbaraInstall();
} // namespace ReportNimbara

// Media device errors arrive as signals; this one receiver turns them into error tips.
class ReportSignalReceiver : public QObject
{
    Q_OBJECT
public:
    static ReportSignalReceiver *instance();

public slots:
    void onMediaDeviceError(int code, const QString &errormsg);

private:
    ReportSignalReceiver() = default;
};
