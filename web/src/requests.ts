// The requests the web client sends: the same inner objects, keys and order as the desktop's
// TKestAppClient requests.

import { Code, buildPacket, writeObject } from './wire.js';
import type { Me, Room } from './records.js';

export type Packet = string;

export function login(me: Me): Packet {
  return buildPacket(Code.Login, writeObject([['userid', me.UserId], ['userpwd', me.UserPwd]]));
}

export function connect(me: Me): Packet {
  return buildPacket(Code.Connect, writeObject([
    ['userid', me.UserId], ['sex', me.Sex], ['userpwd', me.UserPwd], ['usertype', me.UserType],
    ['deptid', me.Deptid]]));
}

export function formatDateTime(d: Date): string {
  const p = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())} ${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}`;
}

export function heartbeat(me: Me, now: Date): Packet {
  return buildPacket(Code.Heartbeat, writeObject([
    ['deptid', me.Deptid], ['userid', me.UserId], ['datetime', formatDateTime(now)]]));
}

export function friendList(me: Me): Packet {
  return buildPacket(Code.ImFriendList, writeObject([['userid', me.UserId]]));
}

export function enterRoom(me: Me, room: Room, password: string): Packet {
  return buildPacket(Code.EnterRoom, writeObject([
    ['userid', me.UserId], ['username', me.NickName], ['userpwd', me.UserPwd],
    ['usertype', me.UserType], ['deptid', room.Deptid], ['sex', me.Sex], ['roomid', room.RoomID],
    ['roompwd', password], ['createuser', room.CreateUser]]));
}

export function exitRoom(me: Me, room: Room): Packet {
  return buildPacket(Code.ExitRoom, writeObject([
    ['userid', me.UserId], ['nickname', me.NickName], ['usertype', me.UserType],
    ['roomid', room.RoomID], ['deptid', room.Deptid], ['createuser', room.CreateUser]]));
}

export interface OutgoingRoomMessage {
  room: Room;
  toUser: string;
  toUserType: number;
  content: string;
  font: string;
}

export function sendMes(me: Me, m: OutgoingRoomMessage): Packet {
  return buildPacket(Code.SendMes, writeObject([
    ['deptid', m.room.Deptid], ['roomid', m.room.RoomID], ['fromusertype', me.UserType],
    ['fromuseribteach', me.IBTeach], ['fromuser', me.UserId], ['fromnickname', me.NickName],
    ['tousertype', m.toUserType], ['touser', m.toUser], ['content', m.content], ['font', m.font],
    ['isalone', m.toUser !== ''], ['imgdata', ''], ['kuaixun', ''], ['goodstype', '']]));
}

export interface OutgoingImMessage {
  toUser: string;
  toUserType: number;
  content: string;
  font: string;
}

export function sendImMessage(me: Me, m: OutgoingImMessage): Packet {
  return buildPacket(Code.ImMessage, writeObject([
    ['fromusertype', me.UserType], ['fromuser', me.UserId], ['fromnickname', me.NickName],
    ['tousertype', m.toUserType], ['touser', m.toUser], ['content', m.content], ['font', m.font],
    ['imgdata', '']]));
}

export function setNoDisturb(me: Me, noDisturb: boolean): Packet {
  return buildPacket(Code.NoDisturb, writeObject([
    ['deptid', me.Deptid], ['userid', me.UserId], ['allowdisturb', noDisturb]]));
}
