/*
 * Runs the document repository against a test database and checks what it stores, what it refuses
 * and who may write. The fixture signs in an administrator, creates the schema and adds two
 * companies, after which the tests save documents and read them back through the repository or by
 * direct SQL. Saving also changes the object passed in, and later steps rely on its new
 * identifier. The last test replaces the session user again and again, because the repository
 * takes the rights from there and not from a parameter.
 */
#include "archive/store/uDocumentRepository.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uSessionUser.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

} // namespace

// Db comes from the base class and is therefore built before Repo, which takes its connection.
class DocumentRepositoryTest : public TTestDatabaseTest {
protected:
    // The second company lets the tests show that one company's documents stay apart from
    // another's.
    void SetUp() override
    {
        Repo.CreateSchema();
        Company = Db.AddCompany();
        Other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7680002466"));
    }
    // Builds a document without saving it. A company of 0 stands for the first company, and a time
    // of 0 leaves it to SaveDocument to enter the moment of adding. Tests that save several
    // documents for one company need different hashes, since the hash must be unique there.
    TArchiveDocument Document(const QString& AHash, TDateTime AAddedAt = 0, qint32 ACompany = 0)
    {
        TArchiveDocument d = NewArchiveDocument(ACompany ? ACompany : Company, TDocumentSource::dsoFile);
        d.FileName = QStringLiteral("skan.pdf");
        d.Size = 1024;
        d.Sha256 = AHash;
        d.RelativePath = QStringLiteral("bez-NIP/2025/03/") + AHash.left(8) + QStringLiteral("_skan.pdf");
        d.AddedAt = AAddedAt;
        d.AddedBy = QStringLiteral("admin");
        return d;
    }
    // Reads the first column of the first row, past the repository. With no row the result is an
    // invalid QVariant, which toInt turns into 0.
    QVariant Scalar(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Eof() ? QVariant() : q.Fields(0).Value();
    }
    TSignedInAdmin Admin;
    TDocumentRepository Repo{&Db.Connection()};
    int Company = 0;
    int Other = 0;
};

TEST_F(DocumentRepositoryTest, SchemaOfModuleDokumenty)
{
    // SetUp has already created the schema, so this second call must change nothing. The two
    // counts of 6 below show it: six steps are recorded, and no version appears twice.
    Repo.CreateSchema();
    EXPECT_TRUE(Repo.SchemaExists());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'Dokumenty'")).toInt(), 6);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(DISTINCT wersja) FROM wersja_bazy WHERE modul = 'Dokumenty'")).toInt(), 6);
    for (const char* name : {"dokument", "dokument_tekst", "dokument_ustawienie", "dokument_wzorzec", "ix_dokument_firma_data", "ix_dokument_numer_ksef"})
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(QString::fromLatin1(name))).toInt(), 1) << name;
    const QString table = Scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'dokument'")).toString();
    EXPECT_TRUE(table.contains(QStringLiteral("uq_dokument_skrot")));
    EXPECT_TRUE(table.contains(QStringLiteral("ck_dokument_stan")));

    TArchiveDocument first = Document(QStringLiteral("aa11"));
    Repo.SaveDocument(first);
    // Differs from the first hash in case alone. Hashes are stored in lower case, so the unique
    // constraint still sees the same content.
    TArchiveDocument same = Document(QStringLiteral("AA11"));
    EXPECT_FALSE(MessageOf([&] { Repo.SaveDocument(same); }).isEmpty()) << "one content once per company";
    TArchiveDocument otherCompany = Document(QStringLiteral("aa11"), 0, Other);
    EXPECT_NO_THROW(Repo.SaveDocument(otherCompany));
}

