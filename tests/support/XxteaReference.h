// An independent XXTEA for the encryption test and the yardstick of xxtea_bench: the published
// routine in its original shape, with the byte framing done the plain way (little-endian words,
// zero padding, a length word, a 16-byte key; pack, run, unpack byte by byte).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace XxteaReference {

#define XREF_DELTA 0x9e3779b9u
#define XREF_MX (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)))

// n > 1 encrypts n words, n < -1 decrypts -n words.
inline void btea(std::uint32_t* v, int n, const std::uint32_t key[4]) {
  std::uint32_t y, z, sum;
  unsigned p, rounds, e;
  if (n > 1) {
    rounds = 6 + 52 / unsigned(n);
    sum = 0;
    z = v[n - 1];
    do {
      sum += XREF_DELTA;
      e = (sum >> 2) & 3;
      for (p = 0; p < unsigned(n - 1); p++) {
        y = v[p + 1];
        z = v[p] += XREF_MX;
      }
      y = v[0];
      z = v[n - 1] += XREF_MX;
    } while (--rounds);
  } else if (n < -1) {
    n = -n;
    rounds = 6 + 52 / unsigned(n);
    sum = rounds * XREF_DELTA;
    y = v[0];
    do {
      e = (sum >> 2) & 3;
      for (p = unsigned(n - 1); p > 0; p--) {
        z = v[p - 1];
        y = v[p] -= XREF_MX;
      }
      z = v[n - 1];
      y = v[0] -= XREF_MX;
      sum -= XREF_DELTA;
    } while (--rounds);
  }
}

#undef XREF_MX
#undef XREF_DELTA

using Bytes = std::vector<std::uint8_t>;

inline void Key(const Bytes& bytes, std::uint32_t key[4]) {
  for (int i = 0; i < 4; ++i) key[i] = 0;
  for (std::size_t i = 0; i < 16 && i < bytes.size(); ++i) key[i / 4] |= std::uint32_t(bytes[i]) << (8 * (i % 4));
}

inline std::vector<std::uint32_t> Pack(const Bytes& data, std::size_t words) {
  std::vector<std::uint32_t> v(words, 0);
  for (std::size_t i = 0; i < data.size(); ++i) v[i / 4] |= std::uint32_t(data[i]) << (8 * (i % 4));
  return v;
}

inline Bytes Encrypt(const Bytes& data, const Bytes& keyBytes) {
  if (data.empty()) return {};
  std::uint32_t key[4];
  Key(keyBytes, key);
  std::vector<std::uint32_t> v = Pack(data, (data.size() + 3) / 4 + 1);
  v.back() = std::uint32_t(data.size());
  btea(v.data(), int(v.size()), key);
  Bytes out(v.size() * 4);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::uint8_t(v[i / 4] >> (8 * (i % 4)));
  return out;
}

inline std::optional<Bytes> Decrypt(const Bytes& data, const Bytes& keyBytes) {
  if (data.empty()) return Bytes{};
  std::uint32_t key[4];
  Key(keyBytes, key);
  std::vector<std::uint32_t> v = Pack(data, (data.size() + 3) / 4);
  const long n = long(v.size());
  if (n >= 2) btea(v.data(), int(-n), key);
  const long m = long(std::int32_t(v.back()));
  if (m < 0 || m < 4 * n - 7 || m > 4 * n - 4) return std::nullopt;
  Bytes out(static_cast<std::size_t>(m));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::uint8_t(v[i / 4] >> (8 * (i % 4)));
  return out;
}

}  // namespace XxteaReference
