#pragma once
// Shared pieces of the e-invoice tests: test data from resources, a complete EUR invoice, and the
// official schema folder written out for xmllint.

#include "ksef/uInvoiceXml.h"

#include <QString>

QString Fa3TestData(const QString& AName);
// A EUR VAT invoice: two lines, a recipient third party, a buyer with an internal identifier and four
// contacts, a bank account, a due date and two partial payments.
TInvoice Fa3SampleInvoice();
TDateTime Fa3SampleCreated(); // 2026-02-01 10:00:00
// Runs xmllint against the official schema through its catalog (both written into AFolder); the exit
// code, -1 when xmllint could not run. AOutput receives its messages.
int Fa3Xmllint(const QString& AFolder, const QString& AXml, QString* AOutput = nullptr);
// The line of the text that holds ANeedle; -1 when none does.
int Fa3LineOf(const QStringList& ALines, const QString& ANeedle);
