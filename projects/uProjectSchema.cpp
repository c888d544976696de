/*
 * Creates the tables of projects, tasks and billings, extends them step by step, rewrites old
 * dates in the task history and tells how many tasks refer to a user. RegisterProjectModule is the
 * entry: it passes the numbered steps and the user check to one static registration object. Step 1
 * builds the base tables and the later steps alter, extend or convert them, so they rely on the
 * order of their numbers. Column definitions are text fragments from the Prj helpers, with types
 * that TProjectDdl picks for the connected database.
 */
#include "projects/uProjectSchema.h"

#include "projects/uProject.h"

#include "db/uDbMigrations.h"
#include "db/uDbModuleRegistration.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUserRepository.h"

#include <vector>

namespace {

// Column types resolved for one connection, so the table definitions below read the same for
// either database. It keeps a reference to the connection and must not outlive it.
struct TProjectDdl {
    // The initialisers use the parameter C, because FConnection is declared last and is not bound
    // yet while the types are being filled.
    explicit TProjectDdl(const TDbConnection& C)
        : Int(DbIntegerType(C)), Small(DbSmallIntType(C)), Stamp(DbDateTimeType(C)), Memo(DbTextType(C)), FConnection(C)
    {
    }
    QString Int, Small, Stamp, Memo;
    const QString Money = QStringLiteral("DECIMAL(18,2)");
    // The narzut columns use this type too, so a change here reaches more than hours.
    const QString Hours = QStringLiteral("DECIMAL(9,2)");
    QString Text(int ALength) const { return DbVarCharType(FConnection, ALength); }

private:
    const TDbConnection& FConnection;
};

// The fragments end with a separator, which is why callers can join them with a plain +.
QString PrjNull(const char* AName, const QString& AType) { return DbColumn(QString::fromLatin1(AName), AType, false); }
QString PrjNotNull(const char* AName, const QString& AType) { return DbColumn(QString::fromLatin1(AName), AType, true); }
// AValue is pasted as SQL, so a text default must bring its own quotes, as "'23'" does, while a
// number is passed bare.
QString PrjDefault(const char* AName, const QString& AType, const char* AValue)
{
    return DbColumn(QString::fromLatin1(AName), AType, true, QString::fromLatin1(AValue));
}

// The author and time columns accept NULL; wersja does not and starts at 0.
QString PrjAudit(const TProjectDdl& T)
{
    return PrjNull("utworzyl", T.Text(100)) + PrjNull("data_utworzenia", T.Stamp) + PrjNull("zmienil", T.Text(100))
           + PrjNull("data_modyfikacji", T.Stamp) + PrjDefault("wersja", T.Int, "0");
}

void PrjIndex(TDbConnection& C, const char* AName, const char* ATable, const char* AColumns)
{
    C.ExecSQL(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                  .arg(QString::fromLatin1(AName), QString::fromLatin1(ATable), QString::fromLatin1(AColumns)));
}

// Rows may already exist, so AColumn should be nullable or carry a default. ADD stands without
// COLUMN because SQL Server rejects that word and SQLite treats it as optional.
void PrjAddColumn(TDbConnection& C, const char* ATable, const QString& AColumn)
{
    QString column = AColumn;
    column.chop(2); // DbColumn ends with ", "
    C.ExecSQL(QStringLiteral("ALTER TABLE %1 ADD %2").arg(QString::fromLatin1(ATable), column));
}

// AText begins with the constraint's name, followed by its rule.
QString PrjConstraint(const char* AText) { return QStringLiteral("CONSTRAINT ") + QString::fromLatin1(AText); }

QString UsageText(TDbConnection& AConnection, qint32 AUserId) { return ProjectUserUsage(AConnection, AUserId); }

// Step 2 alters projekt and zadanie from step 1, and step 3 refers to projekt_rozliczenie from
// step 2. A further change belongs in a new step with the next number, since a database that has
// passed a step already has its result.
void AddProjectSteps()
{
    TDbMigrator& m = TDbMigrator::Global();
    m.AddProc(ProjectModule(), 1,
              QStringLiteral("Projekty i zadania: projekty, kolumny tablicy Kanban, zadania, lista kontrolna, historia"),
              CreateProjectTablesV1);
    m.AddProc(ProjectModule(), 2,
              QStringLiteral("Projekty: rozliczenia zadań z klientem (stawki, roboczogodziny, rozliczenia z pozycjami)"),
              CreateProjectBillingV2);
    m.AddProc(ProjectModule(), 3,
              QStringLiteral("Projekty: koszty zewnętrzne (budżet, narzut, refaktura kosztów w rozliczeniach)"),
              CreateProjectCostsV3);
    // The lambda drops the returned count, which the migration has no use for.
    m.AddProc(ProjectModule(), 4, QStringLiteral("Projekty: termin zadania w historii zmian zapisany stale jako yyyy-MM-dd"),
              [](TDbConnection& C) { ConvertLegacyDueDateEvents(C); });
    m.AddProc(ProjectModule(), 5, QStringLiteral("Projekty: projekt wewnętrzny (poza fakturami sprzedaży)"),
              AddProjectInternalFlag);
    m.AddProc(ProjectModule(), 6, QStringLiteral("Projekty: wersja zapisu kolumn tablicy i punktów listy kontrolnej"),
              AddProjectColumnAndChecklistVersions);
}

void InstallProjectUsageCheck() { TUserRepository::RegisterUsageCheck(ProjectModule(), &UsageText); }

} // namespace

