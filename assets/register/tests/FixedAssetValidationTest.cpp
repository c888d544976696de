/*
 * Checks the rules that accept, warn about or refuse a fixed asset card and a change to it. The
 * card tests start from a valid card, alter a few fields and compare the kind of result, the field
 * it points to and the exact Polish message. ValidateFixedAsset takes the card, an optional
 * catalogue and the sum of improvements made before the transition; ValidateFixedAssetChange takes
 * a change together with its card and answers with a text alone. Since one result is returned per
 * card, the expectations also fix which rule wins when several apply. A small hand-written
 * catalogue serves most tests, and the built-in one covers the situation where only the rate list
 * is available.
 */
#include "assets/register/uFixedAsset.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Takes decimal text so that limits one grosz apart, such as 12000.01 against 12000, are
// represented exactly.
Currency FvAmount(const char* AText) { return Currency::FromString(QString::fromUtf8(AText)); }

// A classification and rate list just large enough for the cases below, built on first use and
// then shared read-only by the tests. Changing a row here can alter the expected result of several
// cases.
const TKstCatalog& FvCatalog()
{
    static const TKstCatalog c = [] {
        TKstCatalog k;
        // The classification has three levels, and only a three-digit symbol of level 3 can be
        // chosen. The rate list may name a shorter symbol that covers those below it: 101 has no
        // row of its own and takes 2,5% from 10. Symbol 749 is deliberately in the classification
        // but without a rate, neither for itself nor for 74 or 7.
        k.Load(QStringLiteral("symbol;poziom;nazwa\n0;1;GRUNTY\n01;2;GRUNTY\n010;3;Grunty orne\n011;3;Sady\n"
                              "1;1;BUDYNKI\n10;2;BUDYNKI NIEMIESZKALNE\n101;3;Budynki przemysłowe\n"
                              "4;1;MASZYNY\n48;2;MASZYNY DO PRZETWARZANIA\n487;3;Zespoły komputerowe\n"
                              "7;1;ŚRODKI TRANSPORTU\n74;2;POJAZDY MECHANICZNE\n741;3;Samochody osobowe\n749;3;Inne pojazdy\n"),
               QStringLiteral("pozycja;stawka;symbol;zakres;nazwa\n01;2,5;10;C;Budynki niemieszkalne\n"
                              "01;10;010;W;Plantacje wikliny\n04;30;487;C;Zespoły komputerowe\n"
                              "07;20;741;C;Samochody osobowe\n"),
               QStringLiteral("test"));
        return k;
    }();
    return c;
}

// A card that passes every test: a computer set at its list rate.
TFixedAsset FvCard()
{
    // Acquisition and use do not fall after 10 January, so moving a single date to 11 January is
    // enough to break the order of acquisition, use and entry.
    TFixedAsset a = NewFixedAsset(1, fakTangible, EncodeDate(2025, 1, 10));
    a.InventoryNumber = QStringLiteral("ST/1");
    a.Name = QStringLiteral("Serwer");
    a.KstSymbol = QStringLiteral("487");
    // The value lies above the 10 000 zł limit of the low-value write-off, so cases about that
    // limit have to set their own value.
    a.InitialValue = FvAmount("12000");
    // Exactly the list rate of 487: a higher one would be an error and a lower one a warning, and
    // either would spoil the plain success expected of this card.
    a.Rate = Currency::FromInt(30);
    return a;
}

// One row of the table: a change applied to a fresh FvCard and the result expected from it.
struct TFvCase {
    const char* Name;
    // Gets the card by reference, so one row can alter several fields when a rule needs a
    // combination, for example building, method and basis together.
    std::function<void(TFixedAsset&)> Change;
    TStatusKind Kind;
    TFixedAssetField Field;
    const char* Message;
    // Comes last with a default so that rows can leave it out; a row sets it to false to validate
    // without any catalogue.
    bool WithCatalog = true;
};

} // namespace

