/*
 * Stores one VAT proportion row for each company and year and works out figures from neighbouring
 * data. Reads treat a missing table as no data, while writes first demand the session's edit right
 * and need the table, which CreateSchema builds. Save uses Find to choose between update and
 * insert and to read the row back, and the percent lookups go through Find too. Turnover and
 * PurchasesOfYear leave the proportion table alone and read the VAT register and the purchase
 * invoices over the same connection.
 */
#include "vat/windows/uVatProportionRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uSessionUser.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "users/uUsers.h"
#include "vat/register/uVatRegisterRepository.h"

#include <array>

namespace {

// ReadYear fetches fields by these names, so a column it reads has to be listed here.
const QString kColumns = QStringLiteral("id, id_firma, rok, wstepna, podstawa_wstepnej, ostateczna, obrot_opodatkowany, obrot_zwolniony, "
                                        "uwagi, zmienil, data_modyfikacji");

// A NULL ostateczna means there is no final percent yet, which keeps it apart from a determined 0.
// The unique pair of company and year lets Find, Save and Delete address a row without its id. A
// new column also has to go into kColumns, ReadYear and both statements in Save.
void CreateVatProportionTableV1(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("CREATE TABLE vat_proporcja (id ") + DbIdentityKeyType(C)
              + QStringLiteral(", id_firma INTEGER NOT NULL, rok SMALLINT NOT NULL, wstepna SMALLINT NOT NULL, "
                               "podstawa_wstepnej SMALLINT DEFAULT 1 NOT NULL, ostateczna SMALLINT, "
                               "obrot_opodatkowany DECIMAL(15,2) DEFAULT 0 NOT NULL, obrot_zwolniony DECIMAL(15,2) DEFAULT 0 NOT NULL, uwagi ")
              + DbVarCharType(C, 500) + QStringLiteral(", zmienil ") + DbVarCharType(C, 100) + QStringLiteral(", data_modyfikacji ")
              + DbDateTimeType(C)
              + QStringLiteral(", CONSTRAINT fk_vat_proporcja_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                               "CONSTRAINT uq_vat_proporcja_rok UNIQUE (id_firma, rok), "
                               "CONSTRAINT ck_vat_proporcja_wstepna CHECK (wstepna BETWEEN 0 AND 100), "
                               "CONSTRAINT ck_vat_proporcja_ostateczna CHECK (ostateczna IS NULL OR ostateczna BETWEEN 0 AND 100))"));
}

TVatProportionYear ReadYear(TDbQuery& Q)
{
    TVatProportionYear y;
    y.Id = Q.FieldByName(QStringLiteral("id")).AsInteger();
    y.CompanyId = Q.FieldByName(QStringLiteral("id_firma")).AsInteger();
    y.Year = Q.FieldByName(QStringLiteral("rok")).AsInteger();
    y.PreliminaryPercent = Q.FieldByName(QStringLiteral("wstepna")).AsInteger();
    y.Basis = VatProportionBasisFromDb(Q.FieldByName(QStringLiteral("podstawa_wstepnej")).AsInteger());
    const TDbField& final = Q.FieldByName(QStringLiteral("ostateczna"));
    // -1 stands for no final percent, since 0 is a valid one.
    y.FinalPercent = final.IsNull() ? -1 : final.AsInteger();
    y.TaxableTurnover = Q.FieldByName(QStringLiteral("obrot_opodatkowany")).AsCurrency();
    y.ExemptTurnover = Q.FieldByName(QStringLiteral("obrot_zwolniony")).AsCurrency();
    y.Notes = Q.FieldByName(QStringLiteral("uwagi")).AsString();
    y.ModifiedBy = Q.FieldByName(QStringLiteral("zmienil")).AsString();
    const TDbField& at = Q.FieldByName(QStringLiteral("data_modyfikacji"));
    y.ModifiedAt = at.IsNull() ? 0 : at.AsDateTime();
    return y;
}

void RequireProportionEditRight()
{
    RequireSessionRight(QStringLiteral("JPK_VAT"), upEdit);
}

} // namespace

