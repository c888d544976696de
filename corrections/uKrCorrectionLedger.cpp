/*
 * Turns purchase invoices whose journal documents sit in closed books into correction tasks, then
 * carries such a task out. PurchaseTasks is the way in for new tasks; for an existing one the
 * order is Open, Apply, Close, with the same company, period, event and source each time. Open
 * reopens years and periods and notes them in a store shared by the whole process, Apply posts or
 * deletes through the planner and the journal, and Close takes the note back and closes what was
 * opened. IsDone judges a task from the present state of the books, not from the steps that ran.
 * At the end the ledger is linked to the books context and unlinked from it.
 */
#include "corrections/uKrCorrectionLedger.h"

#include "db/uCompany.h"
#include "db/uDbMigrations.h"
#include "db/uLogger.h"
#include "ledger/links/uKrLinkContext.h"
#include "ledger/links/uKrLinkPurchaseRevert.h"
#include "ledger/links/uKrLinkSources.h"
#include "ledger/links/uKrPurchaseSource.h"
#include "ledger/posting/uKrPostingPlan.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <QHash>
#include <QPair>
#include <algorithm>
#include <optional>

// Wraps a document source so that the planner sees one document of it. The wrapped source is
// shared, so it stays alive as long as a plan still holds this wrapper.
TKrSingleDocumentSource::TKrSingleDocumentSource(std::shared_ptr<IKrDocumentSource> ASource, qint32 ADocumentId)
    : FSource(std::move(ASource)), FDocumentId(ADocumentId)
{
    // The member is tested, not the parameter, because the parameter was already moved from in the
    // initialiser list.
    if (!FSource)
        throw EArgumentNilException(QStringLiteral("Źródło jednego dokumentu wymaga źródła dokumentów."));
}

// The kind is passed through, so a planned item still counts as coming from the wrapped source;
// KrIsPurchaseItem relies on that kind.
TKrSourceKind TKrSingleDocumentSource::Kind() { return FSource->Kind(); }

QString TKrSingleDocumentSource::Caption() { return FSource->Caption(); }

// Filters by id after the wrapped source has applied its own company and date range. A document
// dated outside the range is therefore absent even when its id matches, and the result is an empty
// list, not an error.
TKrSourceDocuments TKrSingleDocumentSource::GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrSourceDocuments r;
    for (const TKrSourceDocument& d : FSource->GetDocuments(ACompanyId, ADateFrom, ADateTo))
        if (d.Id == FDocumentId)
            r.append(d);
    return r;
}

namespace {

// Created on first use; a plain dictionary, as the run works on the main thread only.
std::optional<QHash<QString, TKrCorrectionOpened>>& KrOpenedStore()
{
    // The entries live in memory only, until TakeOpened removes them or the process ends. After a
    // restart Close has no record of what was reopened.
    static std::optional<QHash<QString, TKrCorrectionOpened>> store;
    return store;
}

} // namespace

// Identifies a task by its content and not by its Id, so a copy built anew finds the same entry.
// Company 3, February 2025, ceChangedInClosedPeriod (4), cskPurchase (1) and invoice 17 give
// "3|2025|2|4|1|17". The enumerations enter as numbers, which is enough because the key never
// leaves the process.
QString KrCorrectionOpened::OpenedKey(const TCorrectionTask& ATask)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(ATask.CompanyId)
        .arg(ATask.Year)
        .arg(ATask.Month)
        .arg(static_cast<int>(ATask.Event))
        .arg(static_cast<int>(ATask.SourceKind))
        .arg(ATask.SourceId);
}

// Adds to what is already noted for the task, since one Open may reopen a year and several periods
// in separate calls. A year id of 0 means that no year was opened.
void KrCorrectionOpened::RememberOpened(const TCorrectionTask& ATask, qint32 AYearId, const QList<qint32>& APeriodIds)
{
    auto& store = KrOpenedStore();
    if (!store)
        store.emplace();
    // The index operator creates an empty entry for a task seen for the first time and returns the
    // existing one otherwise.
    TKrCorrectionOpened& entry = (*store)[OpenedKey(ATask)];
    if (AYearId != 0)
        entry.YearIds.append(AYearId);
    entry.PeriodIds.append(APeriodIds);
}

// Hands the entry over and forgets it, so a second call for the same task returns false. AEntry is
// emptied first and never keeps old ids on a false result.
bool KrCorrectionOpened::TakeOpened(const TCorrectionTask& ATask, TKrCorrectionOpened& AEntry)
{
    AEntry = TKrCorrectionOpened();
    auto& store = KrOpenedStore();
    if (!store)
        return false;
    const auto it = store->constFind(OpenedKey(ATask));
    if (it == store->constEnd())
        return false;
    // The value has to be copied before the erase, which invalidates the iterator.
    AEntry = it.value();
    store->erase(it);
    return true;
}

namespace {

const QString KrJournalKey = QStringLiteral("DziennikKsiag");
// The context the registered factory works with; null while the journal is not linked. It is a
// plain pointer and is not deleted here.
TKrBooksContext* KrLinkedContext = nullptr;

QString KrIsoDate(TDateTime ADate) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADate); }

QString KrMonthText(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return CorrectionPeriodText(y, m);
}

// One number for a calendar month, so months compare as integers: any day of March 2025 gives
// 202503. TaskDocuments builds the same number from the task's year and month, so both have to
// keep the same formula.
int KrMonthKey(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y * 100 + m;
}

// Falls back to the id for a document with a blank number, so that messages still point at one
// document.
QString KrDocumentCaption(const TKrDocument& ADocument)
{
    const QString n = ADocument.Number.trimmed();
    return n.isEmpty() ? Format(QStringLiteral("(id %d)"), ADocument.Id) : n;
}

QString KrPurchaseCaption(const TPurchaseInvoice& APurchase)
{
    const QString n = APurchase.Number.trimmed();
    return n.isEmpty() ? Format(QStringLiteral("(id %d)"), APurchase.Id) : n;
}

QString KrTaskSourceCaption(const TCorrectionTask& ATask)
{
    const QString n = ATask.SourceLabel.trimmed();
    return n.isEmpty() ? Format(QStringLiteral("(id %d)"), ATask.SourceId) : n;
}

// Prepares a foreign message for use in the middle of a sentence, where LedgerMessage adds the
// final full stop itself: "Okres zamknięty.." becomes "Okres zamknięty". The trimming comes first,
// or a trailing space would hide the stops.
QString KrWithoutFullStops(QString AText)
{
    AText = AText.trimmed();
    while (AText.endsWith(u'.'))
        AText.chop(1);
    return AText;
}

// Such an invoice is not to have an entry in the journal even when it is approved. Detection,
// IsDone, Open and Apply share this test, so they agree on whether to remove entries or to post
// them.
bool KrIsExcluded(const TPurchaseInvoice& APurchase) { return APurchase.Rejected || APurchase.PreviousProgram; }

QString KrEditorText(const QString& AUser) { return AUser.trimmed().isEmpty() ? QStringLiteral("-") : AUser.trimmed(); }

// Ledger and company errors carry the journal's prefix (and the hint where given); others pass unchanged.
template <typename F>
auto KrJournalGuard(F AWork, const QString& AHint = {}) -> decltype(AWork())
{
    try {
        return AWork();
    } catch (const ECorrectionError&) {
        // An ECorrectionError thrown inside the work already has the prefix and its own advice, so
        // it goes on unchanged and gets neither twice.
        throw;
    } catch (const EKrError& e) {
        throw ECorrectionError(QStringLiteral("Dziennik ksiąg: ") + e.Message() + (AHint.isEmpty() ? QString() : u' ' + AHint));
    } catch (const ECompanyError& e) {
        throw ECorrectionError(QStringLiteral("Dziennik ksiąg: ") + e.Message() + (AHint.isEmpty() ? QString() : u' ' + AHint));
    }
}

