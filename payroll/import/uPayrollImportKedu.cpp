// A KEDU file of the payer program: persons from its registrations, the months of its RCA reports into the
// wage history and the RSA entries as absences from before the program. Persons are saved first, then the
// months, then the absences; no transaction spans the file.

#include "payroll/import/uPayrollImport.h"
#include "payroll/import/uPayrollImportEmployees.h"
#include "payroll/import/uPayrollImportValues.h"
#include "payroll/import/uPayrollKeduFile.h"
#include "payroll/import/uPriorAbsenceImport.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uWageHistory.h"

#include "db/uAppDateText.h"

#include <QHash>
#include <QSet>

namespace {

// Starts with the document's name and adds the date and the code only when present; an event date
// of 0 counts as none. A ZIUA with neither gives just "ZIUA".
QString DocumentDescription(const TKeduPersonData& ADocument)
{
    QString text = ADocument.Document;
    if (ADocument.EventDate != 0)
        text += QStringLiteral(" od ") + DateToText(ADocument.EventDate);
    if (!ADocument.InsuranceCode.isEmpty())
        text += QStringLiteral(" (kod ") + ADocument.InsuranceCode + u')';
    return text;
}

} // namespace

// Preview and save take the same path: with ASave false the lines are built in the same way but no
// person is written. A person who fails gets an error line and the loop goes on, so a save can be
// partial.
TPayrollImportResult TPayrollImporter::RunKedu(const TPayrollKeduFile& AFile, const TPayrollImportSettings& ASettings, const QString& AUser,
                                               bool ASave)
{
    RequireImportRight(ASave);
    if (ASave)
        FPayroll->RequireCompany(ASettings.CompanyId);
    TContractPersons persons = FPayroll->GetEmployees(ASettings.CompanyId, true);
    TPayrollImportResult result;

    // QHash keeps no order, so the keys list holds the order in which persons first appear in the
    // file.
    QStringList keys;
    QHash<QString, TKeduPersonData> entries;
    QHash<QString, QStringList> descriptions;
    for (const TKeduPersonData& d : AFile.Persons) {
        // The previous PESEL wins, so a document that changes the number joins the other documents
        // of the old number and finds the card stored under it. With previous A and new B, the
        // group's key is A.
        const QString key = !d.PreviousPesel.isEmpty() ? d.PreviousPesel : d.Person.Pesel;
        // Without a number the person can be neither grouped nor looked up, so the document is
        // reported at once and takes no further part.
        if (key.isEmpty()) {
            result.Lines << MakeImportLine(d.DocumentNo, (d.Person.LastName + u' ' + d.Person.FirstName).trimmed(), {}, piaError,
                                           d.Document + QStringLiteral(" bez PESEL-u - osobę wpisz ręcznie."));
            continue;
        }
        if (!entries.contains(key)) {
            // The first document of a key fixes the document name and number used below; later
            // ones add only their person data and a description.
            entries.insert(key, d);
            keys << key;
        } else {
            MergePersonData(entries[key].Person, d.Person);
        }
        descriptions[key] << DocumentDescription(d);
    }

    QStringList rcaOrder;
    QHash<QString, QList<int>> rcaMonths;
    QHash<QString, TRcaMonth> lastRca;
    for (const TRcaMonth& m : AFile.Rca) {
        if (!m.IsEmployee() || m.Pesel.isEmpty())
            continue;
        // The index operator creates an empty list on first access, and that emptiness marks a
        // PESEL not met before.
        QList<int>& months = rcaMonths[m.Pesel];
        if (months.isEmpty())
            rcaOrder << m.Pesel;
        // Year and month form one number, 202403 for March 2024, so several entries of one month
        // count once.
        if (!months.contains(m.Year * 100 + m.Month))
            months << m.Year * 100 + m.Month;
        // Replaces the earlier entry, so the name comes from the last one in file order, which
        // need not be the latest month.
        lastRca.insert(m.Pesel, m);
    }
    const auto rcaText = [&](const QString& APesel) {
        const int n = int(rcaMonths.value(APesel).size());
        return n > 0 ? QStringLiteral("RCA: %1 mies. do historii wynagrodzeń").arg(n) : QString();
    };

    QSet<QString> covered;
    for (const QString& key : keys) {
        const TKeduPersonData& entry = entries[key];
        // Both numbers are marked before any check can fail. A person refused below therefore gets
        // no second line from the RCA loop.
        covered << key << entry.Person.Pesel;
        // The old number is tried first, then the new one, which finds a card that already carries
        // the changed number, as when the same file is imported again.
        int stored = IndexOfPesel(persons, key);
        if (stored < 0 && entry.Person.Pesel != key)
            stored = IndexOfPesel(persons, entry.Person.Pesel);
        TContractPerson card;
        bool changed = false;
        const bool found = stored >= 0;
        if (found) {
            card = persons[stored];
            // A ZIUA is itself a change of data, so it is merged even when updating persons is
            // switched off. Otherwise the stored card stays as it is and changed remains false.
            if (ASettings.UpdatePersons || entry.Document == QStringLiteral("ZIUA"))
                changed = MergePersonData(card, entry.Person);
        } else {
            card = NewContractPerson(ASettings.CompanyId);
            MergePersonData(card, entry.Person);
        }
        const QString name = card.LastFirstName();
        QStringList notes = descriptions.value(key);
        const QString rca = rcaText(card.Pesel);
        if (!rca.isEmpty())
            notes << rca;
        // Only a card that would be written is validated; an untouched stored card is never
        // refused for its old data.
        if (!found || changed) {
            const TContractValidationResult v = ValidateContractPerson(card);
            if (!v.Valid) {
                result.Lines << MakeImportLine(entry.DocumentNo, name, card.Pesel, piaError,
                                               QStringLiteral("Dane osoby: ") + v.Message + QStringLiteral(" (")
                                                   + descriptions.value(key).join(QStringLiteral("; ")) + u')');
                continue;
            }
        }
        const TPayrollImportAction action = !found ? piaNew : changed ? piaUpdate : piaUnchanged;
        if (ASave && action != piaUnchanged) {
            // The catch sits inside the loop, so a failed save costs one person and those saved
            // before stay saved.
            try {
                FPayroll->Persons().SavePerson(card, AUser);
            } catch (const Exception& e) {
                result.Lines << MakeImportLine(entry.DocumentNo, name, card.Pesel, piaError, QStringLiteral("Zapis: ") + e.Message());
                continue;
            }
            // Keeps the list in step with what was saved, so later searches by PESEL in this run
            // see the new or changed card.
            if (found)
                persons[stored] = card;
            else
                persons << card;
        }
        const QString status = !found ? QStringLiteral("nowa osoba w kartotece")
                               : changed ? QStringLiteral("zmiana danych osoby")
                                         : QStringLiteral("osoba w kartotece");
        result.Lines << MakeImportLine(entry.DocumentNo, name, card.Pesel, action, status + QStringLiteral("; ") + notes.join(QStringLiteral("; ")));
    }

    // What remains are persons known only from RCA reports. A stored one is marked as an update
    // because of the wage history, though the card itself is not touched.
    for (const QString& pesel : rcaOrder) {
        if (covered.contains(pesel))
            continue;
        const int stored = IndexOfPesel(persons, pesel);
        if (stored >= 0) {
            result.Lines << MakeImportLine(0, persons[stored].LastFirstName(), pesel, piaUpdate, QStringLiteral("osoba w kartotece; ") + rcaText(pesel));
        } else {
            const TRcaMonth& m = lastRca[pesel];
            result.Lines << MakeImportLine(0, TPayrollImportValues::NameCase((m.LastName + u' ' + m.FirstName).trimmed()), pesel, piaError,
                                           rcaText(pesel)
                                               + QStringLiteral(" - brak osoby w kartotece i zgłoszenia ZUA w pliku (najpierw import pracowników)."));
        }
    }

    if (AFile.Other >= 1)
        result.Messages << QStringLiteral("Pominięte inne dokumenty pliku (np. DRA): %1.").arg(AFile.Other);
    // Receives all RCA entries, also those left out of the counts above. A preview shows the
    // months only through those counts.
    if (ASave && !AFile.Rca.isEmpty())
        result.Messages << QStringLiteral("Raporty RCA - ") + FHistory->ImportRca(ASettings.CompanyId, AFile.Rca, AUser, 0).Text();

    if (!AFile.Rsa.isEmpty()) {
        TPriorAbsenceEntries rsa;
        for (const TKeduRsaEntry& e : AFile.Rsa)
            rsa << TPriorAbsenceImport::FromRsa(e);
        // Runs in a preview too, with ASave passed on, and its lines follow those of the persons.
        result.Lines << TPriorAbsenceImport::Run(*FPayroll, rsa, ASettings.CompanyId, AUser, ASave);
    }
    // Tells the mode of the run, not its success: it is true even when some lines are errors.
    result.Saved = ASave;
    return result;
}
