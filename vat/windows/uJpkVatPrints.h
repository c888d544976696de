#pragma once
// The printouts of the VAT module as documents of the tabular print model: the register of a month, the
// JPK_V7 declaration (computed from a request, or read back from a stored file) and the stored UPO. Stored
// XML is read by a small pattern reader that takes the first element of a name, whatever its prefix.

#include "db/uCompany.h"
#include "platform/rtl/Exception.h"
#include "ui/print/uPrintDocument.h"
#include "vat/jpk/uJpkVat.h"
#include "vat/jpk/uJpkVatRepository.h"
#include "vat/model/uVatRegister.h"

#include <QHash>
#include <QString>
#include <QStringList>

ARDENO_DECLARE_EXCEPTION(EJpkVatPrintError, Exception);

// Element texts by local name, in the order the names first appeared.
class TJpkXmlValues {
public:
    void Set(const QString& AName, const QString& AValue);
    bool Contains(const QString& AName) const { return FValues.contains(AName); }
    // Empty for an absent name.
    QString Value(const QString& AName) const { return FValues.value(AName); }
    const QStringList& Names() const { return FNames; }
    int Count() const { return static_cast<int>(FNames.size()); }
    bool IsEmpty() const { return FNames.isEmpty(); }

private:
    QHash<QString, QString> FValues;
    QStringList FNames;
};

class TJpkVatPrints {
public:
    static TPrintDocument VatRegister(const TCompany& ACompany, int AYear, int AMonth, const TVatRegisterEntries& AEntries);
    static TPrintDocument DeclarationFromRequest(const TJpkVatRequest& ARequest);
    static TPrintDocument DeclarationFromFile(const TCompany& ACompany, const TJpkVatSubmission& ASubmission);
    static TPrintDocument UpoFromFile(const TCompany& ACompany, const TJpkVatSubmission& ASubmission);
    static TPrintDocument Declaration(const TCompany& ACompany, bool AQuarterly, int AYear, int AMonth, TJpkVatPurpose APurpose,
                                      const QString& ATaxOfficeCode, const QString& ASource, const TJpkXmlValues& AValues);
    // The elements of plain text inside the first AElement (the whole text for an empty name).
    static TJpkXmlValues ReadXmlValues(const QString& AXml, const QString& AElement);

    // "marzec 2026"; EJpkVatPrintError for a month outside 1..12.
    static QString PeriodText(int AYear, int AMonth);
    // "1 kwartał 2026"
    static QString QuarterText(int AYear, int AMonth);
    // The full name, then ", NIP " and the NIP when there is one.
    static QString CompanyLine(const TCompany& ACompany);
};
