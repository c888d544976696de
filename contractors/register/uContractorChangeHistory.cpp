/*
 * Turns the difference between two states of a contractor, its bank accounts or its links into
 * display rows, stores them per company, and overwrites their values once the retention period is
 * over. The static comparisons touch no database: their rows carry an operation, a caption and two
 * texts, and Add supplies the contractor, time, user and source on insert. Database work relies on
 * EnsureSchema, which runs the migration registered at program start. AnonymizeOnce starts the
 * clean-up, guarded by a process-wide registry under a mutex. A company's hold stops that
 * clean-up, and the check history is anonymised in the same transaction.
 */
#include "contractors/register/uContractorChangeHistory.h"
#include "contractors/register/uContractorCheckHistory.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uAppUser.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <mutex>

namespace {

using Op = TContractorChangeOperation;

// Flags are stored as these words, so changing them would make new rows read differently from the
// rows already saved.
QString YesNo(bool AValue) { return AValue ? QStringLiteral("tak") : QStringLiteral("nie"); }

// Gives the number as the trail shows it. The type decides the form, so both sides of a comparison
// must pass through here before they are compared.
QString TaxIdText(const TContractor& C)
{
    return C.TaxIdType == TTaxIdType::tiNip ? FormatNipDashed(C.TaxId) : C.TaxId;
}

// Fills just what a comparison knows. Id, contractor, time, user and source keep their defaults,
// and Add takes the last four from its own arguments and the session.
TContractorChange Row(Op AOperation, const QString& AField, const QString& AOld, const QString& ANew)
{
    TContractorChange c;
    c.Operation = AOperation;
    c.Field = AField;
    c.OldValue = AOld;
    c.NewValue = ANew;
    return c;
}

// The stored code is the enum position plus one: added 1, changed 2, deleted 3, which fits the
// CHECK between 1 and 3. Reordering the enum would change the meaning of saved rows. In the other
// direction a code other than 1 or 3 reads as changed.
int OperationCode(Op AValue) { return static_cast<int>(AValue) + 1; }
Op OperationFromCode(int ACode) { return ACode == 1 ? Op::coAdded : (ACode == 3 ? Op::coDeleted : Op::coChanged); }

// Cut to 50 characters, the width of uzytkownik in both tables.
QString LoginForHistory() { return AppUserLogin().trimmed().left(50); }

// First version of the schema. In kontrahent_zmiana id_firma may be NULL, because changes can be
// recorded without a company. A NULL in anonimizowano marks a row whose values are still the
// original ones, and AnonymizeExpired selects by it.
void CreateContractorChangeTablesV1(TDbConnection& C)
{
    const QString dt = DbDateTimeType(C);
    C.ExecSQL(QStringLiteral("CREATE TABLE kontrahent_zmiana (id ") + DbIdentityKeyType(C, false)
              + QStringLiteral(", id_firma INTEGER, kontrahent INTEGER NOT NULL, data_zmiany ") + dt
              + QStringLiteral(" NOT NULL, uzytkownik ") + DbVarCharType(C, 50) + QStringLiteral(", zrodlo ")
              + DbVarCharType(C, 100) + QStringLiteral(", operacja SMALLINT NOT NULL, pole ") + DbVarCharType(C, 150)
              + QStringLiteral(" NOT NULL, bylo ") + DbTextType(C) + QStringLiteral(", jest ") + DbTextType(C)
              + QStringLiteral(", anonimizowano ") + dt
              + QStringLiteral(", CONSTRAINT ck_kontrahent_zmiana_operacja CHECK (operacja BETWEEN 1 AND 3))"));
    // Serves ForContractor, which filters by company and contractor.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kontrahent_zmiana_kontrahent ON kontrahent_zmiana (id_firma, kontrahent)"));
    // Serves AnonymizeExpired, which looks for rows of one company older than a date.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kontrahent_zmiana_data ON kontrahent_zmiana (id_firma, data_zmiany)"));
    // The company is the primary key, so there is at most one hold row per company. That is why
    // SetSuspension deletes before it inserts.
    C.ExecSQL(QStringLiteral("CREATE TABLE kontrahent_historia_firma (id_firma INTEGER NOT NULL PRIMARY KEY, "
                             "wstrzymana SMALLINT DEFAULT 0 NOT NULL, powod ")
              + DbVarCharType(C, 256) + QStringLiteral(", uzytkownik ") + DbVarCharType(C, 50)
              + QStringLiteral(", data_zmiany ") + dt + u')');
}

// Replaces the old and new values of expired rows, and is handed to the check history as well,
// where it takes the place of the name.
const QString kAnonymizedText = QStringLiteral("dane usunięte (upływ okresu przechowywania)");

// The pairs of connection and company already anonymised in this run. A connection is known by a serial
// number given at first sight and forgotten when it is destroyed, so a new connection that happens to get
// the address of a closed one is not taken for it.
struct TAnonymizedRegistry {
    // Guards the three members below. The listener that runs when a connection is destroyed takes
    // it too.
    std::mutex Lock;
    // The pointer serves as a lookup key and does not own the connection.
    QHash<const TDbConnection*, quint64> Serials;
    // Grows by one for each connection seen and is not reused, which keeps old entries in Done
    // from matching a later connection.
    quint64 NextSerial = 1;
    // Keys of the form serial|company, for example "1|7" for company 7 on the first connection.
    QSet<QString> Done;
};

// A function-local static is built on first use and its initialisation is thread-safe, so callers
// need no set-up step.
TAnonymizedRegistry& AnonymizedRegistry()
{
    static TAnonymizedRegistry registry;
    return registry;
}

// True when the pair is new (and now recorded).
bool MarkAnonymizing(TDbConnection* AConnection, int ACompanyId)
{
    TAnonymizedRegistry& r = AnonymizedRegistry();
    // Held for the whole look-up and insert, so that two threads asking about the same pair cannot
    // both get true.
    std::lock_guard<std::mutex> guard(r.Lock);
    auto it = r.Serials.find(AConnection);
    // The listener is attached just once per connection, at the moment its serial is given.
    if (it == r.Serials.end()) {
        it = r.Serials.insert(AConnection, r.NextSerial++);
        AConnection->AddListener([AConnection](TDbConnectionEvent AEvent) {
            if (AEvent != TDbConnectionEvent::Destroying)
                return;
            TAnonymizedRegistry& reg = AnonymizedRegistry();
            std::lock_guard<std::mutex> g(reg.Lock);
            // Only the serial is dropped; the keys in Done stay. If company 7 was done as "1|7"
            // and a new connection appears at the same address, it gets serial 2, and "2|7" is not
            // in the set.
            reg.Serials.remove(AConnection);
        });
    }
    const QString key = QString::number(*it) + u'|' + QString::number(ACompanyId);
    if (r.Done.contains(key))
        return false;
    r.Done.insert(key);
    return true;
}

// Calls the registration during static initialisation, so the module is known to the migrator
// before EnsureSchema asks for it. The value itself carries no information.
const bool kChangeMigrationsRegistered = RegisterContractorChangeMigrations();

} // namespace

