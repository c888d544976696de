// The travel order and the settlement as print documents: their pairs, tables, totals and notes, and the
// stored trip printed through the presenter into a PDF.

#include "trips/windows/uBusinessTripPrints.h"

#include "trips/tests/TripStoreSupport.h"

#include "ui/print/uPrintReport.h"
#include "ui/testing/PdfPageText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds travel orders and settlements as print documents and compares their captions, values,
// rows and notes with the expected Polish text. Captions and Pair read the caption and value pairs
// of a section, and TotalCaptions flattens its totals into comparable lines. Settlement supplies
// fixed figures so that layout can be checked apart from the calculation, while the foreign trip
// goes through CalculateTrip. The stored trip is loaded by its id, caught by a replaced global
// presenter, which TearDown puts back, and exported to a PDF.
QStringList Captions(const TPrintSection& ASection)
{
    QStringList c;
    for (const TPrintPair& p : ASection.Pairs)
        c << p.Caption;
    return c;
}

// Returns the value of the first pair with this caption. A caption that is not there gives
// "<brak>" rather than an empty text, so a pair left out can be told from a pair without a value.
QString Pair(const TPrintSection& ASection, const QString& ACaption)
{
    for (const TPrintPair& p : ASection.Pairs)
        if (p.Caption == ACaption)
            return p.Value;
    return QStringLiteral("<brak>");
}

// The spaces around the name are deliberate input: the employer line is expected without them. The
// short name differs from the full one, so printing the wrong one would be noticed.
TCompany PrintCompany()
{
    TCompany c;
    c.Id = 1;
    c.Name = QStringLiteral(" Nowak Sp. z o.o. ");
    c.ShortName = QStringLiteral("Nowak");
    c.AddressLine1 = QStringLiteral("ul. Długa 5");
    c.AddressLine2 = QStringLiteral("00-950 Warszawa");
    c.Nip = QStringLiteral("5261040828");
    return c;
}

// The currency is passed on as written, which lets a test hand in "eur" and expect "EUR" in print.
TTripAdvance Advance(const char* AAmount, const char* ACurrency, TTripPaymentForm AForm)
{
    TTripAdvance a;
    a.Date = EncodeDate(2025, 3, 1);
    a.Amount = TripAmount(AAmount);
    a.Currency = QString::fromLatin1(ACurrency);
    a.Form = AForm;
    return a;
}

TEST(BusinessTripPrintsTest, TheTravelOrderOfADomesticTripHasItsPairsAndSignatures)
{
    // The length is in minutes, so this trip lasts ten hours.
    TBusinessTrip trip = TripOf(600);
    trip.Number = QStringLiteral("DS/3/2025");
    trip.PersonPosition = QStringLiteral(" Księgowa ");
    const TPrintDocument doc = BuildTravelOrder(PrintCompany(), trip);
    EXPECT_EQ(doc.Title, QStringLiteral("Polecenie wyjazdu służbowego"));
    EXPECT_EQ(doc.Subtitle, QStringLiteral("DS/3/2025"));
    EXPECT_FALSE(doc.Landscape);
    EXPECT_EQ(doc.Footer, QStringLiteral("Delegacje - podróże służbowe"));
    ASSERT_EQ(doc.Sections.size(), 1);
    const TPrintSection& s = doc.Sections[0];
    EXPECT_EQ(s.Title, QStringLiteral("Polecenie wyjazdu"));
    // The whole list is compared, so it also proves that optional pairs such as advances, remarks
    // or the person ordering the trip are left out when they have no content, and that the order
    // of the rest holds.
    EXPECT_EQ(Captions(s), (QStringList{QStringLiteral("Pracodawca"), QStringLiteral("Numer"), QStringLiteral("Data polecenia"),
                                        QStringLiteral("Osoba delegowana"), QStringLiteral("Cel podróży"),
                                        QStringLiteral("Miejscowość docelowa (trasa)"), QStringLiteral("Miejscowość rozpoczęcia i zakończenia"),
                                        QStringLiteral("Termin"), QStringLiteral("Środek transportu")}));
    EXPECT_EQ(Pair(s, QStringLiteral("Pracodawca")), QStringLiteral("Nowak Sp. z o.o., ul. Długa 5 00-950 Warszawa, NIP 5261040828"));
    EXPECT_EQ(Pair(s, QStringLiteral("Osoba delegowana")), QStringLiteral("Anna Kowalska, Księgowa"));
    // An empty place prints as a dash; the pair itself stays.
    EXPECT_EQ(Pair(s, QStringLiteral("Miejscowość rozpoczęcia i zakończenia")), QStringLiteral("-"));
    EXPECT_EQ(Pair(s, QStringLiteral("Termin")), QStringLiteral("od ") + PrintDateTime(trip.DepartureAt) + QStringLiteral(" do ")
                                                     + PrintDateTime(trip.ReturnAt));
    EXPECT_FALSE(s.HasTable());
    // Nobody is named as ordering the trip, so both signature lines are plain dots.
    EXPECT_EQ(s.Notes, QStringLiteral("Polecający wyjazd: ") + QString(52, u'.') + QStringLiteral("\r\n\r\nOsoba delegowana: ") + QString(52, u'.'));
    EXPECT_TRUE(doc.Validate().isEmpty()) << doc.Validate().toStdString();
}

