#pragma once
// What the invoice windows work on in tests: a migrated temporary database with one company and its
// invoice, pro forma and recurring-invoice repositories, and small helpers to drive a window.

#include "invoices/proforma/uProformaRepository.h"
#include "invoices/recurring/uRecurringInvoiceRepository.h"
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "platform/testing/TestEnvironment.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

struct TInvoiceWindowsBase {
    TInvoiceStepsRegistered Steps;
    TTestDatabase Db;
    int CompanyId = Db.AddCompany(QStringLiteral("Biuro „Żuraw” sp. z o.o."));
    TInvoiceRepository Invoices{&Db.Connection(), CompanyId};
    TProformaRepository Proformas{&Invoices};
    TRecurringInvoiceRepository Recurring{&Invoices};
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
