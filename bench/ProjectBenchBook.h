#pragma once
// The projects both project benches fill: "P0001"... at internal rates of 80 to 119 zł, and one billing of
// 2025 (the first in the book) that their billing lines belong to.

#include "platform/data/DbConnection.h"
#include "projects/uProjectRepository.h"

#include <QString>

inline void SaveBenchProjects(TDbConnection& C, TProjectRepository& ARepo, int ACompanyId, int AProjects, bool AFinishEveryTenth)
{
    for (int i = 0; i < AProjects; ++i) {
        TProject p;
        p.CompanyId = ACompanyId;
        p.Code = QStringLiteral("P%1").arg(i + 1, 4, 10, QChar(u'0'));
        p.Name = QStringLiteral("Projekt %1").arg(i + 1);
        p.InternalRate = Currency::FromInt(80 + i % 40);
        if (AFinishEveryTenth && i % 10 == 0)
            p.State = TProjectState::pstFinished;
        ARepo.SaveProject(p, QStringLiteral("bench"));
    }
    C.ExecSQL(QStringLiteral("INSERT INTO projekt_rozliczenie (id_firma, rok, numer_kolejny, data, klient_nazwa, podstawa) "
                             "VALUES (%1, 2025, 1, '2025-06-30 00:00:00.000', 'Klient', 2)")
                  .arg(ACompanyId));
}