bool RegisterContractorChangeMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    const QString module = QStringLiteral("HistoriaKontrahentow");
    // Makes the function repeatable: a second call finds the module and adds no duplicate step.
    if (!m.HasModule(module))
        m.AddProc(module, 1, QStringLiteral("Historia zmian kontrahentów i wstrzymanie anonimizacji"),
                  CreateContractorChangeTablesV1);
    return true;
}

// Used by SetSuspension here. It asks for one right of the CONTRACTORS area, while Add names a set
// of three.
void RequireContractorRight(TUserPermission ARight)
{
    RequireSessionRight(QStringLiteral("CONTRACTORS"), ARight);
}

QString ContractorChangeOperationText(TContractorChangeOperation AValue)
{
    // There is no default branch: changed leaves the switch and shares the final return, which
    // also covers a value outside the enum.
    switch (AValue) {
    case Op::coAdded: return QStringLiteral("dodanie");
    case Op::coDeleted: return QStringLiteral("usunięcie");
    case Op::coChanged: break;
    }
    return QStringLiteral("zmiana");
}

// Keeps the bare pointer without taking ownership, so the connection has to outlive the object.
TContractorChangeHistory::TContractorChangeHistory(TDbConnection* AConnection, int ACompanyId)
    : FConnection(AConnection), FCompanyId(ACompanyId)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Historia zmian kontrahentów wymaga połączenia z bazą danych."));
}

