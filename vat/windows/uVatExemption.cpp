/*
 * Works out how much of a year's sales counts towards the VAT exemption limit, on which day the
 * limit was passed, and what to show or print about it. TVatExemptionReader::Summary reads the
 * settings and the limit, then gathers opening sales, invoices and fiscal reports into one list of
 * documents. TVatExemptionRules::Build trims that list to the year, sorts it and adds it up day by
 * day, so the readers may pass documents from neighbouring years. The rules work on their
 * arguments without touching the database, and the texts and the print come from the finished
 * summary. A zero date means no date.
 */
#include "vat/windows/uVatExemption.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "vat/register/uVatFiscalReportSource.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

int YearOfDate(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y;
}

// Both end days count, hence the added 1: 365, or 366 in a leap year.
int DaysInYear(int AYear) { return static_cast<int>(EncodeDate(AYear, 12, 31) - EncodeDate(AYear, 1, 1)) + 1; }

QString ExemptionAmount(Currency AAmount) { return FormatCurr(QStringLiteral("#,##0.00"), AAmount) + QStringLiteral(" zł"); }

// The percentage is cut, not rounded, so 99,97 shows as 99% and not as a limit already used up.
QString ExemptionPercent(double APercent) { return QStringLiteral("%1%").arg(static_cast<qint64>(std::trunc(APercent))); }

QString PrintZl(Currency AAmount) { return PrintAmount(AAmount) + QStringLiteral(" zł"); }

// The exchange rate in millionths, as the column keeps it.
std::int64_t RateMillionths(double ARate) { return RoundToInt64(ARate * 1000000.0, TRoundingMode::HalfAwayFromZero); }

// Net × rate to the grosz, halves away from zero, from the exact product (0,15 EUR at 4,3 is 0,65).
Currency PlnOfNet(Currency ANet, std::int64_t ARateMillionths)
{
    // The product needs 128 bits: 1 000 000 000 zł is 10^13 raw units, and at a rate of 4,3 the
    // product is 4,3 × 10^19, more than a 64-bit integer holds.
    const __int128 product = static_cast<__int128>(ANet.Raw()) * ARateMillionths; // units of 1e-10 zł
    // A grosz is 10^8 of those units. For 0,15 at 4,3 the product is 1500 × 4 300 000 = 6 450 000
    // 000, which is 64,5 grosze and rounds to 65.
    const __int128 grosze = RoundedDivide(product, static_cast<__int128>(100000000), TRoundingMode::HalfAwayFromZero);
    return Currency::FromRaw(static_cast<std::int64_t>(grosze) * (Currency::Scale / 100));
}

// Several summary lines of one invoice can be left out for the same reason, so each reason is kept
// once in a list joined by "; ".
void AppendReason(QString& AReasons, const QString& AReason)
{
    // Whole entries are compared, so a reason that is merely part of a longer one is still added.
    // A reason must not contain the separator itself, or its repeats would go unnoticed.
    if (AReason.isEmpty() || AReasons.split(QStringLiteral("; ")).contains(AReason))
        return;
    if (!AReasons.isEmpty())
        AReasons += QStringLiteral("; ");
    AReasons += AReason;
}

// One invoice while ReadInvoices collects it from several queries. Counted and Excluded are in zł
// and can both be non-zero, because each summary line is judged separately.
struct TInvoiceRow {
    qint32 Id = 0;
    QString Number;
    QString Kind;
    TDateTime IssueDate = 0;
    TDateTime SaleDate = 0;
    TDateTime PeriodTo = 0;
    // Zero when a foreign currency has no rate; the invoice then gives a warning instead of a
    // document.
    std::int64_t Rate = 0; // millionths
    bool ReceiptInvoice = false;
    int CorrectionType = 0;
    QString Basis;
    bool External = false;
    QString Buyer;
    Currency Counted;
    Currency Excluded;
    QString Reasons;
};

// A null becomes 0, and the time of day is cut so that dates compare as whole days.
TDateTime FieldDate(TDbQuery& Q, const QString& AName)
{
    const TDbField& f = Q.FieldByName(AName);
    return f.IsNull() ? 0 : DateOf(f.AsDateTime());
}

// Shared by the invoice queries so that they cover the same invoices. It expects the table faktura
// under the alias f, and BindWindow must supply the three parameters.
const QString kIssuedInWindow = QStringLiteral("f.id_firma = :f AND f.stan = 2 AND f.data_wystawienia >= :od AND f.data_wystawienia < :do");

