// The statement window's e-statement XML, printout and state transitions.

#include "ledger/statements/uKrStatementForm.h"

#include "ledger/statements/uKrStatementPrint.h"
#include "ledger/statements/uKrStatementValidator.h"
#include "ledger/statements/uKrStatementXml.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/widgets/DateEdit.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>

namespace {

// Runs the e-statement tab of the statement window: it builds the controls, creates and validates
// the XML, saves or prints it, and moves the statement between its states. CreateXml keeps a text
// that passed validation in FXml, or the reason it failed in FXmlError; SaveXml, Prepare and
// ShowState read these two members. The transitions check the window's copy of the statement, ask
// for confirmation and hand the change to FStatements through RunAction. ShowState refills the
// date fields from FStatement, so a date typed by the user has to be read before it runs.
QString KrStXmlFormDate(TDateTime ADate)
{
    return DateToStr(ADate);
}

} // namespace

// The button handlers discard the bool results; those tell a direct caller whether the step went
// through.
void TfrmKrStatement::BuildXmlTab(TLayoutGroup* ATabs)
{
    TLayoutGroup* tab = AddGroup(ATabs, QStringLiteral("XML i stan"));
    FStateLabel = AddLabel(tab, QString());
    TLayoutGroup* dates = AddPanel(tab, TLayoutDirection::Flow);
    FPreparedEdit = AddDate(dates, QStringLiteral("Data sporządzenia:"));
    FApprovedEdit = AddDate(dates, QStringLiteral("Data zatwierdzenia:"));
    FFiledEdit = AddDate(dates, QStringLiteral("Data złożenia:"));
    // The limit of 500 matches the length check in the repository's MarkFiled, which refuses
    // longer notes with an exception.
    FFilingNotesEdit = AddText(dates, QStringLiteral("Uwagi do złożenia:"), 500, 220);
    TLayoutGroup* files = AddPanel(tab, TLayoutDirection::Flow);
    FCreateXmlButton = AddButton(files, QStringLiteral("Utwórz XML i sprawdź XSD"), TAppIcon::aiVerify, [this] { CreateXml(); });
    FSaveXmlButton = AddButton(files, QStringLiteral("Zapisz XML..."), TAppIcon::aiSave, [this] { SaveXml(); });
    FPrintButton = AddButton(files, QStringLiteral("Drukuj..."), TAppIcon::aiPrint, [this] { Print(); });
    FImportButton = AddButton(files, QStringLiteral("Import danych porównawczych..."), TAppIcon::aiDownload,
                              [this] { ImportComparative(); });
    FClearPreviousButton = AddButton(files, QStringLiteral("Usuń kwoty roku poprzedniego"), TAppIcon::aiDelete,
                                     [this] { ClearPrevious(); });
    TLayoutGroup* states = AddPanel(tab, TLayoutDirection::Flow);
    FPrepareButton = AddButton(states, QStringLiteral("Sporządź"), TAppIcon::aiOk, [this] { Prepare(); });
    FApproveButton = AddButton(states, QStringLiteral("Zatwierdź"), TAppIcon::aiOkAll, [this] { Approve(); });
    FFiledButton = AddButton(states, QStringLiteral("Złożone"), TAppIcon::aiMail, [this] { MarkFiled(); });
    FReopenButton = AddButton(states, QStringLiteral("Przywróć roboczy"), TAppIcon::aiPrior, [this] { Reopen(); });
    FXmlLabel = AddLabel(tab, QString(), true);
    AddLabel(tab,
             QStringLiteral("Plik XML podpisują kierownik jednostki i osoba prowadząca księgi poza programem; spółki z KRS "
                            "składają go w Repozytorium Dokumentów Finansowych (eKRS), pozostałe jednostki - u Szefa KAS."),
             true);
}

