// The tax-office list, the VAT settings store and the books' VAT data as the program's entry wires them.

#include "AppTestSupport.h"
#include "db/uDbMigrations.h"
#include "ledger/links/uVerbilVatCompanyData.h"
#include "vat/register/uTaxOffices.h"

namespace {

class VatSettingsWiringTest : public AppTest {};

TEST_F(VatSettingsWiringTest, StartUpReadsTheTaxOfficesAndLinksTheBooksVatData)
{
    // One line names the list's source: the newest dictionary the start stored in the database.
    const QStringList lines = LogText().split(u'\n').filter(QStringLiteral("] Lista urzędów skarbowych: "));
    ASSERT_EQ(lines.size(), 1) << LogText().toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("] Lista urzędów skarbowych: KodyUrzedowSkarbowych v8, KodyUrzedowSkarbowych_v8-0E.xsd "
                                                 "(baza danych, źródło: ")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].trimmed().endsWith(u'.'));
    EXPECT_EQ(TaxOfficeList().size(), 400u);

    TDbConnection& connection = Session.Database->UniConnection();
    EXPECT_TRUE(TableExists(connection, QStringLiteral("ustawienie_vat")));
    const std::shared_ptr<IVatCompanyData> data = CreateVatCompanyData(&connection);
    ASSERT_TRUE(dynamic_cast<TVerbilVatCompanyData*>(data.get()));
    EXPECT_TRUE(data->HasVatSettings());
    EXPECT_EQ(data->VatExemptionLimit(2026), Currency::FromInt(240000));
}

} // namespace
