/*
 * Checks the JPK_VAT submission repository against a test database, following a file from being
 * added, through sending and status updates, to reopening its period for correction. The fixture
 * opens the database, signs in an admin, creates a company and builds the schema; its helpers then
 * produce files in a chosen state. Each test drives the repository through its public calls and
 * reads rows back with FindById or the list queries, so what is checked is the stored data.
 * Refusals are compared by exception type and exact message text, so rewording a message breaks
 * these tests. The later tests cover edit rights, lookup of earlier declarations, and files taken
 * over from another program.
 */
#include "vat/jpk/uJpkVatRepository.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"
#include "platform/data/DbQuery.h"
#include "vat/register/uVatRegisterSchema.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Members initialise in declaration order, and that order matters: migrations are registered
// before the database object is built, Company needs Db, and Repo takes the address of Db's
// connection. GoogleTest builds a new fixture for each test, so the Company and Repo members are
// never shared between tests.
class JpkVatRepositoryTest : public ::testing::Test {
protected:
    bool FRegistered = RegisterVatRegisterMigrations();
    TTestDatabase Db;
    TSignedInAdmin Admin;
    int Company = Db.AddCompany();
    TJpkVatSubmissionRepository Repo{&Db.Connection()};

    // Runs after all the members are built and before the test body, so every test starts with the
    // tables in place.
    void SetUp() override { Repo.CreateSchema(); }

    // Builds a valid file in memory only; the caller has to Add it. The month is padded to two
    // digits, so 2026 and 3 give a name starting JPK_V7M_2026-03. The amounts are filled in even
    // when ADeclaration is false, which lets a test see what the repository does with them.
    TJpkVatSubmission File(int AYear = 2026, int AMonth = 3, bool ADeclaration = true)
    {
        TJpkVatSubmission s;
        s.CompanyId = Company;
        s.Year = AYear;
        s.Month = AMonth;
        s.FileName = QStringLiteral("JPK_V7M_%1-%2_5260250274.xml").arg(AYear).arg(AMonth, 2, 10, QLatin1Char('0'));
        s.Xml = QStringLiteral("<JPK/>");
        s.Sha256 = QStringLiteral("c2tyb3Q=");
        s.SchemaCode = QStringLiteral("JPK_V7M (3)");
        s.HasDeclaration = ADeclaration;
        s.Payable = Currency::FromInt(1200);
        s.CarryForward = Currency::FromInt(345);
        s.CreatedBy = QStringLiteral("jan");
        return s;
    }

    // A stored file of the month in the given state.
    TJpkVatSubmission Stored(int AYear, int AMonth, TJpkEnvironment AEnvironment, int AStatus, bool ADeclaration = true)
    {
        // AStatus 0 leaves the file unsent, and AEnvironment is then not used. Any other code goes
        // through MarkSent first, because UpdateStatus refuses a file that was never sent.
        TJpkVatSubmission s = File(AYear, AMonth, ADeclaration);
        Repo.Add(s);
        if (AStatus != 0) {
            // The reference is built from the row id, so files of the same month get different
            // references.
            Repo.MarkSent(s.Id, AEnvironment, TJpkVatAuthMethod::jamAuthData, QStringLiteral("REF%1").arg(s.Id), QStringLiteral("jan"));
            TJpkStatus st;
            st.Code = AStatus;
            st.Description = TJpkGatewayClient::StatusDescription(AStatus);
            // Only status 200 comes with a UPO; other codes leave it null.
            st.Upo = AStatus == 200 ? QStringLiteral("<UPO/>") : QString();
            Repo.UpdateStatus(s.Id, st);
        }
        // Reads the row again so that the caller gets the stored values rather than the ones
        // passed in. ASSERT_TRUE can't be used here, because it returns without a value and this
        // method returns one.
        EXPECT_TRUE(Repo.FindById(s.Id, s));
        return s;
    }
};

} // namespace

