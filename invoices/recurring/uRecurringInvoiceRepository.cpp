/*
 * Stores templates that repeat an issued invoice, works out which periods are still unbilled, and
 * issues an ordinary invoice for each. The due list is computed and not stored: it is the
 * schedule's occurrences less the periods held by issue records. A record holds its period unless
 * its invoice was cancelled, so cancelling makes the period due again. Issuing writes the record
 * and the invoice in one transaction. A template and the first day of a period together identify
 * what has been billed. Rights, row ids and the saving and issuing of invoices are left to the
 * invoice repository.
 */
#include "invoices/recurring/uRecurringInvoiceRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uDbTransaction.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

#include <QSet>
#include <algorithm>

namespace {


const QString kTemplateMissing = QStringLiteral("Szablon faktury cyklicznej %d nie istnieje w tej firmie.");

// Cuts the time of day, so that two values of the same day compare equal. Zero means no date and
// is passed through as it is.
TDateTime DayOf(TDateTime AValue)
{
    return AValue == 0 ? TDateTime(0) : DateOf(AValue);
}

// The periods already billed: (template, first day of the period) of every counting record.
class TTakenPeriods {
public:
    // For a caller that has already read the history; entries that do not count are left out here.
    explicit TTakenPeriods(const TRecurringHistoryItems& AHistory)
    {
        for (const TRecurringHistoryItem& h : AHistory)
            if (HistoryEntryCounts(h))
                Add(h.TemplateId, h.PeriodFrom);
    }
    // The counting records of a company read alone: the due list needs only their template and period.
    TTakenPeriods(TDbConnection& AConnection, int ACompanyId)
    {
        // The WHERE clause is HistoryEntryCounts in SQL: the LEFT JOIN gives a null f.id for a
        // record without an invoice, which counts, and a cancelled invoice is dropped. Change both
        // together, or List and the due list will disagree about which periods are free.
        TDbQuery q(AConnection, QStringLiteral("SELECT w.id_faktura_cykliczna, w.okres_od FROM faktura_cykliczna_wystawienie w JOIN "
                                               "faktura_cykliczna c ON c.id = w.id_faktura_cykliczna LEFT JOIN faktura f ON f.id = "
                                               "w.id_faktura WHERE c.id_firma = :id_firma AND (f.id IS NULL OR f.stan <> :anulowana)"));
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(q, QStringLiteral("anulowana"), InvoiceStateToDb(TInvoiceState::isCancelled));
        for (q.Open(); !q.Eof(); q.Next())
            Add(q.Fields(0).AsInteger(), q.Fields(1).IsNull() ? TDateTime(0) : q.Fields(1).AsDateTime());
    }
    void Add(int ATemplateId, TDateTime APeriodFrom) { FKeys.insert(Key(ATemplateId, APeriodFrom)); }
    bool IsPeriodTaken(int ATemplateId, TDateTime APeriodFrom) const { return FKeys.contains(Key(ATemplateId, APeriodFrom)); }

private:
    // Packs both parts into one number, the template id in the upper 32 bits and the day in the
    // lower 32: template 7 and day 46023 give 7 * 2^32 + 46023. The casts through quint32 keep the
    // sign bits of a negative value from spreading into the other half.
    static quint64 Key(int ATemplateId, TDateTime ADay)
    {
        return (static_cast<quint64>(static_cast<quint32>(ATemplateId)) << 32) | static_cast<quint32>(static_cast<qint64>(DayOf(ADay)));
    }
    QSet<quint64> FKeys;
};

// Names compared without regard to the case of ASCII letters; other characters by their code.
int CompareAsciiNoCase(const QString& A, const QString& B)
{
    // Adds 32 to A..Z only, so the order does not depend on the locale of the computer.
    const auto lower = [](QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; };
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Other letters compare by code, so a name starting with "ł" sorts after one starting with
        // "z".
        const QChar a = lower(A[i]), b = lower(B[i]);
        if (a != b)
            return a.unicode() < b.unicode() ? -1 : 1;
    }
    // When one name is the beginning of the other, the shorter goes first: "Abo" before
    // "Abonament".
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

// True when either table is absent, since the due computation reads both.
bool TableMissing(TDbConnection& AConnection)
{
    return !TableExists(AConnection, QStringLiteral("faktura_cykliczna")) || !TableExists(AConnection, QStringLiteral("faktura_cykliczna_wystawienie"));
}

} // namespace

// ---- helpers ---------------------------------------------------------------------------------------------------

bool HistoryEntryCounts(const TRecurringHistoryItem& AItem)
{
    // A record with no invoice linked still holds its period; its InvoiceState is then only a
    // default and must not be looked at. Of the linked ones, only a cancelled invoice gives the
    // period back.
    return AItem.InvoiceId == 0 || AItem.InvoiceState != TInvoiceState::isCancelled;
}

int RecurringTemplateItemCount(const TRecurringTemplateItems& AItems)
{
    return static_cast<int>(AItems.size());
}

void AddRecurringTemplateItem(TRecurringTemplateItems& AItems, const TRecurringTemplateItem& AItem)
{
    AItems.append(AItem);
}

// Returns the position of the template or -1. The position is good only until the list is changed
// or sorted.
int IndexOfRecurringTemplate(const TRecurringTemplateItems& AItems, int ATemplateId)
{
    for (int i = 0; i < AItems.size(); ++i)
        if (AItems[i].Template.Id == ATemplateId)
            return i;
    return -1;
}

