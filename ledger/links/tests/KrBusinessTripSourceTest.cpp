// Business trips in the books: the source document of a trip, the trips a period offers, and an approved
// March trip posted by "Zaksięguj okres" against the employee's settlement account.

#include "KrPayrollBooksSupport.h"

#include "ledger/links/uKrBusinessTripSource.h"
#include "ledger/links/uKrLinkDictionaries.h"
#include "ledger/links/uKrLinkSetup.h"
#include "ledger/links/uKrLinkSources.h"
#include "platform/testing/MessageOf.h"
#include "trips/uBusinessTripRepository.h"
#include "trips/uBusinessTripSchema.h"

namespace {

// Fills one ledger entry with fixed identity and date, so the cases differ only in person and
// amounts. The amounts are passed separately and not checked against each other; each case has to
// keep them consistent.
TBusinessTripLedgerEntry TripEntry(TTripPersonKind AKind, qint32 APersonId, const char* ATotal, const char* AExempt, const char* AExcess,
                                   const char* ATaxCost, const char* ABalance)
{
    TBusinessTripLedgerEntry e;
    e.Id = 5;
    e.Number = QStringLiteral("DS/3/2026");
    e.PersonKind = AKind;
    e.PersonId = APersonId;
    e.PersonName = QStringLiteral("Nowak Anna");
    e.Destination = QStringLiteral("Kraków");
    e.CostDate = EncodeDate(2026, 3, 31);
    e.TotalPln = KrMoney(ATotal);
    e.ExemptPln = KrMoney(AExempt);
    e.ExcessPln = KrMoney(AExcess);
    e.TaxCostPln = KrMoney(ATaxCost);
    e.BalancePln = KrMoney(ABalance);
    return e;
}

// "OSOBA KOSZT/KOSZT_NKUP/ZALICZKI/DO_WYPLATY | CATEGORY amount person …".
QString Summary(const TKrSourceDocument& D)
{
    // Prints amounts with two decimals, so 300 and 300.00 read the same in the expected strings.
    const auto value = [&](const char* AName) { return TKrNamedValueArrayHelper::ValueOf(D.Values, QString::fromLatin1(AName)).ToPlainString(2); };
    QString text = TKrNamedTextArrayHelper::TextOf(D.Attributes, QStringLiteral("OSOBA")) + QLatin1Char(' ') + value("KOSZT") + QLatin1Char('/')
                   + value("KOSZT_NKUP") + QLatin1Char('/') + value("ZALICZKI") + QLatin1Char('/') + value("DO_WYPLATY") + QStringLiteral(" |");
    // Lines are written in document order, so a missing, extra or swapped line changes the text.
    for (const TKrSourceLine& l : D.Lines)
        text += QStringLiteral(" %1 %2 %3")
                    .arg(l.Category, TKrNamedValueArrayHelper::ValueOf(l.Values, QStringLiteral("KWOTA")).ToPlainString(2))
                    .arg(TKrNamedIdArrayHelper::IdOf(l.Refs, QStringLiteral("PRACOWNIK")));
    return text;
}

} // namespace

