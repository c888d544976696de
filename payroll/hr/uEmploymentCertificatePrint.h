#pragma once
// The employment certificate on the program's print model: the heading pairs, one row per position of the
// form, the signature line with the instruction on correction, and the remarks kept off the certificate.

#include "payroll/hr/uEmploymentCertificate.h"

#include "ui/print/uPrintDocument.h"

TPrintSection CertificatePrintSection(const TCertificateFields& AFields, TDateTime AIssueDate);
// A certificate just built and not saved: the remarks section always, with "brak" when there are none.
TPrintDocument CertificatePrintDocument(const TEmploymentCertificate& ACertificate);
// A certificate of the register as stored, reworded positions included; remarks only when there are some.
TPrintDocument SavedCertificatePrintDocument(const TSavedCertificate& ACertificate);
