#include "platform/xml/Xml.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

// A text longer than the library takes (10 MB once its references are resolved) stops the parser: the
// document is refused, never returned with its end cut off.
TEST(XmlLimitsTest, ATextOverTheLimitIsRefusedNotCutShort)
{
    const auto document = [](int ALines) {
        QByteArray text;
        for (int i = 0; i < ALines; ++i)
            text += "&lt;Pozycja&gt;Skr\xc3\xb3t dokumentu AbCdEf0123456789==&lt;/Pozycja&gt;\n";
        return "<a><b>" + text + "</b><c>1</c></a>";
    };
    // Read piece by piece, keeping the children named.
    const auto streamed = [](const QByteArray& AData) {
        qint64 at = 0;
        return TXmlDocument::ParseStreamKeeping(
            [&](char* ABuffer, qint64 ASize) {
                const qint64 n = std::min<qint64>(ASize, AData.size() - at);
                std::memcpy(ABuffer, AData.constData() + at, static_cast<size_t>(n));
                at += n;
                return n;
            },
            [](const QString&) { return true; });
    };
    EXPECT_THROW(streamed(document(300000)), EXmlParseError);
    EXPECT_EQ(streamed(document(100000)).Root().FirstChild(QStringLiteral("c")).Text(), QStringLiteral("1"));
    for (const bool forReading : {false, true}) {
        const QByteArray big = document(300000); // about 16 MB as written, 13 MB as text
        try {
            const TXmlDocument doc = forReading ? TXmlDocument::ParseForReading(big) : TXmlDocument::Parse(big);
            ADD_FAILURE() << "taken, with c: " << doc.Root().FirstChild(QStringLiteral("c")).Text().toStdString() << " reading " << forReading;
        } catch (const EXmlParseError&) {
        }
        // Below the limit the whole document is there.
        const QByteArray fits = document(100000);
        const TXmlDocument doc = forReading ? TXmlDocument::ParseForReading(fits) : TXmlDocument::Parse(fits);
        EXPECT_EQ(doc.Root().FirstChild(QStringLiteral("c")).Text(), QStringLiteral("1")) << forReading;
    }
}