// Employees and other persons are booked at the exempt amount, leaving the excess out. Owners and
// cooperating persons are booked at the full total, split into tax cost and the rest: 250 with a
// tax cost of 200 gives 200.00 and 50.00. The advance is what remains of the booked amount after
// the balance to pay, so 250 less 150 gives 100.00, and 90 less 120 gives -30.00. A part equal to
// zero gets no line.
TEST(KrBusinessTripSourceTest, TheDocumentSplitsTheTripIntoTaxCostAndTheRest)
{
    const struct {
        const char* Case;
        TBusinessTripLedgerEntry Entry;
        const char* Expected;
    } cases[] = {
        {"employee, excess through the payroll", TripEntry(tpkEmployee, 12, "330", "300", "30", "0", "300"),
         "PRACOWNIK 300.00/0.00/0.00/300.00 | PODROZE 300.00 12"},
        {"employee with an advance", TripEntry(tpkEmployee, 12, "330", "300", "30", "0", "200"),
         "PRACOWNIK 300.00/0.00/100.00/200.00 | PODROZE 300.00 12"},
        {"owner", TripEntry(tpkOwner, 3, "250", "0", "0", "200", "150"),
         "WLASCICIEL 200.00/50.00/100.00/150.00 | PODROZE 200.00 3 PODROZE_NKUP 50.00 3"},
        {"owner without a tax cost", TripEntry(tpkOwner, 3, "80", "0", "0", "0", "80"), "WLASCICIEL 0.00/80.00/0.00/80.00 | PODROZE_NKUP 80.00 3"},
        {"cooperating person", TripEntry(tpkCooperating, 4, "100", "0", "0", "100", "100"),
         "WSPOLPRACUJACA 100.00/0.00/0.00/100.00 | PODROZE 100.00 4"},
        {"another person counts as an employee", TripEntry(tpkOther, 0, "120", "90", "30", "0", "120"),
         "INNA 90.00/0.00/-30.00/120.00 | PODROZE 90.00 0"},
    };
    // Each case carries its name into the trace, because all of them fail on the same source
    // lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const TKrSourceDocument d = TKrBusinessTripSource::DocumentOf(c.Entry);
        EXPECT_EQ(Summary(d), QString::fromLatin1(c.Expected));
        EXPECT_EQ(d.Kind, kskBusinessTrip);
        EXPECT_EQ(d.DocumentKind, QStringLiteral("DS"));
        EXPECT_EQ(d.PostingDate, EncodeDate(2026, 3, 31));
        EXPECT_FALSE(d.Hash.isEmpty());
        // A person without an id gets no reference at all, rather than one pointing at zero; the
        // last case, with id 0, covers this.
        EXPECT_EQ(TKrNamedIdArrayHelper::IndexOf(d.Refs, QStringLiteral("PRACOWNIK")) >= 0, c.Entry.PersonId > 0);
    }
    // Picks the owner case by its position, so the table must keep that order. It is the case with
    // two lines, where the second description has to say that the amount is outside the tax costs.
    const TKrSourceDocument owner = TKrBusinessTripSource::DocumentOf(cases[2].Entry);
    EXPECT_EQ(owner.Description, QStringLiteral("Delegacja DS/3/2026 - Nowak Anna, Kraków"));
    ASSERT_EQ(owner.Lines.size(), 2);
    EXPECT_EQ(owner.Lines[1].Description, QStringLiteral("Delegacja DS/3/2026 - Nowak Anna, Kraków - poza kosztami podatkowymi"));
    QStringList attributes;
    // Names, values and their order are compared in one string, so an added attribute fails here
    // too.
    for (const TKrNamedText& a : owner.Attributes)
        attributes << a.Name + QLatin1Char('=') + a.Text;
    EXPECT_EQ(attributes.join(u','), QStringLiteral("RODZAJ=DELEGACJA,OSOBA=WLASCICIEL,ZAGRANICZNA=NIE"));
    EXPECT_EQ(MessageOf([] { TKrBusinessTripSource source(nullptr); }), QString::fromUtf8("Źródło delegacji wymaga połączenia z bazą danych."));
}

// The payroll store with the trips and the books: an employee, Anna Nowak.
class KrBusinessTripBooksTest : public TKrPayrollBooksTest {
protected:
    // The migrations are registered before any trip is saved, and the employee exists before Trip
    // uses the id.
    KrBusinessTripBooksTest()
    {
        RegisterBusinessTripMigrations();
        Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    }

