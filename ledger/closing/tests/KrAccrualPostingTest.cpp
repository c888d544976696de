/*
 * Checks the accrual store: booking a month's due lines into one document, moving the long-term
 * part at the year's end and reversing it in the next year, and reckoning the tax amounts by
 * month. The tests store accruals, call the repository and compare the returned documents, row
 * counts read by SQL and the exact Polish messages. What is already booked is known from the
 * documents tied to schedule lines and to the year's transfer, so deleting, approving or reversing
 * a document changes what the next call may do. Steps within a test therefore build on each other,
 * and their order matters.
 */
#include "KrAccrualTestSupport.h"

#include "db/testing/RightsProbe.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace {

// The name passed to the writing calls. It grants nothing by itself: the last test passes it too,
// and is refused until the session user has the right.
const QString KrAcpUser = QStringLiteral("anna");

} // namespace

class KrAccrualPostingTest : public KrAccrualStoreTest {};

// The life of a month's booking: pending, booked, nothing left on repetition, free again after the
// buffer document is deleted, and final after approval.
TEST_F(KrAccrualPostingTest, MonthPostingBooksEachDueLineOnce)
{
    // 100.00 does not divide evenly by three, so the last month takes the odd grosz: March is
    // 33.34. With 60 ÷ 3 = 20.00 of the subscription and the whole 45.00 of the bonus the month
    // comes to 98.34.
    AddAccrual("Ubezpieczenie", "100.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31));
    AddAccrual("Abonament", "60.00", EncodeDate(2025, 2, 1), EncodeDate(2025, 4, 30), kmkDeferredRevenue, "700");
    AddAccrual("Premie", "45.00", EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31), kmkAccruedCost);
    const TKrPeriod march = Month(Year.Id, 3);

    // Filled by the call with the sum, while the return value is the number of lines. It must be
    // set to zero when nothing is due, and not keep the earlier 98.34.
    Currency pending;
    EXPECT_EQ(Accruals.PendingInPeriod(Firm, march.Id, pending), 3);
    EXPECT_EQ(pending, KrAcrAmount("98.34"));
    // Periods 0 and 99 are not months of the year. Asking what is pending there gives zero,
    // whereas posting there raises an error, as checked further down.
    EXPECT_EQ(Accruals.PendingInPeriod(Firm, Month(Year.Id, 0).Id, pending), 0);
    EXPECT_TRUE(pending.IsZero());
    EXPECT_EQ(Accruals.PendingInPeriod(Firm, Month(Year.Id, 99).Id, pending), 0);

    const TKrDocument d = Accruals.PostPeriod(Firm, march.Id, KrAcpUser);
    ASSERT_GT(d.Id, 0);
    EXPECT_EQ(d.DocumentKind, QStringLiteral("PK"));
    EXPECT_EQ(d.DocumentNumber, QStringLiteral("RMK 03/2025"));
    EXPECT_EQ(d.Description, QStringLiteral("Rozliczenia międzyokresowe 03/2025"));
    EXPECT_EQ(d.PostingDate, EncodeDate(2025, 3, 31));
    EXPECT_EQ(d.DocumentDate, EncodeDate(2025, 3, 31));
    EXPECT_EQ(d.State, kdsBuffer);
    EXPECT_EQ(d.Source, kskAccrual);
    // A month's document points to its period, which sets it apart from the year-end transfer with
    // source id 0.
    EXPECT_EQ(d.SourceId, march.Id);
    // The number is compared as it stands in the table, so renumbering the enumeration, which
    // would cut stored documents off from their source, shows here.
    EXPECT_EQ(Count(QStringLiteral("SELECT zrodlo FROM kr_dokument WHERE id = %1").arg(d.Id)), 12);
    // Two entries for each accrual, counter account first. Costs debit 409 and credit the accrual
    // account; deferred revenue goes the other way, crediting 700 and debiting 845.
    EXPECT_EQ(KrAccrualStoreTest::EntriesOf(d), QStringList({"D 409 33.34", "C 640 33.34", "C 700 20.00", "D 845 20.00", "D 409 45.00", "C 840 45.00"}));
    EXPECT_EQ(d.Entries.at(0).Description, QStringLiteral("Ubezpieczenie"));
    EXPECT_EQ(Accruals.PendingInPeriod(Firm, march.Id, pending), 0);

    // Again: nothing due, nothing written.
    EXPECT_EQ(Accruals.PostPeriod(Firm, march.Id, KrAcpUser).Id, 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_dokument"), 1);

    // The buffer document deleted: the same lines are booked again in a new document.
    Journals.Delete(d.Id, 0);
    // Deleting the document released its three lines; had they kept their link, they could not be
    // booked again.
    EXPECT_EQ(Accruals.PendingInPeriod(Firm, march.Id, pending), 3);
    const TKrDocument again = Accruals.PostPeriod(Firm, march.Id, KrAcpUser);
    EXPECT_GT(again.Id, d.Id);
    EXPECT_EQ(again.Entries.size(), 6);
    // Approved: still booked.
    Journals.Approve(again.Id, KrAcpUser);
    // Approval does not release the lines, so there is still nothing to book.
    EXPECT_EQ(Accruals.PostPeriod(Firm, march.Id, KrAcpUser).Id, 0);

    // Three refusals: an unknown period, a period that is not a month, and a period belonging to
    // another company's year. Unlike a month with nothing due, which returns an empty document,
    // these raise.
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.PostPeriod(Firm, 9999, KrAcpUser); }), QStringLiteral("Nie znaleziono okresu (id 9999)."));
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.PostPeriod(Firm, Month(Year.Id, 99).Id, KrAcpUser); }),
              QStringLiteral("Rozliczenia międzyokresowe księguje się w miesiącach roku obrotowego."));
    const qint32 beta = Db.AddCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.PostPeriod(beta, march.Id, KrAcpUser); }),
              QStringLiteral("Okres należy do roku obrotowego innej firmy."));
}

