/*
 * Binds accounting documents to the general working-copy mechanism: the drafts call back into the
 * definition to fill, check, describe and commit a draft, and the callbacks see the draft's rows
 * as one TKrDocument read through the journal repository. BeginNew leaves its arguments in fields
 * of the definition, and InitializeNew picks them up during the nested call. Load and Store serve
 * the editing window in the same way as DraftDocument serves the callbacks. InitializeNew,
 * InitializeCopy and CommitDocument first insist that drafts and journal share one connection,
 * because they write.
 */
#include "ledger/windows/uKrDocumentDraft.h"

#include "db/uAppDateText.h"
#include "ledger/windows/uKrJournalUi.h"
#include "platform/rtl/Format.h"

#include <cmath>

namespace {

const QString KrDraftKind = QStringLiteral("DOKUMENT_KSIEGOWY");

// Runs inside the constructor's initializer list, so a definition without a repository cannot come
// into being and the methods may dereference FJournals without testing it.
TKrJournalRepository* KrDraftRequireJournals(TKrJournalRepository* AJournals)
{
    if (!AJournals)
        throw EArgumentNilException(QStringLiteral("Edycja dokumentów księgowych wymaga repozytorium dziennika."));
    return AJournals;
}

} // namespace

TKrDocumentDraftDefinition::TKrDocumentDraftDefinition(TKrJournalRepository* AJournals, qint32 ACompanyId)
    : TDocumentDefinition(KrDraftKind, QStringLiteral("kr_dokument")), FJournals(KrDraftRequireJournals(AJournals)),
      FCompanyId(ACompanyId), FClock([] { return Now(); })
{
    // Names the version column of the header; the version the document had when editing began
    // comes back as SourceVersion and is handed to the journal on commit.
    SetVersionField(QStringLiteral("wersja"));
    Header()->AddChild(QStringLiteral("kr_zapis"), QStringLiteral("id_kr_dokument"));
}

void TKrDocumentDraftDefinition::RequireSameConnection(TDocumentDraftContext& AContext) const
{
    // The journal writes into the transaction the drafts opened: on another connection it would wait
    // for that transaction, and the document would not be written together with the end of the draft.
    if (&AContext.Connection() != &FJournals->Connection())
        throw EDocumentDraftError(QStringLiteral("Wersje robocze dokumentów księgowych i repozytorium dziennika muszą używać tego samego "
                                                 "połączenia z bazą (jedna transakcja zapisu)."));
}

// DateOf cuts off the time of day, so the result can be compared with the bounds of years and
// periods. An empty clock given to SetClock falls back to Now().
TDateTime TKrDocumentDraftDefinition::Today() const { return DateOf(FClock ? FClock() : Now()); }

// Zero means "not given" to InitializeNew, so a new draft started without BeginNew of this class
// gets its year, date and journal by default, with a manual source.
void TKrDocumentDraftDefinition::ClearNew()
{
    FNewYearId = 0;
    FNewPostingDate = 0;
    FNewJournalId = 0;
    FNewSource = kskManual;
}

TDocumentDraftInfo TKrDocumentDraftDefinition::BeginNew(TDocumentDrafts& ADrafts, qint32 AYearId, TDateTime APostingDate,
                                                        qint32 AJournalId, TKrSourceKind ASource)
{
    // The arguments reach InitializeNew only through this definition.
    if (&ADrafts.Definition() != this)
        throw EDocumentDraftError(QStringLiteral("Wersje robocze nie należą do tej definicji dokumentu księgowego."));
    FNewYearId = AYearId;
    FNewPostingDate = APostingDate;
    FNewJournalId = AJournalId;
    FNewSource = ASource;
    // The fields are cleared on both ways out. A year or journal left over from a failed start
    // would otherwise slip into the next new draft.
    try {
        const TDocumentDraftInfo info = ADrafts.BeginNew();
        ClearNew();
        return info;
    } catch (...) {
        ClearNew();
        throw;
    }
}

TKrDocument TKrDocumentDraftDefinition::Load(TDocumentDrafts& ADrafts, const TDocumentDraftInfo& AInfo)
{
    // Only the id of the caller's info is used; the header row, document id and version come from
    // a fresh read, as the caller's copy may be out of date.
    const TDocumentDraftInfo info = ADrafts.Get(AInfo.Id);
    TKrDocument d = FJournals->LoadDraft(info.Id, info.HeaderRowId);
    d.Id = info.DocumentId;
    d.Version = info.SourceVersion;
    return d;
}

