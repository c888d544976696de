/*
 * Imports people and their employment contracts from a mapped table, one result line per person.
 * Rows are grouped by PESEL, and for each group a card and a list of history rows are built,
 * checked and planned against what is stored. Errors gather in one list, and a single entry in it
 * keeps the whole person from being written. Preview and save take the same path up to the last
 * step, where only a save writes the card and history in a savepoint of its own. Row numbers in
 * planner and save messages count a person's history rows, so they are rewritten into file rows
 * before they reach the user.
 */
#include "payroll/import/uPayrollImportEmployees.h"

#include "payroll/hr/uEmploymentHistory.h"
#include "payroll/import/uPayrollImport.h"
#include "payroll/import/uPayrollImportValues.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uDbTransaction.h"

#include <QHash>
#include <QRegularExpression>
#include <optional>

namespace {

// True only when the field really took a new value, so callers can collect the results to decide
// whether a card needs saving.
bool Merge(QString& AField, const QString& AValue)
{
    if (AValue.isEmpty() || AValue == AField)
        return false;
    AField = AValue;
    return true;
}

// The order of the rows matters: First takes the earliest non-empty value, and the first row gives
// the person's line its file row number.
struct TPersonRows {
    QList<int> Rows; // 0-based data rows, in file order
};

// One run over one table. The object keeps references to the caller's values, settings and user,
// so it must not outlive them, and FResult grows during Execute, so each run needs a new object.
class TEmployeeRun {
public:
    TEmployeeRun(TPayrollRepository& ARepo, const TRowValues& AValues, const TPayrollImportSettings& ASettings, const QString& AUser,
                 bool ASave)
        : FRepo(ARepo), FValues(AValues), FSettings(ASettings), FUser(AUser), FSave(ASave)
    {
    }

    TPayrollImportResult Execute()
    {
        // Held as a local so that the scope covers the saves of all persons and ends only when
        // Execute returns.
        const TPayrollRepository::TNumberingScope numbering(FRepo);
        FPersons = FRepo.GetEmployees(FSettings.CompanyId, true);
        // Built only after FPersons is loaded, because Person uses the positions it returns as
        // indexes into that list. FPersons must therefore stay unchanged for the rest of the run.
        FByPesel.emplace(FPersons);
        // QHash has no stable order, so the PESELs are also listed by first appearance to keep the
        // result lines in file order.
        QStringList order;
        QHash<QString, TPersonRows> groups;
        for (int r = 0; r < FValues.Table->RowCount(); ++r) {
            // The DigitsOnly form is used for the check, the grouping and the later lookup, so
            // differently typed cells of one number meet in one group.
            const QString pesel = DigitsOnly(V(r, "pesel"));
            const QString name = (V(r, "nazwisko") + u' ' + V(r, "imie")).trimmed();
            if (pesel.isEmpty())
                FResult.Lines << MakeImportLine(FValues.FileRow(r), name, {}, piaError, QStringLiteral("Brak PESEL-u."));
            else if (!IsValidPesel(pesel))
                FResult.Lines << MakeImportLine(FValues.FileRow(r), name, pesel, piaError,
                                                QStringLiteral("PESEL jest niepoprawny (suma kontrolna lub data urodzenia)."));
            else {
                // The check must come before the insertion below, which creates the group and
                // would make every PESEL look already seen.
                if (!groups.contains(pesel))
                    order << pesel;
                groups[pesel].Rows << r;
            }
        }
        // Starts after the whole table is read, since a person's rows need not be adjacent. The
        // lines of rows with a missing or invalid PESEL therefore stand before all person lines.
        for (const QString& pesel : order)
            FResult.Lines << Person(pesel, groups.value(pesel).Rows);
        return FResult;
    }

private:
    QString V(int ARow, const char* AKey) const { return FValues.Value(ARow, QString::fromLatin1(AKey)); }
    QString Caption(const char* AKey) const { return FValues.Caption(QString::fromLatin1(AKey)); }

