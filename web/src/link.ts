// The link to the chat service over the page's WebSocket: one packet a text message, the login,
// the heartbeat every 6 s, and the inbound packets handed on by code.

import * as req from './requests.js';
import { resolvePacket, type Packet } from './wire.js';
import type { Me } from './records.js';

export const HeartbeatMs = 6000;

export interface LinkEvents {
  onPacket(p: Packet): void;
  onClosed(): void;
}

export class ChatLink {
  private socket: WebSocket | null = null;
  private heartbeat: number | undefined;
  private queue: string[] = [];

  constructor(private readonly address: string, private readonly me: Me,
    private readonly events: LinkEvents) {}

  get open(): boolean {
    return this.socket?.readyState === WebSocket.OPEN;
  }

  // Opens the connection and logs in; a failure ends in onClosed.
  login(): void {
    this.close();
    const socket = new WebSocket(this.address);
    this.socket = socket;
    this.queue = [req.login(this.me)];
    socket.onopen = () => this.flush();
    socket.onmessage = e => {
      if (this.socket !== socket || typeof e.data !== 'string') return;
      const packet = resolvePacket(e.data);
      if (packet) this.events.onPacket(packet);
    };
    socket.onclose = () => {
      if (this.socket !== socket) return;
      this.stopHeartbeat();
      this.socket = null;
      this.events.onClosed();
    };
  }

  // The login was answered: the heartbeat runs from now on, as on the desktop.
  startHeartbeat(): void {
    this.stopHeartbeat();
    this.heartbeat = window.setInterval(() => this.send(req.heartbeat(this.me, new Date())), HeartbeatMs);
  }

  send(packet: string): void {
    this.queue.push(packet);
    this.flush();
  }

  close(): void {
    this.stopHeartbeat();
    const s = this.socket;
    this.socket = null;
    this.queue = [];
    if (s) {
      s.onclose = null;
      s.close();
    }
  }

  private flush(): void {
    if (!this.open) return;
    for (const p of this.queue) this.socket!.send(p);
    this.queue = [];
  }

  private stopHeartbeat(): void {
    if (this.heartbeat !== undefined) window.clearInterval(this.heartbeat);
    this.heartbeat = undefined;
  }
}