void TKrDocumentDraftDefinition::Store(TDocumentDrafts& ADrafts, const TDocumentDraftInfo& AInfo, const TKrDocument& ADocument)
{
    // The owner is checked before anything is written, and Touch comes last, so a StoreDraft that
    // throws does not get as far as marking the draft changed.
    ADrafts.CheckOwner(AInfo.Id);
    const TDocumentDraftInfo info = ADrafts.Get(AInfo.Id);
    FJournals->StoreDraft(info.Id, info.HeaderRowId, ADocument);
    ADrafts.Touch(info.Id);
}

// Sets the document id from the draft's record but, unlike Load, not the version; CommitDocument
// adds that itself.
TKrDocument TKrDocumentDraftDefinition::DraftDocument(TDocumentDraftContext& AContext)
{
    TKrDocument d = FJournals->LoadDraft(AContext.Info().Id, AContext.Info().HeaderRowId);
    d.Id = AContext.Info().DocumentId;
    return d;
}

// The order matters: the year gives the default date, an opening or closing journal may then
// replace that date, and the period is looked up from the final date.
void TKrDocumentDraftDefinition::InitializeNew(TDocumentDraftContext& AContext)
{
    RequireSameConnection(AContext);
    TKrRepository& core = FJournals->Core();
    TKrDocument d;
    InitKrDocument(d, FCompanyId, FNewYearId);
    d.State = kdsBuffer;
    d.Source = FNewSource;

    const TDateTime today = Today();
    TKrYear year;
    if (FNewYearId != 0) {
        // A year of another company is no year of these documents.
        if (!core.FindYear(FNewYearId, year) || year.CompanyId != FCompanyId)
            throw EKrError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), FNewYearId));
    } else {
        // The given posting date, or today, picks the year. If no year covers it, the company's
        // last year is taken, and a company without years gets an empty year.
        const TDateTime date = FNewPostingDate != 0 ? DateOf(FNewPostingDate) : today;
        if (!core.FindYearForDate(FCompanyId, date, year) && !core.LastYear(FCompanyId, year))
            year = TKrYear();
    }
    d.YearId = year.Id;

    // A given date is kept even if it lies outside the year. Otherwise, with a calendar year 2024
    // and today being 10 January 2025, the year does not contain today and the date becomes 1
    // January 2024.
    if (FNewPostingDate != 0)
        d.PostingDate = DateOf(FNewPostingDate);
    else if (year.Id != 0 && year.Contains(today))
        d.PostingDate = today;
    else
        d.PostingDate = DateOf(year.DateFrom);

    d.JournalId = FNewJournalId;
    if (d.JournalId == 0 && FCompanyId != 0) {
        // Must precede the search by kind, which could find nothing in a company whose journals
        // have not been set up yet.
        FJournals->EnsureDefaultJournals(FCompanyId, AContext.Owner().UserName);
        TKrJournal byKind;
        if (FJournals->FindJournalByKind(FCompanyId, FNewSource == kskOpeningBalance ? kjkOpening : kjkGeneral, byKind))
            d.JournalId = byKind.Id;
    }
    TKrJournal journal;
    // Documents of an opening or closing journal are dated on the first or last day of the year,
    // even against a date passed to BeginNew.
    if (d.JournalId != 0 && FJournals->FindJournal(d.JournalId, journal)) {
        d.JournalCode = journal.Code;
        if (journal.Kind == kjkOpening)
            d.PostingDate = DateOf(year.DateFrom);
        else if (journal.Kind == kjkClosing)
            d.PostingDate = DateOf(year.DateTo);
    }

    if (d.YearId != 0) {
        TKrPeriod period;
        if (core.FindPeriodForDate(d.YearId, d.PostingDate, period))
            d.PeriodId = period.Id;
    }
    FJournals->StoreDraft(AContext.Info().Id, AContext.Info().HeaderRowId, d);
}