TEST(BusinessTripPrintsTest, TheTravelOrderListsStagesByBorderCrossingAndAdvancesAsOneValue)
{
    TBusinessTrip trip = TripOf(600, tpkCooperating);
    trip.StartPlace = QStringLiteral(" Łódź ");
    trip.TransportNotes = QStringLiteral(" WX 1234 ");
    trip.OrderedBy = QStringLiteral("Jan Nowak");
    trip.Notes = QStringLiteral("Targi");
    // The stages are added against their order in time: Germany starts at minute 120, Austria at
    // minute 60. The table must turn them round.
    AddTripStage(trip, QStringLiteral("DE"), 120, 600);
    AddTripStage(trip, QStringLiteral("AT"), 60, 60);
    trip.Stages[0].CountryName = QStringLiteral("Niemcy");
    trip.Stages[0].City = QStringLiteral("Berlin");
    trip.Stages[1].CountryName = QStringLiteral("Austria");
    trip.Advances = {Advance("500", "PLN", tpfCash), Advance("100", "eur", tpfTransfer)};
    // The section is copied by value because the document it comes from is a temporary and is gone
    // after this statement.
    const TPrintSection s = BuildTravelOrder(PrintCompany(), trip).Sections[0];
    EXPECT_EQ(Pair(s, QStringLiteral("Rodzaj osoby")), QStringLiteral("Osoba współpracująca"));
    EXPECT_EQ(Pair(s, QStringLiteral("Miejscowość rozpoczęcia i zakończenia")), QStringLiteral("Łódź"));
    EXPECT_TRUE(Pair(s, QStringLiteral("Środek transportu")).endsWith(QStringLiteral(" (WX 1234)")));
    EXPECT_EQ(Pair(s, QStringLiteral("Podróż zagraniczna")), QStringLiteral("2 państw(a) docelowe - tabela poniżej"));
    // Both advances fall on the same day, so %1 fills both places. PLN is printed as "zł", another
    // currency by its code in capitals, and a semicolon parts the advances.
    EXPECT_EQ(Pair(s, QStringLiteral("Zaliczki")), QStringLiteral("500,00 zł (%1, kasa); 100,00 EUR (%1, przelew)").arg(PrintDate(EncodeDate(2025, 3, 1))));
    EXPECT_EQ(Pair(s, QStringLiteral("Polecający wyjazd")), QStringLiteral("Jan Nowak"));
    EXPECT_EQ(Pair(s, QStringLiteral("Uwagi")), QStringLiteral("Targi"));
    ASSERT_EQ(s.Columns.size(), 4);
    EXPECT_EQ(s.Columns[3].Caption, QStringLiteral("Wjazd (przekroczenie granicy)"));
    EXPECT_EQ(s.Columns[0].Width, 6);
    EXPECT_EQ(s.Columns[0].Align, TPrintAlign::paRight);
    ASSERT_EQ(s.Rows.size(), 2);
    // The number is given after sorting, so Austria, added second, becomes row 1. Its missing city
    // leaves an empty cell, not a dash.
    EXPECT_EQ(s.Rows[0].Cells, (QStringList{QStringLiteral("1"), QStringLiteral("Austria (AT)"), QString(), PrintDateTime(trip.Stages[1].StartAt)}));
    EXPECT_EQ(s.Rows[1].Cells[1], QStringLiteral("Niemcy (DE)"));
    EXPECT_EQ(trip.Stages[0].CountryCode, QStringLiteral("DE")) << "the trip itself is not sorted";
}

