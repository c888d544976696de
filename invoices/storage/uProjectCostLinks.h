#pragma once
// The projects that document windows offer (sales invoices among them). The project module answers
// through the provider slot; while nothing is installed there, no document offers a project.

#include <QList>
#include <QString>
#include <functional>

struct TProjectChoice {
    int Id = 0;
    QString Code;
    QString Name;
    bool Closed = false;
    bool Internal = false;
    bool Active = false;

    // "code - name" (the name alone without a code), " (zamknięty)" for a closed project.
    QString Caption() const;
    // Active only for an active project that is not closed.
    static TProjectChoice Make(int AId, const QString& ACode, const QString& AName, bool AClosed, bool AInternal,
                               bool AActive);
};
using TProjectChoices = QList<TProjectChoice>;

// Answers the company's projects; AKeepIds are the projects the edited document already carries, which
// must be offered even when closed.
using TProjectChoiceProviderFunc = std::function<TProjectChoices(int ACompanyId, const QList<int>& AKeepIds)>;

// Empty at start; whoever offers projects installs it and empties it again when it goes.
TProjectChoiceProviderFunc& ProjectChoiceProvider();

bool HasProjectChoices();
// The provider's answer; empty without a provider.
TProjectChoices ProjectChoices(int ACompanyId, const QList<int>& AKeepIds);
// What a sales invoice may take, in the given order: active projects that are not internal, and the kept
// one (when not 0) whatever its state.
TProjectChoices InvoiceProjectChoices(const TProjectChoices& AChoices, int AKeptId);
int ProjectChoiceCount(const TProjectChoices& AChoices);
// -1 when absent.
int IndexOfProjectChoice(const TProjectChoices& AChoices, int AId);

// Where a project cost comes from (stored as order + 1).
enum class TProjectCostSource { pcsPurchase, pcsExpense, pcsDepreciation };

// Answers the numbers of the project billings that re-invoice costs of a document, as one text; empty
// when none. Empty at start, like the choice provider.
using TReinvoicedCostProviderFunc = std::function<QString(TProjectCostSource ASource, int ADocumentId)>;
TReinvoicedCostProviderFunc& ReinvoicedCostProvider();

// The billings re-invoicing the document's costs; empty without a provider or for document id 0.
QString ReinvoicedCostBillings(TProjectCostSource ASource, int ADocumentId);
// Why the document may not be changed as AAction says; empty when its costs are not re-invoiced.
QString ReinvoicedCostMessage(TProjectCostSource ASource, int ADocumentId, const QString& ADocumentCaption,
                              const QString& AAction);
