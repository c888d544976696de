/*
 * Sets up a test database with one company and fills it through short calls. Invoices and payments
 * are written straight to the tables with SQL, so a test can create states without the rules of
 * the invoice store, while contractors and reminder settings go through their repositories and
 * need the signed-in user's rights. Invoice() returns the id that Pay() expects, and a
 * contractor's id can be passed to Invoice(). The repositories share the connection owned by Db.
 */
#pragma once
// A company with issued sales invoices, their buyers and contractor cards, for the reminder store, service
// and windows; the signed-in user may write in the settlements unless a test signs in someone else.

#include "contractors/register/uContractorRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "finance/settlements/uPaymentReminderService.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/FakeSmtpServer.h"
#include "users/uMailSettings.h"

#include <QVariant>

struct TReminderBook {
    TReminderBook()
    {
        // The second right is for Contractor(), which saves through the contractor repository.
        TFixedSessionUser::InstallGranted(QStringLiteral("jan"), {QStringLiteral("SETTLEMENTS:edycja"), QStringLiteral("CONTRACTORS:dodawanie")});
        TCompanyRepository(&Db.Connection()).FindById(CompanyId, Company);
        // Changes the copy in memory and not the stored row, which keeps the name given to
        // AddCompany.
        Company.Name = QStringLiteral("Beta Spółka Akcyjna");
    }
    // Runs before the members are destroyed and leaves no signed-in user for the next test.
    ~TReminderBook() { SetSessionUser(nullptr); }

    // An invoice of AState (2 issued) with its buyer row; dates as "YYYY-MM-DD", no due date when empty.
    int Invoice(const char* ANumber, const char* AIssue, const char* ADue, int AGross, int AContractorId = 0, const char* ABuyerEmail = "",
                int AState = 2)
    {
        // Repeated names share one value: :d is both the issue and the sale date, and :g is the
        // net sum, the gross sum and the amount due. With VAT at 0, an AGross of 100 gives 100 in
        // all three.
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, data_sprzedazy, "
                                                   "waluta, suma_netto, suma_vat, suma_brutto, kwota_naleznosci, id_kontrahent) VALUES (:f, 'VAT', "
                                                   ":s, :n, :d, :d, 'PLN', :g, 0, :g, :g, :k)"));
        q.ParamByName(QStringLiteral("f")).SetAsInteger(CompanyId);
        q.ParamByName(QStringLiteral("s")).SetAsInteger(AState);
        q.ParamByName(QStringLiteral("n")).SetAsString(QString::fromUtf8(ANumber));
        q.ParamByName(QStringLiteral("d")).SetAsString(QString::fromLatin1(AIssue) + QStringLiteral(" 00:00:00.000"));
        q.ParamByName(QStringLiteral("g")).SetAsInteger(AGross);
        // Without a contractor the column is set to NULL explicitly; an id of 0 would refer to a
        // contractor that does not exist.
        if (AContractorId > 0)
            q.ParamByName(QStringLiteral("k")).SetAsInteger(AContractorId);
        else
            q.ParamByName(QStringLiteral("k")).SetValue(QVariant());
        q.ExecSQL();
        // Has to be read before the next insert, which replaces the connection's last id.
        const int id = static_cast<int>(Db.Connection().LastInsertId());
        Exec(QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto, podatek) VALUES (%1, '1', %2, 0)").arg(id).arg(AGross));
        // The buyer is the same for every invoice, and its tax number differs from the default one
        // in Contractor().
        Exec(QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, nazwa, kraj_identyfikatora, identyfikator_podatkowy, adres_linia1, "
                            "adres_linia2) VALUES (%1, 2, 'Dłużnik sp. z o.o.', 'PL', '5265877635', 'ul. Krótka 2', '30-001 Kraków')")
                 .arg(id));
        const int party = static_cast<int>(Db.Connection().LastInsertId());
        // An empty address means no contact row at all, not a row with an empty e-mail. The test
        // reads the first character, so a null pointer is not allowed.
        if (*ABuyerEmail)
            Exec(QStringLiteral("INSERT INTO faktura_podmiot_kontakt (id_faktura_podmiot, kolejnosc, email) VALUES (%1, 1, '%2')")
                     .arg(party)
                     .arg(QString::fromUtf8(ABuyerEmail)));
        if (*ADue)
            Exec(QStringLiteral("INSERT INTO faktura_termin_platnosci (id_faktura, kolejnosc, termin) VALUES (%1, 1, '%2 00:00:00.000')")
                     .arg(id)
                     .arg(QString::fromLatin1(ADue)));
        return id;
    }
    // The payment date is fixed at 20 January 2025, and every call adds another payment. The
    // amount is not compared with the invoice, so part payments and overpayments are both
    // possible.
    void Pay(int AInvoice, int AAmount)
    {
        Exec(QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota) VALUES (%1, '2025-01-20 00:00:00.000', %2)").arg(AInvoice).arg(AAmount));
    }
    int Contractor(const char* AName, const char* AEmail, const char* ADocumentEmail, const char* ATaxId = "7251801126")
    {
        TContractor c;
        InitContractor(c);
        c.ShortName = QString::fromUtf8(AName);
        c.Name = c.ShortName;
        c.Email = QString::fromUtf8(AEmail);
        c.DocumentEmail = QString::fromUtf8(ADocumentEmail);
        c.TaxId = QString::fromLatin1(ATaxId);
        c.Address.Line1 = QStringLiteral("ul. Długa 5");
        c.Address.Line2 = QStringLiteral("90-001 Łódź");
        // The contractor belongs to this book's company, and the id is read from c after the save.
        TContractorRepository(&Db.Connection(), CompanyId).Save(c, QString());
        return c.Id;
    }
    void Exec(const QString& ASql) { Db.Connection().ExecSQL(ASql); }
    // Reads the first column of the first row, so it is meant for queries such as SELECT COUNT(*)
    // that return a row even when nothing matches.
    int Count(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // Reminders on: 3 days before, 7 and 14 after the due date.
    void EnableReminders(bool AAttachPdf = false)
    {
        TPaymentReminderRepository store(&Db.Connection(), CompanyId);
        // The settings table must exist before the save; running this again on an existing schema
        // does no harm.
        store.CreateSchema();
        TPaymentReminderSettings s = DefaultReminderSettings();
        s.Enabled = true;
        s.AttachInvoicePdf = AAttachPdf;
        store.SaveSettings(s, QStringLiteral("jan"));
    }
    // Describes a plain, unencrypted server on this machine at APort. The copy to the sender is
    // off, so a test does not have to account for an extra message.
    static TMailSettings Mail(quint16 APort)
    {
        TMailSettings s;
        s.Host = QStringLiteral("127.0.0.1");
        s.Port = APort;
        s.UseSsl = false;
        s.FromAddress = QStringLiteral("biuro@beta.pl");
        s.FromName = QStringLiteral("Biuro");
        s.CopyToSelf = false;
        return s;
    }

    // The order matters: CompanyId is created through Db, and Invoices needs both. On destruction
    // Invoices goes first, while its connection still exists.
    TTestDatabase Db;
    int CompanyId = Db.AddCompany(QStringLiteral("Beta"));
    TCompany Company;
    TInvoiceRepository Invoices{&Db.Connection(), CompanyId};
};
