// Starts web/serve.py on a free port of 127.0.0.1 and resolves to { base, server } once it
// listens. `mounts` maps URL folders to local ones; `onError` gets each line the server writes
// to its standard error (with THISTLEDOWN_SERVE_LOG=bytes in `env`, what it sent).
import { spawn } from 'node:child_process';
import path from 'node:path';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');

export function startServer(site, { mounts = {}, env = {}, onError = null } = {}) {
  const args = [path.join(root, 'web/serve.py'), site, '0'];
  for (const [url, dir] of Object.entries(mounts)) args.push('--mount', `${url}=${dir}`);
  const server = spawn('python3', args, {
    stdio: ['ignore', 'pipe', onError ? 'pipe' : 'inherit'],
    env: { ...process.env, ...env },
  });
  if (onError) server.stderr.on('data', (d) => String(d).split('\n').forEach((l) => l && onError(l)));
  return new Promise((resolve, reject) => {
    server.on('exit', (code) => reject(new Error('the server stopped: ' + code)));
    server.stdout.on('data', (d) => {
      const m = /serving (http:\/\/127\.0\.0\.1:\d+\/)/.exec(String(d));
      if (m) resolve({ base: m[1], server });
    });
  });
}
