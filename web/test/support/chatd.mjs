// A real vornex-chatd on loopback for the browser tests and the benchmark: the demo accounts in a
// fresh database in a temporary folder, ephemeral ports read from what it prints.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { randomBytes } from 'node:crypto';
import { createInterface } from 'node:readline';

export const binDir = process.env.VX_BIN_DIR ?? new URL('../../../build/bin', import.meta.url).pathname;

export class Chatd {
  constructor(extraIni = '') {
    this.dir = mkdtempSync(join(tmpdir(), 'vx-web-'));
    this.password = randomBytes(9).toString('base64url');
    writeFileSync(join(this.dir, 'demo-password'), this.password + '\n', { mode: 0o600 });
    writeFileSync(join(this.dir, 'chatd.ini'),
      `[Server]\r\nPasswordIterations=1000\r\n[Http]\r\nWebRoot=${join(binDir, 'web')}\r\n${extraIni}`);
    this.port = 0;
    this.httpPort = 0;
  }

  get url() {
    return `http://127.0.0.1:${this.httpPort}/web/`;
  }

  // Starts the server (the first time with a new demo database); resolves once it listens.
  async start() {
    const first = this.port === 0;
    const args = ['--config', join(this.dir, 'chatd.ini'), '--db', join(this.dir, 'chat.db'),
      '--listen', `127.0.0.1:${this.port}`, '--http', `127.0.0.1:${this.httpPort}`];
    if (first) args.push('--init-db', '--demo', '--demo-password-file', join(this.dir, 'demo-password'));
    this.process = spawn(join(binDir, 'vornex-chatd'), args, { cwd: this.dir, stdio: ['ignore', 'pipe', 'inherit'] });
    const lines = createInterface({ input: this.process.stdout });
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('vornex-chatd did not start')), 20000);
      this.process.once('exit', code => reject(new Error(`vornex-chatd ended (${code})`)));
      lines.on('line', line => {
        const http = /^http \S+:(\d+)$/.exec(line);
        if (http) this.httpPort = Number(http[1]);
        const listen = /^listening \S+:(\d+)/.exec(line);
        if (listen) {
          this.port = Number(listen[1]);
          clearTimeout(timer);
          resolve();
        }
      });
    });
  }

  // Ends the server at once, as a crash does.
  async kill() {
    if (!this.process || this.process.exitCode !== null) return;
    const ended = new Promise(resolve => this.process.once('exit', resolve));
    this.process.kill('SIGKILL');
    await ended;
  }

  async stop() {
    await this.kill();
    rmSync(this.dir, { recursive: true, force: true });
  }
}

// vornex-cli as another user: requests in, events out.
export class Cli {
  constructor(chatd, user) {
    this.events = [];
    this.waiters = [];
    this.process = spawn(join(binDir, 'vornex-cli'), ['--user', user, '--host', '127.0.0.1', '--port',
      String(chatd.port), '--stay'], { env: { ...process.env, VX_PASSWORD: chatd.password }, stdio: ['pipe', 'pipe', 'inherit'] });
    createInterface({ input: this.process.stdout }).on('line', line => {
      let event;
      try {
        event = JSON.parse(line);
      } catch {
        return;
      }
      this.events.push(event);
      for (const w of [...this.waiters]) if (w.test(event)) w.resolve(event);
    });
  }

  request(name, ...args) {
    this.process.stdin.write(JSON.stringify({ request: name, args }) + '\n');
  }

  // The first event, past or coming, that `test` accepts.
  waitFor(test, what = 'an event', ms = 15000) {
    const seen = this.events.find(test);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const w = { test, resolve: e => { clearTimeout(timer); this.waiters.splice(this.waiters.indexOf(w), 1); resolve(e); } };
      const timer = setTimeout(() => reject(new Error(`vornex-cli: no ${what}`)), ms);
      this.waiters.push(w);
    });
  }

  end() {
    this.process.stdin.end();
    this.process.kill();
  }
}
