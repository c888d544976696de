/*
 * Keeps the stored monthly write-offs of fixed assets in step with their calculated depreciation
 * plans. Generating and refreshing a company go through SyncCompany, which calls SyncAsset per
 * card; RefreshAsset calls it for a single card. SyncAsset inserts missing months up to a given
 * period, rewrites differing pending rows, deletes pending rows the plan has lost, and leaves
 * posted rows alone, reporting those that differ. On SQLite a table of per-card marks lets later
 * runs skip months already known to match. The remaining methods read write-offs, store those of
 * the previous program, and switch a month between pending and posted.
 */
#include "assets/register/uFixedAssetRepository.h"

#include "db/uCompany.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/data/SQLiteRows.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QHash>
#include <QPair>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

// GenerateDepreciation, RefreshCompany, SavePreviousDepreciation and MarkPosted call this before
// they read or write anything; UnmarkPosted has its own, administrator-based check.
void WoRequire(TUserPermission ARight)
{
    RequireSessionRight<EFixedAssetError>(QStringLiteral("FIXED_ASSETS"), ARight);
}

// The month is padded to two digits: number "ST/7", month 3 and year 2024 give "ST/7 03.2024".
// SyncAsset uses this text to name posted rows that differ from the plan.
QString WoMonthText(const QString& ANumber, int AMonth, int AYear)
{
    return Format(QStringLiteral("%s %.2d.%d"), ANumber, AMonth, AYear);
}

// A log line stays one line whatever the user typed.
QString WoLogSafe(const QString& AText)
{
    QString r = AText;
    // Each offending character becomes one space, so the length is unchanged. Line feeds, carriage
    // returns and tabs are control characters, but the Unicode line and paragraph separators have
    // categories of their own and must be named separately.
    for (QChar& c : r)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return r;
}

// Fills the columns that the current and the previous program's tables share. State, asset name
// and, for current rows, the one-off flag and posting details are left to the calling select
// method, because the two queries differ there.
TDepreciationRecord WoReadRecord(const TDbRow& r)
{
    TDepreciationRecord d;
    d.Id = r.Int("id");
    d.CompanyId = r.Int("id_firma");
    d.AssetId = r.Int("id_srodek_trwaly");
    d.Year = r.Int("rok");
    d.Month = r.Int("miesiac");
    d.Amount = r.Money("kwota");
    d.NonDeductible = r.Money("kwota_niekosztowa");
    d.Accumulated = r.Money("umorzenie");
    d.NetValue = r.Money("wartosc_netto");
    return d;
}

// Trimming removes the joining space when either the number or the name is empty.
QString WoAssetName(const TDbRow& r, const char* ANumber, const char* AName)
{
    return (r.Text(ANumber) + u' ' + r.Text(AName)).trimmed();
}

// A stored write-off as the generation compares it with the plan: no texts, no card.
struct TWoStored {
    qint32 Id = 0;
    qint32 Year = 0;
    qint32 Month = 0;
    Currency Amount;
    Currency NonDeductible;
    Currency Accumulated;
    Currency NetValue;
    bool OneOff = false;
    TDepreciationState State = dsPending;
};
using TWoStoredList = QList<TWoStored>;

// A year and month as one key, whatever the month holds.
qint64 WoMonthKey(qint32 AYear, qint32 AMonth)
{
    return (qint64(AYear) << 32) | quint32(AMonth);
}

// The comparison is exact on all four amounts and the one-off flag. State is left out, so posting
// a row or undoing it does not make it differ from the plan; the caller has already matched the
// month.
bool WoSameAsEntry(const TWoStored& ARecord, const TDepreciationEntry& AEntry)
{
    return ARecord.Amount == AEntry.Amount && ARecord.NonDeductible == AEntry.NonDeductible
        && ARecord.Accumulated == AEntry.Accumulated && ARecord.NetValue == AEntry.NetValue && ARecord.OneOff == AEntry.OneOff;
}

// One stored row read by column position, from TDbQuery's fields or straight from SQLite's statement.
template <class TRows>
TWoStored WoStoredOf(const TRows& ARows, const auto& AInt, const auto& AMoney)
{
    TWoStored d;
    d.Id = AInt(ARows, 0);
    d.Year = AInt(ARows, 2);
    d.Month = AInt(ARows, 3);
    d.Amount = AMoney(ARows, 4);
    d.NonDeductible = AMoney(ARows, 5);
    d.Accumulated = AMoney(ARows, 6);
    d.NetValue = AMoney(ARows, 7);
    d.OneOff = AInt(ARows, 8) != 0;
    d.State = DepreciationStateFromCode(AInt(ARows, 9));
    return d;
}