// What the planner needs for one purchase: the registry of the company's sources, the engine and the planner.
struct TKrPurchasePlanning {
    // The order of these members matters. They are destroyed from the last to the first, so the
    // planner goes before the engine it points to, and the engine before the registry whose
    // dictionary it was given.
    std::unique_ptr<TKrSourceRegistry> Registry;
    IKrDocumentSourcePtr Source;
    std::unique_ptr<TKrSchemeEngine> Engine;
    std::unique_ptr<TKrPostingPlanner> Planner;

    // Has to return true before Plan is called, because it creates the planner. False means that
    // the company's settings give no source of purchase invoices. Callers that only look at a plan
    // pass an empty user.
    bool Prepare(TKrBooksContext& AContext, qint32 ACompanyId, const QString& AUser)
    {
        const TKrCompanySourceSettings settings = AContext.Settings().Load(ACompanyId);
        Registry = TKrLinkSources::BuildRegistry(AContext.Data(), settings);
        if (!Registry || !Registry->FindSource(kskPurchaseInvoice, Source) || !Source)
            return false;
        Engine = std::make_unique<TKrSchemeEngine>(&AContext.Books(), &AContext.Schemes(), Registry->Dictionary(), AUser);
        Planner = std::make_unique<TKrPostingPlanner>(Engine.get(), AContext.PostingStore());
        return true;
    }

    // Plans a single day, from ADate to ADate, so the invoice is found only when ADate is its
    // posting date under the company's rule. Callers pass the result of PurchasePostingDate and
    // pick their own item with KrIsPurchaseItem.
    TKrPostingPlan Plan(qint32 ACompanyId, qint32 APurchaseId, TDateTime ADate)
    {
        const QList<std::shared_ptr<IKrDocumentSource>> sources{std::make_shared<TKrSingleDocumentSource>(Source, APurchaseId)};
        return Planner->BuildPlan(ACompanyId, ADate, ADate, sources);
    }
};

// HasSource is tested first, as the source fields say nothing about an item without one.
bool KrIsPurchaseItem(const TKrPlanItem& AItem, qint32 APurchaseId)
{
    return AItem.HasSource && AItem.Source.Kind == kskPurchaseInvoice && AItem.Source.Id == APurchaseId;
}

} // namespace

// The ledger reads the books through this pointer for its whole life, so the context has to
// outlive it. A null is refused here and the methods do not test for it again.
TKrCorrectionLedger::TKrCorrectionLedger(TKrBooksContext* AContext) : FContext(AContext)
{
    if (!FContext)
        throw EArgumentNilException(QStringLiteral("Dziennik ksiąg na liście korekt wymaga kontekstu ksiąg."));
}

QString TKrCorrectionLedger::Key() { return KrJournalKey; }

TCorrectionLedgerKind TKrCorrectionLedger::Kind() { return TCorrectionLedgerKind::clkJournal; }

// Journal tasks are not found by scanning a company: they arise from an event on an invoice,
// through PurchaseTasks.
TCorrectionTasks TKrCorrectionLedger::Detect(qint32) { return {}; }

// The journal documents that count for the invoice now, in the order of their ids whatever order
// the store gives, so that task texts and messages come out the same each time. Ids below 1 or a
// database without the journal's tables give an empty list, which callers read as "nothing
// posted".
TKrDocuments TKrCorrectionLedger::CurrentDocuments(qint32 ACompanyId, qint32 APurchaseId)
{
    if (ACompanyId < 1 || APurchaseId < 1 || !FContext->Journals().SchemaExists())
        return {};
    TKrDocuments docs = FContext->Journals().FindDocumentsBySource(ACompanyId, kskPurchaseInvoice, APurchaseId);
    std::sort(docs.begin(), docs.end(), [](const TKrDocument& A, const TKrDocument& B) { return A.Id < B.Id; });
    return TKrPurchaseRevertLedger::CurrentOf(docs);
}

// Narrows the current documents to the task's month: a task for 3/2025 looks for 202503. A task
// for a whole year has month 0 and looks for 202500, which no posting date gives, so it matches
// nothing.
TKrDocuments TKrCorrectionLedger::TaskDocuments(const TCorrectionTask& ATask)
{
    TKrDocuments r;
    for (const TKrDocument& d : CurrentDocuments(ATask.CompanyId, ATask.SourceId))
        if (KrMonthKey(d.PostingDate) == ATask.Year * 100 + ATask.Month)
            r.append(d);
    return r;
}

// Existence is checked before the full load, so an invoice deleted in the meantime gives false. On
// false APurchase stays as the caller passed it. A database without the purchase table is treated
// as one without the invoice.
bool TKrCorrectionLedger::LoadPurchase(qint32 ACompanyId, qint32 APurchaseId, TPurchaseInvoice& APurchase)
{
    if (ACompanyId < 1 || APurchaseId < 1 || !TableExists(*FContext->Data().Connection, QStringLiteral("faktura_zakupu")))
        return false;
    TPurchaseRepository purchases(FContext->Data().Connection, ACompanyId);
    TPurchaseInvoice found;
    if (!purchases.FindById(APurchaseId, found))
        return false;
    APurchase = purchases.Load(APurchaseId);
    return true;
}

// The date follows the company's source settings, read anew on each call, so a changed rule moves
// the invoice to another day or month. The time of day is cut off because the plan and the period
// searches work with whole days. The result may be zero or less, which detection has to expect.
TDateTime TKrCorrectionLedger::PurchasePostingDate(const TPurchaseInvoice& APurchase)
{
    const TKrCompanySourceSettings settings = FContext->Settings().Load(APurchase.CompanyId);
    return DateOf(TKrPurchaseInvoiceSource::PostingDate(APurchase, settings.Sources.Purchases.DateRule));
}

// Answers for a date, whether or not a document lies there. The year is tested before the period,
// so a closed year is the reason given even when the period is closed too. A date without a year
// or period counts as not closed, and AReason is then empty.
bool TKrCorrectionLedger::ClosedAtDate(qint32 ACompanyId, TDateTime ADate, QString& AReason)
{
    AReason.clear();
    TKrYear year;
    if (ADate <= 0 || !FContext->Books().FindYearForDate(ACompanyId, ADate, year))
        return false;
    if (year.IsClosed()) {
        AReason = Format(QStringLiteral("rok obrotowy %s zamknięty"), year.DisplayName());
        return true;
    }
    TKrPeriod period;
    if (FContext->Books().FindPeriodForDate(year.Id, ADate, period) && period.Closed) {
        AReason = Format(QStringLiteral("okres %s zamknięty"), period.Caption());
        return true;
    }
    return false;
}

// Answers by the year and period stored on the document, not by the invoice's present date. The
// two differ when the invoice was changed after posting, so ChangedTasks needs both this and
// ClosedAtDate.
bool TKrCorrectionLedger::ClosedForDocument(const TKrDocument& ADocument, QString& AReason)
{
    AReason.clear();
    TKrYear year;
    if (!FContext->Books().FindYear(ADocument.YearId, year))
        return false;
    if (year.IsClosed()) {
        AReason = Format(QStringLiteral("rok obrotowy %s zamknięty"), year.DisplayName());
        return true;
    }
    TKrPeriod period;
    if (FContext->Books().FindPeriod(ADocument.PeriodId, period) && period.Closed) {
        AReason = Format(QStringLiteral("okres %s zamknięty"), period.Caption());
        return true;
    }
    return false;
}

