// Saving purchases: versions and stamps, conflicts, duplicates, generated lines, rights and the narrow setters.

#include "purchases/storage/tests/PurchaseStoreTestSupport.h"

#include "db/uAppDateText.h"
#include "db/uDbTransaction.h"
#include "users/uUsers.h"

namespace {

// Exercises the writing side of the repository: full saves, the setters that change one part of a
// stored purchase, and the rights both ask for. Save writes the id, version and stamps back into
// the caller's record, and that record has to be the one passed to the next Save, because an
// outdated version raises EPurchaseConflict. After most refusals the tests read the tables again,
// since a refused write must also leave nothing behind. The rights come from the session user,
// which some tests replace before writing.
class PurchaseSaveTest : public PurchaseStoreTest {};

TEST_F(PurchaseSaveTest, NewPurchaseGetsIdVersionZeroAndEqualStamps)
{
    TPurchaseInvoice p = Saved(Purchase(QStringLiteral("FV 1/2026"), QStringLiteral("5260250274"), EncodeDate(2026, 1, 5)));
    EXPECT_GT(p.Id, 0);
    EXPECT_EQ(p.Version, 0);
    EXPECT_EQ(p.CreatedBy, QStringLiteral("jan"));
    EXPECT_EQ(p.CreatedBy, p.ModifiedBy);
    EXPECT_EQ(p.CreatedAt, p.ModifiedAt);
    // Two stamps left at zero would also be equal, so this shows that the time was really set.
    EXPECT_NE(p.CreatedAt, 0);

    // This copy keeps version 0 while the save below raises the stored row to 1, as when two
    // windows hold the same purchase.
    const TPurchaseInvoice stale = p;
    p.Notes = QStringLiteral("druga wersja");
    Repo.Save(p, QStringLiteral("ola"));
    EXPECT_EQ(p.Version, 1);
    TPurchaseInvoice old = stale;
    old.Notes = QStringLiteral("nieaktualna");
    // Version 0 no longer matches the stored 1, so the save is refused instead of overwriting the
    // newer notes.
    EXPECT_EQ(MessageOf<EPurchaseConflict>([&] { Repo.Save(old, QStringLiteral("jan")); }),
              QStringLiteral("Faktura zakupu została zmieniona w międzyczasie (inne okno lub stanowisko) - zmian nie zapisano. Wczytaj ją ponownie."));
    const TPurchaseInvoice stored = Repo.Load(p.Id);
    EXPECT_EQ(stored.Notes, QStringLiteral("druga wersja"));
    // The refused save has not raised the version either.
    EXPECT_EQ(stored.Version, 1);
    EXPECT_EQ(stored.ModifiedBy, QStringLiteral("ola"));
}

TEST_F(PurchaseSaveTest, SameNumberFromTheSameTaxNumberIsADuplicate)
{
    const TPurchaseInvoice first = Saved(Purchase(QStringLiteral("FV 7"), QStringLiteral("5260250274"), EncodeDate(2026, 2, 3)));
    // The number is trimmed before comparing, and the different issue date does not help: number
    // and tax number decide. The message names the date of the purchase already stored.
    TPurchaseInvoice again = Purchase(QStringLiteral(" FV 7 "), QStringLiteral("5260250274"), EncodeDate(2026, 2, 9));
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { Repo.Save(again, QStringLiteral("jan")); }),
              QStringLiteral("Faktura FV 7 od Dostawca sp. z o.o. jest już zapisana (z %1).").arg(DateToText(EncodeDate(2026, 2, 3))));
    TPurchaseInvoice other = Purchase(QStringLiteral("FV 7"), QStringLiteral("7251801126"), EncodeDate(2026, 2, 9));
    // The same number from another supplier is ordinary, so it is stored as a second purchase.
    EXPECT_NO_THROW(Repo.Save(other, QStringLiteral("jan")));
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu")), 2);
    TPurchaseInvoice same;
    // The record carries its own id, which the search leaves out; otherwise saving a stored
    // purchase again would be refused.
    EXPECT_FALSE(Repo.FindDuplicate(first, same)) << "a purchase is no duplicate of itself";
}

