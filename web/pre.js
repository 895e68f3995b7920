// Runs inside the game's module, before main: the page's picture and
// files. The page (page.js) or a check page sets Module.arguments and,
// for what the game writes, Module.zukfile(path, bytes).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // SDL's software renderer on a 2D canvas (this SDL is built without
  // OpenGL: its GLES2 renderer on WebGL cost several times the CPU for a
  // 320 x 200 picture).
  ENV.SDL_RENDER_DRIVER = "software";
  var home = ENV.HOME || "/home/web_user";
  // The settings file (~/.config/zuk/settings.ini) lives in the browser's
  // IndexedDB, kept across reloads; the game starts once it is read.
  if (Module.zukpersist !== false) {
    FS.mkdirTree(home + "/.config");
    FS.mount(IDBFS, {}, home + "/.config");
    addRunDependency("zuk-settings");
    FS.syncfs(true, function (err) {
      if (err) err("zuk: the saved settings could not be read: " + err);
      removeRunDependency("zuk-settings");
    });
  }
  // A file the game finishes writing: the settings go back to IndexedDB
  // (the game writes them as a new file renamed over the old one); a
  // screenshot or a recording goes to the page, to be offered.
  var saving = false, again = false;
  function persist() {
    if (Module.zukpersist === false) return;
    if (saving) { again = true; return; }
    saving = true;
    FS.syncfs(false, function (err) {
      saving = false;
      if (err) err("zuk: the settings could not be saved: " + err);
      if (again) { again = false; persist(); }
      if (Module.zuksaved) Module.zuksaved();
    });
  }
  Module.zukpersistnow = persist;
  var inconfig = function (path) { return path && path.indexOf(home + "/.config/") === 0; };
  // The game writes a file whole into a temporary (.zukXXXXXX) and renames
  // it into place; other files are done when closed.
  var temporary = function (path) { return /\/\.zuk[^/]*$/.test(path); };
  function done(path) {
    if (inconfig(path)) persist();
    if (Module.zukfile) {
      try { Module.zukfile(path, FS.readFile(path)); } catch (e) {}
    }
  }
  var written = {};
  var open = FS.open, close = FS.close, rename = FS.rename;
  FS.open = function (path, flags) {
    var stream = open.apply(this, arguments);
    // "w", "a", "r+" or O_WRONLY / O_RDWR: a file being written
    if (typeof flags === "string" ? /[wa+]/.test(flags) : (flags & 3) !== 0)
      written[stream.fd] = stream.path;
    return stream;
  };
  FS.close = function (stream) {
    var path = written[stream.fd];
    delete written[stream.fd];
    var result = close.apply(this, arguments);
    if (path && !temporary(path)) done(path);
    return result;
  };
  // A file renamed while it is still open (a recording is put in place
  // at once and grows) is done when it is closed under its new name.
  FS.rename = function (from, to) {
    var result = rename.apply(this, arguments);
    var open = false;
    for (var fd in written) {
      if (written[fd] === from) { written[fd] = to; open = true; }
    }
    if (!open) done(to);
    return result;
  };
});
