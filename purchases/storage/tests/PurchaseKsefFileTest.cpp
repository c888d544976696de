// A purchase made from a KSeF file, stored with that file, and the lines the stored file gives back.

#include "purchases/storage/tests/PurchaseStoreTestSupport.h"

#include "ksef/uInvoiceXml.h"
#include "purchases/model/uPurchaseFromKsef.h"

#include <QFile>

namespace {

class PurchaseKsefFileTest : public PurchaseStoreTest {
protected:
    // The Ministry's template with its placeholders filled.
    static QString TemplateXml()
    {
        QFile f(QStringLiteral(":/testdata/invoice-template-fa-3.xml"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll()).replace(QStringLiteral("#nip#"), QStringLiteral("5265877635")).replace(QStringLiteral("#invoice_number#"), QStringLiteral("7"));
    }

    static TKsefInvoiceMetadata Metadata()
    {
        TKsefInvoiceMetadata m;
        m.KsefNumber = QStringLiteral("5265877635-20250901-0123456789AB-CD");
        m.AcquisitionDate = EncodeDateTime(2025, 9, 2, 9, 0, 0, 0);
        return m;
    }
};

TEST_F(PurchaseKsefFileTest, TheTemplateBecomesAPurchaseToCheckWithTheLinesOfItsFile)
{
    const QString xml = TemplateXml();
    TPurchaseInvoice p = PurchaseFromKsefInvoice(TInvoiceXml::Parse(xml), Metadata(), Company);
    EXPECT_EQ(p.State, TPurchaseState::pstToCheck);
    EXPECT_EQ(p.KsefMarker, TJpkKsefMarker::jkmKsefNumber);
    EXPECT_EQ(p.Notes, QStringLiteral("Pobrana z KSeF - sprawdź kolumnę KPiR, odliczenie VAT i okres przed zatwierdzeniem."));
    EXPECT_EQ(p.Number, QStringLiteral("FA/GRQMB-7/05/2025"));
    EXPECT_EQ(p.SupplierTaxId, QStringLiteral("5265877635"));
    EXPECT_EQ(p.TotalGross, Money("53.63"));
    ASSERT_EQ(p.Lines.size(), 2);
    Repo.Save(p, QStringLiteral("jan"));
    Repo.SaveXml(p.Id, xml, QStringLiteral("KSeF"));
    // What the list windows store: amounts only, the lines left to the file.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM faktura_zakupu_pozycja"));

    const TPurchaseInvoice back = Repo.Load(p.Id);
    EXPECT_TRUE(back.HasXml);
    ASSERT_EQ(back.Lines.size(), 2);
    EXPECT_EQ(back.Lines[0].Name, QStringLiteral("Razem za energię czynną"));
    EXPECT_EQ(back.Lines[1].SourceLine, 2);
    EXPECT_FALSE(back.Lines[0].FromAmounts);

    // One grosz off: the file's lines no longer add up, so one generated line per amount.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_zakupu_kwota SET netto = netto + 0.01"));
    const TPurchaseInvoice off = Repo.Load(p.Id);
    ASSERT_EQ(off.Lines.size(), 1);
    EXPECT_TRUE(off.Lines[0].FromAmounts);
    // A broken file never fails a load.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_zakupu_kwota SET netto = netto - 0.01"));
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_zakupu_plik SET plik_xml = '<Faktura'"));
    EXPECT_EQ(Repo.Load(p.Id).Lines.size(), 1);
}

TEST_F(PurchaseKsefFileTest, ApprovedPurchasesKeepTheirGeneratedLines)
{
    const QString xml = TemplateXml();
    TPurchaseInvoice p = PurchaseFromKsefInvoice(TInvoiceXml::Parse(xml), Metadata(), Company);
    p.Lines.clear();
    p.State = TPurchaseState::pstApproved;
    p.ReceiptDate = p.IssueDate;
    Repo.Save(p, QStringLiteral("jan"));
    Repo.SaveXml(p.Id, xml, QStringLiteral("KSeF"));
    const TPurchaseInvoice back = Repo.Load(p.Id);
    ASSERT_EQ(back.Lines.size(), 1);
    EXPECT_TRUE(back.Lines[0].FromAmounts);
}

} // namespace