int RecurringDueItemCount(const TRecurringDueItems& AItems)
{
    return static_cast<int>(AItems.size());
}

void AddRecurringDueItem(TRecurringDueItems& AItems, const TRecurringDueItem& AItem)
{
    AItems.append(AItem);
}

int RecurringHistoryItemCount(const TRecurringHistoryItems& AItems)
{
    return static_cast<int>(AItems.size());
}

void AddRecurringHistoryItem(TRecurringHistoryItems& AItems, const TRecurringHistoryItem& AItem)
{
    AItems.append(AItem);
}

int RecurringIssueResultCount(const TRecurringIssueResults& AItems)
{
    return static_cast<int>(AItems.size());
}

void AddRecurringIssueResult(TRecurringIssueResults& AItems, const TRecurringIssueResult& AItem)
{
    AItems.append(AItem);
}

int RecurringIssueSuccessCount(const TRecurringIssueResults& AItems)
{
    return static_cast<int>(std::count_if(AItems.begin(), AItems.end(), [](const TRecurringIssueResult& r) { return r.Success; }));
}

// ---- repository ------------------------------------------------------------------------------------------------------

TRecurringInvoiceRepository::TRecurringInvoiceRepository(TInvoiceRepository* AInvoices) : FInvoices(AInvoices)
{
    // The other methods use FInvoices without checking it, so a null pointer is refused here once.
    if (!FInvoices)
        throw EArgumentNilException(QStringLiteral("Faktury cykliczne wymagają repozytorium faktur firmy."));
}

void TRecurringInvoiceRepository::CreateSchema()
{
    FInvoices->CreateSchema();
}

// Makes the writes of a step stand or fall together, whether or not the caller already has a
// transaction open. The step has to report failure by throwing; returning normally keeps its
// writes.
void TRecurringInvoiceRepository::InTransaction(const std::function<void()>& AStep)
{
    // Inside the caller's transaction a failed step undoes only its own writes.
    if (Connection().InTransaction())
        RunInSavepoint(Connection(), AStep);
    else
        RunInTransaction(Connection(), AStep);
}

// Reads the templates of a company with their line names, ordered by name and id; an AId of 0
// means all of them. One query fetches the templates and a second the line names, which are then
// attached by template id, so the number of queries does not grow with the list.
TRecurringTemplateItems TRecurringInvoiceRepository::ReadTemplates(TDbConnection& AConnection, int ACompanyId, int AId)
{
    // Both queries call the template table c, so the same condition fits either. The :id parameter
    // exists only when this text is added, which is why it is bound under the same test.
    const QString byId = AId != 0 ? QStringLiteral(" AND c.id = :id") : QString();
    // The inner join to the invoice supplies source number, state and totals, and drops a template
    // whose source row is gone. The party join is a LEFT JOIN, so a template without a buyer row
    // is kept, and its position 0 condition prevents several party rows from repeating the
    // template.
    TDbQuery q(AConnection, QStringLiteral("SELECT c.*, f.numer AS faktura_numer, f.stan AS faktura_stan, f.suma_netto, f.suma_brutto, f.waluta, "
                                           "p.nazwa AS nabywca FROM faktura_cykliczna c JOIN faktura f ON f.id = c.id_faktura LEFT JOIN "
                                           "faktura_podmiot p ON p.id_faktura = f.id AND p.rodzaj = 2 AND p.kolejnosc = 0 WHERE c.id_firma = :id_firma")
                                + byId + QStringLiteral(" ORDER BY c.nazwa, c.id"));
    const TDbRow qRow(q);
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    if (AId != 0)
        SetParamInt(q, QStringLiteral("id"), AId);
    TRecurringTemplateItems items;
    // Holds positions and not pointers, because the list may move its items as it grows.
    QHash<int, int> indexOf;
    for (q.Open(); !q.Eof(); q.Next()) {
        TRecurringTemplateItem it;
        TRecurringTemplate& t = it.Template;
        t.Id = qRow.Int("id");
        t.CompanyId = qRow.Int("id_firma");
        t.Name = qRow.Text("nazwa");
        t.SourceInvoiceId = qRow.Int("id_faktura");
        // An unknown cycle code throws, so one such row stops the whole read instead of showing a
        // wrong schedule.
        t.Cycle = RecurringCycleFromDb(qRow.Int("cykl"));
        t.Months = qRow.Int("co_ile_miesiecy");
        t.IssueDay = qRow.Int("dzien_wystawienia");
        t.PeriodMode = RecurringPeriodModeFromDb(qRow.Int("okres_faktury"));
        t.SaleDate = RecurringSaleDateFromDb(qRow.Int("data_sprzedazy"));
        t.PaymentDays = qRow.Int("termin_dni");
        t.FirstDate = qRow.DateTime("data_pierwszego");
        t.LastDate = qRow.DateTime("data_ostatniego");
        t.SendKsef = qRow.Bool("wysylka_ksef");
        t.SendEmail = qRow.Bool("wysylka_email");
        t.Active = qRow.Bool("aktywny");
        t.Notes = qRow.Text("uwagi");
        t.Version = qRow.Int("wersja");
        t.CreatedBy = qRow.Text("utworzyl");
        t.CreatedAt = qRow.DateTime("data_utworzenia");
        t.ModifiedBy = qRow.Text("zmienil");
        t.ModifiedAt = qRow.DateTime("data_modyfikacji");
        it.SourceNumber = qRow.Text("faktura_numer");
        // The state is read from the source invoice each time and not kept in the template.
        // Cancelling the source therefore stops the template without any write to it.
        it.SourceState = InvoiceStateFromDb(qRow.Int("faktura_stan"));
        it.BuyerName = qRow.Text("nabywca");
        it.TotalNet = TInvoiceRepository::ReadCurrency(qRow.Field("suma_netto"));
        it.TotalGross = TInvoiceRepository::ReadCurrency(qRow.Field("suma_brutto"));
        it.CurrencyCode = qRow.Text("waluta");
        indexOf.insert(t.Id, static_cast<int>(items.size()));
        items.append(it);
    }
    TDbQuery lines(AConnection, QStringLiteral("SELECT l.id_faktura_cykliczna, l.nr_wiersza, l.nazwa FROM faktura_cykliczna_pozycja l JOIN "
                                               "faktura_cykliczna c ON c.id = l.id_faktura_cykliczna WHERE c.id_firma = :id_firma")
                                    + byId + QStringLiteral(" ORDER BY l.id_faktura_cykliczna, l.nr_wiersza"));
    const TDbRow linesRow(lines);
    SetParamInt(lines, QStringLiteral("id_firma"), ACompanyId);
    if (AId != 0)
        SetParamInt(lines, QStringLiteral("id"), AId);
    for (lines.Open(); !lines.Eof(); lines.Next()) {
        const auto index = indexOf.find(linesRow.Int("id_faktura_cykliczna"));
        // Line names can belong to a template that the first query left out because its source is
        // gone; they are skipped.
        if (index != indexOf.end())
            items[*index].Template.LineNames.append(
                {linesRow.Int("nr_wiersza"), linesRow.Text("nazwa")});
    }
    return items;
}

