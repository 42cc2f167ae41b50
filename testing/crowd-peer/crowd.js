'use strict';
// The students of a large class in one process: each student is a member of the classroom
// signalling namespace "/control" of his own (login, room entry and the class's "join" to the
// teacher, as a student's client sends them), and some of them of the class chat "/chat" too.
//
//   node crowd.js URL ROOM TEACHER STUDENTS_FILE
//
// STUDENTS_FILE is a JSON array of {"id", "name", "token"}. Standard input takes one JSON command
// a line; each is answered with one JSON line {"cmd": ..., ...}, in the order they came. Times
// ("...Ns") are process.hrtime, CLOCK_MONOTONIC in nanoseconds, comparable with other programs'.
//   {"cmd":"join","from":A,"to":B,"seconds":S,"chat":C}
//       students A..B-1 enter, evenly over S seconds; those among the first C of the file also
//       enter the chat. Answered once each has the teacher's "joinAck" (or 60 s after the last
//       entry): {"joined","acked","failed","ms","lastAckMs","ackMs":{"p50","p99","max"},
//       "toServerAckMs","fromServerAckMs","loopMs"}, ackMs from a student's "join" message to the
//       teacher's "joinAck" to him, split at the server's taking of the "joinAck" (its "unixtime")
//       into the part before and after; loopMs this process's event-loop delay meanwhile
//   {"cmd":"count"}   what the teacher sent since the last count: {"messages"} distinct messages,
//       {"deliveries"} their copies to the students, {"apis":{API:messages}}
//   {"cmd":"chat","rate":R,"seconds":S}  R lines a second from the chat members in turn:
//       {"sent","acked","refused"}
//   {"cmd":"hands","count":N,"up":true|false,"gapMs":G}  the first N joined students raise (or
//       lower) their hands to the teacher, G ms apart: {"sentNs":{ID:ns}}
//   {"cmd":"mark"}    the award and mute arrivals counted from now: {"atNs"}
//   {"cmd":"waitAward","count":N,"timeoutMs":T}  until N students heard "award" since the mark:
//       {"got","firstNs","lastNs"}
//   {"cmd":"waitMute","count":N,"timeoutMs":T}   until N chat members heard themselves muted:
//       {"got","firstNs","lastNs"}
//   {"cmd":"relay","count":N}  the bare round trip a hand takes without the teacher's client:
//       one student's targeted "stream" to another, N times one after the other: {"ms":[...]}
//   {"cmd":"quit"}
const fs = require('fs');
const readline = require('readline');
const { monitorEventLoopDelay } = require('perf_hooks');
const { io } = require('socket.io-client');

const [url, room, teacher, studentsFile] = process.argv.slice(2);
if (!url || !room || !teacher || !studentsFile) {
  process.stderr.write('crowd: node crowd.js URL ROOM TEACHER STUDENTS_FILE\n');
  process.exit(2);
}
const students = JSON.parse(fs.readFileSync(studentsFile, 'utf8'));
const say = (object) => process.stdout.write(`${JSON.stringify(object)}\n`);
const nowNs = () => process.hrtime.bigint();
const ms = (ns) => Number(ns) / 1e6;

const members = new Map(); // id -> { control, chat, acked, index }
const order = []; // ids in the order they joined
let fromTeacher = { uuids: new Set(), deliveries: 0, apis: {} };
let awards = [];
let mutes = [];
let relayWaiter = null;
let uuidCounter = 0;
// This process's own event-loop delay: a late timer here is late reading of what the server sent.
const loop = monitorEventLoopDelay({ resolution: 5 });
loop.enable();
// The delay since the last call, in ms: {"p50","p99","max"}.
function loopDelay() {
  const out = { p50: loop.percentile(50) / 1e6, p99: loop.percentile(99) / 1e6, max: loop.max / 1e6 };
  loop.reset();
  return out;
}

function parse(text) {
  try {
    return typeof text === 'string' ? JSON.parse(text) : text;
  } catch (e) {
    return null;
  }
}

function sendStream(member, message, targetid) {
  const index = member.index++;
  member.control.emit('stream', {
    index,
    uuid: `${member.id}-${index}-${++uuidCounter}`,
    mtype: 'stream',
    targetid,
    message,
    save: 0,
    trace_id: `crowd-${uuidCounter}`,
    nosevercache: 0,
  }, () => {});
}

function joinMessage(student) {
  return JSON.stringify({
    api: 'join', actorId: student.id, actorName: student.name, actorType: 'student', appId: 'demo', roomId: room,
    streamService: 'km', supportStreamServices: 'km', groupId: '', groupName: '', canTalk: 1, clientType: 'windows',
    version: 4,
  });
}