    // Gives the first non-empty cell in file order, so a later row only fills what earlier ones
    // left blank. With the city empty in the first row and given in the third, the third row's
    // city is taken; a different city in a fourth row is ignored.
    QString First(const QList<int>& ARows, const char* AKey) const
    {
        for (const int r : ARows) {
            const QString v = V(r, AKey);
            if (!v.isEmpty())
                return v;
        }
        return {};
    }

    // Builds a person holding only what the file says. Blank cells stay empty strings, which
    // MergePersonData reads as "not given", so no defaults may be filled in here. The registered
    // address is not set from the table.
    TContractPerson Imported(const QString& APesel, const QList<int>& ARows, QStringList& AErrors) const
    {
        const auto name = [&](const char* AKey) { return TPayrollImportValues::NameCase(First(ARows, AKey)); };
        TContractPerson p;
        p.Pesel = APesel;
        p.LastName = name("nazwisko");
        p.FirstName = name("imie");
        p.SecondName = name("drugie_imie");
        p.FamilyName = name("nazwisko_rodowe");
        p.Citizenship = First(ARows, "obywatelstwo");
        p.Nip = DigitsOnly(First(ARows, "nip"));
        const QString birth = First(ARows, "data_urodzenia");
        if (!birth.isEmpty() && !TPayrollImportValues::TryDate(birth, p.BirthDate)) {
            // Zero means "no birth date" to MergePersonData, so a value left behind by a failed
            // parse cannot reach the card.
            p.BirthDate = 0;
            AErrors << QStringLiteral("%1: „%2” nie jest datą.").arg(Caption("data_urodzenia"), birth);
        }
        p.Street = name("ulica");
        p.HouseNumber = First(ARows, "nr_domu");
        p.FlatNumber = First(ARows, "nr_lokalu");
        p.PostalCode = TPayrollImportValues::PostalCode(First(ARows, "kod_pocztowy"));
        p.City = name("miejscowosc");
        p.Post = name("poczta");
        p.Commune = name("gmina");
        p.County = name("powiat");
        p.Voivodeship = First(ARows, "wojewodztwo").toLower();
        p.CountryCode = First(ARows, "kraj").toUpper();
        p.TaxOfficeCode = DigitsOnly(First(ARows, "urzad_skarbowy"));
        p.NfzBranch = First(ARows, "nfz").toUpper();
        p.BankAccount = First(ARows, "rachunek");
        p.Email = First(ARows, "email");
        p.Phone = First(ARows, "telefon");
        return p;
    }

