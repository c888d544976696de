/*
 * Answers document windows through two replaceable provider functions: one lists the projects of a
 * company, the other tells which billings already re-invoice a document's costs. A project list
 * passes from the provider through InvoiceProjectChoices, which builds a new, usually shorter
 * list, so an index found in one list must not be used in the other. A missing provider gives an
 * empty answer and no error.
 */
#include "invoices/storage/uProjectCostLinks.h"

#include "platform/rtl/Format.h"

TProjectChoice TProjectChoice::Make(int AId, const QString& ACode, const QString& AName, bool AClosed, bool AInternal,
                                   bool AActive)
{
    // The values follow the field order of TProjectChoice, so reordering the fields breaks this
    // line. A project passed as both closed and active gets Active = False.
    return {AId, ACode, AName, AClosed, AInternal, AActive && !AClosed};
}

QString TProjectChoice::Caption() const
{
    QString r = Code.isEmpty() ? Name : Code + QStringLiteral(" - ") + Name;
    if (Closed)
        r += QStringLiteral(" (zamknięty)");
    return r;
}

TProjectChoiceProviderFunc& ProjectChoiceProvider()
{
    static TProjectChoiceProviderFunc provider;
    return provider;
}

bool HasProjectChoices()
{
    return static_cast<bool>(ProjectChoiceProvider());
}

TProjectChoices ProjectChoices(int ACompanyId, const QList<int>& AKeepIds)
{
    // A copy: the provider may be replaced while it answers.
    const TProjectChoiceProviderFunc provider = ProjectChoiceProvider();
    return provider ? provider(ACompanyId, AKeepIds) : TProjectChoices();
}

TProjectChoices InvoiceProjectChoices(const TProjectChoices& AChoices, int AKeptId)
{
    TProjectChoices r;
    // With AKeptId 7, a closed project 7 stays in its place while a closed project 8 drops out. A
    // kept id absent from AChoices is not added.
    for (const TProjectChoice& c : AChoices)
        if ((c.Active && !c.Internal) || (AKeptId != 0 && c.Id == AKeptId))
            r.append(c);
    return r;
}

int ProjectChoiceCount(const TProjectChoices& AChoices)
{
    return static_cast<int>(AChoices.size());
}

int IndexOfProjectChoice(const TProjectChoices& AChoices, int AId)
{
    for (int i = 0; i < AChoices.size(); ++i)
        if (AChoices[i].Id == AId)
            return i;
    return -1;
}

TReinvoicedCostProviderFunc& ReinvoicedCostProvider()
{
    static TReinvoicedCostProviderFunc provider;
    return provider;
}

QString ReinvoicedCostBillings(TProjectCostSource ASource, int ADocumentId)
{
    const TReinvoicedCostProviderFunc provider = ReinvoicedCostProvider();
    if (!provider || ADocumentId == 0)
        return QString();
    return provider(ASource, ADocumentId);
}

QString ReinvoicedCostMessage(TProjectCostSource ASource, int ADocumentId, const QString& ADocumentCaption,
                              const QString& AAction)
{
    // The billings text doubles as the test: a non-empty result means that the change is refused.
    const QString billings = ReinvoicedCostBillings(ASource, ADocumentId);
    if (billings.isEmpty())
        return QString();
    return Format(QStringLiteral("Koszty z dokumentu (%s) są refakturowane klientowi w rozliczeniu projektu %s - %s. "
                                 "Najpierw usuń koszt z rozliczenia (rozliczenie przygotowane, bez faktury)."),
                  ADocumentCaption, billings, AAction);
}
