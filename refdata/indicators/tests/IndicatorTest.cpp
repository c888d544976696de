// The indicator catalog, the value store, the file parser and the service on a temporary database.

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uLogger.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "refdata/indicators/uIndicatorService.h"
#include "refdata/schemas/uXmlSchemaRepository.h"

#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

// Builds an unsaved value. The amount is passed as text with a decimal point, so it reaches
// Currency without going through a binary floating-point number. Id, Source and EnteredBy keep
// their defaults.
TIndicatorValue Value(const QString& ACode, TDateTime ADay, const char* AValue, const QString& AAct = QString())
{
    TIndicatorValue v;
    v.Code = ACode;
    v.ValidFrom = ADay;
    v.Value = Currency::FromString(QString::fromLatin1(AValue));
    v.LegalAct = AAct;
    return v;
}

// Gives an amount as text with a point and two decimals, whatever the regional settings. Third and
// fourth decimals do not show, so a check that depends on them has to compare in another way.
QString Amount(Currency A) { return FormatCurr(QStringLiteral("0.00"), A, TFormatSettings::Invariant()); }

// Gives each test a repository on the test database and a service on top of it. The service works
// through a plain pointer to the repository, so Service is declared after Repository: members are
// destroyed in reverse order and the service goes first.
class IndicatorTest : public TTestDatabaseTest {
protected:
    TSignedInAdmin SignedIn;
    std::unique_ptr<TIndicatorRepository> Repository;
    std::unique_ptr<TIndicatorService> Service;
    void SetUp() override
    {
        Repository = std::make_unique<TIndicatorRepository>(&Db.Connection());
        Repository->CreateSchema();
        Service = std::make_unique<TIndicatorService>(Repository.get());
    }
    // Some tests install their own session user. It is cleared here so that it cannot carry over
    // into the next test of the same process.
    void TearDown() override { SetSessionUser(nullptr); }
};

} // namespace

