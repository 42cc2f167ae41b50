// The class chat page of the tests: the page side of the client's chat contract on the
// socket.io 2 client, against the "/chat" namespace of the signalling test peer. Every call
// the client makes is kept in window.calls ({fn, args}), for tests to read back.
(function (w) {
  'use strict';
  var calls = [];
  w.calls = calls;
  var state = { config: null, room: null, socket: null, visible: true, displayImage: true, loggedIn: false,
    pictures: {}, mutedSelf: false };

  function record(fn, args) {
    calls.push({ fn: fn, args: Array.prototype.slice.call(args) });
  }
  function chatobj() { return w.chatobj; }
  function members() { return w.onlinemeber; }
  function list() { return document.getElementById('list'); }

  function decode(text, config) {
    if (!text) return '';
    try {
      if (config && config.encodetype === 'base64') return decodeURIComponent(escape(atob(text)));
      return decodeURIComponent(text);
    } catch (e) {
      return text;
    }
  }

  function addItem(own, kind, text, id) {
    var item = document.createElement('div');
    item.className = (own ? 'right_total' : 'left_total') + ' ' + kind;
    if (id) item.id = id;
    if (kind === 'pic') {
      var img = document.createElement('img');
      if (text) img.src = text;
      img.onerror = function () { ENTRY.recordLogToFile('e', 'onpicLoadFailed ' + img.src); };
      item.appendChild(img);
    } else {
      item.textContent = text;
    }
    list().appendChild(item);
    return item;
  }

  function unread() {
    if (!state.visible && chatobj()) chatobj().onRecvUnreadMsg(1);
  }

  function connect() {
    var config = state.config || {};
    var user = config.user || {};
    if (state.socket) {
      state.socket.off();
      state.socket.close();
    }
    var address = String(config.address || '');
    if (address && address.charAt(address.length - 1) !== '/') address += '/';
    var socket = w.io(address + 'chat', { transports: ['websocket'], forceNew: true, timeout: 3000, reconnectionDelay: 300,
      reconnectionDelayMax: 1000 });
    state.socket = socket;
    var failed = false;
    socket.on('connect', function () {
      socket.emit('login', { token: user.token || user.code || '', userid: user.userid || '',
        username: decode(user.username, config), role: user.role || '', avatar: decode(user.avatar, config) },
      function (ack) {
        if (!ack || Number(ack.code) !== 0) {
          ENTRY.recordLogToFile('w', 'login refused');
          if (!failed && chatobj()) chatobj().loginFailed();
          failed = true;
          socket.off();
          socket.close();
          return;
        }
        socket.emit('join', { room: (state.room || {}).roomid || '' }, function (joined) {
          var ok = joined && Number(joined.code) === 0;
          state.loggedIn = ok;
          if (chatobj()) chatobj().chatloginResponse(ok ? 1 : 0);
        });
      });
    });
    socket.on('connect_error', function () {
      if (!failed && !state.loggedIn && chatobj()) {
        failed = true;
        chatobj().loginFailed();
      }
    });
    socket.on('disconnect', function () {
      if (state.loggedIn && chatobj()) chatobj().chatloginResponse(0);
      state.loggedIn = false;
    });
    socket.on('chat', function (m) {
      if (m.kind === 'pic') addItem(false, 'pic', state.displayImage ? m.url : '', null);
      else addItem(false, 'text', m.username + ': ' + m.text, null);
      unread();
    });
    socket.on('notice', function (m) {
      addItem(false, 'notice', m.text, null);
      if (chatobj()) chatobj().onReciveNotice(m.text);
      unread();
    });
    socket.on('unspeakList', function (text) { if (members()) members().onUnspeakList(text); });
    socket.on('unspeakResult', function (m) { if (members()) members().onUnspeakResult(m.targetid, m.unspeak, m.result); });
    socket.on('unspeakNotify', function (m) { if (members()) members().onUnspeakNotify(m.targetid, m.unspeak); });
    socket.on('selfUnspeak', function (m) {
      state.mutedSelf = m.unspeak === 'enable';
      if (members()) members().onSelfUnspeakNotify(m.unspeak);
    });
  }

  function send(event, data, done) {
    if (!state.socket || !state.loggedIn) {
      addItem(true, 'hint', 'not connected', null);
      if (done) done(false);
      return;
    }
    state.socket.emit(event, data, function (ack) {
      var ok = ack && Number(ack.code) === 0;
      if (!ok) addItem(true, 'hint', event + ' refused: ' + (ack && ack.message), null);
      if (done) done(ok);
    });
  }

  w.ENTRY = {
    configInfoObj: '',
    setConfigInfo: function (text) {
      record('ENTRY.setConfigInfo', arguments);
      try { state.config = JSON.parse(text); } catch (e) { state.config = null; }
    },
    enterRoom: function (text) {
      record('ENTRY.enterRoom', arguments);
      try { state.room = JSON.parse(text); } catch (e) { state.room = null; }
      if (chatobj()) chatobj().onStartConnect();
      connect();
    },
    leaveRoom: function () {
      record('ENTRY.leaveRoom', arguments);
      state.loggedIn = false;
      if (state.socket) {
        state.socket.off();
        state.socket.close();
        state.socket = null;
      }
    },
    recordLogToFile: function (level, msg) {
      if (chatobj()) chatobj().onRecordJsLog(level, msg);
    },
  };
  w.w = w;

  w.CHAT = {
    username: '',
    avatar: '',
    sendChatMsg: function (text) {
      record('CHAT.sendChatMsg', arguments);
      addItem(true, 'text', text, null);
      send('chat', { kind: 'text', text: text });
    },
    sendNoticeMsg: function (text) {
      record('CHAT.sendNoticeMsg', arguments);
      send('notice', { text: text }, function (ok) { if (chatobj()) chatobj().onPublishNoticeResult(text, ok ? 'true' : 'false'); });
    },
    unspeakOperate: function (target, op) {
      record('CHAT.unspeakOperate', arguments);
      if (state.socket && state.loggedIn) state.socket.emit('unspeak', { targetid: target, unspeak: op });
    },
    displayCannotSend: function () { record('CHAT.displayCannotSend', arguments); addItem(true, 'hint', 'cannot send', null); },
    sendChatView: function (visible, number) {
      record('CHAT.sendChatView', arguments);
      state.visible = String(visible) === '1';
    },
    displayClassOperateFromClient: function (type, time) {
      record('CHAT.displayClassOperateFromClient', arguments);
      addItem(false, 'hint', 'class ' + type, null);
    },
    sendGiveMicBroadcast: function (name, on) { record('CHAT.sendGiveMicBroadcast', arguments); },
    sendpicstart: function (file, width, height, preview) {
      record('CHAT.sendpicstart', [file, width, height, preview ? preview.length : 0]);
      state.pictures[file] = addItem(true, 'pic', preview ? 'data:image/jpeg;base64,' + preview : '', 'pic_' + file);
    },
    updateuploadprocess: function (file, percent) { record('CHAT.updateuploadprocess', arguments); },
    sendpicfinished: function (file, url, width, height) {
      record('CHAT.sendpicfinished', arguments);
      var item = state.pictures[file] || addItem(true, 'pic', '', 'pic_' + file);
      if (!url) {
        item.className += ' failed';
        return;
      }
      item.firstChild.src = url;
      send('chat', { kind: 'pic', url: url, filename: file, width: width, height: height });
    },
    isDisplayImage: function (flag) { record('CHAT.isDisplayImage', arguments); state.displayImage = String(flag) === '1'; },
  };

  w.CHATDIS = {
    initDisplay: function () { record('CHATDIS.initDisplay', arguments); },
    disClassStatusHint: function (kind, time) { record('CHATDIS.disClassStatusHint', arguments); },
    addSendMsgDisplayItemWhenSend: function (text) {
      record('CHATDIS.addSendMsgDisplayItemWhenSend', arguments);
      addItem(true, 'text', text, null);
    },
  };

  // What a user does on the page: a failed picture sent again, a picture opened, put on the whiteboard.
  w.PAGE = {
    resend: function (file, width, height) { chatobj().onReSendPic(file, width, height); },
    open: function (url, file, width, height) { chatobj().onDoubleClickPic(url, file, width, height); },
    toWhiteboard: function (url) { chatobj().slot_insertImageToWhiteBoard(url); },
    texts: function () {
      var out = [];
      var items = list().children;
      for (var i = 0; i < items.length; i++) out.push(items[i].className + '|' + (items[i].textContent || (items[i].firstChild && items[i].firstChild.src) || ''));
      return out.join('\n');
    },
  };
})(window);
