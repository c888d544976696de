/*
 * Exercises the repository of JPK_KR_PD files against a test database, from saving a file through
 * sending it and taking gateway answers to deleting it. The fixture creates the schema, two
 * companies with a financial year each and a fixed clock; its helpers then bring a file to the
 * state a test starts from. A record is saved in place, while sending and status changes go by id,
 * so the tests read the file again to see what was stored. Raw SQL serves where the repository
 * shows too little, and to plant rows it would not write itself, such as a damaged chunk. Refusals
 * are recognised by exception type and, mostly, by the exact Polish message.
 */
#include "db/uDbMigrations.h"
#include "db/uCompanyRepository.h"
#include "platform/data/DbQuery.h"
#include "ledger/core/testing/KrBooksTestBase.h"
#include "ledger/core/testing/KrSubmissionAnswer.h"
#include "ledger/statements/uKrJpkRepository.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"

#include "platform/rtl/Stream.h"

#include <QBuffer>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Passed as the acting user to the writes, and also the name of the session user whose rights are
// cut down in the last test.
const QString KrJpkUser = QStringLiteral("anna");
const QString KrJpkConflict =
    QString::fromUtf8("Plik JPK zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");

} // namespace

// Claims 3 MB and fails after the first megabyte, as a file on a failing disk.
class TJpkBrokenDevice : public QIODevice {
public:
    // The size promises three times what readData delivers, so a reader that trusts it has to
    // notice the shortfall itself.
    qint64 size() const override { return 3 * 1024 * 1024; }
    // Random access matters here: QIODevice moves pos() along with the reads, and readData relies
    // on that. On a sequential device pos() stays 0 and the failure would not come.
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char* AData, qint64 AMax) override
    {
        // Only the start of a read is tested. One that begins just below 1 MB is still filled
        // whole, and the next one fails.
        if (pos() >= 1024 * 1024)
            return -1;
        std::memset(AData, 'a', static_cast<size_t>(AMax));
        return AMax;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};

class KrJpkRepositoryTest : public KrBooksTestBase {
protected:
    // The module is registered while the base's argument is evaluated, so before the base and the
    // members below are constructed.
    KrJpkRepositoryTest() : KrBooksTestBase(RegisterKrJpkModule()) {}

    // The store works on the fixture's Repo, so the clock set on Repo in SetUp is the one that
    // stamps the files.
    TKrJpkRepository Store{&Repo};
    qint32 OtherFirm = 0;
    TKrYear Year;
    TKrYear OtherYear;

    // The companies come before the years because AddYear needs the company id. CreateSchema runs
    // here already, which makes the call in the first test a repeated one.
    void SetUp() override
    {
        Store.CreateSchema();
        AddFirm();
        // Time stands still at 9:30 on 10 March 2026, so CreatedAt and StatusAt can be compared
        // for equality.
        Repo.SetClock([] { return EncodeDateTime(2026, 3, 10, 9, 30, 0, 0); });
        OtherFirm = Db.AddCompany(QStringLiteral("Beta"), QStringLiteral("1234563218"));
        Year = AddYear(Firm);
        OtherYear = AddYear(OtherFirm);
    }

    // The company is given as 0 and the store fills it in from the year. SaveFile also writes the
    // new id and version into f, so the returned record is current and can be saved again as it
    // is.
    TKrJpkFile NewFile(const TKrYear& AYear, const QString& AXml = QStringLiteral("<JPK/>"))
    {
        TKrJpkFile f = TKrJpkFile::New(0, AYear.Id, AYear.DateFrom, AYear.DateTo);
        f.Xml = AXml;
        Store.SaveFile(f, KrJpkUser);
        return f;
    }
    // Makes a new file at each call, even for the same year. It returns the reread record because
    // SetFileSent gets only the id: f itself would still hold version 1 and the created state,
    // while the row is at version 2 and sent.
    TKrJpkFile Sent(const TKrYear& AYear, const QString& AReference, TDateTime AAt, TKrGateway AGateway = kgwProduction)
    {
        TKrJpkFile f = NewFile(AYear);
        Store.SetFileSent(f.Id, AReference, AAt, KrJpkUser, AGateway, ksmAuthData);
        return Stored(f.Id);
    }
    // A missing file fails the test but does not stop it; the caller then goes on with whatever
    // FindFile left in f.
    TKrJpkFile Stored(qint32 AId)
    {
        TKrJpkFile f;
        EXPECT_TRUE(Store.FindFile(AId, f));
        return f;
    }
    // Runs a statement that should break a constraint and returns the engine's own message, which
    // carries the constraint's name. Success gives an empty text, so a check for the name fails
    // when the constraint did not act.
    QString EngineText(const QString& ASql)
    {
        try {
            Db.Connection().ExecSQL(ASql);
        } catch (const EDatabaseError& e) {
            return e.EngineText();
        }
        return {};
    }
};

