/*
 * Runs the recurring-invoice repository against a test database, from saving a template to issuing
 * its invoices. Tests that need a template first issue a source invoice and then save a template
 * over it, because Save accepts only an issued source. The fixture's dates drive the expected
 * values: the source is of 10 December 2025 and the template starts on 10 January 2026, monthly on
 * the 10th with no end. Failures are checked through the returned result or the exception text,
 * and through row counts that show nothing was left behind.
 */
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"

#include "db/testing/FixedSessionUser.h"
#include "invoices/recurring/uRecurringInvoiceRepository.h"

namespace {

class RecurringTest : public InvoiceStorageTest {
protected:
    // Works through Repo, so invoices issued or cancelled there are seen here at once.
    TRecurringInvoiceRepository Recurring{&Repo};

    void SetUp() override
    {
        // IssuedSource looks up the default VAT series without checking the result, so the series
        // has to exist before any test body runs.
        Repo.EnsureDefaultSeries();
        // Issuing takes the seller from the company, which needs an address.
        Db.Connection().ExecSQL(QStringLiteral("UPDATE firma SET adres_linia1 = 'ul. Polna 1', adres_linia2 = '00-950 Warszawa'"));
    }

    // An issued invoice of 10 December 2025.
    int IssuedSource(const QString& ACurrency = QStringLiteral("PLN"))
    {
        TInvoice inv = DraftInvoice(Company);
        inv.IssueDate = EncodeDate(2025, 12, 10);
        inv.SaleDate = inv.IssueDate;
        inv.CurrencyCode = ACurrency;
        // A foreign source gets a rate of its own, from table 238. A recurring invoice must not
        // inherit it, which the currency test checks by the table number.
        if (ACurrency != QLatin1String("PLN")) {
            inv.ExchangeRate = 4.25;
            inv.ExchangeRateDate = EncodeDate(2025, 12, 9);
            inv.ExchangeTableNo = QStringLiteral("238/A/NBP/2025");
        }
        // The name carries the source's own month. A copy that kept it, instead of the template's
        // line name, would fail the check for "styczeń 2026".
        inv.Lines[0].Name = QStringLiteral("Abonament grudzień 2025");
        TInvoiceSeries fv;
        Repo.FindDefaultSeries(TInvoiceKind::ikVat, fv);
        inv.SeriesId = fv.Id;
        // Save fills inv.Id, which Issue needs on the next line.
        Repo.Save(inv, QStringLiteral("jan"));
        return Repo.Issue(inv.Id, QStringLiteral("jan")).Id;
    }
    // Returns the template as Save left it, with its new Id and Version, so a test can save it
    // again without a conflict.
    TRecurringTemplate SavedTemplate(int ASource, const QString& AName = QStringLiteral("Abonament"))
    {
        TRecurringTemplate t;
        t.Name = AName;
        t.SourceInvoiceId = ASource;
        t.FirstDate = EncodeDate(2026, 1, 10);
        t.IssueDay = 10;
        t.LastDate = TRecurringSchedule::EndlessDate();
        t.LineNames = {{1, QStringLiteral("Abonament {okres}")}, {2, QStringLiteral("  ")}};
        Recurring.Save(t, QStringLiteral("jan"));
        return t;
    }
    // A table name cannot be a bound parameter, so it is joined into the text; callers pass
    // literals only.
    qint64 Count(const char* ATable) { return ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(ATable)); }
};

} // namespace

TEST_F(RecurringTest, TheDueListHoldsEveryUnbilledOccurrenceUpToTheDay)
{
    const TRecurringTemplate t = SavedTemplate(IssuedSource());
    EXPECT_EQ(Count("faktura_cykliczna_pozycja"), 1) << "a blank line name is not stored";
    // By 15 March the dates 10 January, 10 February and 10 March have passed, so three periods are
    // due. On 9 March the third is still a day away.
    const TRecurringDueItems due = Recurring.DueList(EncodeDate(2026, 3, 15));
    ASSERT_EQ(due.size(), 3);
    EXPECT_EQ(due[0].Occurrence.PeriodFrom, EncodeDate(2026, 1, 1));
    EXPECT_EQ(due[2].Occurrence.IssueDate, EncodeDate(2026, 3, 10));
    EXPECT_EQ(due[0].SourceNumber, QStringLiteral("FV/1/12/2025"));
    EXPECT_EQ(Recurring.DueList(EncodeDate(2026, 3, 9)).size(), 2);
    // The static count takes a bare connection and company, yet must agree with the list above.
    EXPECT_EQ(TRecurringInvoiceRepository::DueCount(&Db.Connection(), Company, EncodeDate(2026, 3, 15)), 3);

    Recurring.SetActive(t.Id, false, QStringLiteral("jan"));
    EXPECT_TRUE(Recurring.DueList(EncodeDate(2026, 3, 15)).isEmpty()) << "a paused template is never due";
    // List works out the next date for a paused template too; nothing was issued, so it is still
    // the first one, 10 January.
    const TRecurringTemplateItems list = Recurring.List();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].Next.IssueDate, EncodeDate(2026, 1, 10));
}