// The stored write-offs of the cards ACondition selects, per card in the order of the months: one query for
// a whole company instead of one per card. On SQLite the rows are read straight from the statement: a
// generation reads every stored month of the register, and a value made per column was most of its time.
// AKeep, when given, passes over rows the caller already knows.
QHash<qint32, TWoStoredList> WoReadStored(TDbConnection& C, const QString& ACondition, const QList<QPair<QString, qint32>>& AParams,
                                          const std::function<bool(qint32 AAssetId, const TWoStored&)>& AKeep = {})
{
    const QString sql = QStringLiteral("SELECT id, id_srodek_trwaly, rok, miesiac, kwota, kwota_niekosztowa, umorzenie, wartosc_netto, "
                                       "jednorazowy, stan FROM amortyzacja_odpis WHERE ")
                        + ACondition + QStringLiteral(" ORDER BY id_srodek_trwaly, rok, miesiac, id");
    QHash<qint32, TWoStoredList> r;
    TWoStoredList* card = nullptr;
    qint32 cardId = 0;
    // Relies on the rows arriving sorted by card: the hash is searched once per card, not once per
    // row. Adding a key may move the hash's contents, but the old pointer is never used after
    // that, since it is replaced in the same step.
    const auto add = [&](qint32 AId, TWoStored&& AStored) {
        // The filter runs before the card's list is created, so a card whose rows are all passed
        // over leaves no empty entry behind.
        if (AKeep && !AKeep(AId, AStored))
            return;
        if (card == nullptr || AId != cardId) {
            cardId = AId;
            card = &r[AId];
        }
        card->append(std::move(AStored));
    };
    if (C.IsSQLite()) {
        TSQLiteRows q(C, sql);
        for (const auto& p : AParams)
            q.SetInt(p.first, p.second);
        const auto asInt = [](const TSQLiteRows& Q, int I) { return Q.AsInteger(I); };
        const auto asMoney = [](const TSQLiteRows& Q, int I) { return Q.AsCurrency(I); };
        for (q.Open(); !q.Eof(); q.Next())
            add(q.AsInteger(1), WoStoredOf(q, asInt, asMoney));
    } else {
        TDbQuery q(C, sql);
        for (const auto& p : AParams)
            SetParamInt(q, p.first, p.second);
        const auto asInt = [](const TDbQuery& Q, int I) { return Q.Fields(I).AsInteger(); };
        const auto asMoney = [](const TDbQuery& Q, int I) { return Q.Fields(I).AsCurrency(); };
        for (q.Open(); !q.Eof(); q.Next())
            add(q.Fields(1).AsInteger(), WoStoredOf(q, asInt, asMoney));
    }
    return r;
}

// A card's mark: its stored write-offs up to Period are one per month of the plan whose digest it keeps, each
// equal to the plan's entry.
struct TWoMark {
    qint32 Period = -1;
    quint64 Digest1 = 0;
    quint64 Digest2 = 0;
};

// ABits must lie between 1 and 63: with 0 the right shift would be by 64, which is undefined for a
// 64-bit value.
quint64 WoRotl(quint64 AValue, int ABits)
{
    return (AValue << ABits) | (AValue >> (64 - ABits));
}

// Spreads each input bit over the whole word. Every step is reversible, so two different inputs
// cannot give the same output here.
quint64 WoFinalMix(quint64 K)
{
    K ^= K >> 33;
    K *= 0xff51afd7ed558ccdULL;
    K ^= K >> 33;
    K *= 0xc4ceb3fa99ae2b53ULL;
    K ^= K >> 33;
    return K;
}

// A 128-bit digest of what the generation compares in a plan (murmur3's x64 mixing over the entries' months
// and values): equal digests stand for equal plans. A digest that changes with the program only costs one
// full comparison.
TWoMark WoPlanDigest(const TDepreciationPlan& APlan)
{
    constexpr quint64 c1 = 0x87c37b91114253d5ULL, c2 = 0x4cf5ad432745937fULL;
    quint64 h1 = 0x9368e53c2f6af274ULL, h2 = 0x586dcd208f7cd3fdULL;
    const auto block = [&](quint64 K1, quint64 K2) {
        K1 *= c1;
        K1 = WoRotl(K1, 31);
        K1 *= c2;
        h1 ^= K1;
        h1 = WoRotl(h1, 27);
        h1 += h2;
        h1 = h1 * 5 + 0x52dce729;
        K2 *= c2;
        K2 = WoRotl(K2, 33);
        K2 *= c1;
        h2 ^= K2;
        h2 = WoRotl(h2, 31);
        h2 += h1;
        h2 = h2 * 5 + 0x38495ab5;
    };
    for (const TDepreciationEntry& e : APlan.Entries) {
        // Year, month and flag share one word: the year takes the upper half and the month is
        // shifted by one to free the lowest bit. Month 3 gives 6 in the lower half, or 7 for a
        // one-off entry. A field added to WoSameAsEntry must be digested here too, or a mark could
        // hide a difference in it.
        block((quint64(quint32(e.Year)) << 32) | (quint64(quint32(e.Month)) << 1) | (e.OneOff ? 1 : 0), quint64(e.Amount.Raw()));
        block(quint64(e.NonDeductible.Raw()), quint64(e.Accumulated.Raw()));
        block(quint64(e.NetValue.Raw()), 0);
    }
    // Mixing in the number of entries makes the length part of the digest, as murmur3 does with
    // its input length.
    const quint64 n = quint64(APlan.Entries.size());
    h1 ^= n;
    h2 ^= n;
    h1 += h2;
    h2 += h1;
    h1 = WoFinalMix(h1);
    h2 = WoFinalMix(h2);
    h1 += h2;
    h2 += h1;
    TWoMark m;
    m.Digest1 = h1;
    m.Digest2 = h2;
    return m;
}

// Reads through TSQLiteRows, so it is called only when UseMarks is set, which requires SQLite and
// an existing marks table.
QHash<qint32, TWoMark> WoReadMarks(TDbConnection& C, const QString& ACondition, const QString& AParam, qint32 AValue)
{
    QHash<qint32, TWoMark> r;
    TSQLiteRows q(C, QStringLiteral("SELECT id_srodek_trwaly, okres, skrot1, skrot2 FROM amortyzacja_zgodnosc WHERE ") + ACondition);
    q.SetInt(AParam, AValue);
    for (q.Open(); !q.Eof(); q.Next()) {
        TWoMark m;
        m.Period = q.AsInteger(1);
        // SQLite integers are signed, so SyncAsset stores each digest cast to qint64; casting back
        // restores the same 64 bits, including values whose top bit is set.
        m.Digest1 = quint64(q.AsInt64(2));
        m.Digest2 = quint64(q.AsInt64(3));
        r.insert(q.AsInteger(0), m);
    }
    return r;
}

} // namespace

