// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/capture/output_file.hpp"
#include "platform/capture/png_writer.hpp"
#include "platform/capture/wav_writer.hpp"
#include "platform/capture/y4m_writer.hpp"
#include "platform/vga/render.hpp"
#include "platform/vga/vga.hpp"

namespace {

namespace fs = std::filesystem;
using platform::vga::Expand6To8;
using Bytes = std::vector<std::uint8_t>;

// A folder of its own for each test, as tests may run in parallel.
class CaptureFiles : public ::testing::Test {
 protected:
  // The folder name joins the bare test name, which leaves out the suite, with the process id, so
  // two processes running the same test don't share files. Path() and TearDown() both depend on
  // dir_ being set here.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("sl_capture_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // A file that cannot be opened gives an empty vector, not an error. Le16, Le32, Be32 and Tag
  // index without a bounds check, so tests assert the size before they look at fields.
  static Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  fs::path dir_;
};

// The top byte is cast before the shift because a uint8_t promotes to int, where 0x80 << 24 would
// not fit. For example 22 56 00 00 in hex reads as 0x5622, which is 22050.
std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Le16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }
// PNG stores its numbers with the high byte first, the reverse of WAV: 00 00 01 40 in hex is 256 +
// 64 = 320.
std::uint32_t Be32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}
std::string Tag(const Bytes& b, std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

// The data of the first chunk of `type` in a PNG file.
std::optional<Bytes> PngChunk(const Bytes& file, const std::string& type) {
  // Chunks start after the 8-byte signature, and each is a 4-byte length, a 4-byte type, the data
  // and a 4-byte CRC, hence the 12. With 13 bytes of IHDR data at offset 8, the next chunk starts
  // at 8 + 12 + 13 = 33. The CRC is stepped over, not compared.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = Be32(file, at);
    if (Tag(file, at + 4) == type) return Bytes(file.begin() + at + 8, file.begin() + at + 8 + length);
    at += 12 + length;
  }
  return std::nullopt;
}

// The whole image decoded by libpng as 8-bit RGB.
std::optional<Bytes> DecodeRgb(const std::string& path, int& width, int& height) {
  // The simplified libpng calls need the struct zeroed and its version set before the read begins.
  // The format is chosen between begin and finish, and must precede PNG_IMAGE_SIZE, which works
  // out the buffer size from it.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  Bytes rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without padding, so the result can be compared directly
  // with the rgb bytes of a rendered frame.
  const bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  png_image_free(&image);
  if (!ok) return std::nullopt;
  return rgb;
}

TEST_F(CaptureFiles, IndexedPngCarriesThePixelsAndTheWholeDac) {
  platform::vga::Vga vga;
  vga.SetMode(platform::vga::VideoMode::Graphics);
  // Red holds the low six bits of the index and green the high six, so no two entries are alike
  // and a misplaced one shows. Entry 5 is (5, 1, 58) and entry 69 is (5, 17, 58).
  for (int i = 0; i < 256; ++i)
    vga.dac()[i] = {static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>((i >> 2) & 63),
                    static_cast<std::uint8_t>(63 - (i & 63))};
  // The cast wraps the sum at 256, so every palette index is used; the last pixel is 319 + 597 =
  // 916, stored as 148. Each row is shifted by three from the one above, which makes a skipped or
  // repeated row visible.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) vga.pixel(x, y) = static_cast<std::uint8_t>(x + 3 * y);
  const std::string path = Path("shot.png");
  ASSERT_TRUE(platform::capture::WriteIndexedPng(path, vga.pixels(), vga.dac()));

  const Bytes file = Read(path);
  const std::optional<Bytes> ihdr = PngChunk(file, "IHDR");
  ASSERT_TRUE(ihdr.has_value());
  // IHDR data is the width at 0, the height at 4, the bit depth at 8 and the colour type at 9.
  EXPECT_EQ(Be32(*ihdr, 0), 320u);
  EXPECT_EQ(Be32(*ihdr, 4), 200u);
  EXPECT_EQ((*ihdr)[8], 8) << "bit depth";
  EXPECT_EQ((*ihdr)[9], PNG_COLOR_TYPE_PALETTE);

  const std::optional<Bytes> plte = PngChunk(file, "PLTE");
  ASSERT_TRUE(plte.has_value());
  // All 256 entries must be present at three bytes each. The size is asserted because the loop
  // below indexes up to byte 767.
  ASSERT_EQ(plte->size(), 256u * 3u);
  for (int i = 0; i < 256; ++i) {
    const platform::vga::Rgb6& c = vga.dac()[i];
    EXPECT_EQ((*plte)[3 * i], Expand6To8(c.r)) << "entry " << i;
    EXPECT_EQ((*plte)[3 * i + 1], Expand6To8(c.g)) << "entry " << i;
    EXPECT_EQ((*plte)[3 * i + 2], Expand6To8(c.b)) << "entry " << i;
  }

  int width = 0, height = 0;
  const std::optional<Bytes> rgb = DecodeRgb(path, width, height);
  ASSERT_TRUE(rgb.has_value());
  platform::vga::RgbFrame expected;
  // Decoding the indices through the stored palette must give the same bytes as the renderer's own
  // RGB output, so this checks pixels and palette together.
  Render(vga, expected);
  EXPECT_EQ(*rgb, expected.rgb);
}

