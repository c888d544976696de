/*
 * Checks how results obtained for a contractor in one company are carried to the same contractor
 * in other companies. Each test stores that contractor, with equal NIP and account number, in two
 * or three companies, then changes the source copy in memory and passes it to ShareResults. The
 * outcome is read from the returned counts and messages and from the rows of the target companies.
 * Dates decide what may be replaced, and a failure in one company must not stop the others.
 */
#include "contractors/register/uContractorRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "contractors/register/uContractorShare.h"
#include "db/testing/TestDatabase.h"
#include "contractors/register/tests/RegisterTestSupport.h"
#include "platform/data/DbMonitor.h"
#include "platform/data/DbQuery.h"

#include <gtest/gtest.h>

namespace {

class ContractorShareTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn;
    ContractorShareTest() { RegisterContractorMigrations(); }

    // Stores the contractor and one PLN account in the given company. A date of 0 stands for a
    // contractor never checked, so its status is set to match.
    TContractor SaveIn(int ACompanyId, TDateTime AVatDate, const QString& AShortName = QStringLiteral("ABC"))
    {
        TContractorRepository r(&Db.Connection(), ACompanyId);
        TContractor c;
        InitContractor(c);
        c.ShortName = AShortName;
        c.Name = AShortName + QStringLiteral(" sp. z o.o.");
        c.TaxId = QStringLiteral("1234563218");
        c.Address.Line1 = QStringLiteral("ul. Polna 1");
        c.VatStatus = AVatDate > 0 ? TVatStatus::vsActive : TVatStatus::vsNotChecked;
        c.VatStatusDate = AVatDate;
        r.Save(c, QString());
        TContractorBankAccount a;
        a.AccountNumber = QStringLiteral("61109010140000071219812874");
        a.Currency = QStringLiteral("PLN");
        r.SaveBankAccount(c.Id, a, QString());
        // Read again so that the returned object carries the account as stored, Id included; the
        // account was saved separately and is not yet in c.
        r.FindById(c.Id, c);
        return c;
    }
    int Count(const QString& ASql) { return CountOf(Db.Connection(), ASql); }

    TTestDatabase Db;
};

