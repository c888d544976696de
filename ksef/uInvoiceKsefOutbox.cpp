/*
 * Carries the network phase of the KSeF outbox and the summary text of a run, while the storage
 * phases here only raise EKsefOutboxError. Execute takes a prepared plan, calls the gateway for
 * sending and refreshing, and turns their exceptions into results, so that a run ends with a list
 * and not with an error. The offline dialog functions answer false, which means nothing was
 * chosen.
 */
#include "ksef/uInvoiceKsefOutbox.h"

#include "platform/rtl/Format.h"

namespace {

// The program's own exceptions carry their text as a QString; for others what() is read as UTF-8.
QString OutboxErrorText(const std::exception& E)
{
    if (const auto* e = dynamic_cast<const Exception*>(&E))
        return e->Message();
    return QString::fromUtf8(E.what());
}

} // namespace

QString TKsefOutboxResult::Summary() const
{
    // The accepted count is shown even at 0; the other counts appear when above 0. With 2 accepted
    // and 1 rejected the text is "KSeF: przyjęte 2, odrzucone 1."
    QString s = Format(QStringLiteral("KSeF: przyjęte %d"), Accepted);
    if (Pending > 0)
        s += Format(QStringLiteral(", w przetwarzaniu %d (sprawdź stan później)"), Pending);
    if (Rejected > 0)
        s += Format(QStringLiteral(", odrzucone %d"), Rejected);
    if (NotSent > 0)
        s += Format(QStringLiteral(", niewysłane %d"), NotSent);
    if (NotSaved > 0)
        s += Format(QStringLiteral(", nie zapisano wyniku %d (sprawdź stan ponownie)"), NotSaved);
    if (SessionUpos > 0)
        s += Format(QStringLiteral(", pobrane UPO sesji %d"), SessionUpos);
    s += QLatin1Char('.');
    // At most the first three messages are added, which keeps the text short enough for a message
    // box.
    for (int i = 0; i < Messages.size() && i < 3; ++i)
        s += QLatin1Char(' ') + Messages[i];
    return s;
}

QString TInvoiceKsefOutbox::UnavailableText()
{
    return QStringLiteral("Wysyłka faktur do KSeF nie jest jeszcze dostępna w tej wersji programu.");
}

TKsefOutboxPlan TInvoiceKsefOutbox::PrepareSend(const QList<int>&, const QString&, const QString&)
{
    throw EKsefOutboxError(UnavailableText());
}

TKsefOutboxPlan TInvoiceKsefOutbox::PrepareRefresh(const QString&)
{
    throw EKsefOutboxError(UnavailableText());
}

TKsefSendResults TInvoiceKsefOutbox::Execute(const TKsefOutboxPlan& APlan, IKsefInvoiceGateway& AGateway)
{
    TKsefSendResults results;
    // A plan that only refreshes does not call Send at all.
    if (!APlan.Invoices.isEmpty()) {
        try {
            results = AGateway.Send(APlan);
        } catch (const std::exception& e) {
            // A failed sending leaves every invoice of the plan unsent, with the reason.
            results.clear();
            // The status stays at its default kssNotSent, and each result keeps its invoice id so
            // that it can still be matched to the invoice.
            for (const TKsefOutboxInvoice& inv : APlan.Invoices) {
                TKsefSendResult r;
                r.InvoiceId = inv.InvoiceId;
                r.Error = OutboxErrorText(e);
                results << r;
            }
        }
    }
    // Each item has its own try, so one failed fetch does not stop the following ones.
    for (const TKsefRefreshItem& item : APlan.Refresh) {
        try {
            results << AGateway.Refresh(item);
        } catch (const std::exception& e) {
            TKsefSendResult r;
            r.InvoiceId = item.InvoiceId;
            r.SessionReference = item.SessionReference;
            r.InvoiceReference = item.InvoiceReference;
            // This invoice was sent earlier, so a failed query says nothing about its fate. It
            // stays in processing with both references, and a later refresh can ask again.
            r.Status = TKsefSendStatus::kssProcessing;
            r.Error = OutboxErrorText(e);
            results << r;
        }
    }
    return results;
}

TKsefOutboxResult TInvoiceKsefOutbox::Apply(const TKsefOutboxPlan&, const TKsefSendResults&, const QString&)
{
    throw EKsefOutboxError(UnavailableText());
}

TDateTime TInvoiceKsefOutbox::PrepareOffline(int, const QString&, const QString&, TKsefOfflineReason, TDateTime)
{
    throw EKsefOutboxError(UnavailableText());
}

int TInvoiceKsefOutbox::SetOfflineEnd(const QString&, TKsefOfflineReason, TDateTime, const QString&)
{
    throw EKsefOutboxError(UnavailableText());
}

void TInvoiceKsefOutbox::MarkOutsideKsef(int, const QString&)
{
    throw EKsefOutboxError(UnavailableText());
}

void TInvoiceKsefOutbox::UnmarkOutsideKsef(int)
{
    throw EKsefOutboxError(UnavailableText());
}

QString TInvoiceKsefOutbox::Upo(int)
{
    throw EKsefOutboxError(UnavailableText());
}

QStringList TInvoiceKsefOutbox::SessionUpo(int)
{
    throw EKsefOutboxError(UnavailableText());
}

bool KsefOfflineChooseIssue(const QString&, TDateTime, TKsefOfflineReason&, TDateTime&)
{
    // The reference arguments stay untouched.
    return false;
}

bool KsefOfflineChooseEnd(TKsefOfflineReason&, TDateTime&)
{
    return false;
}
