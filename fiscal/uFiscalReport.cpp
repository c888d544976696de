/*
 * Sums, checks and describes fiscal printout data that callers hand over as plain structures. The
 * two Validate functions collect issues instead of stopping at the first, and EFiscalValidation
 * turns such a list into one message while keeping the list itself. The numbering code runs as a
 * chain: FiscalNumberGaps finds the missing runs of one device, and the text functions split,
 * shorten and join them for display. Device lookups go through FiscalSameDevice, so letter case
 * does not separate two spellings of a number.
 */
#include "fiscal/uFiscalReport.h"

#include "invoices/model/uInvoiceCalculator.h"
#include "invoices/model/uInvoiceTypes.h"
#include "platform/rtl/Format.h"

#include <algorithm>

namespace {

TInvoiceIssue FiscalIssue(const QString& AField, const QString& AMessage,
                          TInvoiceIssueSeverity ASeverity = TInvoiceIssueSeverity::iisError)
{
    TInvoiceIssue issue;
    issue.Severity = ASeverity;
    issue.Field = AField;
    issue.Message = AMessage;
    return issue;
}

// Warnings are left out of the text, so a list holding nothing but warnings yields the caption
// line alone.
QString FiscalValidationMessage(const TInvoiceIssues& AIssues)
{
    QStringList lines{QStringLiteral("Dokumentu kasowego nie można zapisać:")};
    for (const TInvoiceIssue& issue : AIssues)
        if (issue.Severity == TInvoiceIssueSeverity::iisError)
            lines << issue.Message;
    return lines.join(QStringLiteral("\r\n"));
}

int FiscalYearOf(TDateTime ADate)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(ADate, year, month, day);
    return year;
}

