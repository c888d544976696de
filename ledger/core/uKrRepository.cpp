/*
 * Reads and writes the ledger tables of a company: its ledger data, management persons, fiscal
 * years with their periods, and the chart of accounts. A typical change checks the permission,
 * normalises and validates a copy of the record, checks the company or that the year is open,
 * writes, and only then hands the result back to the caller. Inside a TKeptReadsScope the finders
 * answer from FKept first; a write made through NewQuery makes the scope forget those answers,
 * while InsertAccount adds its new row to them. Other modules take part through process-wide
 * lists: usage checks that can refuse a change, and year handlers that run in the transaction
 * creating or deleting a year. The tables must exist first, which CreateSchema sees to by running
 * the company schema and then the ledger migrations.
 */
#include "ledger/core/uKrRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbRow.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "ledger/core/uKrAccess.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QSet>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// The name under which the migrations are registered and run; RegisterKrMigrations and
// CreateSchema must use the same one, or MigrateModule would look for steps that were put
// elsewhere.
const QString KrModule = QStringLiteral("VerbilRachunkowe");

// The list lives inside the function so that it is constructed on the first call. A registration
// made from a static initialiser of another unit therefore finds it ready, whatever the order of
// initialisation. It is shared by the repositories of the whole process.
QList<TKrRepository::TUsageCheckItem>& KrAccountChecks()
{
    static QList<TKrRepository::TUsageCheckItem> list;
    return list;
}

// Kept apart from the account checks because the id passed to a check means a year here and an
// account there.
QList<TKrRepository::TUsageCheckItem>& KrYearChecks()
{
    static QList<TKrRepository::TUsageCheckItem> list;
    return list;
}

// The handlers are called in the order of this list, by NotifyYearHandlers.
QList<TKrRepository::TYearHandlerItem>& KrYearHandlerList()
{
    static QList<TKrRepository::TYearHandlerItem> list;
    return list;
}

// Registers a check under a name that stays unique in the list. An empty function is refused here,
// at registration, since UsageOf calls each item without testing it.
void KrAddUsageCheck(QList<TKrRepository::TUsageCheckItem>& AList, const QString& AName, TKrUsageCheck ACheck)
{
    if (!ACheck)
        throw EArgumentNilException(QString::fromUtf8("Nie podano sprawdzenia użycia %1.").arg(AName));
    // Removing first makes a second registration of the same name a replacement. The replaced
    // check also moves to the end of the order in which UsageOf asks.
    KrRemoveNamed(AList, AName);
    AList.append({AName, std::move(ACheck)});
}

// 18 digits with two after the point, so up to 16 digits before it. KrFieldAsCurrency is the
// matching reader for such a column.
const QString KrAmountType = QStringLiteral("DECIMAL(18,2)");

} // namespace

// Keeps both pointers for use in later calls, so the connection and the company repository must
// outlive this object.
TKrRepository::TKrRepository(TDbConnection* AConnection, TCompanyRepository* ACompanies)
    : FConnection(AConnection), FCompanies(ACompanies), FIsSqlServer(false)
{
    if (!AConnection)
        throw EArgumentNilException(QString::fromUtf8("Repozytorium ksiąg wymaga połączenia z bazą."));
    if (!ACompanies)
        throw EArgumentNilException(QString::fromUtf8("Repozytorium ksiąg wymaga repozytorium firm."));
    // Set here and not in the initialiser list, because it dereferences the connection, which must
    // have passed the null check first.
    FIsSqlServer = ::IsSqlServer(*AConnection);
}

TKrRepository::~TKrRepository() = default;

// What a scope has read, each by the key its finder is asked with. Only answers that can be kept are kept: a
// company that passed the check, found years, periods and accounts, and the numbers and objects that have no
// account yet (forgotten when the repository inserts one).
struct TKrRepository::TKeptReads {
    // Ids that RequireBooksCompany has accepted. A refused company is not noted, so it is read and
    // refused again on the next call.
    QSet<qint32> BooksCompanies;
    QHash<qint32, TKrYears> YearsOfCompany;
    QHash<qint32, TKrYear> Years;
    // Whole years' periods as GetPeriods read them. FindPeriod also searches these lists by period
    // id before it asks the database.
    QHash<qint32, TKrPeriods> PeriodsOfYear;
    QHash<qint32, TKrAccount> Accounts;
    QHash<QPair<qint32, QString>, qint32> AccountByNumber;   // (year, number): id, 0 for none
    QHash<qint32, bool> Children;                            // account id: whether any account names it as parent
    QHash<QPair<qint32, qint32>, qint32> ChildByObject;      // (parent, object): id, 0 for none
    QSet<qint32> UsageFree; // parents given an analytic account here: they were unused then and take no entries since
    // Statements, not reads: kept prepared for the whole scope, also when the reads are forgotten.
    std::unordered_map<QString, std::unique_ptr<TDbQuery>> Queries;
    // The statements last asked for, by the address of their text: a text held here cannot be freed and its
    // address taken by another, so the same address is the same text, found without hashing it.
    std::vector<std::pair<QString, TDbQuery*>> RecentQueries;
    // The parameters of the kept account insert, in the order in which KrBindNewAccountTo sets
    // them. They point into a query held by Queries, so the two must be kept and dropped together.
    std::vector<TDbParam*> AccountInsertSlots;

    // Brings the kept answers in line with a row just inserted, instead of forgetting them. For
    // account 57 under parent 12 with object 8: account 57 is kept by id and by number, has no
    // children, parent 12 now has one, and the pair (12, 8) gives 57 where it may have given 0.
    void Inserted(const TKrAccount& A)
    {
        Accounts.insert(A.Id, A);
        AccountByNumber.insert(qMakePair(A.YearId, A.Number), A.Id);
        Children.insert(A.Id, false);
        // A parent id of 0 means a top-level account, which changes nothing about another account.
        if (A.ParentId != 0) {
            Children.insert(A.ParentId, true);
            UsageFree.insert(A.ParentId);
            // Drops an earlier answer for the pair before the new id goes in; with object 0 there
            // is nothing to put back, because accounts without an object are not looked up this
            // way.
            ChildByObject.remove(qMakePair(A.ParentId, A.ObjectId));
            if (A.ObjectId != 0)
                ChildByObject.insert(qMakePair(A.ParentId, A.ObjectId), A.Id);
        }
    }
};

// Scopes can be nested. The outermost one creates the store and the inner ones share it, so a
// method may open a scope without knowing whether its caller has one.
TKrRepository::TKeptReadsScope::TKeptReadsScope(TKrRepository& ARepository) : FRepository(ARepository)
{
    if (FRepository.FKeptDepth++ == 0) {
        FRepository.FKept = std::make_unique<TKeptReads>();
        // The number changes whenever the kept reads are created, forgotten or dropped, so a value
        // remembered earlier shows whether they are still the same ones.
        ++FRepository.FKeptGeneration;
    }
}

// With two nested scopes the depth goes from 2 to 1 when the inner one ends and the store stays;
// from 1 to 0 it is freed together with its prepared statements. References obtained from
// KeptQuery in the scope end there too.
TKrRepository::TKeptReadsScope::~TKeptReadsScope()
{
    if (--FRepository.FKeptDepth == 0) {
        FRepository.FKept.reset();
        ++FRepository.FKeptGeneration;
    }
}

// Forgets the answers but not the prepared statements, which do not depend on the data. Without a
// scope it just advances the generation number.
void TKrRepository::ForgetKeptReads()
{
    if (FKept) {
        // The statements are moved out before the store is replaced: assigning a fresh TKeptReads
        // would destroy the queries, and with them the targets of RecentQueries, of
        // AccountInsertSlots and of references that callers still hold.
        auto queries = std::move(FKept->Queries);
        auto recent = std::move(FKept->RecentQueries);
        auto insertSlots = std::move(FKept->AccountInsertSlots);
        *FKept = TKeptReads();
        // Moving the map moves the owning pointers, not the queries they own. The addresses in
        // RecentQueries and AccountInsertSlots therefore stay valid after the round trip.
        FKept->Queries = std::move(queries);
        FKept->RecentQueries = std::move(recent);
        FKept->AccountInsertSlots = std::move(insertSlots);
    }
    ++FKeptGeneration;
}

// Gives a query for ASql that the scope owns, or, without a scope, a new one put into AOwn. The
// caller must keep AOwn alive while it uses the reference. In a scope the same object is handed
// out again for the same text, so callers set all its parameters anew and close it after reading.
TDbQuery& TKrRepository::KeptQuery(const QString& ASql, std::unique_ptr<TDbQuery>& AOwn)
{
    if (!FKept) {
        AOwn = std::make_unique<TDbQuery>(*FConnection, ASql);
        return *AOwn;
    }
    // A short list walked from the front, comparing addresses and lengths. It pays off for
    // literals, whose text has the same address on each call; a text built anew just goes on to
    // the map below.
    auto& recent = FKept->RecentQueries;
    for (const auto& [sql, query] : recent)
        if (sql.constData() == ASql.constData() && sql.size() == ASql.size())
            return *query;
    // Looked up by content, so equal texts at different addresses share one query. The subscript
    // adds an empty entry for a text not seen before, and that is what the test below fills.
    std::unique_ptr<TDbQuery>& kept = FKept->Queries[ASql];
    if (!kept)
        kept = std::make_unique<TDbQuery>(*FConnection, ASql);
    constexpr size_t recentMax = 16;
    // The oldest entry makes room, so a 17th text pushes out the first. Its query remains in
    // Queries and is found there by content the next time.
    if (recent.size() == recentMax)
        recent.erase(recent.begin());
    recent.emplace_back(ASql, kept.get());
    return *kept;
}

namespace {

// The table an INSERT, UPDATE, DELETE or REPLACE writes, lower-case; empty for any other statement.
QString KrWrittenTable(const QString& ASql)
{
    // The heads below are compared with single spaces, upper or lower case. A statement written
    // with two spaces between those words, or one starting with WITH, counts as not writing.
    const QString sql = ASql.trimmed();
    // Stays negative when no head matches, which tells a SELECT from a write.
    qsizetype at = -1;
    for (const QLatin1String head : {QLatin1String("INSERT INTO "), QLatin1String("UPDATE "), QLatin1String("DELETE FROM "),
                                     QLatin1String("REPLACE INTO "), QLatin1String("INSERT OR REPLACE INTO ")})
        if (sql.startsWith(head, Qt::CaseInsensitive)) {
            at = head.size();
            break;
        }
    if (at < 0)
        return {};
    // The name runs to the first character that is not a letter, digit or underscore. For "UPDATE
    // kr_rok SET stan = 1" the name starts at 7 and ends at 13, giving "kr_rok". The name must
    // stand unquoted, since a quote would end it at once.
    qsizetype end = at;
    while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == u'_'))
        ++end;
    return sql.mid(at, end - at).toLower();
}

} // namespace

void TKrRepository::InTransaction(const std::function<void()>& AProc)
{
    RunInTransaction(*FConnection, AProc);
}

// kr_konto is the last table that the first migration creates, so finding it means that the ones
// before it were created as well. It says nothing about later migration steps.
bool TKrRepository::SchemaExists() { return TableExists(*FConnection, QStringLiteral("kr_konto")); }

// The company tables come first because the ledger tables refer to firma by foreign keys. The
// migrations are registered before they are run, and running them is left to the migrator of the
// whole process.
void TKrRepository::CreateSchema()
{
    try {
        FCompanies->CreateSchema();
    } catch (const ECompanyError& e) {
        // Turned into the ledger's own exception, so a caller of CreateSchema has one type to
        // handle for both halves of the work.
        throw EKrError(e.Message());
    }
    RegisterKrMigrations();
    QString error;
    // A failed migration is reported by the return value and a text, not by an exception, so it is
    // raised here.
    if (!TDbMigrator::Global().MigrateModule(*FConnection, KrModule, error))
        throw EKrError(error);
}

