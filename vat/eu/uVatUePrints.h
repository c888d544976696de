#pragma once
// The summary information and its correction as documents of the tabular print model: the items per part
// with a bold total of each part, or the BYŁO/JEST lines; from a prepared document or from a stored file.

#include "db/uCompany.h"
#include "ui/print/uPrintDocument.h"
#include "vat/eu/uVatUeRepository.h"
#include "vat/eu/uVatUeXml.h"

// A file with Id 0 stands for no file. EVatUeError for a month outside 1..12.
TPrintDocument VatUePrintDocument(const TVatUeDocument& ADocument, const TVatUeFile& AFile);
// The taxpayer is the given company, not the NIP read from the file. EVatUeXmlError for a text that is not
// an information; EVatUeError for a header without a month 1..12.
TPrintDocument VatUeFilePrintDocument(const TVatUeFile& AFile, const TCompany& ACompany);
