#pragma once
// A KEDU file of the payer program or another payroll program, read for the import: the persons of its
// ZUA, ZZA, ZWUA and ZIUA documents, the months of its RCA reports and the person blocks of its RSA reports.

#include "payroll/model/uCivilContract.h"
#include "payroll/storage/uRcaReports.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/xml/Xml.h"

#include <QList>
#include <QString>

struct TKeduPersonData {
    QString Document;      // "ZUA", "ZZA", "ZWUA" or "ZIUA"
    int DocumentNo = 0;    // the document's ordinal in the file
    QString PreviousPesel; // ZIUA: the PESEL before the change
    TContractPerson Person;
    QString InsuranceCode;
    TDateTime EventDate = 0;
};

struct TKeduRsaEntry {
    int DocumentNo = 0;
    int Year = 0;
    int Month = 0;
    QString Pesel;
    QString LastName;
    QString FirstName;
    QString InsuranceCode;
    QString Code;          // the ZUS code of the benefit or break
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    int Days = 0;
    Currency Amount;
};

struct TPayrollKeduFile {
    QString FileName;
    QList<TKeduPersonData> Persons;
    TRcaMonths Rca;
    QList<TKeduRsaEntry> Rsa;
    int Other = 0; // documents of other kinds, skipped

    static TPayrollKeduFile LoadFromFile(const QString& AFileName);
    static TPayrollKeduFile Parse(const QString& AText, const QString& AFileName);
};

// Element helpers, all tolerant of a missing node.
QList<TXmlNode> KeduElements(const TXmlNode& ANode);
TXmlNode KeduChild(const TXmlNode& ANode, const QString& AName);
QString KeduText(const TXmlNode& ANode, const QString& AName);
TDateTime KeduDate(const TXmlNode& ANode, const QString& AName);
QString KeduCompound(const TXmlNode& ANode);
void KeduIdentity(const TXmlNode& ABlock, TContractPerson& APerson);
void KeduPersonExtra(const TXmlNode& ABlock, TContractPerson& APerson);
TPersonAddress KeduAddress(const TXmlNode& ABlock, QString& APhone);
void KeduAddresses(const TXmlNode& AFirst, const TXmlNode& ASecond, TContractPerson& APerson);