// Two fixed lines with totals chosen by the caller. The allowance in PLN has a rate of 1; the
// hotel in EUR has none and shows how a missing rate prints. Exempt 60 and excess 7.5 add up to
// the 67.5 of the allowance. The balance is not worked out here: for 67.50 less 100 the caller has
// to pass -32.50 itself.
TTripSettlement Settlement(const char* ATotal, const char* AAdvances, const char* ABalance)
{
    TTripSettlement s;
    TTripSettlementLine diet;
    diet.Description = QStringLiteral("Dieta krajowa");
    diet.Quantity = TripAmount("1.5");
    diet.Amount = TripAmount("67.5");
    diet.Currency = QStringLiteral("PLN");
    diet.Rate = 1;
    diet.HasRate = true;
    diet.AmountPln = TripAmount("67.5");
    TTripSettlementLine hotel;
    hotel.Description = QStringLiteral("Nocleg");
    hotel.Quantity = TripAmount("1");
    hotel.Amount = TripAmount("80");
    hotel.Currency = QStringLiteral("EUR");
    s.Lines = {diet, hotel};
    s.Totals.TotalPln = TripAmount(ATotal);
    s.Totals.AdvancesPln = TripAmount(AAdvances);
    s.Totals.BalancePln = TripAmount(ABalance);
    s.Totals.ExemptPln = TripAmount("60");
    s.Totals.ExcessPln = TripAmount("7.5");
    s.Totals.TaxCostPln = TripAmount("67.5");
    return s;
}

// Joins the description in cell 1 with the PLN amount in cell 5, so each row of totals must have
// at least six cells.
QStringList TotalCaptions(const TPrintSection& ASection)
{
    QStringList c;
    for (const TPrintRow& r : ASection.Totals)
        c << r.Cells[1] + QStringLiteral(" = ") + r.Cells[5];
    return c;
}

