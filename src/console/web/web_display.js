// The page side of the web display, put before the program's own script (--pre-js).
//
// It keeps the canvas picture, records key events for the program to translate, and lets the
// program's waits yield to the browser. The program alone decides what is shown: this side only
// copies the rows it is given to the canvas, at most once per animation frame.
Module.lexideckScreen = (function () {
  'use strict';
  const WIDTH = 640;
  const HEIGHT = 480;
  const ROW_BYTES = WIDTH * 4;
  const TEXT_ROWS = 30;  // the most rows of text a mode has
  // Kinds and flags of a recorded event, as web_display.cpp reads them.
  const KEY_DOWN = 0, KEY_UP = 1, TEXT = 2, FOCUS_LOST = 3;
  const SHIFT = 1 << 2, CTRL = 1 << 3, ALT = 1 << 4, META = 1 << 5, ALT_GRAPH = 1 << 6,
        REPEAT = 1 << 7;

  const screen = {
    canvas: null,
    context: null,
    image: null,
    events: [],
    dirty: new Uint8Array(HEIGHT),  // 1 for a row put into the image since the last frame
    anyDirty: false,
    lastFlush: -Infinity,
    busyUntil: -Infinity,
    flushTimer: null,
    wake: null,
    endRequested: false,
    audio: null,
  };

  function record(kind, key, code, flags) {
    screen.events.push({ kind: kind, key: key, code: code, flags: flags });
    wakeUp();
  }

  function wakeUp() {
    if (screen.wake) {
      const wake = screen.wake;
      screen.wake = null;
      wake();
    }
  }

  function flagsOf(event) {
    let flags = 0;
    if (event.shiftKey) flags |= SHIFT;
    if (event.ctrlKey) flags |= CTRL;
    if (event.altKey) flags |= ALT;
    if (event.metaKey) flags |= META;
    if (event.getModifierState && event.getModifierState('AltGraph')) flags |= ALT_GRAPH;
    if (event.repeat) flags |= REPEAT;
    return flags;
  }

  // Keys the browser keeps, as they give the program nothing it needs: Shift+Tab and F6 move the
  // focus off the screen (the way out for the keyboard; Tab alone stays a key of the
  // program's), and Ctrl with a key that is no letter (Ctrl and + - 0 zoom) gives no PC key.
  function browsersKey(event) {
    if (event.key === 'F6') return true;
    if (event.key === 'Tab' && event.shiftKey && !event.ctrlKey && !event.altKey) return true;
    if (event.ctrlKey && !event.altKey && [...event.key].length === 1) {
      return !/^[A-Za-z]$/.test(event.key) && !/^Key[A-Z]$/.test(event.code);
    }
    return false;
  }

  function onKeyDown(event) {
    // A key an input method is composing, or one an on-screen keyboard leaves unnamed, types
    // its text through the input event; the system's own combinations stay the system's.
    if (event.isComposing || event.key === 'Process' || event.key === 'Unidentified') return;
    if (event.metaKey || browsersKey(event)) return;
    // Everything else is the program's, Backspace, Tab, F1 and the arrows included.
    event.preventDefault();
    record(KEY_DOWN, event.key, event.code, flagsOf(event) | KEY_DOWN);
  }

  function onKeyUp(event) {
    if (event.metaKey || browsersKey(event)) return;
    event.preventDefault();
    record(KEY_UP, event.key, event.code, flagsOf(event) | KEY_UP);
  }

  // Text that comes without a key of its own: a phone's on-screen keyboard, an input method.
  function onInput(event) {
    const field = event.target;
    const type = event.inputType || '';
    if (type === 'deleteContentBackward') {
      record(KEY_DOWN, 'Backspace', 'Backspace', KEY_DOWN);
    } else if (type === 'insertLineBreak' || type === 'insertParagraph') {
      record(KEY_DOWN, 'Enter', 'Enter', KEY_DOWN);
    } else {
      const text = event.data !== null && event.data !== undefined ? event.data : field.value;
      for (const character of text || '') record(TEXT, character, '', TEXT);
    }
    field.value = '';
  }

  function onBlur() {
    record(FOCUS_LOST, '', '', FOCUS_LOST);
  }

  // The canvas is brought up to date at most 30 times a second while the program works (a long
  // scan's burst of lines), and 10 while it waits (the idle wait's animation), in the program's
  // own turn where it can be: in software drawing the browser's cost of a changed canvas is paid
  // per frame whatever changed, several times the program's own work, and the animation's rows,
  // hundreds a second, lose nothing when gathered into fewer frames. A timer draws what the
  // program's presents leave behind.
  const BUSY_FRAME_MILLISECONDS = 1000 / 30;
  const IDLE_FRAME_MILLISECONDS = 1000 / 10;
  // How long after the program last gave a turn from its work it still counts as working.
  const BUSY_MILLISECONDS = 100;

  function framePeriod(now) {
    return now < screen.busyUntil ? BUSY_FRAME_MILLISECONDS : IDLE_FRAME_MILLISECONDS;
  }

  function hidden() {
    return document.visibilityState === 'hidden';
  }

  function frameDue() {
    const now = performance.now();
    return screen.anyDirty && !hidden() && now >= screen.lastFlush + framePeriod(now);
  }

  // How late the timer may draw after a frame was due: while the program presents (the idle
  // wait's 60 polls a second, a scan's turns) its own next present draws first and the timer
  // never fires, so the browser is not woken once more for every frame.
  const TIMER_SLACK_MILLISECONDS = 1000 / 50;

  // Draws now when a frame is due, else makes sure a timer draws later; nothing while the tab
  // is hidden (the rows wait, and the tab catches up when it is shown again).
  function drawOrLater() {
    if (frameDue()) {
      flush();
    } else if (screen.anyDirty && !hidden() && screen.flushTimer === null) {
      const now = performance.now();
      const delay = screen.lastFlush + framePeriod(now) + TIMER_SLACK_MILLISECONDS - now;
      screen.flushTimer = setTimeout(function () {
        screen.flushTimer = null;
        drawOrLater();
      }, Math.max(0, delay));
    }
  }

  // Puts the rows that changed, each run of them on its own: the animation's lines are single
  // rows spread over 150, and one rectangle around them all would send ten times the pixels.
  function flush() {
    screen.lastFlush = performance.now();
    if (screen.flushTimer !== null) {
      clearTimeout(screen.flushTimer);
      screen.flushTimer = null;
    }
    screen.anyDirty = false;
    const dirty = screen.dirty;
    for (let y = 0; y < HEIGHT; ++y) {
      if (!dirty[y]) continue;
      let end = y;
      while (end + 1 < HEIGHT && dirty[end + 1]) ++end;
      screen.context.putImageData(screen.image, 0, 0, 0, y, WIDTH, end - y + 1);
      dirty.fill(0, y, end + 1);
      y = end;
    }
  }

  function onVisibilityChange() {
    if (!hidden()) drawOrLater();
  }

  // A turn of the browser's event loop without the 4 ms that nested timeouts are held back.
  const turns = new MessageChannel();
  const turnWaiting = [];
  turns.port1.onmessage = function () {
    const resolve = turnWaiting.shift();
    if (resolve) resolve();
  };
  function postTurn(resolve) {
    turnWaiting.push(resolve);
    turns.port2.postMessage(0);
  }

  screen.attach = function () {
    if (!screen.canvas) {
      screen.canvas = Module.canvas;
      screen.canvas.width = WIDTH;
      screen.canvas.height = HEIGHT;
      // Desynchronized: the browser puts the canvas on the screen without its compositor's
      // full frame, a fraction of the cost in software drawing.
      screen.context = screen.canvas.getContext('2d', { alpha: false, desynchronized: true });
      screen.image = screen.context.createImageData(WIDTH, HEIGHT);
      const targets = [screen.canvas];
      if (Module.keyboardField) targets.push(Module.keyboardField);
      for (const target of targets) {
        target.addEventListener('keydown', onKeyDown);
        target.addEventListener('keyup', onKeyUp);
        target.addEventListener('blur', onBlur);
      }
      if (Module.keyboardField) Module.keyboardField.addEventListener('input', onInput);
      document.addEventListener('visibilitychange', onVisibilityChange);
      if (Module.screenText) {
        while (Module.screenText.children.length < TEXT_ROWS) {
          Module.screenText.appendChild(document.createElement('div'));
        }
      }
    }
    screen.events = [];
    screen.endRequested = false;
  };

  screen.present = function (pointer, first, last) {
    screen.image.data.set(HEAPU8.subarray(pointer + first * ROW_BYTES,
                                          pointer + (last + 1) * ROW_BYTES), first * ROW_BYTES);
    screen.dirty.fill(1, first, last + 1);
    screen.anyDirty = true;
    drawOrLater();
  };

  // The program has worked for a while without waiting (a long scan): the browser takes its
  // turn (it shows the frame drawn, takes keys and clicks), then the program goes on.
  screen.yieldTurn = function () {
    screen.busyUntil = performance.now() + BUSY_MILLISECONDS;
    return new Promise(postTurn);
  };

  // Row `row` (from 1) of the screen's text, for the page's live region (Module.screenText):
  // a screen reader reads what changed.
  screen.text = function (row, text) {
    const region = Module.screenText;
    if (!region || row > region.children.length) return;
    const line = region.children[row - 1];
    if (line.textContent !== text) line.textContent = text;
  };

  screen.nextEvent = function (key, keySize, code, codeSize) {
    const event = screen.events.shift();
    if (!event) return -1;
    stringToUTF8(event.key, key, keySize);
    stringToUTF8(event.code, code, codeSize);
    return event.flags;
  };

  screen.discard = function () {
    screen.events = [];
  };

  // Resolves after `milliseconds`, or sooner when an event comes or the page asks for the end.
  screen.wait = function (milliseconds) {
    if (screen.events.length > 0 || screen.endRequested) return Promise.resolve();
    return new Promise(function (resolve) {
      const timer = setTimeout(function () {
        screen.wake = null;
        resolve();
      }, milliseconds);
      screen.wake = function () {
        clearTimeout(timer);
        resolve();
      };
    });
  };

  // The page wants the program to end (it opens other data): the display's next look at the
  // keyboard reports it to the program.
  screen.requestEnd = function () {
    screen.endRequested = true;
    wakeUp();
  };

  screen.bell = function () {
    try {
      const AudioContext = window.AudioContext || window.webkitAudioContext;
      if (!AudioContext) return;
      if (!screen.audio) screen.audio = new AudioContext();
      const audio = screen.audio;
      const tone = audio.createOscillator();
      const volume = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 800;
      volume.gain.value = 0.05;
      tone.connect(volume).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.12);
    } catch (error) {
      // No sound to be had: the bell is silent.
    }
  };

  // Full screen takes the page's stage (Module.fullscreenElement), where the page letterboxes
  // the canvas at a whole number; the keyboard is locked where the browser can (Esc and the
  // system's keys then reach the program), and unlocked on the way out.
  screen.toggleFullscreen = function () {
    const element = Module.fullscreenElement || screen.canvas;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (element.requestFullscreen) {
      element.requestFullscreen().then(function () {
        if (navigator.keyboard && navigator.keyboard.lock) {
          return navigator.keyboard.lock().catch(function () {});
        }
      }).catch(function () {});
    }
  };

  // A key pressed on the page's own on-screen keys (a phone's keyboard has no Esc and no
  // arrows): as if typed, by its KeyboardEvent name.
  screen.pressKey = function (key) {
    record(KEY_DOWN, key, key, KEY_DOWN);
    record(KEY_UP, key, key, KEY_UP);
  };

  return screen;
})();
