// SPDX-License-Identifier: GPL-2.0-or-later
// A 10x10 change on each animation frame, somewhere else each time.
onmessage = ({data: {canvas}}) => {
  const context = canvas.getContext('2d');
  const patch = context.createImageData(10, 10);
  for (let i = 0; i < patch.data.length; ++i) patch.data[i] = (i * 37) & 255;
  let frame = 0;
  const Draw = () => {
    context.putImageData(patch, (frame * 13) % (canvas.width - 10), (frame * 7) % (canvas.height - 10));
    ++frame;
    requestAnimationFrame(Draw);
  };
  requestAnimationFrame(Draw);
};
