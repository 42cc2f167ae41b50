#pragma once
// The vocabulary of every report the client sends: codes, module names and event names, each
// defined once and passed on as text. Codes are decimal texts and never become numbers on the
// way into a report. A code is named by the module of its range and its number; the ranges of
// ErrorCode and KeyTipCode differ (3000 is the whiteboard's error range but the signalling
// channel's key-tip range). The analytics click events come with it.
#include "report/ClickEvents.h"

#include <QString>

// Codes of error reports, sent with the event "error".
namespace ErrorCode {
inline const QString common1 = QStringLiteral("1"); // text the log bridge must not write to its own log, reported later
inline const QString common2 = QStringLiteral("2"); // start refused: class state is wrong
inline const QString common3 = QStringLiteral("3"); // end refused: class state is wrong
inline const QString common6 = QStringLiteral("6"); // chat page did not finish loading in time
inline const QString common7 = QStringLiteral("7"); // joining the chat failed
inline const QString media1000 = QStringLiteral("1000"); // engine errors and warnings mapped by the media adapters
inline const QString media1001 = QStringLiteral("1001");
inline const QString media1002 = QStringLiteral("1002");
inline const QString media1003 = QStringLiteral("1003");
inline const QString media1004 = QStringLiteral("1004"); // device errors
inline const QString media1005 = QStringLiteral("1005");
inline const QString media1006 = QStringLiteral("1006"); // engine errors and warnings mapped to no other code
inline const QString media1007 = QStringLiteral("1007");
inline const QString media1008 = QStringLiteral("1008");
inline const QString media1009 = QStringLiteral("1009");
inline const QString media1010 = QStringLiteral("1010");
inline const QString replay2000 = QStringLiteral("2000");
inline const QString replay2001 = QStringLiteral("2001"); // default code of replay errors
inline const QString virovovu3000 = QStringLiteral("3000"); // error notices of the whiteboard room
inline const QString virovovu3001 = QStringLiteral("3001"); // whiteboard library failed to load
inline const QString virovovu3002 = QStringLiteral("3002");
inline const QString channel4000 = QStringLiteral("4000");
inline const QString channel4001 = QStringLiteral("4001"); // hidden signalling page failed
inline const QString channel4002 = QStringLiteral("4002"); // signalling room without server address
inline const QString doc5000 = QStringLiteral("5000");
} // namespace ErrorCode

// Codes of user-operation reports, sent with the event "useropt": classroom operations below
// 1000, stream-talk and device operations of module "media" from 1008 to 1013, and line and
// address switches.
namespace UserOptCode {
inline const QString common1 = QStringLiteral("1");
inline const QString common43 = QStringLiteral("43");
inline const QString common44 = QStringLiteral("44");
inline const QString common45 = QStringLiteral("45");
inline const QString common46 = QStringLiteral("46");
inline const QString common48 = QStringLiteral("48");
inline const QString common49 = QStringLiteral("49");
inline const QString common50 = QStringLiteral("50");
inline const QString common51 = QStringLiteral("51");
inline const QString common52 = QStringLiteral("52");
inline const QString common53 = QStringLiteral("53");
inline const QString common54 = QStringLiteral("54");
inline const QString common55 = QStringLiteral("55");
inline const QString common56 = QStringLiteral("56");
inline const QString common58 = QStringLiteral("58");
inline const QString common59 = QStringLiteral("59");
inline const QString common60 = QStringLiteral("60");
inline const QString common61 = QStringLiteral("61");
inline const QString common62 = QStringLiteral("62");
inline const QString common63 = QStringLiteral("63");
inline const QString common64 = QStringLiteral("64");
inline const QString common65 = QStringLiteral("65");
inline const QString common66 = QStringLiteral("66");
inline const QString common67 = QStringLiteral("67");
inline const QString common68 = QStringLiteral("68"); // mute-all while gather mode is open
inline const QString common69 = QStringLiteral("69");
inline const QString common70 = QStringLiteral("70"); // mute all audio
inline const QString common71 = QStringLiteral("71");
inline const QString common72 = QStringLiteral("72");
inline const QString common73 = QStringLiteral("73");
inline const QString common74 = QStringLiteral("74");
inline const QString common75 = QStringLiteral("75");
inline const QString common76 = QStringLiteral("76");
inline const QString common77 = QStringLiteral("77");
inline const QString common78 = QStringLiteral("78");
inline const QString common79 = QStringLiteral("79");
inline const QString common80 = QStringLiteral("80");
inline const QString common81 = QStringLiteral("81");
inline const QString common82 = QStringLiteral("82");
inline const QString common83 = QStringLiteral("83");
inline const QString common84 = QStringLiteral("84");
inline const QString common85 = QStringLiteral("85");
inline const QString common86 = QStringLiteral("86");
inline const QString common87 = QStringLiteral("87");
inline const QString common88 = QStringLiteral("88");
inline const QString common89 = QStringLiteral("89");
inline const QString common90 = QStringLiteral("90");
inline const QString media1008 = QStringLiteral("1008");
inline const QString media1009 = QStringLiteral("1009");
inline const QString media1010 = QStringLiteral("1010");
inline const QString media1011 = QStringLiteral("1011");
inline const QString media1012 = QStringLiteral("1012");
inline const QString media1013 = QStringLiteral("1013");
inline const QString line2007 = QStringLiteral("2007");
inline const QString line1025 = QStringLiteral("1025");
inline const QString line1035 = QStringLiteral("1035");
inline const QString unassigned3000 = QStringLiteral("3000");
} // namespace UserOptCode