// Reads the issue records with the newest period first; an ATemplateId of 0 means all templates of
// the company. The company is checked through the template, so an id from another company gives an
// empty list.
TRecurringHistoryItems TRecurringInvoiceRepository::ReadHistory(TDbConnection& AConnection, int ACompanyId, int ATemplateId)
{
    TDbQuery q(AConnection,
               QStringLiteral("SELECT w.id, w.id_faktura_cykliczna, w.okres_od, w.okres_do, w.data_planowana, w.id_faktura, w.wystawil, "
                              "w.data_wystawienia, f.numer, f.stan, f.data_wystawienia AS faktura_data, f.suma_brutto, f.waluta FROM "
                              "faktura_cykliczna_wystawienie w JOIN faktura_cykliczna c ON c.id = w.id_faktura_cykliczna LEFT JOIN faktura f "
                              "ON f.id = w.id_faktura WHERE c.id_firma = :id_firma")
                   + (ATemplateId != 0 ? QStringLiteral(" AND w.id_faktura_cykliczna = :id") : QString())
                   + QStringLiteral(" ORDER BY w.okres_od DESC, w.id DESC"));
    const TDbRow qRow(q);
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    if (ATemplateId != 0)
        SetParamInt(q, QStringLiteral("id"), ATemplateId);
    TRecurringHistoryItems items;
    for (q.Open(); !q.Eof(); q.Next()) {
        TRecurringHistoryItem h;
        h.Id = qRow.Int("id");
        h.TemplateId = qRow.Int("id_faktura_cykliczna");
        h.PeriodFrom = qRow.DateTime("okres_od");
        h.PeriodTo = qRow.DateTime("okres_do");
        h.PlannedDate = qRow.DateTime("data_planowana");
        h.InvoiceId = qRow.Int("id_faktura");
        // Without a linked invoice the joined columns are null, so the invoice fields keep their
        // defaults and no state is decoded.
        if (h.InvoiceId != 0) {
            h.InvoiceNumber = qRow.Text("numer");
            h.InvoiceState = InvoiceStateFromDb(qRow.Int("stan"));
            h.InvoiceDate = qRow.DateTime("faktura_data");
            h.TotalGross = TInvoiceRepository::ReadCurrency(qRow.Field("suma_brutto"));
            h.CurrencyCode = qRow.Text("waluta");
        }
        h.IssuedBy = qRow.Text("wystawil");
        h.IssuedAt = qRow.DateTime("data_wystawienia");
        items.append(h);
    }
    return items;
}

