/*
 * Converts text to and from a named code page by running iconv in a loop, with UTF-8 as the side
 * that faces Qt. iconv moves the input pointer and the remaining count itself, so after an error
 * each loop carries on from where the conversion stopped, puts in a replacement and steps past the
 * bad input. The CP1250 pair wraps the two general functions and falls back to Latin-1 when the
 * code page cannot be opened. The UTF-8 check works on raw bytes without iconv.
 */
#include "platform/rtl/CodePage1250.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

bool TryEncodeCodePage(const QString& AText, const char* ACodePage, QByteArray& AResult)
{
    QByteArray in = AText.toUtf8();
    iconv_t cd = iconv_open(ACodePage, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    QByteArray out(in.size() + 16, Qt::Uninitialized);
    char* inp = in.data();
    size_t inLeft = static_cast<size_t>(in.size());
    size_t done = 0;
    while (inLeft > 0) {
        // Worked out anew each round, since a resize may move the buffer; done counts the bytes
        // already written.
        char* outp = out.data() + done;
        size_t outLeft = static_cast<size_t>(out.size()) - done;
        const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        done = static_cast<size_t>(outp - out.data());
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        // A character the code page cannot hold: a question mark, and on past its UTF-8 bytes.
        if (done + 1 > static_cast<size_t>(out.size()))
            out.resize(out.size() * 2 + 16);
        out[static_cast<qsizetype>(done++)] = '?';
        const auto lead = static_cast<unsigned char>(*inp);
        // The lead byte tells the length, so the three bytes E6 97 A5 become one question mark,
        // not three.
        size_t skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        skip = std::min(skip, inLeft);
        inp += skip;
        inLeft -= skip;
    }
    iconv_close(cd);
    out.resize(static_cast<qsizetype>(done));
    AResult = out;
    return true;
}

QByteArray EncodeCp1250(const QString& AText)
{
    QByteArray r;
    if (!TryEncodeCodePage(AText, "CP1250", r))
        return AText.toLatin1(); // glibc always has CP1250
    return r;
}

bool TryDecodeCodePage(const QByteArray& ABytes, const char* ACodePage, QString& AResult)
{
    iconv_t cd = iconv_open("UTF-8", ACodePage);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    QByteArray out;
    out.reserve(ABytes.size() * 2 + 16);
    char buffer[4096];
    char* in = const_cast<char*>(ABytes.constData());
    size_t inLeft = static_cast<size_t>(ABytes.size());
    while (inLeft > 0) {
        char* o = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
        out.append(buffer, static_cast<qsizetype>(o - buffer));
        // A full buffer (E2BIG) only needs another round. After another error one byte is passed
        // over, so inLeft shrinks and the loop ends.
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            out.append("\xEF\xBF\xBD");
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    AResult = QString::fromUtf8(out);
    return true;
}

QString DecodeCp1250(const QByteArray& ABytes)
{
    QString text;
    if (!TryDecodeCodePage(ABytes, "CP1250", text))
        return QString::fromLatin1(ABytes); // glibc always has CP1250; keep the text rather than fail
    return text;
}

bool IsWellFormedUtf8(const QByteArray& ABytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(ABytes.constData());
    const qsizetype n = ABytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        int follow = 0;
        if (b < 0x80)
            follow = 0;
        else if ((b & 0xE0) == 0xC0)
            follow = 1;
        else if ((b & 0xF0) == 0xE0)
            follow = 2;
        else if ((b & 0xF8) == 0xF0)
            follow = 3;
        else
            return false;
        // Must come before the continuation bytes are read: a lone 0xC5 at the end has i + 1 equal
        // to n and fails here.
        if (i + follow >= n)
            return false; // a sequence cut by the end
        for (int k = 1; k <= follow; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += follow + 1;
    }
    return true;
}
