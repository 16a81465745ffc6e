// The page: login, the room list, the rooms, the contacts and the conversations, wired to the
// chat link. What a role may do is the server's to check; the page only follows the desktop's
// rules for what it shows.

import * as req from './requests.js';
import { ChatLink } from './link.js';
import { byId, el } from './dom.js';
import { Code, bool, int, str, type Packet } from './wire.js';
import { emptyMe, inBarList, sameUser, type Contact, type Me, type Room, type RoomUser } from './records.js';
import { courseText, hasCourse, imMessageOf, orderOf, roomMessageOf, roomOf, roomUsersOf } from './inbound.js';
import { BlacklistedText, checkSend, enterRule, listsUser, loginErrorMessage, passwordTransportAllowed,
  PlainPasswordText, roleLabel, roomMessageName, sendRefusalText, webSocketAddress } from './rules.js';
import { buildTree, friendNodeText, parseFriendList } from './contacts.js';
import { ReconnectState } from './reconnect.js';
import { defaultFont, encodeMesText, faceCode, FaceCount, faceNumber, fontToStr, memoToMessageText } from './markup.js';
import { reloadPicture, renderReceived, setWebRoots } from './sanitize.js';
import { MessagePane, type PaneEntry } from './pane.js';
import { messageHeader } from './header.js';
import { toast } from './toast.js';

interface RoomView {
  room: Room;
  password: string;
  tab: HTMLButtonElement;
  panel: HTMLElement;
  pub: MessagePane;
  lab: MessagePane;
  notice: HTMLElement;
  users: RoomUser[];
  userList: HTMLElement | null;
  recipient: HTMLSelectElement;
}

interface TalkView {
  peer: Contact;
  tab: HTMLButtonElement;
  panel: HTMLElement;
  pane: MessagePane;
}

const state = {
  me: emptyMe(),
  link: null as ChatLink | null,
  loggedIn: false,
  reconnect: new ReconnectState(),
  reconnectTimer: undefined as number | undefined,
  rooms: new Map<number, Room>(),
  views: new Map<number, RoomView>(),
  enterAgain: new Map<number, string>(),
  asked: new Map<number, string>(),
  contacts: [] as Contact[],
  talks: new Map<string, TalkView>(),
  siteAddress: '',
};

const tabs = () => byId<HTMLElement>('tabs');
const panes = () => byId<HTMLElement>('panes');

function selectTab(id: string): void {
  for (const b of tabs().querySelectorAll<HTMLButtonElement>('[role=tab]')) {
    const on = b.dataset.pane === id;
    b.setAttribute('aria-selected', String(on));
    b.tabIndex = on ? 0 : -1;
  }
  for (const p of panes().querySelectorAll<HTMLElement>('[role=tabpanel]'))
    p.classList.toggle('active', p.id === id);
  document.body.dataset.current = id;
}

function addTab(id: string, caption: string, panel: HTMLElement, closable: () => void): HTMLButtonElement {
  const tab = el('button', { type: 'button', id: 'tab-' + id, textContent: caption,
    aria: { role: 'tab', 'aria-controls': id, 'aria-selected': 'false' } });
  tab.dataset.pane = id;
  tab.addEventListener('click', () => selectTab(id));
  const close = el('button', { type: 'button', cls: 'tab-close', textContent: '×', aria: { 'aria-label': '关闭' + caption } });
  close.addEventListener('click', closable);
  tabs().append(el('span', { cls: 'tab-wrap' }, tab, close));
  panel.id = id;
  panel.setAttribute('role', 'tabpanel');
  panel.setAttribute('aria-labelledby', tab.id);
  panes().append(panel);
  return tab;
}

function removeTab(tab: HTMLButtonElement, panel: HTMLElement): void {
  const wasCurrent = document.body.dataset.current === panel.id;
  tab.parentElement?.remove();
  panel.remove();
  if (wasCurrent) selectTab('roomlist');
}

