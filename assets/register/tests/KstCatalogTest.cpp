/*
 * Checks the KŚT catalogue, which parses two semicolon-separated texts, a classification and a
 * list of depreciation rates, and answers questions about a symbol from them. The helpers build
 * small texts, load them with Load and hand back either a filled catalogue or the message of the
 * failure. From there the tests follow the data through lookup, description, the choice of a rate
 * and the fallback to the rate list when no classification is present. The last test needs no
 * catalogue, because its rules work on the symbol text, with amounts and ages passed in as
 * arguments.
 */
#include "assets/register/uKstCatalog.h"
#include "platform/testing/MessageOf.h"
#include "refdata/schemas/uXmlSchema.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Load skips the first line whatever it holds, so a text built in these tests has to start with a
// header or its first data row is lost.
const QString KstItemsHeader = QStringLiteral("symbol;poziom;nazwa\n");
const QString KstRatesHeader = QStringLiteral("pozycja;stawka;symbol;zakres;nazwa\n");

// Eleven rows over three levels, where the level equals the length of the symbol: 7 is a group, 74
// a subgroup, 741 a kind. Group 9 has no children, which lets Describe be checked without a
// parent.
QString KstSampleItems()
{
    // The byte order mark, the CRLF line ends and the blank row must all leave no trace in the
    // result: a carriage return left behind would end up in the last field, the name, and break
    // the exact comparisons.
    return QStringLiteral("\uFEFFsymbol;poziom;nazwa\r\n"
                          "0;1;GRUNTY\r\n"
                          "01;2;GRUNTY\r\n"
                          "010;3;Grunty orne, sady, łąki, pastwiska\r\n"
                          "1;1;BUDYNKI I LOKALE, SPÓŁDZIELCZE PRAWO DO LOKALU UŻYTKOWEGO\r\n"
                          "11;2;BUDYNKI MIESZKALNE\r\n"
                          "110;3;Budynki mieszkalne\r\n"
                          "\r\n"
                          "7;1;ŚRODKI TRANSPORTU\r\n"
                          "74;2;POJAZDY MECHANICZNE\r\n"
                          "741;3;Samochody osobowe\r\n"
                          "745;3;Samochody specjalne; inne\r\n"
                          "9;1;INWENTARZ ŻYWY\r\n");
}

// C marks a row that covers the whole symbol and W one that covers just part of it; only a C row
// can become the default rate. Symbol 745 has two W rows, so its default has to come from the
// shorter symbol 74.
QString KstSampleRates()
{
    // The row for 74 stands before the one for 741, so a result that starts with 741 shows
    // ordering by symbol length and not by place in the text. Rates use a decimal comma.
    return QStringLiteral("pozycja;stawka;symbol;zakres;nazwa\n"
                          "01;2,5;10;C;Budynki niemieszkalne\n"
                          "01;10;010;W;Plantacje wikliny\n"
                          "01;1,5;110;W;Budynki mieszkalne\n"
                          "07;14;745;W;Trolejbusy; samochody ciężarowe elektryczne\n"
                          "07;18;745;W;Samochody elektryczne pozostałe\n"
                          "07;14;74;C;Pojazdy mechaniczne\n"
                          "07;20;741;C;Samochody osobowe\n"
                          "07;20;7;W;Środki transportu wybrane\n");
}

TKstCatalog KstSample()
{
    TKstCatalog c;
    c.Load(KstSampleItems(), KstSampleRates(), QStringLiteral("próbka"));
    return c;
}

// Returns the message of the EKstError thrown by Load, or an empty string when the load succeeds,
// so one comparison covers both outcomes.
QString KstLoadError(const QString& AItems, const QString& ARates)
{
    TKstCatalog c;
    return MessageOf<EKstError>([&] { c.Load(AItems, ARates, QString()); });
}

} // namespace

