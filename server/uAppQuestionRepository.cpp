/*
 * Keeps the question threads received from the server in the local database and shows each
 * signed-in user their share of them. Apply writes one server batch, meaning threads, entries, the
 * state row and the removal of expired threads, in a single transaction. Thread reading goes
 * through SelectThreads, which adds the user's read mark and limits users other than
 * administrators to their own threads. Read marks live in a table of their own, so saving a thread
 * again does not touch them. The schema has to be in place, through CreateSchema, before the other
 * calls run their SQL.
 */
#include "server/uAppQuestionRepository.h"

#include "server/uAppMessageRepository.h"
#include "server/uServerMigrations.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

namespace {

// Who reads and marks: the signed-in user as stored now; nobody signed in is nobody.
struct TQuestionViewer {
    // Kept apart from UserId so that the default id 0 is not taken for a real user. Callers test
    // it before they use the id.
    bool Known = false;
    qint32 UserId = 0;
    bool IsAdmin = false;
};

// Asks the session on every call and caches nothing, so a change of user or of administrator
// rights counts from the next query on.
TQuestionViewer QuestionViewer()
{
    const std::shared_ptr<ISessionUser> user = SessionUser();
    if (!user)
        return {};
    return {true, user->UserId(), user->IsAdmin()};
}

// Needs a row selected by SelectThreads, because "przeczytana" is not a column of the table but a
// value computed there. Entries stays empty; Find fills it in separately.
TAppQuestionThread QuestionRead(const TDbQuery& Q)
{
    TAppQuestionThread t;
    t.Id = Q.FieldByName(QStringLiteral("id_pytania")).AsInteger();
    t.Revision = Q.FieldByName(QStringLiteral("rewizja")).AsInt64();
    t.Subject = Q.FieldByName(QStringLiteral("temat")).AsString();
    t.Area = Q.FieldByName(QStringLiteral("obszar")).AsString();
    // The result can be ignored: an unknown code leaves aqsNew in the field, and in the same way
    // an unknown sender below leaves the client.
    TryAppQuestionStatusFromDb(Q.FieldByName(QStringLiteral("status")).AsString(), t.Status);
    t.AuthorId = Q.FieldByName(QStringLiteral("autor_id")).AsInteger();
    t.AuthorName = Q.FieldByName(QStringLiteral("autor_nazwa")).AsString();
    t.CreatedAt = Q.FieldByName(QStringLiteral("utworzono")).AsDateTime();
    t.LastEntryAt = Q.FieldByName(QStringLiteral("ostatni_wpis")).AsDateTime();
    TryAppQuestionSenderFromDb(Q.FieldByName(QStringLiteral("ostatni_od")).AsString(), t.LastFrom);
    // In memory 0 stands for no removal date, which the table keeps as NULL.
    t.DeleteAt = Q.FieldByName(QStringLiteral("usuniecie")).IsNull() ? 0 : Q.FieldByName(QStringLiteral("usuniecie")).AsDateTime();
    t.ReadRevision = Q.FieldByName(QStringLiteral("przeczytana")).AsInt64();
    return t;
}

} // namespace

bool TAppQuestionRepository::IsSupportedProvider(const QString& AProvider) { return DbIsSupportedProvider(AProvider); }

// Only the pointer is kept and the methods use it later, so the connection must outlive this
// object. The null check has to come before ProviderName is called.
TAppQuestionRepository::TAppQuestionRepository(TDbConnection* AConnection, const QString& AProduct) : FConnection(AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Pytania do QEV wymagają połączenia z bazą danych."));
    if (!IsSupportedProvider(AConnection->ProviderName()))
        throw EAppQuestionError(
            QStringLiteral("Pytania do QEV są obsługiwane w bazach SQL Server i SQLite (wybrano: %1).").arg(AConnection->ProviderName()));
    // Threads, entries, read marks and state are all filtered by this code, so several products
    // can share one database. The database identifier and the privacy mark are not tied to a
    // product.
    FProduct = AppStoreProduct(AConnection, AProduct, {{}, {}, QStringLiteral("Pytania do QEV wymagają kodu programu.")});
}

// Registration comes first so that the migrator has the module's steps when asked to run them. A
// failure arrives as false with a text and leaves here as an exception.
void TAppQuestionRepository::CreateSchema()
{
    RegisterServerMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, AppQuestionModule(), error))
        throw EAppQuestionError(error);
}

