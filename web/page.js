// The page's side of the game, packed into sixrooms.js ahead of the program: the save folder in
// IndexedDB, the processor the browser reports, the lifecycle and network notices, pictures
// from the web, and the automation script entry point (Module.sixroomsScript).

// The canvas draws at most two of the screen's pixels to a page pixel. A phone of three has
// 2.25 times as many to fill every frame at two, for a sharpness few eyes tell apart on a
// 6-inch screen; the browser scales the canvas up. The window's drawing reads the ratio from
// here, so the page's pixels and the pointer stay as they are.
var SIXROOMS_MAX_PIXEL_RATIO = 2;
(function () {
  var own = Object.getOwnPropertyDescriptor(window, "devicePixelRatio") ||
            Object.getOwnPropertyDescriptor(Window.prototype, "devicePixelRatio");
  if (!own || !own.get) return;
  Object.defineProperty(window, "devicePixelRatio", {
    configurable: true,
    get: function () { return Math.min(SIXROOMS_MAX_PIXEL_RATIO, own.get.call(window)); }
  });
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // The save record lives in /save, mirrored into IndexedDB; the game starts once it is read.
  FS.mkdir("/save");
  FS.mount(IDBFS, {}, "/save");
  addRunDependency("sixrooms-save");
  FS.syncfs(true, function (err) {
    if (err) console.error("sixrooms: the saved game could not be read: " + err);
    removeRunDependency("sixrooms-save");
  });
  addRunDependency("sixrooms-machine");
  sixroomsMachine().then(function (machine) {
    Module.sixroomsMachine = machine;
    removeRunDependency("sixrooms-machine");
  });
});

// The processor as a machine name ("aarch64", "x86_64", ...), or "" when the browser does not
// tell. Browsers that have client hints answer there; the others only in their user agent.
function sixroomsMachine() {
  var hints = navigator.userAgentData;
  var fromAgent = function () {
    var ua = navigator.userAgent;
    if (/aarch64|arm/i.test(ua) || /Android|iPhone|iPad|iPod/.test(ua)) return "aarch64";
    if (/x86_64|x64|Win64|WOW64|amd64/i.test(ua)) return "x86_64";
    if (/i[3-6]86/.test(ua)) return "i686";
    return "";
  };
  if (!hints || !hints.getHighEntropyValues) return Promise.resolve(fromAgent());
  return hints.getHighEntropyValues(["architecture", "bitness"]).then(function (v) {
    if (v.architecture === "arm") return v.bitness === "32" ? "armv7l" : "aarch64";
    if (v.architecture === "x86") return v.bitness === "32" ? "i686" : "x86_64";
    return v.architecture || fromAgent();
  }, fromAgent);
}

// Copies /save into IndexedDB. One copy runs at a time; a request during one is served by
// another right after it, so the last save always lands.
(function () {
  var running = false, again = false, waiters = [];
  Module.sixroomsPersist = function () {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.error("sixrooms: the game could not be saved in the browser: " + err);
      if (again) { again = false; Module.sixroomsPersist(); return; }
      var w = waiters; waiters = [];
      w.forEach(function (resolve) { resolve(); });
    });
  };
  // Resolves once every save asked for so far is in IndexedDB.
  Module.sixroomsSaved = function () {
    return running ? new Promise(function (resolve) { waiters.push(resolve); })
                   : Promise.resolve();
  };
})();

// A hidden page is an app in the background, and so is an upright one: the stage is made for
// landscape, and the page's card asks for the phone turned while the game is held. The notice
// is given at once (a hidden page gets no animation frames, so the loop would hear of it only
// on coming back); hidden, the record is copied out whatever the game did with the notice.
(function () {
  var upright = window.matchMedia ? window.matchMedia("(orientation: portrait)") : null;
  var inFront = true;
  Module.sixroomsInFront = function () { return !document.hidden && !(upright && upright.matches); };
  var tell = function () {
    var now = Module.sixroomsInFront();
    if (now === inFront || !Module.calledRun) return;
    inFront = now;
    Module._sixrooms_page_shown(now ? 1 : 0);
  };
  // The game starts in front; one started upright is held from its first turn.
  Module.postRun = Module.postRun || [];
  Module.postRun.push(tell);
  if (upright) {
    if (upright.addEventListener) upright.addEventListener("change", tell);
    else upright.addListener(tell);
  }
  document.addEventListener("visibilitychange", function () {
    tell();
    if (document.hidden && Module.calledRun) Module.sixroomsPersist();
  });
})();
// A page the browser keeps to come back to (persisted) is only hidden; any other is closing.
window.addEventListener("pagehide", function (e) {
  if (!Module.calledRun) return;
  if (!e.persisted) Module._sixrooms_page_exiting();
  Module.sixroomsPersist();
});