// The SQL in MarkPosted and UnmarkPosted writes 1 for pending and 2 for posted as literals, so
// dsPending must stay 0 and dsPosted 1 in the enum for the codes to agree.
int DepreciationStateCode(TDepreciationState AValue)
{
    return static_cast<int>(AValue) + 1;
}

// Any code other than 2 reads as pending, and a pending row may be rewritten or deleted by the
// next generation.
TDepreciationState DepreciationStateFromCode(int ACode)
{
    return ACode == 2 ? dsPosted : dsPending;
}

QString DepreciationStateText(TDepreciationState AValue)
{
    return AValue == dsPosted ? QStringLiteral("Zaksięgowany") : QStringLiteral("Do zaksięgowania");
}

QString TDepreciationGeneration::Summary() const
{
    QString r = Format(QStringLiteral("Odpisy: nowe %d, przeliczone %d, usunięte %d, bez zmian %d."), Created, Updated, Removed, Unchanged);
    // The second sentence appears only when posted rows differ from the plan, and tells the user
    // to undo the posting before they can be recalculated.
    if (!Differences.isEmpty())
        r += QStringLiteral(" Odpisy zaksięgowane różne od planu: ") + Differences.join(QStringLiteral("; "))
            + QStringLiteral(" - cofnij zaksięgowanie, aby je przeliczyć.");
    return r;
}

int DepreciationRecordCount(const TDepreciationRecords& ARecords)
{
    return int(ARecords.size());
}

Currency DepreciationTotal(const TDepreciationRecords& ARecords)
{
    Currency s;
    for (const TDepreciationRecord& r : ARecords)
        s += r.Amount;
    return s;
}

Currency NonDeductibleTotal(const TDepreciationRecords& ARecords)
{
    Currency s;
    for (const TDepreciationRecord& r : ARecords)
        s += r.NonDeductible;
    return s;
}

int PendingDepreciationCount(const TDepreciationRecords& ARecords)
{
    int n = 0;
    for (const TDepreciationRecord& r : ARecords)
        if (r.State == dsPending)
            ++n;
    return n;
}

// The statements of one generation, prepared once for all its cards; the company's transition date and
// suspensions are read once too.
struct TFixedAssetRepository::TSyncStatements {
    TSyncStatements(TDbConnection& C)
        : Insert(C, DbInsertSql(C, QStringLiteral("amortyzacja_odpis"),
                                DbColumnList(QStringLiteral("id_firma, id_srodek_trwaly, rok, miesiac, kwota, kwota_niekosztowa, "
                                                            "umorzenie, wartosc_netto, jednorazowy, stan, data_utworzenia, "
                                                            "data_modyfikacji")),
                                false)),
          Update(C, QStringLiteral("UPDATE amortyzacja_odpis SET kwota = :kwota, kwota_niekosztowa = :niekosztowa, "
                                   "umorzenie = :umorzenie, wartosc_netto = :netto, jednorazowy = :jednorazowy, "
                                   "data_modyfikacji = :teraz WHERE id = :id")),
          Remove(C, QStringLiteral("DELETE FROM amortyzacja_odpis WHERE id = :id")),
          UseMarks(C.IsSQLite() && TableExists(C, QStringLiteral("amortyzacja_zgodnosc")))
    {
        // Without marks both pointers stay null, which is why SyncAsset returns on !UseMarks
        // before it reaches them.
        if (UseMarks) {
            MarkWrite = std::make_unique<TSQLiteRows>(
                C, QStringLiteral("INSERT INTO amortyzacja_zgodnosc (id_srodek_trwaly, okres, skrot1, skrot2) VALUES (:id, :okres, :s1, :s2) "
                                  "ON CONFLICT (id_srodek_trwaly) DO UPDATE SET okres = excluded.okres, skrot1 = excluded.skrot1, "
                                  "skrot2 = excluded.skrot2"));
            MarkDrop = std::make_unique<TSQLiteRows>(C, QStringLiteral("DELETE FROM amortyzacja_zgodnosc WHERE id_srodek_trwaly = :id"));
        }
    }

    // A whole company's changes and stored write-offs per card, read once for the generation. With Later
    // only the rows after the months the cards' marks cover are there.
    struct TCompanyRows {
        QHash<qint32, TFixedAssetChanges> Changes;
        QHash<qint32, TWoStoredList> Stored;
        bool Later = false;
    };

    TDbQuery Insert;
    TDbQuery Update;
    TDbQuery Remove;
    const bool UseMarks;
    std::unique_ptr<TSQLiteRows> MarkWrite;
    std::unique_ptr<TSQLiteRows> MarkDrop;
    QHash<qint32, TWoMark> Marks;
    // No company is loaded yet; SyncAsset fills the transition date and suspensions when it meets
    // a card of another company.
    qint32 CompanyId = -1;
    TDateTime Transition = 0;
    TBusinessSuspensions Suspensions;
    // Null when a single card is refreshed: SyncAsset then queries that card's changes and rows
    // itself. When set, it points at a local of SyncCompany that must outlive the loop over the
    // cards.
    const TCompanyRows* WholeCompany = nullptr;
    // Cards whose marks move on to the generation's last month unchanged otherwise, written at its end at once.
    std::vector<qint32>* Advanced = nullptr;
    // The card being synchronised.
    TFixedAssetChanges Changes;
    TWoStoredList Stored;
};