// Returns the stored identifier, or creates one on first use, and remembers it for the life of the
// object. A stored value in capitals is still valid, since it is lowered before the check.
QString TAppQuestionRepository::DatabaseId()
{
    if (!FDatabaseId.isEmpty())
        return FDatabaseId;
    TDbQuery q(*FConnection, QStringLiteral("SELECT MIN(id_bazy) FROM pytanie_baza"));
    q.Open();
    // MIN without grouping returns one row even for an empty table, so NULL is what shows that
    // there is no identifier. With several rows it picks the same one on each call.
    QString id = q.Eof() || q.Fields(0).IsNull() ? QString() : q.Fields(0).AsString().trimmed().toLower();
    q.Close();
    if (!IsValidAppQuestionDatabaseId(id)) {
        id = NewAppQuestionDatabaseId();
        // Removing all rows before the insert leaves exactly one identifier, also when the old
        // value was malformed. The member is set only after the transaction, so a failed write is
        // not remembered as done.
        RunInTransaction(*FConnection, [&] {
            FConnection->ExecSQL(QStringLiteral("DELETE FROM pytanie_baza"));
            TDbQuery ins(*FConnection, QStringLiteral("INSERT INTO pytanie_baza (id_bazy) VALUES (:id)"));
            SetParamTextAsIs(ins, QStringLiteral("id"), id);
            ins.ExecSQL();
        });
    }
    FDatabaseId = id;
    return FDatabaseId;
}

qint64 TAppQuestionRepository::Revision() const
{
    return TAppContentState(*FConnection, QStringLiteral("pytanie_stan"), FProduct).Revision();
}

TDateTime TAppQuestionRepository::LastCheck() const
{
    return TAppContentState(*FConnection, QStringLiteral("pytanie_stan"), FProduct).LastCheck();
}

// No state row, or a NULL maximum, gives an empty limit for which IsKnown is false. The day count
// is not stored, so Days is fixed at 7, the number also used in the text for an unknown limit.
TAppQuestionLimit TAppQuestionRepository::Limit() const
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT limit_max, limit_uzyte, limit_nastepne FROM pytanie_stan WHERE produkt = :produkt"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    q.Open();
    if (q.Eof() || q.Fields(0).IsNull())
        return {};
    return {q.Fields(0).AsInteger(), 7, q.Fields(1).AsInteger(), q.Fields(2).IsNull() ? 0 : q.Fields(2).AsDateTime()};
}

// The 90 applies only while nothing is stored. A stored 0 comes back as 0, which the privacy texts
// word as no timed removal.
int TAppQuestionRepository::RetentionDays() const
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT usuwanie_dni FROM pytanie_stan WHERE produkt = :produkt"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    q.Open();
    return q.Eof() || q.Fields(0).IsNull() ? 90 : q.Fields(0).AsInteger();
}

// Creates the product's state row if needed, then updates it. The revision is written on each
// call; the check time, the limit and the retention only when asked for, known, or not negative.
// MarkChecked, for example, touches just rewizja and sprawdzono, so the stored limit and retention
// stay as they were.
void TAppQuestionRepository::SaveState(qint64 ARevision, bool AMarkChecked, const TAppQuestionLimit& ALimit, int ARetentionDays)
{
    TDbQuery exists(*FConnection, QStringLiteral("SELECT 1 FROM pytanie_stan WHERE produkt = :produkt"));
    SetParamTextAsIs(exists, QStringLiteral("produkt"), FProduct);
    exists.Open();
    const bool found = !exists.Eof();
    exists.Close();
    // The new row gets only its key and revision; the update that follows fills in the rest.
    if (!found) {
        TDbQuery ins(*FConnection, QStringLiteral("INSERT INTO pytanie_stan (produkt, rewizja) VALUES (:produkt, :rewizja)"));
        SetParamTextAsIs(ins, QStringLiteral("produkt"), FProduct);
        SetParamInt64(ins, QStringLiteral("rewizja"), ARevision);
        ins.ExecSQL();
    }
    QString sql = QStringLiteral("UPDATE pytanie_stan SET rewizja = :rewizja");
    if (AMarkChecked)
        sql += QStringLiteral(", sprawdzono = :sprawdzono");
    if (ALimit.IsKnown())
        sql += QStringLiteral(", limit_max = :limit_max, limit_uzyte = :limit_uzyte, limit_nastepne = :limit_nastepne");
    if (ARetentionDays >= 0)
        sql += QStringLiteral(", usuwanie_dni = :usuwanie_dni");
    TDbQuery up(*FConnection, sql + QStringLiteral(" WHERE produkt = :produkt"));
    // Values are set even for clauses that were not added to the SQL, so this relies on the
    // setters accepting names the statement lacks.
    SetParamTextAsIs(up, QStringLiteral("produkt"), FProduct);
    SetParamInt64(up, QStringLiteral("rewizja"), ARevision);
    SetParamDateTime(up, QStringLiteral("sprawdzono"), Now());
    SetParamInt(up, QStringLiteral("limit_max"), ALimit.Max);
    SetParamInt(up, QStringLiteral("limit_uzyte"), ALimit.Used);
    SetParamDate(up, QStringLiteral("limit_nastepne"), ALimit.NextAt);
    SetParamInt(up, QStringLiteral("usuwanie_dni"), ARetentionDays);
    up.ExecSQL();
}

