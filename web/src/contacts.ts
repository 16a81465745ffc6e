// The contact tree as the desktop groups it: the groups each kind of user sees, node texts, and
// the contact list text the server sends.

import type { Contact } from './records.js';
import { array, bool, int, parseText, str } from './wire.js';

export interface FriendGroup {
  userType: number;
  name: string;
}

export function friendGroups(ownType: number): FriendGroup[] {
  const service = { userType: 3, name: 'Vornex客服' };
  const customers = { userType: 1, name: '我的客户' };
  const myAdvisers = { userType: 4, name: '我的财富顾问' };
  const experts = { userType: 2, name: '我的专家' };
  switch (ownType) {
    case 1: return [service, myAdvisers, experts];
    case 2: return [service, customers, { userType: 4, name: '财富顾问' }];
    case 3: return [service, customers, myAdvisers, experts];
    case 4: return [service, customers, experts];
    case 99: return [service, experts, myAdvisers, customers];
    default: return [];
  }
}

export function groupNodeText(name: string, online: number, members: number): string {
  return `${name}[${online}/${members}]`;
}

export function friendNodeText(ownType: number, f: Contact): string {
  const idPart = `${f.NickName}[${f.UserId}]`;
  if (ownType === 99) return `(${f.Deptid})${idPart}`;
  if (ownType === 1 && f.UserType === 4 && f.PhoneNum.trim() !== '') return `${idPart}直线:${f.PhoneNum}`;
  return idPart;
}

// The "userlist" records, the own entry left out; entries without an id skipped, of a repeated
// id (in any case) the first kept.
export function parseFriendList(text: string, ownId: string): Contact[] {
  const seen = new Set<string>();
  const out: Contact[] = [];
  for (const o of array(parseText(text), 'userlist')) {
    const id = str(o, 'userid');
    const key = id.toLowerCase();
    if (id.trim() === '' || key === ownId.toLowerCase() || seen.has(key)) continue;
    seen.add(key);
    out.push({ UserId: id, Deptid: str(o, 'deptid'), UserType: int(o, 'usertype'), Sex: int(o, 'sex'),
      NickName: str(o, 'nickname'), PhoneNum: str(o, 'phonenum'), IsOnline: bool(o, 'isonline'),
      NoDisturb: false });
  }
  return out;
}

export interface GroupNode {
  group: FriendGroup;
  text: string;
  members: Contact[];
}

// The tree: each group's members, online ones first, in list order otherwise.
export function buildTree(ownType: number, contacts: Contact[]): GroupNode[] {
  return friendGroups(ownType).map(group => {
    const members = contacts.filter(c => c.UserType === group.userType);
    const online = members.filter(c => c.IsOnline);
    const sorted = [...online, ...members.filter(c => !c.IsOnline)];
    return { group, text: groupNodeText(group.name, online.length, members.length), members: sorted };
  });
}
