// The desktop program's allow-list for received HTML, as plain rules DOMPurify's hooks apply
// (sanitize.ts): elements and attributes kept, pictures only from the login's web roots, links
// absolute, styles that load, run or position nothing, font sizes held to 8..36 pt.

import { MaxShownFontSize, MinShownFontSize } from './markup.js';

export const AllowedTags = [
  'div', 'span', 'font', 'a', 'img', 'br', 'p', 'b', 'i', 'u', 's', 'strike', 'strong', 'em',
  'small', 'big', 'sub', 'sup', 'code', 'pre', 'blockquote', 'center', 'hr', 'h1', 'h2', 'h3',
  'h4', 'h5', 'h6', 'ul', 'ol', 'li', 'dl', 'dt', 'dd', 'table', 'caption', 'colgroup', 'col',
  'thead', 'tbody', 'tfoot', 'tr', 'th', 'td',
];

export const AllowedAttributes = [
  'style', 'color', 'face', 'href', 'src', 'width', 'height', 'border', 'align', 'valign',
  'colspan', 'rowspan', 'cellpadding', 'cellspacing', 'bgcolor', 'size', 'target',
];

// Dropped with everything inside them (other unknown elements give way to their content).
export const DroppedWithContent = [
  'script', 'style', 'iframe', 'frame', 'frameset', 'noframes', 'form', 'object', 'embed',
  'applet', 'svg', 'math', 'template', 'noscript', 'select', 'textarea', 'button', 'input',
  'audio', 'video', 'title', 'head', 'xmp', 'plaintext', 'noembed',
];

export const MaxAttributeLength = 4096;

const AuthorityChar = /[A-Za-z0-9.\-:[\]]/;

interface WebAddress {
  scheme: string;
  host: string;
  port: number;
  path: string;
}

// An http or https address read the same way by every parser, or null: plain ASCII without
// blanks or back slashes, an authority of host and port alone, no dot segments.
export function parseWebAddress(address: string): WebAddress | null {
  const lower = address.toLowerCase();
  const start = lower.startsWith('http://') ? 7 : lower.startsWith('https://') ? 8 : 0;
  if (start === 0) return null;
  for (const c of address) {
    const code = c.codePointAt(0)!;
    if (code <= 0x20 || code >= 0x7f || c === '\\') return null;
  }
  let end = start;
  while (end < address.length && AuthorityChar.test(address[end])) ++end;
  if (end === start || (end < address.length && !'/?#'.includes(address[end]))) return null;
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return null;
  }
  if (url.username || url.password || !url.hostname) return null;
  let decoded: string;
  try {
    decoded = decodeURIComponent(address.slice(end).split(/[?#]/)[0]);
  } catch {
    return null;
  }
  if (decoded.includes('\\') || decoded.split('/').some(s => s === '.' || s === '..')) return null;
  const scheme = url.protocol.slice(0, -1);
  return {
    scheme,
    host: url.hostname.toLowerCase(),
    port: url.port ? Number(url.port) : scheme === 'https' ? 443 : 80,
    path: url.pathname || '/',
  };
}

// Where received pictures may load from: the login answer's image and file web roots.
export class PictureSources {
  private readonly roots: WebAddress[] = [];

  constructor(webRoots: string[]) {
    for (const root of webRoots) {
      const r = parseWebAddress(root.trim());
      if (!r) continue;
      if (!r.path.endsWith('/')) r.path += '/';
      this.roots.push(r);
    }
  }

  allows(address: string): boolean {
    const a = parseWebAddress(address);
    if (!a) return false;
    return this.roots.some(r => r.scheme === a.scheme && r.host === a.host && r.port === a.port &&
      a.path.startsWith(r.path));
  }
}

export function linkAllowed(href: string): boolean {
  return /^(https?|ftp|mailto):/i.test(href.trim()) && !/[\s\\]/.test(href.trim().slice(0, 10));
}

const BlockedInStyle = ['url(', 'expression', 'javascript', 'vbscript', '\\', '@import', 'behavior',
  'binding', 'image', '/*'];

const Positioning = ['position', 'top', 'right', 'bottom', 'left', 'z-index', 'transform',
  'translate', 'rotate', 'scale', 'offset', 'inset'];

function isPositioning(property: string): boolean {
  return Positioning.some(n => property === n || property.startsWith(n + '-'));
}

const BasePoints = 12;
const Units: Record<string, number> = {
  pt: 1, px: 0.75, pc: 12, in: 72, cm: 72 / 2.54, mm: 72 / 25.4, q: 72 / 101.6,
  em: BasePoints, rem: BasePoints, ex: BasePoints / 2, ch: BasePoints / 2, '%': BasePoints / 100,
};
const Keywords: Record<string, number> = {
  'xx-small': 7, 'x-small': 7.5, small: 10, medium: 12, large: 13.5, 'x-large': 18,
  'xx-large': 24, 'xxx-large': 36, smaller: 10, larger: 14,
};

// A font size in points held to the shown range; null when it is no plain size.
export function fontSizePoints(value: string): number | null {
  const v = value.trim().replace(/\s*!important$/, '');
  let points: number;
  if (v in Keywords) {
    points = Keywords[v];
  } else {
    const m = /^(\d+(?:\.\d+)?|\.\d+)(pt|px|pc|in|cm|mm|q|em|rem|ex|ch|%)$/.exec(v);
    if (!m) return null;
    points = Number(m[1]) * Units[m[2]];
  }
  return Math.round(Math.min(MaxShownFontSize, Math.max(MinShownFontSize, points)) * 10) / 10;
}

// The style value that may stay, or null when none of it may.
export function keptStyle(value: string): string | null {
  const style = value.toLowerCase();
  if (BlockedInStyle.some(b => style.includes(b))) return null;
  const kept: string[] = [];
  for (const declaration of style.split(';')) {
    const colon = declaration.indexOf(':');
    if (colon < 0) continue;
    const property = declaration.slice(0, colon).trim();
    const v = declaration.slice(colon + 1).trim();
    if (!property || isPositioning(property) || property === 'font' || property === 'zoom') continue;
    if (property === 'font-size') {
      const points = fontSizePoints(v);
      if (points !== null) kept.push(`font-size:${points}pt`);
      continue;
    }
    kept.push(`${property}:${v}`);
  }
  return kept.length ? kept.join(';') : null;
}

// A width or height: a plain number up to 2000 (pixels) or a percentage up to 100.
export function keptSize(value: string): string | null {
  const m = /^\s*(\d+)(%?)\s*$/.exec(value);
  if (!m) return null;
  const n = Number(m[1]);
  return (m[2] ? n <= 100 : n <= 2000) ? m[1] + m[2] : null;
}

// What an attribute of a kept element becomes: its value, or null to drop it.
export function keptAttribute(tag: string, name: string, value: string, pictures: PictureSources,
  ownPicture: (src: string) => boolean): string | null {
  if (value.length > MaxAttributeLength) return null;
  switch (name) {
    case 'src':
      return tag === 'img' && (pictures.allows(value) || ownPicture(value)) ? value : null;
    case 'href':
      return tag === 'a' && linkAllowed(value) ? value.trim() : null;
    case 'target':
      return value === '_blank' ? value : null;
    case 'style':
      return keptStyle(value);
    case 'size': {
      if (tag !== 'font') return null;
      const n = Number(value.trim());
      return Number.isInteger(n) ? String(Math.min(7, Math.max(1, n))) : null;
    }
    case 'width':
    case 'height':
      return keptSize(value);
    default:
      return AllowedAttributes.includes(name) ? value : null;
  }
}
