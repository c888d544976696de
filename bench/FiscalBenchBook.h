#pragma once
// A shop chain's daily reports for the fiscal benches: register numbers and final reports with five rate
// lines written straight into the tables, one day in 97 left out to give numbering gaps.

#include "bench/BenchShell.h"
#include "bench/InvoiceBenchSupport.h"
#include "fiscal/uFiscalRepository.h"
#include "fiscal/uFiscalSchema.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QString>

inline QString BenchDeviceNo(int AIndex)
{
    return QStringLiteral("ABC%1").arg(AIndex + 1, 8, 10, QLatin1Char('0'));
}

// One transaction; returns how many reports were written.
inline int FillFiscalReports(TDbConnection& C, int ACompanyId, int ARegisters, TDateTime AStart, int ADays)
{
    C.StartTransaction();
    TDbQuery r(C, QStringLiteral("INSERT INTO raport_dobowy (id_firma, numer_raportu, data_sprzedazy, numer_unikatowy_kasy, liczba_paragonow, "
                                 "stan) VALUES (:f, :n, :d, :k, 120, 2)"));
    TDbQuery s(C, QStringLiteral("INSERT INTO raport_dobowy_stawka (id_raport_dobowy, stawka_vat, litera_ptu, brutto, podatek) "
                                 "VALUES (:r, :v, :l, :b, :p)"));
    const char* const rates[5][4] = {{"23", "A", "1230.00", "230.00"}, {"8", "B", "108.00", "8.00"}, {"5", "C", "105.00", "5.00"},
                                     {"0 KR", "D", "50.00", "0"}, {"zw", "E", "40.00", "0"}};
    int count = 0;
    for (int k = 0; k < ARegisters; ++k)
        for (int day = 0; day < ADays; ++day) {
            if (day % 97 == 50)
                continue;   // a missing report
            r.ParamByName(QStringLiteral("f")).SetAsInteger(ACompanyId);
            r.ParamByName(QStringLiteral("n")).SetAsInteger(day + 1);
            r.ParamByName(QStringLiteral("d")).SetAsDateTime(AStart + day);
            r.ParamByName(QStringLiteral("k")).SetAsString(BenchDeviceNo(k));
            r.ExecSQL();
            const int id = static_cast<int>(C.LastInsertId());
            for (const auto& rate : rates) {
                s.ParamByName(QStringLiteral("r")).SetAsInteger(id);
                s.ParamByName(QStringLiteral("v")).SetAsString(QString::fromUtf8(rate[0]));
                s.ParamByName(QStringLiteral("l")).SetAsString(QString::fromLatin1(rate[1]));
                s.ParamByName(QStringLiteral("b")).SetAsCurrency(Currency::FromString(QString::fromLatin1(rate[2])));
                s.ParamByName(QStringLiteral("p")).SetAsCurrency(Currency::FromString(QString::fromLatin1(rate[3])));
                s.ExecSQL();
            }
            ++count;
        }
    C.Commit();
    return count;
}


// The book in AFile with the fiscal tables and ARegisters cards working from AStart; answers the company's id.
inline int OpenFiscalBenchBook(TDbConnection& C, const QString& AFile, int ARegisters, TDateTime AStart)
{
    RegisterFiscalMigrations();
    const int companyId = OpenInvoiceBenchBook(C, AFile);
    TFiscalRepository repo(&C, companyId);
    repo.CreateSchema();
    for (int k = 0; k < ARegisters; ++k) {
        TFiscalDevice card;
        card.DeviceNo = BenchDeviceNo(k);
        card.ActiveFrom = AStart;
        repo.SaveDevice(card);
    }
    return companyId;
}

// The sqlite3 shell reading the final reports of the days AFrom to ATo with their rate lines, as GetReports does.
inline QString FiscalReportsShellScript(TDbConnection& C, int ACompanyId, TDateTime AFrom, TDateTime ATo)
{
    return QStringLiteral(".output /dev/null\nSELECT r.*, s.stawka_vat, s.litera_ptu, s.brutto, s.podatek FROM raport_dobowy r "
                          "JOIN raport_dobowy_stawka s ON s.id_raport_dobowy = r.id WHERE r.id_firma = %1 AND "
                          "r.data_sprzedazy >= '%2' AND r.data_sprzedazy < '%3' AND r.stan = 2 "
                          "ORDER BY r.data_sprzedazy, r.numer_unikatowy_kasy, r.numer_raportu, s.id;\n")
        .arg(ACompanyId)
        .arg(BenchStoredDate(C, AFrom), BenchStoredDate(C, ATo + 1));
}