// Writes the current revision back unchanged, because SaveState cannot leave it out.
void TAppQuestionRepository::MarkChecked() { SaveState(Revision(), true, {}, -1); }

void TAppQuestionRepository::SaveLimit(const TAppQuestionLimit& ALimit)
{
    // SaveState would skip an unknown limit anyway; stopping here also avoids creating a state row
    // for nothing.
    if (ALimit.IsKnown())
        SaveState(Revision(), false, ALimit, -1);
}

// Does not look at the signed-in user, since a server batch is stored whoever is working at the
// time.
bool TAppQuestionRepository::ThreadExists(qint32 AId) const
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT 1 FROM pytanie WHERE produkt = :produkt AND id_pytania = :id"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    return !q.Eof();
}

// AExists must come from ThreadExists just before: a wrong true updates no row, a wrong false
// inserts a second row for the same thread. Both statements use the same parameter names, so one
// block of setters serves them. Texts over the limits are shortened, not refused: a subject of 160
// characters is stored as its first 150 or fewer.
void TAppQuestionRepository::SaveThread(const TAppQuestionThread& T, bool AExists)
{
    TDbQuery q(*FConnection,
               AExists ? QStringLiteral("UPDATE pytanie SET rewizja = :rewizja, temat = :temat, obszar = :obszar, status = :status, "
                                        "autor_id = :autor_id, autor_nazwa = :autor_nazwa, utworzono = :utworzono, ostatni_wpis = :ostatni_wpis, "
                                        "ostatni_od = :ostatni_od, usuniecie = :usuniecie, pobrano = :pobrano "
                                        "WHERE produkt = :produkt AND id_pytania = :id_pytania")
                       : DbInsertSql(*FConnection, QStringLiteral("pytanie"),
                                     DbColumnList(QStringLiteral("produkt, id_pytania, rewizja, temat, obszar, status, autor_id, autor_nazwa, "
                                                                 "utworzono, ostatni_wpis, ostatni_od, usuniecie, pobrano")),
                                     false));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    SetParamInt(q, QStringLiteral("id_pytania"), T.Id);
    SetParamInt64(q, QStringLiteral("rewizja"), T.Revision);
    SetParamTextAsIs(q, QStringLiteral("temat"), AppQuestionCut(T.Subject, AppQuestionMaxSubject));
    SetParamTextAsIs(q, QStringLiteral("obszar"), AppQuestionCut(T.Area, AppQuestionMaxArea));
    SetParamTextAsIs(q, QStringLiteral("status"), AppQuestionStatusDbCode(T.Status));
    SetParamInt(q, QStringLiteral("autor_id"), T.AuthorId, true);
    SetParamTextAsIs(q, QStringLiteral("autor_nazwa"), AppQuestionCut(T.AuthorName, AppQuestionMaxAuthor));
    SetParamDate(q, QStringLiteral("utworzono"), T.CreatedAt);
    SetParamDate(q, QStringLiteral("ostatni_wpis"), T.LastEntryAt);
    SetParamTextAsIs(q, QStringLiteral("ostatni_od"), AppQuestionSenderDbCode(T.LastFrom));
    SetParamDate(q, QStringLiteral("usuniecie"), T.DeleteAt);
    SetParamDateTime(q, QStringLiteral("pobrano"), Now());
    q.ExecSQL();
}