// In SQL a comparison with NULL matches nothing, so rows without a company need IS NULL. That form
// has no :id_firma placeholder, and callers must bind the parameter only when the company id is
// above 0.
QString TContractorChangeHistory::CompanyCondition() const
{
    return FCompanyId > 0 ? QStringLiteral("id_firma = :id_firma") : QStringLiteral("id_firma IS NULL");
}

// Both tables are looked for first, so the migrator is left alone when they exist. If one is
// missing the module is migrated, and a failure it reports becomes an exception with its text.
void TContractorChangeHistory::EnsureSchema()
{
    if (TableExists(*FConnection, QStringLiteral("kontrahent_zmiana"))
        && TableExists(*FConnection, QStringLiteral("kontrahent_historia_firma")))
        return;
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, QStringLiteral("HistoriaKontrahentow"), error))
        throw EContractorChangeHistoryError(error);
}

// Inserts one row per change, all with the same time, user and source. The rights check stands
// before the test for an empty list, and the schema is not touched when there is nothing to write.
void TContractorChangeHistory::Add(int AContractorId, const TContractorChanges& AChanges, const QString& ASource,
                                   TDateTime AChangedAt)
{
    // The history is written by the contractor's own add, edit or delete, under its right.
    RequireSessionRight(QStringLiteral("CONTRACTORS"), {upAdd, upEdit, upDelete}, NoPermissionMessage(upEdit));
    if (AChanges.isEmpty() || AContractorId < 1)
        return;
    EnsureSchema();
    // Zero or a negative time means now. It is read once, so the rows of one call share a stamp
    // and ForContractor orders them by id.
    const TDateTime stamp = AChangedAt > 0 ? AChangedAt : Now();
    const QString source = (ASource.isEmpty() ? QStringLiteral("Kartoteka kontrahentów") : ASource).trimmed().left(100);
    const QString user = LoginForHistory();
    // Created on the first call that has rows and kept for the life of the object. Parameter
    // values stay in the query between rows, so the loop has to set all nine every time.
    if (!FInsert)
        FInsert = std::make_shared<TDbQuery>(*FConnection, QStringLiteral("INSERT INTO kontrahent_zmiana (id_firma, kontrahent, "
                                                                         "data_zmiany, uzytkownik, zrodlo, operacja, pole, bylo, "
                                                                         "jest) VALUES (:id_firma, :kontrahent, :data_zmiany, "
                                                                         ":uzytkownik, :zrodlo, :operacja, :pole, :bylo, :jest)"));
    TDbQuery& q = *FInsert;
    for (const TContractorChange& c : AChanges) {
        // Ids below 1 are folded into 0, so a negative id is treated like no company, as
        // CompanyCondition does when reading.
        SetParamIntOrNull(q, QStringLiteral("id_firma"), FCompanyId > 0 ? FCompanyId : 0);
        SetParamInt(q, QStringLiteral("kontrahent"), AContractorId);
        SetParamDateTime(q, QStringLiteral("data_zmiany"), stamp);
        SetParamText(q, QStringLiteral("uzytkownik"), user);
        SetParamText(q, QStringLiteral("zrodlo"), source);
        SetParamInt(q, QStringLiteral("operacja"), OperationCode(c.Operation));
        // Cut to the width of the pole column. Captions from DiffAccounts include the account
        // number and are therefore not of a fixed length.
        SetParamText(q, QStringLiteral("pole"), c.Field.left(150));
        SetParamText(q, QStringLiteral("bylo"), c.OldValue, true);
        SetParamText(q, QStringLiteral("jest"), c.NewValue, true);
        q.ExecSQL();
    }
}

