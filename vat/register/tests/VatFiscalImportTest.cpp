/*
 * Checks how the VAT register turns daily reports of fiscal cash registers into one retail sales
 * entry for a month. The fixture installs a callback as the report source: it notes the company
 * and dates it was asked for in Asked and hands back whatever the test put in Reports. A test
 * therefore fills Reports, runs ImportFiscalReports, and compares the returned counts and messages
 * with the entry read back from the database. The source is set through a free function and not on
 * Reg, so it has to be cleared when a test ends.
 */
#include "VatRegisterFixture.h"

#include "vat/register/uVatFiscalReportSource.h"

namespace {


// A daily report: rate code and gross, VAT pairs turned into summary rows as the fiscal module does.
TVatFiscalReport Report(int ANo, TDateTime ADay, const char* ADevice,
                        std::initializer_list<std::tuple<const char*, const char*, const char*>> ARates)
{
    TVatFiscalReport r;
    r.ReportNo = ANo;
    // Three quarters of a day puts the sale at 18:00, so the import has to cope with a time of
    // day; the entry's IssueDate is still expected to be a whole day.
    r.SaleDate = ADay + 0.75;
    r.DeviceNo = QString::fromLatin1(ADevice);
    // Rates come as gross and VAT, and net is the difference: "123.00" with "23.00" is added as
    // net 100.00 and VAT 23.00.
    for (const auto& [rate, gross, vat] : ARates)
        AddToVatSummary(r.VatSummary, VatSummaryCategoryOf(QString::fromLatin1(rate), false, false), Money(gross) - Money(vat), Money(vat),
                        Money(vat));
    SortSummary(r.VatSummary);
    return r;
}

class VatFiscalImportTest : public VatRegisterFixture {
protected:
    VatFiscalImportTest()
    {
        Reg.CreateSchema();
        // The import gives nothing without this table, but its rows are never read here because
        // the reports come from the callback. One column is enough.
        Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE raport_dobowy (id INTEGER PRIMARY KEY)"));
        // The callback holds this fixture's pointer and copies Reports at the time of the call, so
        // a test may change Reports between two imports.
        SetVatFiscalReportSource([this](TDbConnection&, qint32 ACompany, TDateTime AFrom, TDateTime ATo) {
            Asked = {ACompany, AFrom, ATo};
            return Reports;
        });
    }
    // The callback points into this object and must not outlive it.
    ~VatFiscalImportTest() override { ClearVatFiscalReportSource(); }

    TVatRegisterEntry FiscalEntry()
    {
        // The result of the search is ignored on purpose: when there is no entry, e keeps Id 0,
        // and tests check for that.
        TVatRegisterEntry e;
        Reg.FindFiscalReportEntry(Company, 2026, 3, e);
        return e;
    }

    TVatFiscalReports Reports;
    std::tuple<qint32, TDateTime, TDateTime> Asked{};
};

} // namespace

TEST_F(VatFiscalImportTest, TheMonthsReportsMakeOneRetailEntry)
{
    // Report 7 carries a 4 % rate the import does not take, so it is left out whole. Reports 5, 6
    // and 8 make the entry.
    Reports = {Report(5, EncodeDate(2026, 3, 2), "ABC1", {{"23", "123.00", "23.00"}, {"8", "108.00", "8.00"}}),
               Report(6, EncodeDate(2026, 3, 20), "XYZ9", {{"np II", "100.00", "0.00"}}),
               Report(7, EncodeDate(2026, 3, 25), "abc1", {{"23", "246.00", "46.00"}, {"4", "104.00", "4.00"}}),
               Report(8, EncodeDate(2026, 3, 27), "abc1", {{"zw", "50.00", "0.00"}})};
    const TVatRegisterImportResult r = Reg.ImportFiscalReports(Company, 2026, 3);
    // The source is asked for the first to the last day of the month, both given as plain dates.
    EXPECT_EQ(Asked, std::make_tuple(Company, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)));
    EXPECT_EQ(r.Added, 1);
    EXPECT_EQ(r.Skipped, QStringList{QStringLiteral("Raport dobowy nr 7 z 25.03.2026 (kasa abc1) - kategoria 4 (P_13_4) wymaga ręcznego "
                                                    "ujęcia w ewidencji")});
    EXPECT_TRUE(r.Warnings.isEmpty());

    const TVatRegisterEntry e = FiscalEntry();
    EXPECT_EQ(e.DocumentNumber, QStringLiteral("RO/03/2026"));
    EXPECT_EQ(e.Source, TVatRegisterSource::vrsFiscalReport);
    EXPECT_EQ(e.SalesDocument, TJpkSalesDocument::jsdCashReport);
    EXPECT_EQ(e.CounterpartyName, QStringLiteral("Sprzedaż detaliczna"));
    // The last day among the accepted reports, number 8 of 27 March.
    EXPECT_EQ(e.IssueDate, EncodeDate(2026, 3, 27));
    // Three reports are counted, not four. Device numbers are compared without regard to case:
    // "ABC1" and "abc1" are one device, listed in the spelling met first.
    EXPECT_EQ(e.Notes, QStringLiteral("Raporty dobowe z kasy: 3 (sprzedaż 2026-03-02 - 2026-03-27); kasy: ABC1, XYZ9"));
    // The report with a 4 % rate gives none of its 23 % sales either.
    EXPECT_EQ(e.Amounts.GetValue(TJpkField::jf19), Money("100.00"));
    // Only report 5 counts here; with report 7 the VAT would be 69.00.
    EXPECT_EQ(e.Amounts.GetValue(TJpkField::jf20), Money("23.00"));
    EXPECT_EQ(e.Amounts.GetValue(TJpkField::jf17), Money("100.00"));
    EXPECT_EQ(e.Amounts.GetValue(TJpkField::jf18), Money("8.00"));
    // The "np II" sale of 100.00 is shown in two fields, jf11 and jf12.
    EXPECT_EQ(e.Amounts.GetValue(TJpkField::jf11), Money("100.00"));
    EXPECT_EQ(e.Amounts.GetValue(TJpkField::jf12), Money("100.00"));
    EXPECT_EQ(e.Amounts.GetValue(TJpkField::jf10), Money("50.00"));
    // Joining with || yields NULL if one of the columns is NULL, so this single comparison also
    // proves that the five columns are filled.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT oznaczenie_ksef || '|' || typ_dokumentu || '|' || zrodlo || '|' || raporty_kasy || '|' || "
                                    "nr_kontrahenta FROM rejestr_vat"))
                  .toString(),
              QStringLiteral("4|RO|1|1|brak"));
}