// Where several rules could apply, the expected row shows the precedence. An entry in February at
// a lowered rate earns two warnings, and the one about the entry month is returned. Reordering the
// checks in the validator can therefore break rows whose own rule has not changed.
TEST(FixedAssetValidation, CardRulesInOrder)
{
    // Rows often sit right at a limit: 23 months against 24 for a used asset, 119 against 120 for
    // an investment in someone else's building, 10 000.01 against 10 000 for the low-value
    // write-off. A new asset at exactly 3 500 is refused, as its value must exceed that sum. The
    // coefficient does not excuse too high a base rate: 3% × 1,2 for symbol 101 still fails,
    // because 3 is compared with the listed 2,5 by itself. Subgroup 48 is refused only when a
    // catalogue is there to recognise it.
    const TFvCase cases[] = {
        {"valid", [](TFixedAsset&) {}, TStatusKind::skSuccess, fafNone,
         "Dane poprawne: Środek trwały, wartość 12 000,00 zł, Liniowa 30%."},
        {"no number", [](TFixedAsset& a) { a.InventoryNumber = QStringLiteral("  "); }, TStatusKind::skError, fafInventoryNumber,
         "Podaj numer inwentarzowy (liczbę porządkową w ewidencji)."},
        {"long number", [](TFixedAsset& a) { a.InventoryNumber = QString(31, u'1'); }, TStatusKind::skError, fafInventoryNumber,
         "Numer inwentarzowy może mieć najwyżej 30 znaków."},
        {"long notes", [](TFixedAsset& a) { a.Notes = QString(501, u'x'); }, TStatusKind::skError, fafNotes,
         "Dokument, przyczyna likwidacji albo uwagi są za długie."},
        {"no symbol", [](TFixedAsset& a) { a.KstSymbol.clear(); }, TStatusKind::skError, fafKst,
         "Wybierz symbol Klasyfikacji Środków Trwałych (rodzaj, 3 cyfry)."},
        {"subgroup", [](TFixedAsset& a) { a.KstSymbol = QStringLiteral("48"); }, TStatusKind::skError, fafKst,
         "Symbol 48 nie jest rodzajem KŚT 2016 - wybierz rodzaj z klasyfikacji."},
        {"subgroup, no catalog", [](TFixedAsset& a) { a.KstSymbol = QStringLiteral("48"); }, TStatusKind::skSuccess, fafNone,
         "Dane poprawne: Środek trwały, wartość 12 000,00 zł, Liniowa 30%.", false},
        {"010 linear", [](TFixedAsset& a) { a.KstSymbol = QStringLiteral("010"); a.Rate = Currency::FromInt(10); },
         TStatusKind::skSuccess, fafNone, "Dane poprawne: Środek trwały, wartość 12 000,00 zł, Liniowa 10%."},
        {"011 linear", [](TFixedAsset& a) { a.KstSymbol = QStringLiteral("011"); }, TStatusKind::skError, fafMethod,
         "Grunty nie podlegają amortyzacji (art. 22c pkt 1 ustawy o PIT). Wybierz „Bez amortyzacji”."},
        {"011 none", [](TFixedAsset& a) { a.KstSymbol = QStringLiteral("011"); a.Method = dmNone; }, TStatusKind::skSuccess,
         fafNone, "Dane poprawne: Środek trwały, wartość 12 000,00 zł, Bez amortyzacji."},
        {"old use", [](TFixedAsset& a) { a.AcquisitionDate = EncodeDate(1949, 12, 31); }, TStatusKind::skError,
         fafAcquisitionDate, "Data nabycia lub przyjęcia do używania jest niepoprawna."},
        {"use before acquisition", [](TFixedAsset& a) { a.AcquisitionDate = EncodeDate(2025, 1, 11); }, TStatusKind::skError,
         fafUseDate, "Data przyjęcia do używania nie może być wcześniejsza niż data nabycia."},
        {"entry before use", [](TFixedAsset& a) { a.UseDate = EncodeDate(2025, 1, 11); }, TStatusKind::skError, fafEntryDate,
         "Data wprowadzenia do ewidencji nie może być wcześniejsza niż przyjęcie do używania."},
        {"zero value", [](TFixedAsset& a) { a.InitialValue = Currency(); }, TStatusKind::skError, fafValue,
         "Wartość początkowa musi być większa od 0."},
        {"value over limit", [](TFixedAsset& a) { a.InitialValue = FvAmount("1000000000"); }, TStatusKind::skError, fafValue,
         "Wartość początkowa musi być większa od 0."},
        {"use over 100", [](TFixedAsset& a) { a.BusinessUsePercent = FvAmount("100.01"); }, TStatusKind::skError,
         fafBusinessUse, "Część używana w działalności musi wynosić od 0,01 do 100%."},
        {"no rate", [](TFixedAsset& a) { a.Rate = Currency(); }, TStatusKind::skError, fafRate,
         "Podaj stawkę amortyzacyjną (od 0,01 do 100%)."},
        {"101 at 3%", [](TFixedAsset& a) { a.KstSymbol = QStringLiteral("101"); a.Rate = Currency::FromInt(3); },
         TStatusKind::skError, fafRate,
         "Stawka 3% jest wyższa niż w wykazie stawek amortyzacyjnych (2,5%) - wyższą stawkę daje tylko współczynnik podwyższenia."},
        {"101 at 3% × 1,2",
         [](TFixedAsset& a) { a.KstSymbol = QStringLiteral("101"); a.Rate = Currency::FromInt(3); a.Coefficient = FvAmount("1.2"); },
         TStatusKind::skError, fafRate,
         "Stawka 3% jest wyższa niż w wykazie stawek amortyzacyjnych (2,5%) - wyższą stawkę daje tylko współczynnik podwyższenia."},
        {"101 at 2%", [](TFixedAsset& a) { a.KstSymbol = QStringLiteral("101"); a.Rate = Currency::FromInt(2); },
         TStatusKind::skWarning, fafRate, "Stawka obniżona względem wykazu (2,5%) - art. 22i ust. 5."},
        {"two warnings: entry month first",
         [](TFixedAsset& a) { a.KstSymbol = QStringLiteral("101"); a.Rate = Currency::FromInt(2); a.EntryDate = EncodeDate(2025, 2, 3); },
         TStatusKind::skWarning, fafEntryDate,
         "Wprowadzenie do ewidencji po miesiącu przyjęcia do używania jest ujawnieniem (art. 22d ust. 2) - odpisy od miesiąca po wprowadzeniu."},
        {"car without vehicle", [](TFixedAsset& a) { a.KstSymbol = QStringLiteral("741"); a.Rate = Currency::FromInt(20); },
         TStatusKind::skWarning, fafVehicle,
         "Samochód osobowy - powiąż go z pojazdem z kartoteki (limit wartości w kosztach, art. 23 ust. 1 pkt 4)."},
        {"no rate row", [](TFixedAsset& a) { a.KstSymbol = QStringLiteral("749"); }, TStatusKind::skError, fafRate,
         "Wykaz stawek nie ma stawki dla symbolu 749 - wybierz stawkę indywidualną albo inny symbol KŚT."},
        {"linear coefficient over group's", [](TFixedAsset& a) { a.KstSymbol = QStringLiteral("101"); a.Rate = Currency::FromInt(2); a.Coefficient = FvAmount("1.5"); },
         TStatusKind::skError, fafCoefficient, "Współczynnik podwyższenia stawki dla tej grupy KŚT - od 1 do 1,4 (art. 22i ust. 2)."},
        {"degressive of a building", [](TFixedAsset& a) { a.KstSymbol = QStringLiteral("101"); a.Method = dmDegressive; a.Coefficient = FvAmount("2"); },
         TStatusKind::skError, fafMethod,
         "Metoda degresywna dotyczy maszyn i urządzeń z grup 3–6 i 8 KŚT oraz środków transportu bez samochodów osobowych (art. 22k ust. 1)."},
        {"degressive at 1,0", [](TFixedAsset& a) { a.Method = dmDegressive; }, TStatusKind::skError, fafCoefficient,
         "Współczynnik metody degresywnej: większy od 1 i najwyżej 2,0."},
        {"individual without basis", [](TFixedAsset& a) { a.Method = dmIndividual; a.IndividualMonths = 60; },
         TStatusKind::skError, fafIndividual,
         "Stawka indywidualna - wskaż podstawę: używany, ulepszony albo inwestycja w obcym środku trwałym (art. 22j)."},
        {"individual too short",
         [](TFixedAsset& a) { a.Method = dmIndividual; a.IndividualBasis = ibUsed; a.IndividualMonths = 23; },
         TStatusKind::skError, fafIndividual,
         "Okres amortyzacji przy stawce indywidualnej nie może być krótszy niż 24 miesięcy (art. 22j ust. 1)."},
        {"individual foreign building",
         [](TFixedAsset& a) { a.KstSymbol = QStringLiteral("101"); a.Method = dmIndividual; a.IndividualBasis = ibForeignInvestment; a.ShortBuilding = true; a.IndividualMonths = 119; },
         TStatusKind::skError, fafIndividual,
         "Okres amortyzacji przy stawce indywidualnej nie może być krótszy niż 120 miesięcy (art. 22j ust. 1)."},
        {"individual of land",
         [](TFixedAsset& a) { a.KstSymbol = QStringLiteral("010"); a.Method = dmIndividual; a.IndividualBasis = ibUsed; a.IndividualMonths = 60; },
         TStatusKind::skError, fafIndividual, "Stawki indywidualnej nie stosuje się do tej grupy KŚT."},
        {"low value over 10 000", [](TFixedAsset& a) { a.Method = dmOneOffLowValue; a.InitialValue = FvAmount("10000.01"); },
         TStatusKind::skError, fafMethod, "Jednorazowy odpis bez limitu tylko przy wartości początkowej do 10 000 zł (art. 22f ust. 3)."},
        {"de minimis of a car", [](TFixedAsset& a) { a.KstSymbol = QStringLiteral("741"); a.Method = dmOneOffDeMinimis; },
         TStatusKind::skError, fafMethod, "Jednorazowa amortyzacja de minimis - grupy 3–8 KŚT bez samochodów osobowych (art. 22k ust. 7)."},
        {"new at 3 500", [](TFixedAsset& a) { a.Method = dmOneOffNew; a.InitialValue = FvAmount("3500"); },
         TStatusKind::skError, fafValue,
         "Jednorazowa amortyzacja fabrycznie nowych środków - wartość pojedynczego środka musi przekraczać 3 500 zł (art. 22k ust. 15)."},
        {"new, rest without rate", [](TFixedAsset& a) { a.Method = dmOneOffNew; a.OneOffAmount = FvAmount("5000"); a.Rate = Currency(); },
         TStatusKind::skError, fafRate, "Reszta wartości ponad jednorazowy odpis - podaj stawkę (od stycznia następnego roku, art. 22k ust. 8)."},
        {"new, negative amount", [](TFixedAsset& a) { a.Method = dmOneOffNew; a.OneOffAmount = FvAmount("-1"); },
         TStatusKind::skError, fafOneOffAmount, "Kwota jednorazowego odpisu nie może być ujemna."},
        {"new under 10 000", [](TFixedAsset& a) { a.Method = dmOneOffNew; a.InitialValue = FvAmount("9000"); },
         TStatusKind::skWarning, fafValue,
         "Wartość poniżej 10 000 zł - odpis jednorazowy tylko, gdy łączna wartość co najmniej dwóch nowych środków nabytych w roku wynosi 10 000 zł (art. 22k ust. 15 pkt 2)."},
        {"seasonal one-off", [](TFixedAsset& a) { a.Method = dmOneOffLowValue; a.InitialValue = FvAmount("9000"); a.SeasonMonths = SeasonMask(4, 10); },
         TStatusKind::skError, fafSeason,
         "Amortyzacja sezonowa - metoda liniowa albo degresywna (roczna kwota odpisów rozłożona na miesiące sezonu)."},
        {"VAT part over 100", [](TFixedAsset& a) { a.InputVat = FvAmount("100"); a.VatDeductionPercent = FvAmount("101"); },
         TStatusKind::skError, fafVat, "Część odliczonego VAT musi wynosić od 0 do 100%."},
        {"opening over base", [](TFixedAsset& a) { a.OpeningAccumulated = FvAmount("12000.01"); }, TStatusKind::skError, fafOpening,
         "Umorzenie przed przejściem do programu musi mieścić się w wartości początkowej (z ulepszeniami sprzed przejścia)."},
        {"opening year over opening", [](TFixedAsset& a) { a.OpeningAccumulated = FvAmount("100"); a.OpeningYearDepreciation = FvAmount("100.01"); },
         TStatusKind::skError, fafOpening, "Odpisy roku przejścia nie mogą przekraczać umorzenia przed przejściem."},
        {"disposal without kind", [](TFixedAsset& a) { a.DisposalDate = EncodeDate(2026, 1, 1); }, TStatusKind::skError, fafDisposal,
         "Wybierz sposób wyksięgowania (sprzedaż, likwidacja, niedobór...)."},
        {"liquidation without reason", [](TFixedAsset& a) { a.DisposalDate = EncodeDate(2026, 1, 1); a.DisposalKind = dkLiquidation; },
         TStatusKind::skError, fafDisposal, "Podaj przyczynę likwidacji (art. 22n ust. 2 pkt 13)."},
        {"sale at an unknown rate",
         [](TFixedAsset& a) { a.DisposalDate = EncodeDate(2026, 1, 1); a.DisposalKind = dkSale; a.DisposalValue = FvAmount("10"); a.DisposalVatRate = QStringLiteral("7"); },
         TStatusKind::skError, fafDisposal, "Nieznana stawka VAT zbycia: 7."},
        {"donation with VAT, no value",
         [](TFixedAsset& a) { a.DisposalDate = EncodeDate(2026, 1, 1); a.DisposalKind = dkDonation; a.DisposalVatRate = QStringLiteral("23"); },
         TStatusKind::skError, fafDisposal, "Podaj wartość rynkową z dnia przekazania - podstawę VAT (art. 29a ust. 2 ustawy o VAT)."},
    };
    for (const TFvCase& c : cases) {
        // A new card for each row keeps the changes of one row from leaking into the next.
        TFixedAsset a = FvCard();
        c.Change(a);
        // The catalogue is passed as a pointer because it may be absent. The zero at the end means
        // no improvements before the transition, so the opening depreciation is limited by the
        // initial value alone.
        const TFixedAssetValidationResult r = ValidateFixedAsset(a, c.WithCatalog ? &FvCatalog() : nullptr, Currency());
        // The row name is attached to each check, since the loop would otherwise report the same
        // source position for every failing row.
        EXPECT_EQ(r.Message, QString::fromUtf8(c.Message)) << c.Name;
        EXPECT_EQ(r.Kind, c.Kind) << c.Name;
        EXPECT_EQ(r.Field, c.Field) << c.Name;
    }

    // Improvements made before the transition widen the room of the opening depreciation.
    TFixedAsset a = FvCard();
    // The opening depreciation is 500 more than the initial value of 12 000. Improvements of
    // 499.99 make room for 12 499.99, one grosz short; with 500 the room is exactly 12 500, and
    // reaching the limit is allowed.
    a.OpeningAccumulated = FvAmount("12500");
    EXPECT_TRUE(ValidateFixedAsset(a, &FvCatalog(), FvAmount("499.99")).IsError());
    EXPECT_FALSE(ValidateFixedAsset(a, &FvCatalog(), FvAmount("500")).IsError());
}

