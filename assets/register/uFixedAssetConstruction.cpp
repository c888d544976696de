/*
 * Keeps fixed assets under construction: outlays collect on a construction and leave it as
 * transfers to asset cards or as write-offs. Free functions hold the rules for signs, balances,
 * texts and validation, and the repository applies them around its SQL. Balances are not stored
 * but summed from the movement rows, either as totals per kind or day by day. A write checks the
 * session right, the company and the fields before it touches the tables, and a change of
 * movements is first tried on an in-memory list. The asset register is shared: its connection
 * carries the queries here, so a new card and its transfer can go into one transaction.
 */
#include "assets/register/uFixedAssetConstruction.h"

#include "assets/register/uFixedAssetRepository.h"
#include "db/uAppDateText.h"
#include "db/uCompany.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <array>

namespace {

// Indexed by the enum value, so the order must follow TConstructionItemKind. The array's size also
// sets the highest code that ConstructionItemKindFromCode accepts.
const std::array<const char16_t*, 3> BcKindNames = {u"Nakład", u"Przeniesienie na środek trwały", u"Rozchód (zaniechanie, odpis)"};
const QString BcConflict = QStringLiteral("Środek trwały w budowie zmienił w międzyczasie inny użytkownik - otwórz go ponownie.");
// Limit for a single movement, applied in ValidateConstructionItem; an amount equal to it still
// passes. The sum of a construction's movements is not held to it.
const Currency BcMaxAmount = Currency::FromRaw(9999999999900);

// Called first in the methods that save, add, transfer or delete, before any row is read. The
// reading methods do not call it.
void BcRequire(TUserPermission ARight)
{
    RequireSessionRight<EFixedAssetError>(QStringLiteral("FIXED_ASSETS"), ARight);
}

// A NULL date becomes 0, the value the validators treat as no date given. The time part is dropped
// so that days compare equal.
TDateTime BcDay(const TDbRow& r, const char* AName)
{
    return r.IsNull(AName) ? 0 : DateOf(r.DateTime(AName));
}

TDateTime BcTime(const TDbRow& r, const char* AName)
{
    return r.IsNull(AName) ? 0 : r.DateTime(AName);
}

// At no movement's day may transfers and write-offs exceed the outlays made up to that day.
void BcCheckBalance(const TFixedAssetConstructionItems& AItems)
{
    // The balance can only fall on a day that has a movement, so testing those days covers the
    // whole timeline. Example: outlay 100 on 10 March, transfer 80 on 20 March. A new write-off of
    // 30 dated 15 March leaves 70 on that day but -10 on the 20th, so it is refused with 10
    // reported as lacking. Testing only the new movement's own day would let it through.
    for (const TFixedAssetConstructionItem& i : AItems) {
        const Currency balance = ConstructionBalanceAt(AItems, i.Date);
        if (balance < Currency())
            throw EFixedAssetError(Format(QStringLiteral("Przeniesienie i rozchód przekraczają nakłady na dzień %s (brakuje %s)."),
                                          DateToText(DateOf(i.Date)), MoneyText(-balance)));
    }
}

// Ends in WHERE, so a condition must follow, written with the aliases p, b and s. The card is
// joined with LEFT JOIN because outlays and write-offs have none and would otherwise drop out of
// the result.
const QString BcItemSelect = QStringLiteral(
    "SELECT p.id, p.id_srodek_trwaly_budowa, p.data, p.rodzaj, p.kwota, p.id_srodek_trwaly, p.id_faktura_zakupu, p.dokument, p.opis, "
    "p.utworzyl, p.data_utworzenia, b.id_firma, b.numer, b.nazwa, s.numer_inwentarzowy FROM srodek_trwaly_budowa_pozycja p "
    "JOIN srodek_trwaly_budowa b ON b.id = p.id_srodek_trwaly_budowa LEFT JOIN srodek_trwaly s ON s.id = p.id_srodek_trwaly WHERE ");

} // namespace

// Stored codes start at 1 while the enum starts at 0. The literals 1, 2 and 3 in
// SelectConstructions are these same codes, so renumbering one side means changing the other and
// the stored rows.
int ConstructionItemKindCode(TConstructionItemKind AKind)
{
    return int(AKind) + 1;
}