TEST_F(CaptureFiles, RgbPngHoldsTheTextScreen) {
  platform::vga::Vga vga;
  // A new Vga is in text mode, so no SetMode is needed. The two cells are opposite corners of the
  // 80 by 25 screen, given as row then column, so a cropped or shifted picture would lose one.
  vga.cell(0, 0) = {'S', 0x1E};
  vga.cell(24, 79) = {0xDB, 0x4C};
  platform::vga::RgbFrame frame;
  Render(vga, frame);
  const std::string path = Path("text.png");
  ASSERT_TRUE(platform::capture::WriteRgbPng(path, frame));

  const std::optional<Bytes> ihdr = PngChunk(Read(path), "IHDR");
  ASSERT_TRUE(ihdr.has_value());
  EXPECT_EQ((*ihdr)[9], PNG_COLOR_TYPE_RGB);
  int width = 0, height = 0;
  const std::optional<Bytes> rgb = DecodeRgb(path, width, height);
  ASSERT_TRUE(rgb.has_value());
  // 80 columns of 9 pixels make 720, and 25 rows of 16 make 400.
  EXPECT_EQ(width, 720);
  EXPECT_EQ(height, 400);
  EXPECT_EQ(*rgb, frame.rgb);
}

TEST_F(CaptureFiles, PngWritersReportFailure) {
  const platform::vga::Vga vga;
  EXPECT_FALSE(platform::capture::WriteIndexedPng(Path("missing/dir/shot.png"), vga.pixels(), vga.dac()));
  platform::vga::RgbFrame frame;
  Render(vga, frame);
  EXPECT_FALSE(platform::capture::WriteRgbPng(Path("missing/dir/text.png"), frame));
  // One byte less than the frame's dimensions call for must be refused, here with a path whose
  // folder exists, so the frame is the only reason to fail.
  frame.rgb.pop_back();
  EXPECT_FALSE(platform::capture::WriteRgbPng(Path("short.png"), frame));
}