// Checks the definition table, the lookup by code, the amount formats, the validation rules and
// the search for the value in force. It needs no database.
TEST(IndicatorCatalogTest, DefinitionsUnitsAndValidation)
{
    const TIndicatorDefinitions all = IndicatorDefinitions();
    ASSERT_EQ(all.size(), 102u);
    int optional = 0, total = 0;
    // The cast relies on the groups being numbered from 0 to IndicatorGroupCount - 1 without gaps.
    // The group sizes must add up to the size of the whole table, which fails if a definition
    // belongs to a group outside that range.
    for (int g = 0; g < IndicatorGroupCount; ++g) {
        const auto group = static_cast<TIndicatorGroup>(g);
        total += int(IndicatorDefinitionsOfGroup(group).size());
        EXPECT_FALSE(IndicatorGroupLegalBasis(group).isEmpty());
        // The lower bound also catches a group without a case in the switch, because that one
        // would return an empty text.
        EXPECT_GE(IndicatorGroupRequirements(group).size(), 280) << g;
        EXPECT_LE(IndicatorGroupRequirements(group).size(), 924) << g;
    }
    for (const auto& d : all)
        optional += d.Optional ? 1 : 0;
    EXPECT_EQ(total, 102);
    EXPECT_EQ(optional, 5);
    TIndicatorDefinition d;
    // The lookup drops spaces and upper-cases, so the padded lower-case code is found and the
    // definition carries the catalog spelling.
    EXPECT_TRUE(FindIndicatorDefinition(QStringLiteral("  km_motocykl "), d));
    EXPECT_EQ(d.Code, QStringLiteral("KM_MOTOCYKL"));
    // Inner spaces are dropped too: this becomes KMMOTOCYKL_X, which matches no row.
    EXPECT_FALSE(FindIndicatorDefinition(QStringLiteral("KM MOTOCYKL_X"), d));

    // Amounts and rates show at least two decimals and up to four, so 5652 gives 5 652,00 while
    // 1399.8125 keeps its four decimals. Kilometres show decimals only when there are some, hence
    // plain 300.
    EXPECT_EQ(FormatIndicatorAmount(TIndicatorUnit::iuAmount, Currency::FromInt(5652)), QStringLiteral("5 652,00 zł"));
    EXPECT_EQ(FormatIndicatorAmount(TIndicatorUnit::iuAmount, Currency::FromString(QStringLiteral("1399.8125"))),
              QStringLiteral("1 399,8125 zł"));
    EXPECT_EQ(FormatIndicatorAmount(TIndicatorUnit::iuPercent, Currency::FromString(QStringLiteral("19.52"))), QStringLiteral("19,52%"));
    EXPECT_EQ(FormatIndicatorAmount(TIndicatorUnit::iuRatePerKm, Currency::FromString(QStringLiteral("0.89"))), QStringLiteral("0,89 zł/km"));
    EXPECT_EQ(FormatIndicatorAmount(TIndicatorUnit::iuKilometers, Currency::FromInt(300)), QStringLiteral("300 km"));

    const TDateTime day = EncodeDate(2026, 1, 1);
    // The cases sit at the edges of the rules, and an empty text means the value is valid. XYZ
    // also has the amount 0, yet the unknown code is reported, because only the first broken rule
    // is named. The last permitted day and exactly 100 percent pass; 100.0001, one smallest
    // Currency step more, does not. The legal act has 201 characters against a limit of 200.
    const struct {
        TIndicatorValue V;
        const char* Error;
    } cases[] = {
        {Value(QString(), day, "1"), "Wybierz wskaźnik."},
        {Value(QStringLiteral("XYZ"), day, "0"), "Nieznany wskaźnik \"XYZ\"."},
        {Value(QStringLiteral("ZUS_CHOROBOWA"), EncodeDate(1989, 12, 31), "1"),
         "Podaj datę, od której obowiązuje wartość (1990-01-01 - 2099-12-31)."},
        {Value(QStringLiteral("ZUS_CHOROBOWA"), EncodeDate(2099, 12, 31), "1"), ""},
        {Value(QStringLiteral("ZUS_CHOROBOWA"), day, "-1"), "Wartość wskaźnika \"Składka chorobowa\" musi być większa od zera."},
        {Value(QStringLiteral("ZUS_CHOROBOWA"), day, "100"), ""},
        {Value(QStringLiteral("ZUS_CHOROBOWA"), day, "100.0001"), "Wartość wskaźnika \"Składka chorobowa\" nie może przekraczać 100,00%."},
        {Value(QStringLiteral("ZUS_CHOROBOWA"), day, "1", QString(201, QLatin1Char('a'))), "Akt prawny może mieć najwyżej 200 znaków."},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(c.V.Validate(error), QString::fromUtf8(c.Error).isEmpty());
        EXPECT_EQ(error, QString::fromUtf8(c.Error));
    }
    // A code outside the catalog has neither name nor unit, so the caption falls back to the code
    // and the bare number.
    EXPECT_TRUE(Value(QStringLiteral("OTHER"), day, "1").Caption().startsWith(QStringLiteral("OTHER: 1,00 od 2026-01-01")));

    // The start day itself counts as in force: the day before the first value finds nothing, and 1
    // January 2026 already finds the second one. The lower-case code matches as well.
    const TIndicatorValues list = {Value(QStringLiteral("X"), EncodeDate(2025, 1, 1), "1"), Value(QStringLiteral("X"), day, "2")};
    TIndicatorValue found;
    EXPECT_FALSE(FindValidIndicatorValue(list, QStringLiteral("x"), EncodeDate(2024, 12, 31), found));
    ASSERT_TRUE(FindValidIndicatorValue(list, QStringLiteral("x"), day, found));
    EXPECT_EQ(Amount(found.Value), QStringLiteral("2.00"));
}

