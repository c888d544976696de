/*
 * Checks the repository of VAT register entries: saving, reading, deleting, look-ups, rights and
 * transactions. Most tests save entries through Reg and then compare three views of them: the
 * object that Save has brought up to date, a fresh read, and the raw rows. An entry's amounts live
 * in a table of their own, rejestr_vat_kwota, with one row per non-zero field, so many checks
 * concern the two tables staying in step. Reading a whole month must give the same entries as
 * reading them one by one.
 */
#include "VatRegisterFixture.h"

#include "db/uDbTransaction.h"
#include "platform/data/DbMonitor.h"
#include "platform/testing/MessageOf.h"

#include <QMap>

namespace {

Currency VatAmt(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

} // namespace

class VatRegisterRepositoryTest : public VatRegisterFixture {
protected:
    // Reads the amounts past the repository, as texts like "K_19=100.0000". Four decimals are
    // shown so that an amount stored with more than two would be noticed.
    QStringList StoredFields(int AId)
    {
        QStringList r;
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT pole, kwota FROM rejestr_vat_kwota WHERE id_rejestr_vat = %1 ORDER BY pole").arg(AId));
        for (q.Open(); !q.Eof(); q.Next())
            r << q.Fields(0).AsString() + u'=' + q.Fields(1).AsCurrency().ToPlainString(4);
        return r;
    }
};

TEST_F(VatRegisterRepositoryTest, SaveStoresNonZeroAmountsToTheGroszAndReadsTheEntryBack)
{
    TVatRegisterEntry e = SalesEntry();
    // The time of day is there to be dropped: the entry is expected back with 5 March alone.
    e.IssueDate = EncodeDateTime(2026, 3, 5, 15, 45, 0, 0);
    e.DeliveryDate = EncodeDate(2026, 3, 4);
    // The country prefix and the dashes are removed on saving. The KSeF number below is likewise
    // trimmed and put in capitals.
    e.CounterpartyTaxId = QStringLiteral("PL 526-587-76-35");
    e.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
    e.KsefNumber = QStringLiteral(" 5265877635-20260215-0100a0b1c2d3-4e ");
    e.SalesDocument = TJpkSalesDocument::jsdReceiptInvoice;
    // Given in reverse order; the text read back lists the codes in ascending order.
    ParseJpkGtus(e, QStringLiteral("GTU_12,GTU_01"));
    ParseJpkProcedures(e, QStringLiteral("TP,MR_T"));
    e.Notes = QStringLiteral(" uwaga ");
    e.Amounts.SetValue(TJpkField::jf42, Currency::FromInt(999)); // a purchase field: dropped for a sales entry
    Reg.Save(e);

    ASSERT_GT(e.Id, 0);
    // Save writes the tidied values back into e, so the checks from here on look at what was
    // stored. K_42 is absent because it was dropped.
    EXPECT_EQ(StoredFields(e.Id), QStringList({"K_19=100.0000", "K_20=23.0000"}));
    EXPECT_EQ(e.IssueDate, EncodeDate(2026, 3, 5));
    EXPECT_EQ(e.CounterpartyTaxId, QStringLiteral("5265877635"));
    EXPECT_EQ(e.KsefNumber, QStringLiteral("5265877635-20260215-0100A0B1C2D3-4E"));
    EXPECT_EQ(JpkGtusText(e), QStringLiteral("GTU_01,GTU_12"));
    EXPECT_EQ(JpkProceduresText(e), QStringLiteral("TP,MR_T"));
    EXPECT_EQ(e.SalesDocument, TJpkSalesDocument::jsdReceiptInvoice);
    EXPECT_EQ(e.Notes, QStringLiteral("uwaga"));
    EXPECT_GT(e.CreatedAt, 0);
    EXPECT_EQ(e.CreatedAt, e.ModifiedAt);

    TVatRegisterEntry again;
    ASSERT_TRUE(Reg.FindById(e.Id, again));
    EXPECT_EQ(again.Amounts, e.Amounts);
    EXPECT_EQ(again.DeliveryDate, EncodeDate(2026, 3, 4));

    // Remembered because the second save is an update: it may change the modification time but not
    // the creation time.
    const TDateTime created = e.CreatedAt;
    // A zero is not stored as a zero: its row has to disappear on the next save.
    e.Amounts.SetValue(TJpkField::jf20, Currency());
    Reg.Save(e);
    EXPECT_EQ(StoredFields(e.Id), QStringList({"K_19=100.0000"}));
    EXPECT_EQ(e.CreatedAt, created);
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 1);