TEST_F(KrJpkRepositoryTest, TheSchemaIsMigratedOnceWithItsColumnsAndChecks)
{
    // The second run on a schema that is already up to date: it must leave four version rows, not
    // eight.
    Store.CreateSchema();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'VerbilJpk'")), QStringLiteral("4"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'VerbilJpk' AND wersja = 1")),
              QString::fromUtf8("Księgi rachunkowe: JPK_KR_PD - pliki roku (XML, sumy kontrolne, wysyłka, UPO)"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'VerbilJpk' AND wersja = 2")),
              QString::fromUtf8("Księgi rachunkowe: JPK_KR_PD - wysyłka (bramka, sposób podpisu, kod i data stanu)"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'VerbilJpk' AND wersja = 3")),
              QString::fromUtf8("Księgi rachunkowe: JPK_KR_PD - treść pliku roku zapisywana strumieniowo"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'VerbilJpk' AND wersja = 4")),
              QString::fromUtf8("Księgi rachunkowe: JPK_KR_PD - treść pliku roku zapisywana częściami w trakcie tworzenia"));
    QStringList columns;
    TDbQuery info(Db.Connection(), QStringLiteral("PRAGMA table_info(kr_jpk)"));
    for (info.Open(); !info.Eof(); info.Next())
        columns << info.FieldByName(QStringLiteral("name")).AsString();
    // Position counts as well as presence: these four close the table in this order and wersja
    // stands right before them. A column appended to kr_jpk later shifts both checks.
    EXPECT_EQ(columns.mid(columns.size() - 4),
              (QStringList{QStringLiteral("bramka"), QStringLiteral("sposob_podpisu"), QStringLiteral("kod_stanu"), QStringLiteral("data_stanu")}));
    EXPECT_EQ(columns.indexOf(QStringLiteral("wersja")), columns.size() - 5);

    // Goes past the repository, whose own checks might refuse first. Company and year are real and
    // one value at a time is out of range: cel 3 with a good stan, then stan 5 with a good cel, so
    // the named constraint is the one that stopped the row.
    const QString insert = QStringLiteral("INSERT INTO kr_jpk (id_firma, id_kr_rok, struktura, cel, stan, data_od, data_do) "
                                          "VALUES (%1, %2, 'JPK_KR_PD', %3, %4, '2025-01-01', '2025-12-31')");
    EXPECT_TRUE(EngineText(insert.arg(Firm).arg(Year.Id).arg(3).arg(1)).contains(QStringLiteral("ck_kr_jpk_cel")));
    EXPECT_TRUE(EngineText(insert.arg(Firm).arg(Year.Id).arg(1).arg(5)).contains(QStringLiteral("ck_kr_jpk_stan")));
    // A null repository is refused on construction, not at the first use of the store.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TKrJpkRepository none(nullptr); }),
              QString::fromUtf8("Repozytorium JPK wymaga repozytorium ksiąg."));
}

