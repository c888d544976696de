/*
 * Connects invoices to the general document drafts: it describes the tables of an invoice, fills
 * new and copied drafts, and turns a finished draft into a saved invoice. The content moves
 * between draft rows and TInvoice through LoadDraft and StoreDraft of the repository, while the
 * draft information supplies the document id and source version. The kind and origin of a new
 * invoice reach InitializeNew through FNewKind and FNewExternal, which are set only while BeginNew
 * runs, so two starts on one object must not overlap.
 */
#include "invoices/storage/uInvoiceDraftDefinition.h"

#include "db/uAppDateText.h"
#include "ui/drafts/uDocumentDrafts.h"
#include "platform/rtl/Format.h"

namespace {

// Resets a start parameter of the definition when the call ends, also on failure.
template <typename T>
class TResetOnExit {
public:
    // Sets the field at once and remembers the value to put back. That is the given AReset and not
    // what the field held before, so nesting two guards on one field would not restore the outer
    // value.
    TResetOnExit(T& AField, T AValue, T AReset) : FField(AField), FReset(AReset) { FField = AValue; }
    ~TResetOnExit() { FField = FReset; }
    // A copy would reset the field a second time, possibly while the call still needs it.
    TResetOnExit(const TResetOnExit&) = delete;
    TResetOnExit& operator=(const TResetOnExit&) = delete;

private:
    T& FField;
    T FReset;
};

} // namespace

TInvoiceDraftDefinition::TInvoiceDraftDefinition(TInvoiceRepository* ARepository, const QString& ADocumentType)
    : TDocumentDefinition(ADocumentType, QStringLiteral("faktura")), FRepository(ARepository), FClock([] { return Now(); })
{
    // Checked once here, as the methods below use the repository without testing it.
    if (!FRepository)
        throw EArgumentNilException(QStringLiteral("Edycja faktur wymaga repozytorium faktur."));
    SetVersionField(QStringLiteral("wersja"));
    // These tables hang directly on the invoice through id_faktura. Contacts belong to a party
    // instead, so they are added below under faktura_podmiot with its own key.
    for (const char* table : {"faktura_podsumowanie", "faktura_wiersz", "faktura_korygowana", "faktura_zaliczka", "faktura_zaliczka_czesciowa",
                              "faktura_zamowienie_wiersz", "faktura_dokument", "faktura_opis", "faktura_rozliczenie",
                              "faktura_termin_platnosci", "faktura_zaplata", "faktura_rachunek", "faktura_nowy_srodek_transportu"})
        Header()->AddChild(QString::fromLatin1(table), QStringLiteral("id_faktura"));
    TDraftTableDef* parties = Header()->AddChild(QStringLiteral("faktura_podmiot"), QStringLiteral("id_faktura"));
    parties->AddChild(QStringLiteral("faktura_podmiot_kontakt"), QStringLiteral("id_faktura_podmiot"));
}

// Cuts off the time, so that the result can be stored as a date and compared with other whole
// days.
TDateTime TInvoiceDraftDefinition::Today() const
{
    return DateOf(FClock());
}

TInvoice TInvoiceDraftDefinition::ReadInvoice(TDocumentDraftContext& AContext)
{
    TInvoice inv = FRepository->LoadDraft(AContext.Info().Id, AContext.Info().HeaderRowId);
    // The id comes from the draft information, so that a later save addresses the real document.
    // The version is not filled in here; CommitDocument sets it itself.
    inv.Id = AContext.DocumentId();
    return inv;
}

TDocumentDraftInfo TInvoiceDraftDefinition::BeginNew(TDocumentDrafts& ADrafts, TInvoiceKind AKind)
{
    TResetOnExit<TInvoiceKind> kind(FNewKind, AKind, TInvoiceKind::ikVat);
    return ADrafts.BeginNew();
}

TDocumentDraftInfo TInvoiceDraftDefinition::BeginNewExternal(TDocumentDrafts& ADrafts, TInvoiceKind AKind)
{
    // Stays in force while BeginNew adds the kind, so InitializeNew sees both. Each guard resets
    // its own field, also when the start fails.
    TResetOnExit<bool> external(FNewExternal, true, false);
    return BeginNew(ADrafts, AKind);
}

