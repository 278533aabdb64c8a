// SPDX-License-Identifier: GPL-2.0-or-later
// The program, in a worker of the page (silver-lagoon-page.js): its files in memory, the canvas
// it was handed, the mix sent straight to the audio worklet, the keys the page passes on. Off
// the page's own thread, a frame costs the browser no page update: the canvas goes to the
// compositor by itself.
'use strict';

const kProgram = 'silver-lagoon';
const kFolder = '/lagoon';      // the program's current folder: its data and what it writes

const Tell = (message, transfer = []) => postMessage(message, transfer);

// --- the picture, 4:3 and sharp: the largest whole multiple of the frame that fits the box
// without blur, then smoothly to the box. With a GPU the canvas holds the multiple and the
// page's CSS does the rest; a browser compositing on the CPU pays dearly for that stretch, so
// there the program makes the picture at the box's size and the canvas shows it as it is ---
let canvas = null;   // the page's canvas, handed over
let context = null;
let box = {width: 1, height: 1};  // the 4:3 box in device pixels
let software = false;             // no GPU to stretch the canvas
const frame = {image: null, canvas: null, context: null, unseen: false};  // the last frame, for the multiple
let picture = {image: null, at: 0};  // an ImageData over the program's picture
let framed = false;  // the canvas shows the frame's multiple (else the program's picture)

function DrawFrame() {
  const {image} = frame;
  if (!image) return;
  const width = image.width * Math.max(1, Math.floor(box.width / image.width));
  const height = image.height * Math.max(1, Math.floor(box.height / image.height));
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  frame.context.putImageData(image, 0, 0);
  ++canvasCalls;
  if (!visible) ++hiddenDraws;
  context.imageSmoothingEnabled = false;
  context.drawImage(frame.canvas, 0, 0, width, height);
  framed = true;
}

function TellFrame(width, height) {
  if (frame.width === width && frame.height === height) return;
  Object.assign(frame, {width, height});
  Tell({type: 'frame', width, height});
}

// In a hidden tab nothing is drawn: the program makes no pictures there (its first once the tab
// shows is whole), and a frame it still hands over (the run's last) is kept, to be drawn the
// moment the tab shows again.
let visible = true;
let hiddenDraws = 0;  // canvas draws since the tab was hidden, for the tests
let canvasCalls = 0;  // every picture handed to the canvas, for the benchmark

function PresentFrame(rgba, width, height) {
  if (!frame.image || frame.image.width !== width || frame.image.height !== height) {
    frame.image = new ImageData(width, height);
    frame.canvas = new OffscreenCanvas(width, height);
    frame.context = frame.canvas.getContext('2d');
  }
  frame.image.data.set(rgba);
  TellFrame(width, height);
  frame.unseen = !visible;
  if (visible) DrawFrame();
}

function PresentPicture(at, width, height, frame_width, frame_height, x, y, changed_width,
                        changed_height) {
  const memory = Module.HEAPU8.buffer;
  let {image} = picture;
  if (!image || image.data.buffer !== memory || picture.at !== at || image.width !== width ||
      image.height !== height) {
    image = new ImageData(new Uint8ClampedArray(memory, at, width * height * 4), width, height);
    picture = {image, at};
  }
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  context.putImageData(image, 0, 0, x, y, changed_width, changed_height);
  ++canvasCalls;
  if (!visible) ++hiddenDraws;
  framed = false;
  TellFrame(frame_width, frame_height);
}

// Hidden, the program's frames are only kept: a picture at the box's size would be work lost.
const WantedPicture = () => (software && visible ? box : null);

function SetVisible(now_visible) {
  if (now_visible === visible) return;
  visible = now_visible;
  if (!visible) {
    hiddenDraws = 0;
    WakeFrameWaiter();  // its animation frame will not come while the tab is hidden
    return;
  }
  // A frame handed over while hidden at once; the program's next picture is whole anyway.
  if (frame.unseen) DrawFrame();
  frame.unseen = false;
  Tell({type: 'shown-again', hidden_draws: hiddenDraws});
}

