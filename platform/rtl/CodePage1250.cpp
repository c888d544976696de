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

QString DecodeCp1250(const QByteArray& ABytes)
{
    iconv_t cd = iconv_open("UTF-8", "CP1250");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(ABytes); // glibc always has CP1250; keep the text rather than fail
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
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            out.append("\xEF\xBF\xBD");
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}
