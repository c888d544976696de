/*
 * Turns approved journal documents into settlement items and clearings, and lets users pair or
 * compensate items by hand. The journal calls CheckDocument, which returns an error text, and
 * DocumentApproved, which opens an item or writes a clearing for the entries on settlement
 * accounts, posts realised FX differences and then pairs what registered claim functions name. No
 * balance is stored: SettlementQuery sums the clearings at each read, so a balance read before a
 * clearing is inserted is out of date afterwards. Book values must therefore be taken before the
 * insert. The repository borrows the journal repository and works on its connection.
 */
#include "ledger/core/uKrSettlementRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbRow.h"
#include "db/uDbWrite.h"
#include "ledger/core/uKrAccess.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <QHash>
#include <QPair>
#include <algorithm>
#include <cmath>

namespace {

// Zero stands for no date and is kept; other values lose their time of day, so dates compare by
// day.
TDateTime KrSDay(TDateTime AValue) { return AValue == 0 ? 0 : DateOf(AValue); }

// InsertSettlement stores an empty code for PLN items, so two PLN items match here as two empty
// strings.
bool KrSSameCurrency(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// A static inside the function is created at the first call, so other units can register during
// their own start-up whatever the order of initialisation. The list is shared by all repository
// instances.
QList<QPair<QString, TKrSettlementClaimFunc>>& KrSClaimList()
{
    static QList<QPair<QString, TKrSettlementClaimFunc>> list;
    return list;
}

} // namespace

void TKrSettlementRepository::RegisterClaims(const QString& AName, TKrSettlementClaimFunc AFunc)
{
    auto& list = KrSClaimList();
    for (auto& item : list)
        if (item.first == AName) {
            // Registering a known name replaces its function in place, so repeated registration
            // neither runs a claim twice nor changes the order in which claims are collected.
            item.second = std::move(AFunc);
            return;
        }
    if (AFunc)
        list.append({AName, std::move(AFunc)});
}

void TKrSettlementRepository::UnregisterClaims(const QString& AName)
{
    auto& list = KrSClaimList();
    // Goes from the end so that a removal does not shift the positions still to be visited.
    for (int i = list.size() - 1; i >= 0; --i)
        if (list.at(i).first == AName)
            list.removeAt(i);
}

// ---- Registration ----

bool RegisterKrSettlementModule()
{
    // The settlement tables have foreign keys to journal tables, so the journal's migrations have
    // to be known first.
    RegisterKrJournalMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    // The guard makes repeated calls harmless for the migrator: the two steps are added once,
    // while the handlers below are registered again under the same name.
    if (!m.HasModule(KrSettlementModule)) {
        m.AddProc(KrSettlementModule, 1, QStringLiteral("Księgi rachunkowe: rozrachunki, rozliczenia, ustawienia różnic kursowych"),
                  CreateKrSettlementTablesV1);
        m.AddProc(KrSettlementModule, 2,
                  QStringLiteral("Księgi rachunkowe: wycena walut na dzień bilansowy, przeniesienie rozrachunków bilansem otwarcia"),
                  AddKrSettlementValuationV2);
    }
    // The check runs on a short-lived repository built over the journal repository that is
    // checking the document, so it reads through the same connection.
    TKrJournalRepository::RegisterDocumentCheck(KrSettlementModule, [](TKrJournalRepository& AJournals, const TKrDocument& ADocument) {
        TKrSettlementRepository r(&AJournals);
        return r.CheckDocument(ADocument);
    });
    // Built the same way, so the items and clearings are written on the connection that is
    // approving the document.
    TKrJournalRepository::RegisterApproveHandler(
        KrSettlementModule, [](TKrJournalRepository& AJournals, const TKrDocument& ADocument, const QString& AUser) {
            TKrSettlementRepository r(&AJournals);
            r.DocumentApproved(ADocument, AUser);
        });
    return true;
}

// Takes away the two journal hooks. The migration steps and the claim functions stay registered.
void UnregisterKrSettlementModule()
{
    TKrJournalRepository::UnregisterDocumentCheck(KrSettlementModule);
    TKrJournalRepository::UnregisterApproveHandler(KrSettlementModule);
}

// ---- Frame ----

TKrSettlementRepository::TKrSettlementRepository(TKrJournalRepository* AJournals)
    : FJournals(AJournals), FConnection(nullptr), FIsSqlServer(false)
{
    // The null test has to come before the first use of the pointer, which is why the connection
    // is set here and not in the initialiser list. The journal repository is borrowed, so it must
    // outlive this object.
    if (!AJournals)
        throw EArgumentNilException(QStringLiteral("Repozytorium rozrachunków wymaga repozytorium dziennika."));
    FConnection = &AJournals->Connection();
    FIsSqlServer = IsSqlServer(*FConnection);
}

std::unique_ptr<TDbQuery> TKrSettlementRepository::NewQuery(const QString& ASql) const { return FJournals->Core().NewQuery(ASql); }

TDateTime TKrSettlementRepository::Now() const { return FJournals->Core().CurrentTime(); }

// CheckDocument, DocumentApproved and ItemsOfSource ask this first, so the journal keeps working
// in a database where the settlement tables have not been created.
bool TKrSettlementRepository::SchemaExists() { return TableExists(*FConnection, QStringLiteral("kr_rozrachunek")); }

void TKrSettlementRepository::CreateSchema()
{
    // The journal's tables come first because the settlement tables refer to them; the module must
    // also be registered before the migrator can be asked to migrate it.
    FJournals->CreateSchema();
    RegisterKrSettlementModule();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, KrSettlementModule, error))
        throw EKrError(error);
}

// ---- Settings ----

TKrSettlementSettings TKrSettlementRepository::GetSettings(qint32 ACompanyId)
{
    // Starts from the defaults and overwrites them if a row exists, so callers get usable accounts
    // either way. Id 0 in the result means that nothing is stored for the company.
    TKrSettlementSettings s = KrDefaultSettlementSettings(ACompanyId);
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_rozrachunki_ustawienia WHERE id_firma = :id_firma"));
    const TDbRow qRow(*q);
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    q->Open();
    if (!q->Eof()) {
        s.Id = qRow.Int("id");
        s.FxGainAccount = qRow.Text("konto_roznic_dodatnich");
        s.FxLossAccount = qRow.Text("konto_roznic_ujemnych");
        s.Version = qRow.Int("wersja");
    }
    return s;
}

void TKrSettlementRepository::SaveSettings(TKrSettlementSettings& ASettings, const QString& AUser)
{
    // The right asked for is that of editing accounts, not the one for settlements, because the
    // settings choose accounts of the chart.
    RequireKrPermission(KrFunctionAccounts, upEdit);
    // Numbers are normalized before validation and in the caller's record, so what is checked,
    // stored and shown afterwards is the same text.
    ASettings.FxGainAccount = NormalizeAccountNumber(ASettings.FxGainAccount);
    ASettings.FxLossAccount = NormalizeAccountNumber(ASettings.FxLossAccount);
    const QString error = ASettings.Validate();
    if (!error.isEmpty())
        throw EKrError(error);
    FJournals->Core().RequireBooksCompany(ASettings.CompanyId);
    const TKrSettlementSettings stored = GetSettings(ASettings.CompanyId);
    const QString conflict = QStringLiteral("Ustawienia rozrachunków zmienił w międzyczasie inny użytkownik. Odśwież dane.");
    if (stored.Id != 0) {
        // ASettings carries the version its reader saw. A different stored version means that
        // someone has saved since, and writing now would lose that change.
        if (ASettings.Id != 0 && ASettings.Version != stored.Version)
            throw EKrConflictError(conflict);
        // The version compared above goes into the statement, so a save of another workstation in between
        // is found here too.
        auto q = NewQuery(QStringLiteral(
            "UPDATE kr_rozrachunki_ustawienia SET konto_roznic_dodatnich = :plus, konto_roznic_ujemnych = :minus, "
            "zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 WHERE id = :id AND wersja = :wersja"));
        SetParamText(*q, QStringLiteral("plus"), ASettings.FxGainAccount);
        SetParamText(*q, QStringLiteral("minus"), ASettings.FxLossAccount);
        SetParamText(*q, QStringLiteral("zmienil"), AUser);
        SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), Now());
        // The id and version parameters are left to this helper. The callback turns an update that
        // finds no matching version into the same conflict error as above.
        DbExecVersionedUpdate(*q, QStringLiteral("kr_rozrachunki_ustawienia"), stored.Id, stored.Version,
                              [&](const QString&) { throw EKrConflictError(conflict); });
        ASettings.Id = stored.Id;
        // Follows the wersja + 1 of the statement, so the caller can save the same record again
        // without reading it back.
        ASettings.Version = stored.Version + 1;
        return;
    }
    // The first save for a company. If two workstations get here together, the unique constraint
    // on id_firma lets one row in and the other insert fails.
    auto q = NewQuery(FJournals->Core().InsertStatement(
        QStringLiteral("kr_rozrachunki_ustawienia"),
        QStringLiteral("id_firma, konto_roznic_dodatnich, konto_roznic_ujemnych, utworzyl, data_utworzenia, wersja"),
        QStringLiteral(":id_firma, :plus, :minus, :utworzyl, :data_utworzenia, 1")));
    SetParamInt(*q, QStringLiteral("id_firma"), ASettings.CompanyId);
    SetParamText(*q, QStringLiteral("plus"), ASettings.FxGainAccount);
    SetParamText(*q, QStringLiteral("minus"), ASettings.FxLossAccount);
    SetParamText(*q, QStringLiteral("utworzyl"), AUser);
    SetParamDateTime(*q, QStringLiteral("data_utworzenia"), Now());
    ASettings.Id = FJournals->Core().ExecuteInsert(*q);
    ASettings.Version = 1;
}

