import { test } from 'node:test';
import assert from 'node:assert/strict';
import { checkSend, enterRule, listsUser, loginErrorMessage, passwordTransportAllowed, roomMessageName, sendRefusalText, webSocketAddress, type SendRefusal } from '../src/rules.js';
import { buildTree, friendGroups, friendNodeText, parseFriendList } from '../src/contacts.js';
import { ReconnectState, delaySeconds } from '../src/reconnect.js';
import { emptyMe, type Contact, type Room } from '../src/records.js';
import { courseText, roomUsersOf } from '../src/inbound.js';

const me = (UserType: number, IBTeach = false, UserId = 'u1') => ({ ...emptyMe(), UserId, UserType, IBTeach });
const contact = (over: Partial<Contact>): Contact => ({ UserId: 'p', Deptid: '01', UserType: 4, Sex: 0, NickName: 'P',
  PhoneNum: '', IsOnline: true, NoDisturb: false, ...over });
const room = (over: Partial<Room>): Room => ({ RoomID: 1, RoomName: 'r', UserCount: 0, CreateUser: 'zj01', NickName: '',
  NeedPwd: false, Mark: '', Deptid: '01', BackList: '', AssistantList: '', IsCreateUserOnline: false, CreateTime: '',
  Notice: '', ZelBeginTime: 0, ZelEndTime: 0, ...over });

test('login errors in the desktop\'s words', () => {
  assert.equal(loginErrorMessage(5, ''), '用户名或密码错误！');
  assert.equal(loginErrorMessage(1, ''), '该帐号已经登录！');
  assert.equal(loginErrorMessage(6, ''), '该账号已被限制登录，请联系您的财富顾问！');
  assert.match(loginErrorMessage(4, 'http://site'), /http:\/\/site 下载最新版本/);
  assert.equal(loginErrorMessage(0, ''), '');
});

test('entering rooms', () => {
  const cases: Array<[ReturnType<typeof me>, Partial<Room>, string]> = [
    [me(1), {}, 'WithoutPassword'],
    [me(1), { NeedPwd: true }, 'AskPassword'],
    [me(1, true), { NeedPwd: true }, 'WithoutPassword'],
    [me(1), { BackList: 'x|U1|' }, 'Blacklisted'],
    [me(2, false, 'zj01'), { NeedPwd: true }, 'WithoutPassword'],
    [me(2, false, 'zj02'), { NeedPwd: true }, 'AskPassword'],
    [me(99), { NeedPwd: true }, 'WithoutPassword'],
    [me(7), {}, 'Nothing'],
  ];
  for (const [m, r, rule] of cases) assert.equal(enterRule(m, room(r)), rule, JSON.stringify([m.UserType, r]));
});

test('who a room lists and how names read', () => {
  const user = (UserType: number, UserId = 'x') => ({ UserId, NickName: 'n', UserType, Sex: 0 });
  assert.equal(listsUser(me(1), '', user(1)), false);
  assert.equal(listsUser(me(1), '', user(2)), true);
  assert.equal(listsUser(me(1), 'gw01|', user(4, 'gw01')), true);
  assert.equal(listsUser(me(1), '', user(4, 'gw01')), false);
  assert.equal(listsUser(me(2), '', user(1)), true);
  const item = { FromUser: 'u1', FromUserType: 1, FromNickName: '我' };
  assert.equal(roomMessageName(me(1), item, false, ''), '我');
  assert.equal(roomMessageName(me(1), item, true, '王专家'), '我对王专家说');
  assert.equal(roomMessageName(me(1), { ...item, FromUser: 'kf', FromUserType: 3 }, true, 'x'), '管理员');
  assert.equal(roomMessageName(me(99), item, true, 'B'), '我对B说');
});

test('private send rules', () => {
  const cases: Array<[ReturnType<typeof me>, Contact | undefined, string, SendRefusal]> = [
    [me(1), contact({ UserType: 2 }), 'hi', 'VipOnly'],
    [me(1, true), contact({ UserType: 2 }), 'hi', 'None'],
    [me(4), contact({ UserType: 2 }), '', 'VipOnly'],
    [me(1), contact({}), '  ', 'EmptyText'],
    [me(1), contact({ IsOnline: false }), 'hi', 'PeerOffline'],
    [me(1), undefined, 'hi', 'PeerOffline'],
    [me(1), contact({ NoDisturb: true }), 'hi', 'NoDisturb'],
    [me(4), contact({ UserType: 1, NoDisturb: true }), 'hi', 'None'],
  ];
  for (const [m, peer, text, refusal] of cases) assert.equal(checkSend(m, peer, text), refusal, JSON.stringify([m, peer, text]));
  assert.equal(sendRefusalText('PeerOffline'), '该用户不在线不能对其发送即时消息，请选择发送短信功能！');
});