TEST_F(JpkVatRepositoryTest, AddChecksTheNameAndReadsBackWhatItWrote)
{
    struct TCase {
        QString Name;
        bool Allowed;
    };
    // The cases pin both length limits (4 refused and 5 allowed, 55 allowed and 56 refused) and
    // refuse a space and Polish letters. An allowed name expects an empty message, meaning that
    // Add raised nothing.
    for (const TCase& c : {TCase{QStringLiteral("abcd"), false}, TCase{QStringLiteral("abcde"), true},
                           TCase{QStringLiteral("JPK V7M.xml"), false}, TCase{QStringLiteral("JPK_żółw.xml"), false},
                           TCase{QString(55, u'a'), true}, TCase{QString(56, u'a'), false}}) {
        TJpkVatSubmission s = File();
        s.FileName = c.Name;
        const QString error = MessageOf<EJpkVatSubmissionError>([&] { Repo.Add(s); });
        const QString expected = c.Allowed ? QString() : QStringLiteral("Nazwa pliku JPK \"%1\" jest niedozwolona.").arg(c.Name);
        EXPECT_EQ(error, expected) << c.Name.toStdString();
    }
    // An Xml of nothing but whitespace counts as empty.
    TJpkVatSubmission empty = File();
    empty.Xml = QStringLiteral("  \n");
    EXPECT_EQ(MessageOf<EJpkVatSubmissionError>([&] { Repo.Add(empty); }), QStringLiteral("Plik JPK_VAT jest pusty."));
    // Year 0 lists all years. Only the two allowed names were stored, so a refused Add leaves no
    // row behind.
    EXPECT_EQ(Repo.GetSubmissions(Company, 0).size(), 2);

    TJpkVatSubmission s = File(2026, 4);
    s.Environment = TJpkEnvironment::jgeTest;
    s.Purpose = TJpkVatPurpose::jpCorrection;
    s.Variant = TJpkVatVariant::jvQuarterly;
    s.StatusCode = 200; // never taken from the caller
    Repo.Add(s);
    EXPECT_GT(s.Id, 0);
    EXPECT_GT(s.CreatedAt, 0);
    TJpkVatSubmission back;
    ASSERT_TRUE(Repo.FindById(s.Id, back));
    EXPECT_EQ(back.Environment, TJpkEnvironment::jgeTest);
    EXPECT_EQ(back.Purpose, TJpkVatPurpose::jpCorrection);
    EXPECT_EQ(back.Variant, TJpkVatVariant::jvQuarterly);
    EXPECT_TRUE(back.HasDeclaration);
    EXPECT_EQ(back.Payable, Currency::FromInt(1200));
    EXPECT_EQ(back.CarryForward, Currency::FromInt(345));
    // The 200 set above was ignored: a new file starts as 0, not sent, whatever the caller puts
    // there.
    EXPECT_EQ(back.StatusCode, 0);
    EXPECT_EQ(back.StateText(), QStringLiteral("Niewysłany"));
    EXPECT_EQ(back.AuthMethod, TJpkVatAuthMethod::jamNone);
    EXPECT_FALSE(back.CorrectionOpen);
    EXPECT_FALSE(back.External);

    // File() sets a carry-forward of 345 here too, yet it reads back as zero, since amounts are
    // kept only with a declaration.
    TJpkVatSubmission plain = File(2026, 5, false);
    Repo.Add(plain);
    ASSERT_TRUE(Repo.FindById(plain.Id, back));
    EXPECT_FALSE(back.HasDeclaration);
    EXPECT_EQ(back.CarryForward, Currency());
}