// One accrual has both accounts, one lacks its counter account, and one its accrual account.
// Posting must hold back all three and report both gaps at once, so the user can mend the chart in
// one go.
TEST_F(KrAccrualPostingTest, MissingAccountsBookNothingAndAreNamedTogether)
{
    AddAccrual("Ubezpieczenie", "100.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31));
    // 403 is not in the chart of the test year, and saving the accrual does not mind; the account
    // is looked for when posting.
    AddAccrual("Licencja", "30.00", EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31), kmkPrepaidCost, "403");
    // Built by hand because here the accrual account itself, 642, has to be the missing one. The
    // long-term account is cleared, so it plays no part.
    TKrAccrual rent;
    InitKrAccrual(rent, Firm, kmkPrepaidCost);
    rent.Name = QStringLiteral("Czynsz");
    rent.AccrualAccount = QStringLiteral("642");
    rent.LongTermAccount.clear();
    rent.CounterAccount = QStringLiteral("409");
    rent.Amount = KrAcrAmount("10.00");
    rent.DateFrom = EncodeDate(2025, 3, 1);
    rent.DateTo = EncodeDate(2025, 3, 31);
    Accruals.Save(rent, KrAcpUser);
    const TKrPeriod march = Month(Year.Id, 3);
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.PostPeriod(Firm, march.Id, KrAcpUser); }),
              QStringLiteral("Nie można zaksięgować rozliczeń międzyokresowych 03/2025 - w planie kont roku 2025: brak konta 403 (konto kosztów) - "
                             "„Licencja”; brak konta 642 (konto rozliczenia) - „Czynsz”."));
    // The insurance could have been booked alone, but the month is booked whole or not at all: no
    // document, and no line tied to one.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_dokument"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_rmk_okres WHERE id_kr_dokument IS NOT NULL"), 0);

    AddAccount(Year.Id, QStringLiteral("403"), kakCost);
    AddAccount(Year.Id, QStringLiteral("642"), kakAsset);
    const TKrDocument d = Accruals.PostPeriod(Firm, march.Id, KrAcpUser);
    // Three accruals with two entries each, and the next count shows their three lines tied to the
    // document.
    EXPECT_EQ(d.Entries.size(), 6);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_rmk_okres WHERE id_kr_dokument IS NOT NULL"), 3);
}