TEST_F(RecurringTest, IssuingStoresTheInvoiceWithItsRecordOncePerPeriod)
{
    SavedTemplate(IssuedSource());
    // This list is kept and used again below after its first item has been billed, which makes
    // due[0] an outdated item on purpose.
    const TRecurringDueItems due = Recurring.DueList(EncodeDate(2026, 3, 15));
    const TRecurringIssueResult january = Recurring.Issue(due[0], QStringLiteral("jan"));
    ASSERT_TRUE(january.Success) << january.Message.toStdString();
    EXPECT_EQ(january.InvoiceNumber, QStringLiteral("FV/1/01/2026"));
    EXPECT_EQ(january.Message, Utf8("Wystawiono fakturę FV/1/01/2026."));

    const TInvoice inv = Repo.Load(january.InvoiceId);
    EXPECT_EQ(inv.State, TInvoiceState::isIssued);
    EXPECT_EQ(inv.IssueDate, EncodeDate(2026, 1, 10));
    // The template's sale date setting is left at its default, which gives the issue day here and
    // not the period end, 31 January.
    EXPECT_EQ(inv.SaleDate, EncodeDate(2026, 1, 10));
    EXPECT_EQ(inv.Lines[0].Name, Utf8("Abonament styczeń 2026"));
    // PaymentDays is also left at its default: 10 January plus 14 days is 24 January.
    EXPECT_EQ(inv.PaymentTerms[0].DueDate, EncodeDate(2026, 1, 24));
    EXPECT_EQ(inv.Notes, Utf8("Faktura cykliczna „Abonament” - styczeń 2026."));
    const TRecurringHistoryItems history = Recurring.History(due[0].Template.Id);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].InvoiceId, january.InvoiceId);
    EXPECT_EQ(history[0].IssuedBy, QStringLiteral("jan"));

    // Issue reads the history again, so the outdated item is refused although it was due when the
    // list was made.
    const TRecurringIssueResult again = Recurring.Issue(due[0], QStringLiteral("jan"));
    EXPECT_FALSE(again.Success);
    EXPECT_EQ(again.Message, Utf8("Faktura za okres styczeń 2026 została już wystawiona (FV/1/01/2026)."));
    EXPECT_EQ(Recurring.DueList(EncodeDate(2026, 3, 15)).size(), 2);

    // Each item of a batch stands alone: the repeated one fails, the others are issued.
    const TRecurringIssueResults batch = Recurring.IssueMany(Recurring.DueList(EncodeDate(2026, 3, 15)) << due[0], QStringLiteral("jan"));
    // February and March succeed; January was appended last, so its failure sits at index 2.
    EXPECT_EQ(RecurringIssueSuccessCount(batch), 2);
    EXPECT_FALSE(batch[2].Success);

    // A cancelled invoice frees its period: it is due again and its record is replaced.
    Repo.Cancel(january.InvoiceId, QStringLiteral("jan"));
    EXPECT_EQ(Recurring.DueList(EncodeDate(2026, 3, 15)).size(), 1);
    EXPECT_TRUE(Recurring.Issue(due[0], QStringLiteral("jan")).Success);
    // February, March and the new January record. The record of the cancelled invoice was removed,
    // otherwise there would be four.
    EXPECT_EQ(Recurring.History(due[0].Template.Id).size(), 3);
}

TEST_F(RecurringTest, AForeignCurrencyNeedsARateAndAFailureStoresNothing)
{
    SavedTemplate(IssuedSource(QStringLiteral("EUR")));
    const TRecurringDueItems due = Recurring.DueList(EncodeDate(2026, 1, 10));
    ASSERT_EQ(due.size(), 1);
    // Counted before the attempt, since the source invoice is already in the table.
    const qint64 invoices = Count("faktura");
    const TRecurringIssueResult r = Recurring.Issue(due[0], QStringLiteral("jan"));
    EXPECT_FALSE(r.Success);
    EXPECT_EQ(r.Message, Utf8("Faktura w walucie EUR - program nie podał kursu waluty; wystaw ją „Kopiuj” na liście faktur."));
    EXPECT_EQ(Count("faktura"), invoices);
    // The issue record is inserted before the missing rate is noticed, so a count of zero shows
    // that the transaction was undone.
    EXPECT_EQ(Count("faktura_cykliczna_wystawienie"), 0);

    // An empty rate has no positive value and no warning text, so the general message with the
    // invoice date is used.
    Recurring.SetRateLookup([](const QString&, TDateTime) { return TInvoiceRate(); });
    EXPECT_EQ(Recurring.Issue(due[0], QStringLiteral("jan")).Message, QStringLiteral("Brak kursu EUR dla faktury z 2026-01-10."));
    Recurring.SetRateLookup([](const QString&, TDateTime ADay) {
        TInvoiceRate rate;
        rate.Rate = 4.2;
        rate.RateDate = ADay - 1;
        rate.TableNo = QStringLiteral("005/A/NBP/2026");
        return rate;
    });
    const TRecurringIssueResult ok = Recurring.Issue(due[0], QStringLiteral("jan"));
    ASSERT_TRUE(ok.Success) << ok.Message.toStdString();
    // The table comes from the lookup, not from the source invoice's 238/A/NBP/2025.
    EXPECT_EQ(Repo.Load(ok.InvoiceId).ExchangeTableNo, QStringLiteral("005/A/NBP/2026"));
}