// ACondition refers to the write-off table as o and the asset table as s. ABind sets its
// parameters before the query is opened. The result is in month order, then by inventory number,
// which CheckPostedDepreciation relies on to report the earliest conflict.
TDepreciationRecords TFixedAssetRepository::SelectDepreciation(const QString& ACondition,
                                                               const std::function<void(TDbQuery&)>& ABind)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT o.id, o.id_firma, o.id_srodek_trwaly, o.rok, o.miesiac, o.kwota, "
                                            "o.kwota_niekosztowa, o.umorzenie, o.wartosc_netto, o.jednorazowy, o.stan, "
                                            "o.data_zaksiegowania, o.zaksiegowal, o.data_utworzenia, o.data_modyfikacji, "
                                            "s.numer_inwentarzowy AS numer_srodka, s.nazwa AS nazwa_srodka "
                                            "FROM amortyzacja_odpis o JOIN srodek_trwaly s ON s.id = o.id_srodek_trwaly WHERE ")
                                 + ACondition + QStringLiteral(" ORDER BY o.rok, o.miesiac, s.numer_inwentarzowy, o.id"));
    ABind(q);
    TDepreciationRecords r;
    TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TDepreciationRecord d = WoReadRecord(row);
        d.OneOff = row.Int("jednorazowy") != 0;
        d.State = DepreciationStateFromCode(row.Int("stan"));
        // A row never posted, or whose posting was undone, has NULL here and gets 0 as its date.
        d.PostedAt = row.IsNull("data_zaksiegowania") ? 0 : row.DateTime("data_zaksiegowania");
        d.PostedBy = row.Text("zaksiegowal");
        d.AssetName = WoAssetName(row, "numer_srodka", "nazwa_srodka");
        r.append(d);
    }
    return r;
}

TDepreciationRecords TFixedAssetRepository::SelectPreviousDepreciation(const QString& ACondition,
                                                                       const std::function<void(TDbQuery&)>& ABind)
{
    TDepreciationRecords r;
    // A database without the previous program's table is a normal case and yields an empty list,
    // not an error.
    if (!TableExists(*FConnection, QStringLiteral("amortyzacja_odpis_poprzedni")))
        return r;
    TDbQuery q(*FConnection, QStringLiteral("SELECT o.id, o.id_firma, o.id_srodek_trwaly, o.rok, o.miesiac, o.kwota, "
                                            "o.kwota_niekosztowa, o.umorzenie, o.wartosc_netto, s.numer_inwentarzowy, s.nazwa "
                                            "FROM amortyzacja_odpis_poprzedni o JOIN srodek_trwaly s ON s.id = o.id_srodek_trwaly WHERE ")
                                 + ACondition + QStringLiteral(" ORDER BY o.rok, o.miesiac, s.numer_inwentarzowy, o.id"));
    ABind(q);
    TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TDepreciationRecord d = WoReadRecord(row);
        // These rows carry no state of their own: they are presented as posted, and the flag tells
        // them from the program's own write-offs.
        d.State = dsPosted;
        d.PreviousProgram = true;
        d.AssetName = WoAssetName(row, "numer_inwentarzowy", "nazwa");
        r.append(d);
    }
    return r;
}

// Returns the latest month stored for the company as year * 12 + month - 1: 03.2024 gives 24290.
// Callers treat -1 as "nothing generated yet".
int TFixedAssetRepository::LastDepreciationPeriod(qint32 ACompanyId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT MAX(rok * 12 + miesiac - 1) FROM amortyzacja_odpis WHERE id_firma = :id"));
    SetParamInt(q, QStringLiteral("id"), ACompanyId);
    q.Open();
    // MAX over no rows still returns one row holding NULL, so the NULL test is what catches a
    // company without write-offs.
    return q.Eof() || q.Fields(0).IsNull() ? -1 : q.Fields(0).AsInteger();
}

// Calculates the plan as it would be with the given card and changes, and throws if that would
// alter a month already posted. Nothing is written here. A card with Id 0 has no stored rows and
// passes at once.
void TFixedAssetRepository::CheckPostedDepreciation(const TFixedAsset& AAsset, const TFixedAssetChanges& AChanges)
{
    if (AAsset.Id == 0)
        return;
    const TDepreciationRecords posted = SelectDepreciation(QStringLiteral("o.id_srodek_trwaly = :id AND o.stan = 2"),
                                                           [&](TDbQuery& q) { SetParamInt(q, QStringLiteral("id"), AAsset.Id); });
    if (posted.isEmpty())
        return;
    const TDepreciationPlan plan = PlanWith(AAsset, AChanges);
    for (const TDepreciationRecord& r : posted) {
        const int i = plan.IndexOf(r.Year, r.Month);
        // A negative index means the month has dropped out of the plan. Only the amount and its
        // non-deductible part are compared, so a change confined to the accumulated or net value
        // does not block the edit, though SyncAsset would still list that row as a difference.
        if (i < 0 || plan.Entries.at(i).Amount != r.Amount || plan.Entries.at(i).NonDeductible != r.NonDeductible)
            throw EFixedAssetLocked(Format(QStringLiteral("Zmiana zmienia odpis za %.2d.%d, który jest już zaksięgowany (%s) - najpierw "
                                                          "cofnij zaksięgowanie odpisów tego miesiąca (administrator)."),
                                           r.Month, r.Year, MoneyText(r.Amount)));
    }
}