// The window is wider than the year because an invoice can be issued in another year than its
// sale. For 2025 it runs from 1 October 2024 to 31 March 2026, the upper bound being exclusive;
// Build later drops what belongs to other years.
void BindWindow(TDbQuery& Q, qint32 ACompanyId, int AYear)
{
    SetParamInt(Q, QStringLiteral("f"), ACompanyId);
    SetParamDate(Q, QStringLiteral("od"), EncodeDate(AYear - 1, 10, 1));
    SetParamDate(Q, QStringLiteral("do"), EncodeDate(AYear + 1, 4, 1));
}

} // namespace

TVatExemptionDocument TVatExemptionDocument::Make(TVatExemptionSource ASource, qint32 AId, TDateTime ADate, const QString& ANumber,
                                                  const QString& ACounterparty, Currency ACounted, Currency AExcluded,
                                                  const QString& AReason)
{
    TVatExemptionDocument d;
    d.Source = ASource;
    d.Id = AId;
    // Build starts a new day whenever the date changes, so a leftover time of day would split one
    // day into several.
    d.Date = DateOf(ADate);
    d.Number = ANumber;
    d.Counterparty = ACounterparty;
    d.Counted = ACounted;
    d.Excluded = AExcluded;
    d.Reason = AReason;
    return d;
}

// Not capped at 100. Without a limit it returns 0, which also avoids dividing by zero.
double TVatExemptionSummary::Percent() const
{
    if (!HasLimit())
        return 0;
    return Total.ToDouble() / Limit.ToDouble() * 100.0;
}

// Empty when there is nothing to report: no limit, or less than 80% used and never exceeded.
QString TVatExemptionSummary::StatusText() const
{
    if (!HasLimit())
        return {};
    // Tested before the percentage, because later negative amounts can bring the total back under
    // the limit while the day of passing it stays on record.
    if (ExceededOn != 0)
        return Format(QStringLiteral("przekroczono limit zwolnienia z VAT %s (%s)"), DateToStr(ExceededOn), ExemptionAmount(Limit));
    if (Percent() >= 80)
        return Format(QStringLiteral("zwolnienie z VAT: %s limitu (%s z %s)"), ExemptionPercent(Percent()), ExemptionAmount(Total),
                      ExemptionAmount(Limit));
    return {};
}

// The reminder starts at 90%, later than the status text, which already appears at 80%.
bool TVatExemptionSummary::NeedsReminder() const { return HasLimit() && (ExceededOn != 0 || Percent() >= 90); }

QString TVatExemptionSummary::ReminderText() const
{
    // Once the limit is passed the remainder can be negative; the reminder then shows 0,00.
    const Currency remaining = std::max(Remaining(), Currency());
    QString text = Format(QStringLiteral("Sprzedaż w roku %d: %s, limit zwolnienia z VAT: %s (wykorzystano %s), pozostało: %s."), Year,
                          ExemptionAmount(Total), ExemptionAmount(Limit), ExemptionPercent(Percent()), ExemptionAmount(remaining));
    text += QStringLiteral("\r\n\r\n");
    if (ExceededOn != 0)
        text += Format(QStringLiteral("Limit przekroczono %s - zwolnienie traci moc od sprzedaży, którą przekroczono limit (art. 113 ust. 5), "
                                      "i od niej należy się VAT. Złóż zgłoszenie VAT-R i zmień status VAT w ustawieniach podatkowych "
                                      "(czynny podatnik)."),
                       DateToStr(ExceededOn));
    else
        text += QStringLiteral("Po przekroczeniu limitu zwolnienie traci moc od sprzedaży, którą go przekroczono (art. 113 ust. 5) - "
                               "wcześniej trzeba złożyć zgłoszenie VAT-R.");
    return text;
}

// Without a limit the counted sales are still shown, so the reader of the text sees the figure
// that could not be compared.
QString TVatExemptionSummary::LimitText() const
{
    if (!HasLimit())
        return Format(QStringLiteral("Brak limitu zwolnienia z VAT na rok %d (wskaźnik VAT_ZWOLNIENIE_PODMIOTOWE w module Wskaźniki). "
                                     "Sprzedaż wliczana: %s."),
                      Year, ExemptionAmount(Total));
    QString text = Format(QStringLiteral("Limit %d: %s"), Year, ExemptionAmount(Limit));
    if (StartDate != 0)
        text += Format(QStringLiteral(" (proporcjonalnie od rozpoczęcia działalności %s; limit roku %s)"), DateToStr(StartDate),
                       ExemptionAmount(BaseLimit));
    text += Format(QStringLiteral("   Sprzedaż wliczana: %s (%s)   "), ExemptionAmount(Total), ExemptionPercent(Percent()));
    // As long as ExceededOn is 0 the total is not above the limit, so the remaining amount in the
    // other branch cannot be negative.
    if (ExceededOn != 0)
        text += Format(QStringLiteral("Przekroczono %s o %s"), DateToStr(ExceededOn), ExemptionAmount(Total - Limit));
    else
        text += QStringLiteral("Pozostało: ") + ExemptionAmount(Remaining());
    return text;
}

