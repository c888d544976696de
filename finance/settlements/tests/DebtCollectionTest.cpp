/*
 * Checks how overdue invoices become a payment demand or an interest note, and how that letter is
 * printed. The helpers supply valid options, invoices and a debtor, and one builder call passes
 * them on with the built-in reference rates and an optional callback for the euro rate. The
 * builder validates the options, selects the invoices, works out interest and compensation, and
 * either returns a letter with warnings or throws. Due dates and amounts are chosen to sit on the
 * borders of these rules, such as a weekend, a threshold or the interest day itself.
 */
#include "finance/settlements/uDebtCollection.h"

#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

Currency DcAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// An unpaid invoice issued 14 days before it falls due. Tests that need payments or an earlier
// note set those fields on the result.
TDebtInvoice DcInvoice(const char* ANumber, const char* AGross, TDateTime ADue, const char* ACurrency = "PLN")
{
    TDebtInvoice i;
    i.DocumentId = 7;
    i.Number = QString::fromLatin1(ANumber);
    i.IssueDate = ADue - 14;
    i.DueDate = ADue;
    i.Gross = DcAmount(AGross);
    i.Outstanding = i.Gross;
    i.CurrencyCode = QString::fromLatin1(ACurrency);
    return i;
}

TDebtParty DcDebtor()
{
    TDebtParty p;
    p.Name = QStringLiteral("Alfa Sp. z o.o.");
    p.TaxId = QStringLiteral("5260250274");
    return p;
}

TDebtLetterOptions DcOptions(TDebtLetterKind AKind, TDateTime ADay)
{
    TDebtLetterOptions o = DefaultDebtLetterOptions(AKind, ADay);
    // A note is not valid without a number, so one is set here; a demand may go without.
    if (AKind == TDebtLetterKind::dlkInterestNote)
        o.Number = QStringLiteral("NO/3/2025");
    return o;
}

// The creditor has only a name, so the printout has no address or tax number for it. Without AEur
// no euro rate is available.
TDebtLetter DcBuild(const TDebtLetterOptions& AOptions, const QList<TDebtInvoice>& AInvoices, const TDebtEurRateFunc& AEur = {})
{
    return BuildDebtLetter(AOptions, TDebtParty{QStringLiteral("Wierzyciel SA"), QString(), QString(), QString(), 0}, QString(), DcDebtor(),
                           AInvoices, BuiltInReferenceRates(), AEur);
}

} // namespace

