/*
 * Holds the program-wide hooks that read and write the project of a sales invoice, and registers
 * the migration that creates the table for these assignments. The hooks are function-local statics
 * returned by reference, so assigning through an accessor changes what later callers see.
 * Assignment counts as available only when reader, writer and project choices are all present.
 */
#include "invoices/storage/uProjectRevenues.h"

#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "invoices/storage/uProjectCostLinks.h"
#include "platform/data/DbErrors.h"

namespace {

const QString kProjectRevenueModule = QStringLiteral("FakturyProjekty");

} // namespace

TInvoiceProjectReaderFunc& InvoiceProjectReader()
{
    static TInvoiceProjectReaderFunc reader;
    return reader;
}

TInvoiceProjectWriterFunc& InvoiceProjectWriter()
{
    static TInvoiceProjectWriterFunc writer;
    return writer;
}

bool& IssuedInvoiceProjectEditable()
{
    static bool editable = false;
    return editable;
}

QString& InvoiceProjectUser()
{
    static QString user;
    return user;
}

void ClearProjectRevenueHooks()
{
    // Assigning nullptr leaves an empty std::function, which HasProjectRevenues then reports as
    // not installed.
    InvoiceProjectReader() = nullptr;
    InvoiceProjectWriter() = nullptr;
    IssuedInvoiceProjectEditable() = false;
    InvoiceProjectUser().clear();
}

bool HasProjectRevenues()
{
    return InvoiceProjectReader() && InvoiceProjectWriter() && HasProjectChoices();
}

int InvoiceProjectId(int AInvoiceId)
{
    // The local copy keeps the function alive even if the hook is replaced during the call.
    const TInvoiceProjectReaderFunc reader = InvoiceProjectReader();
    return reader && AInvoiceId != 0 ? reader(AInvoiceId) : 0;
}

void SaveInvoiceProject(int ACompanyId, int AInvoiceId, int AProjectId, const QString& ALogin)
{
    const TInvoiceProjectWriterFunc writer = InvoiceProjectWriter();
    if (writer)
        writer(ACompanyId, AInvoiceId, AProjectId, ALogin);
}

void CreateInvoiceProjectTable(TDbConnection& AConnection)
{
    const QString integer = DbIntegerType(AConnection) + QStringLiteral(" NOT NULL");
    // The unique id_faktura allows one row per invoice, so changing a project means updating or
    // replacing the row, since a second insert fails. Only id_firma has a foreign key.
    AConnection.ExecSQL(QStringLiteral("CREATE TABLE faktura_projekt (id ") + DbIdentityKeyType(AConnection, false)
                        + QStringLiteral(", id_firma ") + integer + QStringLiteral(", id_faktura ") + integer
                        + QStringLiteral(", id_projekt ") + integer + QStringLiteral(", zmienil ") + DbVarCharType(AConnection, 100)
                        + QStringLiteral(", data_zmiany ") + DbDateTimeType(AConnection)
                        + QStringLiteral(", CONSTRAINT fk_faktura_projekt_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"
                                         ", CONSTRAINT uq_faktura_projekt UNIQUE (id_faktura))"));
    AConnection.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_projekt_projekt ON faktura_projekt (id_projekt)"));
}

bool RegisterProjectRevenueMigrations()
{
    // The new table refers to firma, so the company module is registered first.
    RegisterCompanyMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    // A repeated call stops here and does not add step 1 again.
    if (m.HasModule(kProjectRevenueModule))
        return true;
    // The name must match the constraint in CreateInvoiceProjectTable.
    RegisterDbConstraintMessage(QStringLiteral("uq_faktura_projekt"), QStringLiteral("Faktura ma już przypisany projekt."));
    m.AddProc(kProjectRevenueModule, 1, QStringLiteral("Projekt faktury sprzedaży (przychody projektów spoza rozliczeń)"),
              CreateInvoiceProjectTable);
    return true;
}
