/*
 * Runs the supplier template repository against a test database. The fixture signs in an
 * administrator, prepares the archive schema and adds a company; the tests then save, find, list
 * and delete templates through the repository and read raw columns with Scalar to see what was
 * really stored. The remaining tests replace the session user to check rights, or drop the table
 * to check reading without it.
 */
#include "ocr/uDocumentTemplateRepository.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// One field and one document id are filled in, so a saved row has content to read back. The tax id
// is passed as typed, since normalising it is the repository's work.
TDocumentTemplate NewTemplate(int32_t ACompany, const QString& ANip, const QString& AName = QStringLiteral("Hurtownia"))
{
    TDocumentTemplate t;
    t.CompanyId = ACompany;
    t.Nip = ANip;
    t.Name = AName;
    t.ModifiedBy = QStringLiteral("jan");
    t.Documents = {4};
    TDocumentTemplateField f;
    f.Field = TDocumentProposalField::dpfContractor;
    f.Value = AName;
    t.Fields << f;
    return t;
}

} // namespace

// The order of the members matters: Archive keeps the address of the connection and Repo the
// address of Archive, so each must be constructed after what it points to and destroyed before it.
class DocumentTemplateRepositoryTest : public TTestDatabaseTest {
protected:
    void SetUp() override
    {
        Archive.CreateSchema();
        Company = Db.AddCompany();
    }
    // Gives the first column of the first row, or an invalid QVariant when there is no row. Both
    // that and a database NULL answer isNull() with true, so a NULL check needs a row known to
    // exist.
    QVariant Scalar(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Eof() ? QVariant() : q.Fields(0).Value();
    }
    TSignedInAdmin Admin;
    TDocumentRepository Archive{&Db.Connection()};
    TDocumentTemplateRepository Repo{&Archive};
    int Company = 0;
};

TEST_F(DocumentTemplateRepositoryTest, SavesUnderTheNormalisedTaxIdAndFindsByAnyWriting)
{
    // The name of 250 characters and the user of 120 exceed what is stored; the LENGTH queries
    // below show them cut to 200 and 100 instead of refused.
    TDocumentTemplate t = NewTemplate(Company, QStringLiteral("PL 123-456-78-90"), QString(250, u'N'));
    t.ModifiedBy = QString(120, u'u');
    Repo.SaveTemplate(t);
    EXPECT_GT(t.Id, 0);
    EXPECT_EQ(t.Nip, QStringLiteral("1234567890"));
    EXPECT_NE(t.CreatedAt, 0);
    // A first save sets both times to the same moment and takes the creator from ModifiedBy, so a
    // caller fills in only the latter.
    EXPECT_EQ(t.CreatedAt, t.ModifiedAt);
    EXPECT_EQ(t.CreatedBy, t.ModifiedBy);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT nip_dostawcy FROM dokument_wzorzec")).toString(), QStringLiteral("1234567890"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LENGTH(nazwa) FROM dokument_wzorzec")).toInt(), 200);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LENGTH(zmienil) FROM dokument_wzorzec")).toInt(), 100);
    // A template that has never been used stores NULL here, which reads back as 0 in LastUsedAt.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT data_uzycia FROM dokument_wzorzec")).isNull());

    TDocumentTemplate found;
    ASSERT_TRUE(Repo.FindTemplate(Company, QStringLiteral("pl1234567890"), found));
    EXPECT_EQ(found.Id, t.Id);
    EXPECT_EQ(found.Documents, (TDocumentIdArray{4}));
    ASSERT_EQ(found.Fields.size(), 1);
    EXPECT_EQ(found.LastUsedAt, 0);
    // A text of separators normalises to nothing and can match no template. The next call shows
    // that the search is also bound to one company.
    EXPECT_FALSE(Repo.FindTemplate(Company, QStringLiteral(" - "), found));
    EXPECT_FALSE(Repo.FindTemplate(Company + 1, QStringLiteral("1234567890"), found));
    EXPECT_EQ(found.Id, 0) << "an answer of false leaves an empty template";

    // An empty name is stored as NULL, and SQLite sorts NULL before any text, which puts this
    // template ahead of the one named with letters N.
    TDocumentTemplate blank = NewTemplate(Company, QStringLiteral("DE123456789"), QString());
    Repo.SaveTemplate(blank);
    const QList<TDocumentTemplate> all = Repo.GetTemplates(Company);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].Name, QString()) << "a NULL name comes first and reads as the empty text";
    EXPECT_EQ(Repo.TemplateCount(Company), 2);

    found.Id = 0;
    // The failed searches emptied the object, so it has to be loaded again. The non-zero Id then
    // makes the next save an update of the row and not an insert.
    ASSERT_TRUE(Repo.FindById(t.Id, found));
    found.UseCount = 3;
    found.LastUsedAt = Now();
    found.ModifiedBy = QStringLiteral("ewa");
    // This value must be ignored: the creator is set once, at the insert.
    found.CreatedBy = QStringLiteral("nikt");
    found.ModifiedAt = 0;
    Repo.SaveTemplate(found);
    TDocumentTemplate reread;
    ASSERT_TRUE(Repo.FindById(t.Id, reread));
    EXPECT_EQ(reread.UseCount, 3);
    EXPECT_EQ(reread.ModifiedBy, QStringLiteral("ewa"));
    // left(100) allows for the stored creator being cut to 100 characters while the object saved
    // first may still hold all 120.
    EXPECT_EQ(reread.CreatedBy, t.CreatedBy.left(100)) << "an update never touches the creator";
    EXPECT_NE(reread.LastUsedAt, 0);
}

