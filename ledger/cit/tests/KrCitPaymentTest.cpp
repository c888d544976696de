/*
 * Tests what happens to a saved CIT advance: it is booked as a journal document, and a draft tax
 * transfer is made for it. TKrCitJournalPosting builds the document and writes or removes it
 * through the journal, reporting refusals as exceptions. TKrCitTransferServiceTarget turns a
 * request into a transfer and reports refusals as text. Both depend on the signed-in user, which
 * is shared state the tests switch as they go. The last test lets two threads post one advance
 * through separate connections and expects a single document.
 */
#include "ledger/cit/uKrCitPosting.h"
#include "ledger/cit/uKrCitRepository.h"
#include "ledger/cit/uKrCitTransfer.h"
#include "finance/transfers/uTaxMicroAccount.h"

#include "CitTestSupport.h"
#include "contractors/uWhiteList.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "finance/transfers/uTransferService.h"
#include "ledger/core/uKrJournalRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace {

// A company of 2025 with its chart's tax accounts, journals and an active PLN bank account.
class KrCitPaymentTest : public ::testing::Test {
protected:
    // Declared first, so a user with rights is signed in before the stores exist and until they
    // are gone. The members below take the addresses of earlier ones, so their order matters too.
    TSignedInAdmin SignedIn;
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Books{&Db.Connection(), &Companies};
    TKrJournalRepository Journals{&Books};
    TTransferRepository TransferStore{&Db.Connection()};
    TTransferService Transfers{&TransferStore, nullptr};
    qint32 Firm = 0;
    TKrYear Year;
    TKrCitSettings Settings;

    void SetUp() override
    {
        // The migrations have to be registered before the migrator runs, or it would not know of
        // them.
        RegisterTransferMigrations();
        QString error;
        ASSERT_TRUE(TDbMigrator::Global().Migrate(Db.Connection(), error)) << error.toStdString();
        Journals.CreateSchema();
        // A NIP with a correct check digit: the weighted sum of its first nine digits is 118, and
        // 118 mod 11 is 8, the last digit.
        Firm = Db.AddCompany(QStringLiteral("Alfa"), QStringLiteral("1234563218"));
        InitKrYear(Year, Firm, D(2025, 1, 1), D(2025, 12, 31));
        Books.CreateYear(Year, QStringLiteral("test"));
        Journals.EnsureDefaultJournals(Firm, QStringLiteral("test"));
        TKrAccounts chart;
        // The two accounts an advance is booked on: 870 is debited as the cost, 220 credited as
        // the liability to the tax office.
        for (const char* number : {"870", "220"}) {
            TKrAccount a;
            InitKrAccount(a, Firm, Year.Id);
            a.Number = QString::fromLatin1(number);
            a.Name = QStringLiteral("Konto ") + a.Number;
            a.Kind = a.Number == QStringLiteral("870") ? kakCost : kakLiability;
            chart.append(a);
        }
        Books.AddAccounts(chart, QStringLiteral("test"));
        InitKrCitSettings(Settings, Firm, Year.Id);
        // "Today" is fixed at 10 April 2025. It lies before the due date of the March advance and
        // after the 20 February used for a late one, so both choices of execution date can be
        // checked on any day.
        Transfers.SetClock([] { return EncodeDateTime(2025, 4, 10, 9, 0, 0, 0); });
    }

    // The Id is made up and has no row behind it; the tests that use it as it stands hand the
    // advance straight to the posting or the transfer. The amount is a parameter so that zero and
    // negative advances can be made as well.
    TKrCitAdvance March(const char* AToPay = "3000")
    {
        TKrCitAdvance a;
        a.Id = 4;
        a.CompanyId = Firm;
        a.YearId = Year.Id;
        a.PeriodNumber = 3;
        a.DateFrom = D(2025, 3, 1);
        a.DateTo = D(2025, 3, 31);
        // Gives 22 April 2025, not the 20th: that day was Easter Sunday and the next one Easter
        // Monday, so the date moves to the first working day.
        a.DueDate = KrCitAdvanceDueDate(a.DateTo);
        a.ToPay = Zl(AToPay);
        a.State = kasSaved;
        return a;
    }

