/*
 * Runs the transfer service against a real test database and real files in a temporary folder,
 * from draft through approval and export to cancelling and deleting. The fixture migrates the
 * schema, creates two companies and a default account, and picks the built-in CSV format. Both the
 * transfer service and the white-list service read the fixture's Clock, so a test decides which
 * day is today. The service starts without a white list; tests that need one write the day's store
 * and attach the list themselves. Outcomes are checked by reading the database and the disk again,
 * not just from the returned objects.
 */
#include "contractors/whitelist/uWhiteListService.h"
#include "contractors/whitelist/uWhiteListStore.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "finance/transfers/uTransferService.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"
#include "platform/testing/TempDir.h"
#include "users/uUsers.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <functional>

namespace {

// The payer, a listed recipient and an unlisted one. Only the pair of kListedNip and kListedNrb is
// put into the white-list store, so kUnlistedNrb with the same NIP must be refused.
const QString kServicePayerNrb = QStringLiteral("61109010140000071219812874");
const QString kListedNrb = QStringLiteral("10105000997603123456789123");
const QString kUnlistedNrb = QStringLiteral("27114020040000300201355387");
const QString kListedNip = QStringLiteral("5261040828");

// Nothing to download: the tests write the day's store themselves.
class TNoTransferDownloads : public IWhiteListDownloader {
public:
    // Reports failure, so a day whose store was not written stays without data. The test that
    // moves the clock forward relies on this.
    bool Download(TDateTime, const QString&, const TWhiteListProgressProc&) override { return false; }
};

// A file that cannot be opened gives an empty array, the same as an empty file. Callers therefore
// compare with expected content or check existence separately.
QByteArray ReadTransferFile(const QString& AFileName)
{
    QFile f(AFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Db comes from the base class, so it exists before the members below are built and outlives them.
// The helpers use EXPECT rather than ASSERT where they return a value, because ASSERT needs a void
// function.
class TransferServiceTest : public TTestDatabaseTest {
protected:
    void SetUp() override
    {
        // Kept so that TearDown can put it back; the variable belongs to the whole process and
        // would otherwise point later tests at a deleted folder.
        FSavedLog = qgetenv("QEV_LOG_DIRECTORY");
        // The log goes into a subfolder, which also keeps it out of the listing by which the
        // failed-export test proves that no temporary file is left.
        qputenv("QEV_LOG_DIRECTORY", Temp.FilePath(QStringLiteral("log")).toLocal8Bit());
        // Registration has to come before Migrate, which can only run the migrations it knows.
        RegisterTransferMigrations();
        QString error;
        ASSERT_TRUE(TDbMigrator::Global().Migrate(Db.Connection(), error)) << error.toStdString();
        WhiteListRepository.CreateSchema();
        WhiteList = std::make_unique<TWhiteListService>(&WhiteListRepository, std::make_shared<TNoTransferDownloads>(),
                                                         Temp.FilePath(QStringLiteral("BialaLista")));
        // The lambda reads Clock at each call, so a later change of the member is seen at once
        // without setting the clock again.
        WhiteList->SetClock([this] { return Clock; });
        Company = Db.AddCompany();
        OtherCompany = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7680002466"));
        NewCompanyAccount(Account, Company);
        Account.AccountNumber = kServicePayerNrb;
        // NewTransfer picks the default account, so this flag is what gives the drafts below their
        // payer.
        Account.IsDefault = true;
        Repo.SaveAccount(Account);
        Repo.EnsureBuiltInFormats();
        TTransferFileFormat csv;
        ASSERT_TRUE(Repo.FindFormatByName(QStringLiteral("CSV (Excel, średnik)"), csv));
        // Looked up by name because the id is assigned by the database.
        CsvFormat = csv.Id;
        Service.SetClock([this] { return Clock; });
        // Only the name recorded on transfers and exports. What the user may do is decided by the
        // session user, which is set up separately.
        Service.SetCurrentUser(QStringLiteral("anna"));
    }
    void TearDown() override { qputenv("QEV_LOG_DIRECTORY", FSavedLog); }

    // Today's white-list store holding the pair of kListedNip and kListedNrb.
    void WriteTodaysStore()
    {
        // The same date and the same 3 go into the header and into the hash, so that a lookup
        // based on the header arrives at the stored value. The folder is not created by SetUp,
        // hence mkpath before saving.
        TWhiteListStoreBuilder b;
        b.SetHeader(DateOf(Clock), 3);
        b.AddHash(TWhiteListSection::wssActive, WhiteListHash(DateOf(Clock), kListedNip, kListedNrb, 3));
        QDir().mkpath(WhiteList->DataDir());
        b.SaveToFile(WhiteList->StoreFileName(DateOf(Clock)));
    }
    // Builds a transfer in memory only; its id is valid once Service.Save has run. The amount is
    // text, as in "20000", and the defaults name the listed recipient.
    TTransfer Draft(TDateTime ADate, const char* AAmount, const QString& AAccount = kListedNrb, const QString& ANip = kListedNip)
    {
        TTransfer t = Service.NewTransfer(Company);
        t.ExecutionDate = ADate;
        t.RecipientName = QStringLiteral("Hurtownia");
        t.RecipientAccount = AAccount;
        t.RecipientNip = ANip;
        t.Amount = Currency::FromString(QString::fromLatin1(AAmount));
        t.Title = QStringLiteral("Faktura");
        return t;
    }
    TTransfer Approved(TDateTime ADate, const char* AAmount, const QString& AAccount = kListedNrb, const QString& ANip = kListedNip)
    {
        TTransfer t = Draft(ADate, AAmount, AAccount, ANip);
        Service.Save(t);
        Service.Approve(t.Id);
        // Read back because Approve works by id: the local copy would still carry the draft
        // status.
        EXPECT_TRUE(Repo.FindTransfer(t.Id, t));
        return t;
    }
    // Returns the first column of the first row, so it also serves to fetch a single id, not just
    // a COUNT.
    int Count(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // Asks the database, since cancelling, approving and exporting by id leave a caller's
    // TTransfer as it was.
    TTransferStatus StatusOf(int AId)
    {
        TTransfer t;
        EXPECT_TRUE(Repo.FindTransfer(AId, t));
        return t.Status;
    }

    TTempDir Temp;
    // The session user under which the tests run. The rights test replaces it with users who hold
    // a single right.
    TSignedInAdmin SignedIn;
    TTransferRepository Repo{&Db.Connection()};
    TWhiteListRepository WhiteListRepository{&Db.Connection()};
    // Declared after the repository it points to and before the service that may point to it, so
    // destruction in reverse order leaves no dangling pointer.
    std::unique_ptr<TWhiteListService> WhiteList;
    TTransferService Service{&Repo, nullptr};
    TCompanyBankAccount Account;
    // A fixed morning. Changing the date breaks the expected execution dates and the evidence
    // texts that quote 2026-10-15.
    TDateTime Clock = EncodeDateTime(2026, 10, 15, 10, 0, 0, 0);
    int Company = 0;
    int OtherCompany = 0;
    int CsvFormat = 0;

private:
    QByteArray FSavedLog;
};

TEST_F(TransferServiceTest, ExportWritesTheFileInDateAndIdOrderAndRecordsTheBatch)
{
    // Saved first and so given the lowest id, but with the latest date. Sorting by id alone would
    // put it at the top of the file, and keeping the order of the ids passed in would do so too.
    const TTransfer late = Approved(EncodeDate(2026, 10, 20), "300");
    const TTransfer first = Approved(EncodeDate(2026, 10, 15), "100");
    const TTransfer second = Approved(EncodeDate(2026, 10, 15), "200");
    // The folder "nowy" does not exist yet; the export has to create it.
    const QString fileName = Temp.FilePath(QStringLiteral("nowy/przelewy.csv"));
    const TTransferExportResult r = Service.ExportToFile(Company, {late.Id, second.Id, first.Id}, CsvFormat, fileName, false);
    ASSERT_TRUE(r.Succeeded()) << r.Error.toStdString();
    // Skips the three bytes of the UTF-8 byte order mark, which would otherwise stand before the
    // header.
    const QStringList lines = QString::fromUtf8(ReadTransferFile(fileName).mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5); // header, three transfers, the empty rest after the last line break
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1;2026-10-15;100,00;PLN;"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2;2026-10-15;200,00;"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("3;2026-10-20;300,00;"))) << lines[3].toStdString();
    const QFileDevice::Permissions mode = QFile::permissions(fileName);
    EXPECT_TRUE(mode.testFlag(QFileDevice::ReadOwner) && mode.testFlag(QFileDevice::WriteOwner));
    for (QFileDevice::Permission p : {QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ReadOther, QFileDevice::WriteOther})
        EXPECT_FALSE(mode.testFlag(p)) << "the file is private to its owner";

    EXPECT_EQ(r.ExportInfo.Count, 3);
    // 100 + 200 + 300.
    EXPECT_EQ(r.ExportInfo.Total, Currency::FromInt(600));
    EXPECT_EQ(r.ExportInfo.ExportedBy, QStringLiteral("anna"));
    EXPECT_EQ(r.Summary(), QStringLiteral("Przelewy: zapisano plik przelewy.csv (CSV (Excel, średnik)) - przelewów 3, suma 600,00 PLN."));
    // The batch has to be readable from the database too, with the same id as in the returned
    // result.
    const TTransferExports exports = Repo.GetExports(Company);
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0].Id, r.ExportInfo.Id);
    EXPECT_EQ(exports[0].FormatName, QStringLiteral("CSV (Excel, średnik)"));
    for (int id : {late.Id, first.Id, second.Id}) {
        TTransfer t;
        ASSERT_TRUE(Repo.FindTransfer(id, t));
        EXPECT_EQ(t.Status, TTransferStatus::tsExported);
        EXPECT_EQ(t.ExportId, r.ExportInfo.Id);
    }

