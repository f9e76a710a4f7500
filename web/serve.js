// Serves the built page (build-web/page) over HTTP, for scripts/serve-web.sh, the browser test
// and the page benchmark. Only the page's own files are served; nothing outside its folder is
// reachable. A file with a brotli (.br) or gzip (.gz) copy beside it is sent as that copy to a
// browser that takes the encoding, with the encoding named.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
};
const ENCODINGS = [["br", ".br"], ["gzip", ".gz"]];

const isFile = (f) => fs.existsSync(f) && fs.statSync(f).isFile();

// The encodings a request's Accept-Encoding takes (a q of 0 refuses one).
function accepted(header) {
  const out = new Set();
  for (const part of String(header || "").split(",")) {
    const [name, ...params] = part.trim().split(";").map((s) => s.trim());
    const q = params.find((p) => p.startsWith("q="));
    if (name && !(q && Number(q.slice(2)) === 0)) out.add(name.toLowerCase());
  }
  return out;
}

// Resolves with the listening server; its address() says the port (0 picks a free one).
// options.compressed false serves every file as it is (to measure without compression).
function serve(folder, port, host, options = {}) {
  const root = path.resolve(folder);
  const compressed = options.compressed !== false;
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, "http://page").pathname);
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (name === "/") name = "/sixrooms.html";
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || !isFile(file) || /\.(br|gz)$/.test(file)) {
      res.writeHead(404, {"Content-Type": "text/plain"}).end("not found\n");
      return;
    }
    const headers = {
      "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-cache",
      "Vary": "Accept-Encoding",
    };
    let sent = file;
    const takes = accepted(req.headers["accept-encoding"]);
    for (const [encoding, suffix] of compressed ? ENCODINGS : []) {
      if (takes.has(encoding) && isFile(file + suffix)) {
        sent = file + suffix;
        headers["Content-Encoding"] = encoding;
        break;
      }
    }
    headers["Content-Length"] = fs.statSync(sent).size;
    res.writeHead(200, headers);
    if (req.method === "HEAD") {
      res.end();
      return;
    }
    fs.createReadStream(sent).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = {serve, accepted};

if (require.main === module) {
  const [folder, port = "8080", host = "127.0.0.1"] = process.argv.slice(2);
  if (!folder || !fs.existsSync(path.join(folder, "sixrooms.html"))) {
    console.error(`sixrooms: no built page in ${folder || "(no folder given)"}: ` +
                  "cmake --preset web && cmake --build --preset web");
    process.exit(1);
  }
  serve(folder, Number(port), host).then((server) => {
    console.log(`sixrooms: serving ${folder} at http://${host}:${server.address().port}/`);
  }, (e) => {
    console.error(`sixrooms: cannot serve on ${host}:${port}: ${e.message}`);
    process.exit(1);
  });
}
