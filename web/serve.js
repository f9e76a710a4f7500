// Serves the built page (build-web/page) over HTTP, for scripts/serve-web.sh and the browser
// test. Only the page's own files are served; nothing outside its folder is reachable.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
};

// Resolves with the listening server; its address() says the port (0 picks a free one).
function serve(folder, port, host) {
  const root = path.resolve(folder);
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
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, {"Content-Type": "text/plain"}).end("not found\n");
      return;
    }
    res.writeHead(200, {
      "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-cache",
    });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = {serve};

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
