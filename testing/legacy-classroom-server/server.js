'use strict';
// The legacy classroom servers for tests: the gate (version check 800 and server list 801 over
// UDP and TCP on one port) and the registration server (signature query 837, room join 803 and
// the room's traffic over TCP), on 127.0.0.1 with ports chosen at run time. Node built-ins only.
//
// Frame: a 40-byte little-endian header, then at most 1360 payload bytes.
//   0 u16 type | 2 u16 argument | 4 u16 length | 6 i16 result | 8 u16 sequence | 10 u8 fragment
//   11 u8 fragments | 12 u32 sender | 16 u16 server id | 18 u32 destination | 22 u16 reserved
//   24..39 the room-id block (roomid, classid, proxycourseid, proxyid)
//
// Each room (by the id its members join with) keeps the state of its last room record (811, byte
// 22: 2 class begun, 5 begun by an assistant, 4 over) and a join is answered with it; a room no
// record has set yet is in the configured state ("join" below).
//
// Prints {"gate":G,"reg":R,"control":C} once listening; ends when its standard input closes.
// Control endpoint (HTTP on C): GET /state reports what the clients sent and "rooms" (room id to
// state, the rooms a record set); POST / takes one action:
//   {"action":"version","udp":MODE,"tcp":MODE,"url":"http://..."}
//       MODE: "current" (1), "accept" (-2000), "update" (-1999 with the url), "emptyUrl",
//       "unknown" (result 7), "wrongType", "short" (20 bytes), "silent", "pastData" (the url's
//       count runs past the bytes sent), "headerOnly" (a bare 40-byte header, result 1)
//   {"action":"serverList","udp":MODE,"tcp":MODE,"filePort":P}
//       P: the file server entry's port (a test's file server; 4021 until set)
//       MODE: "ok" (this registration server and a file server), "forty" (those two entries and
//       6 bytes more), "twoReg", "noReg", "noFile",
//       "refuse" (result -3), "cut" (a 44-byte reply: a header and too few bytes of an entry), "silent"
//   {"action":"tls","mode":"sign"|"cached"|"tiny" (5 bytes)|"refuse"|"silent","signature":TEXT,"a":N,"b":N}
//   {"action":"join","result":N,"classTime":N,"role":N,"flags":N,"roomState":N}
//       roomState: every room's state from now on, until a room record changes it
//   {"action":"files","files":[{"id":N,"size":N,"md5":HEX32,"owner":N,"name":TEXT}]}
//   {"action":"members","extra":N}            N more invented members in 804/833 replies
//   {"action":"send","user":U,"type":T,"payload":HEX,"result":R,"argument":A,"sender":S}
//   {"action":"inject","user":U,"hex":HEX}     raw bytes to the user's link
//   {"action":"drop","user":U}                 closes the user's link
//   {"action":"clear"}                         forgets what was recorded
const net = require('net');
const dgram = require('dgram');
const http = require('http');

const HEADER = 40;
const MAX_FRAGMENT = 1360;

const state = {
  gate: [],          // gate requests: {transport, type, length, payload}
  events: [],        // room messages: {user, type, argument, result, destination, length, payload}
  connections: [],   // users linked now
  tlsQueries: [],
};
const script = {
  version: { udp: 'current', tcp: 'current', url: 'http://127.0.0.1/setup.exe' },
  serverList: { udp: 'ok', tcp: 'ok', filePort: 4021 },
  tls: { mode: 'sign', signature: 'test-signature', a: 7, b: 9 },
  join: { result: 1, classTime: 3600, role: -1, flags: 0, roomState: 2 },
  files: [],
  extraMembers: 0,
};
let regPort = 0;
let classTime = 3600;
// Room id -> the state its last room record set.
const roomStates = new Map();
// The room states the legacy client knows; a record with another keeps the room's state.
const MAX_ROOM_STATE = 5;
const links = new Map(); // user id -> link
let nextSequence = 1;