// Follows one file from unsent to in progress, accepted and rejected, so each step depends on the
// state left by the one before. The two refused calls at the start must leave the file unsent, or
// the real MarkSent would fail.
TEST_F(JpkVatRepositoryTest, SendingAndStatusMoveTheFileThroughItsStates)
{
    TJpkVatSubmission s = File();
    Repo.Add(s);
    EXPECT_EQ(MessageOf<EJpkVatSubmissionError>([&] { Repo.UpdateStatus(s.Id, TJpkStatus{200, {}, {}, {}, {}}); }),
              QStringLiteral("Plik nie został wysłany - brak stanu do sprawdzenia."));
    EXPECT_EQ(MessageOf<EJpkVatSubmissionError>(
                  [&] { Repo.MarkSent(s.Id, TJpkEnvironment::jgeTest, TJpkVatAuthMethod::jamAuthData, QStringLiteral("  "), QString()); }),
              QStringLiteral("Brak numeru referencyjnego wysyłki."));

    // The spaces around the reference are trimmed before storing. MarkSent itself sets status 120
    // with its description and gives SentAt and StatusAt the same time, so the file is in progress
    // before any UpdateStatus.
    Repo.MarkSent(s.Id, TJpkEnvironment::jgeTest, TJpkVatAuthMethod::jamQualifiedSignature, QStringLiteral(" ABC1 "), QStringLiteral("ewa"));
    ASSERT_TRUE(Repo.FindById(s.Id, s));
    EXPECT_EQ(s.StatusCode, 120);
    EXPECT_EQ(s.StatusDescription, QStringLiteral("Sesja zakończona, trwa weryfikacja dokumentu"));
    EXPECT_EQ(s.ReferenceNumber, QStringLiteral("ABC1"));
    EXPECT_EQ(s.Environment, TJpkEnvironment::jgeTest);
    EXPECT_EQ(s.AuthMethod, TJpkVatAuthMethod::jamQualifiedSignature);
    EXPECT_EQ(s.SentBy, QStringLiteral("ewa"));
    EXPECT_EQ(s.SentAt, s.StatusAt);
    EXPECT_TRUE(s.IsInProgress());
    EXPECT_EQ(s.StateText(), QStringLiteral("W trakcie weryfikacji: Sesja zakończona, trwa weryfikacja dokumentu"));
    EXPECT_EQ(MessageOf<EJpkVatSubmissionError>(
                  [&] { Repo.MarkSent(s.Id, TJpkEnvironment::jgeTest, TJpkVatAuthMethod::jamAuthData, QStringLiteral("X"), QString()); }),
              QStringLiteral("Plik %1 został już wysłany (numer referencyjny ABC1).").arg(s.FileName));

    // The second update brings no UPO and must not wipe the one already stored.
    Repo.UpdateStatus(s.Id, TJpkStatus{200, QStringLiteral("OK"), {}, QStringLiteral("<UPO/>"), {}});
    Repo.UpdateStatus(s.Id, TJpkStatus{200, QStringLiteral("OK"), {}, QString(), {}});
    ASSERT_TRUE(Repo.FindById(s.Id, s));
    EXPECT_EQ(s.Upo, QStringLiteral("<UPO/>"));
    EXPECT_EQ(s.StateText(), QStringLiteral("Przyjęty (UPO)"));

    // A later status still replaces an accepted one. The 600-character description is cut to 512,
    // and the reference number survives the change.
    Repo.UpdateStatus(s.Id, TJpkStatus{401, QString(600, u'x'), {}, {}, {}});
    ASSERT_TRUE(Repo.FindById(s.Id, s));
    EXPECT_TRUE(s.IsRejected());
    EXPECT_EQ(s.StatusDescription.size(), 512);
    EXPECT_TRUE(s.StateText().startsWith(QStringLiteral("Odrzucony: xxx")));
    EXPECT_EQ(s.ReferenceNumber, QStringLiteral("ABC1"));

    // Deletion depends on whether the file was sent, not on the outcome: even a rejected file has
    // to stay.
    EXPECT_EQ(MessageOf<EJpkVatSubmissionError>([&] { Repo.Delete(s.Id); }),
              QStringLiteral("Nie można usunąć pliku wysłanego do Ministerstwa Finansów."));
    TJpkVatSubmission found;
    EXPECT_TRUE(Repo.FindByReference(Company, 2026, 3, QStringLiteral(" ABC1"), found));
    EXPECT_EQ(found.Id, s.Id);

    // Same month as the sent file, which doesn't stop it from being deleted while it is unsent.
    TJpkVatSubmission unsent = File();
    Repo.Add(unsent);
    Repo.Delete(unsent.Id);
    Repo.Delete(unsent.Id); // a missing id does nothing
    EXPECT_FALSE(Repo.FindById(unsent.Id, found));
    // Unlike Delete, these three calls raise an error for a missing id. The std::function element
    // type lets lambdas of different types share one loop.
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { Repo.MarkSent(unsent.Id, TJpkEnvironment::jgeTest, TJpkVatAuthMethod::jamAuthData, QStringLiteral("R"), QString()); },
             [&] { Repo.UpdateStatus(unsent.Id, TJpkStatus()); },
             [&] { Repo.OpenForCorrection(unsent.Id, QString(), QStringLiteral("r")); }})
        EXPECT_EQ(MessageOf<EJpkVatSubmissionError>(call),
                  QStringLiteral("Plik JPK_VAT o identyfikatorze %1 nie istnieje.").arg(unsent.Id));
}