TConstructionItemKind ConstructionItemKindFromCode(int ACode)
{
    // Accepts 1 to 3. An unknown code raises an exception instead of being mapped to some kind, so
    // one such row stops the whole SelectItems read rather than entering a balance with the wrong
    // sign.
    if (ACode < 1 || ACode > int(BcKindNames.size()))
        throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany rodzaj ruchu środka trwałego w budowie: %d."), ACode));
    return TConstructionItemKind(ACode - 1);
}

QString ConstructionItemKindText(TConstructionItemKind AKind)
{
    return QString::fromUtf16(BcKindNames.at(std::size_t(AKind)));
}

int ConstructionItemKindSign(TConstructionItemKind AKind)
{
    return AKind == cikOutlay ? 1 : -1;
}

// Amounts are entered as positive for every kind, as ValidateConstructionItem demands, and the
// direction comes from the kind alone: an outlay of 50 counts as 50, a transfer or write-off of 50
// as -50.
Currency ConstructionItemSignedAmount(const TFixedAssetConstructionItem& AItem)
{
    return AItem.Kind == cikOutlay ? AItem.Amount : -AItem.Amount;
}

QString ConstructionItemText(const TFixedAssetConstructionItem& AItem)
{
    QString r = Format(QStringLiteral("%s %s: %s"), ConstructionItemKindText(AItem.Kind), DateToText(AItem.Date), MoneyText(AItem.Amount));
    const QString d = AItem.Description.trimmed();
    if (!d.isEmpty())
        r += QStringLiteral(" - ") + d;
    return r;
}

TFixedAssetConstruction NewConstruction(qint32 ACompanyId, TDateTime ADay)
{
    TFixedAssetConstruction c;
    c.CompanyId = ACompanyId;
    c.StartDate = DateOf(ADay);
    return c;
}

// Uses the totals SelectConstructions has filled in, over all dates. For the state on a given day
// use ConstructionBalanceAt, which needs the movements themselves.
Currency ConstructionBalance(const TFixedAssetConstruction& AConstruction)
{
    return AConstruction.Outlays - AConstruction.Transferred - AConstruction.WrittenOff;
}

QString ConstructionStateText(const TFixedAssetConstruction& AConstruction)
{
    // The order of the tests decides mixed cases. With outlays 100, transfers 70 and write-offs 20
    // the balance is 10, so it is still under construction. With write-offs of 30 the balance is 0
    // and the transfer wins over the write-off, so it shows as transferred. The last text is left
    // for a construction with no movements.
    if (ConstructionBalance(AConstruction) > Currency())
        return QStringLiteral("W budowie");
    if (AConstruction.Transferred > Currency())
        return QStringLiteral("Przeniesiona na środki trwałe");
    if (AConstruction.WrittenOff > Currency())
        return QStringLiteral("Zaniechana");
    return QStringLiteral("Bez nakładów");
}

QString ConstructionDisplayText(const TFixedAssetConstruction& AConstruction)
{
    return (AConstruction.Number + u' ' + AConstruction.Name).trimmed();
}

// Movements of the day itself count, and those of one day are netted whatever their order in the
// list. An outlay and a transfer dated the same day therefore never make the day negative through
// sequence alone.
Currency ConstructionBalanceAt(const TFixedAssetConstructionItems& AItems, TDateTime ADay)
{
    const TDateTime day = DateOf(ADay);
    Currency r;
    for (const TFixedAssetConstructionItem& i : AItems)
        if (DateOf(i.Date) <= day)
            r += ConstructionItemSignedAmount(i);
    return r;
}

// Takes the list by value and returns the extended copy, so the caller's own list stays as it was
// unless the result is assigned back.
TFixedAssetConstructions AddConstruction(TFixedAssetConstructions AList, const TFixedAssetConstruction& AConstruction)
{
    AList.append(AConstruction);
    return AList;
}

int IndexOfConstruction(const TFixedAssetConstructions& AList, qint32 AId)
{
    for (int i = 0; i < AList.size(); ++i)
        if (AList.at(i).Id == AId)
            return i;
    return -1;
}