    // An exported transfer is final: it can be cancelled, never changed or deleted.
    TTransfer exported = late;
    // This copy was taken before the export and still says approved. The refusal therefore has to
    // come from the stored status, not from the object handed in.
    exported.Title = QStringLiteral("inny");
    EXPECT_EQ(MessageOf<ETransferError>([&] { Service.Save(exported); }), QStringLiteral("Przelewu w stanie \"wyeksportowany\" nie można zmieniać."));
    Service.Cancel(late.Id);
    EXPECT_EQ(StatusOf(late.Id), TTransferStatus::tsCancelled);
    // Cancelling does not open a way to deletion: having been in an exported file is what counts,
    // even though the status is now cancelled.
    EXPECT_EQ(MessageOf<ETransferError>([&] { Service.Delete(late.Id); }),
              QStringLiteral("Przelewu wyeksportowanego do pliku nie można usunąć - można go anulować."));
    EXPECT_EQ(MessageOf<ETransferError>([&] { Service.Save(exported); }), QStringLiteral("Przelewu w stanie \"anulowany\" nie można zmieniać."));
}

// Each refusal must leave three things alone: the transfer's status, the list of exports and the
// file already on disk under that name.
TEST_F(TransferServiceTest, AFailedExportLeavesTheTransfersTheDatabaseAndAnOlderFileAsTheyWere)
{
    const TTransfer t = Approved(EncodeDate(2026, 10, 15), "100");
    // Built in a lambda so that the variable can be const although Save fills in the id.
    const TTransfer draft = [&] {
        TTransfer d = Draft(EncodeDate(2026, 10, 15), "50");
        Service.Save(d);
        return d;
    }();
    TTransfer foreign = Draft(EncodeDate(2026, 10, 15), "10");
    foreign.CompanyId = OtherCompany;
    // Stored through the repository, past the checks of the service, because the transfer still
    // names the account of the first company.
    Repo.SaveTransfer(foreign);
    // The template is faulty on purpose: MAX lacks its length. In "{LP};{KWOTA|MAX}" the second
    // field opens at character 6, which is the position the expected message quotes.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO przelew_format (nazwa, kodowanie, koniec_linii, rozszerzenie, pozycja, wbudowany, "
                                           "aktywny) VALUES ('Zepsuty', 0, 0, 'txt', '{LP};{KWOTA|MAX}', 0, 1)"));
    const int broken = Count(QStringLiteral("SELECT id FROM przelew_format WHERE nazwa = 'Zepsuty'"));
    // Here the template is valid and only the active flag is 0, so nothing but the flag can cause
    // the refusal.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO przelew_format (nazwa, kodowanie, koniec_linii, rozszerzenie, pozycja, wbudowany, "
                                           "aktywny) VALUES ('Nieaktywny', 0, 0, 'txt', '{LP}', 0, 0)"));
    const int inactive = Count(QStringLiteral("SELECT id FROM przelew_format WHERE nazwa = 'Nieaktywny'"));
    const QString fileName = Temp.FilePath(QStringLiteral("przelewy.txt"));
    {
        // The block closes the file before the exports run; the text must be on disk and the
        // handle released.
        QFile old(fileName);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stary plik");
    }
    // Where a valid transfer stands next to a bad one, the whole export is refused; the good one
    // is not written alone.
    const struct {
        const char* Name;
        TTransferIds Ids;
        int Format;
        QString File;
        QString Error;
    } cases[] = {
        {"template error", {t.Id}, broken, fileName, QStringLiteral("Błąd formatu pliku: Znak 6: Modyfikator MAX wymaga liczby (np. MAX:35).")},
        {"no ids", {}, CsvFormat, fileName, QStringLiteral("Zaznacz przelewy do eksportu.")},
        {"no file name", {t.Id}, CsvFormat, QStringLiteral(" "), QStringLiteral("Podaj nazwę pliku.")},
        {"inactive format", {t.Id}, inactive, fileName, QStringLiteral("Wybierz aktywny format pliku przelewów.")},
        {"another company's transfer", {t.Id, foreign.Id}, CsvFormat, fileName,
         QStringLiteral("Nie znaleziono przelewu (id %1) w wybranej firmie.").arg(foreign.Id)},
        {"a draft", {t.Id, draft.Id}, CsvFormat, fileName,
         draft.DisplayText() + QStringLiteral(": eksportować można tylko przelewy \"do wysłania\" (przelew jest w stanie \"roboczy\").")},
    };
    for (const auto& c : cases) {
        // Confirmation is given in advance, which shows that it covers warnings only and does not
        // override an error.
        const TTransferExportResult r = Service.ExportToFile(Company, c.Ids, c.Format, c.File, true);
        EXPECT_FALSE(r.Executed) << c.Name;
        EXPECT_EQ(r.Error, c.Error) << c.Name;
        EXPECT_EQ(r.Summary(), QStringLiteral("Przelewy: ") + c.Error) << c.Name;
    }
    EXPECT_EQ(ReadTransferFile(fileName), QByteArray("stary plik"));
    // Only plain files are listed, so the log subfolder does not count. A partly written file next
    // to the target would show up here.
    EXPECT_EQ(QDir(Temp.Path()).entryList(QDir::Files), QStringList{QStringLiteral("przelewy.txt")}) << "no temporary file is left";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM przelew_eksport")), 0);
    EXPECT_EQ(StatusOf(t.Id), TTransferStatus::tsApproved);

    // The same name written by a good export replaces the older file.
    const TTransferExportResult ok = Service.ExportToFile(Company, {t.Id}, CsvFormat, fileName, false);
    ASSERT_TRUE(ok.Succeeded()) << ok.Error.toStdString();
    // The old text is gone and the file starts with the byte order mark and the header. The escape
    // \xBF ends at "L" because that is not a hexadecimal digit.
    EXPECT_TRUE(ReadTransferFile(fileName).startsWith("\xEF\xBB\xBFLp;"));
}

