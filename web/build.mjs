// Builds the web client into OUT (default ../build/bin/web): the bundle, the page, its style and
// the installed emoticons. With --tests, the unit tests into out-tests/, run by node --test.
import * as esbuild from 'esbuild';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, readdirSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const outArg = args.indexOf('--out');
const out = resolve(outArg >= 0 ? args[outArg + 1] : join(here, '..', 'build', 'bin', 'web'));

if (args.includes('--tests')) {
  // esbuild drops types unchecked: the compiler checks them first.
  const check = spawnSync(process.execPath, [join(here, 'node_modules', 'typescript', 'bin', 'tsc'), '-p', here], { stdio: 'inherit' });
  if (check.status !== 0) process.exit(check.status ?? 1);
  const testDir = join(here, 'out-tests');
  rmSync(testDir, { recursive: true, force: true });
  const tests = readdirSync(join(here, 'test')).filter(f => f.endsWith('.test.ts')).map(f => join(here, 'test', f));
  await esbuild.build({ entryPoints: tests, outdir: testDir, bundle: true, platform: 'node', format: 'esm',
    outExtension: { '.js': '.mjs' }, external: ['dompurify'], logLevel: 'warning' });
  const run = spawnSync(process.execPath, ['--test', testDir], { stdio: 'inherit' });
  process.exit(run.status ?? 1);
} else {
  mkdirSync(out, { recursive: true });
  await esbuild.build({ entryPoints: [join(here, 'src', 'main.ts')], outfile: join(out, 'app.js'), bundle: true,
    format: 'esm', target: 'es2022', minify: true, sourcemap: true, legalComments: 'linked', logLevel: 'warning' });
  cpSync(join(here, 'public'), out, { recursive: true });
  const faces = join(here, '..', 'data', 'images', 'face');
  mkdirSync(join(out, 'faces'), { recursive: true });
  for (const f of readdirSync(faces).filter(f => /^\d+\.Gif$/.test(f)))
    cpSync(join(faces, f), join(out, 'faces', f));
}