// Refuses a company that does not exist or is not a business. The methods that change data call
// this even when the id comes from a stored row, because the kind of the company may differ from
// when the row was written.
void TKrRepository::RequireBooksCompany(qint32 ACompanyId)
{
    if (FKept && FKept->BooksCompanies.contains(ACompanyId))
        return;
    TCompany company;
    if (!FCompanies->FindById(ACompanyId, company))
        throw EKrError(Format(QStringLiteral("Nie znaleziono firmy (id %d)."), ACompanyId));
    if (company.Kind != TCompanyKind::ckBusiness)
        throw EKrError(QString::fromUtf8("Księgi rachunkowe można prowadzić tylko dla firmy z NIP-em."));
    // Noted after both tests have passed, so a kept id means accepted. A write to firma through
    // NewQuery drops it again.
    if (FKept)
        FKept->BooksCompanies.insert(ACompanyId);
}

// Adds a check that is asked before an account is deleted, renumbered, given another kind or given
// its first analytic accounts. The check returns an empty text when the account is unused, else a
// phrase that is put after the account number in the message.
void TKrRepository::RegisterAccountUsageCheck(const QString& AName, TKrUsageCheck ACheck)
{
    KrAddUsageCheck(KrAccountChecks(), AName, std::move(ACheck));
}

void TKrRepository::UnregisterAccountUsageCheck(const QString& AName) { KrRemoveNamed(KrAccountChecks(), AName); }

// Asked by DeleteYear. The answer follows the same convention as for accounts: empty for unused,
// else the reason shown to the user.
void TKrRepository::RegisterYearUsageCheck(const QString& AName, TKrUsageCheck ACheck)
{
    KrAddUsageCheck(KrYearChecks(), AName, std::move(ACheck));
}

void TKrRepository::UnregisterYearUsageCheck(const QString& AName) { KrRemoveNamed(KrYearChecks(), AName); }

// The handler is called while the transaction of the year is still running, so its own writes on
// the same connection belong to the same unit of work.
void TKrRepository::RegisterYearHandler(const QString& AName, TKrYearHandler AHandler)
{
    KrRegisterNamed(KrYearHandlerList(), AName, std::move(AHandler));
}

void TKrRepository::UnregisterYearHandler(const QString& AName) { KrRemoveNamed(KrYearHandlerList(), AName); }

// Returns a copy of the list. A check that registers or removes another one while it runs changes
// the shared list and not the one being walked.
QList<TKrRepository::TUsageCheckItem> TKrRepository::AccountUsageChecks() { return KrAccountChecks(); }
QList<TKrRepository::TUsageCheckItem> TKrRepository::YearUsageChecks() { return KrYearChecks(); }
QList<TKrRepository::TYearHandlerItem> TKrRepository::YearHandlers() { return KrYearHandlerList(); }

// Asks the checks in order and stops at the first that gives a reason, so the user sees one reason
// even when several hold. An empty list of checks means unused.
QString TKrRepository::UsageOf(const QList<TUsageCheckItem>& AChecks, qint32 AId)
{
    for (const TUsageCheckItem& item : AChecks) {
        const QString usage = item.Check(*FConnection, AId);
        if (!usage.isEmpty())
            return usage;
    }
    return {};
}

// An exception from a handler is not caught: it stops the handlers after it and leaves the body of
// the transaction that CreateYear or DeleteYear has opened.
void TKrRepository::NotifyYearHandlers(TKrYearEvent AEvent, const TKrYear& AYear, const QString& AUser)
{
    const QList<TYearHandlerItem> handlers = YearHandlers();
    for (const TYearHandlerItem& item : handlers)
        item.Handler(*this, AEvent, AYear, AUser);
}

// Makes a query that the caller owns. In a scope it also looks at the statement, and a write to a
// table whose rows are kept makes the scope forget. This happens when the query is made, not when
// it is run, so a caller should run it before reading those tables again.
std::unique_ptr<TDbQuery> TKrRepository::NewQuery(const QString& ASql) const
{
    if (FKept) {
        // A write to what a scope keeps: read it again (InsertAccount keeps its own insert current instead).
        const QString table = KrWrittenTable(ASql);
        // The journal's rows are not kept themselves, but a new entry can make an account used,
        // and then what UsageFree says about it no longer holds. kr_firma and kr_osoba are left
        // out because nothing is kept from them.
        if (table == QLatin1String("kr_konto") || table == QLatin1String("kr_rok") || table == QLatin1String("kr_okres")
            || table == QLatin1String("firma") || table == QLatin1String("kr_dziennik"))
            const_cast<TKrRepository*>(this)->ForgetKeptReads();
    }
    return std::make_unique<TDbQuery>(*FConnection, ASql);
}

// Returns the INSERT text for the connection's database from two levels of memory: the last eight
// by the addresses of the three parts, then all made so far by their content. The entries hold the
// parts, so their memory cannot be reused for another text while it is compared by address.
QString TKrRepository::InsertStatement(const QString& ATable, const QString& AColumns, const QString& AValues) const
{
    // Made once per text: a posting run inserts the same rows thousands of times. Callers pass texts they keep
    // (literals, statics), so the last ones are found by their addresses before any text is put together.
    for (const TMadeInsert& made : FRecentInserts)
        if (made.Table.constData() == ATable.constData() && made.Columns.constData() == AColumns.constData()
            && made.Values.constData() == AValues.constData() && made.Table.size() == ATable.size()
            && made.Columns.size() == AColumns.size() && made.Values.size() == AValues.size())
            return made.Sql;
    const QString sql = MakeInsertStatement(ATable, AColumns, AValues);
    constexpr size_t recentMax = 8;
    // The ninth set of parts pushes out the oldest. Its statement remains in FInsertStatements, so
    // coming back costs building a key but not a new statement.
    if (FRecentInserts.size() == recentMax)
        FRecentInserts.erase(FRecentInserts.begin());
    FRecentInserts.push_back({ATable, AColumns, AValues, sql});
    return sql;
}

// AColumns and AValues are comma-separated lists that must match position by position, as a value
// may be a parameter or a literal such as the first version 1.
QString TKrRepository::MakeInsertStatement(const QString& ATable, const QString& AColumns, const QString& AValues) const
{
    // The control character between the parts keeps them apart in the key. Without it "ab" with
    // "c" and "a" with "bc" would give the same key and so the wrong statement.
    const QString key = ATable + u'\x1f' + AColumns + u'\x1f' + AValues;
    const auto made = FInsertStatements.constFind(key);
    if (made != FInsertStatements.constEnd())
        return *made;
    const QString sql = DbInsertSql(*FConnection, ATable, DbColumnList(AColumns), true, DbColumnList(AValues));
    FInsertStatements.insert(key, sql);
    return sql;
}

qint32 TKrRepository::ExecuteInsert(TDbQuery& AQuery) const
{
    return DbExecInsertReturningId(AQuery);
}

// The source of the times written to the author and change columns here. A clock put into FClock
// takes the place of the system time, which gives repeatable times.
TDateTime TKrRepository::CurrentTime() const { return FClock ? FClock() : Now(); }

// Reads a rate whether the database returns it as a number or as text. NULL gives 0, so a caller
// that must tell "no rate" from a zero rate has to test the field itself.
double KrFieldAsRate(const TDbQuery& AQuery, const QString& AFieldName)
{
    const TDbField& f = AQuery.FieldByName(AFieldName);
    if (f.IsNull())
        return 0;
    // Stored text has a point as the separator, so it is read with the invariant settings; the
    // user's settings may expect a comma.
    if (f.Value().typeId() == QMetaType::QString)
        return StrToFloat(f.Value().toString().trimmed(), TFormatSettings::Invariant());
    return f.AsFloat();
}

// Rounds to eight decimal places, halves away from zero. 4.123456789 becomes 412345678.9, is
// rounded to 412345679 and gives 4.12345679. Rates rounded this way can be compared without the
// noise of the last binary digits.
double KrRoundRate(double AValue) { return std::round(AValue * 1e8) / 1e8; }

Currency KrFieldAsCurrency(const TDbQuery& AQuery, const QString& AFieldName)
{
    return KrFieldAsCurrency(AQuery.FieldByName(AFieldName));
}

// NULL gives zero. An amount that arrives as text goes through KrTextAsCurrency and is not turned
// into a floating-point number on the way, provided that its text can be read exactly.
Currency KrFieldAsCurrency(const TDbField& f)
{
    if (f.IsNull())
        return {};
    // The declared type of the field is tested besides the type of its value, so a text column is
    // recognised even when the value comes in another form.
    const bool isText = f.Value().typeId() == QMetaType::QString || f.DataType() == TFieldType::WideString
                        || f.DataType() == TFieldType::WideMemo;
    if (!isText)
        return f.AsCurrency();
    return KrTextAsCurrency(f.Value().toString());
}

// Tries the exact decimal reading first in effect and falls back to rounding a double. The
// fallback matters for text that the exact reading does not take, for example one in exponent
// notation if TryFromString refuses it.
Currency KrTextAsCurrency(const QString& AText)
{
    // Stored text is always written with "." as the separator, so the user's format settings never apply.
    const QString text = AText.trimmed();
    // Worked out before the exact attempt, so a text that StrToFloat refuses is refused here even
    // if the exact reading would have taken it.
    const double value = StrToFloat(text, TFormatSettings::Invariant());
    Currency exact;
    // A text with a comma is kept away from the exact reading, so a comma cannot be taken there
    // for a decimal or a thousands separator.
    if (!text.contains(u',') && Currency::TryFromString(text, exact))
        return exact;
    return Currency::FromDouble(value);
}

