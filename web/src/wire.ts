// The packet envelope and the inner objects, written exactly as the desktop program writes them:
// no blanks, and only the quotation mark, the backslash, the slash and U+0000 escaped.

export const ProtocolVersion = 34;

export const Code = {
  Heartbeat: 10000,
  Connect: 10001,
  EnterRoom: 10005,
  SendMes: 10006,
  SendCmd: 10007,
  SendNotice: 10008,
  RoomList: 10009,
  RoomUserList: 10011,
  ExitRoom: 10012,
  KickUser: 10014,
  ImageUploadEnd: 10017,
  Login: 10018,
  ImMessage: 10019,
  ImFriendList: 10021,
  ImImageUploadEnd: 10022,
  UserState: 10023,
  DisconnectUser: 10025,
  NoDisturb: 10026,
  AddUserToImList: 10034,
} as const;

export function quote(s: string): string {
  let out = '"';
  for (const c of s) {
    switch (c) {
      case '"': out += '\\"'; break;
      case '\\': out += '\\\\'; break;
      case '/': out += '\\/'; break;
      case '\u0000': out += '\\u0000'; break;
      default: out += c;
    }
  }
  return out + '"';
}

export type WireValue = string | number | boolean;

// Members in the order given; integers must be whole numbers.
export function writeObject(members: Array<[string, WireValue]>): string {
  const parts = members.map(([k, v]) => {
    let value: string;
    if (typeof v === 'string') value = quote(v);
    else if (typeof v === 'boolean') value = v ? 'true' : 'false';
    else value = String(Math.trunc(v));
    return quote(k) + ':' + value;
  });
  return '{' + parts.join(',') + '}';
}

export function buildPacket(code: number, inner: string): string {
  return writeObject([['protocol', code], ['data', inner], ['version', ProtocolVersion]]);
}

export interface Packet {
  code: number;
  data: Record<string, unknown>;
}

function asObject(v: unknown): Record<string, unknown> | null {
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : null;
}

// One received envelope; null when it is not one (the packet is dropped).
export function resolvePacket(text: string): Packet | null {
  let envelope: unknown;
  try {
    envelope = JSON.parse(text);
  } catch {
    return null;
  }
  const o = asObject(envelope);
  if (!o) return null;
  const code = int(o, 'protocol');
  let data: Record<string, unknown> = {};
  const raw = o['data'];
  if (typeof raw === 'string') {
    if (raw.trim() !== '') {
      try {
        data = asObject(JSON.parse(raw)) ?? {};
      } catch {
        return null;
      }
    }
  } else if (asObject(raw)) {
    data = raw as Record<string, unknown>;
  }
  return { code, data };
}

// Members read by name; a missing or mistyped one reads as 0, "" or false.
export function int(o: Record<string, unknown>, key: string): number {
  const v = o[key];
  if (typeof v === 'number' && Number.isFinite(v)) return Math.trunc(v);
  if (typeof v === 'boolean') return v ? 1 : 0;
  return 0;
}

export function str(o: Record<string, unknown>, key: string): string {
  const v = o[key];
  if (typeof v === 'string') return v;
  if (typeof v === 'number') return String(v);
  return '';
}

export function bool(o: Record<string, unknown>, key: string): boolean {
  const v = o[key];
  if (typeof v === 'boolean') return v;
  if (typeof v === 'number') return v !== 0;
  return false;
}

export function array(o: Record<string, unknown>, key: string): Record<string, unknown>[] {
  const v = o[key];
  if (!Array.isArray(v)) return [];
  return v.map(asObject).filter((x): x is Record<string, unknown> => x !== null);
}

// An object carried as JSON text (the contact list, a room's user list).
export function parseText(text: string): Record<string, unknown> {
  try {
    return asObject(JSON.parse(text)) ?? {};
  } catch {
    return {};
  }
}
