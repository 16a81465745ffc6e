// A message pane: the newest MaxShown messages in the page, older ones kept for the history
// link, which shows them in the pane's history view.

import { el } from './dom.js';
import { fontStyle, strToFont } from './markup.js';
import { renderReceived } from './sanitize.js';

export const MaxShown = 2000;
// What a session keeps beyond the pane; the oldest go first.
export const MaxKept = 20000;

export interface PaneEntry {
  kind: 'message' | 'line';
  headerClass: string;
  name: string;
  time: string;
  content: string; // received HTML
  font: string;
  imgData: string;
}

function renderEntry(e: PaneEntry): HTMLElement {
  if (e.kind === 'line') return el('div', { cls: 'line' }, e.content);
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

  constructor(readonly title: string) {
    this.list = el('div', { cls: 'msg-list', aria: { role: 'log', 'aria-label': title } });
    this.historyLink = el('button', { type: 'button', cls: 'link history-link', hidden: true });
    this.history = el('div', { cls: 'history', hidden: true, aria: { role: 'region', 'aria-label': title + '历史消息' } });
    this.historyLink.addEventListener('click', () => this.toggleHistory());
    this.element = el('section', { cls: 'pane-box', aria: { 'aria-label': title } },
      el('h3', {}, title), this.historyLink, this.history, this.list);
  }

  append(e: PaneEntry): void {
    const stick = this.list.scrollTop + this.list.clientHeight >= this.list.scrollHeight - 4;
    this.list.append(renderEntry(e));
    this.shown.push(e);
    if (this.shown.length > MaxShown) {
      this.list.firstElementChild?.remove();
      this.older.push(this.shown.shift()!);
      if (this.older.length > MaxKept) this.older.shift();
      this.updateLink();
    }
    if (stick) this.list.scrollTop = this.list.scrollHeight;
  }

  appendLine(text: string): void {
    this.append({ kind: 'line', headerClass: '', name: '', time: '', content: text, font: '', imgData: '' });
  }

  clear(): void {
    this.list.replaceChildren();
    this.shown = [];
    this.older = [];
    this.history.replaceChildren();
    this.history.hidden = true;
    this.updateLink();
  }

  count(): number {
    return this.shown.length;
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
