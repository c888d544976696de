#pragma once
// The chosen registrations as one KEDU file for the payer program: every problem of the payer and of each
// registration collected first and refused at once, then a ZUSZUA, ZUSZZA or ZUSZWUA a registration.

#include "payroll/declarations/uPayerKeduWriter.h"
#include "payroll/declarations/uPayerRegistrations.h"

#include <QStringList>

QString RegistrationKindText(TContractRegistrationKind AKind);
bool IsKeduRegistration(TContractRegistrationKind AKind);
// The first character a name may not hold, as the message says; empty when both pass.
QString PersonNameCharsError(const QString& ALastName, const QString& AFirstName);
void CheckRegistrationAddress(const TPersonAddress& AAddress, const QString& ALabel, QStringList& AProblems);
QStringList RegistrationProblems(const TPayerRegistration& ARegistration, TDateTime AFillDate);

void WritePersonIdentity(TPayerKeduWriter& AWriter, const TContractPerson& APerson);
void WritePersonDetails(TPayerKeduWriter& AWriter, const TContractPerson& APerson);
void WriteAddressBlock(TPayerKeduWriter& AWriter, const QString& ABlock, const TPersonAddress& AAddress, const QString& APhone);
void WriteAddressBlocks(TPayerKeduWriter& AWriter, const TContractPerson& APerson, const QString& AFirst, const QString& ASecond);
void WriteZuaDocument(TPayerKeduWriter& AWriter, const TPayerKeduPayer& APayer, const TPayerRegistration& ARegistration, TDateTime AFillDate);
void WriteZzaDocument(TPayerKeduWriter& AWriter, const TPayerKeduPayer& APayer, const TPayerRegistration& ARegistration, TDateTime AFillDate);
void WriteZwuaDocument(TPayerKeduWriter& AWriter, const TPayerKeduPayer& APayer, const TPayerRegistration& ARegistration, TDateTime AFillDate);

// Raises EPayerKeduError "Plik KEDU zgłoszeń - brakujące dane:" with every problem.
QString RegistrationKeduXml(const TPayerKeduPayer& APayer, const TPayerRegistrations& ARegistrations, const TPayerKeduProgram& AProgram,
                            TDateTime AFillDate);
QString RegistrationFileName(const TPayerKeduPayer& APayer, const TPayerRegistrations& ARegistrations, TDateTime ADate);