// Adds its counts and differences to AGeneration and expects to run inside the caller's
// transaction. The order matters: the plan comes first, its digest decides which stored rows need
// reading, the rows are reconciled, and only then is the mark moved, since it must describe rows
// already written.
void TFixedAssetRepository::SyncAsset(const TFixedAsset& AAsset, int ALastPeriod, TDepreciationGeneration& AGeneration,
                                      TSyncStatements& S)
{
    if (S.CompanyId != AAsset.CompanyId) {
        S.CompanyId = AAsset.CompanyId;
        S.Transition = TransitionDate(AAsset.CompanyId);
        S.Suspensions = GetSuspensions(AAsset.CompanyId);
    }
    S.Changes = S.WholeCompany == nullptr ? GetChanges(AAsset.Id) : S.WholeCompany->Changes.value(AAsset.Id);
    TDepreciationPlan plan;
    CalculateDepreciationPlan(plan, AAsset, S.Changes, S.Transition, S.Suspensions);

    // A mark whose digest is the plan's stands for its rows up to its month: they are counted unchanged unread.
    TWoMark digest;
    // Points into S.Marks, so the marks must not be changed while a card is being synchronised. It
    // stays null for a missing mark and for one whose digest no longer fits the plan.
    const TWoMark* mark = nullptr;
    if (S.UseMarks) {
        digest = WoPlanDigest(plan);
        const auto it = S.Marks.constFind(AAsset.Id);
        if (it != S.Marks.constEnd() && it->Digest1 == digest.Digest1 && it->Digest2 == digest.Digest2)
            mark = &it.value();
    }
    // -1 makes every month be compared. It is raised only when the company read left out the
    // covered rows; when all rows were read, even a card with a valid mark is compared in full.
    int covered = -1;
    // In a Later read a card without a valid mark has incomplete rows, or none. Using them would
    // make existing months look missing and insert them again, so such a card reads its own rows
    // in the else branch.
    if (S.WholeCompany != nullptr && (!S.WholeCompany->Later || mark != nullptr)) {
        S.Stored = S.WholeCompany->Stored.value(AAsset.Id);
        if (S.WholeCompany->Later)
            covered = mark->Period;
    } else {
        S.Stored = WoReadStored(*FConnection, QStringLiteral("id_srodek_trwaly = :id"), {{QStringLiteral("id"), AAsset.Id}}).value(AAsset.Id);
    }
    const TWoStoredList& stored = S.Stored;
    QHash<int, int> byPeriod;
    for (int i = 0; i < stored.size(); ++i)
        byPeriod.insert(DepreciationPeriod(stored.at(i).Year, stored.at(i).Month), i);
    const TDateTime now = Now();
    const qsizetype differencesBefore = AGeneration.Differences.size();

    for (const TDepreciationEntry& e : plan.Entries) {
        const int period = DepreciationPeriod(e.Year, e.Month);
        // Later months are neither created nor updated: with a last period of 24290 (03.2024), the
        // entry for 04.2024 is passed over.
        if (period > ALastPeriod)
            continue;
        // With covered at 24290 and a last period of 24291, the months up to 03.2024 are counted
        // here without a stored row to look at, and only 04.2024 is compared or inserted. Testing
        // this after the lookup would insert the covered months again.
        if (period <= covered) {
            ++AGeneration.Unchanged;
            continue;
        }
        const auto it = byPeriod.constFind(period);
        if (it == byPeriod.constEnd()) {
            TDbQuery& q = S.Insert;
            SetParamInt(q, QStringLiteral("id_firma"), AAsset.CompanyId);
            SetParamInt(q, QStringLiteral("id_srodek_trwaly"), AAsset.Id);
            SetParamInt(q, QStringLiteral("rok"), e.Year);
            SetParamInt(q, QStringLiteral("miesiac"), e.Month);
            SetParamCurrencyAsFloat(q, QStringLiteral("kwota"), e.Amount);
            SetParamCurrencyAsFloat(q, QStringLiteral("kwota_niekosztowa"), e.NonDeductible);
            SetParamCurrencyAsFloat(q, QStringLiteral("umorzenie"), e.Accumulated);
            SetParamCurrencyAsFloat(q, QStringLiteral("wartosc_netto"), e.NetValue);
            SetParamInt(q, QStringLiteral("jednorazowy"), e.OneOff ? 1 : 0);
            SetParamInt(q, QStringLiteral("stan"), DepreciationStateCode(dsPending));
            SetParamDateTime(q, QStringLiteral("data_utworzenia"), now);
            SetParamDateTime(q, QStringLiteral("data_modyfikacji"), now);
            q.ExecSQL();
            ++AGeneration.Created;
            continue;
        }
        const TWoStored& r = stored.at(it.value());
        // Equality is tested before state, so a posted row that matches the plan counts as
        // unchanged and only a differing one is reported.
        if (WoSameAsEntry(r, e)) {
            ++AGeneration.Unchanged;
        } else if (r.State == dsPosted) {
            AGeneration.Differences << WoMonthText(AAsset.InventoryNumber, e.Month, e.Year);
        } else {
            TDbQuery& q = S.Update;
            SetParamCurrencyAsFloat(q, QStringLiteral("kwota"), e.Amount);
            SetParamCurrencyAsFloat(q, QStringLiteral("niekosztowa"), e.NonDeductible);
            SetParamCurrencyAsFloat(q, QStringLiteral("umorzenie"), e.Accumulated);
            SetParamCurrencyAsFloat(q, QStringLiteral("netto"), e.NetValue);
            SetParamInt(q, QStringLiteral("jednorazowy"), e.OneOff ? 1 : 0);
            SetParamDateTime(q, QStringLiteral("teraz"), now);
            SetParamInt(q, QStringLiteral("id"), r.Id);
            q.ExecSQL();
            ++AGeneration.Updated;
        }
    }

    // The plan's months, for the stored rows it no longer has: a search of the plan per stored row made the
    // generation quadratic in a card's months. The covered rows all have their month in the plan.
    if (!stored.isEmpty()) {
        std::vector<qint64> planMonths;
        planMonths.reserve(plan.Entries.size());
        // All plan months go in, including those after ALastPeriod, so a stored row of a later
        // month that the plan still has is not deleted below. A row whose month the plan lacks is
        // removed whatever its period.
        for (const TDepreciationEntry& e : plan.Entries)
            planMonths.push_back(WoMonthKey(e.Year, e.Month));
        std::sort(planMonths.begin(), planMonths.end());
        for (const TWoStored& r : stored) {
            if (std::binary_search(planMonths.begin(), planMonths.end(), WoMonthKey(r.Year, r.Month)))
                continue;
            if (r.State == dsPosted) {
                AGeneration.Differences << WoMonthText(AAsset.InventoryNumber, r.Month, r.Year);
                continue;
            }
            SetParamInt(S.Remove, QStringLiteral("id"), r.Id);
            S.Remove.ExecSQL();
            ++AGeneration.Removed;
        }
    }

    if (!S.UseMarks)
        return;
    // Every month up to the last is now the plan's unless a posted row differs; rows of later months were
    // left as they were, so only a month the mark already covered stays covered above the last.
    const int kept = mark != nullptr ? mark->Period : -1;
    // A difference in this card means its rows do not all match the plan. A mark with an outdated
    // digest, if there is one, is deleted; a valid one is kept, as it still holds for the months
    // it covers.
    if (AGeneration.Differences.size() != differencesBefore) {
        if (mark == nullptr) {
            S.MarkDrop->SetInt(QStringLiteral("id"), AAsset.Id);
            // Open is what runs the statement, although it returns no rows; the same holds for the
            // mark writes below.
            S.MarkDrop->Open();
        }
        return;
    }
    const int period = std::max(kept, ALastPeriod);
    // A mark at 24290 stays there when the generation ends at 24287: lowering it would only cause
    // needless comparisons later.
    if (mark != nullptr && period == kept)
        return;
    // The digest is already right and only the month moves, to ALastPeriod since that exceeds
    // kept. Collecting the ids lets SyncCompany move all such marks in one statement.
    if (mark != nullptr && S.Advanced != nullptr) {
        S.Advanced->push_back(AAsset.Id);
        return;
    }
    S.MarkWrite->SetInt(QStringLiteral("id"), AAsset.Id);
    S.MarkWrite->SetInt(QStringLiteral("okres"), period);
    S.MarkWrite->SetInt(QStringLiteral("s1"), qint64(digest.Digest1));
    S.MarkWrite->SetInt(QStringLiteral("s2"), qint64(digest.Digest2));
    S.MarkWrite->Open();
}