// Codes of key tips and key events.
namespace KeyTipCode {
inline const QString common1 = QStringLiteral("1"); // signalling channel manager
inline const QString common2 = QStringLiteral("2"); // seat microphone and camera switches
inline const QString common3 = QStringLiteral("3"); // seat microphone and camera switches
inline const QString common4 = QStringLiteral("4"); // seat microphone and camera switches
inline const QString common5 = QStringLiteral("5"); // seat microphone and camera switches
inline const QString common6 = QStringLiteral("6"); // chat and member pages
inline const QString common7 = QStringLiteral("7"); // chat and member pages
inline const QString common8 = QStringLiteral("8"); // document recovery after the connection was made
inline const QString common9 = QStringLiteral("9"); // high processor load
inline const QString common10 = QStringLiteral("10"); // memory use at or above the first level
inline const QString common11 = QStringLiteral("11"); // memory use at or above the second level
inline const QString common12 = QStringLiteral("12"); // refreshing the classroom
inline const QString common13 = QStringLiteral("13"); // chat login
inline const QString common14 = QStringLiteral("14"); // chat disconnected
inline const QString common15 = QStringLiteral("15"); // chat and member pages
inline const QString common16 = QStringLiteral("16"); // chat and member pages
inline const QString common17 = QStringLiteral("17");
inline const QString common18 = QStringLiteral("18"); // whiteboard authorisation of all students switched
inline const QString common19 = QStringLiteral("19"); // chat and member pages
inline const QString common20 = QStringLiteral("20"); // chat and member pages
inline const QString common21 = QStringLiteral("21");
inline const QString common22 = QStringLiteral("22");
inline const QString common23 = QStringLiteral("23");
inline const QString common24 = QStringLiteral("24");
inline const QString common25 = QStringLiteral("25");
inline const QString common26 = QStringLiteral("26");
inline const QString common27 = QStringLiteral("27");
inline const QString common28 = QStringLiteral("28");
inline const QString common29 = QStringLiteral("29");
inline const QString common30 = QStringLiteral("30");
inline const QString common31 = QStringLiteral("31");
inline const QString common32 = QStringLiteral("32");
inline const QString common33 = QStringLiteral("33");
inline const QString common34 = QStringLiteral("34"); // system suspend
inline const QString common35 = QStringLiteral("35"); // system resume
inline const QString common40 = QStringLiteral("40"); // network state events
inline const QString common41 = QStringLiteral("41");
inline const QString common42 = QStringLiteral("42"); // service line changed
inline const QString common47 = QStringLiteral("47"); // media service changed from the network panel
inline const QString common63 = QStringLiteral("63"); // a student lowered the hand in the large class
inline const QString media1000 = QStringLiteral("1000"); // media room join and engine call results
inline const QString media1001 = QStringLiteral("1001"); // remote user entered
inline const QString media1002 = QStringLiteral("1002"); // remote user left
inline const QString media1003 = QStringLiteral("1003"); // camera or microphone ready
inline const QString media1004 = QStringLiteral("1004"); // device state changed
inline const QString media1005 = QStringLiteral("1005"); // line switched
inline const QString media1006 = QStringLiteral("1006"); // engine warning
inline const QString media1007 = QStringLiteral("1007"); // first audio of a user
inline const QString media1014 = QStringLiteral("1014"); // main stream, player time-outs, replay loading
inline const QString media1015 = QStringLiteral("1015"); // main stream, player time-outs, replay loading
inline const QString media1016 = QStringLiteral("1016"); // main stream, player time-outs, replay loading
inline const QString media1017 = QStringLiteral("1017"); // main stream, player time-outs, replay loading
inline const QString media1018 = QStringLiteral("1018"); // publishing started and stopped
inline const QString media1019 = QStringLiteral("1019"); // publishing started and stopped
inline const QString media1020 = QStringLiteral("1020"); // publishing started and stopped
inline const QString media1021 = QStringLiteral("1021");
inline const QString media1022 = QStringLiteral("1022"); // playback buffer empty
inline const QString media1023 = QStringLiteral("1023"); // playback buffer refilled
inline const QString media1025 = QStringLiteral("1025");
inline const QString media1026 = QStringLiteral("1026"); // player states
inline const QString media1027 = QStringLiteral("1027"); // player states
inline const QString media1028 = QStringLiteral("1028"); // player states
inline const QString media1029 = QStringLiteral("1029"); // player states
inline const QString media1030 = QStringLiteral("1030"); // mixed streams
inline const QString media1031 = QStringLiteral("1031"); // mixed streams
inline const QString media1032 = QStringLiteral("1032"); // mixed streams
inline const QString media1033 = QStringLiteral("1033"); // automatic player change
inline const QString media1034 = QStringLiteral("1034"); // player changed by the user
inline const QString media1036 = QStringLiteral("1036"); // main stream, player time-outs, replay loading
inline const QString media1037 = QStringLiteral("1037"); // main stream, player time-outs, replay loading
inline const QString replay2000 = QStringLiteral("2000"); // OBS-based recorder
inline const QString replay2001 = QStringLiteral("2001"); // OBS-based recorder
inline const QString replay2002 = QStringLiteral("2002"); // OBS-based recorder
inline const QString replay2003 = QStringLiteral("2003");
inline const QString replay2004 = QStringLiteral("2004"); // replay videos from the server
inline const QString replay2005 = QStringLiteral("2005"); // replay videos from the server
inline const QString replay2006 = QStringLiteral("2006"); // replay videos from the server
inline const QString replay2008 = QStringLiteral("2008"); // messages of a recording program
inline const QString replay2009 = QStringLiteral("2009"); // recorders initialised and found
inline const QString replay2010 = QStringLiteral("2010"); // recorders initialised and found
inline const QString replay2011 = QStringLiteral("2011"); // recorders initialised and found
inline const QString replay2012 = QStringLiteral("2012"); // recorders initialised and found
inline const QString replay2013 = QStringLiteral("2013"); // recorders initialised and found
inline const QString replay2014 = QStringLiteral("2014"); // recorders initialised and found
inline const QString replay2015 = QStringLiteral("2015"); // recorders initialised and found
inline const QString replay2016 = QStringLiteral("2016"); // recorders initialised and found
inline const QString replay2017 = QStringLiteral("2017"); // recorders initialised and found
inline const QString replay2018 = QStringLiteral("2018"); // recorders initialised and found
inline const QString channel3000 = QStringLiteral("3000"); // web-page signalling carrier: its log
inline const QString channel3001 = QStringLiteral("3001"); // web-page signalling carrier: entering the room
inline const QString channel3002 = QStringLiteral("3002"); // web-page signalling carrier: time-out
inline const QString channel3003 = QStringLiteral("3003"); // web-page signalling carrier: page reloaded
inline const QString channel3004 = QStringLiteral("3004"); // web-page signalling carrier: reconnecting
inline const QString virovovu4000 = QStringLiteral("4000");
inline const QString doc5000 = QStringLiteral("5000");
} // namespace KeyTipCode

