// Runs inside the module before the game's main(): mounts the data folder on IndexedDB
// and fills it from there, and fetches the settings file served beside the page. main()
// waits for both. Also reads the campaign (utm_ parameters) of the page's address.
// The campaign of the address the page was opened with, kept by a new install.
Module.spotfakeCampaign = (function () {
  try {
    const q = new URLSearchParams(location.search);
    return JSON.stringify({ utm_source: q.get('utm_source') || '', utm_medium: q.get('utm_medium') || '',
                            utm_campaign: q.get('utm_campaign') || '' });
  } catch (e) {
    return '';
  }
})();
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
    .catch(function () {
      // No network (an offline visit): the game still queues what an install with a
      // collector records, for a visit that can send it.
      Module.spotfakeSettingsUnreachable = '1';
      return '';
    })
    .then(function (text) {
      Module.spotfakeSettings = text;
      removeRunDependency('spotfake-settings');
    });
});
