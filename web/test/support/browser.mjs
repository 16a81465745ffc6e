// Debian's Chromium driven by Playwright; no browser is downloaded.
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';

// The chromium named by VX_CHROMIUM, else the first on PATH; null when there is none.
export function findChromium() {
  const candidates = process.env.VX_CHROMIUM ? [process.env.VX_CHROMIUM]
    : (process.env.PATH ?? '').split(delimiter).filter(Boolean).map(d => join(d, 'chromium'));
  for (const c of candidates) {
    try {
      accessSync(c, constants.X_OK);
      return c;
    } catch {
      // next
    }
  }
  return null;
}

export async function launch(executablePath) {
  const { chromium } = await import('playwright-core');
  // These keep Chromium from calling out of this machine; the sandbox is off only for root,
  // where it cannot start with it.
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath, headless: true, args });
}

// Exit code ctest reads as "skipped".
export const SkipCode = 77;

export function chromiumOrSkip() {
  const path = findChromium();
  if (!path) {
    console.log('SKIP: chromium not found on PATH (set VX_CHROMIUM, or run ./vx deps to install it)');
    process.exit(SkipCode);
  }
  return path;
}