// --- login ---

function showLogin(message = ''): void {
  byId('app').hidden = true;
  byId('login').hidden = false;
  byId('login-error').textContent = message;
}

function submitLogin(e: Event): void {
  e.preventDefault();
  const user = byId<HTMLInputElement>('account').value.trim();
  const password = byId<HTMLInputElement>('password').value;
  if (!passwordTransportAllowed(location.protocol, location.hostname)) {
    byId('login-error').textContent = PlainPasswordText;
    return;
  }
  if (!user || !password) {
    byId('login-error').textContent = '请输入账号和密码！';
    return;
  }
  state.me = { ...emptyMe(), UserId: user, UserPwd: password };
  byId('login-error').textContent = '正在登录，请稍候……';
  byId<HTMLButtonElement>('login-button').disabled = true;
  openLink();
}

function openLink(): void {
  state.link?.close();
  state.link = new ChatLink(webSocketAddress(location.protocol, location.host), state.me,
    { onPacket: onPacket, onClosed: onClosed });
  state.link.login();
}

function onLogin(d: Record<string, unknown>): void {
  state.link!.startHeartbeat();
  const errorid = int(d, 'errorid');
  const me = state.me;
  if (errorid !== 0) {
    const text = loginErrorMessage(errorid, state.siteAddress) || `登录失败（${errorid}）！`;
    state.link!.send(req.friendList(me));
    if (state.reconnect.running) {
      state.reconnect.refused(text);
      showReconnect();
    } else {
      state.link!.close();
      byId<HTMLButtonElement>('login-button').disabled = false;
      showLogin(text);
    }
    return;
  }
  Object.assign(me, {
    Deptid: str(d, 'deptid'), UserType: int(d, 'usertype'), IBTeach: bool(d, 'fromuseribteach'),
    Sex: int(d, 'sex'), NickName: str(d, 'nickname'), EnumModule: str(d, 'enummodule'),
  } satisfies Partial<Me>);
  setWebRoots(str(d, 'imagewebroot'), str(d, 'filewebroot'));
  state.loggedIn = true;
  state.reconnect.loggedIn();
  hideReconnect();
  byId('login').hidden = true;
  byId('app').hidden = false;
  byId<HTMLButtonElement>('login-button').disabled = false;
  byId<HTMLInputElement>('password').value = '';
  byId('me').textContent = `${me.NickName}[${me.UserId}] ${roleLabel(me.UserType, false)}`;
  setNoticeStrip(str(d, 'fnotice'));
  state.link!.send(req.friendList(me));
  // The room service is joined at every login; the list and the rooms follow.
  state.link!.send(req.connect(me));
}

function logout(): void {
  state.loggedIn = false;
  for (const v of state.views.values()) state.link?.send(req.exitRoom(state.me, v.room));
  state.link?.close();
  state.link = null;
  stopReconnect();
  closeEverything();
  state.enterAgain.clear();
  state.me = emptyMe();
  showLogin('');
}

function closeEverything(): void {
  for (const v of [...state.views.values()]) closeRoomView(v);
  for (const t of [...state.talks.values()]) removeTab(t.tab, t.panel);
  state.talks.clear();
  state.rooms.clear();
  state.contacts = [];
  renderRoomList();
  renderContacts();
}

// --- reconnect ---

function onClosed(): void {
  if (!state.loggedIn) {
    if (!state.reconnect.running) {
      byId<HTMLButtonElement>('login-button').disabled = false;
      showLogin(loginErrorMessage(3, ''));
    }
    return;
  }
  state.loggedIn = false;
  // The rooms open now are entered again after the next login; their panes fill from the replay.
  for (const v of [...state.views.values()]) {
    state.enterAgain.set(v.room.RoomID, v.password);
    closeRoomView(v);
  }
  state.rooms.clear();
  renderRoomList();
  for (const c of state.contacts) c.IsOnline = false;
  renderContacts();
  if (state.reconnect.linkLost()) {
    showReconnect();
    state.reconnectTimer = window.setInterval(() => {
      if (state.reconnect.tick()) openLink();
      showReconnect();
    }, 1000);
  }
}

