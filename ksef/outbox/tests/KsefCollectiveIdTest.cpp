/*
 * Checks how collective identifiers of KSeF invoices are validated, found in text, requested,
 * stored and looked up. The plain tests call the checksum, search, Prepare and TranslateError code
 * directly, mostly with tables of cases. The fixture tests run the service against a fake server
 * and a test database: Generate reuses a stored identifier or posts for a new one and saves a row
 * per invoice, and InvoicesOf answers from those rows or else from KSeF. Results are judged by
 * returned values, recorded requests and stored rows. Polish messages are compared literally, so
 * rewording one in the program means changing it here too.
 */
#include "db/testing/FixedSessionUser.h"
#include "ksef/testing/KsefFakeTest.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "ksef/outbox/uKsefCollectiveIdService.h"
#include "ksef/outbox/uKsefDocumentServices.h"
#include "platform/testing/MessageOf.h"
#include "shell/uVerbilDocuments.h"
#include "ksef/testing/KsefFakeServer.h"
#include "ksef/testing/KsefRedirectTransport.h"
#include "platform/crypto/DataProtection.h"
#include "platform/data/DbQuery.h"
#include "platform/registry/UserRegistry.h"

#include <gtest/gtest.h>
#include <mutex>

namespace {

// Both numbers carry the same seller NIP, 5265877635, and are in the 35-character upper-case form.
// Tests pass them in lower case too and expect this form back.
const QString kA = QStringLiteral("5265877635-20260105-0100803C4E6A-6F");
const QString kB = QStringLiteral("5265877635-20260106-0100803C4E6B-70");

// Members are built in order of declaration, after the base class, so Service can take Repo and
// Transport from the base, and Ids can reach Service through its callback.
class KsefCollectiveIdTest : public TKsefFakeTest {
protected:
    void SetUp() override
    {
        TKsefFakeTest::SetUp();
        TKsefFakeServer::SaveTokenSignIn(Repo, Company);
        // An administrator is signed in by default, so rights do not get in the way of the other
        // tests. The test of the edit right replaces this user.
        TFixedSessionUser::Install(QStringLiteral("admin"), true);
    }
    // Counts only requests that create an identifier. The space that ends the prefix closes the
    // path, so a longer path or one with a query string is not counted.
    int Posts() const
    {
        int count = 0;
        for (const TLoopbackRequest& r : Fake.Requests())
            count += r.RequestLine.startsWith("POST /v2/collective-identifiers ") ? 1 : 0;
        return count;
    }
    // Gives the first column of the first row, or -1 when the query returns no row, which keeps
    // "no row" apart from a real count of 0.
    qint64 ValueOf(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Eof() ? -1 : q.Fields(0).AsInt64();
    }
    // Goes through Make, so number and currency are normalised as they are for real callers. The
    // amount is given as text to keep exact decimals such as 12.5 out of floating point.
    static TKsefCollectiveInvoice Invoice(const QString& ANumber, const char* AAmount, const QString& ADescription = QString())
    {
        return TKsefCollectiveInvoice::Make(ANumber, Currency::FromString(QString::fromLatin1(AAmount)), QStringLiteral("PLN"), ADescription);
    }

    TKsefService Service{&Repo, Transport};
    TKsefCollectiveIdService Ids{[this] { return &Service; }, &Db.Connection(), Company};
};

} // namespace