TEST_F(DocumentTemplateRepositoryTest, RefusesWhatCannotBeStored)
{
    EXPECT_EQ(MessageOf([&] {
                  TDocumentTemplate t = NewTemplate(Company, QStringLiteral(" -- "));
                  Repo.SaveTemplate(t);
              }),
              QStringLiteral("Wzorzec dostawcy wymaga NIP-u albo numeru VAT UE dostawcy."));
    EXPECT_EQ(MessageOf([&] {
                  // The limit applies to the whole identifier with its country prefix: 2 + 19 = 21
                  // characters are refused, while 2 + 18 = 20 below are stored.
                  TDocumentTemplate t = NewTemplate(Company, QStringLiteral("DE") + QString(19, u'1'));
                  Repo.SaveTemplate(t);
              }),
              QStringLiteral("Identyfikator dostawcy może mieć najwyżej 20 znaków."));
    TDocumentTemplate twenty = NewTemplate(Company, QStringLiteral("DE") + QString(18, u'1'));
    Repo.SaveTemplate(twenty);
    EXPECT_EQ(twenty.Nip.size(), 20);

    TDocumentTemplate removed = NewTemplate(Company, QStringLiteral("1234567890"));
    // A non-zero Id always means an update, so an Id without a row is an error and never turns
    // into a new row.
    removed.Id = 7;
    EXPECT_EQ(MessageOf([&] { Repo.SaveTemplate(removed); }), QStringLiteral("Wzorzec dostawcy o identyfikatorze 7 nie istnieje."));
    EXPECT_EQ(MessageOf([&] { Repo.DeleteTemplate(7); }), QStringLiteral("Wzorzec dostawcy o identyfikatorze 7 nie istnieje."));

    TDocumentTemplate first = NewTemplate(Company, QStringLiteral("1234567890"));
    Repo.SaveTemplate(first);
    // Both writings normalise to 1234567890, so the second save would give the company two
    // templates for one supplier. The unique constraint of the table refuses it, and the count of
    // 2 below is made of this supplier and the 20-character one.
    TDocumentTemplate second = NewTemplate(Company, QStringLiteral("PL1234567890"));
    EXPECT_THROW(Repo.SaveTemplate(second), Exception);
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'dokument_wzorzec'")).toString().contains(
        QStringLiteral("uq_dokument_wzorzec")));
    EXPECT_EQ(Repo.TemplateCount(Company), 2);

    Repo.DeleteTemplate(first.Id);
    EXPECT_EQ(Repo.TemplateCount(Company), 1);

    // A row whose text is not a JSON object reads without fields, its counters and dates intact.
    TDbQuery q(Db.Connection(), QStringLiteral("UPDATE dokument_wzorzec SET dane = '[1]', liczba_uzyc = 9"));
    q.ExecSQL();
    TDocumentTemplate read;
    ASSERT_TRUE(Repo.FindById(twenty.Id, read));
    EXPECT_TRUE(read.Fields.isEmpty());
    EXPECT_TRUE(read.Documents.isEmpty());
    EXPECT_EQ(read.UseCount, 9);
    EXPECT_EQ(read.CreatedAt, twenty.CreatedAt);
}

TEST_F(DocumentTemplateRepositoryTest, WritesNeedTheRightOnDocuments)
{
    TDocumentTemplate stored = NewTemplate(Company, QStringLiteral("1234567890"));
    // Saved while the administrator is still signed in, so that the update and the delete below
    // have an existing row to be refused on.
    Repo.SaveTemplate(stored);
    TFixedSessionUser::InstallGranted(QStringLiteral("jan"), {QStringLiteral("DOCUMENTS:podglad")});
    TDocumentTemplate fresh = NewTemplate(Company, QStringLiteral("7680002466"));
    EXPECT_THROW(Repo.SaveTemplate(fresh), ESessionRights);
    EXPECT_THROW(Repo.SaveTemplate(stored), ESessionRights);
    EXPECT_THROW(Repo.DeleteTemplate(stored.Id), ESessionRights);
    EXPECT_EQ(Repo.TemplateCount(Company), 1) << "reading needs no more than the archive itself";
    // With no session user at all a write is refused with the same exception as with a user
    // lacking the right.
    SetSessionUser(nullptr);
    EXPECT_THROW(Repo.SaveTemplate(fresh), ESessionRights);
}

// A plain test without the fixture, because SetUp would prepare the schema that must be absent
// here.
TEST(DocumentTemplateRepositoryStandaloneTest, WithoutTheArchiveOrBeforeItsMigration)
{
    EXPECT_EQ(MessageOf([] { TDocumentTemplateRepository none(nullptr); }),
              QStringLiteral("Wzorce dostawców wymagają repozytorium dokumentów."));
    TTestDatabase db;
    {
        // The archive's module runs only when the archive is first opened: here it has not yet.
        TDbQuery drop(db.Connection(), QStringLiteral("DROP TABLE dokument_wzorzec"));
        drop.ExecSQL();
    }
    TDocumentRepository archive(&db.Connection());
    TDocumentTemplateRepository repo(&archive);
    // A missing table reads as an empty one: lists are empty, the count is 0 and searches answer
    // false, without an SQL error reaching the caller.
    EXPECT_TRUE(repo.GetTemplates(1).isEmpty());
    EXPECT_EQ(repo.TemplateCount(1), 0);
    TDocumentTemplate t;
    EXPECT_FALSE(repo.FindTemplate(1, QStringLiteral("1234567890"), t));
    EXPECT_FALSE(repo.FindById(1, t));
    EXPECT_FALSE(TableExists(db.Connection(), QStringLiteral("dokument_wzorzec"))) << "the repository never creates its table";
}