function header(fields) {
  const h = Buffer.alloc(HEADER);
  h.writeUInt16LE(fields.type & 0xffff, 0);
  h.writeUInt16LE((fields.argument === undefined ? 0xffff : fields.argument) & 0xffff, 2);
  h.writeUInt16LE((fields.length || 0) & 0xffff, 4);
  h.writeInt16LE(fields.result || 0, 6);
  h.writeUInt16LE((fields.sequence || 0) & 0xffff, 8);
  h.writeUInt8(fields.fragment || 1, 10);
  h.writeUInt8(fields.fragments || 1, 11);
  h.writeUInt32LE((fields.sender || 0) >>> 0, 12);
  h.writeUInt16LE((fields.serverId || 0) & 0xffff, 16);
  h.writeUInt32LE((fields.destination || 0) >>> 0, 18);
  if (fields.block)
    fields.block.copy(h, 24, 0, 16);
  return h;
}

function readHeader(b) {
  return {
    type: b.readUInt16LE(0), argument: b.readUInt16LE(2), length: b.readUInt16LE(4),
    result: b.readInt16LE(6), sequence: b.readUInt16LE(8), fragment: b.readUInt8(10),
    fragments: b.readUInt8(11), sender: b.readUInt32LE(12), serverId: b.readUInt16LE(16),
    destination: b.readUInt32LE(18), block: Buffer.from(b.subarray(24, 40)),
  };
}

// One message as frames of at most 1360 payload bytes.
function frames(fields, payload) {
  payload = payload || Buffer.alloc(0);
  const n = Math.max(1, Math.ceil(payload.length / MAX_FRAGMENT));
  const sequence = fields.sequence !== undefined ? fields.sequence : (nextSequence++ & 0xffff);
  const out = [];
  for (let i = 0; i < n; i++) {
    const part = payload.subarray(i * MAX_FRAGMENT, Math.min(payload.length, (i + 1) * MAX_FRAGMENT));
    out.push(header({ ...fields, length: part.length, sequence, fragment: i + 1, fragments: n }), part);
  }
  return Buffer.concat(out);
}

function protoString(text) {
  const bytes = Buffer.from(text || '', 'utf8');
  const count = Buffer.alloc(2);
  count.writeUInt16LE(bytes.length, 0);
  return Buffer.concat([count, bytes]);
}

function hex(b) { return Buffer.from(b).toString('hex'); }

// ---- the gate -------------------------------------------------------------------------------

function versionReply(mode) {
  const url = Buffer.from(script.version.url, 'latin1');
  const count = Buffer.alloc(2);
  switch (mode) {
  case 'current': return frames({ type: 800, result: 1 });
  case 'accept': return frames({ type: 800, result: -2000 });
  case 'unknown': return frames({ type: 800, result: 7 });
  case 'wrongType': return frames({ type: 801, result: 1 });
  case 'short': return header({ type: 800, result: 1 }).subarray(0, 20);
  case 'headerOnly': return header({ type: 800, result: 1, length: 0 });
  case 'update':
    count.writeUInt16LE(url.length, 0);
    return frames({ type: 800, result: -1999 }, Buffer.concat([count, url]));
  case 'emptyUrl':
    count.writeUInt16LE(0, 0);
    return frames({ type: 800, result: -1999 }, count);
  case 'pastData': {
    // The header and the count announce 200 bytes of address; 10 are sent.
    count.writeUInt16LE(200, 0);
    const body = Buffer.concat([count, url.subarray(0, 10)]);
    return Buffer.concat([header({ type: 800, result: -1999, length: 202 }), body]);
  }
  default: return null; // silent
  }
}

function serverEntry(id, kind, port) {
  const e = Buffer.alloc(17);
  e.writeUInt16LE(id, 0);
  e.writeUInt8(kind, 2);
  Buffer.from([127, 0, 0, 1]).copy(e, 3); // network order
  e.writeUInt16LE(port, 7);
  Buffer.from('reserved').copy(e, 9);
  return e;
}

