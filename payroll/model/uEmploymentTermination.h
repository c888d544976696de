#pragma once
// The fixed dictionaries of how an employment ended (mode) and on what legal basis, with the party that
// started it: constant tables used by the contract pickers, the contract validation and the certificate.
// Never stored, never edited.

#include <QString>
#include <QStringList>

// The mode codes ("20R" … "53W") and the legal-basis codes ("400" … "550") in table order.
QStringList TerminationModeCodes();
QStringList TerminationLegalCodes();
// One picker item per entry: code + " - " + text, in table order.
QStringList TerminationModeItems();
QStringList TerminationLegalItems();
// The mode code is trimmed and compared without regard to case; empty for an unknown code.
QString TerminationModeText(const QString& ACode);
// The legal-basis code is trimmed and compared exactly; empty for an unknown code.
QString TerminationLegalBasisText(const QString& ACode);
bool IsTerminationModeCode(const QString& ACode);
bool IsTerminationLegalCode(const QString& ACode);
// The first word of the trimmed picker text when it is a known mode or legal-basis code (in the text's own
// letter case), otherwise empty.
QString TerminationCodeFromItem(const QString& AItem);
// 1 "pracownik", 2 "pracodawca", anything else empty.
QString TerminationInitiatorText(int AParty);