// Two lines a day apart, on either side of a month's end, show that the month includes its last
// day and stops there.
TEST_F(KrAccrualPostingTest, TheMonthsEdgesAndTheCounterAccountOfTheIssue)
{
    TKrAccrual a;
    InitKrAccrual(a, Firm, kmkPrepaidCost);
    a.Name = QStringLiteral("Ubezpieczenie");
    a.CounterAccount = QStringLiteral("409");
    a.Amount = KrAcrAmount("30.00");
    a.DateFrom = EncodeDate(2025, 3, 1);
    a.DateTo = EncodeDate(2025, 4, 30);
    // The manual method lets the test place the lines itself; a generated schedule would not put
    // one on the first day of a month.
    a.Method = kmmManual;
    TKrAccrualLine last, next;
    last.Date = EncodeDate(2025, 3, 31);
    last.Amount = KrAcrAmount("10.00");
    next.Date = EncodeDate(2025, 4, 1);
    next.Amount = KrAcrAmount("20.00");
    a.Lines << last << next;
    Accruals.Save(a, KrAcpUser);
    const TKrDocument d = Accruals.PostPeriod(Firm, Month(Year.Id, 3).Id, KrAcpUser);
    // The 20.00 of 1 April stays out of March.
    EXPECT_EQ(KrAccrualStoreTest::EntriesOf(d), QStringList({"D 409 10.00", "C 640 10.00"}));

    // The cost account gone from the chart: the issue's message.
    AddAccrual("Ubezpieczenie", "50.00", EncodeDate(2025, 5, 1), EncodeDate(2025, 5, 31));
    // The accrual keeps the account's number and not its id, so renaming the account in the table
    // is enough to make it missing. May is used because it holds a single line, and the message
    // must name it alone.
    TKrAccount cost;
    Repo.FindAccountByNumber(Year.Id, QStringLiteral("409"), cost);
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_konto SET numer = '409-X' WHERE id = %1").arg(cost.Id));
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.PostPeriod(Firm, Month(Year.Id, 5).Id, KrAcpUser); }),
              QStringLiteral("Nie można zaksięgować rozliczeń międzyokresowych 05/2025 - w planie kont roku 2025: brak konta 409 (konto kosztów) - "
                             "„Ubezpieczenie”."));
}

// Two threads post the same month at the same moment. One must write the document and the other
// find nothing left, which it reports by id 0 and not by an error.
TEST_F(KrAccrualPostingTest, TwoWorkstationsPostingOneMonthWriteOneDocument)
{
    AddAccrual("Ubezpieczenie", "100.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31));
    AddAccrual("Czynsz", "90.00", EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31));
    const qint32 march = Month(Year.Id, 3).Id;
    // Both threads wait here until their connections and repositories are ready; without it the
    // first could finish before the second had begun, and nothing would be contested.
    std::latch start(2);
    // Each thread writes its own element, and the test reads them after both joins, so no lock is
    // needed.
    QString outcome[2];
    // Every thread opens its own connection and builds the whole chain of repositories on it, as a
    // separate workstation would. The declaration order counts: each object holds a pointer to the
    // one above and is destroyed before it.
    const auto run = [&](int AIndex) {
        auto connection = Db.OpenConnection();
        TCompanyRepository companies(connection.get());
        TKrRepository core(connection.get(), &companies);
        TKrJournalRepository journals(&core);
        TKrAccrualRepository accruals(&journals);
        start.arrive_and_wait();
        // An exception leaving a thread's function would end the whole program, so it is turned
        // into text; the "! " keeps it apart from an id in the failure message.
        try {
            outcome[AIndex] = QString::number(accruals.PostPeriod(Firm, march, KrAcpUser).Id);
        } catch (const Exception& e) {
            outcome[AIndex] = QStringLiteral("! ") + e.Message();
        }
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();
    // Exactly one of the two must be "0". The counts below complete the proof: one document, and
    // four entries for two accruals.
    EXPECT_TRUE((outcome[0] == "0") != (outcome[1] == "0")) << qPrintable(outcome[0]) << " / " << qPrintable(outcome[1]);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_dokument"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_zapis"), 4);
}