TEST_F(DocumentRepositoryTest, SavesReadsAndUpdatesWithinTheCompany)
{
    TArchiveDocument d = Document(QStringLiteral("ABCDEF"));
    d.ContractorNip = QStringLiteral(" pl 123-456-32-18 ");
    d.HasAmount = true;
    // Amounts are kept to two decimals, so 12.345 is read back as 12.35.
    d.GrossAmount = Currency::FromString(QStringLiteral("12.345"));
    d.DocumentDate = EncodeDateTime(2025, 3, 14, 10, 0, 0, 0);
    d.KsefNumber = QStringLiteral("5265877635-20250626-010080dd2b5e-26");
    d.LinkKind = QStringLiteral("faktura_zakupu");
    d.LinkId = 9;
    Repo.SaveDocument(d);
    ASSERT_GT(d.Id, 0);
    EXPECT_GT(d.AddedAt, 0);
    // SaveDocument writes the stored form back into the object, here the lower-case hash as well
    // as the new Id and the time of adding.
    EXPECT_EQ(d.Sha256, QStringLiteral("abcdef"));

    TArchiveDocument read;
    ASSERT_TRUE(Repo.FindDocument(d.Id, read));
    EXPECT_EQ(read.ContractorNip, QStringLiteral("1234563218"));
    EXPECT_EQ(read.GrossAmount, Currency::FromString(QStringLiteral("12.35")));
    EXPECT_TRUE(read.HasAmount);
    // The document date is a day, so the 10:00 given above is dropped.
    EXPECT_EQ(read.DocumentDate, EncodeDate(2025, 3, 14));
    EXPECT_EQ(read.KsefNumber, QStringLiteral("5265877635-20250626-010080DD2B5E-26"));
    EXPECT_EQ(read.RecognizedAt, 0);
    EXPECT_TRUE(Repo.FindBySha256(Company, QStringLiteral("AbCdEf"), read));
    EXPECT_TRUE(Repo.FindByLink(Company, QStringLiteral(" faktura_zakupu "), 9, read));
    // A blank kind or an identifier of 0 means there is no link and must find nothing; otherwise a
    // search without a link could hit any unlinked document.
    EXPECT_FALSE(Repo.FindByLink(Company, QStringLiteral(" "), 9, read));
    EXPECT_FALSE(Repo.FindByLink(Company, QStringLiteral("faktura_zakupu"), 0, read));
    EXPECT_EQ(Repo.DocumentCount(Company), 1);

    // The Id exists, but under another company. The save must fail as if there were no such
    // document and leave the row alone, so a document cannot be moved by changing its CompanyId.
    TArchiveDocument stolen = d;
    stolen.CompanyId = Other;
    stolen.Number = QStringLiteral("obca");
    EXPECT_EQ(MessageOf([&] { Repo.SaveDocument(stolen); }), QStringLiteral("Dokument o identyfikatorze %1 nie istnieje.").arg(d.Id));
    ASSERT_TRUE(Repo.FindDocument(d.Id, read));
    EXPECT_TRUE(read.Number.isEmpty());
    EXPECT_EQ(read.CompanyId, Company);

    d.State = TDocumentState::dstDescribed;
    d.HasAmount = false;
    d.ModifiedBy = QStringLiteral("ksiegowa");
    Repo.SaveDocument(d);
    ASSERT_TRUE(Repo.FindDocument(d.Id, read));
    EXPECT_EQ(read.State, TDocumentState::dstDescribed);
    EXPECT_FALSE(read.HasAmount);
    EXPECT_GT(read.ModifiedAt, 0);

}

TEST_F(DocumentRepositoryTest, ListsByDayOfAddingAndState)
{
    // The times sit on the edges of the day: midnight of the 14th belongs to it, as does 23:59,
    // while midnight of the 15th does not.
    TArchiveDocument early = Document(QStringLiteral("01"), EncodeDateTime(2025, 3, 14, 0, 0, 0, 0));
    TArchiveDocument late = Document(QStringLiteral("02"), EncodeDateTime(2025, 3, 14, 23, 59, 0, 0));
    TArchiveDocument next = Document(QStringLiteral("03"), EncodeDateTime(2025, 3, 15, 0, 0, 0, 0));
    TArchiveDocument rejected = Document(QStringLiteral("04"), EncodeDateTime(2025, 3, 13, 12, 0, 0, 0));
    rejected.State = TDocumentState::dstRejected;
    TArchiveDocument foreign = Document(QStringLiteral("05"), EncodeDateTime(2025, 3, 14, 12, 0, 0, 0), Other);
    for (TArchiveDocument* d : {&early, &late, &next, &rejected, &foreign})
        Repo.SaveDocument(*d);

    TDocumentFilter day = TDocumentFilter::ForCompany(Company);
    // Both limits are 15:00 of the same day. The filter has to widen them to the whole day, or
    // neither the document of 00:00 nor that of 23:59 would be found.
    day.DateFrom = day.DateTo = EncodeDateTime(2025, 3, 14, 15, 0, 0, 0);
    const TArchiveDocuments ofDay = Repo.GetDocuments(day);
    ASSERT_EQ(ofDay.size(), 2u);
    EXPECT_EQ(ofDay[0].Id, late.Id) << "newest first";
    EXPECT_EQ(ofDay[1].Id, early.Id);

    TDocumentFilter states = TDocumentFilter::ForCompany(Company);
    states.States = {TDocumentState::dstRejected, TDocumentState::dstNew};
    // States in the set are alternatives: three new documents and one rejected make 4. The other
    // company's document is not counted, though GetAllDocuments below returns it as the fifth.
    EXPECT_EQ(Repo.GetDocuments(states).size(), 4u);
    states.States = {TDocumentState::dstRejected};
    ASSERT_EQ(Repo.GetDocuments(states).size(), 1u);
    EXPECT_EQ(Repo.GetDocuments(states)[0].Id, rejected.Id);
    EXPECT_EQ(Repo.GetAllDocuments().size(), 5u);
}

