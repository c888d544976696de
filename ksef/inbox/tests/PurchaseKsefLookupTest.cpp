// The purchase look-up by KSeF number or QR code: its answers from the program and the inbox, the range it
// asks KSeF for, the fetch's answers to what a source says, and the whole road against the loopback fake.

#include "ksef/inbox/tests/KsefInboxTestSupport.h"
#include "ksef/inbox/uPurchaseKsefLookup.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using S = TPurchaseKsefLookupState;

// Follows a key read from a scan, either a KSeF number or the data of a QR code, to a purchase in
// the program. Find answers from the database alone, Fetch asks a source without storing anything,
// and Apply records what was fetched and turns it into an answer; FindOrDownload joins these
// steps. Most tests take the steps one by one, with a scripted source where the reply of KSeF
// matters. The last one runs the joined path against the loopback fake, then over an invoice
// already waiting in the inbox.
class PurchaseKsefLookupTest : public KsefInboxFixture {
protected:
    // Saves an approved purchase with no KSeF number, so a look-up can reach it by supplier and
    // date or by the digest of its file. The copy is returned after Save because the tests need
    // the id given there.
    TPurchaseInvoice SupplierPurchase(const QString& ANumber, TDateTime AIssue)
    {
        TPurchaseInvoice p = NewPurchaseInvoice(Company, AIssue);
        p.State = TPurchaseState::pstApproved;
        p.Number = ANumber;
        p.SupplierName = QStringLiteral("ABC AGD sp. z o. o.");
        p.SupplierCountry = QStringLiteral("PL");
        // Written with dashes while the keys use other spellings of the same digits, so a match
        // shows that the punctuation is ignored.
        p.SupplierTaxId = QStringLiteral("999-999-99-99");
        p.IssueDate = p.PurchaseDate = p.ReceiptDate = AIssue;
        p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), Currency::FromString(QStringLiteral("100.00")),
                                        Currency::FromString(QStringLiteral("23.00")), false)};
        Purchases.Save(p, QStringLiteral("jan"));
        return p;
    }
    // Takes no source: it is passed to Fetch or FindOrDownload when needed, so Find can't reach
    // KSeF.
    TPurchaseKsefLookup Lookup{&Db.Connection(), Company};
};

// A source that answers as the test sets it.
class TScriptedSource : public IPurchaseKsefSource, public IPurchaseKsefLinkSource {
public:
    QString EnvironmentCode() override { return QStringLiteral("PROD"); }
    // Both ways of searching ignore their arguments and give the same scripted answer, so any
    // refusal seen in a test is made by Fetch itself.
    bool FindPurchase(const QString&, TKsefInvoiceMetadata& AMetadata) override { return Answer(AMetadata); }
    bool FindPurchaseByLink(const QString&, TDateTime, const QString&, TKsefInvoiceMetadata& AMetadata) override { return Answer(AMetadata); }
    QByteArray Download(const TKsefInvoiceMetadata&) override { return File; }
    void Finish() override {}

    bool Found = true;
    // Seconds to wait. Zero or more makes the search throw the rate limit, so a negative value is
    // needed for a normal answer.
    int RetryAfter = -1;
    TKsefInvoiceMetadata Metadata;
    QByteArray File;

private:
    // The limit is checked first and wins over Found. The metadata is filled in even when the
    // answer is that nothing was found.
    bool Answer(TKsefInvoiceMetadata& AMetadata)
    {
        if (RetryAfter >= 0)
            throw EKsefRateLimit(QStringLiteral("429"), RetryAfter, QString());
        AMetadata = Metadata;
        return Found;
    }
};

} // namespace