TEST_F(TransferServiceTest, SaveApproveCancelAndDelete)
{
    TTransfer t = Draft(EncodeDate(2026, 10, 15), "100");
    EXPECT_EQ(t.CompanyAccountId, Account.Id); // the default PLN account
    EXPECT_EQ(t.PayerAccount, kServicePayerNrb);
    // The clock says 10:00, but a new transfer gets the bare date.
    EXPECT_EQ(Service.NewTransfer(Company).ExecutionDate, EncodeDate(2026, 10, 15));
    t.PayerAccount.clear(); // taken from the account on saving
    Service.Save(t);
    EXPECT_EQ(t.Status, TTransferStatus::tsDraft);
    EXPECT_EQ(t.CreatedBy, QStringLiteral("anna"));
    EXPECT_EQ(t.PayerAccount, kServicePayerNrb);
    Service.Approve(t.Id);
    // Approving is not repeatable, unlike cancelling and deleting further down, which accept a
    // second call quietly.
    EXPECT_EQ(MessageOf<ETransferError>([&] { Service.Approve(t.Id); }),
              QStringLiteral("Zatwierdzić można tylko przelew roboczy (przelew jest w stanie \"do wysłania\")."));
    // A different user now saves the transfer, to show that the author stays the one who created
    // it.
    Service.SetCurrentUser(QStringLiteral("piotr"));
    Service.Save(t); // a changed approved transfer needs approving again
    EXPECT_EQ(StatusOf(t.Id), TTransferStatus::tsDraft);
    EXPECT_EQ(t.CreatedBy, QStringLiteral("anna"));

    // The company of a stored transfer cannot be changed by saving it under another one.
    TTransfer moved = t;
    moved.CompanyId = OtherCompany;
    EXPECT_EQ(MessageOf<ETransferError>([&] { Service.Save(moved); }), QStringLiteral("Przelew należy do innej firmy."));
    // Breaks two rules, amount and name; the name is reported because it is checked earlier. The
    // same object is used again below once the account is inactive.
    TTransfer invalid = Draft(EncodeDate(2026, 10, 15), "0");
    invalid.RecipientName.clear();
    EXPECT_EQ(MessageOf<ETransferError>([&] { Service.Save(invalid); }), QStringLiteral("Podaj nazwę odbiorcy."));
    // Deactivated in the database, so from here on the missing account outranks the empty name.
    // Cancelling and deleting still work afterwards, as neither needs an active account.
    Account.Active = false;
    Repo.SaveAccount(Account);
    // The account is checked before any field of the transfer.
    EXPECT_EQ(MessageOf<ETransferError>([&] { Service.Save(invalid); }),
              QStringLiteral("Wybierz aktywny rachunek firmy, z którego ma być wykonany przelew."));
    // Still the one transfer saved at the start: none of the refused saves left a row.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM przelew")), 1);
    EXPECT_EQ(MessageOf<ETransferError>([&] { Service.Approve(9999); }), QStringLiteral("Nie znaleziono przelewu."));

    Service.Cancel(t.Id);
    // A second cancel changes nothing and raises nothing.
    Service.Cancel(t.Id);
    EXPECT_EQ(StatusOf(t.Id), TTransferStatus::tsCancelled);
    Service.Delete(t.Id); // cancelled before any export
    // The row is already gone; deleting an unknown id is accepted, whereas approving one raises an
    // error.
    Service.Delete(t.Id);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM przelew")), 0);
}