// Throws EStreamError on failure, so a caller that gets control back can report success. The data
// goes to a temporary file that replaces APath at commit(); if an earlier step fails, a file
// already at APath keeps its old contents.
void TfrmKrStatement::WritePrivateFile(const QString& APath, const QByteArray& AData)
{
    QSaveFile file(APath);
    // The order matters: access is narrowed to the owner before the data is written, so the
    // contents do not sit in a file with wider permissions. A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(AData) != AData.size() || !file.commit())
        throw EStreamError(QStringLiteral("Nie można zapisać pliku ") + APath + QStringLiteral(": ") + file.errorString());
}

// Redraws the tab from FStatement, FXml and FXmlError. It overwrites the date and notes fields, so
// unsaved input in them is lost.
void TfrmKrStatement::ShowState()
{
    const TKrStatementSchema schema = FStatement.Schema();
    // Id 0 means that the statement has no database row yet and the window shows just a calculated
    // preview.
    if (FStatement.Id == 0) {
        FStateLabel->setText(QStringLiteral("Sprawozdanie nie zostało jeszcze utworzone (podgląd wyliczenia)."));
    } else {
        QString text = Format(QStringLiteral("Stan: %s. Struktura: %s."), KrStatementStateCaption(FStatement.State), schema.Caption());
        if (FStatement.PreparedAt > 0)
            text += QStringLiteral(" Sporządzone: ") + KrStXmlFormDate(FStatement.PreparedAt) + u'.';
        if (FStatement.ApprovedAt > 0)
            text += QStringLiteral(" Zatwierdzone: ") + KrStXmlFormDate(FStatement.ApprovedAt) + u'.';
        if (FStatement.FiledAt > 0)
            text += QStringLiteral(" Złożone: ") + KrStXmlFormDate(FStatement.FiledAt) + u'.';
        if (!FStatement.XmlHash.isEmpty())
            text += QStringLiteral(" Skrót SHA-256 pliku: ") + FStatement.XmlHash + u'.';
        FStateLabel->setText(text);
    }
    // FToday, when set, replaces the system clock. DateOf drops the time of day, so the
    // comparisons below work on whole days.
    const TDateTime today = DateOf(FToday ? FToday() : Date());
    const TDateTime yearEnd = ChosenYear().DateTo;
    TDateTime prepared = FStatement.PreparedAt;
    // Proposes a date the repository's Prepare accepts, which must be later than the year end.
    // With a year ending on day 100, today = 130 gives 130, while today = 100 gives 101.
    if (prepared == 0)
        prepared = yearEnd < today ? today : yearEnd + 1;
    SetDateEditValue(FPreparedEdit, prepared);
    // A stored date wins. Otherwise the proposal is today, but not before the preparation date,
    // because Approve refuses an earlier one: prepared on day 140 with today = 130 gives 140.
    // Before preparation the field gets 0. The filing date below follows the approval date in the
    // same way.
    SetDateEditValue(FApprovedEdit, FStatement.ApprovedAt > 0   ? FStatement.ApprovedAt
                               : FStatement.PreparedAt > 0 ? std::max(today, DateOf(FStatement.PreparedAt))
                                                           : 0);
    SetDateEditValue(FFiledEdit, FStatement.FiledAt > 0   ? FStatement.FiledAt
                            : FStatement.ApprovedAt > 0 ? std::max(today, DateOf(FStatement.ApprovedAt))
                                                        : 0);
    FFilingNotesEdit->setText(FStatement.Notes);
    // Changing a copy of the label's own palette keeps its other colours as they are.
    QPalette palette = FXmlLabel->palette();
    palette.setColor(QPalette::WindowText, FXmlError.isEmpty() ? NormalTextColor() : ErrorTextColor());
    FXmlLabel->setPalette(palette);
    // An error takes precedence over the text. The size shown counts QString characters, not the
    // bytes of the UTF-8 file, which can be more when the text has Polish letters.
    if (!FXmlError.isEmpty())
        FXmlLabel->setText(FXmlError);
    else if (!FXml.isEmpty())
        FXmlLabel->setText(Format(QStringLiteral("Plik XML (%s): %d znaków, zgodny ze schematem %s."),
                                  FStatement.IsDraft() ? QStringLiteral("roboczy") : QStringLiteral("sporządzony"),
                                  static_cast<int>(FXml.size()), schema.FormCode));
    else
        FXmlLabel->setText(QStringLiteral("Plik XML nie został utworzony."));
}