window.addEventListener("online", function () {
  if (Module.calledRun) Module._sixrooms_network_changed();
});
window.addEventListener("offline", function () {
  if (Module.calledRun) Module._sixrooms_network_changed();
});

// A picture from the web, for PagePictureLoader. Pictures of more than 16 MiB are refused, as
// on the desktop.
Module.sixroomsFetch = function (id, address) {
  var fail = function (why) {
    Module.ccall("sixrooms_fetched", null, ["number", "number", "number", "number", "string"],
                 [id, 0, 0, 0, address + ": " + why]);
  };
  fetch(address).then(function (response) {
    if (!response.ok) throw new Error("HTTP status " + response.status);
    return response.arrayBuffer();
  }).then(function (buffer) {
    if (buffer.byteLength > 16 * 1024 * 1024) return fail("larger than 16 MiB");
    var bytes = new Uint8Array(buffer);
    var p = Module._malloc(Math.max(1, bytes.length));
    HEAPU8.set(bytes, p);
    Module._sixrooms_fetched(id, 1, p, bytes.length, 0);
    Module._free(p);
  }).catch(function (e) { fail(String(e && e.message || e)); });
};

// Runs an automation script (the language of the headless runner) on the game's virtual clock
// and resolves with {status, output, errors}. One script at a time.
Module.sixroomsScript = function (text) {
  return new Promise(function (resolve) {
    Module.sixroomsScriptDone = function (status, output, errors) {
      Module.sixroomsScriptDone = null;
      resolve({status: status, output: output, errors: errors});
    };
    Module.ccall("sixrooms_run_script", null, ["string"], [text]);
  });
};

// The game's sounds (PageSound): the browser's audio, started on the first tap or key, as
// browsers require; each of the art's sound files is decoded once then. `played` counts the
// sounds started, for the page's test.
Module.sixroomsAudio = (function () {
  var audio = {context: null, files: {}, buffers: {}, playing: [], played: 0};
  var Context = window.AudioContext || window.webkitAudioContext;
  var start = function () {
    if (!Context) return;
    if (!audio.context) {
      try {
        audio.context = new Context();
      } catch (e) {
        console.warn("sixrooms: no sound on this page: " + e);
        Context = null;
        return;
      }
    }
    if (audio.context.state === "suspended") audio.context.resume();
    if (!Module.calledRun) return;
    Object.keys(audio.files).forEach(function (name) {
      if (name in audio.buffers) return;
      audio.buffers[name] = null;
      var path = audio.files[name];
      var bytes;
      try {
        bytes = FS.readFile(path);
      } catch (e) {
        console.warn("sixrooms: sound " + name + ": cannot read " + path);
        return;
      }
      audio.context.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length))
          .then(function (buffer) { audio.buffers[name] = buffer; },
                function () { console.warn("sixrooms: sound " + name + ": " + path + " is no sound the browser reads"); });
    });
  };
  ["pointerdown", "touchend", "keydown", "mousedown"].forEach(function (kind) {
    document.addEventListener(kind, start, {capture: true, passive: true});
  });
  audio.play = function (name) {
    var buffer = audio.buffers[name];
    if (!audio.context || audio.context.state !== "running" || !buffer) return;
    var source = audio.context.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.context.destination);
    source.onended = function () {
      var i = audio.playing.indexOf(source);
      if (i >= 0) audio.playing.splice(i, 1);
    };
    audio.playing.push(source);
    audio.played++;
    source.start();
  };
  audio.stopAll = function () {
    audio.playing.splice(0).forEach(function (s) { try { s.stop(); } catch (e) {} });
  };
  return audio;
})();