TEST_F(TransferServiceTest, EveryWriteAsksTheSessionUsersRight)
{
    // Cancelled but not exported, so it may be deleted by whoever has the right. The refused
    // delete and the allowed delete both use it, which is why the allowed one has to stay the last
    // row.
    TTransfer stored = Approved(EncodeDate(2026, 10, 15), "100");
    Service.Cancel(stored.Id);
    TTransfer draft = Draft(EncodeDate(2026, 10, 15), "100");
    Service.Save(draft);
    const QString edit = NoPermissionMessage(TUserPermission::upEdit);
    // Approving and cancelling need the edit right, saving needs add for a new transfer and edit
    // for a stored one, and deleting has its own right. Rights from another module, here INVOICES,
    // give nothing.
    const struct {
        const char* Name;
        QStringList Granted;
        // Captures by reference, since the write runs later, after the row's user has been
        // installed.
        std::function<void()> Write;
        QString Refusal; // empty: allowed
    } cases[] = {
        {"approve, view only", {QStringLiteral("TRANSFERS:podglad")}, [&] { Service.Approve(draft.Id); }, edit},
        {"approve, add only", {QStringLiteral("TRANSFERS:dodawanie")}, [&] { Service.Approve(draft.Id); }, edit},
        {"save new, edit only", {QStringLiteral("TRANSFERS:edycja")},
         [&] { TTransfer t = Draft(EncodeDate(2026, 10, 16), "1"); Service.Save(t); }, NoPermissionMessage(TUserPermission::upAdd)},
        {"save stored, add only", {QStringLiteral("TRANSFERS:dodawanie")}, [&] { TTransfer t = draft; Service.Save(t); }, edit},
        {"cancel, view only", {QStringLiteral("TRANSFERS:podglad")}, [&] { Service.Cancel(draft.Id); }, edit},
        {"delete, edit only", {QStringLiteral("TRANSFERS:edycja")}, [&] { Service.Delete(stored.Id); },
         NoPermissionMessage(TUserPermission::upDelete)},
        {"invoices rights do not count", {QStringLiteral("INVOICES:edycja")}, [&] { Service.Approve(draft.Id); }, edit},
        {"save new, add", {QStringLiteral("TRANSFERS:dodawanie")},
         [&] { TTransfer t = Draft(EncodeDate(2026, 10, 16), "1"); Service.Save(t); }, QString()},
        {"delete, delete", {QStringLiteral("TRANSFERS:kasowanie")}, [&] { Service.Delete(stored.Id); }, QString()},
    };
    for (const auto& c : cases) {
        TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), c.Granted);
        // An allowed row expects an empty text, so an unexpected refusal shows its message here.
        EXPECT_EQ(MessageOf<ETransferError>(c.Write), c.Refusal) << c.Name;
    }
    EXPECT_EQ(StatusOf(draft.Id), TTransferStatus::tsDraft); // nothing was approved or cancelled
    // Two at the start, plus one, minus one.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM przelew")), 2); // one new saved, the cancelled one deleted

    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("TRANSFERS:dodawanie")});
    // The transfer is also just a draft, which would be refused by itself. Getting the permission
    // message shows that the right is checked first; unlike the other writes, export returns it in
    // the result instead of throwing.
    const TTransferExportResult r = Service.ExportToFile(Company, {draft.Id}, CsvFormat, Temp.FilePath(QStringLiteral("a.csv")), true);
    EXPECT_EQ(r.Error, edit);
    EXPECT_FALSE(QFile::exists(Temp.FilePath(QStringLiteral("a.csv"))));
}