// Works on a copy, which lets AddItem and TransferToAsset test the balance with a movement that is
// not stored yet.
TFixedAssetConstructionItems AddConstructionItem(TFixedAssetConstructionItems AItems, const TFixedAssetConstructionItem& AItem)
{
    AItems.append(AItem);
    return AItems;
}

int IndexOfConstructionItem(const TFixedAssetConstructionItems& AItems, qint32 AId)
{
    for (int i = 0; i < AItems.size(); ++i)
        if (AItems.at(i).Id == AId)
            return i;
    return -1;
}

// Returns the text of the first problem found, or an empty string when the fields are acceptable.
// Lengths are measured after trimming, in step with SaveConstruction, which trims before it
// stores. Uniqueness of the number is not tested here because it needs the database.
QString ValidateConstruction(const TFixedAssetConstruction& AConstruction)
{
    const QString number = AConstruction.Number.trimmed(), name = AConstruction.Name.trimmed();
    if (number.isEmpty())
        return QStringLiteral("Podaj numer środka trwałego w budowie.");
    if (number.size() > 30)
        return Format(QStringLiteral("Numer może mieć najwyżej %d znaków."), 30);
    if (name.isEmpty())
        return QStringLiteral("Podaj nazwę inwestycji (środka trwałego w budowie).");
    if (name.size() > 200)
        return Format(QStringLiteral("Nazwa może mieć najwyżej %d znaków."), 200);
    if (AConstruction.StartDate == 0)
        return QStringLiteral("Podaj datę rozpoczęcia inwestycji.");
    if (AConstruction.Notes.trimmed().size() > 500)
        return QStringLiteral("Uwagi są za długie.");
    return {};
}

QString ValidateConstructionItem(const TFixedAssetConstructionItem& AItem)
{
    if (AItem.Date == 0)
        return QStringLiteral("Podaj datę ruchu.");
    // Zero and negative amounts are refused: the kind supplies the sign, so a negative write-off
    // would raise the balance. Whether the outlays cover the amount is a separate check,
    // BcCheckBalance.
    if (AItem.Amount <= Currency() || AItem.Amount > BcMaxAmount)
        return QStringLiteral("Podaj kwotę (większą od 0).");
    if (AItem.Document.trimmed().size() > 100)
        return QStringLiteral("Numer dokumentu jest za długi.");
    if (AItem.Description.trimmed().size() > 500)
        return QStringLiteral("Opis jest za długi.");
    return {};
}

// --- the repository ---------------------------------------------------------------------------------------

TFixedAssetConstructionRepository::TFixedAssetConstructionRepository(TFixedAssetRepository* AAssets) : FAssets(AAssets)
{
    // The pointer is tested before its first use on the lines below. The connection is borrowed
    // from the register, which is what lets RunInTransaction here cover the register's writes as
    // well.
    if (!AAssets)
        throw EArgumentNilException(QStringLiteral("Środki trwałe w budowie wymagają ewidencji środków trwałych."));
    FConnection = &AAssets->Connection();
    FIsSqlServer = FConnection->ProviderName().compare(QStringLiteral("SQL Server"), Qt::CaseInsensitive) == 0;
}

// The register's own tables are required too, since BcItemSelect joins them. While any table is
// missing the select methods return empty lists, whereas SaveConstruction raises an error.
bool TFixedAssetConstructionRepository::SchemaExists()
{
    return FAssets->SchemaExists() && TableExists(*FConnection, QStringLiteral("srodek_trwaly_budowa"))
        && TableExists(*FConnection, QStringLiteral("srodek_trwaly_budowa_pozycja"));
}

void TFixedAssetConstructionRepository::CreateSchema()
{
    FAssets->CreateSchema();
}

// An id of 0 is refused without a lookup. The company is looked up through the register's company
// repository.
void TFixedAssetConstructionRepository::RequireCompany(qint32 ACompanyId)
{
    TCompany c;
    if (ACompanyId == 0 || !FAssets->Companies().FindById(ACompanyId, c))
        throw EFixedAssetError(Format(QStringLiteral("Firma o identyfikatorze %d nie istnieje - wybierz firmę."), ACompanyId));
}

