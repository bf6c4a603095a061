// The page around the game: checks the browser, turns URL parameters into the game's command
// line, keeps the data folder in IndexedDB, fits the canvas, and shows loading, start and
// full-screen controls.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const params = new URLSearchParams(location.search);

  // The page's own words in the game's languages (the game's texts come from its catalogs):
  // ?language= first, else the browser's first language the game speaks, else English.
  const PAGE_TEXTS = {
    de: {
      'Loading…': 'Lädt …',
      'Tap to play': 'Tippen zum Spielen',
      'Full screen': 'Vollbild',
      'Turn your device sideways for a bigger view': 'Dreh dein Gerät quer für ein größeres Bild',
      'This browser cannot run WebAssembly, which Thistledown needs. A current Chrome, Firefox, Safari or Edge plays it.':
        'Dieser Browser kann kein WebAssembly ausführen, das Thistledown braucht. Ein aktueller Chrome, Firefox, Safari oder Edge spielt es.',
      'This browser has WebGL turned off or missing, and Thistledown draws with it. Turn on hardware acceleration, or try another browser.':
        'In diesem Browser fehlt WebGL oder ist ausgeschaltet, und Thistledown zeichnet damit. Schalte die Hardwarebeschleunigung ein oder nimm einen anderen Browser.',
      'The save folder name "{name}" is not usable: letters, digits, "-" and "_" only, at most 64.':
        'Der Name des Speicherordners „{name}“ geht nicht: nur Buchstaben, Ziffern, „-“ und „_“, höchstens 64.',
      'Progress cannot be kept in this browser ({why}). Play goes on, but it is lost when the page closes.':
        'Der Fortschritt kann in diesem Browser nicht gespeichert werden ({why}). Das Spiel geht weiter, aber er ist weg, wenn die Seite geschlossen wird.',
      'The input file {url} could not be fetched: {why}': 'Die Eingabedatei {url} konnte nicht geladen werden: {why}',
      'The game stopped (exit code {code}). The browser console says why.':
        'Das Spiel wurde beendet (Code {code}). Die Konsole des Browsers sagt, warum.',
      'Thanks for playing! Your progress is kept: reload the page to play again.':
        'Danke fürs Spielen! Dein Fortschritt ist gespeichert: Lade die Seite neu, um weiterzuspielen.',
      'The game could not start: {why}': 'Das Spiel konnte nicht starten: {why}',
      'The game could not be loaded. Check the connection and reload the page.':
        'Das Spiel konnte nicht geladen werden. Prüfe die Verbindung und lade die Seite neu.',
    },
    fr: {
      'Loading…': 'Chargement…',
      'Tap to play': 'Touchez pour jouer',
      'Full screen': 'Plein écran',
      'Turn your device sideways for a bigger view': 'Tournez l’appareil à l’horizontale pour une plus grande image',
      'This browser cannot run WebAssembly, which Thistledown needs. A current Chrome, Firefox, Safari or Edge plays it.':
        'Ce navigateur ne sait pas exécuter WebAssembly, dont Thistledown a besoin. Un Chrome, Firefox, Safari ou Edge récent le fait tourner.',
      'This browser has WebGL turned off or missing, and Thistledown draws with it. Turn on hardware acceleration, or try another browser.':
        'WebGL est désactivé ou absent dans ce navigateur, et Thistledown dessine avec. Activez l’accélération matérielle ou essayez un autre navigateur.',
      'The save folder name "{name}" is not usable: letters, digits, "-" and "_" only, at most 64.':
        'Le nom de dossier de sauvegarde « {name} » ne convient pas : lettres, chiffres, « - » et « _ » seulement, 64 au plus.',
      'Progress cannot be kept in this browser ({why}). Play goes on, but it is lost when the page closes.':
        'La progression ne peut pas être gardée dans ce navigateur ({why}). Le jeu continue, mais elle sera perdue à la fermeture de la page.',
      'The input file {url} could not be fetched: {why}': 'Le fichier d’entrée {url} n’a pas pu être chargé : {why}',
      'The game stopped (exit code {code}). The browser console says why.':
        'Le jeu s’est arrêté (code {code}). La console du navigateur dit pourquoi.',
      'Thanks for playing! Your progress is kept: reload the page to play again.':
        'Merci d’avoir joué ! Votre progression est gardée : rechargez la page pour rejouer.',
      'The game could not start: {why}': 'Le jeu n’a pas pu démarrer : {why}',
      'The game could not be loaded. Check the connection and reload the page.':
        'Le jeu n’a pas pu être chargé. Vérifiez la connexion et rechargez la page.',
    },
  };
  const pageLanguage = (() => {
    const wanted = [params.get('language') || ''].concat(navigator.languages || [navigator.language || '']);
    for (const tag of wanted) {
      const code = String(tag).toLowerCase().split('-')[0];
      if (code === 'en' || PAGE_TEXTS[code]) return code;
    }
    return 'en';
  })();
  function say(english, places) {
    let text = (PAGE_TEXTS[pageLanguage] || {})[english] || english;
    for (const [name, value] of Object.entries(places || {})) text = text.split('{' + name + '}').join(String(value));
    return text;
  }
  document.documentElement.lang = pageLanguage;
  $('status').textContent = say('Loading…');
  $('start').firstElementChild.textContent = say('Tap to play');
  $('fullscreen').title = say('Full screen');
  $('fullscreen').setAttribute('aria-label', say('Full screen'));
  $('turn').textContent = say('Turn your device sideways for a bigger view');

  function showMessage(text) {
    $('loading').hidden = true;
    $('start').hidden = true;
    $('message-text').textContent = text;
    $('message').hidden = false;
  }

  let noticeTimer = 0;
  function notice(text, seconds) {
    const n = $('notice');
    n.textContent = text;
    n.hidden = false;
    clearTimeout(noticeTimer);
    if (seconds) noticeTimer = setTimeout(() => { n.hidden = true; }, seconds * 1000);
  }

  // ---- what the browser must have ------------------------------------------------------------
  function hasWebGL() {
    try {
      const c = document.createElement('canvas');
      return !!(window.WebGLRenderingContext && (c.getContext('webgl') || c.getContext('experimental-webgl')));
    } catch (e) {
      return false;
    }
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showMessage(say('This browser cannot run WebAssembly, which Thistledown needs. A current Chrome, Firefox, Safari or Edge plays it.'));
    return;
  }
  if (!hasWebGL()) {
    showMessage(say('This browser has WebGL turned off or missing, and Thistledown draws with it. Turn on hardware acceleration, or try another browser.'));
    return;
  }

  // ---- the command line, from the address ----------------------------------------------------
  const args = ['--assets', '/assets'];
  const dataName = params.get('data') || 'default';
  if (!/^[A-Za-z0-9_-]{1,64}$/.test(dataName)) {
    showMessage(say('The save folder name "{name}" is not usable: letters, digits, "-" and "_" only, at most 64.', { name: dataName.slice(0, 80) }));
    return;
  }
  const dataDir = '/userdata/' + dataName;
  args.push('--data-dir', dataDir);
  const touch = ('ontouchstart' in window) || navigator.maxTouchPoints > 0;
  args.push('--device', params.get('device') || (touch ? 'handheld' : 'desktop'));
  for (const name of ['scene', 'frames', 'seed', 'language']) if (params.has(name)) args.push('--' + name, params.get(name));
  if (params.has('autoplay')) args.push('--autoplay');
  const inputUrl = params.get('input');
  const inputFile = '/run/scripted.input';
  if (inputUrl) args.push('--input', inputFile);
  // A scripted run plays at once, on the fixed steps of a headless run.
  const scripted = params.has('frames') || !!inputUrl || params.has('autoplay');

  // ---- IndexedDB: the data folder survives reloads ------------------------------------------
  let storageOk = true;
  let persisting = false;
  let persistAgain = false;
  function storageFailed(err) {
    if (!storageOk) return;
    storageOk = false;
    notice(say('Progress cannot be kept in this browser ({why}). Play goes on, but it is lost when the page closes.',
               { why: err && err.message ? err.message : err }));
  }
  // One copy at a time; a save that comes during one is copied right after it.
  function persist() {
    if (!idb) return;
    if (persisting) {
      persistAgain = true;
      return;
    }
    persisting = true;
    FS.syncfs(false, (err) => {
      persisting = false;
      if (err) storageFailed(err);
      if (persistAgain) {
        persistAgain = false;
        persist();
      }
    });
  }

  let idb = false;
  function mountData() {
    FS.mkdir('/userdata');
    FS.mkdir(dataDir);
    // Without IndexedDB the folder stays in memory only (IDBFS would stop the whole game).
    try {
      idb = !!window.indexedDB;
    } catch (err) {
      idb = false;
    }
    if (!idb) {
      storageFailed(new Error('this browser keeps no IndexedDB for the page'));
      return;
    }
    FS.mount(IDBFS, {}, dataDir);
    addRunDependency('userdata');
    try {
      FS.syncfs(true, (err) => {
        if (err) storageFailed(err);
        removeRunDependency('userdata');
      });
    } catch (err) {
      storageFailed(err);
      removeRunDependency('userdata');
    }
  }

  function fetchInput() {
    if (!inputUrl) return;
    addRunDependency('input');
    fetch(inputUrl)
      .then((r) => {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.text();
      })
      .then((text) => {
        FS.mkdir('/run');
        FS.writeFile(inputFile, text);
        removeRunDependency('input');
      })
      .catch((err) => showMessage(say('The input file {url} could not be fetched: {why}', { url: inputUrl, why: err.message })));
  }

  // ---- the canvas: the whole window, within 4:3 to 21:9 --------------------------------------
  // A scripted run keeps the 5:3 of a headless run's 800 x 480 screen, so its pointer lines
  // land where they were recorded.
  const widest = scripted ? 5 / 3 : 21 / 9, narrowest = scripted ? 5 / 3 : 4 / 3;
  function fit() {
    const w = window.innerWidth, h = window.innerHeight;
    let cw = w, ch = h;
    if (w / h > widest) cw = Math.round(h * widest);
    else if (w / h < narrowest) ch = Math.round(w / narrowest);
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
    $('fullscreen').style.bottom = Math.round((h - ch) / 2 + 8) + 'px';
    // Upright on a phone or tablet the game is a band across the middle: say how to fill it.
    $('turn').hidden = !(touch && h > w * 1.1 && $('loading').hidden && $('message').hidden);
  }
  // Registered before the game's own listener, which then reads the new CSS size.
  window.addEventListener('resize', fit);
  window.addEventListener('orientationchange', () => setTimeout(() => window.dispatchEvent(new Event('resize')), 100));
  fit();

  // No menus, zoom or selection from long presses and double taps on the game.
  for (const type of ['contextmenu', 'dblclick', 'selectstart', 'gesturestart']) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }
  document.addEventListener('touchmove', (e) => e.preventDefault(), { passive: false });

  // ---- start screen and sound ----------------------------------------------------------------
  function allowSound() {
    if (Module._thistledown_allow_sound) Module._thistledown_allow_sound();
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
  }
  function start(e) {
    if (e) e.preventDefault();
    $('start').hidden = true;
    allowSound();
    canvas.focus();
  }
  $('start').addEventListener('pointerdown', start);
  // The key that takes the start screen away is not also a key for the game's menu: neither
  // its press nor its release reaches the game.
  let startKey = null;
  window.addEventListener('keydown', (e) => {
    if ($('start').hidden) return;
    e.stopImmediatePropagation();
    startKey = e.code;
    start(e);
  }, { capture: true });
  for (const type of ['keypress', 'keyup']) {
    window.addEventListener(type, (e) => {
      if (startKey === null || e.code !== startKey) return;
      e.stopImmediatePropagation();
      e.preventDefault();
      if (type === 'keyup') startKey = null;
    }, { capture: true });
  }
  // Any later gesture also lets sound start (a scripted run has no start screen).
  for (const type of ['pointerdown', 'keydown', 'touchstart']) {
    window.addEventListener(type, () => { if (window.Module && Module.calledRun) allowSound(); }, { capture: true });
  }

  // ---- full screen ---------------------------------------------------------------------------
  const fsButton = $('fullscreen');
  const root = document.documentElement;
  if (root.requestFullscreen || root.webkitRequestFullscreen) {
    fsButton.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      e.stopPropagation();
      if (document.fullscreenElement || document.webkitFullscreenElement) {
        (document.exitFullscreen || document.webkitExitFullscreen).call(document);
      } else {
        const asked = (root.requestFullscreen || root.webkitRequestFullscreen).call(root);
        if (asked && asked.then) {
          asked.then(() => {
            if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
          }).catch(() => {});
        }
      }
    });
  }

  // ---- leaving: save as a desktop window going to the background does ------------------------
  function background(hidden) {
    if (window.Module && Module.calledRun && Module._thistledown_background) Module._thistledown_background(hidden ? 1 : 0);
  }
  document.addEventListener('visibilitychange', () => background(document.hidden));
  window.addEventListener('pagehide', () => background(true));

  // ---- the module ----------------------------------------------------------------------------
  let report = null;
  window.thistledown = {
    report: () => report || (Module.calledRun ? JSON.parse(Module.UTF8ToString(Module._thistledown_report())) : null),
    storageOk: () => storageOk,
    persisting: () => persisting,
  };

  window.Module = {
    canvas: canvas,
    arguments: args,
    preRun: [mountData, fetchInput],
    print: (text) => console.log(text),
    // The game's own error lines are errors; anything else on its standard error is a warning.
    printErr: (text) => (/^(thistledown: |error:)/.test(text) ? console.error(text) : console.warn(text)),
    thistledownFast: params.get('fast') === '1',
    thistledownPersist: persist,
    thistledownFirstFrame: () => {
      keepOfflineCopy();
      $('loading').hidden = true;
      if (!scripted) $('start').hidden = false;
      fsButton.hidden = !(root.requestFullscreen || root.webkitRequestFullscreen);
      fit();
    },
    thistledownEnded: (code, json) => {
      try {
        report = JSON.parse(json);
      } catch (e) {
        report = {};
      }
      if (scripted) console.log('REPORT ' + json);
      if (code !== 0) showMessage(say('The game stopped (exit code {code}). The browser console says why.', { code }));
      else if (!scripted) showMessage(say('Thanks for playing! Your progress is kept: reload the page to play again.'));
    },
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) $('bar').firstElementChild.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
      if (text) $('status').textContent = say('Loading…');  // Emscripten's own steps are English
    },
    onAbort: (what) => showMessage(say('The game could not start: {why}', { why: what })),
  };

  // The offline copy is made once the game runs, from what the browser has just downloaded.
  function keepOfflineCopy() {
    if ('serviceWorker' in navigator && !params.has('nosw')) {
      navigator.serviceWorker.register('sw.js').catch((err) => console.warn('offline copy not kept: ' + err));
    }
  }

  const script = document.createElement('script');
  script.src = 'thistledown.js';
  script.onerror = () => showMessage(say('The game could not be loaded. Check the connection and reload the page.'));
  document.body.appendChild(script);
})();
