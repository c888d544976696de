/*
 * Exercises the storage of yearly JPK_ST_KR files against a test database: schema, saving,
 * sending, status answers and deletion. A file is created by SaveFile, marked by SetFileSent and
 * then moved on by SetFileStatus or ApplyFileStatus, and the state reached decides what is still
 * permitted. Saves also depend on the version number in the caller's copy, so the helpers hand
 * back records that match the stored version. Refusals are checked by their exact Polish message,
 * except where a missing right is tested.
 */
#include "db/uCompanyRepository.h"
#include "ledger/core/testing/KrBooksTestBase.h"
#include "ledger/core/testing/KrSubmissionAnswer.h"
#include "ledger/statements/uKrJpkStRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The name recorded for the writes, and also the name of the restricted session user in the last
// test.
const QString StUser = QStringLiteral("ola");

} // namespace

class KrJpkStRepositoryTest : public KrBooksTestBase {
protected:
    // The argument is evaluated before the base class is constructed, so the migrations are
    // already registered when the base sets itself up.
    KrJpkStRepositoryTest() : KrBooksTestBase(RegisterKrJpkStMigrations()) {}

    TKrJpkStRepository Store{&Repo};
    // Filled in SetUp rather than here, because adding a year needs the schema and the firm first.
    TKrYear Year;

    void SetUp() override
    {
        Store.CreateSchema();
        AddFirm();
        // A fixed clock keeps the results independent of the day the tests run.
        Repo.SetClock([] { return EncodeDateTime(2026, 3, 10, 9, 30, 0, 0); });
        Year = AddYear(Firm);
    }
    // Saves a new file and returns it with the id and version that SaveFile wrote into it. The
    // debit total has three decimals on purpose, so that rounding shows when the record is read
    // back.
    TKrJpkFile NewFile()
    {
        TKrJpkFile f = TKrJpkFile::New(0, Year.Id, Year.DateFrom, Year.DateTo);
        f.Xml = QStringLiteral("<JPK/>");
        f.DocumentCount = 3;
        f.DebitTotal = Currency::FromString(QStringLiteral("10.005"));
        f.CreditTotal = Currency::FromString(QStringLiteral("7.50"));
        Store.SaveFile(f, StUser);
        return f;
    }
    // Returns the record re-read from the store, not the copy made before sending, so its state
    // and version are the ones after SetFileSent. The reference contains the id and therefore
    // differs between files.
    TKrJpkFile Sent(TKrGateway AGateway = kgwProduction)
    {
        const TKrJpkFile f = NewFile();
        Store.SetFileSent(f.Id, QStringLiteral("REF-%1").arg(f.Id), EncodeDate(2026, 3, 1), StUser, AGateway, ksmAuthData);
        return Stored(f.Id);
    }
    TKrJpkFile Stored(qint32 AId)
    {
        TKrJpkFile f;
        // A non-fatal check, because the fatal ASSERT macros cannot be used in a function that
        // returns a value. If the file is missing, the test is marked failed and a default record
        // is returned.
        EXPECT_TRUE(Store.FindFile(AId, f));
        return f;
    }
};

