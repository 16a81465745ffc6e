import { test } from 'node:test';
import assert from 'node:assert/strict';
import { AllowedAttributes, AllowedTags, DroppedWithContent, PictureSources, fontSizePoints, keptAttribute, keptStyle } from '../src/sanitize-rules.js';

const sources = new PictureSources(['http://127.0.0.1:8080/images/', 'https://files.example/share']);
const own = (src: string) => src.startsWith('faces/');

test('pictures load only from the login\'s web roots', () => {
  const cases: Array<[string, boolean]> = [
    ['http://127.0.0.1:8080/images/a.jpg', true],
    ['http://127.0.0.1:80/images/a.jpg', false],
    ['https://127.0.0.1:8080/images/a.jpg', false],
    ['http://127.0.0.1:8080/imagesx/a.jpg', false],
    ['http://127.0.0.1:8080/images/../secret.jpg', false],
    ['http://127.0.0.1:8080/images/%2e%2e/secret.jpg', false],
    ['http://user@127.0.0.1:8080/images/a.jpg', false],
    ['http://127.0.0.1:8080\\@evil.example/images/a.jpg', false],
    ['https://files.example/share/x.png', true],
    ['https://files.example:443/share/x.png', true],
    ['https://files.example/shared/x.png', false],
    ['http://evil.example/images/a.jpg', false],
    ['javascript:alert(1)', false],
    ['//127.0.0.1:8080/images/a.jpg', false],
  ];
  for (const [src, allowed] of cases) assert.equal(sources.allows(src), allowed, src);
  assert.equal(new PictureSources([]).allows('http://127.0.0.1:8080/images/a.jpg'), false);
});

test('the allow-list is the desktop\'s', () => {
  for (const tag of ['script', 'style', 'iframe', 'svg', 'math', 'form', 'object', 'input', 'textarea'])
    assert.ok(!AllowedTags.includes(tag) && DroppedWithContent.includes(tag), tag);
  for (const a of ['onerror', 'onclick', 'id', 'class', 'srcset', 'action', 'formaction'])
    assert.ok(!AllowedAttributes.includes(a), a);
});

test('attributes of kept elements', () => {
  const cases: Array<[string, string, string, string | null]> = [
    ['img', 'src', 'http://evil.example/track.gif', null],
    ['img', 'src', 'faces/01.Gif', 'faces/01.Gif'],
    ['a', 'href', 'javascript:alert(1)', null],
    ['a', 'href', 'http://ok.example/', 'http://ok.example/'],
    ['a', 'href', 'mailto:a@b', 'mailto:a@b'],
    ['a', 'href', '/relative', null],
    ['a', 'target', '_self', null],
    ['font', 'size', '99', '7'],
    ['div', 'size', '3', null],
    ['img', 'width', '5000', null],
    ['img', 'width', '100%', '100%'],
    ['td', 'colspan', '2', '2'],
    ['div', 'onclick', 'x()', null],
    ['div', 'title', 'x'.repeat(5000), null],
  ];
  for (const [tag, name, value, kept] of cases) assert.equal(keptAttribute(tag, name, value, sources, own), kept, `${tag} ${name}=${value}`);
});

test('styles keep text styling only, font sizes held to 8..36 pt', () => {
  const cases: Array<[string, string | null]> = [
    ['color:red;font-size:100px', 'color:red;font-size:36pt'],
    ['font-size:2px', 'font-size:8pt'],
    ['font-size:2em', 'font-size:24pt'],
    ['font-size:xx-large', 'font-size:24pt'],
    ['font-size:calc(1000px)', null],
    ['position:fixed;top:0;left:0;z-index:9;color:blue', 'color:blue'],
    ['background:url(http://evil.example/x)', null],
    ['width:expression(alert(1))', null],
    ['font:99px serif;zoom:20', null],
    ['transform:scale(9)', null],
  ];
  for (const [style, kept] of cases) assert.equal(keptStyle(style), kept, style);
  assert.equal(fontSizePoints('12pt'), 12);
  assert.equal(fontSizePoints('7.5pt'), 8);
});