function showReconnect(): void {
  if (!state.reconnect.running) return hideReconnect();
  byId('reconnect').hidden = false;
  byId('reconnect-text').textContent = state.reconnect.panelText();
  byId('reconnect-countdown').textContent = state.reconnect.countdownText();
}

function hideReconnect(): void {
  if (state.reconnectTimer !== undefined) window.clearInterval(state.reconnectTimer);
  state.reconnectTimer = undefined;
  byId('reconnect').hidden = true;
}

function stopReconnect(): void {
  state.reconnect.loggedIn();
  hideReconnect();
}

// --- notices ---

function plainText(html: string): string {
  const box = document.createElement('div');
  box.append(renderReceived(html));
  return (box.textContent ?? '').trim();
}

function setNoticeStrip(html: string): void {
  const strip = byId('notice-strip');
  strip.replaceChildren(renderReceived(html));
  strip.hidden = plainText(html) === '';
}

function onNotice(d: Record<string, unknown>): void {
  const roomId = int(d, 'roomid');
  const type = int(d, 'noticetype');
  const content = str(d, 'content');
  switch (type) {
    case 2:
    case 4: {
      const v = state.views.get(roomId);
      if (!v) return;
      v.notice.replaceChildren(renderReceived(content));
      toast(`直播间【${v.room.RoomName}】公告`, renderReceived(content));
      return;
    }
    case 3:
      setNoticeStrip(content);
      toast('系统公告', renderReceived(content));
      return;
    case 99:
      toast('系统通知', renderReceived(content));
      return;
  }
}

// --- room list ---

function renderRoomList(): void {
  const list = byId('room-list');
  const now = new Date();
  const rows = [...state.rooms.values()].map(r => {
    const button = el('button', { type: 'button', cls: 'room-name', textContent: r.RoomName });
    button.addEventListener('click', () => askEnter(r.RoomID));
    const course = courseText(r);
    return el('li', { cls: 'room-row' + (hasCourse(r, now) ? ' course' : '') }, button,
      el('span', { cls: 'room-info' },
        `专家：${r.NickName}${r.IsCreateUserOnline ? '（在线）' : '（离线）'}`,
        ` 观众：${r.UserCount}`, r.NeedPwd ? ' 需密码' : '', course ? ` 课程：${course}` : '',
        r.Mark ? ` ${r.Mark}` : ''));
  });
  list.replaceChildren(...rows);
  byId('room-list-empty').hidden = rows.length > 0;
}

function askEnter(roomId: number): void {
  const room = state.rooms.get(roomId);
  if (!room) return;
  const existing = state.views.get(roomId);
  if (existing) return selectTab(existing.panel.id);
  switch (enterRule(state.me, room)) {
    case 'Blacklisted':
      return void alert(BlacklistedText);
    case 'Nothing':
      return;
    case 'AskPassword': {
      const password = prompt(`请输入直播间【${room.RoomName}】的密码：`);
      if (password === null) return;
      return enter(room, password);
    }
    case 'WithoutPassword':
      return enter(room, '');
  }
}

function enter(room: Room, password: string): void {
  state.asked.set(room.RoomID, password);
  state.link?.send(req.enterRoom(state.me, room, password));
}

function onRoomList(d: Record<string, unknown>): void {
  const list = d['roomlist'];
  if (!Array.isArray(list)) return;
  for (const o of list) if (o && typeof o === 'object') {
    const r = roomOf(o as Record<string, unknown>);
    state.rooms.set(r.RoomID, r);
  }
  renderRoomList();
  // After a reconnect: the rooms that were open, each once.
  const again = [...state.enterAgain];
  state.enterAgain.clear();
  for (const [id, password] of again) {
    const room = state.rooms.get(id);
    if (room) enter(room, password);
  }
}

