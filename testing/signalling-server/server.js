'use strict';
// Classroom signalling test peer: a socket.io 4 server of the namespace "/control" with the
// login, room, stream, cache, history and member events of the classroom signalling service,
// and a control endpoint (plain HTTP, JSON) through which tests inject faults, push server
// events and read what the clients sent.
//
//   node server.js [--host 127.0.0.1] [--port 0] [--control-port 0] [--cert F --key F]
//                  [--ping-interval MS] [--ping-timeout MS] [--quiet]
//
// Once both servers listen, one line goes to standard output:
//   {"port":P,"control":C,"tls":false}
// Control: POST / with {"action": ...}; GET /state. Actions:
//   reset                               faults cleared, recorded events dropped
//   refuseAuth {value}                  "authenticate" answered with "unauthenticated"
//   withhold {event, count}             the next count acks of the event are not sent (-1: all)
//   ackError {event, code, count, process, reply}  acks answered with the code; process: handle the
//                                       event all the same ("cache_message" still replays);
//                                       reply: the ack's argument as it stands instead (null: none)
//   delay {event, ms, count}            the next count acks of the event are sent ms late
//   duplicate {count}                   the next count "stream" deliveries go out twice
//   streamAsObject {value}              "stream" data sent as an object instead of JSON text
//   drop {userid?}                      the sockets (of the user) cut without a close frame
//   disconnect {userid?}                the "/control" namespace closed by the server
//   mute {userid?}                      the server stops pinging those connections
//   closeAt {userid, after, count, how} the user's transport closed once, at the count-th "stream"
//                                       from now on: after "sent" (received from the user, once
//                                       acknowledged and relayed), "relayed" (live to the user) or
//                                       "replayed" (a cache replay to the user); how "close" (a
//                                       close frame, the default) or "cut" (no close frame).
//                                       Several may wait at once; reset drops them
//   restart {downMs}                    every connection cut and new ones refused for downMs,
//                                       answered when it is over; state is kept
//   push {event, room?, userid?, data?} a server event; without "data" it carries no argument;
//                                       {"$binary": base64} inside data becomes binary
//   history {room, list}                the room's history list
//   raw {userid?, packet}               the text written as it stands as one engine.io message
//                                       (a socket.io packet the server's encoder never makes)
//   checkLogins {url}                   "authenticate" checked at url (GET ?uid=&token=, answered
//                                       200 {"data":{"rooms":{room: role}}} or refused), as a real
//                                       service checks its logins; "award_new" then taken only
//                                       from the teacher or an assistant of the room's class.
//                                       Without it any login counts and "award_new" is taken
//                                       from a member who joined as teacher or assistant.
//   chatRefuseLogin {value}             "/chat" logins answered with code 401
//   chatToken {value}                   the token a "/chat" login must carry (empty: any non-empty)
//   chatFailMute {count}                the next count mute operations fail (result 0; -1: all)
//   chatDrop {userid?}                  the "/chat" sockets (of the user) cut without a close frame
//
// The namespace "/chat" (same port) carries the class chat: "login" {token, userid, username,
// role, avatar} and "join" {room} (acknowledged with {code}); "chat" {kind: "text"|"pic", text,
// url, filename, width, height} relayed to the room as "chat" under the sender the server knows;
// "notice" {text} and "unspeak" {targetid, unspeak: "enable"|"disable"} taken from the teacher or
// an assistant only: the mute result ("unspeakResult") goes to the sender, the notice
// ("unspeakNotify") to the others, "selfUnspeak" to each affected student; "unspeakList" (the
// room's mute list as JSON text, "0" for the whole class) is sent at every join. The "members"
// reply of "/control" also carries "onlinestudents", "data" (member JSON texts of the students)
// and that "unspeakList", with "to" = "from" plus the members returned.
const http = require('http');
const https = require('https');
const fs = require('fs');
const { Server } = require('socket.io');

