// The web client in Debian's Chromium against a real vornex-chatd: a customer in the browser,
// an expert and an adviser through vornex-cli.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { Chatd, Cli } from '../support/chatd.mjs';
import { chromiumOrSkip, launch } from '../support/browser.mjs';
import { expertSender } from '../support/tcp-sender.mjs';
import { createHash } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const chromiumPath = chromiumOrSkip();
const RoomName = '王专家的实盘指导';

describe('the web client', { concurrency: false }, () => {
  let chatd, browser, page, expert, adviser;
  const cli = [];
  const pageErrors = [];

  before(async () => {
    // Experts unmetered: a pane is filled past its 2,000 messages at once.
    chatd = new Chatd('[Flood]\r\nRoomStaff=0,0,0,0\r\n');
    await chatd.start();
    browser = await launch(chromiumPath);
    page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
    page.on('pageerror', e => pageErrors.push(String(e)));
  });

  after(async () => {
    for (const c of cli) c.end();
    await browser?.close();
    await chatd?.stop();
  });

  const publicPane = () => page.getByRole('log', { name: '公共交流' });
  const labPane = () => page.getByRole('log', { name: '交易实验室' });

  test('the page comes with a strict content policy and refuses a wrong password in Chinese', async () => {
    const answer = await page.goto(chatd.url);
    const policy = answer.headers()['content-security-policy'];
    assert.match(policy, /default-src 'self'/);
    assert.doesNotMatch(policy, /script-src[^;]*unsafe-inline/);
    await page.getByLabel('账号').fill('kh01');
    await page.getByLabel('密码').fill('wrong-password');
    await page.getByRole('button', { name: '登录' }).click();
    await page.getByRole('alert').filter({ hasText: '用户名或密码错误！' }).waitFor();
  });

  test('a customer logs in and enters room 1 through the list', async () => {
    await page.getByLabel('密码').fill(chatd.password);
    await page.getByRole('button', { name: '登录' }).click();
    await page.getByRole('button', { name: RoomName, exact: true }).click();
    await page.getByRole('tab', { name: RoomName }).waitFor();
    expert = new Cli(chatd, 'zj01');
    cli.push(expert);
    expert.request('Connect');
    expert.request('EnterRoom', '', 1, 'zj01', '');
    await expert.waitFor(e => e.event === 'OnEnterRoom' && e.IsOk !== false, 'room entry');
  });

  test('the expert\'s message and instruction reach the page, its message the expert', async () => {
    expert.request('SendMes', { RoomID: 1, Content: '专家观点：铜价看涨' });
    expert.request('SendCmd', { RoomID: 1, Content: '铜,合约:2405,仓位:30%,进场点:70000,止损点:69500,多头,开仓',
      HideString: '交易品种代码=cu,交易品种=铜' });
    await publicPane().getByText('专家观点：铜价看涨').waitFor();
    await labPane().getByText('铜,合约:2405,仓位:30%,进场点:70000,止损点:69500,多头,开仓').waitFor();
    await page.getByRole('textbox', { name: '消息' }).fill('请问老师 止损设在哪里？');
    await page.getByRole('button', { name: '发送' }).click();
    const got = await expert.waitFor(e => e.event === 'OnRecMes' && e.MessageItem?.FromUser === 'kh01', 'customer message');
    assert.equal(got.MessageItem.Content, '请问老师&nbsp;止损设在哪里？');
    await publicPane().getByText('请问老师 止损设在哪里？').waitFor();
  });

  test('hostile HTML shows as text or not at all', async () => {
    const hostile = '<img src=x onerror="window.__pwned=1"><script>window.__pwned=2</script>' +
      '<a href="javascript:window.__pwned=3" id="bad">点我</a><img src="http://evil.example/t.gif">' +
      '<b onmouseover="window.__pwned=4" style="position:fixed;top:0;font-size:200px">粗体字</b>' +
      '<iframe src="http://evil.example/"></iframe><svg onload="window.__pwned=5"></svg>[face:01.gif]';
    expert.request('SendMes', { RoomID: 1, Content: hostile });
    const bold = publicPane().locator('b', { hasText: '粗体字' });
    await bold.waitFor();
    await publicPane().locator('a', { hasText: '点我' }).click();
    await bold.hover();
    const found = await page.evaluate(() => {
      const pane = document.querySelector('[role=log][aria-label=公共交流]');
      const b = [...pane.querySelectorAll('b')].find(x => x.textContent === '粗体字');
      return {
        pwned: window.__pwned ?? null,
        scripts: pane.querySelectorAll('script, iframe, svg').length,
        handlers: [...pane.querySelectorAll('*')].filter(e => [...e.attributes].some(a => a.name.startsWith('on'))).length,
        foreign: [...pane.querySelectorAll('img')].map(i => i.getAttribute('src')).filter(s => !s.startsWith('faces/')),
        hrefs: [...pane.querySelectorAll('a')].map(a => a.getAttribute('href')).filter(Boolean),
        position: getComputedStyle(b).position,
        size: getComputedStyle(b).fontSize,
        face: pane.querySelectorAll('img[src="faces/01.Gif"]').length,
      };
    });
    assert.deepEqual(found, { pwned: null, scripts: 0, handlers: 0, foreign: [], hrefs: [], position: 'static', size: '48px', face: 1 });
    assert.deepEqual(pageErrors, []);
  });

  test('a picture of the message shows from the firm\'s image root', async () => {
    const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
    const md5 = createHash('md5').update(png).digest('hex');
    mkdirSync(join(chatd.dir, 'ftproot', 'images'), { recursive: true });
    writeFileSync(join(chatd.dir, 'ftproot', 'images', md5 + '.png'), png);
    expert.request('SendMes', { RoomID: 1, Content: `看图[img:${md5}]`, ImgData: JSON.stringify({ imagelist: [{ filename: md5 + '.png' }] }) });
    const picture = publicPane().getByRole('img', { name: '图片' });
    await picture.waitFor();
    assert.equal(await picture.getAttribute('src'), `http://127.0.0.1:${chatd.httpPort}/images/${md5}.png`);
    assert.equal(await picture.evaluate(img => img.complete && img.naturalWidth), 1);
  });

  test('a private conversation both ways', async () => {
    adviser = new Cli(chatd, 'gw01');
    cli.push(adviser);
    adviser.request('MeInfo');
    await adviser.waitFor(e => e.event === 'MeInfo' || e.event === 'OnLogin', 'login');
    // The contact list shows the adviser online once the server tells the page.
    const contact = page.getByRole('button', { name: /^顾问老周\[gw01\]/ });
    await page.getByRole('tab', { name: '联系人' }).click().catch(() => {});
    await contact.and(page.locator('.online')).waitFor();
    await contact.click();
    await page.getByRole('tab', { name: '顾问老周' }).waitFor();
    const talk = page.getByRole('tabpanel', { name: '顾问老周' });
    await talk.getByRole('textbox', { name: '消息' }).fill('顾问您好');
    await talk.getByRole('button', { name: '发送' }).click();
    const got = await adviser.waitFor(e => e.event === 'OnRecImSendMes' && e.MessageItem?.FromUser === 'kh01', 'private message');
    assert.equal(got.MessageItem.Content, '顾问您好');
    adviser.request('SendIMMessage', { ToUser: 'kh01', Content: '客户您好，有什么可以帮您？' });
    await talk.getByRole('log').getByText('客户您好，有什么可以帮您？').waitFor();
  });

  test('after a server restart the page logs in again and the room refills without doubles', async () => {
    await page.getByRole('tab', { name: RoomName }).click();
    await chatd.kill();
    await page.getByRole('alert').filter({ hasText: '掉线了' }).waitFor();
    await chatd.start();
    await page.getByRole('tab', { name: RoomName }).waitFor({ timeout: 20000 });
    await publicPane().getByText('专家观点：铜价看涨').waitFor({ timeout: 20000 });
    await labPane().getByText(/^铜,合约:2405/).waitFor();
    // The replay is complete once the newest message is in.
    await publicPane().getByText('粗体字').waitFor();
    assert.equal(await publicPane().getByText('专家观点：铜价看涨').count(), 1);
    assert.equal(await labPane().getByText(/^铜,合约:2405/).count(), 1);
    assert.equal(await page.getByRole('tab', { name: RoomName }).count(), 1);
    assert.equal(await page.getByRole('alert').filter({ hasText: '掉线了' }).count(), 0);
  });

  test('a pane keeps the newest 2,000 messages and shows the older ones on request', async () => {
    const sender = await expertSender(chatd.port, 'zj02', chatd.password);
    try {
      for (let i = 0; i < 2010; ++i) sender.message(`批量消息#${i}#`);
      await publicPane().getByText('批量消息#2009#').waitFor();
    } finally {
      sender.end();
    }
    assert.equal(await publicPane().locator('.msg').count(), 2000);
    assert.equal(await publicPane().getByText('批量消息#9#').count(), 0);
    await page.getByRole('button', { name: /^查看更早的消息（\d+条）$/ }).click();
    const history = page.getByRole('region', { name: '公共交流历史消息' });
    await history.getByText('批量消息#9#').waitFor();
    assert.equal(await history.getByText('专家观点：铜价看涨').count(), 1);
  });

  test('at phone size nothing scrolls sideways and the panes are tabs', async () => {
    await page.setViewportSize({ width: 375, height: 667 });
    const overflow = () => page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    assert.equal(await overflow(), 0);
    await page.getByRole('tab', { name: '直播间' }).click();
    assert.ok(await page.getByRole('button', { name: RoomName, exact: true }).isVisible());
    assert.ok(!(await publicPane().isVisible()));
    assert.equal(await overflow(), 0);
    await page.getByRole('tab', { name: RoomName }).click();
    assert.ok(await publicPane().isVisible());
    assert.equal(await overflow(), 0);
    const room = page.getByRole('tabpanel', { name: RoomName });
    await room.getByRole('button', { name: '表情', exact: true }).click();
    assert.equal(await overflow(), 0);
    await room.getByRole('button', { name: '表情12', exact: true }).click();
    assert.equal(await room.getByRole('textbox', { name: '消息' }).inputValue(), '[face:12.gif]');
  });
});