// --- rooms ---

function onEnterRoom(d: Record<string, unknown>): void {
  const roomId = int(d, 'roomid');
  const room = state.rooms.get(roomId);
  if (!bool(d, 'ok')) {
    if (state.asked.delete(roomId)) alert(str(d, 'info') || '进入直播间失败！');
    return;
  }
  const userId = str(d, 'userid');
  if (room) {
    room.UserCount = int(d, 'usercount');
    room.AssistantList = str(d, 'assistantlist');
    room.BackList = str(d, 'backlist');
    if (int(d, 'usertype') === 2 && sameUser(userId, room.CreateUser)) room.IsCreateUserOnline = true;
    renderRoomList();
  }
  if (sameUser(userId, state.me.UserId)) {
    if (!room || state.views.has(roomId)) return;
    const view = openRoomView(room, state.asked.get(roomId) ?? '');
    state.asked.delete(roomId);
    view.notice.replaceChildren(renderReceived(str(d, 'notice')));
    selectTab(view.panel.id);
    return;
  }
  const view = state.views.get(roomId);
  if (!view) return;
  addRoomUser(view, { UserId: userId, NickName: str(d, 'username'), UserType: int(d, 'usertype'), Sex: int(d, 'sex') });
}

function openRoomView(room: Room, password: string): RoomView {
  const id = 'room-' + room.RoomID;
  const pub = new MessagePane('公共交流');
  const lab = new MessagePane('交易实验室');
  const notice = el('div', { cls: 'room-notice', aria: { role: 'region', 'aria-label': '最新公告' } });
  const input = el('textarea', { rows: 2, cls: 'compose', aria: { 'aria-label': '消息' } });
  const recipient = el('select', { aria: { 'aria-label': '发送给' } }, el('option', { value: '', textContent: '所有人' }));
  const send = el('button', { type: 'button', textContent: '发送' });
  const faces = facePicker(input);
  const form = el('div', { cls: 'compose-row' }, recipient, faces, input, send);
  const showUsers = !readerOf(room);
  const userList = showUsers ? el('ul', { cls: 'user-list', aria: { 'aria-label': '用户列表' } }) : null;
  const panel = el('section', { cls: 'pane room' },
    el('h2', { textContent: room.RoomName }),
    el('div', { cls: 'notice-box' }, el('h3', { textContent: '最新公告' }), notice),
    el('div', { cls: 'room-body' }, pub.element, lab.element,
      ...(userList ? [el('section', { cls: 'pane-box users', aria: { 'aria-label': '用户列表' } }, el('h3', { textContent: '用户列表' }), userList)] : [])),
    form);
  const close = () => {
    state.link?.send(req.exitRoom(state.me, room));
    closeRoomView(view);
  };
  const tab = addTab(id, room.RoomName, panel, close);
  const view: RoomView = { room, password, tab, panel, pub, lab, notice, users: [], userList, recipient };
  state.views.set(room.RoomID, view);
  const submit = () => sendRoomMessage(view, input);
  send.addEventListener('click', submit);
  input.addEventListener('keydown', e => {
    if (e.key === 'Enter' && e.ctrlKey) { e.preventDefault(); submit(); }
  });
  return view;
}

// Customers, and experts or advisers who do not assist in the room, read without the user list.
function readerOf(room: Room): boolean {
  const me = state.me;
  if (me.UserType === 1) return true;
  if (me.UserType === 2) return !sameUser(me.UserId, room.CreateUser) && !inBarList(room.AssistantList, me.UserId);
  if (me.UserType === 4) return !inBarList(room.AssistantList, me.UserId);
  return false;
}

function closeRoomView(v: RoomView): void {
  state.views.delete(v.room.RoomID);
  removeTab(v.tab, v.panel);
}