// The draft already holds the source's rows here. What ties them to the source is removed
// (identity, number, approval, authorship, origin), while accounts, amounts, descriptions and the
// header's dates stay.
void TKrDocumentDraftDefinition::InitializeCopy(TDocumentDraftContext& AContext)
{
    RequireSameConnection(AContext);
    TKrDocument d = DraftDocument(AContext);
    d.Id = 0;
    d.NumberInJournal = 0;
    d.Number.clear();
    d.JournalLp = 0;
    d.State = kdsBuffer;
    d.ApprovedBy.clear();
    d.ApprovedAt = 0;
    d.CreatedBy.clear();
    d.CreatedAt = 0;
    d.CorrectedDocumentId = 0;
    d.Edited = false;
    d.Version = 0;
    d.Source = kskManual;
    d.SourceId = 0;
    d.SourceHash.clear();
    // Cleared ids keep the copied postings from pointing at the source's rows, and a cleared
    // settlement keeps the copy out of the settlement the source belongs to.
    for (TKrEntry& e : d.Entries) {
        e.Id = 0;
        e.DocumentId = 0;
        e.SettlementId = 0;
    }
    FJournals->StoreDraft(AContext.Info().Id, AContext.Info().HeaderRowId, d);
    // The journal position and who created and approved the source are not written by StoreDraft: the
    // working row still holds the source's values.
    for (const char* column : {"lp_dziennika", "zatwierdzil", "data_zatwierdzenia", "utworzyl", "data_utworzenia"})
        AContext.SetHeaderValue(QString::fromLatin1(column), QVariant());
}

void TKrDocumentDraftDefinition::Validate(TDocumentDraftContext& AContext, QStringList& AErrors)
{
    const TKrDocument d = DraftDocument(AContext);
    // An empty document ends the check here: both its totals are zero, so the balance test below
    // would let it pass.
    if (d.Entries.isEmpty()) {
        AErrors.append(QStringLiteral("Dokument nie ma zapisów - dodaj zapisy Wn i Ma."));
        return;
    }
    if (d.DebitTotal() != d.CreditTotal())
        AErrors.append(Format(QStringLiteral("Dokument nie bilansuje się: Wn %s, Ma %s, różnica Wn - Ma %s."), FormatKrAmount(d.DebitTotal()),
                              FormatKrAmount(d.CreditTotal()), FormatKrAmount(d.Difference())));
    // Stops at the first posting without an account, so several such postings give one message and
    // not a list of them.
    for (const TKrEntry& e : d.Entries)
        if (e.AccountId == 0) {
            AErrors.append(Format(QStringLiteral("Zapis %d: nie wskazano konta."), e.Lp));
            break;
        }
}

// AReason is empty whenever the result is true. The document is read through the journal
// repository, not through the connection passed in.
bool TKrDocumentDraftDefinition::CanEdit(TDbConnection& /*AConnection*/, int ADocumentId, QString& AReason)
{
    AReason.clear();
    TKrDocument d;
    if (!FJournals->FindDocument(ADocumentId, d)) {
        AReason = Format(QStringLiteral("Nie znaleziono dokumentu księgowego (id %d)."), ADocumentId);
        return false;
    }
    if (d.IsApproved()) {
        AReason = Format(QStringLiteral("Dokument %s jest zatwierdzony (pozycja dziennika %d) - zapis jest trwały, błąd poprawia się stornem."),
                         d.Number, d.JournalLp);
        return false;
    }
    TKrYear year;
    if (FJournals->Core().FindYear(d.YearId, year) && year.IsClosed()) {
        AReason = Format(QStringLiteral("Rok obrotowy %s jest zamknięty - zmiany nie są możliwe."), year.DisplayName());
        return false;
    }
    return true;
}

bool KrEntriesDiffer(const TKrEntries& AStored, const TKrEntries& ADraft)
{
    if (AStored.size() != ADraft.size())
        return true;
    // Postings are paired by position, so changing the order of two different postings counts as a
    // difference.
    for (int i = 0; i < AStored.size(); ++i) {
        const TKrEntry& a = AStored.at(i);
        const TKrEntry& b = ADraft.at(i);
        // Rates are doubles with eight decimals in use: 5e-9 is half of the last place, so
        // 4.12345678 and 4.12345679 differ while rounding noise does not. Descriptions and rate
        // dates are not compared.
        if (a.AccountId != b.AccountId || a.Side != b.Side || a.Amount != b.Amount
            || a.CurrencyCode.compare(b.CurrencyCode, Qt::CaseInsensitive) != 0 || a.CurrencyAmount != b.CurrencyAmount
            || std::fabs(a.Rate - b.Rate) > 5e-9 || a.SettlementId != b.SettlementId || a.ProjectId != b.ProjectId)
            return true;
    }
    return false;
}

