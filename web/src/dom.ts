// Small helpers for building the page without HTML strings.

export function el<K extends keyof HTMLElementTagNameMap>(tag: K, props: Partial<HTMLElementTagNameMap[K]> & { cls?: string; aria?: Record<string, string> } = {},
  ...children: Array<Node | string>): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  const { cls, aria, ...rest } = props;
  if (cls) e.className = cls;
  Object.assign(e, rest);
  if (aria) for (const [k, v] of Object.entries(aria)) e.setAttribute(k, v);
  e.append(...children);
  return e;
}

export function byId<T extends HTMLElement>(id: string): T {
  return document.getElementById(id) as T;
}