// Asks the planner what it would do with the invoice and executes nothing. False means that there
// is no purchase source or that the plan does not list the invoice; AItem is then unchanged.
bool TKrCorrectionLedger::PurchasePlanItem(const TPurchaseInvoice& APurchase, TDateTime ADate, TKrPlanItem& AItem)
{
    TKrPurchasePlanning planning;
    if (!planning.Prepare(*FContext, APurchase.CompanyId, QString()))
        return false;
    for (const TKrPlanItem& item : planning.Plan(APurchase.CompanyId, APurchase.Id, ADate).Items)
        if (KrIsPurchaseItem(item, APurchase.Id)) {
            AItem = item;
            return true;
        }
    return false;
}

// The period of the task comes from ADate. For a task about a document this has to be the
// document's posting date, because TaskDocuments later finds the document by that month. The
// amount stays at zero, as journal tasks carry none.
TCorrectionTask TKrCorrectionLedger::NewTask(const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent, TDateTime ADate,
                                             const QString& ADescription, const QString& ADetails) const
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return NewCorrectionTask(AInvoice.CompanyId, KrJournalKey, TCorrectionLedgerKind::clkJournal, y, m, AEvent,
                             TCorrectionSourceKind::cskPurchase, AInvoice.Id, KrPurchaseCaption(AInvoice), ADescription, ADetails,
                             Currency());
}

// Entry point for events on an invoice. An unsaved invoice, a database without the journal or an
// event that does not concern the journal gives no tasks. Errors from the books get the journal's
// prefix but no manual hint, since no task exists yet.
TCorrectionTasks TKrCorrectionLedger::PurchaseTasks(const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent)
{
    if (AInvoice.Id < 1 || AInvoice.CompanyId < 1)
        return {};
    // The return type is written out because a lambda cannot deduce it from an empty pair of
    // braces.
    return KrJournalGuard([&]() -> TCorrectionTasks {
        if (!FContext->Journals().SchemaExists())
            return {};
        switch (AEvent) {
        case TCorrectionEvent::ceRevertBlocked: return RevertBlockedTasks(AInvoice);
        case TCorrectionEvent::ceApprovedInClosedPeriod: return ApprovedTasks(AInvoice);
        case TCorrectionEvent::ceChangedInClosedPeriod: return ChangedTasks(AInvoice);
        default: return {};
        }
    });
}

// Gives one task for each document that stops the un-approval, naming the first obstacle in this
// order: approved, closed year, closed period, being edited. Documents of the same month are not
// merged here, as each needs its own action.
TCorrectionTasks TKrCorrectionLedger::RevertBlockedTasks(const TPurchaseInvoice& AInvoice)
{
    TCorrectionTasks tasks;
    const QString invoice = KrPurchaseCaption(AInvoice);
    for (const TKrDocument& d : CurrentDocuments(AInvoice.CompanyId, AInvoice.Id)) {
        const QString doc = KrDocumentCaption(d);
        const QString month = KrMonthText(d.PostingDate);
        const QString closedDetails = Format(QStringLiteral("Dokument księgowy %s faktury %s jest w buforze zamkniętego okresu - cofnięcie "
                                                            "zatwierdzenia faktury usunie go z bufora po otwarciu okresu (okna „Okresy "
                                                            "ksiąg”, „Zamknięcie roku” - administrator)."),
                                             doc, invoice);
        QString description, details;
        TKrYear year;
        TKrPeriod period;
        QString editor;
        // Approval comes first because reopening a period does not help with an approved document:
        // it needs a storno whether its period is open or closed.
        if (d.IsApproved()) {
            description = Format(QStringLiteral("Dziennik ksiąg: storno dokumentu %s (zatwierdzony)"), doc);
            details = Format(QStringLiteral("Dokument księgowy %s faktury %s jest zatwierdzony (poz. dziennika %d) - najpierw storno w "
                                            "dzienniku (art. 23 ustawy o rachunkowości), potem cofnięcie zatwierdzenia faktury."),
                             doc, invoice, d.JournalLp);
        } else if (FContext->Books().FindYear(d.YearId, year) && year.IsClosed()) {
            description = Format(QStringLiteral("Dziennik ksiąg %s: otwórz rok obrotowy %s i okres, usuń dokument %s z bufora"), month,
                                 year.DisplayName(), doc);
            details = closedDetails;
        } else if (FContext->Books().FindPeriod(d.PeriodId, period) && period.Closed) {
            description = Format(QStringLiteral("Dziennik ksiąg %s: otwórz okres %s i usuń dokument %s z bufora"), month, period.Caption(), doc);
            details = closedDetails;
        } else if (FContext->Journals().IsEdited(d.Id, editor)) {
            description = Format(QStringLiteral("Dziennik ksiąg %s: dokument %s jest edytowany przez %s - zapisz albo odrzuć edycję"), month,
                                 doc, KrEditorText(editor));
            details = Format(QStringLiteral("Dokument księgowy %s faktury %s jest otwarty do edycji w oknie dokumentu (wersja robocza) - po "
                                            "zapisaniu albo odrzuceniu edycji cofnij zatwierdzenie faktury ponownie."),
                             doc, invoice);
        } else {
            // A document in the buffer of an open period that nobody edits does not block the
            // un-approval, so it needs no task.
            continue;
        }
        // The task is placed in the document's own posting month, which is where IsDone will look
        // for it.
        tasks.append(NewTask(AInvoice, TCorrectionEvent::ceRevertBlocked, d.PostingDate, description, details));
    }
    return tasks;
}

// Reports an approved invoice that cannot be posted because its date falls in closed books. One
// current document in any month is enough to say nothing, since the invoice is then already
// posted.
TCorrectionTasks TKrCorrectionLedger::ApprovedTasks(const TPurchaseInvoice& AInvoice)
{
    if (KrIsExcluded(AInvoice) || !CurrentDocuments(AInvoice.CompanyId, AInvoice.Id).isEmpty())
        return {};
    const TDateTime date = PurchasePostingDate(AInvoice);
    TKrYear year;
    // Without a posting date or a year covering it there is no closed period to correct.
    if (date <= 0 || !FContext->Books().FindYearForDate(AInvoice.CompanyId, date, year))
        return {};
    TKrPeriod period;
    const bool found = FContext->Books().FindPeriodForDate(year.Id, date, period);
    const bool periodClosed = found && period.Closed;
    // In open books the invoice is posted in the ordinary way, without a correction.
    if (!year.IsClosed() && !periodClosed)
        return {};
    const QString month = KrMonthText(date);
    const QString description =
        year.IsClosed() ? Format(QStringLiteral("Dziennik ksiąg %s - zaksięgować zakup %s (rok obrotowy %s zamknięty)"), month,
                                 KrPurchaseCaption(AInvoice), year.DisplayName())
                        : Format(QStringLiteral("Dziennik ksiąg %s - zaksięgować zakup %s (okres zamknięty)"), month, KrPurchaseCaption(AInvoice));
    // A closed year may have no period for this day; the text then names the month in place of the
    // period.
    const QString details = Format(QStringLiteral("Data księgowania %s (ustawienia źródeł firmy) w zamkniętym okresie %s - otwórz okres "
                                                  "(okno „Okresy ksiąg” - administrator), zaksięguj zakup (okno „Zaksięguj okres”) i "
                                                  "zamknij okres."),
                                   KrIsoDate(date), found ? period.Caption() : month);
    return {NewTask(AInvoice, TCorrectionEvent::ceApprovedInClosedPeriod, date, description, details)};
}

