/*
 * Tests the accrual repository against a database: what it stores, what it refuses and how it
 * shows its schedule lines. The tests build accruals through the fixture, pass them to Save,
 * Delete or PostPeriod, and then check the object, a fresh GetAccrual or raw row counts. Refusals
 * are compared by their full Polish text, so a changed message breaks a test. Save writes its
 * results back into the object passed in, and its version must match the stored one on the next
 * save. Steps within a test build on each other, so their order matters.
 */
#include "KrAccrualTestSupport.h"

#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

namespace {

// Passed as the acting user and expected back in CreatedBy. It grants nothing: rights come from
// the session user, as the last test shows.
const QString KrAcrUser = QStringLiteral("anna");

// Flattens a schedule to texts like "1 31.01.2025 33.33", so one comparison covers the order,
// numbering, day and amount of the lines.
QStringList KrAcrLineTexts(const TKrAccrual& AAccrual)
{
    QStringList r;
    for (const TKrAccrualLine& l : AAccrual.Lines)
        r << QString::number(l.Lp) + u' ' + DateToStr(l.Date) + u' ' + l.Amount.ToPlainString(2);
    return r;
}

} // namespace

class KrAccrualRepositoryTest : public KrAccrualStoreTest {};

TEST_F(KrAccrualRepositoryTest, SchemaOnceConstraintsAndTheYearUsageCheck)
{
    Accruals.CreateSchema();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'VerbilRmk' AND wersja = 1 AND opis = "
                    "'Księgi rachunkowe: rozliczenia międzyokresowe z harmonogramem, część długoterminowa'"),
              1);
    // Counts without version or description, so a second row for the module under any other text
    // would fail here.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'VerbilRmk'"), 1);
    EXPECT_TRUE(Accruals.SchemaExists());
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TKrAccrualRepository none(nullptr); }),
              QStringLiteral("Rozliczenia międzyokresowe wymagają repozytorium dziennika."));

    // Returns the engine's own message, or an empty string when the statement succeeds, so a
    // contains() check also fails if the database accepts the bad row.
    const auto engineText = [&](const QString& ASql) {
        try {
            Db.Connection().ExecSQL(ASql);
        } catch (const EDatabaseError& e) {
            return e.EngineText();
        }
        return QString();
    };
    // The end day in %4 brings its own quotes. Each use below breaks one rule: amount 0, kind 3,
    // or an end day before the fixed start of 2025-01-01.
    const QString insert = QStringLiteral("INSERT INTO kr_rmk (id_firma, rodzaj, nazwa, konto_rmk, konto_wyniku, kwota, data_od, data_do) "
                                          "VALUES (%1, %2, 'x', '640', '409', %3, '2025-01-01', %4)");
    EXPECT_TRUE(engineText(insert.arg(Firm).arg(0).arg("0").arg("'2025-03-31'")).contains("ck_kr_rmk_kwota"));
    EXPECT_TRUE(engineText(insert.arg(Firm).arg(3).arg("1").arg("'2025-03-31'")).contains("ck_kr_rmk_rodzaj"));
    EXPECT_TRUE(engineText(insert.arg(Firm).arg(0).arg("1").arg("'2024-03-31'")).contains("ck_kr_rmk_okres"));
    const TKrAccrual a = AddAccrual("Ubezpieczenie", "100.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31));
    EXPECT_TRUE(engineText(QStringLiteral("INSERT INTO kr_rmk_okres (id_kr_rmk, lp, data, kwota) VALUES (%1, 9, '2025-03-31', 0)").arg(a.Id))
                    .contains("ck_kr_rmk_okres_kwota"));
    // A stored code outside its enumeration is read as an error, never as some other kind.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_rmk SET metoda = 5 WHERE id = %1").arg(a.Id));
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.GetAccrual(a.Id); }), QStringLiteral("Nieznany kod sposobu rozliczenia: 5."));
    // Puts a known code back so that the accrual can be loaded again.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_rmk SET metoda = 0 WHERE id = %1").arg(a.Id));

    // The transfer row keeps the year even without documents.
    Db.Connection().ExecSQL(
        QStringLiteral("INSERT INTO kr_rmk_podzial (id_firma, id_kr_rok, data_bilansowa) VALUES (%1, %2, '2025-12-31')").arg(Firm).arg(Year.Id));
    // Repeating the same company, year and balance day must fail, which keeps a year from having
    // two such transfer rows.
    EXPECT_TRUE(engineText(QStringLiteral("INSERT INTO kr_rmk_podzial (id_firma, id_kr_rok, data_bilansowa) VALUES (%1, %2, '2025-12-31')")
                               .arg(Firm)
                               .arg(Year.Id))
                    .contains("kr_rmk_podzial"));
    EXPECT_EQ(KrAccrualYearUsage(Db.Connection(), Year.Id), QStringLiteral("ma przeksięgowanie części długoterminowej rozliczeń międzyokresowych"));
    const TKrYear later = AddYear(2026, false);
    // An empty text means that accruals do not hold the year.
    EXPECT_EQ(KrAccrualYearUsage(Db.Connection(), later.Id), QString());
    // Moves the row to the later year, so that deleting that year now meets the same obstacle.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_rmk_podzial SET id_kr_rok = %1").arg(later.Id));
    // DeleteYear must pass the usage phrase on. The check uses contains() because the refusal may
    // put its own words around it.
    const QString refusal = MessageOf<EKrError>([&] { Repo.DeleteYear(later.Id); });
    EXPECT_TRUE(refusal.contains(QStringLiteral("ma przeksięgowanie części długoterminowej rozliczeń międzyokresowych"))) << qPrintable(refusal);
}