    // The column keeps two decimals; the amount is rounded before it is bound, so both engines hold the same.
    TVatRegisterEntry p = PurchaseEntry();
    p.Amounts.Clear();
    p.Amounts.SetValue(TJpkField::jf42, VatAmt("12.3456"));
    // A negative half is rounded away from zero, so -2.005 becomes -2.01 and not -2.00.
    p.Amounts.SetValue(TJpkField::jf43, VatAmt("-2.005"));
    p.PurchaseDocument = TJpkPurchaseDocument::jpdCashMethod;
    p.Import = true;
    p.ReceiptDate = EncodeDate(2026, 3, 9);
    Reg.Save(p);
    EXPECT_EQ(StoredFields(p.Id), QStringList({"K_42=12.3500", "K_43=-2.0100"}));
    // Asks the column itself, because StoredFields goes through a currency conversion that could
    // hide a difference.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT kwota FROM rejestr_vat_kwota WHERE pole = 'K_42'")).toDouble(), 12.35);
    EXPECT_EQ(p.Amounts.GetValue(TJpkField::jf42), VatAmt("12.35"));
    EXPECT_EQ(p.PurchaseDocument, TJpkPurchaseDocument::jpdCashMethod);
    EXPECT_TRUE(p.Import);
    EXPECT_EQ(p.ReceiptDate, EncodeDate(2026, 3, 9));
}

TEST_F(VatRegisterRepositoryTest, SaveRefusesWhatCannotBeStored)
{
    TVatRegisterEntry tiny = SalesEntry();
    tiny.Amounts.Clear();
    // Rounds to 0.00, which leaves the entry with no amount at all, so it is refused like an empty
    // one.
    tiny.Amounts.SetValue(TJpkField::jf19, VatAmt("0.004"));
    TVatRegisterEntry missing = SalesEntry();
    missing.Id = 999;
    TVatRegisterEntry stored = SalesEntry();
    Reg.Save(stored);
    TVatRegisterEntry moved = stored;
    // The id stays that of the stored entry while the company changes, which is an attempt to move
    // it.
    moved.CompanyId = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("5213017228"));
    // September 2020, one month before the first period accepted.
    TVatRegisterEntry early = SalesEntry(2020, 9);

    const struct {
        const char* Case;
        TVatRegisterEntry Entry;
        const char* Message;
    } cases[] = {
        {"below half a grosz", tiny, "Wpis ewidencji nie ma żadnej kwoty."},
        {"period", early, "Okres ewidencji: miesiąc od października 2020 r. (JPK_V7; pliki JPK program tworzy od stycznia 2022 r.)."},
        {"not stored", missing, "Wpis ewidencji VAT o identyfikatorze 999 nie istnieje."},
        {"other company", moved, "Nie można przenieść wpisu ewidencji VAT do innej firmy."},
    };
    for (const auto& c : cases) {
        // Save takes its entry by reference and may change it, while the table of cases is const,
        // so each round works on a copy.
        TVatRegisterEntry e = c.Entry;
        EXPECT_EQ(MessageOf<EVatRegisterError>([&] { Reg.Save(e); }), QString::fromUtf8(c.Message)) << c.Case;
    }
    // Only the entry saved during the preparation is left, still under its first company.
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 1);
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat WHERE id_firma = %1").arg(Company)), 1);
}

TEST_F(VatRegisterRepositoryTest, DeleteRemovesTheEntryAndItsAmounts)
{
    TVatRegisterEntry e = SalesEntry();
    Reg.Save(e);
    Reg.Delete(e.Id + 100); // not stored: nothing happens
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 1);
    Reg.Delete(e.Id);
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 0);
    // The amounts must go with the entry; rows left here would belong to an id that no longer
    // exists.
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_kwota")), 0);
    TVatRegisterEntry gone;
    EXPECT_FALSE(Reg.FindById(e.Id, gone));
    // A failed search also clears the object it was given.
    EXPECT_EQ(gone.Id, 0);
}