    // The history rows of the person's rows that have a start day; their file rows into ARowNumbers.
    TEmploymentHistoryRows HistoryRows(const QList<int>& ARows, QList<int>& ARowNumbers, QStringList& AErrors) const
    {
        // rows and ARowNumbers grow together: entry i of one belongs to entry i of the other,
        // which RenumberRowMessage depends on. A row skipped for a blank or unreadable start day
        // is added to neither.
        TEmploymentHistoryRows rows;
        for (const int r : ARows) {
            const QString from = V(r, "od");
            if (from.isEmpty())
                continue;
            const QString prefix = QStringLiteral("Wiersz %1: ").arg(FValues.FileRow(r));
            TDateTime day = 0;
            if (!TPayrollImportValues::TryDate(from, day)) {
                AErrors << prefix + QStringLiteral("%1 „%2” nie jest datą.").arg(Caption("od"), from);
                continue;
            }
            // Normalize drops case, spaces and Polish accents, so "Zmiana warunków" becomes
            // "zmianawarunkow" and counts as a change. Any other text, an empty cell included,
            // makes the row a contract.
            const bool change = TPayrollImportFields::Normalize(V(r, "wiersz")).startsWith(QStringLiteral("zmian"));
            TEmploymentHistoryRow row = change ? TEmploymentHistoryRow::NewChange(day) : TEmploymentHistoryRow::NewContract(day);
            if (change) {
                // A change without a value in "etat" goes to the planner as 0/0, which keeps it
                // apart from a change that states a fraction.
                row.WorkTimeNumerator = 0;
                row.WorkTimeDenominator = 0;
            } else {
                // The end day is read for contracts only; a "do" cell in a change row has no
                // effect.
                const QString to = V(r, "do");
                TDateTime end = 0;
                if (to.isEmpty())
                    ;
                else if (TPayrollImportValues::TryDate(to, end))
                    row.DateTo = end;
                else
                    AErrors << prefix + QStringLiteral("%1 „%2” nie jest datą.").arg(Caption("do"), to);
            }
            const QString kind = V(r, "rodzaj_umowy");
            // Without a stated kind the end day decides: a contract from 2020-03-01 to 2020-05-31
            // becomes fixed-term, one without an end indefinite. This has to run after DateTo is
            // set.
            if (kind.isEmpty())
                row.ContractKind = row.DateTo != 0 ? TEmploymentKind::ekFixedTerm : TEmploymentKind::ekIndefinite;
            else if (!TPayrollImportValues::TryEmploymentKind(kind, row.ContractKind))
                AErrors << prefix
                               + QStringLiteral("nieznany rodzaj umowy „%1” (na okres próbny, na czas określony, na czas nieokreślony).")
                                     .arg(kind);
            row.Number = V(r, "numer");
            row.Position = V(r, "stanowisko");
            const QString workTime = V(r, "etat");
            if (!workTime.isEmpty() && !TPayrollImportValues::TryWorkTime(workTime, row.WorkTimeNumerator, row.WorkTimeDenominator))
                AErrors << prefix + QStringLiteral("etat „%1” - podaj ułamek (np. 1/1, 3/4) albo 0,75.").arg(workTime);
            const QString pay = V(r, "sposob");
            if (!pay.isEmpty() && !TPayrollImportValues::TryPayKind(pay, row.PayKind))
                AErrors << prefix + QStringLiteral("sposób wynagradzania „%1” - miesięczne albo godzinowe.").arg(pay);
            const QString amount = V(r, "kwota");
            if (!amount.isEmpty() && !TPayrollImportValues::TryAmount(amount, row.Amount))
                AErrors << prefix + QStringLiteral("wynagrodzenie „%1” nie jest kwotą.").arg(amount);
            // The row is added even when some of its cells failed, so that the remaining cells and
            // rows are checked in the same pass. The errors keep Person from planning or saving
            // it.
            rows << row;
            ARowNumbers << FValues.FileRow(r);
        }
        return rows;
    }

