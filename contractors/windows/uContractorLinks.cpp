#include "contractors/windows/uContractorLinks.h"

#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/register/uContractorRepository.h"
#include "db/uDatabase.h"
#include "shell/uVerbilDocuments.h"

void RegisterContractorServices()
{
    TVerbilDocumentServices& services = VerbilDocumentServices();
    services.CreateContractorRepository = [](const TVerbilSession& ASession) {
        if (!SessionConnected(ASession)) throw EContractorError(QStringLiteral("Brak połączenia z bazą danych."));
        if (!SessionHasCompany(ASession))
            throw EContractorError(QStringLiteral("Wybierz firmę - kontrahenci należą do firmy."));
        return std::make_shared<TContractorRepository>(&ASession.Database->UniConnection(), ASession.Company.Id);
    };
    services.CreateCheckHistory = [](const TVerbilSession& ASession) {
        auto history = std::make_shared<TContractorCheckHistory>(&ASession.Database->UniConnection(), ASession.Company.Id);
        history->CreateSchema();
        return history;
    };
}
