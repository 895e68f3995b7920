// The check page's side: files fetched into /check before the game
// starts, the canvas read back at each screenshot the game takes in
// /check, and the hashes of what the game wrote once it has ended.
"use strict";
(function () {
  var result = document.getElementById("result");
  var files = (checkparams.get("files") || "").split(",").filter(Boolean);
  window.zukcheck = { readbacks: {}, shots: {}, hashes: null, log: [] };
  Module.locateFile = function (path) { return "../web/" + path; };
  Module.zukpersist = checkparams.get("persist") !== "no";
  Module.preRun = [function () {
    Module.FS.mkdirTree("/check");
    files.forEach(function (name) {
      Module.addRunDependency("check " + name);
      fetch(name).then(function (r) { return r.arrayBuffer(); }).then(function (b) {
        Module.FS.writeFile("/check/" + name.replace(/^.*\//, ""), new Uint8Array(b));
        Module.removeRunDependency("check " + name);
      });
    });
  }];
  var printErr = Module.printErr;
  Module.printErr = function (text) { zukcheck.log.push(text); printErr(text); };
  // The canvas read back for a screenshot: the next picture put into it
  // (the game presents a changed frame in the same step it takes the
  // shot), or, when none comes within a quarter second, the one it shows
  // (a still screen, presented before and unchanged since).
  var pending = null;
  var canvas = document.getElementById("canvas");
  function readback() {
    var image = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    zukcheck.readbacks[pending] = { width: canvas.width, height: canvas.height, data: image.data };
    pending = null;
  }
  var offer = Module.zukfile;
  Module.zukfile = function (path, bytes) {
    if (/^\/check\/.*\.png$/.test(path)) {
      zukcheck.shots[path] = bytes;
      pending = path;
      setTimeout(function () { if (pending === path) readback(); }, 250);
    } else offer(path, bytes);
  };
  window.zukonframe = function () { if (pending) readback(); };
  async function sha256(bytes) {
    var d = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
    return Array.from(d, function (b) { return b.toString(16).padStart(2, "0"); }).join("");
  }
  // Every file the game wrote into /out, by name, once it has ended.
  var exit = Module.onExit;
  Module.onExit = function (code) {
    exit(code);
    (async function () {
      var hashes = { exit: code };
      var names = [];
      try { names = Module.FS.readdir("/out"); } catch (e) {}
      for (var name of names) {
        if (name === "." || name === "..") continue;
        hashes[name] = await sha256(Module.FS.readFile("/out/" + name));
      }
      zukcheck.hashes = hashes;
      result.textContent = JSON.stringify(hashes);
    })();
  };
  Module.preRun.push(function () { Module.FS.mkdirTree("/out"); });
})();
