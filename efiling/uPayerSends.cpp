/*
 * Keeps the history of a payer's declarations sent to the gateway, one row of platnik_wysylka per
 * send. The table is built by two migration steps, which the repository's constructor registers
 * and CreateSchema runs, so CreateSchema has to come before the first query on a new database. A
 * send is added once with its reference, and later status answers overwrite its state, description
 * and receipt. Both writes demand the send right first; the reads do not ask for it. The two reads
 * share one row mapping, so a new column has to be added to the migrations, the insert and that
 * mapping together.
 */
#include "efiling/uPayerSends.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "users/uUsers.h"

namespace {

// The widths set here are the limits Add cuts its texts to. id_osoby is 0 rather than NULL when no
// person is given.
void CreatePayerSendsV1(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("CREATE TABLE platnik_wysylka (id ") + DbIdentityKeyType(C) + QStringLiteral(", id_firma ") + DbIntegerType(C)
              + QStringLiteral(" NOT NULL, dokument ") + DbVarCharType(C, 20) + QStringLiteral(" NOT NULL, rok ") + DbIntegerType(C)
              + QStringLiteral(" NOT NULL, id_osoby ") + DbIntegerType(C) + QStringLiteral(" DEFAULT 0 NOT NULL, osoba ") + DbVarCharType(C, 200)
              + QStringLiteral(", korekta ") + DbSmallIntType(C) + QStringLiteral(" DEFAULT 0 NOT NULL, srodowisko ") + DbVarCharType(C, 10)
              + QStringLiteral(" NOT NULL, numer_referencyjny ") + DbVarCharType(C, 100) + QStringLiteral(", stan ") + DbIntegerType(C)
              + QStringLiteral(" DEFAULT 0 NOT NULL, opis ") + DbVarCharType(C, 1000) + QStringLiteral(", upo ") + DbTextType(C)
              + QStringLiteral(", data_wysylki ") + DbDateTimeType(C) + QStringLiteral(" NOT NULL, data_stanu ") + DbDateTimeType(C)
              + QStringLiteral(", wyslal ") + DbVarCharType(C, 100)
              + QStringLiteral(", CONSTRAINT fk_platnik_wysylka_firma FOREIGN KEY (id_firma) REFERENCES firma (id))"));
    // Matches the filter of GetSends: company first, then year, so it also serves a query by
    // company alone.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_platnik_wysylka_firma ON platnik_wysylka (id_firma, rok)"));
}

// A step of its own, so a table made by the first step gains the column and keeps its rows. The
// column allows NULL because those rows have no code; Read returns it as empty text.
void CreatePayerSendsV2(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE platnik_wysylka ADD kod_schematu ") + DbVarCharType(C, 50));
}

QString PayerText(const TDbField& AField) { return AField.IsNull() ? QString() : AField.AsString(); }

} // namespace

// May be called repeatedly: the module is looked up first, so the two steps are added to the
// shared migrator once, however many repositories are made.
bool RegisterPayerSendMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    if (m.HasModule(PayerSendsModule))
        return true;
    m.AddProc(PayerSendsModule, 1, QStringLiteral("Wysyłki deklaracji płatnika do e-Deklaracji (PIT-4R, PIT-8AR, PIT-11)"), CreatePayerSendsV1);
    m.AddProc(PayerSendsModule, 2, QStringLiteral("Wysyłki deklaracji płatnika - kod wzoru dokumentu"), CreatePayerSendsV2);
    return true;
}

// The states are tried in order, and whatever is neither accepted nor in progress reads as
// rejected. An accepted send whose environment is "test" in any letter case gives "przyjęty (UPO)
// - bramka testowa", so a trial receipt is not taken for a real one.
QString TPayerSend::StateText() const
{
    if (IsAccepted())
        return QStringLiteral("przyjęty (UPO)")
             + (Environment.compare(QStringLiteral("TEST"), Qt::CaseInsensitive) == 0 ? QStringLiteral(" - bramka testowa") : QString());
    if (IsInProgress())
        return QStringLiteral("w trakcie weryfikacji - pobierz stan i UPO") + (Description.isEmpty() ? QString() : QStringLiteral(" (") + Description + u')');
    return QStringLiteral("odrzucony: ") + Description;
}

void RequirePayerSendRight()
{
    RequireSessionRight<EPayerSendError>(PayerDeclarationsFunction, TUserPermission::upSend);
}

TPayerSendRepository::TPayerSendRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    // Refused here so that the other methods can use the connection without testing it.
    if (!FConnection)
        throw EArgumentNilException(QStringLiteral("Historia wysyłek płatnika wymaga połączenia z bazą danych."));
    RegisterPayerSendMigrations();
}

void TPayerSendRepository::CreateSchema()
{
    // The migrator reports failure by its result and a text; that text becomes the exception's
    // message.
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, PayerSendsModule, error))
        throw EPayerSendError(error);
}