// A year's transfer from the first split to approval: made alone while there is no next year,
// reversed once that year exists, made anew as a pair, and locked by approval.
TEST_F(KrAccrualPostingTest, LongTermTransferWithItsReversal)
{
    // 2700 over 27 months is 100 a month. At the end of 2025 there remain 15 months, 1500; 12 of
    // them fall in 2026, 1200, and the three of 2027 make the long-term 300.
    const TKrAccrual a = AddAccrual("Ubezpieczenie", "2700.00", EncodeDate(2025, 1, 1), EncodeDate(2027, 3, 31));
    // Runs into 2027 as well, so its absence from the split is due to its kind and not to its
    // period.
    AddAccrual("Premie", "50.00", EncodeDate(2025, 1, 1), EncodeDate(2027, 6, 30), kmkAccruedCost);
    // Deferred revenue whose long-term account is left empty: 360 over 36 months is 10 a month, so
    // 120 falls in 2027. The split reports it, but with no account to move it to it stays out of
    // the transfer.
    TKrAccrual noLongTerm;
    InitKrAccrual(noLongTerm, Firm, kmkDeferredRevenue);
    noLongTerm.Name = QStringLiteral("Abonament");
    noLongTerm.CounterAccount = QStringLiteral("700");
    noLongTerm.Amount = KrAcrAmount("360.00");
    noLongTerm.DateFrom = EncodeDate(2025, 1, 1);
    noLongTerm.DateTo = EncodeDate(2027, 12, 31);
    Accruals.Save(noLongTerm, KrAcpUser);

    const TKrAccrualSplits splits = Accruals.GetSplit(Firm, EncodeDate(2025, 12, 31));
    ASSERT_EQ(splits.size(), 2); // never the accrued cost
    EXPECT_EQ(splits.at(0).AccrualId, a.Id);
    EXPECT_EQ(splits.at(0).Remaining, KrAcrAmount("1500.00"));
    EXPECT_EQ(splits.at(0).ShortTerm, KrAcrAmount("1200.00"));
    EXPECT_EQ(splits.at(0).LongTerm, KrAcrAmount("300.00"));
    EXPECT_EQ(splits.at(1).LongTermAccount, QString());
    EXPECT_EQ(splits.at(1).LongTerm, KrAcrAmount("120.00"));

    // No next year yet: the transfer alone.
    qint32 document = 0, reversal = 0;
    // Nothing has been made yet, so the call answers false.
    EXPECT_FALSE(Accruals.GetLongTermTransfer(Year.Id, document, reversal));
    const TKrDocument t = Accruals.CreateLongTermTransfer(Year.Id, KrAcpUser);
    EXPECT_EQ(t.DocumentNumber, QStringLiteral("RMK długoterm. 2025"));
    EXPECT_EQ(t.PostingDate, EncodeDate(2025, 12, 31));
    EXPECT_EQ(t.Source, kskAccrual);
    // The transfer belongs to no single month, hence no source id.
    EXPECT_EQ(t.SourceId, 0);
    // Just the 300.00 of the insurance; the 120.00 without a long-term account does not appear.
    EXPECT_EQ(KrAccrualStoreTest::EntriesOf(t), QStringList({"D 641 300.00", "C 640 300.00"}));
    EXPECT_TRUE(Accruals.GetLongTermTransfer(Year.Id, document, reversal));
    EXPECT_EQ(document, t.Id);
    // A transfer without a reversal is a valid state and is told by id 0.
    EXPECT_EQ(reversal, 0);

    // The next year comes: the reversal on demand, once.
    const TKrYear next = AddYear(2026);
    // The year was added after the transfer, so the reversal has to be asked for. It lands on the
    // first day of the new year with the same accounts and amounts and the sides exchanged.
    const TKrDocument r = Accruals.CreateLongTermReversal(Year.Id, KrAcpUser);
    EXPECT_EQ(r.DocumentNumber, QStringLiteral("Odwr. RMK długoterm. 2025"));
    EXPECT_EQ(r.YearId, next.Id);
    EXPECT_EQ(r.PostingDate, EncodeDate(2026, 1, 1));
    EXPECT_EQ(r.Description, QStringLiteral("Odwrócenie przeksięgowania części długoterminowej rozliczeń międzyokresowych"));
    EXPECT_EQ(KrAccrualStoreTest::EntriesOf(r), QStringList({"C 641 300.00", "D 640 300.00"}));
    // A second reversal would move the amount back twice, so it is refused with the existing
    // document named.
    EXPECT_TRUE(MessageOf<EKrError>([&] { Accruals.CreateLongTermReversal(Year.Id, KrAcpUser); })
                    .startsWith(QStringLiteral("Przeksięgowanie roku 2025 jest już odwrócone (dokument ")));
    // The year's single row was written twice, once by the transfer and once by the reversal.
    EXPECT_EQ(Count("SELECT wersja FROM kr_rmk_podzial"), 2);

    // Made again while both are in the buffer: only the new pair stays.
    const TKrDocument t2 = Accruals.CreateLongTermTransfer(Year.Id, KrAcpUser);
    // The ids show the order of work: the new transfer comes after the old reversal, and its own
    // reversal after it. Now that 2026 exists, one call makes both.
    EXPECT_GT(t2.Id, r.Id);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_dokument"), 2);
    EXPECT_TRUE(Accruals.GetLongTermTransfer(Year.Id, document, reversal));
    EXPECT_EQ(document, t2.Id);
    EXPECT_GT(reversal, t2.Id);
    // The reversal must belong to the following year's books, not to the year of the transfer.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE id = %1 AND id_kr_rok = %2").arg(reversal).arg(next.Id)), 1);

    // Approved: refused, naming the document.
    Journals.Approve(t2.Id, KrAcpUser);
    // An approved document cannot be replaced, so redoing is refused and both documents remain.
    EXPECT_TRUE(MessageOf<EKrError>([&] { Accruals.CreateLongTermTransfer(Year.Id, KrAcpUser); })
                    .startsWith(QStringLiteral("Przeksięgowanie części długoterminowej roku 2025 jest zatwierdzone (dokument ")));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_dokument"), 2);
}