// Brings one card's rows in line with its current data. Nothing happens if the card does not exist
// or its company has no write-offs yet.
void TFixedAssetRepository::RefreshAsset(qint32 AAssetId)
{
    TFixedAsset a;
    if (!FindById(AAssetId, a))
        return;
    // The limit is the company's last month, not the card's: a card added after generation up to
    // 03.2024 gets its pending months up to 03.2024 as well.
    const int last = LastDepreciationPeriod(a.CompanyId);
    if (last == -1)
        return;
    RunInTransaction(*FConnection, [&] {
        TSyncStatements s(*FConnection);
        if (s.UseMarks)
            s.Marks = WoReadMarks(*FConnection, QStringLiteral("id_srodek_trwaly = :id"), QStringLiteral("id"), AAssetId);
        // SyncAsset needs somewhere to count; the result is not passed on to the caller.
        TDepreciationGeneration dropped;
        SyncAsset(a, last, dropped, s);
    });
}

// Reads changes, marks and stored rows for the whole company, then synchronises each card against
// them. It all happens in one transaction, so rows and the marks describing them are saved or
// undone together.
TDepreciationGeneration TFixedAssetRepository::SyncCompany(qint32 ACompanyId, int ALastPeriod)
{
    TDepreciationGeneration g;
    const TFixedAssets assets = GetAssets(ACompanyId);
    RunInTransaction(*FConnection, [&] {
        TSyncStatements s(*FConnection);
        TSyncStatements::TCompanyRows rows;
        for (const TFixedAssetChange& c : GetCompanyChanges(ACompanyId))
            rows.Changes[c.AssetId].append(c);
        const QString cards = QStringLiteral("id_srodek_trwaly IN (SELECT id FROM srodek_trwaly WHERE id_firma = :firma)");
        if (s.UseMarks)
            s.Marks = WoReadMarks(*FConnection, cards, QStringLiteral("firma"), ACompanyId);
        // With most cards marked only the rows after their marks are read; a card whose plan no longer has its
        // mark's digest reads its own rows.
        int first = std::numeric_limits<int>::max();
        qsizetype marked = 0;
        for (const TFixedAsset& a : assets)
            if (const auto it = s.Marks.constFind(a.Id); it != s.Marks.constEnd()) {
                first = std::min(first, it->Period);
                ++marked;
            }
        // Three quarters of the cards must have a mark: of 100 cards 75 are enough (300 >= 300),
        // 74 are not (296). The test for zero matters for a company without cards, where 0 >= 0
        // holds and first would still be the largest int.
        rows.Later = marked * 4 >= assets.size() * 3 && marked > 0;
        if (rows.Later) {
            // The query starts at the lowest mark, so it also returns rows that other cards' marks
            // cover. With marks at 24290 and 24291, the second card's row for 04.2024 is dropped
            // here. Rows of unmarked cards are dropped too, as SyncAsset reads those itself.
            const auto keep = [&](qint32 AAssetId, const TWoStored& AStored) {
                const auto it = s.Marks.constFind(AAssetId);
                return it != s.Marks.constEnd() && DepreciationPeriod(AStored.Year, AStored.Month) > it->Period;
            };
            rows.Stored = WoReadStored(*FConnection, cards + QStringLiteral(" AND (rok, miesiac) > (:rok, :miesiac)"),
                                       {{QStringLiteral("firma"), ACompanyId}, {QStringLiteral("rok"), first / 12},
                                        {QStringLiteral("miesiac"), first % 12 + 1}},
                                       keep);
        } else {
            rows.Stored = WoReadStored(*FConnection, cards, {{QStringLiteral("firma"), ACompanyId}});
        }
        s.WholeCompany = &rows;
        std::vector<qint32> advanced;
        s.Advanced = &advanced;
        for (const TFixedAsset& a : assets)
            SyncAsset(a, ALastPeriod, g, s);
        // Ids 5 and 8 build "[5,8,", whose last comma then becomes the closing bracket. With no
        // ids that step would overwrite the opening bracket, hence the test. Passing a JSON array
        // needs one parameter however many cards there are.
        if (!advanced.empty()) {
            QByteArray ids = "[";
            for (const qint32 id : advanced)
                ids += QByteArray::number(id) + ',';
            ids.back() = ']';
            TSQLiteRows q(*FConnection, QStringLiteral("UPDATE amortyzacja_zgodnosc SET okres = :okres "
                                                       "WHERE id_srodek_trwaly IN (SELECT value FROM json_each(:karty))"));
            q.SetInt(QStringLiteral("okres"), ALastPeriod);
            q.SetText(QStringLiteral("karty"), QString::fromLatin1(ids));
            q.Open();
        }
    });
    return g;
}