function parseArgs(argv) {
  const opts = { host: '127.0.0.1', port: 0, controlPort: 0, pingInterval: 25000, pingTimeout: 20000, quiet: false };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const next = () => {
      if (i + 1 >= argv.length) throw new Error(`missing value after ${a}`);
      return argv[++i];
    };
    if (a === '--host') opts.host = next();
    else if (a === '--port') opts.port = Number(next());
    else if (a === '--control-port') opts.controlPort = Number(next());
    else if (a === '--cert') opts.cert = next();
    else if (a === '--key') opts.key = next();
    else if (a === '--ping-interval') opts.pingInterval = Number(next());
    else if (a === '--ping-timeout') opts.pingTimeout = Number(next());
    else if (a === '--quiet') opts.quiet = true;
    else throw new Error(`unknown argument ${a}`);
  }
  return opts;
}

let opts;
try {
  opts = parseArgs(process.argv.slice(2));
} catch (e) {
  process.stderr.write(`signalling-server: ${e.message}\n`);
  process.exit(2);
}

const MAX_LOG = 200000;
const rooms = new Map(); // room id -> { members: Map userid -> member, log: [], history: [] }
let events = [];
let faults = freshFaults();
// Where logins are checked (checkLogins); empty: any login counts.
let loginCheckUrl = '';

function freshFaults() {
  return {
    refuseAuth: false, withhold: {}, ackError: {}, delay: {}, duplicate: 0, streamAsObject: false,
    chatRefuseLogin: false, chatToken: '', chatFailMute: 0, closeAt: [],
  };
}

function room(id) {
  let r = rooms.get(id);
  if (!r) {
    r = { members: new Map(), log: [], logged: new Set(), history: [] };
    rooms.set(id, r);
  }
  return r;
}

function onlineCount(r) {
  return r.members.size;
}

function now() {
  return Date.now();
}

// A fault of a counted kind applies once per call while its count lasts; -1 lasts until reset.
function takeCounted(table, event) {
  const f = table[event];
  if (!f) return null;
  const count = typeof f === 'number' ? f : f.count;
  if (count === 0) return null;
  if (count > 0) {
    if (typeof f === 'number') table[event] = f - 1;
    else f.count = count - 1;
  }
  return f;
}

// Answers an ack as an ackError fault says: its reply as it stands, else an error code.
function ackFault(ack, error) {
  if (!error.hasReply) ack({ code: error.code === undefined ? 1 : error.code, message: 'fault' });
  else if (error.reply === null) ack();
  else ack(error.reply);
}

// Answers an acknowledged event unless a fault withholds the ack or turns it into an error.
// Returns whether the event is to be handled.
function answer(event, ack, payload) {
  const error = takeCounted(faults.ackError, event);
  if (error) {
    if (typeof ack === 'function') ackFault(ack, error);
    return Boolean(error.process);
  }
  if (takeCounted(faults.withhold, event)) return true;
  if (typeof ack === 'function') ack(typeof payload === 'function' ? payload() : payload);
  return true;
}

function withBinary(value) {
  if (Array.isArray(value)) return value.map(withBinary);
  if (value && typeof value === 'object') {
    if (typeof value.$binary === 'string' && Object.keys(value).length === 1) return Buffer.from(value.$binary, 'base64');
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = withBinary(v);
    return out;
  }
  return value;
}

function textOf(value) {
  return typeof value === 'string' ? value : '';
}

function memberPush(m, r) {
  return {
    role: m.role,
    unixtime: String(now()),
    userid: m.userid,
    username: m.username,
    onlinecounts: onlineCount(r),
  };
}

function record(socket, event, data) {
  if (opts.quiet) return;
  events.push({ event, nsp: socket.nsp.name, userid: socket.data.userid || '', room: socket.data.room || '', data });
}

const control = new Map(); // socket id -> socket of "/control"

function socketsOf(userid) {
  return [...control.values()].filter((s) => !userid || s.data.userid === userid);
}

function leaveRoom(socket, pushEvent) {
  const id = socket.data.room;
  if (!id || !socket.data.joined) return;
  socket.data.joined = false;
  socket.leave(id);
  const r = room(id);
  const m = r.members.get(socket.data.userid);
  if (!m) return;
  m.sockets.delete(socket.id);
  if (m.sockets.size > 0) return;
  r.members.delete(socket.data.userid);
  io.of('/control').to(id).emit(pushEvent, memberPush(m, r));
}

