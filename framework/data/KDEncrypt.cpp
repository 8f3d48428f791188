/*
 * Encrypts byte buffers with XXTEA and converts the results to and from Base64 or UTF-8 text. The
 * public overloads reduce their arguments to pointer and size and meet in EncryptRaw and
 * DecryptRaw. Encryption appends the plain length as an extra word, and decryption uses that word
 * both to test the result and to cut off the padding. Decrypt and DecryptBase64String report a
 * failed length test as nullopt, while the variants returning a string throw. No state is kept
 * between calls, so both sides need only agree on the key bytes.
 */
#include "framework/data/KDEncrypt.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/core/Errors.h"

namespace Kordo {

const KDUtf8Encoding KDEncrypt::utf8{};

namespace {

using Key = std::array<std::uint32_t, 4>;

// The cipher works in place on the output buffer, read as little-endian words; memcpy keeps the
// access legal at any alignment and compiles to a plain load or store.
inline std::uint32_t LoadWord(const std::uint8_t* v, std::size_t i) {
  std::uint32_t w;
  std::memcpy(&w, v + 4 * i, 4);
  // The bytes 01 00 00 00 must read as 1 on either kind of host, or data written on one could not
  // be decrypted on the other.
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  return w;
}

inline void StoreWord(std::uint8_t* v, std::size_t i, std::uint32_t w) {
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  std::memcpy(v + 4 * i, &w, 4);
}

// The key word k[(p & 3) ^ e] is passed in already chosen: per round the four words are picked
// once, so the inner loop indexes them by p & 3 only.
inline std::uint32_t MX(std::uint32_t sum, std::uint32_t y, std::uint32_t z, std::uint32_t kw) {
  // y is the word after the one being changed and z the word before it, wrapping round at the
  // buffer's ends. The unsigned sums wrap modulo 2^32, which lets decryption subtract exactly what
  // encryption added.
  return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (kw ^ z));
}

// Brings a key of any length to 16 bytes: a shorter one is filled up with zeros, and bytes past
// the sixteenth have no effect. Changing this would make existing data undecryptable.
Key FixKey(const std::uint8_t* key, std::size_t size) {
  std::uint8_t fixed[16] = {};
  if (size > 0) std::memcpy(fixed, key, size < 16 ? size : 16);  // an empty key may be null
  Key k;
  for (std::size_t i = 0; i < 4; ++i) k[i] = LoadWord(fixed, i);
  return k;
}

// Short buffers get more rounds: 2 words give 6 + 26 = 32, 52 words give 7, and anything longer
// gives 6. n must not be zero, and both directions must use the same count.
inline std::uint32_t Rounds(std::size_t n) { return std::uint32_t(6 + 52 / n); }

// XXTEA encryption of n >= 2 words.
void EncryptWords(std::uint8_t* v, std::size_t n, const Key& k) {
  const std::size_t last = n - 1;
  std::uint32_t sum = 0;
  // The word before word 0 is the last one, so the chain starts there; afterwards z carries over
  // from round to round.
  std::uint32_t z = LoadWord(v, last);
  for (std::uint32_t round = Rounds(n); round > 0; --round) {
    sum += KDEncrypt::delta;
    const std::uint32_t e = (sum >> 2) & 3;
    // Tabulates k[i ^ e]; with e = 1 the order is k[1], k[0], k[3], k[2].
    const std::uint32_t ke[4] = {k[e], k[1 ^ e], k[2 ^ e], k[3 ^ e]};
    // cur keeps the old value of word p. Each following word is loaded once as y and then becomes
    // cur, which saves a second load.
    std::uint32_t cur = LoadWord(v, 0);
    std::size_t p = 0;
    // Four steps at a time; p stays a multiple of 4, so the key indexes are the constants 0 to 3.
    // The pass reads word p + 4 but leaves it unchanged. With n = 6, one pass covers words 0 to 3,
    // the loop below takes word 4, and word 5 closes the round.
    for (; p + 4 <= last; p += 4) {
      std::uint32_t y = LoadWord(v, p + 1);
      z = cur + MX(sum, y, z, ke[0]);
      StoreWord(v, p, z);
      cur = y;
      y = LoadWord(v, p + 2);
      z = cur + MX(sum, y, z, ke[1]);
      StoreWord(v, p + 1, z);
      cur = y;
      y = LoadWord(v, p + 3);
      z = cur + MX(sum, y, z, ke[2]);
      StoreWord(v, p + 2, z);
      cur = y;
      y = LoadWord(v, p + 4);
      z = cur + MX(sum, y, z, ke[3]);
      StoreWord(v, p + 3, z);
      cur = y;
    }
    for (; p < last; ++p) {
      const std::uint32_t y = LoadWord(v, p + 1);
      z = cur + MX(sum, y, z, ke[p & 3]);
      StoreWord(v, p, z);
      cur = y;
    }
    // Word 0 has already been rewritten in this round, and the last word must be mixed with that
    // new value because it is the one decryption has at hand.
    const std::uint32_t y = LoadWord(v, 0);
    z = cur + MX(sum, y, z, ke[last & 3]);
    StoreWord(v, last, z);
  }
}

// XXTEA decryption of n >= 2 words.
void DecryptWords(std::uint8_t* v, std::size_t n, const Key& k) {
  const std::size_t last = n - 1;
  const std::uint32_t rounds = Rounds(n);
  // The value sum had in the last encryption round, modulo 2^32; the rounds are then undone from
  // there, lowering sum after each one.
  std::uint32_t sum = rounds * KDEncrypt::delta;
  std::uint32_t y = LoadWord(v, 0);
  for (std::uint32_t round = rounds; round > 0; --round) {
    const std::uint32_t e = (sum >> 2) & 3;
    const std::uint32_t ke[4] = {k[e], k[1 ^ e], k[2 ^ e], k[3 ^ e]};
    std::uint32_t cur = LoadWord(v, last);
    std::size_t p = last;
    // Runs from the last word downwards, since each word was mixed with its already changed
    // predecessor, which must still be unrestored here. p need not be a multiple of 4, hence the
    // masks. With n = 6, one pass restores words 5 to 2, the loop below word 1, and word 0 comes
    // last.
    for (; p >= 4; p -= 4) {
      std::uint32_t z = LoadWord(v, p - 1);
      y = cur - MX(sum, y, z, ke[p & 3]);
      StoreWord(v, p, y);
      cur = z;
      z = LoadWord(v, p - 2);
      y = cur - MX(sum, y, z, ke[(p - 1) & 3]);
      StoreWord(v, p - 1, y);
      cur = z;
      z = LoadWord(v, p - 3);
      y = cur - MX(sum, y, z, ke[(p - 2) & 3]);
      StoreWord(v, p - 2, y);
      cur = z;
      z = LoadWord(v, p - 4);
      y = cur - MX(sum, y, z, ke[(p - 3) & 3]);
      StoreWord(v, p - 3, y);
      cur = z;
    }
    for (; p > 0; --p) {
      const std::uint32_t z = LoadWord(v, p - 1);
      y = cur - MX(sum, y, z, ke[p & 3]);
      StoreWord(v, p, y);
      cur = z;
    }
    // The last word has been restored for this round by now, and that is the value word 0 was
    // mixed with when encrypting.
    const std::uint32_t z = LoadWord(v, last);
    y = cur - MX(sum, y, z, ke[0]);
    StoreWord(v, 0, y);
    sum -= KDEncrypt::delta;
  }
}

}  // namespace