TEST(KsefCollectiveId, FormAndCheckOfIdentifiers)
{
    // Pins the checksum to a literal value. The identifiers below get their check part from the
    // same function, so on their own they would not reveal a changed algorithm.
    EXPECT_EQ(CollectiveIdChecksum(QStringLiteral("123456789")), QStringLiteral("F4"));
    const QString body = QStringLiteral("5265877635-IZ202602-00000000000A");
    const QString valid = body + QLatin1Char('-') + CollectiveIdChecksum(body);
    QString wrongCheck = valid;
    // The body has 32 characters, and the hyphen and two check characters make 35, so index 34 is
    // the last one. Swapping to 1 when it is 0, and to 0 otherwise, changes it whatever the
    // checksum was.
    wrongCheck[34] = wrongCheck[34] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    QString month13 = QStringLiteral("5265877635-IZ202613-00000000000A");
    // The checksum is computed from the body before anything is appended, so it is correct and
    // only month 13 can cause the refusal.
    month13 += QLatin1Char('-') + CollectiveIdChecksum(month13);
    // Surrounding white space and lower case are accepted. Refused are a wrong check character,
    // month 13, a text one character short, and kA, which has the right length but is an invoice
    // number with a date where IZ and the month belong.
    const struct {
        QString Text;
        bool Valid;
    } cases[] = {
        {valid, true}, {QStringLiteral("  ") + valid.toLower() + QStringLiteral("\n"), true}, {wrongCheck, false}, {month13, false},
        {valid.left(34), false}, {kA, false}, {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidCollectiveId(c.Text), c.Valid) << c.Text.toStdString();
    // The NIP is taken only from an identifier that passes validation: lower case is fine, but a
    // wrong check character gives an empty string although the ten digits are readable.
    EXPECT_EQ(CollectiveIdNip(valid.toLower()), QStringLiteral("5265877635"));
    EXPECT_EQ(CollectiveIdNip(wrongCheck), QString());
    // Make trims and upper-cases the number and the currency, and cuts the description to 512
    // characters, here from 600.
    const TKsefCollectiveInvoice made = TKsefCollectiveInvoice::Make(QStringLiteral(" ") + kA.toLower(), Currency::FromInt(5), QStringLiteral(" eur "),
                                                                     QStringLiteral(" ") + QString(600, QLatin1Char('x')));
    EXPECT_EQ(made.KsefNumber, kA);
    EXPECT_EQ(made.CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(made.Description.size(), 512);
}

TEST(KsefCollectiveId, IdentifiersAreFoundInFreeText)
{
    // The check part E4 is written out, so this test does not depend on CollectiveIdChecksum for
    // its main identifier.
    const QString id = QStringLiteral("5265877635-IZ202509-0123456789AB-E4");
    QString month13 = QStringLiteral("5265877635-IZ202513-0123456789AB");
    month13 += QLatin1Char('-') + CollectiveIdChecksum(month13);
    const QString other = QStringLiteral("7251801126-IZ202601-00000000000A");
    const QString otherId = other + QLatin1Char('-') + CollectiveIdChecksum(other);
    // Spaces and line breaks inside an identifier are bridged, and results come back in upper
    // case, once each, in order of first appearance. A wrong check part (E5 for E4) or month 13
    // gives nothing. A digit directly before or a letter directly after also rules the match out,
    // while slashes around it do not.
    const struct {
        QString Text;
        QStringList Found;
    } cases[] = {
        {QStringLiteral("zapłata 5265877635 -IZ2025 09-0123456789ab-e4"), {id}},
        {QStringLiteral("ZAPŁATA 52658\n77635-IZ202509-012345\r\n6789AB-E4 dziękujemy"), {id}},
        {id + QStringLiteral(" oraz ") + id.toLower() + QStringLiteral(", ") + otherId, {id, otherId}},
        {id.left(33) + QStringLiteral("E5"), {}},
        {month13, {}},
        {QStringLiteral("1") + id, {}},
        {id + QStringLiteral("F"), {}},
        {QStringLiteral("/") + id + QStringLiteral("/"), {id}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindCollectiveIds(c.Text), c.Found) << c.Text.toStdString();
}

TEST(KsefCollectiveId, InvoiceListsAreCheckedBeforeAnything)
{
    // The same invoice as kA in the 36-character form, with one more hyphen after the sixth of the
    // twelve hexadecimal characters.
    const QString kA36 = QStringLiteral("5265877635-20260105-010080-3C4E6A-6F");
    const auto list = [](std::initializer_list<TKsefCollectiveInvoice> AItems) { return TKsefCollectiveInvoices(AItems); };
    // Fills the fields directly instead of calling Make, so that blanks, lower case and bad
    // currency codes reach Prepare as they are.
    const auto inv = [](const QString& ANumber, const char* AAmount, const QString& ACurrency = QStringLiteral("PLN")) {
        TKsefCollectiveInvoice i;
        i.KsefNumber = ANumber;
        i.Amount = Currency::FromString(QString::fromLatin1(AAmount));
        i.CurrencyCode = ACurrency;
        return i;
    };
    TKsefCollectiveInvoices many;
    // Each index becomes twelve hexadecimal digits, which keeps the numbers distinct: 500 gives
    // 0000000001F4. Repeats therefore cannot be the reason for the refusal.
    for (int i = 0; i < 501; ++i)
        many.append(inv(QStringLiteral("5265877635-20260105-%1-6F").arg(i, 12, 16, QLatin1Char('0')).toUpper(), "1"));
    // An empty Error means that Prepare accepts the list. Positions in messages count from 1, and
    // numbers differing only in case are the same invoice even with different amounts. The last
    // row shows two tolerances: the currency of a zero amount is not checked, so "zł" passes
    // there, and an empty currency is allowed with a positive amount.
    const struct {
        const char* Name;
        TKsefCollectiveInvoices Invoices;
        QString Error;
    } cases[] = {
        {"one invoice", list({inv(kA, "1")}),
         QStringLiteral("Identyfikator zbiorczy obejmuje co najmniej 2 faktury - za jedną fakturę podaj w tytule przelewu jej numer KSeF.")},
        {"501 of 500", many, QStringLiteral("Identyfikator zbiorczy może obejmować najwyżej 500 faktur (wybrano 501) - podziel zapłatę na kilka "
                                            "przelewów.")},
        {"blank number", list({inv(kA, "1"), inv(QStringLiteral("  "), "1")}),
         QStringLiteral("Faktura nr 2 na liście nie ma numeru KSeF - identyfikator zbiorczy obejmuje tylko faktury z numerem KSeF.")},
        {"bad number", list({inv(QStringLiteral(" FV/1/2026 "), "1"), inv(kA, "1")}),
         QStringLiteral("Nieprawidłowy numer KSeF faktury: „FV/1/2026” (wzór: NIP-RRRRMMDD-12 znaków szesnastkowych-2 znaki, np. "
                        "5265877635-20261105-0100803C4E6A-6F).")},
        {"same in two cases", list({inv(kA, "1"), inv(kA.toLower(), "2")}),
         QStringLiteral("Faktura %1 jest na liście więcej niż raz - każdą fakturę podaj raz.").arg(kA)},
        {"negative", list({inv(kA, "-1"), inv(kB, "1")}), QStringLiteral("Kwota płatności za fakturę %1 nie może być ujemna.").arg(kA)},
        {"bad currency", list({inv(kA, "1", QStringLiteral(" zł ")), inv(kB, "1")}),
         QStringLiteral("Nieprawidłowy kod waluty „zł” płatności za fakturę %1 (3 litery, np. PLN).").arg(kA)},
        {"35 and 36 characters", list({inv(kA36, "0", QStringLiteral("zł")), inv(kB, "1", QString())}), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf([&] { TKsefCollectiveIdService::Prepare(c.Invoices, 500); }), c.Error) << c.Name;
    // A limit of 0 does not forbid the list; two invoices still pass. Amount 0 becomes a record
    // without a payment, while 12.5 with no currency becomes a payment in PLN.
    const TKsefCollectiveIdInvoices records = TKsefCollectiveIdService::Prepare(list({inv(kA36, "0"), inv(kB, "12.5", QString())}), 0);
    EXPECT_FALSE(records[0].HasPayment);
    EXPECT_TRUE(records[1].HasPayment);
    EXPECT_EQ(records[1].CurrencyCode, QStringLiteral("PLN"));
}

TEST(KsefCollectiveId, KsefRefusalsAreExplainedByCode)
{
    // One number is in lower case and both sit inside prose, so the translation has to pick them
    // out and restore upper case.
    const QString details = QStringLiteral("Faktury: %1; %2").arg(kA.toLower(), kB);
    // Status and code choose the text together: 71001 is translated with status 400 but not with
    // 500. The numbers found in Details decide between singular, plural and a general sentence
    // without numbers. For 21405 Details is quoted, or the KSeF message when Details is empty.
    const struct {
        int Status, Code;
        QString Details;
        QString Text; // empty: no translation
    } cases[] = {
        {400, 71002, details,
         QStringLiteral("Faktury %1, %2 są już w największej dopuszczalnej liczbie identyfikatorów zbiorczych (132) - zapłać za nie osobnymi "
                        "przelewami z numerem KSeF w tytule.")
             .arg(kA, kB)},
        {400, 71002, kA, QStringLiteral("Faktura %1 jest już w największej dopuszczalnej liczbie identyfikatorów zbiorczych (132) - zapłać za nią "
                                        "osobnym przelewem z numerem KSeF w tytule.")
                             .arg(kA)},
        {400, 71001, QString(), QStringLiteral("Co najmniej jedna faktura nie istnieje w KSeF - sprawdź numery KSeF faktur.")},
        {400, 71001, details, QStringLiteral("Faktury %1, %2 nie istnieją w KSeF - sprawdź ich numery KSeF.").arg(kA, kB)},
        {400, 71004, kB, QStringLiteral("Faktury mają różnych sprzedawców - identyfikator zbiorczy obejmuje faktury jednego sprzedawcy. Inny "
                                        "sprzedawca: faktura %1.")
                             .arg(kB)},
        {400, 71005, QString(), QStringLiteral("Numer KSeF faktury powtarza się na liście - każdą fakturę podaj raz.")},
        {400, 21405, QStringLiteral("invoices[1].payment.amount"),
         QStringLiteral("KSeF odrzucił dane identyfikatora zbiorczego: invoices[1].payment.amount")},
        {400, 21405, QString(), QStringLiteral("KSeF odrzucił dane identyfikatora zbiorczego: Komunikat KSeF.")},
        {400, 71003, kA, QString()},
        {500, 71001, kA, QString()},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<EKsefCollectiveIdError> e =
            TKsefCollectiveIdService::TranslateError(EKsefError(QStringLiteral("Komunikat KSeF."), c.Status, c.Code, c.Details));
        // A null result means there is no translation; it is turned into an empty string to be
        // compared with the table.
        EXPECT_EQ(e ? e->Message() : QString(), c.Text) << c.Status << " " << c.Code;
    }
    // Status 403 is translated even with code 0, and the original message is kept at the end as
    // details.
    EXPECT_TRUE(TKsefCollectiveIdService::TranslateError(EKsefError(QStringLiteral("x"), 403, 0, QString()))->Message().endsWith(
        QStringLiteral("Szczegóły: x")));
    EXPECT_EQ(TKsefCollectiveIdService::TranslateError(EKsefRateLimit(QStringLiteral("x"), 5, QString())), nullptr);
    // The type of the error counts as well as its numbers: status 400 with code 71001 is
    // translated for a plain EKsefError, as in the table above, but gives null for an
    // authentication error.
    EXPECT_EQ(TKsefCollectiveIdService::TranslateError(EKsefAuthError(QStringLiteral("x"), 400, 71001, QString())), nullptr);
    // A number glued to a letter is not one; each is found once.
    EXPECT_EQ(TKsefCollectiveIdService::KsefNumbersIn(QStringLiteral("x") + kB + QStringLiteral(" ") + kA.toLower() + QStringLiteral(",") + kA),
              QStringList({kA}));
}

TEST_F(KsefCollectiveIdTest, OneInvoiceIsRefusedWithoutTouchingKsefOrTheDatabase)
{
    EXPECT_EQ(MessageOf([&] { Ids.Generate({Invoice(kA, "100")}); }),
              QStringLiteral("Identyfikator zbiorczy obejmuje co najmniej 2 faktury - za jedną fakturę podaj w tytule przelewu jej numer KSeF."));
    // Looks at all requests, not just Posts, so even a sign-in or a question about the limit would
    // fail the test.
    EXPECT_TRUE(Fake.Requests().isEmpty());
    EXPECT_EQ(ValueOf(QStringLiteral("SELECT COUNT(*) FROM ksef_identyfikator_zbiorczy")), 0);
}

TEST_F(KsefCollectiveIdTest, UnusedIdentifierOfTheSameInvoicesAndPaymentsIsUsedAgain)
{
    const QString first = Ids.Generate({Invoice(kA, "100.00", QStringLiteral("zapłata A")), Invoice(kB, "50.00")});
    EXPECT_TRUE(IsValidCollectiveId(first));
    EXPECT_EQ(Posts(), 1);
    EXPECT_EQ(ValueOf(QStringLiteral("SELECT MAX(wersja) FROM wersja_bazy WHERE modul = 'KSeFIdentyfikatory'")), 1);
    // One row is stored for each invoice, so an identifier of two invoices gives two rows, marked
    // as generated in the program.
    EXPECT_EQ(ValueOf(QStringLiteral("SELECT COUNT(*) FROM ksef_identyfikator_zbiorczy WHERE wygenerowany_w_programie = 1")), 2);

    // Order of invoices, letter case, description and the way an amount is written (50 or 50.00)
    // do not matter for reuse. The count of posts stays at 1.
    EXPECT_EQ(Ids.Generate({Invoice(kB, "50", QStringLiteral("inny opis")), Invoice(kA.toLower(), "100")}), first);
    EXPECT_EQ(Posts(), 1);

    // A single changed amount, 60 instead of 50, is enough to need a new identifier.
    const QString second = Ids.Generate({Invoice(kB, "60.00"), Invoice(kA, "100.00")});
    EXPECT_NE(second, first);
    EXPECT_EQ(Posts(), 2);

    // Once a transfer carries it, the same invoices get a new identifier.
    // The transfers' own table may exist already where their module is linked in; a bare one stands in.
    Db.Connection().ExecSQL(QStringLiteral("DROP TABLE IF EXISTS przelew"));
    Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE przelew (id INTEGER PRIMARY KEY, identyfikator_zbiorczy VARCHAR(35))"));
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO przelew (identyfikator_zbiorczy) VALUES ('%1')").arg(first));
    // The table was replaced through plain SQL after Generate had already used this connection, so
    // the table cache is cleared before the next call looks for transfers.
    TDbTableCache::Forget(Db.Connection());
    // Repeats the invoices and amounts of the first call. That identifier is now in a transfer and
    // the second one has other amounts, so a third post is needed.
    const QString third = Ids.Generate({Invoice(kA, "100.00"), Invoice(kB, "50.00")});
    EXPECT_NE(third, first);
    EXPECT_EQ(Posts(), 3);
}

TEST_F(KsefCollectiveIdTest, KsefLimitAndRefusalsReachTheCaller)
{
    Fake.SetCollectiveIdLimit(1); // below 2: the program's own limit stands
    TKsefCollectiveInvoices many;
    for (int i = 0; i < 501; ++i)
        many.append(Invoice(QStringLiteral("5265877635-20260105-%1-6F").arg(i, 12, 16, QLatin1Char('0')).toUpper(), "1"));
    EXPECT_EQ(MessageOf([&] { Ids.Generate(many); }),
              QStringLiteral("Identyfikator zbiorczy może obejmować najwyżej 500 faktur (wybrano 501) - podziel zapłatę na kilka przelewów."));
    // Counts posts rather than all requests, because the limit itself is held by the server and
    // asking for it is not what is being ruled out.
    EXPECT_EQ(Posts(), 0);

    // The failure applies to the next creation request only, so it is set again before the second
    // refusal.
    Fake.FailNextCollectiveId(400, 71002, {kA, kB});
    EXPECT_EQ(MessageOf([&] { Ids.Generate({Invoice(kA, "1"), Invoice(kB, "2")}); }),
              QStringLiteral("Faktury %1, %2 są już w największej dopuszczalnej liczbie identyfikatorów zbiorczych (132) - zapłać za nie "
                             "osobnymi przelewami z numerem KSeF w tytule.")
                  .arg(kA, kB));
    Fake.FailNextCollectiveId(403, 0);
    EXPECT_TRUE(MessageOf([&] { Ids.Generate({Invoice(kA, "1"), Invoice(kB, "2")}); })
                    .startsWith(QStringLiteral("Brak uprawnienia w KSeF do identyfikatorów zbiorczych")));
    // Neither refused attempt may leave rows behind, or a later Generate could find an identifier
    // that KSeF did not issue.
    EXPECT_EQ(ValueOf(QStringLiteral("SELECT COUNT(*) FROM ksef_identyfikator_zbiorczy")), 0);
}

TEST_F(KsefCollectiveIdTest, InvoicesOfComeFromTheStoreOrFromKsef)
{
    const QString id = Ids.Generate({Invoice(kA, "100"), Invoice(kB, "0")});
    // Taken after Generate, so the comparison below shows that the lookup, even in lower case,
    // made no request of its own.
    const qsizetype requests = Fake.Requests().size();
    EXPECT_EQ(Ids.InvoicesOf(id.toLower()), QStringList({kA, kB}));
    EXPECT_EQ(Fake.Requests().size(), requests);

    // Known to KSeF only: asked there, stored as read from KSeF, then answered from the store.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM ksef_identyfikator_zbiorczy"));
    EXPECT_EQ(Ids.InvoicesOf(id), QStringList({kA, kB}));
    EXPECT_EQ(ValueOf(QStringLiteral("SELECT COUNT(*) FROM ksef_identyfikator_zbiorczy WHERE wygenerowany_w_programie = 0")), 2);
    // The zero payment of kB comes back from KSeF as no payment and is stored as NULL, while kA
    // keeps its 100.
    EXPECT_EQ(ValueOf(QStringLiteral("SELECT COUNT(*) FROM ksef_identyfikator_zbiorczy WHERE kwota IS NULL")), 1);
    const qsizetype asked = Fake.Requests().size();
    EXPECT_EQ(Ids.InvoicesOf(id), QStringList({kA, kB}));
    EXPECT_EQ(Fake.Requests().size(), asked);
    // Read from KSeF only, it is never used again for new transfers.
    EXPECT_NE(Ids.Generate({Invoice(kA, "100"), Invoice(kB, "0")}), id);

    const QString body = QStringLiteral("5265877635-IZ202602-0000000000FF");
    // The form and checksum are correct, so the empty answer comes from the identifier being
    // unknown, not from validation. Neither this nor a malformed text raises an error.
    const QString unknown = body + QLatin1Char('-') + CollectiveIdChecksum(body);
    EXPECT_TRUE(Ids.InvoicesOf(unknown).isEmpty());
    EXPECT_TRUE(Ids.InvoicesOf(QStringLiteral("nie-identyfikator")).isEmpty());
}

TEST_F(KsefCollectiveIdTest, StoringNeedsTheEditRightOnTransfersOrSettlements)
{
    const TKsefCollectiveIdEntries entries{MakeCollectiveIdEntry(QStringLiteral("5265877635-IZ202602-0000000000FF-") +
                                                                     CollectiveIdChecksum(QStringLiteral("5265877635-IZ202602-0000000000FF")),
                                                                 kA, false, Currency(), QString(), QString(), true)};
    // Viewing transfers and adding settlements together are not enough. The edit right on either
    // module alone is, and with nobody signed in saving is refused.
    struct {
        bool SignedIn;
        QStringList Granted;
        bool Allowed;
    } const cases[] = {
        {false, {}, false},
        {true, {QStringLiteral("TRANSFERS:przegladanie"), QStringLiteral("SETTLEMENTS:dodawanie")}, false},
        {true, {QStringLiteral("TRANSFERS:edycja")}, true},
        {true, {QStringLiteral("SETTLEMENTS:edycja")}, true},
    };
    // Save is called on the repository directly, which shows that the right is checked there and
    // not only in the service.
    TKsefCollectiveIdRepository store(&Db.Connection(), Company);
    for (const auto& c : cases) {
        // Removes the user of the previous case, so the first case really runs with nobody signed
        // in.
        SetSessionUser(nullptr);
        if (c.SignedIn)
            TFixedSessionUser::InstallGranted(QStringLiteral("kasia"), c.Granted);
        // Clears what an earlier allowed case saved, so that each Save starts from an empty table.
        Db.Connection().ExecSQL(QStringLiteral("DELETE FROM ksef_identyfikator_zbiorczy"));
        const qsizetype requests = Fake.Requests().size();
        if (c.Allowed) {
            EXPECT_EQ(store.Save(entries), 1) << c.Granted.join(u',').toStdString();
        } else {
            EXPECT_EQ(MessageOf([&] { store.Save(entries); }), NoPermissionMessage(TUserPermission::upEdit));
            // Generating is refused before KSeF is asked.
            EXPECT_EQ(MessageOf([&] { Ids.Generate({Invoice(kA, "1"), Invoice(kB, "2")}); }), NoPermissionMessage(TUserPermission::upEdit));
            EXPECT_EQ(Fake.Requests().size(), requests);
            EXPECT_EQ(ValueOf(QStringLiteral("SELECT COUNT(*) FROM ksef_identyfikator_zbiorczy")), 0);
        }
    }
    // Looking up an identifier known only to KSeF is a read: answered, not kept.
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    // The administrator creates the identifier, since the user who looks it up below may only view
    // transfers. Deleting the rows then leaves KSeF as the only source.
    const QString id = Ids.Generate({Invoice(kA, "100"), Invoice(kB, "0")});
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM ksef_identyfikator_zbiorczy"));
    TFixedSessionUser::InstallGranted(QStringLiteral("kasia"), {QStringLiteral("TRANSFERS:przegladanie")});
    EXPECT_EQ(Ids.InvoicesOf(id), QStringList({kA, kB}));
    EXPECT_EQ(ValueOf(QStringLiteral("SELECT COUNT(*) FROM ksef_identyfikator_zbiorczy")), 0);
}

TEST(KsefDocumentServices, HubGetsNoKsefWithoutACompany)
{
    // With no session set the hub has no company. Asking for the KSeF service then raises a
    // message for the user, whereas the collective identifiers are simply null, so callers must
    // check for that.
    RegisterKsefDocumentServices();
    TVerbilDocuments hub;
    EXPECT_EQ(MessageOf([&] { hub.KsefService(); }), QStringLiteral("Wybierz firmę - KSeF dotyczy wybranej firmy."));
    EXPECT_EQ(hub.KsefCollectiveIds(), nullptr);
}