function facePicker(input: HTMLTextAreaElement): HTMLElement {
  const grid = el('div', { cls: 'face-grid', hidden: true, aria: { role: 'group', 'aria-label': '表情' } });
  for (let n = 1; n <= FaceCount; ++n) {
    const b = el('button', { type: 'button', cls: 'face', aria: { 'aria-label': '表情' + n } },
      el('img', { src: `faces/${faceNumber(n)}.Gif`, alt: '', width: 24, height: 24, loading: 'lazy' }));
    b.addEventListener('click', () => {
      input.setRangeText(faceCode(n), input.selectionStart, input.selectionEnd, 'end');
      grid.hidden = true;
      input.focus();
    });
    grid.append(b);
  }
  const toggle = el('button', { type: 'button', textContent: '表情', aria: { 'aria-expanded': 'false' } });
  toggle.addEventListener('click', () => {
    grid.hidden = !grid.hidden;
    toggle.setAttribute('aria-expanded', String(!grid.hidden));
  });
  return el('span', { cls: 'face-picker' }, toggle, grid);
}

function sendRoomMessage(v: RoomView, input: HTMLTextAreaElement): void {
  const text = memoToMessageText(input.value.trim());
  if (!text) return;
  const to = v.users.find(u => u.UserId === v.recipient.value);
  if (to && sameUser(to.UserId, state.me.UserId)) return void alert('不能对自己发送消息！');
  state.link?.send(req.sendMes(state.me, { room: v.room, toUser: to?.UserId ?? '', toUserType: to?.UserType ?? 0,
    content: encodeMesText(text, true), font: fontToStr(defaultFont()) }));
  input.value = '';
}

function addRoomUser(v: RoomView, u: RoomUser): void {
  if (!listsUser(state.me, v.room.AssistantList, u)) return;
  v.users = v.users.filter(x => !sameUser(x.UserId, u.UserId));
  v.users.push(u);
  renderRoomUsers(v);
}

function renderRoomUsers(v: RoomView): void {
  const chosen = v.recipient.value;
  v.userList?.replaceChildren(...v.users.map(u =>
    el('li', {}, `${u.NickName}[${u.UserId}] ${roleLabel(u.UserType, inBarList(v.room.AssistantList, u.UserId))}`)));
  v.recipient.replaceChildren(el('option', { value: '', textContent: '所有人' }),
    ...v.users.filter(u => !sameUser(u.UserId, state.me.UserId))
      .map(u => el('option', { value: u.UserId, textContent: u.NickName })));
  v.recipient.value = v.users.some(u => u.UserId === chosen) ? chosen : '';
}

function onRoomUsers(d: Record<string, unknown>): void {
  const v = state.views.get(int(d, 'roomid'));
  if (!v || !bool(d, 'ok')) return;
  v.users = roomUsersOf(str(d, 'data')).filter(u => listsUser(state.me, v.room.AssistantList, u));
  renderRoomUsers(v);
}

function onExitRoom(d: Record<string, unknown>): void {
  const roomId = int(d, 'roomid');
  const userId = str(d, 'userid');
  const room = state.rooms.get(roomId);
  if (room) {
    room.UserCount = int(d, 'usercount');
    if (int(d, 'usertype') === 2 && sameUser(userId, room.CreateUser)) room.IsCreateUserOnline = false;
    renderRoomList();
  }
  const v = state.views.get(roomId);
  if (!v) return;
  v.users = v.users.filter(u => !sameUser(u.UserId, userId));
  renderRoomUsers(v);
}

function onKick(d: Record<string, unknown>): void {
  const v = state.views.get(int(d, 'roomid'));
  const userId = str(d, 'userid').replace(/\|$/, '');
  if (!v) return;
  if (sameUser(userId, state.me.UserId)) {
    closeRoomView(v);
    alert(`您已被请出直播间【${v.room.RoomName}】！`);
  } else {
    v.users = v.users.filter(u => !sameUser(u.UserId, userId));
    renderRoomUsers(v);
  }
}