function serverListReply(mode) {
  const reg = serverEntry(21, 1, regPort);
  const file = serverEntry(31, 3, script.serverList.filePort);
  const stream = serverEntry(41, 2, 4041);
  switch (mode) {
  case 'ok': return frames({ type: 801, result: 1 }, Buffer.concat([stream, reg, file]));
  case 'twoReg': return frames({ type: 801, result: 1 }, Buffer.concat([reg, serverEntry(22, 1, regPort), file]));
  case 'forty': return frames({ type: 801, result: 1 }, Buffer.concat([reg, file, Buffer.alloc(6, 0x31)]));
  case 'noReg': return frames({ type: 801, result: 1 }, Buffer.concat([stream, file]));
  case 'noFile': return frames({ type: 801, result: 1 }, Buffer.concat([reg, stream]));
  case 'refuse': return frames({ type: 801, result: -3 }, Buffer.alloc(17));
  case 'cut': return frames({ type: 801, result: 1 }, Buffer.concat([reg, file])).subarray(0, 44);
  default: return null;
  }
}

function gateReply(transport, request) {
  if (request.length < HEADER)
    return null;
  const h = readHeader(request);
  const payload = request.subarray(HEADER, HEADER + h.length);
  state.gate.push({ transport, type: h.type, argument: h.argument, length: h.length, payload: hex(payload) });
  if (h.type === 800)
    return versionReply(script.version[transport]);
  if (h.type === 801)
    return serverListReply(script.serverList[transport]);
  return null;
}

// ---- the registration server ----------------------------------------------------------------

function roomBlock(link) { return link.block || Buffer.alloc(16); }

function userBlock(link, screenFirst) {
  const fixed = Buffer.alloc(9);
  fixed.writeUInt32LE(link.user >>> 0, 0);
  fixed.writeUInt16LE(link.serverId, 4);
  fixed.writeUInt8(link.role, 6);
  fixed.writeUInt8(link.flags, 7);
  fixed.writeUInt8(1, 8);
  const first = screenFirst ? link.screenName : link.userName;
  const second = screenFirst ? link.userName : link.screenName;
  return Buffer.concat([fixed, protoString(first), protoString(second)]);
}

function inventedMember(i) {
  return { user: 900000 + i, serverId: 21, role: 1, flags: 1, userName: 'member' + i, screenName: '成员' + i };
}

function send(link, fields, payload) {
  if (!link.socket.destroyed)
    link.socket.write(frames({ block: link.block, ...fields }, payload));
}

function others(link) { return [...links.values()].filter((l) => l !== link && l.joined); }
function room(link) { return [...links.values()].filter((l) => l.joined); }

function roomStateOf(roomId) {
  return roomStates.has(roomId) ? roomStates.get(roomId) : script.join.roomState;
}

// A room record relayed: its state is the room's from now on.
function keepRoomState(link, payload) {
  if (payload.length <= 22) {
    process.stderr.write(`legacy-classroom-server: room record of ${payload.length} bytes from ${link.user} ` +
      `carries no state; room ${link.roomId} stays in state ${roomStateOf(link.roomId)}\n`);
    return;
  }
  const value = payload[22];
  if (value > MAX_ROOM_STATE) {
    process.stderr.write(`legacy-classroom-server: room record from ${link.user} with state ${value} above ` +
      `${MAX_ROOM_STATE}; room ${link.roomId} stays in state ${roomStateOf(link.roomId)}\n`);
    return;
  }
  roomStates.set(link.roomId, value);
}

function joinReply(link) {
  const body = Buffer.alloc(66);
  body.writeUInt32LE(link.roomId >>> 0, 0);
  body.writeUInt8(roomStateOf(link.roomId) & 0xff, 22);
  body.writeUInt16LE(0xfff7, 33);
  // 17 bytes of live state at 39 stay zero; the class time, granted role and user flag byte
  // are the last six of the 66 bytes.
  body.writeUInt32LE(classTime >>> 0, 60);
  body.writeUInt8(script.join.role >= 0 ? script.join.role : link.role, 64);
  body.writeUInt8(script.join.flags, 65);
  return body;
}

