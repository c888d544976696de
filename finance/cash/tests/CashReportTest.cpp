/*
 * Checks the life of a cash report in the store: the proposed period, numbering, figures, closing,
 * reopening and deleting. A desk's reports follow one another without gaps, one open at a time,
 * and a closed one locks the documents of its days. Most steps depend on the state left by the
 * step before, so their order within a test matters. The last two tests use a second connection to
 * the same database and a hook that runs just before a write, to play two stations working at
 * once.
 */
#include "finance/cash/tests/CashTestSupport.h"

#include "platform/rtl/Format.h"

namespace {

class CashReportTest : public CashBookTest {
protected:
    // The refusal for a document dated 14 March 2025 on the default desk. It is shared by the test
    // that closes the report beforehand and the one that closes it in the middle of a save.
    const QString ClosedDay14 = QStringLiteral(
        "Dzień 14.03.2025 jest w zamkniętym raporcie kasowym kasy KG - Kasa główna - dowodów z tego okresu nie można dodawać, zmieniać ani usuwać.");
};

// 12 March 2025 is a Wednesday, so a weekly desk is offered the Sunday, the 16th, a daily one the
// same day and a monthly one the 31st. The proposal is not binding: the report made here ends on
// Saturday the 15th, and the next one starts the day after.
TEST_F(CashReportTest, TheNextReportIsProposedByTheDesksPeriod)
{
    const TCashDesk weekly = SavedDesk(Day(2025, 3, 12), "0", crpWeek);
    EXPECT_EQ(Store.NextReportStart(weekly.Id), Day(2025, 3, 12));
    EXPECT_EQ(Store.ProposedReportEnd(weekly.Id), Day(2025, 3, 16));
    const TCashDesk daily = SavedDesk(Day(2025, 3, 12), "0", crpDay, QStringLiteral("KD"));
    EXPECT_EQ(Store.ProposedReportEnd(daily.Id), Day(2025, 3, 12));
    const TCashDesk monthly = SavedDesk(Day(2025, 3, 12), "0", crpMonth, QStringLiteral("KM"));
    EXPECT_EQ(Store.ProposedReportEnd(monthly.Id), Day(2025, 3, 31));
    Store.NewReport(weekly.Id, Day(2025, 3, 15), QStringLiteral("jan"));
    EXPECT_EQ(Store.NextReportStart(weekly.Id), Day(2025, 3, 16));
    EXPECT_EQ(Store.ProposedReportEnd(weekly.Id), Day(2025, 3, 16)) << "a start on Sunday ends that Sunday";
}

TEST_F(CashReportTest, AReportIsNumberedClosedAndLocksItsDays)
{
    const TCashDesk desk = SavedDesk(Day(2025, 3, 12), "100", crpWeek);
    Saved(desk, cdkPayment, Day(2025, 3, 13), "30");
    const TCashDocument kp = Saved(desk, cdkReceipt, Day(2025, 3, 13), "10");
    Saved(desk, cdkPayment, Day(2025, 3, 16), "5");   // the period's last day counts
    Saved(desk, cdkReceipt, Day(2025, 3, 17), "999"); // the day after does not

    const TCashReport r = Store.NewReport(desk.Id, Store.ProposedReportEnd(desk.Id), QStringLiteral("jan"));
    EXPECT_EQ(r.Number, QStringLiteral("RK/KG/1/2025"));
    EXPECT_EQ(r.DateFrom, Day(2025, 3, 12));
    EXPECT_EQ(r.DateTo, Day(2025, 3, 16));
    EXPECT_EQ(r.State, crsOpen);
    EXPECT_EQ(r.OpeningBalance, Zl("100"));
    // Within 12 to 16 March there is one receipt of 10 and there are payments of 30 and 5, so 100
    // + 10 - 35 = 75. The 999 of the 17th belongs to the next report.
    EXPECT_EQ(r.Receipts, Zl("10"));
    EXPECT_EQ(r.Payments, Zl("35"));
    EXPECT_EQ(r.ClosingBalance, Zl("75"));
    EXPECT_EQ(r.ReceiptCount, 1);
    EXPECT_EQ(r.PaymentCount, 2);
    // A desk can have only one open report, so the period of the next one cannot be fixed before
    // this one is closed or deleted.
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.NewReport(desk.Id, Day(2025, 3, 23), QStringLiteral("jan")); }),
              QStringLiteral("Kasa KG - Kasa główna ma otwarty raport RK/KG/1/2025 - zamknij go albo usuń przed utworzeniem następnego."));

    // Lines: KP before KW on one day; the last balance is the closing balance.
    const TCashReportLines lines = Store.ReportLines(r);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].Document.Id, kp.Id);
    // The receipt was saved after the payment of the same day but is listed first: 100 + 10 = 110,
    // then 80 and finally 75.
    EXPECT_EQ(lines[0].Balance, Zl("110"));
    EXPECT_EQ(lines.last().Balance, r.ClosingBalance);

    // While open the figures follow the documents; closed, they stay.
    Saved(desk, cdkReceipt, Day(2025, 3, 14), "25");
    // The new receipt of 14 March falls in the period, so loading the report gives 75 + 25 = 100.
    EXPECT_EQ(Store.LoadReport(r.Id).ClosingBalance, Zl("100"));
    Store.CloseReport(r.Id, QStringLiteral("ewa"));
    const TCashReport closed = Store.LoadReport(r.Id);
    EXPECT_TRUE(closed.IsClosed());
    EXPECT_EQ(closed.ClosedBy, QStringLiteral("ewa"));
    EXPECT_EQ(closed.ClosingBalance, Zl("100"));
    EXPECT_EQ(closed.Version, 2);
    // The last locked day is the end of the report, not the day on which it was closed.
    EXPECT_EQ(Store.ClosedUntil(desk.Id), Day(2025, 3, 16));
    // Changes the amount behind the store's back, which the store itself would refuse. If a closed
    // report were still summed from its documents, it would now show 101 instead of 100.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kasa_dokument SET kwota = 26 WHERE kwota = 25"));
    EXPECT_EQ(Store.LoadReport(r.Id).ClosingBalance, Zl("100"));
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.CloseReport(r.Id, QStringLiteral("ewa")); }),
              QStringLiteral("Raport kasowy RK/KG/1/2025 jest już zamknięty."));

    // Its days take no document, change none and delete none.
    TCashDocument onClosed = Doc(desk, cdkReceipt, Day(2025, 3, 14), "1");
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDocument(onClosed, QStringLiteral("jan")); }), ClosedDay14);
    TCashDocument moved = Store.LoadDocument(kp.Id);
    EXPECT_TRUE(moved.Closed);
    // The new date is outside the closed report, but the stored date, the 13th, is inside. Both
    // dates count, otherwise a document could be moved out of a closed period.
    moved.Date = Day(2025, 3, 20);
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDocument(moved, QStringLiteral("jan")); }),
              QStringLiteral("Dzień 13.03.2025 jest w zamkniętym raporcie kasowym kasy KG - Kasa główna - dowodów z tego okresu nie można dodawać, "
                             "zmieniać ani usuwać."));
    EXPECT_FALSE(MessageOf<ECashDeskError>([&] { Store.DeleteDocument(kp.Id, 0); }).isEmpty());

    // The next report follows on; reopening the first is refused while the second exists.
    const TCashReport second = Store.NewReport(desk.Id, Day(2025, 3, 23), QStringLiteral("jan"));
    EXPECT_EQ(second.Number, QStringLiteral("RK/KG/2/2025"));
    // The opening balance is summed from the documents, not copied from the report before: 100 +
    // 10 + 26 - 35 = 101, including the amount changed by SQL above.
    EXPECT_EQ(second.OpeningBalance, Zl("101"));
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.ReopenReport(r.Id, QStringLiteral("jan")); }),
              QStringLiteral("Ponownie otworzyć można tylko ostatni raport kasowy kasy - najpierw usuń albo otwórz raport RK/KG/2/2025."));
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.DeleteReport(r.Id); }),
              QStringLiteral("Raport kasowy RK/KG/1/2025 jest zamknięty - najpierw otwórz go ponownie."));
    // The order is forced: the first report can be reopened only when it is the last one, so the
    // second has to go first.
    Store.DeleteReport(second.Id);
    Store.ReopenReport(r.Id, QStringLiteral("jan"));
    EXPECT_EQ(Store.LoadReport(r.Id).ClosedBy, QString());
    // Zero means that the desk has no closed day.
    EXPECT_EQ(Store.ClosedUntil(desk.Id), 0);
    // The same object that was refused above is accepted now that its day is open again.
    Store.SaveDocument(onClosed, QStringLiteral("jan"));
    EXPECT_GT(onClosed.Id, 0);
}