TEST(BusinessTripPrintsTest, TheSettlementsLinesAndTotalsFollowThePerson)
{
    // 1440 and 125 minutes: one day, two hours and five minutes, so that all three parts of the
    // duration text appear.
    TBusinessTrip employee = TripOf(24 * 60 + 125);
    employee.Number = QStringLiteral("DS/5/2025");
    employee.PayrollYear = 2025;
    employee.PayrollMonth = 3;
    // The EUR rate gets a date, a table and a bank source below. The USD rate stays bare and is
    // expected as a manual one, with 3.9 padded to four decimals.
    employee.Rates = {TripRate("EUR", 4.2512), TripRate("USD", 3.9)};
    employee.Rates[0].RateDate = EncodeDate(2025, 3, 4);
    employee.Rates[0].Table = QStringLiteral("044/A/NBP/2025");
    employee.Rates[0].Source = trsNbp;
    TTripSettlement settlement = Settlement("67.50", "100", "-32.50");
    settlement.Warnings = {QStringLiteral("Brak kursu USD."), QStringLiteral("Sprawdź noclegi.")};
    const TPrintDocument doc = BuildTripSettlement(PrintCompany(), employee, settlement);
    EXPECT_EQ(doc.Title, QStringLiteral("Rozliczenie kosztów podróży służbowej krajowej"));
    EXPECT_EQ(doc.Subtitle, QStringLiteral("DS/5/2025 - Anna Kowalska"));
    EXPECT_TRUE(doc.Landscape);
    ASSERT_EQ(doc.Sections.size(), 1) << "no days, no second section";
    const TPrintSection& s = doc.Sections[0];
    EXPECT_EQ(Pair(s, QStringLiteral("Osoba")), QStringLiteral("Anna Kowalska (pracownik)"));
    EXPECT_EQ(Pair(s, QStringLiteral("Wyjazd")), PrintDateTime(employee.DepartureAt) + QStringLiteral(" (-)"));
    EXPECT_EQ(Pair(s, QStringLiteral("Czas podróży")), QStringLiteral("1 dzień 2 godz. 5 min"));
    EXPECT_EQ(Pair(s, QStringLiteral("Data rozliczenia")), QStringLiteral("nie rozliczono"));
    EXPECT_EQ(Pair(s, QStringLiteral("Kursy walut")), QStringLiteral("EUR 4,2512 zł (NBP, %1, 044/A/NBP/2025); USD 3,9000 zł (ręczny)").arg(PrintDate(EncodeDate(2025, 3, 4))));
    EXPECT_EQ(Pair(s, QStringLiteral("Przekroczenie granicy - wyjazd")), QStringLiteral("<brak>"));
    ASSERT_EQ(s.Rows.size(), 2);
    // The formats differ by column: the quantity drops needless zeros, the amount carries its
    // currency, the rate has four decimals and the last column is a bare PLN amount.
    EXPECT_EQ(s.Rows[0].Cells, (QStringList{QStringLiteral("1"), QStringLiteral("Dieta krajowa"), QStringLiteral("1,5"), QStringLiteral("67,50 zł"),
                                            QStringLiteral("1,0000"), QStringLiteral("67,50")}));
    // Without a rate the cell says so in words, instead of a zero that would look like a real
    // rate.
    EXPECT_EQ(s.Rows[1].Cells[4], QStringLiteral("brak"));
    EXPECT_EQ(s.Rows[1].Cells[3], QStringLiteral("80,00 EUR"));
    // The balance of -32.50 is printed as 32,50: the caption carries the direction, not the sign.
    // The payroll year 2025 and month 3 appear as 03.2025 in the line for the excess.
    EXPECT_EQ(TotalCaptions(s), (QStringList{QStringLiteral("Należność razem = 67,50"), QStringLiteral("W tym bez PIT i ZUS (do limitów rozporządzenia) = 60,00"),
                                             QStringLiteral("Nadwyżka ponad limity - na liście płac (PIT i ZUS) za 03.2025 = 7,50"),
                                             QStringLiteral("Zaliczki = 100,00"), QStringLiteral("Do zwrotu przez pracownika = 32,50")}));
    // The warnings are joined into one paragraph before the signatures. Without warnings the notes
    // start with the signatures at once, which the loop below checks.
    EXPECT_TRUE(s.Notes.startsWith(QStringLiteral("Uwagi: Brak kursu USD. Sprawdź noclegi.\r\n\r\nRozliczający: ")));
    EXPECT_TRUE(s.Notes.endsWith(QStringLiteral("Zatwierdził do wypłaty: ") + QString(52, u'.')));
    EXPECT_TRUE(doc.Validate().isEmpty()) << doc.Validate().toStdString();

    // The person decides which totals appear. The owner gets the tax cost in place of the exempt
    // part and the excess; another person has the excess referred to a bill or contract instead of
    // payroll.
    const struct {
        const char* Name;
        TTripPersonKind Kind;
        const char* Balance;
        QStringList Totals;
    } persons[] = {
        {"owner", tpkOwner, "-32.50",
         {QStringLiteral("Należność razem = 67,50"), QStringLiteral("Koszt podatkowy (art. 23 ust. 1 pkt 52 ustawy o PIT) = 67,50"),
          QStringLiteral("Zaliczki = 100,00"), QStringLiteral("Do zwrotu = 32,50")}},
        {"other person", tpkOther, "0",
         {QStringLiteral("Należność razem = 67,50"), QStringLiteral("W tym bez PIT i ZUS (do limitów rozporządzenia) = 60,00"),
          QStringLiteral("Nadwyżka ponad limity - w rachunku lub umowie (przychód) = 7,50"), QStringLiteral("Zaliczki = 100,00"),
          QStringLiteral("Do wypłaty = 0,00")}},
    };
    // The second case passes a balance of 0 although 67.50 less 100 is not zero: the document
    // prints the balance it is given and does not recompute it. Zero counts as a payout, so the
    // caption is "Do wypłaty".
    for (const auto& p : persons) {
        TBusinessTrip trip = TripOf(120, p.Kind);
        const TPrintSection ps = BuildTripSettlement(PrintCompany(), trip, Settlement("67.50", "100", p.Balance)).Sections[0];
        EXPECT_EQ(TotalCaptions(ps), p.Totals) << p.Name;
        EXPECT_TRUE(ps.Notes.startsWith(QStringLiteral("Rozliczający: "))) << p.Name;
    }
    // The currency is matched without regard to spaces and letter case, and thousands are set
    // apart.
    EXPECT_EQ(TripPrintAmount(TripAmount("1234.5"), QStringLiteral(" pln ")), QStringLiteral("1 234,50 zł"));
}

