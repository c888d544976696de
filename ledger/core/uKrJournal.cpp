/*
 * Holds the journal's rules that need no database: access rights, filter defaults, captions,
 * stored codes, entry validation and number formatting. The functions work on values passed in and
 * keep no shared state, apart from the session user read by one of them. Validators return a
 * message for the first broken rule and an empty string when the input is accepted, so a caller
 * must test the text and not expect an exception. Period numbers follow one scheme here: 0 for
 * opening, 99 for closing and -1 for no particular period.
 */
#include "ledger/core/uKrJournal.h"

#include "db/uSessionUser.h"
#include "ledger/core/uKrAccess.h"
#include "platform/rtl/Format.h"

namespace {

TKrJournalAccess KrJournalAccessOf(const TKrAccess& AAccess, qint32 AUserId)
{
    TKrJournalAccess a;
    a.UserName = AAccess.UserName;
    a.UserId = AUserId;
    a.IsAdmin = AAccess.IsAdmin;
    a.Journal = AAccess.Journal;
    a.Approve = AAccess.Approve;
    a.Reports = AAccess.Reports;
    a.Closing = AAccess.Closing;
    a.Accounts = AAccess.Accounts;
    return a;
}

// Every occurrence of AToken, found without regard to case, replaced by AValue.
QString KrReplaceToken(const QString& AText, const QString& AToken, const QString& AValue)
{
    QString r = AText;
    // The search resumes behind the inserted text, so a value that itself contains the token is
    // not expanded again and cannot loop forever.
    for (qsizetype i = r.indexOf(AToken, 0, Qt::CaseInsensitive); i >= 0;
         i = r.indexOf(AToken, i + AValue.size(), Qt::CaseInsensitive))
        r.replace(i, AToken.size(), AValue);
    return r;
}

// An empty code and PLN in any letter case both count as local currency, so neither calls for a
// rate.
bool KrIsCurrencyCode(const QString& ACode)
{
    const QString c = ACode.trimmed();
    return !c.isEmpty() && c.compare(QStringLiteral("PLN"), Qt::CaseInsensitive) != 0;
}

} // namespace

TDocumentDraftOwner TKrJournalAccess::DraftOwner(qint32 ACompanyId) const
{
    TDocumentDraftOwner owner;
    owner.CompanyId = ACompanyId;
    owner.UserId = UserId;
    owner.UserName = UserName;
    owner.IsAdministrator = IsAdmin;
    return owner;
}

TKrJournalAccess KrJournalAccessFor(const TUser& AUser) { return KrJournalAccessOf(KrAccessForUser(AUser), AUser.Id); }

TKrJournalAccess KrJournalAccessForSessionUser()
{
    const auto user = SessionUser();
    // Without a session user the result is a default access record, and no rights are looked up.
    if (!user)
        return {};
    return KrJournalAccessOf(KrAccessForSessionUser(), user->UserId());
}

QString KrStateFilterCaption(TKrStateFilter AValue)
{
    switch (AValue) {
    case ksfAll: return QStringLiteral("Wszystkie");
    case ksfBuffer: return QStringLiteral("Bufor");
    case ksfApproved: return QStringLiteral("Zatwierdzone");
    }
    return {};
}

QStringList KrStateFilterCaptions()
{
    return {KrStateFilterCaption(ksfAll), KrStateFilterCaption(ksfBuffer), KrStateFilterCaption(ksfApproved)};
}

TKrDocumentFilter InitKrDocumentFilter(qint32 AYearId)
{
    TKrDocumentFilter f;
    f.YearId = AYearId;
    // Zero cannot mean "no period chosen", because it is the number of the opening period; -1 is
    // used instead.
    f.PeriodNumber = -1;
    return f;
}

int KrPeriodActionToDb(TKrPeriodAction AValue) { return static_cast<int>(AValue) + 1; }

// Accepts just the codes 1 and 2 written by KrPeriodActionToDb and raises on others, so an unknown
// stored code is not read as a closing or reopening.
TKrPeriodAction KrPeriodActionFromDb(int ACode)
{
    if (ACode == 1)
        return kpaClose;
    if (ACode == 2)
        return kpaReopen;
    throw EKrError(Format(QStringLiteral("Nieznany kod zdarzenia okresu: %d."), ACode));
}

QString KrPeriodActionCaption(TKrPeriodAction AValue)
{
    return AValue == kpaClose ? QStringLiteral("Zamknięcie") : QStringLiteral("Otwarcie");
}

QString KrReversalKindCaption(TKrReversalKind AValue)
{
    return AValue == krkRed ? QStringLiteral("Storno czerwone") : QStringLiteral("Storno czarne");
}

