#!/usr/bin/env node
// Serves the browser build on 127.0.0.1 the way a static web server should: the .wasm as
// application/wasm, text and binaries gzipped for a client that accepts it, nothing cached
// between builds.
//   node scripts/web-serve.mjs [FOLDER] [PORT]     (folder build-web, port 0: a free one)
// The tests start it in their own process with serve().
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
};

export function serve(folder, port = 0) {
  const root = path.resolve(folder);
  const gzipped = new Map(); // path -> { mtimeMs, body }
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let rel = decodeURIComponent(url.pathname);
    if (rel.endsWith('/')) rel += 'mirelock3.html';
    const file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root + path.sep)) { res.writeHead(403).end(); return; }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) { res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n'); return; }
      const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
      const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      if (!gzip) {
        res.writeHead(200, { ...headers, 'Content-Length': st.size });
        if (req.method === 'HEAD') { res.end(); return; }
        fs.createReadStream(file).pipe(res);
        return;
      }
      let cached = gzipped.get(file);
      if (!cached || cached.mtimeMs !== st.mtimeMs) {
        cached = { mtimeMs: st.mtimeMs, body: zlib.gzipSync(fs.readFileSync(file), { level: 6 }) };
        gzipped.set(file, cached);
      }
      res.writeHead(200, { ...headers, 'Content-Encoding': 'gzip', 'Content-Length': cached.body.length, Vary: 'Accept-Encoding' });
      res.end(req.method === 'HEAD' ? undefined : cached.body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/mirelock3.html` });
    });
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const folder = process.argv[2] || 'build-web';
  const port = Number(process.argv[3] || process.env.PORT || 0);
  if (!fs.existsSync(path.join(folder, 'mirelock3.html'))) {
    console.error(`web-serve: ${folder}/mirelock3.html not found (make web)`);
    process.exit(1);
  }
  serve(folder, port).then(({ url }) => {
    console.log(`Mirelock3 is served at ${url}  (Ctrl+C stops)`);
  }, (err) => {
    console.error(`web-serve: ${err.message}`);
    process.exit(1);
  });
}