// Takes one accrual through three successful saves, then through refused ones, reading most
// results from the object that Save updated.
TEST_F(KrAccrualRepositoryTest, SavingNormalisesGeneratesAndReadsBack)
{
    TKrAccrual a;
    InitKrAccrual(a, Firm, kmkPrepaidCost);
    a.Name = QStringLiteral("  Ubezpieczenie  ");
    a.CounterAccount = QStringLiteral(" 4 09 ");
    // The third decimal is there to be rounded away: 100.004 is stored as 100.00.
    a.Amount = KrAcrAmount("100.004");
    // The 0.4 is a time of day, 9:36, which Save must cut off so that only the day remains.
    a.DateFrom = EncodeDate(2025, 1, 1) + 0.4;
    a.DateTo = EncodeDate(2025, 3, 31);
    a.SourceKind = kskPurchaseInvoice;
    a.SourceId = 17;
    a.SourceNumber = QStringLiteral(" FZ 7/2025 ");
    a.TaxDate = EncodeDate(2025, 2, 10); // dropped: the tax mode is by the books
    a.Lines = {TKrAccrualLine{}}; // a monthly accrual ignores the caller's lines
    Accruals.Save(a, KrAcrUser);
    EXPECT_GT(a.Id, 0);
    EXPECT_EQ(a.Version, 1);
    EXPECT_EQ(a.Name, QStringLiteral("Ubezpieczenie"));
    // Spaces inside the account number go too, not just those at the ends.
    EXPECT_EQ(a.CounterAccount, QStringLiteral("409"));
    // The test never sets this account, so 641 is a default filled in on the way.
    EXPECT_EQ(a.LongTermAccount, QStringLiteral("641"));
    EXPECT_EQ(a.Amount, KrAcrAmount("100.00"));
    EXPECT_EQ(a.DateFrom, EncodeDate(2025, 1, 1));
    EXPECT_EQ(a.SourceNumber, QStringLiteral("FZ 7/2025"));
    EXPECT_EQ(a.TaxDate, 0);
    EXPECT_EQ(a.CreatedBy, KrAcrUser);
    EXPECT_EQ(a.CreatedAt, EncodeDateTime(2026, 2, 10, 9, 30, 0, 0));
    // Months share equally whatever their length, and the last one takes the remainder: 100.00 - 2
    // * 33.33 = 33.34.
    EXPECT_EQ(KrAcrLineTexts(a), QStringList({"1 31.01.2025 33.33", "2 28.02.2025 33.33", "3 31.03.2025 33.34"}));
    // The contractor that was not set and the dropped tax date must be NULL in the table, not 0.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_rmk WHERE id_kontrahent IS NULL AND data_podatkowa IS NULL AND id_zrodla = 17"), 1);

    // A changed amount with nothing posted: the schedule is made again, with new line ids.
    const qint32 firstLine = a.Lines.at(0).Id;
    a.Amount = KrAcrAmount("200.00");
    Accruals.Save(a, KrAcrUser);
    EXPECT_EQ(a.Version, 2);
    // Here rounding goes up, so the last month gets less: 200.00 - 2 * 66.67 = 66.66.
    EXPECT_EQ(KrAcrLineTexts(a), QStringList({"1 31.01.2025 66.67", "2 28.02.2025 66.67", "3 31.03.2025 66.66"}));
    EXPECT_GT(a.Lines.at(0).Id, firstLine);
    // Three rows, not six: the old schedule is deleted when the new one is written.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_rmk_okres"), 3);

    // Manual: the caller's lines, renumbered by day; the schedule must add up.
    a.Method = kmmManual;
    a.Lines = {};
    TKrAccrualLine late, early;
    late.Date = EncodeDate(2025, 3, 15);
    late.Amount = KrAcrAmount("250.00");
    early.Date = EncodeDate(2025, 1, 20);
    early.Amount = KrAcrAmount("-50.00");
    // Added in the wrong order on purpose. The sum is 250.00 - 50.00 = 200.00, so a negative line
    // is accepted as long as the total matches.
    a.Lines << late << early;
    Accruals.Save(a, KrAcrUser);
    EXPECT_EQ(KrAcrLineTexts(a), QStringList({"1 20.01.2025 -50.00", "2 15.03.2025 250.00"}));
    // One less than needed: -50.00 + 249.00 = 199.00 against 200.00.
    a.Lines[1].Amount = KrAcrAmount("249.00");
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.Save(a, KrAcrUser); }),
              QStringLiteral("Suma harmonogramu (199,00) różni się od kwoty rozliczenia (200,00)."));
    a.Lines.clear();
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.Save(a, KrAcrUser); }), QStringLiteral("Harmonogram rozliczenia jest pusty."));
    // The schedule is still empty, yet the name is reported, so the name is checked first.
    a.Name.clear();
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.Save(a, KrAcrUser); }), QStringLiteral("Podaj nazwę (opis) rozliczenia."));
    // Three saves succeeded, and the refused ones left the stored version alone.
    EXPECT_EQ(Accruals.GetAccrual(a.Id).Version, 3);

    // Read afresh because the local copy now has no name and no lines; only the company differs
    // from the stored row.
    TKrAccrual other = Accruals.GetAccrual(a.Id);
    other.CompanyId = Db.AddCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.Save(other, KrAcrUser); }), QStringLiteral("Rozliczenie należy do innej firmy."));
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.GetAccrual(999); }), QStringLiteral("Nie znaleziono rozliczenia międzyokresowego (id 999)."));
    TKrAccrual none;
    // FindAccrual reports a missing id by returning false, where GetAccrual throws.
    EXPECT_FALSE(Accruals.FindAccrual(999, none));
}