// The steps, the usage check and its removal share this key, so they must keep taking it from
// here.
QString ProjectModule()
{
    return QStringLiteral("Projekty");
}

// May be called repeatedly; the result is true whenever it returns, so it tells nothing about
// whether this call did the registering.
bool RegisterProjectModule()
{
    // Built on the first call and reused by later ones. The last argument undoes
    // InstallProjectUsageCheck under the same key.
    static TDbModuleRegistration module(AddProjectSteps, InstallProjectUsageCheck,
                                        [] { TUserRepository::UnregisterUsageCheck(ProjectModule()); });
    module.RegisterMigrations();
    // Register is skipped once a hook is counted, so a repeated call does not add the hooks twice,
    // while RegisterMigrations runs on each call.
    if (module.HookCount() == 0)
        module.Register();
    return true;
}

void CheckProjectProvider(const TDbConnection& AConnection)
{
    if (!DbIsSupportedProvider(AConnection.ProviderName()))
        throw EProjectError(Format(QStringLiteral("Projekty są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."),
                                   AConnection.ProviderName()));
}

// Tables are created parents first: projekt, projekt_kolumna, zadanie, then the two children of
// zadanie. The tables firma and uzytkownik must exist beforehand, as SQL Server refuses a foreign
// key to a missing table.
void CreateProjectTablesV1(TDbConnection& C)
{
    CheckProjectProvider(C);
    const TProjectDdl T(C);
    // A code is unique within its company only, so two companies may both have a project "A1".
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("projekt"),
        PrjNotNull("id_firma", T.Int) + PrjNotNull("kod", T.Text(20)) + PrjNotNull("nazwa", T.Text(200))
            + PrjDefault("rodzaj", T.Small, "1") + PrjDefault("stan", T.Small, "2") + PrjNull("klient_nazwa", T.Text(200))
            + PrjNull("klient_nip", T.Text(20)) + PrjNull("data_rozpoczecia", T.Stamp) + PrjNull("data_zakonczenia", T.Stamp)
            + PrjDefault("budzet_przychod", T.Money, "0") + PrjDefault("budzet_koszt", T.Money, "0")
            + PrjNull("opis", T.Text(1000)) + PrjDefault("nastepny_numer_zadania", T.Int, "1") + PrjAudit(T),
        false,
        {PrjConstraint("fk_projekt_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         PrjConstraint("uq_projekt_kod UNIQUE (id_firma, kod)"),
         PrjConstraint("ck_projekt_rodzaj CHECK (rodzaj BETWEEN 1 AND 4)"),
         PrjConstraint("ck_projekt_stan CHECK (stan BETWEEN 1 AND 4)")}));
    // The key to projekt has no cascade, so a project's columns must be deleted before the
    // project. kolejnosc is not unique, which lets two columns share a place while they are being
    // reordered.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("projekt_kolumna"),
        PrjNotNull("id_projekt", T.Int) + PrjNotNull("nazwa", T.Text(50)) + PrjNotNull("kolejnosc", T.Small)
            + PrjNotNull("rodzaj", T.Small) + PrjDefault("limit_zadan", T.Small, "0"),
        false,
        {PrjConstraint("fk_projekt_kolumna_projekt FOREIGN KEY (id_projekt) REFERENCES projekt (id)"),
         PrjConstraint("ck_projekt_kolumna_rodzaj CHECK (rodzaj BETWEEN 1 AND 4)"),
         PrjConstraint("ck_projekt_kolumna_limit CHECK (limit_zadan >= 0)")}));
    PrjIndex(C, "ix_projekt_kolumna_projekt", "projekt_kolumna", "id_projekt, kolejnosc");
    // Numbers are unique per project, so each project can have its own task 1. The key to the
    // parent task has no cascade: subtasks must go before their parent.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("zadanie"),
        PrjNotNull("id_projekt", T.Int) + PrjNotNull("id_projekt_kolumna", T.Int) + PrjNull("id_zadanie_nadrzedne", T.Int)
            + PrjNotNull("numer", T.Int) + PrjDefault("kolejnosc", T.Int, "0") + PrjNotNull("tytul", T.Text(200))
            + PrjNull("opis", T.Memo) + PrjDefault("priorytet", T.Small, "2") + PrjNull("termin", T.Stamp)
            + PrjNull("id_uzytkownik_wykonawca", T.Int) + PrjNull("id_uzytkownik_zglaszajacy", T.Int)
            + PrjDefault("wstrzymane", T.Small, "0") + PrjNull("powod_wstrzymania", T.Text(200))
            + PrjNull("data_zakonczenia", T.Stamp) + PrjAudit(T),
        false,
        {PrjConstraint("fk_zadanie_projekt FOREIGN KEY (id_projekt) REFERENCES projekt (id)"),
         PrjConstraint("fk_zadanie_projekt_kolumna FOREIGN KEY (id_projekt_kolumna) REFERENCES projekt_kolumna (id)"),
         PrjConstraint("fk_zadanie_nadrzedne FOREIGN KEY (id_zadanie_nadrzedne) REFERENCES zadanie (id)"),
         PrjConstraint("fk_zadanie_wykonawca FOREIGN KEY (id_uzytkownik_wykonawca) REFERENCES uzytkownik (id)"),
         PrjConstraint("fk_zadanie_zglaszajacy FOREIGN KEY (id_uzytkownik_zglaszajacy) REFERENCES uzytkownik (id)"),
         PrjConstraint("uq_zadanie_numer UNIQUE (id_projekt, numer)"),
         PrjConstraint("ck_zadanie_priorytet CHECK (priorytet BETWEEN 1 AND 4)")}));
    PrjIndex(C, "ix_zadanie_kolumna", "zadanie", "id_projekt_kolumna, kolejnosc");
    PrjIndex(C, "ix_zadanie_wykonawca", "zadanie", "id_uzytkownik_wykonawca");
    PrjIndex(C, "ix_zadanie_nadrzedne", "zadanie", "id_zadanie_nadrzedne");
    // Checklist items disappear with their task through the cascade, which SQLite carries out only
    // when foreign keys are switched on for the connection.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("zadanie_punkt"),
        PrjNotNull("id_zadanie", T.Int) + PrjNotNull("kolejnosc", T.Small) + PrjNotNull("tresc", T.Text(200))
            + PrjDefault("wykonany", T.Small, "0"),
        false, {PrjConstraint("fk_zadanie_punkt_zadanie FOREIGN KEY (id_zadanie) REFERENCES zadanie (id) ON DELETE CASCADE")}));
    PrjIndex(C, "ix_zadanie_punkt_zadanie", "zadanie_punkt", "id_zadanie, kolejnosc");
    // uzytkownik is plain text without a foreign key, so an entry does not hold on to a user's
    // record. An event kind above 7 would need a new step that widens the check.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("zadanie_zdarzenie"),
        PrjNotNull("id_zadanie", T.Int) + PrjNull("uzytkownik", T.Text(100)) + PrjNotNull("czas", T.Stamp)
            + PrjNotNull("rodzaj", T.Small) + PrjNull("tresc", T.Text(1000)) + PrjNull("wartosc_przed", T.Text(100))
            + PrjNull("wartosc_po", T.Text(100)),
        false,
        {PrjConstraint("fk_zadanie_zdarzenie_zadanie FOREIGN KEY (id_zadanie) REFERENCES zadanie (id) ON DELETE CASCADE"),
         PrjConstraint("ck_zadanie_zdarzenie_rodzaj CHECK (rodzaj BETWEEN 1 AND 7)")}));
    PrjIndex(C, "ix_zadanie_zdarzenie_zadanie", "zadanie_zdarzenie", "id_zadanie, czas");
}

