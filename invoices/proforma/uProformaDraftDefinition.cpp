#include "invoices/proforma/uProformaDraftDefinition.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "ui/drafts/uDocumentDrafts.h"

#include <cmath>

namespace {

const QString kProformaDocumentType = QStringLiteral("FAKTURA_PROFORMA");

TInvoiceRepository* InvoicesOf(TProformaRepository* AProformas)
{
    if (!AProformas)
        throw EArgumentNilException(QStringLiteral("Edycja pro form wymaga repozytorium pro form."));
    return &AProformas->Invoices();
}

} // namespace

TProformaDraftDefinition::TProformaDraftDefinition(TProformaRepository* AProformas)
    : TInvoiceDraftDefinition(InvoicesOf(AProformas), kProformaDocumentType), FProformas(AProformas)
{
}

TDocumentDraftInfo TProformaDraftDefinition::BeginFrom(TDocumentDrafts& ADrafts, TBeginMode AMode, int AProformaId)
{
    FMode = AMode;
    FSourceId = AProformaId;
    try {
        const TDocumentDraftInfo info = ADrafts.BeginNew();
        FMode = TBeginMode::bmNew;
        FSourceId = 0;
        return info;
    } catch (...) {
        FMode = TBeginMode::bmNew;
        FSourceId = 0;
        throw;
    }
}

TDocumentDraftInfo TProformaDraftDefinition::BeginNewProforma(TDocumentDrafts& ADrafts)
{
    return BeginFrom(ADrafts, TBeginMode::bmNew, 0);
}

TDocumentDraftInfo TProformaDraftDefinition::BeginEditProforma(TDocumentDrafts& ADrafts, int AProformaId)
{
    if (AProformaId < 1)
        throw EDocumentDraftError(QStringLiteral("Podaj pro formę do edycji."));
    TDocumentDraftInfo existing;
    if (ADrafts.FindForDocument(AProformaId, existing))
        throw EDocumentDraftLocked(existing, existing.UserId == ADrafts.Owner().UserId);
    QString reason;
    if (!CanEdit(ADrafts.Connection(), AProformaId, reason))
        throw EDocumentDraftError(reason);
    return BeginFrom(ADrafts, TBeginMode::bmEdit, AProformaId);
}

TDocumentDraftInfo TProformaDraftDefinition::BeginCopyProforma(TDocumentDrafts& ADrafts, int AProformaId)
{
    return BeginFrom(ADrafts, TBeginMode::bmCopy, AProformaId);
}

void TProformaDraftDefinition::InitializeNew(TDocumentDraftContext& AContext)
{
    TInvoiceRepository& invoices = FProformas->Invoices();
    const TDateTime today = Today();
    const int draftId = AContext.Info().Id;
    TInvoice p;
    switch (FMode) {
    case TBeginMode::bmEdit: {
        p = FProformas->Load(FSourceId);
        auto bind = invoices.NewQuery(
            QStringLiteral("UPDATE dokument_roboczy SET id_dokument = :id_dokument, wersja_zrodla = :wersja_zrodla WHERE id = :id"));
        SetParamInt(*bind, QStringLiteral("id_dokument"), p.Id);
        SetParamInt(*bind, QStringLiteral("wersja_zrodla"), p.Version);
        SetParamInt(*bind, QStringLiteral("id"), draftId);
        bind->ExecSQL();
        auto lock = invoices.NewQuery(QStringLiteral("INSERT INTO dokument_blokada (typ_dokumentu, id_dokument, id_dokument_roboczy) VALUES "
                                                     "(:typ_dokumentu, :id_dokument, :id_dokument_roboczy)"));
        SetParamText(*lock, QStringLiteral("typ_dokumentu"), kProformaDocumentType);
        SetParamInt(*lock, QStringLiteral("id_dokument"), p.Id);
        SetParamInt(*lock, QStringLiteral("id_dokument_roboczy"), draftId);
        lock->ExecSQL();
        break;
    }
    case TBeginMode::bmCopy: {
        p = FProformas->Load(FSourceId);
        const TDateTime sourceIssue = DateOf(p.IssueDate);
        p.Id = 0;
        p.Number.clear();
        p.NumberInSeries = 0;
        p.Version = 0;
        p.IssueDate = today;
        if (p.SaleDate != 0)
            p.SaleDate = today;
        for (TInvoicePaymentTerm& term : p.PaymentTerms)
            if (term.DueDate != 0)
                term.DueDate = today + std::max(0L, std::lround(DateOf(term.DueDate) - sourceIssue));
        p.CreatedBy.clear();
        p.ModifiedBy.clear();
        p.CreatedAt = 0;
        p.ModifiedAt = 0;
        break;
    }
    case TBeginMode::bmNew:
        p = NewInvoice(invoices.CompanyId(), TInvoiceKind::ikVat, today);
        p.SaleDate = today;
        break;
    }
    if (p.IssuePlace.trimmed().isEmpty())
        p.IssuePlace = FProformas->DefaultIssuePlace();
    p.SeriesId = 0;
    invoices.Calculate(p);
    invoices.StoreDraft(draftId, AContext.Info().HeaderRowId, p);
}

void TProformaDraftDefinition::InitializeCopy(TDocumentDraftContext&)
{
    throw EDocumentDraftError(QStringLiteral("Kopię pro formy tworzy się na liście pro form („Kopiuj”)."));
}

bool TProformaDraftDefinition::CanEdit(TDbConnection&, int ADocumentId, QString& AReason)
{
    AReason.clear();
    try {
        if (FProformas->EffectiveState(ADocumentId) == TProformaState::prsOpen)
            return true;
    } catch (const EInvoiceError& e) {
        AReason = e.Message();
        return false;
    }
    AReason = QStringLiteral("Pro forma jest zrealizowana albo anulowana - zmienić można tylko otwartą pro formę (skopiuj ją).");
    return false;
}

int TProformaDraftDefinition::CommitDocument(TDocumentDraftContext& AContext)
{
    if (&AContext.Connection() != &FProformas->Invoices().Connection())
        throw EDocumentDraftError(QStringLiteral("Wersje robocze pro form i repozytorium pro form muszą używać tego samego połączenia z bazą "
                                                 "(jedna transakcja zapisu)."));
    TInvoice p = ReadInvoice(AContext);
    p.Version = AContext.Info().SourceVersion;
    try {
        FProformas->Save(p, AContext.Owner().UserName);
    } catch (const EInvoiceConflict& e) {
        throw EDocumentDraftConflict(e.Message() + QStringLiteral(" Wersja robocza została zachowana."));
    }
    return p.Id;
}

QString TProformaDraftDefinition::Caption(TDocumentDraftContext& AContext)
{
    const TInvoice p = ReadInvoice(AContext);
    const QString number = p.Number.trimmed();
    QString r = QStringLiteral("Faktura pro forma ") + (number.isEmpty() ? QStringLiteral("(nowa)") : number);
    if (p.HasParty(TInvoicePartyKind::ipkBuyer)) {
        const QString buyer = p.Party(TInvoicePartyKind::ipkBuyer).Name.trimmed();
        if (!buyer.isEmpty())
            r += QStringLiteral(", ") + buyer;
    }
    return r + Format(QStringLiteral(", pozycje: %d, brutto %s %s"), static_cast<int>(p.Lines.size()),
                      FormatCurr(QStringLiteral("#,##0.00"), p.TotalGross), p.CurrencyCode);
}