TEST_F(KrAccrualRepositoryTest, ListsByStartDayAndFilter)
{
    // Added out of start-day order, so the expected lists prove the sorting.
    AddAccrual("Czynsz", "600.00", EncodeDate(2025, 6, 1), EncodeDate(2026, 5, 31));
    AddAccrual("Ubezpieczenie", "100.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31));
    AddAccrual("Abonament", "90.00", EncodeDate(2026, 1, 1), EncodeDate(2026, 3, 31), kmkDeferredRevenue, "700");
    // The line count after each name shows that the list loads the schedules as well.
    const auto names = [](const TKrAccruals& AList) {
        QStringList r;
        for (const TKrAccrual& a : AList)
            r << a.Name + u' ' + QString::number(a.Lines.size());
        return r;
    };
    EXPECT_EQ(names(Accruals.GetAccruals(Firm, TKrAccrualFilter::All())), QStringList({"Ubezpieczenie 3", "Czynsz 12", "Abonament 3"}));
    // Czynsz starts in 2025 and runs to May 2026, so it is listed; Abonament lies wholly in 2026
    // and is not.
    EXPECT_EQ(names(Accruals.GetAccruals(Firm, TKrAccrualFilter::ForYear(Year))), QStringList({"Ubezpieczenie 3", "Czynsz 12"}));
    TKrAccrualFilter revenue = TKrAccrualFilter::All();
    revenue.AllKinds = false;
    revenue.Kind = kmkDeferredRevenue;
    EXPECT_EQ(names(Accruals.GetAccruals(Firm, revenue)), QStringList({"Abonament 3"}));
    EXPECT_TRUE(Accruals.GetAccruals(Firm + 1, TKrAccrualFilter::All()).isEmpty());
}

// Follows one posted line from its document in the buffer, through refused and allowed edits, to
// the storno that releases it.
TEST_F(KrAccrualRepositoryTest, PostedLinesAreProtectedUntilTheirDocumentGoes)
{
    TKrAccrual a = AddAccrual("Ubezpieczenie", "300.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31));
    const TKrDocument january = Accruals.PostPeriod(Firm, Month(Year.Id, 1).Id, KrAcrUser);
    // PostPeriod works on the stored rows, so the local copy has to be read again to see the link
    // to the document.
    a = Accruals.GetAccrual(a.Id);
    // Stops the test here on failure, since everything below relies on January being posted.
    ASSERT_TRUE(a.Lines.at(0).IsPosted());
    EXPECT_EQ(a.Lines.at(0).DocumentId, january.Id);
    EXPECT_EQ(a.Lines.at(0).DocumentNumber, january.Number);
    EXPECT_FALSE(a.Lines.at(0).DocumentApproved);
    EXPECT_EQ(a.PostedAmount(), KrAcrAmount("100.00"));

    const QString frozen = QStringLiteral("Rozliczenie „Ubezpieczenie” ma zaksięgowane pozycje harmonogramu - rodzaju, kont, kwoty ani okresu nie "
                                          "można zmienić, a sposób rozliczenia - tylko na ręczny. Usuń dokumenty PK z bufora albo wystornuj je.");
    struct Case {
        const char* Name;
        std::function<void(TKrAccrual&)> Change;
    };
    const Case refused[] = {
        {"amount", [](TKrAccrual& A) { A.Amount = KrAcrAmount("301.00"); }},
        {"end", [](TKrAccrual& A) { A.DateTo = EncodeDate(2025, 4, 30); }},
        {"counter account", [](TKrAccrual& A) { A.CounterAccount = "402"; }},
        {"kind", [](TKrAccrual& A) { A.Kind = kmkAccruedCost; A.AccrualAccount = "840"; A.LongTermAccount.clear(); }},
        {"method other than manual", [](TKrAccrual& A) { A.Method = kmmDaily; }},
    };
    for (const Case& c : refused) {
        // Each case starts from a fresh copy with the current version, so the refusal comes from
        // its single change and not from an earlier one.
        TKrAccrual copy = a;
        c.Change(copy);
        EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.Save(copy, KrAcrUser); }), frozen) << c.Name;
    }
    // The long-term account and the name may change; the caller's lines give way to the stored ones.
    TKrAccrual renamed = a;
    renamed.Name = QStringLiteral("Ubezpieczenie OC");
    renamed.LongTermAccount.clear();
    // The method is still monthly, so this removal is ignored and Save hands back all three stored
    // lines.
    renamed.Lines.removeLast();
    Accruals.Save(renamed, KrAcrUser);
    EXPECT_EQ(renamed.Lines.size(), 3);
    // The same id proves that the schedule was not made again, which would have lost the link to
    // the posted document.
    EXPECT_EQ(renamed.Lines.at(0).Id, a.Lines.at(0).Id);
    EXPECT_TRUE(renamed.Lines.at(0).IsPosted());
    EXPECT_EQ(renamed.LongTermAccount, QString());

    // Manual: unposted lines may change; the posted one may not.
    TKrAccrual manual = renamed;
    manual.Method = kmmManual;
    // The new amounts keep the total: 100.00 + 150.00 + 50.00 = 300.00.
    manual.Lines[1].Amount = KrAcrAmount("150.00");
    manual.Lines[2].Amount = KrAcrAmount("50.00");
    Accruals.Save(manual, KrAcrUser);
    EXPECT_EQ(KrAcrLineTexts(manual), QStringList({"1 31.01.2025 100.00", "2 28.02.2025 150.00", "3 31.03.2025 50.00"}));
    const QString lineRefusal = Format(QStringLiteral("Pozycja harmonogramu z dnia 31.01.2025 (dokument %s) jest zaksięgowana - nie można jej "
                                                      "zmienić ani usunąć."),
                                       january.Number);
    TKrAccrual moved = manual;
    // Only the day moves, so the sum still agrees and the posted line is the one reason to refuse.
    moved.Lines[0].Date = EncodeDate(2025, 1, 30);
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.Save(moved, KrAcrUser); }), lineRefusal);
    TKrAccrual dropped = manual;
    dropped.Lines.removeFirst();
    // With January gone, index 0 is February. 250.00 + 50.00 still makes 300.00, so the sum check
    // cannot be what refuses.
    dropped.Lines[0].Amount = KrAcrAmount("250.00");
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.Save(dropped, KrAcrUser); }), lineRefusal);

    // With 0 as the version, the answer is about the posted line and not about a stale copy.
    EXPECT_EQ(MessageOf<EKrError>([&] { Accruals.Delete(a.Id, 0); }),
              Format(QStringLiteral("Rozliczenie „Ubezpieczenie OC” ma zaksięgowane pozycje harmonogramu (dokument %s) - najpierw usuń dokument z "
                                    "bufora albo go wystornuj."),
                     january.Number));

    // Approved and then reversed by storno: the line reads unposted and the accrual may go.
    Journals.Approve(january.Id, KrAcrUser);
    EXPECT_TRUE(Accruals.GetAccrual(a.Id).Lines.at(0).DocumentApproved);
    Journals.Storno(january.Id, krkRed, KrAcrUser, 0);
    // The storno changes how the line reads, so the accrual is loaded again, which also gives the
    // current version for Delete.
    manual = Accruals.GetAccrual(a.Id);
    EXPECT_FALSE(manual.HasPostedLines());
    EXPECT_EQ(manual.Lines.at(0).StateCaption(), QStringLiteral("Nierozliczona"));
    EXPECT_EQ(MessageOf<EKrConflictError>([&] { Accruals.Delete(a.Id, manual.Version - 1); }),
              QStringLiteral("Rozliczenie „Ubezpieczenie OC” zmienił w międzyczasie inny użytkownik. Odśwież dane."));
    Accruals.Delete(a.Id, manual.Version);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_rmk"), 0);
    // The schedule rows must go together with their accrual.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_rmk_okres"), 0);
}