// Returns true when FXml holds a text that passed the schema check. The statement itself is not
// changed in the database; storing the XML is left to Prepare.
bool TfrmKrStatement::CreateXml()
{
    if (FStatement.Id == 0)
        return false;
    // Both members are cleared first, so a failed attempt cannot leave the previous result on
    // display.
    FXml.clear();
    FXmlError.clear();
    // Read before ShowState below, which resets this field to the stored or proposed date.
    const TDateTime prepared = DateEditValue(FPreparedEdit);
    try {
        const TKrStatementXmlInput input = TKrStatementXml::LoadInput(*FStatements, FStatement, prepared);
        FXml = TKrStatementXml::Build(input);
        FXmlError = Validator().Validate(FXml, FStatement.Schema());
    } catch (const EKrError& e) {
        // A failure to load or build ends up in the same member as a validation message, so both
        // are shown in the same way.
        FXmlError = e.Message();
    }
    // A text that failed validation is dropped, which keeps SaveXml and Prepare from using it.
    if (!FXmlError.isEmpty())
        FXml.clear();
    ShowState();
    UpdateControls();
    if (!FXmlError.isEmpty()) {
        SetStatus(FXmlError, true);
        return false;
    }
    const TFormVersionCheck check = FormCheck();
    const QString made = Format(QStringLiteral("Utworzono plik XML zgodny ze schematem %s."), FStatement.Schema().FormCode);
    // An outdated form version is a warning: the XML is kept and the method still returns true.
    if (check.IsCurrent())
        SetStatus(made);
    else
        SetStatus(made + QStringLiteral(" Uwaga: ") + check.Message(), true);
    return true;
}

// Checks the form version for the first day of the chosen year, or for today when no year is
// chosen.
TFormVersionCheck TfrmKrStatement::FormCheck() const
{
    const TKrStatementSchema schema = FStatement.Schema();
    const TKrYear year = ChosenYear();
    return CheckFormVersion(schema.FormSymbol(), year.Id != 0 ? year.DateFrom : Date(), {schema.SchemaFile},
                            TFormPeriodKind::fpkYear);
}

QString TfrmKrStatement::XmlFileName() const
{
    // The stored NIP is the company's own text: only what a file name may safely carry is kept.
    QString nip;
    for (const QChar c : FCompany.Nip)
        if (c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'-')
            nip += c;
    // Leading dots are removed because they would hide the file on Unix-like systems. A stored
    // "..12 3-4" becomes "123-4".
    while (nip.startsWith(u'.'))
        nip.remove(0, 1);
    const TKrYear year = ChosenYear();
    // A slash would be read as a directory separator: "2024/2025" becomes "2024-2025". Without a
    // chosen year this part of the name stays empty.
    const QString name = year.Id != 0 ? year.DisplayName().replace(u'/', u'-').replace(u' ', u'_') : QString();
    return Format(QStringLiteral("Sprawozdanie_finansowe_%s_%s.xml"), nip, name);
}

bool TfrmKrStatement::SaveXml()
{
    if (FXml.isEmpty()) {
        SetStatus(QStringLiteral("Najpierw utwórz plik XML."), true);
        return false;
    }
    if (!FFileFunc)
        return false;
    const QString path = FFileFunc(true, QStringLiteral("Zapisz e-Sprawozdanie"),
                                   QStringLiteral("e-Sprawozdanie (*.xml)|*.xml|Wszystkie pliki (*.*)|*.*"), XmlFileName());
    if (path.isEmpty())
        return false;
    // KrStlHash in the repository also hashes the UTF-8 form, so a saved copy of the prepared text
    // has the digest shown in the state label.
    WritePrivateFile(path, FXml.toUtf8());
    SetStatus(QStringLiteral("Zapisano plik ") + path + QStringLiteral(" - podpisz go i złóż poza programem."));
    return true;
}

