#pragma once
// Fixtures and small helpers shared by the invoice storage tests.

#include "contractors/register/uContractorRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "finance/transfers/uTransferRepository.h"
#include "invoices/model/tests/InvoiceTestSupport.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "invoices/storage/uProjectRevenues.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/DateTime.h"
#include "platform/testing/QtPrinters.h"

#include <QString>
#include <QStringList>
#include <ostream>
#include <gtest/gtest.h>

// Readable texts in failure messages.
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

// A VAT draft of 5 March 2026 that validates: seller, buyer and one 23% line per net amount.
// A buyer in the contractors' register, found by its tax id.
inline TContractor SavedBuyer(TDbConnection& AConnection, int ACompanyId, const QString& ALogin = QStringLiteral("test"))
{
    TContractorRepository contractors(&AConnection, ACompanyId);
    TContractor k;
    InitContractor(k);
    k.ShortName = QStringLiteral("Nabywca");
    k.Name = QStringLiteral("Nabywca S.A.");
    k.TaxIdCountry = QStringLiteral("PL");
    k.TaxId = QStringLiteral("7251801126");
    k.Address.Line1 = Utf8("ul. Długa 5");
    k.Address.Line2 = Utf8("90-001 Łódź");
    contractors.Save(k, ALogin);
    return k;
}

inline TInvoice DraftInvoice(int ACompanyId, std::initializer_list<const char*> ANets = {"100.00"})
{
    TInvoice inv = NewInvoice(ACompanyId, TInvoiceKind::ikVat, EncodeDate(2026, 3, 5));
    inv.SaleDate = inv.IssueDate;
    TInvoiceParty seller;
    seller.TaxId = QStringLiteral("5260250274");
    seller.TaxIdCountry = QStringLiteral("PL");
    seller.Name = QStringLiteral("Firma testowa sp. z o.o.");
    seller.Address = {QStringLiteral("PL"), QStringLiteral("ul. Polna 1"), QStringLiteral("00-950 Warszawa"), QString()};
    inv.Parties.append(MakePartyEntry(TInvoicePartyKind::ipkSeller, seller));
    TInvoiceParty buyer;
    buyer.TaxId = QStringLiteral("7251801126");
    buyer.TaxIdCountry = QStringLiteral("PL");
    buyer.Name = QStringLiteral("Nabywca S.A.");
    buyer.Address = {QStringLiteral("PL"), QStringLiteral("ul. Długa 5"), QStringLiteral("90-001 Łódź"), QString()};
    inv.Parties.append(MakePartyEntry(TInvoicePartyKind::ipkBuyer, buyer));
    int no = 0;
    for (const char* net : ANets)
        inv.Lines.append(NetLine(net, "23", ++no));
    return inv;
}

// Invoice writes refuse a caller nobody signed in as: the fixtures sign in an administrator for their life.
struct TInvoiceTestSignIn {
    std::shared_ptr<ISessionUser> User = std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), true);
    TInvoiceTestSignIn() { SetSessionUser(User); }
    ~TInvoiceTestSignIn()
    {
        // A test that signed in someone else signs him out itself.
        if (SessionUser() == User)
            SetSessionUser(nullptr);
    }
};

struct TInvoiceStepsRegistered {
    TInvoiceStepsRegistered()
    {
        RegisterInvoiceMigrations();
        RegisterProjectRevenueMigrations();
        RegisterTransferMigrations();
    }
};

// A migrated database with one company and its invoice repository.
class InvoiceStorageTest : public ::testing::Test {
protected:
    TInvoiceTestSignIn SignIn;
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
