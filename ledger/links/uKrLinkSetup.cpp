/*
 * Founds or completes a company's books from one set of options. DefaultOptions proposes them,
 * Validate names the first obstacle, and Execute validates again before it writes. ToYear serves
 * all three, so the year that is checked is the year that is created. Inside the transaction the
 * order matters: the chart needs the year's id, and the schemes are chosen by accounts found in a
 * chart.
 */
#include "ledger/links/uKrLinkSetup.h"

#include "ledger/links/uKrHrSchemes.h"

#include "ledger/links/uKrLinkSourceSchemes.h"
#include "ledger/links/uKrLinkYearEvents.h"
#include "platform/rtl/Format.h"

TKrYear TKrBooksSetupOptions::ToYear() const
{
    // The options are laid over what InitKrYear sets up, so it has to run first.
    TKrYear y;
    InitKrYear(y, CompanyId, DateFrom, DateTo);
    y.Name = YearName.trimmed();
    y.UnitType = UnitType;
    y.IncomeVariant = IncomeVariant;
    y.CostVariant = CostVariant;
    y.FxTaxMethod = FxTaxMethod;
    y.InThousands = InThousands;
    return y;
}

TKrBooksSetupOptions TKrBooksSetup::DefaultOptions(qint32 ACompanyId, TDateTime ADate)
{
    TKrBooksSetupOptions o;
    o.CompanyId = ACompanyId;
    const QDate day = ToQDate(ADate == 0 ? Date() : ADate);
    const QDate first(day.year(), day.month(), 1);
    o.DateFrom = DateTimeFromQDate(first);
    // Twelve months on and one day back hits the true month end, leap years included: 17 March
    // 2023 gives 1 March 2023 to 29 February 2024.
    o.DateTo = DateTimeFromQDate(first.addMonths(12).addDays(-1));
    const TKrYear y = o.ToYear();
    o.UnitType = y.UnitType;
    o.IncomeVariant = y.IncomeVariant;
    o.CostVariant = y.CostVariant;
    o.FxTaxMethod = y.FxTaxMethod;
    o.InThousands = y.InThousands;
    // The template follows from the settings above and is not derived again later; a caller that
    // changes UnitType afterwards has to set ChartTemplate too.
    o.ChartTemplate = KrChartTemplateForYear(y);
    o.InstallSchemes = true;
    o.SaveSourceSettings = true;
    return o;
}

QString TKrBooksSetup::Validate(TKrBooksContext* AContext, const TKrBooksSetupOptions& AOptions)
{
    if (!AContext)
        return QString::fromUtf8("Brak kontekstu ksiąg rachunkowych.");
    if (AOptions.CompanyId <= 0)
        return QString::fromUtf8("Wybierz firmę, dla której mają być założone księgi rachunkowe.");
    const TKrYear year = AOptions.ToYear();
    QString error = year.Validate();
    if (!error.isEmpty())
        return error;
    error = KrChartTemplateCheck(AOptions.ChartTemplate);
    if (!error.isEmpty())
        return error;
    const TDateTime from = DateOf(year.DateFrom);
    const TDateTime to = DateOf(year.DateTo);
    for (const TKrYear& other : AContext->Books().GetYears(AOptions.CompanyId)) {
        const bool samePeriod = DateOf(other.DateFrom) == from && DateOf(other.DateTo) == to;
        // Two periods overlap when each starts no later than the other ends. Beside a stored
        // calendar year 2024, July 2024 to June 2025 is refused and 2025 passes; exactly 2024
        // passes too, because Execute then completes that year.
        if (other.DateTo >= from && to >= other.DateFrom && !samePeriod)
            return Format(QString::fromUtf8("Firma ma już rok obrotowy %s (%s - %s), który nakłada się na podany okres."),
                          other.DisplayName(), DateToStr(other.DateFrom), DateToStr(other.DateTo));
    }
    return {};
}