// Follows one file through its versions: 1 after the insert, 2 after the update, 3 after sending.
// A save must carry the version of the row, and neither the record nor the row may be past the
// stage where changes are allowed.
TEST_F(KrJpkRepositoryTest, SavingInsertsThenUpdatesByVersion)
{
    // No year has id 99, and a file takes its company from its year, so there is nothing to attach
    // it to.
    TKrJpkFile bad = TKrJpkFile::New(Firm, 99, Year.DateFrom, Year.DateTo);
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.SaveFile(bad, KrJpkUser); }), QStringLiteral("Nie znaleziono roku obrotowego (id 99)."));

    // Deliberately rough input: no company, times within the dates and, below, no structure. The
    // store completes the first and last and cuts the dates to midnight, as the raw columns show.
    TKrJpkFile f = TKrJpkFile::New(0, Year.Id, EncodeDateTime(2025, 1, 1, 13, 45, 0, 0), EncodeDateTime(2025, 12, 31, 22, 0, 0, 0));
    f.Structure.clear();
    // Amounts are rounded to the grosz on their way to the database: 100.005 goes up to 100.01 and
    // 100.004 down to 100.00. The two sides straddle the half on purpose.
    f.DebitTotal = Currency::FromString(QStringLiteral("100.005"));
    f.CreditTotal = Currency::FromString(QStringLiteral("100.004"));
    f.Data = {{QStringLiteral("Podmiot.Nazwa"), QString::fromUtf8("Zakład Łódź")}};
    f.Xml = QStringLiteral("<JPK/>");
    Store.SaveFile(f, KrJpkUser);
    EXPECT_GT(f.Id, 0);
    EXPECT_EQ(f.CompanyId, Firm);
    EXPECT_EQ(f.Structure, QStringLiteral("JPK_KR_PD"));
    EXPECT_EQ(f.Version, 1);
    EXPECT_EQ(f.CreatedBy, KrJpkUser);
    EXPECT_EQ(f.CreatedAt, EncodeDateTime(2026, 3, 10, 9, 30, 0, 0));
    // Nineteen characters are exactly a date and a time to the second; a fraction the column may
    // carry after them is left out of the comparison.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT data_od FROM kr_jpk WHERE id = %1").arg(f.Id)).left(19), QStringLiteral("2025-01-01 00:00:00"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT data_do FROM kr_jpk WHERE id = %1").arg(f.Id)).left(19), QStringLiteral("2025-12-31 00:00:00"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT dane FROM kr_jpk WHERE id = %1").arg(f.Id)),
              QStringLiteral("{\"Podmiot.Nazwa\":\"Zak\\u0142ad \\u0141\\u00F3d\\u017A\"}"));
    // A file that corrects nothing holds NULL here rather than 0.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id_kr_jpk_korygowany IS NULL FROM kr_jpk WHERE id = %1").arg(f.Id)), QStringLiteral("1"));

    TKrJpkFile read = Stored(f.Id);
    EXPECT_EQ(read.DebitTotal, Currency::FromString(QStringLiteral("100.01")));
    EXPECT_EQ(read.CreditTotal, Currency::FromString(QStringLiteral("100.00")));
    EXPECT_EQ(read.Data.at(0).Value, QString::fromUtf8("Zakład Łódź"));
    EXPECT_EQ(read.DateFrom, EncodeDate(2025, 1, 1));

    // Taken at version 1. The save of f moves the row to 2, so the stale copy no longer matches
    // and is refused instead of overwriting the newer file name.
    TKrJpkFile stale = f;
    f.FileName = QStringLiteral("JPK_KR_PD_5260250274_2025.xml");
    Store.SaveFile(f, KrJpkUser);
    EXPECT_EQ(f.Version, 2);
    EXPECT_EQ(Stored(f.Id).Version, 2);
    stale.FileName = QStringLiteral("inny.xml");
    EXPECT_EQ(MessageOf<EKrConflictError>([&] { Store.SaveFile(stale, KrJpkUser); }), KrJpkConflict);
    EXPECT_EQ(Stored(f.Id).FileName, QStringLiteral("JPK_KR_PD_5260250274_2025.xml"));

    // The row is still only created and the version is right, so the refusal comes from the state
    // in the passed record: a file cannot be made sent by an ordinary save.
    TKrJpkFile sentCopy = f;
    sentCopy.State = kjsSent;
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.SaveFile(sentCopy, KrJpkUser); }),
              QString::fromUtf8("Plik w stanie „Wysłany” nie może być zmieniany - utwórz korektę."));
    // A copy held while the file was sent elsewhere is stale; one of the current version meets the stored state.
    Store.SetFileSent(f.Id, QStringLiteral("REF"), EncodeDate(2026, 3, 1), KrJpkUser, kgwProduction, ksmNone);
    EXPECT_EQ(MessageOf<EKrConflictError>([&] { Store.SaveFile(f, KrJpkUser); }), KrJpkConflict);
    TKrJpkFile current = Stored(f.Id);
    // Turning the state back in memory must not reopen a sent file for editing.
    current.State = kjsCreated;
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.SaveFile(current, KrJpkUser); }),
              QString::fromUtf8("Plik w stanie „Wysłany” nie może być zmieniany - utwórz korektę."));
    // Of all the saves above just one inserted a row; the refused ones left none behind.
    EXPECT_EQ(Store.GetFiles(Year.Id).size(), 1u);
}

TEST_F(KrJpkRepositoryTest, SendingNeedsXmlAndAReferenceAndHappensOnce)
{
    // Three spaces count as no text. The save accepts them and only sending refuses. The time 1 in
    // these refused calls is a mere filler.
    TKrJpkFile empty = NewFile(Year, QStringLiteral("   "));
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.SetFileSent(empty.Id, QStringLiteral("R"), 1, KrJpkUser, kgwProduction, ksmNone); }),
              QString::fromUtf8("Plik bez treści XML - utwórz plik od nowa."));
    TKrJpkFile f = NewFile(Year);
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.SetFileSent(f.Id, QStringLiteral("  "), 1, KrJpkUser, kgwProduction, ksmNone); }),
              QString::fromUtf8("Brak numeru referencyjnego wysyłki."));
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.SetFileSent(777, QStringLiteral("R"), 1, KrJpkUser, kgwProduction, ksmNone); }),
              QStringLiteral("Nie znaleziono pliku JPK (id 777)."));

    const TDateTime at = EncodeDateTime(2026, 3, 2, 8, 0, 0, 0);
    // The reference is stored without its outer spaces, and the gateway and the signing method are
    // kept with the file. Sending raises the version from 1 to 2, which makes copies read earlier
    // stale.
    Store.SetFileSent(f.Id, QStringLiteral(" REF-1 "), at, KrJpkUser, kgwTest, ksmQualified);
    const TKrJpkFile s = Stored(f.Id);
    EXPECT_EQ(s.State, kjsSent);
    EXPECT_EQ(s.Reference, QStringLiteral("REF-1"));
    EXPECT_EQ(s.SentAt, at);
    EXPECT_EQ(s.Gateway, kgwTest);
    EXPECT_EQ(s.SignMethod, ksmQualified);
    EXPECT_EQ(s.Version, 2);
    // A second sending is refused while the first is still waiting for its result, so REF-1 cannot
    // be replaced by R2. Only the rejection below opens the way again.
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.SetFileSent(f.Id, QStringLiteral("R2"), at, KrJpkUser, kgwTest, ksmNone); }),
              QString::fromUtf8("Plik w stanie „Wysłany” został już wysłany."));

    // A rejected file goes out again without its old message and UPO.
    Store.SetFileStatus(f.Id, kjsRejected, QStringLiteral("odrzucony"), {}, KrJpkUser, 420);
    Store.SetFileSent(f.Id, QStringLiteral("REF-2"), at, KrJpkUser, kgwProduction, ksmNone);
    const TKrJpkFile again = Stored(f.Id);
    EXPECT_EQ(again.StatusMessage, QString());
    EXPECT_EQ(again.StatusCode, 0);
    EXPECT_EQ(again.StatusAt, 0);
    EXPECT_EQ(again.Reference, QStringLiteral("REF-2"));
}