// Replaces the stored entries as a whole, so T.Entries must be the complete list; an empty one
// clears the conversation. It runs inside the transaction of Apply, which keeps the delete and the
// inserts together.
void TAppQuestionRepository::SaveEntries(const TAppQuestionThread& T)
{
    TDbQuery del(*FConnection, QStringLiteral("DELETE FROM pytanie_wpis WHERE produkt = :produkt AND id_pytania = :id"));
    SetParamTextAsIs(del, QStringLiteral("produkt"), FProduct);
    SetParamInt(del, QStringLiteral("id"), T.Id);
    del.ExecSQL();
    // One statement serves all entries, so each pass must set every parameter again. The content
    // is stored uncut, unlike the author's name.
    TDbQuery ins(*FConnection, QStringLiteral("INSERT INTO pytanie_wpis (produkt, id_pytania, id_wpisu, od, autor, tresc, utworzono) "
                                              "VALUES (:produkt, :id_pytania, :id_wpisu, :od, :autor, :tresc, :utworzono)"));
    for (const TAppQuestionEntry& e : T.Entries) {
        SetParamTextAsIs(ins, QStringLiteral("produkt"), FProduct);
        SetParamInt(ins, QStringLiteral("id_pytania"), T.Id);
        SetParamInt(ins, QStringLiteral("id_wpisu"), e.Id);
        SetParamTextAsIs(ins, QStringLiteral("od"), AppQuestionSenderDbCode(e.From));
        SetParamTextAsIs(ins, QStringLiteral("autor"), AppQuestionCut(e.Author, AppQuestionMaxAuthor));
        SetParamMemoAsIs(ins, QStringLiteral("tresc"), e.Content);
        SetParamDate(ins, QStringLiteral("utworzono"), e.CreatedAt);
        ins.ExecSQL();
    }
}

// Clears the entries and all users' read marks before the thread row itself, so nothing is left
// pointing at a removed thread. It opens no transaction; both callers provide one.
void TAppQuestionRepository::DeleteThread(qint32 AId)
{
    for (const char* table : {"pytanie_wpis", "pytanie_przeczytane", "pytanie"}) {
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)
                                     + QStringLiteral(" WHERE produkt = :produkt AND id_pytania = :id"));
        SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
        SetParamInt(q, QStringLiteral("id"), AId);
        q.ExecSQL();
    }
}

// Stores a batch from the server and counts what changed. An exception from a bad thread leaves
// before the new revision is saved, so the revision never runs ahead of the threads it covers.
TAppQuestionApplyResult TAppQuestionRepository::Apply(const TAppQuestionThreads& AThreads, qint64 ARevision,
                                                      const TAppQuestionLimit& ALimit, int ARetentionDays)
{
    TAppQuestionApplyResult result;
    RunInTransaction(*FConnection, [&] {
        for (const TAppQuestionThread& t : AThreads) {
            // Ids below 1 are refused because 0 marks a thread without a server number; CanReply
            // and HasUnreadAnswer depend on that.
            if (t.Id < 1)
                throw EAppQuestionError(QStringLiteral("Nieprawidłowy numer pytania z serwera."));
            const bool exists = ThreadExists(t.Id);
            // A deleted thread needs only its id, so the subject is checked just for threads being
            // kept. Deletion of a thread not stored here is passed over and not counted.
            if (!t.Deleted) {
                if (t.Subject.trimmed().isEmpty())
                    throw EAppQuestionError(QStringLiteral("Pytanie %1 z serwera nie ma tematu.").arg(t.Id));
                SaveThread(t, exists);
                SaveEntries(t);
                ++(exists ? result.Updated : result.Added);
            } else if (exists) {
                DeleteThread(t.Id);
                ++result.Removed;
            }
        }
        SaveState(ARevision, true, ALimit, ARetentionDays);
        // Runs after the threads are saved, because the batch itself may bring one that is already
        // due. A new thread whose DeleteAt was yesterday counts once in Added and once in Removed.
        // RemoveExpired opens a transaction within this one, so RunInTransaction has to accept
        // nesting.
        result.Removed += RemoveExpired(Now());
    });
    return result;
}

