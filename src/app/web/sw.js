// The service worker: keeps a copy of the whole game (this build's files, and the sound package the
// page chose) so that the page opens and plays without a network. Everything of the game's own is
// answered from that copy; anything else (a games catalogue, its icons) goes to the network. A new
// build brings a new worker with a new copy; the old copy is dropped when the new worker takes over.
const version = '/*LODESTAR_VERSION*/';
const files = /*LODESTAR_FILES*/[];
const sound = new URL(self.location).searchParams.get('sound') === 'mp3' ? 'sounds-mp3.data' : 'sounds-ogg.data';
const kept = ['./', ...files, sound];
const cacheName = 'lodestar-' + version;
const base = new URL('./', self.location).href;

// A new build's worker waits until no page of the old one is open (a page runs on the files it
// started with, the packages it fetches later included); the first one takes over at once.
self.addEventListener('install', (event) => {
  // Fresh from the server (or checked with it), not from what the browser's own cache remembers.
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(kept.map((file) => new Request(file, {cache: 'no-cache'})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('lodestar-') && n !== cacheName)
                                      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(base)) return;
  const path = request.url.slice(base.length).split(/[?#]/)[0];
  const page = request.mode === 'navigate';
  if (!page && !kept.includes(path)) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(page ? './' : path))
    .then((answer) => answer || fetch(request)));
});