// Creates the five tables in the order their foreign keys need: years before periods and accounts,
// with firma already in place from the company schema. The types come from helpers that ask the
// connection, so one description serves the databases supported.
void CreateKrTablesV1(TDbConnection& C)
{
    const QString small = DbSmallIntType(C);
    const QString integer = DbIntegerType(C);
    const QString date = DbDateTimeType(C);
    auto text = [&](int ALength) { return DbVarCharType(C, ALength); };

    // One row for a company, kept so by uq_kr_firma_firma. GetCompanyData relies on it when it
    // takes the first row found, and two first saves at the same time cannot leave two rows.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("kr_firma"),
                            DbColumn(QStringLiteral("id_firma"), integer, true)
                                + DbColumn(QStringLiteral("forma_prawna"), small, true, QStringLiteral("0"))
                                + DbColumn(QStringLiteral("krs"), text(10), false)
                                + DbColumn(QStringLiteral("kapital_zakladowy"), KrAmountType, true, QStringLiteral("0")),
                            true,
                            {QStringLiteral("CONSTRAINT fk_kr_firma_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                             QStringLiteral("CONSTRAINT uq_kr_firma_firma UNIQUE (id_firma)"),
                             QStringLiteral("CONSTRAINT ck_kr_firma_forma CHECK (forma_prawna BETWEEN 0 AND 50)"),
                             QStringLiteral("CONSTRAINT ck_kr_firma_kapital CHECK (kapital_zakladowy >= 0)")}));

    // The dates of a function may be empty, for a person without a known start or end. Several
    // rows for one company are expected, hence a plain index on id_firma and no unique constraint.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("kr_osoba"),
                            DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("imie"), text(60), true)
                                + DbColumn(QStringLiteral("nazwisko"), text(100), true)
                                + DbColumn(QStringLiteral("funkcja"), small, true) + DbColumn(QStringLiteral("data_od"), date, false)
                                + DbColumn(QStringLiteral("data_do"), date, false),
                            true,
                            {QStringLiteral("CONSTRAINT fk_kr_osoba_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                             QStringLiteral("CONSTRAINT ck_kr_osoba_funkcja CHECK (funkcja BETWEEN 1 AND 20)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_osoba_firma ON kr_osoba (id_firma)"));

    // The constraints repeat rules that the code also checks: an end after the start, one year per
    // company and start date, and a known state. The previous year is a reference to the same
    // table, which is why DeleteYear looks for a following year first.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_rok"),
        DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("nazwa"), text(20), false)
            + DbColumn(QStringLiteral("data_od"), date, true) + DbColumn(QStringLiteral("data_do"), date, true)
            + DbColumn(QStringLiteral("stan"), small, true, QStringLiteral("1"))
            + DbColumn(QStringLiteral("typ_jednostki"), small, true, QStringLiteral("2"))
            + DbColumn(QStringLiteral("wariant_rzis"), small, true, QStringLiteral("1"))
            + DbColumn(QStringLiteral("wariant_kosztow"), small, true, QStringLiteral("1"))
            + DbColumn(QStringLiteral("metoda_roznic_kursowych"), small, true, QStringLiteral("1"))
            + DbColumn(QStringLiteral("w_tysiacach"), small, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("id_kr_rok_poprzedni"), integer, false),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_rok_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_kr_rok_poprzedni FOREIGN KEY (id_kr_rok_poprzedni) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT uq_kr_rok_data_od UNIQUE (id_firma, data_od)"),
         QStringLiteral("CONSTRAINT ck_kr_rok_daty CHECK (data_do > data_od)"),
         QStringLiteral("CONSTRAINT ck_kr_rok_stan CHECK (stan IN (1, 2))"),
         QStringLiteral("CONSTRAINT ck_kr_rok_w_tysiacach CHECK (w_tysiacach IN (0, 1))")}));

    // Numbers run from 0 to 99 because CreateYear gives 0 and 99 to the two special periods around
    // the months. Unlike the other four tables, its rows are written and read here without author
    // and version columns.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("kr_okres"),
                            DbColumn(QStringLiteral("id_kr_rok"), integer, true) + DbColumn(QStringLiteral("numer"), small, true)
                                + DbColumn(QStringLiteral("data_od"), date, true) + DbColumn(QStringLiteral("data_do"), date, true)
                                + DbColumn(QStringLiteral("zamkniety"), small, true, QStringLiteral("0"))
                                + DbColumn(QStringLiteral("zamknal"), text(100), false)
                                + DbColumn(QStringLiteral("data_zamkniecia"), date, false),
                            false,
                            {QStringLiteral("CONSTRAINT fk_kr_okres_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
                             QStringLiteral("CONSTRAINT uq_kr_okres_numer UNIQUE (id_kr_rok, numer)"),
                             QStringLiteral("CONSTRAINT ck_kr_okres_numer CHECK (numer BETWEEN 0 AND 99)"),
                             QStringLiteral("CONSTRAINT ck_kr_okres_zamkniety CHECK (zamkniety IN (0, 1))")}));

    // An account belongs to a year, so the same number can stand once in each year's chart. The
    // level is limited to 1 to 6, the range that DeleteYear and CopyAccounts walk; a deeper level
    // would need a change in those loops too.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_konto"),
        DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("id_kr_rok"), integer, true)
            + DbColumn(QStringLiteral("numer"), text(50), true) + DbColumn(QStringLiteral("nazwa"), text(200), true)
            + DbColumn(QStringLiteral("id_kr_konto_nadrzedne"), integer, false) + DbColumn(QStringLiteral("poziom"), small, true)
            + DbColumn(QStringLiteral("rodzaj"), small, true)
            + DbColumn(QStringLiteral("rozrachunkowe"), small, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("waluta"), text(3), false)
            + DbColumn(QStringLiteral("slownik"), small, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("id_obiektu"), integer, false) + DbColumn(QStringLiteral("znacznik_s12_1"), text(40), false)
            + DbColumn(QStringLiteral("znacznik_s12_2"), text(40), false)
            + DbColumn(QStringLiteral("znacznik_s12_3"), text(40), false)
            + DbColumn(QStringLiteral("kategoria_podatkowa"), small, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("zrodlo_przychodow"), small, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("aktywne"), small, true, QStringLiteral("1"))
            + DbColumn(QStringLiteral("opis"), text(500), false),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_konto_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_kr_konto_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT fk_kr_konto_nadrzedne FOREIGN KEY (id_kr_konto_nadrzedne) REFERENCES kr_konto (id)"),
         QStringLiteral("CONSTRAINT uq_kr_konto_numer UNIQUE (id_kr_rok, numer)"),
         QStringLiteral("CONSTRAINT ck_kr_konto_poziom CHECK (poziom BETWEEN 1 AND 6)"),
         QStringLiteral("CONSTRAINT ck_kr_konto_rodzaj CHECK (rodzaj BETWEEN 1 AND 6)"),
         QStringLiteral("CONSTRAINT ck_kr_konto_rozrachunkowe CHECK (rozrachunkowe IN (0, 1))"),
         QStringLiteral("CONSTRAINT ck_kr_konto_aktywne CHECK (aktywne IN (0, 1))")}));
    // Migration 3 drops this index again. It has to be created here all the same: the steps run in
    // order, and the form of DROP INDEX that names the table has no IF EXISTS, so it expects to
    // find the index.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_konto_nadrzedne ON kr_konto (id_kr_konto_nadrzedne)"));
}

// Can be called repeatedly: the steps are added once per process. A step that has run on a
// database is not the place for a change of the tables; that takes a new step with the next
// number.
bool RegisterKrMigrations()
{
    // Registered before the ledger's own steps and before the early return, since the ledger
    // tables refer to the company table.
    RegisterCompanyMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    // CreateSchema comes here on each call, and adding the same version numbers a second time is
    // avoided by this test.
    if (m.HasModule(KrModule))
        return true;
    m.AddProc(KrModule, 1, QString::fromUtf8("Księgi rachunkowe: dane spółki, osoby, lata obrotowe, okresy, plan kont"),
              CreateKrTablesV1);
    // The analytic account of a dictionary item is looked up by its parent and object on every posting line.
    m.AddCommon(KrModule, 2, QString::fromUtf8("Księgi rachunkowe: indeks kont analitycznych obiektów słownika"),
                {QStringLiteral("CREATE INDEX ix_kr_konto_obiekt ON kr_konto (id_kr_konto_nadrzedne, id_obiektu)")});
    // The index of dictionary accounts starts with the parent, so it also serves the look-ups by parent; the
    // parent-only index was one more tree to write on every new account.
    m.Add(KrModule, 3, QString::fromUtf8("Księgi rachunkowe: bez zbędnego indeksu kont nadrzędnych"),
          {QStringLiteral("DROP INDEX ix_kr_konto_nadrzedne ON kr_konto")}, {QStringLiteral("DROP INDEX IF EXISTS ix_kr_konto_nadrzedne")});
    return true;
}

// ---- Company ledger data and management persons ----

namespace {

const QString KrCompanyDataConflictText = QString::fromUtf8(
    "Dane spółki zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");

} // namespace

TKrCompanyData TKrRepository::ReadCompanyData(const TDbQuery& Q) const
{
    const TDbRow QRow(Q);
    TKrCompanyData d;
    d.Id = QRow.Int("id");
    d.CompanyId = QRow.Int("id_firma");
    d.LegalForm = KrLegalFormFromDb(QRow.Int("forma_prawna"));
    d.Krs = QRow.Text("krs");
    // Read through the helper and not as a plain number, so a decimal that the database returns as
    // text keeps its exact value.
    d.ShareCapital = KrFieldAsCurrency(QRow.Field("kapital_zakladowy"));
    d.Version = QRow.Int("wersja");
    return d;
}

TKrPerson TKrRepository::ReadPerson(const TDbQuery& Q) const
{
    const TDbRow QRow(Q);
    TKrPerson p;
    p.Id = QRow.Int("id");
    p.CompanyId = QRow.Int("id_firma");
    p.FirstName = QRow.Text("imie");
    p.LastName = QRow.Text("nazwisko");
    p.Role = KrPersonRoleFromDb(QRow.Int("funkcja"));
    p.DateFrom = QRow.DateTime("data_od");
    p.DateTo = QRow.DateTime("data_do");
    p.Version = QRow.Int("wersja");
    return p;
}

// Always returns a record: for a company without stored data it is a default one with Id 0 and the
// company's id filled in. SaveCompanyData takes that Id 0 as the sign to insert instead of update.
TKrCompanyData TKrRepository::GetCompanyData(qint32 ACompanyId)
{
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_firma WHERE id_firma = :id_firma"));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    q->Open();
    if (!q->Eof())
        return ReadCompanyData(*q);
    TKrCompanyData empty;
    empty.CompanyId = ACompanyId;
    return empty;
}

// Inserts the company's row on the first save and updates it later. The caller's version is
// compared with the stored one, and the stored one is then made a condition of the update. On
// success AData is read again, so it carries the new version for the next save.
void TKrRepository::SaveCompanyData(TKrCompanyData& AData, const QString& AUser)
{
    RequireKrPermission(KrFunctionAccounts, upEdit);
    // Trimmed in the caller's record itself, before validation, so the trimmed number stays there
    // even when the save is refused.
    AData.Krs = AData.Krs.trimmed();
    const QString error = AData.Validate();
    if (!error.isEmpty())
        throw EKrError(error);
    RequireBooksCompany(AData.CompanyId);
    // The transaction works on a copy, so a failure in it leaves the caller's id and version as
    // they were.
    TKrCompanyData work = AData;
    InTransaction([&] {
        // Read inside the transaction, so the choice between insert and update is made as close as
        // possible to the write.
        const TKrCompanyData stored = GetCompanyData(work.CompanyId);
        auto bind = [&](TDbQuery& AQuery) {
            SetParamInt(AQuery, QStringLiteral("forma_prawna"), KrLegalFormToDb(work.LegalForm));
            SetParamText(AQuery, QStringLiteral("krs"), work.Krs);
            SetParamCurrency(AQuery, QStringLiteral("kapital_zakladowy"), work.ShareCapital);
        };
        if (stored.Id == 0) {
            auto q = NewQuery(InsertStatement(
                QStringLiteral("kr_firma"),
                QStringLiteral("id_firma, forma_prawna, krs, kapital_zakladowy, utworzyl, data_utworzenia, wersja"),
                QStringLiteral(":id_firma, :forma_prawna, :krs, :kapital_zakladowy, :utworzyl, :data_utworzenia, 1")));
            SetParamInt(*q, QStringLiteral("id_firma"), work.CompanyId);
            bind(*q);
            SetParamText(*q, QStringLiteral("utworzyl"), AUser);
            SetParamDateTime(*q, QStringLiteral("data_utworzenia"), CurrentTime());
            work.Id = ExecuteInsert(*q);
            // Leaves the body of the transaction, not the method: the data is still read again
            // below.
            return;
        }
        // A record with an id must be the row of this very company. One with Id 0 while a row
        // exists is accepted as a change of that row, and its version is then not compared, since
        // the caller had none.
        if (work.Id != 0 && work.Id != stored.Id)
            throw EKrError(QString::fromUtf8("Dane spółki należą do innej firmy."));
        if (work.Id != 0 && work.Version != stored.Version)
            throw EKrConflictError(KrCompanyDataConflictText);
        work.Id = stored.Id;
        // The version read is the condition of the update, so a save of another workstation in between
        // is refused rather than overwritten.
        auto q = NewQuery(DbVersionedUpdateSql(QStringLiteral("kr_firma"),
                                               DbColumnList(QStringLiteral("forma_prawna, krs, kapital_zakladowy, zmienil, data_modyfikacji"))));
        bind(*q);
        BindDbAudit(*q, {AUser, CurrentTime()});
        DbExecVersionedUpdate(*q, QStringLiteral("kr_firma"), stored.Id, stored.Version,
                              [](const QString&) { throw EKrConflictError(KrCompanyDataConflictText); });
    });
    AData = GetCompanyData(work.CompanyId);
}

TKrPersons TKrRepository::GetPersons(qint32 ACompanyId)
{
    TKrPersons persons;
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_osoba WHERE id_firma = :id_firma ORDER BY funkcja, nazwisko, imie, id"));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    for (q->Open(); !q->Eof(); q->Next())
        persons.append(ReadPerson(*q));
    return persons;
}

// Separates two outcomes that a versioned update alone cannot tell apart: a row that is gone gives
// EKrError, a row with another version gives EKrConflictError. ACaption starts the conflict
// message, so it should read as the object of a sentence.
void TKrRepository::CheckVersion(const QString& ATable, qint32 AId, qint32 AVersion, const QString& ACaption)
{
    // ATable is always a constant of this unit.
    auto q = NewQuery(QStringLiteral("SELECT wersja FROM ") + ATable + QStringLiteral(" WHERE id = :id"));
    const TDbRow qRow(*q);
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Eof())
        throw EKrError(Format(QStringLiteral("Nie znaleziono: %s (id %d)."), ACaption, AId));
    if (qRow.Int("wersja") != AVersion)
        throw EKrConflictError(
            Format(QStringLiteral("%s zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."), ACaption));
}