    // Produces the single result line of one person: merges the card, validates it, plans the
    // history and, in a save run, writes both. Problems with the cells are collected instead of
    // stopping at the first, so the user sees them together.
    TPayrollImportLine Person(const QString& APesel, const QList<int>& ARows)
    {
        QStringList errors;
        const TContractPerson imported = Imported(APesel, ARows, errors);
        const int stored = FByPesel->IndexOf(APesel);
        const bool found = stored >= 0;
        TContractPerson card;
        bool changed = false;
        if (found) {
            // A copy, so merging leaves the loaded list as it was, also when the person ends in an
            // error or the run is a preview.
            card = FPersons[stored];
            // With updating switched off the stored card stays as it is, but the person's
            // contracts are still planned and saved.
            if (FSettings.UpdatePersons)
                changed = MergePersonData(card, imported);
        } else {
            card = NewContractPerson(FSettings.CompanyId);
            // Clears whatever country the new card starts with, so that a blank country cell ends
            // as "PL" below.
            card.CountryCode.clear();
            MergePersonData(card, imported);
            if (card.CountryCode.isEmpty())
                card.CountryCode = QStringLiteral("PL");
        }
        const QString name = card.LastFirstName();
        const int row = FValues.FileRow(ARows.first());
        // Only a card that would be written is validated. Shortcomings of a stored card that the
        // import leaves alone do not block its contracts.
        if (!found || changed) {
            const TContractValidationResult v = ValidateContractPerson(card);
            if (!v.Valid)
                errors << QStringLiteral("Dane osoby: ") + v.Message;
        }

        TEmploymentHistorySettings settings;
        settings.CompanyId = FSettings.CompanyId;
        // A new person has no stored id yet, so planning runs with -1; the save step replaces it.
        settings.PersonId = found ? card.Id : -1;
        settings.Transition = FSettings.Transition;
        const QString seniority = First(ARows, "staz");
        if (!seniority.isEmpty() && !TPayrollImportValues::TryInteger(seniority, settings.PriorMonths))
            errors << QStringLiteral("%1: „%2” nie jest liczbą miesięcy.").arg(Caption("staz"), seniority);
        const QString education = First(ARows, "wyksztalcenie");
        if (!TPayrollImportValues::TryEducation(education, settings.Education))
            errors << QStringLiteral("%1: nieznane „%2” (wyższe, policealne, średnie zawodowe, średnie ogólne, zasadnicze zawodowe).")
                          .arg(Caption("wyksztalcenie"), education);

        QList<int> rowNumbers;
        const TEmploymentHistoryRows history = HistoryRows(ARows, rowNumbers, errors);
        int contracts = 0, changes = 0;
        // The plan is computed in previews too, which is how both modes report the same counts and
        // the same planning errors. It is skipped after any earlier error because history may then
        // hold incomplete rows.
        if (errors.isEmpty() && !history.isEmpty()) {
            try {
                const TEmploymentContracts existing = found ? FRepo.GetContracts(FSettings.CompanyId, card.Id) : TEmploymentContracts{};
                const TEmploymentHistoryPlan plan = TEmploymentHistory::Plan(settings, history, existing);
                contracts = int(plan.size());
                for (const TEmploymentHistoryContract& c : plan)
                    changes += int(c.Changes.size());
            } catch (const EPayrollError& e) {
                // Only the planner's message is renumbered. The prefixes made in HistoryRows
                // already carry file rows and must not pass through here.
                errors << RenumberRowMessage(e.Message(), rowNumbers);
            }
        }
        if (!errors.isEmpty())
            return MakeImportLine(row, name, APesel, piaError, errors.join(u' '));

        QStringList texts;
        texts << (!found ? QStringLiteral("nowa osoba w kartotece")
                         : changed ? QStringLiteral("zmiana danych osoby") : QStringLiteral("osoba w kartotece"));
        if (contracts > 0)
            texts << QStringLiteral("umowy: %1, zmiany warunków: %2").arg(contracts).arg(changes);
        // A stored person with no card change and no planned contract is unchanged, and the
        // condition below then skips the database entirely.
        const TPayrollImportAction action = !found ? piaNew : (!changed && contracts == 0) ? piaUnchanged : piaUpdate;
        if (FSave && action != piaUnchanged) {
            // The card, its contracts and their changes are one unit: a failure leaves nothing of the person,
            // neither a new card nor an update of a stored one.
            try {
                RunInSavepoint(FRepo.Connection(), [&] {
                    // The person is recalculated once, after his last contract or change, inside his unit.
                    TPayrollRepository::TRecalcGathering recalculation(FRepo);
                    if (!found || changed)
                        FRepo.Persons().SavePerson(card, FUser);
                    if (contracts > 0) {
                        // Read after SavePerson, so that a new person's history is stored under
                        // the saved card and not under the -1 used for planning.
                        settings.PersonId = card.Id;
                        TEmploymentHistory::Save(&FRepo, settings, history, FUser);
                    }
                    recalculation.Run();
                });
            } catch (const Exception& e) {
                // The failure becomes this person's error line and the loop in Execute goes on, so
                // persons already saved keep their data and later ones still get their turn.
                return MakeImportLine(row, name, APesel, piaError, QStringLiteral("Zapis: ") + RenumberRowMessage(e.Message(), rowNumbers));
            }
        }
        return MakeImportLine(row, name, APesel, action, texts.join(QStringLiteral("; ")));
    }