TEST_F(KrJpkStRepositoryTest, TheSchemaAndTheStoredRecord)
{
    // SetUp has already created the schema; the second call must leave it as it is, with two
    // version rows for the module and not four.
    Store.CreateSchema();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'VerbilJpkSt'")), QStringLiteral("2"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'VerbilJpkSt' AND wersja = 1")),
              QString::fromUtf8("Księgi rachunkowe: JPK_ST_KR - pliki roku (XML, liczba środków, sumy odpisów, wysyłka, UPO)"));
    QStringList columns;
    TDbQuery info(Db.Connection(), QStringLiteral("PRAGMA table_info(kr_jpk_st)"));
    for (info.Open(); !info.Eof(); info.Next())
        columns << info.FieldByName(QStringLiteral("name")).AsString();
    // Compares just the tail of the table, so the test fixes the order of these four columns
    // without listing the ones before them.
    EXPECT_EQ(columns.mid(columns.size() - 4),
              (QStringList{QStringLiteral("bramka"), QStringLiteral("sposob_podpisu"), QStringLiteral("kod_stanu"), QStringLiteral("data_stanu")}));
    QString engine;
    try {
        // Plain SQL goes around the repository, so it is the table's own constraint that has to
        // reject the value 3 for cel. If the insert went through, engine would stay empty and the
        // check below would fail.
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO kr_jpk_st (id_firma, id_kr_rok, cel, data_od, data_do) VALUES (%1, %2, 3, "
                                               "'2025-01-01', '2025-12-31')")
                                    .arg(Year.CompanyId)
                                    .arg(Year.Id));
    } catch (const EDatabaseError& e) {
        engine = e.EngineText();
    }
    EXPECT_TRUE(engine.contains(QStringLiteral("ck_kr_jpk_st_cel"))) << engine.toStdString();
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TKrJpkStRepository none(nullptr); }),
              QString::fromUtf8("Repozytorium JPK_ST_KR wymaga repozytorium ksiąg."));

    TKrJpkFile f = NewFile();
    const TKrJpkFile read = Stored(f.Id);
    EXPECT_EQ(read.Structure, QStringLiteral("JPK_ST_KR"));
    EXPECT_EQ(read.DocumentCount, 3);
    EXPECT_EQ(read.EntryCount, 0);
    // 10.005 was saved and comes back as 10.01, rounded to two places with the half going up.
    EXPECT_EQ(read.DebitTotal, Currency::FromString(QStringLiteral("10.01")));
    EXPECT_EQ(read.CreditTotal, Currency::FromString(QStringLiteral("7.50")));
    EXPECT_EQ(read.Version, 1);
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.DeleteFile(999); }), QStringLiteral("Nie znaleziono pliku JPK_ST_KR (id 999)."));
}

TEST_F(KrJpkStRepositoryTest, SavingIsRefusedForAStaleCopyAndASentRecord)
{
    TKrJpkFile f = NewFile();
    // Both copies now hold version 1. Saving the first raises the stored version to 2, so the
    // second no longer matches and is refused instead of overwriting the new file name.
    TKrJpkFile stale = f;
    f.FileName = QStringLiteral("JPK_ST_KR_5260250274_2025.xml");
    Store.SaveFile(f, StUser);
    EXPECT_EQ(f.Version, 2);
    stale.FileName = QStringLiteral("inny.xml");
    EXPECT_EQ(MessageOf<EKrConflictError>([&] { Store.SaveFile(stale, StUser); }),
              QString::fromUtf8("Plik JPK_ST_KR zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."));
    EXPECT_EQ(Stored(f.Id).FileName, QStringLiteral("JPK_ST_KR_5260250274_2025.xml"));
    EXPECT_EQ(Stored(f.Id).Version, 2);

    // Refused from the record itself: even a file that does not exist is never read.
    TKrJpkFile sent = f;
    sent.Id = 999;
    sent.State = kjsSent;
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.SaveFile(sent, StUser); }),
              QString::fromUtf8("Plik w stanie „Wysłany” nie może być zmieniany - utwórz korektę."));
}