int TKrDocumentDraftDefinition::CommitDocument(TDocumentDraftContext& AContext)
{
    RequireSameConnection(AContext);
    TKrDocument d = DraftDocument(AContext);
    d.Version = AContext.Info().SourceVersion;
    d.State = kdsBuffer;
    if (d.Id != 0) {
        TKrDocument stored;
        // Marks a document from a non-manual source as altered by hand. Changing a posting from
        // 100.00 to 120.00 sets the flag, changing only its description does not, and a flag
        // already set is not taken back here.
        if (FJournals->FindDocument(d.Id, stored) && stored.Source != kskManual && KrEntriesDiffer(stored.Entries, d.Entries))
            d.Edited = true;
    }
    try {
        FJournals->SaveFromDraft(d, AContext.Owner().UserName, AContext.Info().Id);
    } catch (const EKrConflictError& e) {
        // The journal's conflict is turned into the drafts' own exception, so the layers above
        // need not know the journal's error types.
        throw EDocumentDraftConflict(e.Message() + QStringLiteral(" Wersja robocza została zachowana."));
    }
    // Read after the save, so for a new document this is the id that SaveFromDraft left in d.
    return d.Id;
}

// Gives warnings, not errors: years, periods and accounts may have changed while the draft lay
// unfinished, and the user can still mend the document in the window.
void TKrDocumentDraftDefinition::CheckRestore(TDocumentDraftContext& AContext, QStringList& AWarnings)
{
    TKrRepository& core = FJournals->Core();
    const TKrDocument d = DraftDocument(AContext);
    TKrYear year;
    if (!core.FindYear(d.YearId, year)) {
        AWarnings.append(QStringLiteral("Rok obrotowy dokumentu nie istnieje - wskaż datę księgowania w istniejącym roku."));
        return;
    }
    if (year.IsClosed())
        AWarnings.append(Format(QStringLiteral("Rok obrotowy %s jest zamknięty - dokumentu nie da się zapisać."), year.DisplayName()));

    TKrJournal journal;
    // Opening and closing journals use period 0 and 99, found by number. Their dates are the first
    // and last day of the year, which ordinary periods may cover too.
    const bool fixed = d.JournalId != 0 && FJournals->FindJournal(d.JournalId, journal)
        && (journal.Kind == kjkOpening || journal.Kind == kjkClosing);
    TKrPeriod period;
    bool found = false;
    if (fixed)
        found = core.FindPeriodByNumber(year.Id, journal.Kind == kjkOpening ? 0 : 99, period);
    else if (d.PostingDate != 0)
        found = core.FindPeriodForDate(year.Id, d.PostingDate, period);
    if (found && period.Closed)
        AWarnings.append(Format(QStringLiteral("Okres %s jest zamknięty - zmień datę księgowania (%s) przed zapisem."), period.Caption(),
                                DateToText(d.PostingDate)));

    // Accounts belong to a year, so an existing account from another year's plan is reported like
    // a missing one. Postings without an account are skipped, as Validate reports those.
    for (const TKrEntry& e : d.Entries) {
        if (e.AccountId == 0)
            continue;
        TKrAccount account;
        if (!core.FindAccount(e.AccountId, account) || account.YearId != d.YearId)
            AWarnings.append(Format(QStringLiteral("Zapis %d: konta nie ma już w planie kont roku %s - wskaż inne konto."), e.Lp,
                                    year.DisplayName()));
        else if (!account.Active)
            AWarnings.append(Format(QStringLiteral("Zapis %d: konto %s jest nieaktywne."), e.Lp, account.Number));
    }
}

QString TKrDocumentDraftDefinition::Caption(TDocumentDraftContext& AContext)
{
    const TKrDocument d = DraftDocument(AContext);
    const QString number = d.Number.trimmed();
    // A number goes first; without one, a draft of a new document reads "(nowy)" and a draft of a
    // stored document "(w buforze)".
    QString result = QStringLiteral("Dokument księgowy ")
        + (!number.isEmpty() ? number : AContext.IsNew() ? QStringLiteral("(nowy)") : QStringLiteral("(w buforze)"));
    const QString description = d.Description.trimmed();
    if (!description.isEmpty())
        result += QStringLiteral(", ") + description;
    return result + Format(QStringLiteral(", zapisy: %d, Wn %s"), static_cast<int>(d.Entries.size()),
                           FormatCurr(QStringLiteral("#,##0.00"), d.DebitTotal()));
}