// Returns the trail newest first. Rows saved together have equal times, and the id then puts the
// one inserted last at the top.
TContractorChanges TContractorChangeHistory::ForContractor(int AContractorId)
{
    EnsureSchema();
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM kontrahent_zmiana WHERE kontrahent = :kontrahent AND ")
                                 + CompanyCondition() + QStringLiteral(" ORDER BY data_zmiany DESC, id DESC"));
    SetParamInt(q, QStringLiteral("kontrahent"), AContractorId);
    // Bound under the same test that CompanyCondition uses to include the placeholder.
    if (FCompanyId > 0)
        SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    TContractorChanges r;
    // Bound to the query before it is opened and reads the current record by column name, so the
    // column order of SELECT * does not matter.
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TContractorChange c;
        c.Id = row.Int("id");
        c.ContractorId = row.Int("kontrahent");
        c.ChangedAt = row.DateTime("data_zmiany");
        c.User = row.Text("uzytkownik");
        c.Source = row.Text("zrodlo");
        c.Operation = OperationFromCode(row.Int("operacja"));
        c.Field = row.Text("pole");
        c.OldValue = row.Text("bylo");
        c.NewValue = row.Text("jest");
        c.AnonymizedAt = row.DateTime("anonimizowano");
        r.append(std::move(c));
    }
    return r;
}

