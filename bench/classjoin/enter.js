'use strict';
// A bare member's login and room entry on the signalling server, timed inside node (its own start
// left out): from the connection's start to the room's answer.
//
//   node enter.js URL USERID TOKEN ROOM
//
// Prints "enter_ms <milliseconds>" once joined, or what went wrong; ends at once.
const { io } = require('socket.io-client');

const [url, userid, token, room] = process.argv.slice(2);
const started = process.hrtime.bigint();
const socket = io(`${url}/control`, { transports: ['websocket'], reconnection: false });
const fail = (why) => {
  process.stdout.write(`error ${why}\n`);
  process.exit(1);
};
socket.on('connect', () => socket.emit('authenticate', { userid, token, room, trace_id: 'bench' }));
socket.on('authenticated', () => {
  socket.emit('join_room', { room, userid, username: userid, role: '2' }, (ack) => {
    if (!ack || Number(ack.code) !== 0) fail(`join ${JSON.stringify(ack)}`);
    process.stdout.write(`enter_ms ${Number(process.hrtime.bigint() - started) / 1e6}\n`);
    socket.close();
    process.exit(0);
  });
});
socket.on('unauthenticated', () => fail('unauthenticated'));
socket.on('connect_error', (e) => fail(`connect ${e.message}`));
setTimeout(() => fail('timeout'), 30000);