// Guards changes to movements: the construction must be stored already and its company must still
// exist. Returns the stored record, so callers take the company and number from the database and
// not from their input.
TFixedAssetConstruction TFixedAssetConstructionRepository::RequireConstruction(qint32 AId)
{
    TFixedAssetConstruction c;
    if (AId == 0 || !FindConstruction(AId, c))
        throw EFixedAssetError(QStringLiteral("Najpierw zapisz środek trwały w budowie."));
    RequireCompany(c.CompanyId);
    return c;
}

// ACondition is pasted into the SQL as it stands, so it must be fixed text with :id as its only
// parameter. Values belong in AId, never in the condition.
TFixedAssetConstructions TFixedAssetConstructionRepository::SelectConstructions(const QString& ACondition, qint32 AId)
{
    if (!SchemaExists())
        return {};
    // Each total is a subquery of its own, so the movements do not multiply the construction's row
    // as a join would. COALESCE turns the missing sum of a construction without movements into 0.
    auto total = [](int AKind, const char* AName) {
        return QStringLiteral(", (SELECT COALESCE(SUM(p.kwota), 0) FROM srodek_trwaly_budowa_pozycja p WHERE p.id_srodek_trwaly_budowa = b.id "
                              "AND p.rodzaj = %1) AS %2")
            .arg(AKind)
            .arg(QString::fromLatin1(AName));
    };
    TDbQuery q(*FConnection, QStringLiteral("SELECT b.id, b.id_firma, b.numer, b.nazwa, b.data_rozpoczecia, b.uwagi, b.utworzyl, "
                                            "b.data_utworzenia, b.zmienil, b.data_modyfikacji, b.wersja")
                                 + total(1, "naklady") + total(2, "przeniesione") + total(3, "rozchodowane")
                                 + QStringLiteral(" FROM srodek_trwaly_budowa b WHERE ") + ACondition + QStringLiteral(" ORDER BY b.numer, b.id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    TFixedAssetConstructions r;
    TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TFixedAssetConstruction c;
        c.Id = row.Int("id");
        c.CompanyId = row.Int("id_firma");
        c.Number = row.Text("numer");
        c.Name = row.Text("nazwa");
        c.StartDate = BcDay(row, "data_rozpoczecia");
        c.Notes = row.Text("uwagi");
        c.CreatedBy = row.Text("utworzyl");
        c.CreatedAt = BcTime(row, "data_utworzenia");
        c.ModifiedBy = row.Text("zmienil");
        c.ModifiedAt = BcTime(row, "data_modyfikacji");
        c.Version = row.Int("wersja");
        c.Outlays = row.Money("naklady");
        c.Transferred = row.Money("przeniesione");
        c.WrittenOff = row.Money("rozchodowane");
        r.append(c);
    }
    return r;
}

TFixedAssetConstructions TFixedAssetConstructionRepository::GetConstructions(qint32 ACompanyId)
{
    return SelectConstructions(QStringLiteral("b.id_firma = :id"), ACompanyId);
}

// Overwrites AConstruction even when nothing is found, leaving a default record in it. Do not pass
// a variable whose contents are still needed after a failed search.
bool TFixedAssetConstructionRepository::FindConstruction(qint32 AId, TFixedAssetConstruction& AConstruction)
{
    const TFixedAssetConstructions found = SelectConstructions(QStringLiteral("b.id = :id"), AId);
    AConstruction = found.isEmpty() ? TFixedAssetConstruction() : found.first();
    return !found.isEmpty();
}

// Proposes one more than the highest number of that year and leaves gaps unfilled: with
// BUD/2024/007 and BUD/2024/012 stored the result is BUD/2024/013. Nothing is reserved;
// SaveConstruction makes the check for duplicates.
QString TFixedAssetConstructionRepository::NextNumber(qint32 ACompanyId, int AYear)
{
    const QString prefix = Format(QStringLiteral("BUD/%d/"), AYear);
    qint64 highest = 0;
    for (const TFixedAssetConstruction& c : GetConstructions(ACompanyId)) {
        if (!c.Number.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString rest = c.Number.mid(prefix.size());
        bool ok = false;
        const qint64 n = rest.toLongLong(&ok);
        // A number with letters after the prefix, such as BUD/2024/12A, fails the conversion and
        // is ignored. The conversion would accept a leading sign, so those are excluded
        // separately.
        if (ok && !rest.startsWith(u'+') && !rest.startsWith(u'-') && n > highest)
            highest = n;
    }
    // Pads to at least three digits: 1 gives 001, while 1000 is written in full. With no matching
    // number the first one is 001.
    return prefix + Format(QStringLiteral("%.3d"), int(highest + 1));
}

// Inserts when Id is 0 and updates otherwise, and the required right follows the same split. The
// work is done on a copy, so an exception leaves the caller's record unchanged.
void TFixedAssetConstructionRepository::SaveConstruction(TFixedAssetConstruction& AConstruction, const QString& AUser)
{
    BcRequire(AConstruction.Id == 0 ? upAdd : upEdit);
    TFixedAssetConstruction c = AConstruction;
    RequireCompany(c.CompanyId);
    if (!SchemaExists())
        throw EFixedAssetError(QStringLiteral("Baza nie ma tabel środków trwałych w budowie - uruchom aktualizację bazy."));
    c.Number = c.Number.trimmed();
    c.Name = c.Name.trimmed();
    c.Notes = c.Notes.trimmed();
    c.StartDate = DateOf(c.StartDate);
    const QString message = ValidateConstruction(c);
    if (!message.isEmpty())
        throw EFixedAssetError(message);
    // Numbers are unique within one company, ignoring case, so bud/2024/001 clashes with
    // BUD/2024/001. The record's own row is skipped, otherwise saving it again under its number
    // would fail.
    for (const TFixedAssetConstruction& other : GetConstructions(c.CompanyId))
        if (other.Id != c.Id && other.Number.compare(c.Number, Qt::CaseInsensitive) == 0)
            throw EFixedAssetError(Format(QStringLiteral("Numer %s ma już środek trwały w budowie %s."), c.Number, other.Name));

    const TDateTime now = Now();
    if (c.Id != 0) {
        TFixedAssetConstruction stored;
        if (!FindConstruction(c.Id, stored))
            throw EFixedAssetError(QStringLiteral("Środek trwały w budowie został w międzyczasie usunięty."));
        if (stored.CompanyId != c.CompanyId)
            throw EFixedAssetError(QStringLiteral("Nie można przenieść środka trwałego w budowie do innej firmy."));
        // The caller's version must match the stored one, or edits made since the record was read
        // would be overwritten without notice.
        if (stored.Version != c.Version)
            throw EFixedAssetError(BcConflict);
        TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("srodek_trwaly_budowa"),
                                                      DbColumnList(QStringLiteral("numer, nazwa, data_rozpoczecia, uwagi, zmienil, data_modyfikacji"))));
        SetParamText(q, QStringLiteral("numer"), c.Number);
        SetParamText(q, QStringLiteral("nazwa"), c.Name);
        SetParamDate(q, QStringLiteral("data_rozpoczecia"), c.StartDate);
        SetParamText(q, QStringLiteral("uwagi"), c.Notes);
        BindDbAudit(q, TDbAudit{AUser, now});
        // The version is passed on to the update as well. The handler gives a conflict found there
        // the same message as the check above.
        DbExecVersionedUpdate(q, QStringLiteral("srodek_trwaly_budowa"), c.Id, stored.Version,
                              [](const QString&) { throw EFixedAssetError(BcConflict); });
    } else {
        c.Id = DbInsertReturningId(*FConnection, QStringLiteral("srodek_trwaly_budowa"),
                                   DbColumnList(QStringLiteral("id_firma, numer, nazwa, data_rozpoczecia, uwagi, utworzyl, data_utworzenia, wersja")),
                                   [&](TDbQuery& q) {
                                       SetParamInt(q, QStringLiteral("id_firma"), c.CompanyId);
                                       SetParamText(q, QStringLiteral("numer"), c.Number);
                                       SetParamText(q, QStringLiteral("nazwa"), c.Name);
                                       SetParamDate(q, QStringLiteral("data_rozpoczecia"), c.StartDate);
                                       SetParamText(q, QStringLiteral("uwagi"), c.Notes);
                                       SetParamText(q, QStringLiteral("utworzyl"), AUser);
                                       SetParamDateTime(q, QStringLiteral("data_utworzenia"), now);
                                       SetParamInt(q, QStringLiteral("wersja"), 1);
                                   });
    }
    // Read again so that the caller receives the stored version and the current totals; without
    // the new version a second save of the same record would be taken for a conflict. A separate
    // variable is needed because a failed search clears its argument, and then the copy in c is
    // returned.
    TFixedAssetConstruction back;
    AConstruction = FindConstruction(c.Id, back) ? back : c;
}

