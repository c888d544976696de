#pragma once
// Fixtures and small helpers shared by the invoice storage tests.

#include "db/testing/TestDatabase.h"
#include "finance/uTransferRepository.h"
#include "invoices/model/tests/InvoiceTestSupport.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <gtest/gtest.h>

// The first column of the first row of ASql.
inline qint64 ValueOf(TDbConnection& AConnection, const QString& ASql)
{
    TDbQuery q(AConnection, ASql);
    q.Open();
    return q.Eof() ? -1 : q.Fields(0).AsInt64();
}

// The constraint a statement breaks ("" when it runs, "?" for another failure).
inline QString ViolatedConstraint(TDbConnection& AConnection, const QString& ASql)
{
    try {
        AConnection.ExecSQL(ASql);
    } catch (const EDatabaseError& e) {
        return e.ConstraintName().isEmpty() ? QStringLiteral("?") + e.EngineText() : e.ConstraintName();
    }
    return {};
}

// An invoice row as the storage would write it: numbered in its series when ANumberInSeries is above 0.
inline int InsertInvoiceRow(TDbConnection& AConnection, int ACompanyId, int ASeriesId, int ANumberInSeries, TDateTime AIssueDate,
                            const QString& ANumber)
{
    TDbQuery q(AConnection, QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, id_faktura_seria, numer, "
                                           "numer_w_serii, data_wystawienia) VALUES (:id_firma, 'VAT', 2, :id_faktura_seria, "
                                           ":numer, :numer_w_serii, :data_wystawienia)"));
    q.ParamByName(QStringLiteral("id_firma")).SetAsInteger(ACompanyId);
    if (ASeriesId > 0)
        q.ParamByName(QStringLiteral("id_faktura_seria")).SetAsInteger(ASeriesId);
    else
        q.ParamByName(QStringLiteral("id_faktura_seria")).SetNull(TFieldType::Integer);
    q.ParamByName(QStringLiteral("numer")).SetAsString(ANumber);
    if (ANumberInSeries > 0)
        q.ParamByName(QStringLiteral("numer_w_serii")).SetAsInteger(ANumberInSeries);
    else
        q.ParamByName(QStringLiteral("numer_w_serii")).SetNull(TFieldType::Integer);
    q.ParamByName(QStringLiteral("data_wystawienia")).SetAsDateTime(AIssueDate);
    q.ExecSQL();
    return static_cast<int>(AConnection.LastInsertId());
}

struct TInvoiceStepsRegistered {
    TInvoiceStepsRegistered()
    {
        RegisterInvoiceMigrations();
        RegisterTransferMigrations();
    }
};

// A migrated database with one company and its invoice repository.
class InvoiceStorageTest : public ::testing::Test {
protected:
    TInvoiceStepsRegistered Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TInvoiceRepository Repo{&Db.Connection(), Company};

    TInvoiceSeries SavedSeries(const QString& ASymbol, const QString& APattern, TNumberingPeriod APeriod,
                               TInvoiceKind AKind = TInvoiceKind::ikVat)
    {
        TInvoiceSeries s = NewInvoiceSeries(Company, AKind, ASymbol, QString(), APattern, APeriod);
        Repo.SaveSeries(s);
        return s;
    }
};