bool RegisterVatProportionMigrations()
{
    // The company migrations come first because the table has a foreign key to firma.
    RegisterCompanyMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    // CreateSchema calls this each time, so the check keeps step 1 from being added twice.
    if (!m.HasModule(VatProportionModule))
        m.AddProc(VatProportionModule, 1, QStringLiteral("Proporcja odliczenia VAT (art. 90) na lata"), CreateVatProportionTableV1);
    return true;
}

// Keeps the connection as a plain pointer and does not delete it, so the connection has to outlive
// the repository.
TVatProportionRepository::TVatProportionRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Proporcja VAT wymaga połączenia z bazą danych."));
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
}

TVatProportionRepository::~TVatProportionRepository() = default;

bool TVatProportionRepository::SchemaExists() { return TableExists(*FConnection, QStringLiteral("vat_proporcja")); }

void TVatProportionRepository::CreateSchema()
{
    // The table firma has to exist before the foreign key can refer to it. Company errors are
    // rethrown as EVatProportionError, so a caller can catch one type for both steps.
    try {
        FCompanies->CreateSchema();
    } catch (const ECompanyError& e) {
        throw EVatProportionError(e.Message());
    }
    RegisterVatProportionMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, VatProportionModule, error))
        throw EVatProportionError(error);
}

QList<TVatProportionYear> TVatProportionRepository::GetYears(qint32 ACompanyId)
{
    QList<TVatProportionYear> years;
    if (!SchemaExists())
        return years;
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM vat_proporcja WHERE id_firma = :f ORDER BY rok DESC"));
    SetParamInt(q, QStringLiteral("f"), ACompanyId);
    q.Open();
    for (; !q.Eof(); q.Next())
        years.append(ReadYear(q));
    return years;
}

bool TVatProportionRepository::Find(qint32 ACompanyId, qint32 AYear, TVatProportionYear& AItem)
{
    // Set before the early returns, so the caller gets a record for the asked company and year
    // even when the result is false.
    AItem = TVatProportionYear::Make(ACompanyId, AYear);
    if (!SchemaExists())
        return false;
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM vat_proporcja WHERE id_firma = :f AND rok = :r"));
    SetParamInt(q, QStringLiteral("f"), ACompanyId);
    SetParamInt(q, QStringLiteral("r"), AYear);
    q.Open();
    if (q.Eof())
        return false;
    AItem = ReadYear(q);
    return true;
}

void TVatProportionRepository::Save(TVatProportionYear& AItem, const QString& AUser)
{
    RequireProportionEditRight();
    // Work goes on in a copy, so AItem keeps the caller's values if validation or the write
    // raises.
    TVatProportionYear item = AItem;
    item.Notes = item.Notes.trimmed();
    // Any negative percent is folded into -1, the value ReadYear gives for NULL; -5 becomes -1.
    if (item.FinalPercent < 0)
        item.FinalPercent = -1;
    const QString error = item.Validate();
    if (!error.isEmpty())
        throw EVatProportionError(error);
    TVatProportionYear stored;
    const bool exists = Find(item.CompanyId, item.Year, stored);
    TDbQuery q(*FConnection,
               exists ? QStringLiteral("UPDATE vat_proporcja SET wstepna = :wstepna, podstawa_wstepnej = :podstawa, ostateczna = :ostateczna, "
                                       "obrot_opodatkowany = :opodatkowany, obrot_zwolniony = :zwolniony, uwagi = :uwagi, zmienil = :zmienil, "
                                       "data_modyfikacji = :data WHERE id_firma = :f AND rok = :r")
                      : QStringLiteral("INSERT INTO vat_proporcja (id_firma, rok, wstepna, podstawa_wstepnej, ostateczna, obrot_opodatkowany, "
                                       "obrot_zwolniony, uwagi, zmienil, data_modyfikacji) VALUES (:f, :r, :wstepna, :podstawa, :ostateczna, "
                                       ":opodatkowany, :zwolniony, :uwagi, :zmienil, :data)"));
    // Both statements use the same parameter names, so one block of bindings serves the update and
    // the insert.
    SetParamInt(q, QStringLiteral("f"), item.CompanyId);
    SetParamInt(q, QStringLiteral("r"), item.Year);
    SetParamInt(q, QStringLiteral("wstepna"), item.PreliminaryPercent);
    SetParamInt(q, QStringLiteral("podstawa"), VatProportionBasisToDb(item.Basis));
    if (item.HasFinal())
        SetParamInt(q, QStringLiteral("ostateczna"), item.FinalPercent);
    else
        SetParamNull(q, QStringLiteral("ostateczna"), TFieldType::Integer);
    SetParamCurrency(q, QStringLiteral("opodatkowany"), item.TaxableTurnover.Round(2));
    SetParamCurrency(q, QStringLiteral("zwolniony"), item.ExemptTurnover.Round(2));
    SetParamText(q, QStringLiteral("uwagi"), item.Notes);
    SetParamText(q, QStringLiteral("zmienil"), AUser);
    SetParamDateTime(q, QStringLiteral("data"), Now());
    q.ExecSQL();
    // Reading the row back gives AItem its id and the amounts as stored, for example 1234.57 for a
    // given 1234.567.
    Find(item.CompanyId, item.Year, AItem);
}