function entryOf(m: ReturnType<typeof roomMessageOf>, name: string): PaneEntry {
  const h = messageHeader(m.FromUserType, m.FromUserIBTeach, name);
  return { headerClass: h.cls, name: h.name, time: m.CreateDate, content: m.Content,
    font: m.FontString, imgData: m.ImgData };
}

function onRoomMessage(d: Record<string, unknown>): void {
  const m = roomMessageOf(d);
  const v = state.views.get(m.RoomID);
  if (!v) return;
  const toName = v.users.find(u => sameUser(u.UserId, m.ToUser))?.NickName ?? m.ToUser;
  v.pub.append(entryOf(m, roomMessageName(state.me, m, m.IsAlone, toName)));
}

function onInstruction(d: Record<string, unknown>): void {
  const m = orderOf(d);
  const v = state.views.get(m.RoomID);
  if (!v) return;
  const expert = v.room.NickName || m.FromUser;
  v.lab.append(entryOf(m, expert));
}

// --- contacts and conversations ---

function renderContacts(): void {
  const tree = byId('contact-tree');
  const groups = buildTree(state.me.UserType, state.contacts);
  tree.replaceChildren(...groups.map(g => {
    const items = g.members.map(c => {
      const b = el('button', { type: 'button', cls: 'contact' + (c.IsOnline ? ' online' : ' offline'),
        textContent: friendNodeText(state.me.UserType, c) + (c.IsOnline ? '' : '（离线）') });
      b.addEventListener('click', () => selectTab(openTalk(c).panel.id));
      return el('li', { aria: { role: 'treeitem' } }, b);
    });
    const details = el('details', { open: true }, el('summary', { textContent: g.text }),
      el('ul', { aria: { role: 'group' } }, ...items));
    return el('li', { aria: { role: 'treeitem' } }, details);
  }));
  for (const t of state.talks.values()) {
    const c = findContact(t.peer.UserId);
    if (c) t.peer = c;
  }
}

function findContact(id: string): Contact | undefined {
  return state.contacts.find(c => sameUser(c.UserId, id));
}

function openTalk(peer: Contact): TalkView {
  const key = peer.UserId.toLowerCase();
  const existing = state.talks.get(key);
  if (existing) return existing;
  const pane = new MessagePane('与' + peer.NickName + '的对话');
  const input = el('textarea', { rows: 2, cls: 'compose', aria: { 'aria-label': '消息' } });
  const send = el('button', { type: 'button', textContent: '发送' });
  const panel = el('section', { cls: 'pane talk' }, el('h2', { textContent: `${peer.NickName}[${peer.UserId}]` }),
    pane.element, el('div', { cls: 'compose-row' }, facePicker(input), input, send));
  const tab = addTab('talk-' + key.replace(/[^a-z0-9_-]/g, '_'), peer.NickName, panel, () => {
    state.talks.delete(key);
    removeTab(tab, panel);
  });
  const view: TalkView = { peer, tab, panel, pane };
  state.talks.set(key, view);
  const submit = () => sendIm(view, input);
  send.addEventListener('click', submit);
  input.addEventListener('keydown', e => {
    if (e.key === 'Enter' && e.ctrlKey) { e.preventDefault(); submit(); }
  });
  return view;
}

function sendIm(v: TalkView, input: HTMLTextAreaElement): void {
  const peer = findContact(v.peer.UserId);
  const refusal = checkSend(state.me, peer, input.value);
  if (refusal === 'EmptyText') return;
  if (refusal !== 'None') return void alert(sendRefusalText(refusal));
  const content = encodeMesText(memoToMessageText(input.value.trim()), true);
  const font = fontToStr(defaultFont());
  state.link?.send(req.sendImMessage(state.me, { toUser: peer!.UserId, toUserType: peer!.UserType, content, font }));
  // What I sent shows at once, as on the desktop.
  v.pane.append({ headerClass: 'plain', name: state.me.NickName, time: req.formatDateTime(new Date()),
    content, font, imgData: '' });
  input.value = '';
}

