// The page's service worker: it keeps the page's files, so that a second visit plays with the
// network off. The files are kept under this build's version (written in when the page is
// built): a new build is a new worker, which keeps its own files and drops the old ones. The
// saved game is in IndexedDB, apart from these files, and outlives every update.
"use strict";
const VERSION = "@SIXROOMS_VERSION@";
const KEPT = "sixrooms-" + VERSION;
const FILES = ["./", "sixrooms.html", "sixrooms.js", "sixrooms.wasm", "sixrooms.data",
               "sixrooms.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(KEPT)
                      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: "reload"}))))
                      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((n) => n.startsWith("sixrooms-") && n !== KEPT)
                                                        .map((n) => caches.delete(n))))
                      .then(() => self.clients.claim()));
});

// The page's own files come from what is kept; anything else (a picture from the web) goes to
// the network as it would without a worker.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(KEPT).then((cache) =>
      cache.match(request, {ignoreSearch: true}).then((kept) => kept || fetch(request))));
});