    // A trip stored through the trip repository, then given its state, days and totals as a settled one.
    qint32 Trip(TTripPersonKind AKind, int AState, const char* ASettled, const char* AApproved, const char* ATotal, const char* AExempt,
                const char* ATaxCost, const char* ABalance)
    {
        // Only an employee trip refers to the stored person; for other kinds the id is zero and
        // the name alone identifies the traveller.
        TBusinessTrip t = TBusinessTrip::New(Company, AKind, EncodeDate(2026, 3, 2));
        t.PersonId = AKind == tpkEmployee ? Person : 0;
        t.PersonName = QStringLiteral("Nowak Anna");
        t.Purpose = QStringLiteral("Audyt");
        t.Destination = QStringLiteral("Kraków");
        t.DepartureAt = EncodeDateTime(2026, 3, 2, 8, 0, 0, 0);
        t.ReturnAt = EncodeDateTime(2026, 3, 3, 18, 0, 0, 0);
        Trips.Save(t, BooksUser);
        // A null day becomes SQL NULL, which lets a case leave the settlement or the approval date
        // out.
        const auto day = [](const char* ADay) {
            return ADay ? QStringLiteral("'%1 00:00:00.000'").arg(QString::fromLatin1(ADay)) : QStringLiteral("NULL");
        };
        // The totals are written straight to the row, so a case can set figures without going
        // through a settlement. The excess is computed in SQL: 330 less 300 gives 30. Each arg
        // call fills the lowest placeholders left, so the order of the calls has to follow the
        // numbering.
        Exec(QStringLiteral("UPDATE podroz_sluzbowa SET stan = %1, data_rozliczenia = %2, data_zatwierdzenia = %3, razem = %4, zwolnione = %5, "
                            "nadwyzka = %4 - %5, koszt_podatkowy = %6, saldo = %7 WHERE id = %8")
                 .arg(AState)
                 .arg(day(ASettled), day(AApproved))
                 .arg(QString::fromLatin1(ATotal), QString::fromLatin1(AExempt), QString::fromLatin1(ATaxCost), QString::fromLatin1(ABalance))
                 .arg(t.Id));
        return t.Id;
    }
    // Returns ids in the order the source gives them, without sorting, so the comparisons also
    // check that order.
    QList<qint32> Offered(TDateTime AFrom, TDateTime ATo)
    {
        TKrBusinessTripSource source(&Db.Connection());
        QList<qint32> ids;
        for (const TKrSourceDocument& d : source.GetDocuments(Company, AFrom, ATo))
            ids << d.Id;
        return ids;
    }

    // Initialised before the constructor body runs, and it uses the database of the base fixture,
    // which already exists by then.
    TBusinessTripRepository Trips{&Db.Connection()};
    qint32 Person = 0;
};

TEST_F(KrBusinessTripBooksTest, APeriodOffersItsApprovedTripsByTheirCostDay)
{
    // Has to come before the first call to Trip, to cover a database in which no trip has been
    // stored; the source must answer with an empty list and not fail.
    EXPECT_TRUE(Offered(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)).isEmpty()) << "no trip table yet";
    // The settlement day decides the period even when the approval falls later: settled on 31
    // March and approved on 2 April, the trip belongs to March.
    const qint32 settledInMarch = Trip(tpkEmployee, 3, "2026-03-31", "2026-04-02", "330", "300", "0", "300");
    // With no settlement day the approval day takes its place, here 15 March.
    const qint32 approvedOnly = Trip(tpkEmployee, 4, nullptr, "2026-03-15", "100", "100", "0", "0");
    const qint32 notApproved = Trip(tpkEmployee, 2, "2026-03-10", nullptr, "100", "100", "0", "100");
    // An employee trip with nothing exempt leaves no amount to book, so it is not offered although
    // it is approved.
    const qint32 nothingExempt = Trip(tpkEmployee, 3, "2026-03-12", "2026-03-12", "90", "0", "0", "90");
    // An owner's trip with no tax cost is still offered, because its 80 is booked outside the tax
    // costs.
    const qint32 ownerNoCost = Trip(tpkOwner, 3, "2026-03-20", "2026-03-21", "80", "0", "0", "80");
    Q_UNUSED(notApproved);
    Q_UNUSED(nothingExempt);
    // The order follows the cost days, 15, 20 and 31 March, and differs from the order in which
    // the trips were created.
    EXPECT_EQ(Offered(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)), (QList<qint32>{approvedOnly, ownerNoCost, settledInMarch}));
    EXPECT_TRUE(Offered(EncodeDate(2026, 4, 1), EncodeDate(2026, 4, 30)).isEmpty());
    EXPECT_EQ(Offered(EncodeDate(2026, 3, 31), EncodeDate(2026, 3, 31)), QList<qint32>{settledInMarch}) << "the last day is included";
    // A missing start date and a reversed range both give an empty list rather than an error or a
    // swapped range.
    EXPECT_TRUE(Offered(0, EncodeDate(2026, 3, 31)).isEmpty());
    EXPECT_TRUE(Offered(EncodeDate(2026, 3, 31), EncodeDate(2026, 3, 1)).isEmpty());
}