TEST(DebtCollection, InterestNoteChargesTheCompensationAtTheRateBeforeTheMonth)
{
    QList<TDateTime> asked;
    // Records the days it is asked for. The rate date it returns is the one that must appear in
    // the printed calculation.
    const TDebtEurRateFunc eur = [&](TDateTime ADay, double& ARate, TDateTime& ARateDate, QString&) {
        asked << ADay;
        ARate = 4.3012;
        ARateDate = EncodeDate(2025, 3, 31);
        return true;
    };
    const TDebtLetterOptions o = DcOptions(TDebtLetterKind::dlkInterestNote, EncodeDate(2025, 4, 30));
    const TDebtLetter letter = DcBuild(o, {DcInvoice("FV/1/2025", "5000.00", EncodeDate(2025, 3, 31))}, eur);
    ASSERT_EQ(letter.Items.size(), 1);
    // Checked before the other letters are built, since those use the same callback and add to the
    // list. The debt was due on 31.03.2025, the callback is asked about 1.04.2025 and answers with
    // the rate of the day before.
    EXPECT_EQ(asked, QList<TDateTime>{EncodeDate(2025, 4, 1)});
    const TDebtLetterItem& item = letter.Items.first();
    // An amount of 5000.00 still belongs to the 40 euro step: 40 × 4.3012 = 172.048, rounded to
    // 172.05. One grosz more, tested below, moves it to 70 euro.
    EXPECT_EQ(item.CompensationEur, 40);
    EXPECT_EQ(item.Compensation, DcAmount("172.05"));
    EXPECT_GT(item.Interest.Interest, Currency());
    EXPECT_EQ(item.Outstanding, DcAmount("5000.00"));
    // The note asks for interest and compensation, not the principal.
    EXPECT_EQ(letter.TotalDue(), letter.TotalInterest() + DcAmount("172.05"));
    EXPECT_EQ(letter.Title(), QStringLiteral("Nota odsetkowa nr NO/3/2025"));
    const TPrintDocument doc = DebtLetterToPrintDocument(letter);
    EXPECT_TRUE(doc.Validate().isEmpty()) << doc.Validate().toStdString();
    EXPECT_TRUE(doc.Sections[0].Notes.contains(QStringLiteral("\r\n  FV/1/2025: 40 EUR × 4,3012 (kurs średni NBP z 2025.03.31) = 172,05 PLN\r\n")))
        << doc.Sections[0].Notes.toStdString();
    EXPECT_TRUE(doc.Sections[0].Notes.contains(QStringLiteral("Należność główna pozostała do zapłaty: 5 000,00 PLN (nie jest objęta notą).")));
    EXPECT_TRUE(doc.Sections[0].Notes.endsWith(QStringLiteral("\r\n\r\n\r\n") + QString(46, QLatin1Char('.')) + QStringLiteral("\r\npodpis wierzyciela")));

    const TDebtLetter above = DcBuild(o, {DcInvoice("FV/1/2025", "5000.01", EncodeDate(2025, 3, 31))}, eur);
    EXPECT_EQ(above.Items.first().CompensationEur, 70);

    // A demand adds the principal to what it asks for.
    TDebtLetterOptions demand = DcOptions(TDebtLetterKind::dlkPaymentDemand, EncodeDate(2025, 4, 30));
    // Compensation is off by default in a demand and has to be switched on to appear in the total.
    demand.WithCompensation = true;
    const TDebtLetter d = DcBuild(demand, {DcInvoice("FV/1/2025", "5000.00", EncodeDate(2025, 3, 31))}, eur);
    EXPECT_EQ(d.TotalDue(), d.TotalInterest() + DcAmount("172.05") + DcAmount("5000.00"));
    EXPECT_TRUE(DebtLetterToPrintDocument(d).Validate().isEmpty());
}

TEST(DebtCollection, AMissingEuroRateLeavesTheCompensationOutWithAWarning)
{
    const TDebtLetterOptions o = DcOptions(TDebtLetterKind::dlkInterestNote, EncodeDate(2025, 4, 30));
    const QList<TDebtInvoice> invoices{DcInvoice("FV/1/2025", "5000.00", EncodeDate(2025, 3, 31))};
    struct Case {
        TDebtEurRateFunc Eur;
        QString Warning;
    };
    const QString base = QStringLiteral("Faktura FV/1/2025: rekompensata pominięta - brak kursu euro NBP sprzed 2025.04.01");
    // Three ways to have no rate: no callback, a callback that succeeds with a rate of 0, and one
    // that fails with a reason. The first two give the same warning; the third adds its reason in
    // brackets.
    const Case cases[] = {
        {{}, base + QLatin1Char('.')},
        {[](TDateTime, double& ARate, TDateTime&, QString&) { ARate = 0; return true; }, base + QLatin1Char('.')},
        {[](TDateTime, double&, TDateTime&, QString& AError) { AError = QStringLiteral("brak tabeli"); return false; },
         base + QStringLiteral(" (brak tabeli).")},
    };
    for (const Case& c : cases) {
        // The letter is still built, with its item and a compensation of zero. A missing rate is a
        // warning, not an error.
        const TDebtLetter letter = DcBuild(o, invoices, c.Eur);
        ASSERT_EQ(letter.Items.size(), 1);
        EXPECT_EQ(letter.TotalCompensation(), Currency());
        EXPECT_EQ(letter.Warnings, QStringList{c.Warning});
        EXPECT_TRUE(letter.Summary().endsWith(QLatin1Char(' ') + c.Warning));
    }
}