TEST_F(VatRegisterRepositoryTest, FiscalReportsAndUnknownFieldsReadBackAsTheProgramKnowsThem)
{
    TVatRegisterEntry e = SalesEntry();
    e.Source = TVatRegisterSource::vrsFiscalReport;
    e.SalesDocument = TJpkSalesDocument::jsdCashReport;
    e.KsefMarker = TJpkKsefMarker::jkmOtherDocument;
    Reg.Save(e);
    // Both columns depend on the entry's kind of source and document, and a fiscal report entry
    // sets each of them to 1.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT zrodlo || '/' || raporty_kasy FROM rejestr_vat")).toString(), QStringLiteral("1/1"));
    EXPECT_EQ(e.Source, TVatRegisterSource::vrsFiscalReport);

    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO rejestr_vat_kwota (id_rejestr_vat, pole, kwota) VALUES (%1, 'K_99', 5)").arg(e.Id));
    TVatRegisterEntry back;
    ASSERT_TRUE(Reg.FindFiscalReportEntry(Company, 2026, 3, back));
    EXPECT_EQ(back.Id, e.Id);
    EXPECT_EQ(back.Source, TVatRegisterSource::vrsFiscalReport);
    // The K_99 row is passed over: the amounts read back equal those that were saved.
    EXPECT_EQ(back.Amounts, e.Amounts);
    EXPECT_FALSE(Reg.FindFiscalReportEntry(Company, 2026, 4, back));

    // A code this program does not know in a coded column is refused, not guessed.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE rejestr_vat SET typ_dokumentu = 'ZZ'"));
    // The treatment differs from that of an unknown amount field: there the row is left out, here
    // the whole read fails with a message naming the code.
    EXPECT_EQ(MessageOf<EArgumentOutOfRange>([&] { Reg.FindById(e.Id, back); }),
              QStringLiteral("Nieznany typ dokumentu sprzedaży: ZZ."));
}

TEST_F(VatRegisterRepositoryTest, GetEntriesListsSalesBeforePurchasesThenByMonthAndDate)
{
    // Saved in a mixed order, so that the order of insertion cannot pass for the sorting under
    // test.
    const struct {
        bool Purchase;
        int Month, Day;
        const char* Number;
    } rows[] = {{true, 1, 9, "Z1"}, {false, 3, 1, "S3"}, {false, 1, 20, "S1b"}, {false, 1, 2, "S1a"},
                {true, 2, 1, "Z2"},  {false, 4, 1, "S4"}, {true, 1, 3, "Z0"}};
    for (const auto& r : rows) {
        TVatRegisterEntry e = r.Purchase ? PurchaseEntry(2026, r.Month, QString::fromLatin1(r.Number))
                                         : SalesEntry(2026, r.Month, QString::fromLatin1(r.Number));
        e.IssueDate = EncodeDate(2026, r.Month, r.Day);
        Reg.Save(e);
    }
    const TVatRegisterEntries list = Reg.GetEntries(Company, 2026, 1, 3);
    QStringList numbers;
    for (const TVatRegisterEntry& e : list) {
        numbers << e.DocumentNumber;
        EXPECT_FALSE(e.Amounts.IsEmpty()) << e.DocumentNumber.toStdString();
    }
    // Sales come first, and S1a of 2 January goes before S1b of 20 January though it was saved
    // later. Purchases follow from Z0 of 3 January. S4 is missing because April lies outside
    // months 1 to 3.
    EXPECT_EQ(numbers, QStringList({"S1a", "S1b", "S3", "Z0", "Z1", "Z2"}));
    EXPECT_TRUE(Reg.GetEntries(Company + 1, 2026, 1, 12).empty());
}