// Sets up the books, posts one trip through the window, and then tries again to show that the trip
// is not booked twice.
TEST_F(KrBusinessTripBooksTest, AnApprovedMarchTripIsPostedOnce)
{
    const TKrBooksSetupResult setup = TKrBooksSetup::Execute(Context.get(), TKrBooksSetup::DefaultOptions(Company, EncodeDate(2026, 1, 1)), BooksUser.Login);
    Trip(tpkEmployee, 3, "2026-03-27", "2026-03-30", "330", "300", "0", "300");

    const std::unique_ptr<TKrSourceRegistry> registry = TKrLinkSources::BuildRegistry(Context->Data(), TKrCompanySourceSettings());
    ASSERT_FALSE(registry->Sources().isEmpty());
    // The trip source is expected at the end of the registry, so a source added after it will need
    // this check changed.
    EXPECT_EQ(registry->Sources().last()->Kind(), kskBusinessTrip);
    EXPECT_EQ(registry->Sources().last()->Caption(), QStringLiteral("Delegacja"));

    const std::unique_ptr<TfrmKrPosting> form = PostingForm(setup.Year.Id, 3);
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->PreparePlan()) << form->StatusText().toStdString();
    int trips = 0;
    for (const TKrPlanItem& item : form->Plan().Items)
        if (item.Source.Kind == kskBusinessTrip) {
            ++trips;
            EXPECT_EQ(item.Posting.SchemeName, QString::fromUtf8("Delegacja (podróż służbowa)")) << item.Posting.FirstError().toStdString();
        }
    // Fatal, because the amounts below assume exactly one trip in the plan.
    ASSERT_EQ(trips, 1);
    ASSERT_TRUE(form->ExecutePlan()) << form->StatusText().toStdString();

    const TKrTurnovers t = Context->Journals().GetTurnovers(Company, setup.Year.Id, 3, 3, false);
    EXPECT_EQ(KrTurnoverOf(t, QStringLiteral("406")).PeriodDebit, KrMoney("300"));
    Currency employee;
    QString account;
    // Adds up all employee accounts under 234, so an amount booked to a second person would raise
    // the total above 300. The excess of 30 is not part of this posting.
    for (const TKrTurnover& turnover : t)
        if (turnover.AccountNumber.startsWith(QStringLiteral("234-"))) {
            employee += turnover.PeriodCredit;
            account = turnover.AccountNumber;
        }
    EXPECT_EQ(employee, KrMoney("300"));
    TKrDictionaryItem item;
    ASSERT_TRUE(TKrEmployeeDictionary(&Db.Connection()).Find(Company, Person, item));
    // The account has to end with the code the employee dictionary gives this person, which ties
    // the posting to Anna Nowak and not just to some 234 account.
    EXPECT_EQ(account, QStringLiteral("234-") + item.Code);

    ASSERT_TRUE(form->PreparePlan());
    EXPECT_EQ(form->Plan().CountOf(kpaNew), 0);
    EXPECT_FALSE(form->ExecutePlan()) << "nothing left to post";
    // The turnover is read again after the refused execution; a second posting would have raised
    // it to 600.
    EXPECT_EQ(KrTurnoverOf(Context->Journals().GetTurnovers(Company, setup.Year.Id, 3, 3, false), QStringLiteral("406")).PeriodDebit, KrMoney("300"));
}