// After each refusal the store must be as it was before the call; the test looks at the transfer's
// id and the number of documents to prove it.
TEST_F(KrAccrualPostingTest, TransferRefusalsKeepEverything)
{
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.CreateLongTermReversal(Year.Id, KrAcpUser); }),
              QStringLiteral("Brak przeksięgowania części długoterminowej roku 2025 - najpierw je utwórz."));
    // Nothing to transfer: an empty document and a row without documents.
    EXPECT_EQ(Accruals.CreateLongTermTransfer(Year.Id, KrAcpUser).Id, 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_rmk_podzial WHERE id_kr_dokument IS NULL AND id_kr_dokument_odwrocenia IS NULL"), 1);

    AddAccrual("Ubezpieczenie", "2700.00", EncodeDate(2025, 1, 1), EncodeDate(2027, 3, 31));
    // Made while there is no next year, so it stands alone; that is also why the reversal asked
    // for next is refused.
    const TKrDocument t = Accruals.CreateLongTermTransfer(Year.Id, KrAcpUser);
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.CreateLongTermReversal(Year.Id, KrAcpUser); }),
              QStringLiteral("Brak następnego roku obrotowego po roku 2025 - odwrócenie trafia do pierwszego dnia następnego roku."));

    // The next year lacks 641: neither the new transfer nor its reversal is saved, the old one stays.
    const TKrYear next = AddYear(2026, false);
    // The year was added without its accounts; 640 is put in by hand so that 641 is the only one
    // missing and the message names it alone.
    AddAccount(next.Id, QStringLiteral("640"), kakAsset);
    // Redoing removes the old transfer, writes a new one and then its reversal, all in one unit.
    // The reversal fails here, so the steps before it must be undone too: the old id and the count
    // of one below prove that.
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.CreateLongTermTransfer(Year.Id, KrAcpUser); }),
              QStringLiteral("Brak kont 641 w planie kont następnego roku - dodaj je i powtórz odwrócenie."));
    qint32 document = 0, reversal = 0;
    EXPECT_TRUE(Accruals.GetLongTermTransfer(Year.Id, document, reversal));
    EXPECT_EQ(document, t.Id);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_dokument"), 1);

    // The long-term account missing from this year's chart.
    TKrAccount longTerm;
    // This time the account is missing from the year of the transfer itself, which gives a
    // different message, with the accrual's name in it.
    Repo.FindAccountByNumber(Year.Id, QStringLiteral("641"), longTerm);
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_konto SET numer = '649' WHERE id = %1").arg(longTerm.Id));
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.CreateLongTermTransfer(Year.Id, KrAcpUser); }),
              QStringLiteral("Nie można przeksięgować części długoterminowej - w planie kont roku 2025: brak konta 641 (część długoterminowa) - "
                             "„Ubezpieczenie”."));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_dokument"), 1);

    // A storno of the transfer: no transfer any more.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_konto SET numer = '641' WHERE id = %1").arg(longTerm.Id));
    // The account's number was put back first, so the steps below do not meet the earlier refusal.
    // The reversal by storno leaves the approved transfer without effect.
    Journals.Approve(t.Id, KrAcpUser);
    Journals.Storno(t.Id, krkRed, KrAcpUser, 0);
    EXPECT_FALSE(Accruals.GetLongTermTransfer(Year.Id, document, reversal));
    // The output is set to zero along with the answer false, and does not keep the id from the
    // earlier call.
    EXPECT_EQ(document, 0);
    // With the storno done nothing else bars a new transfer, so the refusal has to come from the
    // closed year.
    Repo.SetYearState(Year.Id, kysClosed, KrAcpUser);
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.CreateLongTermTransfer(Year.Id, KrAcpUser); }),
              QStringLiteral("Rok obrotowy 2025 jest zamknięty - zmiany nie są możliwe."));
}