TEST_F(VatRegisterRepositoryTest, AMonthIsReadInTwoStatementsAndEachEntryGetsItsOwnAmounts)
{
    const int other = Db.AddCompany(QStringLiteral("Inna firma"), QStringLiteral("5265877635"));
    // Entries of the month, of its neighbours and of another company, each with amounts of its own.
    const struct {
        int Company, Month;
        const char* Number;
        const char* Net;
    } rows[] = {{Company, 3, "S1", "101.01"}, {Company, 2, "S0", "202.02"}, {Company, 3, "S2", "303.03"},
                {other, 3, "X1", "404.04"},   {Company, 4, "S4", "505.05"}, {Company, 3, "S3", "606.06"}};
    QMap<QString, qint32> idOf;
    for (const auto& r : rows) {
        TVatRegisterEntry e = SalesEntry(2026, r.Month, QString::fromLatin1(r.Number));
        e.CompanyId = r.Company;
        e.Amounts.SetValue(TJpkField::jf19, VatAmt(r.Net));
        // A tenth of the net, rounded on saving: 101.01 gives 10.101 and is stored as 10.10, while
        // 606.06 gives 60.606 and is stored as 60.61.
        e.Amounts.SetValue(TJpkField::jf20, VatAmt(r.Net) / std::int64_t{10});
        // One entry gets the optional fields too, so that the comparison further down has more
        // than empty values to compare.
        if (e.DocumentNumber == QLatin1String("S2")) {
            e.Notes = QStringLiteral("uzgodnione, żółć");
            e.DeliveryDate = EncodeDate(2026, 3, 2);
            e.Gtu.Include(6);
            e.Procedures.Include(TJpkProcedure::jprTp);
        }
        Reg.Save(e);
        idOf.insert(e.DocumentNumber, e.Id);
    }
    // A field code of a later version is left out, the rest of the entry is read.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO rejestr_vat_kwota (id_rejestr_vat, pole, kwota) VALUES (%1, 'K_999', 5)").arg(idOf["S2"]));

    int statements = 0;
    // Counts only executed statements, leaving out transaction events and the like.
    const int monitor = AddSqlMonitor([&](const TDbMonitorEvent& AEvent) {
        if (AEvent.Flag == TDbTraceFlag::Execute)
            ++statements;
    });
    const TVatRegisterEntries list = Reg.GetEntries(Company, 2026, 3, 3);
    // Taken off before the further reads below, which would otherwise be counted as well.
    RemoveSqlMonitor(monitor);
    // The number must not grow with the number of entries: three entries are read here, and a
    // query per entry for its amounts would make four.
    EXPECT_EQ(statements, 2) << "the entries, then their amounts";

    QStringList read;
    for (const TVatRegisterEntry& e : list)
        read << e.DocumentNumber + u'=' + e.Amounts.GetValue(TJpkField::jf19).ToPlainString(2) + u'/'
                    + e.Amounts.GetValue(TJpkField::jf20).ToPlainString(2);
    // S0 and S4 belong to other months and X1 to another company. Each amount sits with its own
    // entry, which is what a mix-up in assigning the second statement's rows would break.
    EXPECT_EQ(read, QStringList({"S1=101.01/10.10", "S2=303.03/30.30", "S3=606.06/60.61"}));

    // One entry and a list of entries read the same amounts, and every other field alike.
    TVatRegisterEntry one;
    ASSERT_TRUE(Reg.FindById(idOf["S2"], one));
    // The second entry of the list is S2, as the line above has established.
    const TVatRegisterEntry& listed = list[1];
    EXPECT_EQ(one.Amounts, listed.Amounts);
    EXPECT_EQ(listed.Id, one.Id);
    EXPECT_EQ(listed.CompanyId, one.CompanyId);
    EXPECT_EQ(listed.Kind, one.Kind);
    EXPECT_EQ(listed.Source, one.Source);
    EXPECT_EQ(listed.Year * 100 + listed.Month, 202603);
    EXPECT_EQ(listed.IssueDate, one.IssueDate);
    EXPECT_EQ(listed.DeliveryDate, EncodeDate(2026, 3, 2));
    EXPECT_EQ(listed.DeliveryDate, one.DeliveryDate);
    EXPECT_EQ(listed.CounterpartyName, one.CounterpartyName);
    EXPECT_EQ(listed.CounterpartyTaxId, one.CounterpartyTaxId);
    EXPECT_EQ(listed.KsefMarker, one.KsefMarker);
    EXPECT_EQ(listed.SalesDocument, one.SalesDocument);
    EXPECT_EQ(listed.Gtu, one.Gtu);
    EXPECT_TRUE(listed.Gtu.Contains(6));
    EXPECT_EQ(listed.Procedures, one.Procedures);
    EXPECT_EQ(listed.Notes, QStringLiteral("uzgodnione, żółć"));
    EXPECT_EQ(listed.Notes, one.Notes);
    EXPECT_EQ(listed.CreatedAt, one.CreatedAt);
    EXPECT_NE(listed.CreatedAt, 0);
    EXPECT_EQ(listed.ModifiedAt, one.ModifiedAt);
}