// Opening needs status 200, the production environment, a non-blank reason and the edit right, and
// works once per file. The three files share a period, so the check must look at the file itself
// and not at whether its month has an accepted one.
TEST_F(JpkVatRepositoryTest, OnlyAnAcceptedProductionFileOpensOnceAndOnlyWithTheEditRight)
{
    const TJpkVatSubmission accepted = Stored(2026, 3, TJpkEnvironment::jgeProduction, 200);
    const TJpkVatSubmission onTest = Stored(2026, 3, TJpkEnvironment::jgeTest, 200);
    const TJpkVatSubmission inProgress = Stored(2026, 3, TJpkEnvironment::jgeProduction, 120);
    const QString onlyAccepted = QStringLiteral("Do korekty otwiera się okres z przyjętym plikiem JPK_VAT (UPO).");
    EXPECT_EQ(MessageOf<EJpkVatSubmissionError>([&] { Repo.OpenForCorrection(onTest.Id, QString(), QStringLiteral("r")); }), onlyAccepted);
    EXPECT_EQ(MessageOf<EJpkVatSubmissionError>([&] { Repo.OpenForCorrection(inProgress.Id, QString(), QStringLiteral("r")); }), onlyAccepted);
    EXPECT_EQ(MessageOf<EJpkVatSubmissionError>([&] { Repo.OpenForCorrection(accepted.Id, QString(), QStringLiteral(" ")); }),
              QStringLiteral("Podaj powód otwarcia okresu do korekty."));

    // Added while the admin is still signed in, to have a deletable file when the rights are
    // reduced below.
    TJpkVatSubmission unsent = File();
    Repo.Add(unsent);
    // The new session user may view and add but not edit. Both opening and deleting need edit, so
    // both fail with ESessionRights.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("JPK_VAT:podglad"), QStringLiteral("JPK_VAT:dodawanie")});
    EXPECT_EQ(MessageOf<ESessionRights>([&] { Repo.OpenForCorrection(accepted.Id, QStringLiteral("ola"), QStringLiteral("błąd")); }),
              NoPermissionMessage(upEdit));
    EXPECT_EQ(MessageOf<ESessionRights>([&] { Repo.Delete(unsent.Id); }), NoPermissionMessage(upEdit));
    // The refused calls must have changed nothing: the period is still closed and the unsent file
    // still exists.
    TJpkVatSubmission back;
    ASSERT_TRUE(Repo.FindById(accepted.Id, back));
    EXPECT_FALSE(back.CorrectionOpen);
    EXPECT_TRUE(Repo.FindById(unsent.Id, back));

    // The edit right alone is enough to open the period. The reason is stored trimmed.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("JPK_VAT:edycja")});
    Repo.OpenForCorrection(accepted.Id, QStringLiteral("ola"), QStringLiteral("  zła stawka  "));
    ASSERT_TRUE(Repo.FindById(accepted.Id, back));
    EXPECT_TRUE(back.CorrectionOpen);
    EXPECT_EQ(back.OpenReason, QStringLiteral("zła stawka"));
    EXPECT_EQ(back.OpenedBy, QStringLiteral("ola"));
    EXPECT_GT(back.OpenedAt, 0);
    EXPECT_EQ(back.StateText(), QStringLiteral("Przyjęty (UPO) - otwarty do korekty"));
    EXPECT_EQ(MessageOf<EJpkVatSubmissionError>([&] { Repo.OpenForCorrection(accepted.Id, QString(), QStringLiteral("r")); }),
              QStringLiteral("Okres 03.2026 jest już otwarty do korekty."));
}