TEST_F(KrJpkStRepositoryTest, TheLifeCycleOfAFile)
{
    // Each action makes its own file and returns a text to compare: a refusal message, a summary
    // of the outcome, or an empty string. The cases run in order on one database, so files left by
    // earlier ones are still there.
    const struct {
        const char* Case;
        std::function<QString()> Action;
        QString Message;
    } cases[] = {
        {"a corrected file",
         [&] {
             const TKrJpkFile corrected = Sent();
             TKrJpkFile correction = TKrJpkFile::New(0, Year.Id, Year.DateFrom, Year.DateTo);
             correction.Purpose = kjpCorrection;
             correction.CorrectedId = corrected.Id;
             Store.SaveFile(correction, StUser);
             // The corrected file is moved on to rejected before the deletion is tried, and the
             // refusal still names the correction as the reason.
             Store.SetFileStatus(corrected.Id, kjsRejected, QStringLiteral("x"), {}, StUser, 400);
             return MessageOf<EKrJpkError>([&] { Store.DeleteFile(corrected.Id); });
         },
         QString::fromUtf8("Plik ma korektę - najpierw usuń korektę.")},
        {"an accepted production file",
         [&] {
             const TKrJpkFile f = Sent();
             Store.SetFileStatus(f.Id, kjsAccepted, {}, QStringLiteral("<UPO/>"), StUser, 200);
             return MessageOf<EKrJpkError>([&] { Store.DeleteFile(f.Id); });
         },
         QString::fromUtf8("Pliku w stanie „Przyjęty (UPO)” nie można usunąć.")},
        {"an accepted test file",
         [&] {
             // Same steps as the case above except for the gateway: acceptance on the test gateway
             // does not block deletion.
             const TKrJpkFile f = Sent(kgwTest);
             Store.SetFileStatus(f.Id, kjsAccepted, {}, QStringLiteral("<UPO/>"), StUser, 200);
             Store.DeleteFile(f.Id);
             TKrJpkFile gone;
             return Store.FindFile(f.Id, gone) ? QStringLiteral("still there") : QString();
         },
         QString()},
        {"accepted without a UPO",
         [&] {
             const TKrJpkFile f = Sent();
             // The UPO passed is a single space, so blank text counts as missing.
             return MessageOf<EKrJpkError>([&] { Store.SetFileStatus(f.Id, kjsAccepted, QStringLiteral("ok"), QStringLiteral(" "), StUser, 200); });
         },
         QString::fromUtf8("Plik przyjęty wymaga UPO.")},
        {"a long message",
         [&] {
             const TKrJpkFile f = Sent();
             // 1500 characters go in and 1000 are kept: a long message is cut, not refused.
             Store.SetFileStatus(f.Id, kjsSent, QString(1500, u'm'), {}, StUser, 300);
             return QString::number(Stored(f.Id).StatusMessage.size());
         },
         QStringLiteral("1000")},
        {"an error answer",
         [&] {
             const TKrJpkFile f = Sent();
             TKrJpkState state = kjsCreated;
             QString text;
             const bool applied = Store.ApplyFileStatus(f.Id, KrSubmissionAnswer(kssError, 0, QStringLiteral("brak sieci")), StUser, state, text);
             // The flag prints as 0 or 1. The second number is the version difference since
             // sending, and 0 means the error answer wrote nothing to the record.
             return QStringLiteral("%1 %2").arg(applied).arg(Stored(f.Id).Version - f.Version);
         },
         QStringLiteral("0 0")},
        {"accepted over rejected",
         [&] {
             const TKrJpkFile f = Sent();
             Store.SetFileStatus(f.Id, kjsRejected, QStringLiteral("420 - odrzucony"), {}, StUser, 420);
             // State and text start with values that differ from the expected ones, so the result
             // proves they were filled in. They come back with the stored rejection: a later
             // acceptance does not replace it, although the call reports 1.
             TKrJpkState state = kjsCreated;
             QString text;
             const bool applied =
                 Store.ApplyFileStatus(f.Id, KrSubmissionAnswer(kssAccepted, 200, QStringLiteral("ok"), QStringLiteral("<UPO/>")), StUser, state, text);
             return QStringLiteral("%1 %2 %3").arg(applied).arg(KrJpkStateText(state), text);
         },
         QStringLiteral("1 Odrzucony 420 - odrzucony")},
        {"a second send from another workstation",
         [&] {
             const TKrJpkFile f = Sent();
             // The connection is declared first because the two repositories built on it keep
             // pointers and must be destroyed before it. The refusal shows that the sent state is
             // read from the database, since this second store never handled the file.
             auto other = Db.OpenConnection();
             TKrRepository otherBooks{other.get(), &Companies};
             TKrJpkStRepository otherStore{&otherBooks};
             return MessageOf<EKrJpkError>(
                 [&] { otherStore.SetFileSent(f.Id, QStringLiteral("REF-2"), EncodeDate(2026, 3, 2), StUser, kgwProduction, ksmNone); });
         },
         QString::fromUtf8("Plik w stanie „Wysłany” został już wysłany.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Action(), c.Message) << c.Case;
}

TEST_F(KrJpkStRepositoryTest, SendingAsksTheRightFirst)
{
    const TKrJpkFile f = NewFile();
    // The user is switched after the file is created, so the missing right affects the sending
    // alone.
    SetSessionUser(TFixedSessionUser::EveryRightExcept(StUser, {QStringLiteral("KR_JPK:wysylanie")}));
    EXPECT_FALSE(MessageOf<EKrError>([&] { Store.SetFileSent(f.Id, QStringLiteral("R"), 1, StUser, kgwProduction, ksmNone); }).isEmpty());
    // Re-reading the record shows that the refusal came before any write: state, version and
    // reference are as they were.
    const TKrJpkFile after = Stored(f.Id);
    EXPECT_EQ(after.State, kjsCreated);
    EXPECT_EQ(after.Version, f.Version);
    EXPECT_EQ(after.Reference, QString());
}