TEST_F(PurchaseKsefLookupTest, KeysThatNeedNoSearchAreAnsweredAtOnce)
{
    const TDateTime day = EncodeDate(2026, 2, 15);
    // The first cases leave Environment empty because their answers don't depend on it. "PL-" has
    // no digit of a NIP, so that key counts as unread in spite of its date and digest. " abc " is
    // trimmed and upper-cased before the message quotes it, and "test" from the QR code is shown
    // as TEST.
    struct TCase {
        const char* Name;
        TPurchaseKsefKey Key;
        QString Environment;
        S State;
        QString Message;
    } cases[] = {
        {"empty", {}, {}, S::pksNotFound, QStringLiteral("Na skanie nie odczytano numeru KSeF ani kodu QR faktury.")},
        {"QR without a NIP digit", TPurchaseKsefKey::Make({}, QStringLiteral("PL-"), day, QStringLiteral("abc="), {}), {}, S::pksNotFound,
         QStringLiteral("Na skanie nie odczytano numeru KSeF ani kodu QR faktury.")},
        {"not a KSeF number", TPurchaseKsefKey::Make(QStringLiteral(" abc "), {}, 0, {}, {}), {}, S::pksError,
         QStringLiteral("Nieprawidłowy numer KSeF: „ABC”.")},
        {"the company's own number", TPurchaseKsefKey::Make(InboxKsefNumber(QStringLiteral("5265877635"), QDate(2026, 2, 15), 1), {}, 0, {}, {}), {},
         S::pksError,
         QStringLiteral("Numer KSeF %1 ma NIP firmy - to faktura sprzedaży firmy, nie zakup.")
             .arg(InboxKsefNumber(QStringLiteral("5265877635"), QDate(2026, 2, 15), 1))},
        {"a number not in the program", TPurchaseKsefKey::Make(InboxKsefNumber(QStringLiteral("9999999999"), QDate(2026, 2, 15), 1), {}, 0, {}, {}),
         QStringLiteral("PROD"), S::pksNeedsDownload,
         QStringLiteral("Faktury %1 nie ma w programie - można ją pobrać z KSeF.").arg(InboxKsefNumber(QStringLiteral("9999999999"), QDate(2026, 2, 15), 1))},
        {"QR of another environment", TPurchaseKsefKey::Make({}, QStringLiteral("9999999999"), day, QStringLiteral("abc="), QStringLiteral("test")),
         QStringLiteral("PROD"), S::pksError,
         QStringLiteral("Kod QR faktury (NIP sprzedawcy 9999999999, wystawiona 15.02.2026) pochodzi ze środowiska KSeF TEST, a firma pracuje w "
                        "środowisku PROD - faktury nie można pobrać.")},
    };
    for (const TCase& c : cases) {
        // Names the failing case in the output, as the same assertions run for each of them.
        SCOPED_TRACE(c.Name);
        const TPurchaseKsefLookupResult r = Lookup.Find(c.Key, c.Environment);
        EXPECT_EQ(r.State, c.State);
        EXPECT_EQ(r.Message, c.Message);
    }
    // The message quotes the malformed text, but the field stays empty, so a caller can't pass it
    // on as a number.
    EXPECT_EQ(Lookup.Find(cases[2].Key, {}).KsefNumber, QString()) << "no number for a malformed one";
}

TEST_F(PurchaseKsefLookupTest, OneSupplierPurchaseOnTheQrDateIsProbableTwoAreNot)
{
    const TDateTime day = EncodeDate(2026, 2, 15);
    // No stored file has this digest yet, so the look-up has to fall back on the supplier and the
    // issue date.
    const TPurchaseKsefKey key = TPurchaseKsefKey::Make({}, QStringLiteral("PL 999-999-99-99"), day, QStringLiteral("c2tyb3Q="), {});
    const TPurchaseInvoice first = SupplierPurchase(QStringLiteral("FZ/1/2026"), day);
    SupplierPurchase(QStringLiteral("FZ/0/2026"), day - 1); // another day does not count

    const TPurchaseKsefLookupResult one = Lookup.Find(key, QStringLiteral("PROD"));
    EXPECT_EQ(one.State, S::pksFound);
    // Supplier and day agree but nothing proves it is the same document, so the answer is marked
    // for the user to confirm.
    EXPECT_TRUE(one.Probable);
    EXPECT_EQ(one.PurchaseId, first.Id);
    EXPECT_TRUE(one.Message.startsWith(QStringLiteral("Faktura zakupu FZ/1/2026 (ABC AGD sp. z o. o., wystawiona 15.02.2026) - jedyna faktura")));

    // A second purchase from the same supplier on the same day. With two candidates none is
    // chosen, and the look-up offers the download instead.
    SupplierPurchase(QStringLiteral("FZ/2/2026"), day);
    const TPurchaseKsefLookupResult two = Lookup.Find(key, QStringLiteral("PROD"));
    EXPECT_EQ(two.State, S::pksNeedsDownload);
    EXPECT_FALSE(two.Probable);
    EXPECT_FALSE(two.HasPurchase());

    // The file's digest is surer than the supplier and date.
    Purchases.SaveXml(first.Id, QString::fromUtf8(InvoiceFile(QStringLiteral("FZ/1/2026"))), QStringLiteral("KSeF"));
    // Read back from the table, so the key holds the digest exactly as the store writes it.
    const QString digest = Scalar(QStringLiteral("SELECT skrot_pliku FROM faktura_zakupu_plik"));
    // Two purchases still share this supplier and day, so a sure answer here can come only from
    // the digest.
    const TPurchaseKsefLookupResult byDigest =
        Lookup.Find(TPurchaseKsefKey::Make({}, QStringLiteral("9999999999"), day, digest, {}), QStringLiteral("PROD"));
    EXPECT_EQ(byDigest.State, S::pksFound);
    EXPECT_FALSE(byDigest.Probable);
    EXPECT_TRUE(byDigest.Message.endsWith(QStringLiteral("znaleziona po kodzie QR (skrót pliku faktury).")));
}

