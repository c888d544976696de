#pragma once
// An enumeration of the additions stored as its ordinal + 1, with its captions in the enumeration's order; a
// code of no value is a TError with Unknown ("%d" for the code).

#include "platform/rtl/Format.h"

#include <QString>
#include <array>
#include <cstddef>

template <class TError, class E, std::size_t N>
struct TAdditionsEnumCodec {
    const char* Unknown;
    std::array<const char*, N> Captions;

    int ToDb(E AValue) const { return static_cast<int>(AValue) + 1; }
    E FromDb(int ACode) const
    {
        if (ACode < 1 || ACode > int(N))
            throw TError(Format(QString::fromUtf8(Unknown), ACode));
        return static_cast<E>(ACode - 1);
    }
    QString Caption(E AValue) const
    {
        const auto i = static_cast<std::size_t>(AValue);
        return i < N ? QString::fromUtf8(Captions[i]) : QString();
    }
};