// Copies the bytes without checking them, so text that is not valid UTF-8 goes in unchanged,
// though GetString would not give it back the same.
KDBytes KDUtf8Encoding::GetBytes(std::string_view text) const { return KDBytes(text.begin(), text.end()); }

std::string KDUtf8Encoding::GetString(const KDBytes& bytes) const {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80) {
      out.push_back(char(b));
      ++i;
      continue;
    }
    // Length of the sequence and the allowed range of its second byte (no overlongs, no
    // surrogates, nothing above U+10FFFF).
    std::size_t len = 0;
    // The bounds apply to the second byte only; later ones may be anything from 0x80 to 0xBF. A
    // lead byte that matches no case keeps len 0 and is replaced on its own.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) len = 2;
    else if (b == 0xE0) len = 3, lo = 0xA0;
    else if (b >= 0xE1 && b <= 0xEC) len = 3;
    else if (b == 0xED) len = 3, hi = 0x9F;
    else if (b >= 0xEE && b <= 0xEF) len = 3;
    else if (b == 0xF0) len = 4, lo = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) len = 4;
    else if (b == 0xF4) len = 4, hi = 0x8F;
    std::size_t j = i + 1;
    if (len != 0 && j < n && bytes[j] >= lo && bytes[j] <= hi) {
      ++j;
      while (j < i + len && j < n && bytes[j] >= 0x80 && bytes[j] <= 0xBF) ++j;
    }
    if (len != 0 && j == i + len) out.append(reinterpret_cast<const char*>(&bytes[i]), len);
    else out.append(kReplacement);  // one replacement per maximal invalid subpart
    // Resumes at the first byte that did not fit, so that it is judged afresh: E2 82 41 gives one
    // replacement and then "A".
    i = j;
  }
  return out;
}