// BeginNew first makes an ordinary draft of the kind of the correction, then Store replaces its
// content with what the repository prepared.
TDocumentDraftInfo TInvoiceDraftDefinition::BeginCorrection(TDocumentDrafts& ADrafts, int AInvoiceId)
{
    TInvoice correction = FRepository->NewCorrection(AInvoiceId);
    const TDocumentDraftInfo info = BeginNew(ADrafts, correction.Kind);
    try {
        Store(ADrafts, info, correction);
    } catch (...) {
        // Without this a failed Store would leave behind a draft with default content that looks
        // like a started correction.
        ADrafts.Discard(info.Id);
        throw;
    }
    // Read again, because Store has touched the draft since info was taken.
    return ADrafts.Get(info.Id);
}

TInvoice TInvoiceDraftDefinition::Load(TDocumentDrafts& ADrafts, const TDocumentDraftInfo& AInfo)
{
    // Uses only the id from the caller and reads the rest afresh, as the information held by a
    // window may be out of date.
    const TDocumentDraftInfo info = ADrafts.Get(AInfo.Id);
    TInvoice inv = FRepository->LoadDraft(info.Id, info.HeaderRowId);
    inv.Id = info.DocumentId;
    inv.Version = info.SourceVersion;
    return inv;
}

void TInvoiceDraftDefinition::Store(TDocumentDrafts& ADrafts, const TDocumentDraftInfo& AInfo, TInvoice& AInvoice)
{
    // Comes first, so that a draft of another user is refused before anything is calculated or
    // written.
    ADrafts.CheckOwner(AInfo.Id);
    const TDocumentDraftInfo info = ADrafts.Get(AInfo.Id);
    // Changes the invoice of the caller too, so the editor sees the same totals and cash method
    // flag as the stored draft.
    FRepository->Calculate(AInvoice);
    if (!IsProforma())
        FRepository->ApplyCashMethod(AInvoice);
    FRepository->StoreDraft(info.Id, info.HeaderRowId, AInvoice);
    ADrafts.Touch(info.Id);
}

void TInvoiceDraftDefinition::InitializeNew(TDocumentDraftContext& AContext)
{
    const TDateTime today = Today();
    TInvoice inv = NewInvoice(FRepository->CompanyId(), FNewKind, today);
    inv.SaleDate = today;
    inv.External = FNewExternal;
    // An external invoice gets neither an issue place nor a series. For an own one without a
    // default series, SeriesId stays as NewInvoice set it.
    if (!inv.External) {
        inv.IssuePlace = FRepository->DefaultIssuePlace();
        TInvoiceSeries series;
        if (FRepository->FindDefaultSeries(inv.Kind, series))
            inv.SeriesId = series.Id;
    }
    FRepository->StoreDraft(AContext.Info().Id, AContext.Info().HeaderRowId, inv);
}

// Keeps the content of the source, such as parties and lines, and clears what belongs to that one
// document: number, state, payments, KSeF data and the record of who wrote it and when.
void TInvoiceDraftDefinition::InitializeCopy(TDocumentDraftContext& AContext)
{
    TInvoice inv = ReadInvoice(AContext);
    const TDateTime today = Today();
    inv.Id = 0;
    inv.State = TInvoiceState::isDraft;
    inv.Number.clear();
    inv.NumberInSeries = 0;
    inv.IssueDate = today;
    // 0 means that no sale date was given, and the copy keeps it that way.
    if (inv.SaleDate != 0)
        inv.SaleDate = today;
    inv.PaymentStatus = TPaymentStatus::psUnpaid;
    inv.PaymentDate = 0;
    inv.Payments.clear();
    inv.Ksef = TInvoiceKsefInfo();
    inv.CreatedBy.clear();
    inv.CreatedAt = 0;
    inv.ModifiedBy.clear();
    inv.ModifiedAt = 0;
    inv.IssuedBy.clear();
    inv.IssuedAt = 0;
    inv.Version = 0;
    // A copy of an external invoice becomes an own one without a series. Its issue place may be
    // empty, which the next step fills in.
    if (inv.External) {
        inv.External = false;
        inv.ExternalFromKsef = false;
        inv.ExternalKsefNumber.clear();
        inv.SeriesId = 0;
    }
    if (inv.IssuePlace.trimmed().isEmpty())
        inv.IssuePlace = FRepository->DefaultIssuePlace();
    // Has to follow the change of dates: the cash method depends on the day, so the flag of the
    // source may not hold for today.
    FRepository->Calculate(inv);
    if (!IsProforma())
        FRepository->ApplyCashMethod(inv);
    FRepository->StoreDraft(AContext.Info().Id, AContext.Info().HeaderRowId, inv);
}