// Finds closed months where the journal no longer agrees with a changed invoice. An excluded
// invoice gets tasks to remove its entries. Otherwise the planner decides whether anything
// differs, and tasks are made for the closed months that hold its documents and for the month of
// its present posting date. The same month is reported once.
TCorrectionTasks TKrCorrectionLedger::ChangedTasks(const TPurchaseInvoice& AInvoice)
{
    if (AInvoice.State != TPurchaseState::pstApproved)
        return {};
    const TKrDocuments docs = CurrentDocuments(AInvoice.CompanyId, AInvoice.Id);
    // Each closed document is kept with its reason, so that both branches below can quote it
    // without asking the books again.
    QList<QPair<TKrDocument, QString>> closed;
    for (const TKrDocument& d : docs) {
        QString reason;
        if (ClosedForDocument(d, reason))
            closed.append({d, reason});
    }
    const QString invoice = KrPurchaseCaption(AInvoice);
    const TCorrectionEvent event = TCorrectionEvent::ceChangedInClosedPeriod;
    TCorrectionTasks tasks;
    // Months that already have a task. Two documents posted in March 2025 share the key 202503, so
    // the one with the lower id provides the description and the other adds nothing.
    QList<int> months;
    // The planner is not asked here: for an excluded invoice the entry has to go, whatever the
    // amounts say.
    if (KrIsExcluded(AInvoice)) {
        for (const auto& [d, reason] : closed) {
            if (months.contains(KrMonthKey(d.PostingDate)))
                continue;
            months.append(KrMonthKey(d.PostingDate));
            const QString month = KrMonthText(d.PostingDate);
            const QString description =
                d.IsApproved()
                    ? Format(QStringLiteral("Dziennik ksiąg %s - storno dokumentu %s zakupu %s (dokument zmieniony po zamknięciu okresu)"),
                             month, KrDocumentCaption(d), invoice)
                    : Format(QStringLiteral("Dziennik ksiąg %s - usunąć dekret %s zakupu %s z bufora (dokument zmieniony po zamknięciu "
                                            "okresu)"),
                             month, KrDocumentCaption(d), invoice);
            const QString details =
                Format(QStringLiteral("Dokument zakupu %s oznaczono jako odrzucony albo rozliczony w poprzednim programie po zamknięciu "
                                      "okresu (%s) - jego dekret w dzienniku jest nieaktualny. Automat „Wykonaj korekty” otwiera okres, "
                                      "wykonuje storno dekretu zatwierdzonego (storno w buforze) albo usuwa dekret z bufora i zamyka "
                                      "okres."),
                       invoice, reason);
            tasks.append(NewTask(AInvoice, event, d.PostingDate, description, details));
        }
        return tasks;
    }

    const TDateTime date = PurchasePostingDate(AInvoice);
    QString dateReason;
    // The present date is checked apart from the documents, because the change may have moved the
    // invoice into a closed month where it has no document yet.
    const bool dateClosed = ClosedAtDate(AInvoice.CompanyId, date, dateReason);
    if (closed.isEmpty() && !dateClosed)
        return {};
    QString plannerText;
    TKrPlanItem item;
    if (PurchasePlanItem(AInvoice, date, item)) {
        // The planner sees no difference, so the change did not touch anything that is posted.
        if (item.Action == kpaNone)
            return {};
        TKrPlanAction action = item.Action;
        QString note = item.Note.trimmed();
        if (action == kpaError) {
            // The planner cannot build a document in a closed period: what it would do follows from the documents.
            note.clear();
            // Traced over the documents: none leaves kpaNew, a buffered one makes it kpaRefresh,
            // and an approved one makes it kpaReplace. Replace wins in either order, since a later
            // buffered document changes the action only while it is still kpaNew.
            action = kpaNew;
            for (const TKrDocument& d : docs) {
                if (d.IsApproved())
                    action = kpaReplace;
                else if (action == kpaNew)
                    action = kpaRefresh;
            }
        }
        plannerText = KrPlanActionCaption(action).trimmed();
        if (!note.isEmpty())
            plannerText += QStringLiteral(" - ") + KrWithoutFullStops(note);
    } else {
        // Neither a plan item nor a document: the two sides agree that nothing is posted. With
        // documents present the disagreement is reported, and the text says the invoice is not in
        // the plan.
        if (docs.isEmpty())
            return {};
        plannerText = QStringLiteral("faktury nie ma w planie");
    }
    // Captures plannerText by reference, so it may be called only after the branches above have
    // filled it.
    const auto details = [&](const QString& AReason) {
        return Format(QStringLiteral("Dokument zakupu %s zmieniono po zamknięciu okresu (%s) - dekret w dzienniku nie zgadza się z "
                                     "dokumentem (planer „Zaksięguj okres”: %s). Automat „Wykonaj korekty” otwiera okres, wykonuje "
                                     "storno i nowy dekret albo odświeża dekret w buforze (bufor zostaje do zatwierdzenia w dzienniku) "
                                     "i zamyka okres."),
                      invoice, AReason, plannerText);
    };
    for (const auto& [d, reason] : closed) {
        if (months.contains(KrMonthKey(d.PostingDate)))
            continue;
        months.append(KrMonthKey(d.PostingDate));
        const QString month = KrMonthText(d.PostingDate);
        const QString description =
            d.IsApproved()
                ? Format(QStringLiteral("Dziennik ksiąg %s - storno dokumentu %s i nowy dekret zakupu %s (dokument zmieniony po zamknięciu "
                                        "okresu)"),
                         month, KrDocumentCaption(d), invoice)
                : Format(QStringLiteral("Dziennik ksiąg %s - odświeżyć dekret %s zakupu %s w buforze (dokument zmieniony po zamknięciu "
                                        "okresu)"),
                         month, KrDocumentCaption(d), invoice);
        tasks.append(NewTask(AInvoice, event, d.PostingDate, description, details(reason)));
    }
    // Covers the month the invoice belongs to now. With a closed document in February and the date
    // moved to a closed March, the loop gives the task for 202502 and this adds the one for
    // 202503; if both are in February, one task is enough.
    if (dateClosed && !months.contains(KrMonthKey(date)))
        tasks.append(NewTask(AInvoice, event, date,
                             Format(QStringLiteral("Dziennik ksiąg %s - zaksięgować zakup %s (dokument zmieniony po zamknięciu okresu)"),
                                    KrMonthText(date), invoice),
                             details(dateReason)));
    return tasks;
}

// Looks at the books and the invoice as they are, so a correction made by hand counts as well as
// one made by Apply. A task without a purchase is never reported as done here.
bool TKrCorrectionLedger::IsDone(const TCorrectionTask& ATask)
{
    if (ATask.SourceKind != TCorrectionSourceKind::cskPurchase || ATask.SourceId < 1)
        return false;
    TPurchaseInvoice purchase;
    switch (ATask.Event) {
    case TCorrectionEvent::ceRevertBlocked: return TaskDocuments(ATask).isEmpty();
    case TCorrectionEvent::ceApprovedInClosedPeriod:
        // A document in any month counts, not only in the task's month, because the posting date
        // may have moved since the task was created.
        if (!CurrentDocuments(ATask.CompanyId, ATask.SourceId).isEmpty())
            return true;
        // With the invoice gone, no longer approved or excluded there is nothing left to post,
        // which also ends the task.
        return !LoadPurchase(ATask.CompanyId, ATask.SourceId, purchase) || purchase.State != TPurchaseState::pstApproved
            || KrIsExcluded(purchase);
    case TCorrectionEvent::ceChangedInClosedPeriod: {
        if (!LoadPurchase(ATask.CompanyId, ATask.SourceId, purchase) || purchase.State != TPurchaseState::pstApproved)
            return true;
        // For an excluded invoice the aim is an empty month, so the planner's opinion does not
        // matter.
        if (KrIsExcluded(purchase))
            return TaskDocuments(ATask).isEmpty();
        TKrPlanItem item;
        // Done only when the plan lists the invoice and wants nothing. An invoice that is absent
        // from the plan leaves the task open.
        return PurchasePlanItem(purchase, PurchasePostingDate(purchase), item) && item.Action == kpaNone;
    }
    default: return false;
    }
}