TDepreciationGeneration TFixedAssetRepository::GenerateDepreciation(qint32 ACompanyId, int AYear, int AMonth)
{
    WoRequire(upEdit);
    RequireBusinessCompany(ACompanyId);
    // Month arithmetic would silently accept a wrong month: 13 of 2024 gives 24300, the period of
    // 01.2025.
    if (AMonth < 1 || AMonth > 12 || AYear < 1990)
        throw EFixedAssetError(QStringLiteral("Podaj poprawny okres odpisów."));
    return SyncCompany(ACompanyId, DepreciationPeriod(AYear, AMonth));
}

// Recalculates up to the last month already generated, so it never extends the register to a new
// month. Without write-offs it returns an empty result with all counts at their defaults.
TDepreciationGeneration TFixedAssetRepository::RefreshCompany(qint32 ACompanyId)
{
    WoRequire(upEdit);
    RequireBusinessCompany(ACompanyId);
    const int last = LastDepreciationPeriod(ACompanyId);
    if (last == -1)
        return TDepreciationGeneration();
    return SyncCompany(ACompanyId, last);
}

// Both months are inclusive and lie in the one year; a first month after the last gives an empty
// list.
TDepreciationRecords TFixedAssetRepository::GetDepreciation(qint32 ACompanyId, int AYear, int AFromMonth, int AToMonth)
{
    return SelectDepreciation(QStringLiteral("o.id_firma = :firma AND o.rok = :rok AND o.miesiac BETWEEN :od AND :do"), [&](TDbQuery& q) {
        SetParamInt(q, QStringLiteral("firma"), ACompanyId);
        SetParamInt(q, QStringLiteral("rok"), AYear);
        SetParamInt(q, QStringLiteral("od"), AFromMonth);
        SetParamInt(q, QStringLiteral("do"), AToMonth);
    });
}

// The same selection from the previous program's rows; also empty when their table does not exist.
TDepreciationRecords TFixedAssetRepository::GetPreviousDepreciation(qint32 ACompanyId, int AYear, int AFromMonth, int AToMonth)
{
    return SelectPreviousDepreciation(QStringLiteral("o.id_firma = :firma AND o.rok = :rok AND o.miesiac BETWEEN :od AND :do"),
                                      [&](TDbQuery& q) {
                                          SetParamInt(q, QStringLiteral("firma"), ACompanyId);
                                          SetParamInt(q, QStringLiteral("rok"), AYear);
                                          SetParamInt(q, QStringLiteral("od"), AFromMonth);
                                          SetParamInt(q, QStringLiteral("do"), AToMonth);
                                      });
}

TDepreciationRecords TFixedAssetRepository::GetAssetPreviousDepreciation(qint32 AAssetId)
{
    return SelectPreviousDepreciation(QStringLiteral("o.id_srodek_trwaly = :karta"),
                                      [&](TDbQuery& q) { SetParamInt(q, QStringLiteral("karta"), AAssetId); });
}

