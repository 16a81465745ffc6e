// Received HTML made safe with DOMPurify, configured to the desktop program's allow-list
// (sanitize-rules.ts), then its emoticon markups expanded in the text.

import DOMPurify from 'dompurify';
import { AllowedAttributes, AllowedTags, DroppedWithContent, PictureSources, keptAttribute } from './sanitize-rules.js';
import { markupSegments, pictureFiles } from './faces.js';

let pictures = new PictureSources([]);
let imageRoot = '';
const facesFolder = 'faces/';

// After each login: the image and file web roots of its answer.
export function setWebRoots(imageWebRoot: string, fileWebRoot: string): void {
  pictures = new PictureSources([imageWebRoot, fileWebRoot]);
  imageRoot = imageWebRoot;
}

function ownPicture(src: string): boolean {
  return src.startsWith(facesFolder) && /^[0-9]{2,3}\.Gif$/.test(src.slice(facesFolder.length));
}

export const PurifyConfig = {
  ALLOWED_TAGS: AllowedTags,
  ALLOWED_ATTR: AllowedAttributes,
  FORBID_CONTENTS: DroppedWithContent,
  ALLOW_DATA_ATTR: false,
  ALLOW_ARIA_ATTR: false,
  ALLOW_UNKNOWN_PROTOCOLS: false,
  KEEP_CONTENT: true,
  RETURN_DOM_FRAGMENT: true as const,
};

DOMPurify.addHook('uponSanitizeAttribute', (node, data) => {
  const kept = keptAttribute(node.nodeName.toLowerCase(), data.attrName, data.attrValue, pictures, ownPicture);
  if (kept === null) data.keepAttr = false;
  else data.attrValue = kept;
  // Our checks decide; DOMPurify's own URI check would refuse the relative emoticon pictures.
  data.forceKeepAttr = kept !== null && data.attrName === 'src' ? true : undefined;
});

DOMPurify.addHook('afterSanitizeAttributes', node => {
  // A picture whose source was refused is not shown at all.
  if (node.nodeName === 'IMG' && !node.getAttribute('src')) node.remove();
});

function expandMarkups(root: Node, files: Map<string, string>): void {
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const texts: Text[] = [];
  for (let n = walker.nextNode(); n; n = walker.nextNode()) texts.push(n as Text);
  for (const t of texts) {
    const segments = markupSegments(t.data, files);
    if (segments.length === 1 && typeof segments[0] === 'string') continue;
    const parts = segments.map(s => {
      if (typeof s === 'string') return document.createTextNode(s);
      const img = document.createElement('img');
      if ('face' in s) {
        img.src = facesFolder + s.face;
        img.width = img.height = 24;
        img.alt = '表情';
      } else {
        const src = imageRoot + s.picture;
        if (!pictures.allows(src)) return document.createTextNode('[图片]');
        img.src = src;
        img.alt = '图片';
        img.className = 'picture';
        img.dataset.picture = s.picture.toLowerCase();
      }
      return img;
    });
    t.replaceWith(...parts);
  }
}

// A fragment safe to show: no script, handler, form or foreign picture.
export function renderReceived(html: string, imgData = ''): DocumentFragment {
  const fragment = DOMPurify.sanitize(html, PurifyConfig) as DocumentFragment;
  expandMarkups(fragment, pictureFiles(imgData));
  return fragment;
}

// A picture's upload has ended: its elements under `root` load it again.
export function reloadPicture(root: ParentNode, fileName: string): void {
  const name = fileName.toLowerCase();
  for (const img of root.querySelectorAll<HTMLImageElement>('img.picture'))
    if (img.dataset.picture === name) img.src = imageRoot + img.dataset.picture;
}