// A missing construction is no error, so deleting twice is harmless. Outlays and write-offs go
// with the construction, but a transfer blocks the deletion because an asset card was created from
// it.
void TFixedAssetConstructionRepository::DeleteConstruction(qint32 AId)
{
    BcRequire(upDelete);
    TFixedAssetConstruction c;
    if (!FindConstruction(AId, c))
        return;
    RequireCompany(c.CompanyId);
    if (c.Transferred > Currency())
        throw EFixedAssetError(Format(QStringLiteral("Nie można usunąć %s - część nakładów przeniesiono na środki trwałe. "
                                                     "Najpierw usuń przeniesienie."),
                                      ConstructionDisplayText(c)));
    RunInTransaction(*FConnection, [&] {
        // Movements are deleted before the construction they refer to, in one transaction, so
        // neither is removed without the other.
        for (const char* sql : {"DELETE FROM srodek_trwaly_budowa_pozycja WHERE id_srodek_trwaly_budowa = :id",
                                "DELETE FROM srodek_trwaly_budowa WHERE id = :id"}) {
            TDbQuery d(*FConnection, QString::fromLatin1(sql));
            SetParamInt(d, QStringLiteral("id"), AId);
            d.ExecSQL();
        }
    });
}

// Rows come ordered by day and then by id. ABind must set every parameter that ACondition names,
// as nothing is bound here.
TFixedAssetConstructionItems TFixedAssetConstructionRepository::SelectItems(const QString& ACondition,
                                                                           const std::function<void(TDbQuery&)>& ABind)
{
    if (!SchemaExists())
        return {};
    TDbQuery q(*FConnection, BcItemSelect + ACondition + QStringLiteral(" ORDER BY p.data, p.id"));
    ABind(q);
    TFixedAssetConstructionItems r;
    TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TFixedAssetConstructionItem i;
        i.Id = row.Int("id");
        i.ConstructionId = row.Int("id_srodek_trwaly_budowa");
        i.Date = BcDay(row, "data");
        i.Kind = ConstructionItemKindFromCode(row.Int("rodzaj"));
        i.Amount = row.Money("kwota");
        i.AssetId = row.Int("id_srodek_trwaly");
        i.PurchaseInvoiceId = row.Int("id_faktura_zakupu");
        i.Document = row.Text("dokument");
        i.Description = row.Text("opis");
        i.CreatedBy = row.Text("utworzyl");
        i.CreatedAt = BcTime(row, "data_utworzenia");
        i.CompanyId = row.Int("id_firma");
        i.ConstructionNumber = row.Text("numer");
        i.ConstructionName = row.Text("nazwa");
        i.AssetNumber = row.Text("numer_inwentarzowy");
        r.append(i);
    }
    return r;
}