// The data of a "stream" delivery and how often it goes out.
function streamData(entry, cache) {
  const body = Object.assign({}, entry.recv, { cache });
  const data = faults.streamAsObject ? body : JSON.stringify(body);
  const times = !cache && takeCounted(faults, 'duplicate') ? 2 : 1;
  return { data, times };
}

function closeTransport(s, how) {
  const ws = s.conn && s.conn.transport && s.conn.transport.socket;
  if (how === 'cut' && ws && typeof ws.terminate === 'function') ws.terminate();
  else s.conn.close();
}

// Counts one "stream" of the kind for the socket's user; a scheduled close that comes due fires.
function countForClose(s, kind) {
  const due = [];
  faults.closeAt = faults.closeAt.filter((c) => {
    if (c.after !== kind || (c.userid && c.userid !== s.data.userid)) return true;
    if (++c.seen < c.count) return true;
    due.push(c);
    return false;
  });
  for (const c of due) closeTransport(s, c.how);
}

function emitStream(s, data, kind) {
  s.emit('stream', data);
  countForClose(s, kind);
}

function onControlConnection(socket) {
  control.set(socket.id, socket);
  // A delayed acknowledgement: the ack function of the packet is replaced by a late one.
  socket.use((packet, next) => {
    const d = takeCounted(faults.delay, packet[0]);
    const last = packet.length - 1;
    if (d && last > 0 && typeof packet[last] === 'function') {
      const ack = packet[last];
      packet[last] = (...a) => setTimeout(() => ack(...a), Number(d.ms) || 0);
    }
    next();
  });
  socket.onAny((event, ...args) => {
    record(socket, event, args[0] === undefined ? null : args[0]);
    // socket.io hands events to their handlers on the next tick and drops them when the
    // namespace closed meanwhile; a leave is followed by the close at once, so it is handled here.
    // The library says "leave_oom", the control page "leave_room".
    if (event === 'leave_oom' || event === 'leave_room') leaveRoom(socket, 'leave_oom');
  });

  socket.on('authenticate', (data) => {
    const d = data && typeof data === 'object' ? data : {};
    if (faults.refuseAuth) {
      socket.emit('unauthenticated', { message: 'authentication refused' });
      return;
    }
    const accept = (rooms) => {
      socket.data.userid = textOf(d.userid);
      socket.data.room = textOf(d.room);
      socket.data.rooms = rooms;
      socket.data.authenticated = true;
      socket.emit('authenticated', { userid: socket.data.userid });
    };
    if (!loginCheckUrl) {
      accept(null);
      return;
    }
    checkLogin(textOf(d.userid), textOf(d.token).replace(/^Bearer /, ''), (why, rooms) => {
      if (why) {
        process.stderr.write(`signalling-server: authenticate of "${textOf(d.userid)}" refused: ${why}\n`);
        socket.emit('unauthenticated', { message: 'authentication refused' });
        return;
      }
      accept(rooms);
    });
  });

  socket.on('join_room', (data, ack) => {
    const d = data && typeof data === 'object' ? data : {};
    if (!socket.data.authenticated) {
      if (typeof ack === 'function') ack({ code: 401, message: 'not authenticated' });
      return;
    }
    const id = textOf(d.room) || socket.data.room;
    const r = room(id);
    const doJoin = () => {
      socket.data.room = id;
      socket.data.joined = true;
      socket.join(id);
      let m = r.members.get(socket.data.userid);
      const fresh = !m;
      if (!m) {
        m = { sockets: new Set(), joinedAt: now() };
        r.members.set(socket.data.userid, m);
      }
      Object.assign(m, {
        userid: socket.data.userid,
        username: textOf(d.username),
        role: textOf(d.role),
        avatar: textOf(d.avatar),
        device: Number(d.device) || 0,
      });
      m.sockets.add(socket.id);
      if (fresh) {
        socket.to(id).emit('join_room', {
          avatar: m.avatar,
          device: m.device,
          onlinecounts: onlineCount(r),
          role: m.role,
          unixtime: String(now()),
          userid: m.userid,
          username: m.username,
        });
      }
    };
    const error = takeCounted(faults.ackError, 'join_room');
    if (error) {
      if (error.process) doJoin();
      if (typeof ack === 'function') ackFault(ack, error);
      return;
    }
    doJoin();
    if (takeCounted(faults.withhold, 'join_room')) return;
    if (typeof ack === 'function') {
      ack({ code: 0, message: 'success', data: { unixtime: String(now()), onlinecounts: onlineCount(r) } });
    }
  });

  socket.on('history_message', (data, ack) => {
    const r = room(socket.data.room || '');
    answer('history_message', ack, () => ({ code: 0, message: 'success', data: { history_list: r.history } }));
  });

  socket.on('stream', (data, ack) => {
    const d = data && typeof data === 'object' ? data : {};
    if (!socket.data.joined) {
      if (typeof ack === 'function') ack({ code: 403, message: 'not joined' });
      return;
    }
    if (!answer('stream', ack, { code: 0, message: 'success' })) return;
    const r = room(socket.data.room);
    const m = r.members.get(socket.data.userid) || {};
    const entry = {
      from: socket.data.userid,
      fromSocket: socket.id,
      targetid: textOf(d.targetid),
      recv: {
        message: textOf(d.message),
        mtype: textOf(d.mtype),
        role: m.role || '',
        unixtime: String(now()),
        userid: socket.data.userid,
        uuid: textOf(d.uuid),
        index: Number(d.index) || 0,
      },
    };
    if (!d.nosevercache && !r.logged.has(entry.recv.uuid)) {
      r.logged.add(entry.recv.uuid);
      r.log.push(entry);
      if (r.log.length > MAX_LOG) r.logged.delete(r.log.shift().recv.uuid);
    }
    if (d.save) {
      r.history.push({
        message: entry.recv.message,
        mtype: entry.recv.mtype,
        role: Number(m.role) || 0,
        userid: entry.from,
        uuid: entry.recv.uuid,
        unixtime: now(),
      });
    }
    const { data: out, times } = streamData(entry, 0);
    const peers = socketsOf(entry.targetid)
      .filter((s) => s.id !== socket.id && s.data.joined && s.data.room === socket.data.room);
    for (let i = 0; i < times; i++) {
      for (const s of peers) emitStream(s, out, 'relayed');
    }
    countForClose(socket, 'sent');
  });

  socket.on('cache_message', (data, ack) => {
    const d = data && typeof data === 'object' ? data : {};
    const error = takeCounted(faults.ackError, 'cache_message');
    const replay = !error || error.process;
    if (replay && socket.data.joined) {
      const r = room(socket.data.room);
      const uuid = textOf(d.uuid);
      let start = 0;
      if (uuid) {
        for (let i = r.log.length - 1; i >= 0; i--) {
          if (r.log[i].recv.uuid === uuid) {
            start = i + 1;
            break;
          }
        }
      }
      for (let i = start; i < r.log.length; i++) {
        const e = r.log[i];
        if (e.from === socket.data.userid) continue;
        if (e.targetid && e.targetid !== socket.data.userid) continue;
        emitStream(socket, streamData(e, 1).data, 'replayed');
      }
    }
    if (error) {
      if (typeof ack === 'function') ackFault(ack, error);
      return;
    }
    if (takeCounted(faults.withhold, 'cache_message')) return;
    if (typeof ack === 'function') ack({ code: 0, message: 'success' });
  });

  socket.on('members', (data, ack) => {
    const d = data && typeof data === 'object' ? data : {};
    const r = room(socket.data.room || '');
    const all = [...r.members.values()].sort((a, b) => a.joinedAt - b.joinedAt);
    const from = Math.max(0, Number(d.from) || 0);
    const to = Math.max(from, Number(d.to) || 0);
    if (!answer('members', ack, { code: 0, message: 'success' })) return;
    const students = all.filter((m) => isStudentRole(m.role));
    const page = students.slice(from, to);
    socket.emit('members', {
      from,
      to: from + page.length,
      total: all.length,
      list: all.slice(from, to).map((m) => ({ userid: m.userid, username: m.username, role: m.role, avatar: m.avatar, device: m.device })),
      onlinestudents: students.length,
      data: page.map((m) => JSON.stringify({
        uid: m.userid, username: m.username, avatar: m.avatar, device: m.device, talkNum: 0, canTalk: 0, handup: 0,
      })),
      unspeakList: JSON.stringify([...chatRoom(socket.data.room || '').muted]),
    });
  });

  socket.on('search_list', (data, ack) => {
    const d = data && typeof data === 'object' ? data : {};
    const field = textOf(d.searchField);
    const r = room(socket.data.room || '');
    if (!answer('search_list', ack, { code: 0, message: 'success' })) return;
    const list = [...r.members.values()]
      .filter((m) => m.username.includes(field) || m.userid.includes(field))
      .map((m) => ({ userid: m.userid, username: m.username, role: m.role }));
    socket.emit('search_list', { searchField: field, list });
  });

  socket.on('netstate', (data) => {
    const d = data && typeof data === 'object' ? data : {};
    if (!socket.data.joined) return;
    const m = room(socket.data.room).members.get(socket.data.userid) || {};
    const out = JSON.stringify({
      message: textOf(d.message),
      mtype: textOf(d.mtype),
      role: m.role || '',
      unixtime: String(now()),
      userid: socket.data.userid,
      uuid: textOf(d.uuid),
      index: Number(d.index) || 0,
    });
    const target = textOf(d.targetid);
    if (target) {
      for (const s of socketsOf(target)) if (s.data.joined && s.data.room === socket.data.room) s.emit('netstate', out);
    } else {
      socket.to(socket.data.room).emit('netstate', out);
    }
  });

  socket.on('award_new', (data) => {
    const d = data && typeof data === 'object' ? data : {};
    if (!socket.data.joined) return;
    // Rewards reach the room only from the class's teacher or an assistant, as the service knows
    // them: the room's class role from the login check, else the role the member joined with.
    const r = room(socket.data.room);
    const role = socket.data.rooms ? socket.data.rooms[socket.data.room] : (r.members.get(socket.data.userid) || {}).role;
    if (isStudentRole(role)) {
      process.stderr.write(`signalling-server: award_new from "${socket.data.userid}" in room "${socket.data.room}" refused: not the teacher or an assistant of the class\n`);
      return;
    }
    let message;
    try {
      message = JSON.parse(textOf(d.message));
    } catch (e) {
      message = undefined;
    }
    if (!message || typeof message !== 'object' || Array.isArray(message)) message = { text: textOf(d.message) };
    const out = { unixtime: String(now()), message };
    const target = textOf(d.targetid);
    if (target) {
      for (const s of socketsOf(target)) if (s.data.joined && s.data.room === socket.data.room) s.emit('award', out);
    } else {
      io.of('/control').to(socket.data.room).emit('award', out);
    }
  });


  socket.on('disconnect', () => {
    control.delete(socket.id);
    leaveRoom(socket, 'offline');
  });
}