TEST_F(ContractorShareTest, OnlyOlderKnowledgeInOtherCompaniesIsReplaced)
{
    const int source = Db.AddCompany(QStringLiteral("Źródło"), QStringLiteral("5260250274"));
    const int older = Db.AddCompany(QStringLiteral("Starsza"), QStringLiteral("7740001454"));
    const int newer = Db.AddCompany(QStringLiteral("Nowsza"), QStringLiteral("1132191233"));
    // The source's check is dated 46000, between the other two: the company at 45000 must take it
    // over, the one at 46100 must keep its own.
    TContractor checked = SaveIn(source, 46000);
    // Changed in memory only. ShareResults works from the object it is given, and this spelling
    // has to match the bare digits stored in the other companies.
    checked.BankAccounts[0].AccountNumber = QStringLiteral("PL 61 1090-1014-0000-0712-1981-2874");
    checked.BankAccounts[0].WhiteListStatus = TWhiteListStatus::wlListed;
    checked.BankAccounts[0].WhiteListDate = 46000;
    SaveIn(older, 45000);
    const TContractor keeps = SaveIn(newer, 46100);
    // SaveIn dates only the VAT check. Without a newer date of its own, the account here would
    // count as never checked and be overwritten.
    TContractorBankAccount newerCheck = keeps.BankAccounts.at(0);
    newerCheck.WhiteListStatus = TWhiteListStatus::wlNotListed;
    newerCheck.WhiteListDate = 46100;
    TContractorRepository(&Db.Connection(), newer).SaveBankAccount(keeps.Id, newerCheck, QString());

    TContractorRepository repository(&Db.Connection(), source);
    const TContractorShareResult r = ShareResults(repository, {checked}, 46000, QStringLiteral("jan"), false);
    EXPECT_EQ(r.Updated, 1);
    EXPECT_EQ(r.Companies, 1);
    // The last argument was false, so the source company's own contractor is not saved; the next
    // test passes true and gets 1.
    EXPECT_EQ(r.SourceUpdated, 0);
    EXPECT_TRUE(r.Messages.isEmpty()) << r.Messages.join(u'\n').toStdString();
    EXPECT_EQ(ShareResultSummary(r), QStringLiteral("Wynik przeniesiony do tych samych kontrahentów w innych firmach: 1 (firm: 1)."));

    TContractor updated;
    TContractorRepository(&Db.Connection(), older).FindByTaxId(TTaxIdType::tiNip, QString(), QStringLiteral("1234563218"), updated);
    EXPECT_EQ(updated.VatStatusDate, 46000);
    EXPECT_EQ(updated.BankAccounts.at(0).WhiteListStatus, TWhiteListStatus::wlListed); // matched across the PL form
    // Two results were carried over, the VAT status and the account's, and two check rows record
    // them. They belong to the receiving company and name the source company as their document.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie WHERE id_firma = %1 AND rodzaj_dokumentu = 'FIRMA' "
                                   "AND id_dokumentu = %2 AND dokument = 'Sprawdzenie w firmie Źródło'")
                          .arg(older)
                          .arg(source)),
              2);
    // Neither the source nor the company with newer results gets a check row.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie WHERE id_firma <> %1").arg(older)), 0);
    TContractor untouched;
    TContractorRepository(&Db.Connection(), newer).FindById(keeps.Id, untouched);
    EXPECT_EQ(untouched.VatStatusDate, 46100);
    EXPECT_EQ(untouched.BankAccounts.at(0).WhiteListStatus, TWhiteListStatus::wlNotListed);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_zmiana WHERE zrodlo = 'Sprawdzenie w innej firmie Źródło'")), 0)
        << "the status fields are not in the change history";
}

TEST_F(ContractorShareTest, ARefusedSaveIsReportedLeavesNoCheckRowsAndTheOthersGoOn)
{
    const int source = Db.AddCompany(QStringLiteral("Źródło"), QStringLiteral("5260250274"));
    const int refusing = Db.AddCompany(QStringLiteral("Oporna"), QStringLiteral("7740001454"));
    const int other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("1132191233"));
    TContractor checked = SaveIn(source, 46000);
    // Both targets are unchecked, so both are due for an update and only the trigger tells them
    // apart.
    SaveIn(refusing, 0);
    SaveIn(other, 0);
    // Created after the set-up saves so that it cannot disturb them. It blocks updates of
    // contractor rows in one company only.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TRIGGER tr_refuse BEFORE UPDATE ON kontrahent WHEN OLD.id_firma = %1 "
                                           "BEGIN SELECT RAISE(ABORT, 'odmowa'); END")
                                .arg(refusing));
    checked.Regon = QStringLiteral("123456785");
    TContractorRepository repository(&Db.Connection(), source);
    const TContractorShareResult r = ShareResults(repository, {checked}, 46000, QString(), true);
    // Only the company that accepted the save is counted; the refusal shows up as a message
    // instead.
    EXPECT_EQ(r.Updated, 1);
    EXPECT_EQ(r.Companies, 1);
    EXPECT_EQ(r.SourceUpdated, 1);
    ASSERT_EQ(r.Messages.size(), 1) << r.Messages.join(u'\n').toStdString();
    const QString label = QStringLiteral("ABC (NIP 123-456-32-18), firma Oporna: ");
    // The label says which contractor and company failed. Only the start is compared, since the
    // error text follows it.
    EXPECT_TRUE(r.Messages.at(0).startsWith(label)) << r.Messages.at(0).toStdString();
    // The check rows must share the fate of the save: a refused contractor may not look as if it
    // had been checked.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie WHERE id_firma = %1").arg(refusing)), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie WHERE id_firma = %1").arg(source)), 0);
    EXPECT_EQ(ShareResultSummary(r), QStringLiteral("Wynik zapisany w kartotece kontrahentów: 1. Wynik przeniesiony do tych samych "
                                                    "kontrahentów w innych firmach: 1 (firm: 1)."));
}

