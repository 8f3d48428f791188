// The cipher against a second, deliberately naive XXTEA written here from the published
// algorithm (the classic btea with a signed word count), the byte framing, and Base64 against
// the RFC 4648 vectors.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "framework/data/KDEncrypt.h"
#include "tests/support/XxteaReference.h"

using Kordo::KDBytes;
using Kordo::KDEncrypt;

namespace {

namespace ref = XxteaReference;

// A literal passed here ends at its first zero byte, because the string_view is built from a C
// string; the terminator is not copied.
KDBytes Bytes(std::string_view s) { return KDBytes(s.begin(), s.end()); }

// Byte i is start + 7 * i, cut to 8 bits: 1, 8, 15, 22 and so on. As 7 is odd, values repeat only
// after 256 bytes, so swapped bytes or words change the result.
KDBytes Counting(std::size_t n, std::uint8_t start = 1) {
  KDBytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(start + 7 * i);
  return out;
}

// High half first, two digits per byte, so 0x1F gives "1f". Failed comparisons then print readable
// text.
std::string Hex(const KDBytes& b) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (auto c : b) {
    s.push_back(digits[c >> 4]);
    s.push_back(digits[c & 15]);
  }
  return s;
}

}  // namespace

// Sizes chosen around the word boundaries and the round-count steps of 6 + 52 / n
// (n = 2 gives 32 rounds, n = 14 gives 9, n >= 53 gives 6).
TEST(KDEncrypt, MatchesTheReferenceAlgorithm) {
  struct Case {
    const char* what;
    KDBytes plain;
    KDBytes key;
  };
  // The cipher works on the data words plus one length word. So 1 byte gives n = 2 and 32 rounds,
  // 52 bytes give 13 + 1 = 14 words and 6 + 52 / 14 = 9 rounds, and 211 bytes give 53 + 1 = 54
  // words and 6 rounds.
  const Case cases[] = {
      {"one byte, empty key", Counting(1), {}},
      {"one word", Counting(4), Bytes("0123456789abcdef")},
      {"one word and one byte", Counting(5), Bytes("0123456789abcdef")},
      {"two words", Counting(8), Bytes("com.kordo.game")},
      {"odd length", Counting(13), Bytes("k")},
      {"13 words", Counting(52), Bytes("0123456789abcdef")},
      {"six rounds", Counting(211), Bytes("0123456789abcdef")},
      {"key longer than 16", Counting(40), Bytes("0123456789abcdefTAIL")},
      {"all ones", KDBytes(64, 0xFF), KDBytes(16, 0xFF)},
      {"zeros", KDBytes(8, 0), KDBytes(16, 0)},
      {"large", Counting(4099, 3), Bytes("a rather long key of many bytes")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Hex(KDEncrypt::Encrypt(c.plain, c.key)), Hex(ref::Encrypt(c.plain, c.key)));
  }
}

// Frozen outputs (checked against the reference above when recorded): saves written by an
// earlier build must stay readable, so the bytes may never change.
TEST(KDEncrypt, CiphertextOfKnownTextsIsStable) {
  // Five bytes of text take two words plus the length word: 12 bytes, which is 16 Base64
  // characters without padding.
  EXPECT_EQ(KDEncrypt::EncryptToBase64String("kordo", "com.kordo.game"), "ZpcanQzRIC+aw80M");
  EXPECT_EQ(KDEncrypt::EncryptToBase64String(R"({"Level1":2})", "com.kordo.game"), "syMh87NElD97IodqgpknIw==");
  EXPECT_EQ(KDEncrypt::DecryptBase64StringToString("syMh87NElD97IodqgpknIw==", "com.kordo.game"), R"({"Level1":2})");
}

TEST(KDEncrypt, FramingAddsOneLengthWordAndPadsToWords) {
  EXPECT_EQ(KDEncrypt::Encrypt(Counting(5), Bytes("key")).size(), 12u) << "2 data words + 1 length word";
  for (std::size_t len = 1; len <= 24; ++len) {
    const auto size = KDEncrypt::Encrypt(Counting(len), Bytes("key")).size();
    // (len + 3) / 4 rounds up to whole words. For len = 5 that is 2, plus the length word 3, so 12
    // bytes.
    EXPECT_EQ(size, 4 * ((len + 3) / 4 + 1)) << "plaintext of " << len << " bytes";
    // The overhead is 4 bytes for the length word plus 0 to 3 bytes of padding.
    EXPECT_GE(size - len, 4u);
    EXPECT_LE(size - len, 7u);
  }
  // Empty input is not framed at all: it gives no length word, and decrypting it gives an empty
  // value, which is distinct from the nullopt that reports failure.
  EXPECT_TRUE(KDEncrypt::Encrypt(KDBytes{}, Bytes("key")).empty());
  ASSERT_TRUE(KDEncrypt::Decrypt(KDBytes{}, Bytes("key")).has_value());
  EXPECT_TRUE(KDEncrypt::Decrypt(KDBytes{}, Bytes("key"))->empty());
}

