#include "payroll/additions/uPayrollAdditionsSchema.h"

#include "payroll/storage/uPayrollSchema.h"
#include "payroll/storage/uPayrollSchemaText.h"

#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"

namespace {

using namespace PayrollSchemaText;

void BonusesV13(TDbConnection& C)
{
    const TPlaceTypes T(C);
    const auto one = [&](const char* AName) { return Col(QString::fromLatin1(AName), T.Small, true, QStringLiteral("1")); };
    C.ExecSQL(CreateTable(T, QStringLiteral("premia_rodzaj"),
                          {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("nazwa"), T.Text(100), true), one("rodzaj"),
                           one("okres"), one("sposob"), Money(QStringLiteral("wartosc")), one("zmniejszana"), one("zus"), one("pit"),
                           one("aktywny"), Col(QStringLiteral("uwagi"), T.Text(500))},
                          Audit::Full,
                          {QStringLiteral("CONSTRAINT fk_premia_rodzaj_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           QStringLiteral("CONSTRAINT ck_premia_rodzaj_okres CHECK (okres BETWEEN 0 AND 3)")}));
    C.ExecSQL(CreateTable(T, QStringLiteral("premia"),
                          {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("id_premia_rodzaj"), T.Integer, true),
                           Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true), Col(QStringLiteral("za_okres_od"), T.Date, true),
                           Col(QStringLiteral("za_okres_do"), T.Date, true), Col(QStringLiteral("rok_wyplaty"), T.Small, true),
                           Col(QStringLiteral("miesiac_wyplaty"), T.Small, true),
                           Col(QStringLiteral("id_lista_plac"), T.Integer, true, QStringLiteral("0")), Money(QStringLiteral("kwota")),
                           Col(QStringLiteral("uwagi"), T.Text(500))},
                          Audit::Full,
                          {QStringLiteral("CONSTRAINT fk_premia_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           QStringLiteral("CONSTRAINT fk_premia_rodzaj FOREIGN KEY (id_premia_rodzaj) REFERENCES premia_rodzaj (id)"),
                           QStringLiteral("CONSTRAINT fk_premia_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
                           QStringLiteral("CONSTRAINT ck_premia_miesiac CHECK (miesiac_wyplaty BETWEEN 1 AND 12)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_premia_osoba ON premia (id_umowa_wykonawca, rok_wyplaty, miesiac_wyplaty)"));
    AddColumns(C, QStringLiteral("lista_plac_skladnik"), ComponentColumnsOfStep13(T).Definitions);
}

bool GAdditionsMigrationsRegistered = false;

} // namespace

bool RegisterPayrollAdditionsMigrations()
{
    if (GAdditionsMigrationsRegistered)
        return true;
    GAdditionsMigrationsRegistered = true;
    TDbMigrator::Global().AddProc(PayrollModule(), 13,
                                  QStringLiteral("Pelvan i płace: premie (rodzaje i przyznane, okres premii w składniku listy płac)"), BonusesV13);
    return true;
}