// A browser without a GPU to draw with: no WebGL, or WebGL drawn on the CPU by a fallback
// renderer (which says so in its name; failIfMajorPerformanceCaveat does not tell, headless).
function CompositesInSoftware() {
  const gl = new OffscreenCanvas(1, 1).getContext('webgl');
  if (!gl) return true;
  const named = gl.getExtension('WEBGL_debug_renderer_info');
  const renderer = String(gl.getParameter(named ? named.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  const lose = gl.getExtension('WEBGL_lose_context');
  if (lose) lose.loseContext();
  return /SwiftShader|llvmpipe|softpipe|Software|Basic Render/i.test(renderer);
}

// --- sound: the mix goes to the worklet as it comes; the worklet says when it begins to play ---
const audio = {feed: null, serial: 0, playing: false};

function AudioOpen(rate, channels) {
  if (audio.feed) audio.feed.close();
  Object.assign(audio, {feed: null, serial: audio.serial + 1, playing: false});
  Tell({type: 'audio-open', serial: audio.serial, rate, channels});
}

const AudioPlaying = () => audio.feed !== null && audio.playing;

// A copy of the program's piece of the mix (its channels' planes in turn), handed over to the
// worklet whole.
function AudioQueue(planes, peak) {
  if (!audio.feed) return;
  const chunk = planes.slice();
  audio.feed.postMessage({planes: chunk, peak}, [chunk.buffer]);
}

function AudioClose() {
  if (audio.feed) audio.feed.close();
  Object.assign(audio, {feed: null, serial: audio.serial + 1, playing: false});
  Tell({type: 'audio-close'});
}

// The port to the worklet of stream `serial`, once the page has made it.
function AudioFeed(port, serial) {
  if (serial !== audio.serial) {
    port.close();
    return;
  }
  audio.feed = port;
  port.onmessage = () => { audio.playing = true; };
}

// --- moments for the worker's messages (keys, sizes) in a run flat out, without the 4 ms floor
// of nested timers ---
const yieldChannel = new MessageChannel();
const yieldWaiters = [];
yieldChannel.port1.onmessage = () => { yieldWaiters.shift()(); };
function YieldOnce(wake) {
  yieldWaiters.push(wake);
  yieldChannel.port2.postMessage(0);
}

// The program waits for the canvas's next animation frame; in a hidden tab, where there are
// none, for a short while, so that it keeps the music fed.
const kHiddenWaitMs = 40;
let frameWaiter = null;

function WakeFrameWaiter() {
  const wake = frameWaiter;
  frameWaiter = null;
  if (wake) wake();
}

function NextFrame(wake) {
  if (!visible || !self.requestAnimationFrame) {
    setTimeout(wake, visible ? 1000 / 60 : kHiddenWaitMs);
    return;
  }
  frameWaiter = wake;
  self.requestAnimationFrame(WakeFrameWaiter);
}

// --- the timeline: where the run stands, passed on to the page when the run pauses, seeks or
// comes to a part at once, and otherwise a few times a second: the page's line of text costs
// it a layout and a paint each time. At the furthest point of a run that plays, the page's line
// moves a second at a time (silver-lagoon-timeline.js), and hears of it as often ---
const kTimelineEveryMs = 200;
const kRetraceHz = 70;
const timeline = {sent_ms: -Infinity, sent_second: -1, pending: null, timer: 0, parts: [],
                  paused: null, speed: null};

function SendTimeline() {
  clearTimeout(timeline.timer);
  timeline.timer = 0;
  const message = timeline.pending;
  if (!message) return;
  timeline.pending = null;
  timeline.sent_ms = performance.now();
  timeline.sent_second = Math.floor(message.retrace / kRetraceHz);
  message.canvas_calls = canvasCalls;
  Tell(message);
}

function Timeline(retrace, furthest, paused, speed, parts_text) {
  if (parts_text !== null) {
    timeline.parts = parts_text.split('\n').filter((line) => line).map((line) => {
      const [name, from] = line.split('\t');
      return {name, from: Number(from)};
    });
  }
  const at_once = parts_text !== null || paused !== timeline.paused || speed !== timeline.speed ||
                  paused;
  Object.assign(timeline, {paused, speed});
  timeline.pending = {type: 'timeline', retrace, furthest, paused, speed, parts: timeline.parts};
  const same_second = retrace === furthest && Math.floor(retrace / kRetraceHz) === timeline.sent_second;
  if (!at_once && same_second) return;
  const wait_ms = timeline.sent_ms + kTimelineEveryMs - performance.now();
  if (at_once || wait_ms <= 0) {
    SendTimeline();
  } else if (!timeline.timer) {
    timeline.timer = setTimeout(SendTimeline, wait_ms);
  }
}

// --- the page's keys, queued for the program to take at its next retrace (page.cpp): a call
// into the program while it waits for a frame would start a second Asyncify run, and the
// first one, main's, would never finish ---
const kInputKinds = {text: 1, named: 2, screenshot: 3, control: 4, seek: 5};
const kMostQueuedInputs = 64;  // more than the PC's keyboard buffer holds
const queuedInputs = [];

function QueueInput(kind, text) {
  if (!running) return;
  // A drag along the timeline asks for many seeks: only the latest one is still wanted.
  if (kind === kInputKinds.seek) {
    const queued = queuedInputs.findIndex((input) => input.kind === kind);
    if (queued >= 0) queuedInputs.splice(queued, 1);
  }
  if (queuedInputs.length >= kMostQueuedInputs) return;
  queuedInputs.push({kind, text: String(text)});
  if (inputWait.wake) setTimeout(WakeInputWaiter, 0);
}
const NextInput = () => queuedInputs.shift();

// A run waiting for input (paused) sleeps on a timer, woken early by the next input.
const inputWait = {wake: null, timer: 0};
function WaitForInput(ms, wake) {
  if (queuedInputs.length) {
    setTimeout(wake, 0);
    return;
  }
  inputWait.wake = wake;
  inputWait.timer = setTimeout(WakeInputWaiter, ms);
}
function WakeInputWaiter() {
  clearTimeout(inputWait.timer);
  const wake = inputWait.wake;
  inputWait.wake = null;
  if (wake) wake();
}

// --- files: a screenshot key's offered at once, the run's at its end ---
function OfferDownload(name) {
  const bytes = Module.FS.readFile(name);
  Tell({type: 'download', name, bytes}, [bytes.buffer]);
}

// --- the run ---
let running = false;

function Run(args, list, data) {
  let stdout = '';
  self.Module = {
    print: (line) => { stdout += line + '\n'; },
    printErr: (line) => Tell({type: 'stderr', line}),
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
      Tell({type: 'started', headless: args.includes('--headless')});
      let status = 1, failure = null, run_ms = null;
      const started_ms = performance.now();
      try {
        status = await Module.ccall('main', 'number', ['number', 'number'],
                                    [words.length, argv], {async: true});
        Module._fflush(0);
        run_ms = performance.now() - started_ms;
      } catch (error) {
        failure = `${kProgram} stopped: ${error}`;
      }
      running = false;
      const files = {};
      for (const name of Module.FS.readdir(kFolder)) {
        if (name === '.' || name === '..' || list.includes(name)) continue;
        files[name] = Module.FS.readFile(kFolder + '/' + name);
      }
      Tell({type: 'end', status, stdout, files, failure, run_ms},
           Object.values(files).map((bytes) => bytes.buffer));
    },
    slPage: {visible: () => visible, wantedPicture: WantedPicture, presentFrame: PresentFrame,
             presentPicture: PresentPicture, offerDownload: OfferDownload, yieldOnce: YieldOnce,
             nextFrame: NextFrame, audioOpen: AudioOpen, audioPlaying: AudioPlaying,
             audioQueue: AudioQueue, audioClose: AudioClose, nextInput: NextInput, waitForInput: WaitForInput,
             showText: (lines) => Tell({type: 'text-screen', lines}),
             timeline: Timeline, note: (text) => Tell({type: 'note', text})},
  };
  importScripts('silver-lagoon.js');
}

async function Start(message) {
  visible = message.visible;
  canvas = message.canvas;
  context = canvas.getContext('2d', {alpha: false});
  box = message.box;
  software = CompositesInSoftware();
  const list = await (await fetch('data/files.json')).json();
  const data = await Promise.all(list.map(async (name) =>
    new Uint8Array(await (await fetch('data/' + name)).arrayBuffer())));
  Run(message.args, list, data);
}

onmessage = (event) => {
  const message = event.data;
  switch (message.type) {
    case 'start':
      Start(message).catch((error) => Tell({type: 'end', status: 1, stdout: '', files: {},
                                            failure: `The page could not start: ${error}`}));
      break;
    case 'visible':
      SetVisible(message.visible);
      break;
    case 'box':
      box = message.box;
      // A frame is drawn again here; a picture is made again by the program at its next frame.
      if (framed && visible) DrawFrame();
      break;
    case 'audio-feed':
      AudioFeed(message.port, message.serial);
      break;
    case 'text':
      QueueInput(kInputKinds.text, message.text);
      break;
    case 'named':
      QueueInput(kInputKinds.named, message.name);
      break;
    case 'screenshot':
      QueueInput(kInputKinds.screenshot, '');
      break;
    case 'control':
      QueueInput(kInputKinds.control, message.name);
      break;
    case 'seek':
      QueueInput(kInputKinds.seek, Math.max(1, Math.round(message.retrace)));
      break;
  }
};