// Checks the file parser on good and bad rows, then the content of the built-in values, then how
// two lists are merged.
TEST(IndicatorFileTest, ParsingBuiltInsAndMerging)
{
    // The text starts with a byte order mark and ends its lines with a bare carriage return, both
    // of which the parser has to accept. In the wage row the escape takes exactly four hex digits,
    // so it is a no-break space followed by 806, and the amount reads as 4806.00.
    const QString text = QString(QChar(0xFEFF)) + QStringLiteral(
        "# komentarz\r"
        "KOD;OBOWIAZUJE_OD;WARTOSC;AKT_PRAWNY\r"
        "zus_choroBowa;2026-01-01;2,45;Ustawa\r"
        "ZUS_CHOROBOWA;2026-1-01;2,45\r"
        "ZUS_RENTOWA;2026-02-30;8\r"
        "NOWY_WSKAZNIK;2026-01-01;1\r"
        "ZUS_PODSTAWA;2026-01-01;1.234,56\r"
        "ZUS_PODSTAWA;2026-01-01;12,34567\r"
        "ZUS_PODSTAWA;2026-01-01;0\r"
        "ZUS_PODSTAWA;2026-01-01\r"
        "MINIMALNE_WYNAGRODZENIE;2026-01-01;4\u00A0806,00;Dz.U.;poz. 1\r"
        "ZUS_CHOROBOWA;2026-01-01;2.5;Nowe\r");
    const TIndicatorCatalogFile file = ParseIndicatorFile(text, QStringLiteral("plik"));
    // Of the ten data rows seven are rejected, and the last one replaces the first, since both
    // give ZUS_CHOROBOWA for the same day. The replacement keeps the earlier position, so index 0
    // holds 2.50 with the act of the last row.
    ASSERT_EQ(file.Values.size(), 2u);
    EXPECT_EQ(file.Values[0].Code, QStringLiteral("ZUS_CHOROBOWA"));
    EXPECT_EQ(Amount(file.Values[0].Value), QStringLiteral("2.50"));
    EXPECT_EQ(file.Values[0].LegalAct, QStringLiteral("Nowe"));
    EXPECT_EQ(Amount(file.Values[1].Value), QStringLiteral("4806.00"));
    // Only the first three semicolons separate fields; a further one belongs to the legal act.
    EXPECT_EQ(file.Values[1].LegalAct, QStringLiteral("Dz.U.;poz. 1"));
    // A bad row costs a warning and not the file. Row numbers count the comment and the header, so
    // the first data row is row 3. The fourth row lacks the legal act and is reported only for its
    // date, because three fields are enough; row 10 has two. Row 9 carries the message of
    // Validate.
    EXPECT_EQ(file.Warnings,
              (QStringList{QStringLiteral("wiersz 4: nieprawidłowa data \"2026-1-01\" (rrrr-mm-dd)"),
                           QStringLiteral("wiersz 5: nieprawidłowa data \"2026-02-30\" (rrrr-mm-dd)"),
                           QStringLiteral("wiersz 6: nieznany wskaźnik \"NOWY_WSKAZNIK\" (nowsza wersja programu?)"),
                           QStringLiteral("wiersz 7: nieprawidłowa wartość \"1.234,56\""),
                           QStringLiteral("wiersz 8: nieprawidłowa wartość \"12,34567\""),
                           QStringLiteral("wiersz 9: Wartość wskaźnika \"Najniższa podstawa składek przedsiębiorcy (60% prognozowanego "
                                          "przeciętnego wynagrodzenia)\" musi być większa od zera."),
                           QStringLiteral("wiersz 10: za mało pól (kod;obowiazuje_od;wartosc;akt_prawny)"),
                           QStringLiteral("wiersz 12: powtórzona wartość ZUS_CHOROBOWA od 2026-01-01 - obowiązuje ten wiersz")}));
    // The first line that is neither blank nor a comment must be the header. Here it uses a comma
    // and lacks fields, so the whole file is skipped with a single warning and the row below it is
    // not reported separately.
    const TIndicatorCatalogFile noHeader = ParseIndicatorFile(QStringLiteral("\n# x\nkod,obowiazuje_od\nA;1;2"), QString());
    EXPECT_TRUE(noHeader.Values.empty());
    EXPECT_EQ(noHeader.Warnings, QStringList{QStringLiteral("wiersz 3: brak nagłówka „kod;obowiazuje_od;wartosc;akt_prawny” - plik pominięty")});
    // With nothing but comments there is no line to point at, so the warning has no row number.
    EXPECT_EQ(ParseIndicatorFile(QStringLiteral("# tylko komentarz"), QString()).Warnings,
              QStringList{QStringLiteral("brak nagłówka „kod;obowiazuje_od;wartosc;akt_prawny” - plik pominięty")});

    const TIndicatorValues builtIn = BuiltInIndicatorValues();
    EXPECT_EQ(builtIn.size(), 194u);
    // A missing value is reported with its code and the test goes on, so one run shows each gap
    // among these checks.
    const auto valueOn = [&](const char* ACode, TDateTime ADay) {
        TIndicatorValue v;
        EXPECT_TRUE(FindValidIndicatorValue(builtIn, QString::fromLatin1(ACode), ADay, v)) << ACode;
        return Amount(v.Value);
    };
    const TDateTime start = EncodeDate(2025, 1, 1);
    // The expected rates can be checked against each other with the formulas in the group texts.
    // With a reference rate of 5.75, adding 3.5 gives 9.25, adding 5.5 and doubling gives 22.50,
    // and adding 10 gives 15.75. The reduced and raised tax rates are 50% and 150% of 14.50, that
    // is 7.25 and 21.75.
    EXPECT_EQ(valueOn("ODSETKI_USTAWOWE", start), QStringLiteral("9.25"));
    EXPECT_EQ(valueOn("ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE", start), QStringLiteral("22.50"));
    EXPECT_EQ(valueOn("ODSETKI_HANDLOWE", start), QStringLiteral("15.75"));
    EXPECT_EQ(valueOn("ODSETKI_PODATKOWE", start), QStringLiteral("14.50"));
    EXPECT_EQ(valueOn("ODSETKI_PODATKOWE_OBNIZONE", start), QStringLiteral("7.25"));
    EXPECT_EQ(valueOn("ODSETKI_PODATKOWE_PODWYZSZONE", start), QStringLiteral("21.75"));
    EXPECT_EQ(valueOn("ODSETKI_PODATKOWE", EncodeDate(2026, 3, 5)), QStringLiteral("10.50"));
    // The built-in values must pass the same Validate rules as other values; a failure names the
    // code and the broken rule.
    for (const TIndicatorValue& v : builtIn) {
        QString error;
        EXPECT_TRUE(v.Validate(error)) << v.Code.toStdString() << " " << error.toStdString();
    }

    // For one code and day the last value wins but keeps the place of the first, and letter case
    // does not matter. A goes from 1 to 3 within the first list and to 5 through the lower-case
    // row of the second, still at index 0.
    const TIndicatorValues merged =
        MergeIndicatorValues({Value(QStringLiteral("A"), start, "1"), Value(QStringLiteral("B"), start, "2"), Value(QStringLiteral("A"), start, "3")},
                             {Value(QStringLiteral("C"), start, "4"), Value(QStringLiteral("a"), start, "5")});
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(Amount(merged[0].Value), QStringLiteral("5.00"));
    EXPECT_EQ(merged[1].Code, QStringLiteral("B"));
    EXPECT_EQ(merged[2].Code, QStringLiteral("C"));
}