// Each entry is pushed to every member: 2,000 students take some 2 million such pushes, which no
// student here reads. Decoded by the socket.io client and dispatched to no listener, they took this
// one process (2,000 machines in a class) most of its processor and made it late in reading the
// teacher's answers; they are dropped as they come off the websocket, before the decoders.
const MEMBER_PUSH = '42/control,["join_room",';
function skipMemberPushes(socket) {
  const transport = socket.io && socket.io.engine && socket.io.engine.transport;
  if (!transport || typeof transport.onData !== 'function') return;
  const onData = transport.onData;
  transport.onData = function (data) {
    if (typeof data === 'string' && data.startsWith(MEMBER_PUSH)) return;
    onData.call(this, data);
  };
}

// One student's entry; done(error) once he is in the room and has sent his join.
function enter(student, withChat, done) {
  const member = { id: student.id, index: 1, acked: false, ackedAt: 0n, control: null, chat: null };
  members.set(student.id, member);
  const control = io(`${url}/control`, { transports: ['websocket'], reconnection: false, forceNew: true });
  member.control = control;
  skipMemberPushes(control);
  let finished = false;
  const finish = (why) => {
    if (finished) return;
    finished = true;
    done(why);
  };
  control.on('connect', () => control.emit('authenticate', { userid: student.id, token: `Bearer ${student.token}`, room, trace_id: 'crowd' }));
  control.on('unauthenticated', () => finish(`${student.id} unauthenticated`));
  control.on('connect_error', (e) => finish(`${student.id} connect ${e.message}`));
  control.on('authenticated', () => {
    control.emit('join_room', { room, userid: student.id, username: student.name, role: '2' }, (ack) => {
      if (!ack || Number(ack.code) !== 0) {
        finish(`${student.id} join ${JSON.stringify(ack)}`);
        return;
      }
      order.push(student.id);
      member.joinSentAt = nowNs();
      member.joinSentWall = Date.now();
      sendStream(member, joinMessage(student), teacher);
      finish('');
    });
  });
  control.on('stream', (data) => {
    const item = parse(data);
    if (!item) return;
    if (item.userid === teacher) {
      fromTeacher.deliveries++;
      const body = parse(item.message) || {};
      if (!fromTeacher.uuids.has(item.uuid)) {
        fromTeacher.uuids.add(item.uuid);
        const api = String(body.api || '?');
        fromTeacher.apis[api] = (fromTeacher.apis[api] || 0) + 1;
      }
      if (body.api === 'joinAck' && !member.acked) {
        member.acked = true;
        member.ackedAt = nowNs();
        member.ackedWall = Date.now();
        // The server's clock when it took the teacher's answer.
        member.ackServerWall = Number(item.unixtime) || 0;
      }
    } else if (relayWaiter && item.userid !== member.id) {
      const waiter = relayWaiter;
      relayWaiter = null;
      waiter(item);
    }
  });
  control.on('award', () => awards.push(nowNs()));
  if (withChat) {
    const chat = io(`${url}/chat`, { transports: ['websocket'], reconnection: false, forceNew: true });
    member.chat = chat;
    chat.on('connect', () => {
      chat.emit('login', { token: student.token, userid: student.id, username: student.name, role: '2', avatar: '' }, (ack) => {
        if (ack && Number(ack.code) === 0) chat.emit('join', { room }, () => {});
      });
    });
    chat.on('selfUnspeak', (data) => {
      if (data && data.unspeak === 'enable') mutes.push(nowNs());
    });
  }
}

function join(command, answer) {
  const from = Math.max(0, Number(command.from) || 0);
  const to = Math.min(students.length, Number(command.to) || students.length);
  const seconds = Math.max(0, Number(command.seconds) || 0);
  const chatMembers = Number(command.chat) || 0;
  const count = Math.max(0, to - from);
  const started = nowNs();
  let entered = 0;
  let failed = 0;
  const reasons = [];
  const wanted = students.slice(from, to).map((s) => s.id);
  loopDelay();
  const settle = () => {
    const deadline = Date.now() + 60000;
    const check = () => {
      const acked = wanted.filter((id) => members.get(id) && members.get(id).acked);
      if (acked.length + failed >= count || Date.now() > deadline) {
        const last = acked.reduce((m, id) => (members.get(id).ackedAt > m ? members.get(id).ackedAt : m), started);
        const spread = (values) => {
          const sorted = values.sort((a, b) => a - b);
          const at = (share) => (sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))] : 0);
          return { p50: at(0.5), p99: at(0.99), max: at(1) };
        };
        const ackedMembers = acked.map((id) => members.get(id));
        // The wait split at the server's taking of the teacher's answer (wall clocks of one machine, in ms).
        const timed = ackedMembers.filter((m) => m.ackServerWall > 0);
        answer({
          joined: entered, acked: acked.length, failed, reasons: reasons.slice(0, 3), ms: ms(nowNs() - started),
          lastAckMs: ms(last - started), ackMs: spread(ackedMembers.map((m) => ms(m.ackedAt - m.joinSentAt))),
          toServerAckMs: spread(timed.map((m) => m.ackServerWall - m.joinSentWall)),
          fromServerAckMs: spread(timed.map((m) => m.ackedWall - m.ackServerWall)),
          loopMs: loopDelay(),
        });
        return;
      }
      setTimeout(check, 20);
    };
    check();
  };
  if (count === 0) {
    settle();
    return;
  }
  for (let i = 0; i < count; i++) {
    const student = students[from + i];
    setTimeout(() => enter(student, from + i < chatMembers, (why) => {
      if (why) {
        failed++;
        reasons.push(why);
      } else {
        entered++;
      }
      if (entered + failed === count) settle();
    }), (seconds * 1000 * i) / count);
  }
}

