// A static file server for the web build's site (tools/web-serve.sh, and the browser test): the
// Brotli or gzip copy the build made when the browser takes it, the types browsers insist on, and
// revalidation (ETag, 304) so that a page or its service worker checks a file in one short answer.
// A test may have it fail the next requests of a file (the connection cut, or an HTTP status).
//   node tools/web-server.mjs SITE [--host ADDR] [--port PORT]
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8', '.svg': 'image/svg+xml',
};
const encodings = [['br', '.br'], ['gzip', '.gz']];

export function serve(dir, { host = '127.0.0.1', port = 0 } = {}) {
  const rootDir = path.resolve(dir);
  const faults = new Map();  // URL path -> [{status}|{cut: true}, ...], one per coming request
  const served = new Map();  // URL path -> requests answered (faults included)
  const server = http.createServer((req, res) => {
    let urlPath;
    try {
      urlPath = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end('bad address');
      return;
    }
    const name = urlPath.endsWith('/') ? urlPath + 'index.html' : urlPath;
    served.set(name, (served.get(name) || 0) + 1);
    const fault = faults.get(name)?.shift();
    if (fault?.cut) {
      req.socket.destroy();
      return;
    }
    if (fault) {
      res.writeHead(fault.status, { 'Content-Type': 'text/plain' }).end('failed on purpose');
      return;
    }
    const file = path.join(rootDir, name);
    if (!file.startsWith(rootDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    const accepted = String(req.headers['accept-encoding'] || '');
    const [encoding, suffix] = encodings.find(([e, s]) => new RegExp(`\\b${e}\\b`).test(accepted) &&
                                                         fs.existsSync(file + s)) || [null, ''];
    const sent = file + suffix;
    const stat = fs.statSync(sent);
    const tag = `"${stat.size.toString(36)}-${Math.round(stat.mtimeMs).toString(36)}${encoding ? '-' + encoding : ''}"`;
    const headers = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache', ETag: tag, Vary: 'Accept-Encoding',
    };
    if (req.headers['if-none-match'] === tag) {
      res.writeHead(304, headers).end();
      return;
    }
    if (encoding) headers['Content-Encoding'] = encoding;
    headers['Content-Length'] = stat.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(sent).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const address = server.address();
      resolve({
        url: `http://${address.family === 'IPv6' ? `[${address.address}]` : address.address}:${address.port}`,
        port: address.port,
        // The next `count` requests of `file` fail: with `status`, or with the connection cut.
        fail: (file, count, status) => faults.set(file, Array.from({ length: count }, () => (status ? { status } : { cut: true }))),
        requests: (file) => served.get(file) || 0,
        close: () => new Promise((done) => { server.closeAllConnections?.(); server.close(done); }),
      });
    });
  });
}

// The addresses other machines on the network reach this one at.
function networkAddresses() {
  return Object.values(os.networkInterfaces()).flat()
    .filter((a) => a && a.family === 'IPv4' && !a.internal).map((a) => a.address);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const at = args.indexOf(name);
    return at >= 0 ? args.splice(at, 2)[1] : fallback;
  };
  const host = option('--host', '127.0.0.1');
  const port = Number(option('--port', '8000'));
  const site = args[0];
  if (!site || !Number.isInteger(port)) {
    console.error('usage: node tools/web-server.mjs SITE [--host ADDR] [--port PORT]');
    process.exit(2);
  }
  serve(site, { host, port }).then((s) => {
    const shown = host === '0.0.0.0' || host === '::' ? networkAddresses() : [host];
    for (const address of shown) console.log(`Lodestar: http://${address}:${s.port}/`);
    console.log('(Ctrl-C stops the server)');
  }, (e) => {
    console.error(`web-server: cannot serve on ${host}:${port}: ${e.message}`);
    process.exit(1);
  });
}