// Without the classification the rate list still sets the limits of the rate and checks the symbol.
TEST(FixedAssetValidation, TheRateListAloneChecksSymbolAndRate)
{
    const auto catalog = TKstCatalog::CreateBuiltIn();
    // Stops the test at once if the built-in catalogue has a classification, because the messages
    // below hold only for the rate list alone and each row would then fail for a misleading
    // reason.
    ASSERT_FALSE(catalog->HasClassification());
    struct Case { const char* Name; const char* Symbol; TDepreciationMethod Method; int Rate; TStatusKind Kind; TFixedAssetField Field; const char* Message; };
    // With no classification, a symbol is judged by its length and by the rate list. Symbol 48 is
    // refused for not having three digits. A missing rate is an error under the linear method,
    // which needs one, as with 749, but only a request to check the symbol when nothing is
    // depreciated, as with 999. Land under 011 passes without that warning.
    const Case cases[] = {
        {"487 at its rate", "487", dmLinear, 30, TStatusKind::skSuccess, fafNone, "Dane poprawne: Środek trwały, wartość 12 000,00 zł, Liniowa 30%."},
        {"487 above the list", "487", dmLinear, 31, TStatusKind::skError, fafRate,
         "Stawka 31% jest wyższa niż w wykazie stawek amortyzacyjnych (30%) - wyższą stawkę daje tylko współczynnik podwyższenia."},
        {"487 lowered", "487", dmLinear, 20, TStatusKind::skWarning, fafRate, "Stawka obniżona względem wykazu (30%) - art. 22i ust. 5."},
        {"491 under group 4", "491", dmLinear, 20, TStatusKind::skError, fafRate,
         "Stawka 20% jest wyższa niż w wykazie stawek amortyzacyjnych (10%) - wyższą stawkę daje tylko współczynnik podwyższenia."},
        {"a subgroup", "48", dmLinear, 30, TStatusKind::skError, fafKst, "Symbol 48 nie jest rodzajem KŚT - wpisz rodzaj (3 cyfry)."},
        {"no row, linear", "749", dmLinear, 20, TStatusKind::skError, fafRate,
         "Wykaz stawek nie ma stawki dla symbolu 749 - wybierz stawkę indywidualną albo inny symbol KŚT."},
        {"no row, not depreciated", "999", dmNone, 0, TStatusKind::skWarning, fafKst,
         "Symbolu 999 (ani jego grupy i podgrupy) nie ma w wykazie stawek amortyzacyjnych, a klasyfikacji KŚT brak - sprawdź symbol."},
        {"land", "011", dmNone, 0, TStatusKind::skSuccess, fafNone, "Dane poprawne: Środek trwały, wartość 12 000,00 zł, Bez amortyzacji."},
    };
    for (const Case& c : cases) {
        // The card again starts out valid, so the symbol, method and rate set here are the only
        // differences between rows.
        TFixedAsset a = FvCard();
        a.KstSymbol = QString::fromLatin1(c.Symbol);
        a.Method = c.Method;
        // Rows with dmNone pass 0, which is accepted there because that method does not use a
        // rate.
        a.Rate = Currency::FromInt(c.Rate);
        // The test keeps ownership of the catalogue and lends the validator a plain pointer for
        // the call.
        const TFixedAssetValidationResult r = ValidateFixedAsset(a, catalog.get(), Currency());
        EXPECT_EQ(r.Kind, c.Kind) << c.Name;
        EXPECT_EQ(r.Field, c.Field) << c.Name;
        EXPECT_EQ(r.Message, QString::fromUtf8(c.Message)) << c.Name;
    }
}

