// SPDX-License-Identifier: GPL-2.0-or-later
// The on-screen keys (silver-lagoon-page.js shows them): buttons for the keys the demo reads
// at that moment, found in the text screen's lines: the answers of the set-up question on it,
// each with its text, or Q while the graphics screen runs the scene. Each button's name is the
// key it types followed by what it means ("3 Pentium 60"), so a screen reader and a tap say
// the same. A tap types on release, as a click; a touch the browser takes back (a scroll, a
// gesture: pointercancel) releases the button and types nothing.
'use strict';

// The question at the bottom of the text screen and its numbered answers, or null.
function SilverLagoonQuestion(lines) {
  const answers = [];
  let at = lines.length - 1;
  for (; at >= 0; --at) {
    const answer = /^(\d)\. (.+)$/.exec(lines[at].trim());
    if (!answer) break;
    answers.unshift({key: answer[1], meaning: answer[2].replace(/\s+/g, ' ').trim()});
  }
  if (answers.length === 0 || at < 0) return null;
  return {question: lines[at].trim(), answers};
}

// `strip` is the keys' element; `type(key)` types a key by its --keys name.
function SilverLagoonKeys(strip, type) {
  const heading = strip.querySelector('.question');
  const row = strip.querySelector('.keys');
  let shown = '';  // what the buttons were made for, to make them again only on a change

  function Key(key, meaning, typed = key) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'key';
    const face = document.createElement('span');
    face.className = 'face';
    face.textContent = key;
    const said = document.createElement('span');
    said.className = 'meaning';
    said.textContent = meaning;
    button.append(face, said);
    button.setAttribute('aria-label', `${key} ${meaning}`);
    const Release = () => button.classList.remove('pressed');
    button.addEventListener('pointerdown', () => button.classList.add('pressed'));
    button.addEventListener('pointerup', Release);
    button.addEventListener('pointercancel', Release);
    button.addEventListener('pointerleave', Release);
    button.addEventListener('click', () => type(typed));
    return button;
  }

  function Show(question, keys) {
    const made = JSON.stringify([question, keys]);
    if (made === shown) return;
    shown = made;
    heading.textContent = question;
    row.replaceChildren(...keys.map(({key, meaning, typed}) => Key(key, meaning, typed)));
  }

  return {
    // The text screen's lines, or null for the graphics screen.
    Screen(lines) {
      if (lines === null) {
        Show('The scene', [{key: 'Q', meaning: 'quit the scene', typed: 'q'}]);
        return;
      }
      const asked = SilverLagoonQuestion(lines);
      Show(asked ? asked.question : '', asked ? asked.answers : []);
    },
    // The run is over: no key is read any more.
    End() { Show('', []); },
  };
}