    // The service refuses a transfer without an active account of the company, so the tests that
    // expect a draft call this first. TaxMicroAccount serves here only as a source of a
    // well-formed account number.
    void AddBankAccount()
    {
        TCompanyBankAccount account;
        NewCompanyAccount(account, Firm);
        account.Name = QStringLiteral("Bieżący");
        account.AccountNumber = TaxMicroAccount(QStringLiteral("5260250274"));
        account.IsDefault = true;
        TransferStore.SaveAccount(account);
    }

    // Counts the rows of the table itself, without a company or status filter, so a transfer saved
    // under wrong data would be counted too.
    int TransferRows()
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM przelew"));
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

TEST_F(KrCitPaymentTest, AnAdvanceBookedAsAPkDocument)
{
    TKrCitJournalPosting posting(&Journals);
    const qint32 id = posting.PostAdvance(March(), Settings, QStringLiteral("ania"));
    ASSERT_NE(id, 0);
    TKrDocument d;
    ASSERT_TRUE(Journals.FindDocument(id, d));
    EXPECT_EQ(d.DocumentKind, QStringLiteral("PK"));
    EXPECT_EQ(d.DocumentNumber, QStringLiteral("CIT 03/2025"));
    // All three dates are the last day of the advance's period, not the day of posting, so the
    // document falls into the month it concerns.
    EXPECT_EQ(d.OperationDate, D(2025, 3, 31));
    EXPECT_EQ(d.DocumentDate, D(2025, 3, 31));
    EXPECT_EQ(d.PostingDate, D(2025, 3, 31));
    EXPECT_EQ(d.Description, QStringLiteral("Zaliczka na podatek dochodowy (CIT) za 03/2025, termin 2025-04-22"));
    // The document waits in the buffer, which is what later allows RemovePosting to delete it.
    EXPECT_FALSE(d.IsApproved());
    ASSERT_EQ(d.Entries.size(), 2);
    EXPECT_EQ(d.Entries[0].Side, ksDebit);
    EXPECT_EQ(d.Entries[0].AccountNumber, QStringLiteral("870"));
    EXPECT_EQ(d.Entries[1].Side, ksCredit);
    EXPECT_EQ(d.Entries[1].AccountNumber, QStringLiteral("220"));
    // One amount on both sides keeps the document balanced.
    for (const TKrEntry& e : d.Entries) {
        EXPECT_EQ(e.Amount, Zl("3000.00"));
        EXPECT_EQ(e.Description, QStringLiteral("Zaliczka CIT 03/2025"));
    }
    EXPECT_EQ(posting.DocumentCaption(id), d.Number + QStringLiteral(" (bufor)"));

    TKrCitSettings blank = Settings;
    blank.TaxAccount = QStringLiteral(" 870 - 1 ");
    blank.TaxLiabilityAccount.clear();
    // AdvanceDocument is static and only builds the document, so the choice of accounts can be
    // checked without the journal. Blanks are dropped inside the number as well, " 870 - 1 "
    // giving "870-1", and an empty setting falls back to 220 or 870.
    const TKrDocument built = TKrCitJournalPosting::AdvanceDocument(March(), blank);
    EXPECT_EQ(built.Entries[0].AccountNumber, QStringLiteral("870-1"));
    EXPECT_EQ(built.Entries[1].AccountNumber, QStringLiteral("220"));
    blank.TaxAccount.clear();
    EXPECT_EQ(TKrCitJournalPosting::AdvanceDocument(March(), blank).Entries[0].AccountNumber, QStringLiteral("870"));

    // Nothing to pay is not an error: the result is 0, the same value that means "no document"
    // elsewhere, and no exception is thrown.
    EXPECT_EQ(posting.PostAdvance(March("0"), Settings, QStringLiteral("ania")), 0);
    EXPECT_EQ(posting.PostAdvance(March("-10"), Settings, QStringLiteral("ania")), 0);
    TKrCitAdvance undated = March();
    // 0 stands for a missing date. Unlike a zero amount, an incomplete advance is an exception,
    // because there is no period to book it in.
    undated.DateTo = 0;
    EXPECT_EQ(MessageOf<EKrCitError>([&] { posting.PostAdvance(undated, Settings, QStringLiteral("ania")); }),
              QStringLiteral("Dekret zaliczki wymaga firmy, roku i okresu zaliczki."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TKrCitJournalPosting(nullptr); }),
              QStringLiteral("Dekret zaliczki CIT wymaga repozytorium dziennika."));
}