namespace {

// Every field of an entry as one text, amounts included, to compare two reads of it.
QString VatEntryPrint(const TVatRegisterEntry& E)
{
    // Zero amounts are left out, so an absent field and a field set to zero print alike.
    QStringList amounts;
    for (TJpkField f : AllJpkFields())
        if (!E.Amounts.GetValue(f).IsZero())
            amounts << JpkFieldCode(f) + u'=' + E.Amounts.GetValue(f).ToPlainString(4);
    // Nine decimals of a day are finer than a millisecond, so even a small difference in time
    // shows. A field added to the entry has to be added here too, or the comparison will not
    // notice it.
    return QStringList{QString::number(E.Id), QString::number(E.CompanyId), QString::number(static_cast<int>(E.Kind)),
                       QString::number(E.Year), QString::number(E.Month), QString::number(static_cast<int>(E.Source)),
                       QString::number(E.InvoiceId), QString::number(E.PurchaseInvoiceId), E.DocumentNumber,
                       QString::number(E.IssueDate, 'f', 9), QString::number(E.DeliveryDate, 'f', 9), QString::number(E.ReceiptDate, 'f', 9),
                       E.CounterpartyCountry, E.CounterpartyTaxId, E.CounterpartyName, QString::number(static_cast<int>(E.KsefMarker)),
                       E.KsefNumber, QString::number(static_cast<int>(E.SalesDocument)), QString::number(static_cast<int>(E.PurchaseDocument)),
                       QString::number(E.Import), JpkGtusText(E), JpkProceduresText(E), QString::number(E.Correction89a),
                       QString::number(E.Correction89aDueDate, 'f', 9), QString::number(E.Correction89aPaymentDate, 'f', 9), E.Notes,
                       QString::number(E.CreatedAt, 'f', 9), QString::number(E.ModifiedAt, 'f', 9), amounts.join(u',')}
        .join(u'|');
}

} // namespace