// Adds a person when the id is 0, else changes the stored one. APerson is assigned in the last
// step, so a refused save leaves the caller's record untouched, without trimmed names or a changed
// version.
void TKrRepository::SavePerson(TKrPerson& APerson, const QString& AUser)
{
    RequireKrPermission(KrFunctionAccounts, APerson.Id == 0 ? upAdd : upEdit);
    TKrPerson p = APerson;
    p.FirstName = p.FirstName.trimmed();
    p.LastName = p.LastName.trimmed();
    const QString error = p.Validate();
    if (!error.isEmpty())
        throw EKrError(error);
    RequireBooksCompany(p.CompanyId);
    const QString table = QStringLiteral("kr_osoba");
    const QString caption = QStringLiteral("Dane osoby");
    // Serves both statements. In the insert id_firma is a column to write, while in the update it
    // stands in the condition, so a person cannot be moved to another company this way.
    auto bind = [&](TDbQuery& AQuery) {
        SetParamInt(AQuery, QStringLiteral("id_firma"), p.CompanyId);
        SetParamText(AQuery, QStringLiteral("imie"), p.FirstName);
        SetParamText(AQuery, QStringLiteral("nazwisko"), p.LastName);
        SetParamInt(AQuery, QStringLiteral("funkcja"), KrPersonRoleToDb(p.Role));
        SetParamDate(AQuery, QStringLiteral("data_od"), DateOf(p.DateFrom));
        SetParamDate(AQuery, QStringLiteral("data_do"), DateOf(p.DateTo));
    };
    if (p.Id != 0) {
        // Checked ahead for a precise message. The update repeats the version in its condition,
        // because another save can still come in between.
        CheckVersion(table, p.Id, p.Version, caption);
        auto q = NewQuery(QStringLiteral(
            "UPDATE kr_osoba SET imie = :imie, nazwisko = :nazwisko, funkcja = :funkcja, data_od = :data_od, data_do = :data_do, "
            "zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 "
            "WHERE id = :id AND id_firma = :id_firma AND wersja = :wersja"));
        bind(*q);
        SetParamText(*q, QStringLiteral("zmienil"), AUser);
        SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), CurrentTime());
        DbExecVersionedUpdate(*q, table, p.Id, p.Version, [&](const QString&) {
            // Tell a save of another workstation in between from a person of another company.
            CheckVersion(table, p.Id, p.Version, caption);
            // Reached when the check above has passed: the row exists with the expected version,
            // so of the update's three conditions the company is the one that failed.
            throw EKrError(QString::fromUtf8("Nie znaleziono osoby w tej firmie."));
        });
        // Follows "wersja = wersja + 1" of the statement without reading the row again. If the two
        // parted, the next save of this record would be taken for a conflict.
        p.Version += 1;
    } else {
        auto q = NewQuery(InsertStatement(
            table, QStringLiteral("id_firma, imie, nazwisko, funkcja, data_od, data_do, utworzyl, data_utworzenia, wersja"),
            QStringLiteral(":id_firma, :imie, :nazwisko, :funkcja, :data_od, :data_do, :utworzyl, :data_utworzenia, 1")));
        bind(*q);
        SetParamText(*q, QStringLiteral("utworzyl"), AUser);
        SetParamDateTime(*q, QStringLiteral("data_utworzenia"), CurrentTime());
        p.Id = ExecuteInsert(*q);
        p.Version = 1;
    }
    // The time of day is cut off as it was for the stored values, so the returned record equals
    // what a fresh read would give.
    p.DateFrom = DateOf(p.DateFrom);
    p.DateTo = DateOf(p.DateTo);
    APerson = p;
}

// The company is read from the stored row, because the caller gives just the id, and is checked
// before the delete. No version is compared: a person changed by someone else in the meantime is
// deleted all the same.
void TKrRepository::DeletePerson(qint32 AId)
{
    RequireKrPermission(KrFunctionAccounts, upDelete);
    auto q = NewQuery(QStringLiteral("SELECT id_firma FROM kr_osoba WHERE id = :id"));
    const TDbRow qRow(*q);
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Eof())
        throw EKrError(Format(QStringLiteral("Nie znaleziono osoby (id %d)."), AId));
    const qint32 companyId = qRow.Int("id_firma");
    // Closed before other statements run on the same connection; the company id has been taken out
    // already.
    q->Close();
    RequireBooksCompany(companyId);
    auto d = NewQuery(QStringLiteral("DELETE FROM kr_osoba WHERE id = :id"));
    SetParamInt(*d, QStringLiteral("id"), AId);
    d->ExecSQL();
}

// ---- Fiscal years and periods ----

namespace {

const QString KrYearConflictText = QString::fromUtf8(
    "Rok obrotowy zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");

QString KrYearNotFoundText(qint32 AId) { return Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AId); }

// The settings that can still be changed after a year is created, shared by CreateYear and
// SaveYear. Company, dates, state and previous year are bound by CreateYear alone, as SaveYear
// does not write them.
void KrBindYearSettings(TDbQuery& AQuery, const TKrYear& AYear)
{
    SetParamText(AQuery, QStringLiteral("nazwa"), AYear.Name);
    SetParamInt(AQuery, QStringLiteral("typ_jednostki"), KrUnitTypeToDb(AYear.UnitType));
    SetParamInt(AQuery, QStringLiteral("wariant_rzis"), KrIncomeVariantToDb(AYear.IncomeVariant));
    SetParamInt(AQuery, QStringLiteral("wariant_kosztow"), KrCostVariantToDb(AYear.CostVariant));
    SetParamInt(AQuery, QStringLiteral("metoda_roznic_kursowych"), KrFxTaxMethodToDb(AYear.FxTaxMethod));
    SetParamInt(AQuery, QStringLiteral("w_tysiacach"), KrBoolToInt(AYear.InThousands));
}

} // namespace

// The dates are cut to whole days, since the code compares them for equality and adds 1 to get the
// next day; a time of day left in them would break both. A previous year id of 0 stands for none.
TKrYear TKrRepository::ReadYear(const TDbQuery& Q) const
{
    const TDbRow QRow(Q);
    TKrYear y;
    y.Id = QRow.Int("id");
    y.CompanyId = QRow.Int("id_firma");
    y.Name = Q.FieldByName(QStringLiteral("nazwa")).IsNull() ? QString() : Q.FieldByName(QStringLiteral("nazwa")).AsString();
    y.DateFrom = DateOf(QRow.DateTime("data_od"));
    y.DateTo = DateOf(QRow.DateTime("data_do"));
    y.State = KrYearStateFromDb(QRow.Int("stan"));
    y.UnitType = KrUnitTypeFromDb(QRow.Int("typ_jednostki"));
    y.IncomeVariant = KrIncomeVariantFromDb(QRow.Int("wariant_rzis"));
    y.CostVariant = KrCostVariantFromDb(QRow.Int("wariant_kosztow"));
    y.FxTaxMethod = KrFxTaxMethodFromDb(QRow.Int("metoda_roznic_kursowych"));
    y.InThousands = QRow.Int("w_tysiacach") == 1;
    y.PreviousYearId = QRow.Int("id_kr_rok_poprzedni");
    y.Version = QRow.Int("wersja");
    return y;
}

TKrPeriod TKrRepository::ReadPeriod(const TDbQuery& Q) const
{
    const TDbRow QRow(Q);
    TKrPeriod p;
    p.Id = QRow.Int("id");
    p.YearId = QRow.Int("id_kr_rok");
    p.Number = QRow.Int("numer");
    p.DateFrom = DateOf(QRow.DateTime("data_od"));
    p.DateTo = DateOf(QRow.DateTime("data_do"));
    p.Closed = QRow.Int("zamkniety") == 1;
    const TDbField& by = Q.FieldByName(QStringLiteral("zamknal"));
    p.ClosedBy = by.IsNull() ? QString() : by.AsString();
    p.ClosedAt = QRow.DateTime("data_zamkniecia");
    return p;
}

// Ordered by start date, and LastYear depends on that order. In a scope the list is kept even when
// it is empty, until a write to one of the kept tables goes through NewQuery.
TKrYears TKrRepository::GetYears(qint32 ACompanyId)
{
    if (FKept) {
        const auto kept = FKept->YearsOfCompany.constFind(ACompanyId);
        if (kept != FKept->YearsOfCompany.constEnd())
            return *kept;
    }
    TKrYears years;
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_rok WHERE id_firma = :id_firma ORDER BY data_od"));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    for (q->Open(); !q->Eof(); q->Next())
        years.append(ReadYear(*q));
    if (FKept)
        FKept->YearsOfCompany.insert(ACompanyId, years);
    return years;
}

// When nothing is found, AYear is reset to a blank record and false is returned. That answer is
// not kept, so a year created later in the same scope is found.
bool TKrRepository::FindYear(qint32 AId, TKrYear& AYear)
{
    if (FKept) {
        const auto kept = FKept->Years.constFind(AId);
        if (kept != FKept->Years.constEnd()) {
            AYear = *kept;
            return true;
        }
    }
    AYear = TKrYear();
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_rok WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Eof())
        return false;
    AYear = ReadYear(*q);
    if (FKept)
        FKept->Years.insert(AId, AYear);
    return true;
}

// Takes the first year that contains the date. CreateYear refuses overlapping years, so there is
// one candidate at most. In a gap between years the result is false and AYear is blank.
bool TKrRepository::FindYearForDate(qint32 ACompanyId, TDateTime ADate, TKrYear& AYear)
{
    AYear = TKrYear();
    for (const TKrYear& y : GetYears(ACompanyId))
        if (y.Contains(ADate)) {
            AYear = y;
            return true;
        }
    return false;
}

// The last by start date, which is the one a following year would be joined to. For a company
// without years it returns false and a blank record.
bool TKrRepository::LastYear(qint32 ACompanyId, TKrYear& AYear)
{
    const TKrYears years = GetYears(ACompanyId);
    AYear = years.isEmpty() ? TKrYear() : years.last();
    return !years.isEmpty();
}

// The common gate for changes to a year, its periods and its accounts: the year must exist, its
// company must be allowed to keep books and it must not be closed. The year is returned so that
// callers need not read it again.
TKrYear TKrRepository::RequireOpenYear(qint32 AId)
{
    TKrYear year;
    if (!FindYear(AId, year))
        throw EKrError(KrYearNotFoundText(AId));
    RequireBooksCompany(year.CompanyId);
    if (year.IsClosed())
        throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest zamknięty - zmiany nie są możliwe."), year.DisplayName()));
    return year;
}

QString TKrRepository::YearUsage(qint32 AYearId) { return UsageOf(YearUsageChecks(), AYearId); }

