#pragma once
// What the import's readers of other programs' XML share: local names matched without regard to case, and
// a decoded text handed to the parser as UTF-8.

#include "platform/xml/Xml.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

inline bool ImportNamed(const TXmlNode& ANode, QLatin1StringView AName)
{
    return ANode.Name().compare(AName, Qt::CaseInsensitive) == 0;
}

// The first element child of that local name; a null node when ANode is null or has none.
inline TXmlNode ImportChild(const TXmlNode& ANode, QLatin1StringView AName)
{
    if (ANode.IsNull())
        return {};
    for (TXmlNode n = ANode.FirstElementChild(); !n.IsNull(); n = n.NextElementSibling())
        if (ImportNamed(n, AName))
            return n;
    return {};
}

// The text is already decoded: one leading U+FEFF goes, and a declared single-byte encoding is declared
// UTF-8, or the parser would decode the letters again.
inline QByteArray ImportXmlBytes(const QString& AText)
{
    static const QRegularExpression declaration(QStringLiteral("^(\\s*<\\?xml[^>]*?encoding\\s*=\\s*)([\"'])[^\"']*\\2"));
    QString text = AText.startsWith(QChar(0xFEFF)) ? AText.mid(1) : AText;
    text.replace(declaration, QStringLiteral("\\1\\2UTF-8\\2"));
    return text.toUtf8();
}

inline QString ImportShortName(const QString& AFileName)
{
    return QFileInfo(AFileName).fileName();
}
