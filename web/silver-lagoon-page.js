// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the program: its options from the address, its files in memory, the canvas,
// the keys, the sound, and window.silverLagoonDone for tests and scripts.
'use strict';

(function () {
  const kProgram = 'silver-lagoon';
  const kFolder = '/lagoon';  // the program's current folder: its data and what it writes
  const kAudioLeadS = 0.1;    // how far ahead of the worklet the mix is rendered
  const kAudioPiecesPerS = 40;  // at most this many pieces of the mix a second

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

  // --- the picture: 4:3 and sharp, as in the window: the canvas holds the frame enlarged by
  // whole multiples without blur, and the page scales that smoothly to the 4:3 box ---
  const frame = document.createElement('canvas');
  const box = document.getElementById('screen');
  let shown = false;

  function Draw() {
    if (!shown) return;
    const dpr = window.devicePixelRatio || 1;
    const width = Math.max(1, box.clientWidth * dpr);
    const height = Math.max(1, box.clientHeight * dpr);
    let w = width, h = width * 3 / 4;
    if (width * 3 >= height * 4) { h = height; w = height * 4 / 3; }
    const kx = Math.max(1, Math.floor(w / frame.width));
    const ky = Math.max(1, Math.floor(h / frame.height));
    if (canvas.width !== frame.width * kx || canvas.height !== frame.height * ky) {
      canvas.width = frame.width * kx;
      canvas.height = frame.height * ky;
    }
    Object.assign(canvas.style, {width: `${w / dpr}px`, height: `${h / dpr}px`,
                                 left: `${(width - w) / 2 / dpr}px`, top: `${(height - h) / 2 / dpr}px`});
    const c = canvas.getContext('2d');
    c.imageSmoothingEnabled = false;
    c.drawImage(frame, 0, 0, canvas.width, canvas.height);
  }

  function Present(rgba, width, height) {
    if (frame.width !== width || frame.height !== height) {
      frame.width = width;
      frame.height = height;
    }
    // A view of the program's memory, not a copy: putImageData copies it once.
    const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
    frame.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
    shown = true;
    window.silverLagoonFrame = {width, height};  // for tests: what the canvas shows
    Draw();
  }
  window.addEventListener('resize', Draw);

  // --- files: offered as links, a screenshot key's as a download at once ---
  function DownloadLink(name, bytes) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes]));
    link.download = name;
    link.textContent = name;
    return link;
  }

  function OfferDownload(name) {
    const link = DownloadLink(name, Module.FS.readFile(name));
    downloads.appendChild(link);
    link.click();
  }

  // --- sound: the mix at the card's rate through an AudioWorklet ---
  const audio = {context: null, node: null, pending: [], rate: 0, channels: 0, sent: 0, start: null};
  window.silverLagoonAudio = {peak: 0, played: 0};

  function AudioOpen(rate, channels) {
    AudioClose();
    const context = new AudioContext({sampleRate: rate, latencyHint: 'interactive'});
    Object.assign(audio, {context, node: null, pending: [], rate, channels, sent: 0, start: null});
    context.audioWorklet.addModule('mix-worklet.js').then(() => {
      if (audio.context !== context) return;
      const node = new AudioWorkletNode(context, 'silver-lagoon-mix',
                                        {numberOfInputs: 0, outputChannelCount: [channels]});
      node.port.onmessage = (event) => { window.silverLagoonAudio = event.data; };
      node.connect(context.destination);
      audio.node = node;
      for (const chunk of audio.pending) node.port.postMessage(chunk, chunk.map((p) => p.buffer));
      audio.pending = [];
    });
  }

  function AudioWanted() {
    const context = audio.context;
    if (!context || context.state !== 'running') return 0;
    if (audio.start === null) audio.start = context.currentTime;
    const due = Math.floor((context.currentTime - audio.start + kAudioLeadS) * audio.rate);
    const wanted = Math.min(due - audio.sent, Math.floor(audio.rate / 4));
    return wanted >= audio.rate / kAudioPiecesPerS ? wanted : 0;  // a few larger messages
  }

  function AudioQueue(samples) {
    const frames = samples.length / audio.channels;
    const planes = [];
    for (let c = 0; c < audio.channels; ++c) {
      const plane = new Float32Array(frames);
      for (let i = 0; i < frames; ++i) plane[i] = samples[i * audio.channels + c] / 32768;
      planes.push(plane);
    }
    audio.sent += frames;
    if (audio.node) {
      audio.node.port.postMessage(planes, planes.map((p) => p.buffer));
    } else {
      audio.pending.push(planes);
    }
  }

  function AudioClose() {
    if (audio.context) audio.context.close();
    Object.assign(audio, {context: null, node: null, pending: []});
  }

  // A moment for the page's events without the 4 ms floor of nested timers.
  const yieldChannel = new MessageChannel();
  const yieldWaiters = [];
  yieldChannel.port1.onmessage = () => { yieldWaiters.shift()(); };
  function YieldOnce(wake) {
    yieldWaiters.push(wake);
    yieldChannel.port2.postMessage(0);
  }

  // --- keys: the page's own (Alt+Enter, Ctrl+F5), then the PC's ---
  const kNamedKeys = {
    Escape: 'Esc', Enter: 'Enter', Tab: 'Tab', Backspace: 'Backspace', ArrowUp: 'Up',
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
  document.addEventListener('fullscreenchange', Draw);

  document.addEventListener('keydown', (event) => {
    if (audio.context && audio.context.state === 'suspended') audio.context.resume();
    if (event.altKey && event.key === 'Enter') {
      event.preventDefault();
      ToggleFullscreen();
      return;
    }
    if (!running) return;
    if (event.ctrlKey && event.key === 'F5') {
      event.preventDefault();
      Module._sl_web_screenshot();
      return;
    }
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    if (kNamedKeys[event.key]) {
      event.preventDefault();
      Module.ccall('sl_web_type_named', null, ['string'], [kNamedKeys[event.key]]);
    } else if ([...event.key].length === 1) {
      event.preventDefault();
      Module.ccall('sl_web_type_text', null, ['string'], [event.key]);
    }
  });

  // --- the run ---
  function End(status, stdout, dataFiles, failure) {
    running = false;
    AudioClose();
    const files = {};
    if (Module.FS) {
      for (const name of Module.FS.readdir(kFolder)) {
        if (name === '.' || name === '..' || dataFiles.includes(name)) continue;
        files[name] = Module.FS.readFile(kFolder + '/' + name);
        downloads.appendChild(DownloadLink(name, files[name]));
      }
    }
    statusLine.textContent = failure ? failure : `The demo ended with status ${status}.`;
    finished({status, stdout, files});
  }

  async function Start() {
    let args;
    try {
      args = SplitWords(new URLSearchParams(location.search).get('args') || '');
    } catch (error) {
      statusLine.textContent = `${kProgram}: ${error.message}`;
      finished({status: 2, stdout: '', files: {}});
      return;
    }
    const list = await (await fetch('data/files.json')).json();
    const data = await Promise.all(list.map(async (name) =>
      new Uint8Array(await (await fetch('data/' + name)).arrayBuffer())));
    let stdout = '';
    const stderr = [];
    window.Module = {
      canvas,
      print: (line) => { stdout += line + '\n'; },
      printErr: (line) => { stderr.push(line); console.warn(line); statusLine.textContent = line; },
      preRun: [() => {
        Module.FS.mkdir(kFolder);
        Module.FS.chdir(kFolder);
        list.forEach((name, i) => Module.FS.writeFile(name, data[i]));
      }],
      onRuntimeInitialized: async () => {
        const words = [kProgram, ...args];
        const argv = Module._malloc(4 * (words.length + 1));
        words.forEach((word, i) => {
          const size = Module.lengthBytesUTF8(word) + 1;
          const at = Module._malloc(size);
          Module.stringToUTF8(word, at, size);
          Module.HEAP32[(argv >> 2) + i] = at;
        });
        Module.HEAP32[(argv >> 2) + words.length] = 0;
        running = true;
        statusLine.textContent = args.includes('--headless') ? 'Running headless…'
            : 'Type to answer the set-up; Alt+Enter: fullscreen, Ctrl+F5: screenshot.';
        canvas.focus();
        let status = 1, failure = null;
        const started_ms = performance.now();
        try {
          status = await Module.ccall('main', 'number', ['number', 'number'],
                                      [words.length, argv], {async: true});
          Module._fflush(0);
          window.silverLagoonRunMs = performance.now() - started_ms;  // for the benchmark
        } catch (error) {
          failure = `${kProgram} stopped: ${error}`;
          console.error(failure);
        }
        End(status, stdout, list, failure);
      },
      slPage: {present: Present, offerDownload: OfferDownload, yieldOnce: YieldOnce,
               audioOpen: AudioOpen, audioWanted: AudioWanted, audioQueue: AudioQueue,
               audioClose: AudioClose},
    };
    const script = document.createElement('script');
    script.src = 'silver-lagoon.js';
    document.body.appendChild(script);
  }

  Start().catch((error) => {
    statusLine.textContent = `The page could not start: ${error}`;
    console.error(error);
    finished({status: 1, stdout: '', files: {}});
  });
})();