// ---- Reading items and clearings ----

QString TKrSettlementRepository::SettlementQuery(const QString& ACondition, bool AAsOf, bool ALocked) const
{
    // The date limit goes into both sums, so the PLN and currency balances describe the same
    // moment. Whoever passes AAsOf must bind :rozliczenia_do, to the day after the last one wanted
    // since the comparison is strict.
    const QString f = AAsOf ? QStringLiteral(" AND c.data < :rozliczenia_do") : QString();
    // Locked: the item and its clearings stay held until the transaction ends (SQL Server's hints).
    const QString lock = ALocked ? DbUpdateLockHint(*FConnection) : QString();
    // Each sum has its own subquery, so an item gives one row however many clearings it has;
    // COALESCE makes an item without clearings settled by 0 rather than NULL. ACondition is
    // inserted as SQL text and may end with ORDER BY, so values belong in parameters.
    return QStringLiteral("SELECT r.*, k.numer AS numer_konta, k.nazwa AS nazwa_konta, (SELECT (COALESCE(SUM(c.kwota), 0) + 0.0) "
                          "FROM kr_rozliczenie c")
           + lock + QStringLiteral(" WHERE c.id_kr_rozrachunek = r.id") + f
           + QStringLiteral(") AS rozliczono, (SELECT (COALESCE(SUM(c.kwota_waluta), 0) + 0.0) FROM kr_rozliczenie c") + lock
           + QStringLiteral(" WHERE c.id_kr_rozrachunek = r.id") + f
           + QStringLiteral(") AS rozliczono_waluta FROM kr_rozrachunek r") + lock
           + QStringLiteral(" JOIN kr_konto k ON k.id = r.id_kr_konto WHERE ") + ACondition;
}

TKrSettlement TKrSettlementRepository::GetSettlementLocked(qint32 AId)
{
    // Pair and PairClaims read through this just before writing, so that the limit is worked out
    // from the current balance and not from a copy taken earlier.
    auto q = NewQuery(SettlementQuery(QStringLiteral("r.id = :id"), false, true));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Eof())
        throw EKrError(Format(QStringLiteral("Nie znaleziono rozrachunku (id %d)."), AId));
    return ReadSettlement(*q);
}

// Expects a row of SettlementQuery, because the account number and name and the two settled totals
// come from aliases that the plain table does not have.
TKrSettlement TKrSettlementRepository::ReadSettlement(const TDbQuery& Q) const
{
    const TDbRow QRow(Q);
    TKrSettlement s;
    s.Id = QRow.Int("id");
    s.CompanyId = QRow.Int("id_firma");
    s.YearId = QRow.Int("id_kr_rok");
    s.AccountId = QRow.Int("id_kr_konto");
    s.AccountNumber = QRow.Text("numer_konta");
    s.AccountName = QRow.Text("nazwa_konta");
    s.ContractorId = QRow.Int("id_kontrahent");
    s.EntryId = QRow.Int("id_kr_zapis");
    s.DocumentId = QRow.Int("id_kr_dokument");
    s.DocumentNumber = QRow.Text("numer_dokumentu");
    s.DocumentDate = KrSDay(QRow.DateTime("data_dokumentu"));
    s.PostingDate = KrSDay(QRow.DateTime("data_ksiegowania"));
    s.DueDate = KrSDay(QRow.DateTime("termin"));
    s.Side = KrSideFromDb(QRow.Int("strona"));
    s.Amount = KrFieldAsCurrency(QRow.Field("kwota"));
    s.CurrencyCode = QRow.Text("waluta");
    s.CurrencyAmount = KrFieldAsCurrency(QRow.Field("kwota_waluta"));
    s.Rate = KrFieldAsRate(Q, QStringLiteral("kurs"));
    s.Description = QRow.Text("opis");
    // Rounded so that a stray fraction from the SQL sum cannot keep an item open, as IsOpen tests
    // for exactly zero.
    s.SettledAmount = RoundAmount(KrFieldAsCurrency(QRow.Field("rozliczono")));
    s.SettledCurrencyAmount = RoundAmount(KrFieldAsCurrency(QRow.Field("rozliczono_waluta")));
    s.PreviousId = QRow.Int("id_kr_rozrachunek_poprzedni");
    s.Version = QRow.Int("wersja");
    return s;
}

// Needs the columns id_dokumentu and numer_dokumentu next to those of the table, so a query over
// clearings alone has to supply them, as DeletePair does with NULLs.
TKrClearing TKrSettlementRepository::ReadClearing(const TDbQuery& Q) const
{
    const TDbRow QRow(Q);
    TKrClearing c;
    c.Id = QRow.Int("id");
    c.SettlementId = QRow.Int("id_kr_rozrachunek");
    c.EntryId = QRow.Int("id_kr_zapis");
    c.DocumentId = QRow.Int("id_dokumentu");
    c.DocumentNumber = QRow.Text("numer_dokumentu");
    c.CounterSettlementId = QRow.Int("id_kr_rozrachunek_przeciwny");
    c.PairId = QRow.Int("id_kr_rozliczenie_para");
    c.Amount = KrFieldAsCurrency(QRow.Field("kwota"));
    c.CurrencyAmount = KrFieldAsCurrency(QRow.Field("kwota_waluta"));
    c.ClearingDate = KrSDay(QRow.DateTime("data"));
    c.FxDocumentId = QRow.Int("id_kr_dokument_roznicy");
    c.Valuation = QRow.Int("wycena") == 1;
    c.CreatedBy = QRow.Text("utworzyl");
    c.CreatedAt = QRow.DateTime("data_utworzenia");
    return c;
}

// Builds the condition from the filter fields that are set, lets the database apply it and leaves
// the test for open items to the loop. The result is ordered by account number, document date and
// id, and GetAging takes its row order from that.
TKrSettlements TKrSettlementRepository::GetSettlements(qint32 ACompanyId, const TKrSettlementFilter& AFilter)
{
    QString condition = QStringLiteral("r.id_firma = :id_firma");
    if (AFilter.YearId != 0)
        condition += QStringLiteral(" AND r.id_kr_rok = :id_kr_rok");
    TKrAccount account;
    const bool byAccount = AFilter.AccountId != 0 && FJournals->Core().FindAccount(AFilter.AccountId, account);
    // The dash belongs to the pattern: account 201 brings 201 and 201-01 but not 2010. The year is
    // fixed as well, because each year has its own accounts and the same number can return.
    if (byAccount)
        condition += QStringLiteral(" AND k.id_kr_rok = :rok_konta AND (k.numer = :numer OR k.numer LIKE :prefix)");
    if (AFilter.ContractorId != 0)
        condition += QStringLiteral(" AND r.id_kontrahent = :id_kontrahent");
    // strona holds 1 for debit, which makes an item a receivable, and 2 for credit.
    if (AFilter.Kind == kkfReceivables)
        condition += QStringLiteral(" AND r.strona = 1");
    else if (AFilter.Kind == kkfLiabilities)
        condition += QStringLiteral(" AND r.strona = 2");
    // An as-of date restricts both the items, by posting date, and the clearings counted against
    // them. An item paid later thus shows the balance it had on that day.
    const bool asOf = AFilter.AsOfDate != 0;
    if (asOf)
        condition += QStringLiteral(" AND r.data_ksiegowania < :do");
    condition += QStringLiteral(" ORDER BY k.numer, r.data_dokumentu, r.id");

    auto q = NewQuery(SettlementQuery(condition, asOf));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(*q, QStringLiteral("id_kr_rok"), AFilter.YearId);
    if (byAccount) {
        SetParamInt(*q, QStringLiteral("rok_konta"), account.YearId);
        SetParamText(*q, QStringLiteral("numer"), account.Number);
        SetParamText(*q, QStringLiteral("prefix"), account.Number + QStringLiteral("-%"));
    }
    SetParamInt(*q, QStringLiteral("id_kontrahent"), AFilter.ContractorId);
    if (asOf) {
        // Strictly before the next day takes in the whole last day: for 31 March the limit is 1
        // April, so a clearing stored with a time of 18:00 on 31 March still counts.
        const TDateTime next = DateOf(AFilter.AsOfDate) + 1;
        SetParamDate(*q, QStringLiteral("do"), next);
        SetParamDate(*q, QStringLiteral("rozliczenia_do"), next);
    }
    TKrSettlements list;
    for (q->Open(); !q->Eof(); q->Next()) {
        TKrSettlement s = ReadSettlement(*q);
        // The test runs here because the balance is a computed sum and IsOpen has separate rules
        // for currency items, which SQL would have to repeat.
        if (!AFilter.OpenOnly || s.IsOpen())
            list.append(std::move(s));
    }
    return list;
}

