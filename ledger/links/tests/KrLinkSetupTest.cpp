/*
 * Checks the set-up that founds a company's books in one go: the fiscal year with its periods, the
 * chart of accounts from a template, the posting schemes with the category accounts, and the
 * source settings. DefaultOptions proposes the options, Validate returns the first problem as text
 * or an empty string, and Execute validates again, checks the user's rights and writes it all in
 * one transaction. Running it again on the same year adds only what is missing. Results are
 * checked both in the returned object and by counting rows in the tables.
 */
#include "ledger/links/testing/KrLinkTestSupport.h"

#include "ledger/links/uKrLinkSetup.h"
#include "ledger/links/uKrLinkSourceSchemes.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"

namespace {

// Default options with a chosen end date. DefaultOptions moves the start to the first of its
// month, so a start on any other day has to be set on the result afterwards.
TKrBooksSetupOptions KrSetupOptions(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo)
{
    TKrBooksSetupOptions o = TKrBooksSetup::DefaultOptions(ACompanyId, AFrom);
    o.DateTo = ATo;
    return o;
}

} // namespace

TEST(KrBooksSetupOptions, DefaultsAreTwelveMonthsFromTheFirstOfTheMonth)
{
    // Only the case with date 0 depends on the clock; it stands for today and must give the same
    // period as 15.03.2025.
    TFakeClock clock(QDateTime(QDate(2025, 3, 15), QTime(9, 0)));
    // The end is the day before the same date a year later, so its day varies with the month: from
    // 01.03.2023 it is 29.02.2024, a leap day, and from 01.03.2025 it is 28.02.2026. The late hour
    // on 31.01.2024 must not push the start into February.
    const struct {
        TDateTime Date, From, To;
    } cases[] = {
        {EncodeDate(2025, 3, 15), EncodeDate(2025, 3, 1), EncodeDate(2026, 2, 28)},
        {0, EncodeDate(2025, 3, 1), EncodeDate(2026, 2, 28)}, // today
        {EncodeDateTime(2024, 1, 31, 23, 0, 0, 0), EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31)},
        {EncodeDate(2023, 3, 10), EncodeDate(2023, 3, 1), EncodeDate(2024, 2, 29)},
    };
    for (const auto& c : cases) {
        const TKrBooksSetupOptions o = TKrBooksSetup::DefaultOptions(5, c.Date);
        EXPECT_EQ(o.DateFrom, c.From) << DateToStr(c.Date).toStdString();
        EXPECT_EQ(o.DateTo, c.To) << DateToStr(c.Date).toStdString();
    }
    const TKrBooksSetupOptions o = TKrBooksSetup::DefaultOptions(5, EncodeDate(2025, 3, 15));
    EXPECT_EQ(o.CompanyId, 5);
    EXPECT_EQ(o.ChartTemplate, kctTradeServices);
    EXPECT_EQ(o.UnitType, kutSmall);
    EXPECT_EQ(o.IncomeVariant, kivComparative);
    EXPECT_EQ(o.CostVariant, kcvNature);
    EXPECT_EQ(o.FxTaxMethod, kfmTax);
    EXPECT_FALSE(o.InThousands);
    EXPECT_TRUE(o.InstallSchemes);
    EXPECT_TRUE(o.SaveSourceSettings);
    EXPECT_TRUE(o.YearName.isEmpty());

    TKrBooksSetupOptions named = o;
    // ToYear trims the name given by the user; the other fields pass into the year unchanged.
    named.YearName = QStringLiteral("  Rok 2025/26 ");
    named.UnitType = kutMicro;
    named.InThousands = true;
    const TKrYear y = named.ToYear();
    EXPECT_EQ(y.Name, QStringLiteral("Rok 2025/26"));
    EXPECT_EQ(y.State, kysOpen);
    EXPECT_EQ(y.UnitType, kutMicro);
    EXPECT_TRUE(y.InThousands);
    EXPECT_EQ(y.DateTo, EncodeDate(2026, 2, 28));
}