// Module of every report; the last five are the names of the media services, which media
// reports compare with the current one.
namespace ReportModule {
inline const QString common = QStringLiteral("common");
inline const QString media = QStringLiteral("media");
inline const QString channel = QStringLiteral("channel"); // signalling
inline const QString virovovu = QStringLiteral("virovovu"); // whiteboard
inline const QString doc = QStringLiteral("doc");
inline const QString replay = QStringLiteral("replay"); // replay and recording
inline const QString interaction = QStringLiteral("interaction");
inline const QString km = QStringLiteral("km"); // the maker's media SDK
inline const QString zego = QStringLiteral("zego");
inline const QString agora = QStringLiteral("agora");
inline const QString rtc = QStringLiteral("rtc"); // the maker's SDK in RTC mode
inline const QString trtc = QStringLiteral("trtc");
} // namespace ReportModule

// Event names of key events, key tips and interaction reports. The names up to "offstage" are
// the events of the report functions; from "info" on they name a received message or a state
// change. "join" and "leave" stand twice, for different reports.
namespace ReportEvent {
inline const QString join = QStringLiteral("join");
inline const QString leave = QStringLiteral("leave");
inline const QString joinRet = QStringLiteral("join_ret");
inline const QString channelJoin = QStringLiteral("channel_join");
inline const QString channelLeave = QStringLiteral("channel_leave");
inline const QString channelJoinRet = QStringLiteral("channel_join_ret");
inline const QString channelDisconnect = QStringLiteral("channel_disconnect");
inline const QString channelResend = QStringLiteral("channel_resend");
inline const QString dabloJoin = QStringLiteral("dablo_join");
inline const QString dabloJoinRet = QStringLiteral("dablo_join_ret");
inline const QString dabloLeave = QStringLiteral("dablo_leave");
inline const QString dabloDisconnect = QStringLiteral("dablo_disconnect");
inline const QString dabloReconnect = QStringLiteral("dablo_reconnect");
inline const QString startClass = QStringLiteral("start_class");
inline const QString endClass = QStringLiteral("end_class");
inline const QString startClassRet = QStringLiteral("start_class_ret");
inline const QString endClassRet = QStringLiteral("end_class_ret");
inline const QString openDoc = QStringLiteral("open_doc");
inline const QString openDocRet = QStringLiteral("open_doc_ret");
inline const QString openDocRecv = QStringLiteral("open_doc_recv");
inline const QString uploadDocRet = QStringLiteral("upload_doc_ret");
inline const QString openOfflineDoc = QStringLiteral("open_offline_doc");
inline const QString virovovuAuth = QStringLiteral("virovovu_auth");
inline const QString virovovuUnauth = QStringLiteral("virovovu_unauth");
inline const QString virovovuAuthRet = QStringLiteral("virovovu_auth_ret");
inline const QString virovovuUnauthRet = QStringLiteral("virovovu_unauth_ret");
inline const QString virovovuAuthorized = QStringLiteral("virovovu_authorized");
inline const QString virovovuUnauthorized = QStringLiteral("virovovu_unauthorized");
inline const QString virovovuAllAuthorize = QStringLiteral("virovovu_all_authorize");
inline const QString virovovuSingleAuthorize = QStringLiteral("virovovu_sigle_authorize");
inline const QString msgRecv = QStringLiteral("msg_recv");
inline const QString msgSend = QStringLiteral("msg_send");
inline const QString fatalErrorHappen = QStringLiteral("fatal_error_happen");
inline const QString error = QStringLiteral("error");
inline const QString keyTip = QStringLiteral("key_tip");
inline const QString userOpt = QStringLiteral("useropt");
inline const QString redpkInteraction = QStringLiteral("redpk_interaction");
inline const QString xzInteraction = QStringLiteral("xz_interaction");
inline const QString avInit = QStringLiteral("av_init");
inline const QString avInitRet = QStringLiteral("av_init_ret");
inline const QString avJoin = QStringLiteral("av_join");
inline const QString avJoinRet = QStringLiteral("av_join_ret");
inline const QString avDisconnect = QStringLiteral("av_disconnect");
inline const QString avEvent = QStringLiteral("av_event");
inline const QString startRecord = QStringLiteral("start_record");
inline const QString startRecordRet = QStringLiteral("start_record_ret");
inline const QString recordStopped = QStringLiteral("record_stopped");
inline const QString recordServerChanged = QStringLiteral("record_server_changed");
inline const QString videoBreakEnd = QStringLiteral("videoBreakEnd");
inline const QString audioBreakEnd = QStringLiteral("audioBreakEnd");
inline const QString kelvoClasswareDownload = QStringLiteral("kelvo_classsware_download");
inline const QString kelvoClasswareDownloadRet = QStringLiteral("kelvo_classsware_download_ret");
inline const QString kelvoClasswareLaunch = QStringLiteral("kelvo_classsware_launch");
inline const QString kelvoClasswareLaunchRet = QStringLiteral("kelvo_classsware_launch_ret");
inline const QString kelvoClasswareEngine = QStringLiteral("kelvo_classsware_engine");
inline const QString kelvoClasswareEngineRet = QStringLiteral("kelvo_classsware_engine_ret");
inline const QString kelvoClasswareGotopage = QStringLiteral("kelvo_classware_gotopage");
inline const QString kelvoClasswareGotopageRet = QStringLiteral("kelvo_classware_gotopage_ret");
inline const QString kelvoReward = QStringLiteral("kelvo_reward");
inline const QString kelvoRewardRet = QStringLiteral("kelvo_reward_ret");
inline const QString blackboardOpen = QStringLiteral("blackboard_open");
inline const QString blackboardDistribute = QStringLiteral("blackboard_distribute");
inline const QString blackboardPause = QStringLiteral("blackboard_pause");
inline const QString blackboardResumedistribute = QStringLiteral("blackboard_resumedistribute");
inline const QString blackboardClose = QStringLiteral("blackboard_close");
inline const QString blackboardUploadImage = QStringLiteral("blackboard_uploadImage");
inline const QString onStage = QStringLiteral("onstage");
inline const QString offStage = QStringLiteral("offstage");
inline const QString info = QStringLiteral("info");
inline const QString startClassReceived = QStringLiteral("startclass");
inline const QString endClassReceived = QStringLiteral("endclass");
inline const QString addStream = QStringLiteral("addstream");
inline const QString removeStream = QStringLiteral("removestream");
inline const QString zegoPublish = QStringLiteral("zegopublish");
inline const QString changeStream = QStringLiteral("changestream");
inline const QString memberJoin = QStringLiteral("join");
inline const QString memberLeave = QStringLiteral("leave");
inline const QString enableVirovovu = QStringLiteral("enablevirovovu");
inline const QString openDocReceived = QStringLiteral("opendoc");
inline const QString authorize = QStringLiteral("authorize");
inline const QString redpacketInteraction = QStringLiteral("redpacket_interaction");
inline const QString questionInteraction = QStringLiteral("question_interaction");
inline const QString streamControl = QStringLiteral("stream_control");
inline const QString streamSync = QStringLiteral("stream_sync");
inline const QString startPlay = QStringLiteral("start_play");
inline const QString onPlayStart = QStringLiteral("on_play_start");
inline const QString stopPlay = QStringLiteral("stop_play");
inline const QString onPlayStop = QStringLiteral("on_play_stop");
inline const QString startPublish = QStringLiteral("start_publish");
inline const QString onPublishStart = QStringLiteral("on_publish_start");
inline const QString stopPublish = QStringLiteral("stop_publish");
inline const QString onPublishStop = QStringLiteral("on_publish_stop");
inline const QString bufferNull = QStringLiteral("buffernull");
inline const QString bufferPlay = QStringLiteral("bufferplay");
inline const QString onPlayStatus = QStringLiteral("on_play_status");
inline const QString onPublishStatus = QStringLiteral("on_publish_status");
inline const QString systemSuspend = QStringLiteral("system_suspend");
inline const QString systemResume = QStringLiteral("system_resume");
inline const QString deviceChanged = QStringLiteral("device_changed");
inline const QString liveChangeLine = QStringLiteral("live_change_line");
inline const QString replayChangeLine = QStringLiteral("replay_change_line");
inline const QString deviceTest = QStringLiteral("device_test");
inline const QString speakTime = QStringLiteral("speaktime");
inline const QString autoChangeLine = QStringLiteral("autochangeline");
inline const QString inlinePageChange = QStringLiteral("inline_page_change");
} // namespace ReportEvent