    TPayrollRepository& FRepo;
    const TRowValues& FValues;
    const TPayrollImportSettings& FSettings;
    const QString& FUser;
    const bool FSave;
    TContractPersons FPersons;
    // Optional because the index cannot be built before Execute has loaded FPersons.
    std::optional<TPersonsByPesel> FByPesel;
    TPayrollImportResult FResult;
};

} // namespace

// Walks a table of member pointers, so a text field missing from the list is not imported, however
// it was filled. The merge call stands on the right of |=, which does not short-circuit, so later
// fields are still merged after the first change.
bool MergePersonData(TContractPerson& APerson, const TContractPerson& AImported)
{
    bool changed = false;
    for (QString TContractPerson::*field :
         {&TContractPerson::Pesel, &TContractPerson::LastName, &TContractPerson::FirstName, &TContractPerson::SecondName,
          &TContractPerson::FamilyName, &TContractPerson::Citizenship, &TContractPerson::Nip, &TContractPerson::CountryCode,
          &TContractPerson::Voivodeship, &TContractPerson::County, &TContractPerson::Commune, &TContractPerson::Street,
          &TContractPerson::HouseNumber, &TContractPerson::FlatNumber, &TContractPerson::City, &TContractPerson::PostalCode,
          &TContractPerson::Post, &TContractPerson::TaxOfficeCode, &TContractPerson::NfzBranch, &TContractPerson::BankAccount,
          &TContractPerson::Email, &TContractPerson::Phone})
        changed |= Merge(APerson.*field, AImported.*field);
    // Compared and stored by day alone, so a differing time of day does not count as a change.
    // Zero means the file gave no date.
    if (AImported.BirthDate != 0 && DateOf(AImported.BirthDate) != DateOf(APerson.BirthDate)) {
        APerson.BirthDate = DateOf(AImported.BirthDate);
        changed = true;
    }
    // Within a given address each part still follows Merge, so an empty flat number leaves the old
    // one in place.
    if (!AImported.Registered.IsEmpty())
        for (QString TPersonAddress::*field : {&TPersonAddress::PostalCode, &TPersonAddress::City, &TPersonAddress::Commune,
                                               &TPersonAddress::Street, &TPersonAddress::HouseNumber, &TPersonAddress::FlatNumber})
            changed |= Merge(APerson.Registered.*field, AImported.Registered.*field);
    return changed;
}

// Copies the message piece by piece, replacing the number after each matched word. With history
// rows from file rows 3 and 4, "Wiersz 2" becomes "Wiersz 4".
QString RenumberRowMessage(const QString& AMessage, const QList<int>& ARowNumbers)
{
    static const QRegularExpression pattern(QStringLiteral("(Wiersz|wiersza|wierszu) (\\d+)"));
    QString out;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(AMessage); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += AMessage.mid(last, m.capturedStart() - last);
        bool ok = false;
        const int n = m.captured(2).toInt(&ok);
        // The numbers in messages start at 1, the list at 0. A number out of range, or too large
        // for an int, keeps its original digits.
        out += m.captured(1) + u' ' + (ok && n >= 1 && n <= ARowNumbers.size() ? QString::number(ARowNumbers[n - 1]) : m.captured(2));
        last = m.capturedEnd();
    }
    return out + AMessage.mid(last);
}

TPayrollImportResult TPayrollImporter::RunEmployees(const TPayrollTableFile& ATable, const TPayrollImportMapping& AMapping,
                                                    const TPayrollImportSettings& ASettings, const QString& AUser, bool ASave)
{
    // The right is checked before the table is read, and ASave is passed on because preview and
    // save may need different rights.
    RequireImportRight(ASave);
    const TRowValues values = TRowValues::Create(pikEmployees, ATable, AMapping);
    return TEmployeeRun(*FPayroll, values, ASettings, AUser, ASave).Execute();
}
