#pragma once
// What the benches of the payroll additions windows share: the company and the payroll editor a window is
// opened for, and five reloads timed beside the sqlite3 shell reading the same rows.

#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "db/uCompany.h"
#include "payroll/model/uPayrollValidation.h"

#include <QElapsedTimer>
#include <cstdio>
#include <vector>

inline TCompany AdditionsBenchCompany(const TPayrollBenchStore& AStore)
{
    TCompany company;
    company.Id = AStore.Company;
    company.ShortName = QStringLiteral("Firma");
    return company;
}

inline TPayrollAccess AdditionsBenchEditor()
{
    TPayrollAccess access;
    access.UserName = QStringLiteral("bench");
    access.Payrolls = {upView, upAdd, upEdit, upDelete};
    return access;
}

// The medians of five rounds of AReload and of the shell running ASql on the store's file, printed as one line.
template <typename F>
void PrintAdditionsReloads(const TPayrollBenchStore& AStore, const QString& AWhat, const QString& ASql, F AReload)
{
    std::vector<double> ours, shell;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        AReload();
        ours.push_back(BenchMs(t));
        shell.push_back(ShellSeconds(AStore.File, ASql) * 1000);
    }
    std::printf("Medians of five (our program, then the sqlite3 shell on the same file):\n");
    PrintShellLine(qPrintable(AWhat), BenchMedian(ours), BenchMedian(shell));
}
