/*
 * Runs a table import as a check or a save through the same steps. Run tests the right, the column
 * mapping and, for a save, the company, then hands the table to the routine of the chosen kind,
 * inside one transaction when saving. The helpers serve those routines: mapped cells read by field
 * key, persons found by PESEL, and result lines that are counted into the summary text.
 */
#include "payroll/import/uPayrollImport.h"

#include "payroll/model/uPayrollTypes.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uWageHistory.h"

#include "db/uDbTransaction.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

QString ImportActionText(TPayrollImportAction AAction)
{
    // Without a default branch a compiler can warn about an action added later; until it is
    // listed, it reads as an error.
    switch (AAction) {
    case piaNew: return QStringLiteral("nowy");
    case piaUpdate: return QStringLiteral("zmiana");
    case piaUnchanged: return QStringLiteral("bez zmian");
    case piaError: break;
    }
    return QStringLiteral("błąd");
}

TPayrollImportLine MakeImportLine(int ARow, const QString& APersonName, const QString& APesel, TPayrollImportAction AAction,
                                  const QString& AText)
{
    return {ARow, APersonName, APesel, AAction, AText};
}

int TPayrollImportResult::Count(TPayrollImportAction AAction) const
{
    int n = 0;
    for (const TPayrollImportLine& line : Lines)
        n += line.Action == AAction ? 1 : 0;
    return n;
}

QString TPayrollImportResult::Text() const
{
    QString text = QStringLiteral("%1: nowe %2, zmiany %3, bez zmian %4, błędy %5.")
                       .arg(Saved ? QStringLiteral("Zapisano") : QStringLiteral("Do zapisania"))
                       .arg(Count(piaNew))
                       .arg(Count(piaUpdate))
                       .arg(Count(piaUnchanged))
                       .arg(Count(piaError));
    if (!Messages.isEmpty())
        text += QStringLiteral("\r\n") + Messages.join(QStringLiteral("\r\n"));
    return text;
}

TRowValues TRowValues::Create(TPayrollImportKind AKind, const TPayrollTableFile& ATable, const TPayrollImportMapping& AMapping)
{
    TRowValues values;
    // Keeps a pointer and not a copy, so the table must outlive the returned values.
    values.Table = &ATable;
    values.Mapping = AMapping;
    values.Kind = AKind;
    values.Fields = TPayrollImportFields::ForKind(AKind);
    // An insert replaces the earlier entry, hence the walk from the end. A mapping shorter than
    // the catalog leaves the rest without a column: with 5 fields and 3 mapped columns, fields 3
    // and 4 get -1.
    for (qsizetype f = values.Fields.size() - 1; f >= 0; --f) // the first field of a key wins
        values.Columns.insert(values.Fields[f].Key, f < AMapping.size() ? AMapping[f] : -1);
    return values;
}

QString TRowValues::Value(int ARow, const QString& AKey) const
{
    const int column = Columns.value(AKey, -1);
    if (column < 0 || Table == nullptr)
        return {};
    return Table->Cell(ARow, column);
}

QString TRowValues::Caption(const QString& AKey) const
{
    for (const TPayrollImportField& f : Fields)
        if (f.Key == AKey)
            return f.Caption;
    return AKey;
}

int TRowValues::FileRow(int ARow) const
{
    if (Table != nullptr && ARow >= 0 && ARow < Table->RowNumbers.size())
        return Table->RowNumbers[ARow];
    return ARow + 1;
}

int IndexOfPesel(const TContractPersons& APersons, const QString& APesel)
{
    // Without this, an empty PESEL would match the first person who has none.
    if (APesel.isEmpty())
        return -1;
    for (qsizetype i = 0; i < APersons.size(); ++i)
        if (APersons[i].Pesel == APesel)
            return int(i);
    return -1;
}