// Creates a year with its periods and lets the handlers add their part, in one transaction. AYear
// receives the id, the version and the previous year found here, once the transaction has ended
// without an exception.
void TKrRepository::CreateYear(TKrYear& AYear, const QString& AUser)
{
    RequireKrPermission(KrFunctionAccounts, upAdd);
    TKrYear y = AYear;
    y.DateFrom = DateOf(y.DateFrom);
    y.DateTo = DateOf(y.DateTo);
    y.Name = y.Name.trimmed();
    // A year starts open whatever the caller passed; closing it is left to SetYearState, which
    // asks for a different permission.
    y.State = kysOpen;
    const QString error = y.Validate();
    if (!error.isEmpty())
        throw EKrError(error);
    RequireBooksCompany(y.CompanyId);

    const TKrYears years = GetYears(y.CompanyId);
    // Both ends count as belonging to the year, so one shared day is an overlap. With a stored
    // year ending on 31 December 2024, a new one starting that day is refused and one starting on
    // 1 January 2025 is accepted.
    for (const TKrYear& other : years)
        if (other.DateTo >= y.DateFrom && y.DateTo >= other.DateFrom)
            throw EKrError(Format(QStringLiteral("Rok obrotowy nakłada się na rok %s (%s - %s)."), other.DisplayName(),
                                  DateToStr(other.DateFrom), DateToStr(other.DateTo)));
    // A previous year named by the caller must belong to the same company and end on the day
    // before the new one starts. With none named, a year that ends on that day is linked; as years
    // do not overlap, no two can.
    if (y.PreviousYearId != 0) {
        TKrYear previous;
        if (!FindYear(y.PreviousYearId, previous) || previous.CompanyId != y.CompanyId)
            throw EKrError(QStringLiteral("Nie znaleziono poprzedniego roku obrotowego tej firmy."));
        if (y.DateFrom != previous.DateTo + 1)
            throw EKrError(Format(QStringLiteral("Rok obrotowy musi zaczynać się dzień po końcu roku %s."), previous.DisplayName()));
    } else {
        for (const TKrYear& other : years)
            if (other.DateTo + 1 == y.DateFrom)
                y.PreviousYearId = other.Id;
    }

    InTransaction([&] {
        auto q = NewQuery(InsertStatement(
            QStringLiteral("kr_rok"),
            QStringLiteral("id_firma, nazwa, data_od, data_do, stan, typ_jednostki, wariant_rzis, wariant_kosztow, "
                           "metoda_roznic_kursowych, w_tysiacach, id_kr_rok_poprzedni, utworzyl, data_utworzenia, wersja"),
            QStringLiteral(":id_firma, :nazwa, :data_od, :data_do, :stan, :typ_jednostki, :wariant_rzis, :wariant_kosztow, "
                           ":metoda_roznic_kursowych, :w_tysiacach, :id_kr_rok_poprzedni, :utworzyl, :data_utworzenia, 1")));
        SetParamInt(*q, QStringLiteral("id_firma"), y.CompanyId);
        SetParamDate(*q, QStringLiteral("data_od"), y.DateFrom);
        SetParamDate(*q, QStringLiteral("data_do"), y.DateTo);
        SetParamInt(*q, QStringLiteral("stan"), KrYearStateToDb(y.State));
        KrBindYearSettings(*q, y);
        SetParamIntOrNull(*q, QStringLiteral("id_kr_rok_poprzedni"), y.PreviousYearId);
        SetParamText(*q, QStringLiteral("utworzyl"), AUser);
        SetParamDateTime(*q, QStringLiteral("data_utworzenia"), CurrentTime());
        y.Id = ExecuteInsert(*q);
        y.Version = 1;

        // Prepared once and run for each period. It is made directly and not through NewQuery; the
        // scope's reads were already forgotten when the insert into kr_rok above was made.
        TDbQuery period(*FConnection, QStringLiteral("INSERT INTO kr_okres (id_kr_rok, numer, data_od, data_do, zamkniety) "
                                                     "VALUES (:id_kr_rok, :numer, :data_od, :data_do, 0)"));
        auto addPeriod = [&](int ANumber, TDateTime AFrom, TDateTime ATo) {
            SetParamInt(period, QStringLiteral("id_kr_rok"), y.Id);
            SetParamInt(period, QStringLiteral("numer"), ANumber);
            SetParamDate(period, QStringLiteral("data_od"), AFrom);
            SetParamDate(period, QStringLiteral("data_do"), ATo);
            period.ExecSQL();
        };
        // Period 0 covers just the first day of the year, which also belongs to month 1. Together
        // with period 99 below it gives places before and after the months in the order of
        // numbers.
        addPeriod(0, y.DateFrom, y.DateFrom);
        const QDate first = ToQDate(y.DateFrom);
        for (int i = 1; i <= y.MonthCount(); ++i) {
            // Counted from the start of the year each time. For a year starting on 1 January 2024
            // and i = 2 this is 1 February; that month has 29 days, so adding 28 gives 29 February
            // as the end. A month count of 12 makes 14 periods in all.
            const QDate from = first.addMonths(i - 1);
            addPeriod(i, DateTimeFromQDate(from), DateTimeFromQDate(from.addDays(from.daysInMonth() - 1)));
        }
        addPeriod(99, y.DateTo, y.DateTo);
        // Called last in the transaction, so the handlers find the year with its id and its
        // periods in place.
        NotifyYearHandlers(kyeCreated, y, AUser);
    });
    AYear = y;
}

// Changes the name and the settings of an open year. Dates are fixed once periods exist, since
// nothing here would move the periods along with them.
void TKrRepository::SaveYear(TKrYear& AYear, const QString& AUser)
{
    RequireKrPermission(KrFunctionAccounts, upEdit);
    const TKrYear stored = RequireOpenYear(AYear.Id);
    if (stored.CompanyId != AYear.CompanyId)
        throw EKrError(QStringLiteral("Rok obrotowy należy do innej firmy."));
    // Compared without the time of day, so a caller whose dates carry one is not refused for that
    // alone.
    if (DateOf(AYear.DateFrom) != stored.DateFrom || DateOf(AYear.DateTo) != stored.DateTo)
        throw EKrError(QStringLiteral("Dat roku obrotowego nie można zmienić po jego utworzeniu."));
    TKrYear y = AYear;
    y.DateFrom = stored.DateFrom;
    y.DateTo = stored.DateTo;
    y.Name = y.Name.trimmed();
    // The stored state replaces the caller's, both for the validation and in the record returned;
    // an edit of the settings cannot close or reopen the year.
    y.State = stored.State;
    const QString error = y.Validate();
    if (!error.isEmpty())
        throw EKrError(error);
    // Compared before the write, for the case where the caller's record is older than the row just
    // read.
    if (y.Version != stored.Version)
        throw EKrConflictError(KrYearConflictText);
    // The version is compared by the update itself: another save between the read and the write
    // changes no row here instead of being overwritten.
    auto q = NewQuery(DbVersionedUpdateSql(
        QStringLiteral("kr_rok"), DbColumnList(QStringLiteral("nazwa, typ_jednostki, wariant_rzis, wariant_kosztow, metoda_roznic_kursowych, "
                                                              "w_tysiacach, zmienil, data_modyfikacji"))));
    KrBindYearSettings(*q, y);
    BindDbAudit(*q, {AUser, CurrentTime()});
    DbExecVersionedUpdate(*q, QStringLiteral("kr_rok"), y.Id, y.Version, [](const QString&) { throw EKrConflictError(KrYearConflictText); });
    y.Version += 1;
    AYear = y;
}

// Closes or reopens a year. It looks the year up with FindYear, because RequireOpenYear would
// refuse a closed year and so make reopening impossible. The caller's version is not asked for,
// but the stored one rises, so a record read before this is refused by SaveYear.
void TKrRepository::SetYearState(qint32 AYearId, TKrYearState AState, const QString& AUser)
{
    RequireKrPermission(KrFunctionClosing, upEdit);
    TKrYear year;
    if (!FindYear(AYearId, year))
        throw EKrError(KrYearNotFoundText(AYearId));
    RequireBooksCompany(year.CompanyId);
    auto q = NewQuery(QStringLiteral("UPDATE kr_rok SET stan = :stan, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
                                     "wersja = wersja + 1 WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("stan"), KrYearStateToDb(AState));
    SetParamText(*q, QStringLiteral("zmienil"), AUser);
    SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), CurrentTime());
    SetParamInt(*q, QStringLiteral("id"), AYearId);
    q->ExecSQL();
}

// Refuses a year that is closed, used, followed by another year, or has a used account; then
// deletes the accounts, the periods and the year in one transaction.
void TKrRepository::DeleteYear(qint32 AId)
{
    RequireKrPermission(KrFunctionAccounts, upDelete);
    const TKrYear year = RequireOpenYear(AId);
    const QString usage = YearUsage(AId);
    if (!usage.isEmpty())
        throw EKrError(Format(QStringLiteral("Roku obrotowego %s nie można usunąć - %s."), year.DisplayName(), usage));
    {
        // The block ends the life of this query before the next statements are run on the
        // connection.
        auto q = NewQuery(QStringLiteral("SELECT COUNT(*) FROM kr_rok WHERE id_kr_rok_poprzedni = :id"));
        SetParamInt(*q, QStringLiteral("id"), AId);
        q->Open();
        if (q->Fields(0).AsInteger() > 0)
            throw EKrError(Format(QStringLiteral("Roku obrotowego %s nie można usunąć - jest po nim następny rok."), year.DisplayName()));
    }
    // The checks for accounts are asked for each account of the chart, up to the first that is
    // used. With a large chart this is the slow part of the deletion.
    for (const TKrAccount& account : GetAccounts(AId)) {
        const QString accountUsage = AccountUsage(account.Id);
        if (!accountUsage.isEmpty())
            throw EKrError(Format(QStringLiteral("Roku obrotowego %s nie można usunąć - konto %s %s."), year.DisplayName(),
                                  account.Number, accountUsage));
    }
    InTransaction([&] {
        // The handlers run while the year, its periods and its accounts are still there, so they
        // can read them and remove their own rows that refer to them. No user is known here, so
        // they get an empty name.
        NotifyYearHandlers(kyeDeleted, year, QString());
        TDbQuery accounts(*FConnection, QStringLiteral("DELETE FROM kr_konto WHERE id_kr_rok = :id AND poziom = :poziom"));
        // The deepest level goes first, because an account is referred to by its analytic
        // accounts: level 3 must be gone before level 2 can be deleted. The range is that of the
        // constraint on poziom.
        for (int level = 6; level >= 1; --level) {
            SetParamInt(accounts, QStringLiteral("id"), AId);
            SetParamInt(accounts, QStringLiteral("poziom"), level);
            accounts.ExecSQL();
        }
        // Periods refer to the year, so they are deleted before it. These statements go through
        // NewQuery, which also makes a scope forget the accounts removed by the direct query
        // above.
        const std::pair<const char*, const char*> tables[] = {{"kr_okres", "id_kr_rok"}, {"kr_rok", "id"}};
        for (const auto& [table, column] : tables) {
            auto q = NewQuery(QStringLiteral("DELETE FROM ") + QLatin1String(table) + QStringLiteral(" WHERE ")
                              + QLatin1String(column) + QStringLiteral(" = :id"));
            SetParamInt(*q, QStringLiteral("id"), AId);
            q->ExecSQL();
        }
    });
}

// Ordered by number, so period 0 comes first, then the months, then 99. In a scope a year's list
// is read once and also serves FindPeriod and FindPeriodByNumber.
TKrPeriods TKrRepository::GetPeriods(qint32 AYearId)
{
    if (FKept) {
        const auto kept = FKept->PeriodsOfYear.constFind(AYearId);
        if (kept != FKept->PeriodsOfYear.constEnd())
            return *kept;
    }
    TKrPeriods periods;
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_okres WHERE id_kr_rok = :id_kr_rok ORDER BY numer"));
    SetParamInt(*q, QStringLiteral("id_kr_rok"), AYearId);
    for (q->Open(); !q->Eof(); q->Next())
        periods.append(ReadPeriod(*q));
    if (FKept)
        FKept->PeriodsOfYear.insert(AYearId, periods);
    return periods;
}

// In a scope the lists read so far are searched for the id. A period of a year not read yet comes
// from the database and is not kept, because keeping one period would look like a complete list of
// its year.
bool TKrRepository::FindPeriod(qint32 AId, TKrPeriod& APeriod)
{
    if (FKept)
        for (const TKrPeriods& periods : std::as_const(FKept->PeriodsOfYear))
            for (const TKrPeriod& p : periods)
                if (p.Id == AId) {
                    APeriod = p;
                    return true;
                }
    APeriod = TKrPeriod();
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_okres WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Eof())
        return false;
    APeriod = ReadPeriod(*q);
    return true;
}

// In a scope the whole year is read on the first request, and later ones need no query. Outside a
// scope one row is asked for by its unique pair of year and number.
bool TKrRepository::FindPeriodByNumber(qint32 AYearId, int ANumber, TKrPeriod& APeriod)
{
    if (FKept) {
        for (const TKrPeriod& p : GetPeriods(AYearId))
            if (p.Number == ANumber) {
                APeriod = p;
                return true;
            }
        APeriod = TKrPeriod();
        return false;
    }
    APeriod = TKrPeriod();
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_okres WHERE id_kr_rok = :id_kr_rok AND numer = :numer"));
    SetParamInt(*q, QStringLiteral("id_kr_rok"), AYearId);
    SetParamInt(*q, QStringLiteral("numer"), ANumber);
    q->Open();
    if (q->Eof())
        return false;
    APeriod = ReadPeriod(*q);
    return true;
}

