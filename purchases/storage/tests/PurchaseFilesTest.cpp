// Payments, attachments and the original FA(3) file of stored purchases.

#include "purchases/storage/tests/PurchaseStoreTestSupport.h"

#include <QCryptographicHash>

namespace {

// Covers what hangs on a stored purchase: payments, attachments and the XML file, and how each of
// them affects deleting it. The fixture saves P while it is being constructed, so Repo from the
// base class must be ready by then, and each test starts with one purchase already stored.
// Refusals are compared by their exact message, and row counts or a second read then show what the
// store really holds.
class PurchaseFilesTest : public PurchaseStoreTest {
protected:
    TPurchaseInvoice P = Saved(Purchase(QStringLiteral("FV 1"), QStringLiteral("5260250274"), EncodeDate(2026, 2, 3)));

    // An APurchase of 0 stands for P. The date is passed on unchecked, so a test can build an
    // invalid payment with a date of 0.
    TPurchasePayment Payment(TDateTime ADate, const char* AAmount, int APurchase = 0)
    {
        TPurchasePayment z;
        z.PurchaseId = APurchase ? APurchase : P.Id;
        z.PaymentDate = ADate;
        z.Amount = Money(AAmount);
        return z;
    }
};

TEST_F(PurchaseFilesTest, RefundsLowerThePaidAmountAndZeroIsRefused)
{
    TPurchasePayment a = Payment(EncodeDate(2026, 2, 5), "123.00");
    TPurchasePayment b = Payment(EncodeDate(2026, 2, 5), "-100.00");
    Repo.AddPayment(a, "jan");
    // A refund is a payment with a negative amount, so the paid sum is 123.00 - 100.00 = 23.00.
    // The user name is trimmed, and the cleaned name and the new key are written back into the
    // caller's record.
    Repo.AddPayment(b, " jan ");
    EXPECT_GT(b.Id, a.Id);
    EXPECT_EQ(b.CreatedBy, QStringLiteral("jan"));
    EXPECT_EQ(Repo.Load(P.Id).PaidAmount, Money("23.00"));
    const QList<TPurchasePayment> stored = Repo.GetPayments(P.Id);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].Id, a.Id) << "same day: by key";
    EXPECT_EQ(stored[1].Amount, Money("-100.00"));
    // Not zero as typed, but 0.00 once rounded to whole grosze, so it is refused like a zero.
    TPurchasePayment zero = Payment(EncodeDate(2026, 2, 5), "0.004");
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { Repo.AddPayment(zero, "jan"); }), QStringLiteral("Podaj kwotę zapłaty (ujemna - zwrot od dostawcy)."));
    // Both ends of the period are included, and the refused payment has left no row.
    EXPECT_EQ(Repo.GetPaymentsInPeriod(EncodeDate(2026, 2, 5), EncodeDate(2026, 2, 5)).size(), 2);
}

TEST_F(PurchaseFilesTest, ABatchWithOneBadPaymentStoresNothing)
{
    const TPurchaseInvoice second = Saved(Purchase(QStringLiteral("FV 2"), QStringLiteral("5260250274"), EncodeDate(2026, 2, 3)));
    // The bad payment stands in the middle, after a good one, so a store that wrote row by row
    // without undoing would leave one row behind.
    QList<TPurchasePayment> batch{Payment(EncodeDate(2026, 2, 5), "10.00"), Payment(0, "20.00"), Payment(EncodeDate(2026, 2, 6), "30.00", second.Id)};
    const QList<TPurchasePayment> given = batch;
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { Repo.AddPayments(batch, "jan"); }), QStringLiteral("Podaj datę zapłaty."));
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu_zaplata")), 0);
    // A refused batch leaves the caller's keys as they were, so the same list can be corrected and
    // sent again, as happens next.
    EXPECT_EQ(batch[0].Id, given[0].Id);
    batch[1].PaymentDate = EncodeDate(2026, 2, 5);
    Repo.AddPayments(batch, "jan");
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu_zaplata")), 3);
    // One batch may hold payments of several purchases; the last one belongs to the second
    // purchase and gets its key like the others.
    EXPECT_GT(batch[2].Id, 0);
}

