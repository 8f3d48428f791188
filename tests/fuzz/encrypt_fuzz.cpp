// The cipher, its framing and the Base64 forms: any bytes decrypt to a text or to none, any
// text decodes or throws FormatError, and every encryption and encoding reads back.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Errors.h"
#include "framework/data/KDEncrypt.h"

using Kordo::KDBytes;
using Kordo::KDEncrypt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the key's length (cut or padded to 16), so short and long keys occur.
  const std::size_t keyLen = size ? std::size_t(data[0] % 24) : 0;
  const std::size_t cut = size ? std::min(size, 1 + keyLen) : 0;
  const KDBytes key(data + (size ? 1 : 0), data + cut);
  const KDBytes body(data + cut, data + size);
  const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());

  // The input is read as whole words (zero padded); a plaintext is 4 to 7 bytes shorter than
  // them. One word holds only the length, so it can only give the empty text.
  if (auto plain = KDEncrypt::Decrypt(body, key)) {
    const std::size_t padded = (body.size() + 3) / 4 * 4;
    if (padded <= 4 ? !plain->empty() : plain->size() + 4 > padded || plain->size() + 7 < padded) std::abort();
  }
  try {
    (void)KDEncrypt::DecryptToString(body, key);
  } catch (const Vanto::FormatError&) {
  }
  try {
    (void)KDEncrypt::DecryptBase64StringToString(text, key);
  } catch (const Vanto::FormatError&) {
  }
  try {
    const KDBytes decoded = KDEncrypt::FromBase64(text);
    if (KDEncrypt::FromBase64(KDEncrypt::ToBase64(decoded)) != decoded) std::abort();
  } catch (const Vanto::FormatError&) {
  }

  const KDBytes sealed = KDEncrypt::Encrypt(body, key);
  auto back = KDEncrypt::Decrypt(sealed, key);
  if (!back || *back != body) std::abort();
  auto viaText = KDEncrypt::DecryptBase64String(KDEncrypt::EncryptToBase64String(body, key), key);
  if (!viaText || *viaText != body) std::abort();
  // UTF-8 that was decoded once is valid and so reads back unchanged.
  const std::string once = KDEncrypt::utf8.GetString(body);
  if (KDEncrypt::utf8.GetString(KDEncrypt::utf8.GetBytes(once)) != once) std::abort();
  return 0;
}