TEST(KstCatalog, LoadErrorsName_TheLineCountingTheHeader)
{
    const QString okItems = KstItemsHeader + QStringLiteral("7;1;ŚRODKI TRANSPORTU\n");
    const QString okRates = KstRatesHeader + QStringLiteral("07;20;741;C;Samochody osobowe\n");
    struct Case { QString Items, Rates, Message; };
    // A classification row needs three fields, a numeric level from 1 to 3 and a symbol of exactly
    // that many characters, so 74 at level 1 fails. A rate row needs five fields, a symbol that is
    // not blank, scope C or W, and a rate above 0 and up to 100 written with a comma, so 2.5
    // fails. The message quotes the rejected row unchanged.
    const Case cases[] = {
        {KstItemsHeader, okRates, KstNoDataMessage},
        {QStringLiteral("7;1;ŚRODKI TRANSPORTU\n"), okRates, KstNoDataMessage}, // header skipped though data
        {okItems, KstRatesHeader, KstNoDataMessage},
        {KstItemsHeader + QStringLiteral("7412;3;X\n"), okRates,
         QStringLiteral("Niepoprawny wiersz klasyfikacji KŚT (2): 7412;3;X")},
        {KstItemsHeader + QStringLiteral("7;1;A\n\n7412;4;X"), okRates,
         QStringLiteral("Niepoprawny wiersz klasyfikacji KŚT (4): 7412;4;X")},
        {KstItemsHeader + QStringLiteral("74;1;X"), okRates, QStringLiteral("Niepoprawny wiersz klasyfikacji KŚT (2): 74;1;X")},
        {KstItemsHeader + QStringLiteral("7;1"), okRates, QStringLiteral("Niepoprawny wiersz klasyfikacji KŚT (2): 7;1")},
        {KstItemsHeader + QStringLiteral("7;a;X"), okRates, QStringLiteral("Niepoprawny wiersz klasyfikacji KŚT (2): 7;a;X")},
        {okItems, KstRatesHeader + QStringLiteral("07;0;741;C;X"),
         QStringLiteral("Niepoprawny wiersz wykazu stawek amortyzacyjnych (2): 07;0;741;C;X")},
        {okItems, KstRatesHeader + QStringLiteral("07;100,01;741;C;X"),
         QStringLiteral("Niepoprawny wiersz wykazu stawek amortyzacyjnych (2): 07;100,01;741;C;X")},
        {okItems, KstRatesHeader + QStringLiteral("07;20;741;X;X"),
         QStringLiteral("Niepoprawny wiersz wykazu stawek amortyzacyjnych (2): 07;20;741;X;X")},
        {okItems, KstRatesHeader + QStringLiteral("07;20; ;C;X"),
         QStringLiteral("Niepoprawny wiersz wykazu stawek amortyzacyjnych (2): 07;20; ;C;X")},
        {okItems, KstRatesHeader + QStringLiteral("07;20;741;C"),
         QStringLiteral("Niepoprawny wiersz wykazu stawek amortyzacyjnych (2): 07;20;741;C")},
        {okItems, KstRatesHeader + QStringLiteral("07;2.5;741;C;X"),
         QStringLiteral("Niepoprawny wiersz wykazu stawek amortyzacyjnych (2): 07;2.5;741;C;X")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KstLoadError(c.Items, c.Rates), c.Message) << c.Items.toStdString() << c.Rates.toStdString();
    // The upper bound is inclusive: 100 loads, while 100,01 in the table above does not.
    EXPECT_EQ(KstLoadError(okItems, KstRatesHeader + QStringLiteral("07;100;741;C;X")), QString());
}

// What stays after a failure is the part of the new text read before the bad row, not the earlier
// contents. Load drops the old data first, so a caller that needs the previous catalogue must load
// into a separate object.
TEST(KstCatalog, FailedLoadKeepsWhatWasReadBefore)
{
    TKstCatalog c = KstSample();
    EXPECT_THROW(c.Load(KstItemsHeader + QStringLiteral("7;1;A\n8;2;B\n"), KstSampleRates(), QStringLiteral("x")),
                 EKstError);
    // The sample had eleven items; the one left is row 7 of the failing text, since row 8 claims
    // level 2 with a single digit. The rates are empty because the classification is read first
    // and the rate text was never reached.
    ASSERT_EQ(c.Items().size(), 1);
    EXPECT_EQ(c.Items().at(0).Symbol, u"7");
    EXPECT_TRUE(c.Rates().isEmpty());
}

TEST(KstCatalog, FindsAndDescribes)
{
    const TKstCatalog c = KstSample();
    EXPECT_EQ(c.Source(), u"próbka");
    EXPECT_EQ(c.Items().size(), 11);
    TKstItem i;
    // Spaces around the symbol are ignored, but a space inside it, as in 74 1 below, makes it a
    // different symbol that is not found.
    ASSERT_TRUE(c.TryFind(QStringLiteral(" 745 "), i));
    EXPECT_EQ(i.Name, u"Samochody specjalne; inne"); // the last field takes the semicolons
    EXPECT_EQ(i.Level, 3);
    EXPECT_FALSE(c.TryFind(QStringLiteral("74 1"), i));
    EXPECT_FALSE(c.TryFind(QStringLiteral("7410"), i));
    // A failed search clears the output item, which still held 745 from the earlier hit, so stale
    // data can't be taken for a result.
    EXPECT_TRUE(i.Symbol.isEmpty());

    // The parents come from the prefixes of the symbol: 741 gives group 7 and subgroup 74. A
    // shorter symbol leaves out the levels it does not have.
    EXPECT_EQ(c.Describe(QStringLiteral("741")),
              u"741 Samochody osobowe (grupa 7: ŚRODKI TRANSPORTU, podgrupa 74: POJAZDY MECHANICZNE)");
    EXPECT_EQ(c.Describe(QStringLiteral("74")), u"74 POJAZDY MECHANICZNE (grupa 7: ŚRODKI TRANSPORTU)");
    EXPECT_EQ(c.Describe(QStringLiteral("9")), u"9 INWENTARZ ŻYWY");
    EXPECT_EQ(c.Describe(QStringLiteral("999")), u"Symbol KŚT 999 nie występuje w klasyfikacji.");

    // Kinds are the level 3 items, so 9 is missing from the list even though nothing stands below
    // it.
    QStringList kinds;
    for (const TKstItem& k : c.Kinds())
        kinds << k.Symbol;
    EXPECT_EQ(kinds.join(u','), u"010,110,741,745");
}

// A rate row applies when its symbol is a prefix of the one asked for. Longer prefixes come first,
// and rows with equal symbols keep the order of the text.
TEST(KstCatalog, RatesMostSpecificFirstAndDefault)
{
    const TKstCatalog c = KstSample();
    auto texts = [&](const QString& ASymbol) {
        QStringList r;
        for (const TKstRate& rate : c.RatesFor(ASymbol))
            r << rate.Text();
        return r;
    };
    EXPECT_EQ(texts(QStringLiteral("741")),
              (QStringList{u"20% - poz. 07, KŚT 741: Samochody osobowe"_qs, u"14% - poz. 07, KŚT 74: Pojazdy mechaniczne"_qs,
                           u"20% - poz. 07, KŚT 7: Środki transportu wybrane"_qs}));
    EXPECT_EQ(texts(QStringLiteral("  741 ")), texts(QStringLiteral("741")));
    // Two rows for 745, one for 74 and one for 7. The row for 741 shares the prefix 74 but is no
    // prefix of 745.
    EXPECT_EQ(texts(QStringLiteral("745")).size(), 4);
    EXPECT_EQ(texts(QStringLiteral("745")).at(1), u"18% - poz. 07, KŚT 745: Samochody elektryczne pozostałe");
    EXPECT_TRUE(texts(QString()).isEmpty());
    EXPECT_TRUE(texts(QStringLiteral("1")).isEmpty()); // a longer row never applies to a shorter symbol
    // No item 101 exists in the sample classification, yet the row for 10 still applies: rates are
    // matched by symbol alone.
    EXPECT_EQ(texts(QStringLiteral("101")), QStringList{u"2,5% - poz. 01, KŚT 10: Budynki niemieszkalne"_qs});

    TKstRate r;
    ASSERT_TRUE(c.DefaultRate(QStringLiteral("741"), r));
    EXPECT_EQ(r.Text(), u"20% - poz. 07, KŚT 741: Samochody osobowe");
    ASSERT_TRUE(c.DefaultRate(QStringLiteral("745"), r)); // the subgroup's whole row
    EXPECT_EQ(r.Rate, Currency::FromInt(14));
    // The one row matching 110 has scope W, so there is no default. The output must then be blank,
    // although it held the row for 74 a moment ago.
    EXPECT_FALSE(c.DefaultRate(QStringLiteral("110"), r));
    EXPECT_TRUE(r.Symbol.isEmpty() && r.Rate.IsZero());
}

// A text of the full shape: 10 groups, 56 subgroups, 308 kinds and 143 rates (69 C, 74 W).
TEST(KstCatalog, FullSizeTextLoadsWhole)
{
    // The texts are generated to reach the full counts, so a row dropped or read twice shows up in
    // the totals.
    QString items = KstItemsHeader, rates = KstRatesHeader;
    int subgroups = 0, kinds = 0;
    for (int g = 0; g <= 9; ++g) {
        items += QStringLiteral("%1;1;GRUPA %1\n").arg(g);
        const int subs = g < 6 ? 6 : 5; // 6×6 + 4×5 = 56
        for (int s = 0; s < subs; ++s, ++subgroups) {
            items += QStringLiteral("%1%2;2;PODGRUPA\n").arg(g).arg(s);
            const int n = subgroups < 28 ? 6 : 5; // 28×6 + 28×5 = 308
            for (int k = 0; k < n; ++k, ++kinds)
                items += QStringLiteral("%1%2%3;3;Rodzaj; opis\n").arg(g).arg(s).arg(k);
        }
    }
    // The rates run from 1,5 to 40,5, inside the accepted range, and the symbols from 100 to 242.
    // The first 69 rows have scope C and the other 74 have W.
    for (int i = 0; i < 143; ++i)
        rates += QStringLiteral("0%1;%2,5;%3;%4;Pozycja\n").arg(i % 8 + 1).arg(i % 40 + 1).arg(100 + i).arg(i < 69 ? QStringLiteral("C") : QStringLiteral("W"));
    TKstCatalog c;
    c.Load(items, rates, QStringLiteral("x"));
    // Indexed directly by level, with slot 0 unused. Four slots are enough because Load refuses a
    // level above 3.
    int levels[4] = {};
    for (const TKstItem& i : c.Items())
        ++levels[i.Level];
    // 10 + 56 + 308 = 374.
    EXPECT_EQ(c.Items().size(), 374);
    EXPECT_EQ(levels[1], 10);
    EXPECT_EQ(levels[2], 56);
    EXPECT_EQ(levels[3], 308);
    EXPECT_EQ(c.Kinds().size(), 308);
    ASSERT_EQ(c.Rates().size(), 143);
    EXPECT_EQ(std::count_if(c.Rates().begin(), c.Rates().end(), [](const TKstRate& r) { return r.WholeSymbol; }), 69);
}

// The program carries the rate list but no copy of the classification: the built-in catalog answers from the
// rate list alone and says what is missing.
TEST(KstCatalog, BuiltInWithoutTheClassificationAnswersFromTheRateList)
{
    // Without a repository CreateFrom gives the same catalogue as CreateBuiltIn, so both go
    // through the same checks. They are taken by reference because a unique_ptr can't be copied.
    for (const auto& c : {TKstCatalog::CreateBuiltIn(), TKstCatalog::CreateFrom(nullptr, 0)}) {
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->HasClassification());
        EXPECT_TRUE(c->Kinds().isEmpty());
        EXPECT_EQ(c->Rates().size(), 143);
        EXPECT_EQ(c->MissingDataText(), KstNoClassificationMessage);
        EXPECT_TRUE(c->MissingDataText().startsWith(QStringLiteral("Brak danych klasyfikacji KŚT")));
        TKstRate rate;
        ASSERT_TRUE(c->DefaultRate(QStringLiteral("487"), rate));
        EXPECT_EQ(rate.Rate, Currency::FromInt(30));
        EXPECT_EQ(rate.Name, QStringLiteral("Zespoły komputerowe"));
        EXPECT_EQ(c->Describe(QStringLiteral("487")), QStringLiteral("Symbol KŚT 487 - w wykazie stawek: KŚT 487 Zespoły komputerowe."));
        EXPECT_EQ(c->Describe(QStringLiteral("999")), QStringLiteral("Symbol KŚT 999 nie występuje w wykazie stawek amortyzacyjnych."));
    }
    const auto c = TKstCatalog::CreateBuiltIn();
    struct Case { const char* Symbol; const char* Error; bool Unlisted; };
    // Two separate answers are checked. SymbolError judges the shape, exactly three digits, while
    // UnlistedSymbolText reports a well-formed symbol that no rate row covers, such as 999. A
    // malformed symbol gets just the error, so the user does not see two messages for one mistake.
    const Case cases[] = {
        {"487", "", false},
        {"491", "", false},   // under the row of group 4
        {"011", "", false},   // land needs no rate
        {"999", "", true},
        {"48", "Symbol 48 nie jest rodzajem KŚT - wpisz rodzaj (3 cyfry).", false},
        {"4871", "Symbol 4871 nie jest rodzajem KŚT - wpisz rodzaj (3 cyfry).", false},
        {"48a", "Symbol 48a nie jest rodzajem KŚT - wpisz rodzaj (3 cyfry).", false},
    };
    for (const Case& k : cases) {
        const QString symbol = QString::fromLatin1(k.Symbol);
        EXPECT_EQ(c->SymbolError(symbol), QString::fromUtf8(k.Error)) << k.Symbol;
        EXPECT_EQ(!c->UnlistedSymbolText(symbol).isEmpty(), k.Unlisted) << k.Symbol;
    }
    // With the classification the symbol is a kind of it, and the rate list does not decide.
    const TKstCatalog full = KstSample();
    // 74 is in the classification, but as a subgroup. Once a classification is loaded a symbol
    // must be one of its kinds, and the message changes to say so.
    EXPECT_EQ(full.SymbolError(QStringLiteral("74")), QStringLiteral("Symbol 74 nie jest rodzajem KŚT 2016 - wybierz rodzaj z klasyfikacji."));
    EXPECT_TRUE(full.SymbolError(QStringLiteral("741")).isEmpty());
    EXPECT_TRUE(full.UnlistedSymbolText(QStringLiteral("999")).isEmpty());
    EXPECT_TRUE(full.MissingDataText().isEmpty());

    // Loading the rates alone follows the same rule as Load: a header without rows is an error and
    // not an empty list.
    TKstCatalog empty;
    EXPECT_EQ(MessageOf<EKstError>([&] { empty.LoadRates(KstRatesHeader, QString()); }), KstNoDataMessage);
}