// Walks supplied and manual values through the repository. The steps build on each other: later
// checks count on the rows left by earlier ones.
TEST_F(IndicatorTest, StoreKeepsManualAndSuppliedApart)
{
    const TDateTime day = EncodeDate(2026, 1, 1);
    // Both spellings mean the same code and day, so one row is written. The message below shows
    // 2,45%, so in a supplied batch the first row wins, unlike in the parser and the merge.
    ASSERT_EQ(Repository->SaveCatalogValues({Value(QStringLiteral("ZUS_CHOROBOWA"), day, "2.45"),
                                             Value(QStringLiteral("zus_chorobowa"), day, "2.5")}),
              1);
    TIndicatorValue manual = Value(QStringLiteral("ZUS_CHOROBOWA"), day, "2.6");
    EXPECT_EQ(MessageOf<EIndicatorError>([&] { Repository->SaveManual(manual); }),
              QStringLiteral("Wartość obowiązująca od 2026-01-01 jest już dostarczona przez QEV (Składka chorobowa: 2,45% od 2026-01-01) - "
                             "nie można jej zastąpić wartością wpisaną ręcznie."));
    // On a free day the same value is accepted. SaveManual writes the new Id back into manual, and
    // by that Id the second save recognises its own row instead of reporting a clash.
    manual.ValidFrom = EncodeDate(2026, 2, 1);
    Repository->SaveManual(manual);
    ASSERT_GT(manual.Id, 0);
    Repository->SaveManual(manual); // its own day again
    // This value has no Id yet, so it counts as a new row and collides with the manual one on that
    // day.
    TIndicatorValue other = Value(QStringLiteral("ZUS_CHOROBOWA"), EncodeDate(2026, 2, 1), "2.7");
    EXPECT_EQ(MessageOf<EIndicatorError>([&] { Repository->SaveManual(other); }),
              QStringLiteral("Wartość obowiązująca od 2026-02-01 jest już wpisana (Składka chorobowa: 2,60% od 2026-02-01) - zmień "
                             "istniejącą wartość."));
    // A supplied batch never displaces the manual day, a correction never touches it, a bad value writes nothing.
    EXPECT_EQ(Repository->SaveCatalogValues({Value(QStringLiteral("ZUS_CHOROBOWA"), EncodeDate(2026, 2, 1), "9")}), 0);
    EXPECT_EQ(Repository->UpdateCatalogValues({Value(QStringLiteral("ZUS_CHOROBOWA"), EncodeDate(2026, 2, 1), "9")}), 0);
    // The first row of this batch is valid and the second is not. The count of 2 below, one
    // supplied and one manual row, proves that the valid one was not kept either.
    EXPECT_EQ(MessageOf<EIndicatorError>([&] {
                  Repository->SaveCatalogValues({Value(QStringLiteral("ZUS_RENTOWA"), day, "8"), Value(QStringLiteral("ZUS_RENTOWA"), day, "0")});
              }),
              QStringLiteral("Nieprawidłowa wartość wskaźnika ZUS_RENTOWA od 2026-01-01: Wartość wskaźnika \"Składki rentowe\" musi być "
                             "większa od zera."));
    EXPECT_EQ(Repository->ValueCount(), 2);
    TIndicatorValue found;
    // A value stays in force until the next one starts: 31 January still finds the value of 1
    // January, although another begins on 1 February. The day before the first value finds
    // nothing.
    ASSERT_TRUE(Repository->FindValidAt(QStringLiteral("zus_chorobowa"), EncodeDate(2026, 1, 31), found));
    EXPECT_EQ(found.ValidFrom, day);
    EXPECT_FALSE(Repository->FindValidAt(QStringLiteral("ZUS_CHOROBOWA"), EncodeDate(2025, 12, 31), found));
    ASSERT_TRUE(Repository->FindValue(QStringLiteral("ZUS_CHOROBOWA"), day, found));
    // Only manual values can be deleted. Deleting the same Id a second time raises an error
    // instead of passing silently.
    EXPECT_EQ(MessageOf<EIndicatorError>([&] { Repository->Delete(found.Id); }),
              QStringLiteral("Wartości dostarczonej przez QEV nie można usunąć (Składka chorobowa: 2,45% od 2026-01-01)."));
    Repository->Delete(manual.Id);
    EXPECT_EQ(MessageOf<EIndicatorError>([&] { Repository->Delete(manual.Id); }),
              QStringLiteral("Wartość wskaźnika o identyfikatorze %1 nie istnieje - mogła zostać usunięta.").arg(manual.Id));
    ASSERT_EQ(Repository->SaveCatalogValues({Value(QStringLiteral("ZUS_FGSP"), day, "0.1")}), 1);
    ASSERT_TRUE(Repository->FindValue(QStringLiteral("ZUS_FGSP"), day, found));
    // Raw counts ten-thousandths, so 0.1 is 1000. Comparing the integer shows that the amount
    // comes back from the database exactly, which a text with two decimals could not.
    EXPECT_EQ(found.Value.Raw(), 1000);
}