// Sets what the books show against what counts for tax, month by month, for accruals taxed with
// the booking, on one day, or not at all.
TEST_F(KrAccrualPostingTest, TaxMonthsByModeAndBooking)
{
    // The default mode of a prepaid cost: the tax amount follows the booking, 100.00 in each
    // booked month.
    const TKrAccrual book = AddAccrual("Ubezpieczenie", "300.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31));
    // Booked at 90 ÷ 3 = 30.00 a month but taxed in one sum, so the whole 90.00 falls in February,
    // the month of its tax day.
    TKrAccrual atDate;
    InitKrAccrual(atDate, Firm, kmkAccruedCost);
    atDate.Name = QStringLiteral("Premie");
    atDate.CounterAccount = QStringLiteral("409");
    atDate.Amount = KrAcrAmount("90.00");
    atDate.DateFrom = EncodeDate(2025, 1, 1);
    atDate.DateTo = EncodeDate(2025, 3, 31);
    atDate.TaxDate = EncodeDate(2025, 2, 10);
    Accruals.Save(atDate, KrAcpUser);
    // Not a tax cost at all: the 10.00 a month shows in the books, while both tax amounts stay at
    // zero.
    TKrAccrual none;
    InitKrAccrual(none, Firm, kmkPrepaidCost);
    none.Name = QStringLiteral("Reprezentacja");
    none.CounterAccount = QStringLiteral("402");
    none.Amount = KrAcrAmount("30.00");
    none.DateFrom = EncodeDate(2025, 1, 1);
    none.DateTo = EncodeDate(2025, 3, 31);
    none.TaxMode = kmtNone;
    Accruals.Save(none, KrAcpUser);
    TKrAccrual revenue = AddAccrual("Abonament", "60.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31), kmkDeferredRevenue, "700");
    // Its tax date falls after the end asked for, within the same month: the month counts whole.
    TKrAccrual fee;
    InitKrAccrual(fee, Firm, kmkAccruedCost);
    fee.Name = QStringLiteral("Prowizja");
    fee.CounterAccount = QStringLiteral("409");
    fee.Amount = KrAcrAmount("10.00");
    fee.DateFrom = EncodeDate(2025, 3, 1);
    fee.DateTo = EncodeDate(2025, 3, 31);
    fee.TaxDate = EncodeDate(2025, 3, 25);
    Accruals.Save(fee, KrAcpUser);

    // Leaves three states side by side: January approved, February in the buffer, March not
    // booked. The two calls of GetTaxMonths below differ by how they treat February.
    const TKrDocument january = Accruals.PostPeriod(Firm, Month(Year.Id, 1).Id, KrAcpUser);
    Journals.Approve(january.Id, KrAcpUser);
    Accruals.PostPeriod(Firm, Month(Year.Id, 2).Id, KrAcpUser); // stays in the buffer

    // Puts a month into one text: name, day, booked amount, its tax part, tax amount, income
    // source, and " P" for revenue. Whole lists can then be compared, order included.
    const auto texts = [](const TKrAccrualTaxMonths& AMonths) {
        QStringList r;
        for (const TKrAccrualTaxMonth& m : AMonths)
            r << QStringLiteral("%1 %2 %3 %4 %5 %6%7")
                     .arg(m.Name, DateToStr(m.Date), m.BookAmount.ToPlainString(2), m.BookTaxAmount.ToPlainString(2), m.TaxAmount.ToPlainString(2))
                     .arg(KrIncomeSourceToDb(m.IncomeSource))
                     .arg(m.IsRevenue ? QStringLiteral(" P") : QString());
        return r;
    };
    // The range cuts into January and March, yet both count whole: January's lines appear although
    // the range begins on the 15th, and the fee's tax day, 25 March, lies after its end.
    const TKrAccrualTaxMonths all = Accruals.GetTaxMonths(Firm, EncodeDate(2025, 1, 15), EncodeDate(2025, 3, 20), false);
    const int operating = KrIncomeSourceToDb(kisOperating);
    const QString op = QString::number(operating);
    // Ordered by accrual and then by month, each row dated at the month's end. March appears just
    // for the fee: nothing is booked in it, but its tax day falls there. February's bonus carries
    // 30.00 in the books and 90.00 for tax.
    EXPECT_EQ(texts(all), QStringList({
                              "Ubezpieczenie 31.01.2025 100.00 100.00 100.00 " + op,
                              "Ubezpieczenie 28.02.2025 100.00 100.00 100.00 " + op,
                              "Premie 31.01.2025 30.00 30.00 0.00 " + op,
                              "Premie 28.02.2025 30.00 30.00 90.00 " + op,
                              "Reprezentacja 31.01.2025 10.00 0.00 0.00 " + op,
                              "Reprezentacja 28.02.2025 10.00 0.00 0.00 " + op,
                              "Abonament 31.01.2025 20.00 20.00 20.00 " + op + " P",
                              "Abonament 28.02.2025 20.00 20.00 20.00 " + op + " P",
                              "Prowizja 31.03.2025 0.00 0.00 10.00 " + op,
                          }));
    EXPECT_EQ(all.at(0).AccrualId, book.Id);
    // Index 6 is the first row of the subscription, after two rows each for the three accruals
    // before it.
    EXPECT_EQ(all.at(6).Kind, kmkDeferredRevenue);

    // Approved only: February's buffer lines drop out; the at-date amount stays although nothing is booked.
    const TKrAccrualTaxMonths approved = Accruals.GetTaxMonths(Firm, EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31), true);
    // February's bonus keeps its row with nothing booked and 90.00 for tax; the tax day decides
    // there, not the state of a document.
    EXPECT_EQ(texts(approved), QStringList({
                                   "Ubezpieczenie 31.01.2025 100.00 100.00 100.00 " + op,
                                   "Premie 31.01.2025 30.00 30.00 0.00 " + op,
                                   "Premie 28.02.2025 0.00 0.00 90.00 " + op,
                                   "Reprezentacja 31.01.2025 10.00 0.00 0.00 " + op,
                                   "Abonament 31.01.2025 20.00 20.00 20.00 " + op + " P",
                                   "Prowizja 31.03.2025 0.00 0.00 10.00 " + op,
                               }));

    // The counter account's income source is carried over.
    TKrAccount cost;
    // The account is changed after the accruals were saved and posted, so the result proves that
    // the income source is read from the chart at the time of the call.
    Repo.FindAccountByNumber(Year.Id, QStringLiteral("409"), cost);
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_konto SET zrodlo_przychodow = %1 WHERE id = %2").arg(KrIncomeSourceToDb(kisCapitalGains)).arg(cost.Id));
    const TKrAccrualTaxMonths capital = Accruals.GetTaxMonths(Firm, EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 31), false);
    ASSERT_FALSE(capital.isEmpty());
    EXPECT_EQ(capital.at(0).IncomeSource, kisCapitalGains);

    // Three requests that give an empty list instead of an error: an end before the start, a start
    // of zero, and a company with no data.
    EXPECT_TRUE(Accruals.GetTaxMonths(Firm, EncodeDate(2025, 3, 1), EncodeDate(2025, 2, 1), false).isEmpty());
    EXPECT_TRUE(Accruals.GetTaxMonths(Firm, 0, EncodeDate(2025, 2, 1), false).isEmpty());
    EXPECT_TRUE(Accruals.GetTaxMonths(Firm + 100, EncodeDate(2025, 1, 1), EncodeDate(2025, 2, 1), false).isEmpty());
}

