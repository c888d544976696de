/*
 * Answers what an indicator is worth on a given day and keeps the stored values in step with the
 * supplied ones. Single-value lookups check the code against the definitions and then ask the
 * repository. An update merges the optional server file over the built-in list, compares the
 * result with the stored rows, adds what is missing and corrects supplied rows that the file
 * contradicts. Manual saves and deletes first pass RequireEditRight. Contribution amounts are
 * computed from the same lookups, so they depend on the needed rates being stored for the day.
 */
#include "refdata/indicators/uIndicatorService.h"

#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "users/uUsers.h"
#include "platform/data/DbTypes.h"
#include "platform/rtl/Rounding.h"

#include <QHash>
#include <QSet>

namespace {

// Only code and day are compared, not amount or source: a stored manual value therefore keeps the
// supplied one for the same day out of the list.
TIndicatorValues MissingAgainst(const TIndicatorValues& ACandidates, const TIndicatorValues& AStored)
{
    QSet<QString> stored;
    for (const TIndicatorValue& v : AStored)
        stored.insert(IndicatorValueKey(v.Code, v.ValidFrom));
    TIndicatorValues missing;
    for (const TIndicatorValue& v : ACandidates)
        if (!stored.contains(IndicatorValueKey(v.Code, v.ValidFrom)))
            missing.push_back(v);
    return missing;
}

// Lists file values whose stored counterpart is a supplied row with another amount or legal act.
// Stored 5.00 against 5.25 in the file is a correction; a manual row or no row at all yields
// nothing. Callers pass file values only, so a differing built-in value is not offered as a
// correction.
TIndicatorValues CorrectionsAgainst(const TIndicatorValues& AFileValues, const TIndicatorValues& AStored)
{
    TIndicatorValues corrections;
    if (AFileValues.empty())
        return corrections;
    QHash<QString, const TIndicatorValue*> supplied;
    for (const TIndicatorValue& v : AStored)
        if (v.Source == TIndicatorSource::isCatalog)
            supplied.insert(IndicatorValueKey(v.Code, v.ValidFrom), &v);
    for (const TIndicatorValue& v : AFileValues) {
        const TIndicatorValue* s = supplied.value(IndicatorValueKey(v.Code, v.ValidFrom), nullptr);
        if (s && (v.Value != s->Value || v.LegalAct.trimmed() != s->LegalAct.trimmed()))
            corrections.push_back(v);
    }
    return corrections;
}

QString ZusAmount(Currency AValue) { return FormatCurr(QStringLiteral("#,##0.00"), AValue, IndicatorFormatSettings()) + QStringLiteral(" zł"); }

} // namespace

QString TIndicatorUpdateResult::Message() const
{
    if (!Error.isEmpty())
        return QStringLiteral("Wskaźniki: ") + Error;
    if (Added == 0 && Corrected == 0)
        return QStringLiteral("Wskaźniki są aktualne.");
    if (Corrected != 0)
        return Format(QStringLiteral("Wskaźniki: zapisano nowych wartości %d, poprawiono według danych QEV %d."), Added, Corrected);
    return Format(QStringLiteral("Wskaźniki: zapisano nowych wartości %d."), Added);
}

QString TZusContributions::Summary() const
{
    return Format(QStringLiteral("Składki %s od %s (%s): emerytalna %s, rentowe %s, chorobowa %s, wypadkowa %s, Fundusz Pracy %s; "
                                 "społeczne razem %s, razem z FP %s."),
                  Preferential ? QStringLiteral("preferencyjne") : QStringLiteral("pełne"),
                  FormatDateTime(QStringLiteral("yyyy-mm-dd"), Date), ZusAmount(Base), ZusAmount(Pension), ZusAmount(Disability),
                  WithSickness ? ZusAmount(Sickness) : QStringLiteral("nie opłaca"), ZusAmount(Accident), ZusAmount(LaborFund),
                  ZusAmount(SocialTotal()), ZusAmount(Total()));
}

TIndicatorService::TIndicatorService(TIndicatorRepository* ARepository) : FRepository(ARepository), FClock([] { return Now(); })
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Usługa wskaźników wymaga repozytorium."));
}

bool TIndicatorService::SessionCanEditIndicators()
{
    return SessionHasRight(IndicatorsFunctionCode, {upAdd, upEdit});
}

void TIndicatorService::RequireEditRight() const
{
    if (!SessionCanEditIndicators())
        throw EIndicatorError(QStringLiteral("Brak uprawnień do zmian wskaźników."));
}