// Replaces all rows the card has from the previous program, so an empty list clears them. Every
// record is checked before the transaction starts, and one bad month rejects the whole set.
// Returns the number of records given.
int TFixedAssetRepository::SavePreviousDepreciation(qint32 AAssetId, const TDepreciationRecords& ARecords, const QString& ASource)
{
    WoRequire(upEdit);
    TFixedAsset a;
    if (!FindById(AAssetId, a))
        throw EFixedAssetError(Format(QStringLiteral("Karta o identyfikatorze %d nie istnieje."), AAssetId));
    RequireBusinessCompany(a.CompanyId);
    const TDateTime t = TransitionDate(a.CompanyId);
    if (t == 0)
        throw EFixedAssetError(QStringLiteral("Brak dnia przejścia do programu w danych początkowych firmy - odpisów z poprzedniego "
                                              "programu nie można zapisać."));
    // The transition month itself already belongs to this program: with a transition in 04.2024
    // (24291) a record for 03.2024 (24290) is accepted and one for 04.2024 is refused.
    const int transition = DepreciationPeriod(FixedAssetYearOf(t), FixedAssetMonthOf(t));
    for (const TDepreciationRecord& r : ARecords)
        if (r.Month < 1 || r.Month > 12 || DepreciationPeriod(r.Year, r.Month) >= transition)
            throw EFixedAssetError(Format(QStringLiteral("Odpis z poprzedniego programu za %.2d.%d - od miesiąca przejścia (%s) odpisy "
                                                         "liczy program."),
                                          r.Month, r.Year, Format(QStringLiteral("%.2d.%d"), FixedAssetMonthOf(t), FixedAssetYearOf(t))));
    const QString source = ASource.trimmed().left(50);
    const TDateTime now = Now();
    RunInTransaction(*FConnection, [&] {
        // The old rows go first, in the same transaction as the inserts, so a failed insert brings
        // them back.
        TDbQuery d(*FConnection, QStringLiteral("DELETE FROM amortyzacja_odpis_poprzedni WHERE id_srodek_trwaly = :id"));
        SetParamInt(d, QStringLiteral("id"), AAssetId);
        d.ExecSQL();
        TDbQuery q(*FConnection, DbInsertSql(*FConnection, QStringLiteral("amortyzacja_odpis_poprzedni"),
                                             DbColumnList(QStringLiteral("id_firma, id_srodek_trwaly, rok, miesiac, kwota, "
                                                                         "kwota_niekosztowa, umorzenie, wartosc_netto, zrodlo, "
                                                                         "data_utworzenia")),
                                             false));
        for (const TDepreciationRecord& r : ARecords) {
            // Company and card come from the loaded card and AAssetId; the ids carried by the
            // records are ignored.
            SetParamInt(q, QStringLiteral("id_firma"), a.CompanyId);
            SetParamInt(q, QStringLiteral("id_srodek_trwaly"), AAssetId);
            SetParamInt(q, QStringLiteral("rok"), r.Year);
            SetParamInt(q, QStringLiteral("miesiac"), r.Month);
            SetParamCurrencyAsFloat(q, QStringLiteral("kwota"), r.Amount);
            SetParamCurrencyAsFloat(q, QStringLiteral("kwota_niekosztowa"), r.NonDeductible);
            SetParamCurrencyAsFloat(q, QStringLiteral("umorzenie"), r.Accumulated);
            SetParamCurrencyAsFloat(q, QStringLiteral("wartosc_netto"), r.NetValue);
            SetParamText(q, QStringLiteral("zrodlo"), source);
            SetParamDateTime(q, QStringLiteral("data_utworzenia"), now);
            q.ExecSQL();
        }
    });
    return int(ARecords.size());
}

// Posts the company's pending rows of one month and returns how many changed. Rows already posted
// are not matched, so a second call returns 0 and keeps their first date and login. Marks need no
// update, since they say nothing about state.
int TFixedAssetRepository::MarkPosted(qint32 ACompanyId, int AYear, int AMonth, const QString& ALogin)
{
    WoRequire(upEdit);
    RequireBusinessCompany(ACompanyId);
    TDbQuery q(*FConnection, QStringLiteral("UPDATE amortyzacja_odpis SET stan = 2, data_zaksiegowania = :teraz, zaksiegowal = :login "
                                            "WHERE id_firma = :firma AND rok = :rok AND miesiac = :miesiac AND stan = 1"));
    SetParamDateTime(q, QStringLiteral("teraz"), Now());
    SetParamText(q, QStringLiteral("login"), ALogin);
    SetParamInt(q, QStringLiteral("firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("rok"), AYear);
    SetParamInt(q, QStringLiteral("miesiac"), AMonth);
    q.ExecSQL();
    return int(q.RowsAffected());
}

// Returns a month's posted rows to pending and clears who posted them and when; from then on a
// generation may rewrite or delete them. Returns the number of rows changed, 0 if none were
// posted.
int TFixedAssetRepository::UnmarkPosted(qint32 ACompanyId, int AYear, int AMonth, const TFixedAssetUnlock& AUnlock)
{
    RequireBusinessCompany(ACompanyId);
    // The right is the signed-in user's as stored now, never the flag the caller filled in.
    const std::shared_ptr<ISessionUser> user = SessionUser();
    // With nobody signed in the user is null and the request is refused the same way as for a
    // non-administrator.
    if (!user || !user->IsAdmin())
        throw EFixedAssetLocked(QStringLiteral("Zaksięgowanie odpisów może cofnąć tylko administrator, podając powód."));
    if (!AUnlock.HasReason())
        throw EFixedAssetLocked(QStringLiteral("Podaj powód cofnięcia zaksięgowania odpisów."));
    TDbQuery q(*FConnection, QStringLiteral("UPDATE amortyzacja_odpis SET stan = 1, data_zaksiegowania = NULL, zaksiegowal = NULL "
                                            "WHERE id_firma = :firma AND rok = :rok AND miesiac = :miesiac AND stan = 2"));
    SetParamInt(q, QStringLiteral("firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("rok"), AYear);
    SetParamInt(q, QStringLiteral("miesiac"), AMonth);
    q.ExecSQL();
    const int changed = int(q.RowsAffected());
    // Logged after the update so that the count is the real one, and also when it is 0. Login and
    // reason are free text, so both pass through WoLogSafe.
    LogWarningFmt(QStringLiteral("Cofnięto zaksięgowanie odpisów amortyzacyjnych firmy %d za %.2d.%d (%d odpisów): %s - %s"),
                  ACompanyId, AMonth, AYear, changed, WoLogSafe(user->Login()), WoLogSafe(AUnlock.Reason.trimmed()));
    return changed;
}