// Prints the limit figures as pairs, followed by one table row per day with sales documents. Rows
// and the total line must keep the order and number of the six columns.
TPrintDocument TVatExemptionSummary::ToPrintDocument(const QString& ACompanyName) const
{
    TPrintDocument doc = TPrintDocument::Make(
        Format(QStringLiteral("Ewidencja sprzedaży %d"), Year),
        ACompanyName + QStringLiteral(" - zwolnienie z VAT (art. 113), ewidencja sprzedaży za dany dzień (art. 109 ust. 1)"), false);
    doc.Footer = QStringLiteral("Solvik - QEV Software");
    TPrintSection s = TPrintSection::Make(QStringLiteral("Limit zwolnienia z VAT"));
    s.AddPair(QStringLiteral("Limit roku"), BaseLimit > Currency() ? PrintZl(BaseLimit) : QStringLiteral("brak"));
    // StartDate is non-zero only for a reduced limit, so a full-year limit is printed once,
    // without the proportional line.
    if (StartDate != 0) {
        s.AddPair(QStringLiteral("Działalność od"), PrintDate(StartDate));
        s.AddPair(QStringLiteral("Limit proporcjonalny"), PrintZl(Limit));
    }
    s.AddPair(QStringLiteral("Sprzedaż wliczana"), PrintZl(Total));
    s.AddPair(QStringLiteral("Sprzedaż niewliczana"), PrintZl(Excluded));
    if (HasLimit()) {
        s.AddPair(QStringLiteral("Wykorzystano"), ExemptionPercent(Percent()));
        if (ExceededOn != 0)
            s.AddPair(QStringLiteral("Przekroczenie limitu"), PrintDate(ExceededOn));
        else
            s.AddPair(QStringLiteral("Pozostało"), PrintZl(Remaining()));
    }
    s.AddColumn(QStringLiteral("Data"), 11, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Faktury"), 13, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Kasa fiskalna"), 13, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Sprzedaż dnia"), 13, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Niewliczana"), 12, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Narastająco"), 14, TPrintAlign::paRight);
    // The summary keeps only the combined total, so the separate sums for invoices and the cash
    // register are added up here.
    Currency invoices, fiscal;
    for (const TVatExemptionDay& d : Days) {
        // The last argument marks the row of the day on which the limit was passed.
        s.AddRow({PrintDate(d.Date), PrintAmount(d.Invoices), PrintAmount(d.Fiscal), PrintAmount(d.Total()), PrintAmount(d.Excluded),
                  PrintAmount(d.Cumulative)},
                 ExceededOn != 0 && d.Date == ExceededOn);
        invoices += d.Invoices;
        fiscal += d.Fiscal;
    }
    // Total appears twice on purpose: it is the sum of the daily sales and also the last
    // cumulative value.
    s.AddTotal({QStringLiteral("Razem"), PrintAmount(invoices), PrintAmount(fiscal), PrintAmount(Total), PrintAmount(Excluded),
                PrintAmount(Total)});
    s.Notes = QStringLiteral("Sprzedaż netto (bez VAT) z wystawionych faktur i raportów dobowych kasy fiskalnej, w zł po kursie z dokumentu. "
                             "Nie wlicza się (art. 113 ust. 2): WDT i sprzedaży na odległość (OSS), usług poza krajem (np), sprzedaży "
                             "zwolnionej z art. 43; faktury do paragonów są w raportach dobowych. Dostawę środków trwałych i WNiP "
                             "(art. 113 ust. 2 pkt 3) trzeba odjąć samodzielnie.");
    // The warnings go into the printed notes too, so that a register with sales left out says so
    // on paper.
    if (!Warnings.isEmpty())
        s.Notes += u' ' + Warnings.join(u' ');
    AddPrintSection(doc, s);
    return doc;
}