TEST_F(PurchaseSaveTest, LinesGeneratedFromAmountsAreNotStoredEnteredLinesAre)
{
    TPurchaseInvoice p = Purchase(QStringLiteral("FV 2"), QStringLiteral("5260250274"), EncodeDate(2026, 1, 5));
    // The second amount adds 54.00 to the 123.00 of the first one, hence the gross total of 177.00
    // below.
    p.Amounts.append(MakePurchaseAmount(QStringLiteral("8"), Money("50.00"), Money("4.00"), false));
    p = Saved(p);
    // No lines were entered, so only the two amounts are stored. Load then builds one line for
    // each amount and marks it with FromAmounts.
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu_pozycja")), 0);
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu_kwota")), 2);
    const TPurchaseInvoice loaded = Repo.Load(p.Id);
    ASSERT_EQ(loaded.Lines.size(), 2);
    EXPECT_TRUE(loaded.Lines[0].FromAmounts);
    EXPECT_EQ(loaded.TotalGross, Money("177.00"));

    TPurchaseInvoice entered = Purchase(QStringLiteral("FV 3"), QStringLiteral("5260250274"), EncodeDate(2026, 1, 5));
    // The lines add up to the purchase's amount: 60.00 + 40.00 = 100.00 net and 13.80 + 9.20 =
    // 23.00 VAT.
    entered.Lines = {MakePurchaseLine(QStringLiteral("Papier"), QStringLiteral("23"), Money("60.00"), Money("13.80"), TPurchaseLineUse::pluCost),
                     MakePurchaseLine(QStringLiteral("Toner"), QStringLiteral("23"), Money("40.00"), Money("9.20"), TPurchaseLineUse::pluCost)};
    entered.Lines[1].AccountNumber = QStringLiteral(" 402-1 ");
    entered = Saved(entered);
    const TPurchaseInvoice back = Repo.Load(entered.Id);
    ASSERT_EQ(back.Lines.size(), 2);
    EXPECT_EQ(back.Lines[1].Name, QStringLiteral("Toner"));
    // The account number was entered with spaces around it and is stored trimmed.
    EXPECT_EQ(back.Lines[1].AccountNumber, QStringLiteral("402-1"));
    // Entered lines come back as stored and unmarked, which tells them apart from generated ones.
    EXPECT_FALSE(back.Lines[0].FromAmounts);
    EXPECT_EQ(back.TotalNet, Money("100.00"));
}

TEST_F(PurchaseSaveTest, HeaderColumnsKeepOnlyWhatAppliesToTheKindAndMarker)
{
    TPurchaseInvoice p = Purchase(QStringLiteral("FV 4"), QStringLiteral("5260250274"), EncodeDate(2026, 1, 5));
    p.CorrectedNumber = QStringLiteral("FV 1");            // not a correction: not stored
    p.KsefNumber = QStringLiteral("5260250274-20260105-0123456789AB-CD");
    p.KsefMarker = TJpkKsefMarker::jkmOffline;             // offline: the number is not stored
    p.ExchangeRate = 4.25;                                  // PLN: no rate
    p.ExchangeRateDate = EncodeDate(2026, 1, 2);
    p = Saved(p);
    // In SQL, joining NULL to a text gives NULL, so each column needs its own COALESCE. Four times
    // NULL means that the columns are really null and do not hold empty texts.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COALESCE(numer_korygowanej, 'NULL') || COALESCE(numer_ksef, 'NULL') || COALESCE(kurs_waluty, 'NULL') || "
                                    "COALESCE(data_kursu, 'NULL') FROM faktura_zakupu")),
              QStringLiteral("NULLNULLNULLNULL"));

    TPurchaseInvoice k = Purchase(QStringLiteral("FV 5"), QStringLiteral("5260250274"), EncodeDate(2026, 1, 6));
    k.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
    k.KsefNumber = QStringLiteral("5260250274-20260106-0123456789ab-cd");
    k = Saved(k);
    // The letters of the KSeF number were given in lower case and are stored in upper case.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT numer_ksef FROM faktura_zakupu WHERE id = %1").arg(k.Id)),
              QStringLiteral("5260250274-20260106-0123456789AB-CD"));
}