TEST_F(PurchaseKsefLookupTest, SearchRangeOfANumberAndOfAQrDay)
{
    TDateTime from = 0, to = 0;
    const TDateTime now = EncodeDateTime(2026, 1, 12, 15, 0, 0, 0);
    // The number is accepted with spaces around it and a lower-case ending. Its date, 10 January,
    // gives a range from two days earlier, 8 January, which here ends at now.
    ASSERT_TRUE(TKsefServicePurchaseSource::SearchRange(QStringLiteral(" 9999999999-20260110-0000000000AB-1f "), now, from, to));
    EXPECT_EQ(from, EncodeDate(2026, 1, 8));
    EXPECT_EQ(to, now);
    // In turn: month 13, a wrong character in place of the first dash, and a number cut off after
    // the year.
    for (const char* bad : {"9999999999-20261310-0000000000AB-1F", "9999999999x20260110-0000000000AB-1F", "9999999999-2026"})
        EXPECT_FALSE(TKsefServicePurchaseSource::SearchRange(QString::fromLatin1(bad), now, from, to)) << bad;
    EXPECT_FALSE(TKsefServicePurchaseSource::SearchRange(QStringLiteral("9999999999-20260201-0000000000AB-1F"), now, from, to))
        << "a date after now";
    // The hour is dropped, and the range runs from one day before the issue date to three days
    // after it: 1 January gives 31 December to 4 January, across the turn of the year.
    ASSERT_TRUE(TKsefServicePurchaseSource::LinkSearchRange(EncodeDateTime(2026, 1, 1, 9, 0, 0, 0), now, from, to));
    EXPECT_EQ(from, EncodeDate(2025, 12, 31));
    EXPECT_EQ(to, EncodeDate(2026, 1, 4));
    // A zero date means that the code had none, and there is nothing to build a range from.
    EXPECT_FALSE(TKsefServicePurchaseSource::LinkSearchRange(0, now, from, to));

    // The source asks KSeF for that range as the buyer, by invoicing date.
    TKsefServicePurchaseSource source(Service.get(), Company);
    // A fixed clock makes the range in the request predictable, as its end is the current time.
    source.Clock = [now] { return now; };
    TKsefInvoiceMetadata m;
    // The fake has no invoice listed, so nothing is found, but the request is recorded and can be
    // examined.
    EXPECT_FALSE(source.FindPurchase(QStringLiteral("9999999999-20260110-0000000000AB-1F"), m));
    QJsonObject query;
    // Requests to other addresses are passed over; if several match, the last one is kept.
    for (const TLoopbackRequest& r : Fake.Requests())
        if (r.RequestLine.contains("/invoices/query/metadata"))
            query = QJsonDocument::fromJson(r.Body).object();
    // Subject2 is the buyer in the KSeF interface, so the search covers purchases and not the
    // company's sales.
    EXPECT_EQ(query.value(QStringLiteral("subjectType")).toString(), QStringLiteral("Subject2"));
    const QJsonObject range = query.value(QStringLiteral("dateRange")).toObject();
    EXPECT_EQ(range.value(QStringLiteral("dateType")).toString(), QStringLiteral("Invoicing"));
    // The start of the text is compared, which leaves out whatever follows the seconds.
    EXPECT_TRUE(range.value(QStringLiteral("from")).toString().startsWith(QStringLiteral("2026-01-08T00:00:00"))) << range.value("from").toString().toStdString();
    EXPECT_TRUE(range.value(QStringLiteral("to")).toString().startsWith(QStringLiteral("2026-01-12T15:00:00"))) << range.value("to").toString().toStdString();
}

