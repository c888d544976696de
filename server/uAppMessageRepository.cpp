/*
 * Stores downloaded content in SQL tables and reads it back for one product and, for news
 * messages, one user. ApplyAppContentDownload decides whether a finished download may be stored;
 * ApplyAppContent then writes the batch and the state row in one transaction, so the revision
 * moves forward only together with the rows it describes. TAppContentStore gives its stores a
 * checked connection, a normalised product code and that state row, and TAppMessageRepository adds
 * the news queries and the read marks. The tables have to exist before the queries run;
 * CreateSchema runs the migrations of the store's module.
 */
#include "server/uAppMessageRepository.h"

#include "server/uAppMessageText.h"
#include "server/uServerMigrations.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QLocale>

namespace {

// Reads the current row by column name, so the query must select MsgColumns, and w.tresc as well
// when AContent is true. With AContent false, Content stays empty and the long text is not asked
// for.
TAppMessage MsgRead(const TDbQuery& Q, bool AContent)
{
    TAppMessage m;
    m.Id = Q.FieldByName(QStringLiteral("id_wiadomosci")).AsInteger();
    m.Revision = Q.FieldByName(QStringLiteral("rewizja")).AsInt64();
    m.Title = Q.FieldByName(QStringLiteral("tytul")).AsString();
    m.Category = Q.FieldByName(QStringLiteral("kategoria")).AsString();
    m.Important = Q.FieldByName(QStringLiteral("wazna")).AsInteger() == 1;
    m.PublishedAt = Q.FieldByName(QStringLiteral("opublikowano")).AsDateTime();
    // The column is a COUNT of this user's marks, not a flag: 0 means unread, anything above it
    // read.
    m.Read = Q.FieldByName(QStringLiteral("przeczytana")).AsInteger() > 0;
    if (AContent)
        m.Content = Q.FieldByName(QStringLiteral("tresc")).AsString();
    return m;
}

// Needs the table alias w and a bound :uzytkownik in the query that uses it. The marks are counted
// in a subquery rather than joined, so a message gives one row whether or not it has been read.
const QString MsgColumns = QStringLiteral(
    "w.id_wiadomosci, w.rewizja, w.tytul, w.kategoria, w.wazna, w.opublikowano, "
    "(SELECT COUNT(*) FROM wiadomosc_przeczytana p WHERE p.id_wiadomosci = w.id_wiadomosci AND p.id_uzytkownik = :uzytkownik) "
    "AS przeczytana");

// The same lookup as a condition: true when the user has no mark for the message. It shares
// :uzytkownik with MsgColumns, so List binds the user once for both.
const QString MsgUnread = QStringLiteral(
    "NOT EXISTS (SELECT 1 FROM wiadomosc_przeczytana p WHERE p.id_wiadomosci = w.id_wiadomosci AND p.id_uzytkownik = :uzytkownik)");

} // namespace

