/*
 * Gathers a company's fiscal year with its fixed-asset rows and checks them before a JPK_ST_KR
 * file is written. Collect reads the year from the books and the rows from the source given at
 * construction, and joins them in one TKrJpkStData. Check is static and needs neither books nor
 * source, just that record and the subject data of the file. Collect throws on a wrong year,
 * whereas Check adds its findings to one list, so a single run reports the problems of all rows.
 */
#include "ledger/statements/uKrJpkStGenerator.h"

#include "ledger/core/uKrRepository.h"
#include "ledger/statements/uKrJpkGenerator.h"
#include "platform/rtl/Format.h"

#include <QHash>

namespace {

// The upper bound is the start of the next day, so 2050-12-31 18:00 still passes and 2051-01-01
// does not. An unset date of 0 is 1899-12-30 in the Delphi day count and falls below the lower
// bound, which is how a missing date is caught.
bool JpkStDateInRange(TDateTime ADate)
{
    return ADate >= EncodeDate(1900, 1, 1) && ADate < EncodeDate(2050, 12, 31) + 1;
}

} // namespace

TKrJpkStGenerator::TKrJpkStGenerator(TKrRepository* ABooks, std::shared_ptr<IKrJpkAssetSource> ASource)
    : FBooks(ABooks), FSource(std::move(ASource))
{
    // Collect uses FBooks without a test, so null is refused here. An empty source is let through
    // and becomes an error in Check.
    if (!ABooks)
        throw EArgumentNilException(QString::fromUtf8("Plik JPK_ST_KR wymaga repozytorium ksiąg."));
}

TKrJpkStData TKrJpkStGenerator::Collect(const TCompany& ACompany, qint32 AYearId)
{
    TKrJpkStData d;
    d.Company = ACompany;
    if (!FBooks->FindYear(AYearId, d.Year))
        throw EKrJpkError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AYearId));
    // The id alone does not tie the year to the company. Without this test another company's dates
    // would select the rows of ACompany.
    if (d.Year.CompanyId != ACompany.Id)
        throw EKrJpkError(QString::fromUtf8("Rok obrotowy należy do innej firmy."));
    // An empty list has two causes, no source connected or no assets in the year. The flag keeps
    // them apart so that Check can word them differently.
    d.SourceAvailable = FSource != nullptr;
    if (FSource)
        d.Assets = FSource->Assets(ACompany.Id, d.Year.DateFrom, d.Year.DateTo);
    return d;
}