TEST(DebtCollection, OptionsAreCheckedInOrder)
{
    const TDateTime day = EncodeDate(2025, 4, 30);
    struct Case {
        std::function<void(TDebtLetterOptions&)> Change;
        const char* Message;
    };
    // Each case spoils one field of otherwise valid options. The last one leaves compensation
    // switched on, the default for a note, and that does not go with statutory interest.
    const Case cases[] = {
        {[](TDebtLetterOptions& o) { o.DocumentDate = 0; }, "Podaj datę dokumentu."},
        {[](TDebtLetterOptions& o) { o.InterestDate = 0; }, "Podaj dzień, do którego liczyć odsetki."},
        {[](TDebtLetterOptions& o) { o.PaymentDays = 0; }, "Termin zapłaty: od 1 do 90 dni."},
        {[](TDebtLetterOptions& o) { o.PaymentDays = 91; }, "Termin zapłaty: od 1 do 90 dni."},
        {[](TDebtLetterOptions& o) { o.Number = QStringLiteral("  "); }, "Podaj numer noty odsetkowej."},
        {[](TDebtLetterOptions& o) { o.InterestKind = TInterestKind::ikStatutory; },
         "Rekompensata przysługuje tylko w transakcjach handlowych - wybierz odsetki handlowe."},
    };
    for (const Case& c : cases) {
        TDebtLetterOptions o = DcOptions(TDebtLetterKind::dlkInterestNote, day);
        c.Change(o);
        const QString expected = QString::fromUtf8(c.Message);
        EXPECT_EQ(o.Validate(), expected);
        // The invoice is ten days overdue and would be accepted, so the exception comes from the
        // options and carries the same text as Validate().
        EXPECT_EQ(MessageOf<EDebtLetterError>([&] { DcBuild(o, {DcInvoice("FV/1", "100", day - 10)}); }), expected);
    }
    TDebtLetterOptions edge = DcOptions(TDebtLetterKind::dlkPaymentDemand, day);
    // 90 is the longest term allowed; 91 was refused above. The deadline is counted from the
    // document date.
    edge.PaymentDays = 90;
    EXPECT_TRUE(edge.Validate().isEmpty());
    EXPECT_EQ(edge.PaymentDeadline(), day + 90);
    EXPECT_EQ(DefaultDebtLetterOptions(TDebtLetterKind::dlkInterestNote, day).Number, QStringLiteral("NO/1/2025"));
    EXPECT_TRUE(DefaultDebtLetterOptions(TDebtLetterKind::dlkInterestNote, day).WithCompensation);
    EXPECT_FALSE(DefaultDebtLetterOptions(TDebtLetterKind::dlkPaymentDemand, day).WithCompensation);
}