// Covers the limits of a report's end date, numbering across the turn of a year and the rule that
// cash cannot end below zero.
TEST_F(CashReportTest, EndsNumbersAndANegativeClosingBalance)
{
    const TCashDesk desk = SavedDesk(Day(2025, 12, 1), "0", crpMonth);
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.NewReport(desk.Id, Day(2025, 11, 30), QStringLiteral("jan")); }),
              QStringLiteral("Raport kasowy zaczyna się 01.12.2025 - podaj koniec raportu nie wcześniejszy."));
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.NewReport(desk.Id, Day(2100, 1, 1), QStringLiteral("jan")); }),
              QStringLiteral("Koniec raportu kasowego jest za późny."));
    // The end may equal the start, which makes a report of a single day.
    const TCashReport oneDay = Store.NewReport(desk.Id, Day(2025, 12, 1), QStringLiteral("jan"));
    EXPECT_EQ(oneDay.Number, QStringLiteral("RK/KG/1/2025"));
    Store.CloseReport(oneDay.Id, QStringLiteral("jan")); // a closing balance of zero is fine

    // A report ending in the new year is number 1 of that year; deleted and made again, the same number.
    const TCashReport january = Store.NewReport(desk.Id, Day(2026, 1, 5), QStringLiteral("jan"));
    EXPECT_EQ(january.Number, QStringLiteral("RK/KG/1/2026"));
    EXPECT_EQ(january.NumberingKey, 202600);
    Store.DeleteReport(january.Id);
    // Deleting the report gave its number back, so the new one is again number 1 and leaves no
    // gap.
    const TCashReport again = Store.NewReport(desk.Id, Day(2026, 1, 5), QStringLiteral("jan"));
    EXPECT_EQ(again.Number, QStringLiteral("RK/KG/1/2026"));

    // A closing balance below zero (a row written past the store) is refused with its amount.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO kasa_dokument (id_firma, id_kasa, rodzaj, numer, numer_kolejny, klucz_numeracji, data, kwota, "
                                           "waluta, kategoria) VALUES (%1, %2, 2, 'KW/X', 99, 202600, '2026-01-03 00:00:00.000', 0.01, 'PLN', "
                                           "'PRZELEW_WLASNY')")
                                .arg(Company)
                                .arg(desk.Id));
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.CloseReport(again.Id, QStringLiteral("jan")); }),
              QStringLiteral("Stan końcowy raportu RK/KG/1/2026 jest ujemny (-0,01 PLN) - popraw dowody kasowe."));
    EXPECT_FALSE(Store.LoadReport(again.Id).IsClosed());
}

