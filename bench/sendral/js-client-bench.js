'use strict';
// The npm socket.io-client 4.8 (websocket transport) measured the way bench_sendral measures
// sendral: two clients in one room of the signalling peer; round trip of an acknowledged
// "stream" emit (until the ack, and until the delivery to the other client) and the throughput
// of a burst of messages (the second of two). Prints one JSON line.
//
//   node js-client-bench.js --address http://127.0.0.1:PORT [--count N] [--sizes 200,4096]
//                           [--iterations N] [--room ROOM] [--peer-pid PID]
const fs = require('fs');
const path = require('path');

function parseArgs(argv) {
  const opts = { address: '', count: 10000, sizes: [200, 4096], iterations: 2000, room: 'bench-js', peerPid: 0 };
  for (let i = 0; i < argv.length; i += 2) {
    const value = argv[i + 1];
    if (value === undefined) throw new Error(`missing value after ${argv[i]}`);
    if (argv[i] === '--address') opts.address = value;
    else if (argv[i] === '--count') opts.count = Number(value);
    else if (argv[i] === '--sizes') opts.sizes = value.split(',').map(Number);
    else if (argv[i] === '--iterations') opts.iterations = Number(value);
    else if (argv[i] === '--room') opts.room = value;
    else if (argv[i] === '--peer-pid') opts.peerPid = Number(value);
    else throw new Error(`unknown argument ${argv[i]}`);
  }
  if (!opts.address) throw new Error('--address is required');
  return opts;
}

const modules = process.env.SIGNALLING_MODULES || path.join(__dirname, '../../testing/signalling-server/node_modules');
const { io } = require(require.resolve('socket.io-client', { paths: [modules] }));

function join(opts, userid, role) {
  return new Promise((resolve, reject) => {
    const socket = io(`${opts.address}/control`, { transports: ['websocket'], reconnection: false });
    const timer = setTimeout(() => reject(new Error(`${userid} did not join`)), 10000);
    socket.on('connect', () => socket.emit('authenticate', { token: `token-${userid}`, instid: 'i7', userid, room: opts.room }));
    socket.on('authenticated', () =>
      socket.emit(
        'join_room',
        { username: userid, instid: 'i7', userid, room: opts.room, role, groupId: '', groupName: '', avatar: '', classmode: 1, device: 1, playmode: 0 },
        (ack) => {
          clearTimeout(timer);
          if (ack && ack.code === 0) resolve(socket);
          else reject(new Error(`join failed: ${JSON.stringify(ack)}`));
        },
      ),
    );
    socket.on('connect_error', (e) => reject(e));
  });
}

let index = 0;
function message(text) {
  index += 1;
  return {
    uuid: `${index}_bench_js_${Date.now() * 1000}`,
    mtype: 'bench',
    message: text,
    targetid: '',
    trace_id: '__1234567887654321',
    save: 0,
    index,
    nosevercache: 1,
  };
}

const nowUs = () => Number(process.hrtime.bigint() / 1000n);

// The peer's user and system time in microseconds, from the clock ticks /proc counts (Linux
// counts them at 100 a second for every program), as the native bench reads them; -1 when
// unreadable.
function peerCpuUs(pid) {
  if (!pid) return -1;
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The fields after the command name, which may hold spaces, start at its closing parenthesis.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const ticks = Number(fields[11]) + Number(fields[12]);
    return Number.isFinite(ticks) ? ticks * 10000 : -1;
  } catch (e) {
    return -1;
  }
}

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : 0;
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  const sender = await join(opts, 'js-sender', '1');
  const receiver = await join(opts, 'js-receiver', '2');

  // The receiver reads each delivery as the native channel does: parsed, checked for repeats.
  const seen = new Set();
  let received = 0;
  let onReceived = null;
  receiver.on('stream', (data) => {
    const record = typeof data === 'string' ? JSON.parse(data) : data;
    if (seen.has(record.uuid)) return;
    seen.add(record.uuid);
    received += 1;
    if (onReceived) onReceived();
  });

  // Round trip, one message at a time.
  const ackTimes = [];
  const deliveryTimes = [];
  const text = 'r'.repeat(200);
  for (let i = 0; i < opts.iterations + 50; i++) {
    const target = received + 1;
    let acked = false;
    const t0 = nowUs();
    let tAck = 0;
    let tDelivered = 0;
    await new Promise((resolve) => {
      const done = () => {
        if (acked && received >= target) resolve();
      };
      onReceived = () => {
        if (!tDelivered && received >= target) tDelivered = nowUs();
        done();
      };
      sender.emit('stream', message(text), () => {
        tAck = nowUs();
        acked = true;
        done();
      });
    });
    onReceived = null;
    if (i >= 50) {
      ackTimes.push(tAck - t0);
      deliveryTimes.push(tDelivered - t0);
    }
  }

  // Throughput: a burst, until every message is acknowledged and delivered.
  const throughput = {};
  const cpuUs = {}; // the process's user and system time per message of the counted burst
  const peerCpu = {}; // the peer's, per message of the counted burst
  for (const size of opts.sizes) {
    const body = 'x'.repeat(size);
    // The first burst warms the peer up; the second counts.
    for (let round = 0; round < 2; round++) {
      const start = received;
      let acks = 0;
      // The peer's time is read outside this process's counted time, as its end is.
      const peer0 = peerCpuUs(opts.peerPid);
      const cpu0 = process.cpuUsage();
      const t0 = nowUs();
      await new Promise((resolve) => {
        const done = () => {
          if (acks >= opts.count && received - start >= opts.count) resolve();
        };
        onReceived = done;
        for (let i = 0; i < opts.count; i++) {
          sender.emit('stream', message(body), () => {
            acks += 1;
            done();
          });
        }
      });
      onReceived = null;
      throughput[size] = opts.count / ((nowUs() - t0) / 1e6);
      const cpu = process.cpuUsage(cpu0);
      cpuUs[size] = (cpu.user + cpu.system) / opts.count;
      const peer1 = peerCpuUs(opts.peerPid);
      const peerUs = peer0 < 0 || peer1 < 0 ? 0 : peer1 - peer0;
      peerCpu[size] = peerUs / opts.count;
    }
  }

  process.stdout.write(
    `${JSON.stringify({
      ackUs: median(ackTimes),
      deliveryUs: median(deliveryTimes),
      throughput,
      cpuUs,
      peerCpuUs: peerCpu,
    })}\n`,
  );
  sender.close();
  receiver.close();
  process.exit(0);
}

main().catch((e) => {
  process.stderr.write(`js-client-bench: ${e && e.stack ? e.stack : e}\n`);
  process.exit(1);
});
