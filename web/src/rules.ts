// The desktop program's rules that the web client follows: login errors, entering rooms, who is
// listed in a room, who may send a private message, and where a password may be typed.

import { inBarList, sameUser, type Contact, type Me, type Room, type RoomUser } from './records.js';

export function loginErrorMessage(errorid: number, siteAddress: string): string {
  switch (errorid) {
    case 1: return '该帐号已经登录！';
    case 2: return '登录失败！服务器错误！';
    case 3: return '无法连接到服务器，请检查网络连接！';
    case 4: return '客户端版本太低，请尽快升级，如升级后仍无法使用，请访问Vornex官方网址 ' + siteAddress +
      ' 下载最新版本软件后重新覆盖安装即可！';
    case 5: return '用户名或密码错误！';
    case 6: return '该账号已被限制登录，请联系您的财富顾问！';
    default: return '';
  }
}

export type EnterRule = 'Blacklisted' | 'AskPassword' | 'WithoutPassword' | 'Nothing';

export function enterRule(me: Me, room: Room): EnterRule {
  if (inBarList(room.BackList, me.UserId)) return 'Blacklisted';
  switch (me.UserType) {
    case 1:
    case 4:
      return !room.NeedPwd || me.IBTeach ? 'WithoutPassword' : 'AskPassword';
    case 2:
      return room.CreateUser === me.UserId || !room.NeedPwd ? 'WithoutPassword' : 'AskPassword';
    case 3:
    case 99:
      return 'WithoutPassword';
    default:
      return 'Nothing';
  }
}

export const BlacklistedText = '您已经被加入该直播间的黑名单了！';

const isStaffAdmin = (t: number) => t === 3 || t === 99;

export function seesEveryone(me: Me, assistantList: string): boolean {
  return me.UserType === 2 || isStaffAdmin(me.UserType) || (me.UserType === 4 && inBarList(assistantList, me.UserId));
}

export function listsUser(me: Me, assistantList: string, user: RoomUser): boolean {
  if (seesEveryone(me, assistantList)) return true;
  if (me.UserType !== 1 && me.UserType !== 4) return false;
  return user.UserType === 2 || isStaffAdmin(user.UserType) ||
    (user.UserType === 4 && inBarList(assistantList, user.UserId));
}

export function roleLabel(userType: number, isAssistant: boolean): string {
  switch (userType) {
    case 1: return '客户';
    case 2: return '专家';
    case 3: return '部门管理员';
    case 4: return isAssistant ? '助理' : '财富顾问';
    case 99: return '系统管理员';
    default: return '';
  }
}

export interface NamedItem {
  FromUser: string;
  FromUserType: number;
  FromNickName: string;
}

export function roomMessageName(me: Me, item: NamedItem, alone: boolean, toName: string): string {
  if (!alone) return item.FromNickName;
  if (isStaffAdmin(me.UserType)) return `${item.FromNickName}对${toName}说`;
  let name = item.FromNickName;
  if (item.FromUserType === 3) name = '管理员';
  else if (item.FromUserType === 99) name = '系统';
  if (sameUser(item.FromUser, me.UserId)) name = `我对${toName}说`;
  return name;
}

export const VipOnlyText = '此功能为VIP专享，请联系您的财富顾问或咨询Vornex客服！';

export type SendRefusal = 'None' | 'VipOnly' | 'EmptyText' | 'PeerOffline' | 'NoDisturb';

export function needsVipFor(me: Me, peerType: number): boolean {
  return (me.UserType === 1 || me.UserType === 4) && peerType === 2 && !me.IBTeach;
}

export function checkSend(me: Me, peer: Contact | undefined, text: string): SendRefusal {
  if (peer && needsVipFor(me, peer.UserType)) return 'VipOnly';
  if (text.trim() === '') return 'EmptyText';
  if (!peer || !peer.IsOnline) return 'PeerOffline';
  if (me.UserType === 1 && peer.NoDisturb) return 'NoDisturb';
  return 'None';
}

export function sendRefusalText(r: SendRefusal): string {
  switch (r) {
    case 'VipOnly': return VipOnlyText;
    case 'PeerOffline': return '该用户不在线不能对其发送即时消息，请选择发送短信功能！';
    case 'NoDisturb': return '该用户设置了免打扰功能,暂时无法对其发送消息！';
    default: return '';
  }
}

export const PlainPasswordText =
  '此页面未经加密（http://），登录密码会以明文传送。请通过 https:// 地址打开本页面后再登录。';

// A password goes over plain HTTP only to this machine.
export function passwordTransportAllowed(protocol: string, hostname: string): boolean {
  if (protocol === 'https:') return true;
  if (protocol !== 'http:') return false;
  const h = hostname.toLowerCase().replace(/^\[|\]$/g, '');
  return h === 'localhost' || h === '::1' || /^127\.\d+\.\d+\.\d+$/.test(h);
}

// The address of the chat service next to the page: ws:// under http, wss:// under https.
export function webSocketAddress(protocol: string, host: string): string {
  return `${protocol === 'https:' ? 'wss' : 'ws'}://${host}/ws`;
}