bool TKrSettlementRepository::FindOne(const QString& ACondition, const QString& AParam, qint32 AValue,
                                      TKrSettlement& ASettlement, TDateTime AAsOfDate)
{
    // Cleared first, so that a miss leaves an empty record and not what the caller had in it
    // before.
    ASettlement = TKrSettlement();
    auto q = NewQuery(SettlementQuery(ACondition, AAsOfDate != 0));
    SetParamInt(*q, AParam, AValue);
    // The date limits the clearings counted, not the item itself: an item posted after AAsOfDate
    // is still found.
    if (AAsOfDate != 0)
        SetParamDate(*q, QStringLiteral("rozliczenia_do"), DateOf(AAsOfDate) + 1);
    q->Open();
    if (q->Eof())
        return false;
    ASettlement = ReadSettlement(*q);
    return true;
}

bool TKrSettlementRepository::FindSettlement(qint32 AId, TKrSettlement& ASettlement, TDateTime AAsOfDate)
{
    return FindOne(QStringLiteral("r.id = :id"), QStringLiteral("id"), AId, ASettlement, AAsOfDate);
}

// For callers that need the item to exist: a missing one throws, where FindSettlement returns
// false.
TKrSettlement TKrSettlementRepository::GetSettlement(qint32 AId)
{
    TKrSettlement s;
    if (!FindSettlement(AId, s))
        throw EKrError(Format(QStringLiteral("Nie znaleziono rozrachunku (id %d)."), AId));
    return s;
}

// There can be one item at most, as id_kr_zapis is unique. DocumentApproved uses this to find what
// a corrected entry once opened.
bool TKrSettlementRepository::FindByEntry(qint32 AEntryId, TKrSettlement& ASettlement)
{
    return FindOne(QStringLiteral("r.id_kr_zapis = :id_kr_zapis"), QStringLiteral("id_kr_zapis"), AEntryId, ASettlement);
}

// Finds the item of a later year that continues the given one. The ordering inside the condition
// makes the lowest id win if there are several.
bool TKrSettlementRepository::FindCarried(qint32 APreviousId, TKrSettlement& ASettlement)
{
    return FindOne(QStringLiteral("r.id_kr_rozrachunek_poprzedni = :poprzedni ORDER BY r.id"), QStringLiteral("poprzedni"),
                   APreviousId, ASettlement);
}

Currency TKrSettlementRepository::ValuationTotal(qint32 ASettlementId)
{
    // A signed sum: valuations that raised the item count as negative, and an equal reversal
    // brings the total back to 0.
    auto q = NewQuery(QStringLiteral(
        "SELECT (COALESCE(SUM(kwota), 0) + 0.0) AS suma FROM kr_rozliczenie WHERE id_kr_rozrachunek = :id AND wycena = 1"));
    const TDbRow qRow(*q);
    SetParamInt(*q, QStringLiteral("id"), ASettlementId);
    q->Open();
    return RoundAmount(KrFieldAsCurrency(qRow.Field("suma")));
}

bool TKrSettlementRepository::IsValuationDocument(const TKrDocument& ADocument)
{
    // The table appears with the second migration step, so a database that has just the first one
    // has no valuations, and querying them there would fail.
    if (ADocument.Source != kskFxDifference || !TableExists(*FConnection, QStringLiteral("kr_wycena")))
        return false;
    auto q = NewQuery(QStringLiteral(
        "SELECT COUNT(*) FROM kr_wycena WHERE id_kr_dokument IN (:a, :b) OR id_kr_dokument_odwrocenia IN (:c, :d)"));
    // A correction of a valuation document counts as a valuation too. For an ordinary document the
    // second id repeats its own, so the IN list needs no other form.
    const qint32 corrected = ADocument.CorrectedDocumentId != 0 ? ADocument.CorrectedDocumentId : ADocument.Id;
    SetParamInt(*q, QStringLiteral("a"), ADocument.Id);
    SetParamInt(*q, QStringLiteral("b"), corrected);
    SetParamInt(*q, QStringLiteral("c"), ADocument.Id);
    SetParamInt(*q, QStringLiteral("d"), corrected);
    q->Open();
    return q->Fields(0).AsInt64() > 0;
}

TKrAccount TKrSettlementRepository::GetFxAccount(qint32 AYearId, bool AGain)
{
    TKrYear year;
    // The year leads to the company, whose settings hold account numbers and not ids. The number
    // is then looked up in that year's chart, so the same settings serve each year as long as the
    // account exists there. A missing account throws, which stops the operation that needed the
    // posting.
    if (!FJournals->Core().FindYear(AYearId, year))
        throw EKrError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AYearId));
    const TKrSettlementSettings settings = GetSettings(year.CompanyId);
    const QString number = AGain ? settings.FxGainAccount : settings.FxLossAccount;
    TKrAccount account;
    if (!FJournals->Core().FindAccountByNumber(AYearId, number, account))
        throw EKrError(Format(QStringLiteral("Brak konta %s różnic kursowych (%s) w planie kont roku %s - dodaj je albo "
                                             "zmień ustawienia rozrachunków."),
                              number, AGain ? QStringLiteral("dodatnich") : QStringLiteral("ujemnych"), year.DisplayName()));
    return account;
}

TKrClearings TKrSettlementRepository::GetClearings(qint32 ASettlementId)
{
    // LEFT JOINs keep the manual pairings, which have no journal entry; an inner join would drop
    // them, and SettledAtBookRate would then count too little as settled.
    auto q = NewQuery(QStringLiteral(
        "SELECT c.*, d.id AS id_dokumentu, d.numer AS numer_dokumentu FROM kr_rozliczenie c LEFT JOIN kr_zapis z ON "
        "z.id = c.id_kr_zapis LEFT JOIN kr_dokument d ON d.id = z.id_kr_dokument WHERE c.id_kr_rozrachunek = :id "
        "ORDER BY c.data, c.id"));
    SetParamInt(*q, QStringLiteral("id"), ASettlementId);
    TKrClearings list;
    for (q->Open(); !q->Eof(); q->Next())
        list.append(ReadClearing(*q));
    return list;
}

// Changes the due date and description, with the version counter guarding against another user's
// save. A due date of 0 removes the date.
void TKrSettlementRepository::SetDueDate(qint32 AId, TDateTime ADueDate, const QString& ADescription, qint32 AVersion,
                                         const QString& AUser)
{
    RequireKrPermission(KrFunctionSettlements, upEdit);
    const TKrSettlement s = GetSettlement(AId);
    FJournals->Core().RequireBooksCompany(s.CompanyId);
    const QString description = ADescription.trimmed();
    if (description.size() > 500)
        throw EKrError(Format(QStringLiteral("Opis rozrachunku może mieć najwyżej %d znaków."), 500));
    const TDateTime due = KrSDay(ADueDate);
    // The comparison needs both dates. A due date equal to the document date is accepted.
    if (due != 0 && s.DocumentDate != 0 && s.DocumentDate > due)
        throw EKrError(QStringLiteral("Termin nie może być wcześniejszy niż data dokumentu."));
    auto q = NewQuery(QStringLiteral(
        "UPDATE kr_rozrachunek SET termin = :termin, opis = :opis, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
        "wersja = wersja + 1 WHERE id = :id AND wersja = :wersja"));
    SetParamDate(*q, QStringLiteral("termin"), due);
    SetParamText(*q, QStringLiteral("opis"), description);
    SetParamText(*q, QStringLiteral("zmienil"), AUser);
    SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), Now());
    // Uses the version the caller passed and not the one just read, so a change made while the
    // user was editing is noticed.
    DbExecVersionedUpdate(*q, QStringLiteral("kr_rozrachunek"), AId, AVersion, [&](const QString&) {
        throw EKrConflictError(Format(QStringLiteral("Rozrachunek %s zmienił w międzyczasie inny użytkownik. Odśwież dane."), s.DocumentNumber));
    });
}

// ---- Realised FX differences ----

TKrSettlement TKrSettlementRepository::BookBasis(const TKrSettlement& AItem)
{
    // Valuations move the book value, and later settlements are measured from the moved one. For
    // 100 EUR booked at 430 and valued up by 10 the valuation clearing is -10, so the basis is 430
    // - (-10) = 440. The returned copy is for calculation and is not written back.
    TKrSettlement b = AItem;
    if (b.IsCurrency())
        b.Amount = b.Amount - ValuationTotal(b.Id);
    return b;
}

