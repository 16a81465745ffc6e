// Inbound inner objects read into records, by the desktop's keys.

import { bool, int, str } from './wire.js';
import type { Room, RoomMessage, RoomUser } from './records.js';
import { array, parseText } from './wire.js';

type Obj = Record<string, unknown>;

export function roomOf(o: Obj): Room {
  return {
    RoomID: int(o, 'roomid'), RoomName: str(o, 'roomname'), UserCount: int(o, 'usercount'),
    CreateUser: str(o, 'createuser'), NickName: str(o, 'nickname'), NeedPwd: bool(o, 'needpwd'),
    Mark: str(o, 'roommark'), Deptid: str(o, 'roomdeptid'), BackList: str(o, 'backlist'),
    AssistantList: str(o, 'assistantlist'), IsCreateUserOnline: bool(o, 'isonline'),
    CreateTime: str(o, 'createtime'), Notice: '', ZelBeginTime: int(o, 'zelbegintime'),
    ZelEndTime: int(o, 'zelendtime'),
  };
}

export function roomMessageOf(o: Obj): RoomMessage {
  return {
    RoomID: int(o, 'roomid'), Deptid: str(o, 'deptid'), FromUser: str(o, 'fromuser'),
    ToUser: str(o, 'touser'), FromUserType: int(o, 'fromusertype'),
    FromUserIBTeach: bool(o, 'fromuseribteach'), FromNickName: str(o, 'fromnickname'),
    CreateDate: str(o, 'createdate'), Content: str(o, 'content'), FontString: str(o, 'font'),
    ImgData: str(o, 'imgdata'), IsAlone: bool(o, 'isalone'), IsHistory: bool(o, 'Ishistory'),
  };
}

// An instruction: its sender is always shown as the room's expert.
export function orderOf(o: Obj): RoomMessage {
  return { ...roomMessageOf(o), FromUserType: 2, IsAlone: false, ImgData: '' };
}

export function imMessageOf(o: Obj): RoomMessage {
  return { ...roomMessageOf(o), RoomID: 0, IsAlone: true, IsHistory: false };
}

// A room's user list text: {"userlist":[{userid, username, usertype, sex}]}.
export function roomUsersOf(text: string): RoomUser[] {
  return array(parseText(text), 'userlist')
    .map(u => ({ UserId: str(u, 'userid'), NickName: str(u, 'username'), UserType: int(u, 'usertype'), Sex: int(u, 'sex') }))
    .filter(u => u.UserId !== '');
}

// Course times as the list shows them: "09:30-11:00", and whether one runs now.
export function courseText(room: Room): string {
  if (!room.ZelBeginTime || !room.ZelEndTime) return '';
  const hm = (s: number) => {
    const d = new Date(s * 1000);
    return `${String(d.getUTCHours()).padStart(2, '0')}:${String(d.getUTCMinutes()).padStart(2, '0')}`;
  };
  return `${hm(room.ZelBeginTime)}-${hm(room.ZelEndTime)}`;
}

// The local clock in seconds since 1970, as the server gives course times.
export function localSeconds(now: Date): number {
  return Math.floor(now.getTime() / 1000) - now.getTimezoneOffset() * 60;
}

export function hasCourse(room: Room, now: Date): boolean {
  const t = localSeconds(now);
  return room.ZelBeginTime <= t && t < room.ZelEndTime;
}