bool TContractorChangeHistory::IsSuspended(QString& AReason, QString& AUser, TDateTime& ADate)
{
    // The outputs are cleared first, so that an early return for no company or no row leaves no
    // old values with the caller.
    AReason.clear();
    AUser.clear();
    ADate = 0;
    if (FCompanyId < 1)
        return false;
    EnsureSchema();
    TDbQuery q(*FConnection, QStringLiteral("SELECT wstrzymana, powod, uzytkownik, data_zmiany FROM kontrahent_historia_firma "
                                            "WHERE id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.Open();
    if (q.Eof())
        return false;
    // Filled even when the flag is 0: after a hold is lifted, the row tells who lifted it and
    // when. The return value alone says whether the hold is in force.
    AReason = q.Fields(1).AsString();
    AUser = q.Fields(2).AsString();
    ADate = q.Fields(3).IsNull() ? 0 : q.Fields(3).AsDateTime();
    return q.Fields(0).AsInteger() == 1;
}

// For callers that need just the answer; the details are read and dropped.
bool TContractorChangeHistory::IsSuspended()
{
    QString reason, user;
    TDateTime date = 0;
    return IsSuspended(reason, user, date);
}

// Company, reason and right are tested before the database is changed. A reason is required to
// suspend but may be empty when resuming. Resuming writes a row with flag 0 instead of just
// deleting the old one, which preserves the user and time of the decision.
void TContractorChangeHistory::SetSuspension(bool ASuspended, const QString& AReason)
{
    if (FCompanyId < 1)
        throw EContractorChangeHistoryError(QStringLiteral("Wstrzymanie anonimizacji dotyczy wybranej firmy."));
    const QString reason = AReason.trimmed();
    if (ASuspended && reason.isEmpty())
        throw EContractorChangeHistoryError(QStringLiteral("Podaj powód wstrzymania anonimizacji (np. kontrola podatkowa)."));
    RequireContractorRight(upEdit);
    // Runs before the transaction opens, so that creating the tables does not become part of it.
    EnsureSchema();
    // The row is replaced as a whole: a failed insert must not leave the company without its hold.
    RunInTransaction(*FConnection, [&] {
        TDbQuery d(*FConnection, QStringLiteral("DELETE FROM kontrahent_historia_firma WHERE id_firma = :id_firma"));
        SetParamInt(d, QStringLiteral("id_firma"), FCompanyId);
        d.ExecSQL();
        TDbQuery i(*FConnection, QStringLiteral("INSERT INTO kontrahent_historia_firma (id_firma, wstrzymana, powod, "
                                                "uzytkownik, data_zmiany) VALUES (:id_firma, :wstrzymana, :powod, "
                                                ":uzytkownik, :data_zmiany)"));
        SetParamInt(i, QStringLiteral("id_firma"), FCompanyId);
        SetParamInt(i, QStringLiteral("wstrzymana"), ASuspended ? 1 : 0);
        SetParamText(i, QStringLiteral("powod"), reason.left(256));
        SetParamText(i, QStringLiteral("uzytkownik"), LoginForHistory());
        SetParamDateTime(i, QStringLiteral("data_zmiany"), Now());
        i.ExecSQL();
    });
    LogInfo(Format(QStringLiteral("Historia kontrahentów firmy %d: anonimizacja %s%s."), FCompanyId,
                   ASuspended ? QStringLiteral("wstrzymana") : QStringLiteral("wznowiona"),
                   reason.isEmpty() ? QString() : QStringLiteral(" - ") + reason));
}

// Month and day are ignored. Any day of 2025 gives 1 January 2019, so a change from 31 December
// 2018 is expired and one from 1 January 2019 is not.
TDateTime TContractorChangeHistory::RetentionLimit(TDateTime AToday)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(AToday, y, m, d);
    return EncodeDate(y - 6, 1, 1);
}

// Returns the number of rows anonymised in both trails, or 0 under a hold. IsSuspended answers
// false without a company, so rows with no company cannot be held.
int TContractorChangeHistory::AnonymizeExpired(TDateTime AToday)
{
    EnsureSchema();
    if (IsSuspended())
        return 0;
    // Computed once and used for both trails. The check history is built below just for a company
    // id above 0, because its constructor refuses anything lower.
    const TDateTime limit = RetentionLimit(AToday);
    // The check trail's own steps run first: the schema is not changed inside a transaction.
    if (FCompanyId > 0 && TableExists(*FConnection, QStringLiteral("kontrahent_sprawdzenie")))
        TContractorCheckHistory(FConnection, FCompanyId).CreateSchema();
    int count = 0;
    // Both trails of the company are anonymised together or not at all.
    RunInTransaction(*FConnection, [&] {
        // The CASE keeps NULL as NULL, so a row that had no old value does not seem to have had
        // one. Field caption, operation, user and time remain. Rows already stamped in
        // anonimizowano are skipped, so a repeated run changes and counts only newly expired ones.
        TDbQuery q(*FConnection, QStringLiteral("UPDATE kontrahent_zmiana SET bylo = CASE WHEN bylo IS NULL THEN NULL ELSE "
                                                ":tekst_bylo END, jest = CASE WHEN jest IS NULL THEN NULL ELSE :tekst_jest END, "
                                                "anonimizowano = :anonimizowano WHERE ")
                                     + CompanyCondition() + QStringLiteral(" AND data_zmiany < :granica AND anonimizowano IS NULL"));
        SetParamTextAsIs(q, QStringLiteral("tekst_bylo"), kAnonymizedText, true);
        SetParamTextAsIs(q, QStringLiteral("tekst_jest"), kAnonymizedText, true);
        SetParamDateTime(q, QStringLiteral("anonimizowano"), Now());
        if (FCompanyId > 0)
            SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
        SetParamDateTime(q, QStringLiteral("granica"), limit);
        q.ExecSQL();
        // Assigned inside the lambda through the captured reference. AnonymizeBefore returns 0
        // when there is no company or no check table.
        count = static_cast<int>(q.RowsAffected())
                + TContractorCheckHistory::AnonymizeBefore(*FConnection, FCompanyId, limit, kAnonymizedText);
    });
    return count;
}

void TContractorChangeHistory::AnonymizeOnce(TDbConnection* AConnection, int ACompanyId)
{
    // Tested before the pair is recorded, so a call made while disconnected does not use up the
    // one attempt.
    if (!AConnection || !AConnection->Connected())
        return;
    // Recorded before the work: a failed run is not repeated in this program run.
    if (!MarkAnonymizing(AConnection, ACompanyId))
        return;
    try {
        // A database without the history tables has nothing to anonymise, and a background task
        // should not create them. The pair is already recorded, so this connection does not try
        // again for that company.
        if (!TableExists(*AConnection, QStringLiteral("kontrahent_zmiana"))
            || !TableExists(*AConnection, QStringLiteral("kontrahent_historia_firma")))
            return;
        TContractorChangeHistory history(AConnection, ACompanyId);
        // Read once, so the date in the log is the limit really used, even if the year turns
        // during the run.
        const TDateTime today = Now();
        const int count = history.AnonymizeExpired(today);
        if (count > 0)
            LogInfo(Format(QStringLiteral("Historia kontrahentów firmy %d: zanonimizowano %d wierszy sprzed %s (upływ okresu "
                                          "przechowywania)."),
                           ACompanyId, count, FormatDateTime(QStringLiteral("yyyy-mm-dd"), RetentionLimit(today))));
    } catch (const Exception& e) {
        // Nothing is passed on to the caller. This branch takes the program's own exceptions,
        // whose text is already a QString; the next one converts the bytes of standard exceptions.
        LogError(QStringLiteral("Anonimizacja historii kontrahentów: ") + e.Message());
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Anonimizacja historii kontrahentów: ") + QString::fromLocal8Bit(e.what()));
    }
}

// Compares field by field and returns rows ready for Add. Accounts and links are not covered here;
// DiffAccounts and DiffLinks handle them.
TContractorChanges TContractorChangeHistory::Diff(const TContractor& ABefore, const TContractor& AAfter)
{
    // Both sides are normalised in the same way, so a difference that normalising removes is not
    // recorded as a change.
    const TContractor b = NormalizeContractor(ABefore);
    const TContractor a = NormalizeContractor(AAfter);
    // An earlier state with id 0 stands for a contractor that did not exist yet.
    const bool isNew = b.Id == 0;
    TContractorChanges r;
    // For a new contractor the old text is ignored and empty fields give no row. For an existing
    // one a field filled for the first time is a change with an empty old value, not an addition.
    const auto field = [&](const QString& ACaption, const QString& AOld, const QString& ANew) {
        if (isNew) {
            if (!ANew.isEmpty())
                r.append(Row(Op::coAdded, ACaption, QString(), ANew));
        } else if (AOld != ANew) {
            r.append(Row(Op::coChanged, ACaption, AOld, ANew));
        }
    };
    // A new contractor records a flag only when it is set.
    const auto flag = [&](const QString& ACaption, bool AOld, bool ANew) {
        // For a new contractor an unset flag becomes an empty text, which field skips. For an
        // existing one, set to unset gives "tak" and "nie".
        field(ACaption, isNew ? QString() : YesNo(AOld), isNew && !ANew ? QString() : YesNo(ANew));
    };
    // While the flag is off the address counts as empty, whatever its members still hold.
    // Switching it off therefore gives the flag's own row plus one row for each part that was
    // filled.
    const auto corr = [](const TContractor& C, const QString& AValue) { return C.HasCorrespondenceAddress ? AValue : QString(); };
    field(QStringLiteral("Skrót"), b.ShortName, a.ShortName);
    field(QStringLiteral("Nazwa"), b.Name, a.Name);
    field(QStringLiteral("Rodzaj identyfikatora"), isNew ? QString() : TaxIdTypeName(b.TaxIdType), TaxIdTypeName(a.TaxIdType));
    field(QStringLiteral("Kraj identyfikatora"), b.TaxIdCountry, a.TaxIdCountry);
    field(QStringLiteral("Identyfikator podatkowy"), TaxIdText(b), TaxIdText(a));
    field(QStringLiteral("EORI"), b.Eori, a.Eori);
    field(QStringLiteral("REGON"), b.Regon, a.Regon);
    field(QStringLiteral("Adres - kraj"), b.Address.CountryCode, a.Address.CountryCode);
    field(QStringLiteral("Adres - linia 1"), b.Address.Line1, a.Address.Line1);
    field(QStringLiteral("Adres - linia 2"), b.Address.Line2, a.Address.Line2);
    field(QStringLiteral("Adres - GLN"), b.Address.Gln, a.Address.Gln);
    flag(QStringLiteral("Adres korespondencyjny"), b.HasCorrespondenceAddress, a.HasCorrespondenceAddress);
    field(QStringLiteral("Adres korespondencyjny - kraj"), corr(b, b.CorrespondenceAddress.CountryCode),
          corr(a, a.CorrespondenceAddress.CountryCode));
    field(QStringLiteral("Adres korespondencyjny - linia 1"), corr(b, b.CorrespondenceAddress.Line1),
          corr(a, a.CorrespondenceAddress.Line1));
    field(QStringLiteral("Adres korespondencyjny - linia 2"), corr(b, b.CorrespondenceAddress.Line2),
          corr(a, a.CorrespondenceAddress.Line2));
    field(QStringLiteral("Adres korespondencyjny - GLN"), corr(b, b.CorrespondenceAddress.Gln), corr(a, a.CorrespondenceAddress.Gln));
    field(QStringLiteral("E-mail"), b.Email, a.Email);
    field(QStringLiteral("E-mail do wysyłki dokumentów"), b.DocumentEmail, a.DocumentEmail);
    field(QStringLiteral("Telefon"), b.Phone, a.Phone);
    field(QStringLiteral("Numer klienta"), b.CustomerNo, a.CustomerNo);
    // A parent renamed under the same id is not a change of the child.
    if (isNew || b.HasParent() != a.HasParent() || (b.HasParent() && b.Parent.Id != a.Parent.Id))
        field(QStringLiteral("Kontrahent nadrzędny"), b.HasParent() ? b.Parent.DisplayShortName() : QString(),
              a.HasParent() ? a.Parent.DisplayShortName() : QString());
    // The relation counts only while there is a parent, so a value left over without one is not
    // reported. Removing the parent records both the parent and the relation as emptied.
    field(QStringLiteral("Relacja z kontrahentem nadrzędnym"), b.HasParent() ? RelationName(b.Relation) : QString(),
          a.HasParent() ? RelationName(a.Relation) : QString());
    // No payment method is shown as empty, so a new contractor without one gets no row.
    const auto payment = [](const TContractor& C) {
        return C.PaymentMethod == TPaymentMethod::pmNone ? QString() : PaymentMethodName(C.PaymentMethod);
    };
    field(QStringLiteral("Forma płatności"), payment(b), payment(a));
    // Values below 1 mean no term: going from 0 to 14 is recorded as empty to "14", and from 0 to
    // -1 as nothing.
    const auto days = [](const TContractor& C) { return C.PaymentDays >= 1 ? QString::number(C.PaymentDays) : QString(); };
    field(QStringLiteral("Termin płatności (dni)"), days(b), days(a));
    field(QStringLiteral("Źródło danych"), isNew ? QString() : ContractorSourceName(b.Source), ContractorSourceName(a.Source));
    flag(QStringLiteral("Aktywny"), b.IsActive, a.IsActive);
    flag(QStringLiteral("Podmiot powiązany"), b.RelatedParty, a.RelatedParty);
    field(QStringLiteral("Uwagi"), b.Notes, a.Notes);
    return r;
}

// Gives a single row that sums the contractor up in the old value, for example ending in
// "rachunki: 2, powiązania: 1". The counts come from the object passed in, so its accounts and
// links must be loaded beforehand.
TContractorChanges TContractorChangeHistory::Deleted(const TContractor& AContractor)
{
    const TContractor c = NormalizeContractor(AContractor);
    QStringList parts{c.Name};
    if (!c.TaxId.trimmed().isEmpty())
        parts << TaxIdTypeName(c.TaxIdType) + u' ' + TaxIdText(c);
    const QString address = c.Address.Text();
    if (!address.isEmpty())
        parts << address;
    if (!c.BankAccounts.isEmpty())
        parts << Format(QStringLiteral("rachunki: %d"), static_cast<int>(c.BankAccounts.size()));
    if (!c.Links.isEmpty())
        parts << Format(QStringLiteral("powiązania: %d"), static_cast<int>(c.Links.size()));
    return {Row(Op::coDeleted, QStringLiteral("Kontrahent"), parts.join(QStringLiteral(", ")), QString())};
}

// Number and currency are included in every case, the other parts when they are not blank. This is
// the whole account in one value, for rows about adding or deleting it.
QString TContractorChangeHistory::AccountText(const TContractorBankAccount& AAccount)
{
    QStringList parts{AAccount.DisplayNumber(), AAccount.Currency};
    if (!AAccount.Swift.trimmed().isEmpty())
        parts << QStringLiteral("SWIFT ") + AAccount.Swift.trimmed();
    if (!AAccount.BankName.trimmed().isEmpty())
        parts << AAccount.BankName.trimmed();
    if (!AAccount.Description.trimmed().isEmpty())
        parts << AAccount.Description.trimmed();
    if (AAccount.IsDefault)
        parts << QStringLiteral("domyślny");
    return parts.join(QStringLiteral(", "));
}

// Accounts are matched by id, so a corrected number is a change and not a deletion with an
// addition. Deletions and changes come first, in the order of the earlier list, then additions.
// White list results are not compared.
TContractorChanges TContractorChangeHistory::DiffAccounts(const TContractorBankAccounts& ABefore,
                                                          const TContractorBankAccounts& AAfter)
{
    TContractorChanges r;
    const auto hasId = [](const TContractorBankAccounts& AList, int AId) {
        return std::any_of(AList.begin(), AList.end(), [&](const TContractorBankAccount& A) { return A.Id == AId; });
    };
    for (const TContractorBankAccount& b : ABefore) {
        if (!hasId(AAfter, b.Id)) {
            r.append(Row(Op::coDeleted, QStringLiteral("Rachunek"), AccountText(b), QString()));
            continue;
        }
        // Uses the earlier number for all rows of the account, so they stay grouped under one
        // caption even when the number itself changed.
        const QString prefix = QStringLiteral("Rachunek ") + b.DisplayNumber();
        for (const TContractorBankAccount& a : AAfter) {
            if (a.Id != b.Id)
                continue;
            const auto text = [&](const char* ASuffix, const QString& AOld, const QString& ANew) {
                if (AOld != ANew)
                    r.append(Row(Op::coChanged, prefix + QLatin1String(ASuffix), AOld, ANew));
            };
            text(" - numer", b.DisplayNumber(), a.DisplayNumber());
            text(" - waluta", b.Currency, a.Currency);
            text(" - SWIFT", b.Swift, a.Swift);
            text(" - bank", b.BankName, a.BankName);
            text(" - opis", b.Description, a.Description);
            text(" - domyślny w walucie", YesNo(b.IsDefault), YesNo(a.IsDefault));
        }
    }
    for (const TContractorBankAccount& a : AAfter)
        if (!hasId(ABefore, a.Id))
            r.append(Row(Op::coAdded, QStringLiteral("Rachunek"), QString(), AccountText(a)));
    return r;
}

QString TContractorChangeHistory::LinkText(const TContractorLink& ALink)
{
    return ALink.Related.DisplayShortName() + QStringLiteral(" - ") + LinkRoleText(ALink);
}

// Works like DiffAccounts, matching by link id, but a changed link gives one row with the full
// text before and after.
TContractorChanges TContractorChangeHistory::DiffLinks(const TContractorLinks& ABefore, const TContractorLinks& AAfter)
{
    TContractorChanges r;
    const auto hasId = [](const TContractorLinks& AList, int AId) {
        return std::any_of(AList.begin(), AList.end(), [&](const TContractorLink& L) { return L.Id == AId; });
    };
    for (const TContractorLink& b : ABefore) {
        if (!hasId(AAfter, b.Id)) {
            r.append(Row(Op::coDeleted, QStringLiteral("Powiązanie"), LinkText(b), QString()));
            continue;
        }
        // The related contractor is compared by id and the role by its text. A related contractor
        // that was merely renamed gives no row.
        for (const TContractorLink& a : AAfter)
            if (a.Id == b.Id && (a.Related.Id != b.Related.Id || LinkRoleText(a) != LinkRoleText(b)))
                r.append(Row(Op::coChanged, QStringLiteral("Powiązanie"), LinkText(b), LinkText(a)));
    }
    for (const TContractorLink& a : AAfter)
        if (!hasId(ABefore, a.Id))
            r.append(Row(Op::coAdded, QStringLiteral("Powiązanie"), QString(), LinkText(a)));
    return r;
}