// Asks the repository for the stored state. An EInvoiceError from it becomes the reason shown to
// the user; other exceptions pass through.
bool TInvoiceDraftDefinition::CanEdit(TDbConnection&, int ADocumentId, QString& AReason)
{
    AReason.clear();
    try {
        if (FRepository->GetState(ADocumentId) == TInvoiceState::isDraft)
            return true;
    } catch (const EInvoiceError& e) {
        AReason = e.Message();
        return false;
    }
    AReason = QStringLiteral("Faktura jest wystawiona albo anulowana - zmiany wprowadza się fakturą korygującą.");
    return false;
}

int TInvoiceDraftDefinition::CommitDocument(TDocumentDraftContext& AContext)
{
    // Compares addresses: two connections to the same database are not enough, as the invoice and
    // the draft must change in one transaction.
    if (&AContext.Connection() != &FRepository->Connection())
        throw EDocumentDraftError(QStringLiteral("Wersje robocze faktur i repozytorium faktur muszą używać tego samego połączenia z bazą "
                                                 "(jedna transakcja zapisu)."));
    TInvoice inv = ReadInvoice(AContext);
    // Lets Save notice a change made since the draft was started. A draft begun from version 1 is
    // refused when the invoice is already at 2.
    inv.Version = AContext.Info().SourceVersion;
    inv.State = TInvoiceState::isDraft;
    try {
        FRepository->Save(inv, AContext.Owner().UserName);
    } catch (const EInvoiceConflict& e) {
        // Only the conflict is translated, into the error type of the drafts and with a note that
        // the draft is kept. Other errors reach the caller as they are.
        throw EDocumentDraftConflict(e.Message() + QStringLiteral(" Wersja robocza została zachowana."));
    }
    return inv.Id;
}

void TInvoiceDraftDefinition::CheckRestore(TDocumentDraftContext& AContext, QStringList& AWarnings)
{
    const TInvoice inv = ReadInvoice(AContext);
    const TDateTime today = Today();
    // External invoices are left out, as their issue date is not expected to be today. An empty
    // date, 0, gives no warning either.
    if (!inv.External && inv.IssueDate != 0 && DateOf(inv.IssueDate) != today)
        AWarnings << Format(QStringLiteral("Data wystawienia %s jest inna niż dzisiejsza (%s) - sprawdź daty faktury."),
                            DateToText(inv.IssueDate), DateToText(today));
    if (inv.IsForeignCurrency())
        AWarnings << Format(QStringLiteral("Faktura w walucie %s - sprawdź kurs (z dnia %s)."), inv.CurrencyCode,
                            inv.ExchangeRateDate != 0 ? DateToText(inv.ExchangeRateDate) : QStringLiteral("-"));
}

QString TInvoiceDraftDefinition::Caption(TDocumentDraftContext& AContext)
{
    // For an unsaved one-line draft the text runs: kind name, "(nowa)", buyer, "pozycje: 1", then
    // gross amount and currency. A draft of an existing invoice without a number shows
    // "(robocza)".
    const TInvoice inv = ReadInvoice(AContext);
    QString number = inv.Number.trimmed();
    if (number.isEmpty())
        number = AContext.IsNew() ? QStringLiteral("(nowa)") : QStringLiteral("(robocza)");
    QString r = InvoiceKindName(inv.Kind) + u' ' + number;
    // A draft may not have a buyer yet, or only one with a blank name; both leave the buyer out of
    // the caption.
    if (inv.HasParty(TInvoicePartyKind::ipkBuyer)) {
        const QString buyer = inv.Party(TInvoicePartyKind::ipkBuyer).Name.trimmed();
        if (!buyer.isEmpty())
            r += QStringLiteral(", ") + buyer;
    }
    r += Format(QStringLiteral(", pozycje: %d, brutto %s %s"), static_cast<int>(inv.Lines.size()),
                FormatCurr(QStringLiteral("#,##0.00"), inv.TotalGross), inv.CurrencyCode);
    return r;
}