// Removes threads whose removal time lies before ANow and returns their number. Those without a
// date stay, and so does one due exactly at ANow.
int TAppQuestionRepository::RemoveExpired(TDateTime ANow)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT id_pytania FROM pytanie WHERE produkt = :produkt AND usuniecie IS NOT NULL "
                                            "AND usuniecie < :teraz"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    SetParamDateTime(q, QStringLiteral("teraz"), ANow);
    // The ids are collected and the query closed first, so no open cursor reads the table while
    // its rows are deleted.
    QList<qint32> ids;
    for (q.Open(); !q.Eof(); q.Next())
        ids << q.Fields(0).AsInteger();
    q.Close();
    if (ids.isEmpty())
        return 0;
    RunInTransaction(*FConnection, [&] {
        for (qint32 id : ids)
            DeleteThread(id);
    });
    return static_cast<int>(ids.size());
}

// The common query behind List, Find and UnreadAnswers. ACondition and AOrder become part of the
// SQL text, so they must be fixed wording, with values passed as parameters through ABind. With
// nobody signed in the result is empty and no query runs.
TAppQuestionThreads TAppQuestionRepository::SelectThreads(const QString& ACondition, const std::function<void(TDbQuery&)>& ABind,
                                                          const QString& AOrder) const
{
    const TQuestionViewer viewer = QuestionViewer();
    if (!viewer.Known)
        return {};
    // MAX makes the subquery yield a single value. The mark is that of the signed-in user, also
    // when an administrator views someone else's thread.
    QString sql = QStringLiteral("SELECT p.*, (SELECT MAX(r.rewizja) FROM pytanie_przeczytane r WHERE r.produkt = p.produkt AND "
                                 "r.id_pytania = p.id_pytania AND r.id_uzytkownik = :uzytkownik) AS przeczytana "
                                 "FROM pytanie p WHERE p.produkt = :produkt");
    // User 7 without administrator rights gets only threads with autor_id 7. The condition reuses
    // the parameter of the subquery, so one setter covers both.
    if (!viewer.IsAdmin)
        sql += QStringLiteral(" AND p.autor_id = :uzytkownik");
    if (!ACondition.isEmpty())
        sql += QStringLiteral(" AND ") + ACondition;
    if (!AOrder.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + AOrder;
    TDbQuery q(*FConnection, sql);
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    SetParamInt(q, QStringLiteral("uzytkownik"), viewer.UserId);
    if (ABind)
        ABind(q);
    TAppQuestionThreads threads;
    for (q.Open(); !q.Eof(); q.Next())
        threads.push_back(QuestionRead(q));
    return threads;
}

// A zero date means no bound on that side. Threads with the latest activity come first, and the id
// settles ties so that the order is stable.
TAppQuestionThreads TAppQuestionRepository::List(const TAppQuestionFilter& AFilter) const
{
    QStringList conditions;
    if (AFilter.DateFrom != 0)
        conditions << QStringLiteral("p.utworzono >= :od");
    if (AFilter.DateTo != 0)
        conditions << QStringLiteral("p.utworzono < :do");
    return SelectThreads(
        conditions.join(QStringLiteral(" AND ")),
        [&](TDbQuery& q) {
            SetParamDateTime(q, QStringLiteral("od"), DateOf(AFilter.DateFrom));
            // DateTo covers its whole day: 10 May at 15:00 is cut to 10 May and moved on by one,
            // so threads created before 11 May 00:00 match. Both values are set even if their
            // conditions were left out.
            SetParamDateTime(q, QStringLiteral("do"), DateOf(AFilter.DateTo) + 1);
        },
        QStringLiteral("p.ostatni_wpis DESC, p.id_pytania DESC"));
}

// Does not check who is asking; Find calls it only after SelectThreads has returned the thread to
// this user. The order by id_wpisu matters, because PendingClientEntries counts back from the last
// entry.
std::vector<TAppQuestionEntry> TAppQuestionRepository::LoadEntries(qint32 AId) const
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT id_wpisu, od, autor, tresc, utworzono FROM pytanie_wpis WHERE produkt = :produkt "
                                            "AND id_pytania = :id ORDER BY id_wpisu"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    SetParamInt(q, QStringLiteral("id"), AId);
    std::vector<TAppQuestionEntry> entries;
    for (q.Open(); !q.Eof(); q.Next()) {
        TAppQuestionEntry e;
        e.Id = q.Fields(0).AsInteger();
        TryAppQuestionSenderFromDb(q.Fields(1).AsString(), e.From);
        e.Author = q.Fields(2).AsString();
        e.Content = q.Fields(3).AsString();
        e.CreatedAt = q.Fields(4).AsDateTime();
        entries.push_back(std::move(e));
    }
    return entries;
}