// Open and Apply call this before anything else, so a task of another kind fails before the books
// are touched. It also means that the default branch in Open can only be ceApprovedInClosedPeriod.
void TKrCorrectionLedger::CheckTask(const TCorrectionTask& ATask)
{
    if (ATask.SourceKind != TCorrectionSourceKind::cskPurchase || ATask.SourceId < 1 || ATask.CompanyId < 1)
        throw ECorrectionError(QStringLiteral("Dziennik ksiąg: wpis nie dotyczy dokumentu zakupu - automat nie ma możliwości go wykonać."));
    if (ATask.Event != TCorrectionEvent::ceRevertBlocked && ATask.Event != TCorrectionEvent::ceApprovedInClosedPeriod
        && ATask.Event != TCorrectionEvent::ceChangedInClosedPeriod)
        throw ECorrectionError(Format(QStringLiteral("Dziennik ksiąg: zdarzenie „%s” nie dotyczy dziennika."), CorrectionTaskEventText(ATask)));
}

// Tells the user how to do by hand what the program could not. KrJournalGuard adds it to errors
// from the books, and PostPurchase puts it into its own messages.
QString TKrCorrectionLedger::ManualHint(const TCorrectionTask& ATask)
{
    switch (ATask.Event) {
    case TCorrectionEvent::ceRevertBlocked:
        return QStringLiteral("Zrób to ręcznie: wystornuj dokument faktury (okno „Dokumenty księgowe”) albo otwórz okres / rok (okna „Okresy "
                              "ksiąg”, „Zamknięcie roku” - administrator), potem cofnij zatwierdzenie faktury.");
    case TCorrectionEvent::ceChangedInClosedPeriod:
        return QStringLiteral("Zrób to ręcznie: otwórz okres (okno „Okresy ksiąg” - administrator), zaksięguj okres (okno „Zaksięguj "
                              "okres”, ze stornem zatwierdzonych dekretów) i zamknij okres.");
    default:
        return QStringLiteral("Zrób to ręcznie: otwórz okres (okno „Okresy ksiąg” - administrator), zaksięguj zakup (okno „Zaksięguj "
                              "okres”) i zamknij okres.");
    }
}

// Joins the step texts into one sentence: "a" and "b" give "Dziennik ksiąg: a; b." The parts
// should come without a final full stop.
QString TKrCorrectionLedger::LedgerMessage(const QStringList& ATexts)
{
    return QStringLiteral("Dziennik ksiąg: ") + ATexts.join(QStringLiteral("; ")) + u'.';
}

// For the steps of Open, which cannot go on without the invoice. Where its absence is an ordinary
// answer, LoadPurchase is used instead.
TPurchaseInvoice TKrCorrectionLedger::RequirePurchase(const TCorrectionTask& ATask)
{
    TPurchaseInvoice purchase;
    if (!LoadPurchase(ATask.CompanyId, ATask.SourceId, purchase))
        throw ECorrectionError(Format(QStringLiteral("Dziennik ksiąg: nie ma faktury zakupu %s (id %d) - nic do zaksięgowania; oznacz wpis "
                                                     "jako zrobiony."),
                                      KrTaskSourceCaption(ATask), ATask.SourceId));
    return purchase;
}

// Stops at the first document open in someone's editor, because its working copy would no longer
// match a document that was changed or deleted underneath it.
void TKrCorrectionLedger::RequireNotEdited(const TKrDocuments& ADocuments, const QString& AInvoiceCaption)
{
    for (const TKrDocument& d : ADocuments) {
        QString editor;
        if (FContext->Journals().IsEdited(d.Id, editor))
            throw ECorrectionError(Format(QStringLiteral("Dziennik ksiąg: dokument %s faktury %s jest edytowany przez %s - zapisz albo odrzuć "
                                                         "edycję w oknie dokumentu i wykonaj korekty ponownie."),
                                          KrDocumentCaption(d), AInvoiceCaption, KrEditorText(editor)));
    }
}

// The year is noted only after the reopening succeeded, so Close does not try to close a year that
// was never opened.
QString TKrCorrectionLedger::OpenYear(const TCorrectionTask& ATask, const TKrYear& AYear, const QString& AUser, const QString& AReason)
{
    FContext->Closing().ReopenYear(AYear.Id, AReason, AUser, true);
    KrCorrectionOpened::RememberOpened(ATask, AYear.Id, {});
    return Format(QStringLiteral("otwarto rok obrotowy %s"), AYear.DisplayName());
}

// Notes what was really reopened and not just what was asked for, by comparing the closed periods
// before and after. If a request for March also opens April and May, all three are noted for
// Close. Periods that were open beforehand are left out, so Close does not shut them.
QString TKrCorrectionLedger::OpenPeriod(const TCorrectionTask& ATask, const TKrPeriod& APeriod, const QString& AUser, const QString& AReason)
{
    QList<qint32> closedBefore;
    for (const TKrPeriod& p : FContext->Books().GetPeriods(APeriod.YearId))
        if (p.Closed)
            closedBefore.append(p.Id);
    FContext->Journals().ReopenPeriod(APeriod.Id, AReason, AUser);
    TKrPeriods after = FContext->Books().GetPeriods(APeriod.YearId);
    // Sorted by number so that the message names the periods in the order of the year.
    std::stable_sort(after.begin(), after.end(), [](const TKrPeriod& A, const TKrPeriod& B) { return A.Number < B.Number; });
    QList<qint32> reopened;
    QStringList captions;
    for (const TKrPeriod& p : after)
        if (!p.Closed && closedBefore.contains(p.Id)) {
            reopened.append(p.Id);
            captions.append(p.Caption());
        }
    // The 0 says that no year goes with these periods; OpenYear notes the year on its own.
    KrCorrectionOpened::RememberOpened(ATask, 0, reopened);
    return Format(QStringLiteral("otwarto okres %s"), captions.join(QStringLiteral(", ")));
}

// Opens the year before the period, and reads the period only after the year is open. Whatever is
// already open is skipped, so the call may be repeated for the same period and then returns an
// empty list.
QStringList TKrCorrectionLedger::OpenYearAndPeriod(const TCorrectionTask& ATask, qint32 AYearId, qint32 APeriodId, const QString& AUser,
                                                   const QString& AReason)
{
    QStringList texts;
    TKrYear year;
    if (FContext->Books().FindYear(AYearId, year) && year.IsClosed())
        texts.append(OpenYear(ATask, year, AUser, AReason));
    TKrPeriod period;
    if (FContext->Books().FindPeriod(APeriodId, period) && period.Closed)
        texts.append(OpenPeriod(ATask, period, AUser, AReason));
    return texts;
}