// A product without a state row reads as revision 0, so the result can serve as the starting point
// of a first download without a special case.
qint64 TAppContentState::Revision() const
{
    // The table name is joined into the text because SQL parameters can stand only for values, not
    // for names. FTable must therefore be a name fixed in the program, never user input.
    TDbQuery q(FConnection, QStringLiteral("SELECT rewizja FROM ") + FTable + QStringLiteral(" WHERE produkt = :produkt"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsInt64();
}

// 0 means never checked: it comes back both for a missing row and for a NULL in sprawdzono.
TDateTime TAppContentState::LastCheck() const
{
    TDbQuery q(FConnection, QStringLiteral("SELECT sprawdzono FROM ") + FTable + QStringLiteral(" WHERE produkt = :produkt"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    q.Open();
    return q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsDateTime();
}

void TAppContentState::Write(qint64 ARevision) const
{
    const auto bind = [&](TDbQuery& q) {
        SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
        SetParamInt64(q, QStringLiteral("rewizja"), ARevision);
        SetParamDateTime(q, QStringLiteral("sprawdzono"), Now());
    };
    TDbQuery update(FConnection, QStringLiteral("UPDATE ") + FTable
                                     + QStringLiteral(" SET rewizja = :rewizja, sprawdzono = :sprawdzono WHERE produkt = :produkt"));
    bind(update);
    update.ExecSQL();
    // RowsAffected shows whether the product already had a state row. Only the first write for a
    // product finds none and goes on to the INSERT.
    if (update.RowsAffected() > 0)
        return;
    TDbQuery insert(FConnection, QStringLiteral("INSERT INTO ") + FTable
                                     + QStringLiteral(" (produkt, rewizja, sprawdzono) VALUES (:produkt, :rewizja, :sprawdzono)"));
    bind(insert);
    insert.ExecSQL();
}

// Takes the items in the given order and looks each one up afresh, so a repeated id works: a new
// id 5 sent twice is inserted, then updated, and gives Added 1 and Updated 1. An empty batch still
// writes the state row, which renews the time of the last check.
TAppMessageApplyResult ApplyAppContent(TDbConnection& C, const QString& AProduct, const TAppContentTable& T,
                                       const TAppContentState& AState, const TAppMessages& AItems, qint64 ARevision,
                                       const std::function<void(qint32)>& AOnRemoved)
{
    const QString where = QStringLiteral(" WHERE produkt = :produkt AND id_wiadomosci = :id_wiadomosci");
    const QString important = T.KeepsImportant ? QStringLiteral("wazna, ") : QString();
    // Both statements are built once per batch. The title column differs between tables, but its
    // parameter is :tytul for each, so the binding below needs no separate cases.
    const QString update = QStringLiteral("UPDATE ") + T.Table + QStringLiteral(" SET rewizja = :rewizja, ") + T.TitleColumn
                           + QStringLiteral(" = :tytul, kategoria = :kategoria, ")
                           + (T.KeepsImportant ? QStringLiteral("wazna = :wazna, ") : QString())
                           + QStringLiteral("opublikowano = :opublikowano, tresc = :tresc, szukaj = :szukaj, pobrano = :pobrano") + where;
    // The column list and the value list have to keep the same order, and wazna must stand in both
    // or in neither; KeepsImportant governs the two places.
    const QString insert = QStringLiteral("INSERT INTO ") + T.Table + QStringLiteral(" (produkt, id_wiadomosci, rewizja, ") + T.TitleColumn
                           + QStringLiteral(", kategoria, ") + important
                           + QStringLiteral("opublikowano, tresc, szukaj, pobrano) VALUES (:produkt, :id_wiadomosci, :rewizja, :tytul, "
                                            ":kategoria, ")
                           + (T.KeepsImportant ? QStringLiteral(":wazna, ") : QString())
                           + QStringLiteral(":opublikowano, :tresc, :szukaj, :pobrano)");
    TAppMessageApplyResult result;
    RunInTransaction(C, [&] {
        for (const TAppMessage& incoming : AItems) {
            // Product and id form the key together, because the same message id may be stored for
            // several products.
            const auto bindKey = [&](TDbQuery& q) {
                SetParamTextAsIs(q, QStringLiteral("produkt"), AProduct);
                SetParamInt(q, QStringLiteral("id_wiadomosci"), incoming.Id);
            };
            TDbQuery find(C, QStringLiteral("SELECT id FROM ") + T.Table + where);
            bindKey(find);
            find.Open();
            const bool stored = !find.Eof();
            // Closed before the next statement runs on the same connection, so that no open cursor
            // is left beside the write.
            find.Close();
            // Tested before the title, because ParseAppContentPage leaves the title of a withdrawn
            // entry empty and the title check would stop the batch.
            if (incoming.Withdrawn) {
                // Withdrawing an id that was not stored calls nothing and counts nothing, so
                // Removed is the number of entries found and deleted.
                if (!stored)
                    continue;
                TDbQuery del(C, QStringLiteral("DELETE FROM ") + T.Table + where);
                bindKey(del);
                del.ExecSQL();
                if (AOnRemoved)
                    AOnRemoved(incoming.Id);
                ++result.Removed;
                continue;
            }
            // Throwing here leaves the transaction's lambda, so one untitled entry undoes the
            // whole batch, the state row included.
            if (incoming.Title.trimmed().isEmpty())
                throw EAppMessageError(T.NoTitle.arg(incoming.Id));
            TAppMessage m = incoming;
            // Trimmed before it is cut, so outer spaces do not use up the length: with a limit of
            // 200, a text of 203 characters that starts with three spaces keeps its other 200.
            m.Title = m.Title.trimmed().left(T.TitleLength);
            m.Category = m.Category.trimmed().left(T.CategoryLength);
            TDbQuery write(C, stored ? update : insert);
            bindKey(write);
            SetParamInt64(write, QStringLiteral("rewizja"), m.Revision);
            SetParamTextAsIs(write, QStringLiteral("tytul"), m.Title);
            SetParamTextAsIs(write, QStringLiteral("kategoria"), m.Category);
            SetParamSmallInt(write, QStringLiteral("wazna"), m.Important ? 1 : 0);
            SetParamDateTime(write, QStringLiteral("opublikowano"), m.PublishedAt);
            SetParamMemoAsIs(write, QStringLiteral("tresc"), m.Content);
            // Built from m, so the search text comes from the title and category as stored, not as
            // received. List looks for its words in this column alone.
            SetParamMemoAsIs(write, QStringLiteral("szukaj"), TAppMessageText::SearchText(m));
            SetParamDateTime(write, QStringLiteral("pobrano"), Now());
            write.ExecSQL();
            // The conditional yields the counter itself, not a copy, so the increment lands in
            // result.
            ++(stored ? result.Updated : result.Added);
        }
        // Stays inside the transaction with the rows. Were the revision saved on its own and the
        // rows then failed, the next download would start past entries that were never stored.
        AState.Write(ARevision);
    });
    return result;
}

// Reaches the store through callbacks, so stores with different Apply methods can share one rule.
// For a download made from Since 10, a store now at 12 only has its check time renewed, while a
// store still at 10 gets the batch.
TAppMessageUpdateResult ApplyAppContentDownload(const TAppMessageDownload& ADownload, const std::function<qint64()>& AStoredRevision,
                                                const std::function<void()>& AMarkChecked,
                                                const std::function<TAppMessageApplyResult()>& AApply, const QString& AStoreError)
{
    TAppMessageUpdateResult result;
    result.Error = ADownload.Error;
    if (!result.Error.isEmpty())
        return result;
    try {
        // A higher stored revision means the state moved on after this download began, so its rows
        // could put older texts over newer ones.
        if (AStoredRevision() > ADownload.Since) {
            AMarkChecked();
            return result;
        }
        // Assigned only once AApply has returned, so a failure leaves the counts at zero beside
        // the error text.
        result.Applied = AApply();
    } catch (const Exception& e) {
        result.Error = AStoreError + e.Message();
    }
    return result;
}

// The null test has to come first, since the next check already asks the connection for its
// provider. The stores call this while they are being constructed, so a bad argument stops the
// construction.
QString AppStoreProduct(TDbConnection* AConnection, const QString& AProduct, const TAppStoreTexts& ATexts)
{
    if (!AConnection)
        throw EArgumentNilException(ATexts.NoConnection);
    if (!DbIsSupportedProvider(AConnection->ProviderName()))
        throw EAppMessageError(ATexts.Provider.arg(AConnection->ProviderName()));
    // The code is part of the key in the tables, so it is brought to one form: " abc " and "ABC"
    // both give "ABC". The locale is fixed, so the result does not follow the language settings of
    // the workstation.
    const QString product = QLocale(QLocale::Polish, QLocale::Poland).toUpper(AProduct.trimmed());
    if (product.isEmpty())
        throw EArgumentException(ATexts.NoProduct);
    return product;
}

void AppStoreMigrate(TDbConnection& AConnection, const QString& AModule)
{
    // The steps have to be registered before the migrator is asked to run them.
    RegisterServerMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(AConnection, AModule, error))
        throw EAppMessageError(error);
}

// An error replaces the counts, because ApplyAppContentDownload leaves them at zero when it fails.
QString TAppMessageUpdateResult::Summary() const
{
    if (!Error.isEmpty())
        return QStringLiteral("Wiadomości z serwera QEV: ") + Error;
    return QStringLiteral("Wiadomości z serwera QEV: nowych %1, zmienionych %2, wycofanych %3.")
        .arg(Applied.Added)
        .arg(Applied.Updated)
        .arg(Applied.Removed);
}

bool TAppContentStore::IsSupportedProvider(const QString& AProvider) { return DbIsSupportedProvider(AProvider); }

// AppStoreProduct checks AConnection here, before a method can dereference it. The store keeps the
// bare pointer and does not free it, so the connection must outlive the store.
TAppContentStore::TAppContentStore(TDbConnection* AConnection, const QString& AProduct, const TAppStoreTexts& ATexts, QString AModule,
                                   QString AStateTable)
    : FConnection(AConnection), FProduct(AppStoreProduct(AConnection, AProduct, ATexts)), FModule(std::move(AModule)),
      FStateTable(std::move(AStateTable))
{
}

void TAppContentStore::CreateSchema() { AppStoreMigrate(*FConnection, FModule); }

qint64 TAppContentStore::Revision() const { return State().Revision(); }

TDateTime TAppContentStore::LastCheck() const { return State().LastCheck(); }

// Writes back the revision just read, so only the check time moves. For a product without a state
// row this creates one at revision 0.
void TAppContentStore::MarkChecked() { State().Write(Revision()); }

TAppMessageRepository::TAppMessageRepository(TDbConnection* AConnection, const QString& AProduct)
    : TAppContentStore(AConnection, AProduct,
                       {QStringLiteral("Wiadomości wymagają połączenia z bazą danych."),
                        QStringLiteral("Wiadomości są obsługiwane w bazach SQL Server i SQLite (wybrano: %1)."),
                        QStringLiteral("Wiadomości wymagają kodu programu.")},
                       AppMessageModule(), QStringLiteral("wiadomosc_stan"))
{
}

TAppMessageApplyResult TAppMessageRepository::Apply(const TAppMessages& AMessages, qint64 ARevision)
{
    // The values follow the member order of TAppContentTable; true is KeepsImportant, which makes
    // the shared writer fill wazna.
    static const TAppContentTable table{QStringLiteral("wiadomosc"), QStringLiteral("tytul"), true,
                                        QStringLiteral("Wiadomość %1 z serwera nie ma tytułu."), TitleLength, CategoryLength};
    // The callback runs after the message row is deleted and inside the same transaction, so NOT
    // EXISTS no longer sees this product's row.
    return ApplyAppContent(*FConnection, FProduct, table, State(), AMessages, ARevision, [this](qint32 AId) {
        // Marks carry no product: they stay while another product still has the message id.
        TDbQuery marks(*FConnection, QStringLiteral("DELETE FROM wiadomosc_przeczytana WHERE id_wiadomosci = :id AND NOT EXISTS "
                                                    "(SELECT 1 FROM wiadomosc WHERE id_wiadomosci = :id)"));
        SetParamInt(marks, QStringLiteral("id"), AId);
        marks.ExecSQL();
    });
}

// Filters that are not set add no SQL, and those that are set must hold together. The tests on the
// words and dates appear twice, once for the text and once for the binding, and have to stay
// alike, or a placeholder is left without a value. Newest come first, and the id settles equal
// times.
TAppMessages TAppMessageRepository::List(const TAppMessageFilter& AFilter, qint32 AUserId) const
{
    const QStringList words = TAppMessageText::SearchWords(AFilter.Query, 20);
    QString sql = QStringLiteral("SELECT ") + MsgColumns + QStringLiteral(" FROM wiadomosc w WHERE w.produkt = :produkt");
    // Only the number goes into the SQL, giving :w0, :w1 and so on; the word itself is bound below
    // under the same index.
    for (int i = 0; i < words.size(); ++i)
        sql += QStringLiteral(" AND w.szukaj LIKE :w%1").arg(i);
    if (AFilter.DateFrom != 0)
        sql += QStringLiteral(" AND w.opublikowano >= :od");
    if (AFilter.DateTo != 0)
        sql += QStringLiteral(" AND w.opublikowano < :do");
    if (AFilter.UnreadOnly)
        sql += QStringLiteral(" AND ") + MsgUnread;
    sql += QStringLiteral(" ORDER BY w.opublikowano DESC, w.id_wiadomosci DESC");
    TDbQuery q(*FConnection, sql);
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    SetParamInt(q, QStringLiteral("uzytkownik"), AUserId);
    for (int i = 0; i < words.size(); ++i)
        SetParamTextAsIs(q, QStringLiteral("w%1").arg(i), u'%' + words.at(i) + u'%');
    if (AFilter.DateFrom != 0)
        SetParamDateTime(q, QStringLiteral("od"), DateOf(AFilter.DateFrom));
    // The bound is the start of the day after DateTo and is compared with <, so the last day
    // counts in full: 15:00 on the 10th takes everything before midnight at the start of the 11th.
    if (AFilter.DateTo != 0)
        SetParamDateTime(q, QStringLiteral("do"), DateOf(AFilter.DateTo) + 1);
    TAppMessages list;
    for (q.Open(); !q.Eof(); q.Next())
        list.push_back(MsgRead(q, false));
    return list;
}

// AMessage is cleared first, so a miss leaves an empty message and not the caller's earlier one.
// Unlike the list queries, this one selects tresc and so fills Content.
bool TAppMessageRepository::Find(qint32 AId, qint32 AUserId, TAppMessage& AMessage) const
{
    AMessage = {};
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + MsgColumns
                                 + QStringLiteral(", w.tresc FROM wiadomosc w WHERE w.produkt = :produkt AND w.id_wiadomosci = :id"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    SetParamInt(q, QStringLiteral("uzytkownik"), AUserId);
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof())
        return false;
    AMessage = MsgRead(q, true);
    return true;
}

// Oldest first, the reverse of List, with the id again settling equal times.
TAppMessages TAppMessageRepository::UnreadImportant(qint32 AUserId) const
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + MsgColumns + QStringLiteral(" FROM wiadomosc w WHERE w.produkt = :produkt AND w.wazna = 1 AND ")
                                 + MsgUnread + QStringLiteral(" ORDER BY w.opublikowano, w.id_wiadomosci"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    SetParamInt(q, QStringLiteral("uzytkownik"), AUserId);
    TAppMessages list;
    for (q.Open(); !q.Eof(); q.Next())
        list.push_back(MsgRead(q, false));
    return list;
}

// Uses the same MsgUnread condition as List, so the number agrees with a list filtered by
// UnreadOnly alone. COUNT gives a row even when nothing matches, so no Eof test is needed.
qint32 TAppMessageRepository::UnreadCount(qint32 AUserId) const
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM wiadomosc w WHERE w.produkt = :produkt AND ") + MsgUnread);
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    SetParamInt(q, QStringLiteral("uzytkownik"), AUserId);
    q.Open();
    return q.Fields(0).AsInteger();
}

qint32 TAppMessageRepository::Count() const
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM wiadomosc WHERE produkt = :produkt"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    q.Open();
    return q.Fields(0).AsInteger();
}

// Deleting first makes the call repeatable: clearing a mark that is not there changes nothing, and
// marking a message read twice leaves one mark with the newer time. A mark holds only message and
// user, so it applies under each product that has this id.
void TAppMessageRepository::SetRead(qint32 AId, qint32 AUserId, bool ARead)
{
    TDbQuery del(*FConnection, QStringLiteral("DELETE FROM wiadomosc_przeczytana WHERE id_wiadomosci = :id AND id_uzytkownik = :uzytkownik"));
    SetParamInt(del, QStringLiteral("id"), AId);
    SetParamInt(del, QStringLiteral("uzytkownik"), AUserId);
    del.ExecSQL();
    if (!ARead)
        return;
    TDbQuery ins(*FConnection, QStringLiteral("INSERT INTO wiadomosc_przeczytana (id_wiadomosci, id_uzytkownik, przeczytano) "
                                              "VALUES (:id, :uzytkownik, :przeczytano)"));
    SetParamInt(ins, QStringLiteral("id"), AId);
    SetParamInt(ins, QStringLiteral("uzytkownik"), AUserId);
    SetParamDateTime(ins, QStringLiteral("przeczytano"), Now());
    ins.ExecSQL();
}

// The lambdas capture by reference, which holds because ApplyAppContentDownload calls them before
// it returns.
TAppMessageUpdateResult TAppMessageUpdater::ApplyDownload(TAppMessageRepository& ARepository, const TAppMessageDownload& ADownload)
{
    return ApplyAppContentDownload(
        ADownload, [&] { return ARepository.Revision(); }, [&] { ARepository.MarkChecked(); },
        [&] { return ARepository.Apply(ADownload.Messages, ADownload.Revision); }, QStringLiteral("Nie zapisano wiadomości w bazie: "));
}