TKrJpkIssues TKrJpkStGenerator::Check(const TKrJpkStData& AData, const TKrJpkFile& AFile)
{
    TKrJpkIssues issues;
    if (!AData.SourceAvailable)
        KrJpkAddError(issues, QString::fromUtf8("Program nie przekazał ewidencji środków trwałych - pliku JPK_ST_KR nie można utworzyć."));
    else if (AData.Assets.isEmpty())
        KrJpkAddError(issues,
                      QString::fromUtf8("Brak środków trwałych i WNiP w ewidencji w roku - plik JPK_ST_KR wymaga co najmniej jednej pozycji."));
    // The first row of each number, found once for all rows (the register may hold tens of thousands).
    QHash<QString, int> firstOf;
    firstOf.reserve(AData.Assets.size());
    // Insert replaces the earlier value, so walking backwards leaves the lowest index of each
    // number. With the same number in rows 0, 2 and 5 the entry ends as 0, and rows 2 and 5 are
    // reported as repeated while row 0 is not.
    for (qsizetype k = AData.Assets.size() - 1; k >= 0; --k)
        firstOf.insert(KrJpkStNumberKey(AData.Assets[k].InventoryNumber), static_cast<int>(k));
    int withoutBooks = 0;
    int beforeDuty = 0;
    const TDateTime duty = EncodeDate(2025, 1, 1);
    for (qsizetype k = 0; k < AData.Assets.size(); ++k) {
        const TKrJpkStAsset& a = AData.Assets[k];
        const QString number = a.InventoryNumber.trimmed();
        // A row without a number is named by its place counted from 1, so index 2 gives "Pozycja
        // 3".
        const QString label = number.isEmpty() ? Format(QStringLiteral("Pozycja %d"), static_cast<int>(k + 1)) : a.Caption();
        const auto error = [&](const QString& AText) { KrJpkAddError(issues, label + AText); };
        if (number.isEmpty())
            error(QStringLiteral(": brak numeru inwentarzowego (E_1)."));
        else if (firstOf.value(KrJpkStNumberKey(number), -1) != k)
            error(QStringLiteral(": numer inwentarzowy powtórzony w ewidencji (E_1)."));
        if (a.Name.trimmed().isEmpty())
            error(QStringLiteral(": brak nazwy (E_7)."));
        if (!JpkStDateInRange(a.AcquisitionDate))
            error(QStringLiteral(": brak albo niepoprawna data nabycia (E_2 / E_3)."));
        if (!JpkStDateInRange(a.UseDate))
            error(QString::fromUtf8(": brak albo niepoprawna data przyjęcia do używania (E_4)."));
        if (!IsKrJpkStAcquisitionCode(a.AcquisitionKind))
            error(Format(QString::fromUtf8(": niepoprawny rodzaj dokumentu nabycia „%s” (E_6)."), a.AcquisitionKind));
        // The file has three places for methods, E_9_1 to E_9_3, and the builder writes at most
        // three. Single codes are looked at only when their number is right.
        if (a.TaxMethods.isEmpty() || a.TaxMethods.size() > 3) {
            error(QStringLiteral(": podaj od 1 do 3 metod amortyzacji podatkowej (E_9_1 - E_9_3)."));
        } else {
            for (const QString& m : a.TaxMethods)
                if (!IsKrJpkStMethodCode(m))
                    error(Format(QString::fromUtf8(": niepoprawna metoda amortyzacji „%s” (E_9)."), m));
        }
        if (!IsKrJpkStFrequencyCode(a.Frequency))
            error(Format(QString::fromUtf8(": niepoprawna częstotliwość odpisu „%s” (E_17)."), a.Frequency));
        // Both ends are allowed, so 0 and 100 pass. The message is added per rate, so a row with
        // two rates out of range gets it twice.
        for (const Currency rate : {a.TaxRateListed, a.TaxRateApplied, a.BalanceRate})
            if (rate < Currency() || rate > Currency::FromInt(100))
                error(QStringLiteral(": stawka amortyzacyjna poza zakresem 0-100% (E_10A, E_11, E_25A)."));
        // Collected into one flag so that a row gets one message however many amounts are
        // negative. The value changes E_15 and E_24 are not in the list and may be below zero.
        bool negative = false;
        for (const Currency v : {a.TaxOneOffAmount, a.TaxInitialValue, a.TaxOpeningAccumulated, a.TaxNonDeductible, a.TaxYear, a.TaxAccumulated,
                                 a.BalanceInitialValue, a.BalanceOneOffAmount, a.BalanceYear, a.BalanceAccumulated})
            negative = negative || v < Currency();
        if (negative)
            error(QStringLiteral(": kwota ujemna (wartości i odpisy - E_10B, E_12, E_16, E_18-E_21, E_25B-E_27)."));
        // The running total includes the year's own write-off, so 1000 accumulated with 1200 for
        // the year is a contradiction.
        if (a.TaxAccumulated < a.TaxYear)
            error(QString::fromUtf8(": odpisy podatkowe narastająco (E_20) mniejsze niż odpisy roku (E_19)."));
        if (a.BalanceAccumulated < a.BalanceYear)
            error(QString::fromUtf8(": odpisy rachunkowe narastająco (E_27) mniejsze niż odpisy roku (E_26)."));
        if (a.IsRemoved()) {
            // Times are cut off the bounds and the end is the day after DateTo. For a year ending
            // 2025-12-31 a removal on that day at 15:00 passes, one on 2026-01-01 does not.
            if (a.RemovalDate < DateOf(AData.Year.DateFrom) || a.RemovalDate >= DateOf(AData.Year.DateTo) + 1)
                error(QString::fromUtf8(": data wykreślenia (E_28) poza rokiem pliku."));
            if (!IsKrJpkStRemovalCode(a.RemovalReason))
                error(Format(QString::fromUtf8(": niepoprawna przyczyna wykreślenia „%s” (E_29)."), a.RemovalReason));
            if (a.RemovalDocument.trimmed().isEmpty())
                error(QString::fromUtf8(": brak dokumentu wykreślenia (E_30)."));
        }
        // An asset already written off in the books has a balance total above zero and is not
        // counted, even with no balance write-off this year.
        if (a.TaxYear > Currency() && a.BalanceYear.IsZero() && a.BalanceAccumulated.IsZero())
            ++withoutBooks;
        // The lower bound keeps missing dates, already reported as errors above, out of this
        // count.
        if (a.UseDate >= EncodeDate(1900, 1, 1) && a.UseDate < duty)
            ++beforeDuty;
    }
    // The rows are only counted in the loop, so thousands of such assets give one warning and not
    // one each.
    if (withoutBooks > 0)
        KrJpkAddWarning(issues, Format(QString::fromUtf8("Środki z odpisami podatkowymi bez odpisów rachunkowych: %d - sprawdź plan amortyzacji "
                                                         "bilansowej (E_26, E_27)."),
                                       withoutBooks));
    if (beforeDuty > 0)
        KrJpkAddWarning(issues, Format(QString::fromUtf8("Środki przyjęte przed 2025 r.: %d - bez obowiązku danych dodatkowych (odpowiedź MF), w "
                                                         "pliku dane z ewidencji programu."),
                                       beforeDuty));
    KrJpkCheckSubject(AData.Company, AFile.Data, issues);
    return issues;
}
