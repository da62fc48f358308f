/*
 * Checks a detached Ed25519 signature over a file that is read whole into memory.
 * VerifyFileSignature decodes the key and signature texts, reads the file, then hands all three to
 * OpenSSL; a step that fails returns false before the next one runs.
 */
#include "launcher/app/SignatureCheck.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <memory>

#include "launcher/download/DownloadLog.h"
#include "platform/fs/path.h"

bool HexToBytes(const std::string& hex, std::string* bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes->clear();
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // High digit first: "1f" gives 1 * 16 + 15 = 31. A bad digit later in the text returns false
    // with the bytes decoded so far still in the output.
    bytes->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

namespace {

// Hex texts may come with any white space around them.
std::string TrimSpace(const std::string& text) { return std::string(Trim(text, " \t\r\n\v\f")); }

bool ReadWhole(const char* path, std::string* data) {
  FILE* f = plat::fs::OpenFile(path, "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) data->append(buf, n);
  // fread gives 0 both at the end and on an error, so ferror must be asked, before the close, or a
  // partial read would pass as the whole file.
  const bool ok = !ferror(f);
  fclose(f);
  return ok;
}

}  // namespace

bool VerifyFileSignature(const char* path, const std::string& publicKeyHex, const std::string& signatureHex) {
  std::string key, signature, data;
  if (!HexToBytes(TrimSpace(publicKeyHex), &key) || key.size() != 32) return false;
  if (!HexToBytes(TrimSpace(signatureHex), &signature) || signature.size() != 64) return false;
  if (!ReadWhole(path, &data)) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                                  key.size()),
      &EVP_PKEY_free);
  if (!pkey) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // Ed25519 does its own hashing, so no digest is named and the data must go in as one block.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  // OpenSSL may return 0 or a negative value on failure, hence the comparison with 1.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}