TEST_F(RecurringTest, SavingChecksTheVersionAndTheSource)
{
    const int source = IssuedSource();
    TRecurringTemplate t = SavedTemplate(source);
    // The copy keeps the version from before the next save, as a second window would.
    TRecurringTemplate stale = t;
    t.Cycle = TRecurringCycle::rcQuarter;
    // Seven months contradicts a quarterly cycle; Save replaces it with 3 before validating, and t
    // receives the corrected value.
    t.Months = 7;
    t.Notes = QString(600, u'n');
    Recurring.Save(t, QStringLiteral("jan"));
    EXPECT_EQ(t.Months, 3);
    EXPECT_EQ(Recurring.Load(t.Id).Notes.size(), 500);
    EXPECT_EQ(MessageOf<EInvoiceConflict>([&] { Recurring.Save(stale, QStringLiteral("ewa")); }),
              Utf8("Szablon faktury cyklicznej został zmieniony w międzyczasie (inne okno lub stanowisko) - zmian nie zapisano. Wczytaj go "
                   "ponownie."));
    // The refused save must not have overwritten the quarterly cycle.
    EXPECT_EQ(Recurring.Load(t.Id).Cycle, TRecurringCycle::rcQuarter);

    Repo.Cancel(source, QStringLiteral("jan"));
    EXPECT_TRUE(Recurring.DueList(EncodeDate(2026, 6, 1)).isEmpty()) << "a cancelled source is never due";
    TRecurringTemplate other = t;
    // A zero Id sends Save down the insert path, so the cancelled source is the only reason left
    // to refuse it.
    other.Id = 0;
    EXPECT_EQ(MessageOf<ERecurringInvoiceError>([&] { Recurring.Save(other, QStringLiteral("jan")); }),
              Utf8("Faktura wzorcowa FV/1/12/2025 musi być wystawiona (nie robocza ani anulowana)."));
    Recurring.Delete(t.Id);
    EXPECT_EQ(MessageOf<ERecurringInvoiceError>([&] { Recurring.Load(t.Id); }),
              Utf8("Szablon faktury cyklicznej %1 nie istnieje w tej firmie.").arg(t.Id));
}

TEST_F(RecurringTest, DueCountIsZeroWithoutTheTables)
{
    EXPECT_EQ(TRecurringInvoiceRepository::DueCount(nullptr, Company, EncodeDate(2026, 3, 15)), 0);
    EXPECT_EQ(TRecurringInvoiceRepository::DueCount(&Db.Connection(), 0, EncodeDate(2026, 3, 15)), 0);
    // One of the two checked tables missing is enough for a zero count instead of an SQL error.
    Db.Connection().ExecSQL(QStringLiteral("DROP TABLE faktura_cykliczna_wystawienie"));
    EXPECT_EQ(TRecurringInvoiceRepository::DueCount(&Db.Connection(), Company, EncodeDate(2026, 3, 15)), 0);
}

TEST_F(RecurringTest, IssuingNeedsTheRightToAddOrEditInvoices)
{
    SavedTemplate(IssuedSource());
    const TRecurringDueItems due = Recurring.DueList(EncodeDate(2026, 1, 10));
    // Installed only after the template is saved, because saving needs the same right that this
    // user lacks.
    TFixedSessionUser::Install(QStringLiteral("ola"), false);
    // Clears the session user on every way out of the test, including a failed assertion or an
    // exception, so that later tests do not run as this user.
    struct TSignOut {
        ~TSignOut() { SetSessionUser(nullptr); }
    } signOut;
    const TRecurringIssueResult r = Recurring.Issue(due[0], QStringLiteral("ola"));
    EXPECT_FALSE(r.Success);
    EXPECT_FALSE(r.Message.isEmpty());
    EXPECT_EQ(Count("faktura_cykliczna_wystawienie"), 0);
    // Issue checks the right inside its try block and reports a result, while Delete lets the
    // exception out.
    EXPECT_THROW(Recurring.Delete(due[0].Template.Id), ESessionRights);
}