TEST_F(KrCitPaymentTest, RemovingTheDocumentAndItsCaptions)
{
    TKrCitJournalPosting posting(&Journals);
    const qint32 buffered = posting.PostAdvance(March(), Settings, QStringLiteral("ania"));
    posting.RemovePosting(buffered);
    TKrDocument d;
    EXPECT_FALSE(Journals.FindDocument(buffered, d));
    EXPECT_EQ(posting.DocumentCaption(buffered), QStringLiteral("(usunięty)"));
    EXPECT_EQ(posting.DocumentCaption(0), QString());
    // An advance without a document has 0 here, so removing it must be harmless.
    posting.RemovePosting(0);
    posting.RemovePosting(buffered); // gone already: nothing to do

    const qint32 approved = posting.PostAdvance(March(), Settings, QStringLiteral("ania"));
    Journals.Approve(approved, QStringLiteral("ania"));
    // Also loads the document into d, whose number the caption and the expected refusal below are
    // compared with.
    ASSERT_TRUE(Journals.FindDocument(approved, d));
    EXPECT_EQ(posting.DocumentCaption(approved), d.Number);
    EXPECT_EQ(MessageOf<EKrCitError>([&] { posting.RemovePosting(approved); }),
              QStringLiteral("Dekret zaliczki %1 jest zatwierdzony - najpierw wykonaj jego storno w dokumentach księgowych.")
                  .arg(d.Number));
    // Once the approved document has its storno, RemovePosting no longer refuses. It deletes
    // nothing either: the document and its storno both stay in the journal.
    const TKrDocument storno = Journals.Storno(approved, krkRed, QStringLiteral("ania"), 0);
    posting.RemovePosting(approved);
    EXPECT_TRUE(Journals.FindDocument(approved, d));
    EXPECT_TRUE(Journals.FindDocument(storno.Id, d));

    // The journal's own right: a user who may only look gets its refusal and no document.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("KR_JOURNAL:podglad")}));
    // The user may still view the journal, so the count can be read under the restricted session
    // both before and after the refused posting.
    const auto documents = [&] {
        TKrDocumentFilter filter;
        filter.YearId = Year.Id;
        return Journals.GetDocuments(Firm, filter).size();
    };
    const auto before = documents();
    EXPECT_FALSE(MessageOf<EKrError>([&] { posting.PostAdvance(March(), Settings, QStringLiteral("ola")); }).isEmpty());
    EXPECT_EQ(documents(), before);
}

TEST_F(KrCitPaymentTest, ADraftTaxTransferToTheMicroAccount)
{
    AddBankAccount();
    TKrCitTransferServiceTarget target(&Transfers);
    // A quarter ends with the month in PeriodNumber, so March with a start on 1 January is the
    // first quarter.
    TKrCitAdvance quarter = March("4200");
    quarter.PeriodKind = kpkQuarter;
    quarter.DateFrom = D(2025, 1, 1);
    // The NIP is given with dashes on purpose; the stored identifier and the account number below
    // contain the digits alone.
    const TKrCitTransferRequest request = KrCitTransferRequestFor(quarter, QStringLiteral("123-456-32-18"));
    EXPECT_EQ(request.Description, QStringLiteral("Zaliczka CIT za I kwartał 2025"));
    QString info;
    ASSERT_TRUE(target.CreateTransfer(request, info)) << info.toStdString();
    EXPECT_TRUE(info.startsWith(QStringLiteral("Utworzono przelew podatkowy "))) << info.toStdString();
    // The period code is built from year, kind and number: 25 for 2025, K for a quarter, 01 for
    // the first one.
    EXPECT_TRUE(info.endsWith(QStringLiteral("(okres 25K01, realizacja 22.04.2025) - stan roboczy w przelewach.")))
        << info.toStdString();
    ASSERT_EQ(TransferRows(), 1);
    TTransferFilter filter;
    filter.CompanyId = Firm;
    const TTransfers stored = TransferStore.GetTransfers(filter);
    ASSERT_EQ(stored.size(), 1u);
    const TTransfer& t = stored[0];
    EXPECT_EQ(t.Kind, TTransferKind::tkTax);
    EXPECT_EQ(t.Status, TTransferStatus::tsDraft);
    EXPECT_EQ(t.RecipientName, QStringLiteral("Urząd Skarbowy - mikrorachunek podatkowy"));
    // The account carries the company's NIP, 1234563218, just before the final two zeros, so
    // another company would get another number.
    EXPECT_EQ(t.RecipientAccount, QStringLiteral("88101000712222123456321800"));
    EXPECT_EQ(t.TaxIdentifierType, QStringLiteral("N"));
    EXPECT_EQ(t.TaxIdentifier, QStringLiteral("1234563218"));
    EXPECT_EQ(t.TaxPeriod, QStringLiteral("25K01"));
    EXPECT_EQ(t.TaxForm, QStringLiteral("CIT-8"));
    EXPECT_EQ(t.Title, QStringLiteral("Zaliczka CIT za I kwartał 2025"));
    EXPECT_EQ(t.Amount, Zl("4200"));
    EXPECT_EQ(t.ExecutionDate, D(2025, 4, 22));

    // A due day already passed is paid today; a second call makes a second draft.
    TKrCitTransferRequest late = request;
    // Earlier than the fixed clock's 10 April, so the execution date cannot be the due date.
    late.DueDate = D(2025, 2, 20);
    ASSERT_TRUE(target.CreateTransfer(late, info));
    EXPECT_EQ(TransferRows(), 2);
    // BuildTransfer takes the current day as an argument and saves nothing, so the later of the
    // two dates can be checked directly: 20 February against 10 April gives 10 April.
    EXPECT_EQ(TKrCitTransferServiceTarget::BuildTransfer(TTransfer{}, late, D(2025, 4, 10)).ExecutionDate, D(2025, 4, 10));
}