TEST_F(PurchaseKsefLookupTest, FetchAnswersWhatTheSourceSays)
{
    const QString number = InboxKsefNumber(QStringLiteral("9999999999"), QDate(2026, 2, 15), 3);
    const TPurchaseKsefKey byLink = TPurchaseKsefKey::Make({}, QStringLiteral("9999999999"), EncodeDate(2026, 2, 15), QStringLiteral("QR="), {});
    // Without a source the answer is a message to the user, not an exception.
    EXPECT_EQ(TPurchaseKsefLookup::Fetch(number, nullptr, {}).Message,
              QStringLiteral("Połączenie z KSeF jest niedostępne - sprawdź ustawienia KSeF firmy."));

    TScriptedSource source;
    source.Metadata.KsefNumber = number.toLower();
    // Differs from the digest in the key. An invoice found by a QR code must have the digest of
    // that code, or another document could be saved in its place.
    source.Metadata.InvoiceHash = QStringLiteral("INNY=");
    EXPECT_EQ(TPurchaseKsefLookup::Fetch(byLink, &source, {}).Message,
              QStringLiteral("Nie pobrano faktury z KSeF: KSeF zwrócił fakturę o innym skrócie pliku niż w kodzie QR."));
    source.Metadata.InvoiceHash = QStringLiteral("QR=");
    source.Metadata.FormCode = QStringLiteral("FA");
    source.File = "<Faktura/>";
    const TPurchaseKsefFetch found = TPurchaseKsefLookup::Fetch(byLink, &source, {});
    EXPECT_TRUE(found.Found);
    EXPECT_EQ(found.KsefNumber, number) << "the number KSeF gave, upper-cased";
    EXPECT_EQ(found.Data, QByteArray("<Faktura/>"));

    source.Found = false;
    const TPurchaseKsefFetch missing = TPurchaseKsefLookup::Fetch(number, &source, {});
    EXPECT_TRUE(missing.NotInKsef);
    // An invoice missing from KSeF has a state of its own, so the caller can tell it from a failed
    // attempt.
    EXPECT_EQ(Lookup.Apply(missing, QStringLiteral("PROD"), QStringLiteral("jan")).State, S::pksNotInKsef);
    // The wait is rounded up to whole minutes: 61 seconds give 2, since after 1 minute the limit
    // would still hold.
    source.RetryAfter = 61;
    EXPECT_EQ(TPurchaseKsefLookup::Fetch(number, &source, {}).Message, QStringLiteral("Przekroczono limit zapytań do KSeF - spróbuj ponownie za 2 min."));
    // Zero is still a refusal, but with no time to name, so the message says "later".
    source.RetryAfter = 0;
    const TPurchaseKsefFetch limited = TPurchaseKsefLookup::Fetch(number, &source, {});
    EXPECT_EQ(limited.Message, QStringLiteral("Przekroczono limit zapytań do KSeF - spróbuj ponownie później."));
    // A refused query says nothing about whether the invoice exists, so it must not end as not in
    // KSeF.
    EXPECT_EQ(Lookup.Apply(limited, QStringLiteral("PROD"), QStringLiteral("jan")).State, S::pksError);

    // Found with a structure the program does not read: listed as skipped, answered with why.
    source.RetryAfter = -1;
    source.Found = true;
    source.Metadata.KsefNumber = number;
    source.Metadata.FormCode = QStringLiteral("PEF");
    source.Metadata.FormSystemCode = QStringLiteral("PEF (3)");
    const TPurchaseKsefFetch unreadable = TPurchaseKsefLookup::Fetch(number, &source, {});
    // The source still holds a file from the earlier step, so empty data shows that Fetch did not
    // take the file of a structure the program can't read.
    EXPECT_TRUE(unreadable.Data.isEmpty());
    const TPurchaseKsefLookupResult r = Lookup.Apply(unreadable, QStringLiteral("PROD"), QStringLiteral("jan"));
    EXPECT_EQ(r.State, S::pksError);
    EXPECT_EQ(r.Message, QStringLiteral("Faktury %1 nie zapisano w zakupach: Struktura PEF (3) nie jest odczytywana przez program - wpisz fakturę ręcznie.")
                             .arg(number));
    // Apply has left a row in the inbox, and Find now answers from it. The user is told to type
    // the invoice in and is not offered the same download again.
    EXPECT_EQ(Lookup.Find(TPurchaseKsefKey::Make(number, {}, 0, {}, {}), QStringLiteral("PROD")).Message.toStdString(),
              QStringLiteral("Faktura %1 ma strukturę PEF (3), której program nie odczytuje - wpisz ją ręcznie.").arg(number).toStdString());

    // A readable invoice the user skipped in the inbox window is not offered for download.
    const QString skippedNumber = InboxKsefNumber(QStringLiteral("9999999999"), QDate(2026, 2, 15), 4);
    source.Metadata.KsefNumber = skippedNumber;
    source.Metadata.FormCode = QStringLiteral("FA");
    source.Metadata.FormSystemCode = QStringLiteral("FA (3)");
    // A readable structure without a file: Apply lists the invoice but has nothing to make a
    // purchase from, so it stays available for download.
    source.File.clear();
    Lookup.Apply(TPurchaseKsefLookup::Fetch(skippedNumber, &source, {}), QStringLiteral("PROD"), QStringLiteral("jan"));
    TKsefInboxItem item;
    ASSERT_TRUE(Inbox.FindByKsefNumber(skippedNumber, QStringLiteral("PROD"), item));
    // Checked before the state changes, to show that the refusal below comes from skipping and not
    // from the missing file.
    EXPECT_EQ(Lookup.Find(TPurchaseKsefKey::Make(skippedNumber, {}, 0, {}, {}), QStringLiteral("PROD")).State, S::pksNeedsDownload);
    Inbox.SetState(item.Id, TKsefInboxState::kbsSkipped, QString(), 0, 0);
    const TPurchaseKsefLookupResult skipped = Lookup.Find(TPurchaseKsefKey::Make(skippedNumber, {}, 0, {}, {}), QStringLiteral("PROD"));
    EXPECT_EQ(skipped.State, S::pksError);
    // The id of the inbox row comes with the refusal, so the caller can find the item it speaks
    // of.
    EXPECT_EQ(skipped.InboxId, item.Id);
    EXPECT_EQ(skipped.Message,
              QStringLiteral("Faktura %1 została pominięta w oknie „Faktury z KSeF” - wpisz ją ręcznie albo pobierz w tym oknie.").arg(skippedNumber));
}