// Ignores case and trims the second number only; the first is compared exactly as stored,
// surrounding spaces included.
bool FiscalSameDevice(const QString& A, const QString& B)
{
    return A.compare(B.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The base class receives the finished text, while FIssues keeps the complete list, warnings
// included, for a caller that wants to show them or go to the field.
EFiscalValidation::EFiscalValidation(const TInvoiceIssues& AIssues)
    : EFiscalError(FiscalValidationMessage(AIssues)), FIssues(AIssues)
{
}

// Takes the tax out of a gross amount: gross * percent / (100 + percent), rounded by
// RoundInvoiceAmount. At 23 percent a gross of 123.00 gives 123 * 23 / 123 = 23.00. An unknown
// code, a code without a percentage and a rate of zero percent all give zero.
Currency TFiscalRateTotal::ExpectedVat() const
{
    int percent = 0;
    if (!IsVatRateCode(VatRate) || !TryVatRatePercent(VatRate, percent) || percent <= 0)
        return Currency();
    return RoundInvoiceAmount(Gross.ToDouble() * percent / (100.0 + percent));
}

Currency TFiscalDailyReport::GrossTotal() const
{
    Currency total;
    for (const TFiscalRateTotal& rate : Rates)
        total += rate.Gross;
    return total;
}

Currency TFiscalDailyReport::VatTotal() const
{
    Currency total;
    for (const TFiscalRateTotal& rate : Rates)
        total += rate.Vat;
    return total;
}

TInvoiceSummary TFiscalDailyReport::VatSummary() const
{
    TInvoiceSummary summary;
    for (const TFiscalRateTotal& rate : Rates) {
        // A line with an unknown code adds nothing here, yet GrossTotal and VatTotal still count
        // it, so the summary agrees with those totals only when the codes are valid.
        if (!IsVatRateCode(rate.VatRate))
            continue;
        AddToVatSummary(summary, VatSummaryCategoryOf(rate.VatRate, false, false), rate.Net(), rate.Vat, Currency());
    }
    SortSummary(summary);
    return summary;
}

// The limit is inclusive: 450.00 qualifies and 450.01 does not. The year 2026 is also the boundary
// of the warning in ValidateFiscalReceipt, so the two must change together.
bool TFiscalReceipt::IsSimplifiedInvoice() const
{
    return !BuyerNip.trimmed().isEmpty() && Gross <= Currency::FromInt(450) && FiscalYearOf(SaleDate) <= 2026;
}

// Compares whole days with both ends included, so a register closed on 31 March is still active at
// any hour of that day. An ActiveTo of 0 leaves the period open, while an ActiveFrom of 0 means
// the register is not active on any day.
bool TFiscalDevice::IsActiveOn(TDateTime ADate) const
{
    if (ActiveFrom == 0)
        return false;
    const TDateTime day = DateOf(ADate);
    return day >= DateOf(ActiveFrom) && (ActiveTo == 0 || DateOf(ActiveTo) >= day);
}

QString TFiscalDevice::DisplayText() const
{
    const QString name = Name.trimmed();
    return name.isEmpty() ? DeviceNo : DeviceNo + QStringLiteral(" - ") + name;
}

// A run such as 6 to 8 is written with an en dash, as 6–8; a single missing number stands alone.
QString TFiscalNumberGap::Text() const
{
    if (FromNo < ToNo)
        return QString::number(FromNo) + QChar(0x2013) + QString::number(ToNo);
    return QString::number(FromNo);
}

// Expects the number already trimmed and in upper case, since neither is done here: "abc12345678"
// fails. The explicit character ranges admit ASCII only, where QChar's own letter and digit tests
// would also accept other scripts.
bool IsFiscalDeviceNo(const QString& S)
{
    if (S.size() != 11)
        return false;
    for (int i = 0; i < 11; ++i) {
        const QChar c = S.at(i);
        if (i < 3 ? !(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) : !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    }
    return true;
}

// Checks length and ASCII digits only, not the check digit; a number written with dashes or spaces
// fails.
bool IsTenDigitNip(const QString& S)
{
    if (S.size() != 10)
        return false;
    return std::all_of(S.begin(), S.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

TFiscalRateTotal MakeFiscalRateTotal(const QString& AVatRate, Currency AGross, Currency AVat, const QString& APtuLetter)
{
    TFiscalRateTotal rate;
    rate.VatRate = AVatRate;
    rate.Gross = AGross;
    rate.Vat = AVat;
    rate.PtuLetter = APtuLetter;
    return rate;
}

// Returns the first exact, case-sensitive match. ValidateFiscalReport relies on its being the
// first to recognise repeated rates.
int IndexOfFiscalRate(const TFiscalRateTotals& ARates, const QString& ACode)
{
    for (int i = 0; i < ARates.size(); ++i)
        if (ARates.at(i).VatRate == ACode)
            return i;
    return -1;
}

Currency FiscalReceiptsGross(const TFiscalReceipts& AReceipts)
{
    Currency total;
    for (const TFiscalReceipt& receipt : AReceipts)
        total += receipt.Gross;
    return total;
}

int IndexOfFiscalDeviceId(const TFiscalDevices& ADevices, int AId)
{
    for (int i = 0; i < ADevices.size(); ++i)
        if (ADevices.at(i).Id == AId)
            return i;
    return -1;
}

int IndexOfFiscalDeviceNo(const TFiscalDevices& ADevices, const QString& ADeviceNo)
{
    for (int i = 0; i < ADevices.size(); ++i)
        if (FiscalSameDevice(ADevices.at(i).DeviceNo, ADeviceNo))
            return i;
    return -1;
}

TFiscalDevices FiscalDevicesActiveOn(const TFiscalDevices& ADevices, TDateTime ADate)
{
    TFiscalDevices result;
    for (const TFiscalDevice& device : ADevices)
        if (device.IsActiveOn(ADate))
            result << device;
    return result;
}

// Devices and Texts run in parallel, entry for entry, so whatever is appended to one must be
// appended to the other. With ADay of 0 no register counts as active, and the list holds at most
// the wanted one.
TFiscalDeviceChoice FiscalDeviceChoiceOn(const TFiscalDevices& AAll, TDateTime ADay, const QString& AWantedNo,
                                         const QString& AInactiveSuffix)
{
    TFiscalDeviceChoice choice;
    choice.Devices = ADay != 0 ? FiscalDevicesActiveOn(AAll, ADay) : TFiscalDevices();
    for (const TFiscalDevice& d : choice.Devices)
        choice.Texts << d.DisplayText();
    choice.WantedNo = AWantedNo.trimmed().toUpper();
    if (!choice.WantedNo.isEmpty() && IndexOfFiscalDeviceNo(choice.Devices, choice.WantedNo) < 0) {
        // The wanted register was not among the active ones, so the full list is searched next. A
        // number found there keeps its whole card, Id included.
        const int at = IndexOfFiscalDeviceNo(AAll, choice.WantedNo);
        if (at >= 0) {
            choice.Devices << AAll.at(at);
            choice.Texts << AAll.at(at).DisplayText() + AInactiveSuffix;
        } else {
            // This entry carries nothing but the number; its Id stays 0, which tells it apart from
            // a stored card.
            TFiscalDevice only;
            only.DeviceNo = choice.WantedNo;
            choice.Devices << only;
            choice.Texts << choice.WantedNo + QStringLiteral(" (brak w kartotece kas)");
        }
    }
    return choice;
}

TFiscalNumberGap MakeFiscalNumberGap(const QString& ADeviceNo, int AFromNo, int AToNo)
{
    TFiscalNumberGap gap;
    gap.DeviceNo = ADeviceNo;
    gap.FromNo = AFromNo;
    gap.ToNo = AToNo;
    return gap;
}

// Continues from the higher of the two numbers: 0 stored reports and 57 before the program suggest
// 58. When both are 0 there is nothing to continue from.
int NextFiscalReportNo(int AMaxNo, int ALastBefore)
{
    const int m = std::max(AMaxNo, ALastBefore);
    return m < 1 ? 0 : m + 1;
}

// Gathers every issue found, so the user sees them together. A draft may lack rate lines and skips
// the comparison of tax with gross, but the remaining checks apply to it as well.
TInvoiceIssues ValidateFiscalReport(const TFiscalDailyReport& AReport)
{
    TInvoiceIssues issues;
    if (AReport.ReportNo < 1)
        issues << FiscalIssue(QStringLiteral("NumerRaportu"), QStringLiteral("Podaj numer raportu dobowego."));
    if (AReport.SaleDate == 0)
        issues << FiscalIssue(QStringLiteral("DataSprzedazy"), QStringLiteral("Podaj datę sprzedaży z raportu dobowego."));
    if (AReport.DeviceNo.isEmpty())
        issues << FiscalIssue(QStringLiteral("NumerKasy"), QStringLiteral("Wybierz kasę fiskalną, z której pochodzi raport."));
    else if (!IsFiscalDeviceNo(AReport.DeviceNo))
        issues << FiscalIssue(QStringLiteral("NumerKasy"),
                              QStringLiteral("Numer unikatowy kasy ma 3 wielkie litery i 8 cyfr (np. ABC12345678)."));
    if (AReport.ReceiptCount < 0 || AReport.CancelledCount < 0 || AReport.CancelledGross < Currency())
        issues << FiscalIssue(QStringLiteral("Paragony"), QStringLiteral("Liczby i wartości paragonów nie mogą być ujemne."));
    if (AReport.Rates.isEmpty() && !AReport.Draft)
        issues << FiscalIssue(QStringLiteral("Stawki"), QStringLiteral("Podaj sprzedaż z raportu w co najmniej jednej stawce."));
    for (int i = 0; i < AReport.Rates.size(); ++i) {
        const TFiscalRateTotal& rate = AReport.Rates.at(i);
        const QString field = QStringLiteral("Stawka ") + rate.VatRate;
        if (!IsVatRateCode(rate.VatRate)) {
            issues << FiscalIssue(field, QStringLiteral("Nieprawidłowa stawka VAT: \"%1\".").arg(rate.VatRate));
            continue;
        }
        // The first occurrence finds itself, so the issue falls on the later line: with one rate
        // at positions 0 and 2, only position 2 is reported.
        if (IndexOfFiscalRate(AReport.Rates, rate.VatRate) != i)
            issues << FiscalIssue(field, QStringLiteral("Stawka %1 występuje w raporcie dwa razy.").arg(rate.VatRate));
        if (rate.Gross < Currency() || rate.Vat < Currency()) {
            issues << FiscalIssue(field, QStringLiteral("Sprzedaż i podatek w stawce nie mogą być ujemne."));
            continue;
        }
        int percent = 0;
        const bool numeric = TryVatRatePercent(rate.VatRate, percent);
        // A rate without a positive percentage must carry a tax of exactly zero. This stands
        // before the draft exit below, so drafts are held to it too.
        if (!(numeric && percent > 0)) {
            if (rate.Vat != Currency())
                issues << FiscalIssue(field, QStringLiteral("W stawce %1 nie ma podatku.").arg(rate.VatRate));
            continue;
        }
        if (AReport.Draft)
            continue;
        const Currency expected = rate.ExpectedVat();
        const Currency difference = rate.Vat - expected;
        // One hundredth of the currency unit, built from the raw scale to keep the comparison
        // exact. With an expected tax of 23.00, entries from 22.99 to 23.01 pass and 22.98 brings
        // a warning, not an error, because a printout can differ by rounding.
        const Currency grosz = Currency::FromRaw(Currency::Scale / 100);
        if (difference > grosz || difference < -grosz)
            issues << FiscalIssue(field,
                                  QStringLiteral("Podatek w stawce %1 (%2) różni się od wyliczonego z kwoty brutto (%3) - "
                                                 "sprawdź dane z raportu.")
                                      .arg(rate.VatRate, FormatCurr(QStringLiteral("0.00"), rate.Vat),
                                           FormatCurr(QStringLiteral("0.00"), expected)),
                                  TInvoiceIssueSeverity::iisWarning);
    }
    return issues;
}

// An empty device number or NIP is accepted; either is checked for its form only once something is
// entered.
TInvoiceIssues ValidateFiscalReceipt(const TFiscalReceipt& AReceipt)
{
    TInvoiceIssues issues;
    if (AReceipt.ReceiptNo.trimmed().isEmpty())
        issues << FiscalIssue(QStringLiteral("NumerParagonu"), QStringLiteral("Podaj numer paragonu."));
    if (AReceipt.ReceiptNo.size() > 30)
        issues << FiscalIssue(QStringLiteral("NumerParagonu"), QStringLiteral("Numer paragonu może mieć najwyżej 30 znaków."));
    if (AReceipt.SaleDate == 0)
        issues << FiscalIssue(QStringLiteral("DataSprzedazy"), QStringLiteral("Podaj datę paragonu."));
    if (AReceipt.Gross <= Currency())
        issues << FiscalIssue(QStringLiteral("Kwota"), QStringLiteral("Kwota paragonu musi być większa od zera."));
    if (!AReceipt.DeviceNo.isEmpty() && !IsFiscalDeviceNo(AReceipt.DeviceNo))
        issues << FiscalIssue(QStringLiteral("NumerKasy"), QStringLiteral("Numer unikatowy kasy ma 3 wielkie litery i 8 cyfr."));
    if (!AReceipt.BuyerNip.isEmpty() && !IsTenDigitNip(AReceipt.BuyerNip))
        issues << FiscalIssue(QStringLiteral("NipNabywcy"), QStringLiteral("NIP nabywcy na paragonie musi mieć 10 cyfr."));
    if (!AReceipt.BuyerNip.trimmed().isEmpty() && FiscalYearOf(AReceipt.SaleDate) > 2026)
        issues << FiscalIssue(QStringLiteral("NipNabywcy"),
                              QStringLiteral("Od 1 stycznia %1 r. paragon z NIP nie jest fakturą uproszczoną - nabywcy "
                                             "wystaw fakturę w KSeF.")
                                  .arg(2027),
                              TInvoiceIssueSeverity::iisWarning);
    return issues;
}

// Stops at the first broken rule, so the order here decides which message the user sees. Texts are
// measured after trimming, and ActiveFrom is known to be set before the two dates are compared.
// Equal dates pass, allowing a register that worked a single day.
QString FiscalDeviceError(const TFiscalDevice& ADevice)
{
    if (ADevice.CompanyId == 0)
        return QStringLiteral("Wybierz firmę - kasa należy do firmy.");
    if (!IsFiscalDeviceNo(ADevice.DeviceNo.trimmed()))
        return QStringLiteral("Numer unikatowy kasy (NUK) ma 3 wielkie litery i 8 cyfr, np. ABC12345678 - przepisz go z "
                              "wydruku raportu lub tabliczki kasy.");
    if (ADevice.RegistrationNo.trimmed().size() > 30)
        return QStringLiteral("Numer ewidencyjny może mieć najwyżej 30 znaków.");
    if (ADevice.Name.trimmed().size() > 100)
        return QStringLiteral("Nazwa kasy może mieć najwyżej 100 znaków.");
    if (ADevice.ActiveFrom == 0)
        return QStringLiteral("Podaj datę rozpoczęcia pracy kasy (fiskalizacji).");
    if (ADevice.ActiveTo != 0 && DateOf(ADevice.ActiveTo) < DateOf(ADevice.ActiveFrom))
        return QStringLiteral("Data zakończenia pracy kasy nie może być wcześniejsza niż data rozpoczęcia.");
    if (ADevice.LastReportBefore < 0)
        return QStringLiteral("Numer ostatniego raportu przed programem nie może być ujemny (0 - brak).");
    if (ADevice.Notes.trimmed().size() > 256)
        return QStringLiteral("Uwagi mogą mieć najwyżej 256 znaków.");
    return QString();
}

// Walks the sorted numbers, holding the next one expected. For 7, 3, 5 with ALastBefore 0,
// counting starts at 3 and the gaps are 4 and 6; with ALastBefore 1 it starts at 2, so 2 is
// missing as well. Nothing after the highest number is reported, and an empty list has no gaps.
TFiscalNumberGaps FiscalNumberGaps(const QString& ADeviceNo, const QList<int>& ANumbers, int ALastBefore)
{
    QList<int> numbers = ANumbers;
    std::sort(numbers.begin(), numbers.end());
    TFiscalNumberGaps gaps;
    int expected = ALastBefore > 0 ? ALastBefore + 1 : 0;   // 0: not yet known
    for (const int n : numbers) {
        if (n <= 0)
            continue;
        if (expected == 0)
            expected = n;
        if (n > expected)
            gaps << MakeFiscalNumberGap(ADeviceNo, expected, n - 1);
        // Duplicates and numbers up to ALastBefore lie below the expected one and must not move it
        // back, or the same gap would be reported again.
        if (n >= expected)
            expected = n + 1;
    }
    return gaps;
}

int FiscalGapsMissingCount(const TFiscalNumberGaps& AGaps)
{
    int count = 0;
    for (const TFiscalNumberGap& gap : AGaps)
        count += gap.Count();
    return count;
}

TFiscalNumberGaps FiscalGapsOfDevice(const TFiscalNumberGaps& AGaps, const QString& ADeviceNo)
{
    TFiscalNumberGaps result;
    for (const TFiscalNumberGap& gap : AGaps)
        if (FiscalSameDevice(gap.DeviceNo, ADeviceNo))
            result << gap;
    return result;
}

// Lists each device once, ignoring case, in the order and spelling of its first gap.
QStringList FiscalGapDevices(const TFiscalNumberGaps& AGaps)
{
    QStringList devices;
    for (const TFiscalNumberGap& gap : AGaps)
        if (!devices.contains(gap.DeviceNo, Qt::CaseInsensitive))
            devices << gap.DeviceNo;
    return devices;
}

// An AMaxItems of 0 or less shows every gap. The limit counts gaps, not reports, while the closing
// total covers the whole list, including the gaps left out.
QString FiscalGapsText(const TFiscalNumberGaps& AGaps, int AMaxItems)
{
    const bool cut = AMaxItems > 0 && AGaps.size() > AMaxItems;
    QStringList parts;
    for (int i = 0; i < AGaps.size() && (!cut || i < AMaxItems); ++i)
        parts << AGaps.at(i).Text();
    QString text = parts.join(QStringLiteral(", "));
    if (cut)
        text += QStringLiteral(", … (razem brakuje %1)").arg(FiscalGapsMissingCount(AGaps));
    return text;
}

// AGaps must already belong to the one device, since ADeviceNo is only printed and filters
// nothing. The singular word depends on missing reports, not gaps: a single gap 6–8 counts 3 and
// takes the plural.
QString FiscalDeviceGapsMessage(const TFiscalNumberGaps& AGaps, const QString& ADeviceNo)
{
    if (AGaps.isEmpty())
        return QString();
    const QString word = FiscalGapsMissingCount(AGaps) == 1 ? QStringLiteral("raportu") : QStringLiteral("raportów");
    return QStringLiteral("Brak %1 nr %2 kasy %3.").arg(word, FiscalGapsText(AGaps, 0), ADeviceNo.trimmed());
}

QString FiscalGapsSummary(const TFiscalNumberGaps& AGaps)
{
    QStringList parts;
    // The limit of 10 gaps applies to each device separately, so one register with many gaps does
    // not crowd out the others.
    for (const QString& device : FiscalGapDevices(AGaps))
        parts << QStringLiteral("kasa %1 – nr %2").arg(device, FiscalGapsText(FiscalGapsOfDevice(AGaps, device), 10));
    if (parts.isEmpty())
        return QString();
    return QStringLiteral("Braki w numeracji: ") + parts.join(QStringLiteral("; ")) + QStringLiteral(".");
}