TEST_F(CaptureFiles, WavHeaderDescribesTheSamplesWritten) {
  const std::string path = Path("music.wav");
  {
    platform::capture::WavWriter wav;
    ASSERT_TRUE(wav.Open(path, 22'050, 2));
    // Two calls check that samples are appended and that the sizes in the header count them all: 4
    // + 2 samples of two bytes make 12 bytes of data.
    wav.Write(std::array<std::int16_t, 4>{0, 1, -1, 32767});
    wav.Write(std::array<std::int16_t, 2>{-32768, 256});
    ASSERT_TRUE(wav.Close());  // closing patches the sizes
  }
  const Bytes b = Read(path);
  ASSERT_EQ(b.size(), 44u + 12u);
  EXPECT_EQ(Tag(b, 0), "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 bytes, so it is 56 - 8 = 48.
  EXPECT_EQ(Le32(b, 4), 36u + 12u);
  EXPECT_EQ(Tag(b, 8), "WAVE");
  EXPECT_EQ(Tag(b, 12), "fmt ");
  EXPECT_EQ(Le32(b, 16), 16u);
  EXPECT_EQ(Le16(b, 20), 1) << "PCM";
  EXPECT_EQ(Le16(b, 22), 2) << "channels";
  EXPECT_EQ(Le32(b, 24), 22'050u) << "rate";
  // Two channels of two bytes make 4 bytes for each sample frame, which is also the block align
  // below.
  EXPECT_EQ(Le32(b, 28), 22'050u * 4u) << "bytes per second";
  EXPECT_EQ(Le16(b, 32), 4) << "block align";
  EXPECT_EQ(Le16(b, 34), 16) << "bits";
  EXPECT_EQ(Tag(b, 36), "data");
  EXPECT_EQ(Le32(b, 40), 12u);
  // Samples are little-endian two's complement: -1 is FF FF, 32767 is FF 7F, -32768 is 00 80 and
  // 256 is 00 01.
  EXPECT_EQ(Bytes(b.begin() + 44, b.end()),
            (Bytes{0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x01}));
}

TEST_F(CaptureFiles, WavMonoAndBadFormats) {
  platform::capture::WavWriter wav;
  // Three channels, a rate of zero and a missing folder are each refused. The writer must stay
  // closed after them and still be usable, as the same object then opens mono.wav.
  EXPECT_FALSE(wav.Open(Path("bad.wav"), 44'100, 3));
  EXPECT_FALSE(wav.Open(Path("bad.wav"), 0, 1));
  EXPECT_FALSE(wav.Open(Path("missing/dir/x.wav"), 44'100, 1));
  EXPECT_FALSE(wav.is_open());

  const std::string path = Path("mono.wav");
  ASSERT_TRUE(wav.Open(path, 11'025, 1));
  wav.Write(std::array<std::int16_t, 3>{5, 6, 7});
  ASSERT_TRUE(wav.Close());
  EXPECT_FALSE(wav.is_open());
  const Bytes b = Read(path);
  ASSERT_EQ(b.size(), 44u + 6u);
  EXPECT_EQ(Le16(b, 22), 1);
  EXPECT_EQ(Le32(b, 28), 11'025u * 2u);
  EXPECT_EQ(Le16(b, 32), 2);
  EXPECT_EQ(Le32(b, 40), 6u);
}

// A file being replaced stays as it was until the new one is closed whole, keeps its mode, and
// an unfinished one leaves nothing behind.
TEST_F(CaptureFiles, OutputReplacesAFileOnlyWhenWhole) {
  using platform::capture::OutputFile;
  const std::string path = Path("kept.txt");
  std::ofstream(path) << "old";
  // Mode 0640 differs from the 0644 that a new file gets under the common umask of 022, so the
  // check at the end can tell a kept mode from a default one.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The span leaves out the terminating zero, so the file holds just the letters.
  const auto bytes = [](const char* text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
  };
  {
    platform::Result<OutputFile> dropped = platform::capture::CreateOutputFile(path);
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(platform::capture::WriteBytes(dropped->get(), bytes("half")));
  }  // dropped unfinished
  EXPECT_EQ(Read(path), (Bytes{'o', 'l', 'd'}));
  platform::Result<OutputFile> file = platform::capture::CreateOutputFile(path);
  ASSERT_TRUE(file);
  ASSERT_TRUE(platform::capture::WriteBytes(file->get(), bytes("new")));
  // Flushing moves the bytes out of the stdio buffer, so the next check shows that they went to
  // another file and are not merely waiting in memory.
  std::fflush(file->get());
  EXPECT_EQ(Read(path), (Bytes{'o', 'l', 'd'})) << "replaced before it was closed";
  ASSERT_TRUE(platform::capture::CloseOutputFile(std::move(*file)));
  EXPECT_EQ(Read(path), (Bytes{'n', 'e', 'w'}));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The test's folder must hold kept.txt alone, so nothing else may be written there by this test.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator{}), 1)
      << "a temporary file left behind";
}

class Y4m : public CaptureFiles {
 protected:
  static constexpr char kHeader[] = "YUV4MPEG2 W640 H480 F70:1 Ip A1:1 C444\n";
  // sizeof counts the terminating zero of the literal, which is not in the file.
  static constexpr std::size_t kHeaderBytes = sizeof(kHeader) - 1;
  static constexpr std::size_t kPlane = 640 * 480;
  // Each frame is the 6 bytes of "FRAME\n" and three planes of 307200 bytes, as C444 keeps both
  // chroma planes at full size: 921606 in all.
  static constexpr std::size_t kFrameBytes = 6 + 3 * kPlane;

  // Y, U and V of output pixel (x, y) of frame `n`.
  static std::array<int, 3> Yuv(const Bytes& file, int n, int x, int y) {
    // Skips the stream header, n whole frames and this frame's own marker, which leaves the offset
    // at the start of its Y plane. U and V follow at one and two planes further on.
    const std::size_t frame = kHeaderBytes + static_cast<std::size_t>(n) * kFrameBytes + 6;
    const std::size_t at = static_cast<std::size_t>(y) * 640 + x;
    return {file[frame + at], file[frame + kPlane + at], file[frame + 2 * kPlane + at]};
  }
};

TEST_F(Y4m, StreamHeaderThenFramesOfThreeFullPlanes) {
  platform::vga::Vga vga;
  platform::vga::IndexedFrame text;
  // The text frame is rendered before the mode changes, so the two frames come from different
  // modes. Both must take the same number of bytes in the one stream.
  RenderIndexed(vga, text);
  vga.SetMode(platform::vga::VideoMode::Graphics);
  platform::vga::IndexedFrame graphics;
  RenderIndexed(vga, graphics);

  const std::string path = Path("video.y4m");
  {
    platform::capture::Y4mWriter video;
    ASSERT_TRUE(video.Open(path));
    ASSERT_TRUE(video.WriteFrame(graphics));
    ASSERT_TRUE(video.WriteFrame(text));
    ASSERT_TRUE(video.Close());
  }
  const Bytes b = Read(path);
  ASSERT_EQ(b.size(), kHeaderBytes + 2 * kFrameBytes);
  EXPECT_EQ(std::string(b.begin(), b.begin() + kHeaderBytes), kHeader);
  for (int n = 0; n < 2; ++n) {
    const auto at = b.begin() + kHeaderBytes + n * kFrameBytes;
    EXPECT_EQ(std::string(at, at + 6), "FRAME\n") << "frame " << n;
  }
}

TEST_F(Y4m, ScalesSharpToLimitedRangeBt601) {
  platform::vga::Vga vga;
  vga.SetMode(platform::vga::VideoMode::Graphics);
  vga.pixel(0, 0) = 15;      // white
  // The six-bit 42 becomes 170 in eight bits, as 42 * 255 / 63 = 170, the value used in the sums
  // below.
  vga.pixel(319, 199) = 4;   // red (42, 0, 0)
  platform::vga::IndexedFrame frame;
  RenderIndexed(vga, frame);
  const std::string path = Path("scaled.y4m");
  {
    platform::capture::Y4mWriter video;
    ASSERT_TRUE(video.Open(path));
    ASSERT_TRUE(video.WriteFrame(frame));
    ASSERT_TRUE(video.Close());
  }
  const Bytes b = Read(path);
  ASSERT_EQ(b.size(), kHeaderBytes + kFrameBytes);
  using Sample = std::array<int, 3>;
  const Sample white{235, 128, 128}, black{16, 128, 128};
  // Red 170: Y = 16 + 66*170/256, Cb = 128 - 38*170/256, Cr = 128 + 112*170/256, rounded.
  const Sample red{60, 103, 202};
  EXPECT_EQ(Yuv(b, 0, 0, 0), white);
  EXPECT_EQ(Yuv(b, 0, 1, 1), white);  // doubled, then 400 rows stretched to 480 linearly
  // Source pixel (0, 0) covers output columns 0 and 1. Output row 2 is left unchecked because it
  // falls between doubled rows 1 and 2 and blends white with black; row 3 lies wholly in the black
  // ones.
  EXPECT_EQ(Yuv(b, 0, 2, 0), black);
  EXPECT_EQ(Yuv(b, 0, 0, 3), black);
  EXPECT_EQ(Yuv(b, 0, 639, 479), red);
  EXPECT_EQ(Yuv(b, 0, 638, 478), red);
  EXPECT_EQ(Yuv(b, 0, 637, 479), black);
  EXPECT_EQ(Yuv(b, 0, 320, 240), black);
}

TEST_F(Y4m, RefusesFramesItCannotScale) {
  platform::capture::Y4mWriter video;
  EXPECT_FALSE(video.WriteFrame(platform::vga::IndexedFrame{}));  // not open
  ASSERT_TRUE(video.Open(Path("empty.y4m")));
  // The writer is open now, so only the empty frame can be the reason for refusal.
  EXPECT_FALSE(video.WriteFrame(platform::vga::IndexedFrame{}));
  EXPECT_FALSE(platform::capture::Y4mWriter{}.Open(Path("missing/dir/v.y4m")));
}

}  // namespace