TEST_F(TransferServiceTest, LargePaymentsAreCheckedOnTheWhiteList)
{
    // Without a store for the clock's day there would be nothing to check against, as the
    // downloader supplies none.
    WriteTodaysStore();
    // Passes a plain pointer; the fixture keeps ownership.
    Service.SetWhiteList(WhiteList.get());
    ASSERT_TRUE(Service.CanCheckWhiteList());

    TTransfer listed = Draft(EncodeDate(2026, 10, 15), "20000");
    Service.Save(listed);
    EXPECT_EQ(listed.WhiteListStatus, TTransferWhiteListStatus::twsListed);
    // The evidence names the day of the data used. Its end is left open because the text after
    // "nr" is not what this test is about.
    EXPECT_TRUE(listed.WhiteListEvidence.startsWith(QStringLiteral("Plik płaski 2026-10-15 nr "))) << listed.WhiteListEvidence.toStdString();
    TTransfer stored;
    ASSERT_TRUE(Repo.FindTransfer(listed.Id, stored));
    EXPECT_EQ(stored.WhiteListEvidence, listed.WhiteListEvidence);
    // The number of recorded checks so far, taken as a baseline: a save that reuses the earlier
    // outcome must not add a row.
    const int checks = Count(QStringLiteral("SELECT COUNT(*) FROM biala_lista_sprawdzenie"));

    listed.Title = QStringLiteral("Inny tytuł"); // the same recipient keeps its check
    Service.Save(listed);
    EXPECT_EQ(listed.WhiteListStatus, TTransferWhiteListStatus::twsListed);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM biala_lista_sprawdzenie")), checks);
    listed.RecipientAccount = kUnlistedNrb; // another account is checked anew
    Service.Save(listed);
    EXPECT_EQ(listed.WhiteListStatus, TTransferWhiteListStatus::twsNotListed);

    // Exactly at the limit, so still without a check; asking for one explicitly gives false and
    // the reason.
    TTransfer small = Draft(EncodeDate(2026, 10, 15), "15000");
    Service.Save(small);
    EXPECT_EQ(small.WhiteListStatus, TTransferWhiteListStatus::twsNotRequired);
    QString message;
    EXPECT_FALSE(Service.CheckWhiteList(small, message));
    EXPECT_EQ(message, QStringLiteral("Przelew nie wymaga sprawdzenia białej listy (kwota do 15 000 zł lub przelew podatkowy)."));

    // A missing NIP does not block saving. The transfer is only marked as not checked, because the
    // list holds pairs of NIP and account.
    TTransfer noNip = Draft(EncodeDate(2026, 10, 15), "20000", kListedNrb, QString());
    Service.Save(noNip);
    EXPECT_EQ(noNip.WhiteListStatus, TTransferWhiteListStatus::twsNotChecked);
    // Approval lets both through, the unchecked and the unlisted one. The white list has its say
    // at export, and there as a question rather than a refusal.
    Service.Approve(noNip.Id);
    Service.Approve(listed.Id);
    const QString fileName = Temp.FilePath(QStringLiteral("duze.csv"));
    // The ids are passed with noNip first, while the warnings come in the order of the file: same
    // date, lower id first.
    const TTransferExportResult asked = Service.ExportToFile(Company, {noNip.Id, listed.Id}, CsvFormat, fileName, false);
    ASSERT_TRUE(asked.NeedsConfirmation()) << asked.Error.toStdString();
    ASSERT_EQ(asked.Warnings.size(), 2); // in file order: the older transfer first
    EXPECT_TRUE(asked.Warnings[0].contains(QStringLiteral(": rachunek odbiorcy nie jest na białej liście. Zapłata powyżej 15 000 zł")));
    EXPECT_TRUE(asked.Warnings[1].endsWith(QStringLiteral(": rachunek odbiorcy nie został sprawdzony na białej liście w dniu zlecenia przelewu (dziś).")));
    EXPECT_FALSE(QFile::exists(fileName));
    // Asking leaves no trace: no file is written and the transfers stay approved, so the same call
    // can be repeated with confirmation.
    EXPECT_EQ(StatusOf(noNip.Id), TTransferStatus::tsApproved);
    const TTransferExportResult accepted = Service.ExportToFile(Company, {noNip.Id, listed.Id}, CsvFormat, fileName, true);
    EXPECT_TRUE(accepted.Succeeded()) << accepted.Error.toStdString();
    // The warnings are still returned after they have been accepted, so the caller can show or
    // record them.
    EXPECT_EQ(accepted.Warnings.size(), 2);
}

