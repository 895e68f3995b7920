// The page around the game: its arguments from the address, the loading
// and sound notes, fullscreen, the keys kept from the browser, the files
// the game writes offered as downloads, the settings file's editor.
"use strict";
(function () {
  var $ = function (id) { return document.getElementById(id); };
  var canvas = $("canvas"), stage = $("stage");
  var params = new URLSearchParams(location.search);

  // Address parameters, handed to the game as its options: ?seed=N,
  // ?no-mouse, ?set=SECTION.KEY=VALUE (any number), ?record (the session
  // as an input script, offered when the game ends). The game checks the
  // values itself and says what is wrong.
  var args = [];
  var problems = [];
  if (params.has("seed")) {
    if (/^[0-9]{1,10}$/.test(params.get("seed"))) args.push("--seed", params.get("seed"));
    else problems.push("seed must be a number");
  }
  if (params.has("no-mouse")) args.push("--no-mouse");
  params.getAll("set").forEach(function (v) { args.push("--set", v); });
  var recording = "/home/web_user/zuk-recording.txt";
  if (params.has("record")) args.push("--record", recording);
  if (window.zukcheckargs) args = window.zukcheckargs;

  var status = $("status");
  function say(text) { status.textContent = text; status.hidden = !text; }
  if (problems.length) say("Ignored: " + problems.join("; "));

  // The browsers' rule: sound starts with a key or a click (SDL resumes
  // its audio then); the note says so until one comes.
  var hint = $("hint");
  function heard() {
    hint.hidden = true;
    window.removeEventListener("keydown", heard, true);
    window.removeEventListener("pointerdown", heard, true);
  }
  window.addEventListener("keydown", heard, true);
  window.addEventListener("pointerdown", heard, true);

  // Every key the game uses goes to it and not to the browser: arrows,
  // Ctrl, Alt, the function keys, Esc, Pause, Space, Enter, Tab,
  // Backspace. The game toggles fullscreen on F11 itself.
  var gamekeys = /^(Arrow|F[0-9]|Control|Alt|Escape|Pause|Space|Enter|NumpadEnter|Tab|Backspace|Numpad|Page|Home|End|Insert|Delete)/;
  function keep(e) {
    if (e.target && e.target.closest && e.target.closest("#bar")) return;
    if (gamekeys.test(e.code) || (e.ctrlKey && !e.metaKey)) e.preventDefault();
  }
  window.addEventListener("keydown", keep, true);
  window.addEventListener("keyup", keep, true);

  $("full").addEventListener("click", function () {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(function () {});
    canvas.focus();
  });

  // What the game writes outside its settings: F12's screenshots and a
  // recording, offered as links to save.
  var offered = {};
  function offer(path, bytes) {
    // The settings file as the game wrote it (its first one lists every
    // setting) shows in the editor.
    if (path === settingsfile) showsettings();
    if (!/\.(png|txt)$/.test(path) || path.indexOf("/home/web_user/") !== 0 ||
        path.indexOf("/home/web_user/.config/") === 0) return;
    // (A screenshot's number is claimed with an empty file first.)
    if (!bytes.length) return;
    var name = path.replace(/^.*\//, "");
    var type = /\.png$/.test(path) ? "image/png" : "text/plain";
    var a = offered[path] || document.createElement("a");
    if (a.href) URL.revokeObjectURL(a.href);
    a.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    a.download = name;
    a.textContent = "Save " + name;
    offered[path] = a;
    $("downloads").appendChild(a);
  }

  // The settings file, shown for editing once the game has read it.
  var settingsfile = "/home/web_user/.config/zuk/settings.ini";
  function showsettings() {
    try { $("settingstext").value = new TextDecoder().decode(Module.FS.readFile(settingsfile)); }
    catch (e) { $("settingstext").value = "; [window]\n; aspect = 4:3\n; scaling = sharp\n"; }
  }
  function savesettings(text, done) {
    Module.FS.mkdirTree("/home/web_user/.config/zuk");
    Module.FS.writeFile(settingsfile, text);
    Module.zuksaved = function () { Module.zuksaved = null; if (done) done(); };
    Module.zukpersistnow();
  }
  $("savesettings").addEventListener("click", function () {
    savesettings($("settingstext").value, function () { location.reload(); });
  });

  var drawn = false;
  var said = []; // the game's last lines on standard error
  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) {
      console.warn(text);
      said.push(text);
      if (said.length > 8) said.shift();
    },
    setStatus: function (text) { if (!drawn) say(text ? text.replace(/\.\.\./, "…") : ""); },
    zukfile: offer,
    onRuntimeInitialized: function () {
      window.zukstarted = performance.now();
      showsettings();
    },
    onExit: function (code) {
      // A run that failed says why, as the game said it.
      if (code !== 0) $("endedtext").textContent = "ZUK stopped: " + said.join(" ") + " ";
      $("ended").hidden = false;
      window.zukexit = code;
    },
    zuksavesettings: savesettings,
  };
  // The still goes once the game has drawn its first picture into the
  // canvas (SDL's software renderer puts each one in).
  var ctxproto = window.CanvasRenderingContext2D && CanvasRenderingContext2D.prototype;
  if (ctxproto) {
    var put = ctxproto.putImageData;
    ctxproto.putImageData = function () {
      var r = put.apply(this, arguments);
      if (!drawn && this.canvas === canvas) {
        drawn = true;
        window.zukfirstframe = performance.now();
        $("still").hidden = true;
        say("");
      }
      if (window.zukonframe && this.canvas === canvas) window.zukonframe();
      return r;
    };
  }
  $("again").addEventListener("click", function () { location.reload(); });
  canvas.addEventListener("pointerdown", function () { canvas.focus(); });
})();