function onImMessage(d: Record<string, unknown>): void {
  const m = imMessageOf(d);
  if (sameUser(m.FromUser, state.me.UserId)) return;
  const peer = findContact(m.FromUser) ?? { UserId: m.FromUser, NickName: m.FromNickName, UserType: m.FromUserType,
    Deptid: '', Sex: 0, PhoneNum: '', IsOnline: true, NoDisturb: false };
  const v = openTalk(peer);
  v.pane.append(entryOf(m, m.FromNickName));
  if (document.body.dataset.current !== v.panel.id) toast('新消息', `${m.FromNickName}：${plainText(m.Content)}`);
}

function onUserState(d: Record<string, unknown>): void {
  const c = findContact(str(d, 'userid'));
  if (!c) return;
  c.IsOnline = bool(d, 'isonline');
  renderContacts();
}

// --- dispatch ---

function onPacket(p: Packet): void {
  const d = p.data;
  switch (p.code) {
    case Code.Login: return onLogin(d);
    case Code.Connect: if (!bool(d, 'ok')) state.link?.close(); return;
    case Code.RoomList: return onRoomList(d);
    case Code.EnterRoom: return onEnterRoom(d);
    case Code.RoomUserList: return onRoomUsers(d);
    case Code.ExitRoom: return onExitRoom(d);
    case Code.KickUser: return onKick(d);
    case Code.SendMes: return onRoomMessage(d);
    case Code.SendCmd: return onInstruction(d);
    case Code.SendNotice: return onNotice(d);
    case Code.ImageUploadEnd: {
      const v = state.views.get(int(d, 'roomid'));
      if (v) reloadPicture(v.panel, str(d, 'md5filename'));
      return;
    }
    case Code.ImImageUploadEnd: {
      const t = state.talks.get(str(d, 'fromuserid').toLowerCase());
      if (t) reloadPicture(t.panel, str(d, 'md5filename'));
      return;
    }
    case Code.ImMessage: return onImMessage(d);
    case Code.ImFriendList:
      state.contacts = parseFriendList(str(d, 'friendlist'), state.me.UserId);
      return renderContacts();
    case Code.UserState: return onUserState(d);
    case Code.NoDisturb: {
      const c = findContact(str(d, 'userid'));
      if (c) c.NoDisturb = bool(d, 'allowdisturb');
      return;
    }
    case Code.AddUserToImList: {
      const c = parseFriendList(JSON.stringify({ userlist: [d] }), state.me.UserId)[0];
      if (c && !findContact(c.UserId)) state.contacts.push(c);
      return renderContacts();
    }
    case Code.DisconnectUser: {
      const reason = str(d, 'reason');
      logout();
      showLogin(reason ? `您已被强制下线：${reason}` : '您已被强制下线！');
      return;
    }
  }
}

export function start(): void {
  byId('login-form').addEventListener('submit', submitLogin);
  byId('logout').addEventListener('click', logout);
  byId('reconnect-now').addEventListener('click', () => {
    if (state.reconnect.attemptNow()) openLink();
    showReconnect();
  });
  byId('tab-roomlist').addEventListener('click', () => selectTab('roomlist'));
  byId('tab-contacts').addEventListener('click', () => selectTab('contacts'));
  byId('no-disturb').addEventListener('change', e => {
    // The flag is named "allowdisturb" on the wire and means "do not disturb", as the desktop sends it.
    state.link?.send(req.setNoDisturb(state.me, (e.target as HTMLInputElement).checked));
  });
  state.siteAddress = location.origin;
  if (!passwordTransportAllowed(location.protocol, location.hostname))
    byId('login-error').textContent = PlainPasswordText;
  selectTab('roomlist');
}