// A check is good only for the day on which the transfer is ordered. The execution date of 20
// October plays no part in it.
TEST_F(TransferServiceTest, AnExportRechecksYesterdaysOutcome)
{
    WriteTodaysStore();
    Service.SetWhiteList(WhiteList.get());
    TTransfer t = Approved(EncodeDate(2026, 10, 20), "20000");
    // Saving has just checked the transfer today, so the outcome is overwritten with one dated the
    // day before.
    Repo.SetWhiteList(t.Id, TTransferWhiteListStatus::twsListed, EncodeDate(2026, 10, 14), QStringLiteral("Plik płaski 2026-10-14 nr 1"));
    const TTransferExportResult r = Service.ExportToFile(Company, {t.Id}, CsvFormat, Temp.FilePath(QStringLiteral("x.csv")), false);
    EXPECT_TRUE(r.Succeeded()) << r.Summary().toStdString();
    // Today's store lists the pair, so the renewed check succeeds and there is nothing to confirm.
    EXPECT_TRUE(r.Warnings.isEmpty());
    ASSERT_TRUE(Repo.FindTransfer(t.Id, t));
    // The new date is stored with the transfer, not merely used for this export.
    EXPECT_EQ(DateOf(t.WhiteListDate), EncodeDate(2026, 10, 15));

    // Without today's data a check of an earlier day only warns.
    Clock += 1;
    // Today is now 16 October, for which no store was written and no download succeeds.
    TTransfer next = Approved(EncodeDate(2026, 10, 20), "20000");
    // Listed, but dated 15 October. The good outcome alone is not enough when its day has passed
    // and it cannot be renewed.
    Repo.SetWhiteList(next.Id, TTransferWhiteListStatus::twsListed, EncodeDate(2026, 10, 15), QStringLiteral("Plik płaski 2026-10-15 nr 1"));
    const TTransferExportResult asked = Service.ExportToFile(Company, {next.Id}, CsvFormat, Temp.FilePath(QStringLiteral("y.csv")), false);
    EXPECT_TRUE(asked.NeedsConfirmation());
    EXPECT_TRUE(asked.Summary().startsWith(QStringLiteral("Przelewy: eksport wymaga potwierdzenia - 20"))) << asked.Summary().toStdString();
}