// Shared by DueList and DueCount, so the count cannot differ from the list. It reads all templates
// and all taken periods once, then walks each schedule in memory.
TRecurringDueItems TRecurringInvoiceRepository::CollectDue(TDbConnection& AConnection, int ACompanyId, TDateTime ADay)
{
    const TRecurringTemplateItems templates = ReadTemplates(AConnection, ACompanyId, 0);
    const TTakenPeriods taken(AConnection, ACompanyId);
    TRecurringDueItems due;
    for (const TRecurringTemplateItem& t : templates) {
        // A paused template gives nothing, and neither does one whose source is no longer issued,
        // for example cancelled after the template was saved.
        if (!t.Template.Active || t.SourceState != TInvoiceState::isIssued)
            continue;
        // Walks from the first date and not from the last issue, so a skipped month stays due.
        // With January and March billed, a list up to 15 March still holds February.
        for (const TRecurringOccurrence& o : TRecurringSchedule::OccurrencesUntil(t.Template, ADay))
            if (!taken.IsPeriodTaken(t.Template.Id, o.PeriodFrom))
                due.append({t.Template, o, t.SourceNumber, t.BuyerName, t.TotalNet, t.TotalGross, t.CurrencyCode});
    }
    // Oldest issue date first, then name, then id. IssueMany keeps the order it is given, so a
    // batch made from this list issues earlier dates before later ones.
    std::stable_sort(due.begin(), due.end(), [](const TRecurringDueItem& a, const TRecurringDueItem& b) {
        const TDateTime da = DayOf(a.Occurrence.IssueDate), db = DayOf(b.Occurrence.IssueDate);
        if (da != db)
            return da < db;
        const int byName = CompareAsciiNoCase(a.Template.Name, b.Template.Name);
        if (byName != 0)
            return byName < 0;
        return a.Template.Id < b.Template.Id;
    });
    return due;
}

TRecurringTemplateItems TRecurringInvoiceRepository::List()
{
    TRecurringTemplateItems items = ReadTemplates(Connection(), CompanyId(), 0);
    // One history read serves both the counters and the taken periods, so the two agree for every
    // template.
    const TRecurringHistoryItems history = ReadHistory(Connection(), CompanyId(), 0);
    const TTakenPeriods taken(history);
    QHash<int, int> indexOf;
    for (int i = 0; i < items.size(); ++i)
        indexOf.insert(items[i].Template.Id, i);
    for (const TRecurringHistoryItem& h : history) {
        const auto index = indexOf.find(h.TemplateId);
        // A cancelled invoice is neither counted nor taken as the last issue.
        if (index == indexOf.end() || !HistoryEntryCounts(h))
            continue;
        TRecurringTemplateItem& it = items[*index];
        ++it.IssuedCount;
        // Compares the date planned by the schedule, not the moment the record was written; an
        // invoice for 10 January issued in March counts as 10 January.
        it.LastIssueDate = std::max(it.LastIssueDate, h.PlannedDate);
    }
    // Next is the earliest free occurrence, which may lie in the past: with January and March
    // billed it is February. It is worked out for paused templates too, and stays at its default
    // when every occurrence examined is taken.
    for (TRecurringTemplateItem& it : items)
        for (const TRecurringOccurrence& o : TRecurringSchedule::FirstOccurrences(it.Template, TRecurringSchedule::MaxOccurrences))
            if (!taken.IsPeriodTaken(it.Template.Id, o.PeriodFrom)) {
                it.Next = o;
                break;
            }
    return items;
}

bool TRecurringInvoiceRepository::FindById(int AId, TRecurringTemplate& ATemplate)
{
    const TRecurringTemplateItems items = ReadTemplates(Connection(), CompanyId(), AId);
    // When nothing is found ATemplate is reset, so the caller never goes on with fields from an
    // earlier template.
    ATemplate = items.isEmpty() ? TRecurringTemplate() : items.first().Template;
    return !items.isEmpty();
}

// Throws instead of returning an empty template, also for an id that belongs to another company.
// Delete, SetActive and Issue rely on it as their existence check.
TRecurringTemplate TRecurringInvoiceRepository::Load(int AId)
{
    TRecurringTemplate t;
    if (!FindById(AId, t))
        throw ERecurringInvoiceError(Format(kTemplateMissing, AId));
    return t;
}

// Returns the message of the first rule the invoice breaks, or an empty string when it can serve
// as a source. Existence is tested first because the later rules read the loaded invoice.
QString TRecurringInvoiceRepository::SourceProblem(int AInvoiceId)
{
    TInvoice inv;
    if (AInvoiceId < 1 || !FInvoices->FindById(AInvoiceId, inv))
        return QStringLiteral("Wybierz fakturę wzorcową - wystawioną fakturę firmy.");
    if (inv.External || inv.ExternalFromKsef)
        return QStringLiteral("Faktura wzorcowa musi być wystawiona w programie (nie spoza programu).");
    if (inv.State != TInvoiceState::isIssued)
        return Format(QStringLiteral("Faktura wzorcowa %s musi być wystawiona (nie robocza ani anulowana)."), inv.Number);
    // Only plain and simplified VAT invoices can be repeated; corrections and advance invoices are
    // refused here.
    if (inv.Kind != TInvoiceKind::ikVat && inv.Kind != TInvoiceKind::ikSimplified)
        return QStringLiteral("Szablon tworzy się z faktury VAT (także uproszczonej) - nie z korekty ani faktury zaliczkowej.");
    return {};
}

// Offers the invoices to choose from. It does not replace the check on saving: Save loads the
// chosen invoice again and runs SourceProblem, as its state may have changed since.
TInvoiceListItems TRecurringInvoiceRepository::SourceInvoices()
{
    TInvoiceListItems r;
    for (const TInvoiceListItem& it : FInvoices->List(TInvoiceListFilter()))
        if (it.State == TInvoiceState::isIssued && !it.External && (it.Kind == TInvoiceKind::ikVat || it.Kind == TInvoiceKind::ikSimplified))
            r.append(it);
    return r;
}

