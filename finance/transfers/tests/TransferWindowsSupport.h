/*
 * Sets up everything in one constructor: a migrated database, a white list service fed by a
 * scripted downloader, and a transfer service that consults that white list. Both services read
 * the same Clock member through a lambda, so changing Clock moves their "today" together. Draft
 * fills a transfer in memory, Stored saves it through the service and then sets its status through
 * the repository, and WriteTodaysStore puts a small list file where the white list service looks
 * for that day.
 */
#pragma once
// A temporary database with the transfer store, the white list over a data folder of its own, the service
// over both and one company with a PLN account: what the transfer windows' tests drive.

#include "contractors/whitelist/uWhiteListService.h"
#include "contractors/whitelist/uWhiteListStore.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "finance/transfers/uTransferService.h"
#include "platform/testing/QtPrinters.h"
#include "platform/testing/TempDir.h"
#include "ui/uAppTheme.h"

#include <QDir>
#include <QLabel>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>

inline const QString kWindowPayerNrb = QStringLiteral("61109010140000071219812874");
inline const QString kWindowListedNrb = QStringLiteral("10105000997603123456789123");
inline const QString kWindowOtherNrb = QStringLiteral("27114020040000300201355387");
inline const QString kWindowListedNip = QStringLiteral("5261040828");

// A download that reports progress until it is asked to stop or released, then says the day is not published.
class TWindowTestDownloader : public IWhiteListDownloader {
public:
    std::atomic<bool> Block{false};
    std::atomic<bool> Release{false};
    std::atomic<bool> SawCancel{false};
    bool Download(TDateTime, const QString&, const TWhiteListProgressProc& AProgress) override
    {
        bool cancel = false;
        // At most 500 rounds of 10 ms, so a blocked download ends by itself after roughly five
        // seconds even if nobody releases it. With Block false the body never runs and no progress
        // is reported.
        for (int i = 0; Block && !Release && i < 500; ++i) {
            TWhiteListProgress p;
            p.Done = i;
            p.Total = 1000;
            if (AProgress)
                AProgress(p, cancel);
            if (cancel) {
                // Set before the throw, so a test can tell a cancelled download from one that ran
                // out of rounds.
                SawCancel = true;
                throw EWhiteListCancelled(WhiteListCancelledMessage());
            }
            QThread::msleep(10);
        }
        return false;
    }
};

// The services hold pointers to the repositories and lambdas over this object, so it must stay at
// one address. Members are destroyed in reverse order, which ends the services before the
// repositories and the database they use.
struct TTransferWindowBook {
    TTempDir Temp;
    TSignedInAdmin SignedIn;
    TTestDatabase Db;
    TTransferRepository Repo{&Db.Connection()};
    TWhiteListRepository WhiteListRepository{&Db.Connection()};
    std::shared_ptr<TWindowTestDownloader> Downloader = std::make_shared<TWindowTestDownloader>();
    std::unique_ptr<TWhiteListService> WhiteList;
    TTransferService Service{&Repo, nullptr};
    TDateTime Clock = EncodeDateTime(2026, 3, 5, 10, 0, 0, 0);
    int Company = 0;
    TCompanyBankAccount Account;

    explicit TTransferWindowBook(bool AWithAccount = true)
    {
        RegisterTransferMigrations();
        QString error;
        // A fatal assertion cannot be used in a constructor, so a failed migration is recorded and
        // construction goes on.
        if (!TDbMigrator::Global().Migrate(Db.Connection(), error))
            ADD_FAILURE() << error.toStdString();
        WhiteListRepository.CreateSchema();
        WhiteList = std::make_unique<TWhiteListService>(&WhiteListRepository, Downloader, Temp.FilePath(QStringLiteral("BialaLista")));
        WhiteList->SetClock([this] { return Clock; });
        WhiteList->SetCurrentUser(QStringLiteral("anna"));
        Service.SetWhiteList(WhiteList.get());
        Service.SetClock([this] { return Clock; });
        Service.SetCurrentUser(QStringLiteral("anna"));
        Company = Db.AddCompany();
        if (AWithAccount) {
            NewCompanyAccount(Account, Company);
            Account.Name = QStringLiteral("Główny");
            Account.AccountNumber = kWindowPayerNrb;
            Account.IsDefault = true;
            Repo.SaveAccount(Account);
        }
        Repo.EnsureBuiltInFormats();
    }
    // Today's store holding the pair of kWindowListedNip and kWindowListedNrb.
    void WriteTodaysStore()
    {
        TWhiteListStoreBuilder b;
        b.SetHeader(DateOf(Clock), 3);
        // The day and the 3 match those given to the header; change them together.
        b.AddHash(TWhiteListSection::wssActive, WhiteListHash(DateOf(Clock), kWindowListedNip, kWindowListedNrb, 3));
        QDir().mkpath(WhiteList->DataDir());
        b.SaveToFile(WhiteList->StoreFileName(DateOf(Clock)));
    }
    TTransfer Draft(const char* AAmount, const QString& AName = QStringLiteral("Hurtownia"), TDateTime ADate = 0)
    {
        TTransfer t = Service.NewTransfer(Company);
        // An ADate of zero or less means the day of Clock.
        t.ExecutionDate = ADate > 0 ? ADate : DateOf(Clock);
        t.RecipientName = AName;
        t.RecipientAccount = kWindowListedNrb;
        t.RecipientNip = kWindowListedNip;
        t.Amount = Currency::FromString(QString::fromLatin1(AAmount));
        t.Title = QStringLiteral("Faktura FV/1");
        return t;
    }
    TTransfer Stored(const char* AAmount, TTransferStatus AStatus = TTransferStatus::tsDraft, const QString& AName = QStringLiteral("Hurtownia"),
                     TDateTime ADate = 0)
    {
        TTransfer t = Draft(AAmount, AName, ADate);
        Service.Save(t);
        // Goes past the service, so no rule of its own applies: tsExported, for instance, is
        // stored with export id 0 and no file written.
        if (AStatus != TTransferStatus::tsDraft)
            Repo.SetTransferStatus(t.Id, AStatus, 0);
        Repo.FindTransfer(t.Id, t);
        return t;
    }
    // Reads the row afresh, so it shows what a window wrote and not the test's older copy.
    TTransferStatus StatusOf(int AId)
    {
        TTransfer t;
        Repo.FindTransfer(AId, t);
        return t.Status;
    }
};

inline QColor LabelColour(const QLabel* ALabel)
{
    return ALabel->palette().color(QPalette::WindowText);
}