// The defaults also fill rows that already exist: an old task gets do_rozliczenie 1, zero hours
// and zero rates.
void CreateProjectBillingV2(TDbConnection& C)
{
    const TProjectDdl T(C);
    PrjAddColumn(C, "projekt", PrjDefault("stawka_klient", T.Money, "0"));
    PrjAddColumn(C, "projekt", PrjDefault("stawka_wewnetrzna", T.Money, "0"));
    PrjAddColumn(C, "projekt", PrjDefault("stawka_vat", T.Text(5), "'23'"));
    PrjAddColumn(C, "projekt", PrjDefault("podstawa_rozliczenia", T.Small, "2"));
    PrjAddColumn(C, "zadanie", PrjDefault("godziny_planowane", T.Hours, "0"));
    PrjAddColumn(C, "zadanie", PrjDefault("godziny_rzeczywiste", T.Hours, "0"));
    PrjAddColumn(C, "zadanie", PrjDefault("do_rozliczenia", T.Small, "1"));
    PrjAddColumn(C, "zadanie", PrjDefault("stawka_klient", T.Money, "0"));
    PrjAddColumn(C, "zadanie", PrjDefault("stawka_wewnetrzna", T.Money, "0"));
    // As long as nazwa in projekt_rozliczenie_pozycja, so a description of full length fits there;
    // change the two together.
    PrjAddColumn(C, "zadanie", PrjNull("opis_dla_klienta", T.Text(512)));
    // The sequence number is unique within a company and year, so 2/2024 and 2/2025 can stand side
    // by side. Both invoice columns stay NULL until there is an invoice, and id_faktura has no
    // foreign key.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("projekt_rozliczenie"),
        PrjNotNull("id_firma", T.Int) + PrjNotNull("rok", T.Small) + PrjNotNull("numer_kolejny", T.Int)
            + PrjNotNull("data", T.Stamp) + PrjNotNull("klient_nazwa", T.Text(200)) + PrjNull("klient_nip", T.Text(20))
            + PrjNotNull("podstawa", T.Small) + PrjDefault("stan", T.Small, "1") + PrjNull("id_faktura", T.Int)
            + PrjNull("numer_faktury", T.Text(256)) + PrjNull("uwagi", T.Text(500)) + PrjAudit(T),
        false,
        {PrjConstraint("fk_projekt_rozliczenie_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         PrjConstraint("uq_projekt_rozliczenie_numer UNIQUE (id_firma, rok, numer_kolejny)"),
         PrjConstraint("ck_projekt_rozliczenie_podstawa CHECK (podstawa BETWEEN 1 AND 2)"),
         PrjConstraint("ck_projekt_rozliczenie_stan CHECK (stan BETWEEN 1 AND 2)")}));
    // id_zadanie is unique by itself, so a task can be in one billing at most. Deleting the
    // billing cascades to its lines and frees the tasks, while a task that still has a line cannot
    // be deleted. Hours, rates and amounts are stored in the line itself, apart from the task's
    // own columns.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("projekt_rozliczenie_pozycja"),
        PrjNotNull("id_rozliczenie", T.Int) + PrjNotNull("id_zadanie", T.Int) + PrjNotNull("kolejnosc", T.Small)
            + PrjNotNull("nazwa", T.Text(512)) + PrjNotNull("godziny", T.Hours) + PrjNotNull("stawka", T.Money)
            + PrjNotNull("netto", T.Money) + PrjNotNull("stawka_vat", T.Text(5)) + PrjNotNull("godziny_planowane", T.Hours)
            + PrjNotNull("godziny_rzeczywiste", T.Hours) + PrjNotNull("stawka_wewnetrzna", T.Money)
            + PrjNotNull("koszt_planowany", T.Money) + PrjNotNull("koszt_rzeczywisty", T.Money),
        false,
        {PrjConstraint("fk_projekt_rozliczenie_pozycja_rozliczenie FOREIGN KEY (id_rozliczenie) REFERENCES "
                       "projekt_rozliczenie (id) ON DELETE CASCADE"),
         PrjConstraint("fk_projekt_rozliczenie_pozycja_zadanie FOREIGN KEY (id_zadanie) REFERENCES zadanie (id)"),
         PrjConstraint("uq_projekt_rozliczenie_pozycja_zadanie UNIQUE (id_zadanie)")}));
    PrjIndex(C, "ix_projekt_rozliczenie_pozycja", "projekt_rozliczenie_pozycja", "id_rozliczenie, kolejnosc");
}

