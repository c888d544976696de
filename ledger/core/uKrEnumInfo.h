#pragma once
// The table behind a ledger enumeration's code functions: its captions in ordinal order, the offset of its
// stored codes (0 or 1) and the message for a stored code outside it, raised as the unit's exception.

#include "ledger/core/uKr.h"
#include "platform/rtl/Format.h"

#include <QStringList>
#include <array>

template <typename E, std::size_t N, typename Error = EKrError>
struct TKrEnumInfo {
    int Offset;
    std::array<const char*, N> Captions;
    const char* UnknownCode;

    int ToDb(E AValue) const { return static_cast<int>(AValue) + Offset; }
    E FromDb(int ACode) const
    {
        const int ordinal = ACode - Offset;
        if (ordinal < 0 || ordinal >= static_cast<int>(N))
            throw Error(Format(QString::fromUtf8(UnknownCode), ACode));
        return static_cast<E>(ordinal);
    }
    QString Caption(E AValue) const
    {
        const auto i = static_cast<std::size_t>(AValue);
        return i < N ? QString::fromUtf8(Captions[i]) : QString();
    }
    QStringList All() const
    {
        QStringList r;
        for (const char* c : Captions)
            r << QString::fromUtf8(c);
        return r;
    }
};
