import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ProtocolVersion, buildPacket, quote, resolvePacket, writeObject } from '../src/wire.js';
import * as req from '../src/requests.js';
import { emptyMe, type Room } from '../src/records.js';

test('strings escape only the quotation mark, backslash, slash and U+0000', () => {
  const cases: Array<[string, string]> = [
    ['a"b', '"a\\"b"'],
    ['a\\b', '"a\\\\b"'],
    ['</script>', '"<\\/script>"'],
    ['\u0000', '"\\u0000"'],
    ['中文\r\n\t', '"中文\r\n\t"'],
  ];
  for (const [input, written] of cases) assert.equal(quote(input), written, input);
});

test('the envelope carries the inner text escaped a second time and reads back unchanged', () => {
  const inner = writeObject([['content', 'say "hi" \\ /']]);
  const packet = buildPacket(10006, inner);
  assert.equal(packet, '{"protocol":10006,"data":"{\\"content\\":\\"say \\\\\\"hi\\\\\\" \\\\\\\\ \\\\\\/\\"}","version":34}');
  assert.ok(ProtocolVersion >= 34);
  assert.deepEqual(resolvePacket(packet), { code: 10006, data: { content: 'say "hi" \\ /' } });
});

test('received envelopes: data as text or object, empty, or unreadable', () => {
  assert.deepEqual(resolvePacket('{"protocol":10008,"data":"{}"}'), { code: 10008, data: {} });
  assert.deepEqual(resolvePacket('{"protocol":10008,"data":{"roomid":3}}'), { code: 10008, data: { roomid: 3 } });
  assert.deepEqual(resolvePacket('{"protocol":10000}'), { code: 10000, data: {} });
  assert.equal(resolvePacket(''), null);
  assert.equal(resolvePacket('{"protocol":10006,"data":"{broken"}'), null);
  assert.equal(resolvePacket('[1]'), null);
});

const me = { ...emptyMe(), UserId: 'kh01', UserPwd: 'p"w', NickName: '客户张三', UserType: 1, Deptid: '01', Sex: 1 };
const room: Room = { RoomID: 1, RoomName: 'r', UserCount: 0, CreateUser: 'zj01', NickName: '', NeedPwd: false,
  Mark: '', Deptid: '01', BackList: '', AssistantList: '', IsCreateUserOnline: false, CreateTime: '', Notice: '',
  ZelBeginTime: 0, ZelEndTime: 0 };

function inner(packet: string): string {
  return JSON.parse(packet).data as string;
}

test('requests carry the desktop program\'s keys in its order', () => {
  const cases: Array<[string, string, number]> = [
    [req.login(me), '{"userid":"kh01","userpwd":"p\\"w"}', 10018],
    [req.connect(me), '{"userid":"kh01","sex":1,"userpwd":"p\\"w","usertype":1,"deptid":"01"}', 10001],
    [req.heartbeat(me, new Date(2027, 0, 2, 3, 4, 5)), '{"deptid":"01","userid":"kh01","datetime":"2027-01-02 03:04:05"}', 10000],
    [req.friendList(me), '{"userid":"kh01"}', 10021],
    [req.enterRoom(me, room, 'pw'), '{"userid":"kh01","username":"客户张三","userpwd":"p\\"w","usertype":1,"deptid":"01","sex":1,"roomid":1,"roompwd":"pw","createuser":"zj01"}', 10005],
    [req.exitRoom(me, room), '{"userid":"kh01","nickname":"客户张三","usertype":1,"roomid":1,"deptid":"01","createuser":"zj01"}', 10012],
    [req.sendMes(me, { room, toUser: '', toUserType: 0, content: 'hi', font: '{}' }),
      '{"deptid":"01","roomid":1,"fromusertype":1,"fromuseribteach":false,"fromuser":"kh01","fromnickname":"客户张三","tousertype":0,"touser":"","content":"hi","font":"{}","isalone":false,"imgdata":"","kuaixun":"","goodstype":""}', 10006],
    [req.sendMes(me, { room, toUser: 'zj01', toUserType: 2, content: 'hi', font: '{}' }),
      '{"deptid":"01","roomid":1,"fromusertype":1,"fromuseribteach":false,"fromuser":"kh01","fromnickname":"客户张三","tousertype":2,"touser":"zj01","content":"hi","font":"{}","isalone":true,"imgdata":"","kuaixun":"","goodstype":""}', 10006],
    [req.sendImMessage(me, { toUser: 'gw01', toUserType: 4, content: 'hi', font: '{}' }),
      '{"fromusertype":1,"fromuser":"kh01","fromnickname":"客户张三","tousertype":4,"touser":"gw01","content":"hi","font":"{}","imgdata":""}', 10019],
    [req.setNoDisturb(me, true), '{"deptid":"01","userid":"kh01","allowdisturb":true}', 10026],
  ];
  for (const [packet, expected, code] of cases) {
    assert.equal(inner(packet), expected);
    assert.equal(JSON.parse(packet).protocol, code);
    assert.equal(JSON.parse(packet).version, ProtocolVersion);
  }
});