TEST_F(KrLinkTest, ValidationNamesTheFirstProblem)
{
    AddYear(EncodeDate(2024, 7, 1), EncodeDate(2025, 6, 30));
    // Starts on the day after the existing year ends, so the two touch without overlapping. The
    // variants below differ from it in the one thing they are meant to break.
    const TKrBooksSetupOptions good = KrSetupOptions(Firm.Id, EncodeDate(2025, 7, 1), EncodeDate(2026, 6, 30));
    TKrBooksSetupOptions noCompany = good;
    noCompany.CompanyId = 0;
    TKrBooksSetupOptions midMonth = good;
    // Set directly, because DefaultOptions would have moved the 2nd back to the 1st and hidden the
    // problem.
    midMonth.DateFrom = EncodeDate(2025, 7, 2);
    // From July 2025 to July 2027 inclusive, which makes 25 months.
    TKrBooksSetupOptions tooLong = KrSetupOptions(Firm.Id, EncodeDate(2025, 7, 1), EncodeDate(2027, 7, 31));
    // Shares January to June 2025 with the existing year but has other dates, so it is a conflict.
    // Exactly equal dates, as in the next case, mean the same year and are accepted.
    const TKrBooksSetupOptions overlapping = KrSetupOptions(Firm.Id, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    const TKrBooksSetupOptions samePeriod = KrSetupOptions(Firm.Id, EncodeDate(2024, 7, 1), EncodeDate(2025, 6, 30));

    const QString overlap = QString::fromUtf8(
        "Firma ma już rok obrotowy 2024/2025 (01.07.2024 - 30.06.2025), który nakłada się na podany okres.");
    // The expected texts for the bad periods come from the year's own Validate, so the set-up must
    // pass them on unaltered. In the rows below, &Context is the fixture's context, not the
    // struct's field.
    const struct {
        TKrBooksContext* Context;
        TKrBooksSetupOptions Options;
        QString Expected;
    } cases[] = {
        {nullptr, good, QString::fromUtf8("Brak kontekstu ksiąg rachunkowych.")},
        {&Context, noCompany, QString::fromUtf8("Wybierz firmę, dla której mają być założone księgi rachunkowe.")},
        {&Context, midMonth, midMonth.ToYear().Validate()},
        {&Context, tooLong, tooLong.ToYear().Validate()},
        {&Context, overlapping, overlap},
        {&Context, samePeriod, QString()}, // the set-up completes that year
        {&Context, good, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKrBooksSetup::Validate(c.Context, c.Options), c.Expected) << c.Expected.toStdString();
    // Without these two checks the cases above would also pass if both sides were empty, that is,
    // if the year accepted such periods.
    EXPECT_FALSE(midMonth.ToYear().Validate().isEmpty());
    EXPECT_FALSE(tooLong.ToYear().Validate().isEmpty());

    // Execute does not rely on the caller having validated: it throws the same text before
    // writing. The one year left is the one added at the start, and there are no accounts.
    EXPECT_EQ(MessageOf([&] { TKrBooksSetup::Execute(&Context, overlapping, QStringLiteral("ewa")); }), overlap);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_rok")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto")), 0);
}