TEST(KDEncrypt, KeyIsCutOrZeroPaddedTo16Bytes) {
  const KDBytes plain = Counting(30);
  KDBytes padded = Bytes("abc");
  padded.resize(16, 0);
  EXPECT_EQ(KDEncrypt::Encrypt(plain, Bytes("abc")), KDEncrypt::Encrypt(plain, padded));
  // These keys agree in their first 16 bytes, so the tails have no effect. The pair below differs
  // in the sixteenth byte, the last one that counts.
  EXPECT_EQ(KDEncrypt::Encrypt(plain, Bytes("0123456789abcdefXYZ")), KDEncrypt::Encrypt(plain, Bytes("0123456789abcdef-other")));
  EXPECT_NE(KDEncrypt::Encrypt(plain, Bytes("0123456789abcdeX")), KDEncrypt::Encrypt(plain, Bytes("0123456789abcdef")));
}

TEST(KDEncrypt, StringAndByteFormsAgree) {
  // Holds multi-byte characters, so the forms agree only if length is counted in bytes rather than
  // characters.
  const std::string text = "{\"Level\":\"Level3\",\"Type\":2} – 中文";
  const std::string key = "com.kordo.game";
  const KDBytes expected = KDEncrypt::Encrypt(Bytes(text), Bytes(key));
  EXPECT_EQ(KDEncrypt::Encrypt(text, key), expected);
  EXPECT_EQ(KDEncrypt::Encrypt(text, Bytes(key)), expected);
  EXPECT_EQ(KDEncrypt::Encrypt(Bytes(text), key), expected);
  EXPECT_EQ(KDEncrypt::EncryptToBase64String(text, key), KDEncrypt::ToBase64(expected));
  EXPECT_EQ(KDEncrypt::DecryptToString(expected, key), text);
  EXPECT_EQ(KDEncrypt::DecryptToString(expected, Bytes(key)), text);
  EXPECT_EQ(KDEncrypt::DecryptBase64StringToString(KDEncrypt::EncryptToBase64String(text, key), key), text);
  EXPECT_EQ(KDEncrypt::DecryptBase64String(KDEncrypt::ToBase64(expected), Bytes(key)), Bytes(text));
}