// Works from freshly loaded input and not from FXml, so a stored statement can be printed before
// its XML has been created.
bool TfrmKrStatement::Print()
{
    if (FStatement.Id == 0 || !FPrintProc)
        return false;
    const TKrStatementXmlInput input = TKrStatementXml::LoadInput(*FStatements, FStatement, DateEditValue(FPreparedEdit));
    FPrintProc(TKrStatementPrint::Document(input));
    return true;
}

bool TfrmKrStatement::Prepare()
{
    if (!CanEditDraft())
        return false;
    // Uses the calculation already in the window for a quick refusal; the repository calculates
    // again from stored data before it accepts the change.
    const int errors = TKrStatementIssueArrayHelper::ErrorCount(FCalculation.Issues);
    if (errors >= 1) {
        SetStatus(Format(QStringLiteral("Sprawozdanie ma błędy kontroli (%d) - zakładka „Kontrole”."), errors), true);
        return false;
    }
    // Read before CreateXml, whose ShowState call resets the field. The same value then goes into
    // the XML, the question and the database.
    const TDateTime prepared = DateEditValue(FPreparedEdit);
    if (!CreateXml())
        return false;
    // Without a confirmation callback the answer counts as no, here and in the other transitions.
    if (!FConfirm || !FConfirm(Format(QStringLiteral("Oznaczyć sprawozdanie jako sporządzone %s? Plik XML zostanie zapisany w "
                                                     "bazie, a zmiany kwot i tekstów będą możliwe dopiero po przywróceniu stanu "
                                                     "roboczego."),
                                      KrStXmlFormDate(prepared))))
        return false;
    // A local copy keeps the validated text unchanged for the action, whatever happens to FXml
    // while it runs.
    const QString xml = FXml;
    return RunAction([&] { FStatements->Prepare(FStatement, xml, prepared, CurrentUser()); },
                     QStringLiteral("Sprawozdanie sporządzone - zapisz plik XML, podpisz go i przekaż do zatwierdzenia."));
}

bool TfrmKrStatement::Approve()
{
    // Tests the window's copy to avoid a pointless question; the repository repeats the state test
    // on the stored row.
    if (!FCanChange || FStatement.State != kstPrepared)
        return false;
    const TDateTime approved = DateEditValue(FApprovedEdit);
    if (!FConfirm || !FConfirm(Format(QStringLiteral("Oznaczyć sprawozdanie jako zatwierdzone %s?"), KrStXmlFormDate(approved))))
        return false;
    return RunAction([&] { FStatements->Approve(FStatement, approved, CurrentUser()); }, QStringLiteral("Sprawozdanie zatwierdzone."));
}

bool TfrmKrStatement::MarkFiled()
{
    if (!FCanChange || FStatement.State != kstApproved)
        return false;
    const TDateTime filed = DateEditValue(FFiledEdit);
    // The date and notes are taken before the question, so the values confirmed are the ones sent.
    const QString notes = FFilingNotesEdit->text();
    if (!FConfirm || !FConfirm(Format(QStringLiteral("Oznaczyć sprawozdanie jako złożone %s?"), KrStXmlFormDate(filed))))
        return false;
    return RunAction([&] { FStatements->MarkFiled(FStatement, filed, notes, CurrentUser()); },
                     QStringLiteral("Sprawozdanie oznaczone jako złożone."));
}

bool TfrmKrStatement::Reopen()
{
    if (!FCanChange || FStatement.State != kstPrepared)
        return false;
    if (!FConfirm || !FConfirm(QStringLiteral("Przywrócić stan roboczy? Zapisany plik XML sprawozdania sporządzonego zostanie usunięty.")))
        return false;
    return RunAction(
        [&] {
            FStatements->Reopen(FStatement, CurrentUser());
            // Cleared after the repository call, so if that throws, the window keeps the XML of
            // the statement that is still prepared.
            FXml.clear();
        },
        QStringLiteral("Przywrócono stan roboczy sprawozdania."));
}
