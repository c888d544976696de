#pragma once
// The one home of rounding in the program. Every module rounds through these functions with the
// mode its rules name; none rounds on its own.

#include <cstdint>

enum class TRoundingMode {
    HalfAwayFromZero, // 2.5 -> 3, -2.5 -> -3 (commercial rounding)
    HalfEven,         // 2.5 -> 2, 3.5 -> 4 (banker's rounding)
    HalfUp,           // 2.5 -> 3, -2.5 -> -2 (toward +infinity on a tie)
    TowardZero,       // truncation
    AwayFromZero,
    Floor,
    Ceiling
};

// Divides ANumerator by ADenominator (non-zero) in 128 bits and rounds the quotient by AMode.
__int128 RoundedDivide(__int128 ANumerator, __int128 ADenominator, TRoundingMode AMode);

// Decimal-exact rounding of a double: the value is taken as its shortest round-trip decimal text,
// so 1.005 rounds to 1.01 and not to 1.00 as binary arithmetic would give.
// ADigits follows the original platform's RoundTo: -2 means two decimal places, 0 whole units, 2 hundreds.
double RoundTo(double AValue, int ADigits, TRoundingMode AMode);
// Banker's rounding to a power of ten (the original platform's RoundTo).
inline double RoundTo(double AValue, int ADigits) { return RoundTo(AValue, ADigits, TRoundingMode::HalfEven); }
// Half away from zero (the original platform's SimpleRoundTo); the default is two decimal places.
inline double SimpleRoundTo(double AValue, int ADigits = -2) { return RoundTo(AValue, ADigits, TRoundingMode::HalfAwayFromZero); }
// Rounds to a whole number by AMode; raises EOverflow outside the 64-bit range.
std::int64_t RoundToInt64(double AValue, TRoundingMode AMode);