TEST_F(ContractorShareTest, OneReadAndOneWritePerContractorAndCompanyWithTheViesListRefreshedOnce)
{
    const int source = Db.AddCompany(QStringLiteral("Źródło"), QStringLiteral("5260250274"));
    const int other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7740001454"));
    TContractor checked = SaveIn(source, 46000);
    const TContractor target = SaveIn(other, 0);
    TContractorBankAccount second;
    second.AccountNumber = QStringLiteral("PL 27 1140 2004 0000 3002 0135 5387");
    second.Currency = QStringLiteral("EUR");
    // This account exists only in the target company, so nothing in the shared result corresponds
    // to it.
    TContractorRepository(&Db.Connection(), other).SaveBankAccount(target.Id, second, QString());
    checked.ViesActive = true;
    checked.ViesDate = 46000;
    checked.BankAccounts[0].WhiteListStatus = TWhiteListStatus::wlListed;
    checked.BankAccounts[0].WhiteListDate = 46000;
    checked.BankAccounts[0].WhiteListRequestId = QStringLiteral("Z-1");
    // Emptied so that finding the NIP in the set later can only be the work of ShareResults.
    SetViesActiveNips({});

    int reads = 0, writes = 0;
    const int monitor = AddSqlMonitor([&](const TDbMonitorEvent& AEvent) {
        // Other trace events are ignored, so that one statement is not counted more than once.
        if (AEvent.Flag != TDbTraceFlag::Execute)
            return;
        // Any read of the contractor's row, its accounts or its links (the companies and the VIES list are
        // read apart).
        if (AEvent.SQL.startsWith(QStringLiteral("SELECT")) && !AEvent.SQL.startsWith(QStringLiteral("SELECT DISTINCT"))
            && (AEvent.SQL.contains(QStringLiteral("identyfikator_podatkowy")) || AEvent.SQL.contains(QStringLiteral("kontrahent_rachunek"))
                || AEvent.SQL.contains(QStringLiteral("kontrahent_powiazanie"))))
            ++reads;
        // The prefix with SET matches the contractor table alone, not tables whose names merely
        // begin with it.
        if (AEvent.SQL.startsWith(QStringLiteral("UPDATE kontrahent SET")))
            ++writes;
    });
    TContractorRepository repository(&Db.Connection(), source);
    const TContractorShareResult r = ShareResults(repository, {checked}, 46000, QStringLiteral("jan"), false);
    // The callback refers to the local counters, so it must be removed before they go out of
    // scope, and before the test's own reads below add to them.
    RemoveSqlMonitor(monitor);
    EXPECT_EQ(r.Updated, 1);
    EXPECT_TRUE(r.Messages.isEmpty()) << r.Messages.join(u'\n').toStdString();
    // The filter takes in the contractor, its accounts and its links, so a separate query for the
    // accounts or a second lookup by Id would raise this above 1.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(IsViesActiveNip(QStringLiteral("1234563218")));

    TContractor stored;
    // An ASSERT, as the checks below would otherwise run on an unfilled object.
    ASSERT_TRUE(TContractorRepository(&Db.Connection(), other).FindById(target.Id, stored));
    EXPECT_TRUE(stored.ViesActive);
    ASSERT_EQ(stored.BankAccounts.size(), 2);
    EXPECT_EQ(stored.BankAccounts[0].WhiteListStatus, TWhiteListStatus::wlListed);
    EXPECT_EQ(stored.BankAccounts[0].WhiteListRequestId, QStringLiteral("Z-1"));
    EXPECT_EQ(stored.BankAccounts[1].WhiteListDate, 0); // the other account keeps what it had
}

} // namespace
