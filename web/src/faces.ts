// Markups in received text: emoticons [face:01.gif] .. [face:120.gif] (any case), and the
// pictures [img:<md5>] of a message's picture list.

import { FaceCount, faceNumber } from './markup.js';

export type Segment = string | { face: string } | { picture: string };

const PictureFile = /^[0-9a-f]{32}\.(jpg|jpeg|png|gif|bmp)$/i;

// The picture list {"imagelist":[{"filename":"<md5>.<ext>"}]}, by digest.
export function pictureFiles(imgData: string): Map<string, string> {
  const files = new Map<string, string>();
  if (imgData.trim() === '') return files;
  try {
    const list = (JSON.parse(imgData) as { imagelist?: unknown }).imagelist;
    if (Array.isArray(list))
      for (const e of list) {
        const name = typeof e?.filename === 'string' ? e.filename : '';
        if (PictureFile.test(name)) files.set(name.slice(0, 32).toLowerCase(), name);
      }
  } catch {
    // no pictures then
  }
  return files;
}

export function markupSegments(text: string, pictures: Map<string, string> = new Map()): Segment[] {
  const out: Segment[] = [];
  const re = /\[face:(\d{1,3})\.gif\]|\[img:([0-9a-f]{32})\]/gi;
  let from = 0;
  for (let m = re.exec(text); m; m = re.exec(text)) {
    let segment: Segment;
    if (m[1] !== undefined) {
      const n = Number(m[1]);
      if (n < 1 || n > FaceCount || m[1] !== faceNumber(n)) continue;
      segment = { face: `${faceNumber(n)}.Gif` };
    } else {
      const file = pictures.get(m[2].toLowerCase());
      if (!file) continue;
      segment = { picture: file };
    }
    if (m.index > from) out.push(text.slice(from, m.index));
    out.push(segment);
    from = m.index + m[0].length;
  }
  if (from < text.length || out.length === 0) out.push(text.slice(from));
  return out;
}