TEST_F(KrLinkTest, SetUpCreatesTheBooksOnceAndCompletesThemLater)
{
    // Counts builds of the source registry. The call below makes the first one, so a second build
    // after the set-up proves that the old sources were dropped.
    int sourceBuilds = 0;
    Context.SetSourceRegistryBuilder([&](TKrBooksContext&, const TKrCompanySourceSettings&, TKrSourceRegistry&) { ++sourceBuilds; });
    Context.DocumentSources();

    const TKrBooksSetupOptions options = TKrBooksSetup::DefaultOptions(Firm.Id, EncodeDate(2025, 1, 1));
    const TKrBooksSetupResult first = TKrBooksSetup::Execute(&Context, options, QStringLiteral("ewa"));
    // Taken from the template itself, so the test keeps working when accounts are added to it.
    const int templateAccounts = static_cast<int>(KrChartTemplateAccounts(kctTradeServices).size());
    // One more than the rows: the standard depreciation scheme is saved over in place by the full one.
    const qint64 schemes = Count(QStringLiteral("SELECT COUNT(*) FROM kr_schemat")) + 1;
    // Like the schemes, the expected number is read from the table after the first run and then
    // compared with what the result reports.
    const qint64 categories = Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto_kategorii"));

    EXPECT_TRUE(first.YearCreated);
    EXPECT_GT(first.Year.Id, 0);
    EXPECT_EQ(first.Year.DateFrom, EncodeDate(2025, 1, 1));
    EXPECT_EQ(first.Year.DateTo, EncodeDate(2025, 12, 31));
    EXPECT_EQ(Context.Books().GetPeriods(first.Year.Id).size(), 14); // opening, twelve months, closing
    EXPECT_EQ(first.Accounts, templateAccounts);
    EXPECT_EQ(Context.Books().GetAccounts(first.Year.Id).size(), templateAccounts);
    EXPECT_GT(schemes, 0);
    EXPECT_GT(categories, 0);
    EXPECT_EQ(first.Schemes, schemes);
    EXPECT_EQ(first.CategoryAccounts, categories);
    // The balance plan is switched on only where the fixed-asset tables exist, which depends on the
    // modules an earlier test of this program registered; it is tested with the register.
    const QString balancePlan = QString::fromUtf8("Włączono plan amortyzacji bilansowej środków trwałych w latach roku.");
    // Whichever way it goes, the flag and the message have to agree.
    EXPECT_EQ(first.BalancePlanEnabled, first.Messages.contains(balancePlan));
    // Removes the optional message so that the rest can be compared as an exact list, in order.
    // The list is taken by value, leaving the result as it was.
    const auto withoutBalancePlan = [&](QStringList AMessages) {
        AMessages.removeAll(balancePlan);
        return AMessages;
    };
    EXPECT_TRUE(first.SettingsSaved);
    EXPECT_TRUE(Context.Settings().Load(Firm.Id).Stored);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_rok WHERE utworzyl = 'ewa'")), 1);
    EXPECT_EQ(withoutBalancePlan(first.Messages),
              QStringList({QString::fromUtf8("Założono rok obrotowy 2025 (2025-01-01 - 2025-12-31) z okresami."),
                           Format(QString::fromUtf8("Plan kont ze wzorca „%s”: %d kont."),
                                  KrChartTemplateKindCaption(kctTradeServices), templateAccounts),
                           Format(QString::fromUtf8("Wzorcowe schematy księgowań: %d, konta kategorii: %d."),
                                  static_cast<int>(schemes), static_cast<int>(categories)),
                           QString::fromUtf8("Zapisano domyślne ustawienia dokumentów w księgach.")}));
    Context.DocumentSources();
    EXPECT_EQ(sourceBuilds, 2); // the sources are built again for the stored settings

    // The same options once more: the year is recognised by its dates, and the parts already there
    // are neither added again nor overwritten.
    const TKrBooksSetupResult second = TKrBooksSetup::Execute(&Context, options, QStringLiteral("ewa"));
    EXPECT_FALSE(second.YearCreated);
    EXPECT_EQ(second.Year.Id, first.Year.Id);
    EXPECT_EQ(second.Accounts, 0);
    EXPECT_EQ(second.Schemes, 0);
    EXPECT_EQ(second.CategoryAccounts, 0);
    // The settings are stored by now, and a second run must not replace what the user may have
    // changed with the defaults.
    EXPECT_FALSE(second.SettingsSaved);
    // Steps that had nothing to do for the chart and the settings leave no message, while the
    // schemes line appears even with zeros.
    EXPECT_EQ(withoutBalancePlan(second.Messages),
              QStringList({QString::fromUtf8("Rok obrotowy 2025 już istnieje - uzupełniono brakujące elementy."),
                           QString::fromUtf8("Wzorcowe schematy księgowań: 0, konta kategorii: 0.")}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_rok")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto")), templateAccounts);
    // Equal to the rows after the first run: schemes was raised by one above, because one scheme
    // had been saved twice.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_schemat")), schemes - 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto_kategorii")), categories);
}