TEST_F(DocumentRepositoryTest, RecognitionLinesFolderAndDeletion)
{
    TArchiveDocument d = Document(QStringLiteral("0a"));
    Repo.SaveDocument(d);
    d.PageCount = 4;
    Repo.SaveDocument(d);
    // Confidence is rounded to one decimal with halves going to the even digit: 87.25 gives 87.2
    // and 87.75 gives 87.8. Both inputs are exact in binary, so the tie is real. -1 and 0 must
    // remain distinct.
    const struct {
        double Confidence;
        double Stored;
    } cases[] = {{87.25, 87.2}, {87.75, 87.8}, {-1, -1}, {0, 0}};
    for (const auto& c : cases) {
        TDocumentRecognition r;
        r.DocumentId = d.Id;
        r.Text = QStringLiteral("FAKTURA VAT");
        r.Engine = QStringLiteral("tesseract-bardzo-dlugi-silnik");
        r.Confidence = c.Confidence;
        r.QrCodes = QrCodesText({QStringLiteral("https://qr.ksef.mf.gov.pl/invoice/x")});
        Repo.SaveRecognition(r);
        TDocumentRecognition read;
        ASSERT_TRUE(Repo.FindRecognition(d.Id, read));
        EXPECT_DOUBLE_EQ(read.Confidence, c.Stored) << c.Confidence;
        // The engine name is cut to 20 characters instead of making the save fail.
        EXPECT_EQ(read.Engine, QStringLiteral("tesseract-bardzo-dlu"));
        EXPECT_GT(read.RecognizedAt, 0);
    }
    TArchiveDocument read;
    ASSERT_TRUE(Repo.FindDocument(d.Id, read));
    EXPECT_EQ(read.PageCount, 4) << "a recognition without pages keeps the count";
    EXPECT_GT(read.RecognizedAt, 0);

    QString lines;
    Repo.SaveLines(d.Id, QStringLiteral(" [linia] "), QStringLiteral("admin"));
    ASSERT_TRUE(Repo.FindLines(d.Id, lines));
    EXPECT_EQ(lines, QStringLiteral("[linia]"));
    // Saving blank lines removes the entry, so FindLines reports nothing rather than an empty
    // text.
    Repo.SaveLines(d.Id, QStringLiteral("   "), QStringLiteral("admin"));
    EXPECT_FALSE(Repo.FindLines(d.Id, lines));
    EXPECT_EQ(MessageOf([&] { Repo.SaveLines(999, QStringLiteral("x"), QStringLiteral("a")); }),
              QStringLiteral("Dokument o identyfikatorze 999 nie istnieje."));

    EXPECT_TRUE(Repo.GetFolder().isEmpty());
    Repo.SetFolder(QStringLiteral(" /srv/skany "), QStringLiteral("admin"));
    // Adds a second settings row directly, so that SetFolder has two rows to handle. It must
    // update both, or GetFolder could return either the old folder or the new one, depending on
    // the row it reads.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO dokument_ustawienie (katalog) VALUES ('/inny')"));
    Repo.SetFolder(QStringLiteral("/mnt/archiwum"), QStringLiteral("admin"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM dokument_ustawienie WHERE katalog = '/mnt/archiwum'")).toInt(), 2);
    EXPECT_EQ(Repo.GetFolder(), QStringLiteral("/mnt/archiwum"));

    Repo.SetRelativePath(d.Id, QStringLiteral("nowa/sciezka.pdf"));
    ASSERT_TRUE(Repo.FindDocument(d.Id, read));
    EXPECT_EQ(read.RelativePath, QStringLiteral("nowa/sciezka.pdf"));
    Repo.DeleteDocument(d.Id);
    EXPECT_FALSE(Repo.FindDocument(d.Id, read));
    // The recognised text has to go with its document, or it would stay behind without an owner.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM dokument_tekst")).toInt(), 0);
    EXPECT_EQ(MessageOf([&] { Repo.DeleteDocument(d.Id); }), QStringLiteral("Dokument o identyfikatorze %1 nie istnieje.").arg(d.Id));
}

// Every write asks the session user for its right on DOCUMENTS; a refused write leaves the rows as they were.
TEST_F(DocumentRepositoryTest, WritesNeedTheirRightOnTheArchive)
{
    TArchiveDocument stored = Document(QStringLiteral("77"));
    Repo.SaveDocument(stored);
    // The rights are independent: editing does not include adding, and deleting includes neither.
    // Rights on PURCHASES must not open the archive.
    const struct {
        QStringList Granted;
        bool MayAdd, MayEdit, MayDelete;
    } cases[] = {
        {{}, false, false, false},
        {{QStringLiteral("DOCUMENTS:podglad")}, false, false, false},
        {{QStringLiteral("DOCUMENTS:dodawanie")}, true, false, false},
        {{QStringLiteral("DOCUMENTS:edycja")}, false, true, false},
        {{QStringLiteral("DOCUMENTS:kasowanie")}, false, false, true},
        {{QStringLiteral("PURCHASES:edycja"), QStringLiteral("PURCHASES:kasowanie")}, false, false, false},
    };
    // Only a refusal for lack of rights counts as false. Any other exception passes through and
    // fails the test, so a database error cannot be mistaken for a refusal.
    const auto passes = [](const std::function<void()>& AWrite) {
        try {
            AWrite();
        } catch (const ESessionRights&) {
            return false;
        }
        return true;
    };
    // Gives each round its own hashes and its own note, so rounds do not collide on the unique
    // hash and a note left from an earlier round cannot match.
    int serial = 0;
    for (const auto& c : cases) {
        const std::string label = c.Granted.join(u',').toStdString();
        TFixedSessionUser::InstallGranted(QStringLiteral("jan"), c.Granted);
        const int before = Repo.DocumentCount(Company);
        TArchiveDocument fresh = Document(QStringLiteral("f%1").arg(++serial));
        EXPECT_EQ(passes([&] { Repo.SaveDocument(fresh); }), c.MayAdd) << label;
        EXPECT_EQ(Repo.DocumentCount(Company), before + (c.MayAdd ? 1 : 0)) << label;

        TArchiveDocument edit = stored;
        edit.Notes = QStringLiteral("zmiana %1").arg(serial);
        TDocumentRecognition recognition;
        recognition.DocumentId = stored.Id;
        recognition.Engine = QStringLiteral("pdf");
        // These five writes all need the right to edit, including the folder setting and the two
        // that store recognition results.
        for (const auto& write : std::vector<std::function<void()>>{
                 [&] { Repo.SaveDocument(edit); }, [&] { Repo.SetRelativePath(stored.Id, QStringLiteral("inna/sciezka.pdf")); },
                 [&] { Repo.SaveRecognition(recognition); }, [&] { Repo.SaveLines(stored.Id, QStringLiteral("[x]"), QStringLiteral("jan")); },
                 [&] { Repo.SetFolder(QStringLiteral("/srv/x"), QStringLiteral("jan")); }})
            EXPECT_EQ(passes(write), c.MayEdit) << label;
        TArchiveDocument read;
        ASSERT_TRUE(Repo.FindDocument(stored.Id, read));
        EXPECT_EQ(read.Notes == edit.Notes, c.MayEdit) << label;
        EXPECT_EQ(Repo.GetFolder() == QStringLiteral("/srv/x"), c.MayEdit) << label;

        TArchiveDocument victim = Document(QStringLiteral("v%1").arg(serial));
        // The administrator is needed to create the document to be deleted, as most of the tested
        // users may not add one. The folder is emptied here too, so "/srv/x" from this round
        // cannot pass for a write of the next.
        TFixedSessionUser::Install(QStringLiteral("admin"), true);
        Repo.SaveDocument(victim);
        Repo.SetFolder(QString(), QStringLiteral("admin"));
        TFixedSessionUser::InstallGranted(QStringLiteral("jan"), c.Granted);
        EXPECT_EQ(passes([&] { Repo.DeleteDocument(victim.Id); }), c.MayDelete) << label;
        EXPECT_EQ(Repo.FindDocument(victim.Id, read), !c.MayDelete) << label;
        TFixedSessionUser::Install(QStringLiteral("admin"), true);
        // Puts back the original note and path after a permitted edit, so the next round starts
        // from the same row. It runs as administrator because the tested user may lack the right.
        Repo.SaveDocument(stored);
    }
    // With no session user at all a write is refused in the same way, not let through as if no
    // check applied.
    SetSessionUser(nullptr);
    TArchiveDocument anonymous = Document(QStringLiteral("anon"));
    EXPECT_FALSE(passes([&] { Repo.SaveDocument(anonymous); }));
}