// Asks the login check whether the token is the user's; done(why, rooms) with why empty and the
// user's class roles by room when it is.
function checkLogin(userid, token, done) {
  if (!userid || !token) {
    done('no user id or token');
    return;
  }
  const url = `${loginCheckUrl}?uid=${encodeURIComponent(userid)}&token=${encodeURIComponent(token)}`;
  const request = http.get(url, (res) => {
    let body = '';
    res.setEncoding('utf8');
    res.on('data', (chunk) => (body += chunk));
    res.on('end', () => {
      if (res.statusCode !== 200) {
        done(`the business server answered ${res.statusCode}`);
        return;
      }
      let rooms;
      try {
        rooms = (JSON.parse(body).data || {}).rooms;
      } catch (e) {
        rooms = undefined;
      }
      if (!rooms || typeof rooms !== 'object') done('the business server gave no rooms');
      else done('', rooms);
    });
  });
  request.on('error', (e) => done(`the business server cannot be asked: ${e.message}`));
  request.setTimeout(10000, () => request.destroy(new Error('no answer')));
}

// The class chat namespace "/chat".
const chatRooms = new Map(); // room id -> { muted: Set of user ids ("0": the whole class) }
const chatSockets = new Map(); // socket id -> socket of "/chat"

function chatRoom(id) {
  let r = chatRooms.get(id);
  if (!r) {
    r = { muted: new Set() };
    chatRooms.set(id, r);
  }
  return r;
}