// A year that is not stored is no error: the statement then matches no row.
void TVatProportionRepository::Delete(qint32 ACompanyId, qint32 AYear)
{
    RequireProportionEditRight();
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM vat_proporcja WHERE id_firma = :f AND rok = :r"));
    SetParamInt(q, QStringLiteral("f"), ACompanyId);
    SetParamInt(q, QStringLiteral("r"), AYear);
    q.ExecSQL();
}

// A stored year wins even when its percent is 0; only a missing row falls back. With no row for
// 2026 and a final percent of 83 in 2025, the result for 2026 is 83; without that final percent it
// is -1.
int TVatProportionRepository::PreliminaryFor(qint32 ACompanyId, qint32 AYear)
{
    TVatProportionYear item;
    if (Find(ACompanyId, AYear, item))
        return item.PreliminaryPercent;
    return FinalFor(ACompanyId, AYear - 1);
}

int TVatProportionRepository::FinalFor(qint32 ACompanyId, qint32 AYear)
{
    TVatProportionYear item;
    if (!Find(ACompanyId, AYear, item))
        return -1;
    return item.HasFinal() ? item.FinalPercent : -1;
}

// Adds up the sales entries of months 1 to 12. An entry with 1000 in K_19 and 200 in K_10 adds
// 1000 to ATaxable and 200 to AExempt; a purchase entry adds nothing. Both results are zeroed
// first, so a missing register gives 0 and 0, not the caller's old values.
void TVatProportionRepository::Turnover(qint32 ACompanyId, qint32 AYear, Currency& ATaxable, Currency& AExempt)
{
    ATaxable = Currency();
    AExempt = Currency();
    TVatRegisterRepository reg(FConnection);
    if (!reg.SchemaExists())
        return;
    // K_12 and K_14 are parts of K_11 and K_13, so they are not added again.
    static constexpr std::array kTaxable{TJpkField::jf11, TJpkField::jf13, TJpkField::jf15, TJpkField::jf17,
                                         TJpkField::jf19, TJpkField::jf21, TJpkField::jf22, TJpkField::jf31};
    for (const TVatRegisterEntry& e : reg.GetEntries(ACompanyId, AYear, 1, 12)) {
        if (e.Kind != TVatRegisterKind::vrkSales)
            continue;
        for (TJpkField f : kTaxable)
            ATaxable += e.Amounts.GetValue(f);
        AExempt += e.Amounts.GetValue(TJpkField::jf10);
    }
}

QList<TPurchaseInvoice> TVatProportionRepository::PurchasesOfYear(qint32 ACompanyId, qint32 AYear)
{
    // Without the purchase table the year simply has no purchases.
    if (!TableExists(*FConnection, QStringLiteral("faktura_zakupu")))
        return {};
    return TPurchaseRepository(FConnection, ACompanyId).GetForVatPeriods(AYear, 1, 12);
}
