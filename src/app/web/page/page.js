// The page around the program: fits the canvas to the window at a whole-number scale, copies the
// user's own data into the page's file system, and offers "Start again" once the program has
// ended. Loaded before the program's script, which finds its settings in `Module`.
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

  // --- The canvas at a whole number of device pixels per screen pixel ---

  function fit() {
    const controls = document.getElementById('controls').offsetHeight;
    const roomWidth = Math.max(1, window.innerWidth - 16);
    const roomHeight = Math.max(1, window.innerHeight - controls - 32);
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.floor(Math.min(roomWidth * ratio / WIDTH, roomHeight * ratio / HEIGHT));
    let width;
    if (scale >= 1) {
      width = WIDTH * scale / ratio;
    } else {
      // Not even one device pixel each: shrink to fit, keeping the shape.
      width = Math.min(roomWidth, roomHeight * WIDTH / HEIGHT);
    }
    canvas.style.width = width + 'px';
    canvas.style.height = (width * HEIGHT / WIDTH) + 'px';
  }

  // On a touch screen the on-screen keyboard comes up only for a text field.
  function takeKeyboard() {
    if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) {
      keyboardField.focus();
    } else {
      canvas.focus();
    }
  }

  // --- Runs ---

  function describeRun() {
    setStatus('Running on ' + dataLabel + '.');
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
    dataLabel = 'demo data';
    runAgain();
  });
  canvas.addEventListener('pointerdown', takeKeyboard);
  window.addEventListener('resize', fit);
  fit();

  window.Module = {
    canvas: canvas,
    keyboardField: keyboardField,
    // The program's standard output and error: its reports, in the browser's console.
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    lexideckPage: { nextRun: nextRun },
    onRuntimeInitialized: function () { runtimeReady(); },
    onAbort: function (what) {
      setStatus('The program has stopped: ' + what);
    },
  };
})();