// Reverses an approved document with a storno that goes to the buffer. It opens as little as it
// can: a closed year first, then a period only if the journal finds no date for the storno.
QString TKrCorrectionLedger::ReverseApprovedDocument(const TCorrectionTask& ATask, const TKrDocument& ADocument, const QString& AUser,
                                                     const QString& AReason)
{
    QStringList texts;
    TKrYear year;
    if (FContext->Books().FindYear(ADocument.YearId, year) && year.IsClosed())
        texts.append(OpenYear(ATask, year, AUser, AReason));
    TDateTime date = 0;
    try {
        date = FContext->Journals().DefaultStornoDate(ADocument);
    } catch (const EKrError&) {
        // A refusal to give a date is not an error yet; zero sends the code on to reopen a month.
        date = 0;
    }
    if (date == 0) {
        // Every month from the document's on is closed: the storno goes into the year's last month, reopened.
        TKrPeriod last;
        // Picks the month with the highest number and passes over periods that are not months.
        // With months 1 to 12 and another period numbered 13, the choice is 12. An Id of 0 means
        // that none has been found so far.
        for (const TKrPeriod& p : FContext->Books().GetPeriods(ADocument.YearId))
            if (p.IsMonth() && (last.Id == 0 || p.Number > last.Number))
                last = p;
        if (last.Id == 0)
            throw EKrError(Format(QStringLiteral("Rok obrotowy dokumentu %s nie ma miesięcy."), KrDocumentCaption(ADocument)));
        texts.append(OpenPeriod(ATask, last, AUser, AReason));
        // Asked again now that a month is open. This time an error is not caught here and reaches
        // the user through KrJournalGuard.
        date = FContext->Journals().DefaultStornoDate(ADocument);
    }
    // The date is passed explicitly, so the storno lands in the period checked or reopened above.
    const TKrDocument storno = FContext->Journals().Storno(ADocument.Id, krkRed, AUser, date);
    LogInfoFmt(QStringLiteral("Korekty do zrobienia: storno dokumentu księgowego %s faktury zakupu %s - dokument %s w buforze (firma id %d), "
                              "%s, powód: %s."),
               KrDocumentCaption(ADocument), KrTaskSourceCaption(ATask), KrDocumentCaption(storno), ATask.CompanyId, AUser, AReason);
    texts.append(Format(QStringLiteral("storno dokumentu %s - dokument %s w buforze z datą %s"), KrDocumentCaption(ADocument),
                        KrDocumentCaption(storno), KrIsoDate(storno.PostingDate)));
    return texts.join(QStringLiteral("; "));
}

// Prepares the task's documents for removal. Approved ones are reversed here at once; for buffered
// ones only the year and period are opened. ADeleting says who removes those later: Apply when
// true, the un-approval of the invoice when false. It changes the wording only.
QString TKrCorrectionLedger::OpenDocuments(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason, bool ADeleting)
{
    const TKrDocuments docs = TaskDocuments(ATask);
    if (docs.isEmpty())
        return Format(QStringLiteral("Dziennik ksiąg %s: faktura %s bez dokumentów do korekty - bez zmian."), CorrectionTaskPeriodText(ATask),
                      KrTaskSourceCaption(ATask));
    // The whole list is checked before the first storno or reopening, so an edited document stops
    // the work while nothing has changed yet.
    RequireNotEdited(docs, KrTaskSourceCaption(ATask));
    QStringList texts;
    for (const TKrDocument& d : docs) {
        if (d.IsApproved()) {
            texts.append(ReverseApprovedDocument(ATask, d, AUser, AReason));
            continue;
        }
        const QStringList opened = OpenYearAndPeriod(ATask, d.YearId, d.PeriodId, AUser, AReason);
        // Nothing had to be opened, perhaps because an earlier document in this loop lies in the
        // same period, so there is nothing to add to the message.
        if (opened.isEmpty())
            continue;
        texts.append(opened.join(QStringLiteral("; "))
                     + Format(ADeleting ? QStringLiteral(" - dokument %s zostanie usunięty z bufora")
                                        : QStringLiteral(" - dokument %s usunie z bufora cofnięcie zatwierdzenia faktury"),
                              KrDocumentCaption(d)));
    }
    if (!texts.isEmpty())
        return LedgerMessage(texts);
    return Format(QStringLiteral("Dziennik ksiąg %s: okresy otwarte - dokumenty faktury %s %s."), CorrectionTaskPeriodText(ATask),
                  KrTaskSourceCaption(ATask),
                  ADeleting ? QStringLiteral("zostaną usunięte z bufora") : QStringLiteral("usunie z bufora cofnięcie zatwierdzenia"));
}

// Fills AYear and APeriod for a step that is about to open them. Detection takes an absent year as
// "not closed", but here it is an error, as there would be nowhere to post.
void TKrCorrectionLedger::RequirePostingPeriod(const TPurchaseInvoice& APurchase, TDateTime ADate, TKrYear& AYear, TKrPeriod& APeriod)
{
    if (!FContext->Books().FindYearForDate(APurchase.CompanyId, ADate, AYear))
        throw ECorrectionError(Format(QStringLiteral("Dziennik ksiąg: brak roku obrotowego obejmującego dzień %s (faktura %s) - załóż rok "
                                                     "obrotowy (okno „Lata obrotowe”) i zaksięguj okres."),
                                      KrIsoDate(ADate), KrPurchaseCaption(APurchase)));
    if (!FContext->Books().FindPeriodForDate(AYear.Id, ADate, APeriod))
        throw ECorrectionError(Format(QStringLiteral("Dziennik ksiąg: brak okresu dnia %s w roku obrotowym %s."), KrIsoDate(ADate),
                                      AYear.DisplayName()));
}

// Opens the books only; the posting itself is done by PostPurchase in Apply. The period comes from
// the invoice's present posting date, which may differ from the month written in the task.
QString TKrCorrectionLedger::OpenForPosting(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason)
{
    const TPurchaseInvoice purchase = RequirePurchase(ATask);
    const TDateTime date = PurchasePostingDate(purchase);
    TKrYear year;
    TKrPeriod period;
    RequirePostingPeriod(purchase, date, year, period);
    const QStringList texts = OpenYearAndPeriod(ATask, year.Id, period.Id, AUser, AReason);
    if (!texts.isEmpty())
        return LedgerMessage(texts);
    return Format(QStringLiteral("Dziennik ksiąg: okres %s otwarty - bez zmian."), period.Caption());
}

// Opens every place the new posting will touch: the periods of buffered documents, which are to be
// refreshed, and the period of the invoice's present date. An excluded invoice takes the path of
// OpenDocuments instead, as its entries are to be removed.
QString TKrCorrectionLedger::OpenForChange(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason)
{
    const TPurchaseInvoice purchase = RequirePurchase(ATask);
    if (KrIsExcluded(purchase))
        return OpenDocuments(ATask, AUser, AReason, true);
    QStringList texts;
    for (const TKrDocument& d : CurrentDocuments(ATask.CompanyId, purchase.Id)) {
        // An approved document is left alone here, because Apply has the planner reverse it and
        // post a new one.
        if (d.IsApproved())
            continue;
        RequireNotEdited({d}, KrPurchaseCaption(purchase));
        texts.append(OpenYearAndPeriod(ATask, d.YearId, d.PeriodId, AUser, AReason));
    }
    const TDateTime date = PurchasePostingDate(purchase);
    TKrYear year;
    TKrPeriod period;
    RequirePostingPeriod(purchase, date, year, period);
    // Repeating this for a period opened in the loop does no harm. If the document and the date
    // are both in March, the loop reports March and this call returns nothing.
    texts.append(OpenYearAndPeriod(ATask, year.Id, period.Id, AUser, AReason));
    if (!texts.isEmpty())
        return LedgerMessage(texts);
    return Format(QStringLiteral("Dziennik ksiąg: okresy faktury %s otwarte - bez zmian."), KrPurchaseCaption(purchase));
}

