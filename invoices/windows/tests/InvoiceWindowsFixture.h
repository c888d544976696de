#pragma once
// What the invoice windows work on in tests: a migrated temporary database with one company and its
// invoice, pro forma and recurring-invoice repositories, and small helpers to drive a window.

#include "db/testing/StoredCompany.h"
#include "db/uCompanyRepository.h"
#include "invoices/proforma/uProformaRepository.h"
#include "invoices/recurring/uRecurringInvoiceRepository.h"
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "invoices/storage/uInvoiceWindowServices.h"
#include "platform/testing/TestEnvironment.h"
#include "ui/drafts/uDocumentDraftDefs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

struct TInvoiceWindowsBase {
    TInvoiceTestSignIn SignIn;
    TInvoiceStepsRegistered Steps;
    TTestDatabase Db;
    int CompanyId = Db.AddCompany(QStringLiteral("Biuro „Żuraw” sp. z o.o."));
    TInvoiceRepository Invoices{&Db.Connection(), CompanyId};
    TProformaRepository Proformas{&Invoices};
    TRecurringInvoiceRepository Recurring{&Invoices};
    TDocumentDraftOwner Owner{CompanyId, 1, QStringLiteral("jan"), QStringLiteral("STANOWISKO-1"), false};

    TCompany Company() { return StoredCompany(Db, CompanyId); }
    // A stored pro forma of ADate with the test seller and buyer: the first of January 2026 is PF/1/01/2026.
    int SavedProforma(TDateTime ADate)
    {
        TInvoice p = DraftInvoice(CompanyId);
        p.IssueDate = ADate;
        p.SaleDate = ADate;
        Proformas.Save(p, QStringLiteral("jan"));
        return p.Id;
    }
    // An issued VAT invoice of 10 December 2025 with two lines, "Abonament grudzień 2025" and "Wdrożenie".
    int IssuedInvoice()
    {
        Invoices.EnsureDefaultSeries();
        // Issuing takes the seller from the company, which needs an address.
        Db.Connection().ExecSQL(QStringLiteral("UPDATE firma SET adres_linia1 = 'ul. Polna 1', adres_linia2 = '00-950 Warszawa'"));
        TInvoice inv = DraftInvoice(CompanyId, {"100.00", "50.00"});
        inv.IssueDate = EncodeDate(2025, 12, 10);
        inv.SaleDate = inv.IssueDate;
        inv.Lines[0].Name = QStringLiteral("Abonament grudzień 2025");
        inv.Lines[1].Name = QStringLiteral("Wdrożenie");
        TInvoiceSeries fv;
        Invoices.FindDefaultSeries(TInvoiceKind::ikVat, fv);
        inv.SeriesId = fv.Id;
        Invoices.Save(inv, QStringLiteral("jan"));
        return Invoices.Issue(inv.Id, QStringLiteral("jan")).Id;
    }
};

// The e-mail service as the pro forma list sees it: a blocking reason and a recorded sending.
class TFakeInvoiceEmail : public IInvoiceEmail {
public:
    QString Blocked;
    QString Status;
    bool StatusIsError = false;
    QStringList SentNumbers;
    int SettingsEdits = 0;
    bool CanSend(const TInvoice&, QString&) override { return Blocked.isEmpty(); }
    QString BlockedReason() override { return Blocked; }
    bool Send(const TInvoice&, QString&, bool&) override { return false; }
    bool SendProforma(const TInvoice& AProforma, const TInvoicePdfWriteProc& APdfWriter, QString& AStatus, bool& AIsError) override
    {
        if (!APdfWriter)
            return false;
        SentNumbers << AProforma.Number;
        AStatus = Status;
        AIsError = StatusIsError;
        return !StatusIsError;
    }
    bool SendWithoutPreview(const TInvoice&, QString&, bool&) override { return false; }
    void EditSettings() override { ++SettingsEdits; }
};

// Types text as a user does; Polish letters go as key events of their own (keyClicks cannot type them).
inline void TypeInto(QLineEdit* AEdit, const QString& AText)
{
    AEdit->setFocus();
    AEdit->selectAll();
    QTest::keyClick(AEdit, Qt::Key_Delete);
    for (QChar c : AText) {
        if (c.unicode() < 128)
            QTest::keyClicks(AEdit, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, AEdit, Qt::Key_unknown, QString(c), {});
    }
}

// The window's look kept as a test artefact.
inline void SaveScreenshot(QWidget* AWindow, const QString& AName)
{
    AWindow->grab().save(TestArtifactsDir() + QStringLiteral("/") + AName + QStringLiteral(".png"));
}