// An intangible asset has no listed rate to compare with. Its rate is turned into a number of
// months, which must reach the minimum for its kind.
TEST(FixedAssetValidation, IntangiblePeriods)
{
    struct Case { TIntangibleKind Kind; const char* Rate; const char* Message; };
    // The period is 1200 divided by the rate, rounded up to whole months. At 53% that is 22.6, so
    // 23 months, below the 24 required for software. At 21% it is 57.1, so 58, below 60 for the
    // other kinds, while 20% gives exactly 60. Development at 100% takes 12 months, which is its
    // minimum.
    const Case cases[] = {
        {ikSoftware, "50", ""},
        {ikSoftware, "52", ""}, // 23,0769 months round up to 24
        {ikSoftware, "53",
         "Licencje na programy komputerowe, prawa autorskie - okres amortyzacji nie może być krótszy niż 24 miesięcy (stawka najwyżej 50%)."},
        {ikDevelopment, "100", ""},
        {ikOther, "21", "Pozostałe wartości niematerialne i prawne - okres amortyzacji nie może być krótszy niż 60 miesięcy (stawka najwyżej 20%)."},
        {ikOther, "20", ""},
    };
    for (const Case& c : cases) {
        // The method is left as NewFixedAsset sets it, so the row varies only the kind of right
        // and the rate.
        TFixedAsset a = NewFixedAsset(1, fakIntangible, EncodeDate(2025, 1, 10));
        a.InventoryNumber = QStringLiteral("WNiP/1");
        a.Name = QStringLiteral("Licencja");
        a.InitialValue = FvAmount("5000");
        a.IntangibleKind = c.Kind;
        a.Rate = FvAmount(c.Rate);
        const TFixedAssetValidationResult r = ValidateFixedAsset(a, &FvCatalog(), Currency());
        // A row with a message demands that exact text; a row without one only rules out an error,
        // so a warning would still pass.
        if (*c.Message)
            EXPECT_EQ(r.Message, QString::fromUtf8(c.Message)) << c.Rate;
        else
            EXPECT_FALSE(r.IsError()) << c.Rate << r.Message.toStdString();
    }
    // A second card for the method rules, which are checked here without a catalogue because an
    // intangible asset has no classification symbol to look up.
    TFixedAsset a = NewFixedAsset(1, fakIntangible, EncodeDate(2025, 1, 10));
    a.InventoryNumber = QStringLiteral("WNiP/1");
    a.Name = QStringLiteral("Licencja");
    a.InitialValue = FvAmount("5000");
    // Degressive depreciation and the one-off for new assets are both closed to intangible assets,
    // but each has its own message, so the general rule that they are depreciated linearly must
    // not hide the more specific one.
    a.Method = dmDegressive;
    EXPECT_EQ(ValidateFixedAsset(a, nullptr, Currency()).Message, u"Wartości niematerialne i prawne amortyzuje się liniowo (art. 22m).");
    a.Method = dmOneOffNew;
    EXPECT_EQ(ValidateFixedAsset(a, nullptr, Currency()).Message, u"Jednorazowa amortyzacja z art. 22k dotyczy tylko środków trwałych.");
}

