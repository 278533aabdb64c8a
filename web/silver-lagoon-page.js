// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the program: its options from the address, the canvas's place, the keys
// (typed, and on screen), the screen as text for screen readers, the service worker,
// the sound's context, the files offered, and window.silverLagoonDone for tests and scripts.
// The program runs in silver-lagoon-worker.js, which draws the canvas itself.
'use strict';

(function () {
  const kProgram = 'silver-lagoon';

  const canvas = document.getElementById('canvas');
  const statusLine = document.getElementById('status');
  const downloads = document.getElementById('downloads');
  let finished = null;
  window.silverLagoonDone = new Promise((resolve) => { finished = resolve; });

  // The command line from ?args=, split as a shell splits words: blanks separate them, single
  // quotes keep everything, double quotes keep all but \" \\ \$ \`, a backslash escapes.
  function SplitWords(text) {
    const words = [];
    let word = null;
    for (let i = 0; i < text.length; ++i) {
      const c = text[i];
      if (c === ' ' || c === '\t' || c === '\n') {
        if (word !== null) words.push(word);
        word = null;
      } else if (c === "'") {
        const end = text.indexOf("'", i + 1);
        if (end < 0) throw new Error('unterminated quote in the page\'s args');
        word = (word || '') + text.slice(i + 1, end);
        i = end;
      } else if (c === '"') {
        word = word || '';
        for (++i; ; ++i) {
          if (i >= text.length) throw new Error('unterminated quote in the page\'s args');
          if (text[i] === '"') break;
          if (text[i] === '\\' && '"\\$`'.includes(text[i + 1] || '')) ++i;
          word += text[i];
        }
      } else if (c === '\\') {
        if (i + 1 < text.length) word = (word || '') + text[++i];
      } else {
        word = (word || '') + c;
      }
    }
    if (word !== null) words.push(word);
    return words;
  }

  // --- the picture: a 4:3 box as large as fits, in whole device pixels; the worker fills the
  // canvas (silver-lagoon-worker.js says how) and the box takes that smoothly to its size ---
  const box = document.getElementById('screen');
  const ring = document.getElementById('canvas-ring');
  canvas.addEventListener('focus', () => {
    box.classList.toggle('focus-shown', canvas.matches(':focus-visible'));
  });
  canvas.addEventListener('blur', () => box.classList.remove('focus-shown'));
  const worker = new Worker('silver-lagoon-worker.js');

  function Place() {
    const dpr = window.devicePixelRatio || 1;
    const width = Math.max(1, box.clientWidth * dpr);
    const height = Math.max(1, box.clientHeight * dpr);
    let w = width, h = width * 3 / 4;
    if (width * 3 >= height * 4) { h = height; w = height * 4 / 3; }
    w = Math.max(1, Math.floor(w));
    h = Math.max(1, Math.floor(h));
    const place = {width: `${w / dpr}px`, height: `${h / dpr}px`,
                   left: `${Math.floor((width - w) / 2) / dpr}px`,
                   top: `${Math.floor((height - h) / 2) / dpr}px`};
    Object.assign(canvas.style, place);
    Object.assign(ring.style, place);
    return {width: w, height: h};
  }
  let placed = {width: 0, height: 0};
  function Replace() {
    const box = Place();
    if (box.width === placed.width && box.height === placed.height) return;
    placed = box;
    worker.postMessage({type: 'box', box});
  }
  // The box is what the bar leaves, and the bar's height changes as its line wraps: the box's
  // own size decides, not the window's. The window's resize stays for a change of pixel ratio.
  new ResizeObserver(Replace).observe(box);
  window.addEventListener('resize', Replace);
  document.addEventListener('fullscreenchange', Replace);

  // --- files: offered as links, a screenshot key's as a download at once ---
  function DownloadLink(name, bytes) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes]));
    link.download = name;
    link.textContent = name;
    return link;
  }

  // --- sound: the mix at the card's rate through an AudioWorklet, fed by the worker ---
  let audioContext = null;
  window.silverLagoonAudio = {peak: 0, played: 0};

  function AudioOpen(serial, rate, channels) {
    AudioClose();
    // Playback's larger buffers wake the audio threads a third as often as interactive's (a
    // tenth of a second behind the picture instead of a twentieth): a few % of a core.
    const context = new AudioContext({sampleRate: rate, latencyHint: 'playback'});
    audioContext = context;
    context.audioWorklet.addModule('mix-worklet.js').then(() => {
      if (audioContext !== context) return;
      const node = new AudioWorkletNode(context, 'silver-lagoon-mix', {
        numberOfInputs: 0, outputChannelCount: [channels], processorOptions: {channels},
      });
      node.port.onmessage = (event) => { window.silverLagoonAudio = event.data; };
      node.connect(context.destination);
      const feed = new MessageChannel();
      node.port.postMessage({feed: feed.port1}, [feed.port1]);
      worker.postMessage({type: 'audio-feed', serial, port: feed.port2}, [feed.port2]);
    });
  }

  function AudioClose() {
    if (audioContext) audioContext.close();
    audioContext = null;
  }

  // --- the on-screen keys (silver-lagoon-keys.js): shown on a touch screen, and to anyone
  // who asks with the bar's button; a touch anywhere shows them too ---
  const onscreen = document.getElementById('onscreen');
  const keysShown = document.getElementById('keys-shown');
  const keys = SilverLagoonKeys(onscreen, (text) => {
    if (running) worker.postMessage({type: 'text', text});
  });
  function ShowKeys(shown) {
    onscreen.hidden = !shown;
    keysShown.setAttribute('aria-pressed', String(shown));
  }
  ShowKeys(window.matchMedia('(any-pointer: coarse)').matches);
  keysShown.addEventListener('click', () => ShowKeys(onscreen.hidden));
  document.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch' && onscreen.hidden) ShowKeys(true);
  });

  // --- the screen as text, for screen readers: the text screen's lines in a live region, a
  // line element each, so that a reader speaks the lines that came (the next question, the
  // closing box); written once the screen has been still a moment, not at every character ---
  const reader = document.getElementById('reader');
  const kGraphicsScreen = 'The lagoon scene, then the credits, on the graphics screen. ' +
                          'Q or Esc ends the scene.';
  const kStillMs = 250;
  let screenLines;  // the lines to write, null for the graphics screen, undefined for none
  let screenTimer = 0;

  function WriteScreen() {
    clearTimeout(screenTimer);
    screenTimer = 0;
    if (screenLines === undefined) return;
    keys.Screen(screenLines);
    const lines = screenLines || [kGraphicsScreen];
    screenLines = undefined;
    const shown = reader.children;
    let same = 0;
    while (same < lines.length && same < shown.length && shown[same].textContent === lines[same]) {
      ++same;
    }
    while (shown.length > same) shown[shown.length - 1].remove();
    for (const line of lines.slice(same)) {
      const element = document.createElement('div');
      element.textContent = line;
      reader.appendChild(element);
    }
  }

  function ShowText(text) {
    screenLines = text ? text.split('\n').filter((line) => line.trim()) : null;
    clearTimeout(screenTimer);
    screenTimer = setTimeout(WriteScreen, kStillMs);
  }

  // --- keys: the page's own (Alt+Enter, Ctrl+F5), then the PC's. Tab moves the focus as on
  // any page (the demo never asks for it); Enter and Space work the focused button or link ---
  const kNamedKeys = {
    Escape: 'Esc', Enter: 'Enter', Backspace: 'Backspace', ArrowUp: 'Up',
    ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', Home: 'Home', End: 'End',
    PageUp: 'PgUp', PageDown: 'PgDn', Insert: 'Ins', Delete: 'Del',
  };
  for (let n = 1; n <= 12; ++n) kNamedKeys['F' + n] = 'F' + n;
  let running = false;

  function ToggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      document.getElementById('screen').requestFullscreen().catch(() => {});
    }
  }
  document.getElementById('fullscreen').addEventListener('click', () => {
    ToggleFullscreen();
    canvas.focus();
  });

  document.getElementById('screenshot').addEventListener('click', () => {
    if (running) worker.postMessage({type: 'screenshot'});
  });
  // The study controls by touch or click, as the Ctrl chords give them.
  for (const button of document.querySelectorAll('#study button')) {
    button.addEventListener('click', () => {
      if (running) worker.postMessage({type: 'control', name: button.dataset.control});
    });
  }

  // The sound starts at the first key or tap after its context was made, as browsers allow.
  function ResumeAudio() {
    if (audioContext && audioContext.state === 'suspended') audioContext.resume();
  }
  for (const name of ['pointerdown', 'click']) document.addEventListener(name, ResumeAudio);

  const kControls = {' ': 'Pause', '.': 'StepForward', ',': 'StepBack', '[': 'Slower', ']': 'Faster',
                     Backspace: 'NormalSpeed', ArrowLeft: 'Back10', ArrowRight: 'Forward10',
                     ArrowDown: 'Back60', ArrowUp: 'Forward60', PageUp: 'PreviousPart',
                     PageDown: 'NextPart', Home: 'ToStart', o: 'Inspector', h: 'Help',
                     '-': 'VolumeDown', '=': 'VolumeUp', '+': 'VolumeUp', m: 'Mute'};
  function ControlOf(event) {
    if (event.shiftKey && event.key === 'ArrowLeft') return 'PreviousPart';
    if (event.shiftKey && event.key === 'ArrowRight') return 'NextPart';
    return kControls[event.key.length === 1 ? event.key.toLowerCase() : event.key] || null;
  }

  // --- the run's line below the picture (silver-lagoon-timeline.js) ---
  const timeline = SilverLagoonTimeline((message) => { if (running) worker.postMessage(message); });

  // --- the status line: what the part of the demo on show asks for, or a note of the run over
  // it for a moment ---
  const kPartStatus = {
    'the set-up questions': 'The set-up: type or tap the answers; Alt+Enter: fullscreen, ' +
                            'Ctrl+F5: screenshot, Ctrl+H: the study controls.',
    'the scene': 'The scene: Q or Esc fades it out; Ctrl+H: the study controls.',
    'the quit fade': 'The quit fade: the scene fades to black.',
    'the credits': 'The credits.',
    'the closing box': 'The closing box.',
  };
  let partStatus = '';
  let noteShown = false;
  function ShowPart(name) {
    const text = kPartStatus[name] || `Now: ${name}.`;
    if (text === partStatus) return;
    partStatus = text;
    if (!noteShown) statusLine.textContent = text;
  }

  document.addEventListener('keydown', (event) => {
    ResumeAudio();
    if (event.altKey && event.key === 'Enter') {
      event.preventDefault();
      ToggleFullscreen();
      return;
    }
    if (!running || event.key === 'Tab') return;
    // The speed list and the timeline take their own keys.
    if (!event.ctrlKey && event.target.closest && event.target.closest('select, [role="slider"]')) return;
    if ((event.key === 'Enter' || event.key === ' ') && event.target.closest('button, a')) return;
    if (event.ctrlKey && event.key === 'F5') {
      event.preventDefault();
      worker.postMessage({type: 'screenshot'});
      return;
    }
    // The study controls: Ctrl and a key, as in the window (Ctrl+N, Ctrl+T and Ctrl+W stay the
    // browser's). Ctrl+PgUp and Ctrl+PgDn change tabs in most browsers, so Ctrl+Shift+Left and
    // Ctrl+Shift+Right seek a part here as well.
    const control = event.key === 'Pause' ? 'Pause' : event.ctrlKey ? ControlOf(event) : null;
    if (control) {
      event.preventDefault();
      worker.postMessage({type: 'control', name: control});
      return;
    }
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    if (kNamedKeys[event.key]) {
      event.preventDefault();
      worker.postMessage({type: 'named', name: kNamedKeys[event.key]});
    } else if ([...event.key].length === 1) {
      event.preventDefault();
      worker.postMessage({type: 'text', text: event.key});
    }
  });

  // --- offline and installed: the service worker keeps the site once the program runs, so
  // that its fetches do not compete with the first frame's ---
  function KeepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('service-worker.js').catch((error) => {
      console.warn(`The page will not start offline: ${error.message}`);
    });
  }

  // --- a hidden tab: the program and its music go on, the worker stops drawing ---
  document.addEventListener('visibilitychange', () => {
    worker.postMessage({type: 'visible', visible: !document.hidden});
  });

  // --- the run ---
  function End(message) {
    running = false;
    timeline.End();
    WriteScreen();
    keys.End();
    AudioClose();
    for (const [name, bytes] of Object.entries(message.files)) {
      downloads.appendChild(DownloadLink(name, bytes));
    }
    if (message.run_ms != null) window.silverLagoonRunMs = message.run_ms;  // for the benchmark
    if (message.failure) console.error(message.failure);
    statusLine.textContent = message.failure || `The demo ended with status ${message.status}.`;
    finished({status: message.status, stdout: message.stdout, files: message.files});
  }

  worker.onmessage = (event) => {
    const message = event.data;
    switch (message.type) {
      case 'started':
        running = true;
        KeepForOffline();
        if (message.headless) {
          statusLine.textContent = 'Running headless…';
        } else {
          ShowPart('the set-up questions');
        }
        canvas.focus();
        break;
      case 'frame':
        window.silverLagoonFrame = {width: message.width, height: message.height};  // for tests
        break;
      case 'shown-again':
        window.silverLagoonHidden = {draws: message.hidden_draws};  // for tests
        break;
      case 'text-screen':
        ShowText(message.lines);
        break;
      case 'stderr':
        console.warn(message.line);
        statusLine.textContent = message.line;
        break;
      case 'note':  // the run's message of a host key or a study control, "" when it is over
        noteShown = Boolean(message.text);
        statusLine.textContent = noteShown ? message.text.replace(/\n/g, ' · ') : partStatus;
        break;
      case 'timeline': {
        // Where the run stands and what the canvas was handed, for tests and the benchmark.
        window.silverLagoonTimeline = {retrace: message.retrace, furthest: message.furthest,
                                       paused: message.paused, speed: message.speed};
        window.silverLagoonCanvasCalls = message.canvas_calls;
        const part = timeline.Update(message);
        if (part) ShowPart(part);
        break;
      }
      case 'download': {
        const link = DownloadLink(message.name, message.bytes);
        downloads.appendChild(link);
        link.click();
        break;
      }
      case 'audio-open':
        AudioOpen(message.serial, message.rate, message.channels);
        break;
      case 'audio-close':
        AudioClose();
        break;
      case 'end':
        End(message);
        break;
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    End({status: 1, stdout: '', files: {},
         failure: `The page could not start: ${event.message || 'its worker failed'}`});
  };

  let args;
  try {
    args = SplitWords(new URLSearchParams(location.search).get('args') || '');
  } catch (error) {
    statusLine.textContent = `${kProgram}: ${error.message}`;
    worker.terminate();
    finished({status: 2, stdout: '', files: {}});
    return;
  }
  const offscreen = canvas.transferControlToOffscreen();
  placed = Place();
  worker.postMessage({type: 'start', args, canvas: offscreen, box: placed,
                      visible: !document.hidden}, [offscreen]);
})();