TEST_F(KrJpkRepositoryTest, StatusesOfTheGateway)
{
    TKrJpkFile created = NewFile(Year);
    // A file that was not sent has no gateway state to record, even when the new state would be a
    // valid one.
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.SetFileStatus(created.Id, kjsSent, {}, {}, KrJpkUser, 300); }),
              QString::fromUtf8("Stan bramki dotyczy pliku wysłanego."));
    const TKrJpkFile f = Sent(Year, QStringLiteral("REF"), EncodeDate(2026, 3, 1));
    // Created is no answer a gateway can give, so a sent file cannot be set back to it this way.
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.SetFileStatus(f.Id, kjsCreated, {}, {}, KrJpkUser, 0); }),
              QString::fromUtf8("Niepoprawny stan pliku z bramki."));
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.SetFileStatus(f.Id, kjsAccepted, QStringLiteral("ok"), QStringLiteral("  "), KrJpkUser, 200); }),
              QString::fromUtf8("Plik przyjęty wymaga UPO."));
    // Trimming comes before cutting to 1000 characters. Two spaces and 1500 x give 1000 x; cut
    // first, only 998 would remain after the trim.
    Store.SetFileStatus(f.Id, kjsSent, QStringLiteral("  ") + QString(1500, u'x'), {}, KrJpkUser, 300);
    TKrJpkFile s = Stored(f.Id);
    EXPECT_EQ(s.StatusMessage, QString(1000, u'x'));
    EXPECT_EQ(s.StatusCode, 300);
    EXPECT_EQ(s.StatusAt, EncodeDateTime(2026, 3, 10, 9, 30, 0, 0));
    Store.SetFileStatus(f.Id, kjsAccepted, QStringLiteral("200 - przyjęty"), QStringLiteral("<UPO/>"), KrJpkUser, 200);
    // SetFileStatus itself lets an accepted file become rejected, unlike ApplyFileStatus in the
    // next test. The empty UPO passed here does not wipe the stored one.
    Store.SetFileStatus(f.Id, kjsRejected, QStringLiteral("po czasie"), {}, KrJpkUser, 400);
    s = Stored(f.Id);
    EXPECT_EQ(s.State, kjsRejected);
    EXPECT_EQ(s.Upo, QStringLiteral("<UPO/>"));
}