namespace {

KDBytes EncryptRaw(const std::uint8_t* data, std::size_t size, const std::uint8_t* key, std::size_t keySize) {
  if (size == 0) return {};
  // Decrypt reads the length word as a signed 32-bit number.
  if (size > std::size_t(INT32_MAX)) throw Vanto::ArgumentError("KDEncrypt: data longer than 2^31 - 1 bytes");
  const std::size_t words = (size + 3) / 4;
  // One word more than the data needs, for the length. 5 bytes take 2 words, so n = 3 and the
  // output is 12 bytes, with three zero bytes of padding before the length 5. As size is at least
  // 1 here, n is at least 2, as EncryptWords requires.
  const std::size_t n = words + 1;
  KDBytes out(4 * n, 0);
  std::memcpy(out.data(), data, size);
  StoreWord(out.data(), words, std::uint32_t(size));
  EncryptWords(out.data(), n, FixKey(key, keySize));
  return out;
}

std::optional<KDBytes> DecryptRaw(const std::uint8_t* data, std::size_t size, const std::uint8_t* key, std::size_t keySize) {
  if (size == 0) return KDBytes{};
  if (size > std::size_t(INT32_MAX) + 8) return std::nullopt;  // no length word can match
  const std::size_t n = (size + 3) / 4;
  KDBytes out(4 * n, 0);
  std::memcpy(out.data(), data, size);
  // A single word cannot be run through the cipher and is taken as the length itself; the test
  // below then accepts only 0.
  if (n >= 2) DecryptWords(out.data(), n, FixKey(key, keySize));
  const auto m = std::int64_t(std::int32_t(LoadWord(out.data(), n - 1)));
  const auto max = std::int64_t(4 * n) - 4;
  // The padding is at most 3 bytes, so 12 bytes of input (max = 8) allow a length of 5 to 8. A
  // wrong key or damaged data usually gives a number outside that range.
  if (m < 0 || m < max - 3 || m > max) return std::nullopt;
  out.resize(std::size_t(m));
  return out;
}

}  // namespace