TFixedAssetConstructionItems TFixedAssetConstructionRepository::GetItems(qint32 AConstructionId)
{
    return SelectItems(QStringLiteral("p.id_srodek_trwaly_budowa = :id"),
                       [&](TDbQuery& q) { SetParamInt(q, QStringLiteral("id"), AConstructionId); });
}

TFixedAssetConstructionItems TFixedAssetConstructionRepository::Movements(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo)
{
    // The end day is included whatever its time: compared below the next day.
    return SelectItems(QStringLiteral("b.id_firma = :id AND p.data >= :od AND p.data < :do_po"), [&](TDbQuery& q) {
        SetParamInt(q, QStringLiteral("id"), ACompanyId);
        SetParamDate(q, QStringLiteral("od"), DateOf(AFrom));
        SetParamDate(q, QStringLiteral("do_po"), DateOf(ATo) + 1);
    });
}

Currency TFixedAssetConstructionRepository::BalanceAt(qint32 AConstructionId, TDateTime ADay)
{
    return ConstructionBalanceAt(GetItems(AConstructionId), ADay);
}

// Writes the row without any checks. The caller must have validated the fields, tested the balance
// and, for a transfer, set AssetId to a saved card.
qint32 TFixedAssetConstructionRepository::InsertItem(const TFixedAssetConstructionItem& AItem)
{
    return DbInsertReturningId(*FConnection, QStringLiteral("srodek_trwaly_budowa_pozycja"),
                               DbColumnList(QStringLiteral("id_srodek_trwaly_budowa, data, rodzaj, kwota, id_srodek_trwaly, id_faktura_zakupu, "
                                                           "dokument, opis, utworzyl, data_utworzenia")),
                               [&](TDbQuery& q) {
                                   SetParamInt(q, QStringLiteral("id_srodek_trwaly_budowa"), AItem.ConstructionId);
                                   SetParamDate(q, QStringLiteral("data"), AItem.Date);
                                   SetParamInt(q, QStringLiteral("rodzaj"), ConstructionItemKindCode(AItem.Kind));
                                   SetParamCurrencyAsFloat(q, QStringLiteral("kwota"), AItem.Amount);
                                   SetParamInt(q, QStringLiteral("id_srodek_trwaly"), AItem.AssetId, true);
                                   SetParamInt(q, QStringLiteral("id_faktura_zakupu"), AItem.PurchaseInvoiceId);
                                   SetParamText(q, QStringLiteral("dokument"), AItem.Document);
                                   SetParamText(q, QStringLiteral("opis"), AItem.Description);
                                   SetParamText(q, QStringLiteral("utworzyl"), AItem.CreatedBy);
                                   SetParamDateTime(q, QStringLiteral("data_utworzenia"), AItem.CreatedAt);
                               });
}