TEST_F(CashReportTest, TwoStationsClosingOneReport)
{
    const TCashDesk desk = SavedDesk(Day(2025, 3, 1), "10");
    const TCashReport r = Store.NewReport(desk.Id, Day(2025, 3, 31), QStringLiteral("jan"));
    auto otherConnection = Db.OpenConnection();
    // A second repository on its own connection, so its writes reach this station only through the
    // database. The connection is declared first and so outlives the repository that points to it.
    TCashDeskRepository other(otherConnection.get(), Company);
    // The other station closes it after this one has read it for closing.
    Store.SetBeforeWriteHook([&] {
        Store.SetBeforeWriteHook({});
        other.CloseReport(r.Id, QStringLiteral("ewa"));
    });
    // A conflict and not the "already closed" refusal: the report was still open when this station
    // read it, and the change is noticed only when it writes.
    EXPECT_EQ(MessageOf<ECashDeskConflict>([&] { Store.CloseReport(r.Id, QStringLiteral("jan")); }),
              QStringLiteral("Raport kasowy RK/KG/1/2025 zmienił inny użytkownik - wczytaj go ponownie."));
    EXPECT_EQ(Store.LoadReport(r.Id).ClosedBy, QStringLiteral("ewa"));
}

TEST_F(CashReportTest, AReportClosedElsewhereMeanwhileKeepsTheDocumentOut)
{
    const TCashDesk desk = SavedDesk(Day(2025, 3, 12), "100", crpWeek);
    const TCashReport r = Store.NewReport(desk.Id, Day(2025, 3, 16), QStringLiteral("jan"));
    auto otherConnection = Db.OpenConnection();
    TCashDeskRepository other(otherConnection.get(), Company);

    // The KP passes its checks while the report is open; the other station closes it before the KP's
    // transaction starts.
    TCashDocument kp = Doc(desk, cdkReceipt, Day(2025, 3, 14), "10");
    // The hook runs after the first checks of SaveDocument have passed, so the refusal below can
    // come only from a second check made inside the write.
    Store.SetBeforeWriteHook([&] { other.CloseReport(r.Id, QStringLiteral("ewa")); });
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDocument(kp, QStringLiteral("jan")); }), ClosedDay14);
    Store.SetBeforeWriteHook({});
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM kasa_dokument")), 0);
    // The refused save must not use up a receipt number either, so no counter row for receipts is
    // left behind.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM kasa_licznik WHERE rodzaj = 1")), 0);
    // Only the opening balance: the 10 of the refused receipt never got into the report.
    EXPECT_EQ(other.LoadReport(r.Id).ClosingBalance, Zl("100"));
}

} // namespace
