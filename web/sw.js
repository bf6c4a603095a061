// Keeps this build's files so the game plays with no network after one visit.
'use strict';
const CACHE = 'thistledown-@VERSION@';
const FILES = @FILES@;

// The page registers this worker once the game runs, so its files are in the browser's HTTP
// cache by then: taken from there, a first visit downloads each file once, not twice.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'force-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('thistledown-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The game's own files from the copy (the page with any parameters is the page); anything else,
// such as a scripted run's input, from the network.
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== location.origin) return;
  const path = url.pathname.slice(new URL(self.registration.scope).pathname.length) || './';
  const key = path === '' || path === 'index.html' ? './' : path;
  if (!FILES.includes(key)) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(key).then((hit) => hit || fetch(event.request))));
});