void TFixedAssetConstructionRepository::AddItem(TFixedAssetConstructionItem& AItem, const QString& AUser)
{
    BcRequire(upAdd);
    const TFixedAssetConstruction c = RequireConstruction(AItem.ConstructionId);
    // Stored movements are not edited; a correction is a deletion and a new entry, and each of the
    // two goes through the balance check.
    if (AItem.Id != 0)
        throw EFixedAssetError(QStringLiteral("Zapisanego ruchu nie poprawia się - usuń go i dodaj ponownie."));
    // A transfer needs a new asset card, which TransferToAsset creates together with the movement.
    // Accepted here, it would reduce the balance with no card to hold the value.
    if (AItem.Kind == cikTransfer)
        throw EFixedAssetError(QStringLiteral("Przeniesienie na środek trwały - utwórz kartę środka trwałego (przenieś)."));
    TFixedAssetConstructionItem i = AItem;
    i.Date = DateOf(i.Date);
    i.Document = i.Document.trimmed();
    i.Description = i.Description.trimmed();
    // Only transfers point to a card, so whatever the caller left in this field is dropped.
    i.AssetId = 0;
    const QString message = ValidateConstructionItem(i);
    if (!message.isEmpty())
        throw EFixedAssetError(message);
    i.CreatedBy = AUser;
    i.CreatedAt = Now();
    // Tests the stored movements plus the new one before anything is written. An outlay can only
    // raise the balances, so in practice this stops write-offs, including backdated ones that
    // would leave a later transfer uncovered.
    BcCheckBalance(AddConstructionItem(GetItems(c.Id), i));
    i.Id = InsertItem(i);
    // Fills the fields that SelectItems reads through its join, so the caller can show the
    // movement without another query.
    i.CompanyId = c.CompanyId;
    i.ConstructionNumber = c.Number;
    i.ConstructionName = c.Name;
    AItem = i;
}