function isStudentRole(role) {
  const r = String(role || '');
  return r !== 'teacher' && r !== 'assistant' && r !== '1' && r !== '3';
}

function isMutedIn(r, socket) {
  return r.muted.has(socket.data.userid) || (r.muted.has('0') && isStudentRole(socket.data.role));
}

function chatPeers(socket) {
  return [...chatSockets.values()].filter((s) => s.id !== socket.id && s.data.joined && s.data.room === socket.data.room);
}

function onChatConnection(socket) {
  chatSockets.set(socket.id, socket);
  const reply = (ack, value) => {
    if (typeof ack === 'function') ack(value);
  };
  socket.onAny((event, ...args) => record(socket, event, args[0] === undefined ? null : args[0]));

  socket.on('login', (data, ack) => {
    const d = data && typeof data === 'object' ? data : {};
    const token = textOf(d.token);
    if (faults.chatRefuseLogin || !token || (faults.chatToken && token !== faults.chatToken) || !textOf(d.userid)) {
      reply(ack, { code: 401, message: 'login refused' });
      return;
    }
    Object.assign(socket.data, {
      userid: textOf(d.userid), username: textOf(d.username), role: textOf(d.role), avatar: textOf(d.avatar),
      authenticated: true,
    });
    reply(ack, { code: 0, message: 'success' });
  });

  socket.on('join', (data, ack) => {
    const d = data && typeof data === 'object' ? data : {};
    if (!socket.data.authenticated) {
      reply(ack, { code: 401, message: 'not logged in' });
      return;
    }
    socket.data.room = textOf(d.room);
    socket.data.joined = true;
    socket.join(socket.data.room);
    const r = chatRoom(socket.data.room);
    reply(ack, { code: 0, message: 'success' });
    socket.emit('unspeakList', JSON.stringify([...r.muted]));
    if (isStudentRole(socket.data.role)) socket.emit('selfUnspeak', { unspeak: isMutedIn(r, socket) ? 'enable' : 'disable' });
  });

  socket.on('chat', (data, ack) => {
    const d = data && typeof data === 'object' ? data : {};
    if (!socket.data.joined) {
      reply(ack, { code: 403, message: 'not joined' });
      return;
    }
    if (isMutedIn(chatRoom(socket.data.room), socket)) {
      reply(ack, { code: 403, message: 'muted' });
      return;
    }
    const kind = textOf(d.kind) === 'pic' ? 'pic' : 'text';
    const out = {
      from: socket.data.userid, username: socket.data.username, role: socket.data.role, avatar: socket.data.avatar,
      kind, time: now(),
    };
    if (kind === 'pic') Object.assign(out, { url: textOf(d.url), filename: textOf(d.filename), width: Number(d.width) || 0, height: Number(d.height) || 0 });
    else out.text = textOf(d.text);
    for (const s of chatPeers(socket)) s.emit('chat', out);
    reply(ack, { code: 0, message: 'success' });
  });

  const mayCommand = () => socket.data.joined && !isStudentRole(socket.data.role);

  socket.on('notice', (data, ack) => {
    const d = data && typeof data === 'object' ? data : {};
    if (!mayCommand()) {
      reply(ack, { code: 403, message: 'not allowed' });
      return;
    }
    const out = { from: socket.data.userid, username: socket.data.username, text: textOf(d.text), time: now() };
    for (const s of chatPeers(socket)) s.emit('notice', out);
    reply(ack, { code: 0, message: 'success' });
  });

  socket.on('unspeak', (data) => {
    const d = data && typeof data === 'object' ? data : {};
    const target = textOf(d.targetid);
    const unspeak = textOf(d.unspeak) === 'enable' ? 'enable' : 'disable';
    const fail = !mayCommand() || !target || takeCounted(faults, 'chatFailMute');
    socket.emit('unspeakResult', { targetid: target, unspeak, result: fail ? 0 : 1 });
    if (fail) return;
    const r = chatRoom(socket.data.room);
    if (target === '0' && unspeak === 'disable') r.muted.clear();
    else if (unspeak === 'enable') r.muted.add(target);
    else r.muted.delete(target);
    for (const s of chatPeers(socket)) {
      s.emit('unspeakNotify', { targetid: target, unspeak });
      if ((target === '0' || target === s.data.userid) && isStudentRole(s.data.role)) {
        s.emit('selfUnspeak', { unspeak: isMutedIn(r, s) ? 'enable' : 'disable' });
      }
    }
  });

  socket.on('disconnect', () => chatSockets.delete(socket.id));
}