// Takes the list by value because it filters and sorts it, then moves it into the result. The
// cumulative amounts depend on the order, so sorting must come before the adding up.
TVatExemptionSummary TVatExemptionRules::Build(int AYear, bool AExempt, Currency ALimit, TDateTime AStartDate,
                                               QList<TVatExemptionDocument> ADocuments)
{
    TVatExemptionSummary s;
    s.Year = AYear;
    s.Exempt = AExempt;
    s.BaseLimit = ALimit;
    s.Limit = ProportionalLimit(ALimit, AYear, AStartDate);
    // Kept only if the limit really was reduced; the texts and the print use it as the sign of a
    // proportional limit.
    s.StartDate = s.Limit != s.BaseLimit ? DateOf(AStartDate) : 0;
    const TDateTime first = EncodeDate(AYear, 1, 1);
    const TDateTime last = EncodeDate(AYear, 12, 31);
    ADocuments.removeIf([&](const TVatExemptionDocument& d) { return d.Date < first || d.Date > last; });
    // Gives the order within one day. Opening sales come first although they are last in the enum,
    // since they stand for what came before the other documents.
    auto sourceOrder = [](TVatExemptionSource ASource) {
        switch (ASource) {
        case TVatExemptionSource::vesOpening: return 0;
        case TVatExemptionSource::vesInvoice: return 1;
        case TVatExemptionSource::vesFiscalReport: return 2;
        }
        return 3;
    };
    // By date, then source, then number without regard to case. The sort is stable, so documents
    // equal in all three stay in the order they were read.
    std::stable_sort(ADocuments.begin(), ADocuments.end(), [&](const TVatExemptionDocument& A, const TVatExemptionDocument& B) {
        if (A.Date != B.Date)
            return A.Date < B.Date;
        if (sourceOrder(A.Source) != sourceOrder(B.Source))
            return sourceOrder(A.Source) < sourceOrder(B.Source);
        return A.Number.compare(B.Number, Qt::CaseInsensitive) < 0;
    });
    Currency running;
    for (const TVatExemptionDocument& d : ADocuments) {
        // The list is sorted by date, so comparing with the last day is enough to find where a new
        // one begins.
        if (s.Days.isEmpty() || s.Days.last().Date != d.Date) {
            TVatExemptionDay day;
            day.Date = d.Date;
            day.Cumulative = running;
            s.Days.append(day);
        }
        // Taken only after the append, which can move the list's elements in memory.
        TVatExemptionDay& day = s.Days.last();
        // Opening sales have no column of their own and are added to the invoices.
        if (d.Source == TVatExemptionSource::vesFiscalReport)
            day.Fiscal += d.Counted;
        else
            day.Invoices += d.Counted;
        day.Excluded += d.Excluded;
        s.Excluded += d.Excluded;
        ++day.Documents;
        running += d.Counted;
        day.Cumulative = running;
        // The limit must be passed, not just reached. With a limit of 200 000, sales of 150 000 on
        // 3 May and 50 000 on 9 May leave it intact, and another 0,01 on 10 May sets 10 May. The
        // first such day stays even if later negative amounts lower the total.
        if (s.ExceededOn == 0 && s.Limit > Currency() && running > s.Limit)
            s.ExceededOn = d.Date;
    }
    s.Total = running;
    s.Documents = std::move(ADocuments);
    return s;
}

// Reduces the limit for a business started during the year; otherwise returns it unchanged.
Currency TVatExemptionRules::ProportionalLimit(Currency ALimit, int AYear, TDateTime AStartDate)
{
    const TDateTime start = DateOf(AStartDate);
    // A start on 1 January, in another year or not given at all keeps the full limit, as does a
    // limit of zero.
    if (ALimit <= Currency() || start <= EncodeDate(AYear, 1, 1) || YearOfDate(start) != AYear)
        return ALimit;
    // The starting day counts. A start on 1 July 2025 gives 184 days, so 200 000 becomes 20 000
    // 000 grosze × 184 ÷ 365 = 10 082 191,78, rounded to 100 821,92 zł.
    const std::int64_t days = static_cast<std::int64_t>(EncodeDate(AYear, 12, 31) - start) + 1;
    // Exactly, in grosze: limit × days ÷ days of the year, half to even.
    const __int128 grosze = RoundedDivide(static_cast<__int128>(ALimit.Round(2).Raw() / (Currency::Scale / 100)) * days, DaysInYear(AYear),
                                          TRoundingMode::HalfEven);
    return Currency::FromRaw(static_cast<std::int64_t>(grosze) * (Currency::Scale / 100));
}

// Looks for a reference to art. 43, or to art. 132 to 135, anywhere in a text typed by hand, in
// any letter case.
bool TVatExemptionRules::IsArt43Basis(const QString& ABasis)
{
    // The number must end there and "art" must not be the end of a longer word: "art. 43 ust. 1"
    // and "art43" match, while "art. 430", "art. 43a" and "art. 113" do not.
    static const QRegularExpression re(QStringLiteral("(?<![a-z])art\\.?\\s*(43|132|133|134|135)(?![0-9a-z])"));
    QString text = ABasis.toLower();
    // Pasted text often has a non-breaking space after "art.", which is turned into a plain one
    // for the pattern.
    text.replace(QChar(0x00A0), u' ');
    return re.match(text).hasMatch();
}