void TFixedAssetConstructionRepository::DeleteItem(qint32 AId)
{
    BcRequire(upDelete);
    const TFixedAssetConstructionItems found = SelectItems(QStringLiteral("p.id = :id"), [&](TDbQuery& q) { SetParamInt(q, QStringLiteral("id"), AId); });
    if (found.isEmpty())
        return;
    const TFixedAssetConstructionItem item = found.first();
    RequireConstruction(item.ConstructionId);
    TFixedAssetConstructionItems others;
    // Builds the list as it would look after the deletion. With outlays of 100 and 50 followed by
    // a transfer of 120, removing the 50 would leave -20 on the transfer's day, so the deletion is
    // refused. Removing a transfer or write-off only raises the balances.
    for (const TFixedAssetConstructionItem& i : GetItems(item.ConstructionId))
        if (i.Id != AId)
            others.append(i);
    BcCheckBalance(others);
    TFixedAsset card;
    if (item.Kind == cikTransfer && item.AssetId != 0 && FAssets->FindById(item.AssetId, card)) {
        // The register deletes the card with the transfers pointing to it, and refuses a card with posted write-offs.
        FAssets->Delete(item.AssetId);
        return;
    }
    // Reached by outlays, write-offs and transfers whose card is no longer found; a transfer with
    // an existing card has already returned above.
    TDbQuery d(*FConnection, QStringLiteral("DELETE FROM srodek_trwaly_budowa_pozycja WHERE id = :id"));
    SetParamInt(d, QStringLiteral("id"), AId);
    d.ExecSQL();
}

TFixedAssetConstructionItem TFixedAssetConstructionRepository::TransferToAsset(qint32 AConstructionId, TDateTime ADay, Currency AAmount,
                                                                               TFixedAsset& AAsset, const QString& AUser)
{
    BcRequire(upAdd);
    const TFixedAssetConstruction c = RequireConstruction(AConstructionId);
    if (AAsset.Id != 0)
        throw EFixedAssetError(QStringLiteral("Przeniesienie tworzy nową kartę środka trwałego."));
    if (AAsset.CompanyId != c.CompanyId)
        throw EFixedAssetError(QStringLiteral("Karta środka trwałego musi należeć do firmy inwestycji."));
    const TDateTime day = DateOf(ADay);
    const TFixedAssetConstructionItems stored = GetItems(c.Id);
    // An amount of 0 means the whole balance on that day, not an empty transfer. Later movements
    // still count in the check below: with outlays of 100 and a write-off of 40 dated after the
    // transfer, a default of 100 is refused, because the write-off's day would end at -40.
    const Currency amount = AAmount.IsZero() ? ConstructionBalanceAt(stored, day) : AAmount;

    TFixedAssetConstructionItem i;
    i.ConstructionId = c.Id;
    i.Date = day;
    i.Kind = cikTransfer;
    i.Amount = amount;
    i.Document = AAsset.Document.trimmed();
    i.Description = AAsset.Name.trimmed();
    i.CreatedBy = AUser;
    i.CreatedAt = Now();
    const QString message = ValidateConstructionItem(i);
    // With the default amount, a day without an open balance gives 0 or less, so the message
    // speaks of missing outlays instead of asking for an amount.
    if (!message.isEmpty())
        throw EFixedAssetError(amount <= Currency() ? QStringLiteral("Brak nakładów do przeniesienia na dzień przeniesienia.") : message);
    BcCheckBalance(AddConstructionItem(stored, i));

    TFixedAsset card = AAsset;
    // The transferred amount replaces any initial value the caller had set, so the card starts
    // with exactly what leaves the construction.
    card.InitialValue = amount;
    card.Source = asProduction;
    if (card.Document.trimmed().isEmpty())
        card.Document = c.Number;
    // The card and its transfer land together; the caller's card changes only when both are stored.
    RunInTransaction(*FConnection, [&] {
        // The card is saved first because the movement needs its id. If the insert then fails, the
        // transaction takes the card back too.
        FAssets->Save(card);
        i.AssetId = card.Id;
        i.Id = InsertItem(i);
    });
    i.CompanyId = c.CompanyId;
    i.ConstructionNumber = c.Number;
    i.ConstructionName = c.Name;
    i.AssetNumber = card.InventoryNumber;
    AAsset = card;
    return i;
}
