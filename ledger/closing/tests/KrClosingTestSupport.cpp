/*
 * Prepares a small set of books for the year closing tests and offers shortcuts that take it
 * through the closing. SetUp leaves a year with a chart, two approved postings and its months
 * still open. RunSteps then performs the closing steps in order, and NextYear opens the following
 * year from the same fixture year.
 */
#include "KrClosingTestSupport.h"

Currency KrClAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

void KrClosingTest::SetUp()
{
    Closing.CreateSchema();
    AddFirm();
    InitKrYear(Year, Firm, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    // The year is created before the accounts and postings, which refer to it by Year.Id.
    Repo.CreateYear(Year, QStringLiteral("test"));
    // Post books in journal PK, so the default journals have to exist before the first posting.
    Journals.EnsureDefaultJournals(Firm, QStringLiteral("test"));
    AddAccount(Year.Id, QStringLiteral("130"), kakAsset);
    AddAccount(Year.Id, QStringLiteral("201"), kakAssetLiability, true);
    AddAccount(Year.Id, QStringLiteral("220"), kakLiability);
    AddAccount(Year.Id, QStringLiteral("249"), kakLiability);
    AddAccount(Year.Id, QStringLiteral("401"), kakCost);
    AddAccount(Year.Id, QStringLiteral("490"), kakCost);
    AddAccount(Year.Id, QStringLiteral("501"), kakCost);
    AddAccount(Year.Id, QStringLiteral("700"), kakRevenue);
    AddAccount(Year.Id, QStringLiteral("802"), kakLiability);
    AddAccount(Year.Id, QStringLiteral("820"), kakAssetLiability);
    AddAccount(Year.Id, QStringLiteral("860"), kakAssetLiability);
    AddAccount(Year.Id, QStringLiteral("870"), kakCost);
    // Revenue of 1000.00 and costs of 700.00 give a profit of 300.00 before tax, the base for the
    // amounts in the closing tests. Bank account 130 is left with a debit balance of 300.00.
    Post(Year.Id, EncodeDate(2025, 1, 15), QStringLiteral("130"), QStringLiteral("700"), "1000.00");
    Post(Year.Id, EncodeDate(2025, 1, 20), QStringLiteral("401"), QStringLiteral("130"), "700.00");
}

void KrClosingTest::TearDown()
{
    // The closing module is removed before the journal module it works through.
    UnregisterKrClosingModule();
    UnregisterKrJournalModule();
}

TKrAccount KrClosingTest::AddAccount(qint32 AYearId, const QString& ANumber, TKrAccountKind AKind, bool ASettlement,
                                     const QString& ACurrency)
{
    return SaveAccount(AYearId, ANumber, AKind, [&](TKrAccount& a) {
        a.Settlement = ASettlement;
        a.CurrencyCode = ACurrency;
    });
}

qint32 KrClosingTest::Post(qint32 AYearId, TDateTime ADate, const QString& ADebit, const QString& ACredit, const char* AAmount)
{
    TKrDocument d;
    InitKrDocument(d, Firm, AYearId);
    d.PostingDate = ADate;
    d.JournalCode = QStringLiteral("PK");
    d.DocumentKind = QStringLiteral("PK");
    KrAddEntryPair(d, ADebit, ACredit, KrClAmount(AAmount));
    // Saving comes first because Approve finds the document by its id, which the record has only
    // after Save.
    Journals.Save(d, QStringLiteral("test"));
    Journals.Approve(d.Id, QStringLiteral("test"));
    return d.Id;
}

void KrClosingTest::CloseMonths(qint32 AYearId)
{
    // Periods that are not months and months already closed are passed over, so the method can be
    // called again on the same year.
    for (const TKrPeriod& p : Repo.GetPeriods(AYearId))
        if (p.IsMonth() && !p.Closed)
            Journals.ClosePeriod(p.Id, QStringLiteral("test"));
}

void KrClosingTest::ConfirmAll(qint32 AYearId)
{
    // These steps are confirmed without a note, for nothing in the fixture has to be calculated
    // for them.
    for (const TKrClosingStep s : {kcsDepreciation, kcsAccruals, kcsFxValuation, kcsInventory})
        Closing.ConfirmStep(AYearId, s, {}, QStringLiteral("anna"));
}

void KrClosingTest::RunSteps(const char* AIncomeTax)
{
    // The order matters: months are closed and the manual steps confirmed before the result is
    // transferred, and the tax is booked before its own transfer. With "57.00" the profit of
    // 300.00 becomes 243.00 after tax.
    CloseMonths(Year.Id);
    ConfirmAll(Year.Id);
    Closing.ExecuteResultTransfer(Year.Id, QStringLiteral("anna"));
    Closing.ExecuteIncomeTax(Year.Id, KrClAmount(AIncomeTax), QStringLiteral("anna"));
    Closing.ExecuteTaxTransfer(Year.Id, QStringLiteral("anna"));
}

TKrYear KrClosingTest::NextYear() { return Closing.OpenNextYear(Year.Id, QStringLiteral("anna"), 12); }

QStringList KrClosingTest::EntriesOn(const TKrDocument& ADocument, const QString& AAccount)
{
    QStringList r;
    // Account numbers are compared whole, so entries on an analytic account under AAccount are not
    // listed.
    for (const TKrEntry& e : ADocument.Entries)
        if (e.AccountNumber == AAccount)
            r << (e.Side == ksDebit ? QStringLiteral("D ") : QStringLiteral("C ")) + e.Amount.ToPlainString(2);
    return r;
}