// First step of carrying a task out. The reason is required because it is passed on when a year or
// period is reopened and is written to the log with a storno.
QString TKrCorrectionLedger::Open(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason)
{
    CheckTask(ATask);
    if (AReason.trimmed().isEmpty())
        throw ECorrectionError(QStringLiteral("Dziennik ksiąg: podaj powód wykonania korekt."));
    return KrJournalGuard(
        [&]() -> QString {
            switch (ATask.Event) {
            case TCorrectionEvent::ceRevertBlocked: return OpenDocuments(ATask, AUser, AReason, false);
            case TCorrectionEvent::ceChangedInClosedPeriod: return OpenForChange(ATask, AUser, AReason);
            default: return OpenForPosting(ATask, AUser, AReason);
            }
        },
        ManualHint(ATask));
}

// Second step, which expects the books to be opened by Open. The reason is not needed, as nothing
// is reopened here.
QString TKrCorrectionLedger::Apply(const TCorrectionTask& ATask, const QString& AUser, const QString&)
{
    CheckTask(ATask);
    // For a blocked un-approval Open has done all that is needed; the buffered document goes when
    // the user un-approves the invoice.
    if (ATask.Event == TCorrectionEvent::ceRevertBlocked)
        return QStringLiteral("Dziennik ksiąg: bez dalszych zmian (dokument w buforze usuwa cofnięcie zatwierdzenia faktury).");
    return KrJournalGuard(
        [&]() -> QString {
            TPurchaseInvoice purchase;
            // Only an approved but excluded invoice leads to deletion. One that is gone or no
            // longer approved falls through to PostPurchase, which reports that there is nothing
            // to post.
            if (ATask.Event == TCorrectionEvent::ceChangedInClosedPeriod && LoadPurchase(ATask.CompanyId, ATask.SourceId, purchase)
                && purchase.State == TPurchaseState::pstApproved && KrIsExcluded(purchase))
                return DeleteExcludedBuffer(ATask, purchase, AUser);
            // Only a changed invoice may have its approved entry reversed; for one that was never
            // posted an approved entry is not expected.
            return PostPurchase(ATask, AUser, ATask.Event == TCorrectionEvent::ceChangedInClosedPeriod);
        },
        ManualHint(ATask));
}

// Posts the invoice through the planner, limited to its own items, and turns refusals and failures
// into errors with the manual hint. The state is checked again because the invoice may have
// changed since the task was made; that case gives a message, not an error.
QString TKrCorrectionLedger::PostPurchase(const TCorrectionTask& ATask, const QString& AUser, bool AReverseApproved)
{
    TPurchaseInvoice purchase;
    if (!LoadPurchase(ATask.CompanyId, ATask.SourceId, purchase) || purchase.State != TPurchaseState::pstApproved || KrIsExcluded(purchase))
        return Format(QStringLiteral("Dziennik ksiąg: faktura %s nie jest zatwierdzona - nic do zaksięgowania."), KrTaskSourceCaption(ATask));
    const TDateTime date = PurchasePostingDate(purchase);
    const QString hint = ManualHint(ATask);
    const QString caption = KrPurchaseCaption(purchase);
    QString word = QStringLiteral("zaksięgowano zakup");
    TKrPurchasePlanning planning;
    if (!planning.Prepare(*FContext, ATask.CompanyId, AUser))
        throw ECorrectionError(QStringLiteral("Dziennik ksiąg: program nie ma źródła faktur zakupu planera „Zaksięguj okres”. ") + hint);
    TKrPostingPlan plan = planning.Plan(ATask.CompanyId, purchase.Id, date);
    // Other purchases posted that day are listed too; executing them is not this task's business.
    TKrPlanItems own;
    for (const TKrPlanItem& item : plan.Items)
        if (KrIsPurchaseItem(item, purchase.Id))
            own.append(item);
    plan.Items = own;
    if (plan.Items.isEmpty())
        throw ECorrectionError(Format(QStringLiteral("Dziennik ksiąg: faktura %s nie trafia do planu „Zaksięguj okres” z dniem %s. %s"), caption,
                                      KrIsoDate(date), hint));
    // The first item decides for the whole plan. The reference points into plan.Items, so the list
    // must not be changed while it is in use.
    const TKrPlanItem& first = plan.Items.first();
    TKrPlanOptions options;
    // An entry open in someone's editor is not to be overwritten by the automatic run.
    options.RefreshEdited = false;
    options.ReverseApproved = AReverseApproved;
    // Repeating Apply after a success ends here and posts nothing a second time.
    if (first.Action == kpaNone)
        return Format(QStringLiteral("Dziennik ksiąg: zakup %s już zaksięgowany - bez zmian."), caption);
    if (first.Action == kpaError)
        throw ECorrectionError(Format(QStringLiteral("Dziennik ksiąg: nie ma możliwości zaksięgować zakupu %s - %s %s"), caption, first.Note, hint));
    // Planned work that these options do not permit is left to the user, not silently skipped.
    if (!first.ShouldExecute(options))
        throw ECorrectionError(Format(QStringLiteral("Dziennik ksiąg: zakup %s wymaga decyzji (%s) - %s"), caption,
                                      KrPlanActionCaption(first.Action), hint));
    const TKrPlanExecution done = planning.Planner->Execute(plan, options, AUser);
    // The planner counts failures instead of throwing, so they have to be turned into an error
    // here.
    if (done.Failed > 0)
        throw ECorrectionError(Format(QStringLiteral("Dziennik ksiąg: nie ma możliwości zaksięgować zakupu %s - %s %s"), caption,
                                      done.Messages.join(QStringLiteral("; ")), hint));
    // A replacement outranks a refresh in the message; with neither, the wording for a new posting
    // stays.
    if (done.Replaced > 0)
        word = QStringLiteral("storno zatwierdzonego dekretu i nowy dekret zakupu");
    else if (done.Refreshed > 0)
        word = QStringLiteral("odświeżono dekret zakupu");
    QStringList captions;
    // Read again after the execution, because the documents it created did not exist before.
    for (const TKrDocument& d : CurrentDocuments(ATask.CompanyId, purchase.Id))
        captions.append(KrDocumentCaption(d));
    const QString docs = captions.join(QStringLiteral(", "));
    LogInfoFmt(QStringLiteral("Korekty do zrobienia: %s %s (firma id %d) - dokument %s w buforze, %s."), word, caption, ATask.CompanyId, docs,
               AUser);
    return Format(QStringLiteral("Dziennik ksiąg %s: %s %s - dokument %s w buforze."), KrMonthText(date), word, caption, docs);
}