TEST_F(IndicatorTest, UpdateFromCatalogAndContributions)
{
    // On an empty table the built-in values are all new. The second run finds them stored and
    // unchanged and must report nothing to do.
    TIndicatorUpdateResult result = Service->UpdateFromCatalog();
    EXPECT_EQ(result.Message(), QStringLiteral("Wskaźniki: zapisano nowych wartości 194."));
    EXPECT_EQ(Service->UpdateFromCatalog().Message(), QStringLiteral("Wskaźniki są aktualne."));

    // The contributions are the base of 5652.00 times each rate, rounded to the grosz. For example
    // 19.52% is 1103.2704 and gives 1103.27, 1.67% is 94.3884 and gives 94.39, and 2.45% is
    // 138.474 and gives 138.47.
    const TZusContributions full = Service->ComputeZusContributions(EncodeDate(2026, 1, 1), false, true);
    EXPECT_EQ(Amount(full.Base), QStringLiteral("5652.00"));
    EXPECT_EQ(Amount(full.Pension), QStringLiteral("1103.27"));
    EXPECT_EQ(Amount(full.Disability), QStringLiteral("452.16"));
    EXPECT_EQ(Amount(full.Sickness), QStringLiteral("138.47"));
    EXPECT_EQ(Amount(full.Accident), QStringLiteral("94.39"));
    EXPECT_EQ(Amount(full.LaborFund), QStringLiteral("138.47"));
    // The preferential base is 30% of the minimum wage, 4806.00 times 0.3, which is 1441.80. It
    // lies below that wage, so no Labour Fund contribution is due, and the last argument leaves
    // out the sickness contribution.
    const TZusContributions preferential = Service->ComputeZusContributions(EncodeDate(2026, 1, 1), true, false);
    EXPECT_EQ(Amount(preferential.Base), QStringLiteral("1441.80"));
    EXPECT_TRUE(preferential.LaborFund.IsZero());
    EXPECT_TRUE(preferential.Sickness.IsZero());
    EXPECT_TRUE(preferential.Summary().contains(QStringLiteral("chorobowa nie opłaca")));
    EXPECT_TRUE(full.Summary().startsWith(QStringLiteral("Składki pełne od 2026-01-01 (5 652,00 zł): emerytalna 1 103,27 zł")));

    // Halves are rounded away from zero, so 12.345 and -12.345 both grow in size, while 0.0049
    // falls to 0.00.
    const struct {
        const char* In;
        const char* Out;
    } grosz[] = {{"0.005", "0.01"}, {"0.0049", "0.00"}, {"12.345", "12.35"}, {"-12.345", "-12.35"}, {"12.3449", "12.34"}};
    for (const auto& g : grosz)
        EXPECT_EQ(Amount(TIndicatorService::RoundToGrosz(Currency::FromString(QString::fromLatin1(g.In)))), QString::fromLatin1(g.Out));

    TIndicatorValue v;
    QString error;
    // The day lies before the first stored base. TryGetValue reports this by its result and a text
    // with the catalog name, without throwing.
    EXPECT_FALSE(Service->TryGetValue(QStringLiteral("ZUS_PODSTAWA"), EncodeDate(2024, 12, 31), v, error));
    EXPECT_EQ(error, QStringLiteral("Brak wartości wskaźnika \"Najniższa podstawa składek przedsiębiorcy (60% prognozowanego przeciętnego "
                                    "wynagrodzenia)\" obowiązującej w dniu 2024-12-31 - zaktualizuj wskaźniki lub wpisz wartość ręcznie."));
    // The base of 2026 holds through the last day of the year and the next one starts on 1 January
    // 2027.
    EXPECT_EQ(Amount(Service->GetValue(QStringLiteral(" zus_podstawa "), EncodeDate(2026, 12, 31))), QStringLiteral("5652.00"));
    EXPECT_EQ(Amount(Service->GetValue(QStringLiteral("ZUS_PODSTAWA"), EncodeDate(2027, 1, 1))), QStringLiteral("6019.80"));
    EXPECT_EQ(Service->GetValidValues(TIndicatorGroup::igZusBases, EncodeDate(2026, 6, 1)).size(), 13u);
    EXPECT_EQ(Amount(Service->GetValue(QStringLiteral("ZUS_ZDROWOTNA_PODSTAWA_WYCHOWAWCZY"), EncodeDate(2025, 4, 1))), QStringLiteral("620.00"));
}