// Booking and transferring need the right to add. Redoing a transfer also deletes two documents,
// and must work without the right to delete, which the user still lacks afterwards.
TEST_F(KrAccrualPostingTest, TheAccrualsUserWithTheAddRightPostsTransfersAndRedoesTheTransfer)
{
    AddAccrual("Ubezpieczenie", "2700.00", EncodeDate(2025, 1, 1), EncodeDate(2027, 3, 31));
    AddYear(2026);
    const QString documents = QStringLiteral("SELECT COUNT(*) FROM kr_dokument");
    // Number of documents and of year rows as one text, such as "0/0"; a refused call that wrote
    // to either table would change it.
    const auto state = [&] { return QString::number(Count(documents)) + u'/' + QString::number(Count("SELECT COUNT(*) FROM kr_rmk_podzial")); };

    // View only, nobody, another module: each write refused before anything is written.
    const TKrPeriod march = Month(Year.Id, 3);
    // The action is passed as a lambda, so the helper can run it again under different users and
    // compare the state each time.
    ExpectRefusedWithNothingWritten(KrFunctionJournal, "PostPeriod", [&] { Accruals.PostPeriod(Firm, march.Id, KrAcpUser); }, state,
                                    NoPermissionMessage(upAdd));
    ExpectRefusedWithNothingWritten(KrFunctionJournal, "CreateLongTermTransfer", [&] { Accruals.CreateLongTermTransfer(Year.Id, KrAcpUser); },
                                    state, NoPermissionMessage(upAdd));

    // Only the accruals' own rights: view and add of the documents.
    SetSessionUser(std::make_shared<TFixedSessionUser>(KrAcpUser, QStringList{QStringLiteral("KR_JOURNAL:podglad"), QStringLiteral("KR_JOURNAL:dodawanie")}));
    EXPECT_GT(Accruals.PostPeriod(Firm, march.Id, KrAcpUser).Id, 0);
    const TKrDocument t = Accruals.CreateLongTermTransfer(Year.Id, KrAcpUser);
    // Stops the test if there was nothing to transfer, since the steps below need a real pair:
    // 2700 over 27 months leaves 300 for 2027.
    ASSERT_GT(t.Id, 0);
    qint32 document = 0, reversal = 0;
    ASSERT_TRUE(Accruals.GetLongTermTransfer(Year.Id, document, reversal));
    ASSERT_GT(reversal, 0) << "the next year is open: the transfer comes with its reversal";
    // Redone while both are in the buffer: the old pair goes under the transfer's right.
    const TKrDocument again = Accruals.CreateLongTermTransfer(Year.Id, KrAcpUser);
    // The new transfer is numbered after the old reversal, so both documents are new and not the
    // old ones changed.
    EXPECT_GT(again.Id, reversal);
    // Both old documents are gone, the reversal in 2026 as well as the transfer in 2025.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE id IN (%1, %2)").arg(t.Id).arg(reversal)), 0);
    EXPECT_EQ(Count(documents), 3) << "the month and the new pair";
    // The grant ends with the transfer: the user still may not delete a document himself.
    EXPECT_EQ(MessageOf<EKrError>([&] { Journals.Delete(again.Id, 0); }), NoPermissionMessage(upDelete));
    EXPECT_EQ(Count(documents), 3);
}
