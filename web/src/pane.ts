// A message pane: the newest MaxShown messages in the page, older ones kept for the history
// link, which shows them in the pane's history view.

import { el } from './dom.js';
import { fontStyle, strToFont } from './markup.js';
import { renderReceived } from './sanitize.js';

export const MaxShown = 2000;
// What a session keeps beyond the pane; the oldest go first.
export const MaxKept = 20000;
const HiddenFlushMs = 250;

export interface PaneEntry {
  headerClass: string;
  name: string;
  time: string;
  content: string; // received HTML
  font: string;
  imgData: string;
}

function renderEntry(e: PaneEntry): HTMLElement {
  const header = el('div', { cls: 'msg-head ' + e.headerClass }, e.name, '\u00a0\u00a0', e.time);
  const body = el('div', { cls: 'msg-body' });
  const style = fontStyle(strToFont(e.font));
  for (const [k, v] of Object.entries(style)) body.style.setProperty(k, v);
  body.append(renderReceived(e.content, e.imgData));
  return el('div', { cls: 'msg' }, header, body);
}

export class MessagePane {
  readonly element: HTMLElement;
  private readonly list: HTMLElement;
  private readonly historyLink: HTMLButtonElement;
  private readonly history: HTMLElement;
  private older: PaneEntry[] = [];
  private shown: PaneEntry[] = [];
  private pending: PaneEntry[] = [];
  private scheduled = false;

  constructor(readonly title: string) {
    this.list = el('div', { cls: 'msg-list', aria: { role: 'log', 'aria-label': title } });
    this.historyLink = el('button', { type: 'button', cls: 'link history-link', hidden: true });
    this.history = el('div', { cls: 'history', hidden: true, aria: { role: 'region', 'aria-label': title + '历史消息' } });
    this.historyLink.addEventListener('click', () => this.toggleHistory());
    this.element = el('section', { cls: 'pane-box', aria: { 'aria-label': title } },
      el('h3', {}, title), this.historyLink, this.history, this.list);
  }

  // Entries are drawn once a frame, however many arrive: one layout for all of them.
  append(e: PaneEntry): void {
    this.pending.push(e);
    if (this.scheduled) return;
    this.scheduled = true;
    const flush = () => {
      if (!this.scheduled) return;
      this.scheduled = false;
      this.flush();
    };
    requestAnimationFrame(flush);
    // A hidden page gets no frames: its panes are drawn all the same.
    window.setTimeout(flush, HiddenFlushMs);
  }

  private flush(): void {
    const incoming = this.pending;
    this.pending = [];
    const list = this.list;
    const stick = list.scrollTop + list.clientHeight >= list.scrollHeight - 4;
    const drawn = incoming.slice(-MaxShown);
    this.keep(incoming.slice(0, incoming.length - drawn.length));
    const fragment = document.createDocumentFragment();
    for (const e of drawn) fragment.append(renderEntry(e));
    list.append(fragment);
    this.shown.push(...drawn);
    const excess = this.shown.length - MaxShown;
    if (excess > 0) {
      for (let i = 0; i < excess; ++i) list.firstElementChild?.remove();
      this.keep(this.shown.splice(0, excess));
    }
    if (stick) list.scrollTop = list.scrollHeight;
  }

  private keep(entries: PaneEntry[]): void {
    if (entries.length === 0) return;
    this.older.push(...entries);
    if (this.older.length > MaxKept) this.older.splice(0, this.older.length - MaxKept);
    this.updateLink();
  }

  clear(): void {
    this.pending = [];
    this.list.replaceChildren();
    this.shown = [];
    this.older = [];
    this.history.replaceChildren();
    this.history.hidden = true;
    this.updateLink();
  }

  private updateLink(): void {
    this.historyLink.hidden = this.older.length === 0;
    this.historyLink.textContent = this.history.hidden ? `查看更早的消息（${this.older.length}条）` : '收起更早的消息';
  }

  private toggleHistory(): void {
    this.history.hidden = !this.history.hidden;
    this.history.replaceChildren(...(this.history.hidden ? [] : this.older.map(renderEntry)));
    this.updateLink();
  }
}
