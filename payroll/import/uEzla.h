#pragma once
// One e-ZLA sick-leave certificate, its cancellation or a ZLA/K notice, whatever it was read from, and the
// small text rules every reader of them shares. No state.

#include "db/uCompany.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>

// A file that is not an e-ZLA source or cannot be read; the message is shown as it stands.
ARDENO_DECLARE_EXCEPTION(EEzlaError, Exception);
// An archive that needs a password, or was given a wrong one.
ARDENO_DECLARE_EXCEPTION(EEzlaPasswordError, EEzlaError);

enum class TEzlaStatus {
    esNone,
    esIssued,
    esCancelled,
    esCorrected,
    esBackdatedPending,
    esBackdatedJustified,
    esBackdatedUnjustified,
    esOther
};
using enum TEzlaStatus;

struct TEzlaDocument {
    bool IsEnd = false; // a ZLA/K notice: incapacity ends on DateTo, earlier than the certificate said
    QString Series;     // upper case
    QString Number;
    QString Pesel;      // digits only
    QString Passport;
    QString FirstName;
    QString LastName;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    TDateTime HospitalFrom = 0;
    TDateTime HospitalTo = 0;
    QString Codes;      // a subset of "ABCDE" in that order
    int Indication = 0;
    int Kinship = 0;    // care of another person: 1, 2 or 3
    TDateTime CareBirthDate = 0;
    QString PayerNip;   // exactly 10 digits when the source names the payer by NIP
    TDateTime IssueDate = 0;
    TEzlaStatus Status = esNone;
    QString StatusText;
    QString Source;     // the file, or the archive's name, "/" and the entry path
    QString Problem;    // what could not be read, joined by "; "

    void AddProblem(const QString& AText);
    QString Key() const;
    QString DisplayNumber() const;
    QString FullName() const;
    bool HasCode(QChar ACode) const;
    bool IsCare() const;
};
using TEzlaDocuments = QList<TEzlaDocument>;

// Polish letters to ASCII, lower case, only a-z and 0-9 with single spaces between the runs.
QString EzlaNormalizeText(const QString& AText);
// "yyyy-m-d" at the start (a time may follow) or the whole "d.m.yyyy"; an empty text is valid with no date.
bool TryParseEzlaDate(const QString& AText, TDateTime& ADate);
// Parses into AField; a text that is no date leaves 0 and gives the document a problem naming ALabel.
void EzlaReadDate(TEzlaDocument& ADocument, TDateTime& AField, const QString& AText, const QString& ALabel);
QString EzlaLetterCodes(const QString& AText);
bool EzlaIsYes(const QString& AText);
bool EzlaIsNo(const QString& AText);
int EzlaKinship(const QString& AText);
QString EzlaKinshipText(int AKinship);
TEzlaStatus EzlaStatusOf(const QString& AText);
QString EzlaStatusText(TEzlaStatus AStatus);
// Letters and the number without leading zeros: "ZA 0123456" and "za 123456" are both "ZA123456".
QString EzlaDocumentKey(const QString& AText);
// Readings of one certificate joined into one document, in the order each first appeared.
TEzlaDocuments MergeEzlaDocuments(const TEzlaDocuments& ADocuments);
