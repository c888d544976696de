#pragma once
// Exact decimal sum of floating-point addends: each double is taken as its shortest round-trip decimal
// (std::to_chars) and added in 128-bit fixed point, so a million amounts of two decimals add up to the
// grosz. Outside the fixed-point range it falls back to compensated double summation.
// A plain struct that is valid when zero-filled (SQLite aggregate contexts start that way).

#include <cstdint>

struct TExactSum {
    __int128 Mantissa;      // sum = Mantissa * 10^Exponent while exact
    int Exponent;           // 0 or negative
    std::int64_t Count;     // addends taken (NULLs are not addends)
    bool HasReal;           // some addend was not an integer
    bool Inexact;           // fell back to double summation
    bool IntOverflow;       // the integer-only sum left the 64-bit range
    double Approx;          // the double sum once inexact
    double Compensation;    // Neumaier compensation of Approx

    void AddInteger(std::int64_t AValue, int ASign = 1);
    void AddReal(double AValue, int ASign = 1);
    // The sum as a double: the nearest double to the exact decimal sum.
    double RealResult() const;
    // The integer sum when only integers were added and it fits in 64 bits.
    bool IntegerResult(std::int64_t& AValue) const;

private:
    void AddDecimal(__int128 AMantissa, int AExponent);
    void FallBack();
    double ExactToDouble() const;
};

// A double as mantissa * 10^exponent of its shortest round-trip decimal text. False for NaN/infinity.
bool ShortestDecimalOf(double AValue, std::int64_t& AMantissa, int& AExponent);