TDateTime TIndicatorService::Today() const { return DateOf(FClock ? FClock() : Now()); }

// A missing definition or value is reported through AError and false, while an exception from the
// database still passes through. An unknown code also resets AValue.
bool TIndicatorService::TryGetValue(const QString& ACode, TDateTime ADay, TIndicatorValue& AValue, QString& AError)
{
    AError.clear();
    TIndicatorDefinition d;
    if (!FindIndicatorDefinition(ACode, d)) {
        AValue = TIndicatorValue();
        AError = Format(QStringLiteral("Nieznany wskaźnik \"%s\"."), ACode);
        return false;
    }
    if (FRepository->FindValidAt(d.Code, ADay, AValue))
        return true;
    AError = Format(QStringLiteral("Brak wartości wskaźnika \"%s\" obowiązującej w dniu %s - %s"), d.Name,
                    FormatDateTime(QStringLiteral("yyyy-mm-dd"), DateOf(ADay)),
                    QStringLiteral("zaktualizuj wskaźniki lub wpisz wartość ręcznie."));
    return false;
}

Currency TIndicatorService::GetValue(const QString& ACode, TDateTime ADay)
{
    TIndicatorValue v;
    QString error;
    if (!TryGetValue(ACode, ADay, v, error))
        throw EIndicatorError(error);
    return v.Value;
}

TIndicatorValues TIndicatorService::GetGroupValues(TIndicatorGroup AGroup)
{
    // One query loads all values, then the loops put them in definition order; within an indicator
    // the repository's order, newest first, is kept.
    const TIndicatorValues all = FRepository->GetValues();
    TIndicatorValues list;
    for (const TIndicatorDefinition& d : IndicatorDefinitionsOfGroup(AGroup))
        for (const TIndicatorValue& v : all)
            if (v.Code.compare(d.Code, Qt::CaseInsensitive) == 0)
                list.push_back(v);
    return list;
}

TIndicatorValues TIndicatorService::GetValidValues(TIndicatorGroup AGroup, TDateTime ADay)
{
    const TIndicatorValues values = GetGroupValues(AGroup);
    TIndicatorValues list;
    for (const TIndicatorDefinition& d : IndicatorDefinitionsOfGroup(AGroup)) {
        TIndicatorValue v;
        if (FindValidIndicatorValue(values, d.Code, ADay, v))
            list.push_back(v);
    }
    return list;
}

TIndicatorCatalogFile TIndicatorService::ServerValues()
{
    if (!FServerCatalog)
        return TIndicatorCatalogFile();
    // A reader that fails turns into a warning and an empty value list, so the built-in values
    // remain usable.
    try {
        return FServerCatalog();
    } catch (const std::exception& e) {
        TIndicatorCatalogFile file;
        file.Warnings.append(QStringLiteral("nie odczytano pliku wskaźników QEV: ") + QString::fromUtf8(e.what()));
        return file;
    }
}

TIndicatorValues TIndicatorService::CatalogValues() { return MergeIndicatorValues(BuiltInIndicatorValues(), ServerValues().Values); }

TIndicatorValues TIndicatorService::MissingCatalogValues() { return MissingAgainst(CatalogValues(), FRepository->GetValues()); }

TIndicatorValues TIndicatorService::CatalogCorrections() { return CorrectionsAgainst(ServerValues().Values, FRepository->GetValues()); }

TIndicatorUpdateResult TIndicatorService::UpdateFromCatalog()
{
    TIndicatorUpdateResult result;
    try {
        const TIndicatorCatalogFile file = ServerValues();
        if (!file.Warnings.isEmpty()) {
            QString line = QStringLiteral("Plik wskaźników QEV");
            if (!file.Source.isEmpty())
                line += QStringLiteral(" (") + file.Source + QLatin1Char(')');
            LogWarning(line + QStringLiteral(": ") + file.WarningText());
        }
        // One snapshot serves both comparisons. Missing values have no stored row and corrections
        // need one, so the two lists cannot overlap and the additions do not upset the
        // corrections.
        const TIndicatorValues stored = FRepository->GetValues();
        const TIndicatorValues missing = MissingAgainst(MergeIndicatorValues(BuiltInIndicatorValues(), file.Values), stored);
        result.Missing = int(missing.size());
        result.Added = FRepository->SaveCatalogValues(missing);
        result.Corrected = FRepository->UpdateCatalogValues(CorrectionsAgainst(file.Values, stored));
        result.Executed = true;
        if (result.Added > 0 || result.Corrected > 0)
            LogInfo(result.Message());
    } catch (const Exception& e) {
        // Executed means the update was attempted; Error tells whether it failed. If the
        // corrections fail after the additions, Added keeps its count although Message shows only
        // the error.
        result.Executed = true;
        result.Error = e.Message();
        LogError(QStringLiteral("Aktualizacja wskaźników: ") + e.Message());
    }
    return result;
}

