/*
 * Prepares, normalises, checks and prints a company's bank account without touching the database.
 * Validate works on a normalised copy, so a padded or lower-case currency code passes while the
 * record itself stays as typed; code that stores an account must store the normalised form.
 */
#include "finance/uTransfer.h"
#include "contractors/uWhiteList.h"

void NewCompanyAccount(TCompanyBankAccount& AAccount, int ACompanyId)
{
    AAccount = TCompanyBankAccount();
    AAccount.CompanyId = ACompanyId;
    AAccount.CurrencyCode = QStringLiteral("PLN");
    AAccount.Active = true;
}

TCompanyBankAccount NormalizeCompanyAccount(const TCompanyBankAccount& AAccount)
{
    TCompanyBankAccount r = AAccount;
    r.Name = AAccount.Name.trimmed();
    r.AccountNumber = NormalizeWhiteListAccount(AAccount.AccountNumber);
    r.CurrencyCode = AAccount.CurrencyCode.trimmed().toUpper();
    // An empty currency becomes PLN here, so Validate never meets an empty code.
    if (r.CurrencyCode.isEmpty())
        r.CurrencyCode = QStringLiteral("PLN");
    return r;
}

bool IsValidCompanyNrb(const QString& ADigits)
{
    if (ADigits.size() != 26)
        return false;
    for (QChar c : ADigits)
        if (c < u'0' || c > u'9')
            return false;
    // The country letters PL count as 2521 and, with the two check digits, move behind the account
    // digits.
    const QString text = ADigits.mid(2) + QStringLiteral("2521") + ADigits.left(2);
    int rest = 0;
    // The 30 digits fit no integer type, so the remainder is carried digit by digit. It stays
    // small: remainder 96 and digit 9 give 969, and 969 % 97 is 96.
    for (QChar c : text)
        rest = (rest * 10 + (c.unicode() - '0')) % 97;
    return rest == 1;
}

QString TCompanyBankAccount::Validate() const
{
    const TCompanyBankAccount n = NormalizeCompanyAccount(*this);
    if (n.CompanyId == 0)
        return QStringLiteral("Rachunek musi należeć do firmy.");
    if (!IsValidCompanyNrb(n.AccountNumber))
        return QStringLiteral("Podaj polski numer rachunku NRB (26 cyfr) z poprawną sumą kontrolną.");
    if (n.Name.size() > 100)
        return QStringLiteral("Opis rachunku może mieć najwyżej 100 znaków.");
    if (n.CurrencyCode.size() != 3 || n.CurrencyCode[0] < u'A' || n.CurrencyCode[0] > u'Z')
        return QStringLiteral("Podaj kod waluty ISO 4217, np. PLN.");
    return {};
}

QString TCompanyBankAccount::DisplayText() const
{
    const QString number = FormatNrb(NormalizeWhiteListAccount(AccountNumber));
    const QString name = Name.trimmed();
    QString r = name.isEmpty() ? number : name + QStringLiteral(" - ") + number;
    if (!CurrencyCode.isEmpty() && CurrencyCode != QLatin1String("PLN"))
        r += QStringLiteral(" (") + CurrencyCode + u')';
    return r;
}
