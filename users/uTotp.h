#pragma once
// Time-based one-time codes (RFC 6238: HMAC-SHA-1, 6 digits, 30-second steps) over a Base32 secret,
// the otpauth:// key URI for authenticator applications, and one-time recovery codes of 8 digits.
// Stateless; touches no database.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

ARDENO_DECLARE_EXCEPTION(ETotpError, Exception);

inline constexpr int TotpDigits = 6;
inline constexpr int TotpPeriodSeconds = 30;
inline constexpr int TotpSecretBytes = 20;

QString TotpNewSecret();
bool TotpIsValidSecret(const QString& ASecret);
QString TotpFormatSecret(const QString& ASecret);
QString TotpBase32Encode(const QByteArray& AData);
QByteArray TotpBase32Decode(const QString& AText);
std::int64_t TotpTimeStep(TDateTime AUtc);
QString TotpCode(const QString& ASecret, std::int64_t AStep, int ADigits = TotpDigits);
QString TotpDigitsOnly(const QString& AText);
bool TotpSameText(const QString& A, const QString& B);
bool TotpVerify(const QString& ASecret, const QString& ACode, TDateTime AUtc, std::int64_t ALastStep,
                std::int64_t& AMatchedStep);
QString TotpUri(const QString& AIssuer, const QString& AAccountName, const QString& ASecret);
QString TotpUrlEncode(const QString& AText);
QString NewRecoveryCode();
QString HashRecoveryCode(const QString& AText);

// Local date-time of the program's clock to UTC and back (by the local offset at that moment).
TDateTime LocalToUtcDateTime(TDateTime ALocal);
TDateTime UtcToLocalDateTime(TDateTime AUtc);
