#pragma once
// The three PPK files an employer hands to the financial institution — the month's contributions, the
// registration of new participants and the participants' declarations — as records, their file names, and
// their XML (data-exchange standard GRUPA_PPK 2.00) and CSV layouts. The builder fills the records; this unit
// writes no files.

#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollPpk.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

ARDENO_DECLARE_EXCEPTION(EPpkFileError, Exception);

// The participant's identifier in the employer's records, the first element of a participant. The
// GRUPA_PPK 2.00 standard is not at hand: this is the name the standard gives the same datum in its CSV
// layouts, unconfirmed for XML.
inline constexpr const char* PpkPersonnelIdElement = "UCZESTNIK_IDENTYFIKATOR_INFORMATYCZNY";

struct TPpkIdentity {
    qint32 PersonId = 0;
    QString FirstName;
    QString SecondName;
    QString LastName;
    QString Pesel; // digits only; empty for a foreigner without one
    TDateTime BirthDate = 0;
    bool Female = false;
    QString Country; // citizenship code; empty when not recognised

    static TPpkIdentity FromPerson(const TContractPerson& APerson);
    QString FullName() const;
    // A missing PESEL stops the file; an unrecognised citizenship only leaves it out.
    void Check(const QString& ACitizenship, QStringList& AErrors, QStringList& AWarnings) const;
};

struct TPpkFileParticipant {
    TPpkIdentity Identity;
    Currency EmployeeBasic;
    Currency EmployeeExtra;
    Currency EmployerBasic;
    Currency EmployerExtra;
    bool Reduced = false;

    Currency Total() const { return EmployeeBasic + EmployeeExtra + EmployerBasic + EmployerExtra; }
};

// What each of the three files names of itself: the month, the institution, the layout and the employer.
struct TPpkFileHead {
    int Year = 0;
    int Month = 0;
    QString Institution;
    TPpkFileFormat Format = TPpkFileFormat::pffXml;
    QString Nip;
    QString Regon;
    QString ContractNumber;
    QStringList Warnings;
};

struct TPpkFile : TPpkFileHead {
    QString Account;
    QList<TPpkFileParticipant> Participants;
    int Drafts = 0;

    QString Period() const;
    Currency Total() const;
    QString FileName() const;
    QString XmlText(TDateTime AGenerated) const;
    QString CsvText() const;
    QByteArray Content(TDateTime AGenerated) const;
};

struct TPpkDeclaration {
    TDateTime Date = 0;
    QString Kind; // "UCZ_REZYGNACJA", "UCZ_WZNOWIENIE", "UCZ_WZNOWIENIE_4", "UCZ_ZMIANA_SKŁADKI_POD", "UCZ_ZMIANA_SKŁADKI_DOD"
    Currency Percent;

    bool HasPercent() const;
};
using TPpkDeclarations = QList<TPpkDeclaration>;

struct TPpkDeclarant {
    TPpkIdentity Identity;
    TPpkDeclarations Declarations;
};

// The declarations of all the participants of a file.
template <typename TParticipant>
int PpkDeclarationCount(const QList<TParticipant>& AParticipants)
{
    int n = 0;
    for (const TParticipant& p : AParticipants)
        n += int(p.Declarations.size());
    return n;
}

struct TPpkDeclarationFile : TPpkFileHead {
    QList<TPpkDeclarant> Declarants;

    QString FileName() const;
    int DeclarationCount() const { return PpkDeclarationCount(Declarants); }
    QString XmlText(TDateTime AGenerated) const;
    QString CsvText() const;
    QByteArray Content(TDateTime AGenerated) const;
};

struct TPpkRegistrant {
    TPpkIdentity Identity;
    TDateTime ObligationDate = 0;
    TDateTime EmploymentDate = 0;
    QString Email;
    QString Phone;
    QString Country = QStringLiteral("PL"); // of residence
    QString PostalCode;
    QString Post;
    QString City;
    QString Street;
    QString HouseNumber;
    QString FlatNumber;
    Currency EmployerExtra;
    TPpkDeclarations Declarations;
};

struct TPpkRegistrationFile : TPpkFileHead {
    QList<TPpkRegistrant> Registrants;

    QString FileName() const;
    // The companion file of a CSV registration's declarations.
    QString DeclarationFileName() const;
    int DeclarationCount() const { return PpkDeclarationCount(Registrants); }
    QString XmlText(TDateTime AGenerated) const;
    QString CsvText() const;
    QString DeclarationsCsvText() const;
    QByteArray Content(TDateTime AGenerated) const;
    // The companion file's bytes; none for XML or without declarations.
    QByteArray DeclarationContent() const;
};

// The XML layout: two blanks a level, CR LF after every line, no element for an empty value.
class TPpkXmlWriter {
public:
    TPpkXmlWriter(const QString& ANip, const QString& ARegon, const QString& AContractNumber, TDateTime AGenerated);
    void Open(const QString& AName);
    void Close(const QString& AName);
    void Element(const QString& AName, const QString& AValue);
    void OpenParticipant(const TPpkIdentity& AIdentity);
    void WriteDeclarations(const TPpkDeclarations& ADeclarations);
    QString Finish();

private:
    void Line(const QString& AText);

    QString FText;
    int FDepth = 0;
};

QString PpkClipName(const QString& AText);
// & < > and " escaped (the apostrophe is not); characters XML cannot hold are dropped.
QString PpkXmlEscape(const QString& AText);
QString PpkDateText(TDateTime ADate);
QString PpkPeriodText(int AYear, int AMonth);
// Two decimals, a point (or a comma for CSV), no separators.
QString PpkAmountText(Currency AValue, bool ACsv);
QString PpkSexCode(const TPpkIdentity& AIdentity);
// "PL" for nothing typed, a two-letter code as given, else by the start of the Polish word; empty when unknown.
QString PpkCountryCode(const QString& ACitizenship);
// Nine digits of a Polish mobile number (+48/0048 dropped), else empty.
QString PpkMobilePhone(const QString& APhone);
QStringList PpkEmployerErrors(const QString& ANip, const QString& ARegon);
QString PpkFileName(const QString& AKind, int AYear, int AMonth, const QString& AInstitution, const QString& AExtension);
QString PpkCsvLine(const QStringList& AFields);
QString PpkDeclarationsCsv(const QList<TPpkDeclarant>& ADeclarants);
QByteArray PpkCp1250Bytes(const QString& AText);
