// An expert on the TCP port sending messages to room 1 as fast as asked: the web client's own request
// builders (bundled from src/requests.ts), the envelope in ASCII (JSON escapes, the same text in
// GBK), one zero byte after each packet. What comes back is read and dropped.
import * as esbuild from 'esbuild';
import { connect } from 'node:net';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

async function requestBuilders() {
  const dir = mkdtempSync(join(tmpdir(), 'vx-bench-'));
  const out = join(dir, 'requests.mjs');
  await esbuild.build({ entryPoints: [new URL('../../src/requests.ts', import.meta.url).pathname], bundle: true,
    platform: 'node', format: 'esm', outfile: out, logLevel: 'warning' });
  const req = await import(out);
  rmSync(dir, { recursive: true, force: true });
  return req;
}

const ascii = text => text.replace(/[^\x00-\x7f]/g, c => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));

export async function expertSender(port, userId, password) {
  const req = await requestBuilders();
  const me = { UserId: userId, UserPwd: password, NickName: '', UserType: 2, Sex: 0, Deptid: '01', IBTeach: false, EnumModule: '' };
  const socket = connect(port, '127.0.0.1');
  let buffered = '';
  let onPacket = () => {};
  socket.on('data', chunk => {
    buffered += chunk.toString('latin1');
    const parts = buffered.split('\0');
    buffered = parts.pop();
    for (const p of parts) onPacket(p);
  });
  const send = packet => socket.write(ascii(packet) + '\0');
  const answer = code => new Promise(resolve => {
    onPacket = p => { if (p.includes(`"protocol":${code}`)) { onPacket = () => {}; resolve(); } };
  });
  await new Promise(resolve => socket.once('connect', resolve));
  const loggedIn = answer(10018);
  send(req.login(me));
  await loggedIn;
  send(req.connect(me));
  // Room 1 of the demo, zj01's.
  const room = { RoomID: 1, Deptid: '01', CreateUser: 'zj01' };
  const entered = answer(10005);
  send(req.enterRoom(me, room, ''));
  await entered;
  const heartbeat = setInterval(() => send(req.heartbeat(me, new Date())), 6000);
  return {
    message: content => send(req.sendMes(me, { room, toUser: '', toUserType: 0, content, font: '' })),
    end: () => { clearInterval(heartbeat); socket.destroy(); },
  };
}
