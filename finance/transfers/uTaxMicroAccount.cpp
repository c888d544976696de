/*
 * Derives a taxpayer's 26-digit account from the NIP, recognises such accounts, and builds tax
 * period codes. TaxMicroAccount assembles 24 digits and lets NrbCheckDigits supply the two that go
 * in front.
 */
#include "finance/transfers/uTaxMicroAccount.h"

#include "contractors/uWhiteList.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <algorithm>

QString TaxMicroAccount(const QString& ANip)
{
    const QString nip = NormalizeWhiteListNip(ANip);
    if (!IsValidNipChecksum(nip))
        return QString();
    // 12 fixed digits, 10 of the NIP and 2 zeros make the 24 that NrbCheckDigits insists on.
    const QString body = QStringLiteral("101000712222") + nip + QStringLiteral("00");
    return NrbCheckDigits(body) + body;
}

bool IsTaxMicroAccount(const QString& AAccount)
{
    QString n;
    for (QChar c : AAccount)
        if (!c.isSpace() && c != u'-')
            n += c;
    if (n.startsWith(QLatin1String("PL"), Qt::CaseInsensitive))
        n.remove(0, 2);
    // Bank 1010 (the NBP), branch 0071, then "222" before the taxpayer's identifier.
    return n.size() == 26 && IsDigitText(n) && n.mid(2, 8) == QStringLiteral("10100071") && n.mid(10, 3) == QStringLiteral("222");
}

QString NrbCheckDigits(const QString& ABban)
{
    if (ABban.size() != 24 || !IsDigitText(ABban))
        throw EArgumentException(QStringLiteral("Numer rachunku bez liczby kontrolnej musi mieć 24 cyfry."));
    // Digit by digit: the 30-digit number fits no machine integer.
    int remainder = 0;
    // "2521" stands for the letters PL and "00" for the check digits still to be found. The
    // remainder stays below 97, so a step reaches at most 969.
    for (QChar c : ABban + QStringLiteral("252100"))
        remainder = (remainder * 10 + (c.unicode() - u'0')) % 97;
    // The result lies in 2..98, hence the padding: remainder 95 gives "03".
    return QStringLiteral("%1").arg(98 - remainder, 2, 10, QLatin1Char('0'));
}

bool IsDigitText(const QString& AText)
{
    // Only ASCII digits pass, which the subtraction of '0' in NrbCheckDigits relies on.
    return !AText.isEmpty() && std::all_of(AText.cbegin(), AText.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString TaxPeriodCode(int AYear, int AMonth, bool AQuarterly)
{
    if (AMonth < 1 || AMonth > 12)
        throw EArgumentOutOfRange(Format(QStringLiteral("Nieprawidłowy miesiąc okresu: %d."), AMonth));
    const QString year = QStringLiteral("%1").arg(AYear % 100, 2, 10, QLatin1Char('0'));
    // Integer division finds the quarter: month 3 gives 5 / 3 = 1, month 4 gives 6 / 3 = 2, month
    // 12 gives 14 / 3 = 4.
    return AQuarterly ? year + QStringLiteral("K%1").arg((AMonth + 2) / 3, 2, 10, QLatin1Char('0'))
                      : year + QStringLiteral("M%1").arg(AMonth, 2, 10, QLatin1Char('0'));
}
