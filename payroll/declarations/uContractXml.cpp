/*
 * Builds declaration XML as text and prepares what goes into it: the payer's data, the form
 * version check, amounts, dates and filing deadlines. ContractPayerFromCompany normalises the
 * payer, MissingData lists the gaps and RaiseMissingData turns them into one exception.
 * WritePayerBlock checks nothing itself, so that check belongs before it.
 */
#include "payroll/declarations/uContractXml.h"

#include "payroll/model/uCivilContract.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ZlotyRounding.h"
#include "platform/xml/Xml.h"
#include "refdata/calendar/uTaxCalendar.h"
#include "refdata/schemas/uPayerDeclarationVariants.h"

#include <QDate>

namespace {

const QString Crlf = QStringLiteral("\r\n");

} // namespace

TContractXml::TContractXml()
{
    // The heading promises UTF-8, so the text must be encoded that way when it is saved.
    FText = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + Crlf;
}

QString TContractXml::Escape(const QString& AText)
{
    // A typed name can carry a control character or half a surrogate pair; either makes the file unreadable.
    return XmlEscaped(AText, xefQuote);
}

// AAttributes goes in unescaped and must bring its own leading space, as WritePayerBlock does with
// the role.
void TContractXml::Open(const QString& AName, const QString& AAttributes)
{
    FText += Indent() + u'<' + AName + AAttributes + u'>' + Crlf;
    FStack.append(AName);
}

void TContractXml::Close()
{
    // Tags close in reverse order of opening; takeLast needs a non-empty stack, so each Close must
    // have an earlier Open.
    const QString name = FStack.takeLast();
    FText += Indent() + QStringLiteral("</") + name + u'>' + Crlf;
}

void TContractXml::Element(const QString& AName, const QString& AValue, const QString& AAttributes)
{
    FText += Indent() + u'<' + AName + AAttributes + u'>' + Escape(AValue) + QStringLiteral("</") + AName + u'>' + Crlf;
}

QStringList TContractPayer::MissingData() const
{
    QStringList r;
    if (!IsValidContractNip(Nip))
        r << QStringLiteral("Płatnik: brak poprawnego NIP-u firmy.");
    if (NaturalPerson) {
        if (FirstName.isEmpty() || LastName.isEmpty())
            r << QStringLiteral("Płatnik: brak imienia lub nazwiska właściciela firmy.");
        if (BirthDate == 0)
            r << QStringLiteral("Płatnik: brak daty urodzenia właściciela firmy (dane firmy).");
    } else if (FullName.isEmpty()) {
        r << QStringLiteral("Płatnik: brak pełnej nazwy firmy.");
    }
    return r;
}

TContractPayer ContractPayerFromCompany(const TCompany& C, const QString& ATaxOfficeCode)
{
    TContractPayer p;
    p.Nip = DigitsOnly(C.Nip);
    p.FirstName = C.FirstName.trimmed();
    p.LastName = C.LastName.trimmed();
    // Both names are needed: with only a last name the payer is treated as a firm, identified by
    // its full name and asked for no birth date.
    p.NaturalPerson = !p.FirstName.isEmpty() && !p.LastName.isEmpty();
    p.BirthDate = C.BirthDate == 0 ? TDateTime(0) : DateOf(C.BirthDate);
    p.FullName = C.Name.trimmed();
    p.TaxOfficeCode = ATaxOfficeCode.trimmed();
    return p;
}

void RaiseMissingData(const QStringList& AProblems, const QString& ATitle)
{
    // An empty list passes silently, so a caller can hand over the result of MissingData without
    // testing it.
    if (AProblems.isEmpty())
        return;
    QString message = ATitle + u':';
    for (const QString& p : AProblems)
        message += Crlf + QStringLiteral("- ") + p;
    throw ECivilContractError(message);
}

void WritePayerBlock(TContractXml& W, const TContractPayer& P, const QString& ARole)
{
    W.Open(QStringLiteral("Podmiot1"), QStringLiteral(" rola=\"%1\"").arg(ARole));
    if (P.NaturalPerson) {
        W.Open(QStringLiteral("OsobaFizyczna"));
        W.Element(QStringLiteral("etd:NIP"), P.Nip);
        W.Element(QStringLiteral("etd:ImiePierwsze"), FirstGivenName(P.FirstName));
        W.Element(QStringLiteral("etd:Nazwisko"), P.LastName);
        W.Element(QStringLiteral("etd:DataUrodzenia"), XmlDateText(P.BirthDate));
    } else {
        W.Open(QStringLiteral("OsobaNiefizyczna"));
        W.Element(QStringLiteral("NIP"), P.Nip);
        // The name is cut before Element escapes it, so the cut cannot split an escaped character.
        W.Element(QStringLiteral("PelnaNazwa"), P.FullName.left(240));
    }
    W.Close();
    W.Close();
}

TFormVersionCheck CheckPayerFormVersion(const QString& ADocumentCode, int AYear)
{
    const QStringList variants = PayerDeclarationVariants(ADocumentCode);
    // An unknown code raises EArgumentException, unlike a year that cannot be generated, which
    // EnsurePayerFormVersion reports as ECivilContractError.
    if (variants.isEmpty())
        throw EArgumentException(Format(QStringLiteral("Nieznany dokument płatnika: %s."), ADocumentCode));
    return CheckFormVersionForYear(ADocumentCode, AYear, variants);
}

void EnsurePayerFormVersion(const QString& ADocumentCode, int AYear)
{
    const TFormVersionCheck check = CheckPayerFormVersion(ADocumentCode, AYear);
    if (!check.CanGenerate())
        throw ECivilContractError(check.Message());
}

QString XmlAmountText(Currency AAmount)
{
    // Rounding first makes the division to cents exact: 1234.565 becomes 1234.57, raw 12345700,
    // cents 123457.
    const Currency v = AAmount.Round(2, TRoundingMode::HalfAwayFromZero);
    const qint64 cents = v.Raw() / 100;
    const qint64 abs = cents < 0 ? -cents : cents;
    // The sign is written apart because the whole part may be zero: -0.05 is -5 cents, and 0 alone
    // would lose the minus.
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(abs / 100) + u'.' + QStringLiteral("%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
}

QString XmlWholeAmountText(Currency AAmount)
{
    return QString::number(RoundToZloty(AAmount).Raw() / Currency::Scale);
}

QString XmlDateText(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
}

QString FirstGivenName(const QString& ANames)
{
    // Trimming comes first, or a leading blank would give an empty name; "Anna Maria" gives
    // "Anna", while "Anna-Maria" stays whole.
    const QString t = ANames.trimmed();
    const qsizetype blank = t.indexOf(u' ');
    return blank < 0 ? t : t.left(blank);
}

TDateTime AnnualDeclarationDeadline(int AYear)
{
    return TaxDeadline(uint16_t(AYear + 1), 1, 31);
}

TDateTime Pit11TaxpayerDeadline(int AYear)
{
    // The last day of February is computed because it varies: year 2023 gives 29 February 2024,
    // year 2024 gives 28 February 2025, before the business-day step.
    return NextBusinessDay(EncodeDate(AYear + 1, 2, QDate(AYear + 1, 2, 1).daysInMonth()));
}