// Covers which file counts as accepted for a month, which earlier declaration supplies the
// carry-forward, and the order of the lists.
TEST_F(JpkVatRepositoryTest, AcceptedFilesAndPreviousDeclarations)
{
    // Neither an accepted test file nor a rejected production file makes the month accepted.
    Stored(2026, 3, TJpkEnvironment::jgeTest, 200);
    Stored(2026, 3, TJpkEnvironment::jgeProduction, 401);
    TJpkVatSubmission found;
    EXPECT_FALSE(Repo.FindAccepted(Company, 2026, 3, found));
    // With two accepted files for one month, the one added later wins.
    const TJpkVatSubmission older = Stored(2026, 3, TJpkEnvironment::jgeProduction, 200);
    const TJpkVatSubmission newer = Stored(2026, 3, TJpkEnvironment::jgeProduction, 200);
    ASSERT_TRUE(Repo.FindAccepted(Company, 2026, 3, found));
    EXPECT_EQ(found.Id, newer.Id);
    EXPECT_NE(found.Id, older.Id);

    // December 2025 serves the January cases across the year boundary. September 2026 is accepted
    // but has no declaration, so it must not be found.
    Stored(2025, 12, TJpkEnvironment::jgeProduction, 200);
    Stored(2026, 9, TJpkEnvironment::jgeProduction, 200, false);
    struct TCase {
        int Month;
        TJpkVatVariant Variant;
        bool Found;
    };
    const TJpkVatVariant q = TJpkVatVariant::jvQuarterly, m = TJpkVatVariant::jvMonthly;
    // Monthly looks at the month before, quarterly at the last month of the previous quarter.
    // Quarterly 4, 5 and 6 all reach March, while monthly 5 looks at April and finds nothing.
    // Quarterly 12 and monthly 10 both reach September, which has no declaration.
    for (const TCase& c : {TCase{6, q, true}, TCase{5, q, true}, TCase{4, q, true}, TCase{4, m, true}, TCase{5, m, false},
                           TCase{1, q, true}, TCase{1, m, true}, TCase{12, q, false}, TCase{10, m, false}}) {
        EXPECT_EQ(Repo.FindPreviousDeclaration(Company, 2026, c.Month, c.Variant, found), c.Found) << c.Month;
        EXPECT_EQ(Repo.PreviousCarryForward(Company, 2026, c.Month, c.Variant), c.Found ? Currency::FromInt(345) : Currency()) << c.Month;
        // found is reused between the cases, so a miss has to reset it; otherwise it would still
        // hold the file from an earlier case.
        if (!c.Found) {
            EXPECT_EQ(found.Id, 0) << c.Month;
        }
    }

    // Four files for March 2026 plus December 2025 and September 2026 make six, listed with the
    // highest id first.
    const TJpkVatSubmissions all = Repo.GetSubmissions(Company, 0);
    ASSERT_EQ(all.size(), 6);
    for (int i = 1; i < all.size(); ++i)
        EXPECT_GT(all[i - 1].Id, all[i].Id);
    EXPECT_EQ(Repo.GetSubmissions(Company, 2025).size(), 1);
    EXPECT_EQ(Repo.GetPeriodSubmissions(Company, 2026, 3).size(), 4);
    // Two files were added after newer, so in the descending list it stands at index 2. An unknown
    // id gives -1.
    EXPECT_EQ(IndexOfJpkVatSubmission(all, newer.Id), 2);
    EXPECT_EQ(IndexOfJpkVatSubmission(all, -5), -1);
}