// Replaces the whole set of names and does not compare old with new. T.Id must already be that of
// the stored row, and the call belongs inside Save's transaction, so that a failed insert also
// brings back the deleted names.
void TRecurringInvoiceRepository::SaveLineNames(const TRecurringTemplate& T)
{
    auto del = FInvoices->NewQuery(QStringLiteral("DELETE FROM faktura_cykliczna_pozycja WHERE id_faktura_cykliczna = :id"));
    SetParamInt(*del, QStringLiteral("id"), T.Id);
    del->ExecSQL();
    for (const TRecurringLineName& n : T.LineNames) {
        // A blank name means the source line's own name, and BuildInvoice treats a missing row the
        // same way, so nothing is lost by not storing it.
        if (n.Name.trimmed().isEmpty())
            continue;
        auto ins = FInvoices->NewQuery(QStringLiteral("INSERT INTO faktura_cykliczna_pozycja (id_faktura_cykliczna, nr_wiersza, nazwa) VALUES "
                                                      "(:id_faktura_cykliczna, :nr_wiersza, :nazwa)"));
        SetParamInt(*ins, QStringLiteral("id_faktura_cykliczna"), T.Id);
        SetParamInt(*ins, QStringLiteral("nr_wiersza"), n.LineNo);
        SetParamText(*ins, QStringLiteral("nazwa"), n.Name);
        ins->ExecSQL();
    }
}

void TRecurringInvoiceRepository::Save(TRecurringTemplate& ATemplate, const QString& AUser)
{
    FInvoices->RequireEditRight();
    // All changes go to a copy that is handed back only after the transaction has succeeded. After
    // a failure the caller still has its old Id and Version and can try again.
    TRecurringTemplate t = ATemplate;
    t.Name = t.Name.trimmed();
    // Only the rcMonths cycle lets the user choose the number of months. For the others it follows
    // from the cycle, so a quarterly template with a leftover 7 is validated and stored with 3.
    if (t.Cycle != TRecurringCycle::rcMonths)
        t.Months = TRecurringSchedule::CycleMonths(t);
    QString message = TRecurringSchedule::Validate(t);
    // The source invoice is read only when the template's own fields are in order.
    if (message.isEmpty())
        message = SourceProblem(t.SourceInvoiceId);
    if (!message.isEmpty())
        throw ERecurringInvoiceError(message);
    // The company is always that of this repository, whatever the caller's template says.
    t.CompanyId = CompanyId();
    t.ModifiedBy = AUser.trimmed();
    t.ModifiedAt = Now();
    // Longer notes are cut without an error: 600 characters become 500.
    t.Notes = t.Notes.trimmed().left(500);

    // Binds the values that UPDATE and INSERT have in common. A new column has to be added here,
    // in both column lists below and in ReadTemplates, or it will be lost on one of the paths.
    const auto bind = [&](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("id_firma"), t.CompanyId);
        SetParamNonBlankText(Q, QStringLiteral("nazwa"), t.Name);
        SetParamInt(Q, QStringLiteral("id_faktura"), t.SourceInvoiceId);
        SetParamInt(Q, QStringLiteral("cykl"), RecurringCycleToDb(t.Cycle));
        SetParamInt(Q, QStringLiteral("co_ile_miesiecy"), t.Months);
        SetParamInt(Q, QStringLiteral("dzien_wystawienia"), t.IssueDay);
        SetParamInt(Q, QStringLiteral("okres_faktury"), RecurringPeriodModeToDb(t.PeriodMode));
        SetParamInt(Q, QStringLiteral("data_sprzedazy"), RecurringSaleDateToDb(t.SaleDate));
        SetParamInt(Q, QStringLiteral("termin_dni"), t.PaymentDays);
        SetParamDate(Q, QStringLiteral("data_pierwszego"), DayOf(t.FirstDate));
        SetParamDate(Q, QStringLiteral("data_ostatniego"), DayOf(t.LastDate));
        SetParamBool(Q, QStringLiteral("wysylka_ksef"), t.SendKsef);
        SetParamBool(Q, QStringLiteral("wysylka_email"), t.SendEmail);
        SetParamBool(Q, QStringLiteral("aktywny"), t.Active);
        SetParamNonBlankText(Q, QStringLiteral("uwagi"), t.Notes);
        SetParamNonBlankText(Q, QStringLiteral("zmienil"), t.ModifiedBy);
        SetParamDateTime(Q, QStringLiteral("data_modyfikacji"), t.ModifiedAt);
    };
    InTransaction([&] {
        // A nonzero Id means a template that was loaded before; zero means a new one.
        if (t.Id != 0) {
            auto up = FInvoices->NewQuery(QStringLiteral(
                "UPDATE faktura_cykliczna SET nazwa = :nazwa, id_faktura = :id_faktura, cykl = :cykl, co_ile_miesiecy = :co_ile_miesiecy, "
                "dzien_wystawienia = :dzien_wystawienia, okres_faktury = :okres_faktury, data_sprzedazy = :data_sprzedazy, termin_dni = "
                ":termin_dni, data_pierwszego = :data_pierwszego, data_ostatniego = :data_ostatniego, wysylka_ksef = :wysylka_ksef, "
                "wysylka_email = :wysylka_email, aktywny = :aktywny, uwagi = :uwagi, zmienil = :zmienil, data_modyfikacji = "
                ":data_modyfikacji, wersja = :wersja_nowa WHERE id = :id AND id_firma = :id_firma AND wersja = :wersja"));
            bind(*up);
            // The WHERE clause asks for the version the caller loaded, and the row moves on by
            // one. If two windows hold version 4, the first save makes it 5 and the second no
            // longer finds a row with 4.
            SetParamInt(*up, QStringLiteral("wersja_nowa"), t.Version + 1);
            // Throwing from the handler also leaves the transaction step, so the line names are
            // not replaced after a conflict.
            DbExecVersionedUpdate(*up, QStringLiteral("faktura_cykliczna"), t.Id, t.Version, [](const QString&) {
                throw EInvoiceConflict(QStringLiteral("Szablon faktury cyklicznej został zmieniony w międzyczasie (inne okno lub stanowisko) - "
                                                      "zmian nie zapisano. Wczytaj go ponownie."));
            });
            // Brings the copy in line with the row just written, so the caller can save once more
            // without reloading.
            ++t.Version;
        } else {
            t.CreatedBy = t.ModifiedBy;
            t.CreatedAt = t.ModifiedAt;
            t.Version = 0;
            // The column names are also the parameter names, so every name in this list needs a
            // matching bind in the function below.
            t.Id = FInvoices->InsertRowReturningId(
                QStringLiteral("faktura_cykliczna"),
                QStringLiteral("id_firma nazwa id_faktura cykl co_ile_miesiecy dzien_wystawienia okres_faktury data_sprzedazy termin_dni "
                               "data_pierwszego data_ostatniego wysylka_ksef wysylka_email aktywny uwagi wersja utworzyl data_utworzenia "
                               "zmienil data_modyfikacji")
                    .split(u' '),
                [&](TDbQuery& Q) {
                    bind(Q);
                    SetParamInt(Q, QStringLiteral("wersja"), 0);
                    SetParamNonBlankText(Q, QStringLiteral("utworzyl"), t.CreatedBy);
                    SetParamDateTime(Q, QStringLiteral("data_utworzenia"), t.CreatedAt);
                });
        }
        // Comes after both branches because a new template has no Id before its insert.
        SaveLineNames(t);
    });
    ATemplate = t;
}