TEST_F(VatRegisterRepositoryTest, AMonthReadsEveryEntryAsItsOwnReadDoesWhateverTheEntriesShare)
{
    // Counterparties and marks that come back in later entries, not only in the next one, beside entries
    // of their own; a purchase document type beside the sales ones.
    const struct {
        bool Purchase;
        const char* Number;
        const char* Name;
        const char* TaxId;
        const char* Country;
        const char* Gtu;
        const char* Procedures;
        const char* Net;
    } rows[] = {{false, "S1", "Alfa sp. z o.o.", "5265877635", "", "GTU_06", "TP", "100.01"},
                {false, "S2", "Beta S.A.", "7740001454", "", "", "", "200.02"},
                {true, "Z1", "Beta S.A.", "7740001454", "", "", "", "300.03"},
                {false, "S3", "Alfa sp. z o.o.", "5265877635", "", "GTU_06", "TP", "400.04"},
                {false, "S4", "Gamma GmbH", "DE123456789", "DE", "GTU_01,GTU_13", "TP,MR_T", "500.05"},
                {false, "S5", "Alfa sp. z o.o.", "5265877635", "", "GTU_13,GTU_01", "", "600.06"},
                {true, "Z2", "Gamma GmbH", "DE123456789", "DE", "", "", "700.07"}};
    // The repeated values are the point: Alfa returns in S3 and S5 after other counterparties, and
    // GTU_01 with GTU_13 appears in both orders. A reader that reuses values from earlier rows
    // must not carry them into the wrong entry.
    for (const auto& r : rows) {
        TVatRegisterEntry e = r.Purchase ? PurchaseEntry(2026, 3, QString::fromLatin1(r.Number)) : SalesEntry(2026, 3, QString::fromLatin1(r.Number));
        e.CounterpartyName = QString::fromLatin1(r.Name);
        e.CounterpartyTaxId = QString::fromLatin1(r.TaxId);
        e.CounterpartyCountry = QString::fromLatin1(r.Country);
        ParseJpkGtus(e, QString::fromLatin1(r.Gtu));
        ParseJpkProcedures(e, QString::fromLatin1(r.Procedures));
        // Only one of the two purchases gets the type, so a value carried over to or from Z1 would
        // show.
        if (e.DocumentNumber == QLatin1String("Z2"))
            e.PurchaseDocument = TJpkPurchaseDocument::jpdCashMethod;
        e.Amounts.SetValue(r.Purchase ? TJpkField::jf42 : TJpkField::jf19, VatAmt(r.Net));
        Reg.Save(e);
    }
    // A date stored in another form than this program writes is still read.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE rejestr_vat SET data_wystawienia = '2026-03-07T00:00:00' WHERE numer_dokumentu = 'S2'"));

    // Compares each listed entry with its own separate read, then checks a few values outright,
    // since two reads that were wrong in the same way would still agree. A failed ASSERT leaves
    // only this lambda, not the whole test.
    const auto expectEachAsItsOwnRead = [&](int ACount) {
        const TVatRegisterEntries list = Reg.GetEntries(Company, 2026, 3, 3);
        ASSERT_EQ(static_cast<int>(list.size()), ACount);
        for (const TVatRegisterEntry& listed : list) {
            TVatRegisterEntry one;
            ASSERT_TRUE(Reg.FindById(listed.Id, one));
            EXPECT_EQ(VatEntryPrint(listed), VatEntryPrint(one));
            EXPECT_FALSE(listed.Amounts.IsEmpty()) << listed.DocumentNumber.toStdString();
        }
        // Holds pointers into list, which stays unchanged until the lambda ends.
        QMap<QString, const TVatRegisterEntry*> byNumber;
        for (const TVatRegisterEntry& e : list)
            byNumber.insert(e.DocumentNumber, &e);
        // S2 was given the form with "T" and a time, and has to yield the plain date 7 March.
        EXPECT_EQ(byNumber["S2"]->IssueDate, EncodeDate(2026, 3, 7));
        EXPECT_EQ(JpkGtusText(*byNumber["S5"]), QStringLiteral("GTU_01,GTU_13"));
        EXPECT_EQ(JpkProceduresText(*byNumber["S4"]), QStringLiteral("TP,MR_T"));
        EXPECT_EQ(byNumber["Z2"]->PurchaseDocument, TJpkPurchaseDocument::jpdCashMethod);
    };
    expectEachAsItsOwnRead(7);

    // An entry whose id lies far from the others' (ids of other companies between them).
    const int other = Db.AddCompany(QStringLiteral("Inna firma"), QStringLiteral("7740001454"));
    // Inserted by hand to choose the id. The next entry saved gets an id above 900000, so the
    // month's ids fall into two groups far apart.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO rejestr_vat (id, id_firma, rodzaj, rok, miesiac, zrodlo, numer_dokumentu, data_wystawienia, "
                                           "nr_kontrahenta, nazwa_kontrahenta, oznaczenie_ksef, data_utworzenia, data_modyfikacji) VALUES "
                                           "(900000, %1, 1, 2026, 3, 1, 'X1', '2026-03-05', '5265877635', 'Alfa', 3, '2026-03-05', '2026-03-05')")
                                .arg(other));
    TVatRegisterEntry far = SalesEntry(2026, 3, QStringLiteral("S9"));
    far.IssueDate = EncodeDate(2026, 3, 28);
    Reg.Save(far);
    // Without this the gap between the ids would not exist, and the check below would prove
    // nothing new.
    ASSERT_GT(far.Id, 900000);
    // Amounts stored by another program: a whole number, more decimals than grosze, a large one.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO rejestr_vat_kwota (id_rejestr_vat, pole, kwota) VALUES (%1, 'K_15', 5), "
                                           "(%1, 'K_16', 0.125), (%1, 'K_17', 0.30000000000000004), (%1, 'K_18', -123456789012345.67)")
                                .arg(far.Id));
    // The seven earlier entries and S9; X1 is of the same month but of another company. The odd
    // amounts of S9 must be converted in the same way by both reads.
    expectEachAsItsOwnRead(8);
}