// Returns false both for a missing thread and for one the user may not see. AThread is emptied
// first, so after false it has Id 0 and the reply and close checks refuse it.
bool TAppQuestionRepository::Find(qint32 AId, TAppQuestionThread& AThread) const
{
    AThread = {};
    TAppQuestionThreads found = SelectThreads(QStringLiteral("p.id_pytania = :id"), [&](TDbQuery& q) { SetParamInt(q, QStringLiteral("id"), AId); });
    if (found.empty())
        return false;
    AThread = std::move(found.front());
    AThread.Entries = LoadEntries(AId);
    return true;
}

// The condition narrows the rows to threads last written by qev, and HasUnreadAnswer then compares
// revisions. An administrator's count covers all authors of the product.
int TAppQuestionRepository::UnreadAnswers() const
{
    int count = 0;
    for (const TAppQuestionThread& t : SelectThreads(QStringLiteral("p.ostatni_od = 'qev'"), {}))
        count += t.HasUnreadAnswer() ? 1 : 0;
    return count;
}

// Records the thread's stored revision as the one this user has seen, which is what
// HasUnreadAnswer compares with later. Nothing happens when nobody is signed in or the thread is
// gone.
void TAppQuestionRepository::MarkRead(qint32 AId)
{
    const TQuestionViewer viewer = QuestionViewer();
    if (!viewer.Known)
        return;
    TDbQuery q(*FConnection, QStringLiteral("SELECT rewizja FROM pytanie WHERE produkt = :produkt AND id_pytania = :id"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof())
        return;
    const qint64 revision = q.Fields(0).AsInt64();
    q.Close();
    TDbQuery del(*FConnection, QStringLiteral("DELETE FROM pytanie_przeczytane WHERE produkt = :produkt AND id_pytania = :id AND "
                                              "id_uzytkownik = :uzytkownik"));
    TDbQuery ins(*FConnection, QStringLiteral("INSERT INTO pytanie_przeczytane (produkt, id_pytania, id_uzytkownik, rewizja) VALUES "
                                              "(:produkt, :id, :uzytkownik, :rewizja)"));
    // The order matters: the old mark goes first, then the new one is added, so the user keeps one
    // mark per thread whether or not there was one before.
    for (TDbQuery* s : {&del, &ins}) {
        SetParamTextAsIs(*s, QStringLiteral("produkt"), FProduct);
        SetParamInt(*s, QStringLiteral("id"), AId);
        SetParamInt(*s, QStringLiteral("uzytkownik"), viewer.UserId);
        SetParamInt64(*s, QStringLiteral("rewizja"), revision);
        s->ExecSQL();
    }
}

bool TAppQuestionRepository::HasWaiting() const
{
    // The two codes are the database words for aqsNew and aqsInProgress, so a change in the status
    // table must be repeated here. All users' threads count, not just those of the signed-in one.
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM pytanie WHERE produkt = :produkt AND status IN ('nowe', 'w_toku')"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

int TAppQuestionRepository::Count() const
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM pytanie WHERE produkt = :produkt"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    q.Open();
    return q.Fields(0).AsInteger();
}

// The mark belongs to the user and not to a product, so a user who has seen the note in one
// program is not shown as new in another on the same database.
bool TAppQuestionRepository::PrivacyShown() const
{
    const TQuestionViewer viewer = QuestionViewer();
    if (!viewer.Known)
        return false;
    TDbQuery q(*FConnection, QStringLiteral("SELECT 1 FROM pytanie_informacja WHERE id_uzytkownik = :uzytkownik"));
    SetParamInt(q, QStringLiteral("uzytkownik"), viewer.UserId);
    q.Open();
    return !q.Eof();
}

void TAppQuestionRepository::SetPrivacyShown()
{
    const TQuestionViewer viewer = QuestionViewer();
    // Checking first keeps one row per user and the time of the first showing.
    if (!viewer.Known || PrivacyShown())
        return;
    TDbQuery q(*FConnection, QStringLiteral("INSERT INTO pytanie_informacja (id_uzytkownik, pokazano) VALUES (:uzytkownik, :pokazano)"));
    SetParamInt(q, QStringLiteral("uzytkownik"), viewer.UserId);
    SetParamDateTime(q, QStringLiteral("pokazano"), Now());
    q.ExecSQL();
}