// Works out what earlier clearings took from the item at its own rate, not at the rate of the
// payments. For 3 EUR booked at 10.00 with two clearings of 1 EUR it gives 2 EUR and 6.66 PLN,
// whatever PLN amounts were paid.
void TKrSettlementRepository::SettledAtBookRate(const TKrSettlement& AItem, Currency& ASettledCurrency, Currency& ASettledAmount)
{
    ASettledCurrency = Currency();
    ASettledAmount = Currency();
    // Protects the division in KrProportionalAmount and leaves both results at zero.
    if (AItem.CurrencyAmount.IsZero())
        return;
    for (const TKrClearing& c : GetClearings(AItem.Id)) {
        // Clearings without currency, such as valuations and FX differences, settle no part of the
        // currency amount. Valuations are already in the basis that BookValue passes.
        if (c.CurrencyAmount.IsZero())
            continue;
        ASettledCurrency += c.CurrencyAmount;
        // Rounded clearing by clearing, as BookShare rounds its parts, so the remainder given to
        // the closing part fits the sum of the shares before it.
        ASettledAmount += KrProportionalAmount(c.CurrencyAmount, AItem.Amount, AItem.CurrencyAmount);
    }
}

// The PLN value at which APart stands in the books: for 100 EUR booked at 430 and valued up to
// 440, a part of 50 EUR gives 220. It must be called before the clearing for APart is inserted, or
// that part would be counted as settled already.
Currency TKrSettlementRepository::BookValue(const TKrSettlement& AItem, Currency APart)
{
    const TKrSettlement b = BookBasis(AItem);
    Currency settledCurrency, settledAmount;
    SettledAtBookRate(b, settledCurrency, settledAmount);
    return b.BookShare(APart, settledCurrency, settledAmount);
}

qint32 TKrSettlementRepository::CreateFxDifferenceDocument(const TKrSettlement& AItem, Currency ADifference,
                                                           TDateTime APostingDate, const QString& ACaption, const QString& AUser)
{
    TKrSide side = ksDebit;
    Currency amount;
    bool gain = false;
    // The signed difference becomes a positive amount and a side. For a receivable over-cleared by
    // 10 this is a debit of 10 on its account and a credit of 10 on the gain account.
    KrFxDifferenceSide(AItem.Side, ADifference, side, amount, gain);
    // Looked up before the document is built, so a missing account stops the work before anything
    // is saved here.
    const TKrAccount fx = GetFxAccount(AItem.YearId, gain);

    TKrDocument d;
    InitKrDocument(d, AItem.CompanyId, AItem.YearId);
    d.Source = kskFxDifference;
    // The source kind and id tie the document to its item, and the kind is the first thing
    // IsValuationDocument tests.
    d.SourceId = AItem.Id;
    d.PostingDate = APostingDate;
    d.DocumentKind = QStringLiteral("PK");
    d.DocumentNumber = AItem.DocumentNumber;
    d.ContractorId = AItem.ContractorId;
    d.Description = Format(QStringLiteral("Różnica kursowa zrealizowana (%s) - rozrachunek %s %s, %s"),
                           gain ? QStringLiteral("dodatnia") : QStringLiteral("ujemna"), AItem.AccountNumber,
                           AItem.DocumentNumber, ACaption)
                        .left(500);
    const QString text = QStringLiteral("Różnica kursowa ") + AItem.DocumentNumber;
    const int first = d.AddEntry(side, AItem.AccountId, amount, text);
    // The link makes the approval of this document clear the item by the difference. After a
    // payment of 440 against 430 the balance is -10; the debit counts as -10 settled and brings it
    // to 0.
    d.Entries[first].SettlementId = AItem.Id;
    TKrAccount account;
    // An entry on a currency account gets the code and a rate, with 1 standing in when the item
    // has none. No currency amount is set, because the difference moves PLN value alone, and the
    // clearing is then skipped by SettledAtBookRate.
    if (FJournals->Core().FindAccount(AItem.AccountId, account) && account.IsCurrency()) {
        d.Entries[first].CurrencyCode = account.CurrencyCode;
        d.Entries[first].Rate = AItem.Rate > 0 ? AItem.Rate : 1;
    }
    // The same amount on the other side keeps the document balanced.
    d.AddEntry(KrSideOpposite(side), fx.Id, amount, text);
    // Part of the approval or pairing that made the difference, under the right that action checked.
    FJournals->SaveDocument(d, AUser, 0);
    return d.Id;
}

// ---- Items and clearings from postings ----

QString TKrSettlementRepository::CheckDocument(const TKrDocument& ADocument)
{
    // Returns the first problem as text for the user, or an empty string. The entries are checked
    // one by one and added up per item, then the sums are compared with the balances, and last the
    // accounts are tested for the settlement flag.
    if (!SchemaExists())
        return {};
    QHash<qint32, Currency> pln;
    QHash<qint32, Currency> currency;
    // Keeps the items in the order of the entries, since a QHash has no defined order and the item
    // reported first could otherwise change between runs.
    QList<qint32> order;
    TKrYear docYear;
    bool docYearRead = false;
    for (const TKrEntry& e : ADocument.Entries) {
        if (e.SettlementId == 0)
            continue;
        TKrSettlement s;
        if (!FindSettlement(e.SettlementId, s))
            return Format(QStringLiteral("Zapis %d: nie znaleziono rozrachunku (id %d)."), e.Lp, e.SettlementId);
        if (s.CompanyId != ADocument.CompanyId)
            return Format(QStringLiteral("Zapis %d: rozrachunek należy do innej firmy."), e.Lp);
        // Within one year the entry settles the item, so it must be on the item's own account.
        // Items of another year take the path below.
        if (s.YearId == ADocument.YearId) {
            if (s.AccountId != e.AccountId)
                return Format(QStringLiteral("Zapis %d: rozrachunek %s jest na koncie %s - zapis na koncie %s nie może go rozliczyć."),
                              e.Lp, s.DocumentNumber, s.AccountNumber, e.AccountNumber);
            if (!pln.contains(s.Id))
                order.append(s.Id);
            // Summed per item, because entries that fit one by one may not fit together: two of 60
            // against a balance of 100 make 120 and are refused.
            pln[s.Id] += KrClearingAmount(s.Side, e.Side, e.Amount);
            // An entry without the item's currency, such as an FX difference, adds nothing to the
            // currency sum and so does not come under the currency limit.
            if (s.IsCurrency() && KrSSameCurrency(e.CurrencyCode, s.CurrencyCode))
                currency[s.Id] += KrClearingAmount(s.Side, e.Side, e.CurrencyAmount);
            continue;
        }
        // A correction may name an item of an earlier year. DocumentApproved does not clear that
        // item with it, so there is nothing to limit here.
        if (ADocument.CorrectedDocumentId != 0)
            continue;
        if (ADocument.Source != kskOpeningBalance)
            return Format(QStringLiteral("Zapis %d: rozrachunek %s należy do innego roku obrotowego - rozrachunki roku "
                                         "poprzedniego przenosi bilans otwarcia."),
                          e.Lp, s.DocumentNumber);
        // The year is needed just for carrying items over, so it is read at the first such entry
        // and kept for the rest.
        if (!docYearRead) {
            FJournals->Core().FindYear(ADocument.YearId, docYear); // a missing year leaves Id 0, refused below
            docYearRead = true;
        }
        if (docYear.Id == 0 || docYear.PreviousYearId != s.YearId)
            return Format(QStringLiteral("Zapis %d: rozrachunek %s nie należy do roku poprzedzającego rok bilansu otwarcia."),
                          e.Lp, s.DocumentNumber);
        // Each year has its own account ids, so the number has to show that the item continues on
        // the same account.
        if (NormalizeAccountNumber(e.AccountNumber) != s.AccountNumber)
            return Format(QStringLiteral("Zapis %d: rozrachunek %s jest na koncie %s - przenosi go zapis na koncie o tym samym numerze."),
                          e.Lp, s.DocumentNumber, s.AccountNumber);
        if (s.IsCurrency() && !KrSSameCurrency(e.CurrencyCode, s.CurrencyCode))
            return Format(QStringLiteral("Zapis %d: rozrachunek %s jest w walucie %s - przenosi go zapis w tej walucie."), e.Lp,
                          s.DocumentNumber, s.CurrencyCode);
        // An item may be carried forward once. A second opening entry for it would show the same
        // debt twice in the new year.
        TKrSettlement carried;
        if (FindCarried(s.Id, carried))
            return Format(QStringLiteral("Zapis %d: rozrachunek %s został już przeniesiony do roku (dokument %s)."), e.Lp,
                          s.DocumentNumber, FJournals->DocumentNumber(carried.DocumentId));
    }
    for (qint32 id : order) {
        const TKrSettlement s = GetSettlement(id);
        // For a currency item the currency balance is the limit. Its PLN total may exceed the
        // booked amount when the rate has risen, and that excess becomes an FX difference on
        // approval.
        if (s.IsCurrency()) {
            if (!currency.contains(id))
                continue;
            const Currency total = currency.value(id);
            if (s.RemainingCurrency() < total)
                return Format(QStringLiteral("Kwota rozliczenia rozrachunku %s (%s %s) przekracza saldo do rozliczenia (%s %s)."),
                              s.DocumentNumber, FormatAmount(total), s.CurrencyCode, FormatAmount(s.RemainingCurrency()),
                              s.CurrencyCode);
        } else if (s.Remaining() < pln.value(id)) {
            return Format(QStringLiteral("Kwota rozliczenia rozrachunku %s (%s) przekracza saldo do rozliczenia (%s)."),
                          s.DocumentNumber, FormatAmount(pln.value(id)), FormatAmount(s.Remaining()));
        }
    }
    for (const TKrEntry& e : ADocument.Entries) {
        if (e.SettlementId == 0)
            continue;
        TKrAccount account;
        // An item on an account without the settlement flag would get no clearing, because
        // DocumentApproved passes over such entries.
        if (FJournals->Core().FindAccount(e.AccountId, account) && !account.Settlement)
            return Format(QStringLiteral("Zapis %d: konto %s nie jest rozrachunkowe - nie może rozliczać rozrachunku."), e.Lp,
                          account.Number);
    }
    return {};
}