TEST(DebtCollection, SelectionOfInvoices)
{
    const TDateTime day = EncodeDate(2025, 4, 30);
    // Due on the interest day: not overdue.
    EXPECT_EQ(MessageOf<EDebtLetterError>([&] { DcBuild(DcOptions(TDebtLetterKind::dlkPaymentDemand, day), {DcInvoice("FV/9", "100", day)}); }),
              QStringLiteral("Alfa Sp. z o.o. nie ma należności po terminie na dzień 2025.04.30."));
    EXPECT_EQ(MessageOf<EDebtLetterError>([&] { DcBuild(DcOptions(TDebtLetterKind::dlkInterestNote, day), {DcInvoice("FV/9", "100", day)}); }),
              QStringLiteral("Alfa Sp. z o.o. nie ma należności po terminie na dzień 2025.04.30 ani faktur zapłaconych po terminie."));
    // One day past due is enough.
    EXPECT_EQ(DcBuild(DcOptions(TDebtLetterKind::dlkPaymentDemand, day), {DcInvoice("FV/8", "100", day - 1)}).Items.size(), 1);

    // PLN and one EUR invoice: a PLN letter; EUR only: an EUR letter without compensation.
    const TDebtLetter mixed = DcBuild(DcOptions(TDebtLetterKind::dlkPaymentDemand, day),
                                      {DcInvoice("FV/E", "100", day - 20, "eur"), DcInvoice("FV/1", "100", day - 20), DcInvoice("FV/2", "200", day - 20)});
    // PLN wins although the EUR invoice is first in the list. The invoice left out is only counted
    // in a warning.
    EXPECT_EQ(mixed.CurrencyCode, QStringLiteral("PLN"));
    EXPECT_EQ(mixed.Items.size(), 2);
    EXPECT_EQ(mixed.Warnings, QStringList{QStringLiteral("Pominięto faktury w innej walucie niż PLN: 1.")});
    TDebtLetterOptions eurNote = DcOptions(TDebtLetterKind::dlkInterestNote, day);
    const TDebtLetter eur = DcBuild(eurNote, {DcInvoice("FV/E", "100", day - 20, "eur")});
    // The currency was given as "eur" and comes back in capitals. Compensation is on by default in
    // the note, hence the warning that it applies to PLN only.
    EXPECT_EQ(eur.CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(eur.Warnings, QStringList{QStringLiteral("Rekompensata liczona tylko dla faktur w PLN.")});

    // Paid in full: a demand leaves it out, a note takes it when a payment came late, within the range.
    TDebtInvoice paid = DcInvoice("FV/P", "1000", EncodeDate(2025, 3, 1));
    // Outstanding is still 1000 in this invoice, yet the item in the letter ends with 0, so the
    // balance follows from the payments.
    paid.HasPayments = true;
    paid.Payments.Add({EncodeDate(2025, 3, 21), DcAmount("1000")});
    EXPECT_FALSE(MessageOf<EDebtLetterError>([&] { DcBuild(DcOptions(TDebtLetterKind::dlkPaymentDemand, day), {paid}); }).isEmpty());
    TDebtLetterOptions note = DcOptions(TDebtLetterKind::dlkInterestNote, day);
    // Keeps the euro rate out of this part, so only the interest decides.
    note.WithCompensation = false;
    const TDebtLetter late = DcBuild(note, {paid});
    ASSERT_EQ(late.Items.size(), 1);
    EXPECT_EQ(late.Items.first().PaidDate, EncodeDate(2025, 3, 21));
    // Due on Saturday 1.03.2025: the delay runs from Tuesday 4.03.
    EXPECT_EQ(late.Items.first().Interest.Days, 18);
    EXPECT_EQ(late.Items.first().Outstanding, Currency());
    EXPECT_TRUE(DebtLetterToPrintDocument(late).Sections[0].Notes.contains(QStringLiteral("Faktury zapłacone po terminie: 1.")));
    // The range now starts a day after the payment of 21.03.2025. The invoice drops out, and a
    // note with nothing in it is an exception.
    note.PaidFrom = EncodeDate(2025, 3, 22);
    EXPECT_FALSE(MessageOf<EDebtLetterError>([&] { DcBuild(note, {paid}); }).isEmpty());

    // Interest already charged up to a later day: nothing new.
    TDebtInvoice noted = DcInvoice("FV/N", "1000", EncodeDate(2025, 3, 1));
    // The earlier note reaches 31.05.2025, past the interest day of 30.04.2025, so no day is left
    // to charge although the debt is unpaid.
    noted.NotedUntil = EncodeDate(2025, 5, 31);
    // A value of 0 lifts the lower limit, so the range from the previous check does not affect
    // this one.
    note.PaidFrom = 0;
    EXPECT_EQ(MessageOf<EDebtLetterError>([&] { DcBuild(note, {noted}); }),
              QStringLiteral("Alfa Sp. z o.o.: brak nowych odsetek - wcześniejsze noty obejmują odsetki do dnia 2025.04.30."));
}

TEST(DebtCollection, ANoteForADebtDueOnASaturdayCountsFromTheNextWorkingDay)
{
    TDebtLetterOptions o = DcOptions(TDebtLetterKind::dlkInterestNote, EncodeDate(2025, 6, 30));
    o.InterestKind = TInterestKind::ikCommercial;
    o.WithCompensation = false;
    const TDebtLetter letter = DcBuild(o, {DcInvoice("FV/5/2025", "10000.00", EncodeDate(2025, 5, 31))});
    ASSERT_EQ(letter.Items.size(), 1);
    // Due on Saturday 31.05.2025, moved to Monday 2.06.2025, so interest runs from 3 to 30 June,
    // 28 days: 10000 × 15.75% × 28 / 365 = 120.82. Counting from 1 June would give 30 days and
    // 129.45.
    EXPECT_EQ(letter.Items.first().Interest.Interest, DcAmount("120.82"));
    EXPECT_EQ(letter.TotalInterest(), DcAmount("120.82"));

    // Paid on the moved day: on time, so no note.
    TDebtInvoice onTime = DcInvoice("FV/6/2025", "10000.00", EncodeDate(2025, 5, 31));
    onTime.HasPayments = true;
    onTime.Payments.Add({EncodeDate(2025, 6, 2), DcAmount("10000.00")});
    // No late payment and nothing outstanding leaves the note empty, which the builder reports by
    // throwing.
    EXPECT_FALSE(MessageOf<EDebtLetterError>([&] { DcBuild(o, {onTime}); }).isEmpty());
}

TEST(DebtCollection, DemandPrintoutAndTexts)
{
    const TDateTime day = EncodeDate(2025, 4, 30);
    TDebtLetterOptions o = DcOptions(TDebtLetterKind::dlkPaymentDemand, day);
    // The spaces around the number and the place must not show up in the title and subtitle.
    o.Number = QStringLiteral(" WZ/1/2025 ");
    o.Place = QStringLiteral(" Kraków ");
    TDebtLetter letter = DcBuild(o, {DcInvoice("FV/1", "1230.00", day - 30)});
    // The account and the address are set on the finished letter; the printout takes them from
    // there and not from the options.
    letter.CreditorAccount = QStringLiteral("PL61109010140000071219812874");
    letter.Debtor.AddressLine1 = QStringLiteral("ul. Długa 1");
    letter.Debtor.AddressLine2 = QStringLiteral("00-950 Warszawa");
    const TPrintDocument doc = DebtLetterToPrintDocument(letter);
    EXPECT_EQ(doc.Title, QStringLiteral("Wezwanie do zapłaty nr WZ/1/2025"));
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Kraków, dnia 2025.04.30"));
    const TPrintSection& s = doc.Sections[0];
    EXPECT_EQ(s.Title, QStringLiteral("Należności po terminie"));
    // The creditor without address or NIP: its name only.
    ASSERT_EQ(s.Pairs.size(), 4);
    // The creditor takes a single pair, so the debtor's address, its two lines joined with a
    // comma, is the third.
    EXPECT_EQ(s.Pairs[2].Caption, QStringLiteral("Adres"));
    EXPECT_EQ(s.Pairs[2].Value, QStringLiteral("ul. Długa 1, 00-950 Warszawa"));
    EXPECT_EQ(s.Columns.last().Caption, QStringLiteral("Odsetki do 2025.04.30"));
    EXPECT_EQ(s.Totals.At(0).Cells.at(5), QStringLiteral("1 230,00"));
    // The opening sentence names the principal alone, although the table also has an interest
    // column.
    EXPECT_TRUE(s.Notes.startsWith(QStringLiteral("Wzywamy do zapłaty kwoty 1 230,00 PLN (należność główna)")));
    EXPECT_TRUE(s.Notes.contains(QStringLiteral(" na rachunek bankowy nr PL61109010140000071219812874.\r\nW przypadku braku zapłaty")));
    // The rate is printed with a decimal comma and always four places, so 4.3 is padded with
    // zeros.
    EXPECT_EQ(EurRateText(4.3012), QStringLiteral("4,3012"));
    EXPECT_EQ(EurRateText(4.3), QStringLiteral("4,3000"));
    EXPECT_EQ(DebtLetterKindText(TDebtLetterKind::dlkPaymentDemand), QStringLiteral("Wezwanie do zapłaty"));
}
