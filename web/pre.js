// Runs inside the module before the game's main(): mounts the data folder on IndexedDB
// and fills it from there, and fetches the settings file served beside the page. main()
// waits for both.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('spotfake-data');
  FS.syncfs(true, function (err) {
    // No IndexedDB (some private modes): the game plays, progress lasts for this visit.
    if (err) console.log('spotfake: browser storage unavailable: ' + err);
    removeRunDependency('spotfake-data');
  });

  addRunDependency('spotfake-settings');
  fetch('settings.json', { cache: 'no-store' })
    .then(function (r) { return r.ok ? r.text() : ''; })
    .catch(function () { return ''; })
    .then(function (text) {
      Module.spotfakeSettings = text;
      removeRunDependency('spotfake-settings');
    });
});