TEST_F(VatFiscalImportTest, ReimportUpdatesTheSameEntryWarnsOfManualOnesAndRemovesAnEmptyMonth)
{
    Reports = {Report(1, EncodeDate(2026, 3, 2), "ABC1", {{"23", "123.00", "23.00"}})};
    Reg.ImportFiscalReports(Company, 2026, 3);
    // Kept to prove that the second import changes the same row and does not delete and insert it.
    const int id = FiscalEntry().Id;
    TVatRegisterEntry manual = SalesEntry(2026, 3, QStringLiteral("RO 1/03"));
    manual.SalesDocument = TJpkSalesDocument::jsdCashReport;
    manual.KsefMarker = TJpkKsefMarker::jkmOtherDocument;
    Reg.Save(manual);

    Reports = {Report(1, EncodeDate(2026, 3, 2), "ABC1", {{"23", "246.00", "46.00"}})};
    TVatRegisterImportResult r = Reg.ImportFiscalReports(Company, 2026, 3);
    EXPECT_EQ(r.Updated, 1);
    EXPECT_EQ(r.Added, 0);
    EXPECT_EQ(FiscalEntry().Id, id);
    // The new report replaces the old amount: 46.00, not 23.00 + 46.00.
    EXPECT_EQ(FiscalEntry().Amounts.GetValue(TJpkField::jf20), Money("46.00"));
    EXPECT_EQ(r.Warnings, QStringList{QStringLiteral("W okresie jest też ręczny wpis RO RO 1/03 - sprawdź, czy nie dubluje sprzedaży z "
                                                     "raportów dobowych kasy (wpis RO/03/2026 z raportów).")});

    // Only zero amounts count as no reports.
    Reports = {Report(2, EncodeDate(2026, 3, 3), "ABC1", {{"23", "0.00", "0.00"}})};
    r = Reg.ImportFiscalReports(Company, 2026, 3);
    EXPECT_EQ(r.Removed, 1);
    EXPECT_EQ(FiscalEntry().Id, 0);
    Reports.clear();
    r = Reg.ImportFiscalReports(Company, 2026, 3);
    // The entry went with the previous import, so an empty month now has nothing left to remove.
    EXPECT_EQ(r.Added + r.Updated + r.Removed, 0);
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 1) << "the manual entry stays";
}

TEST_F(VatFiscalImportTest, NoSourceNoTableOrALockedMonth)
{
    Reports = {Report(1, EncodeDate(2026, 3, 2), "ABC1", {{"23", "123.00", "23.00"}})};
    ClearVatFiscalReportSource();
    EXPECT_EQ(Reg.ImportFiscalReports(Company, 2026, 3).Added, 0);
    // The source is put back so that the missing table alone explains the next empty result.
    SetVatFiscalReportSource([this](TDbConnection&, qint32, TDateTime, TDateTime) { return Reports; });
    Db.Connection().ExecSQL(QStringLiteral("DROP TABLE raport_dobowy"));
    EXPECT_EQ(Reg.ImportFiscalReports(Company, 2026, 3).Added, 0);
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 0);
    AddJpkFile(2026, 3, "PROD", 120, "REF");
    // The table is still gone at this point: a locked month is refused even when there is nothing
    // to import.
    EXPECT_THROW(Reg.ImportFiscalReports(Company, 2026, 3), EVatRegisterLocked);
}