TEST_F(KrCitPaymentTest, TransferRefusalsComeBackAsText)
{
    TKrCitTransferServiceTarget target(&Transfers);
    const TKrCitTransferRequest good = KrCitTransferRequestFor(March(), QStringLiteral("1234563218"));
    // Each case changes one thing in a copy of a good request, so its text belongs to that change.
    // 1234563219 differs from the valid NIP in the last digit only: the check digit should be 8.
    const struct {
        std::function<void(TKrCitTransferRequest&)> Change;
        const char* Info;
    } cases[] = {
        {[](TKrCitTransferRequest& r) { r.Amount = Currency(); }, "Zaliczka do zapłaty wynosi 0 zł - przelew nie jest potrzebny."},
        {[](TKrCitTransferRequest& r) { r.Nip = QStringLiteral("  "); },
         "Firma nie ma NIP - przelew na mikrorachunek podatkowy nie jest możliwy."},
        {[](TKrCitTransferRequest& r) { r.Nip = QStringLiteral("1234563219"); },
         "Niepoprawny NIP firmy - nie można wyznaczyć mikrorachunku podatkowego."},
        {[](TKrCitTransferRequest& r) { r.CompanyId = 0; }, "Nie wskazano firmy przelewu."},
        {[](TKrCitTransferRequest& r) { r.PeriodMonth = 13; }, "Niepoprawny okres zaliczki."},
        // No active account of the company: the service refuses the save.
        {[](TKrCitTransferRequest&) {}, "Przelew nie powstał: Wybierz aktywny rachunek firmy, z którego ma być wykonany przelew."},
    };
    for (const auto& c : cases) {
        TKrCitTransferRequest r = good;
        c.Change(r);
        QString info;
        EXPECT_FALSE(target.CreateTransfer(r, info));
        EXPECT_EQ(info, QString::fromUtf8(c.Info));
    }
    // The refusals come before anything is written, the one raised by the service's save included.
    EXPECT_EQ(TransferRows(), 0);
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TKrCitTransferServiceTarget(nullptr); }),
              QStringLiteral("Przelew zaliczki CIT wymaga usługi przelewów."));
}