test('the contact tree is grouped as on the desktop', () => {
  assert.deepEqual(friendGroups(1).map(g => g.name), ['Vornex客服', '我的财富顾问', '我的专家']);
  assert.deepEqual(friendGroups(2).map(g => g.name), ['Vornex客服', '我的客户', '财富顾问']);
  assert.deepEqual(friendGroups(99).map(g => g.userType), [3, 2, 4, 1]);
  assert.deepEqual(friendGroups(0), []);
  const list = JSON.stringify({ userlist: [
    { userid: 'gw01', deptid: '01', nickname: '顾问', usertype: 4, isonline: false, phonenum: '010-1' },
    { userid: 'zj01', nickname: '专家', usertype: 2, isonline: true },
    { userid: 'ZJ01', nickname: 'again', usertype: 2 },
    { userid: 'KH01', nickname: 'me', usertype: 1 },
    { userid: '', nickname: 'nobody', usertype: 3 },
    { userid: 'gw02', nickname: '顾问二', usertype: 4, isonline: true },
  ] });
  const contacts = parseFriendList(list, 'kh01');
  assert.deepEqual(contacts.map(c => c.UserId), ['gw01', 'zj01', 'gw02']);
  const tree = buildTree(1, contacts);
  assert.deepEqual(tree.map(g => g.text), ['Vornex客服[0/0]', '我的财富顾问[1/2]', '我的专家[1/1]']);
  assert.deepEqual(tree[1].members.map(c => c.UserId), ['gw02', 'gw01']);
  assert.equal(friendNodeText(1, contacts[0]), '顾问[gw01]直线:010-1');
  assert.equal(friendNodeText(99, contacts[0]), '(01)顾问[gw01]');
  assert.deepEqual(parseFriendList('not json', 'kh01'), []);
});

test('reconnect schedule: 1, 2, 5, 10, 15, 30 s, then every 30 s', () => {
  assert.deepEqual([1, 2, 3, 4, 5, 6, 7, 20].map(delaySeconds), [1, 2, 5, 10, 15, 30, 30, 30]);
  const r = new ReconnectState();
  assert.equal(r.tick(), false);
  assert.equal(r.linkLost(), true);
  assert.equal(r.linkLost(), false);
  const attemptsAt: number[] = [];
  for (let second = 1; second <= 200; ++second) if (r.tick()) attemptsAt.push(second);
  assert.deepEqual(attemptsAt, [1, 3, 8, 18, 33, 63, 93, 123, 153, 183]);
  r.refused('用户名或密码错误！');
  assert.equal(r.panelText(), '第10次连接未成功：用户名或密码错误！');
  r.loggedIn();
  assert.equal(r.running, false);
  assert.equal(r.tick(), false);
});

test('passwords go over plain HTTP only to this machine', () => {
  const cases: Array<[string, string, boolean]> = [
    ['https:', 'chat.example', true],
    ['http:', '127.0.0.1', true],
    ['http:', 'localhost', true],
    ['http:', '[::1]', true],
    ['http:', 'chat.example', false],
    ['http:', '10.0.0.5', false],
    ['http:', '127.0.0.1.evil.example', false],
    ['file:', '', false],
  ];
  for (const [protocol, host, ok] of cases) assert.equal(passwordTransportAllowed(protocol, host), ok, protocol + host);
  assert.equal(webSocketAddress('https:', 'chat.example'), 'wss://chat.example/ws');
  assert.equal(webSocketAddress('http:', '127.0.0.1:8080'), 'ws://127.0.0.1:8080/ws');
});

test('records of the room list and user lists', () => {
  assert.deepEqual(roomUsersOf('{"userlist":[{"userid":"zj01","username":"王","usertype":2,"sex":0},{"userid":""}]}'),
    [{ UserId: 'zj01', NickName: '王', UserType: 2, Sex: 0 }]);
  const nine = Date.UTC(2027, 0, 2, 9, 30) / 1000;
  assert.equal(courseText(room({ ZelBeginTime: nine, ZelEndTime: nine + 5400 })), '09:30-11:00');
  assert.equal(courseText(room({})), '');
});
