#include "corrections/uKrCorrectionLedger.h"

#include "platform/rtl/Exception.h"

#include <QHash>
#include <optional>

TKrSingleDocumentSource::TKrSingleDocumentSource(std::shared_ptr<IKrDocumentSource> ASource, qint32 ADocumentId)
    : FSource(std::move(ASource)), FDocumentId(ADocumentId)
{
    if (!FSource)
        throw EArgumentNilException(QStringLiteral("Źródło jednego dokumentu wymaga źródła dokumentów."));
}

TKrSourceKind TKrSingleDocumentSource::Kind() { return FSource->Kind(); }

QString TKrSingleDocumentSource::Caption() { return FSource->Caption(); }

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
    static std::optional<QHash<QString, TKrCorrectionOpened>> store;
    return store;
}

} // namespace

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

void KrCorrectionOpened::RememberOpened(const TCorrectionTask& ATask, qint32 AYearId, const QList<qint32>& APeriodIds)
{
    auto& store = KrOpenedStore();
    if (!store)
        store.emplace();
    TKrCorrectionOpened& entry = (*store)[OpenedKey(ATask)];
    if (AYearId != 0)
        entry.YearIds.append(AYearId);
    entry.PeriodIds.append(APeriodIds);
}

bool KrCorrectionOpened::TakeOpened(const TCorrectionTask& ATask, TKrCorrectionOpened& AEntry)
{
    AEntry = TKrCorrectionOpened();
    auto& store = KrOpenedStore();
    if (!store)
        return false;
    const auto it = store->constFind(OpenedKey(ATask));
    if (it == store->constEnd())
        return false;
    AEntry = it.value();
    store->erase(it);
    return true;
}