// The posting and the transfer work under the CIT window's right besides the journal's and the transfers':
// without the edit right to KR_CIT nothing is booked, removed or drafted through them.
TEST_F(KrCitPaymentTest, ThePostingAndTheTransferAskTheCitRight)
{
    AddBankAccount();
    TKrCitJournalPosting posting(&Journals);
    TKrCitTransferServiceTarget target(&Transfers);
    const TKrCitTransferRequest request = KrCitTransferRequestFor(March(), QStringLiteral("1234563218"));
    const QStringList journal = {QStringLiteral("KR_JOURNAL:podglad"), QStringLiteral("KR_JOURNAL:dodawanie"),
                                 QStringLiteral("KR_JOURNAL:edycja"), QStringLiteral("KR_JOURNAL:kasowanie")};
    const QStringList transfers = {QStringLiteral("TRANSFERS:podglad"), QStringLiteral("TRANSFERS:dodawanie"),
                                   QStringLiteral("TRANSFERS:edycja")};
    const QStringList citView = {QStringLiteral("KR_CIT:podglad")};
    const QStringList citEdit = {QStringLiteral("KR_CIT:podglad"), QStringLiteral("KR_CIT:edycja")};
    const QStringList citAll = {QStringLiteral("KR_CIT:podglad"), QStringLiteral("KR_CIT:dodawanie"), QStringLiteral("KR_CIT:edycja"),
                                QStringLiteral("KR_CIT:kasowanie")};
    // The expected text names the edit right for each refused user, also for the one who may add
    // and delete: those rights do not stand in for it.
    const QString refused = NoPermissionMessage(upEdit);
    const struct {
        const char* Case;
        bool SignedIn;
        QStringList Granted;
        bool Works;
    } users[] = {
        {"nobody signed in", false, {}, false},
        {"journal and transfers without CIT", true, journal + transfers, false},
        {"CIT to look at only", true, journal + transfers + citView, false},
        {"CIT without the edit right", true, journal + transfers + QStringList{QStringLiteral("KR_CIT:dodawanie"),
                                                                               QStringLiteral("KR_CIT:kasowanie")}, false},
        {"CIT to edit", true, journal + transfers + citEdit, true},
        {"every CIT right", true, journal + transfers + citAll, true},
    };
    for (const auto& u : users) {
        // Each round begins as an administrator, who books the document that the tested user will
        // then try to remove.
        TFixedSessionUser::Install(QStringLiteral("admin"), true);
        const qint32 existing = posting.PostAdvance(March(), Settings, QStringLiteral("admin"));
        const int transfersBefore = TransferRows();
        if (u.SignedIn)
            TFixedSessionUser::InstallGranted(QStringLiteral("ola"), u.Granted);
        else
            SetSessionUser(nullptr);

        // If PostAdvance throws, the assignment does not happen and booked stays 0, which is how
        // the check below tells a refusal from a posting.
        qint32 booked = 0;
        const QString postRefusal = MessageOf<EKrError>([&] { booked = posting.PostAdvance(March(), Settings, QStringLiteral("ola")); });
        const QString removeRefusal = MessageOf<EKrError>([&] { posting.RemovePosting(existing); });
        QString info;
        // The transfer reports its refusal through info and the result, so no exception has to be
        // caught here.
        const bool drafted = target.CreateTransfer(request, info);

        // Back to the administrator before looking at the results and tidying up, since the tested
        // user may have no right to read or delete documents.
        TFixedSessionUser::Install(QStringLiteral("admin"), true);
        TKrDocument d;
        EXPECT_EQ(booked != 0, u.Works) << u.Case;
        EXPECT_EQ(!Journals.FindDocument(existing, d), u.Works) << u.Case;
        EXPECT_EQ(drafted, u.Works) << u.Case;
        // Drafts are not removed between rounds, so the count is compared with the one taken at
        // the start of this round.
        EXPECT_EQ(TransferRows(), transfersBefore + (u.Works ? 1 : 0)) << u.Case;
        if (u.Works) {
            EXPECT_EQ(postRefusal, QString()) << u.Case;
            EXPECT_EQ(removeRefusal, QString()) << u.Case;
            // The user has already removed the existing document, so only the newly booked one is
            // left to delete. In the refused case it is the other way round.
            posting.RemovePosting(booked);
        } else {
            EXPECT_EQ(postRefusal, refused) << u.Case;
            EXPECT_EQ(removeRefusal, refused) << u.Case;
            EXPECT_EQ(info, QStringLiteral("Przelew nie powstał: ") + refused) << u.Case;
            posting.RemovePosting(existing);
        }
    }
    // An empty journal after the last round shows that no refused posting left a document behind.
    TKrDocumentFilter filter;
    filter.YearId = Year.Id;
    EXPECT_TRUE(Journals.GetDocuments(Firm, filter).isEmpty());
}

