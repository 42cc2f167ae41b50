// The entry of the control page: the host's login configuration and room information, the
// identifiers of outgoing messages, host calls and logging.
var ENTRY = (function () {
  'use strict';
  var roleCodes = { teacher: '1', student: '2', assistant: '3', parent: '4' };
  var entry = {
    config: null,
    room: null,
    reEnterCount: 1,
    rewardCounter: 0,
    userId: '',
    role: '',
    logmode: 0,
    channeltype: 1,
    clientType: '',
    clientVersion: ''
  };

  entry.roleCode = function (role) {
    return Object.prototype.hasOwnProperty.call(roleCodes, role) ? roleCodes[role] : role;
  };

  // Calls a host function when the host object and the function exist.
  entry.callHost = function (objectName, fn, args) {
    var host = window[objectName];
    if (host && typeof host[fn] === 'function') {
      host[fn].apply(host, args || []);
    }
  };

  entry.recordLogToFile = function (level, text) {
    var line = String(text);
    if (level === 'f' && !entry.logmode) return;
    if (line.indexOf('requestStreamGeometry') >= 0) return;
    entry.callHost('controlObj', 'onRecordJsLog', [level, line]);
  };

  entry.logException = function (e) {
    entry.recordLogToFile('e', (e && e.stack ? e.stack : '') + '_' + (e && e.message ? e.message : String(e)));
  };

  entry.setConfigInfo = function (text) {
    var config;
    try {
      config = JSON.parse(text);
    } catch (e) {
      entry.logException(e);
      return;
    }
    if (!config || typeof config !== 'object') return;
    var user = config.user || {};
    user.role = entry.roleCode(user.role);
    config.user = user;
    entry.userId = user.userid || '';
    entry.role = user.role;
    entry.logmode = Number(config.logmode) || 0;
    if (config.clientType) entry.clientType = config.clientType;
    if (config.clientVersion) entry.clientVersion = config.clientVersion;
    if (config.channeltype !== undefined) entry.channeltype = Number(config.channeltype);
    var address = config.address || '';
    if (!address) entry.recordLogToFile('e', 'config address is empty');
    else if (address.charAt(address.length - 1) !== '/' && address.charAt(address.length - 1) !== '\\') address += '/';
    config.address = address;
    entry.config = config;
  };

  entry.enterRoom = function (text) {
    try {
      entry.rewardCounter = 0;
      entry.room = JSON.parse(text);
      if (entry.channeltype === 2) {
        if (window.CHAT) window.CHAT.enterRoom();
      } else {
        CONTROL.enterRoom();
      }
    } catch (e) {
      entry.logException(e);
    }
  };

  entry.leaveRoom = function () {
    try {
      if (entry.channeltype === 2) {
        if (window.CHAT) window.CHAT.leaveRoom();
      } else {
        CONTROL.leaveRoom();
      }
    } catch (e) {
      entry.logException(e);
    }
  };

  entry.getClassTypeInDb = function () {
    if (!entry.room) return 1;
    var mode = Number(entry.room.classmode);
    switch (mode) {
      case 1: return 0;
      case 2: return 3;
      case 3: return 1;
      case 4: return 7;
      case 5:
      case 6: return 5;
      default: return mode;
    }
  };

  entry.makeUuid = function (index) {
    return entry.userId + '_' + entry.role + '_' + index + '_' + Date.now();
  };

  entry.makeTraceId = function () {
    var digits = '';
    for (var i = 0; i < 16; i++) digits += Math.floor(Math.random() * 10);
    return entry.clientType + '_' + entry.clientVersion + '_' + digits;
  };

  return entry;
})();
