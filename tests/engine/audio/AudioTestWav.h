// Small WAV files made in memory for the audio tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace AudioTest {

// A PCM (format 1) or float (format 3) WAV file around the given sample bytes.
inline std::string WavFile(int channels, int rate, int bits, const std::string& data, int format = 1) {
  auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  const int align = channels * bits / 8;
  std::string fmt = u16(std::uint16_t(format)) + u16(std::uint16_t(channels)) + u32(std::uint32_t(rate)) +
                    u32(std::uint32_t(rate * align)) + u16(std::uint16_t(align)) + u16(std::uint16_t(bits));
  std::string body = "WAVE" + std::string("fmt ") + u32(std::uint32_t(fmt.size())) + fmt + "data" +
                     u32(std::uint32_t(data.size())) + data;
  return "RIFF" + u32(std::uint32_t(body.size())) + body;
}

// 16-bit samples (interleaved) as bytes.
inline std::string Pcm16(const std::vector<std::int16_t>& samples) {
  std::string out(samples.size() * 2, '\0');
  std::memcpy(out.data(), samples.data(), out.size());
  return out;
}

// A 16-bit mono WAV of `frames` frames all at `value`.
inline std::string ConstantWav(int rate, std::size_t frames, std::int16_t value) {
  return WavFile(1, rate, 16, Pcm16(std::vector<std::int16_t>(frames, value)));
}

}  // namespace AudioTest