void CreateProjectCostsV3(TDbConnection& C)
{
    const TProjectDdl T(C);
    PrjAddColumn(C, "projekt", PrjDefault("budzet_koszt_zewnetrzny", T.Money, "0"));
    PrjAddColumn(C, "projekt", PrjDefault("narzut", T.Hours, "0"));
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("projekt_rozliczenie_koszt"),
        PrjNotNull("id_rozliczenie", T.Int) + PrjNotNull("id_projekt", T.Int) + PrjNotNull("kolejnosc", T.Small)
            + PrjNotNull("zrodlo", T.Small) + PrjNotNull("id_zrodla", T.Int) + PrjDefault("pozycja_zrodla", T.Int, "0")
            + PrjNotNull("nazwa", T.Text(512)) + PrjNull("numer_dokumentu", T.Text(256)) + PrjNotNull("koszt", T.Money)
            + PrjNotNull("narzut", T.Hours) + PrjNotNull("netto", T.Money) + PrjNotNull("stawka_vat", T.Text(5)),
        false,
        {PrjConstraint("fk_projekt_rozliczenie_koszt_rozliczenie FOREIGN KEY (id_rozliczenie) REFERENCES "
                       "projekt_rozliczenie (id) ON DELETE CASCADE"),
         PrjConstraint("fk_projekt_rozliczenie_koszt_projekt FOREIGN KEY (id_projekt) REFERENCES projekt (id)"),
         PrjConstraint("ck_projekt_rozliczenie_koszt_zrodlo CHECK (zrodlo BETWEEN 1 AND 3)"),
         PrjConstraint("uq_projekt_rozliczenie_koszt_zrodlo UNIQUE (zrodlo, id_zrodla, pozycja_zrodla)")}));
    PrjIndex(C, "ix_projekt_rozliczenie_koszt", "projekt_rozliczenie_koszt", "id_rozliczenie, kolejnosc");
}