// The first and the last day of a year lie in two periods each: 0 and month 1, or the last month
// and 99. Which of them is returned is decided by IndexOfDate.
bool TKrRepository::FindPeriodForDate(qint32 AYearId, TDateTime ADate, TKrPeriod& APeriod)
{
    const TKrPeriods periods = GetPeriods(AYearId);
    const int i = TKrPeriodArrayHelper::IndexOfDate(periods, ADate);
    APeriod = i < 0 ? TKrPeriod() : periods.at(i);
    return i >= 0;
}

void TKrRepository::SetPeriodClosed(qint32 APeriodId, bool AClosed, const QString& AUser)
{
    RequireKrPermission(KrFunctionClosing, upEdit);
    SetPeriodClosedUnchecked(APeriodId, AClosed, AUser);
}

// Does the work without asking for the permission, for callers that have settled that themselves.
// The year must be open both for closing and for reopening a period.
void TKrRepository::SetPeriodClosedUnchecked(qint32 APeriodId, bool AClosed, const QString& AUser)
{
    TKrPeriod period;
    if (!FindPeriod(APeriodId, period))
        throw EKrError(Format(QStringLiteral("Nie znaleziono okresu (id %d)."), APeriodId));
    RequireOpenYear(period.YearId);
    auto q = NewQuery(QStringLiteral("UPDATE kr_okres SET zamkniety = :zamkniety, zamknal = :zamknal, "
                                     "data_zamkniecia = :data_zamkniecia WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("zamkniety"), KrBoolToInt(AClosed));
    // Reopening clears the name of the person who closed the period, so a stored name goes with a
    // closed period.
    SetParamText(*q, QStringLiteral("zamknal"), AClosed ? AUser : QString());
    SetParamDate(*q, QStringLiteral("data_zamkniecia"), AClosed ? CurrentTime() : 0);
    SetParamInt(*q, QStringLiteral("id"), APeriodId);
    q->ExecSQL();
}

// ---- Chart of accounts ----

namespace {

QString KrAccountNotFoundText(qint32 AId) { return Format(QStringLiteral("Nie znaleziono konta (id %d)."), AId); }

// Sets parameters by name, as the setters of the data layer do.
struct TKrNamedParams {
    TDbQuery& Query;
    void Text(const QString& AName, const QString& AValue) { SetParamText(Query, AName, AValue); }
    void Int(const QString& AName, qint32 AValue) { SetParamInt(Query, AName, AValue); }
    void IntOrNull(const QString& AName, qint32 AValue) { SetParamIntOrNull(Query, AName, AValue); }
    void DateTime(const QString& AName, TDateTime AValue) { SetParamDateTime(Query, AName, AValue); }
};

// The same for a statement run once for each of many rows: each parameter is found by name on the first
// row only, since the rows set them in the same order. An empty text and a zero "or null" number are NULL,
// as with the named setters.
class TKrBatchParams {
public:
    // FSlots refers to this object's own list here, and to a list that outlives the object in the
    // other constructor. The rest of the class works the same way with both.
    explicit TKrBatchParams(TDbQuery& AQuery) : FQuery(AQuery), FSlots(FOwnSlots) {}
    // With the parameters found for an earlier use of the same statement, kept in ASlots.
    TKrBatchParams(TDbQuery& AQuery, std::vector<TDbParam*>& ASlots) : FQuery(AQuery), FSlots(ASlots) {}
    // Not copyable: in a copy FSlots would still refer to the list of the original object, which
    // may end first.
    TKrBatchParams(const TKrBatchParams&) = delete;
    TKrBatchParams& operator=(const TKrBatchParams&) = delete;
    // Must be called before each row when one object binds several. Without it the second row
    // would go on after the last slot and search for all names again.
    void StartRow() { FAt = 0; }
    void Text(const QString& AName, const QString& AValue)
    {
        // A parameter that was not found is kept as a null slot and passed over, so the positions
        // of the others do not shift.
        if (TDbParam* p = Next(AName)) {
            if (AValue.isEmpty())
                p->SetNull(TFieldType::WideString);
            else
                p->SetAsString(AValue);
        }
    }
    void Int(const QString& AName, qint32 AValue)
    {
        if (TDbParam* p = Next(AName))
            p->SetAsInteger(AValue);
    }
    void IntOrNull(const QString& AName, qint32 AValue)
    {
        if (TDbParam* p = Next(AName)) {
            // Zero stands for "no reference" in the records. It has to become NULL in the table,
            // where a foreign key would look for a row with the id 0.
            if (AValue == 0)
                p->SetNull(TFieldType::Integer);
            else
                p->SetAsInteger(AValue);
        }
    }
    void DateTime(const QString& AName, TDateTime AValue)
    {
        if (TDbParam* p = Next(AName))
            p->SetAsDateTime(AValue);
    }

private:
    // The name counts the first time a position is reached; after that the position alone decides.
    // An account insert has 20 parameters, so the second row takes slots 0 to 19 without a search.
    // A setter that is skipped for some rows would send the following values to the wrong
    // parameters.
    TDbParam* Next(const QString& AName)
    {
        if (FAt == FSlots.size())
            FSlots.push_back(FQuery.FindParam(AName));
        return FSlots[FAt++];
    }

    TDbQuery& FQuery;
    std::vector<TDbParam*> FOwnSlots;
    std::vector<TDbParam*>& FSlots;
    size_t FAt = 0;
};

// The columns an insert and an update of an account both write.
template <typename TParams>
void KrBindAccountTo(TParams& AParams, const TKrAccount& A)
{
    AParams.Text(QStringLiteral("numer"), A.Number);
    AParams.Text(QStringLiteral("nazwa"), A.Name);
    AParams.IntOrNull(QStringLiteral("id_kr_konto_nadrzedne"), A.ParentId);
    AParams.Int(QStringLiteral("poziom"), A.Level);
    AParams.Int(QStringLiteral("rodzaj"), KrAccountKindToDb(A.Kind));
    AParams.Int(QStringLiteral("rozrachunkowe"), KrBoolToInt(A.Settlement));
    AParams.Text(QStringLiteral("waluta"), A.CurrencyCode);
    AParams.Int(QStringLiteral("slownik"), KrDictionaryKindToDb(A.Dictionary));
    AParams.IntOrNull(QStringLiteral("id_obiektu"), A.ObjectId);
    AParams.Text(QStringLiteral("znacznik_s12_1"), A.MarkerS12_1);
    AParams.Text(QStringLiteral("znacznik_s12_2"), A.MarkerS12_2);
    AParams.Text(QStringLiteral("znacznik_s12_3"), A.MarkerS12_3);
    AParams.Int(QStringLiteral("kategoria_podatkowa"), KrTaxCategoryToDb(A.TaxCategory));
    AParams.Int(QStringLiteral("zrodlo_przychodow"), KrIncomeSourceToDb(A.IncomeSource));
    AParams.Int(QStringLiteral("aktywne"), KrBoolToInt(A.Active));
    AParams.Text(QStringLiteral("opis"), A.Description);
}

// Binds by name for the update. Its statement has other parameters after these, and the slots kept
// for the insert belong to a different query.
void KrBindAccount(TDbQuery& AQuery, const TKrAccount& A)
{
    TKrNamedParams params{AQuery};
    KrBindAccountTo(params, A);
}

// The columns of a new account besides those: its company, year, author and time of creation.
template <typename TParams>
void KrBindNewAccountTo(TParams& AParams, const TKrAccount& A, const QString& AUser, TDateTime ANow)
{
    AParams.Int(QStringLiteral("id_firma"), A.CompanyId);
    AParams.Int(QStringLiteral("id_kr_rok"), A.YearId);
    KrBindAccountTo(AParams, A);
    AParams.Text(QStringLiteral("utworzyl"), AUser);
    AParams.DateTime(QStringLiteral("data_utworzenia"), ANow);
}

// One static text, so InsertStatement recognises it by its address. It must list the same columns,
// in the same order, as the values of KrAccountInsertValues: 21 in all, of which 20 are
// parameters.
const QString& KrAccountInsertColumns()
{
    static const QString columns = QStringLiteral(
        "id_firma, id_kr_rok, numer, nazwa, id_kr_konto_nadrzedne, poziom, rodzaj, rozrachunkowe, waluta, slownik, "
        "id_obiektu, znacznik_s12_1, znacznik_s12_2, znacznik_s12_3, kategoria_podatkowa, zrodlo_przychodow, "
        "aktywne, opis, utworzyl, data_utworzenia, wersja");
    return columns;
}

// The version is the literal 1 and not a parameter; InsertAccount and AddAccounts set Version to 1
// in the record to match it.
const QString& KrAccountInsertValues()
{
    static const QString values = QStringLiteral(
        ":id_firma, :id_kr_rok, :numer, :nazwa, :id_kr_konto_nadrzedne, :poziom, :rodzaj, :rozrachunkowe, :waluta, "
        ":slownik, :id_obiektu, :znacznik_s12_1, :znacznik_s12_2, :znacznik_s12_3, :kategoria_podatkowa, "
        ":zrodlo_przychodow, :aktywne, :opis, :utworzyl, :data_utworzenia, 1");
    return values;
}

} // namespace

// The counterpart of KrBindAccountTo: a column added to one of them needs a line in the other and
// in the insert and update column lists.
TKrAccount TKrRepository::ReadAccount(const TDbQuery& Q) const
{
    const TDbRow QRow(Q);
    TKrAccount a;
    a.Id = QRow.Int("id");
    a.CompanyId = QRow.Int("id_firma");
    a.YearId = QRow.Int("id_kr_rok");
    a.Number = QRow.Text("numer");
    a.Name = QRow.Text("nazwa");
    a.ParentId = QRow.Int("id_kr_konto_nadrzedne");
    a.Level = QRow.Int("poziom");
    a.Kind = KrAccountKindFromDb(QRow.Int("rodzaj"));
    a.Settlement = QRow.Int("rozrachunkowe") == 1;
    a.CurrencyCode = QRow.Text("waluta");
    a.Dictionary = KrDictionaryKindFromDb(QRow.Int("slownik"));
    a.ObjectId = QRow.Int("id_obiektu");
    a.MarkerS12_1 = QRow.Text("znacznik_s12_1");
    a.MarkerS12_2 = QRow.Text("znacznik_s12_2");
    a.MarkerS12_3 = QRow.Text("znacznik_s12_3");
    a.TaxCategory = KrTaxCategoryFromDb(QRow.Int("kategoria_podatkowa"));
    a.IncomeSource = KrIncomeSourceFromDb(QRow.Int("zrodlo_przychodow"));
    a.Active = QRow.Int("aktywne") == 1;
    a.Description = QRow.Text("opis");
    a.Version = QRow.Int("wersja");
    return a;
}

// Reads the chart from the database on each call, also in a scope. The order is that of the number
// as text; code that needs parents before children goes by Level instead, as CopyAccounts does.
TKrAccounts TKrRepository::GetAccounts(qint32 AYearId)
{
    TKrAccounts accounts;
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_konto WHERE id_kr_rok = :id_kr_rok ORDER BY numer"));
    SetParamInt(*q, QStringLiteral("id_kr_rok"), AYearId);
    for (q->Open(); !q->Eof(); q->Next())
        accounts.append(ReadAccount(*q));
    return accounts;
}

// An account that is not found gives a blank record and false, and this is not remembered. In a
// scope an account found is returned later from memory, with the version it had when it was read.
bool TKrRepository::FindAccount(qint32 AId, TKrAccount& AAccount)
{
    if (FKept) {
        const auto kept = FKept->Accounts.constFind(AId);
        if (kept != FKept->Accounts.constEnd()) {
            AAccount = *kept;
            return true;
        }
    }
    AAccount = TKrAccount();
    std::unique_ptr<TDbQuery> own;
    TDbQuery& q = KeptQuery(QStringLiteral("SELECT * FROM kr_konto WHERE id = :id"), own);
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof()) {
        // Closed on both ways out, because in a scope the same query object is opened again for
        // the next id.
        q.Close();
        return false;
    }
    AAccount = ReadAccount(q);
    q.Close();
    if (FKept)
        FKept->Accounts.insert(AId, AAccount);
    return true;
}

// The number is normalised first, and that form is the key of the kept answers, so different
// spellings of one number share an answer. An empty number returns false without a query.
bool TKrRepository::FindAccountByNumber(qint32 AYearId, const QString& ANumber, TKrAccount& AAccount)
{
    AAccount = TKrAccount();
    const QString number = NormalizeAccountNumber(ANumber);
    if (number.isEmpty())
        return false;
    if (FKept) {
        const auto kept = FKept->AccountByNumber.constFind(qMakePair(AYearId, number));
        // A kept 0 means that the number is known to have no account. Otherwise the record is
        // fetched by id, which usually finds it in memory as well.
        if (kept != FKept->AccountByNumber.constEnd())
            return *kept != 0 && FindAccount(*kept, AAccount);
    }
    std::unique_ptr<TDbQuery> own;
    TDbQuery& q = KeptQuery(QStringLiteral("SELECT * FROM kr_konto WHERE id_kr_rok = :id_kr_rok AND numer = :numer"), own);
    SetParamInt(q, QStringLiteral("id_kr_rok"), AYearId);
    SetParamText(q, QStringLiteral("numer"), number);
    q.Open();
    if (q.Eof()) {
        q.Close();
        // Remembered because a missing number is asked for repeatedly while accounts are being
        // created. Inserted replaces the 0 as soon as the account exists.
        if (FKept)
            FKept->AccountByNumber.insert(qMakePair(AYearId, number), 0);
        return false;
    }
    AAccount = ReadAccount(q);
    q.Close();
    if (FKept) {
        FKept->AccountByNumber.insert(qMakePair(AYearId, number), AAccount.Id);
        FKept->Accounts.insert(AAccount.Id, AAccount);
    }
    return true;
}

// Looks for accounts that name this one as their parent. In a scope the answer is kept, and
// Inserted turns it to true when a child is added.
bool TKrRepository::HasChildren(qint32 AAccountId)
{
    if (FKept) {
        const auto kept = FKept->Children.constFind(AAccountId);
        if (kept != FKept->Children.constEnd())
            return *kept;
    }
    std::unique_ptr<TDbQuery> own;
    TDbQuery& q = KeptQuery(QStringLiteral("SELECT COUNT(*) FROM kr_konto WHERE id_kr_konto_nadrzedne = :id"), own);
    SetParamInt(q, QStringLiteral("id"), AAccountId);
    q.Open();
    const bool children = q.Fields(0).AsInteger() > 0;
    q.Close();
    if (FKept)
        FKept->Children.insert(AAccountId, children);
    return children;
}

QString TKrRepository::AccountUsage(qint32 AAccountId) { return UsageOf(AccountUsageChecks(), AAccountId); }

// Writes the row and fills in Id and Version, with no checks of its own: the account must have
// been through PrepareAccount or come from a stored chart. It uses the caller's statement when one
// is given, else the one kept by the scope, else one made for this call.
void TKrRepository::InsertAccount(TKrAccount& AAccount, const QString& AUser, TDbQuery* APrepared)
{
    std::unique_ptr<TDbQuery> own;
    if (!APrepared && FKept) {
        // Kept by the scope with its parameters found once: a posting run creates thousands of accounts.
        APrepared = &KeptQuery(InsertStatement(QStringLiteral("kr_konto"), KrAccountInsertColumns(), KrAccountInsertValues()), own);
        // A new object starts at the first slot, so no StartRow is needed. The slots belong to the
        // kept statement chosen above and must not be used with another one.
        TKrBatchParams params(*APrepared, FKept->AccountInsertSlots);
        KrBindNewAccountTo(params, AAccount, AUser, CurrentTime());
    } else {
        if (!APrepared) {
            // Not through NewQuery: this insert keeps the scope's reads current instead of forgetting them.
            own = std::make_unique<TDbQuery>(
                *FConnection, InsertStatement(QStringLiteral("kr_konto"), KrAccountInsertColumns(), KrAccountInsertValues()));
            APrepared = own.get();
        }
        // Bound by name, since nothing is known of the slots of a statement that the caller
        // prepared.
        TKrNamedParams params{*APrepared};
        KrBindNewAccountTo(params, AAccount, AUser, CurrentTime());
    }
    AAccount.Id = ExecuteInsert(*APrepared);
    AAccount.Version = 1;
    // Done after the insert has succeeded, when the id is known.
    if (FKept)
        FKept->Inserted(AAccount);
}

// The form for the user's own edits. It asks for the permission to add or to edit, depending on
// whether the account has an id yet.
void TKrRepository::SaveAccount(TKrAccount& AAccount, const QString& AUser)
{
    RequireKrPermission(KrFunctionAccounts, AAccount.Id == 0 ? upAdd : upEdit);
    SaveAccountUnchecked(AAccount, AUser);
}

// Normalises the account, derives its level, parent and kind, and checks it against the chart,
// without writing it. The look-up by number and the usage check are passed in, so that AddAccounts
// can answer from memory and SaveAccountUnchecked from the database or the scope.
void TKrRepository::PrepareAccount(TKrAccount& AAccount, const TKrYear& AYear,
                                   const std::function<bool(const QString&, TKrAccount&)>& AFind,
                                   const std::function<QString(qint32)>& AUsage)
{
    TKrAccount& a = AAccount;
    const TKrYear& year = AYear;
    a.Number = NormalizeAccountNumber(a.Number);
    a.Name = a.Name.trimmed();
    a.CurrencyCode = a.CurrencyCode.trimmed().toUpper();
    // The home currency is stored as an empty code, so an account in zlotys has one form in the
    // table whether or not the user typed PLN.
    if (a.CurrencyCode == QStringLiteral("PLN"))
        a.CurrencyCode.clear();
    a.MarkerS12_1 = a.MarkerS12_1.trimmed();
    a.MarkerS12_2 = a.MarkerS12_2.trimmed();
    a.MarkerS12_3 = a.MarkerS12_3.trimmed();
    // An account without a company takes that of its year; a different one is refused, because the
    // table itself does not compare the two.
    if (a.CompanyId == 0)
        a.CompanyId = year.CompanyId;
    else if (a.CompanyId != year.CompanyId)
        throw EKrError(QStringLiteral("Konto i rok obrotowy należą do różnych firm."));
    a.Level = AccountLevel(a.Number);
    // A top-level account has no parent and keeps the kind given by the caller. Below that the
    // parent is found by number, and whatever ParentId the caller set is replaced.
    if (a.Level < 2) {
        a.ParentId = 0;
    } else {
        const QString parentNumber = a.ParentNumber();
        TKrAccount parent;
        if (!AFind(parentNumber, parent))
            throw EKrError(Format(QStringLiteral("Brak konta nadrzędnego %s - najpierw dodaj je do planu kont."), parentNumber));
        a.ParentId = parent.Id;
        // The kind is inherited, so an account cannot differ in kind from the one above it. It is
        // set before Validate, which therefore sees the final value.
        a.Kind = parent.Kind;
        // Asked for new accounts only: an existing one is already under its parent, and saving it
        // does not make the parent gain analytic accounts.
        if (a.Id == 0) {
            const QString usage = AUsage(parent.Id);
            if (!usage.isEmpty())
                throw EKrError(Format(QStringLiteral("Konto %s %s - nie można dodać do niego analityki."), parent.Number, usage));
        }
    }
    const QString error = a.Validate();
    if (!error.isEmpty())
        throw EKrError(error);
    TKrAccount same;
    // When an existing account is saved, the number finds the account itself, which is fine. A new
    // one has Id 0, so whatever account is found is a duplicate.
    if (AFind(a.Number, same) && same.Id != a.Id)
        throw EKrError(Format(QStringLiteral("Konto %s jest już w planie kont roku %s."), a.Number, year.DisplayName()));
    // Without a scope the iterator is a blank one that is not read, since the condition below
    // tests FKept first.
    const auto keptChild = FKept && a.ObjectId != 0 ? FKept->ChildByObject.constFind(qMakePair(a.ParentId, a.ObjectId))
                                                    : decltype(FKept->ChildByObject)::const_iterator();
    if (FKept && a.ObjectId != 0 && keptChild != FKept->ChildByObject.constEnd()) {
        // A kept 0 says that the object has no account under this parent. EnsureDictionaryAccount
        // leaves such an answer just before it creates the account, which saves the query below.
        if (*keptChild != 0 && *keptChild != a.Id)
            throw EKrError(QStringLiteral("Obiekt słownika ma już konto analityczne pod tym kontem."));
    } else if (a.ObjectId != 0) {
        // Leaves out the account's own row when it is saved again. For a new account the id is 0,
        // which excludes nothing.
        auto q = NewQuery(QStringLiteral(
            "SELECT id FROM kr_konto WHERE id_kr_konto_nadrzedne = :parent AND id_obiektu = :obj AND id <> :id"));
        SetParamIntOrNull(*q, QStringLiteral("parent"), a.ParentId);
        SetParamInt(*q, QStringLiteral("obj"), a.ObjectId);
        SetParamInt(*q, QStringLiteral("id"), a.Id);
        q->Open();
        if (!q->Eof())
            throw EKrError(QStringLiteral("Obiekt słownika ma już konto analityczne pod tym kontem."));
    }
}

// Adds many accounts of one year in one transaction. The chart is read once and then kept up to
// date in memory, so the look-ups of parents and duplicates need no queries. Parents must come
// before their analytic accounts in the list, as an account is checked against the chart and those
// added before it.
void TKrRepository::AddAccounts(TKrAccounts& AAccounts, const QString& AUser)
{
    RequireKrPermission(KrFunctionAccounts, upAdd);
    if (AAccounts.isEmpty())
        return;
    // The first account decides the year; the loop refuses an account of another year or one that
    // has an id.
    const qint32 yearId = AAccounts.first().YearId;
    const TKrYear year = RequireOpenYear(yearId);
    TKrAccounts stored = GetAccounts(yearId);
    QHash<QString, TKrAccount> chart;
    chart.reserve(stored.size() + AAccounts.size());
    for (TKrAccount& a : stored)
        chart.insert(a.Number, std::move(a));
    stored.clear();
    QHash<qint32, QString> usage; // of the accounts stored before: the new ones are used by nothing yet
    usage.reserve(AAccounts.size());
    const auto find = [&](const QString& ANumber, TKrAccount& AFound) {
        // Normalised like the keys, which are numbers read from the table or already passed
        // through PrepareAccount.
        const auto at = chart.constFind(NormalizeAccountNumber(ANumber));
        if (at == chart.constEnd())
            return false;
        AFound = *at;
        return true;
    };
    // Asks the registered checks once per parent. A hundred new accounts under one parent cause
    // one round of checks, not a hundred.
    const auto usageOf = [&](qint32 AId) {
        auto at = usage.find(AId);
        if (at == usage.end())
            at = usage.insert(AId, AccountUsage(AId));
        return *at;
    };
    // Made through NewQuery, so a scope forgets its reads here. That is needed because the rows
    // inserted below are not passed to Inserted.
    std::unique_ptr<TDbQuery> insert =
        NewQuery(InsertStatement(QStringLiteral("kr_konto"), KrAccountInsertColumns(), KrAccountInsertValues()));
    TKrBatchParams params(*insert);
    InTransaction([&] {
        for (TKrAccount& account : AAccounts) {
            if (account.Id != 0 || account.YearId != yearId)
                throw EKrError(QStringLiteral("Dodawane konta muszą być nowymi kontami jednego roku obrotowego."));
            TKrAccount a = account;
            PrepareAccount(a, year, find, usageOf);
            params.StartRow();
            KrBindNewAccountTo(params, a, AUser, CurrentTime());
            a.Id = ExecuteInsert(*insert);
            a.Version = 1;
            // An empty answer entered ahead, so a child of this new account does not send the
            // checks to the database.
            usage.insert(a.Id, QString());
            // From now on the account can be the parent of a later one in the list, and a second
            // one with the same number is refused.
            chart.insert(a.Number, a);
            account = std::move(a);
        }
    });
}

// Saves without asking for the chart permission, for callers that have checked one of their own. A
// new account is inserted after PrepareAccount; an existing one must keep its year, match the
// stored version, and pass more checks when its number or kind changes.
void TKrRepository::SaveAccountUnchecked(TKrAccount& AAccount, const QString& AUser)
{
    TKrAccount a = AAccount;
    const TKrYear year = RequireOpenYear(a.YearId);
    PrepareAccount(
        a, year, [&](const QString& ANumber, TKrAccount& AFound) { return FindAccountByNumber(a.YearId, ANumber, AFound); },
        [this](qint32 AId) {
            // The usage check is passed over for a parent waived by EnsureDictionaryAccount and
            // for one listed in UsageFree. For other parents the registered checks are asked.
            return AId == FUsageWaived || (FKept && FKept->UsageFree.contains(AId)) ? QString() : AccountUsage(AId);
        });
    if (a.Id == 0) {
        InsertAccount(a, AUser);
        AAccount = a;
        return;
    }

    TKrAccount stored;
    if (!FindAccount(a.Id, stored))
        throw EKrError(KrAccountNotFoundText(a.Id));
    if (stored.YearId != a.YearId)
        throw EKrError(QStringLiteral("Konta nie można przenieść do innego roku obrotowego."));
    const QString conflict = Format(
        QStringLiteral("Konto %s zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."), stored.Number);
    // Compared before the other rules, so a user with an old record is told to refresh it and not
    // about a rule that the old data seems to break.
    if (stored.Version != a.Version)
        throw EKrConflictError(conflict);
    // Analytic accounts carry the number of their parent at the start of their own, so renumbering
    // an account that has some would part them from it. A used account keeps its number as well.
    if (stored.Number != a.Number) {
        if (HasChildren(a.Id))
            throw EKrError(Format(QStringLiteral("Konto %s ma analitykę - nie można zmienić jego numeru."), stored.Number));
        const QString usage = AccountUsage(a.Id);
        if (!usage.isEmpty())
            throw EKrError(Format(QStringLiteral("Konto %s %s - nie można zmienić jego numeru."), stored.Number, usage));
    }
    // Compared after PrepareAccount, so for an analytic account this is the kind of its parent and
    // not what the caller sent.
    const bool kindChanged = stored.Kind != a.Kind;
    if (kindChanged) {
        const QString usage = AccountUsage(a.Id);
        if (!usage.isEmpty())
            throw EKrError(Format(QStringLiteral("Konto %s %s - nie można zmienić jego rodzaju."), stored.Number, usage));
    }
    // One transaction for both updates, so an account and the analytic accounts below it do not
    // end up with different kinds.
    InTransaction([&] {
        // The compared version is part of the update, so of two saves at once the second changes nothing.
        auto q = NewQuery(DbVersionedUpdateSql(
            QStringLiteral("kr_konto"),
            DbColumnList(QStringLiteral("numer, nazwa, id_kr_konto_nadrzedne, poziom, rodzaj, rozrachunkowe, waluta, slownik, id_obiektu, "
                                        "znacznik_s12_1, znacznik_s12_2, znacznik_s12_3, kategoria_podatkowa, zrodlo_przychodow, aktywne, "
                                        "opis, zmienil, data_modyfikacji"))));
        KrBindAccount(*q, a);
        BindDbAudit(*q, {AUser, CurrentTime()});
        DbExecVersionedUpdate(*q, QStringLiteral("kr_konto"), a.Id, a.Version, [&](const QString&) { throw EKrConflictError(conflict); });
        if (kindChanged && a.IsSynthetic()) {
            // The number passed ValidateAccountNumber: a synthetic number is digits only, so it holds no
            // wildcard of LIKE.
            auto sub = NewQuery(QStringLiteral("UPDATE kr_konto SET rodzaj = :rodzaj WHERE id_kr_rok = :id_kr_rok AND numer LIKE :prefix"));
            SetParamInt(*sub, QStringLiteral("rodzaj"), KrAccountKindToDb(a.Kind));
            SetParamInt(*sub, QStringLiteral("id_kr_rok"), a.YearId);
            // The hyphen before the wildcard keeps the match to the accounts below this one, at
            // whatever depth: "201-%" takes 201-1 and 201-1-2, but not 2010-1 or 201 itself.
            SetParamText(*sub, QStringLiteral("prefix"), a.Number + QStringLiteral("-%"));
            sub->ExecSQL();
        }
    });
    a.Version += 1;
    AAccount = a;
}

// Deletes an account that has no analytic accounts and no use, in an open year. The order of the
// checks decides which reason the user sees first when several hold.
void TKrRepository::DeleteAccount(qint32 AId)
{
    RequireKrPermission(KrFunctionAccounts, upDelete);
    TKrAccount account;
    if (!FindAccount(AId, account))
        throw EKrError(KrAccountNotFoundText(AId));
    RequireOpenYear(account.YearId);
    if (HasChildren(AId))
        throw EKrError(Format(QStringLiteral("Konto %s ma analitykę - najpierw usuń konta analityczne."), account.Number));
    const QString usage = AccountUsage(AId);
    if (!usage.isEmpty())
        throw EKrError(Format(QStringLiteral("Konta %s nie można usunąć - %s."), account.Number, usage));
    auto q = NewQuery(QStringLiteral("DELETE FROM kr_konto WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->ExecSQL();
}

// Returns the account of a dictionary item under the given parent and creates it if there is none,
// so repeated calls for one item give the same account. It asks for the journal permission:
// posting may need such an account without a right to edit the chart, which is why it saves
// through SaveAccountUnchecked.
TKrAccount TKrRepository::EnsureDictionaryAccount(qint32 AYearId, const QString& AParentNumber, const TKrDictionaryItem& AItem,
                                                  const QString& AUser, bool AParentBalanceMoves)
{
    RequireKrPermission(KrFunctionJournal, upAdd);
    TKrAccount parent;
    if (!FindAccountByNumber(AYearId, AParentNumber, parent))
        throw EKrError(Format(QStringLiteral("Brak konta %s w planie kont."), NormalizeAccountNumber(AParentNumber)));
    if (parent.Dictionary == kdkNone)
        throw EKrError(Format(QStringLiteral("Konto %s nie ma analityki ze słownika."), parent.Number));
    // The item must come from the dictionary that the parent is set up for. An id alone would not
    // show the mistake, since items of two dictionaries may have the same one.
    if (parent.Dictionary != AItem.Kind)
        throw EKrError(Format(QStringLiteral("Konto %s ma analitykę ze słownika „%s”, a nie „%s”."), parent.Number,
                              KrDictionaryKindCaption(parent.Dictionary), KrDictionaryKindCaption(AItem.Kind)));
    if (AItem.Id < 1)
        throw EKrError(QStringLiteral("Nie wskazano obiektu słownika."));
    const auto key = qMakePair(parent.Id, AItem.Id);
    // A kept pair answers without a query. When it holds 0, or its account can no longer be found,
    // the code goes on to create the account.
    if (FKept && FKept->ChildByObject.contains(key)) {
        TKrAccount kept;
        const qint32 id = FKept->ChildByObject.value(key);
        if (id != 0 && FindAccount(id, kept))
            return kept;
    } else {
        std::unique_ptr<TDbQuery> own;
        TDbQuery& q = KeptQuery(QStringLiteral("SELECT * FROM kr_konto WHERE id_kr_konto_nadrzedne = :parent AND id_obiektu = :obj"), own);
        SetParamInt(q, QStringLiteral("parent"), parent.Id);
        SetParamInt(q, QStringLiteral("obj"), AItem.Id);
        q.Open();
        if (!q.Eof()) {
            TKrAccount found = ReadAccount(q);
            // Closed before the return, since in a scope this same query serves the next item.
            q.Close();
            // Kept as FindAccount keeps it: the posting asks for this contractor's account again for its chart.
            if (FKept) {
                FKept->ChildByObject.insert(key, found.Id);
                FKept->Accounts.insert(found.Id, found);
                FKept->AccountByNumber.insert(qMakePair(found.YearId, found.Number), found.Id);
            }
            return found;
        }
        q.Close();
        // PrepareAccount reads this 0 a moment later and skips its own search for the same pair;
        // Inserted then replaces it with the new id.
        if (FKept)
            FKept->ChildByObject.insert(key, 0);
    }
    QString segment = NormalizeAccountNumber(AItem.Code);
    // An item without a usable code gets its id as the last part of the number, padded to five
    // digits: id 42 gives 00042.
    if (segment.isEmpty())
        segment = Format(QStringLiteral("%.5d"), AItem.Id);
    TKrAccount a;
    InitKrAnalyticAccount(a, parent, segment);
    a.Name = AItem.Name.trimmed().isEmpty() ? parent.Name : AItem.Name.trimmed();
    a.ObjectId = AItem.Id;
    // The earlier value is put back afterwards, also when the save throws, so the waiver covers
    // this one save. Without it PrepareAccount would refuse to add analytic accounts to a parent
    // that already has entries.
    const qint32 waived = FUsageWaived;
    if (AParentBalanceMoves)
        FUsageWaived = parent.Id;
    try {
        SaveAccountUnchecked(a, AUser);
    } catch (...) {
        FUsageWaived = waived;
        throw;
    }
    FUsageWaived = waived;
    return a;
}

// Copies the chart of one year into another of the same company that has no accounts yet. The
// source may be closed, as it is only read; the target must be open. The accounts are copied as
// stored, without PrepareAccount, and get new ids and version 1.
void TKrRepository::CopyAccounts(qint32 ASourceYearId, qint32 ATargetYearId, const QString& AUser)
{
    RequireKrPermission(KrFunctionAccounts, upAdd);
    TKrYear source;
    if (!FindYear(ASourceYearId, source))
        throw EKrError(KrYearNotFoundText(ASourceYearId));
    const TKrYear target = RequireOpenYear(ATargetYearId);
    if (source.CompanyId != target.CompanyId)
        throw EKrError(QStringLiteral("Plan kont można skopiować tylko między latami tej samej firmy."));
    {
        // The target must be empty. Merging two charts would run into the unique pair of year and
        // number.
        auto q = NewQuery(QStringLiteral("SELECT COUNT(*) FROM kr_konto WHERE id_kr_rok = :id_kr_rok"));
        SetParamInt(*q, QStringLiteral("id_kr_rok"), ATargetYearId);
        q->Open();
        if (q->Fields(0).AsInteger() > 0)
            throw EKrError(Format(QStringLiteral("Rok %s ma już plan kont."), target.DisplayName()));
    }
    const TKrAccounts accounts = GetAccounts(ASourceYearId);
    InTransaction([&] {
        // Old account id to new one. If account 10 was copied as 110, its child with parent 10 is
        // written with parent 110.
        QHash<qint32, qint32> newIds;
        newIds.reserve(accounts.size());
        // Goes level by level, so a parent's new id is known before its children are copied. The
        // order of the list, by number as text, is not relied on.
        for (int level = 1; level <= 6; ++level)
            for (const TKrAccount& a : accounts) {
                if (a.Level != level)
                    continue;
                TKrAccount copy = a;
                copy.Id = 0;
                copy.YearId = ATargetYearId;
                if (a.ParentId != 0) {
                    const auto it = newIds.constFind(a.ParentId);
                    // Happens when the parent is not in the source chart or its level is not lower
                    // than that of the child. The copy is abandoned, as a child still pointing to
                    // the old year's account would tie the two charts together.
                    if (it == newIds.constEnd())
                        throw EKrError(Format(QStringLiteral("Konto %s: jego konta nadrzędnego nie ma w kopiowanym planie kont."),
                                              a.Number));
                    copy.ParentId = *it;
                }
                InsertAccount(copy, AUser);
                newIds.insert(a.Id, copy.Id);
            }
    });
}