// An empty result means that the amount counts towards the limit. The category is compared
// exactly, so the caller has to trim it first.
QString TVatExemptionRules::ExclusionReason(const QString& ACategory, const QString& ABasis)
{
    if (ACategory == QLatin1String("5"))
        return QStringLiteral("sprzedaż na odległość OSS (art. 113 ust. 2 pkt 1)");
    if (ACategory == QLatin1String("6_2"))
        return QStringLiteral("WDT (art. 113 ust. 2 pkt 1)");
    // Exempt sales are left out only if the basis points to art. 43 or its counterparts; with art.
    // 113 or no basis they count.
    if (ACategory == QLatin1String("7"))
        return IsArt43Basis(ABasis) ? QStringLiteral("sprzedaż zwolniona z art. 43 (art. 113 ust. 2 pkt 2)") : QString();
    if (ACategory == QLatin1String("8") || ACategory == QLatin1String("9"))
        return QStringLiteral("usługi poza terytorium kraju (np)");
    return {};
}

// Proposes the exemption for a new invoice from the seller's status and the basis used last.
TInvoiceVatDefaults TVatExemptionRules::InvoiceDefaults(bool AExempt, TExemptionBasis ALastKind, const QString& ALastText,
                                                        TDateTime AStartDate, TDateTime ADate)
{
    TInvoiceVatDefaults d;
    d.SellerExempt = AExempt;
    const QString text = ALastText.trimmed();
    // A kind without a text, or a text without a kind, is not enough to be carried over.
    const bool previous = ALastKind != TExemptionBasis::ebNone && !text.isEmpty();
    // An art. 113 text is worked out afresh instead of copied, because the paragraph changes with
    // the year. A seller who started on 10 March 2025 gets ust. 9 on invoices of 2025 and ust. 1
    // from January 2026. An exempt seller whose last basis was a different article keeps that one.
    if (AExempt && (!previous || text.contains(QStringLiteral("113")))) {
        d.Exemption = TExemptionBasis::ebAct;
        const int year = YearOfDate(ADate);
        const bool startedThisYear = AStartDate != 0 && YearOfDate(AStartDate) == year && DateOf(AStartDate) > EncodeDate(year, 1, 1);
        d.ExemptionText = startedThisYear ? QStringLiteral("art. 113 ust. 9 ustawy o VAT") : QStringLiteral("art. 113 ust. 1 ustawy o VAT");
    } else if (previous) {
        d.Exemption = ALastKind;
        d.ExemptionText = text;
    }
    return d;
}

// Tells whether each status occurs in any version, whatever its dates.
TVatStatusProfile TVatExemptionRules::Profile(const TVatSettingsList& AVersions)
{
    TVatStatusProfile p;
    p.HasSettings = !AVersions.empty();
    for (const TVatSettings& v : AVersions) {
        p.EverActive = p.EverActive || v.Status == TVatPayerStatus::vpsActive;
        p.EverExempt = p.EverExempt || v.Status == TVatPayerStatus::vpsExemptSubjective;
    }
    return p;
}

bool TVatExemptionRules::IsExemptAt(const TVatSettingsList& AVersions, TDateTime ADate)
{
    const int i = TVatSettingsArrayHelper::IndexAt(AVersions, ADate);
    // A negative index means that no version applies on that day, which counts as not exempt.
    return i >= 0 && AVersions[static_cast<size_t>(i)].Status == TVatPayerStatus::vpsExemptSubjective;
}

// True if an exempt version covers at least one day of the year, even if the status changed before
// or after.
bool TVatExemptionRules::IsExemptInYear(const TVatSettingsList& AVersions, int AYear)
{
    // The end of a version is known only from the start of the next one, so a copy is put in date
    // order first.
    TVatSettingsList sorted = AVersions;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TVatSettings& A, const TVatSettings& B) { return A.ValidFrom < B.ValidFrom; });
    const TDateTime first = EncodeDate(AYear, 1, 1);
    const TDateTime last = EncodeDate(AYear, 12, 31);
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i].Status != TVatPayerStatus::vpsExemptSubjective)
            continue;
        const TDateTime from = DateOf(sorted[i].ValidFrom);
        // A version ends the day before the next begins, and the last one stays open, so the end
        // of the year is enough for it.
        const TDateTime to = i + 1 < sorted.size() ? DateOf(sorted[i + 1].ValidFrom) - 1 : last;
        // The last condition drops a version replaced on its own starting day: with both starting
        // on 1 May, the first would end on 30 April.
        if (from <= last && to >= first && from <= to)
            return true;
    }
    return false;
}