// Projects already stored get 0, so they are not internal until someone marks them.
void AddProjectInternalFlag(TDbConnection& C)
{
    PrjAddColumn(C, "projekt", PrjDefault("wewnetrzny", DbSmallIntType(C), "0"));
}

void AddProjectColumnAndChecklistVersions(TDbConnection& C)
{
    for (const char* table : {"projekt_kolumna", "zadanie_punkt"})
        PrjAddColumn(C, table, PrjDefault("wersja", DbIntegerType(C), "0"));
}

// Turns "05.03.2024" into "2024-03-05" by cutting out year, month and day. Other text comes back
// unchanged, including empty text and dates already converted, so a second run changes nothing.
// Only the shape is checked, not whether the day and month exist.
QString ConvertLegacyDate(const QString& AText)
{
    // The length is tested first, because the indexes here and in the loop need ten characters.
    if (AText.size() != 10 || AText[2] != u'.' || AText[5] != u'.')
        return AText;
    // These are the positions beside the two dots; only the digits 0 to 9 pass, not those of other
    // scripts.
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (AText[i] < u'0' || AText[i] > u'9')
            return AText;
    return AText.mid(6, 4) + u'-' + AText.mid(3, 2) + u'-' + AText.left(2);
}

// Works in two passes: it gathers the changes while reading, then writes them once the reading
// query is gone, so no result set is open on the table being updated.
int ConvertLegacyDueDateEvents(TDbConnection& AConnection)
{
    struct TChange {
        int Id;
        // Points to a string literal, so it stays valid after the loop that stored it.
        const char* Column; // one of the two fixed names below
        QString Value;
    };
    std::vector<TChange> changes;
    {
        TDbQuery q(AConnection, QStringLiteral("SELECT id, wartosc_przed, wartosc_po FROM zadanie_zdarzenie WHERE rodzaj = :rodzaj"));
        SetParamInt(q, QStringLiteral("rodzaj"), TaskEventKindCode(TTaskEventKind::tekDueDate));
        TDbRow row(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            const int id = row.Int("id");
            // The old and new value are checked separately, so an event with both in the old form
            // gives two changes.
            for (const char* column : {"wartosc_przed", "wartosc_po"}) {
                const QString value = row.Text(column);
                const QString converted = ConvertLegacyDate(value);
                if (converted != value)
                    changes.push_back({id, column, converted});
            }
        }
    }
    // A column name cannot be a bound parameter, so it is pasted in from the two literals above;
    // the value and id are bound. If a run stops halfway, the next one finds just the values still
    // in the old form.
    for (const TChange& c : changes) {
        TDbQuery u(AConnection, QStringLiteral("UPDATE zadanie_zdarzenie SET %1 = :wartosc WHERE id = :id")
                                    .arg(QString::fromLatin1(c.Column)));
        SetParamText(u, QStringLiteral("wartosc"), c.Value);
        SetParamInt(u, QStringLiteral("id"), c.Id);
        u.ExecSQL();
    }
    // Counts rewritten values, not events.
    return int(changes.size());
}

// An empty result means that no task refers to the user; otherwise the text says why the user is
// in use.
QString ProjectUserUsage(TDbConnection& AConnection, int AUserId)
{
    // Before step 1 has run there is no zadanie table, and the query would fail instead of
    // reporting no use.
    if (!TableExists(AConnection, QStringLiteral("zadanie")))
        return {};
    // The OR counts a task once even when the user is both its assignee and its reporter.
    TDbQuery q(AConnection, QStringLiteral("SELECT COUNT(*) FROM zadanie WHERE id_uzytkownik_wykonawca = :id OR "
                                           "id_uzytkownik_zglaszajacy = :id"));
    SetParamInt(q, QStringLiteral("id"), AUserId);
    q.Open();
    const int count = q.Eof() ? 0 : q.Fields(0).AsInteger();
    if (count <= 0)
        return {};
    return Format(QStringLiteral("jest wykonawcą lub zgłaszającym zadań w projektach (%d)"), count);
}