// The rate list comes with the program; one line of classification is enough to load it.
TEST(KstCatalog, ShippedRateListHoldsThePublishedRows)
{
    QString rates;
    for (const TXmlSchemaFile& f : BuiltInSchemaFiles())
        if (f.Structure == u"KST_STAWKI") {
            rates = f.Content;
            EXPECT_EQ(f.FileName, u"kst_stawki.csv");
            EXPECT_EQ(f.Code, u"Wykaz stawek amortyzacyjnych (stan 1.04.2026)");
        }
    // If no built-in file has this structure the text stays empty, and the test stops here instead
    // of failing later with a misleading load error.
    ASSERT_FALSE(rates.isEmpty());
    TKstCatalog c;
    c.Load(KstItemsHeader + QStringLiteral("7;1;ŚRODKI TRANSPORTU\n"), rates, QString());
    ASSERT_EQ(c.Rates().size(), 143);
    QSet<QString> positions;
    for (const TKstRate& r : c.Rates())
        positions.insert(r.Position);
    // Positions are kept as text, with their leading zero.
    EXPECT_EQ(positions, (QSet<QString>{"01", "02", "03", "04", "05", "06", "07", "08"}));

    // Default is the row DefaultRate picks and First the most specific row of RatesFor; an empty
    // text means there is none. They differ when the most specific row covers part of its symbol:
    // 629 has its own row at 20%, but the default is the 10% of group 6.
    struct Case { const char* Symbol; const char* Default; const char* First; };
    const Case cases[] = {
        {"101", "2,5% - poz. 01, KŚT 10: Budynki niemieszkalne", "2,5% - poz. 01, KŚT 10: Budynki niemieszkalne"},
        {"110", "", "2,5% - poz. 01, KŚT 110: Placówki opiekuńczo-wychowawcze, domy opieki społecznej bez opieki medycznej"},
        {"010", "", "10% - poz. 01, KŚT 010: Plantacje wikliny"},
        {"487", "30% - poz. 04, KŚT 487: Zespoły komputerowe", "30% - poz. 04, KŚT 487: Zespoły komputerowe"},
        {"629", "10% - poz. 06, KŚT 6: Urządzenia techniczne", "20% - poz. 06, KŚT 629: Telefony komórkowe"},
        {" 741 ", "20% - poz. 07, KŚT 741: Samochody osobowe", "20% - poz. 07, KŚT 741: Samochody osobowe"},
        {"803", "20% - poz. 08, KŚT 8: Narzędzia, przyrządy, ruchomości i wyposażenie",
         "14% - poz. 08, KŚT 803: Maszyny biurowe piszące, liczące i licząco-piszące; Dalekopisy do maszyn matematycznych"},
        {"325", "14% - poz. 03, KŚT 325: Silniki powietrzne", "14% - poz. 03, KŚT 325: Silniki powietrzne"},
        {"581", "20% - poz. 05, KŚT 581: Maszyny do robót budowlanych", "20% - poz. 05, KŚT 581: Maszyny do robót budowlanych"},
        {"910", "", ""},
    };
    for (const Case& k : cases) {
        const QString s = QString::fromUtf8(k.Symbol);
        TKstRate r;
        // The rate is read only after DefaultRate has returned true, since a failed call leaves it
        // blank.
        EXPECT_EQ(c.DefaultRate(s, r) ? r.Text() : QString(), QString::fromUtf8(k.Default)) << k.Symbol;
        // The list can be empty, as for 910, and calling first() on an empty QList is not allowed.
        const QList<TKstRate> all = c.RatesFor(s);
        EXPECT_EQ(all.isEmpty() ? QString() : all.first().Text(), QString::fromUtf8(k.First)) << k.Symbol;
    }
    // A symbol named at two rates keeps both rows, in the list's order.
    const QList<TKstRate> electric = c.RatesFor(QStringLiteral("745"));
    ASSERT_GE(electric.size(), 2);
    EXPECT_EQ(electric.at(0).Rate, Currency::FromInt(14));
    EXPECT_EQ(electric.at(1).Rate, Currency::FromInt(18));
    EXPECT_FALSE(electric.at(0).WholeSymbol || electric.at(1).WholeSymbol);
}