function chatCut(userid) {
  const targets = [...chatSockets.values()].filter((s) => !userid || s.data.userid === userid);
  for (const s of targets) {
    const ws = s.conn && s.conn.transport && s.conn.transport.socket;
    if (ws && typeof ws.terminate === 'function') ws.terminate();
    else s.conn.close();
  }
  return targets.length;
}

// Control actions.
function push(body) {
  const args = Object.prototype.hasOwnProperty.call(body, 'data') ? [withBinary(body.data)] : [];
  const event = textOf(body.event);
  if (!event) return { ok: false, error: 'no event' };
  let targets;
  if (body.userid) targets = socketsOf(body.userid);
  else if (body.room) targets = socketsOf('').filter((s) => s.data.room === body.room && s.data.joined);
  else targets = socketsOf('');
  for (const s of targets) s.emit(event, ...args);
  return { ok: true, sent: targets.length };
}

function cut(userid) {
  const targets = socketsOf(userid);
  for (const s of targets) {
    const ws = s.conn && s.conn.transport && s.conn.transport.socket;
    if (ws && typeof ws.terminate === 'function') ws.terminate();
    else s.conn.close();
  }
  return targets.length;
}

function mute(userid) {
  const targets = socketsOf(userid);
  for (const s of targets) {
    const conn = s.conn;
    clearTimeout(conn.pingIntervalTimer);
    clearTimeout(conn.pingTimeoutTimer);
    conn.pingIntervalTimer = null;
    conn.pingTimeoutTimer = null;
    conn.schedulePing = () => {};
    conn.resetPingTimeout = () => {};
  }
  return targets.length;
}

