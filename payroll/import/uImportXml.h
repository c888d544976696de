#pragma once
// What the import's readers of other programs' XML share beside the KEDU readers' own: a decoded text
// handed to the parser as UTF-8 and the file's name in the messages.

#include "payroll/storage/uKeduXml.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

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
