// SPDX-License-Identifier: GPL-2.0-or-later
// The run's line below the picture: play and pause, the speed, and a timeline of the parts of
// the demo the run came to, which seeks where it is clicked, dragged or moved by keys. The run
// has no end fixed in advance (the scene goes on until Q), so the timeline is as long as the
// run has gone so far. A seek is the run's own, by replay: the worker passes on the latest.
'use strict';

// `send(message)` hands a message to the worker; returns {Update(timeline), End()}.
function SilverLagoonTimeline(send) {
  const kRetraceHz = 70;
  // The run's speeds, slowest first (0: as fast as it goes), as its Ctrl+[ and Ctrl+] step them.
  const kSpeeds = [0.125, 0.25, 0.5, 1, 2, 4, 8, 0];
  const kShortNames = {
    'the set-up questions': 'set-up', 'the scene': 'scene', 'the quit fade': 'quit fade',
    'the credits': 'credits', 'the closing box': 'closing box',
  };

  const play = document.getElementById('play');
  const speed = document.getElementById('speed');
  const line = document.getElementById('timeline');
  const partsShown = document.getElementById('parts');
  const played = document.getElementById('played');
  const thumb = document.getElementById('thumb-track');
  const time = document.getElementById('time');

  // The run as it last said, and the retrace a drag or a key has asked for since.
  let state = {retrace: 0, furthest: 0, paused: false, speed: 1, parts: []};
  let asked = null;

  // "1:02.35": minutes, seconds and the retrace within the second; "1:02" without it.
  function TimeText(retrace, exact = true) {
    const seconds = Math.floor(retrace / kRetraceHz);
    const pad = (n) => String(n).padStart(2, '0');
    const text = `${Math.floor(seconds / 60)}:${pad(seconds % 60)}`;
    return exact ? `${text}.${pad(retrace % kRetraceHz)}` : text;
  }

  function PartAt(retrace) {
    let part = null;
    for (const p of state.parts) if (p.from <= retrace) part = p;
    return part;
  }

  // What the line shows, so that only what changed is touched: a text or a part's place costs
  // the page a layout and a paint, a move of the thumb only the compositor's work.
  const shown = {played: '', thumb: '', time: '', aria: '', parts: ''};
  function Show(key, value, change) {
    if (shown[key] === value) return;
    shown[key] = value;
    change(value);
  }

  function Draw() {
    const retrace = asked ?? state.retrace;
    // While the run plays, the time and the line's length move a second at a time, as a video
    // player's do; paused or sought, the line says the retrace.
    const exact = asked !== null || state.paused;
    const Shown = (retrace) => (exact ? retrace : retrace - retrace % kRetraceHz);
    const furthest = Shown(state.furthest), at = Shown(retrace);
    const Share = (retrace) => (furthest > 0 ? Math.min(1, retrace / furthest) : 0);
    const share = Share(retrace);
    Show('played', `scaleX(${share.toFixed(5)})`, (value) => { played.style.transform = value; });
    Show('thumb', `translateX(${(share * 100).toFixed(3)}%)`, (value) => { thumb.style.transform = value; });
    const text = TimeText(retrace, exact);
    Show('time', text, (value) => { time.textContent = value; });
    const part = PartAt(retrace);
    Show('aria', [furthest, at, part ? part.name : ''].join('\n'), () => {
      line.setAttribute('aria-valuemax', (furthest / kRetraceHz).toFixed(2));
      line.setAttribute('aria-valuenow', (at / kRetraceHz).toFixed(2));
      line.setAttribute('aria-valuetext', text + (part ? `, ${part.name}` : ''));
    });
    Show('parts', furthest + JSON.stringify(state.parts), () => {
      partsShown.replaceChildren(...state.parts.map((p, i) => {
        const next = i + 1 < state.parts.length ? state.parts[i + 1].from : furthest;
        const segment = document.createElement('div');
        segment.style.left = `${Share(p.from) * 100}%`;
        segment.style.width = `${Math.max(0, Share(next) - Share(p.from)) * 100}%`;
        segment.textContent = kShortNames[p.name] || p.name;
        segment.title = `${p.name}, from ${TimeText(p.from)}`;
        return segment;
      }));
    });
  }

  function SeekTo(retrace) {
    asked = Math.max(1, Math.min(state.furthest, Math.round(retrace)));
    send({type: 'seek', retrace: asked});
    Draw();
  }

  // --- pointer: a click seeks there; a drag seeks as it goes (the worker keeps the latest) ---
  function RetraceAtPointer(event) {
    const box = line.getBoundingClientRect();
    return (event.clientX - box.left) / Math.max(1, box.width) * state.furthest;
  }
  let dragging = null;  // the pointer's id
  line.addEventListener('pointerdown', (event) => {
    if (event.button !== 0 || state.furthest <= 0) return;
    event.preventDefault();
    line.focus();
    dragging = event.pointerId;
    line.setPointerCapture(event.pointerId);
    SeekTo(RetraceAtPointer(event));
  });
  line.addEventListener('pointermove', (event) => {
    if (event.pointerId === dragging) SeekTo(RetraceAtPointer(event));
  });
  for (const name of ['pointerup', 'pointercancel']) {
    line.addEventListener(name, (event) => {
      if (event.pointerId === dragging) dragging = null;
    });
  }

  // --- keys on the focused timeline, as on any slider; never the demo's ---
  line.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const from = asked ?? state.retrace;
    const moves = {
      ArrowLeft: from - kRetraceHz, ArrowDown: from - kRetraceHz,
      ArrowRight: from + kRetraceHz, ArrowUp: from + kRetraceHz,
      PageDown: from - 10 * kRetraceHz, PageUp: from + 10 * kRetraceHz,
      Home: 1, End: state.furthest,
    };
    if (!(event.key in moves)) return;
    event.preventDefault();
    event.stopPropagation();
    SeekTo(moves[event.key]);
  });

  // --- play, pause and the speed: the run's own controls ---
  play.addEventListener('click', () => send({type: 'control', name: 'Pause'}));
  speed.addEventListener('change', () => {
    const from = kSpeeds.indexOf(state.speed);
    const to = kSpeeds.indexOf(Number(speed.value));
    if (from < 0 || to < 0) return;
    for (let step = from; step !== to; step += Math.sign(to - from)) {
      send({type: 'control', name: to > from ? 'Faster' : 'Slower'});
    }
  });

  return {
    Update(message) {
      state = message;
      // A seek asked for is shown until the run has landed there (or gone past).
      if (asked !== null && dragging === null && (message.retrace === asked || !message.paused)) {
        asked = null;
      }
      const label = message.paused ? 'Play (Ctrl+Space)' : 'Pause (Ctrl+Space)';
      if (play.getAttribute('aria-label') !== label) {
        play.setAttribute('aria-label', label);
        play.textContent = message.paused ? '\u25B6' : '\u23F8';
      }
      if (Number(speed.value) !== message.speed) speed.value = String(message.speed);
      Draw();
      const part = PartAt(message.retrace);
      return part ? part.name : null;
    },
    End() {
      for (const control of [play, speed]) control.disabled = true;
      line.setAttribute('aria-disabled', 'true');
      line.tabIndex = -1;
    },
  };
}