// Goes through the entries on settlement accounts and decides for each whether it carries an item
// into a new year, clears an existing one or opens a new one. The pairing of claims comes last, as
// it needs the items opened in the loop.
void TKrSettlementRepository::DocumentApproved(const TKrDocument& ADocument, const QString& AUser)
{
    if (!SchemaExists())
        return;
    TKrDocument corrected;
    // A correction needs the original document to find the items that its entries opened.
    const bool hasCorrected = ADocument.CorrectedDocumentId != 0 && FJournals->FindDocument(ADocument.CorrectedDocumentId, corrected);
    const QString caption = Format(QStringLiteral("dokument %s"), FJournals->DocumentNumber(ADocument.Id));
    const bool valuation = IsValuationDocument(ADocument);

    for (const TKrEntry& e : ADocument.Entries) {
        TKrAccount account;
        if (!FJournals->Core().FindAccount(e.AccountId, account) || !account.Settlement)
            continue;
        qint32 i = e.SettlementId;
        if (i != 0) {
            TKrSettlement previous;
            // An item of another year cannot be cleared from this one. An opening balance
            // continues it as a new item linked to the old; in other cases the reference is
            // dropped and the entry is handled as if it had none.
            if (FindSettlement(i, previous) && previous.YearId != ADocument.YearId) {
                if (ADocument.Source == kskOpeningBalance && ADocument.CorrectedDocumentId == 0) {
                    InsertSettlement(ADocument, e, account, AUser, &previous);
                    continue;
                }
                i = 0;
            }
        }
        // The original entry is matched by line number and account. If it opened an item, the
        // correcting entry clears that item; without this match the storno would open a second
        // item on the opposite side and leave both unsettled.
        if (i == 0 && hasCorrected) {
            for (const TKrEntry& c : corrected.Entries) {
                if (c.Lp == e.Lp && c.AccountId == e.AccountId) {
                    TKrSettlement opened;
                    if (FindByEntry(c.Id, opened))
                        i = opened.Id;
                    break;
                }
            }
        }
        if (i == 0) {
            InsertSettlement(ADocument, e, account, AUser);
            continue;
        }
        // Read anew for each entry, so clearings written for earlier entries of this document are
        // already in the balance.
        const TKrSettlement s = GetSettlement(i);
        TKrClearing c;
        c.SettlementId = s.Id;
        c.EntryId = e.Id;
        c.Amount = KrClearingAmount(s.Side, e.Side, e.Amount);
        // Stays zero when the currencies differ or the item is in PLN, and then no exchange
        // difference is worked out below.
        if (s.IsCurrency() && KrSSameCurrency(e.CurrencyCode, s.CurrencyCode))
            c.CurrencyAmount = KrClearingAmount(s.Side, e.Side, e.CurrencyAmount);
        c.ClearingDate = ADocument.PostingDate;
        c.Valuation = valuation;
        // The balance may have shrunk since the document was checked, so it is compared again at
        // the moment of clearing. Negative amounts increase the item and need no limit, and
        // corrections are left out because they may reverse more than is open.
        if (e.SettlementId != 0 && ADocument.CorrectedDocumentId == 0) {
            const bool over = s.IsCurrency() ? c.CurrencyAmount > Currency() && c.CurrencyAmount > s.RemainingCurrency()
                                             : c.Amount > Currency() && c.Amount > s.Remaining();
            if (over)
                throw EKrError(Format(QStringLiteral("Kwota rozliczenia rozrachunku %s przekracza saldo do rozliczenia."),
                                      s.DocumentNumber));
        }
        Currency difference;
        // Compares the PLN of the posting with the book value of the same currency part: 50 EUR
        // paid at 4.40 against an item booked at 4.30 is 220 - 215 = 5. It has to be done before
        // the insert, since BookValue reads the stored clearings.
        if (!c.CurrencyAmount.IsZero())
            difference = c.Amount - BookValue(s, c.CurrencyAmount);
        // The clearing is saved first because it exists with or without a difference. The id of
        // the FX document is added afterwards, once there is one.
        const qint32 clearing = InsertClearing(c, AUser);
        if (!difference.IsZero())
            SetClearingFxDocument(clearing, CreateFxDifferenceDocument(s, difference, ADocument.PostingDate, caption, AUser));
    }
    // Part of the approval, under the right it checked: what the document says it paid is paired at once.
    if (ADocument.CorrectedDocumentId == 0 && !valuation && ADocument.Source != kskOpeningBalance)
        PairClaims(ADocument, AUser);
}

qint32 TKrSettlementRepository::SettlementContractor(const TKrDocument& ADocument, const TKrAccount& AAccount)
{
    // The order is the rule: public-law accounts have no contractor, then the document's
    // contractor counts, then the object of the account itself if its parent is a contractors'
    // dictionary. The result 0 is stored as NULL.
    TKrAccount parent;
    const bool hasParent = AAccount.ParentId != 0 && FJournals->Core().FindAccount(AAccount.ParentId, parent);
    // The VAT of a sale is owed to the tax office, not to the buyer the document names.
    if (KrIsPublicLawAccount(AAccount, hasParent ? parent.Dictionary : kdkNone))
        return 0;
    if (ADocument.ContractorId != 0)
        return ADocument.ContractorId;
    if (AAccount.ObjectId != 0 && hasParent && parent.Dictionary == kdkContractor)
        return AAccount.ObjectId;
    return 0;
}

qint32 TKrSettlementRepository::InsertSettlement(const TKrDocument& D, const TKrEntry& E, const TKrAccount& A,
                                                 const QString& AUser, const TKrSettlement* APrevious)
{
    // A red posting opens an item on the other side.
    const bool red = E.Amount <= Currency();
    // The table accepts positive amounts alone, so the sign moves into the side: a debit of -50
    // becomes a credit item of 50.
    const TKrSide side = red ? KrSideOpposite(E.Side) : E.Side;
    const Currency amount = E.Amount.Abs();
    QString number;
    // A carried item keeps the number of the debt it continues. Otherwise the document's own
    // number is used, then its register number, and the formatted one when both are empty.
    if (APrevious) {
        number = APrevious->DocumentNumber;
    } else {
        number = D.DocumentNumber;
        if (number.isEmpty())
            number = D.Number;
        if (number.isEmpty())
            number = FJournals->DocumentNumber(D.Id);
    }
    QString columns = QStringLiteral(
        "id_firma, id_kr_rok, id_kr_konto, id_kontrahent, id_kr_zapis, id_kr_dokument, numer_dokumentu, data_dokumentu, "
        "data_ksiegowania, termin, strona, kwota, waluta, kwota_waluta, kurs, opis, ");
    QString values = QStringLiteral(
        ":id_firma, :id_kr_rok, :id_kr_konto, :id_kontrahent, :id_kr_zapis, :id_kr_dokument, :numer_dokumentu, :data_dokumentu, "
        ":data_ksiegowania, :termin, :strona, :kwota, :waluta, :kwota_waluta, :kurs, :opis, ");
    // The link column is named just for carried items, and the parameter has to be bound under the
    // same condition further down.
    if (APrevious) {
        columns += QStringLiteral("id_kr_rozrachunek_poprzedni, ");
        values += QStringLiteral(":poprzedni, ");
    }
    columns += QStringLiteral("utworzyl, data_utworzenia, wersja");
    values += QStringLiteral(":utworzyl, :data_utworzenia, 1");
    auto q = NewQuery(FJournals->Core().InsertStatement(QStringLiteral("kr_rozrachunek"), columns, values));
    SetParamInt(*q, QStringLiteral("id_firma"), D.CompanyId);
    SetParamInt(*q, QStringLiteral("id_kr_rok"), D.YearId);
    SetParamInt(*q, QStringLiteral("id_kr_konto"), A.Id);
    // A carried item takes the contractor, document date, due date and description from its
    // predecessor, so its age still runs from the original due date. The amounts and the posting
    // date come from the opening entry.
    SetParamIntOrNull(*q, QStringLiteral("id_kontrahent"), APrevious ? APrevious->ContractorId : SettlementContractor(D, A));
    SetParamInt(*q, QStringLiteral("id_kr_zapis"), E.Id);
    SetParamInt(*q, QStringLiteral("id_kr_dokument"), D.Id);
    SetParamText(*q, QStringLiteral("numer_dokumentu"), number.left(100));
    SetParamDate(*q, QStringLiteral("data_dokumentu"), KrSDay(APrevious ? APrevious->DocumentDate : D.DocumentDate));
    SetParamDate(*q, QStringLiteral("data_ksiegowania"), KrSDay(D.PostingDate));
    SetParamDate(*q, QStringLiteral("termin"), KrSDay(APrevious ? APrevious->DueDate : D.DueDate));
    SetParamInt(*q, QStringLiteral("strona"), KrSideToDb(side));
    SetParamCurrency(*q, QStringLiteral("kwota"), amount);
    const bool isCurrency = E.IsCurrency();
    // The code is left empty for PLN, so that comparing the codes of two items works without a
    // special case.
    SetParamText(*q, QStringLiteral("waluta"), isCurrency ? E.CurrencyCode : QString());
    SetParamCurrency(*q, QStringLiteral("kwota_waluta"), isCurrency ? E.CurrencyAmount.Abs() : Currency());
    SetParamFloat(*q, QStringLiteral("kurs"), KrRoundRate(isCurrency ? E.Rate : 0), true);
    const QString description = APrevious ? APrevious->Description : (E.Description.isEmpty() ? D.Description : E.Description);
    SetParamText(*q, QStringLiteral("opis"), description.left(500));
    if (APrevious)
        SetParamInt(*q, QStringLiteral("poprzedni"), APrevious->Id);
    SetParamText(*q, QStringLiteral("utworzyl"), AUser);
    SetParamDateTime(*q, QStringLiteral("data_utworzenia"), Now());
    return FJournals->Core().ExecuteInsert(*q);
}