TEST(KstCatalog, GroupRules)
{
    EXPECT_EQ(KstGroup(QStringLiteral(" 741")), u'7');
    // A blank symbol has no group and gives the null character, which matches no digit.
    EXPECT_EQ(KstGroup(QStringLiteral("  ")), QChar(0));
    EXPECT_EQ(KstNotDepreciableText(QString()), QString());
    EXPECT_EQ(KstNotDepreciableText(QStringLiteral("010")), u"Grunty nie podlegają amortyzacji (art. 22c pkt 1 ustawy o PIT).");
    const QString flats = QStringLiteral("Budynki i lokale mieszkalne nie podlegają amortyzacji (art. 22c pkt 2 ustawy o PIT).");
    // The kind decides here, not the group or subgroup: 110 and 122 are residential, while 121
    // shares its subgroup with 122 and gets no text.
    EXPECT_EQ(KstNotDepreciableText(QStringLiteral("110")), flats);
    EXPECT_EQ(KstNotDepreciableText(QStringLiteral("122")), flats);
    EXPECT_EQ(KstNotDepreciableText(QStringLiteral("121")), QString());
    EXPECT_EQ(KstNotDepreciableText(QStringLiteral("101")), QString());

    // The neighbours 741 and 742 show that a passenger car is singled out within group 7: it loses
    // the degressive method and the de minimis write-off that 742 keeps. The coefficients are
    // written as text so that 1.4 is converted to Currency without passing through a binary
    // fraction.
    struct Case { const char* Symbol; bool Car, Building, Degressive, DeMinimis, NewOneOff; const char* Coefficient; };
    const Case cases[] = {
        {"010", false, false, false, false, false, "1"},
        {"101", false, true, false, false, false, "1.4"},
        {"291", false, true, false, false, false, "1.4"},
        {"343", false, false, true, true, true, "1.4"},
        {"487", false, false, true, true, true, "2"},
        {"629", false, false, true, true, true, "2"},
        {"741", true, false, false, false, false, "1.4"},
        {"742", false, false, true, true, false, "1.4"},
        {"803", false, false, true, true, true, "2"},
        {"910", false, false, false, false, false, "1"},
        {"", false, false, false, false, false, "1"},
    };
    for (const Case& c : cases) {
        const QString s = QString::fromLatin1(c.Symbol);
        EXPECT_EQ(IsPassengerCarKst(s), c.Car) << c.Symbol;
        EXPECT_EQ(IsBuildingKst(s), c.Building) << c.Symbol;
        EXPECT_EQ(IsDegressiveKst(s), c.Degressive) << c.Symbol;
        EXPECT_EQ(IsDeMinimisOneOffKst(s), c.DeMinimis) << c.Symbol;
        EXPECT_EQ(IsNewAssetOneOffKst(s), c.NewOneOff) << c.Symbol;
        EXPECT_EQ(KstMaxCoefficient(s), Currency::FromString(QString::fromLatin1(c.Coefficient))) << c.Symbol;
    }

    const Currency k25 = Currency::FromInt(25000), k50 = Currency::FromInt(50000);
    // For this building the numbers follow 40 years less the last argument, with a floor of 120
    // months: (40 - 5) * 12 = 420, while (40 - 35) * 12 = 60 is raised to 120. With -1 the result
    // is the floor.
    EXPECT_EQ(IndividualMinMonths(QStringLiteral("101"), k25, false, 35), 120);
    EXPECT_EQ(IndividualMinMonths(QStringLiteral("101"), k25, false, 5), 420);
    EXPECT_EQ(IndividualMinMonths(QStringLiteral("101"), k25, false, -1), 120);
    // With the flag set, the result for 201 is 36 months and the 5 passed as the last argument
    // does not lengthen it.
    EXPECT_EQ(IndividualMinMonths(QStringLiteral("201"), k25, true, 5), 36);
    // The value sets the period for 487, and both limits belong to the lower band: 25 000 still
    // gives 24 months and 50 000 still gives 36, while the slightest tested excess over 50 000
    // gives 60.
    EXPECT_EQ(IndividualMinMonths(QStringLiteral("487"), k25, false, -1), 24);
    EXPECT_EQ(IndividualMinMonths(QStringLiteral("487"), k50, false, -1), 36);
    EXPECT_EQ(IndividualMinMonths(QStringLiteral("487"), k50 + Currency::FromRaw(100), false, -1), 60);
    // A car gets 30 months at the same value that gives 487 its 36, so the group is looked at
    // before the value bands.
    EXPECT_EQ(IndividualMinMonths(QStringLiteral("741"), k50, false, -1), 30);
    // Zero stands for no period at all, as land is not depreciated; callers must not divide by it.
    EXPECT_EQ(IndividualMinMonths(QStringLiteral("010"), k50, false, -1), 0);
}