// ApplyFileStatus turns a gateway answer into a stored state and hands the resulting state and
// text back through its last two arguments. Its result tells whether the answer said anything
// about the file.
TEST_F(KrJpkRepositoryTest, GatewayAnswersMoveAWaitingFileOnlyOnce)
{
    const TKrJpkFile f = Sent(Year, QStringLiteral("REF"), EncodeDate(2026, 3, 1));
    TKrJpkState state = kjsCreated;
    QString text;
    // A failed or cancelled query says nothing about the file, so the call returns false and the
    // unchanged version shows that nothing was written.
    for (const TKrSubmissionState failed : {kssError, kssCancelled}) {
        EXPECT_FALSE(Store.ApplyFileStatus(f.Id, KrSubmissionAnswer(failed, 0, QStringLiteral("brak sieci")), KrJpkUser, state, text));
        EXPECT_EQ(Stored(f.Id).Version, f.Version);
    }
    // The text is put together from the code and the trimmed message: 300 and " Trwa " give "300 -
    // Trwa". The state variable started as created, so finding sent in it proves that the call set
    // it.
    EXPECT_TRUE(Store.ApplyFileStatus(f.Id, KrSubmissionAnswer(kssInProgress, 300, QStringLiteral(" Trwa ")), KrJpkUser, state, text));
    EXPECT_EQ(state, kjsSent);
    EXPECT_EQ(text, QStringLiteral("300 - Trwa"));
    EXPECT_TRUE(Store.ApplyFileStatus(f.Id, KrSubmissionAnswer(kssRejected, 420, QStringLiteral("Błąd struktury")), KrJpkUser, state, text));
    EXPECT_EQ(state, kjsRejected);
    const qint32 version = Stored(f.Id).Version;

    // An acceptance that arrives after the rejection is not applied. The call still returns true
    // but reports the stored outcome, 420, and neither the version nor the UPO changes.
    EXPECT_TRUE(Store.ApplyFileStatus(f.Id, KrSubmissionAnswer(kssAccepted, 200, QStringLiteral("ok"), QStringLiteral("<UPO/>")), KrJpkUser, state,
                                      text));
    EXPECT_EQ(state, kjsRejected);
    EXPECT_EQ(text, QString::fromUtf8("420 - Błąd struktury"));
    EXPECT_EQ(Stored(f.Id).Version, version);
    EXPECT_EQ(Stored(f.Id).Upo, QString());

    // An acceptance without a UPO is an error, not a result: the call throws and the file stays
    // sent, so it remains pending and can be asked about again.
    const TKrJpkFile other = Sent(Year, QStringLiteral("REF-2"), EncodeDate(2026, 3, 1));
    EXPECT_EQ(MessageOf<EKrJpkError>([&] {
                  Store.ApplyFileStatus(other.Id, KrSubmissionAnswer(kssAccepted, 200, QStringLiteral("ok")), KrJpkUser, state, text);
              }),
              QString::fromUtf8("Plik przyjęty wymaga UPO."));
    EXPECT_EQ(Stored(other.Id).State, kjsSent);
}

TEST_F(KrJpkRepositoryTest, PendingFilesAreTheSentOnesOldestFirst)
{
    // The files are made out of date order, so neither the ids nor the order of insertion can give
    // the expected lists by chance.
    const TKrJpkFile late = Sent(Year, QStringLiteral("LATE"), EncodeDate(2026, 3, 5));
    const TKrJpkFile early = Sent(OtherYear, QStringLiteral("EARLY"), EncodeDate(2026, 3, 1));
    const TKrJpkFile test = Sent(Year, QStringLiteral("TEST"), EncodeDate(2026, 3, 2), kgwTest);
    const TKrJpkFile unknownGateway = Sent(Year, QStringLiteral("OLD"), EncodeDate(2026, 3, 3));
    // A row without a gateway counts as production: it is listed even when test files are left
    // out.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_jpk SET bramka = NULL WHERE id = %1").arg(unknownGateway.Id));
    const TKrJpkFile blank = Sent(Year, QStringLiteral("BLANK"), EncodeDate(2026, 3, 4));
    // Without a reference there is nothing to ask the gateway about, so this sent file is in none
    // of the lists. Neither is the file made below, which was not sent.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_jpk SET numer_referencyjny = '  ' WHERE id = %1").arg(blank.Id));
    NewFile(Year);
    const auto ids = [](const std::vector<TKrJpkFile>& AFiles) {
        QList<qint32> r;
        for (const TKrJpkFile& f : AFiles)
            r << f.Id;
        return r;
    };
    // Company 0 stands for all companies and the flag adds the test gateway. By date this gives 1,
    // 3 and 5 March; with the flag, 2 March comes in between. For Firm alone the file of 1 March
    // drops out, as it belongs to the other company.
    EXPECT_EQ(ids(Store.GetPendingFiles(0, false)), (QList<qint32>{early.Id, unknownGateway.Id, late.Id}));
    EXPECT_EQ(ids(Store.GetPendingFiles(0, true)), (QList<qint32>{early.Id, test.Id, unknownGateway.Id, late.Id}));
    EXPECT_EQ(ids(Store.GetPendingFiles(Firm, false)), (QList<qint32>{unknownGateway.Id, late.Id}));
}

TEST_F(KrJpkRepositoryTest, DeletingKeepsSentProductionFilesAndCorrectedOnes)
{
    const TKrJpkFile production = Sent(Year, QStringLiteral("P"), EncodeDate(2026, 3, 1));
    Store.SetFileStatus(production.Id, kjsAccepted, {}, QStringLiteral("<UPO/>"), KrJpkUser, 200);
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.DeleteFile(production.Id); }),
              QString::fromUtf8("Pliku w stanie „Przyjęty (UPO)” nie można usunąć."));

    // The same accepted state as the production file above, but from the test gateway, so the
    // state alone does not forbid deleting it.
    const TKrJpkFile test = Sent(Year, QStringLiteral("T"), EncodeDate(2026, 3, 1), kgwTest);
    Store.SetFileStatus(test.Id, kjsAccepted, {}, QStringLiteral("<UPO/>"), KrJpkUser, 200);
    TKrJpkFile correction = TKrJpkFile::New(0, Year.Id, Year.DateFrom, Year.DateTo);
    correction.Purpose = kjpCorrection;
    // The link blocks the deletion of the corrected file, which would otherwise leave the
    // correction pointing at nothing. The correction has to go first.
    correction.CorrectedId = test.Id;
    Store.SaveFile(correction, KrJpkUser);
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.DeleteFile(test.Id); }), QString::fromUtf8("Plik ma korektę - najpierw usuń korektę."));
    Store.DeleteFile(correction.Id);
    Store.DeleteFile(test.Id);
    TKrJpkFile gone;
    EXPECT_FALSE(Store.FindFile(test.Id, gone));
    EXPECT_EQ(gone.Id, 0);
    // Deleting twice is reported as a missing file, not passed over in silence.
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.DeleteFile(test.Id); }), QStringLiteral("Nie znaleziono pliku JPK (id %1).").arg(test.Id));
}

