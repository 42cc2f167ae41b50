// The control channel over socket.io: login, room join, acknowledged classroom messages with
// resend, replay of what was missed after a reconnection, and the service's pushes, all
// reported to the host objects "controlObj" and "onlinemeber".
var CONTROL = (function () {
  'use strict';
  var ACK_CHECK_MS = 3000;
  var ACK_WAIT_MS = 8000;
  var JOIN_DELAY_MS = 100;
  var JOIN_TIMEOUT_MS = 30000;
  var MAX_AUTH_FAILURES = 8;
  var UUID_KEEP_MS = 180000;
  var UUID_KEEP_COUNT = 1000;
  // A message unacknowledged after this many sends is given up, so that one the service keeps
  // refusing does not go round for the rest of the class.
  var MAX_SEND_ATTEMPTS = 5;
  // A missed-message request that failed this often, or is unanswered this long, is given up
  // and the messages held back meanwhile are handed on: no later answer may come to free them.
  var MAX_CACHE_FAILURES = 3;
  var CACHE_WAIT_MS = 30000;
  var LARGE_CLASS_MODES = [3, 5, 6, 1000];

  var c = {
    socket: null,
    entered: false,
    enteredOnce: false,
    connected: false,
    inRoom: false,
    isReconnect: false,
    joinDelayTimer: null,
    joinTimeoutTimer: null,
    connectTimeoutTimer: null,
    ackCheckTimer: null,
    connectAttempts: 0,
    authFailures: 0,
    connectTimeoutMs: 20000,
    reEnterLeft: 1,
    login: {},
    streamIndex: 0,
    lowIndex: 0,
    checkList: [],
    sendCache: [],
    lastAckedUuid: '',
    received: [],
    receivedSet: {},
    lastReceivedUuid: '',
    cacheOutstanding: false,
    cacheFailures: 0,
    cacheSince: 0,
    serverCached: [],
    heldBack: [],
    timeOffset: 0
  };

  function log(level, text) {
    ENTRY.recordLogToFile(level, text);
  }

  // A received message as a log line carries it: whole below 10240 characters, else its first
  // 1024 and its size, so that no message makes the log grow without bound.
  function logged(text) {
    var whole = String(text);
    return whole.length < 10240 ? whole : whole.slice(0, 1024) + '... [cut: ' + whole.length + ' characters]';
  }

  function control(fn, args) {
    ENTRY.callHost('controlObj', fn, args);
  }

  function members(fn, args) {
    ENTRY.callHost('onlinemeber', fn, args);
  }

  function guarded(fn) {
    return function () {
      try {
        return fn.apply(null, arguments);
      } catch (e) {
        ENTRY.logException(e);
      }
    };
  }

  function parse(data) {
    if (typeof data === 'string') {
      try {
        return JSON.parse(data);
      } catch (e) {
        return null;
      }
    }
    return data && typeof data === 'object' ? data : null;
  }

  function isLargeClass() {
    return LARGE_CLASS_MODES.indexOf(Number(c.login.classmode)) >= 0;
  }

  function reportOnlineCount(data) {
    if (data && data.onlinecounts !== undefined && isLargeClass()) control('onMemberChanged', [Number(data.onlinecounts)]);
  }

  function clearTimer(name, interval) {
    if (c[name]) {
      if (interval) clearInterval(c[name]);
      else clearTimeout(c[name]);
      c[name] = null;
    }
  }

  function stopTimeouts() {
    clearTimer('joinDelayTimer');
    clearTimer('joinTimeoutTimer');
    clearTimer('connectTimeoutTimer');
  }

  function clearLists() {
    c.streamIndex = 0;
    c.lowIndex = 0;
    c.checkList = [];
    c.sendCache = [];
    c.received = [];
    c.receivedSet = {};
    c.lastReceivedUuid = '';
    c.cacheOutstanding = false;
    c.cacheFailures = 0;
    c.serverCached = [];
    c.heldBack = [];
  }

  function decodeName(text, base64) {
    if (!text) return '';
    if (base64) return CHANNELUTILS.base64Decode(text);
    try {
      return decodeURIComponent(text);
    } catch (e) {
      return text;
    }
  }

  // Copies the login data from the entry; false when something needed is missing.
  function takeLoginData() {
    var config = ENTRY.config;
    var room = ENTRY.room;
    if (!config || !room) {
      log('e', 'enterRoom without config or room information');
      return false;
    }
    var user = config.user || {};
    var base64 = config.encodetype === 'base64';
    c.login = {
      address: (config.address || '') + 'control',
      token: user.token || '',
      code: user.code || '',
      role: user.role || '',
      username: decodeName(user.username, base64),
      userid: user.userid || '',
      avatar: decodeName(user.avatar, base64),
      language: config.language,
      classmode: room.classmode,
      playmode: room.playmode,
      roomid: room.roomid || '',
      institutionid: room.institutionid || '',
      groupId: room.groupId || '',
      groupName: room.groupName || ''
    };
    if (!c.login.roomid || !c.login.userid) {
      log('e', 'enterRoom stopped: empty room id or user id');
      return false;
    }
    return true;
  }

  function disconnectSocket() {
    if (c.socket) {
      c.socket.off();
      c.socket.disconnect();
      c.socket = null;
    }
    c.connected = false;
  }

  function start() {
    c.entered = true;
    log('i', 'connect to ' + c.login.address);
    disconnectSocket();
    var socket = io(c.login.address, { transports: ['websocket'], forceNew: true, reconnection: true });
    c.socket = socket;
    register(socket);
    var timeout = c.connectTimeoutMs;
    c.connectTimeoutMs = 30000;
    clearTimer('connectTimeoutTimer');
    c.connectTimeoutTimer = setTimeout(guarded(function () {
      c.connectTimeoutTimer = null;
      if (!c.connected) {
        log('e', 'connect timeout');
        reEnterCheck();
      }
    }), timeout);
  }

  // A failed first login: one more entry, then the host hears of it.
  function reEnterCheck() {
    stopTimeouts();
    if (!c.entered || c.enteredOnce) return;
    if (c.reEnterLeft > 0) {
      c.reEnterLeft--;
      c.connectAttempts++;
      log('i', 're-enter room, attempt ' + c.connectAttempts);
      disconnectSocket();
      start();
      return;
    }
    log('e', 'login failed');
    control('loginFailed');
  }

  function authenticate() {
    var payload = { room: c.login.roomid, instid: c.login.institutionid, userid: c.login.userid, trace_id: ENTRY.makeTraceId() };
    if (c.login.token) {
      payload.token = c.login.token;
      log('i', 'authenticate with token');
    } else if (c.login.code) {
      payload.code = c.login.code;
      log('i', 'authenticate with code');
    } else {
      log('e', 'authenticate without token and code');
      return;
    }
    c.socket.emit('authenticate', payload);
  }

  function joinRoom() {
    var socket = c.socket;
    if (!socket) return;
    var payload = {
      username: c.login.username,
      room: c.login.roomid,
      avatar: c.login.avatar,
      userid: c.login.userid,
      role: c.login.role,
      playmode: c.login.playmode,
      device: 1,
      instid: c.login.institutionid,
      classmode: ENTRY.getClassTypeInDb(),
      trace_id: ENTRY.makeTraceId(),
      groupId: c.login.groupId ? c.login.roomid + '_' + c.login.groupId : '',
      groupName: c.login.groupName
    };
    clearTimer('joinTimeoutTimer');
    c.joinTimeoutTimer = setTimeout(guarded(function () {
      c.joinTimeoutTimer = null;
      log('e', 'join timeout');
      reEnterCheck();
    }), JOIN_TIMEOUT_MS);
    socket.emit('join_room', payload, guarded(function (ack) {
      if (socket !== c.socket) return;
      if (!ack || Number(ack.code) !== 0) {
        log('e', 'join_room failed: ' + JSON.stringify(ack));
        reEnterCheck();
        return;
      }
      clearTimer('joinTimeoutTimer');
      var data = ack.data || {};
      if (!c.inRoom) {
        if (c.enteredOnce) {
          c.isReconnect = true;
          resend(true);
          requestCache();
        } else {
          requestHistory();
          // What was handed over before the first join would wait for a resend nothing starts.
          if (c.sendCache.length) resend();
        }
      }
      c.inRoom = true;
      c.enteredOnce = true;
      control('loginResponse');
      reportOnlineCount(data);
      if (data.unixtime !== undefined) c.timeOffset = Number(data.unixtime) - Date.now();
    }));
  }

  function sendNow(msg, attempts) {
    log('i', 'send stream index:' + msg.index + ',message:' + msg.message + ',uuid:' + msg.uuid);
    var item = { msg: msg, time: Date.now(), acked: false, attempts: (attempts || 0) + 1 };
    c.checkList.push(item);
    c.socket.emit('stream', msg, guarded(function (ack) {
      if (!ack) {
        log('e', 'stream ack without a result, index:' + msg.index + ',uuid:' + msg.uuid);
        return;
      }
      // Only code 0 is a delivery: any other code leaves the message waiting, and the next
      // resend takes it again (at most MAX_SEND_ATTEMPTS sends in all).
      if (Number(ack.code) !== 0) {
        log('e', 'stream ack error: code=' + ack.code + ',index:' + msg.index + ',uuid:' + msg.uuid);
        return;
      }
      c.lastAckedUuid = msg.uuid;
      item.acked = true;
      while (c.checkList.length && c.checkList[0].acked) c.checkList.shift();
    }));
  }

  // afresh: the room was entered again, and what the lost link's rounds sent reached nobody (a
  // cut of half a minute outlasts several rounds): the count of sends starts again.
  function resend(afresh) {
    // An acknowledged message behind an unacknowledged one has arrived: sent again it would be a copy.
    var unconfirmed = c.checkList.filter(function (item) { return !item.acked; });
    if (afresh) unconfirmed.forEach(function (item) { item.attempts = 0; });
    c.checkList = [];
    var cached = c.sendCache;
    c.sendCache = [];
    unconfirmed = unconfirmed.filter(function (item) {
      if (item.attempts < MAX_SEND_ATTEMPTS) return true;
      log('e', 'message unacknowledged after ' + item.attempts + ' sends, dropped: uuid:' + item.msg.uuid);
      return false;
    });
    unconfirmed.forEach(function (item) { sendNow(item.msg, item.attempts); });
    cached.forEach(function (msg) { sendNow(msg); });
    control('onSelfHealthReport', ['resendcount', JSON.stringify({ unconfirmcount: unconfirmed.length, count: unconfirmed.length + cached.length })]);
    log('i', 'resend unconfirmed:' + unconfirmed.length + ',cached:' + cached.length);
  }

  function checkAcks() {
    if (!c.inRoom) return;
    if (c.cacheOutstanding && Date.now() - c.cacheSince > CACHE_WAIT_MS) giveUpCache('unanswered');
    // Asked again on each round: a failed request has no other retry before the next reconnection.
    if (c.cacheOutstanding) requestCache();
    var waiting = c.checkList.filter(function (item) { return !item.acked; });
    // The newest unacknowledged one: with an acknowledged tail, steady traffic would hold a lost
    // message back for ever; and a cached message goes out even when nothing waits.
    var newest = waiting.length ? waiting[waiting.length - 1] : null;
    if ((newest && Date.now() - newest.time > ACK_WAIT_MS) || c.sendCache.length) {
      if (waiting.length > 200) log('e', 'waiting messages: ' + waiting.length);
      var text = 'resend messages withou ack：' + waiting.length;
      log('i', text);
      control('onSelfHealthReport', ['report', text]);
      resend();
    }
  }

  function rememberUuid(uuid) {
    var now = Date.now();
    c.received.push({ uuid: uuid, time: now });
    c.receivedSet[uuid] = true;
    if (c.received.length >= UUID_KEEP_COUNT) {
      while (c.received.length && now - c.received[0].time > UUID_KEEP_MS) {
        delete c.receivedSet[c.received.shift().uuid];
      }
    }
  }

  function displayClassOperate(item) {
    if (item.mtype !== 'class' || item.unixtime === undefined || ENTRY.channeltype !== 1) return;
    var notice = parse(item.message) || {};
    control('onDisplayClassOperate', [String(notice.cmdtype || ''), String(item.unixtime)]);
  }

  // A class notice names its sender; one naming somebody else than the service's sender is forged.
  function isForgedNotice(item) {
    if (item.mtype !== 'class') return false;
    var notice = parse(item.message) || {};
    return String(notice.userId || '') !== String(item.userid || '');
  }

  // A live message; the history hands on only its last class notice, by itself.
  function handOn(item) {
    if (isForgedNotice(item)) {
      log('e', 'class notice with a wrong sender dropped: ' + item.uuid);
      return;
    }
    // The sender is the one the service names, whatever the message itself claims.
    control('onReciveStream', [String(item.mtype || ''), String(item.message || ''), String(item.userid || '')]);
    displayClassOperate(item);
    if (item.mtype !== 'lowquality') {
      log('i', 'recv index:' + item.index + ',message:' + logged(item.message) + ',uuid:' + item.uuid + ',unixtime:' + item.unixtime);
    }
  }

  function onStream(data) {
    if (data === undefined || data === null || data === '') return;
    var item = parse(data);
    if (!item) {
      log('e', 'recv stream message not JSON, dropped: ' + logged(typeof data === 'string' ? data : String(data)));
      return;
    }
    if (item.uuid) {
      if (c.receivedSet[item.uuid]) {
        log('i', 'recv repeat msg:' + logged(JSON.stringify(item)));
        return;
      }
      rememberUuid(item.uuid);
      if (Number(item.cache) !== 1) c.lastReceivedUuid = item.uuid;
    }
    if (c.cacheOutstanding) {
      if (Number(item.cache) === 1) c.serverCached.push(item);
      else c.heldBack.push(item);
      return;
    }
    handOn(item);
  }

  // Hands on what the server replayed, then what arrived meanwhile, and ends the wait.
  function releaseHeld() {
    c.cacheOutstanding = false;
    c.cacheFailures = 0;
    var cached = c.serverCached;
    var held = c.heldBack;
    c.serverCached = [];
    c.heldBack = [];
    cached.forEach(function (item) {
      if (item.uuid) c.lastReceivedUuid = item.uuid;
      handOn(item);
    });
    held.forEach(function (item) { handOn(item); });
    return cached.length;
  }

  function giveUpCache(why) {
    log('e', 'request cache msg given up (' + why + '), handing on ' + c.heldBack.length + ' held messages');
    releaseHeld();
  }

  function requestCache() {
    var socket = c.socket;
    if (!socket) return;
    if (!c.cacheOutstanding) c.cacheSince = Date.now();
    c.cacheOutstanding = true;
    var uuid = c.lastReceivedUuid || c.lastAckedUuid;
    socket.emit('cache_message', { uuid: uuid, trace_id: ENTRY.makeTraceId() }, guarded(function (ack) {
      if (socket !== c.socket || !c.cacheOutstanding) return;
      if (!ack || Number(ack.code) !== 0) {
        log('e', 'request cache msg ret failed!');
        if (++c.cacheFailures >= MAX_CACHE_FAILURES) giveUpCache(c.cacheFailures + ' failures');
        return;
      }
      var count = releaseHeld();
      control('onSelfHealthReport', ['servercachedcount', JSON.stringify({ count: count })]);
    }));
  }

  function requestHistory() {
    var socket = c.socket;
    socket.emit('history_message', { trace_id: ENTRY.makeTraceId() }, guarded(function (ack) {
      if (socket !== c.socket) return;
      if (!ack || Number(ack.code) !== 0) {
        log('e', 'history_message failed: ' + JSON.stringify(ack));
        return;
      }
      var list = (ack.data && ack.data.history_list) || [];
      var lastClass = null;
      var hasStart = false;
      var hasEnd = false;
      list.forEach(function (item) {
        if (!item || item.mtype !== 'class' || isForgedNotice(item)) return;
        displayClassOperate(item);
        lastClass = item;
        var notice = parse(item.message) || {};
        if (notice.cmdtype === 'start') hasStart = true;
        if (notice.cmdtype === 'end') hasEnd = true;
      });
      // With the sender the service names, as for live messages.
      if (lastClass && ENTRY.role === '2') {
        control('onReciveStream', ['class', String(lastClass.message || ''), String(lastClass.userid || '')]);
      }
      control('onKeyMessageSent', ['startClass', hasStart ? 'true' : 'false']);
      control('onKeyMessageSent', ['endClass', hasEnd ? 'true' : 'false']);
    }));
  }

  function memberState(online, data) {
    var state = { online: online, userid: String(data.userid || ''), role: String(data.role || '') };
    if (online === 'login') {
      state.username = String(data.username || '');
      if (data.avatar !== undefined) state.avatar = data.avatar;
      if (data.device !== undefined) state.device = data.device;
    }
    return JSON.stringify(state);
  }

  function onLeave(data, offline) {
    data = parse(data) || {};
    var own = String(data.userid || '') === String(c.login.userid);
    if (own) {
      if (!offline) log('i', 'receive self leaveroom ack');
      if (!offline) reportOnlineCount(data);
      return;
    }
    members('onRecvMemberStateChange', [memberState(offline ? 'offline' : 'logout', data)]);
    reportOnlineCount(data);
  }

  // engine.io's websocket transport takes the next write only after a zero-delay timer that
  // follows each write. WebKit clamps timers nested five deep to 4 ms, and a message sent while
  // that timer is pending is written from within it, so once a few messages came close together
  // every later send waited 4 ms. Every packet of a write has reached the WebSocket when the
  // transport says 'flush': it takes the next write at the end of the current task instead (the
  // timer still fires and finds nothing left to do).
  function promptDrain(socket) {
    var engine = socket.io && socket.io.engine;
    var transport = engine && engine.transport;
    if (!transport || transport.name !== 'websocket' || transport.promptDrain) return;
    transport.promptDrain = true;
    transport.on('flush', function () {
      Promise.resolve().then(guarded(function () {
        if (transport.writable || transport.readyState !== 'open') return;
        transport.writable = true;
        transport.emit('drain');
      }));
    });
  }

  // A packet the socket.io parser cannot read never reaches a handler of the page: one of an
  // unknown type or with a broken payload becomes an error packet of no namespace, which no
  // socket takes, and a bad attachment count makes the parser throw out of the socket's message
  // handler. Each gets a log line.
  function guardPackets(socket) {
    var manager = socket.io;
    if (!manager || manager.guardedData) return;
    manager.guardedData = true;
    var reading = '';
    var ondata = manager.ondata;
    // Taken by the manager each time its connection opens, so a reconnection keeps the guard.
    manager.ondata = function (data) {
      reading = typeof data === 'string' ? data : '[binary]';
      try {
        ondata.call(manager, data);
      } catch (e) {
        log('e', 'malformed packet dropped (' + (e && e.message) + '): ' + logged(reading));
      }
    };
    manager.on('packet', guarded(function (packet) {
      if (packet && packet.type === 4 && packet.nsp === undefined) {
        log('e', 'malformed packet dropped (' + packet.data + '): ' + logged(reading));
      }
    }));
  }

  function register(socket) {
    guardPackets(socket);
    function on(event, fn) {
      socket.on(event, guarded(function () {
        if (socket !== c.socket) return;
        fn.apply(null, arguments);
      }));
    }
    on('connect', function () {
      if (!c.entered) return;
      c.connected = true;
      promptDrain(socket);
      control('connectSuccess');
      authenticate();
    });
    on('authenticated', function () {
      clearTimer('connectTimeoutTimer');
      clearTimer('joinDelayTimer');
      c.joinDelayTimer = setTimeout(guarded(function () {
        c.joinDelayTimer = null;
        joinRoom();
      }), JOIN_DELAY_MS);
    });
    on('unauthenticated', function () {
      c.authFailures++;
      if (!c.enteredOnce) {
        log('e', 'unauthenticated');
        reEnterCheck();
        return;
      }
      if (c.authFailures < MAX_AUTH_FAILURES) {
        log('e', 'unauthenticated after join, reconnect');
        socket.disconnect();
        socket.connect();
      }
    });
    on('disconnect', function (reason) {
      if (!c.entered) return;
      c.connected = false;
      var wasIn = c.enteredOnce;
      c.inRoom = false;
      log('i', 'disconnect: ' + reason);
      if (wasIn) control('disconnect');
      // A close by the server is not retried by the client on its own.
      if (reason === 'io server disconnect') socket.connect();
    });
    on('error', function (data) {
      var text = typeof data === 'string' ? data : (data && data.message) || JSON.stringify(data);
      log('e', 'socket error: ' + logged(text));
    });
    on('pong', function (latency) {
      control('onPong', [String(latency)]);
    });
    on('stream', onStream);
    on('netstate', function (data) {
      var item = parse(data) || {};
      // With the sender the service names, as for stream messages.
      control('onReciveLowQualityMsg', [String(item.mtype || ''), String(item.message || ''), String(item.userid || '')]);
    });
    on('award', function (data) {
      var item = parse(data) || {};
      var message = item.message !== undefined ? item.message : item;
      control('onServerPushMessage', ['award', typeof message === 'string' ? message : JSON.stringify(message)]);
    });
    on('force_exit', function () {
      control('onServerPushMessage', ['force_exit', '']);
    });
    on('room_expired', function () {
      control('onServerPushMessage', ['room_expired', '']);
    });
    on('kick_off', function (data) {
      control('onServerPushMessage', ['kick_off', JSON.stringify(parse(data) || {})]);
    });
    on('supervisor', function (data) {
      var item = parse(data) || {};
      if (item.mtype !== 'help_state' || String(item.room) !== String(c.login.roomid)) return;
      if (String(item.userid) !== String(c.login.userid)) return;
      control('onSupervisorState', [JSON.stringify({ mtype: item.mtype, status: item.status, resolve: item.resolve })]);
    });
    // This carrier's event is spelled "unusual"; the native carrier listens for "unusal".
    on('unusual', function (data) {
      control('onRecvUnusualNOtify', [JSON.stringify(parse(data) || {})]);
    });
    on('externaluploadpicture', function (data) {
      control('onScanQRCodeUpload', [JSON.stringify(parse(data) || {})]);
    });
    on('online_counts', function (data) {
      if (ENTRY.role === '1' || ENTRY.role === '3') return;
      reportOnlineCount(parse(data));
    });
    on('join_room', function (data) {
      data = parse(data) || {};
      if (String(data.userid || '') !== String(c.login.userid)) members('onRecvMemberStateChange', [memberState('login', data)]);
      reportOnlineCount(data);
    });
    on('leave_room', function (data) { onLeave(data, false); });
    // The service pushes a member's leave as 'leave_oom', the spelling its native clients know.
    on('leave_oom', function (data) { onLeave(data, false); });
    on('offline', function (data) { onLeave(data, true); });
    on('members', function (data) {
      members('onRecvOnlineMemberData', [JSON.stringify(parse(data) || {})]);
    });
    on('search_list', function (data) {
      members('onRecvSearchResultData', [encodeURIComponent(JSON.stringify(parse(data) || {}))]);
    });
  }

  return {
    // The acknowledgement check's period and the wait before an unacknowledged message is sent
    // again (3000 and 8000 ms); tests shorten them. The period is taken at the next enterRoom.
    setAckTimes: function (checkMs, waitMs) {
      ACK_CHECK_MS = checkMs;
      ACK_WAIT_MS = waitMs;
    },
    enterRoom: guarded(function () {
      if (!takeLoginData()) return;
      c.isReconnect = false;
      c.connectAttempts = 0;
      c.reEnterLeft = ENTRY.reEnterCount;
      clearLists();
      clearTimer('ackCheckTimer', true);
      c.ackCheckTimer = setInterval(guarded(checkAcks), ACK_CHECK_MS);
      control('onStartConnect');
      start();
    }),

    leaveRoom: guarded(function () {
      if (!c.entered) return;
      c.entered = false;
      if (c.socket) c.socket.emit('leave_room', { trace_id: ENTRY.makeTraceId() });
      disconnectSocket();
      stopTimeouts();
      clearTimer('ackCheckTimer', true);
      clearLists();
      c.connectAttempts = 0;
      c.inRoom = false;
      c.enteredOnce = false;
      c.lastAckedUuid = '';
      c.login.token = '';
    }),

    sendStreamMsg: guarded(function (mtype, content, targetid, save, nosevercache) {
      var index = c.streamIndex++;
      var msg = {
        index: index,
        uuid: ENTRY.makeUuid(index),
        mtype: String(mtype),
        targetid: String(targetid || ''),
        message: String(content),
        save: String(save) === '1' ? 1 : 0,
        trace_id: ENTRY.makeTraceId(),
        nosevercache: Number(nosevercache) ? 1 : 0
      };
      if (c.inRoom && c.socket) sendNow(msg);
      else c.sendCache.push(msg);
    }),

    sendRewardMsg: guarded(function (mtype, content, targetid) {
      if (!c.socket) return;
      c.socket.emit('award_new', {
        index: ENTRY.rewardCounter++,
        mtype: String(mtype),
        targetid: String(targetid || ''),
        message: String(content),
        trace_id: ENTRY.makeTraceId()
      });
    }),

    sendLowQualityMsg: guarded(function (mtype, content, targetid) {
      if (!c.inRoom || !c.socket) return;
      var index = c.lowIndex++;
      c.socket.emit('netstate', {
        index: index,
        uuid: ENTRY.makeUuid(index),
        mtype: String(mtype),
        targetid: String(targetid || ''),
        message: String(content),
        trace_id: ENTRY.makeTraceId()
      });
    }),

    getOnlineMemberList: guarded(function (from, to) {
      if (!c.socket) return;
      c.socket.emit('members', { from: from, to: to, trace_id: ENTRY.makeTraceId() }, guarded(function (ack) {
        if (ack && Number(ack.code) !== 0) log('e', 'members failed: ' + JSON.stringify(ack));
      }));
    }),

    getSearchMembers: guarded(function (text) {
      if (!c.socket) return;
      var field = '';
      try {
        field = decodeURIComponent(String(text));
      } catch (e) {
        field = String(text);
      }
      c.socket.emit('search_list', { searchField: field, trace_id: ENTRY.makeTraceId() }, guarded(function (ack) {
        if (ack && Number(ack.code) !== 0) log('e', 'search_list failed: ' + JSON.stringify(ack));
      }));
    })
  };
})();