TEST_F(PurchaseFilesTest, PaymentsBlockDeletingAndOtherCompaniesCannotTouchThem)
{
    TPurchasePayment z = Payment(EncodeDate(2026, 2, 5), "10.00");
    Repo.AddPayment(z, "jan");
    // The payments message comes first even for a purchase in the VAT register.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE rejestr_vat (id INTEGER PRIMARY KEY, id_faktura_zakupu INTEGER)"));
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO rejestr_vat (id_faktura_zakupu) VALUES (%1)").arg(P.Id));
    EXPECT_TRUE(Repo.IsInVatRegister(P.Id));
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { Repo.Delete(P.Id); }),
              QStringLiteral("Faktura ma zapisane zapłaty - usuń je przed usunięciem faktury."));
    // Same connection, other company: the payment is reported as not existing, so its presence is
    // not revealed.
    TPurchaseRepository other(&Db.Connection(), Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7251801126")));
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { other.DeletePayment(z.Id); }), QStringLiteral("Zapłata o identyfikatorze %1 nie istnieje.").arg(z.Id));
    Repo.DeletePayment(z.Id);
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { Repo.Delete(P.Id); }),
              QStringLiteral("Faktura jest ujęta w ewidencji VAT - usuń jej wpisy w oknie JPK_VAT (albo wczytaj zakupy ponownie po zmianie faktury) "
                             "przed usunięciem faktury."));
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM rejestr_vat"));
    // Unlike payments and register entries, attachments and the XML file do not block deleting;
    // their rows go together with the purchase.
    Repo.AddAttachment(P.Id, QStringLiteral("a.pdf"), QString(), QByteArray("%PDF"), "jan");
    Repo.SaveXml(P.Id, QStringLiteral("<Faktura/>"), QString());
    Repo.Delete(P.Id);
    // Counts cannot be negative, so a sum of 0 means that each of the four tables is empty.
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu")) + Count(QStringLiteral("faktura_zakupu_kwota")) + Count(QStringLiteral("faktura_zakupu_zalacznik"))
                  + Count(QStringLiteral("faktura_zakupu_plik")),
              0);
}

TEST_F(PurchaseFilesTest, AttachmentsUpToTenMegabytesComeBackByteForByte)
{
    // Exactly the limit is still accepted; the single byte appended further down makes the same
    // data too large.
    QByteArray data(PurchaseAttachmentMaxBytes, '\0');
    // Mostly zero bytes with sparse marks, for instance 83 at position 4099. Data cut at the first
    // zero byte or put back with a shifted block would not compare equal.
    for (int i = 0; i < data.size(); i += 4099)
        data[i] = static_cast<char>(i % 251);
    // Only the part after the last separator is kept as the name, whether that is a backslash or a
    // slash; the description is trimmed.
    const TPurchaseAttachment a = Repo.AddAttachment(P.Id, QStringLiteral("C:\\skany\\luty/a.pdf"), QStringLiteral(" skan "), data, "jan");
    EXPECT_EQ(a.FileName, QStringLiteral("a.pdf"));
    EXPECT_EQ(a.Description, QStringLiteral("skan"));
    EXPECT_EQ(a.Size, PurchaseAttachmentMaxBytes);
    EXPECT_EQ(Repo.AttachmentData(a.Id), data);
    ASSERT_EQ(Repo.GetAttachments(P.Id).size(), 1);
    data.append('x');
    // One byte over the limit still rounds to 10,0 MB, which is why the message shows a size equal
    // to the limit.
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { Repo.AddAttachment(P.Id, QStringLiteral("a.pdf"), QString(), data, "jan"); }),
              QStringLiteral("Plik a.pdf ma 10,0 MB - załącznik może mieć najwyżej 10 MB."));
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { Repo.AddAttachment(P.Id, QStringLiteral("   "), QString(), QByteArray("x"), "jan"); }),
              QStringLiteral("Podaj nazwę pliku załącznika."));
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { Repo.AddAttachment(P.Id, QStringLiteral("b.pdf"), QString(), QByteArray(), "jan"); }),
              QStringLiteral("Plik b.pdf jest pusty."));
    Repo.DeleteAttachment(a.Id);
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { Repo.AttachmentData(a.Id); }), QStringLiteral("Załącznik o identyfikatorze %1 nie istnieje.").arg(a.Id));
}

TEST_F(PurchaseFilesTest, TheFileIsKeptOnceWithTheDigestOfItsUtf8Bytes)
{
    // A purchase without a file gives an empty text, not an exception.
    EXPECT_EQ(Repo.LoadXml(P.Id), QString());
    Repo.SaveXml(P.Id, QStringLiteral("<Faktura>pierwsza</Faktura>"), QStringLiteral("KSeF"));
    // Letters outside ASCII and the final line break show that the text is stored unchanged and
    // that the digest is taken over UTF-8 bytes, not over another encoding.
    const QString second = QStringLiteral("<Faktura>Łódź – druga</Faktura>\n");
    Repo.SaveXml(P.Id, second, QStringLiteral("KSeF"));
    // The second save replaces the first file instead of adding a row.
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu_plik")), 1);
    EXPECT_EQ(Repo.LoadXml(P.Id), second);
    // The same as `printf '%s' "$xml" | openssl dgst -sha256 -binary | base64`.
    const QString expected = QString::fromLatin1(QCryptographicHash::hash(second.toUtf8(), QCryptographicHash::Sha256).toBase64());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT skrot_pliku FROM faktura_zakupu_plik")), expected);
    // SHA-256 gives 32 bytes, and Base64 turns them into 11 groups of 4 characters, 44 with the
    // padding.
    EXPECT_EQ(expected.size(), 44);
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { Repo.SaveXml(P.Id, QStringLiteral(" \n"), QString()); }), QStringLiteral("Plik faktury jest pusty."));
}

} // namespace