// A text streamed in from a device: short, it comes with the record; long, only its length does and it is
// read on demand; a text saved in the row afterwards replaces it, a refused save or a deleted file leaves none.
TEST_F(KrJpkRepositoryTest, AStreamedTextIsKeptBesideTheRecordAndReadOnDemand)
{
    // The bytes come by value because QBuffer works on a non-const array, which has to outlive the
    // save. No text is set in the record; it comes from the device alone.
    const auto save = [&](TKrJpkFile& AFile, QByteArray ABytes) {
        QBuffer device(&ABytes);
        device.open(QIODevice::ReadOnly);
        Store.SaveFile(AFile, KrJpkUser, &device);
    };
    const QByteArray shortText = QStringLiteral("<JPK>zażółć</JPK>").toUtf8();
    TKrJpkFile small = TKrJpkFile::New(0, Year.Id, Year.DateFrom, Year.DateTo);
    save(small, shortText);
    // The length counts UTF-8 bytes, not characters: this text has 17 characters, four of them of
    // two bytes, which makes 21.
    EXPECT_EQ(small.XmlLength, shortText.size());
    EXPECT_EQ(Stored(small.Id).Xml, QStringLiteral("<JPK>zażółć</JPK>"));
    EXPECT_EQ(Stored(small.Id).XmlLength, shortText.size());

    QByteArray longText = "<JPK>";
    // Grows until it is over the limit for texts that come with the record, whatever that limit
    // is. The line ends and the Polish letters must come back byte for byte.
    while (longText.size() <= KrJpkInlineXmlLength)
        longText += "<Wiersz>łąka</Wiersz>\r\n";
    longText += "</JPK>";
    TKrJpkFile big = TKrJpkFile::New(0, OtherYear.Id, OtherYear.DateFrom, OtherYear.DateTo);
    save(big, longText);
    const TKrJpkFile read = Stored(big.Id);
    EXPECT_TRUE(read.Xml.isEmpty());
    EXPECT_EQ(read.XmlLength, longText.size());
    // Offset and size are in bytes: the opening tag takes the first 5, so these 8 are the first
    // "<Wiersz>".
    EXPECT_EQ(Store.FileXmlBytes(big.Id, 5, 8), longText.mid(5, 8));
    EXPECT_TRUE(Store.FileXml(read).toUtf8() == longText);
    QBuffer copy;
    copy.open(QIODevice::WriteOnly);
    Store.CopyFileXml(big.Id, copy);
    EXPECT_TRUE(copy.data() == longText);
    // Sending needs a text: the long one counts though the record came without it.
    Store.SetFileSent(big.Id, QStringLiteral("REF"), EncodeDate(2026, 3, 1), KrJpkUser, kgwTest, ksmAuthData);

    TKrJpkFile plain = Stored(small.Id);
    // A save without a device puts the text in the row itself and must remove the streamed one, or
    // the file would have two texts.
    plain.Xml = QStringLiteral("<JPK/>");
    Store.SaveFile(plain, KrJpkUser);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM kr_jpk_plik WHERE id_kr_jpk = %1").arg(small.Id)), QStringLiteral("0"));
    EXPECT_EQ(Stored(small.Id).Xml, QStringLiteral("<JPK/>"));

    // A file that cannot be read to its end writes nothing, neither the row nor its text.
    TJpkBrokenDevice broken;
    broken.open(QIODevice::ReadOnly);
    TKrJpkFile refused = TKrJpkFile::New(0, Year.Id, Year.DateFrom, Year.DateTo);
    // Reading breaks off after a good megabyte, so whatever was stored by then must be undone. The
    // one text left belongs to big, and the one file of the year is small.
    EXPECT_THROW(Store.SaveFile(refused, KrJpkUser, &broken), EStreamError);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM kr_jpk_plik")), QStringLiteral("1"));
    EXPECT_EQ(Store.GetFiles(Year.Id).size(), 1u);

    Store.SetFileStatus(big.Id, kjsRejected, QStringLiteral("błąd"), {}, KrJpkUser, 400);
    Store.DeleteFile(big.Id);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM kr_jpk_plik")), QStringLiteral("0"));
}