KDBytes KDEncrypt::Encrypt(const KDBytes& data, const KDBytes& key) {
  return EncryptRaw(data.data(), data.size(), key.data(), key.size());
}
KDBytes KDEncrypt::Encrypt(std::string_view data, const KDBytes& key) {
  return EncryptRaw(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), key.data(), key.size());
}
KDBytes KDEncrypt::Encrypt(const KDBytes& data, std::string_view key) {
  return EncryptRaw(data.data(), data.size(), reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
}
KDBytes KDEncrypt::Encrypt(std::string_view data, std::string_view key) {
  return EncryptRaw(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(),
                    reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
}

std::string KDEncrypt::EncryptToBase64String(const KDBytes& data, const KDBytes& key) { return ToBase64(Encrypt(data, key)); }
std::string KDEncrypt::EncryptToBase64String(std::string_view data, const KDBytes& key) { return ToBase64(Encrypt(data, key)); }
std::string KDEncrypt::EncryptToBase64String(const KDBytes& data, std::string_view key) { return ToBase64(Encrypt(data, key)); }
std::string KDEncrypt::EncryptToBase64String(std::string_view data, std::string_view key) { return ToBase64(Encrypt(data, key)); }

std::optional<KDBytes> KDEncrypt::Decrypt(const KDBytes& data, const KDBytes& key) {
  return DecryptRaw(data.data(), data.size(), key.data(), key.size());
}
std::optional<KDBytes> KDEncrypt::Decrypt(const KDBytes& data, std::string_view key) {
  return DecryptRaw(data.data(), data.size(), reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
}
// Fails in two ways: malformed Base64 throws from FromBase64, while a length word out of range
// returns nullopt.
std::optional<KDBytes> KDEncrypt::DecryptBase64String(std::string_view data, const KDBytes& key) {
  return Decrypt(FromBase64(data), key);
}
std::optional<KDBytes> KDEncrypt::DecryptBase64String(std::string_view data, std::string_view key) {
  return Decrypt(FromBase64(data), key);
}

namespace {
std::string DecodedOrThrow(const std::optional<KDBytes>& plain) {
  if (!plain) throw Vanto::FormatError("KDEncrypt: the data does not decrypt with this key (length word out of range)");
  // Bytes that are not valid UTF-8 come back as replacement characters, so binary data should be
  // fetched through Decrypt instead.
  return KDEncrypt::utf8.GetString(*plain);
}
}  // namespace

std::string KDEncrypt::DecryptToString(const KDBytes& data, const KDBytes& key) { return DecodedOrThrow(Decrypt(data, key)); }
std::string KDEncrypt::DecryptToString(const KDBytes& data, std::string_view key) { return DecodedOrThrow(Decrypt(data, key)); }
std::string KDEncrypt::DecryptBase64StringToString(std::string_view data, const KDBytes& key) {
  return DecodedOrThrow(DecryptBase64String(data, key));
}
std::string KDEncrypt::DecryptBase64StringToString(std::string_view data, std::string_view key) {
  return DecodedOrThrow(DecryptBase64String(data, key));
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // Padding also ends up here; FromBase64 decides whether an '=' is allowed at its place.
  return -1;
}

bool IsBase64Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string KDEncrypt::ToBase64(const KDBytes& data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const std::uint32_t t = std::uint32_t(data[i]) << 16 | std::uint32_t(data[i + 1]) << 8 | data[i + 2];
    out.push_back(kAlphabet[t >> 18]);
    out.push_back(kAlphabet[(t >> 12) & 63]);
    out.push_back(kAlphabet[(t >> 6) & 63]);
    out.push_back(kAlphabet[t & 63]);
  }
  const std::size_t rest = data.size() - i;
  // One or two bytes are left, filled with zero bits and padded to four characters: the single
  // byte 0x4D gives the values 19 and 16, hence "TQ==".
  if (rest > 0) {
    std::uint32_t t = std::uint32_t(data[i]) << 16;
    if (rest == 2) t |= std::uint32_t(data[i + 1]) << 8;
    out.push_back(kAlphabet[t >> 18]);
    out.push_back(kAlphabet[(t >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(t >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

KDBytes KDEncrypt::FromBase64(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (!IsBase64Space(c)) clean.push_back(c);
  // Counted after white space is dropped, so wrapped lines are accepted. Positions in the error
  // below also refer to the stripped text.
  if (clean.size() % 4 != 0)
    throw Vanto::FormatError("Base64: length " + std::to_string(clean.size()) + " is not a multiple of 4");
  std::size_t pad = 0;
  if (!clean.empty() && clean.back() == '=') ++pad;
  if (clean.size() >= 2 && clean[clean.size() - 2] == '=') ++pad;
  KDBytes out;
  out.reserve(clean.size() / 4 * 3);
  for (std::size_t i = 0; i < clean.size(); i += 4) {
    const bool lastQuad = i + 4 == clean.size();
    std::uint32_t t = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = clean[i + j];
      int value = Base64Value(c);
      if (value < 0) {
        // Padding counts as zero bits, but only in the final places of the last group. "ab=c" has
        // pad = 1, which permits '=' at place 3 only, so the one at place 2 throws.
        if (c == '=' && lastQuad && j >= 4 - pad) value = 0;
        else throw Vanto::FormatError("Base64: invalid character '" + std::string(1, c) + "' at position " + std::to_string(i + j));
      }
      t = t << 6 | std::uint32_t(value);
    }
    out.push_back(std::uint8_t(t >> 16));
    // Each '=' removes one output byte: "TQ==" has pad = 2 and yields just 0x4D.
    if (!lastQuad || pad < 2) out.push_back(std::uint8_t(t >> 8));
    if (!lastQuad || pad < 1) out.push_back(std::uint8_t(t));
  }
  return out;
}

}  // namespace Kordo