TEST_F(PurchaseSaveTest, EveryWriteAsksItsRightOnPurchases)
{
    const TPurchaseInvoice stored = Saved(Purchase(QStringLiteral("FV 1"), QStringLiteral("5260250274"), EncodeDate(2026, 1, 5)));
    // Ids joined with versions: a row with id 1 and version 0 gives "10". An added or deleted row
    // or a raised version changes this text, so comparing it at the end shows whether any refused
    // write got through.
    const QString dump = Scalar(QStringLiteral("SELECT group_concat(id || wersja) FROM faktura_zakupu"));
    const QString noAdd = NoPermissionMessage(TUserPermission::upAdd);
    const QString noEdit = NoPermissionMessage(TUserPermission::upEdit);
    const QString noDelete = NoPermissionMessage(TUserPermission::upDelete);
    struct TCase {
        const char* Name;
        QString Refusal;
        // Each write runs twice, once for a user lacking the right and once with nobody signed in,
        // so the lambdas build their own records instead of changing shared ones.
        std::function<void()> Write;
    };
    const TCase cases[] = {
        {"new purchase", noAdd, [&] { TPurchaseInvoice p = Purchase(QStringLiteral("FV 9"), QString(), EncodeDate(2026, 1, 5)); Repo.Save(p, "x"); }},
        {"stored purchase", noEdit, [&] { TPurchaseInvoice p = stored; Repo.Save(p, "x"); }},
        {"contractor", noEdit, [&] { Repo.SetContractor(stored.Id, 0, "x"); }},
        {"payment", noEdit, [&] { TPurchasePayment z; z.PurchaseId = stored.Id; z.PaymentDate = EncodeDate(2026, 1, 9); z.Amount = Money("1"); Repo.AddPayment(z, "x"); }},
        {"attachment", noEdit, [&] { Repo.AddAttachment(stored.Id, QStringLiteral("a.pdf"), QString(), QByteArray("x"), "x"); }},
        {"file", noEdit, [&] { Repo.SaveXml(stored.Id, QStringLiteral("<a/>"), QStringLiteral("KSeF")); }},
        {"delete", noDelete, [&] { Repo.Delete(stored.Id); }},
    };
    // A viewer holding every right but the one asked for.
    const QStringList all = {QStringLiteral("PURCHASES:podglad"), QStringLiteral("PURCHASES:dodawanie"), QStringLiteral("PURCHASES:edycja"),
                             QStringLiteral("PURCHASES:kasowanie")};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList granted = all;
        // Only the right this case should ask for is taken away. If the store asked for a
        // different one, the write would succeed and the expected refusal would be missing.
        granted.removeAll(c.Refusal == noAdd ? QStringLiteral("PURCHASES:dodawanie")
                                             : c.Refusal == noEdit ? QStringLiteral("PURCHASES:edycja") : QStringLiteral("PURCHASES:kasowanie"));
        TFixedSessionUser::InstallGranted(QStringLiteral("ola"), granted);
        EXPECT_EQ(MessageOf<EPurchaseError>(c.Write), c.Refusal);
        // Without a session user the rights count as missing, so the refusal is the same and the
        // write is not let through.
        SetSessionUser(nullptr);
        EXPECT_EQ(MessageOf<EPurchaseError>(c.Write), c.Refusal) << "nobody signed in";
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(id || wersja) FROM faktura_zakupu")), dump);
    // Payments, attachments and files have tables of their own, which the text of ids and versions
    // does not cover.
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu_zaplata")) + Count(QStringLiteral("faktura_zakupu_zalacznik")) + Count(QStringLiteral("faktura_zakupu_plik")), 0);
}

TEST_F(PurchaseSaveTest, NarrowSettersRaiseTheVersionAndCheckWhatTheyChange)
{
    TPurchaseInvoice p = Purchase(QStringLiteral("FV 1"), QStringLiteral("5260250274"), EncodeDate(2026, 1, 5));
    p.Lines = {MakePurchaseLine(QStringLiteral("A"), QStringLiteral("23"), Money("50.00"), Money("11.50"), TPurchaseLineUse::pluCost),
               MakePurchaseLine(QStringLiteral("B"), QStringLiteral("23"), Money("50.00"), Money("11.50"), TPurchaseLineUse::pluCost)};
    p = Saved(p);
    // Two lines against three products is a mistake of the calling code, hence EArgumentException
    // and not EPurchaseError.
    EXPECT_EQ(MessageOf<EArgumentException>([&] { Repo.SetLineProducts(p.Id, {1, 2}, {7, 8, 9}, "jan"); }),
              QStringLiteral("Liczba pozycji i towarów musi być taka sama."));
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { Repo.SetLineProducts(p.Id, {1, 5}, {7, 8}, "jan"); }), QStringLiteral("Faktura nie ma zapisanej pozycji 5."));
    // COUNT of a column skips nulls, so 0 means that no line has been given a product.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(id_towar) FROM faktura_zakupu_pozycja")), QStringLiteral("0")) << "all or nothing";
    // Lines are numbered from 1, so this gives product 8 to line B.
    Repo.SetLineProducts(p.Id, {2}, {8}, "jan");
    EXPECT_EQ(Repo.ProductLineCount(8), 1);
    // Rejecting is refused while the purchase is approved; its state has to be changed first.
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { Repo.SetRejected(p.Id, true, QStringLiteral("prywatny"), "jan"); }),
              QStringLiteral("Faktura FV 1 jest zatwierdzona - otwórz ją i zmień stan na „do sprawdzenia” (faktura może być w ewidencji VAT i KPiR), "
                             "zanim ją odrzucisz."));
    // Linking a line to a fixed asset blocks deleting the purchase until the link or the asset
    // card is gone.
    Repo.SetLineFixedAsset(p.Id, 1, 3, "jan");
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { Repo.Delete(p.Id); }),
              QStringLiteral("Z faktury utworzono kartę środka trwałego / WNiP - usuń najpierw kartę (albo odłącz ją od faktury) przed usunięciem faktury."));
    const TPurchaseInvoice back = Repo.Load(p.Id);
    // Only the two setters that succeeded count: products raised the version to 1 and the fixed
    // asset to 2. The refused calls left it alone.
    EXPECT_EQ(back.Version, 2) << "each setter raises the version";
    // p was never reloaded after the setters, so it still holds version 0.
    EXPECT_THROW(Repo.Save(p, "jan"), EPurchaseConflict) << "a window holding the old version must reload";
    // Only setting the rejection is refused for an approved purchase; clearing it passes, even
    // when it was not set.
    Repo.SetRejected(p.Id, false, QString(), "jan");
}

} // namespace