TEST_F(VatRegisterRepositoryTest, LookUpsFindTheEntryOfADocument)
{
    // The entry refers to a row of "faktura", so a real one is made. The purchase id 55 further
    // down needs no such row.
    const int invoice = AddInvoice();
    TVatRegisterEntry s = SalesEntry();
    s.InvoiceId = invoice;
    s.Source = TVatRegisterSource::vrsSalesInvoice;
    Reg.Save(s);
    TVatRegisterEntry p = PurchaseEntry();
    p.PurchaseInvoiceId = 55;
    p.Source = TVatRegisterSource::vrsPurchaseInvoice;
    Reg.Save(p);

    TVatRegisterEntry found;
    ASSERT_TRUE(Reg.FindInvoiceEntry(invoice, 2026, 3, found));
    EXPECT_EQ(found.Id, s.Id);
    EXPECT_EQ(found.Source, TVatRegisterSource::vrsSalesInvoice);
    EXPECT_FALSE(Reg.FindInvoiceEntry(invoice, 2026, 4, found));
    ASSERT_TRUE(Reg.FindPurchaseEntry(55, TVatRegisterKind::vrkPurchase, 2026, 3, found));
    EXPECT_EQ(found.Id, p.Id);
    // One purchase invoice may have an entry of each kind, so the kind is part of the search: the
    // purchase entry does not answer for the sales one.
    EXPECT_FALSE(Reg.FindPurchaseEntry(55, TVatRegisterKind::vrkSales, 2026, 3, found));
    // The object still held the purchase entry from the search before; a miss resets it.
    EXPECT_EQ(found.Id, 0);

    EXPECT_FALSE(Reg.IsSettledByPreviousProgram(invoice));
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura SET spoza_programu = 1 WHERE id = %1").arg(invoice));
    EXPECT_TRUE(Reg.IsSettledByPreviousProgram(invoice));
    // An invoice that does not exist counts as not settled, without an error.
    EXPECT_FALSE(Reg.IsSettledByPreviousProgram(invoice + 1000));
}

TEST_F(VatRegisterRepositoryTest, WritesNeedTheRightsOfTheSignedInUser)
{
    const struct {
        QStringList Granted;
        bool MayAdd, MayEdit, MayDelete;
    } cases[] = {
        {{}, false, false, false},
        {{QStringLiteral("JPK_VAT:podglad")}, false, false, false},
        {{QStringLiteral("JPK_VAT:dodawanie")}, true, false, false},
        {{QStringLiteral("JPK_VAT:edycja")}, false, true, false},
        {{QStringLiteral("JPK_VAT:kasowanie")}, false, false, true},
        {{QStringLiteral("INVOICES:dodawanie"), QStringLiteral("INVOICES:kasowanie")}, false, false, false},
    };
    // True when no ESessionRights was raised, which means the rights let the write through.
    auto passes = [](const std::function<void()>& AWrite) {
        return MessageOf<ESessionRights>(AWrite).isEmpty();
    };
    for (const auto& c : cases) {
        const std::string label = c.Granted.join(u',').toStdString();
        // The round before ended with a user of limited rights, and the entry to work on has to be
        // saved by an administrator.
        TFixedSessionUser::Install(QStringLiteral("admin"), true);
        TVatRegisterEntry stored = SalesEntry();
        Reg.Save(stored);
        const int before = Count(QStringLiteral("rejestr_vat"));

        // Each right opens its own kind of write only: "JPK_VAT:dodawanie" lets a new entry in but
        // neither edits nor deletes, and rights to INVOICES do not count here.
        TFixedSessionUser::InstallGranted(QStringLiteral("jan"), c.Granted);
        TVatRegisterEntry fresh = SalesEntry(2026, 3, QStringLiteral("NOWA"));
        EXPECT_EQ(passes([&] { Reg.Save(fresh); }), c.MayAdd) << label;
        TVatRegisterEntry edit = stored;
        edit.Notes = QStringLiteral("zmiana");
        EXPECT_EQ(passes([&] { Reg.Save(edit); }), c.MayEdit) << label;
        EXPECT_EQ(passes([&] { Reg.Delete(stored.Id); }), c.MayDelete) << label;
        // Checks the rows as well as the exceptions. With the right to add, the count goes from 1
        // to 2; with the right to delete, from 1 to 0; otherwise it stays at 1.
        EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), before + (c.MayAdd ? 1 : 0) - (c.MayDelete ? 1 : 0)) << label;
        // Works because no case grants both editing and deleting: the deletion above would take
        // the edited entry away.
        EXPECT_EQ(Count(QStringLiteral("rejestr_vat WHERE uwagi = 'zmiana'")), c.MayEdit ? 1 : 0) << label;
        Db.Connection().ExecSQL(QStringLiteral("DELETE FROM rejestr_vat"));
    }
    // With nobody signed in there are no rights at all, so saving is refused as well.
    SetSessionUser(nullptr);
    TVatRegisterEntry anonymous = SalesEntry();
    EXPECT_FALSE(passes([&] { Reg.Save(anonymous); }));
}

