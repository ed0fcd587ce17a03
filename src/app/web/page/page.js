// The page around the program: fits the canvas to the window (sharp at a whole number of device
// pixels where that fits, smoothed otherwise), copies the user's own data into the page's file
// system, says in plain words what is going on (loading, what opened data lack, why the
// program cannot load), offers "Start again" once the program has ended and on-screen keys on
// touch screens. Loads the program's script itself, which finds its settings in `Module`.
//
// The program decides what the canvas shows and when it ends; this page only says where its
// data are and when to run it again. Nothing is sent anywhere: opened files are read here and
// written into the page's memory.
(function () {
  'use strict';
  const WIDTH = 640;
  const HEIGHT = 480;
  const DEMO_DIRECTORY = '/demo';
  const OWN_DATA_ROOT = '/data';

  const canvas = document.getElementById('screen');
  const keyboardField = document.getElementById('keyboard-field');
  const folderInput = document.getElementById('data-folder');
  const filesInput = document.getElementById('data-files');
  const startAgain = document.getElementById('start-again');
  const demoData = document.getElementById('demo-data');
  const status = document.getElementById('status');
  const progress = document.getElementById('progress');
  const explanation = document.getElementById('explanation');
  const stage = document.getElementById('stage');
  const controls = document.getElementById('controls');
  const touchKeys = document.getElementById('touch-keys');
  const screenText = document.getElementById('screen-text');

  let dataDirectory = DEMO_DIRECTORY;
  let dataLabel = 'demo data';
  let ownDataCount = 0;
  let running = false;
  let restartWanted = false;  // new data came while the program ran
  let startWaiting = null;    // resolves the program's wait for its next run
  let staleDirectories = [];  // own data no run uses any more, removed when the next run starts
  let runtimeReady;
  const ready = new Promise(function (resolve) { runtimeReady = resolve; });

  function setStatus(text) {
    status.textContent = text;
  }

  // A longer word on the page, under the screen: what is wrong and what to do. Empty hides it.
  function explain(text) {
    explanation.textContent = text;
    explanation.hidden = text === '';
  }

  // --- The canvas's size ---

  // Device pixels per screen pixel: a whole number where one fits (every pixel the same size,
  // drawn sharp); the room's own fraction where not even one device pixel each fits, and on a
  // touch screen where the whole number would leave more than a tenth of the room unused
  // (drawn smoothed: strokes even, edges soft). Full screen is letterboxed at a whole number.
  function scaleFor(room, fullScreen, touch) {
    if (room < 1) return { scale: room, sharp: false };
    const whole = Math.floor(room);
    if (fullScreen || !touch || whole >= 0.9 * room) return { scale: whole, sharp: true };
    return { scale: room, sharp: false };
  }

  function touchScreen() {
    return !!(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
  }

  // The room for the screen, in device pixels per screen pixel, with the controls above it or
  // beside it.
  function roomFor(beside) {
    document.body.classList.toggle('beside', beside);
    const ratio = window.devicePixelRatio || 1;
    const margin = 8;
    let width = window.innerWidth - 2 * margin;
    let height = window.innerHeight - 2 * margin;
    if (beside) {
      width -= controls.offsetWidth + margin;
    } else {
      height -= controls.offsetHeight + margin;
    }
    return Math.max(0, Math.min(width * ratio / WIDTH, height * ratio / HEIGHT));
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const touch = touchScreen();
    touchKeys.hidden = !touch;
    let room;
    let fullScreen = false;
    if (document.fullscreenElement === stage) {
      fullScreen = true;
      room = Math.min(window.innerWidth * ratio / WIDTH, window.innerHeight * ratio / HEIGHT);
    } else {
      const above = roomFor(false);
      const beside = roomFor(true);
      const useBeside = beside > above * 1.05;
      document.body.classList.toggle('beside', useBeside);
      room = useBeside ? beside : above;
    }
    const chosen = scaleFor(room, fullScreen, touch);
    const width = WIDTH * chosen.scale / ratio;
    canvas.style.width = width + 'px';
    canvas.style.height = (width * HEIGHT / WIDTH) + 'px';
    canvas.classList.toggle('smoothed', !chosen.sharp);
    canvas.dataset.scale = String(chosen.scale);
  }

  // On a touch screen the on-screen keyboard comes up only for a text field: a tap on the
  // screen gives the focus to the hidden one, and keeps it there (the tap's own focus would go
  // to the canvas and put the keyboard away).
  function onTouchStart(event) {
    event.preventDefault();
    keyboardField.focus({ preventScroll: true });
    if (touchKeys.hidden) {
      touchKeys.hidden = false;
      fit();
    }
  }

  function takeKeyboard() {
    if (touchScreen()) {
      keyboardField.focus({ preventScroll: true });
    } else {
      canvas.focus();
    }
  }

  // The on-screen keys: pressed without taking the focus, so the keyboard stays up.
  function onTouchKey(event) {
    const key = event.target.closest('[data-key]');
    if (!key) return;
    event.preventDefault();
    if (Module.lexideckScreen) Module.lexideckScreen.pressKey(key.dataset.key);
  }

  // --- Runs ---

  let dataProblem = '';  // what the data opened lack, in plain words; '' when nothing

  function describeRun() {
    setStatus('Running on ' + dataLabel + '.');
    explain(dataProblem);
  }

  function startRun() {
    for (const stale of staleDirectories) {
      if (stale === dataDirectory) continue;
      try {
        removeTree(stale);
      } catch (error) {
        // Left in the page's memory: no harm beyond the room it takes.
        console.warn('lexideck: cannot remove ' + stale + ': ' + error);
      }
    }
    staleDirectories = [];
    startAgain.hidden = true;
    demoData.hidden = dataDirectory === DEMO_DIRECTORY;
    running = true;
    describeRun();
    takeKeyboard();
    return dataDirectory;
  }

  // The program asks where to run next: at once the first time and after new data ended a run,
  // else when the user asks.
  function nextRun(ended) {
    running = false;
    if (!ended || restartWanted) {
      restartWanted = false;
      return Promise.resolve(startRun());
    }
    startAgain.hidden = false;
    startAgain.focus();  // Enter or Space starts again
    setStatus('The program has ended.');
    document.title = 'Lexideck - ended';
    return new Promise(function (resolve) {
      startWaiting = resolve;
    });
  }

  function runAgain() {
    if (startWaiting) {
      const resolve = startWaiting;
      startWaiting = null;
      resolve(startRun());
    } else if (running) {
      restartWanted = true;
      Module.lexideckScreen.requestEnd();
    }
  }

  // --- The user's own data ---

  // A relative path of plain names; anything else ("..", empty parts) is refused.
  function pathParts(path) {
    const parts = path.split('/');
    for (const part of parts) {
      if (part === '' || part === '.' || part === '..' || part.indexOf('\0') >= 0) return null;
    }
    return parts;
  }

  function removeTree(path) {
    const FS = Module.FS;
    for (const name of FS.readdir(path)) {
      if (name === '.' || name === '..') continue;
      const child = path + '/' + name;
      if (FS.isDir(FS.stat(child).mode)) {
        removeTree(child);
      } else {
        FS.unlink(child);
      }
    }
    FS.rmdir(path);
  }

  function makeDirectory(path) {
    const FS = Module.FS;
    try {
      FS.mkdir(path);
    } catch (error) {
      if (!FS.analyzePath(path).exists) throw error;
    }
  }

  // What the program will miss among the files opened (`paths`, relative to `directory`), in
  // plain words beside its own report: the program's data are ldeck.dat, the two dictionaries
  // it names and ldeck1.hlp, names matched ignoring case as the program matches them.
  function whatIsMissing(paths, directory) {
    const have = new Map();
    for (const path of paths) have.set(path.toLowerCase(), path);
    const count = paths.length + (paths.length === 1 ? ' file' : ' files');
    const configuration = have.get('ldeck.dat');
    if (!configuration) {
      return 'There is no ldeck.dat among the ' + count + ' opened: the program needs it to ' +
          'know the two languages and their dictionaries, so it reports "File not found". ' +
          'Open the folder that holds ldeck.dat.';
    }
    const missing = [];
    try {
      const text = new TextDecoder('latin1').decode(
          Module.FS.readFile(directory + '/' + configuration));
      const fields = text.split(/[\r,\x1a]/).map(function (field) {
        return field.replace(/\n/g, '').trim().replace(/^"([^"]*)"?$/, '$1');
      });
      for (const name of fields.slice(2, 4)) {
        if (name && !have.has(name.toLowerCase()) && missing.indexOf(name) < 0) missing.push(name);
      }
    } catch (error) {
      // Unreadable here: the program's own report says what it finds.
    }
    if (!have.has('ldeck1.hlp')) missing.push('ldeck1.hlp (the help)');
    if (missing.length === 0) return '';
    return 'Among the ' + count + ' opened there is no ' + missing.join(' and no ') +
        ': the program reports "File not found" when it needs ' +
        (missing.length === 1 ? 'it.' : 'them.');
  }

  // `entries`: {path, file} with paths relative to the data directory.
  async function openData(entries, label) {
    const usable = [];
    for (const entry of entries) {
      const parts = pathParts(entry.path);
      if (parts) usable.push({ parts: parts, file: entry.file });
    }
    if (usable.length === 0) {
      setStatus('No files to open.');
      return;
    }
    setStatus('Opening ' + usable.length + ' files…');
    await ready;
    const FS = Module.FS;
    makeDirectory(OWN_DATA_ROOT);
    const directory = OWN_DATA_ROOT + '/' + (++ownDataCount);
    makeDirectory(directory);
    try {
      for (const entry of usable) {
        let path = directory;
        for (const part of entry.parts.slice(0, -1)) {
          path += '/' + part;
          makeDirectory(path);
        }
        const bytes = new Uint8Array(await entry.file.arrayBuffer());
        FS.writeFile(path + '/' + entry.parts[entry.parts.length - 1], bytes);
      }
    } catch (error) {
      console.error('lexideck: cannot open the data: ' + error);
      setStatus('The data could not be opened: ' + error);
      removeTree(directory);
      return;
    }
    // The data opened before are no longer needed once a run on these has started.
    if (dataDirectory.indexOf(OWN_DATA_ROOT + '/') === 0) staleDirectories.push(dataDirectory);
    dataDirectory = directory;
    dataProblem = whatIsMissing(usable.map(function (entry) { return entry.parts.join('/'); }),
                                directory);
    dataLabel = label + ' (' + usable.length + (usable.length === 1 ? ' file)' : ' files)');
    runAgain();
  }

  function fromFolderInput(files) {
    // webkitRelativePath begins with the folder's own name.
    const entries = [];
    for (const file of files) {
      const path = file.webkitRelativePath || file.name;
      const slash = path.indexOf('/');
      entries.push({ path: slash >= 0 ? path.slice(slash + 1) : path, file: file });
    }
    return entries;
  }

  function fromFilesInput(files) {
    const entries = [];
    for (const file of files) entries.push({ path: file.name, file: file });
    return entries;
  }

  function readAllEntries(reader) {
    return new Promise(function (resolve, reject) {
      const all = [];
      (function more() {
        reader.readEntries(function (batch) {
          if (batch.length === 0) {
            resolve(all);
          } else {
            all.push.apply(all, batch);
            more();
          }
        }, reject);
      })();
    });
  }

  async function walk(entry, prefix, out) {
    if (entry.isFile) {
      const file = await new Promise(function (resolve, reject) { entry.file(resolve, reject); });
      out.push({ path: prefix + entry.name, file: file });
    } else if (entry.isDirectory) {
      for (const child of await readAllEntries(entry.createReader())) {
        await walk(child, prefix + entry.name + '/', out);
      }
    }
  }

  // A single folder dropped is the data directory itself; files and folders dropped together
  // make one.
  async function fromDrop(transfer) {
    const dropped = [];
    for (const item of transfer.items || []) {
      const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
      if (entry) dropped.push(entry);
    }
    if (dropped.length === 0) return fromFilesInput(transfer.files);
    const out = [];
    if (dropped.length === 1 && dropped[0].isDirectory) {
      for (const child of await readAllEntries(dropped[0].createReader())) await walk(child, '', out);
      return { entries: out, label: 'folder ' + dropped[0].name };
    }
    for (const entry of dropped) await walk(entry, '', out);
    return { entries: out, label: 'your files' };
  }

  folderInput.addEventListener('change', function () {
    const files = Array.from(folderInput.files);
    const first = files.length > 0 ? (files[0].webkitRelativePath || '').split('/')[0] : '';
    openData(fromFolderInput(files), first ? 'folder ' + first : 'your folder');
    folderInput.value = '';
  });

  filesInput.addEventListener('change', function () {
    openData(fromFilesInput(Array.from(filesInput.files)), 'your files');
    filesInput.value = '';
  });

  document.addEventListener('dragover', function (event) {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', function () {
    document.body.classList.remove('dragging');
  });
  document.addEventListener('drop', async function (event) {
    event.preventDefault();
    document.body.classList.remove('dragging');
    const dropped = await fromDrop(event.dataTransfer);
    if (Array.isArray(dropped)) {
      openData(dropped, 'your files');
    } else {
      openData(dropped.entries, dropped.label);
    }
  });

  startAgain.addEventListener('click', runAgain);
  demoData.addEventListener('click', function () {
    if (dataDirectory.indexOf(OWN_DATA_ROOT + '/') === 0) staleDirectories.push(dataDirectory);
    dataDirectory = DEMO_DIRECTORY;
    dataProblem = '';
    dataLabel = 'demo data';
    runAgain();
  });
  canvas.addEventListener('pointerdown', function (event) {
    if (event.pointerType !== 'touch') canvas.focus();
  });
  canvas.addEventListener('touchstart', onTouchStart, { passive: false });
  // Pressed without the focus moving, so a phone's keyboard stays up.
  touchKeys.addEventListener('pointerdown', function (event) { event.preventDefault(); });
  touchKeys.addEventListener('click', onTouchKey);
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  // Own data live only in the page's memory: closing the tab loses them, so the browser asks.
  window.addEventListener('beforeunload', function (event) {
    if (dataDirectory === DEMO_DIRECTORY) return;
    event.preventDefault();
    event.returnValue = '';
  });
  fit();

  // --- Loading the program ---

  // Emscripten's reports while it loads: "Downloading data... (loaded/total)", then ''.
  function loadingStatus(text) {
    const counts = /\((\d+)\/(\d+)\)/.exec(text || '');
    if (counts && Number(counts[2]) > 0) {
      const loaded = Number(counts[1]);
      const total = Number(counts[2]);
      progress.hidden = false;
      progress.max = total;
      progress.value = loaded;
      setStatus('Loading the program and its demo data: ' + Math.floor(100 * loaded / total) +
                '% of ' + (total / 1048576).toFixed(1) + ' MB…');
    } else if (!text) {
      progress.hidden = true;
    }
  }

  const FILE_EXPLANATION =
      'This page is opened as a file. Browsers load the program (lexideck.wasm) only from a ' +
      'web server: serve this folder (scripts/web.sh --serve, or python3 -m http.server in ' +
      'it) and open http://127.0.0.1:8000/.';

  function loadFailed(what) {
    progress.hidden = true;
    setStatus('The program could not be loaded.');
    explain(location.protocol === 'file:' ? FILE_EXPLANATION :
        what + ' Check the connection and reload the page.');
  }

  if (location.protocol === 'file:') explain(FILE_EXPLANATION);
  // Errors before the program runs are the loading's (a file that did not come).
  function onEarlyError(event) {
    if (runningOnce) return;
    const why = String(event.message || event.reason || 'an error').replace(/\.+$/, '');
    loadFailed('Loading stopped: ' + why + '.');
  }
  let runningOnce = false;
  window.addEventListener('error', onEarlyError);
  window.addEventListener('unhandledrejection', onEarlyError);

  window.Module = {
    canvas: canvas,
    keyboardField: keyboardField,
    screenText: screenText,
    fullscreenElement: stage,
    // The program's standard output and error: its reports, in the browser's console.
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    setStatus: loadingStatus,
    lexideckPage: { nextRun: nextRun },
    onRuntimeInitialized: function () {
      runningOnce = true;
      progress.hidden = true;
      if (location.protocol === 'file:') explain('');
      runtimeReady();
    },
    onAbort: function (what) {
      if (!runningOnce) {
        loadFailed('The program stopped while loading: ' + what + '.');
      } else {
        setStatus('The program has stopped: ' + what);
      }
    },
  };

  // Offline once opened: the service worker keeps the page's files (served pages only).
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    navigator.serviceWorker.register('service-worker.js').catch(function (error) {
      console.warn('lexideck: the page will not work offline: ' + error);
    });
  }

  const program = document.createElement('script');
  program.src = 'lexideck.js';
  program.addEventListener('error', function () {
    loadFailed('The program (lexideck.js) did not come from the server.');
  });
  document.body.appendChild(program);
})();