// The right to add covers the file and payments of a new purchase only while they are written in
// the transaction that adds it. Elsewhere the same calls need the right to edit.
TEST_F(PurchaseSaveTest, TheFileAndPaymentsOfANewPurchaseBelongToItsSaveUnderTheRightToAdd)
{
    const TPurchaseInvoice stored = Saved(Purchase(QStringLiteral("FV 1"), QStringLiteral("5260250274"), EncodeDate(2026, 1, 5)));
    // This user may view and add but not edit, so whatever counts as an edit is refused from here
    // on.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("PURCHASES:podglad"), QStringLiteral("PURCHASES:dodawanie")});
    const auto payment = [](int APurchaseId) {
        TPurchasePayment z;
        z.PurchaseId = APurchaseId;
        z.PaymentDate = EncodeDate(2026, 1, 9);
        z.Amount = Money("1.00");
        return z;
    };
    TPurchaseInvoice fresh = Purchase(QStringLiteral("FV 2"), QStringLiteral("5260250274"), EncodeDate(2026, 1, 6));
    // Save, SaveXml and AddPayment have to share this one transaction. Save puts the new id into
    // fresh, which the next two calls and the later cases use.
    RunInTransaction(Db.Connection(), [&] {
        Repo.Save(fresh, QStringLiteral("ola"));
        Repo.SaveXml(fresh.Id, QStringLiteral("<Faktura/>"), QStringLiteral("KSeF"));
        TPurchasePayment z = payment(fresh.Id);
        Repo.AddPayment(z, QStringLiteral("ola"));
        // Inside the same write another document stays an edit.
        EXPECT_EQ(MessageOf<EPurchaseError>([&] { Repo.SaveXml(stored.Id, QStringLiteral("<Faktura/>"), QStringLiteral("KSeF")); }),
                  NoPermissionMessage(upEdit));
    });
    // The refusal for the older purchase was caught inside the transaction, so the transaction
    // still commits, with the file of the new purchase alone.
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu_plik")), 1);
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu_zaplata")), 1);

    // Once that write is over the new document is a stored one: a later payment or file is an edit.
    const struct {
        const char* Case;
        std::function<void()> Write;
    } later[] = {
        {"payment outside a transaction", [&] { TPurchasePayment z = payment(fresh.Id); Repo.AddPayment(z, "ola"); }},
        {"payment in the next transaction",
         [&] { RunInTransaction(Db.Connection(), [&] { TPurchasePayment z = payment(fresh.Id); Repo.AddPayment(z, "ola"); }); }},
        {"file in the next transaction",
         [&] { RunInTransaction(Db.Connection(), [&] { Repo.SaveXml(fresh.Id, QStringLiteral("<Inna/>"), QStringLiteral("KSeF")); }); }},
    };
    // Being inside a transaction is not enough: it must be the one that added the purchase, so all
    // three cases are refused.
    for (const auto& c : later)
        EXPECT_EQ(MessageOf<EPurchaseError>(c.Write), NoPermissionMessage(upEdit)) << c.Case;
    // Still the one payment from the first transaction; the refused ones have added no row.
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu_zaplata")), 1);
}