// Two workstations on one database file, each with its own connection and stores, post the advance of
// March that both have read as saved without a document.
TEST_F(KrCitPaymentTest, TwoWorkstationsPostingOneSavedAdvanceLeaveOneDocument)
{
    TKrCitRepository cit{&Books};
    cit.CreateSchema();
    Settings.PostAdvance = true;
    cit.SaveSettings(Settings, QStringLiteral("test"));
    TKrCitAdvance march = March("1900");
    // The made-up Id is cleared so that the advance is saved as a new row, which both workstations
    // can then read.
    march.Id = 0;
    cit.SaveAdvance(march, QStringLiteral("test"));
    const auto documents = [&] {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM kr_dokument"));
        q.Open();
        return q.Fields(0).AsInt64();
    };
    const QString message = QString::fromUtf8("Zaliczka za 03/2025 została już zaksięgowana na innym stanowisku.");
    TKrCitJournalPosting posting(&Journals);
    // Which thread comes first differs from run to run, so the race is repeated to meet more than
    // one order of steps.
    for (int round = 1; round <= 30; ++round) {
        // Each thread writes only to its own element, and the main thread reads them after the
        // joins, so no lock is needed.
        qint32 posted[2] = {0, 0};
        QString failures[2];
        // A latch can be used once only, so each round has a new one.
        std::latch bothRead(2);
        const auto workstation = [&](int AIndex) {
            // Connection and stores are created inside the thread and shared with no other, as on
            // separate machines; only the database file is common.
            std::unique_ptr<TDbConnection> connection = Db.OpenConnection();
            TCompanyRepository companies{connection.get()};
            TKrRepository books{connection.get(), &companies};
            TKrJournalRepository journals{&books};
            TKrCitRepository stationCit{&books};
            TKrCitJournalPosting stationPosting(&journals);
            TKrCitAdvance advance;
            TKrCitSettings settings;
            // An exception leaving a thread would end the whole program. It would also skip the
            // latch, so a failed read is noted here and the thread still arrives below.
            try {
                // value(0) gives a default advance when the list is empty, where an index would be
                // out of range.
                advance = stationCit.GetAdvances(Year.Id).value(0);
                settings = stationCit.GetSettings(Year.Id);
            } catch (const Exception& e) {
                failures[AIndex] = e.Message();
            }
            // Neither thread posts until both have read, so both hold an advance with no document.
            // Without this wait the slower one could read the finished posting and there would be
            // no conflict.
            bothRead.arrive_and_wait();
            if (!failures[AIndex].isEmpty() || advance.DocumentId != 0)
                return;
            try {
                // This goes through the repository's PostAdvance, not the posting's own: the
                // repository is what ties the document to the advance, and it turns the second
                // workstation away.
                posted[AIndex] = stationCit.PostAdvance(stationPosting, advance, settings, QStringLiteral("stanowisko"));
            } catch (const Exception& e) {
                failures[AIndex] = e.Message();
            }
        };
        std::thread first(workstation, 0);
        std::thread second(workstation, 1);
        // Both threads are joined before the first ASSERT, because returning from the test with a
        // thread still joinable would terminate the program.
        first.join();
        second.join();

        // If neither posted, this picks index 1 and the assertion below stops the test, printing
        // both failures.
        const int winner = posted[0] != 0 ? 0 : 1;
        ASSERT_NE(posted[winner], 0) << round << ": " << failures[0].toStdString() << " / " << failures[1].toStdString();
        EXPECT_EQ(posted[1 - winner], 0) << round;
        EXPECT_EQ(failures[winner], QString()) << round;
        EXPECT_EQ(failures[1 - winner], message) << round;
        // The table holds one document, so the refused workstation has not left a second one
        // without an advance.
        EXPECT_EQ(documents(), 1) << round;
        const TKrCitAdvance stored = cit.GetAdvances(Year.Id)[0];
        // The advance has to point at the winner's document; that link is what the next steps
        // remove.
        ASSERT_EQ(stored.DocumentId, posted[winner]) << round;

        // The next round starts from the advance without its document again.
        posting.RemovePosting(stored.DocumentId);
        // With the old document number left in place, both threads of the next round would return
        // early and nobody would post.
        cit.SetAdvanceDocument(stored.Id, 0, QStringLiteral("test"));
        ASSERT_EQ(documents(), 0) << round;
    }
}

} // namespace