// Ids of 0 are written as NULL, because a 0 would break the foreign keys. Pairings are also
// recognised by the missing entry, both when read back and in the DELETE of DeletePair.
qint32 TKrSettlementRepository::InsertClearing(const TKrClearing& C, const QString& AUser)
{
    auto q = NewQuery(FJournals->Core().InsertStatement(
        QStringLiteral("kr_rozliczenie"),
        QStringLiteral("id_kr_rozrachunek, id_kr_zapis, id_kr_rozrachunek_przeciwny, id_kr_rozliczenie_para, kwota, kwota_waluta, "
                       "data, id_kr_dokument_roznicy, wycena, utworzyl, data_utworzenia"),
        QStringLiteral(":id_kr_rozrachunek, :id_kr_zapis, :id_kr_rozrachunek_przeciwny, :id_kr_rozliczenie_para, :kwota, "
                       ":kwota_waluta, :data, :id_kr_dokument_roznicy, :wycena, :utworzyl, :data_utworzenia")));
    SetParamIntOrNull(*q, QStringLiteral("id_kr_rozrachunek"), C.SettlementId);
    SetParamIntOrNull(*q, QStringLiteral("id_kr_zapis"), C.EntryId);
    SetParamIntOrNull(*q, QStringLiteral("id_kr_rozrachunek_przeciwny"), C.CounterSettlementId);
    SetParamIntOrNull(*q, QStringLiteral("id_kr_rozliczenie_para"), C.PairId);
    SetParamCurrency(*q, QStringLiteral("kwota"), C.Amount);
    SetParamCurrency(*q, QStringLiteral("kwota_waluta"), C.CurrencyAmount);
    SetParamDate(*q, QStringLiteral("data"), KrSDay(C.ClearingDate));
    SetParamIntOrNull(*q, QStringLiteral("id_kr_dokument_roznicy"), C.FxDocumentId);
    SetParamInt(*q, QStringLiteral("wycena"), KrBoolToInt(C.Valuation));
    SetParamText(*q, QStringLiteral("utworzyl"), AUser);
    SetParamDateTime(*q, QStringLiteral("data_utworzenia"), Now());
    return FJournals->Core().ExecuteInsert(*q);
}

void TKrSettlementRepository::SetClearingFxDocument(qint32 AClearingId, qint32 ADocumentId)
{
    auto q = NewQuery(QStringLiteral("UPDATE kr_rozliczenie SET id_kr_dokument_roznicy = :dokument WHERE id = :id"));
    SetParamIntOrNull(*q, QStringLiteral("dokument"), ADocumentId);
    SetParamInt(*q, QStringLiteral("id"), AClearingId);
    q->ExecSQL();
}

// Completes the first half of a pair, whose partner had no id when it was inserted.
void TKrSettlementRepository::SetClearingPair(qint32 AClearingId, qint32 APairId)
{
    auto q = NewQuery(QStringLiteral("UPDATE kr_rozliczenie SET id_kr_rozliczenie_para = :para WHERE id = :id"));
    SetParamIntOrNull(*q, QStringLiteral("para"), APairId);
    SetParamInt(*q, QStringLiteral("id"), AClearingId);
    q->ExecSQL();
}

// ---- Pairing and compensation ----

Currency TKrSettlementRepository::PairLimit(const TKrSettlement& AFirst, const TKrSettlement& ASecond, bool ACurrencyMode) const
{
    // The smaller balance decides: 100 against 60 allows 60. An over-cleared item makes the limit
    // negative, and callers then refuse or skip the pairing.
    return ACurrencyMode ? std::min(AFirst.RemainingCurrency(), ASecond.RemainingCurrency())
                         : std::min(AFirst.Remaining(), ASecond.Remaining());
}

// Settles a receivable with a payable on the same account, without a journal document for the
// pairing itself. Returns the id of the FX-difference document, or 0 when the book values agree.
qint32 TKrSettlementRepository::Pair(qint32 AFirstId, qint32 ASecondId, Currency AAmount, TDateTime ADate, const QString& AUser)
{
    RequireKrPermission(KrFunctionSettlements, upEdit);
    const TKrSettlement first = GetSettlement(AFirstId);
    const TKrSettlement second = GetSettlement(ASecondId);
    FJournals->Core().RequireBooksCompany(first.CompanyId);
    if (first.Id == second.Id)
        throw EKrError(QStringLiteral("Wskaż dwa różne rozrachunki."));
    if (first.CompanyId != second.CompanyId)
        throw EKrError(QStringLiteral("Rozrachunki należą do różnych firm."));
    // An account belongs to one year, so the same account also means the same year, and the FX
    // document can be posted in the year of either item.
    if (first.AccountId != second.AccountId)
        throw EKrError(QStringLiteral("Parować można rozrachunki na tym samym koncie - rozrachunki na różnych kontach rozlicza kompensata."));
    if (first.Side == second.Side)
        throw EKrError(QStringLiteral("Parować można należność ze zobowiązaniem (rozrachunki przeciwnych stron)."));
    if (!KrSSameCurrency(first.CurrencyCode, second.CurrencyCode))
        throw EKrError(QStringLiteral("Rozrachunki są w różnych walutach."));
    // The currencies were found equal above, so one flag serves both items and tells whether the
    // amount is counted in currency or PLN.
    const bool currencyMode = first.IsCurrency();
    // Rounded before the test, so an entry of 0.004 becomes 0.00 and is refused rather than stored
    // as an empty pairing.
    const Currency amount = RoundAmount(AAmount);
    if (amount <= Currency())
        throw EKrError(QStringLiteral("Podaj kwotę rozliczenia większą od zera."));
    auto checkLimit = [&](const TKrSettlement& A, const TKrSettlement& B) {
        const Currency limit = PairLimit(A, B, currencyMode);
        if (amount > limit)
            throw EKrError(Format(QStringLiteral("Kwota rozliczenia przekracza saldo do rozliczenia (%s%s)."), FormatAmount(limit),
                                  currencyMode ? QStringLiteral(" ") + first.CurrencyCode : QString()));
    };
    // An early answer for the user before a transaction is opened. The check that counts is
    // repeated inside it on locked rows.
    checkLimit(first, second);
    const TDateTime day = DateOf(ADate != 0 ? ADate : Now());
    qint32 result = 0;
    FJournals->Core().InTransaction([&] {
        // Read again under the write lock: another workstation may have settled either item since.
        const TKrSettlement a = GetSettlementLocked(AFirstId);
        const TKrSettlement b = GetSettlementLocked(ASecondId);
        checkLimit(a, b);
        result = InsertPair(a, b, amount, day, AUser);
    });
    return result;
}

