#pragma once
// The payroll import of a table: its settings, the preview and result lines with their summary, the typed
// access to the mapped cells of a row, and the importer that checks a file (writing nothing) and then, once
// the user confirms, saves it through the same steps, in one transaction. Each person, month or absence
// group is its own unit in it: a failed write undoes only its own rows and turns only its line into an error.

#include "payroll/import/uPayrollImportFields.h"
#include "payroll/import/uPayrollTableFile.h"
#include "payroll/model/uCivilContract.h"

#include "platform/rtl/DateTime.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TPayrollRepository;
class TWageHistoryRepository;
struct TPayrollKeduFile;

struct TPayrollImportSettings {
    qint32 CompanyId = 0;
    TDateTime Transition = 0; // the first day settled here; 0 not given
    bool UpdatePersons = false;
    QString SourceName; // the loaded file's full path
};

enum class TPayrollImportAction { piaNew, piaUpdate, piaUnchanged, piaError };
using enum TPayrollImportAction;

QString ImportActionText(TPayrollImportAction AAction);

struct TPayrollImportLine {
    int Row = 0;
    QString PersonName;
    QString Pesel;
    TPayrollImportAction Action = piaError;
    QString Text;
};
using TPayrollImportLines = QList<TPayrollImportLine>;

TPayrollImportLine MakeImportLine(int ARow, const QString& APersonName, const QString& APesel, TPayrollImportAction AAction,
                                  const QString& AText);

struct TPayrollImportResult {
    TPayrollImportLines Lines;
    QStringList Messages;
    bool Saved = false;

    int Count(TPayrollImportAction AAction) const;
    bool HasErrors() const { return Count(piaError) > 0; }
    int Changes() const { return Count(piaNew) + Count(piaUpdate); }
    // "Zapisano: nowe 2, zmiany 0, bez zmian 1, błędy 0." and the messages, CR LF between.
    QString Text() const;
};

// The mapped cells of one table, read by field key.
struct TRowValues {
    const TPayrollTableFile* Table = nullptr;
    TPayrollImportMapping Mapping;
    TPayrollImportKind Kind = pikEmployees;
    TPayrollImportFieldList Fields;
    QHash<QString, int> Columns; // the mapped column of each field key, found once

    static TRowValues Create(TPayrollImportKind AKind, const TPayrollTableFile& ATable, const TPayrollImportMapping& AMapping);
    // Trimmed; empty for a key not in the catalog or a field without a column.
    QString Value(int ARow, const QString& AKey) const;
    bool Has(int ARow, const QString& AKey) const { return !Value(ARow, AKey).isEmpty(); }
    // The key itself when no field has it.
    QString Caption(const QString& AKey) const;
    // The row's number in the file; the 1-based data row when the table does not know it.
    int FileRow(int ARow) const;
};

// -1 for an empty PESEL or when nobody has it.
int IndexOfPesel(const TContractPersons& APersons, const QString& APesel);

// IndexOfPesel of one list for many rows: the map is built once. The list must not change meanwhile, or
// its additions be told through Add.
class TPersonsByPesel {
public:
    explicit TPersonsByPesel(const TContractPersons& APersons);
    int IndexOf(const QString& APesel) const;
    // APersons[AIndex] was appended (or replaced) since.
    void Add(const QString& APesel, int AIndex);

private:
    QHash<QString, int> FIndex;
};

// "#,##0.00" in the user's settings.
QString ImportAmountText(Currency AAmount);

class TPayrollImporter {
public:
    // EArgumentNilException "Import wymaga repozytorium kadr i płac." without a repository.
    explicit TPayrollImporter(TPayrollRepository* APayroll);
    ~TPayrollImporter();
    TPayrollImporter(const TPayrollImporter&) = delete;
    TPayrollImporter& operator=(const TPayrollImporter&) = delete;

    // A check (ASave false) needs the view right on employment contracts, a save the add or edit right;
    // the required columns and, for a save, the company are checked before a row is read.
    TPayrollImportResult Run(TPayrollImportKind AKind, const TPayrollTableFile& ATable, const TPayrollImportMapping& AMapping,
                             const TPayrollImportSettings& ASettings, const QString& AUser, bool ASave);

    TPayrollImportResult RunEmployees(const TPayrollTableFile& ATable, const TPayrollImportMapping& AMapping,
                                      const TPayrollImportSettings& ASettings, const QString& AUser, bool ASave);
    TPayrollImportResult RunWages(const TPayrollTableFile& ATable, const TPayrollImportMapping& AMapping,
                                  const TPayrollImportSettings& ASettings, const QString& AUser, bool ASave);
    TPayrollImportResult RunOpenings(const TPayrollTableFile& ATable, const TPayrollImportMapping& AMapping,
                                     const TPayrollImportSettings& ASettings, const QString& AUser, bool ASave);
    TPayrollImportResult RunAbsences(const TPayrollTableFile& ATable, const TPayrollImportMapping& AMapping,
                                     const TPayrollImportSettings& ASettings, const QString& AUser, bool ASave);

    // A KEDU file has no columns: the window calls this one directly.
    TPayrollImportResult RunKedu(const TPayrollKeduFile& AFile, const TPayrollImportSettings& ASettings, const QString& AUser, bool ASave);

    TPayrollRepository* Payroll() const { return FPayroll; }

private:
    TPayrollRepository* FPayroll;
    std::unique_ptr<TWageHistoryRepository> FHistory;
};

// Fail-closed before anything is read: the view right for a check, add or edit for a save.
void RequireImportRight(bool ASave);