// AddExternal stores a file that was already accepted elsewhere. It builds its own file name and,
// unlike Add, keeps the caller's status and UPO.
TEST_F(JpkVatRepositoryTest, FilesOfAPreviousProgramAreRecordedAccepted)
{
    TJpkVatSubmission s = File(2025, 11);
    // Add would refuse this name for its spaces. AddExternal replaces it with one made from the
    // period and the letters and digits of the reference, so " ABC-123 " gives ABC123, while the
    // stored reference keeps its hyphen.
    s.FileName = QStringLiteral("plik z poprzedniego programu.xml");
    s.ReferenceNumber = QStringLiteral(" ABC-123 ");
    s.StatusCode = 200;
    s.StatusDescription = QStringLiteral("Przyjęty");
    s.Upo = QStringLiteral("<UPO/>");
    // Both of these are overridden: the environment becomes production and the authentication
    // method becomes none.
    s.Environment = TJpkEnvironment::jgeTest;
    s.AuthMethod = TJpkVatAuthMethod::jamAuthData;
    Repo.AddExternal(s);
    EXPECT_EQ(s.FileName, QStringLiteral("JPK_V7M_2025-11_ABC123.xml"));
    EXPECT_TRUE(s.External);
    EXPECT_EQ(s.Environment, TJpkEnvironment::jgeProduction);
    TJpkVatSubmission back;
    ASSERT_TRUE(Repo.FindById(s.Id, back));
    EXPECT_EQ(back.FileName, QStringLiteral("JPK_V7M_2025-11_ABC123.xml"));
    EXPECT_EQ(back.ReferenceNumber, QStringLiteral("ABC-123"));
    EXPECT_EQ(back.Upo, QStringLiteral("<UPO/>"));
    EXPECT_EQ(back.AuthMethod, TJpkVatAuthMethod::jamNone);
    EXPECT_TRUE(back.External);
    // An external file counts as the accepted file of its month and can be opened for correction,
    // but its status can't be updated.
    EXPECT_TRUE(Repo.FindAccepted(Company, 2025, 11, back));
    EXPECT_EQ(MessageOf<EJpkVatSubmissionError>([&] { Repo.UpdateStatus(s.Id, TJpkStatus{401, {}, {}, {}, {}}); }),
              QStringLiteral("Plik złożono w poprzednim programie - stan i UPO pochodzą z tamtego programu."));
    Repo.OpenForCorrection(s.Id, QStringLiteral("jan"), QStringLiteral("korekta"));
    ASSERT_TRUE(Repo.FindById(s.Id, back));
    EXPECT_EQ(back.StateText(), QStringLiteral("Przyjęty (UPO) - poprzedni program - otwarty do korekty"));

    TJpkVatSubmission quarterly = File(2026, 6);
    quarterly.Variant = TJpkVatVariant::jvQuarterly;
    quarterly.FileName.clear();
    // The name takes only ASCII letters and digits of the reference, at most 20: ą and the hyphen
    // drop out, leaving b and 30 nines, cut to b and 19 nines. The quarterly variant changes V7M
    // to V7K.
    quarterly.ReferenceNumber = QStringLiteral("ąb-") + QString(30, u'9');
    quarterly.StatusCode = 200;
    quarterly.Upo = QStringLiteral("<UPO/>");
    Repo.AddExternal(quarterly);
    EXPECT_EQ(quarterly.FileName, QStringLiteral("JPK_V7K_2026-06_b") + QString(19, u'9') + QStringLiteral(".xml"));

    struct TCase {
        const char* Name;
        std::function<void(TJpkVatSubmission&)> Change;
        QString Message;
    };
    // Each case spoils one field of an otherwise valid file, so the message can only come from
    // that field.
    const QList<TCase> cases = {
        {"empty file", [](TJpkVatSubmission& S) { S.Xml.clear(); }, QStringLiteral("Plik JPK_VAT jest pusty.")},
        {"no reference", [](TJpkVatSubmission& S) { S.ReferenceNumber = QStringLiteral(" "); },
         QStringLiteral("Plik złożony w poprzednim programie wymaga numeru referencyjnego.")},
        {"rejected", [](TJpkVatSubmission& S) { S.StatusCode = 400; }, QStringLiteral("Z poprzedniego programu przenosi się tylko plik przyjęty (UPO).")},
        {"no UPO", [](TJpkVatSubmission& S) { S.Upo = QStringLiteral("  "); },
         QStringLiteral("Z poprzedniego programu przenosi się tylko plik przyjęty (UPO).")},
    };
    const int before = Repo.GetSubmissions(Company, 0).size();
    for (const auto& c : cases) {
        TJpkVatSubmission e = File(2025, 10);
        e.ReferenceNumber = QStringLiteral("R1");
        e.StatusCode = 200;
        e.Upo = QStringLiteral("<UPO/>");
        c.Change(e);
        EXPECT_EQ(MessageOf<EJpkVatSubmissionError>([&] { Repo.AddExternal(e); }), c.Message) << c.Name;
    }
    // None of the refused files may leave a row.
    EXPECT_EQ(Repo.GetSubmissions(Company, 0).size(), before);
}

// Values outside the known set must raise an error rather than be read as some default.
TEST_F(JpkVatRepositoryTest, StoredCodesOutsideTheirRulesAreRefusedOnReading)
{
    // The UPDATE below needs this row: if no row matched its id, the table's check would have
    // nothing to refuse and no exception would come.
    const TJpkVatSubmission s = Stored(2026, 3, TJpkEnvironment::jgeProduction, 0);
    EXPECT_EQ(JpkVatAuthMethodCaption(TJpkVatAuthMethod::jamNone), QString());
    EXPECT_EQ(MessageOf<EArgumentOutOfRange>([] { JpkVatAuthMethodFromOrdinal(4); }),
              QStringLiteral("Nieznany sposób uwierzytelnienia JPK: 4."));
    // The table's own checks keep "srodowisko" to PROD/TEST; the reader's rule is the same one.
    EXPECT_THROW(Db.Connection().ExecSQL(QStringLiteral("UPDATE rejestr_vat_jpk SET srodowisko = 'prd' WHERE id = %1").arg(s.Id)), Exception);
    // A repository without a connection is refused in the constructor, not at its first query.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TJpkVatSubmissionRepository r(nullptr); }),
              QStringLiteral("Pliki JPK_VAT wymagają połączenia z bazą danych."));
}