// A change is judged against its card: the dates of use, entry and disposal limit when it may
// happen, while the method and the input VAT decide which kinds are possible at all.
TEST(FixedAssetValidation, ValueChanges)
{
    TFixedAsset a = FvCard();
    // Input VAT has to be present, otherwise the changes of VAT use would be refused for lacking
    // it before their percentage mattered. The figure is 23% of the card's 12 000.
    a.InputVat = FvAmount("2760");
    // Sets the latest day a change may have; together with the start of use on 10 January 2025 it
    // gives the window tested below.
    a.DisposalDate = EncodeDate(2027, 6, 30);
    a.DisposalKind = dkSale;
    // Amount and rate are both always passed, although a kind reads only one of them; the other is
    // given as 0 so that it cannot influence the outcome.
    auto change = [](TFixedAssetChangeKind AKind, TDateTime ADate, const char* AAmount, const char* ARate) {
        TFixedAssetChange c;
        c.Kind = AKind;
        c.Date = ADate;
        c.Amount = FvAmount(AAmount);
        c.Rate = FvAmount(ARate);
        return c;
    };
    struct Case { TFixedAssetChange Change; const char* Message; };
    // The dates step one day outside the window, 9 January 2025 and 1 July 2027. An improvement
    // must be above 0, but a correction may be negative and is refused only at 0. A rate change is
    // allowed in January, as on 10 January 2026, and refused in March because the card was not
    // entered in that month. A VAT deduction of 0 is a real value, so only the negative one is
    // refused.
    const Case cases[] = {
        {change(fckImprovement, 0, "10", "0"), "Podaj datę zmiany."},
        {change(fckImprovement, EncodeDate(2025, 1, 9), "10", "0"), "Zmiana nie może być wcześniejsza niż przyjęcie do używania."},
        {change(fckImprovement, EncodeDate(2027, 7, 1), "10", "0"), "Zmiana nie może być późniejsza niż zbycie lub likwidacja."},
        {change(fckImprovement, EncodeDate(2025, 5, 1), "0", "0"), "Podaj wartość ulepszenia (większą od 0)."},
        {change(fckValueCorrection, EncodeDate(2025, 5, 1), "0", "0"), "Podaj kwotę korekty wartości początkowej."},
        {change(fckValueCorrection, EncodeDate(2025, 5, 1), "-10", "0"), ""},
        {change(fckRateChange, EncodeDate(2025, 5, 1), "0", "100.01"), "Podaj nową stawkę (od 0,01 do 100%)."},
        {change(fckRateChange, EncodeDate(2025, 3, 15), "0", "20"),
         "Stawkę zmienia się od miesiąca wprowadzenia do ewidencji albo od stycznia (art. 22i ust. 5)."},
        {change(fckRateChange, EncodeDate(2026, 1, 10), "0", "20"), ""},
        {change(fckRateChange, EncodeDate(2025, 1, 31), "0", "20"), ""},
        {change(fckVatUseChange, EncodeDate(2025, 5, 1), "0", "-1"),
         "Podaj nową część odliczenia VAT (od 0 do 100%; 0 - czynności zwolnione lub cele prywatne)."},
        {change(fckVatUseChange, EncodeDate(2025, 5, 1), "0", "0"), ""},
    };
    // The result is a bare text without a kind or field, so the whole outcome of a row lies in
    // this one comparison.
    for (const Case& c : cases)
        EXPECT_EQ(ValidateFixedAssetChange(c.Change, a), QString::fromUtf8(c.Message)) << c.Message;

    // Date and amount are valid here, which leaves the length of the description as the only
    // ground for refusal.
    TFixedAssetChange tooLong = change(fckImprovement, EncodeDate(2025, 5, 1), "10", "0");
    tooLong.Description = QString(501, u'x');
    EXPECT_EQ(ValidateFixedAssetChange(tooLong, a), u"Opis zmiany jest za długi.");
    // The change itself, a 20% rate in January 2026, was accepted above under the linear method,
    // so the refusal now comes from the card's method alone.
    a.Method = dmIndividual;
    EXPECT_EQ(ValidateFixedAssetChange(change(fckRateChange, EncodeDate(2026, 1, 10), "0", "20"), a),
              u"Stawkę zmienia się tylko przy metodzie liniowej lub degresywnej.");
    // With the input VAT removed there is nothing to correct, so even a valid 50% is refused. The
    // card still has the individual method from the step above, which does not affect this kind of
    // change.
    a.InputVat = Currency();
    EXPECT_EQ(ValidateFixedAssetChange(change(fckVatUseChange, EncodeDate(2025, 5, 1), "0", "50"), a),
              u"Podaj na karcie VAT naliczony przy nabyciu - zmiana prawa do odliczenia dotyczy korekty art. 91.");
}