TEST(BusinessTripPrintsTest, AForeignSettlementHasTheBorderCrossingsAndTheDays)
{
    TBusinessTrip trip = TripOf(600);
    // The stage also lengthens the trip: it began as 600 minutes, and the duration below is
    // expected as two days.
    AddTripStage(trip, QStringLiteral("DE"), 120, 2 * 1440 - 120);
    trip.Stages[0].CountryName = QStringLiteral("Niemcy");
    trip.SettlementDate = EncodeDate(2025, 3, 10);
    // Calculated rather than made up, because the second section is built from the days that the
    // calculation yields.
    const TTripSettlement settlement = CalculateTrip(trip, TripFixtureRates(), TTripSettings());
    // Stops here if there are no days, since back() on an empty container further down would be
    // undefined.
    ASSERT_FALSE(settlement.Days.empty());
    const TPrintDocument doc = BuildTripSettlement(PrintCompany(), trip, settlement);
    EXPECT_EQ(doc.Title, QStringLiteral("Rozliczenie kosztów podróży służbowej zagranicznej"));
    const TPrintSection& s = doc.Sections[0];
    // The crossing out is the start of the first stage, while the crossing back comes from the
    // trip's own ForeignEndAt, as a stage has no return of its own to print here.
    EXPECT_EQ(Pair(s, QStringLiteral("Przekroczenie granicy - wyjazd")), PrintDateTime(trip.Stages[0].StartAt));
    EXPECT_EQ(Pair(s, QStringLiteral("Przekroczenie granicy - powrót")), PrintDateTime(trip.ForeignEndAt));
    EXPECT_EQ(Pair(s, QStringLiteral("Czas podróży")), QStringLiteral("2 dni"));
    EXPECT_EQ(Pair(s, QStringLiteral("Data rozliczenia")), PrintDate(EncodeDate(2025, 3, 10)));
    ASSERT_EQ(doc.Sections.size(), 2);
    const TPrintSection& days = doc.Sections[1];
    EXPECT_EQ(days.Title, QStringLiteral("Diety - doby podróży"));
    ASSERT_EQ(days.Columns.size(), 9);
    EXPECT_EQ(days.Columns[7].Caption, QStringLiteral("Posiłki zapewnione"));
    // The day count is converted to Qt's signed size type so that both sides compare as the same
    // type.
    ASSERT_EQ(days.Rows.size(), qsizetype(settlement.Days.size()));
    const TTripDay& last = settlement.Days.back();
    // The expected cells use the same formatting functions as the print, so this checks which
    // value stands in which column and that the last day comes last. The dash means that no meals
    // were provided.
    EXPECT_EQ(days.Rows[days.Rows.size() - 1].Cells,
              (QStringList{last.PlaceText(), QString::number(last.Number), PrintDateTime(last.StartAt), PrintDateTime(last.EndAt),
                           TripDurationText(last.Minutes), TripDayFractionCaption(last.Fraction), TripPrintAmount(last.EmployerRate, last.Currency),
                           QStringLiteral("-"), TripPrintAmount(last.EmployerAmount, last.Currency)}));
    EXPECT_TRUE(days.Totals.isEmpty());
    EXPECT_TRUE(days.Notes.startsWith(QStringLiteral("Dieta krajowa: do 8 godzin bez diety")));
    EXPECT_TRUE(doc.Validate().isEmpty()) << doc.Validate().toStdString();
}

class BusinessTripStoredPrintsTest : public TripStoreTest {
protected:
    // The test leaves a presenter that refers to its local list, so the global must point to the
    // real preview again before another test prints. The base class cleans up afterwards.
    void TearDown() override
    {
        TripPrintPresenter = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
        TripStoreTest::TearDown();
    }
};

TEST_F(BusinessTripStoredPrintsTest, TheStoredTripGoesToThePresenterAndIntoAPdf)
{
    const TBusinessTrip trip = SavedTrip(TripAt(2025, 3, 3, 8), 600);
    QList<TPrintDocument> shown;
    // Collects the documents instead of opening a preview, which lets the test run without a
    // window.
    TripPrintPresenter = [&](const TPrintDocument& ADocument) { shown << ADocument; };
    // The print gets just the id and loads the trip from the repository, so the trip must be saved
    // first.
    PrintTravelOrder(*Repo, trip.Id);
    PrintTripSettlement(*Repo, trip.Id);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].Subtitle, Repo->Get(trip.Id).NumberText());
    EXPECT_EQ(Pair(shown[0].Sections[0], QStringLiteral("Pracodawca")), TripEmployerLine(Repo->CompanyOf(CompanyId)));
    EXPECT_FALSE(shown[1].Sections[0].Rows.isEmpty()) << "the settlement is calculated";
    // An unknown id throws before the presenter is called, so the list still holds two documents.
    EXPECT_THROW(PrintTravelOrder(*Repo, trip.Id + 100), EBusinessTripError);
    EXPECT_EQ(shown.size(), 2);

    // The directory and the PDF in it are deleted when this object goes out of scope, so the text
    // has to be read before the test ends.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("polecenie.pdf"));
    TPrintReport report;
    // The report has to be given its document before it can be exported.
    report.Prepare(shown[0]);
    report.ExportToPdf(file);
    // Reading the text back shows that the title, Polish letters included, is in the PDF as text
    // and not merely drawn.
    const QString text = PdfPageText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Polecenie wyjazdu służbowego"))) << text.toStdString();
}

} // namespace