void TIndicatorService::SaveManualValue(TIndicatorValue& AValue)
{
    RequireEditRight();
    // The repository fills this copy, so AValue changes only after the write succeeded. The user
    // name comes from the service, not from the caller.
    TIndicatorValue v = AValue;
    v.Source = TIndicatorSource::isManual;
    v.EnteredBy = FCurrentUser;
    FRepository->SaveManual(v);
    AValue = v;
    LogInfo(QStringLiteral("Wskaźniki: zapisano wartość ręczną - ") + v.Caption());
}

void TIndicatorService::DeleteManualValue(qint32 AId)
{
    RequireEditRight();
    TIndicatorValue v;
    // Read before the delete, because the caption for the log is gone afterwards. Delete runs even
    // when nothing was found and leaves the handling of a missing id to the repository.
    const bool found = FRepository->FindById(AId, v);
    FRepository->Delete(AId);
    if (found)
        LogInfo(QStringLiteral("Wskaźniki: usunięto wartość ręczną - ") + v.Caption());
}

Currency TIndicatorService::RoundToGrosz(Currency AAmount)
{
    // Raw() counts ten-thousandths, so 100 raw units make one grosz: 12.3450 is 123450, divided by
    // 100 gives 1234.5, rounded away from zero 1235, and times 100 again 12.35.
    return Currency::FromRaw(static_cast<std::int64_t>(RoundedDivide(AAmount.Raw(), 100, TRoundingMode::HalfAwayFromZero) * 100));
}

TZusContributions TIndicatorService::ComputeZusContributions(TDateTime ADay, bool APreferential, bool AWithSickness)
{
    TZusContributions z;
    z.Date = DateOf(ADay);
    z.Preferential = APreferential;
    z.WithSickness = AWithSickness;
    z.Base = GetValue(APreferential ? QStringLiteral("ZUS_PODSTAWA_PREFERENCYJNA") : QStringLiteral("ZUS_PODSTAWA"), z.Date);
    // z.Base must be set before the first call. Rates are percentages, hence the division by 100:
    // a base of 4321.00 at 2.45 gives 10586.45, then 105.8645, and 105.86 after rounding to the
    // grosz. A missing rate throws through GetValue, so no partly filled result is returned.
    const auto part = [&](const QString& ACode) {
        const Currency product = Currency::Multiply(z.Base, GetValue(ACode, z.Date), TRoundingMode::HalfEven);
        return RoundToGrosz(Currency::MulDiv(product, 1, 100, TRoundingMode::HalfEven));
    };
    z.Pension = part(QStringLiteral("ZUS_EMERYTALNA"));
    z.Disability = part(QStringLiteral("ZUS_RENTOWA"));
    if (AWithSickness)
        z.Sickness = part(QStringLiteral("ZUS_CHOROBOWA"));
    z.Accident = part(QStringLiteral("ZUS_WYPADKOWA"));
    // A base equal to the minimum wage already counts; below it LaborFund keeps its initial value.
    if (!(z.Base < GetValue(QStringLiteral("MINIMALNE_WYNAGRODZENIE"), z.Date)))
        z.LaborFund = part(QStringLiteral("ZUS_FP_FS"));
    return z;
}

// The value in force on 1 January stands for the whole year; later changes within it are ignored.
// A year outside 1 to 9999, no service, an unknown code or a missing value all give a default
// Currency.
Currency IndicatorValueForYear(TIndicatorService* AService, const QString& ACode, int AYear)
{
    if (!AService || AYear < 1 || AYear > 9999)
        return {};
    try {
        TIndicatorValue value;
        QString error;
        return AService->TryGetValue(ACode, EncodeDate(AYear, 1, 1), value, error) ? value.Value : Currency();
    } catch (const EDatabaseError&) {
        // A limit that cannot be read counts as unknown, which callers treat as no limit.
        return {};
    }
}
