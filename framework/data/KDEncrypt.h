// XXTEA (Corrected Block TEA) over byte arrays, with a fixed framing: the plaintext is packed
// little-endian into 32-bit words, zero padded, and its byte length is appended as one more word
// before encryption; the key is cut or zero padded to 16 bytes. The ciphertext is the words
// written little-endian, nothing else. Plus UTF-8 and Base64 (RFC 4648, no line breaks) helpers.
// The layout is documented in docs/save-store.md.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kordo {

using KDBytes = std::vector<std::uint8_t>;

// The text encoding of every string conversion of the cipher and the save store.
struct KDUtf8Encoding {
  KDBytes GetBytes(std::string_view text) const;
  // Invalid sequences become U+FFFD, one per maximal invalid subpart.
  std::string GetString(const KDBytes& bytes) const;
};

class KDEncrypt {
public:
  static constexpr std::uint32_t delta = 0x9E3779B9u;
  static const KDUtf8Encoding utf8;

  static KDBytes Encrypt(const KDBytes& data, const KDBytes& key);
  static KDBytes Encrypt(std::string_view data, const KDBytes& key);
  static KDBytes Encrypt(const KDBytes& data, std::string_view key);
  static KDBytes Encrypt(std::string_view data, std::string_view key);

  static std::string EncryptToBase64String(const KDBytes& data, const KDBytes& key);
  static std::string EncryptToBase64String(std::string_view data, const KDBytes& key);
  static std::string EncryptToBase64String(const KDBytes& data, std::string_view key);
  static std::string EncryptToBase64String(std::string_view data, std::string_view key);

  // None when the decrypted length word is out of range (wrong key, damaged data).
  static std::optional<KDBytes> Decrypt(const KDBytes& data, const KDBytes& key);
  static std::optional<KDBytes> Decrypt(const KDBytes& data, std::string_view key);
  // Text that is not Base64 throws Vanto::FormatError.
  static std::optional<KDBytes> DecryptBase64String(std::string_view data, const KDBytes& key);
  static std::optional<KDBytes> DecryptBase64String(std::string_view data, std::string_view key);

  // As Decrypt, decoded as UTF-8; data that does not decrypt throws Vanto::FormatError.
  static std::string DecryptToString(const KDBytes& data, const KDBytes& key);
  static std::string DecryptToString(const KDBytes& data, std::string_view key);
  static std::string DecryptBase64StringToString(std::string_view data, const KDBytes& key);
  static std::string DecryptBase64StringToString(std::string_view data, std::string_view key);

  // Standard Base64, "=" padded, no line breaks. Decoding skips ASCII white space and throws
  // Vanto::FormatError on anything else that is not Base64.
  static std::string ToBase64(const KDBytes& data);
  static KDBytes FromBase64(std::string_view text);

  KDEncrypt() = delete;
};

}  // namespace Kordo
