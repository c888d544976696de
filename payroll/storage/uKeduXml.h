#pragma once
// What the readers of KEDU files and of other programs' XML share: local names matched without regard to
// case, and a KEDU file's XML parsed with the messages its readers give.

#include "platform/xml/Xml.h"

#include <QByteArray>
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

// EPayrollError "<file> nie jest poprawnym plikiem XML: plik ma więcej niż 64 MiB".
[[noreturn]] void ThrowKeduFileTooLarge(const QString& AFileName);
// AXml parsed for reading (at most 64 MiB, no DOCTYPE, nothing external, layout dropped); EPayrollError
// "<file> nie jest poprawnym plikiem XML: <the parser's reason>" otherwise.
TXmlDocument ParseKeduXml(const QByteArray& AXml, const QString& AFileName);
