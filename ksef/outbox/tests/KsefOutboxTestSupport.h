#pragma once
// A migrated database with one company (the fake's NIP) whose issued invoices the outbox sends, signed in
// as an administrator, with its own installation key for the sealed certificate keys.

#include "db/testing/FixedSessionUser.h"
#include "db/testing/InstallationKeyTest.h"
#include "db/testing/TestDatabase.h"
#include "db/uSessionUser.h"
#include "invoices/model/tests/InvoiceTestSupport.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "ksef/outbox/uInvoiceKsefOutbox.h"
#include "ksef/uKsefOfflineKey.h"
#include "ksef/uKsefSettingsRepository.h"
#include "platform/data/DbQuery.h"

#include <gtest/gtest.h>
#include <memory>

struct TKsefOutboxTestSteps {
    TKsefOutboxTestSteps()
    {
        RegisterInvoiceMigrations();
        RegisterKsefSettingsMigrations();
    }
};

class KsefOutboxFixture : public TInstallationKeyTest {
protected:
    void SetUp() override
    {
        TInstallationKeyTest::SetUp();
        SetSessionUser(Admin);
        Invoices.EnsureDefaultSeries();
        Outbox.SchemaCacheDir = Temp.FilePath(QStringLiteral("schematy"));
    }
    void TearDown() override
    {
        SetSessionUser(nullptr);
        TInstallationKeyTest::TearDown();
    }

    // An issued VAT invoice of the day to a Polish buyer; its number is FV/n/mm/yyyy.
    int IssuedInvoice(TDateTime AIssueDate, const QString& ALineIndex = QString())
    {
        TInvoice inv = NewInvoice(Company, TInvoiceKind::ikVat, AIssueDate);
        inv.SaleDate = AIssueDate;
        TInvoiceParty seller;
        seller.TaxId = QStringLiteral("5265877635");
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
        inv.Lines.append(NetLine("100.00", "23", 1));
        inv.Lines[0].Index = ALineIndex;
        Invoices.Save(inv, QStringLiteral("jan"));
        return Invoices.Issue(inv.Id, QStringLiteral("jan")).Id;
    }
    // An active offline certificate of the company with a key made here.
    std::unique_ptr<TKsefOfflineKey> AddOfflineCertificate(TKsefEnvironment AEnvironment, bool ARsa = false)
    {
        std::unique_ptr<TKsefOfflineKey> key = ARsa ? TKsefOfflineKey::GenerateRsa(2048) : TKsefOfflineKey::Generate();
        CertificateDer = key->SelfSignedCertificate(QStringLiteral("CN=Firma testowa, C=PL"));
        TKsefSettingsRepository settings(&Db.Connection());
        settings.SetEnvironment(Company, AEnvironment, QStringLiteral("jan"));
        settings.SaveImportedCertificate(Company, AEnvironment, TKsefCertificateType::kctOffline, QStringLiteral("offline"), CertificateDer,
                                         key->ExportBlob(), QStringLiteral("jan"));
        return key;
    }
    QString Text(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Eof() ? QStringLiteral("<brak>") : q.Fields(0).IsNull() ? QStringLiteral("<NULL>") : q.Fields(0).AsString();
    }
    QString Row(int AInvoiceId, const QString& AColumns)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT ") + AColumns + QStringLiteral(" FROM faktura_ksef WHERE id_faktura = :id"));
        q.ParamByName(QStringLiteral("id")).SetAsInteger(AInvoiceId);
        q.Open();
        if (q.Eof())
            return QStringLiteral("<brak>");
        QStringList values;
        for (int i = 0; i < q.FieldCount(); ++i)
            values << (q.Fields(i).IsNull() ? QStringLiteral("NULL") : q.Fields(i).AsString());
        return values.join(u'|');
    }
    QString NumberOf(int AInvoiceId) { return Invoices.Load(AInvoiceId).Number; }

    std::shared_ptr<ISessionUser> Admin = std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), true);
    TKsefOutboxTestSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany(QStringLiteral("Firma testowa"), QStringLiteral("5265877635"));
    TInvoiceRepository Invoices{&Db.Connection(), Company};
    TInvoiceKsefOutbox Outbox{&Db.Connection(), Company};
    QByteArray CertificateDer;
};