TEST_F(KrAccrualRepositoryTest, StaleCopiesAreRefused)
{
    const TKrAccrual a = AddAccrual("Ubezpieczenie", "300.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31));
    // Both copies hold the same version. Saving the first raises the stored one, which makes the
    // second stale.
    TKrAccrual first = a, second = a;
    first.Name = QStringLiteral("Ubezpieczenie majątku");
    Accruals.Save(first, KrAcrUser);
    second.Amount = KrAcrAmount("330.00");
    // The message names the accrual as the first save stored it, not as the stale copy has it.
    EXPECT_EQ(MessageOf<EKrConflictError>([&] { Accruals.Save(second, KrAcrUser); }),
              QStringLiteral("Rozliczenie „Ubezpieczenie majątku” zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."));
    EXPECT_EQ(Accruals.GetAccrual(a.Id).Amount, KrAcrAmount("300.00"));
}

// Runs each write as a user who lacks exactly the right it needs, and then checks that nothing was
// written.
TEST_F(KrAccrualRepositoryTest, EveryWriteAsksItsRightOnTheJournalFirst)
{
    TKrAccrual a = AddAccrual("Ubezpieczenie", "300.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31));
    struct Case {
        const char* Name;
        QStringList Granted;
        std::function<void()> Write;
        QString Right;
    };
    TKrAccrual fresh = a;
    // An id of 0 makes Save treat the copy as new, so it asks for the right to add instead of the
    // right to edit.
    fresh.Id = 0;
    fresh.Version = 0;
    const qint32 march = Month(Year.Id, 3).Id;
    const Case cases[] = {
        {"new accrual", {"KR_JOURNAL:edycja", "KR_JOURNAL:kasowanie"}, [&] { Accruals.Save(fresh, KrAcrUser); }, "dodawanie"},
        {"stored accrual", {"KR_JOURNAL:dodawanie", "KR_JOURNAL:kasowanie"}, [&] { Accruals.Save(a, KrAcrUser); }, "edycja"},
        {"delete", {"KR_JOURNAL:dodawanie", "KR_JOURNAL:edycja"}, [&] { Accruals.Delete(a.Id, 0); }, "kasowanie"},
        {"month posting", {"KR_JOURNAL:edycja"}, [&] { Accruals.PostPeriod(Firm, march, KrAcrUser); }, "dodawanie"},
        {"transfer", {"KR_JOURNAL:edycja"}, [&] { Accruals.CreateLongTermTransfer(Year.Id, KrAcrUser); }, "dodawanie"},
        {"reversal", {"KR_JOURNAL:edycja"}, [&] { Accruals.CreateLongTermReversal(Year.Id, KrAcrUser); }, "dodawanie"},
    };
    for (const Case& c : cases) {
        // Has to come before the write, which runs only when MessageOf calls it.
        TFixedSessionUser::InstallGranted(QStringLiteral("jan"), c.Granted);
        const QString message = MessageOf<EKrError>(c.Write);
        // Without this check, a write that went through could match an equally empty expected text
        // below.
        EXPECT_FALSE(message.isEmpty()) << c.Name;
        // The expected text comes from the permission check itself under the same user, so its
        // wording is not repeated here.
        EXPECT_EQ(message, MessageOf<EKrError>([&] { RequireKrPermission(KrFunctionJournal, c.Right == "dodawanie" ? upAdd : c.Right == "edycja" ? upEdit : upDelete); }))
            << c.Name;
    }
    // Having no session user at all must also be refused, not taken as full rights.
    SetSessionUser(nullptr);
    EXPECT_FALSE(MessageOf<EKrError>([&] { Accruals.PostPeriod(Firm, march, KrAcrUser); }).isEmpty());
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    // Still one accrual: the new copy was not added and the stored one was not deleted.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_rmk"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_dokument"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_rmk_podzial"), 0);
    EXPECT_EQ(Accruals.GetAccrual(a.Id).Version, 1);
}