TVatExemptionReader::TVatExemptionReader(TDbConnection* AConnection, const TCompany& ACompany) : FConnection(AConnection), FCompany(ACompany)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Zwolnienie z VAT wymaga połączenia z bazą danych."));
}

// A company that is not a business, or has no VAT settings, gives an empty list, which the rules
// treat as not exempt.
TVatSettingsList TVatExemptionReader::ReadVersions(int AYear, Currency* ALimit)
{
    // Cleared first, so the early returns leave a zero limit, meaning none.
    if (ALimit)
        *ALimit = Currency();
    if (!FCompany.IsBusiness())
        return {};
    const auto data = CreateVatCompanyData(FConnection);
    if (!data->HasVatSettings())
        return {};
    TVatSettingsList versions = data->GetVatSettings(FCompany.Id);
    // The limit is looked up only on request; VatSettings passes year 0 and no pointer to skip it.
    if (ALimit && AYear > 0)
        *ALimit = data->VatExemptionLimit(AYear);
    return versions;
}

TVatSettingsList TVatExemptionReader::VatSettings() { return ReadVersions(0, nullptr); }

TVatStatusProfile TVatExemptionReader::Profile() { return TVatExemptionRules::Profile(VatSettings()); }

bool TVatExemptionReader::IsExemptAt(TDateTime ADate) { return TVatExemptionRules::IsExemptAt(VatSettings(), ADate); }

// Opening sales are settled before the invoices are read, because the transition date decides
// which invoices those sales already contain.
TVatExemptionSummary TVatExemptionReader::Summary(int AYear)
{
    Currency limit;
    const TVatSettingsList versions = ReadVersions(AYear, &limit);
    QList<TVatExemptionDocument> documents;
    QStringList warnings;

    TDateTime transition = 0;
    Currency openingGross;
    TDateTime answered = 0;
    switch (CreateVatCompanyData(FConnection)->SalesBeforeTransition(FCompany.Id, AYear, answered, openingGross)) {
    case TVatOpeningSales::vosTurnover:
        transition = answered;
        // The whole opening turnover becomes one document dated the day before the transition: for
        // 1 July, 30 June. If it alone passes the limit, that is the day reported.
        documents.append(TVatExemptionDocument::Make(TVatExemptionSource::vesOpening, 0, answered - 1, QStringLiteral("Dane początkowe"),
                                                     QStringLiteral("Sprzedaż od 1 stycznia do dnia przed przejściem"), openingGross,
                                                     Currency(), QString()));
        break;
    // Here transition stays 0, so invoices from before the transition are counted and the warning
    // tells that the rest is unknown.
    case TVatOpeningSales::vosNoTurnover:
        warnings << Format(QStringLiteral("Brak obrotów roku %d sprzed przejścia do programu (Dane początkowe) - sprzedaż od 1 stycznia do %s "
                                          "nie jest znana; wliczono tylko faktury zarejestrowane w programie."),
                           AYear, DateToStr(answered - 1));
        break;
    case TVatOpeningSales::vosNone:
        break;
    }
    ReadInvoices(AYear, transition, documents, warnings);
    ReadFiscalReports(AYear, documents);
    TVatExemptionSummary s = TVatExemptionRules::Build(AYear, TVatExemptionRules::IsExemptInYear(versions, AYear), limit,
                                                       FCompany.StartDate, std::move(documents));
    s.Warnings = warnings;
    return s;
}

