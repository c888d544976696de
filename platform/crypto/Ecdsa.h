#pragma once
// ECDSA on P-256 with SHA-256 over raw key and signature forms: public key 64 bytes (X then Y, the
// uncompressed point without its 0x04), private key 96 bytes (X, Y, then the scalar d), signature
// 64 bytes (r then s, big-endian), as JSON Web Signature ES256 uses them.

#include "platform/crypto/Crypto.h"

// A public key that is not a point on the curve: ECryptoError with this step name.
inline constexpr const char* EcdsaInvalidPointStep = "EC_POINT";

// False for a signature that does not verify or is not 64 bytes. Raises ECryptoError for a key that is
// not 64 bytes, a point off the curve (step EcdsaInvalidPointStep) or another failure of the library.
bool EcdsaP256Verify(const QByteArray& AData, const QByteArray& ASignature, const QByteArray& APublicKey);
// The 64-byte signature of the data's SHA-256 (randomised k).
QByteArray EcdsaP256Sign(const QByteArray& AData, const QByteArray& APrivateKey);
// A new key pair; the private key array should be wiped by its owner after use.
void EcdsaP256GenerateKey(QByteArray& APrivateKey, QByteArray& APublicKey);