// The right is asked before the query is built, so a refused user leaves no trace in the table. On
// success ASend.Id holds the new row's id, which UpdateStatus and FindSend take.
void TPayerSendRepository::Add(TPayerSend& ASend)
{
    RequirePayerSendRight();
    TDbQuery q(*FConnection, DbInsertSql(*FConnection, QStringLiteral("platnik_wysylka"),
                                         DbColumnList(QStringLiteral("id_firma, dokument, rok, id_osoby, osoba, korekta, srodowisko, "
                                                                     "numer_referencyjny, stan, opis, upo, data_wysylki, data_stanu, wyslal, "
                                                                     "kod_schematu")),
                                         true));
    SetParamInt(q, QStringLiteral("id_firma"), ASend.CompanyId);
    SetParamTextAsIs(q, QStringLiteral("dokument"), ASend.Document);
    SetParamInt(q, QStringLiteral("rok"), ASend.Year);
    SetParamInt(q, QStringLiteral("id_osoby"), ASend.PersonId);
    // Names, descriptions and the schema code are cut to their column widths, so a long gateway
    // text of 1200 characters is kept as its first 1000 instead of failing the insert.
    SetParamText(q, QStringLiteral("osoba"), ASend.PersonName.left(200));
    SetParamInt(q, QStringLiteral("korekta"), ASend.Correction ? 1 : 0);
    SetParamTextAsIs(q, QStringLiteral("srodowisko"), ASend.Environment);
    // Passed uncut, as are the document and the environment: a shortened reference would no longer
    // identify the document. They must fit 100, 20 and 10 characters.
    SetParamText(q, QStringLiteral("numer_referencyjny"), ASend.ReferenceId);
    SetParamInt(q, QStringLiteral("stan"), ASend.Status);
    SetParamText(q, QStringLiteral("opis"), ASend.Description.left(1000));
    SetParamMemo(q, QStringLiteral("upo"), ASend.Upo);
    SetParamDateTime(q, QStringLiteral("data_wysylki"), ASend.SentAt);
    SetParamDateTime(q, QStringLiteral("data_stanu"), ASend.CheckedAt);
    SetParamText(q, QStringLiteral("wyslal"), ASend.SentBy.left(100));
    SetParamText(q, QStringLiteral("kod_schematu"), ASend.SchemaCode.trimmed().left(50));
    ASend.Id = DbExecInsertReturningId(q);
}

// All four columns are replaced at once, so a caller that wants to keep a receipt already stored
// must pass it again; an empty AUpo overwrites it. An id without a row changes nothing and is not
// reported here.
void TPayerSendRepository::UpdateStatus(qint32 AId, qint32 AStatus, const QString& ADescription, const QString& AUpo, TDateTime ACheckedAt)
{
    RequirePayerSendRight();
    TDbQuery q(*FConnection, QStringLiteral("UPDATE platnik_wysylka SET stan = :stan, opis = :opis, upo = :upo, data_stanu = :data_stanu WHERE id = :id"));
    SetParamInt(q, QStringLiteral("stan"), AStatus);
    SetParamText(q, QStringLiteral("opis"), ADescription.left(1000));
    SetParamMemo(q, QStringLiteral("upo"), AUpo);
    SetParamDateTime(q, QStringLiteral("data_stanu"), ACheckedAt);
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

// Opens the query itself, so its parameters must be set beforehand. Fields are found by name,
// which leaves column order free but needs every column listed below, including the one from the
// second migration step.
TPayerSends TPayerSendRepository::Read(TDbQuery& AQuery)
{
    TPayerSends list;
    for (AQuery.Open(); !AQuery.Eof(); AQuery.Next()) {
        auto f = [&AQuery](const char* AName) -> const TDbField& { return AQuery.FieldByName(QString::fromLatin1(AName)); };
        TPayerSend s;
        s.Id = f("id").AsInteger();
        s.CompanyId = f("id_firma").AsInteger();
        s.Document = PayerText(f("dokument"));
        s.Year = f("rok").AsInteger();
        s.PersonId = f("id_osoby").AsInteger();
        s.PersonName = PayerText(f("osoba"));
        s.Correction = f("korekta").AsInteger() == 1;
        s.Environment = PayerText(f("srodowisko"));
        s.ReferenceId = PayerText(f("numer_referencyjny"));
        s.Status = f("stan").AsInteger();
        s.Description = PayerText(f("opis"));
        s.Upo = PayerText(f("upo"));
        // A NULL date becomes 0, the value that stands for no date in the record.
        s.SentAt = f("data_wysylki").IsNull() ? 0 : f("data_wysylki").AsDateTime();
        s.CheckedAt = f("data_stanu").IsNull() ? 0 : f("data_stanu").AsDateTime();
        s.SentBy = PayerText(f("wyslal"));
        s.SchemaCode = PayerText(f("kod_schematu"));
        list.append(s);
    }
    return list;
}

// Year 0 means all years. Newest sends come first; for two with the same time the higher id leads,
// so rows 7 and 8 sent at the same moment are listed as 8, 7.
TPayerSends TPayerSendRepository::GetSends(qint32 ACompanyId, qint32 AYear)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM platnik_wysylka WHERE id_firma = :id_firma")
                                 + (AYear != 0 ? QStringLiteral(" AND rok = :rok") : QString())
                                 + QStringLiteral(" ORDER BY data_wysylki DESC, id DESC"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    // Must follow the same condition as the SQL above, since the parameter exists only when the
    // year is part of the query.
    if (AYear != 0)
        SetParamInt(q, QStringLiteral("rok"), AYear);
    return Read(q);
}

bool TPayerSendRepository::FindSend(qint32 AId, TPayerSend& ASend)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM platnik_wysylka WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    const TPayerSends list = Read(q);
    // ASend is overwritten even when nothing is found, so no values of an earlier send remain in
    // it.
    ASend = list.isEmpty() ? TPayerSend() : list.first();
    return !list.isEmpty();
}