// A notation item as 818 carries it, in the 819 form (counts added); null for other kinds.
function notationFor819(p) {
  const kind = p[0];
  const shape = kind & 0x0f;
  if (shape === 1 || shape === 5)
    return p.length >= 12 ? Buffer.from(p.subarray(0, 12)) : null;
  if ((kind >> 4) !== 1)
    return null;
  if ((shape === 2 || shape === 3) && p.length >= 24) {
    const count = Buffer.alloc(2);
    count.writeUInt16LE(Math.floor((p.length - 24) / 4), 0);
    return Buffer.concat([p.subarray(0, 24), count, p.subarray(24, 24 + 4 * count.readUInt16LE(0))]);
  }
  if (shape === 4 && p.length >= 34) {
    const count = Buffer.alloc(2);
    count.writeUInt16LE(p.length - 34, 0);
    return Buffer.concat([p.subarray(0, 34), count, p.subarray(34)]);
  }
  return null;
}

function fileRecord(f) {
  const name = Buffer.from(f.name || '', 'utf8');
  const b = Buffer.alloc(38);
  b.writeBigUInt64LE(BigInt(f.id || 0), 0);
  b.writeBigUInt64LE(BigInt(f.size || 0), 8);
  Buffer.from(f.md5 || '', 'hex').copy(b, 16, 0, 16);
  b.writeUInt32LE((f.owner || 0) >>> 0, 32);
  b.writeUInt16LE(name.length, 36);
  return Buffer.concat([b, name]);
}

const notations = [];
let pollAnswers = 0;

function handleMessage(link, h, payload, frameCount = 1) {
  if (h.type === 837) {
    state.tlsQueries.push({ sender: h.sender, payload: hex(payload) });
    const t = script.tls;
    if (t.mode === 'silent')
      return;
    if (t.mode === 'refuse')
      return link.socket.write(frames({ type: 837, result: -5 }));
    if (t.mode === 'cached')
      return link.socket.write(frames({ type: 837, result: 1 }));
    if (t.mode === 'tiny')
      return link.socket.write(frames({ type: 837, result: 1 }, Buffer.from([1, 2, 3, 4, 5])));
    const values = Buffer.alloc(8);
    values.writeUInt32LE(t.a >>> 0, 0);
    values.writeUInt32LE(t.b >>> 0, 4);
    return link.socket.write(frames({ type: 837, result: 1 }, Buffer.concat([values, Buffer.from(t.signature, 'latin1')])));
  }
  if (h.type === 803) {
    if (payload.length < 48)
      return send(link, { type: 803, result: -2 });
    link.roomId = payload.readUInt32LE(0);
    link.user = payload.readUInt32LE(39);
    link.serverId = payload.readUInt16LE(43);
    link.role = payload.readUInt8(45);
    link.flags = payload.readUInt8(46);
    let at = 48;
    const n1 = payload.readUInt16LE(at);
    link.screenName = payload.subarray(at + 2, at + 2 + n1).toString('utf8');
    at += 2 + n1;
    const n2 = at + 2 <= payload.length ? payload.readUInt16LE(at) : 0;
    link.userName = payload.subarray(at + 2, at + 2 + n2).toString('utf8');
    link.block = Buffer.from(h.block);
    state.events.push({ user: link.user, type: 803, argument: h.argument, result: h.result,
      destination: h.destination, length: payload.length, payload: hex(payload) });
    if (script.join.result !== 1)
      return send(link, { type: 803, result: script.join.result });
    const previous = links.get(link.user);
    if (previous && previous !== link)
      previous.socket.destroy();
    links.set(link.user, link);
    link.joined = true;
    send(link, { type: 803, result: 1, sender: 0 }, joinReply(link));
    const presence = Buffer.concat([roomBlock(link), Buffer.alloc(23), userBlock(link, true)]);
    for (const other of others(link))
      send(other, { type: 805, sender: link.user, serverId: link.serverId }, presence);
    return;
  }
  if (!link.joined)
    return;
  state.events.push({ user: link.user, type: h.type, argument: h.argument, result: h.result,
    destination: h.destination, length: payload.length, frames: frameCount, payload: hex(payload) });
  const from = { sender: link.user, serverId: link.serverId, argument: h.argument };
  switch (h.type) {
  case 838:
    return;
  case 804:
  case 833: {
    const members = room(link).map((l) => userBlock(l, true));
    for (let i = 0; i < script.extraMembers; i++)
      members.push(userBlock(inventedMember(i), true));
    return send(link, { type: h.type, result: 1 }, Buffer.concat(members));
  }
  case 819:
    return send(link, { type: 819, result: 1 }, Buffer.concat(notations));
  case 826:
    return send(link, { type: 826, result: 1 }, Buffer.concat(script.files.map(fileRecord)));
  case 835:
  case 840: {
    const body = Buffer.alloc(24);
    payload.copy(body, 0, 0, Math.min(16, payload.length));
    if (payload.length >= 24)
      payload.copy(body, 16, 16, 24);
    for (const l of room(link))
      send(l, { type: h.type, result: 1, ...from }, body);
    return;
  }
  case 831: {
    classTime += payload.length >= 4 ? payload.readUInt32LE(0) : 0;
    const body = Buffer.alloc(4);
    body.writeUInt32LE(classTime >>> 0, 0);
    for (const l of room(link))
      send(l, { type: 831, result: 1, ...from }, body);
    return;
  }
  case 810:
    for (const l of room(link))
      send(l, { type: 810, ...from }, payload);
    return;
  case 824: {
    const target = links.get(h.destination);
    if (target)
      send(target, { type: 824, ...from, destination: h.destination }, payload);
    return;
  }
  case 841:
    pollAnswers = 0;
    break;
  case 842:
    pollAnswers++;
    break;
  case 844:
    // A quiz that ended shows its results: the members asked, those who answered, one count
    // per letter (A to D).
    if (h.argument !== 1 && payload.length >= 12) {
      const counts = Buffer.alloc(12);
      counts.writeUInt16LE(others(link).length, 0);
      counts.writeUInt16LE(pollAnswers, 2);
      counts.writeUInt16LE(pollAnswers, 4);
      payload = Buffer.concat([payload.subarray(0, 12), counts]);
    }
    break;
  case 811:
    keepRoomState(link, payload);
    break;
  case 818: {
    const item = notationFor819(payload);
    if (item)
      notations.push(item);
    break;
  }
  default:
    break;
  }
  for (const l of others(link))
    send(l, { type: h.type, ...from, destination: h.destination }, payload);
}