void TRecurringInvoiceRepository::Delete(int AId)
{
    FInvoices->RequireEditRight();
    // Called only for its exception, so deleting an unknown template or one of another company is
    // reported and does not pass silently.
    Load(AId);
    InTransaction([&] {
        // Rows that refer to the template go before the template itself. Invoices already issued
        // stay; only the records tying them to periods are removed.
        for (const char* sql : {"DELETE FROM faktura_cykliczna_wystawienie WHERE id_faktura_cykliczna = :id",
                                "DELETE FROM faktura_cykliczna_pozycja WHERE id_faktura_cykliczna = :id",
                                "DELETE FROM faktura_cykliczna WHERE id = :id AND id_firma = :id_firma"}) {
            auto q = FInvoices->NewQuery(QString::fromLatin1(sql));
            SetParamInt(*q, QStringLiteral("id"), AId);
            SetParamInt(*q, QStringLiteral("id_firma"), CompanyId());
            q->ExecSQL();
        }
    });
}

void TRecurringInvoiceRepository::SetActive(int AId, bool AActive, const QString& AUser)
{
    FInvoices->RequireEditRight();
    Load(AId);
    // Changes the flag without comparing versions, but still raises the version. An editor opened
    // before the switch then gets a conflict on saving and does not undo it with its old value.
    auto q = FInvoices->NewQuery(QStringLiteral("UPDATE faktura_cykliczna SET aktywny = :aktywny, zmienil = :zmienil, data_modyfikacji = "
                                                ":data_modyfikacji, wersja = wersja + 1 WHERE id = :id AND id_firma = :id_firma"));
    SetParamBool(*q, QStringLiteral("aktywny"), AActive);
    SetParamNonBlankText(*q, QStringLiteral("zmienil"), AUser.trimmed());
    SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), Now());
    SetParamInt(*q, QStringLiteral("id"), AId);
    SetParamInt(*q, QStringLiteral("id_firma"), CompanyId());
    q->ExecSQL();
}

TRecurringHistoryItems TRecurringInvoiceRepository::History(int ATemplateId)
{
    return ReadHistory(Connection(), CompanyId(), ATemplateId);
}

TRecurringDueItems TRecurringInvoiceRepository::DueList(TDateTime ADay)
{
    return CollectDue(Connection(), CompanyId(), ADay);
}

int TRecurringInvoiceRepository::DueCount(TDbConnection* AConnection, int ACompanyId, TDateTime ADay)
{
    // Returns zero where there is nothing to count, also in a database that has no recurring
    // tables yet. The null test has to stay first, since TableMissing uses the connection.
    if (!AConnection || ACompanyId <= 0 || TableMissing(*AConnection))
        return 0;
    return static_cast<int>(CollectDue(*AConnection, ACompanyId, ADay).size());
}

// ---- issuing ------------------------------------------------------------------------------------------------------------