// Removes the buffered documents of an excluded invoice in the task's month. Approved ones are
// passed over, since Open has dealt with them by storno. All are checked for editing before the
// first is deleted, so one edited document keeps the whole set.
QString TKrCorrectionLedger::DeleteExcludedBuffer(const TCorrectionTask& ATask, const TPurchaseInvoice& APurchase, const QString& AUser)
{
    const TKrDocuments docs = TaskDocuments(ATask);
    const QString caption = KrPurchaseCaption(APurchase);
    TKrDocuments buffer;
    for (const TKrDocument& d : docs)
        if (!d.IsApproved())
            buffer.append(d);
    RequireNotEdited(buffer, caption);
    QStringList deleted;
    for (const TKrDocument& d : buffer) {
        FContext->Journals().Delete(d.Id, d.Version);
        deleted.append(KrDocumentCaption(d));
    }
    if (deleted.isEmpty())
        return Format(QStringLiteral("Dziennik ksiąg %s: faktura %s wyłączona z ewidencji - bez dekretów w buforze do usunięcia."),
                      CorrectionTaskPeriodText(ATask), caption);
    LogInfoFmt(QStringLiteral("Korekty do zrobienia: usunięto z bufora dokument %s faktury zakupu %s wyłączonej z ewidencji (firma id %d), %s."),
               deleted.join(QStringLiteral(", ")), caption, ATask.CompanyId, AUser);
    return Format(QStringLiteral("Dziennik ksiąg %s: usunięto z bufora dokument %s faktury %s wyłączonej z ewidencji."),
                  CorrectionTaskPeriodText(ATask), deleted.join(QStringLiteral(", ")), caption);
}

// Last step: closes again what Open noted, periods first and years after them, then adds a
// reminder about buffered documents. A failed closing becomes part of the message and not an
// error, because the correction itself has already been made.
QString TKrCorrectionLedger::Close(const TCorrectionTask& ATask, const QString& AUser, const QString&)
{
    QStringList texts;
    TOpened entry;
    // Taking the entry removes it, so periods that fail to close below are not tried again by a
    // second Close; the message tells the user to close them.
    if (KrCorrectionOpened::TakeOpened(ATask, entry)) {
        try {
            QList<TKrPeriod> periods;
            for (qint32 id : entry.PeriodIds) {
                TKrPeriod p;
                // A period reopened twice for the task is closed once.
                const bool listed = std::any_of(periods.cbegin(), periods.cend(), [id](const TKrPeriod& P) { return P.Id == id; });
                // Also passes over a period that no longer exists or that someone has closed in
                // the meantime.
                if (listed || !FContext->Books().FindPeriod(id, p) || p.Closed)
                    continue;
                auto at = periods.begin();
                // Keeps the list ordered by year and then by number, so earlier periods are closed
                // first. March noted before January still gives January, March.
                while (at != periods.end() && (at->YearId < p.YearId || (at->YearId == p.YearId && at->Number <= p.Number)))
                    ++at;
                periods.insert(at, p);
            }
            QStringList closed, stillOpen;
            QString failure;
            for (const TKrPeriod& p : periods) {
                // After the first failure later periods are not attempted. If January closes and
                // February fails, March is listed as still open together with February, under
                // February's reason.
                if (failure.isEmpty()) {
                    try {
                        FContext->Journals().ClosePeriod(p.Id, AUser);
                        closed.append(p.Caption());
                        continue;
                    } catch (const EKrError& e) {
                        failure = e.Message();
                        // The text also serves as the sign that something failed, so a blank
                        // message needs a substitute or the loop would go on closing.
                        if (failure.isEmpty())
                            failure = QStringLiteral("-");
                    }
                }
                stillOpen.append(p.Caption());
            }
            if (!closed.isEmpty())
                texts.append(Format(QStringLiteral("ponownie zamknięto okres %s"), closed.join(QStringLiteral(", "))));
            if (!stillOpen.isEmpty())
                texts.append(Format(QStringLiteral("okres %s zostaje otwarty (%s) - zatwierdź dokumenty w buforze i zamknij okres (okno „Okresy "
                                                   "ksiąg”)"),
                                    stillOpen.join(QStringLiteral(", ")), KrWithoutFullStops(failure)));
            for (qint32 id : entry.YearIds) {
                TKrYear y;
                // A year noted twice is skipped the second time, because it is closed by then.
                if (!FContext->Books().FindYear(id, y) || y.IsClosed())
                    continue;
                // A year is not closed while one of its reopened periods may still be open. The
                // failure is not tied to a year, so it holds back all the noted ones.
                if (!failure.isEmpty()) {
                    texts.append(Format(QStringLiteral("rok obrotowy %s zostaje otwarty - zamknij okresy i rok (okno „Zamknięcie roku”)"),
                                        y.DisplayName()));
                    continue;
                }
                try {
                    FContext->Closing().CloseYear(id, AUser);
                    texts.append(Format(QStringLiteral("ponownie zamknięto rok obrotowy %s"), y.DisplayName()));
                } catch (const EKrError& e) {
                    // A year that fails to close does not stop the next one from being tried.
                    texts.append(Format(QStringLiteral("rok obrotowy %s zostaje otwarty (%s) - zamknij rok w oknie „Zamknięcie roku”"),
                                        y.DisplayName(), KrWithoutFullStops(e.Message())));
                }
            }
        } catch (const ECompanyError& e) {
            texts.append(Format(QStringLiteral("okresy otwarte automatem zostają otwarte (%s)"), KrWithoutFullStops(e.Message())));
        }
    }
    // Added even when nothing was reopened, since a storno or a new entry may be waiting in the
    // buffer of a period that was already open.
    const QString note = BufferNote(ATask);
    if (!note.isEmpty())
        texts.append(note);
    if (texts.isEmpty())
        return QStringLiteral("Dziennik ksiąg: okresy nie były otwierane - nic do zamknięcia.");
    return LedgerMessage(texts);
}

// Lists the unapproved documents of the invoice from all months. It asks the journal directly and
// not CurrentDocuments, so documents that the current set leaves out are named too.
QString TKrCorrectionLedger::BufferNote(const TCorrectionTask& ATask)
{
    if (ATask.SourceId < 1 || ATask.CompanyId < 1 || !FContext->Journals().SchemaExists())
        return {};
    QStringList captions;
    for (const TKrDocument& d : FContext->Journals().FindDocumentsBySource(ATask.CompanyId, kskPurchaseInvoice, ATask.SourceId))
        if (!d.IsApproved())
            captions.append(KrDocumentCaption(d));
    if (captions.isEmpty())
        return {};
    return Format(QStringLiteral("dokumenty faktury %s w buforze: %s - zatwierdź je w dzienniku (okno „Dokumenty księgowe”)"),
                  KrTaskSourceCaption(ATask), captions.join(QStringLiteral(", ")));
}

// Each call makes a new ledger on the same context; the connection offered is ignored because the
// context brings its own. What Open noted survives from one ledger object to the next, as it is
// kept outside them.
TCorrectionLedgerFactory TKrCorrectionJournal::Factory(TKrBooksContext* AContext)
{
    return [AContext](TDbConnection*) -> std::shared_ptr<ICorrectionLedger> { return std::make_shared<TKrCorrectionLedger>(AContext); };
}

// A later context takes the place of the earlier one. The null check comes first, so a refused
// call leaves the present link as it was.
void LinkJournalLedger(TKrBooksContext* AContext)
{
    if (!AContext)
        throw EArgumentNilException(QStringLiteral("Rejestracja dziennika ksiąg na liście korekt wymaga kontekstu ksiąg."));
    KrLinkedContext = AContext;
    TCorrectionLinks::RegisterLedger(KrJournalKey, TKrCorrectionJournal::Factory(AContext));
}

// Ignores a context that is not the linked one: if A was linked and then B, the end of A must not
// remove B's registration. A null unlinks whatever is linked, which the general unregistration
// uses.
void UnlinkJournalLedger(TKrBooksContext* AContext)
{
    if (AContext && AContext != KrLinkedContext)
        return;
    KrLinkedContext = nullptr;
    TCorrectionLinks::UnregisterLedger(KrJournalKey);
}

// Null while no context is linked, so callers have to test it.
TKrBooksContext* LinkedBooksContext() { return KrLinkedContext; }