const tcpConnections = new Set();
let mainServer;
let io;
let port;
// While a restart is down, connections are closed as they arrive. The port stays bound: given
// up, another program's listen on port 0 could take it before the server is back.
let downUntil = 0;

function restart(downMs, done) {
  const down = Math.max(0, Number(downMs) || 0);
  downUntil = Date.now() + down;
  for (const s of socketsOf('')) {
    const ws = s.conn && s.conn.transport && s.conn.transport.socket;
    if (ws && typeof ws.terminate === 'function') ws.terminate();
  }
  for (const c of tcpConnections) c.destroy();
  setTimeout(() => {
    downUntil = 0;
    done();
  }, down);
}

function handleControl(body, reply) {
  switch (body.action) {
    case 'reset':
      faults = freshFaults();
      events = [];
      return reply({ ok: true });
    case 'refuseAuth':
      faults.refuseAuth = body.value !== false;
      return reply({ ok: true });
    case 'withhold':
      faults.withhold[textOf(body.event) || 'stream'] = body.count === undefined ? -1 : Number(body.count);
      return reply({ ok: true });
    case 'ackError':
      faults.ackError[textOf(body.event) || 'stream'] = {
        code: body.code === undefined ? 1 : Number(body.code),
        count: body.count === undefined ? -1 : Number(body.count),
        process: Boolean(body.process),
        hasReply: 'reply' in body,
        reply: body.reply,
      };
      return reply({ ok: true });
    case 'delay':
      faults.delay[textOf(body.event) || 'stream'] = {
        ms: Number(body.ms) || 0,
        count: body.count === undefined ? -1 : Number(body.count),
      };
      return reply({ ok: true });
    case 'duplicate':
      faults.duplicate = body.count === undefined ? 1 : Number(body.count);
      return reply({ ok: true });
    case 'streamAsObject':
      faults.streamAsObject = body.value !== false;
      return reply({ ok: true });
    case 'drop':
      return reply({ ok: true, dropped: cut(body.userid) });
    case 'disconnect': {
      const targets = socketsOf(body.userid);
      for (const s of targets) s.disconnect();
      return reply({ ok: true, closed: targets.length });
    }
    case 'mute':
      return reply({ ok: true, muted: mute(body.userid) });
    case 'closeAt':
      faults.closeAt.push({
        userid: textOf(body.userid), after: textOf(body.after) || 'sent', count: Math.max(1, Number(body.count) || 1),
        how: textOf(body.how) || 'close', seen: 0,
      });
      return reply({ ok: true });
    case 'restart':
      return restart(body.downMs, () => reply({ ok: true }));
    case 'push':
      return reply(push(body));
    case 'raw': {
      const targets = socketsOf(body.userid);
      for (const s of targets) s.conn.write(textOf(body.packet));
      return reply({ ok: true, sent: targets.length });
    }
    case 'chatRefuseLogin':
      faults.chatRefuseLogin = body.value !== false;
      return reply({ ok: true });
    case 'chatToken':
      faults.chatToken = textOf(body.value);
      return reply({ ok: true });
    case 'chatFailMute':
      faults.chatFailMute = body.count === undefined ? 1 : Number(body.count);
      return reply({ ok: true });
    case 'chatDrop':
      return reply({ ok: true, dropped: chatCut(body.userid) });
    case 'checkLogins':
      loginCheckUrl = textOf(body.url);
      return reply({ ok: true });
    case 'history':
      room(textOf(body.room)).history = Array.isArray(body.list) ? body.list : [];
      return reply({ ok: true });
    default:
      return reply({ ok: false, error: `unknown action ${body.action}` });
  }
}