// Reads the invoice headers, then adds buyers, dates of corrected invoices and amounts by separate
// queries, and finally makes one document per invoice. Without the invoice table it adds nothing.
void TVatExemptionReader::ReadInvoices(int AYear, TDateTime ATransition, QList<TVatExemptionDocument>& ADocuments, QStringList& AWarnings)
{
    if (!TableExists(*FConnection, QStringLiteral("faktura")))
        return;
    QList<TInvoiceRow> rows;
    // Maps an invoice id to its position in rows, so rows must not be reordered or shortened while
    // the later queries fill them in.
    QHash<qint32, qsizetype> byId;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT f.id, f.numer, f.rodzaj_faktury, f.data_wystawienia, f.data_sprzedazy, f.okres_do, "
                                                "f.waluta, f.kurs_waluty, f.faktura_do_paragonu, f.typ_korekty, f.podstawa_zwolnienia, "
                                                "f.spoza_programu FROM faktura f WHERE ")
                                     + kIssuedInWindow + QStringLiteral(" ORDER BY f.id"));
        BindWindow(q, FCompany.Id, AYear);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            TInvoiceRow r;
            r.Id = q.FieldByName(QStringLiteral("id")).AsInteger();
            r.Number = q.FieldByName(QStringLiteral("numer")).AsString();
            r.Kind = q.FieldByName(QStringLiteral("rodzaj_faktury")).AsString();
            r.IssueDate = FieldDate(q, QStringLiteral("data_wystawienia"));
            r.SaleDate = FieldDate(q, QStringLiteral("data_sprzedazy"));
            r.PeriodTo = FieldDate(q, QStringLiteral("okres_do"));
            const TDbField& rate = q.FieldByName(QStringLiteral("kurs_waluty"));
            // An invoice in PLN gets a rate of exactly 1, whatever the rate column holds.
            if (q.FieldByName(QStringLiteral("waluta")).AsString().trimmed().compare(QLatin1String("PLN"), Qt::CaseInsensitive) == 0)
                r.Rate = 1000000;
            else
                r.Rate = rate.IsNull() ? 0 : RateMillionths(rate.AsFloat());
            r.ReceiptInvoice = q.FieldByName(QStringLiteral("faktura_do_paragonu")).AsInteger() != 0;
            r.CorrectionType = q.FieldByName(QStringLiteral("typ_korekty")).AsInteger();
            r.Basis = q.FieldByName(QStringLiteral("podstawa_zwolnienia")).AsString();
            r.External = q.FieldByName(QStringLiteral("spoza_programu")).AsInteger() == 1;
            byId.insert(r.Id, rows.size());
            rows.append(r);
        }
    }
    if (rows.isEmpty())
        return;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT p.id_faktura, p.nazwa FROM faktura_podmiot p JOIN faktura f ON f.id = p.id_faktura "
                                                "WHERE p.rodzaj = 2 AND ")
                                     + kIssuedInWindow + QStringLiteral(" ORDER BY p.id_faktura, p.kolejnosc, p.id"));
        BindWindow(q, FCompany.Id, AYear);
        q.Open();
        qint32 last = 0;
        for (; !q.Eof(); q.Next()) {
            const qint32 id = q.Fields(0).AsInteger();
            // Rows come grouped by invoice in their set order, so the first name is taken and the
            // others are skipped.
            if (id == last)
                continue;
            last = id;
            if (const auto it = byId.constFind(id); it != byId.constEnd())
                rows[*it].Buyer = q.Fields(1).AsString();
        }
    }
    // Holds the earliest issue date among the invoices that a correction refers to, since one
    // correction can cover several.
    QHash<qint32, TDateTime> originalDates;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT k.id_faktura, k.data_wystawienia FROM faktura_korygowana k JOIN faktura f ON "
                                                "f.id = k.id_faktura WHERE f.typ_korekty = 1 AND ")
                                     + kIssuedInWindow);
        BindWindow(q, FCompany.Id, AYear);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const TDateTime d = FieldDate(q, QStringLiteral("data_wystawienia"));
            if (d == 0)
                continue;
            const qint32 id = q.Fields(0).AsInteger();
            const auto it = originalDates.find(id);
            if (it == originalDates.end())
                originalDates.insert(id, d);
            else if (d < *it)
                *it = d;
        }
    }
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT s.id_faktura, s.kategoria, s.netto FROM faktura_podsumowanie s JOIN faktura f ON "
                                                "f.id = s.id_faktura WHERE ")
                                     + kIssuedInWindow + QStringLiteral(" ORDER BY s.id_faktura, s.id"));
        BindWindow(q, FCompany.Id, AYear);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const auto it = byId.constFind(q.Fields(0).AsInteger());
            if (it == byId.constEnd())
                continue;
            TInvoiceRow& r = rows[*it];
            const QString category = q.Fields(1).AsString().trimmed();
            TVatSummaryCategory known;
            // The converted category is not used; the call only checks that it is known. Lines of
            // an unknown category and of invoices without a rate add nothing.
            if (r.Rate <= 0 || !TryVatSummaryCategory(category, known))
                continue;
            // Each summary line is rounded to the grosz by itself before it is added.
            const Currency amount = PlnOfNet(q.Fields(2).AsCurrency(), r.Rate);
            QString reason;
            // The order of the tests matters. Sales on a receipt invoice are already in the daily
            // fiscal report, and outside invoices from before the transition are in the opening
            // turnover, so both are left out whatever their category, or they would count twice.
            if (r.ReceiptInvoice)
                reason = QStringLiteral("faktura do paragonu - sprzedaż w raporcie dobowym kasy");
            else if (r.External && ATransition != 0 && ATransition > r.IssueDate)
                reason = QStringLiteral("sprzed przejścia - w obrotach z Danych początkowych");
            else
                reason = TVatExemptionRules::ExclusionReason(category, r.Basis);
            if (reason.isEmpty()) {
                r.Counted += amount;
            } else {
                r.Excluded += amount;
                AppendReason(r.Reasons, reason);
            }
        }
    }
    for (const TInvoiceRow& r : rows) {
        // The invoice cannot be expressed in zł, so it is named in a warning instead of entering
        // the register with zero.
        if (r.Rate <= 0) {
            AWarnings << Format(QStringLiteral("Faktura %s w walucie bez kursu - nie wliczona."), r.Number);
            continue;
        }
        // The sale date decides the day, then the end of the period, and the issue date only if
        // both are missing.
        TDateTime date = r.SaleDate != 0 ? r.SaleDate : r.PeriodTo != 0 ? r.PeriodTo : r.IssueDate;
        // A correction ignores its own sale date. Type 1 goes back to the earliest corrected
        // invoice whose date is known; other corrections count on the day they were issued.
        if (r.Kind.startsWith(QLatin1String("KOR"), Qt::CaseInsensitive)) {
            const auto it = originalDates.constFind(r.Id);
            date = r.CorrectionType == 1 && it != originalDates.constEnd() ? *it : r.IssueDate;
        }
        ADocuments.append(TVatExemptionDocument::Make(TVatExemptionSource::vesInvoice, r.Id, date, r.Number, r.Buyer, r.Counted, r.Excluded,
                                                      r.Reasons));
    }
}