qint32 TKrSettlementRepository::InsertPair(const TKrSettlement& A, const TKrSettlement& B, Currency AAmount, TDateTime ADay,
                                           const QString& AUser)
{
    // Writes the two mirrored halves of a pairing, each naming the other item. It makes no checks
    // of its own: the amount must fit both balances, and the callers work that out on freshly
    // locked items.
    TKrClearing ca;
    ca.SettlementId = A.Id;
    ca.CounterSettlementId = B.Id;
    ca.ClearingDate = ADay;
    TKrClearing cb = ca;
    cb.SettlementId = B.Id;
    cb.CounterSettlementId = A.Id;
    Currency difference;
    if (A.IsCurrency()) {
        // Both values are read before either half is inserted, because the new clearings would
        // change what counts as settled.
        const Currency valueA = BookValue(A, AAmount);
        const Currency valueB = BookValue(B, AAmount);
        // Both halves clear the same PLN, the book value of A, and B absorbs the difference. With
        // A at 430 and B at 440 for 100 EUR, B keeps 10 open, and the difference of -10 gives a
        // posting opposite to B's side that closes it.
        ca.Amount = cb.Amount = valueA;
        ca.CurrencyAmount = cb.CurrencyAmount = AAmount;
        difference = valueA - valueB;
    } else {
        ca.Amount = cb.Amount = AAmount;
    }
    const qint32 idA = InsertClearing(ca, AUser);
    // Each half stores the other's id, which exists only after the insert. So A goes in without a
    // partner, B names A, and A is completed afterwards.
    cb.PairId = idA;
    const qint32 idB = InsertClearing(cb, AUser);
    SetClearingPair(idA, idB);
    qint32 result = 0;
    if (!difference.IsZero()) {
        result = CreateFxDifferenceDocument(B, difference, ADay, Format(QStringLiteral("parowanie z %s"), A.DocumentNumber), AUser);
        // The document corrects item B, so its id goes to B's half. DeletePair searches both
        // halves and finds it whichever of them the user picks.
        SetClearingFxDocument(idB, result);
    }
    return result;
}

QList<qint32> TKrSettlementRepository::ItemsOfSource(qint32 ACompanyId, TKrSourceKind ASource, qint32 ASourceId)
{
    // Returns the ids of items opened by documents of the given source, in ascending order, and an
    // empty list when the module has no tables yet.
    QList<qint32> ids;
    if (!SchemaExists())
        return ids;
    auto q = NewQuery(QStringLiteral("SELECT r.id FROM kr_rozrachunek r JOIN kr_dokument d ON d.id = r.id_kr_dokument "
                                     "WHERE d.id_firma = :id_firma AND d.zrodlo = :zrodlo AND d.id_zrodla = :id_zrodla AND d.stan = 2 "
                                     "ORDER BY r.id"));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(*q, QStringLiteral("zrodlo"), KrSourceKindToDb(ASource));
    SetParamInt(*q, QStringLiteral("id_zrodla"), ASourceId);
    for (q->Open(); !q->Eof(); q->Next())
        ids.append(q->Fields(0).AsInteger());
    return ids;
}

void TKrSettlementRepository::PairClaims(const TKrDocument& ADocument, const QString& AUser)
{
    // A copy of the list, so a claim function that registers or removes another one does not
    // disturb the loop.
    const auto funcs = KrSClaimList();
    if (funcs.isEmpty())
        return;
    TKrSettlementClaims claims;
    for (const auto& f : funcs)
        claims += f.second(*this, ADocument);
    if (claims.isEmpty())
        return;
    // The items this document has just opened. A document that merely cleared existing items has
    // none, and there is nothing left to pair.
    QList<qint32> own;
    {
        auto q = NewQuery(QStringLiteral("SELECT id FROM kr_rozrachunek WHERE id_kr_dokument = :id ORDER BY id"));
        SetParamInt(*q, QStringLiteral("id"), ADocument.Id);
        for (q->Open(); !q->Eof(); q->Next())
            own.append(q->Fields(0).AsInteger());
    }
    if (own.isEmpty())
        return;
    for (const TKrSettlementClaim& claim : claims) {
        // PLN and currency are two separate budgets of the claim, spent across its counters in the
        // order given.
        Currency left = RoundAmount(claim.Amount);
        Currency leftCurrency = RoundAmount(claim.CurrencyAmount);
        const TDateTime day = DateOf(claim.Date != 0 ? claim.Date : ADocument.PostingDate);
        for (const qint32 counterId : claim.Counters) {
            TKrSettlement counter;
            // A counter that is the document's own item, no longer exists or belongs to another
            // company is passed over, so one unusable counter does not fail the approval.
            if (own.contains(counterId) || !FindSettlement(counterId, counter) || counter.CompanyId != ADocument.CompanyId)
                continue;
            const bool currencyMode = counter.IsCurrency();
            if (currencyMode && !KrSSameCurrency(claim.CurrencyCode, counter.CurrencyCode))
                continue;
            // A reference, so what is paired with one counter lowers the budget left for the next.
            Currency& rest = currencyMode ? leftCurrency : left;
            QList<TKrSettlement> mine;
            for (const qint32 id : own) {
                const TKrSettlement s = GetSettlementLocked(id);
                // The same conditions that Pair enforces with errors: one account, opposite sides,
                // one currency. Here an unsuitable item is simply not a candidate.
                if (s.AccountId == counter.AccountId && s.Side != counter.Side && KrSSameCurrency(s.CurrencyCode, counter.CurrencyCode))
                    mine.append(s);
            }
            // An item of exactly the claimed amount pays it before others of the same account.
            std::stable_partition(mine.begin(), mine.end(), [&](const TKrSettlement& S) {
                // With 50 left to pair, an item of 50 comes before an earlier one of 80. The
                // partition is stable, so the others keep their id order.
                return (currencyMode ? S.RemainingCurrency() : S.Remaining()) == rest;
            });
            for (const TKrSettlement& candidate : mine) {
                if (rest <= Currency())
                    break;
                // Both are read again on every pass, because a pairing made a moment ago has
                // lowered their balances and the list holds older copies.
                const TKrSettlement s = GetSettlementLocked(candidate.Id);
                const TKrSettlement c = GetSettlementLocked(counterId);
                // For a claim of 100 with an own item of 120 and counters of 70 and 50, the first
                // pairing takes 70. The second takes the smallest of 30 left, 50 left on the own
                // item and 50 on the counter, which is 30.
                const Currency amount = std::min(rest, PairLimit(s, c, currencyMode));
                if (amount <= Currency())
                    continue;
                // The counter goes first, so its book value is used for both halves and an FX
                // difference falls on this document's item.
                InsertPair(c, s, amount, day, AUser);
                rest -= amount;
            }
        }
    }
}

