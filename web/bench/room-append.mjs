// The web client in headless Chromium in a room that receives 200 messages a second for 60
// seconds (VX_BENCH_SECONDS to change), sent by an expert on the TCP port. Prints how long a
// message takes from its arrival to the page's drawing it (read, sanitise, append) and how much
// the page's heap grew.
import { Chatd } from '../test/support/chatd.mjs';
import { expertSender } from '../test/support/tcp-sender.mjs';
import { chromiumOrSkip, launch } from '../test/support/browser.mjs';

const Rate = 200;
const seconds = Number(process.env.VX_BENCH_SECONDS ?? 60);
const RoomName = '王专家的实盘指导';

const chromiumPath = chromiumOrSkip();
// The expert's own limits would hold 200 a second back; they are not what is measured.
const chatd = new Chatd('[Flood]\r\nRoomStaff=0,0,0,0\r\n');
let browser;
let expert;
try {
  await chatd.start();
  browser = await launch(chromiumPath);
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  // From a room message's arrival to the end of the frame that drew it (the page draws in
  // animation frames; a callback asked for after the page's own runs after its drawing).
  await page.addInitScript(() => {
    const times = [];
    window.__vxAppendMs = times;
    const own = Object.getOwnPropertyDescriptor(WebSocket.prototype, 'onmessage');
    Object.defineProperty(WebSocket.prototype, 'onmessage', {
      get() { return own.get.call(this); },
      set(handler) {
        own.set.call(this, handler && (e => {
          const start = performance.now();
          handler.call(this, e);
          if (typeof e.data === 'string' && e.data.includes('"protocol":10006'))
            requestAnimationFrame(() => times.push(performance.now() - start));
        }));
      },
    });
  });
  await page.goto(chatd.url);
  await page.getByLabel('账号').fill('kh01');
  await page.getByLabel('密码').fill(chatd.password);
  await page.getByRole('button', { name: '登录' }).click();
  await page.getByRole('button', { name: RoomName, exact: true }).click();
  await page.getByRole('tab', { name: RoomName }).waitFor();

  expert = await expertSender(chatd.port, 'zj01', chatd.password);

  const cdp = await page.context().newCDPSession(page);
  const heap = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    return (await cdp.send('Runtime.getHeapUsage')).usedSize;
  };
  await page.evaluate(() => { window.__vxAppendMs.length = 0; });
  const heapBefore = await heap();

  const total = Rate * seconds;
  let sent = 0;
  const started = Date.now();
  await new Promise(resolve => {
    const timer = setInterval(() => {
      const due = Math.min(total, Math.floor((Date.now() - started) / 1000 * Rate));
      for (; sent < due; ++sent)
        expert.message(`行情播报&nbsp;#${sent}：铜&nbsp;70000&nbsp;点，多头持有[face:01.gif]<b>注意风险</b>`);
      if (sent >= total) {
        clearInterval(timer);
        resolve();
      }
    }, 10);
  });
  // Every message in, or what came within half a minute more.
  await page.waitForFunction(n => window.__vxAppendMs.length >= n, total, { timeout: 30000 }).catch(() => {});
  const times = await page.evaluate(() => window.__vxAppendMs);
  const heapAfter = await heap();
  const shown = await page.getByRole('log', { name: '公共交流' }).locator('.msg').count();

  times.sort((a, b) => a - b);
  const p50 = times[Math.floor(times.length / 2)];
  console.log(`messages received ${times.length} of ${total}, shown ${shown}`);
  console.log(`figure: web_room_append_p50_ms ${p50.toFixed(3)} ms`);
  console.log(`figure: web_room_append_max_ms ${times[times.length - 1].toFixed(3)} ms`);
  console.log(`figure: web_page_heap_growth_mb ${((heapAfter - heapBefore) / 1048576).toFixed(2)} MB`);
} finally {
  expert?.end();
  await browser?.close();
  await chatd.stop();
}