TPersonsByPesel::TPersonsByPesel(const TContractPersons& APersons)
{
    FIndex.reserve(APersons.size());
    // If persons 2 and 5 share a PESEL, 5 is inserted first and then replaced by 2.
    for (qsizetype i = APersons.size() - 1; i >= 0; --i) // the first person of a PESEL, as IndexOfPesel
        if (!APersons[i].Pesel.isEmpty())
            FIndex.insert(APersons[i].Pesel, int(i));
}

int TPersonsByPesel::IndexOf(const QString& APesel) const
{
    return APesel.isEmpty() ? -1 : FIndex.value(APesel, -1);
}

void TPersonsByPesel::Add(const QString& APesel, int AIndex)
{
    // An index already known stays, so a person appended with the same PESEL does not displace the
    // earlier one, and the answers still agree with IndexOfPesel.
    if (!APesel.isEmpty() && !FIndex.contains(APesel))
        FIndex.insert(APesel, AIndex);
}

QString ImportAmountText(Currency AAmount)
{
    return FormatCurr(QStringLiteral("#,##0.00"), AAmount);
}

void RequireImportRight(bool ASave)
{
    // Either of the two rights is enough, though the refusal message is worded for the edit right.
    if (ASave)
        RequireSessionRight<EPayrollError>(EmploymentContractsFunction, TUserPermissions{upAdd, upEdit}, NoPermissionMessage(upEdit));
    else
        RequireSessionRight<EPayrollError>(EmploymentContractsFunction, upView);
}

TPayrollImporter::TPayrollImporter(TPayrollRepository* APayroll) : FPayroll(APayroll)
{
    // Tested before the wage history repository is built on the same pointer. The repository is
    // not owned here and must outlive the importer.
    if (FPayroll == nullptr)
        throw EArgumentNilException(QStringLiteral("Import wymaga repozytorium kadr i płac."));
    FHistory = std::make_unique<TWageHistoryRepository>(FPayroll);
}

// Defined here because the header just declares TWageHistoryRepository, and unique_ptr needs the
// complete type to delete it.
TPayrollImporter::~TPayrollImporter() = default;

TPayrollImportResult TPayrollImporter::Run(TPayrollImportKind AKind, const TPayrollTableFile& ATable, const TPayrollImportMapping& AMapping,
                                           const TPayrollImportSettings& ASettings, const QString& AUser, bool ASave)
{
    RequireImportRight(ASave);
    const QStringList missing = TPayrollImportFields::MissingRequired(AKind, AMapping);
    if (!missing.isEmpty())
        throw EPayrollError(QStringLiteral("Wskaż kolumny pliku: ") + missing.join(QStringLiteral(", ")) + u'.');
    // A check skips this, as it writes nothing to the company.
    if (ASave)
        FPayroll->RequireCompany(ASettings.CompanyId);
    TPayrollImportResult result;
    // Fills result by reference, so the lines outlive the transaction. An exception leaves Run
    // before result is returned, so the caller then gets no partial lines.
    const auto run = [&] {
        switch (AKind) {
        case pikEmployees: result = RunEmployees(ATable, AMapping, ASettings, AUser, ASave); break;
        case pikWages: result = RunWages(ATable, AMapping, ASettings, AUser, ASave); break;
        case pikOpenings: result = RunOpenings(ATable, AMapping, ASettings, AUser, ASave); break;
        case pikAbsences: result = RunAbsences(ATable, AMapping, ASettings, AUser, ASave); break;
        // Reached when a caller passes this kind with a table; such a file goes through RunKedu.
        case pikKedu: throw EPayrollError(QStringLiteral("Plik KEDU - import bez kolumn (RunKedu)."));
        }
    };
    // A save is one transaction: one commit for the file, not one a row. A unit that fails undoes only its
    // own writes (its savepoint) and becomes an error line; a fault that stops the run undoes the whole file.
    if (ASave)
        RunInTransaction(FPayroll->Connection(), run);
    else
        run();
    // Set after RunInTransaction has returned, so the summary says "Zapisano" for a finished save;
    // an exception skips this line.
    result.Saved = ASave;
    return result;
}