// Reassembles the link's frames into messages (fragments ordered by number).
function onFrame(link, frame) {
  const h = readHeader(frame);
  const payload = frame.subarray(HEADER);
  if (h.fragments <= 1)
    return handleMessage(link, h, payload);
  const key = h.sender + ':' + h.sequence + ':' + h.type;
  const parts = link.pending.get(key) || [];
  parts.push({ n: h.fragment, payload: Buffer.from(payload), h });
  link.pending.set(key, parts);
  if (parts.length < h.fragments)
    return;
  link.pending.delete(key);
  parts.sort((a, b) => a.n - b.n);
  handleMessage(link, parts[parts.length - 1].h, Buffer.concat(parts.map((p) => p.payload)), parts.length);
}

function closeLink(link) {
  if (link.closed)
    return;
  link.closed = true;
  if (link.joined && links.get(link.user) === link) {
    links.delete(link.user);
    for (const other of others(link))
      send(other, { type: 806, sender: link.user, serverId: link.serverId, block: link.block });
  }
}

function serveRegistration(socket) {
  const link = { socket, buffer: Buffer.alloc(0), pending: new Map(), joined: false, user: 0, serverId: 0,
    role: 1, flags: 0, userName: '', screenName: '', block: Buffer.alloc(16), roomId: 0 };
  socket.on('data', (data) => {
    link.buffer = Buffer.concat([link.buffer, data]);
    while (link.buffer.length >= HEADER) {
      const length = link.buffer.readUInt16LE(4);
      if (length > MAX_FRAGMENT) {
        socket.destroy();
        return;
      }
      if (link.buffer.length < HEADER + length)
        break;
      const frame = link.buffer.subarray(0, HEADER + length);
      link.buffer = link.buffer.subarray(HEADER + length);
      onFrame(link, frame);
    }
  });
  socket.on('error', () => {});
  socket.on('close', () => closeLink(link));
}

// ---- control --------------------------------------------------------------------------------

