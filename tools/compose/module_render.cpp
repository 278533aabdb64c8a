// SPDX-License-Identifier: GPL-2.0-or-later
#include "module_render.hpp"

#include <xmp.h>

#include <cstdint>
#include <memory>
#include <type_traits>

namespace check {
namespace {

using Context = std::unique_ptr<std::remove_pointer_t<xmp_context>, decltype(&xmp_free_context)>;

}  // namespace

// Plays a module tick by tick through libxmp and gathers the sound as stereo floats, noting the
// position of each tick. The context frees itself on every return; the loaded module and the
// player are closed by hand, player first.
std::optional<ModuleRender> RenderModule(const std::string& path, int rate_hz, double seconds,
                                         const std::set<int>& channels, std::string& error) {
  Context context(xmp_create_context(), &xmp_free_context);
  if (!context || xmp_load_module(context.get(), path.c_str()) != 0) {
    error = "libxmp cannot load " + path;
    return std::nullopt;
  }
  xmp_module_info info{};
  xmp_get_module_info(context.get(), &info);
  ModuleRender render;
  render.audio = Audio{rate_hz, 2, {}};
  render.song_s = info.seq_data[0].duration / 1000.0;
  if (xmp_start_player(context.get(), rate_hz, 0) != 0) {
    xmp_release_module(context.get());
    error = "libxmp cannot play " + path;
    return std::nullopt;
  }
  if (!channels.empty()) {
    for (int channel = 0; channel < XMP_MAX_CHANNELS; ++channel) {
      xmp_channel_mute(context.get(), channel, channels.contains(channel) ? 0 : 1);
    }
  }
  // Cut to whole frames before doubling, so the count of interleaved samples stays even: 1.5 s at
  // 44100 Hz is 66150 frames or 132300 samples.
  const auto wanted = static_cast<std::size_t>(seconds * rate_hz) * 2;
  render.audio.samples.reserve(wanted);
  xmp_frame_info frame{};
  while (render.audio.samples.size() < wanted && xmp_play_frame(context.get()) == 0) {
    xmp_get_frame_info(context.get(), &frame);
    // Must come before the tick's sound is appended, as the size so far is what gives its first
    // frame.
    render.ticks.push_back(Tick{render.audio.samples.size() / 2, frame.pos, frame.row, frame.frame});
    const auto* pcm = static_cast<const std::int16_t*>(frame.buffer);
    // buffer_size is in bytes, hence half as many 16-bit samples.
    for (int i = 0; i < frame.buffer_size / 2; ++i) render.audio.samples.push_back(static_cast<float>(pcm[i]) / 32768.0f);
  }
  // The last tick usually runs past the wanted length.
  if (render.audio.samples.size() > wanted) render.audio.samples.resize(wanted);
  xmp_end_player(context.get());
  xmp_release_module(context.get());
  return render;
}

}  // namespace check