TKrBooksSetupResult TKrBooksSetup::Execute(TKrBooksContext* AContext, const TKrBooksSetupOptions& AOptions,
                                           const QString& AUser)
{
    // The set-up is offered only to whom may edit the chart: nobody else starts it, whatever the caller checked.
    if (AContext && !AContext->HasPermission(KrFunctionAccounts, upEdit))
        throw EKrError(NoPermissionMessage(upEdit));
    // A null context gets past the permission test and is refused here, as Validate looks at it
    // first.
    const QString error = Validate(AContext, AOptions);
    if (!error.isEmpty())
        throw EKrError(error);

    TKrRepository& books = AContext->Books();
    TKrBooksSetupResult result;
    books.InTransaction([&] {
        TKrYear year;
        // Validate lets an overlapping year through only when its days match, so a year found here
        // has the same period. It keeps its stored settings; the name, unit type and variants in
        // the options are not applied to it.
        if (books.FindYearForDate(AOptions.CompanyId, AOptions.DateFrom, year)) {
            result.Messages << Format(QString::fromUtf8("Rok obrotowy %s już istnieje - uzupełniono brakujące elementy."),
                                      year.DisplayName());
        } else {
            year = AOptions.ToYear();
            books.CreateYear(year, AUser);
            result.YearCreated = true;
            result.Messages << Format(QString::fromUtf8("Założono rok obrotowy %s (%s - %s) z okresami."),
                                      year.DisplayName(), FormatDateTime(QStringLiteral("yyyy-mm-dd"), year.DateFrom),
                                      FormatDateTime(QStringLiteral("yyyy-mm-dd"), year.DateTo));
        }
        result.Year = year;

        // One existing account is enough to leave the chart alone; the template is not merged into
        // it.
        if (books.GetAccounts(year.Id).isEmpty()) {
            result.Accounts = TKrChartTemplates::Apply(&books, year.Id, AOptions.ChartTemplate, AUser);
            result.Messages << Format(QString::fromUtf8("Plan kont ze wzorca „%s”: %d kont."),
                                      KrChartTemplateKindCaption(AOptions.ChartTemplate), result.Accounts);
        }

        if (TKrLinkYearEvents::EnableFixedAssetBalance(books, year, AUser)) {
            result.BalancePlanEnabled = true;
            result.Messages << QString::fromUtf8("Włączono plan amortyzacji bilansowej środków trwałych w latach roku.");
        }

        // Has to follow the chart: Install looks accounts up in the company's latest year and,
        // finding no 224, would save the other VAT settlement.
        if (AOptions.InstallSchemes) {
            const TKrSchemeInstallCounts counts =
                TKrSourceSchemes::Install(&books, &AContext->Schemes(), AOptions.CompanyId, AUser);
            result.Schemes = counts.StandardSchemes + counts.SourceSchemes;
            result.CategoryAccounts = counts.StandardCategoryAccounts + counts.SourceCategoryAccounts;
            // The HR, stock and trip schemes come with a linked payroll, civil-contract or stock store.
            if (AContext->Data().Payroll || AContext->Data().Contracts || AContext->Data().Products) {
                result.Schemes += TKrHrSchemes::InstallSchemes(&AContext->Schemes(), AOptions.CompanyId, AUser);
                result.CategoryAccounts += TKrHrSchemes::InstallCategoryAccounts(&AContext->Schemes(), AOptions.CompanyId, AUser);
            }
            result.Messages << Format(QString::fromUtf8("Wzorcowe schematy księgowań: %d, konta kategorii: %d."),
                                      result.Schemes, result.CategoryAccounts);
        }

        TKrSourceSettingsRepository& settings = AContext->Settings();
        if (AOptions.SaveSourceSettings && settings.SchemaExists()) {
            TKrCompanySourceSettings stored = settings.Load(AOptions.CompanyId);
            // Settings already stored stay untouched; otherwise what Load returned is saved as it
            // came.
            if (!stored.Stored) {
                settings.Save(AOptions.CompanyId, stored, AUser);
                result.SettingsSaved = true;
                result.Messages << QString::fromUtf8("Zapisano domyślne ustawienia dokumentów w księgach.");
            }
        }
    });
    // Runs after the transaction, so a step that throws leaves the context's sources alone. A
    // context on another company is not told.
    if (AContext->Company().Id == AOptions.CompanyId)
        AContext->SourcesChanged();
    return result;
}