// A long text is kept as chunks, deflated where that pays and plain where it does not (random bytes); every
// reader assembles the same bytes across the chunks' edges, a file stored before as one value reads as it did,
// and a damaged chunk is named rather than read as something else.
TEST_F(KrJpkRepositoryTest, ALongTextIsKeptInChunksAndReadAcrossThemAsStored)
{
    QByteArray text;
    // Stops within one line past two chunks. With the noise and the closing tag this makes about
    // three and a half chunks, so four rows: the first two repetitive and easy to deflate, the
    // later ones mostly noise.
    for (int i = 0; text.size() < 2 * KrJpkChunkBytes; ++i)
        text += "  <Dziennik><D_1>" + QByteArray::number(i) + "</D_1><D_10>Zakup towarów</D_10></Dziennik>\r\n";
    // A chunk and a half of noise: one chunk of it at least stays plain.
    quint32 seed = 12345;
    for (qint64 i = 0; i < KrJpkChunkBytes * 3 / 2; ++i) {
        // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same noise on every
        // run. The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        seed = seed * 1664525u + 1013904223u;
        text += static_cast<char>(seed >> 24);
    }
    text += "</JPK>";
    QBuffer device(&text);
    device.open(QIODevice::ReadOnly);
    TKrJpkFile big = TKrJpkFile::New(0, Year.Id, Year.DateFrom, Year.DateTo);
    Store.SaveFile(big, KrJpkUser, &device);
    EXPECT_EQ(big.XmlLength, text.size());
    EXPECT_EQ(Stored(big.Id).XmlLength, text.size());
    const QString chunks = QStringLiteral("FROM kr_jpk_plik_czesc WHERE id_kr_jpk = %1").arg(big.Id);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) ") + chunks), QString::number((text.size() + KrJpkChunkBytes - 1) / KrJpkChunkBytes));
    // Both kinds of chunk must occur, the deflated and the plain one; otherwise the reads below
    // would cover only one way of decoding.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(DISTINCT rodzaj) ") + chunks), QStringLiteral("2"));
    // The noise alone is about 1.5 of 3.5 chunks, or 43 percent, so staying under three quarters
    // requires that the repetitive part really shrank.
    EXPECT_LT(Scalar(QStringLiteral("SELECT SUM(LENGTH(tresc)) ") + chunks).toLongLong(), text.size() * 3 / 4);
    // The row beside the record stays, but its single value is NULL; this sets a chunked text
    // apart from one stored whole.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT tresc IS NULL FROM kr_jpk_plik WHERE id_kr_jpk = %1").arg(big.Id)), QStringLiteral("1"));

    // The old way: the whole text in one value beside the record, no chunks.
    TKrJpkFile old = NewFile(OtherYear, QString());
    TDbQuery put(Db.Connection(), QStringLiteral("INSERT INTO kr_jpk_plik (id_kr_jpk, dlugosc, tresc) VALUES (:id, :dlugosc, :tresc)"));
    put.ParamByName(QStringLiteral("id")).SetAsInteger(old.Id);
    put.ParamByName(QStringLiteral("dlugosc")).SetAsInt64(text.size());
    put.ParamByName(QStringLiteral("tresc")).SetAsBlob(text);
    put.ExecSQL();
    EXPECT_EQ(Stored(old.Id).XmlLength, text.size());

    const qint64 edge = KrJpkChunkBytes;
    // The ranges aim at the edges: three bytes on either side of the first one; then from the last
    // byte of the first chunk, across two whole chunks, to the first byte of the fourth. Four
    // bytes before the end, asking for 100 gives 4, and at the end itself nothing, just as
    // QByteArray::mid does.
    const struct {
        qint64 Offset, Size;
    } pages[] = {{0, 10}, {edge - 3, 6}, {edge - 1, 2 * edge + 2}, {2 * edge + 5, 256 * 1024}, {text.size() - 4, 100}, {text.size(), 10},
                 {0, text.size()}};
    for (qint32 id : {big.Id, old.Id}) {
        for (const auto& p : pages)
            EXPECT_TRUE(Store.FileXmlBytes(id, p.Offset, p.Size) == text.mid(p.Offset, p.Size)) << id << " " << p.Offset << " " << p.Size;
        QBuffer copy;
        copy.open(QIODevice::WriteOnly);
        Store.CopyFileXml(id, copy);
        EXPECT_TRUE(copy.data() == text) << id;
    }

    // lp counts from 0 while the message counts parts from 1, so damaging lp 1 is reported as part
    // 2.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_jpk_plik_czesc SET tresc = X'0102030405' WHERE id_kr_jpk = %1 AND lp = 1").arg(big.Id));
    const QString damaged = QString::fromUtf8("Zapisana treść pliku JPK jest uszkodzona (część 2).");
    QBuffer copy;
    copy.open(QIODevice::WriteOnly);
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.CopyFileXml(big.Id, copy); }), damaged);
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.FileXmlBytes(big.Id, edge, 10); }), damaged);
    // A page needs only the chunks it touches, so the first one still reads well although its
    // neighbour is damaged.
    EXPECT_TRUE(Store.FileXmlBytes(big.Id, 0, 10) == text.left(10));

    // Saved again, the chunks are replaced; deleted, none is left.
    TKrJpkFile again = Stored(big.Id);
    again.Xml = QStringLiteral("<JPK/>");
    Store.SaveFile(again, KrJpkUser);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) ") + chunks), QStringLiteral("0"));
    // The first save read the buffer to its end, so it is rewound. The record was last given the
    // text <JPK/>, yet the device's text is the one stored.
    device.seek(0);
    Store.SaveFile(again, KrJpkUser, &device);
    EXPECT_TRUE(Store.FileXmlBytes(again.Id, 0, text.size()) == text);
    Store.DeleteFile(again.Id);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM kr_jpk_plik_czesc")), QStringLiteral("0"));
}