TInvoice TRecurringInvoiceRepository::BuildInvoice(const TRecurringTemplate& T, const TRecurringOccurrence& O)
{
    // The source is loaded at the time of issuing, so its prices and buyer are taken from the
    // stored invoice and not from the totals shown in the due list.
    const TInvoice source = FInvoices->Load(T.SourceInvoiceId);
    const TDateTime issueDay = DayOf(O.IssueDate);
    // Starts from a full copy, so any field not reset below is carried over. A new invoice field
    // that belongs to one document only, such as a date or a number, has to be cleared here as
    // well.
    TInvoice inv = source;
    // A zero Id and a draft state without a number make this a new invoice for Save; Issue gives
    // it its number later.
    inv.Id = 0;
    inv.State = TInvoiceState::isDraft;
    inv.Number.clear();
    inv.NumberInSeries = 0;
    if (source.External)
        inv.SeriesId = 0;
    inv.External = false;
    inv.ExternalFromKsef = false;
    inv.ExternalKsefNumber.clear();
    inv.IssueDate = issueDay;
    if (inv.IssuePlace.trimmed().isEmpty())
        inv.IssuePlace = FInvoices->DefaultIssuePlace();
    // A source with a period gets the occurrence's period and no sale date. Otherwise a single
    // sale date is set: for January issued on the 10th that is 10 January or, with the period-end
    // setting, 31 January.
    if (source.PeriodFrom != 0 || source.PeriodTo != 0) {
        inv.PeriodFrom = DayOf(O.PeriodFrom);
        inv.PeriodTo = DayOf(O.PeriodTo);
        inv.SaleDate = 0;
    } else {
        inv.SaleDate = T.SaleDate == TRecurringSaleDate::rsdIssueDate ? issueDay : DayOf(O.PeriodTo);
    }
    inv.PaymentTerms.clear();
    // Several terms in the source become one. With 14 days, an invoice of 10 January is due on the
    // 24th. With 0 days the due date is the issue day if the source had terms, and there is no
    // term at all if it had none.
    if (T.PaymentDays > 0 || !source.PaymentTerms.isEmpty()) {
        TInvoicePaymentTerm term;
        term.DueDate = issueDay + T.PaymentDays;
        inv.PaymentTerms.append(term);
    }
    inv.Lines.clear();
    for (const TInvoiceLine& line : source.Lines) {
        // Lines marked as the state before a correction are not part of what is billed again.
        if (line.Before)
            continue;
        TInvoiceLine copy = line;
        // Without their old ids the lines are stored as new rows, and they no longer point to a
        // corrected line or carry a sale date of the source.
        copy.Id = 0;
        copy.CorrectedLineId = 0;
        copy.SaleDate = 0;
        QString kept;
        // The template's name is matched by the line number in the source. When it is missing or
        // blank the source line's name is used, and tokens are filled in either way.
        const bool hasKept = FindRecurringLineName(T.LineNames, line.LineNo, kept) && !kept.trimmed().isEmpty();
        copy.Name = TRecurringSchedule::ExpandLineName(hasKept ? kept : line.Name, T, O);
        inv.Lines.append(copy);
    }
    // Seller entries and the parties from before a correction are left out; issuing takes the
    // seller from the company's current data. The buyer and other parties are kept.
    inv.Parties.clear();
    for (const TInvoicePartyEntry& e : source.Parties)
        if (e.Kind != TInvoicePartyKind::ipkSeller && e.Kind != TInvoicePartyKind::ipkSellerBefore && e.Kind != TInvoicePartyKind::ipkBuyerBefore)
            inv.Parties.append(e);
    // Payments and KSeF data describe the source document, so the new invoice starts unpaid and
    // with no KSeF information.
    inv.PaymentStatus = TPaymentStatus::psUnpaid;
    inv.PaymentDate = 0;
    inv.Payments.clear();
    inv.Ksef = TInvoiceKsefInfo();
    inv.Footer.clear();
    inv.Footer2.clear();
    // Replaces the notes of the source with the template name and period, for example "Faktura
    // cykliczna „Abonament” - styczeń 2026."
    inv.Notes = Format(QStringLiteral("Faktura cykliczna „%s” - %s."), T.Name, TRecurringSchedule::PeriodText(T, O.PeriodFrom, O.PeriodTo));
    inv.CreatedBy.clear();
    inv.ModifiedBy.clear();
    inv.IssuedBy.clear();
    inv.CreatedAt = 0;
    inv.ModifiedAt = 0;
    inv.IssuedAt = 0;
    inv.Version = 0;
    if (inv.IsForeignCurrency()) {
        const QString currency = inv.CurrencyCode.trimmed().toUpper();
        // The rate copied from the source is never used again: without a lookup the issue fails,
        // and the caller's transaction undoes what was written so far.
        if (!FRateLookup)
            throw ERecurringInvoiceError(
                Format(QStringLiteral("Faktura w walucie %s - program nie podał kursu waluty; wystaw ją „Kopiuj” na liście faktur."), currency));
        // Takes the earlier of sale date and issue date, and the issue date when there is no sale
        // date. Issued on 15 January for December with a sale date of 31 December, it asks for 31
        // December; with a sale date of 31 January it asks for 15 January.
        const TDateTime rateDay = inv.SaleDate != 0 && inv.SaleDate < inv.IssueDate ? inv.SaleDate : inv.IssueDate;
        const TInvoiceRate rate = FRateLookup(currency, rateDay);
        // A rate of zero or less means none was found. The lookup's own warning is preferred, as
        // it may say why.
        if (rate.Rate <= 0)
            throw ERecurringInvoiceError(!rate.Warning.trimmed().isEmpty()
                                             ? rate.Warning
                                             : Format(QStringLiteral("Brak kursu %s dla faktury z %s."), currency,
                                                      ToQDate(issueDay).toString(QStringLiteral("yyyy-MM-dd"))));
        inv.ExchangeRate = rate.Rate;
        inv.ExchangeRateDate = rate.RateDate;
        inv.ExchangeTableNo = rate.TableNo;
    }
    // Comes last because the copied totals belong to the source; the lines and the exchange rate
    // have to be final before they are worked out again.
    FInvoices->Calculate(inv);
    return inv;
}

