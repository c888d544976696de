#pragma once
// The payer's documents for ZUS as one KEDU 5.7 file, written in memory for the institution's own client
// software to import, sign and send: the envelope, numbered documents, fields, the payer block every
// document repeats, and the texts cut and escaped to the format's rules. No line breaks anywhere.

#include "payroll/model/uCivilContract.h"

#include "db/uCompany.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>

ARDENO_DECLARE_EXCEPTION(EPayerKeduError, Exception);

// The target namespace of the published KEDU 5.7 schema.
inline constexpr const char* KeduNamespace = "http://www.zus.pl/2026/KEDU_5_7";

struct TPayerKeduProgram {
    QString Producer;
    QString Symbol;
    QString Version;
};

struct TPayerKeduPayer {
    QString Nip;
    QString Regon;
    QString Pesel;
    qint32 DocumentType = 0; // 1 identity card, 2 passport, 0 none
    QString DocumentNumber;
    QString ShortName;
    QString LastName;
    QString FirstName;
    TDateTime BirthDate = 0;
    bool NaturalPerson = false;

    bool HasIdDocument() const;
    // The payer's problems, in order; empty when the file may be written.
    QStringList MissingData() const;
};

TPayerKeduPayer KeduPayerFromCompany(const TCompany& ACompany, const QString& APesel, qint32 ADocumentType, const QString& ADocumentNumber);
TPayerKeduPayer KeduPayerFromCompany(const TCompany& ACompany, const TContractPayerSettings& ASettings);

class TPayerKeduWriter {
public:
    // Trimmed, upper-cased on request, cut to AMaxLength (0: no cut) and trimmed again, then escaped (& < > ");
    // TAB, CR and LF become blanks and other characters XML cannot hold are dropped, so no typed name makes
    // the file unreadable; a cut never splits a surrogate pair.
    static QString Text(const QString& AValue, int AMaxLength, bool AUpper);

    void Open(const QString& AName, const QString& AAttributes = {});
    void Close(const QString& AName);
    void Value(const QString& AName, const QString& AText);
    void Amount(const QString& AName, Currency AValue);
    void Flag(const QString& AName, bool AValue);
    void Date(const QString& AName, TDateTime AValue);
    void BeginKedu(const TPayerKeduProgram& AProgram);
    void BeginDocument(const QString& AName);
    void Payer(const TPayerKeduPayer& APayer);
    void Identifier(const QString& AName, int AYear, int AMonth);
    void InsuranceTitle(const QString& AName, const QString& ACode);
    const QString& Xml() const { return FXml; }
    QString EndKedu();
    int DocumentId() const { return FDocumentId; }

private:
    QString FXml;
    int FDocumentId = 0;
};