function control(action) {
  switch (action.action) {
  case 'version':
    for (const k of ['udp', 'tcp', 'url'])
      if (action[k] !== undefined)
        script.version[k] = action[k];
    return { ok: true };
  case 'serverList':
    for (const k of ['udp', 'tcp', 'filePort'])
      if (action[k] !== undefined)
        script.serverList[k] = action[k];
    return { ok: true };
  case 'tls':
    Object.assign(script.tls, action);
    return { ok: true };
  case 'join':
    Object.assign(script.join, action);
    if (action.classTime !== undefined)
      classTime = action.classTime;
    if (action.roomState !== undefined)
      roomStates.clear();
    return { ok: true };
  case 'files':
    script.files = action.files || [];
    return { ok: true };
  case 'members':
    script.extraMembers = action.extra || 0;
    return { ok: true };
  case 'send': {
    const link = links.get(action.user);
    if (!link)
      return { ok: false, error: 'no such user' };
    send(link, { type: action.type, result: action.result || 0, argument: action.argument,
      sender: action.sender || 0, serverId: 21 }, Buffer.from(action.payload || '', 'hex'));
    return { ok: true };
  }
  case 'inject': {
    const link = links.get(action.user);
    if (!link)
      return { ok: false, error: 'no such user' };
    link.socket.write(Buffer.from(action.hex || '', 'hex'));
    return { ok: true };
  }
  case 'drop': {
    const link = links.get(action.user);
    if (!link)
      return { ok: false, error: 'no such user' };
    link.socket.destroy();
    closeLink(link);
    return { ok: true };
  }
  case 'clear':
    state.gate = [];
    state.events = [];
    state.tlsQueries = [];
    return { ok: true };
  default:
    return { ok: false, error: 'unknown action' };
  }
}

function serveControl(req, res) {
  let body = '';
  req.on('data', (d) => { body += d; });
  req.on('end', () => {
    let answer;
    if (req.method === 'GET') {
      answer = { ...state, connections: [...links.keys()], rooms: Object.fromEntries(roomStates) };
    } else {
      try {
        answer = control(JSON.parse(body || '{}'));
      } catch (e) {
        answer = { ok: false, error: String(e) };
      }
    }
    res.writeHead(200, { 'Content-Type': 'application/json', Connection: 'close' });
    res.end(JSON.stringify(answer));
  });
}

// ---- start ----------------------------------------------------------------------------------

function listen(server, port) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server.address().port));
  });
}

// The gate's TCP and UDP share one port: take a TCP port, then bind UDP to it (again on a clash).
async function startGate() {
  for (let attempt = 0; attempt < 20; attempt++) {
    const tcp = net.createServer((socket) => {
      let buffer = Buffer.alloc(0);
      let answered = false;
      socket.on('data', (data) => {
        buffer = Buffer.concat([buffer, data]);
        if (answered || buffer.length < HEADER || buffer.length < HEADER + buffer.readUInt16LE(4))
          return;
        answered = true;
        const reply = gateReply('tcp', buffer);
        if (reply)
          socket.end(reply);
      });
      socket.on('error', () => {});
    });
    const port = await listen(tcp, 0);
    const udp = dgram.createSocket('udp4');
    const bound = await new Promise((resolve) => {
      udp.once('error', () => resolve(false));
      udp.bind(port, '127.0.0.1', () => resolve(true));
    });
    if (!bound) {
      tcp.close();
      continue;
    }
    udp.on('message', (msg, from) => {
      const reply = gateReply('udp', msg);
      if (reply)
        udp.send(reply, from.port, from.address);
    });
    return port;
  }
  throw new Error('no port for the gate');
}

async function main() {
  regPort = await listen(net.createServer(serveRegistration), 0);
  const gatePort = await startGate();
  const controlPort = await listen(http.createServer(serveControl), 0);
  process.stdout.write(JSON.stringify({ gate: gatePort, reg: regPort, control: controlPort }) + '\n');
  process.stdin.on('end', () => process.exit(0));
  process.stdin.on('close', () => process.exit(0));
  process.stdin.resume();
}

main().catch((e) => {
  process.stderr.write(String(e) + '\n');
  process.exit(1);
});
