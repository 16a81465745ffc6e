import { test } from 'node:test';
import assert from 'node:assert/strict';
import { colorToHtml, defaultFont, encodeMesText, faceCode, fontStyle, fontToStr, memoToMessageText, strToFont } from '../src/markup.js';
import { markupSegments, pictureFiles } from '../src/faces.js';
import { messageHeader } from '../src/header.js';

test('typed text becomes the desktop\'s message HTML', () => {
  const cases: Array<[string, boolean, string]> = [
    ['a<b>&c', false, 'a&lt;b&gt;&amp;c'],
    ['一 二', false, '一&nbsp;二'],
    [memoToMessageText('x\ny'), false, 'x&nbsp;<br>\ny'],
    ['see http://a.example/x now', true,
      'see&nbsp;<a href="http://a.example/x" target="_blank"><font color="#0000ff">http://a.example/x</font></a>&nbsp;now'],
    ['HTTP://A', true, '<a href="HTTP://A" target="_blank"><font color="#0000ff">HTTP://A</font></a>'],
    ['"><script>', true, '"&gt;&lt;script&gt;'],
  ];
  for (const [text, links, html] of cases) assert.equal(encodeMesText(text, links), html, text);
  assert.equal(memoToMessageText('a\r\nb\nc'), 'a\r\nb\r\nc');
});

test('the font descriptor reads back and is held to the shown sizes', () => {
  const font = { ...defaultFont(), size: 12, color: 0x0000ff, bold: true };
  assert.equal(fontToStr(font), '{"name":"宋体","size":12,"color":255,"bold":true,"italic":false,"underline":false}');
  assert.deepEqual(strToFont(fontToStr(font)), font);
  assert.deepEqual(strToFont('not json'), defaultFont());
  assert.equal(colorToHtml(0x0000ff), '#FF0000');
  assert.equal(colorToHtml(0xff0000), '#0000FF');
  assert.equal(fontStyle({ ...font, size: 200 })['font-size'], '36pt');
  assert.equal(fontStyle({ ...font, size: 1 })['font-size'], '8pt');
  assert.equal(fontStyle({ ...font, name: 'x";}body{color:red' })['font-family'], 'xbodycolor:red');
});

test('emoticon and picture markups', () => {
  assert.equal(faceCode(7), '[face:07.gif]');
  const pictures = pictureFiles('{"imagelist":[{"filename":"0123456789abcdef0123456789abcdef.jpg"},{"filename":"../x.jpg"}]}');
  assert.deepEqual([...pictures.values()], ['0123456789abcdef0123456789abcdef.jpg']);
  const cases: Array<[string, unknown[]]> = [
    ['a[face:01.gif]b', ['a', { face: '01.Gif' }, 'b']],
    ['[FACE:120.GIF]', [{ face: '120.Gif' }]],
    ['[face:1.gif][face:121.gif][face:00.gif]', ['[face:1.gif][face:121.gif][face:00.gif]']],
    ['[img:0123456789abcdef0123456789abcdef]!', [{ picture: '0123456789abcdef0123456789abcdef.jpg' }, '!']],
    ['[img:ffffffffffffffffffffffffffffffff]', ['[img:ffffffffffffffffffffffffffffffff]']],
  ];
  for (const [text, segments] of cases) assert.deepEqual(markupSegments(text, pictures), segments, text);
});

test('message headers by sender', () => {
  assert.deepEqual(messageHeader(2, false, '王专家'), { cls: 'expert', name: '【王专家】专家' });
  assert.deepEqual(messageHeader(4, false, '顾问'), { cls: 'adviser', name: '【顾问】' });
  assert.deepEqual(messageHeader(1, true, 'v'), { cls: 'vip', name: '【v】' });
  assert.deepEqual(messageHeader(1, false, 'c'), { cls: 'plain', name: 'c' });
});
