// Detached Ed25519 signatures of downloaded programs.
#pragma once
#include <string>

// True when signatureHex (128 hex digits) is a valid Ed25519 signature of
// the whole file under publicKeyHex (64 hex digits). A malformed key or
// signature, or an unreadable file, is false.
bool VerifyFileSignature(const char* path, const std::string& publicKeyHex, const std::string& signatureHex);

// Hex digits to bytes; false for an odd count or a non-hex character.
bool HexToBytes(const std::string& hex, std::string* bytes);
