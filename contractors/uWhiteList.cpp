#include "contractors/uWhiteList.h"

QString NormalizeWhiteListAccount(const QString& AAccount)
{
    QString t = AAccount.trimmed().toUpper();
    if (t.startsWith(QLatin1String("PL")))
        t.remove(0, 2);
    QString r;
    r.reserve(t.size());
    for (QChar c : t)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

QString FormatNrb(const QString& AAccount)
{
    if (AAccount.size() != 26)
        return AAccount;
    QString r = AAccount.left(2);
    for (int i = 2; i < 26; i += 4)
        r += u' ' + AAccount.mid(i, 4);
    return r;
}