function state() {
  const out = { events, rooms: {}, connections: control.size };
  for (const [id, r] of rooms) {
    out.rooms[id] = {
      online: onlineCount(r),
      members: [...r.members.values()].map((m) => ({ userid: m.userid, username: m.username, role: m.role, sockets: m.sockets.size })),
      logged: r.log.length,
      history: r.history.length,
    };
  }
  out.chatRooms = {};
  for (const [id, r] of chatRooms) {
    out.chatRooms[id] = {
      muted: [...r.muted],
      members: [...chatSockets.values()].filter((s) => s.data.joined && s.data.room === id).map((s) => s.data.userid),
    };
  }
  return out;
}

const controlServer = http.createServer((req, res) => {
  const reply = (obj) => {
    const text = JSON.stringify(obj);
    res.writeHead(obj.ok === false ? 400 : 200, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text) });
    res.end(text);
  };
  if (req.method === 'GET' && req.url.startsWith('/state')) return reply(Object.assign({ ok: true }, state()));
  if (req.method !== 'POST') return reply({ ok: false, error: 'POST a JSON action' });
  let body = '';
  req.setEncoding('utf8');
  req.on('data', (chunk) => (body += chunk));
  req.on('end', () => {
    let parsed;
    try {
      parsed = JSON.parse(body);
    } catch (e) {
      return reply({ ok: false, error: 'body is not JSON' });
    }
    if (!parsed || typeof parsed !== 'object') return reply({ ok: false, error: 'body is not an object' });
    try {
      handleControl(parsed, reply);
    } catch (e) {
      reply({ ok: false, error: String(e && e.message) });
    }
  });
});

const tls = Boolean(opts.cert && opts.key);
mainServer = tls
  ? https.createServer({ cert: fs.readFileSync(opts.cert), key: fs.readFileSync(opts.key) })
  : http.createServer();
mainServer.on('connection', (c) => {
  if (Date.now() < downUntil) {
    c.destroy();
    return;
  }
  tcpConnections.add(c);
  c.on('close', () => tcpConnections.delete(c));
});
// A failed TLS handshake (the client refused our certificate) is the client's business.
mainServer.on('tlsClientError', () => {});

io = new Server(mainServer, {
  transports: ['websocket'],
  pingInterval: opts.pingInterval,
  pingTimeout: opts.pingTimeout,
  serveClient: false,
  // The control page's socket.io 2 client speaks engine.io 3.
  allowEIO3: true,
  // Large messages are carried (up to 32 MB), so that their receivers' handling is tested.
  maxHttpBufferSize: 32 * 1024 * 1024,
});
io.of('/control').on('connection', onControlConnection);
io.of('/chat').on('connection', onChatConnection);

mainServer.listen(opts.port, opts.host, () => {
  port = mainServer.address().port;
  controlServer.listen(opts.controlPort, opts.host, () => {
    process.stdout.write(`${JSON.stringify({ port, control: controlServer.address().port, tls })}\n`);
  });
});

// The peer ends with its parent: standard input closing is the signal.
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
process.on('SIGTERM', () => process.exit(0));
