// The message markup the desktop program writes and reads: typed text to message HTML, the font
// descriptor, emoticon markups.

import { parseText, str, int, bool, writeObject } from './wire.js';

export const MinShownFontSize = 8;
export const MaxShownFontSize = 36;
export const FaceCount = 120;

export interface Font {
  name: string;
  size: number;
  color: number; // red in the lowest byte, as the desktop's colour values
  bold: boolean;
  italic: boolean;
  underline: boolean;
}

export function defaultFont(): Font {
  return { name: '宋体', size: 9, color: 0, bold: false, italic: false, underline: false };
}

export function fontToStr(f: Font): string {
  return writeObject([['name', f.name], ['size', f.size], ['color', f.color], ['bold', f.bold],
    ['italic', f.italic], ['underline', f.underline]]);
}

export function strToFont(text: string): Font {
  const o = parseText(text);
  if (Object.keys(o).length === 0) return defaultFont();
  return { name: str(o, 'name'), size: int(o, 'size'), color: int(o, 'color'), bold: bool(o, 'bold'),
    italic: bool(o, 'italic'), underline: bool(o, 'underline') };
}

export function colorToHtml(color: number): string {
  const c = color >>> 0;
  const h = (n: number) => (n & 0xff).toString(16).padStart(2, '0');
  return ('#' + h(c) + h(c >> 8) + h(c >> 16)).toUpperCase();
}

// A face name goes into a style: nothing that closes the value or the rule.
function cssFontName(name: string): string {
  return [...name].filter(c => c >= ' ' && !'"\'<>&;{}\\'.includes(c)).join('');
}

// The style of a message body from the sender's descriptor, its size held to the shown range.
export function fontStyle(f: Font): Record<string, string> {
  const size = Math.min(MaxShownFontSize, Math.max(MinShownFontSize, f.size));
  const style: Record<string, string> = {
    'font-family': cssFontName(f.name),
    color: colorToHtml(f.color),
    'font-size': `${size}pt`,
  };
  if (f.bold) style['font-weight'] = 'bold';
  if (f.italic) style['font-style'] = 'italic';
  if (f.underline) style['text-decoration'] = 'underline';
  return style;
}

// Typed line breaks travel as CR LF, whatever the browser gives.
export function memoToMessageText(text: string): string {
  return text.replace(/\r\n/g, '\n').replace(/\n/g, '\r\n');
}

export function encodeMesText(text: string, convertLinks: boolean): string {
  let s = text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
    .replace(/\r/g, '&nbsp;<br>').replace(/ /g, '&nbsp;');
  if (!convertLinks) return s;
  const blank = '&nbsp;';
  let out = '';
  let from = 0;
  const lower = s.toLowerCase();
  for (;;) {
    const hit = lower.indexOf('http://', from);
    if (hit < 0) break;
    let end = s.indexOf(blank, hit);
    if (end < 0) end = s.length;
    const link = s.slice(hit, end);
    out += s.slice(from, hit) + `<a href="${link}" target="_blank"><font color="#0000ff">${link}</font></a>`;
    from = end;
  }
  return out + s.slice(from);
}

// What the face picker puts into the text: "[face:NN.gif]".
export function faceCode(n: number): string {
  return `[face:${faceNumber(n)}.gif]`;
}

export function faceNumber(n: number): string {
  return String(n).padStart(2, '0');
}