void TKrSettlementRepository::DeletePair(qint32 AClearingId, const QString& AUser)
{
    Q_UNUSED(AUser) // the removal is not recorded
    RequireKrPermission(KrFunctionSettlements, upEdit);
    // ReadClearing asks for the two document columns, which the clearings table lacks, so they are
    // supplied as NULL.
    auto q = NewQuery(QStringLiteral(
        "SELECT c.*, NULL AS id_dokumentu, NULL AS numer_dokumentu FROM kr_rozliczenie c WHERE c.id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AClearingId);
    q->Open();
    if (q->Eof())
        throw EKrError(Format(QStringLiteral("Nie znaleziono rozliczenia (id %d)."), AClearingId));
    const TKrClearing clearing = ReadClearing(*q);
    q->Close();
    // A clearing made by a posting must live as long as its document, or the items would no longer
    // agree with the books. Such a clearing goes through a storno instead.
    if (!clearing.IsPairing())
        throw EKrError(QStringLiteral("Rozliczenie zapisem zatwierdzonego dokumentu jest trwałe - cofnij je stornem dokumentu."));
    const TKrSettlement item = GetSettlement(clearing.SettlementId);
    FJournals->Core().RequireBooksCompany(item.CompanyId);
    // A pairing is removed as a whole. Taking one half away would reopen one item and leave the
    // other settled by nothing.
    QList<qint32> ids{clearing.Id};
    if (clearing.PairId != 0)
        ids.append(clearing.PairId);
    QList<qint32> documents;
    for (qint32 id : ids) {
        auto d = NewQuery(QStringLiteral("SELECT id_kr_dokument_roznicy FROM kr_rozliczenie WHERE id = :id"));
        SetParamInt(*d, QStringLiteral("id"), id);
        d->Open();
        if (!d->Eof() && !d->Fields(0).IsNull())
            documents.append(d->Fields(0).AsInteger());
    }
    QList<qint32> existing;
    // The documents are examined before the first change, so an approved FX difference stops the
    // removal while the pairing is still complete. A document that is already gone is passed over.
    for (qint32 id : documents) {
        TKrDocument doc;
        if (!FJournals->FindDocument(id, doc))
            continue;
        if (doc.IsApproved())
            throw EKrError(Format(QStringLiteral("Różnica kursowa parowania jest zatwierdzona (dokument %s) - najpierw ją wystornuj."),
                                  FJournals->DocumentNumber(id)));
        existing.append(id);
    }
    FJournals->Core().InTransaction([&] {
        // The pairing's own FX-difference documents go with it, under the pairing's right.
        for (qint32 id : existing)
            FJournals->DeleteDocument(id, 0);
        // The halves are unlinked before they are deleted, so neither points at a missing row.
        // With no partner the second id is 0 and matches nothing.
        auto u = NewQuery(QStringLiteral("UPDATE kr_rozliczenie SET id_kr_rozliczenie_para = NULL WHERE id = :a OR id = :b"));
        SetParamInt(*u, QStringLiteral("a"), clearing.Id);
        SetParamInt(*u, QStringLiteral("b"), clearing.PairId);
        u->ExecSQL();
        for (qint32 id : ids) {
            // The condition on id_kr_zapis repeats the rule above in the statement itself, so a
            // clearing made by a posting is not deleted even if a pair link leads to it.
            auto d = NewQuery(QStringLiteral("DELETE FROM kr_rozliczenie WHERE id = :id AND id_kr_zapis IS NULL"));
            SetParamInt(*d, QStringLiteral("id"), id);
            d->ExecSQL();
        }
    });
}

TKrDocument TKrSettlementRepository::Compensate(qint32 AFirstId, qint32 ASecondId, Currency AAmount, TDateTime APostingDate,
                                                const QString& AUser)
{
    // The saving of its document asks the right to add documents besides.
    RequireKrPermission(KrFunctionSettlements, upEdit);
    TKrSettlement r = GetSettlement(AFirstId);
    TKrSettlement p = GetSettlement(ASecondId);
    // The items may be given in either order. After the swap r is the receivable, and if both are
    // of the same kind the test of sides below refuses them.
    if (!r.IsReceivable())
        std::swap(r, p);
    FJournals->Core().RequireBooksCompany(r.CompanyId);
    if (r.Id == p.Id)
        throw EKrError(QStringLiteral("Wskaż dwa różne rozrachunki."));
    if (r.CompanyId != p.CompanyId)
        throw EKrError(QStringLiteral("Rozrachunki należą do różnych firm."));
    if (!r.IsReceivable() || p.IsReceivable())
        throw EKrError(QStringLiteral("Kompensata dotyczy należności i zobowiązania (rozrachunków przeciwnych stron)."));
    // On one account no money has to move between accounts, so the clearings of Pair are enough
    // and no document is needed.
    if (r.AccountId == p.AccountId)
        throw EKrError(QStringLiteral("Rozrachunki na tym samym koncie rozlicza parowanie, a nie kompensata."));
    // The document is posted in one year, and CheckDocument would refuse an entry that clears an
    // item of another.
    if (r.YearId != p.YearId)
        throw EKrError(QStringLiteral("Kompensata dotyczy rozrachunków tego samego roku obrotowego."));
    // A contractor of 0 means that none is recorded, and it fits any other. Two recorded
    // contractors have to be the same.
    if (r.ContractorId != 0 && p.ContractorId != 0 && r.ContractorId != p.ContractorId)
        throw EKrError(QStringLiteral("Rozrachunki dotyczą różnych kontrahentów."));
    if (!KrSSameCurrency(r.CurrencyCode, p.CurrencyCode))
        throw EKrError(QStringLiteral("Rozrachunki są w różnych walutach."));
    const bool currencyMode = r.IsCurrency();
    const Currency amount = RoundAmount(AAmount);
    if (amount <= Currency())
        throw EKrError(QStringLiteral("Podaj kwotę kompensaty większą od zera."));
    const Currency limit = PairLimit(r, p, currencyMode);
    if (amount > limit)
        throw EKrError(Format(QStringLiteral("Kwota kompensaty przekracza saldo do rozliczenia (%s%s)."), FormatAmount(limit),
                              currencyMode ? QStringLiteral(" ") + r.CurrencyCode : QString()));

    TKrDocument d;
    InitKrDocument(d, r.CompanyId, r.YearId);
    d.Source = kskSettlement;
    d.SourceId = r.Id;
    d.PostingDate = DateOf(APostingDate != 0 ? APostingDate : Now());
    d.DocumentKind = QStringLiteral("KOMP");
    d.ContractorId = r.ContractorId != 0 ? r.ContractorId : p.ContractorId;
    d.CurrencyCode = r.CurrencyCode;
    d.Description = Format(QStringLiteral("Kompensata: należność %s z zobowiązaniem %s"), r.DocumentNumber, p.DocumentNumber).left(500);
    // The entries take the book values of the parts, so at approval the posting and the book value
    // agree and no separate FX document arises. The difference between the two items is posted in
    // this same document further down.
    const Currency valueP = currencyMode ? BookValue(p, amount) : amount;
    const Currency valueR = currencyMode ? BookValue(r, amount) : amount;
    auto post = [&](TKrSide ASide, const TKrSettlement& AItem, Currency AValue) {
        const int i = d.AddEntry(ASide, AItem.AccountId, AValue, QStringLiteral("Kompensata ") + AItem.DocumentNumber);
        // This link is what makes the approval clear the item instead of opening a new one.
        d.Entries[i].SettlementId = AItem.Id;
        if (currencyMode) {
            d.Entries[i].CurrencyCode = AItem.CurrencyCode;
            // Both entries carry the same currency amount although their PLN values may differ,
            // since each item has its own rate.
            d.Entries[i].CurrencyAmount = amount;
            d.Entries[i].Rate = AItem.Rate;
        }
    };
    // Each item is posted on the side opposite to its own, so both clearings come out positive and
    // reduce the balances.
    post(ksDebit, p, valueP);
    post(ksCredit, r, valueR);
    // Balances the document. Giving up a receivable of 440 for a liability of 430 posts debit 430
    // and credit 440, and the missing debit of 10 is a loss. The other way round it is a credit on
    // the gain account. With PLN items both values are equal and no entry is added.
    const Currency difference = valueR - valueP;
    if (difference > Currency())
        d.AddEntry(ksDebit, GetFxAccount(r.YearId, false).Id, difference, QStringLiteral("Różnica kursowa kompensaty"));
    else if (difference < Currency())
        d.AddEntry(ksCredit, GetFxAccount(r.YearId, true).Id, -difference, QStringLiteral("Różnica kursowa kompensaty"));
    // No clearing is written here: DocumentApproved makes the clearings from the linked entries.
    // The document is read back so that the caller gets it as stored.
    FJournals->Save(d, AUser);
    return FJournals->GetDocument(d.Id);
}

// ---- Aging and contractor balance ----

TKrAgingRows TKrSettlementRepository::GetAging(qint32 ACompanyId, qint32 AYearId, TDateTime AAsOfDate, qint32 AAccountId)
{
    // Sums the open items into one row per account and side. Without a date the balances are the
    // current ones and the age is counted to the present moment.
    TKrSettlementFilter f = InitKrSettlementFilter(AYearId);
    f.AccountId = AAccountId;
    f.OpenOnly = true;
    f.AsOfDate = AAsOfDate;
    const TDateTime reference = AAsOfDate != 0 ? AAsOfDate : Now();
    TKrAgingRows rows;
    QHash<quint64, int> index; // account and side to row, so that many rows stay linear
    for (const TKrSettlement& s : GetSettlements(ACompanyId, f)) {
        // The side takes the lowest bit and the account id the bits above it: account 7 gives 14
        // for debit and 15 for credit. The cast through quint32 keeps the sign bit from spreading
        // over the upper half of the key.
        const quint64 key = (static_cast<quint64>(static_cast<quint32>(s.AccountId)) << 1) | (s.Side == ksCredit ? 1u : 0u);
        auto it = index.find(key);
        if (it == index.end()) {
            TKrAgingRow row;
            row.AccountId = s.AccountId;
            row.AccountNumber = s.AccountNumber;
            row.AccountName = s.AccountName;
            // Taken from the first item of the row. Items of other contractors on the same account
            // and side are added to the same row.
            row.ContractorId = s.ContractorId;
            row.Side = s.Side;
            rows.append(row);
            // Stores the position and not a pointer, as the list may move its rows in memory when
            // it grows.
            it = index.insert(key, static_cast<int>(rows.size()) - 1);
        }
        TKrAgingRow& row = rows[it.value()];
        // The bucket's enumerator is the index into Amounts, so the enum and the array of six must
        // change together. The sums are in PLN for currency items too, and an over-cleared item
        // lowers its bucket.
        row.Amounts[static_cast<size_t>(s.AgingBucket(reference))] += s.Remaining();
        ++row.Count;
    }
    return rows;
}

TKrContractorBalance TKrSettlementRepository::GetContractorBalance(qint32 ACompanyId, qint32 AContractorId, TDateTime AAsOfDate,
                                                                   qint32 AYearId)
{
    // Adds up a contractor's open items in PLN, receivables and payables apart. The overdue sums
    // are parts of the full ones and not additions to them. A year of 0 takes in the items of all
    // years.
    TKrContractorBalance b;
    b.ContractorId = AContractorId;
    TKrSettlementFilter f = InitKrSettlementFilter(AYearId);
    f.ContractorId = AContractorId;
    f.OpenOnly = true;
    f.AsOfDate = AAsOfDate;
    const TDateTime reference = AAsOfDate != 0 ? AAsOfDate : Now();
    for (const TKrSettlement& s : GetSettlements(ACompanyId, f)) {
        ++b.OpenCount;
        // An item without a due date yields 0 days and is not overdue, and neither is one due on
        // the reference day itself.
        const bool overdue = s.DaysOverdue(reference) > 0;
        if (s.IsReceivable()) {
            b.Receivables += s.Remaining();
            if (overdue)
                b.OverdueReceivables += s.Remaining();
        } else {
            b.Liabilities += s.Remaining();
            if (overdue)
                b.OverdueLiabilities += s.Remaining();
        }
    }
    return b;
}
