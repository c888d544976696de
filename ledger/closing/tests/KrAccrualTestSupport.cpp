/*
 * Builds the book the accrual store tests run on and unregisters its modules afterwards. SetUp
 * goes from the schema to the company, its journals and the year, as the later steps use the Firm
 * set before them. The helpers save through the repositories, so tests work on stored records.
 */
#include "KrAccrualTestSupport.h"

Currency KrAcrAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

void KrAccrualStoreTest::SetUp()
{
    Accruals.CreateSchema();
    AddFirm();
    Journals.EnsureDefaultJournals(Firm, QStringLiteral("test"));
    Year = AddYear(2025);
}

void KrAccrualStoreTest::TearDown()
{
    // The accrual module goes before the journal module it is built on.
    UnregisterKrAccrualModule();
    UnregisterKrJournalModule();
}

TKrAccount KrAccrualStoreTest::AddAccount(qint32 AYearId, const QString& ANumber, TKrAccountKind AKind, TKrTaxCategory ATax)
{
    return SaveAccount(AYearId, ANumber, AKind, [ATax](TKrAccount& a) { a.TaxCategory = ATax; });
}

TKrYear KrAccrualStoreTest::AddYear(int AYear, bool AWithChart)
{
    TKrYear y;
    InitKrYear(y, Firm, EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31));
    Repo.CreateYear(y, QStringLiteral("test"));
    // Without the chart the year exists but has no accounts. Costs 409 and 402 differ in tax
    // category, so a test can choose a deductible or a non-deductible counter account.
    if (AWithChart) {
        AddAccount(y.Id, QStringLiteral("130"), kakAsset);
        AddAccount(y.Id, QStringLiteral("409"), kakCost, ktcDeductibleCost);
        AddAccount(y.Id, QStringLiteral("402"), kakCost, ktcNonDeductibleCost);
        AddAccount(y.Id, QStringLiteral("640"), kakAsset);
        AddAccount(y.Id, QStringLiteral("641"), kakAsset);
        AddAccount(y.Id, QStringLiteral("700"), kakRevenue, ktcTaxableRevenue);
        AddAccount(y.Id, QStringLiteral("840"), kakLiability);
        AddAccount(y.Id, QStringLiteral("845"), kakLiability);
        AddAccount(y.Id, QStringLiteral("846"), kakLiability);
    }
    return y;
}

TKrAccrual KrAccrualStoreTest::AddAccrual(const QString& AName, const char* AAmount, TDateTime AFrom, TDateTime ATo, TKrAccrualKind AKind,
                                          const QString& ACounter, TKrAccrualMethod AMethod)
{
    TKrAccrual a;
    // The kind's default accounts are set here; the counter account comes from the caller and is
    // assigned afterwards.
    InitKrAccrual(a, Firm, AKind);
    a.Name = AName;
    a.CounterAccount = ACounter;
    a.Amount = KrAcrAmount(AAmount);
    a.DateFrom = AFrom;
    a.DateTo = ATo;
    a.Method = AMethod;
    Accruals.Save(a, QStringLiteral("anna"));
    return a;
}

TKrPeriod KrAccrualStoreTest::Month(qint32 AYearId, int ANumber)
{
    TKrPeriod p;
    Repo.FindPeriodByNumber(AYearId, ANumber, p);
    return p;
}

QStringList KrAccrualStoreTest::EntriesOf(const TKrDocument& ADocument)
{
    QStringList r;
    // The side is part of the text, so swapped debit and credit fail a comparison even with equal
    // amounts.
    for (const TKrEntry& e : ADocument.Entries)
        r << (e.Side == ksDebit ? QStringLiteral("D ") : QStringLiteral("C ")) + e.AccountNumber + u' ' + e.Amount.ToPlainString(2);
    return r;
}