TEST_F(VatRegisterRepositoryTest, InTransactionJoinsTheCallersTransactionOrRollsBackItsOwn)
{
    // Plain SQL, so that only the handling of the transaction is tested and not the rules of Save.
    auto insertOne = [&] {
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO rejestr_vat (id_firma, rodzaj, rok, miesiac, numer_dokumentu, data_wystawienia, "
                                               "nr_kontrahenta, nazwa_kontrahenta, oznaczenie_ksef) VALUES (%1, 1, 2026, 3, 'A', '2026-03-01', "
                                               "'brak', 'N', 3)")
                                    .arg(Company));
    };
    // Joined: the caller's rollback undoes the body's write, and an entry saved within it too.
    Db.Connection().StartTransaction();
    Reg.InTransaction(insertOne);
    // InTransaction must leave the caller's transaction open; a commit here would make the
    // rollback below useless.
    EXPECT_TRUE(Db.Connection().InTransaction());
    TVatRegisterEntry e = SalesEntry();
    Reg.Save(e);
    EXPECT_TRUE(Db.Connection().InTransaction());
    Db.Connection().Rollback();
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 0);

    // Its own: a failing body leaves nothing and the failure passes on.
    EXPECT_EQ(MessageOf<EVatRegisterError>([&] {
                  // The body writes first and fails afterwards, so there is a row to be undone.
                  Reg.InTransaction([&] {
                      insertOne();
                      throw EVatRegisterError(QStringLiteral("przerwano"));
                  });
              }),
              QStringLiteral("przerwano"));
    // After the failure the transaction it had opened itself is closed, and the connection is
    // ready for the next one.
    EXPECT_FALSE(Db.Connection().InTransaction());
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 0);
    Reg.InTransaction(insertOne);
    // The same body without a failure is committed.
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 1);
}

// Needs no database, as the summary is made from the result alone.
TEST(VatRegisterSummaryTest, ImportResultSummaryNamesOnlyWhatHappened)
{
    TVatRegisterImportResult r;
    r.Added = 3;
    r.Updated = 1;
    r.Skipped = {QStringLiteral("FV/1: brak"), QStringLiteral("FV/2: brak")};
    // Removed is zero and there are no warnings, so neither is mentioned. Skipped invoices are
    // given by number, without their reasons.
    EXPECT_EQ(ImportResultSummary(r), QStringLiteral("Dodano wpisów: 3, zaktualizowano: 1, pominięto faktur: 2."));
    r.Removed = 4;
    r.Warnings = {QStringLiteral("uwaga")};
    // The sentences on removed entries and on warnings are added after the first one, and a
    // warning is counted, not quoted.
    EXPECT_EQ(ImportResultSummary(r), QStringLiteral("Dodano wpisów: 3, zaktualizowano: 1, pominięto faktur: 2. Usunięto nieaktualnych wpisów: "
                                                     "4. Ostrzeżenia: 1."));
}
