'use strict';
// A bare member of the classroom signalling namespace "/control", for tests that stand in for a
// forger: it logs in, joins a room and emits what it is told.
//
//   node member.js URL USERID TOKEN ROOM
//
// Prints one line per outcome: "authenticated", "unauthenticated", "joined CODE", "emitted EVENT";
// then takes one JSON object a line on standard input, {"event": E, "data": D}, and emits D as E.
// Ends when standard input closes.
const { io } = require('socket.io-client');
const readline = require('readline');

const [url, userid, token, room] = process.argv.slice(2);
if (!url || !userid || !room) {
  process.stderr.write('member: node member.js URL USERID TOKEN ROOM\n');
  process.exit(2);
}
const socket = io(`${url}/control`, { transports: ['websocket'], reconnection: false });
const say = (line) => process.stdout.write(`${line}\n`);
socket.on('connect', () => socket.emit('authenticate', { userid, token, room, trace_id: 'member' }));
socket.on('authenticated', () => {
  say('authenticated');
  socket.emit('join_room', { room, userid, username: userid, role: '2' }, (ack) => say(`joined ${ack && ack.code}`));
});
socket.on('unauthenticated', () => say('unauthenticated'));
socket.on('disconnect', (reason) => say(`disconnected ${reason}`));
readline.createInterface({ input: process.stdin }).on('line', (line) => {
  let order;
  try {
    order = JSON.parse(line);
  } catch (e) {
    say('error not JSON');
    return;
  }
  socket.emit(String(order.event), order.data, () => {});
  say(`emitted ${order.event}`);
});
process.stdin.on('end', () => {
  socket.close();
  process.exit(0);
});