// The format is built in memory and not saved, so a template can be tried out while it is being
// edited.
TEST_F(TransferServiceTest, PreviewShowsTheSampleOrTheChosenTransfers)
{
    TTransferFileFormat f = NewTransferFileFormat();
    f.HeaderTemplate = QStringLiteral("{NUMER_EKSPORTU};{LICZBA}");
    f.LineTemplate = QStringLiteral("{ID_PRZELEWU}");
    f.LineBreak = TTransferLineBreak::tlbLf;
    // With no ids chosen, a built-in sample is shown: export number 15 and three transfers, 101 to
    // 103.
    EXPECT_EQ(Service.Preview(f, Company, {}), QStringLiteral("15;3\n101\n102\n103\n"));
    const TTransfer t = Approved(EncodeDate(2026, 10, 15), "1");
    // With a chosen transfer the count and id are real, but the export number is 0 because a
    // preview creates no export.
    EXPECT_EQ(Service.Preview(f, Company, {t.Id}), QStringLiteral("0;1\n%1\n").arg(t.Id));
    f.LineTemplate = QStringLiteral("{X}");
    // An unknown field name raises an exception here, whereas ExportToFile reports a template
    // error as text in its result.
    EXPECT_THROW(Service.Preview(f, Company, {}), ETransferFormatError);
}