// Issues one due item and turns an Exception into a result with its message, so a caller with a
// batch can go on. The template is read again, while the occurrence is taken from the item.
TRecurringIssueResult TRecurringInvoiceRepository::Issue(const TRecurringDueItem& AItem, const QString& AUser)
{
    TRecurringIssueResult result;
    result.TemplateId = AItem.Template.Id;
    result.TemplateName = AItem.Template.Name;
    result.Occurrence = AItem.Occurrence;
    const QString user = AUser.trimmed();
    const TRecurringOccurrence& o = AItem.Occurrence;
    try {
        FInvoices->RequireEditRight();
        const TRecurringTemplate t = Load(AItem.Template.Id);
        // The item may come from a list made before the template was paused.
        if (!t.Active)
            throw ERecurringInvoiceError(QStringLiteral("Szablon jest wstrzymany."));
        const QString periodText = TRecurringSchedule::PeriodText(t, o.PeriodFrom, o.PeriodTo);
        TInvoice issued;
        InTransaction([&] {
            // The history is read again inside the transaction because the item may be outdated:
            // the same period could have been billed since the list was made.
            for (const TRecurringHistoryItem& h : History(t.Id)) {
                // Compared by day, in the same way as the due list's keys, so a time part cannot
                // hide a billed period.
                if (DayOf(h.PeriodFrom) != DayOf(o.PeriodFrom))
                    continue;
                if (HistoryEntryCounts(h))
                    throw ERecurringInvoiceError(Format(QStringLiteral("Faktura za okres %s została już wystawiona%s."), periodText,
                                                        h.InvoiceNumber.isEmpty() ? QString() : QStringLiteral(" (") + h.InvoiceNumber + u')'));
                // What is left here is a record of a cancelled invoice. It is removed so that the
                // period has one record, the one inserted next.
                auto del = FInvoices->NewQuery(QStringLiteral("DELETE FROM faktura_cykliczna_wystawienie WHERE id = :id"));
                SetParamInt(*del, QStringLiteral("id"), h.Id);
                del->ExecSQL();
            }
            // Inserted before the invoice exists, so it has no invoice id yet. If building, saving
            // or issuing the invoice fails, the exception undoes this row too and the period stays
            // due.
            const int recordId = FInvoices->InsertRowReturningId(
                QStringLiteral("faktura_cykliczna_wystawienie"),
                QStringLiteral("id_faktura_cykliczna okres_od okres_do data_planowana wystawil data_wystawienia").split(u' '), [&](TDbQuery& Q) {
                    SetParamInt(Q, QStringLiteral("id_faktura_cykliczna"), t.Id);
                    SetParamDate(Q, QStringLiteral("okres_od"), DayOf(o.PeriodFrom));
                    SetParamDate(Q, QStringLiteral("okres_do"), DayOf(o.PeriodTo));
                    SetParamDate(Q, QStringLiteral("data_planowana"), DayOf(o.IssueDate));
                    SetParamNonBlankText(Q, QStringLiteral("wystawil"), user);
                    SetParamDateTime(Q, QStringLiteral("data_wystawienia"), Now());
                });
            TInvoice inv = BuildInvoice(t, o);
            // Save gives inv its Id, and Issue returns the invoice with its final number; the id
            // and number reported below come from that returned copy.
            FInvoices->Save(inv, user);
            issued = FInvoices->Issue(inv.Id, user);
            // Ties the record to its invoice. Without this link a later cancellation would not
            // free the period, since a record with no invoice always counts.
            auto link = FInvoices->NewQuery(QStringLiteral("UPDATE faktura_cykliczna_wystawienie SET id_faktura = :id_faktura WHERE id = :id"));
            SetParamInt(*link, QStringLiteral("id_faktura"), issued.Id);
            SetParamInt(*link, QStringLiteral("id"), recordId);
            link->ExecSQL();
        });
        // Set only after the transaction step has returned, so success is never reported for
        // writes that were undone.
        result.Success = true;
        result.InvoiceId = issued.Id;
        result.InvoiceNumber = issued.Number;
        result.Message = Format(QStringLiteral("Wystawiono fakturę %s."), issued.Number);
    } catch (const Exception& e) {
        result.Success = false;
        result.InvoiceId = 0;
        result.InvoiceNumber.clear();
        // Line breaks become spaces, so the message fits in one row of a result list.
        result.Message = e.Message().trimmed().replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    }
    return result;
}

// Issues the items one after another, each in its own transaction or savepoint, so a failure does
// not undo the earlier ones. Results come in the order of AItems, one for each item.
TRecurringIssueResults TRecurringInvoiceRepository::IssueMany(const TRecurringDueItems& AItems, const QString& AUser)
{
    TRecurringIssueResults results;
    for (const TRecurringDueItem& item : AItems)
        results.append(Issue(item, AUser));
    return results;
}