TEST(KDEncrypt, RoundTripsRandomData) {
  // KD_SEED=<n> repeats a run.
  const char* fixed = std::getenv("KD_SEED");
  // Without KD_SEED each run draws a new seed. It is printed and traced because a failure could
  // not be repeated otherwise; changing the order of the draws below changes the data a seed
  // stands for.
  const auto seed = fixed ? std::uint32_t(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
  std::printf("KDEncrypt round trip seed: %u (KD_SEED to repeat)\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Drawn as int and cast later, since the standard does not allow uniform_int_distribution over
  // 8-bit types.
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> size(0, 4096), keySize(0, 24);
  // Each size from 0 to 40 covers all padding cases for short input; 200 random sizes and the
  // upper bound 4096 follow. Key sizes up to 24 fall on both sides of the 16-byte limit.
  std::vector<std::size_t> sizes;
  for (std::size_t s = 0; s <= 40; ++s) sizes.push_back(s);
  for (int i = 0; i < 200; ++i) sizes.push_back(size(rng));
  sizes.push_back(4096);
  for (std::size_t s : sizes) {
    KDBytes plain(s), key(keySize(rng));
    for (auto& b : plain) b = std::uint8_t(byte(rng));
    for (auto& b : key) b = std::uint8_t(byte(rng));
    const KDBytes cipher = KDEncrypt::Encrypt(plain, key);
    // A round trip alone would miss a mistake made the same way in both directions, so the
    // ciphertext is compared with the reference as well.
    ASSERT_EQ(cipher, ref::Encrypt(plain, key)) << "size " << s;
    const auto back = KDEncrypt::Decrypt(cipher, key);
    ASSERT_TRUE(back.has_value()) << "size " << s;
    ASSERT_EQ(*back, plain) << "size " << s;
  }
}

TEST(KDEncrypt, WrongKeyOrDamageGivesNone) {
  for (std::size_t len : {1u, 5u, 16u, 100u, 1000u}) {
    const KDBytes cipher = KDEncrypt::Encrypt(Counting(len), Bytes("right key"));
    EXPECT_EQ(KDEncrypt::Decrypt(cipher, Bytes("wrong key")), std::nullopt) << len << " bytes";
    // The string form has no empty result to report failure with, so it throws where the byte form
    // returns nullopt.
    EXPECT_THROW(KDEncrypt::DecryptToString(cipher, "wrong key"), Vanto::FormatError) << len << " bytes";
    // Removes the last word. For a 1-byte text the cipher has 8 bytes and 4 remain, which is a
    // single word and takes the short-input path tested below.
    KDBytes cut(cipher.begin(), cipher.end() - 4);
    if (!cut.empty()) {
      EXPECT_EQ(KDEncrypt::Decrypt(cut, Bytes("right key")), std::nullopt) << "cut, " << len << " bytes";
    }
  }
}

// Inputs shorter than two words are not decrypted, only their length word is checked.
TEST(KDEncrypt, LengthWordDecidesForShortInput) {
  struct Case {
    KDBytes input;
    std::optional<KDBytes> expected;
  };
  // The word is read little-endian and signed: {1, 0, 0, 0} is 1. For n = 1 the range is -3 to 0,
  // which would include -1, so negative lengths have to be refused separately.
  const Case cases[] = {
      {{0, 0, 0, 0}, KDBytes{}},         // length 0 fits 4n - 7 .. 4n - 4 for n = 1
      {{1, 0, 0, 0}, std::nullopt},      // 1 > 4n - 4
      {{0, 0}, KDBytes{}},               // zero padded to one word
      {{0xFF, 0xFF, 0xFF, 0xFF}, std::nullopt},  // negative
  };
  for (const auto& c : cases) EXPECT_EQ(KDEncrypt::Decrypt(c.input, Bytes("k")), c.expected) << Hex(c.input);
}

TEST(KDEncrypt, Base64MatchesRfc4648) {
  // Input lengths modulo 3 decide the padding: "foo" needs none, "fo" one sign and "f" two.
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (auto [plain, encoded] : vectors) {
    EXPECT_EQ(KDEncrypt::ToBase64(Bytes(plain)), encoded);
    EXPECT_EQ(KDEncrypt::FromBase64(encoded), Bytes(plain)) << encoded;
  }
  const KDBytes all = [] {
    KDBytes b(256);
    for (int i = 0; i < 256; ++i) b[i] = std::uint8_t(i);
    return b;
  }();
  // 256 bytes are 85 full groups of three and one byte over, so the text has 344 characters and
  // ends in "==". That is long enough for an encoder that wraps lines to show it.
  const std::string long64 = KDEncrypt::ToBase64(all);
  EXPECT_EQ(long64.find_first_of("\r\n"), std::string::npos) << "no line breaks";
  EXPECT_EQ(long64.substr(0, 8), "AAECAwQF");
  EXPECT_EQ(long64.substr(long64.size() - 8), "/P3+/w==") << "standard alphabet, not URL-safe";
  EXPECT_EQ(KDEncrypt::FromBase64(long64), all);
  EXPECT_EQ(KDEncrypt::FromBase64("Zm9v\r\nYmFy"), Bytes("foobar")) << "white space is skipped";
}

TEST(KDEncrypt, InvalidBase64IsAFormatError) {
  // In order: length not a multiple of four, padding before data, a foreign character, padding
  // alone, data after a padding sign, the URL-safe alphabet, and a second text after finished
  // padding.
  for (const char* bad : {"Zm9", "Zm=v", "Z@==", "====", "Zg=a", "Zm9v-_8=", "Zg==Zg=="}) {
    EXPECT_THROW(KDEncrypt::FromBase64(bad), Vanto::FormatError) << bad;
    // Malformed Base64 throws here too; nullopt is left for text that decodes but does not
    // decrypt.
    EXPECT_THROW(KDEncrypt::DecryptBase64String(bad, "k"), Vanto::FormatError) << bad;
  }
}

TEST(KDEncrypt, Utf8DecodingReplacesInvalidSequences) {
  const std::string fffd = "\xEF\xBF\xBD";
  // A cut-off but valid beginning counts as one error, so E2 82 gives one replacement. C0 can
  // never start a character, and A0 may not follow ED nor 90 follow F4, so there each byte is
  // replaced on its own. The literal "a\xFF" "b" is split because the b would otherwise be read as
  // part of the hex escape.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80", "\xE4\xB8\xAD\xF0\x9F\x98\x80"},  // 3- and 4-byte forms
      {"a\xFF" "b", "a" + fffd + "b"},
      {"\xC0\xAF", fffd + fffd},                // overlong
      {"\xE2\x82", fffd},                       // cut short: one replacement
      {"\xED\xA0\x80", fffd + fffd + fffd},     // surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(KDEncrypt::utf8.GetString(Bytes(in)), out) << Hex(Bytes(in));
}