// Checks one entry against its account and returns the first problem found. The missing account
// comes first, since the later checks read the account's fields. Negative amounts are accepted;
// only zero is refused.
QString ValidateKrEntry(const TKrEntry& AEntry, const TKrAccount& AAccount, bool AHasChildren, bool AAllowZeroCurrencyAmount)
{
    const int lp = AEntry.Lp;
    const QString account = AAccount.Number.isEmpty() ? AEntry.AccountNumber : AAccount.Number;
    if (AAccount.Id == 0)
        return Format(QStringLiteral("Zapis %d: nie wskazano konta."), lp);
    if (AHasChildren)
        return Format(QStringLiteral("Zapis %d: konto %s ma analitykę - księguje się tylko na kontach najniższego poziomu."), lp,
                      account);
    if (!AAccount.Active)
        return Format(QStringLiteral("Zapis %d: konto %s jest nieaktywne."), lp, account);
    if (AEntry.Amount == Currency())
        return Format(QStringLiteral("Zapis %d (konto %s): kwota musi być różna od zera."), lp, account);
    // An amount that changes when rounded has more than two decimals: 10.005 is refused, 10.50
    // passes.
    if (RoundAmount(AEntry.Amount) != AEntry.Amount)
        return Format(QStringLiteral("Zapis %d (konto %s): kwota może mieć najwyżej dwa miejsca po przecinku."), lp, account);
    if (AEntry.Description.size() > 500)
        return Format(QStringLiteral("Zapis %d: opis może mieć najwyżej %d znaków."), lp, 500);
    const QString currency = AEntry.CurrencyCode;
    if (KrIsCurrencyCode(currency)) {
        if (currency.size() != 3 || currency != currency.toUpper())
            return Format(QStringLiteral("Zapis %d (konto %s): kod waluty ma 3 wielkie litery (np. EUR)."), lp, account);
        // Written as a negated comparison, this also refuses a rate that is not a number.
        if (!(AEntry.Rate > 0))
            return Format(QStringLiteral("Zapis %d (konto %s): podaj kurs waluty %s większy od zera."), lp, account, currency);
        if (AEntry.CurrencyAmount == Currency()) {
            if (!AAllowZeroCurrencyAmount)
                return Format(QStringLiteral("Zapis %d (konto %s): podaj kwotę w walucie %s."), lp, account, currency);
        } else if (RoundAmount(AEntry.CurrencyAmount) != AEntry.CurrencyAmount) {
            return Format(QStringLiteral("Zapis %d (konto %s): kwota w walucie może mieć najwyżej dwa miejsca po przecinku."), lp,
                          account);
        }
        // The signs are compared only when there is a currency amount. -100.00 EUR with 430.00 PLN
        // is refused, while -100.00 EUR with -430.00 PLN passes.
        if (AEntry.CurrencyAmount != Currency() && ((AEntry.CurrencyAmount < Currency()) != (AEntry.Amount < Currency())))
            return Format(QStringLiteral("Zapis %d (konto %s): kwota w walucie i kwota w złotych muszą mieć ten sam znak."), lp,
                          account);
    } else if (AEntry.CurrencyAmount != Currency()) {
        return Format(QStringLiteral("Zapis %d (konto %s): kwota w walucie bez kodu waluty."), lp, account);
    }
    // Runs after both branches, so it also catches an entry on a currency account that has no
    // currency code at all.
    if (AAccount.IsCurrency() && AAccount.CurrencyCode.trimmed().compare(currency.trimmed(), Qt::CaseInsensitive) != 0)
        return Format(QStringLiteral("Zapis %d: konto %s jest prowadzone w walucie %s - podaj kwotę i kurs tej waluty."), lp,
                      account, AAccount.CurrencyCode);
    return {};
}

// An empty pattern is valid because FormatJournalNumber then uses the default one. Of the tokens
// only {NR} is required; without it, consecutive documents could get the same number.
QString ValidateNumberPattern(const QString& APattern)
{
    const QString pattern = APattern.trimmed();
    if (pattern.isEmpty())
        return {};
    if (pattern.size() > 50)
        return Format(QStringLiteral("Wzór numeru może mieć najwyżej %d znaków."), 50);
    if (!pattern.contains(QStringLiteral("{NR}"), Qt::CaseInsensitive))
        return QStringLiteral("Wzór numeru musi zawierać kolejny numer {NR}.");
    return {};
}

// Fills the tokens of the pattern regardless of their letter case. "{NR}/{KOD}/{MM}/{RRRR}" with
// code FV, number 7 and a date in March 2024 gives "7/FV/03/2024". With a zero date the function
// stops early and leaves the date tokens in the text.
QString FormatJournalNumber(const QString& APattern, const QString& AJournalCode, int ANumber, TDateTime ADate)
{
    QString r = APattern.trimmed();
    if (r.isEmpty())
        r = KrDefaultNumberPattern;
    r = KrReplaceToken(r, QStringLiteral("{KOD}"), AJournalCode.trimmed());
    r = KrReplaceToken(r, QStringLiteral("{NR}"), QString::number(ANumber));
    if (ADate == 0)
        return r;
    int y, m, d;
    DecodeDate(ADate, y, m, d);
    // The braces are part of each token, so {RR} does not match inside {RRRR}, and the order of
    // these replacements does not matter.
    r = KrReplaceToken(r, QStringLiteral("{RRRR}"), Format(QStringLiteral("%.4d"), y));
    r = KrReplaceToken(r, QStringLiteral("{RR}"), Format(QStringLiteral("%.2d"), y % 100));
    r = KrReplaceToken(r, QStringLiteral("{MM}"), Format(QStringLiteral("%.2d"), m));
    return r;
}

QString KrPeriodCaptionOf(int APeriodNumber, TDateTime APeriodDateFrom)
{
    TKrPeriod p;
    p.Number = APeriodNumber;
    p.DateFrom = APeriodDateFrom;
    return p.Caption();
}

// Opening and closing journals have fixed period numbers outside the ordinary ones; for other
// kinds, -1 tells the caller that the journal does not determine the period.
int KrJournalKindPeriodNumber(TKrJournalKind AKind)
{
    if (AKind == kjkOpening)
        return 0;
    if (AKind == kjkClosing)
        return 99;
    return -1;
}