TEST_F(KrJpkRepositoryTest, TheLatestSubjectSkipsFilesWithoutOne)
{
    TKrJpkFile older = TKrJpkFile::New(0, Year.Id, Year.DateFrom, Year.DateTo);
    older.Data = {{QStringLiteral("Podmiot.Nazwa"), QStringLiteral("Alfa")}, {QStringLiteral("RPD.K_1"), QStringLiteral("5.00")}};
    Store.SaveFile(older, KrJpkUser);
    TKrJpkFile newer = TKrJpkFile::New(0, Year.Id, Year.DateFrom, Year.DateTo);
    // The later file has values but none under Podmiot, so the search goes on to the older one.
    // From there only the Podmiot value is returned; the RPD one is left out.
    newer.Data = {{QStringLiteral("RPD.K_2"), QStringLiteral("1.00")}};
    Store.SaveFile(newer, KrJpkUser);
    const TKrJpkValues subject = Store.LatestSubject(Firm);
    // An assertion that ends the test, because the next line would index into an empty list.
    ASSERT_EQ(subject.size(), 1);
    EXPECT_EQ(subject[0].Value, QStringLiteral("Alfa"));
    EXPECT_TRUE(Store.LatestSubject(OtherFirm).isEmpty());

    // Valid JSON, but an array where an object of names and values is expected. The newest file's
    // bad data raises an error; it is not skipped in favour of the older file.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_jpk SET dane = '[1]' WHERE id = %1").arg(newer.Id));
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { Store.LatestSubject(Firm); }), QStringLiteral("Niepoprawne dane pliku JPK w bazie (JSON)."));
}

TEST_F(KrJpkRepositoryTest, EveryWriteAsksTheSessionUsersRightOnKrJpk)
{
    const TKrJpkFile f = NewFile(Year);
    const TKrJpkFile sent = Sent(Year, QStringLiteral("REF"), EncodeDate(2026, 3, 1));
    // Pairs a right with an action that needs it. The status calls use the sent file, as a created
    // one would be refused for its state and not for the right.
    const struct {
        const char* Refused;
        std::function<void()> Action;
    } cases[] = {
        {"dodawanie", [&] { TKrJpkFile n = TKrJpkFile::New(0, Year.Id, Year.DateFrom, Year.DateTo); Store.SaveFile(n, KrJpkUser); }},
        {"edycja", [&] { TKrJpkFile c = f; Store.SaveFile(c, KrJpkUser); }},
        {"kasowanie", [&] { Store.DeleteFile(f.Id); }},
        {"wysylanie", [&] { Store.SetFileSent(f.Id, QStringLiteral("R"), 1, KrJpkUser, kgwProduction, ksmNone); }},
        {"wysylanie", [&] { Store.SetFileStatus(sent.Id, kjsRejected, QStringLiteral("x"), {}, KrJpkUser, 400); }},
        {"wysylanie", [&] {
             TKrJpkState s;
             QString t;
             Store.ApplyFileStatus(sent.Id, KrSubmissionAnswer(kssRejected, 400, QStringLiteral("x")), KrJpkUser, s, t);
         }},
    };
    for (const auto& c : cases) {
        // The user holds all rights but one, for instance KR_JPK:edycja, so a refusal points at
        // the missing right and not at some other one.
        SetSessionUser(TFixedSessionUser::EveryRightExcept(KrJpkUser, {QStringLiteral("KR_JPK:") + QString::fromLatin1(c.Refused)}));
        EXPECT_FALSE(MessageOf<EKrError>(c.Action).isEmpty()) << c.Refused;
    }
    // The refusals must come before any write: the version and states are as they were, and the
    // two files made at the start are neither joined by a third nor deleted.
    EXPECT_EQ(Stored(f.Id).Version, f.Version);
    EXPECT_EQ(Stored(f.Id).State, kjsCreated);
    EXPECT_EQ(Stored(sent.Id).State, kjsSent);
    EXPECT_EQ(Store.GetFiles(Year.Id).size(), 2u);
}
