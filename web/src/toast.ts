// A notice that shows for a while and closes itself (a click closes it at once).

import { byId, el } from './dom.js';

export const ToastMs = 8000;

export function toast(title: string, body: Node | string): void {
  const box = el('div', { cls: 'toast', aria: { role: 'status', 'aria-label': title } },
    el('strong', { textContent: title }), el('div', { cls: 'toast-body' }, body));
  const close = () => box.remove();
  box.addEventListener('click', close);
  byId('toasts').append(box);
  window.setTimeout(close, ToastMs);
}