TEST_F(IndicatorTest, StoredIndicatorFileCorrectsSuppliedValues)
{
    // The built-in values are stored first, so that the rows of the file below count as
    // corrections and not as new values.
    Service->UpdateFromCatalog();
    TXmlSchemaRepository schemas(&Db.Connection());
    schemas.CreateSchema();
    TXmlSchemaFile file;
    file.FileName = QStringLiteral("wskazniki.csv");
    file.Structure = IndicatorFileStructure;
    file.Code = QStringLiteral("WSKAZNIKI (1)");
    file.ValidFrom = EncodeDate(2025, 1, 1);
    // The file holds one row with a bad date, one rate that differs from the stored one and one
    // that does not. The spaces around the last legal act must not make it a correction.
    file.Content = QString(QChar(0xFEFF))
                 + QStringLiteral("kod;obowiazuje_od;wartosc;akt_prawny\r"
                                  "ZUS_WYPADKOWA;2026-1-01;1,80;\r"
                                  "KM_MOTOCYKL;2025-01-01;0,70;Dz.U. 2023 poz. 5\r"
                                  "KM_MOTOROWER;2025-01-01;0,42;  Dz.U. 2023 poz. 5  \r");
    schemas.Add(file);
    // ServerCatalog returns a reference, so the assignment replaces the reader that the service
    // calls for its server values.
    Service->ServerCatalog() = TIndicatorSchemaSource::Reader(&schemas);
    EXPECT_EQ(Service->ServerValues().Source, QStringLiteral("WSKAZNIKI (1), wskazniki.csv"));
    TTempDir logs;
    qputenv("QEV_LOG_DIRECTORY", logs.Path().toUtf8());
    // The variable belongs to the whole process, so it is cleared even when an ASSERT leaves the
    // test early. Being declared after logs, the guard runs before the temporary directory object
    // is destroyed.
    const auto restore = qScopeGuard([] { qunsetenv("QEV_LOG_DIRECTORY"); });
    const TIndicatorUpdateResult result = Service->UpdateFromCatalog();
    QFile log(LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList warned = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n")).filter(QStringLiteral("Plik wskaźników QEV"));
    // The bad row must reach the log once per update, labelled with the source of the file.
    ASSERT_EQ(warned.size(), 1);
    EXPECT_TRUE(warned[0].endsWith(QStringLiteral("Plik wskaźników QEV (WSKAZNIKI (1), wskazniki.csv): wiersz 2: nieprawidłowa data "
                                                  "\"2026-1-01\" (rrrr-mm-dd)")))
        << warned[0].toStdString();
    EXPECT_EQ(result.Corrected, 1);
    EXPECT_EQ(result.Added, 0);
    EXPECT_EQ(result.Message(), QStringLiteral("Wskaźniki: zapisano nowych wartości 0, poprawiono według danych QEV 1."));
    EXPECT_EQ(Service->ServerValues().Warnings,
              QStringList{QStringLiteral("wiersz 2: nieprawidłowa data \"2026-1-01\" (rrrr-mm-dd)")});
    EXPECT_EQ(Amount(Service->GetValue(QStringLiteral("KM_MOTOCYKL"), EncodeDate(2025, 6, 1))), QStringLiteral("0.70"));

    // A failing file reader is a warning; the built-in values still arrive.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM wskaznik_wartosc WHERE kod = 'KM_MOTOROWER'"));
    // The deletion above gives the built-in values something to add; without it the result could
    // not show that they were still processed after the reader threw.
    Service->ServerCatalog() = []() -> TIndicatorCatalogFile { throw Exception(QStringLiteral("brak pliku")); };
    const TIndicatorUpdateResult again = Service->UpdateFromCatalog();
    EXPECT_TRUE(again.Succeeded());
    EXPECT_EQ(again.Added, 2); // the maximum from 17 January 2023 and its restatement on 1 January 2025
}

TEST_F(IndicatorTest, ManualValuesNeedTheRight)
{
    // Two identities are kept apart here. The right to change values comes from the session user,
    // jan or admin, while EnteredBy is taken from the CurrentUser of the service, which stays
    // anna.
    Service->CurrentUser() = QStringLiteral("anna");
    TIndicatorValue v = Value(QStringLiteral("MINIMALNE_WYNAGRODZENIE"), EncodeDate(2028, 1, 1), "5100");
    TFixedSessionUser::Install(QStringLiteral("jan"), false);
    EXPECT_EQ(MessageOf<EIndicatorError>([&] { Service->SaveManualValue(v); }), QStringLiteral("Brak uprawnień do zmian wskaźników."));
    EXPECT_EQ(Repository->ValueCount(), 0);
    EXPECT_TRUE(Service->UpdateFromCatalog().Succeeded()); // the supplied fill runs for any user
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    // Saving completes v itself: the author, the source and the Id that the deletion needs are
    // read from it afterwards.
    Service->SaveManualValue(v);
    EXPECT_EQ(v.EnteredBy, QStringLiteral("anna"));
    EXPECT_EQ(v.Source, TIndicatorSource::isManual);
    Service->DeleteManualValue(v.Id);
    EXPECT_EQ(MessageOf<EIndicatorError>([&] { Service->DeleteManualValue(v.Id); }),
              QStringLiteral("Wartość wskaźnika o identyfikatorze %1 nie istnieje - mogła zostać usunięta.").arg(v.Id));
}

// Checks that a year's value is looked up for 1 January, and that each way of having no value ends
// in zero and not in an exception.
TEST_F(IndicatorTest, ValueForYearIsTheOneInForceOnTheFirstOfJanuary)
{
    const QString limit = QStringLiteral("VAT_ZWOLNIENIE_PODMIOTOWE");
    EXPECT_TRUE(IndicatorValueForYear(Service.get(), limit, 2026).IsZero()) << "nothing stored yet";
    Service->UpdateFromCatalog();
    EXPECT_EQ(Amount(IndicatorValueForYear(Service.get(), limit, 2026)), QStringLiteral("240000.00"));
    EXPECT_EQ(Amount(IndicatorValueForYear(Service.get(), limit, 2025)), QStringLiteral("200000.00"));
    // A value from 2 January is not the year's value yet.
    TIndicatorValue second = Value(limit, EncodeDate(2027, 1, 2), "260000");
    Service->SaveManualValue(second);
    EXPECT_EQ(Amount(IndicatorValueForYear(Service.get(), limit, 2027)), QStringLiteral("240000.00"));
    EXPECT_TRUE(IndicatorValueForYear(Service.get(), limit, 2024).IsZero());
    EXPECT_TRUE(IndicatorValueForYear(Service.get(), QStringLiteral("NIE_MA_TAKIEGO"), 2026).IsZero());
    EXPECT_TRUE(IndicatorValueForYear(nullptr, limit, 2026).IsZero());
    // Dropping the table makes the next query fail. It has to be the last step, because the store
    // cannot be used afterwards.
    Db.Connection().ExecSQL(QStringLiteral("DROP TABLE wskaznik_wartosc"));
    EXPECT_TRUE(IndicatorValueForYear(Service.get(), limit, 2026).IsZero()) << "a database error counts as no value";
}