TEST_F(KrLinkTest, AnExistingYearWithoutChartGetsTheMissingParts)
{
    // The year exists before the set-up but has no accounts, so only the year step is skipped and
    // the chart is still filled in.
    const TKrYear year = AddYear(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    TKrBooksSetupOptions options = TKrBooksSetup::DefaultOptions(Firm.Id, EncodeDate(2025, 1, 1));
    options.ChartTemplate = kctMicro;
    // Switched off steps must leave nothing behind: no scheme rows, no stored settings and no
    // messages.
    options.InstallSchemes = false;
    options.SaveSourceSettings = false;
    const TKrBooksSetupResult r = TKrBooksSetup::Execute(&Context, options, QStringLiteral("ewa"));
    EXPECT_FALSE(r.YearCreated);
    EXPECT_EQ(r.Year.Id, year.Id);
    EXPECT_EQ(r.Accounts, static_cast<int>(KrChartTemplateAccounts(kctMicro).size()));
    QStringList messages = r.Messages;
    messages.removeAll(QString::fromUtf8("Włączono plan amortyzacji bilansowej środków trwałych w latach roku."));
    EXPECT_EQ(messages.size(), 2); // the year and the chart: no schemes, no settings
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_schemat")), 0);
    EXPECT_FALSE(Context.Settings().Load(Firm.Id).Stored);
}

TEST_F(KrLinkTest, SetUpNeedsTheRightToEditTheChart)
{
    const TKrBooksSetupOptions options = TKrBooksSetup::DefaultOptions(Firm.Id, EncodeDate(2025, 1, 1));
    // Two ways to be refused: the first user in the loop lacks upEdit, this one has it but is
    // signed out. Both get the same message.
    TUser signedOut = KrLinkUser({upView, upAdd, upEdit});
    signedOut.Id = 0;
    for (const TUser& user : {KrLinkUser({upView, upAdd}), signedOut}) {
        Context.SetUser(user);
        EXPECT_EQ(MessageOf([&] { TKrBooksSetup::Execute(&Context, options, QStringLiteral("ewa")); }),
                  NoPermissionMessage(upEdit));
    }
    // The rights are checked before anything is written, so not even the year remains.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_rok")), 0);
    EXPECT_EQ(MessageOf([&] { TKrBooksSetup::Execute(nullptr, options, QStringLiteral("ewa")); }),
              QString::fromUtf8("Brak kontekstu ksiąg rachunkowych."));
}

TEST_F(KrLinkTest, AFailedLaterStepLeavesNoYearAccountOrScheme)
{
    // Makes the database refuse any row of source settings, which are saved last. The failure thus
    // comes after the year, periods, accounts and schemes have been written, and tests the
    // rollback of them all.
    TDbQuery trigger(Db.Connection(), QStringLiteral("CREATE TRIGGER kr_test_no_settings BEFORE INSERT ON kr_zrodlo_ustawienia "
                                                     "BEGIN SELECT RAISE(ABORT, 'ustawienia zablokowane'); END"));
    trigger.ExecSQL();
    const TKrBooksSetupOptions options = TKrBooksSetup::DefaultOptions(Firm.Id, EncodeDate(2025, 1, 1));
    const QString error = MessageOf([&] { TKrBooksSetup::Execute(&Context, options, QStringLiteral("ewa")); });
    // The refused settings row, the last step: everything before it goes back too.
    EXPECT_EQ(error, QString::fromUtf8("Nie można zapisać zmian: naruszają one reguły poprawności danych."));
    for (const char* table : {"kr_rok", "kr_okres", "kr_konto", "kr_schemat", "kr_konto_kategorii", "kr_zrodlo_ustawienia"})
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0) << table;
    // The failed set-up must also end its transaction, otherwise later work on this connection
    // would join it.
    EXPECT_FALSE(Db.Connection().InTransaction());
}

TEST_F(KrLinkTest, SourceSchemesNeedBothRepositories)
{
    const QString message = QString::fromUtf8("Instalacja schematów źródeł wymaga repozytoriów ksiąg i schematów.");
    // One repository is missing at a time, so each is checked by itself; the message is the same,
    // and nothing is installed through the one that is there.
    EXPECT_EQ(MessageOf([&] { TKrSourceSchemes::Install(nullptr, &Context.Schemes(), Firm.Id, QStringLiteral("ewa")); }), message);
    EXPECT_EQ(MessageOf([&] { TKrSourceSchemes::Install(&Context.Books(), nullptr, Firm.Id, QStringLiteral("ewa")); }), message);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_schemat")), 0);
}
