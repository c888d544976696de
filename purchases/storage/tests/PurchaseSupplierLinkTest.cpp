// Suppliers of purchases into the contractor register: the seller of the FA(3) file, the passes that link
// and create contractors, the bank accounts added and the summary.

#include "purchases/storage/tests/PurchaseStoreTestSupport.h"

#include "contractors/register/uContractorRepository.h"
#include "purchases/storage/uPurchaseSupplier.h"

#include <QFile>

namespace {

// Stores purchases through Repo and contractors through Contractors on the same connection and
// company, runs a linking pass over both and reads the links back from the database.
// CreateAndLinkSuppliers may add contractors, while LinkSuppliersByTaxId works only with those
// already in the register. The later tests call the helpers below these passes directly: reading
// the seller from a file, falling back to the invoice header and adding bank accounts.
class PurchaseSupplierLinkTest : public PurchaseStoreTest {
protected:
    TContractorRepository Contractors{&Db.Connection(), Company};

    // The Ministry's example 14: seller ABC Developex S.A., NIP 9999999999, one account in a Polish bank.
    static QString ExampleXml()
    {
        QFile f(QStringLiteral(":/testdata/FA_3_Przyklad_14.xml"));
        // An EXPECT, since the ASSERT macros return without a value and so cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }

    // Purchase gives an approved invoice; this one is still to be checked, which is the state the
    // tests reject purchases from.
    TPurchaseInvoice SavedToCheck(const QString& ANumber, const QString& ATaxId, TDateTime AIssue)
    {
        TPurchaseInvoice p = Purchase(ANumber, ATaxId, AIssue);
        p.State = TPurchaseState::pstToCheck;
        return Saved(p);
    }

    // Loads the purchase again, because the passes change the stored row and not the test's copy.
    // 0 means no contractor is linked.
    int ContractorOf(int APurchaseId) { return Repo.Load(APurchaseId).ContractorId; }

    // Returns the id that Save writes into the contractor. The address is filled in, but no bank
    // account is added.
    int SaveContractor(const QString& AName, const QString& ANip)
    {
        TContractor c;
        InitContractor(c);
        c.Name = AName;
        c.ShortName = AName;
        c.TaxId = ANip;
        c.Address.Line1 = QStringLiteral("ul. Polna 1");
        c.Address.Line2 = QStringLiteral("00-001 Warszawa");
        Contractors.Save(c, QStringLiteral("test"));
        return c.Id;
    }
};

TEST_F(PurchaseSupplierLinkTest, OneNewSupplierOfTwoPurchasesIsCreatedFromTheOlderOnesFile)
{
    const TPurchaseInvoice older = SavedToCheck(QStringLiteral("FV/1"), QStringLiteral("9999999999"), EncodeDate(2026, 8, 17));
    // Only this purchase gets a file, so the address and the account checked below can come from
    // nowhere else.
    Repo.SaveXml(older.Id, ExampleXml(), QStringLiteral("KSeF"));
    const TPurchaseInvoice newer = Saved(Purchase(QStringLiteral("FV/2"), QStringLiteral("9999999999"), EncodeDate(2026, 9, 1)));
    const TPurchaseInvoice rejected = SavedToCheck(QStringLiteral("FV/3"), QStringLiteral("9999999999"), EncodeDate(2026, 9, 2));
    // The rejected purchase has the same tax number as the other two, so only its rejection can
    // keep it unlinked.
    Repo.SetRejected(rejected.Id, true, QStringLiteral("dubel"), QStringLiteral("jan"));

    const TSupplierLinkResult r = CreateAndLinkSuppliers(Repo, Contractors, QStringLiteral("jan"));
    EXPECT_EQ(r.Created, 1);
    // Both FV/1 and FV/2 are linked to the one contractor created: the second purchase finds it by
    // tax number and needs no file of its own.
    EXPECT_EQ(r.Linked, 2);
    EXPECT_EQ(r.Accounts, 1);
    // A rejected purchase is left out altogether and does not count as skipped.
    EXPECT_EQ(r.Skipped, 0);
    EXPECT_EQ(r.CreatedNames, QStringList{QStringLiteral("ABC Developex S.A.")});
    EXPECT_TRUE(r.Messages.isEmpty()) << r.Messages.join(u'\n').toStdString();
    // The summary leaves out the part about skipped invoices when there are none.
    EXPECT_EQ(SupplierLinkSummary(r), QStringLiteral("Nowi kontrahenci w kartotece: 1, powiązane faktury: 2, rachunki bankowe: 1."));

    const int id = ContractorOf(older.Id);
    ASSERT_GT(id, 0);
    EXPECT_EQ(ContractorOf(newer.Id), id);
    EXPECT_EQ(ContractorOf(rejected.Id), 0);
    TContractor c;
    ASSERT_TRUE(Contractors.FindById(id, c));
    EXPECT_EQ(c.TaxId, QStringLiteral("9999999999"));
    EXPECT_EQ(c.Address.Line1, QStringLiteral("ul. Sadowa 1 m. 3"));
    // The note names the purchase whose data was used, which shows that the older of the two was
    // chosen.
    EXPECT_EQ(c.Notes, QStringLiteral("Dodany z faktury zakupu FV/1."));
    ASSERT_EQ(c.BankAccounts.size(), 1);
    EXPECT_EQ(c.BankAccounts[0].AccountNumber, QStringLiteral("73111111111111111111111111"));
    EXPECT_EQ(c.BankAccounts[0].WhiteListStatus, TWhiteListStatus::wlNotChecked);
    EXPECT_TRUE(c.BankAccounts[0].IsDefault);

    // Nothing is left to link the second time.
    const TSupplierLinkResult again = CreateAndLinkSuppliers(Repo, Contractors, QStringLiteral("jan"));
    // One sum covers all three counters: the two linked purchases are not taken up again, and the
    // rejected one is still passed over.
    EXPECT_EQ(again.Created + again.Linked + again.Skipped, 0);
    EXPECT_EQ(Contractors.ContractorCount(), 1);
}

TEST_F(PurchaseSupplierLinkTest, PurchasesWithoutTaxNumberOrAddressAreSkippedAndAKnownSupplierIsOnlyLinked)
{
    // The contractor is in the register before the pass and has no bank account, so an account
    // found afterwards could only come from the file.
    const int known = SaveContractor(QStringLiteral("ABC Developex S.A."), QStringLiteral("9999999999"));
    const TPurchaseInvoice withFile = SavedToCheck(QStringLiteral("FV/1"), QStringLiteral("9999999999"), EncodeDate(2026, 8, 17));
    Repo.SaveXml(withFile.Id, ExampleXml(), QStringLiteral("KSeF"));
    // A foreign supplier with no tax number at all; there is nothing to search the register by.
    TPurchaseInvoice foreign = Purchase(QStringLiteral("R 5"), QString(), EncodeDate(2026, 8, 18));
    foreign.SupplierCountry = QStringLiteral("US");
    foreign = Saved(foreign);
    // Has a tax number that is not in the register and no file. The invoice header holds no
    // address, so a contractor cannot be created from it.
    const TPurchaseInvoice typed = Saved(Purchase(QStringLiteral("FV/7"), QStringLiteral("7251801126"), EncodeDate(2026, 8, 19)));

    const TSupplierLinkResult r = CreateAndLinkSuppliers(Repo, Contractors, QStringLiteral("jan"));
    EXPECT_EQ(r.Created, 0);
    EXPECT_EQ(r.Linked, 1);
    // R 5 and FV/7 are skipped for different reasons, and each gets its own message naming the
    // invoice, the supplier and what to add.
    EXPECT_EQ(r.Skipped, 2);
    EXPECT_EQ(r.Accounts, 0);
    EXPECT_EQ(r.Messages,
              (QStringList{QStringLiteral("R 5 (Dostawca sp. z o.o.): brak NIP / numeru VAT dostawcy - dodaj go w oknie faktury."),
                           QStringLiteral("FV/7 (Dostawca sp. z o.o.): brak adresu dostawcy (faktura bez pliku KSeF) - dodaj go w "
                                          "oknie faktury.")}));
    // The count of new contractors is shown even at 0, while the part about bank accounts
    // disappears at 0.
    EXPECT_EQ(SupplierLinkSummary(r), QStringLiteral("Nowi kontrahenci w kartotece: 0, powiązane faktury: 1, pominięte faktury: 2."));
    EXPECT_EQ(ContractorOf(withFile.Id), known);
    EXPECT_EQ(ContractorOf(foreign.Id), 0);
    EXPECT_EQ(ContractorOf(typed.Id), 0);
    // The file's account is not added to a contractor that was already there.
    EXPECT_TRUE(Contractors.GetBankAccounts(known).isEmpty());
    EXPECT_EQ(Contractors.ContractorCount(), 1);
}

TEST_F(PurchaseSupplierLinkTest, LinkingByTaxNumberCreatesNothingAndLeavesRejectedPurchasesAlone)
{
    const int known = SaveContractor(QStringLiteral("Hurtownia"), QStringLiteral("7251801126"));
    // Written with dashes, while the register holds 7251801126: the numbers are compared without
    // separators.
    const TPurchaseInvoice approved = Saved(Purchase(QStringLiteral("FV/1"), QStringLiteral("725-180-11-26"), EncodeDate(2026, 3, 1)));
    const TPurchaseInvoice unknown = Saved(Purchase(QStringLiteral("FV/2"), QStringLiteral("9999999999"), EncodeDate(2026, 3, 2)));
    const TPurchaseInvoice rejected = SavedToCheck(QStringLiteral("FV/3"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 3));
    Repo.SetRejected(rejected.Id, true, QStringLiteral("pomyłka"), QStringLiteral("jan"));

    // The list starts with an old entry to show that the pass empties it first and does not append
    // to what the caller left there.
    QStringList notes{QStringLiteral("z poprzedniego razu")};
    // Of the three purchases only FV/1 counts: FV/2 has a number not in the register and FV/3 is
    // rejected. Neither of them leaves a note.
    EXPECT_EQ(LinkSuppliersByTaxId(Repo, Contractors, QStringLiteral("jan"), notes), 1);
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_EQ(ContractorOf(approved.Id), known);
    EXPECT_EQ(ContractorOf(unknown.Id), 0);
    EXPECT_EQ(ContractorOf(rejected.Id), 0);
    EXPECT_EQ(Contractors.ContractorCount(), 1);
}

TEST_F(PurchaseSupplierLinkTest, TheSellersAccountsOfTheFileSkipFactorsAndRepeatedNumbers)
{
    QString xml = ExampleXml();
    // The replacement below acts on every occurrence, so a second account in the example would
    // insert the extra ones twice.
    ASSERT_EQ(xml.count(QStringLiteral("</RachunekBankowy>")), 1);
    // Adds the account already in the file, now with spaces, a German one with its SWIFT code in
    // small letters and a factor's account. Of the four accounts then present, two should remain.
    xml.replace(QStringLiteral("</RachunekBankowy>"),
                QStringLiteral("</RachunekBankowy><RachunekBankowy><NrRB>73 1111 1111 1111 1111 1111 1111</NrRB></RachunekBankowy>"
                               "<RachunekBankowy><NrRB>DE89370400440532013000</NrRB><SWIFT>cobadeffxxx</SWIFT></RachunekBankowy>"
                               "<RachunekBankowyFaktora><NrRB>61109010140000071219812874</NrRB></RachunekBankowyFaktora>"));

    TContractor c;
    ASSERT_TRUE(SupplierFromInvoiceXml(xml, c));
    EXPECT_EQ(c.Name, QStringLiteral("ABC Developex S.A."));
    EXPECT_EQ(c.TaxIdType, TTaxIdType::tiNip);
    EXPECT_EQ(c.Address.Line2, QStringLiteral("00-002 Kraków"));
    EXPECT_EQ(c.Email, QStringLiteral("abc@abc.pl"));
    ASSERT_EQ(c.BankAccounts.size(), 2);
    EXPECT_EQ(c.BankAccounts[0].AccountNumber, QStringLiteral("73111111111111111111111111"));
    // The first account of the file becomes the default one, and the others do not.
    EXPECT_TRUE(c.BankAccounts[0].IsDefault);
    EXPECT_EQ(c.BankAccounts[0].Currency, QStringLiteral("PLN"));
    EXPECT_EQ(c.BankAccounts[0].WhiteListStatus, TWhiteListStatus::wlNotChecked);
    // A foreign account keeps its country prefix, and its white list status is not applicable,
    // where the Polish account is merely not checked yet.
    EXPECT_EQ(c.BankAccounts[1].AccountNumber, QStringLiteral("DE89370400440532013000"));
    EXPECT_EQ(c.BankAccounts[1].Swift, QStringLiteral("COBADEFFXXX"));
    EXPECT_FALSE(c.BankAccounts[1].IsDefault);
    EXPECT_EQ(c.BankAccounts[1].WhiteListStatus, TWhiteListStatus::wlNotApplicable);

    // The contractor still holds the seller read above. Broken XML throws, and the empty name
    // afterwards shows that the old data was cleared before the failure.
    EXPECT_THROW(SupplierFromInvoiceXml(QStringLiteral("<Faktura"), c), Exception);
    EXPECT_TRUE(c.Name.isEmpty());
}

TEST_F(PurchaseSupplierLinkTest, AFileThatDoesNotReadLeavesTheHeadersSupplier)
{
    TPurchaseInvoice p = Saved(Purchase(QStringLiteral("FV/9"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 1)));
    // This XML is well formed but has no seller in it, unlike the broken text in the test before.
    Repo.SaveXml(p.Id, QStringLiteral("<Faktura>bez treści</Faktura>"), QStringLiteral("KSeF"));
    // Saved returned its copy before the file was stored, so HasXml has to be read from the
    // database. The assertion matters: without a file the header would be used anyway and the test
    // would prove nothing.
    p = Repo.Load(p.Id);
    ASSERT_TRUE(p.HasXml);

    // No exception reaches the caller; name and tax number come from the header, and the address
    // stays empty because the header has none.
    const TContractor c = SupplierContractorFromPurchase(Repo, p);
    EXPECT_EQ(c.Name, QStringLiteral("Dostawca sp. z o.o."));
    EXPECT_EQ(c.TaxId, QStringLiteral("7251801126"));
    EXPECT_TRUE(c.Address.Line1.isEmpty());
    EXPECT_EQ(c.Notes, QStringLiteral("Dodany z faktury zakupu FV/9."));
}

TEST_F(PurchaseSupplierLinkTest, BankAccountsAlreadyKnownAreSkippedAndABadOneIsReported)
{
    const int id = SaveContractor(QStringLiteral("Hurtownia"), QStringLiteral("7251801126"));
    TContractorBankAccount stored;
    stored.AccountNumber = QStringLiteral("73111111111111111111111111");
    stored.Currency = QStringLiteral("PLN");
    Contractors.SaveBankAccount(id, stored, QStringLiteral("test"));

    const auto account = [](const char* ANumber) {
        TContractorBankAccount a;
        a.AccountNumber = QString::fromUtf8(ANumber);
        a.Currency = QStringLiteral("PLN");
        return a;
    };
    QStringList errors{QStringLiteral("z poprzedniego razu")};
    // The four numbers cover one case each: the stored account written with spaces, one whose
    // check digits do not fit, a new one, and the same new one with spaces. The last shows that an
    // account added during the call already counts as known.
    const int added = AddSupplierBankAccounts(Contractors, id,
                                              {account("73 1111 1111 1111 1111 1111 1111"), account("12345678901234567890123456"),
                                               account("61109010140000071219812874"), account("61 1090 1014 0000 0712 1981 2874")},
                                              errors);
    EXPECT_EQ(added, 1);
    // The old entry is gone, and the two repeated numbers are passed over without an error, so
    // just the bad account is reported.
    ASSERT_EQ(errors.size(), 1);
    // Only the start is compared: the number is shown in groups, two digits and then fours, and
    // the reason after it is left open.
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Rachunek 12 3456 7890 1234 5678 9012 3456: "))) << errors[0].toStdString();
    // The account stored beforehand plus the one added.
    EXPECT_EQ(Contractors.GetBankAccounts(id).size(), 2);
}

} // namespace