TEST_F(PurchaseKsefLookupTest, WholeRoadAgainstKsefAndFromTheInbox)
{
    const QDateTime stored = DaysAgo(2);
    const TKsefFakeListedInvoice listed = Listed(1, QStringLiteral("FZ/1/2026"), InvoiceFile(QStringLiteral("FZ/1/2026")), stored);
    Fake.AddListedInvoice(listed);
    TKsefServicePurchaseSource source(Service.get(), Company);
    // Nothing is stored yet, so this goes through all the steps: search by number, download, inbox
    // row, purchase. The lower-case number must still match the one KSeF lists.
    const TPurchaseKsefLookupResult imported =
        Lookup.FindOrDownload(TPurchaseKsefKey::Make(listed.KsefNumber.toLower(), {}, 0, {}, {}), &source, QStringLiteral("jan"));
    EXPECT_EQ(imported.State, S::pksImported) << imported.Message.toStdString();
    EXPECT_EQ(imported.Message, QStringLiteral("Faktura FZ/1/2026 (ABC AGD sp. z o. o.) pobrana z KSeF i zapisana w zakupach („do sprawdzenia”)."));
    EXPECT_TRUE(imported.HasPurchase());
    EXPECT_GT(imported.InboxId, 0);
    // Once saved, the purchase is found by its number alone, without a source or an environment.
    EXPECT_EQ(Lookup.Find(TPurchaseKsefKey::Make(listed.KsefNumber, {}, 0, {}, {}), {}).State, S::pksFound);

    // Downloaded in the inbox window but not taken in: the look-up takes it in.
    const TKsefFakeListedInvoice second = Listed(2, QStringLiteral("FZ/2/2026"), InvoiceFile(QStringLiteral("FZ/2/2026")), QDateTime::currentDateTimeUtc());
    Fake.AddListedInvoice(second);
    // This user may download into the inbox but has no right to purchases, which is how a row with
    // its file and no purchase comes about.
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("KSEF_INBOX:pobieranie")});
    Sync(UtcDaysAgo(30)); // refused by the purchase store: left in "błąd" with its file
    // The session user is global, so the administrator must return before the look-up can save a
    // purchase.
    SetSessionUser(Admin);
    const TPurchaseKsefLookupResult inInbox = Lookup.Find(TPurchaseKsefKey::Make(second.KsefNumber, {}, 0, {}, {}), QStringLiteral("PROD"));
    // Find reports the waiting row but leaves it alone; taking it in is left to FindOrDownload.
    EXPECT_EQ(inInbox.State, S::pksInInbox) << inInbox.Message.toStdString();
    const TPurchaseKsefLookupResult taken = Lookup.FindOrDownload(TPurchaseKsefKey::Make(second.KsefNumber, {}, 0, {}, {}), &source, QStringLiteral("jan"));
    EXPECT_EQ(taken.State, S::pksImported);
    // The text differs from that of a fresh download, which shows that the purchase was made from
    // the inbox row.
    EXPECT_EQ(taken.Message, QStringLiteral("Faktura %1 przeniesiona z listy faktur z KSeF do zakupów („do sprawdzenia”).").arg(second.KsefNumber));
    // The synchronization reached back 30 days and so covered the first invoice too, yet each of
    // the two was saved once.
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu")), 2);
}