// Adds one document per daily report. Without a report source the register has no cash sales.
void TVatExemptionReader::ReadFiscalReports(int AYear, QList<TVatExemptionDocument>& ADocuments)
{
    const TVatFiscalReportSource source = VatFiscalReportSource();
    if (!source)
        return;
    for (const TVatFiscalReport& r : source(*FConnection, FCompany.Id, EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31))) {
        Currency net;
        // The net amounts of the whole report count, with no exclusion by category.
        for (const TInvoiceSummaryItem& item : r.VatSummary)
            net += item.Net;
        ADocuments.append(TVatExemptionDocument::Make(TVatExemptionSource::vesFiscalReport, r.Id, r.SaleDate,
                                                      Format(QStringLiteral("Raport dobowy nr %d"), r.ReportNo),
                                                      QStringLiteral("Kasa ") + r.DeviceNo, net, Currency(), QString()));
    }
}

// Returns false if the company is not exempt on the given day, even if it was earlier in the year.
// True does not promise a limit, so the caller still has to look at the summary.
bool TVatExemptionReader::Monitor(TDateTime AToday, TVatExemptionSummary& ASummary)
{
    // Cleared first so that a false result leaves no figures from an earlier call.
    ASummary = TVatExemptionSummary();
    if (!IsExemptAt(AToday))
        return false;
    ASummary = Summary(YearOfDate(AToday));
    return true;
}

// Finds the basis used on the company's latest invoice with an exemption and leaves the choice to
// the rules.
TInvoiceVatDefaults TVatExemptionReader::InvoiceDefaults(TDateTime ADate)
{
    const TDateTime day = ADate < 1 ? Date() : DateOf(ADate);
    const bool exempt = IsExemptAt(day);
    TExemptionBasis kind = TExemptionBasis::ebNone;
    QString text;
    if (TableExists(*FConnection, QStringLiteral("faktura"))) {
        TDbQuery q(*FConnection, DbFirstRowsSql(*FConnection, QStringLiteral(
                                     "SELECT zwolnienie, podstawa_zwolnienia FROM faktura WHERE id_firma = :f AND stan <> 3 AND "
                                     "zwolnienie <> 0 ORDER BY data_wystawienia DESC, id DESC")));
        SetParamInt(q, QStringLiteral("f"), FCompany.Id);
        q.Open();
        if (!q.Eof()) {
            const int code = q.Fields(0).AsInteger();
            // A stored code outside 0 to 3 is treated as no exemption instead of being cast to the
            // enum.
            kind = code >= 0 && code <= 3 ? static_cast<TExemptionBasis>(code) : TExemptionBasis::ebNone;
            text = q.Fields(1).AsString();
        }
    }
    return TVatExemptionRules::InvoiceDefaults(exempt, kind, text, FCompany.StartDate, day);
}
