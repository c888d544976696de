#pragma once
// A small forward-only reader of DER (ASN.1) for the structures of certificates and keys: single-byte tags
// and definite lengths of at most four bytes. Copies are independent readers over the same bytes; a reader
// of a constructed element is a window over its parent's bytes, so key material is not copied on the way.

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

ARDENO_DECLARE_EXCEPTION(EKsefDer, Exception);

class TKsefDerReader {
public:
    TKsefDerReader() = default;
    explicit TKsefDerReader(const QByteArray& AData);
    static TKsefDerReader Create(const QByteArray& AData) { return TKsefDerReader(AData); }

    bool AtEnd() const { return FPos >= FLimit; }
    quint8 PeekTag() const;
    QByteArray ReadRaw();
    QByteArray ReadContent(quint8 ATag);
    TKsefDerReader ReadConstructed(quint8 ATag);
    TKsefDerReader ReadSequence() { return ReadConstructed(0x30); }
    QByteArray ReadInteger();
    qint64 ReadSmallInteger();
    QString ReadOid();
    QByteArray ReadOctetString() { return ReadContent(0x04); }
    QByteArray ReadBitString();
    bool TryRead(quint8 ATag, QByteArray& AContent);
    void Skip();
    int Position() const { return FPos; }

private:
    struct THeader {
        quint8 Tag = 0;
        int Start = 0;   // of the element
        int Content = 0; // first byte of the content
        int Length = 0;
    };
    THeader ReadHeader() const;
    TKsefDerReader(const QByteArray& AData, int APos, int ALimit) : FData(AData), FPos(APos), FLimit(ALimit) {}

    QByteArray FData;
    int FPos = 0;
    int FLimit = 0;
};

QByteArray StripLeadingZeros(const QByteArray& AValue);
QByteArray FixedWidthUnsigned(const QByteArray& AValue, int AWidth);
QString OidText(const QByteArray& AContent);