function chat(command, answer) {
  const talkers = order.map((id) => members.get(id)).filter((m) => m.chat);
  const rate = Math.max(1, Number(command.rate) || 50);
  const total = Math.round(rate * (Number(command.seconds) || 1));
  if (talkers.length === 0) {
    answer({ sent: 0, acked: 0, refused: 0, error: 'no chat members' });
    return;
  }
  let sent = 0;
  let acked = 0;
  let refused = 0;
  const started = Date.now();
  const next = () => {
    if (sent >= total) {
      const wait = () => (acked + refused >= sent || Date.now() - started > (total / rate) * 1000 + 30000
        ? answer({ sent, acked, refused }) : setTimeout(wait, 20));
      wait();
      return;
    }
    const talker = talkers[sent % talkers.length];
    talker.chat.emit('chat', { kind: 'text', text: `line ${sent} from ${talker.id}` }, (ack) => {
      if (ack && Number(ack.code) === 0) acked++;
      else refused++;
    });
    sent++;
    // Paced on the clock, not on the timer's lateness.
    setTimeout(next, Math.max(0, started + (sent * 1000) / rate - Date.now()));
  };
  next();
}

function hands(command, answer) {
  const count = Math.min(order.length, Number(command.count) || 0);
  const gap = Math.max(0, Number(command.gapMs) || 0);
  const up = command.up !== false;
  const sentNs = {};
  let i = 0;
  const next = () => {
    if (i >= count) {
      answer({ sentNs });
      return;
    }
    const member = members.get(order[i++]);
    const message = `{"api":"userState", "actorId": "${member.id}",  "states": {"cmd": "handup","result": ${up ? 1 : 0},"needAck": 0}, "version": "1.0"}`;
    sentNs[member.id] = Number(nowNs());
    sendStream(member, message, teacher);
    setTimeout(next, gap);
  };
  next();
}

function waitFor(list, command, answer) {
  const count = Number(command.count) || 0;
  const deadline = Date.now() + (Number(command.timeoutMs) || 60000);
  const check = () => {
    if (list().length >= count || Date.now() > deadline) {
      const got = list();
      answer({ got: got.length, firstNs: got.length ? Number(got[0]) : 0, lastNs: got.length ? Number(got[got.length - 1]) : 0 });
      return;
    }
    setTimeout(check, 5);
  };
  check();
}

function relay(command, answer) {
  const [a, b] = order.slice(0, 2).map((id) => members.get(id));
  if (!a || !b) {
    answer({ ms: [], error: 'fewer than two students joined' });
    return;
  }
  const times = [];
  const count = Number(command.count) || 20;
  const once = () => {
    if (times.length >= count) {
      answer({ ms: times });
      return;
    }
    const started = nowNs();
    relayWaiter = () => {
      times.push(ms(nowNs() - started));
      setTimeout(once, 10);
    };
    sendStream(a, `{"api":"crowdProbe","n":${times.length}}`, b.id);
  };
  once();
}

const queue = [];
let busy = false;
function runNext() {
  if (busy || queue.length === 0) return;
  busy = true;
  const command = queue.shift();
  const answer = (result) => {
    say(Object.assign({ cmd: command.cmd }, result));
    busy = false;
    runNext();
  };
  switch (command.cmd) {
    case 'join': join(command, answer); break;
    case 'count': {
      const counted = fromTeacher;
      fromTeacher = { uuids: new Set(), deliveries: 0, apis: {} };
      answer({ messages: counted.uuids.size, deliveries: counted.deliveries, apis: counted.apis });
      break;
    }
    case 'chat': chat(command, answer); break;
    case 'hands': hands(command, answer); break;
    case 'mark': awards = []; mutes = []; answer({ atNs: Number(nowNs()) }); break;
    case 'waitAward': waitFor(() => awards, command, answer); break;
    case 'waitMute': waitFor(() => mutes, command, answer); break;
    case 'relay': relay(command, answer); break;
    case 'quit':
      for (const m of members.values()) {
        m.control.close();
        if (m.chat) m.chat.close();
      }
      say({ cmd: 'quit' });
      process.exit(0);
      break;
    default: answer({ error: `unknown command ${command.cmd}` });
  }
}

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const command = parse(line);
  if (!command || typeof command !== 'object') {
    say({ cmd: '', error: 'not JSON' });
    return;
  }
  queue.push(command);
  runNext();
});
process.stdin.on('end', () => process.exit(0));
