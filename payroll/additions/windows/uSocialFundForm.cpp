/*
 * Implements the window of a company's social benefits fund and the six dialogs that edit its
 * records. The window reads lists from TSocialFundRepository into members and grids, and passes a
 * record to a replaceable editor function that normally opens the matching dialog. A dialog copies
 * its record, overlays the fields the user can edit, validates the result and stores it, after
 * which the window reloads the lists that depend on it. LoadFund has to run before AddEntry and
 * Report, because both rely on the summary it leaves in FSummary. In the dialogs with live texts
 * FLoading keeps values set by code from being taken for user input.
 */
#include "payroll/additions/windows/uSocialFundForm.h"

#include "payroll/additions/uSocialFundRepository.h"
#include "payroll/additions/windows/uAdditionsWindowLists.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uPayrollCalc.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace {

const QString FundSubtitle = QStringLiteral("Zakładowy fundusz świadczeń socjalnych");
const QString FundReadOnly = QStringLiteral("Tylko podgląd.");
// 50 full-time equivalents on 1 January make the fund obligatory.
const Currency ObligatoryFundFte = Currency::FromInt(50);

// One row a record, in the array's order, inside one update of the grid that ends even when a write fails.
template <class T, class TWrite>
void FillRows(TGridTableView* AView, const QList<T>& ARecords, TWrite AWrite)
{
    // The row count is set before the writes, so rows left from a longer list disappear: going
    // from five thresholds to four leaves rows 0 to 3. The writer receives the array index as the
    // row number, which is what lets callers treat the two as equal.
    AView->BeginUpdate();
    try {
        SetGridRowCount(AView, int(ARecords.size()));
        for (int i = 0; i < ARecords.size(); ++i)
            AWrite(i, ARecords[i]);
    } catch (...) {
        AView->EndUpdate();
        throw;
    }
    AView->EndUpdate();
}

// Builds the items in the order of APersons, because ComboPersonId turns the chosen index straight
// back into a position in that list. The PESEL number tells people with the same name apart.
QStringList PersonItems(const TContractPersons& APersons)
{
    QStringList items;
    for (const TContractPerson& p : APersons)
        items << Format(QStringLiteral("%s (PESEL %s)"), p.LastFirstName(), p.Pesel);
    return items;
}

// The order has to match the numeric values of TSocialBenefitForm starting from 0: the dialogs
// select an item with int(Form) and cast the chosen index back. Swapping two captions here would
// store the wrong form.
QStringList FormItems()
{
    QStringList items;
    for (const TSocialBenefitForm f :
         {TSocialBenefitForm::sbfCash, TSocialBenefitForm::sbfFundTransfer, TSocialBenefitForm::sbfInKind, TSocialBenefitForm::sbfVoucher})
        items << SocialBenefitFormCaption(f);
    return items;
}

// The person list of a fund dialog on the record's person (nothing chosen when it is not offered).
TFilterComboBox* AddPersonCombo(TAppCodeForm* AForm, TLayoutGroup* AParent, const TContractPersons& APersons, qint32 APersonId)
{
    TFilterComboBox* combo = AForm->AddSearchCombo(AParent, QStringLiteral("Pracownik:"), PersonItems(APersons));
    combo->setCurrentIndex(TContractPersonArrayHelper::IndexOf(APersons, APersonId));
    return combo;
}

// A record with year 0 gets the current calendar year. The day comes from the system clock and not
// from the day the fund window works with.
TFilterComboBox* AddYearCombo(TAppCodeForm* AForm, TLayoutGroup* AParent, const QString& ACaption, int AYear)
{
    TFilterComboBox* combo = AForm->AddCombo(AParent, ACaption, FundYearItems(Date()), 80);
    SelectYearItem(combo, AYear != 0 ? AYear : YearOfDay(Date()));
    return combo;
}

// Relies on the combo holding exactly the items of APersons in the same order. No choice (index
// -1) or an index past the list gives 0, which the callers treat as no person.
qint32 ComboPersonId(const QComboBox* ACombo, const TContractPersons& APersons)
{
    const int index = ACombo->currentIndex();
    return index >= 0 && index < APersons.size() ? APersons[index].Id : 0;
}

} // namespace

// Shows two decimals in all cases, so two and a half positions appear as 2.50 with the decimal
// separator in use. It goes through double and is meant for texts, not for further calculation.
QString FteText(Currency AFte) { return FormatFloat(QStringLiteral("0.00"), AFte.ToDouble()); }

// ---------------------------------------------------------------------------------------------------------------

TfrmSocialFundYear::TfrmSocialFundYear(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialFundYear& AYear,
                                       const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(AOwner, Format(QStringLiteral("Fundusz socjalny na %d r."), AYear.Year), FundSubtitle, AYear, AUserName, ACanEdit,
                         FundReadOnly),
      FFund(AFund)
{
    // Stops before FFund is first used, which happens in the Summary call further down. The base
    // class is already constructed at this point, so the exception unwinds it normally.
    if (!AFund)
        throw EArgumentNilException(QStringLiteral("Okno funduszu wymaga repozytorium ZFŚS."));
    resize(820, height());
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Fundusz"));
    FCreates = AddCheck(group, QStringLiteral("Firma tworzy zakładowy fundusz świadczeń socjalnych w tym roku"));
    TLayoutGroup* base = AddPanel(group, TLayoutDirection::Horizontal);
    FBase = AddNumber(base, QStringLiteral("Podstawa - przeciętne wynagrodzenie:"), 2, 120);
    AddButton(base, QStringLiteral("Odpis 37,5% podstawy"), TAppIcon::aiRefresh, [this] { ApplyWriteOff(); });
    FWriteOff = AddNumber(group, QStringLiteral("Odpis podstawowy na pełny etat:"), 2, 120);
    FEmployees = AddNumber(group, QStringLiteral("Średnioroczna liczba etatów (0 - z umów o pracę):"), 2, 120);
    FIncrease = AddNumber(group, QStringLiteral("Zwiększenia odpisu (np. niepełnosprawni, emeryci):"), 2, 120);
    TLayoutGroup* opening = AddPanel(group, TLayoutDirection::Horizontal);
    FOpening = AddNumber(opening, QStringLiteral("Saldo z poprzedniego roku:"), 2, 120);
    AddButton(opening, QStringLiteral("Saldo z rozliczenia poprzedniego roku"), TAppIcon::aiRefresh, [this] { ApplyOpeningBalance(); });
    AddNotes(Body(), AYear.Notes);

    // Read once from the repository for the record's company and year. The text built from it
    // describes the contracts and does not follow what the user types into the fields.
    const TSocialFundSummary summary = FFund->Summary(AYear.CompanyId, AYear.Year);
    // The limit itself counts as obligatory: 49.99 positions on 1 January give the voluntary text,
    // exactly 50.00 the obligatory one.
    const QString obligation =
        summary.EmployeesOnJanuary < ObligatoryFundFte
            ? QStringLiteral("fundusz nieobowiązkowy (mniej niż 50 etatów - pracodawca może tworzyć fundusz albo wypłacać świadczenie urlopowe)")
            : QStringLiteral("fundusz obowiązkowy (co najmniej 50 etatów - art. 3 ust. 1)");
    // The doubled percent signs are needed because the text goes through Format, which prints each
    // pair as one. The obligation text is an argument, so it is inserted as it stands.
    FInfo = AddLabel(Body(),
                     Format(QStringLiteral("Etaty z umów o pracę w %d r.: średniorocznie %s, 1 stycznia %s - %s. Odpis podstawowy: 37,5%% "
                                           "przeciętnego wynagrodzenia miesięcznego w gospodarce narodowej w roku poprzednim albo w drugim "
                                           "półroczu roku poprzedniego, jeżeli było wyższe (art. 5 ust. 2 ustawy o ZFŚS; 2026 r.: 7 848,60 zł - "
                                           "odpis 2 943,23 zł). Na rachunek funduszu: co najmniej 75%% odpisu do 31 maja, całość z zwiększeniami "
                                           "do 30 września (art. 6 ust. 2). Do końca roku odpis koryguje się do faktycznej średniorocznej "
                                           "liczby etatów."),
                            AYear.Year, FteText(summary.EmployeesComputed), FteText(summary.EmployeesOnJanuary), obligation),
                     true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));

    // The editors are filled only after all of them exist, and FinishRecordDialog comes last, so
    // it receives editors that already show the record.
    FCreates->setChecked(AYear.CreatesFund);
    SetCurrencyEditValue(FBase, AYear.BaseWage);
    SetCurrencyEditValue(FWriteOff, AYear.WriteOffPerEmployee);
    SetCurrencyEditValue(FEmployees, AYear.Employees);
    SetCurrencyEditValue(FIncrease, AYear.Increase);
    SetCurrencyEditValue(FOpening, AYear.OpeningBalance);
    FinishRecordDialog({FCreates, FBase, FWriteOff, FEmployees, FIncrease, FOpening, FNotes});
}

// Starts from a copy of FRecord so that what has no editor here, such as the company and the year,
// passes through unchanged. FRecord itself is not touched, so reading has no effect on a dialog
// that is then cancelled.
TSocialFundYear TfrmSocialFundYear::ReadYear() const
{
    TSocialFundYear y = FRecord;
    y.CreatesFund = FCreates->isChecked();
    y.BaseWage = NumberEditAmount(FBase);
    y.WriteOffPerEmployee = NumberEditAmount(FWriteOff);
    y.Employees = NumberEditAmount(FEmployees);
    y.Increase = NumberEditAmount(FIncrease);
    y.OpeningBalance = NumberEditAmount(FOpening);
    y.Notes = NotesText();
    return y;
}

// Works from the base now in the editor, even when it is not saved yet, and overwrites the
// write-off field. With the figures quoted in the info text, 37.5% of 7848.60 is 2943.225, which
// rounds to 2943.23. Nothing is stored until the dialog is saved.
void TfrmSocialFundYear::ApplyWriteOff() { SetCurrencyEditValue(FWriteOff, SocialFundWriteOffPerFte(NumberEditAmount(FBase))); }

// Replaces whatever was typed as the opening balance with the closing balance the repository gives
// for the year before. The status line reads the amount back from the editor, so it reports what
// will be saved, not a separately kept figure.
void TfrmSocialFundYear::ApplyOpeningBalance()
{
    SetCurrencyEditValue(FOpening, FFund->PreviousBalance(FRecord.CompanyId, FRecord.Year));
    SetStatus(Format(QStringLiteral("Saldo z rozliczenia funduszu %d r.: %s."), FRecord.Year - 1, FormatZloty(NumberEditAmount(FOpening))));
}

// Gives the shared helper the freshly read copy, the dialog's record, the validator and the store
// step. The lambda takes the record by non-const reference so that SaveYear can write back what
// storing assigns. The entry, benefit type, statement and exemption dialogs save the same way; the
// grant dialog has its own sequence.
bool TfrmSocialFundYear::DoSave()
{
    return SaveValidated(this, ReadYear(), FRecord, ValidateSocialFundYear,
                         [this](TSocialFundYear& AYear) { FFund->SaveYear(AYear, UserName()); });
}

// ---------------------------------------------------------------------------------------------------------------

TfrmSocialFundEntry::TfrmSocialFundEntry(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialFundEntry& AEntry,
                                         const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(AOwner, AEntry.Id != 0 ? QStringLiteral("Zapis funduszu") : QStringLiteral("Nowy zapis funduszu"),
                         Format(QStringLiteral("Zakładowy fundusz świadczeń socjalnych - %d r."), AEntry.Year), AEntry, AUserName, ACanEdit,
                         FundReadOnly),
      FFund(AFund)
{
    if (!AFund)
        throw EArgumentNilException(QStringLiteral("Okno zapisu funduszu wymaga repozytorium ZFŚS."));
    resize(620, height());
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Zapis"));
    // The kinds are listed in the order of their numeric values, since the combo index is set from
    // int(AEntry.Kind) and cast back in ReadEntry. A new kind has to be added at the position of
    // its value.
    QStringList kinds;
    for (const TSocialFundEntryKind k : {TSocialFundEntryKind::sfeTransfer, TSocialFundEntryKind::sfeIncome, TSocialFundEntryKind::sfeExpense})
        kinds << SocialFundEntryKindCaption(k);
    FKind = AddCombo(group, QStringLiteral("Rodzaj:"), kinds);
    TLayoutGroup* panel = AddPanel(group, TLayoutDirection::Horizontal);
    FDate = AddDate(panel, QStringLiteral("Data:"));
    FAmount = AddNumber(panel, QStringLiteral("Kwota:"), 2, 120);
    FAmount->setObjectName(QStringLiteral("edtAmount"));
    FDescription = AddText(group, QStringLiteral("Opis:"), 200);
    AddLabel(
        group,
        QStringLiteral("Świadczenia przyznane w programie są wydatkami funduszu bez osobnego zapisu. Wpłaty odpisu liczą się do terminów "
                       "31 maja (75% odpisu podstawowego) i 30 września (całość)."),
        true);

    FKind->setCurrentIndex(int(AEntry.Kind));
    SetDateEditValue(FDate, AEntry.EntryDate);
    SetCurrencyEditValue(FAmount, AEntry.Amount);
    FDescription->setText(AEntry.Description);
    FinishRecordDialog({FKind, FDate, FAmount, FDescription});
}

// The dialog has no year field, so Year stays as it came with the record whatever date is entered.
// The description is trimmed, so one made of spaces alone becomes empty.
TSocialFundEntry TfrmSocialFundEntry::ReadEntry() const
{
    TSocialFundEntry e = FRecord;
    // Without this test a combo with no selection would cast -1 to the enum. It falls back to a
    // transfer instead.
    e.Kind = FKind->currentIndex() >= 0 ? TSocialFundEntryKind(FKind->currentIndex()) : TSocialFundEntryKind::sfeTransfer;
    e.EntryDate = DateEditValue(FDate);
    e.Amount = NumberEditAmount(FAmount);
    e.Description = FDescription->text().trimmed();
    return e;
}

bool TfrmSocialFundEntry::DoSave()
{
    return SaveValidated(this, ReadEntry(), FRecord, ValidateSocialFundEntry,
                         [this](TSocialFundEntry& AEntry) { FFund->SaveEntry(AEntry, UserName()); });
}

// ---------------------------------------------------------------------------------------------------------------

TfrmSocialBenefitType::TfrmSocialBenefitType(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialBenefitType& AType,
                                             const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(AOwner, AType.Id != 0 ? QStringLiteral("Rodzaj świadczenia") : QStringLiteral("Nowy rodzaj świadczenia"),
                         AType.Name.isEmpty() ? QStringLiteral("Regulamin funduszu socjalnego") : AType.Name, AType, AUserName, ACanEdit,
                         FundReadOnly),
      FFund(AFund)
{
    if (!AFund)
        throw EArgumentNilException(QStringLiteral("Okno rodzaju świadczenia wymaga repozytorium ZFŚS."));
    resize(820, height());
    // The dialog edits this sorted copy and not the record, so thresholds added or removed before
    // a cancel leave the record as it was. ReadType puts the list back.
    FThresholds = SortedThresholds(AType.Thresholds);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Rodzaj świadczenia"));
    FName = AddText(group, QStringLiteral("Nazwa (składnik listy płac):"), 100);
    TLayoutGroup* panel = AddPanel(group, TLayoutDirection::Horizontal);
    FForm = AddCombo(panel, QStringLiteral("Forma:"), FormItems(), 280);
    // The two captions have to stand in the order of the enum values, because the index is
    // converted to TSocialNoStatementRule and back by a plain cast.
    FNoStatement = AddCombo(panel, QStringLiteral("Bez oświadczenia o dochodach:"),
                            {SocialNoStatementRuleCaption(TSocialNoStatementRule::snsLowestAmount),
                             SocialNoStatementRuleCaption(TSocialNoStatementRule::snsNoRight)},
                            220);
    FActive = AddCheck(group, QStringLiteral("Aktywny (do wyboru przy przyznawaniu świadczeń)"));

    TLayoutGroup* thresholds = AddGroup(Body(), QStringLiteral("Progi dochodu na osobę w rodzinie (miesięcznie)"));
    TLayoutGroup* editors = AddPanel(thresholds, TLayoutDirection::Horizontal);
    FIncomeTo = AddNumber(editors, QStringLiteral("Dochód do (0 - bez górnej granicy):"), 2, 120);
    FAmount = AddNumber(editors, QStringLiteral("Kwota świadczenia:"), 2, 120);
    FAmount->setObjectName(QStringLiteral("edtAmount"));
    FAddButton = AddButton(editors, QStringLiteral("Dodaj próg"), TAppIcon::aiAdd,
                           [this] { AddThreshold(NumberEditAmount(FIncomeTo), NumberEditAmount(FAmount)); });
    // The focused row number serves directly as the list index. That holds because ShowThresholds
    // writes row i from FThresholds[i].
    FDeleteButton = AddButton(editors, QStringLiteral("Usuń próg"), TAppIcon::aiMinus, [this] { DeleteThreshold(FocusedGridRow(FView)); });
    FView = AddGrid(thresholds, 150);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Dochód na osobę"), TGridValueType::String, 220);
    TGridColumn* amount = AddGridColumn(FView, QStringLiteral("Kwota świadczenia"), TGridValueType::Currency, 140);
    SetColumnDisplayFormat(amount, QStringLiteral(",0.00"));
    // The amounts are alternatives, one for each income band, so a total under the column would
    // mean nothing.
    ExcludeFromAutoSummary(amount);
    AddLabel(thresholds,
             QStringLiteral("Świadczenia z funduszu przyznaje się według sytuacji życiowej, rodzinnej i materialnej osoby (kryterium socjalne - "
                            "art. 8 ust. 1 ustawy o ZFŚS); świadczenie bez oceny sytuacji (wszystkim po równo) może zostać oskładkowane. Bony i "
                            "karty podarunkowe - PIT od całości (art. 21 ust. 1 pkt 67 ustawy o PIT)."),
             true);
    AddNotes(Body(), AType.Notes);

    FName->setText(AType.Name);
    FForm->setCurrentIndex(int(AType.Form));
    FNoStatement->setCurrentIndex(int(AType.NoStatement));
    FActive->setChecked(AType.Active);
    // Needs both the sorted list and the grid with its two columns, so it can only run after the
    // layout above is complete.
    ShowThresholds();
    FinishRecordDialog({FName, FForm, FNoStatement, FActive, FIncomeTo, FAmount, FNotes});
}

// Adds a threshold or replaces the one with the same income bound, so a bound cannot be entered
// twice this way. With 2000 -> 500 and 0 -> 200 in the list, adding 2000 -> 600 still leaves two
// rows, the first now paying 600. Bound 0 means no upper limit and follows the same rule. Returns
// false for a read-only dialog or a negative value.
bool TfrmSocialBenefitType::AddThreshold(Currency AIncomeTo, Currency AAmount)
{
    if (!CanEdit())
        return false;
    if (AIncomeTo < Currency() || AAmount < Currency()) {
        SetStatus(QStringLiteral("Dochód i kwota progu nie mogą być ujemne."), true);
        return false;
    }
    // Both values are rounded before the comparison below, so two bounds that round to the same
    // amount count as one threshold.
    const TSocialBenefitThreshold added{RoundMoney(AIncomeTo), RoundMoney(AAmount)};
    TSocialBenefitThresholds list;
    for (const TSocialBenefitThreshold& t : FThresholds)
        if (t.IncomeTo != added.IncomeTo)
            list.append(t);
    list.append(added);
    FThresholds = SortedThresholds(list);
    ShowThresholds();
    SetStatus(Format(QStringLiteral("Próg: %s."), ThresholdsText(FThresholds)));
    return true;
}

// An index outside the list, such as -1 when no row is focused, is ignored, and so is the call in
// a read-only dialog. The grid is then rewritten from the list, which keeps row numbers and
// indexes equal.
void TfrmSocialBenefitType::DeleteThreshold(int AIndex)
{
    if (!CanEdit() || AIndex < 0 || AIndex >= FThresholds.size())
        return;
    FThresholds.removeAt(AIndex);
    ShowThresholds();
}

void TfrmSocialBenefitType::ShowThresholds()
{
    // The wording for bound 0 depends on its place. As the first row there is no lower band, so it
    // reads as an amount without a threshold; after 2000 it reads as everything above the previous
    // bound. This makes sense only while the open-ended threshold is sorted last.
    FillRows(FView, FThresholds, [&](int i, const TSocialBenefitThreshold& t) {
        const QString bound = t.IncomeTo != Currency() ? QStringLiteral("do ") + FormatZloty(t.IncomeTo)
                              : i == 0                 ? QStringLiteral("bez progu")
                                                       : QStringLiteral("powyżej poprzedniego progu");
        SetGridValue(FView, i, 0, bound);
        SetGridValue(FView, i, 1, QVariant::fromValue(t.Amount));
    });
}

// Takes the thresholds from FThresholds and not from the two editors above the grid: an income and
// amount that were typed but not added with the button are not saved. Fields without an editor
// come from FRecord, and an empty combo falls back to cash or to the lowest amount.
TSocialBenefitType TfrmSocialBenefitType::ReadType() const
{
    TSocialBenefitType t = FRecord;
    t.Name = FName->text().trimmed();
    t.Form = FForm->currentIndex() >= 0 ? TSocialBenefitForm(FForm->currentIndex()) : TSocialBenefitForm::sbfCash;
    t.NoStatement = FNoStatement->currentIndex() >= 0 ? TSocialNoStatementRule(FNoStatement->currentIndex())
                                                      : TSocialNoStatementRule::snsLowestAmount;
    t.Active = FActive->isChecked();
    t.Notes = NotesText();
    t.Thresholds = FThresholds;
    return t;
}

bool TfrmSocialBenefitType::DoSave()
{
    return SaveValidated(this, ReadType(), FRecord, ValidateSocialBenefitType,
                         [this](TSocialBenefitType& AType) { FFund->SaveBenefitType(AType, UserName()); });
}

// ---------------------------------------------------------------------------------------------------------------

TfrmSocialIncomeStatement::TfrmSocialIncomeStatement(QWidget* AOwner, TSocialFundRepository* AFund,
                                                     const TSocialIncomeStatement& AStatement, const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(
          AOwner, AStatement.Id != 0 ? QStringLiteral("Oświadczenie o dochodach") : QStringLiteral("Nowe oświadczenie o dochodach"),
          AStatement.PersonName.isEmpty() ? FundSubtitle : AStatement.PersonName, AStatement, AUserName, ACanEdit, FundReadOnly),
      FFund(AFund)
{
    if (!AFund)
        throw EArgumentNilException(QStringLiteral("Okno oświadczenia wymaga repozytorium ZFŚS."));
    resize(720, height());
    // The list must be filled before the combo is built, because the combo's items are made from
    // it and ReadStatement maps the chosen index back through the same list.
    FPersons = ContractEmployees(FFund->Payroll(), AStatement.CompanyId, AStatement.PersonId);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Oświadczenie"));
    FPerson = AddPersonCombo(this, group, FPersons, AStatement.PersonId);
    TLayoutGroup* when = AddPanel(group, TLayoutDirection::Horizontal);
    FYear = AddYearCombo(this, when, QStringLiteral("Rok:"), AStatement.Year);
    FFiledOn = AddDate(when, QStringLiteral("Złożone dnia:"));
    TLayoutGroup* income = AddPanel(group, TLayoutDirection::Horizontal);
    FIncome = AddNumber(income, QStringLiteral("Dochód na osobę w rodzinie (miesięcznie):"), 2, 120);
    FFamily = AddNumber(income, QStringLiteral("Liczba osób w rodzinie:"), 0, 70);
    AddNotes(group, AStatement.Notes);
    AddLabel(
        group,
        QStringLiteral("Dane osobowe do funduszu udostępnia się w formie oświadczenia (art. 8 ust. 1a ustawy o ZFŚS); pracodawca przegląda "
                       "je nie rzadziej niż raz w roku i usuwa zbędne (zakładka „Oświadczenia” - przegląd danych)."),
        true);

    SetDateEditValue(FFiledOn, AStatement.FiledOn);
    SetCurrencyEditValue(FIncome, AStatement.IncomePerPerson);
    FFamily->SetValue(AStatement.FamilySize);
    FinishRecordDialog({FPerson, FYear, FFiledOn, FIncome, FFamily, FNotes});
}

// A missing person or year is read as 0, not replaced with a default, so the record handed to the
// validator shows that nothing was chosen.
TSocialIncomeStatement TfrmSocialIncomeStatement::ReadStatement() const
{
    TSocialIncomeStatement s = FRecord;
    s.PersonId = ComboPersonId(FPerson, FPersons);
    s.Year = ComboYear(FYear, 0);
    s.FiledOn = DateEditValue(FFiledOn);
    s.IncomePerPerson = NumberEditAmount(FIncome);
    // The editor's amount passes through double, so it is rounded and not cut off: a family of 3
    // that arrived as 2.9999999 would otherwise be stored as 2.
    s.FamilySize = int(std::llround(NumberEditAmount(FFamily).ToDouble()));
    s.Notes = NotesText();
    return s;
}

bool TfrmSocialIncomeStatement::DoSave()
{
    return SaveValidated(this, ReadStatement(), FRecord, ValidateSocialIncomeStatement,
                         [this](TSocialIncomeStatement& AStatement) { FFund->SaveStatement(AStatement, UserName()); });
}

// ---------------------------------------------------------------------------------------------------------------

TfrmSocialPreviousExemption::TfrmSocialPreviousExemption(QWidget* AOwner, TSocialFundRepository* AFund,
                                                         const TSocialPreviousExemption& AExemption, const QString& AUserName,
                                                         bool ACanEdit)
    : TAppRecordDialogOf(AOwner, QStringLiteral("Zwolnienie z PIT u poprzedniego programu"),
                         AExemption.PersonName.isEmpty() ? QStringLiteral("Świadczenia z ZFŚS - przejście w trakcie roku")
                                                         : AExemption.PersonName,
                         AExemption, AUserName, ACanEdit, FundReadOnly),
      FFund(AFund)
{
    if (!AFund)
        throw EArgumentNilException(QStringLiteral("Okno zwolnienia z poprzedniego programu wymaga repozytorium ZFŚS."));
    // UpdateInfo returns at once while this is set, so the text is not built before the person,
    // year and amount editors all exist and hold the record's values.
    FLoading = true;
    resize(720, height());
    FPersons = ContractEmployees(FFund->Payroll(), AExemption.CompanyId, AExemption.PersonId);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Zwolnienie wykorzystane przed przejściem do programu"));
    FPerson = AddPersonCombo(this, group, FPersons, AExemption.PersonId);
    TLayoutGroup* panel = AddPanel(group, TLayoutDirection::Horizontal);
    FYear = AddYearCombo(this, panel, QStringLiteral("Rok podatkowy:"), AExemption.Year);
    FAmount = AddNumber(panel, QStringLiteral("Zwolnione świadczenia z ZFŚS:"), 2, 120);
    FAmount->setObjectName(QStringLiteral("edtAmount"));
    AddNotes(group, AExemption.Notes);
    FInfo = AddLabel(group, QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));

    SetCurrencyEditValue(FAmount, AExemption.Amount);
    connect(FPerson, &QComboBox::currentIndexChanged, this, [this] { UpdateInfo(); });
    connect(FYear, &QComboBox::currentIndexChanged, this, [this] { UpdateInfo(); });
    connect(FAmount, &TNumberEdit::ValueChanged, this, [this] { UpdateInfo(); });
    // The flag has to be cleared before the explicit call below; in the reverse order UpdateInfo
    // would return immediately and the label would stay empty until the first change.
    FLoading = false;
    UpdateInfo();
    FinishRecordDialog({FPerson, FYear, FAmount, FNotes});
}

// ProgramExempt has no editor and keeps the value that came with the record. UpdateInfo fetches
// the current figure into its own copy when it needs it.
TSocialPreviousExemption TfrmSocialPreviousExemption::ReadExemption() const
{
    TSocialPreviousExemption e = FRecord;
    e.PersonId = ComboPersonId(FPerson, FPersons);
    e.Year = ComboYear(FYear, 0);
    e.Amount = NumberEditAmount(FAmount);
    e.Notes = NotesText();
    return e;
}

// Runs after each change of person, year or amount and rebuilds the whole text from the editors.
// The general rule is shown in any case, the person's own figures only when both a person and a
// year are chosen.
void TfrmSocialPreviousExemption::UpdateInfo()
{
    if (FLoading)
        return;
    TSocialPreviousExemption e = ReadExemption();
    QString text = Format(QStringLiteral("Świadczenia z ZFŚS są zwolnione z PIT łącznie do %s w roku podatkowym (art. 21 ust. 1 pkt 67 ustawy o "
                                         "PIT). Wpisz kwotę zwolnioną u poprzedniego programu w tym roku przed przejściem (kartoteka "
                                         "wynagrodzeń - przychód zwolniony nie jest wykazywany w PIT-11); listy płac programu liczą limit "
                                         "po jej odjęciu."),
                          FormatZloty(SocialFundYearlyExemptLimit));
    if (e.PersonId != 0 && e.Year != 0) {
        // Has to be set before Remaining() is called below, because the figure stored with the
        // record may belong to another person or year than the ones now selected. The change is
        // made to the local copy only.
        e.ProgramExempt = FFund->ProgramExempt(e.PersonId, e.Year);
        text += Format(QStringLiteral(" Na listach płac programu w %d r. zwolniono %s; pozostały limit: %s."), e.Year,
                       FormatZloty(e.ProgramExempt), FormatZloty(e.Remaining()));
    }
    SetPlainLabelText(FInfo, text);
}

bool TfrmSocialPreviousExemption::DoSave()
{
    return SaveValidated(this, ReadExemption(), FRecord, ValidateSocialPreviousExemption,
                         [this](TSocialPreviousExemption& AExemption) { FFund->SavePreviousExemption(AExemption, UserName()); });
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

// The values are column positions in the group grid. Column 0 is the id column that
// AddKeyedListGrid creates, so the three columns added after it have to keep the order given here.
enum TGrantGroupColumn { grpId, grpSelected, grpName, grpPesel };

QString GrantTitle(const TSocialBenefitGrant& AGrant, bool AGroup)
{
    if (AGroup)
        return QStringLiteral("Świadczenie dla grupy pracowników");
    return AGrant.Id != 0 ? QStringLiteral("Świadczenie z funduszu socjalnego") : QStringLiteral("Nowe świadczenie z funduszu socjalnego");
}

} // namespace

// Serves one person or a whole group. With one person there is a combo over employees loaded once;
// in a group the combo is left out and a grid with tick boxes is filled for the chosen pay month.
// That is why FPerson is tested before use and why group-only methods check FGroup. The widgets
// are filled first, the signals connected next, and the suggestion and preview computed last.
TfrmSocialBenefitGrant::TfrmSocialBenefitGrant(QWidget* AOwner, TSocialFundRepository* AFund, const TCompany& ACompany,
                                               const TSocialBenefitGrant& AGrant, const QString& AUserName, bool ACanEdit, bool AGroup)
    : TAppRecordDialogOf(AOwner, GrantTitle(AGrant, AGroup), AGrant.PersonName.isEmpty() ? ACompany.ShortName : AGrant.PersonName, AGrant,
                         AUserName, ACanEdit, FundReadOnly),
      FFund(AFund), FCompany(ACompany), FGroup(AGroup)
{
    if (!AFund)
        throw EArgumentNilException(QStringLiteral("Okno świadczenia wymaga repozytorium ZFŚS."));
    FLoading = true;
    // True only for a new grant: its amount then follows the suggestion when the type, person or
    // month changes. A stored grant keeps its amount, and the first manual change of the amount
    // turns the flag off for the rest of the dialog's life.
    FAutoAmount = AGrant.Id == 0;
    resize(900, height());
    const TDateTime today = Date();
    const int payYear = AGrant.PayYear != 0 ? AGrant.PayYear : YearOfDay(today);
    const int payMonth = AGrant.PayMonth != 0 ? AGrant.PayMonth : MonthOfDay(today);

    // Inactive types are left out, apart from the one this grant already uses. Without that
    // exception an old grant would not find its type, the first type in the list would be selected
    // instead, and saving would change the record.
    for (const TSocialBenefitType& t : FFund->GetBenefitTypes(FCompany.Id, false))
        if (t.Active || t.Id == AGrant.BenefitTypeId)
            FTypes.append(t);
    if (!FGroup)
        FPersons = ContractEmployees(FFund->Payroll(), FCompany.Id, AGrant.PersonId);
    // One item for each entry of FTypes in the same order, since SelectedType uses the combo index
    // as the list index.
    QStringList types;
    for (const TSocialBenefitType& t : FTypes)
        types << Format(QStringLiteral("%s (%s)"), t.Name, SocialBenefitFormCaption(t.Form));

    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Świadczenie"));
    FType = AddCombo(group, QStringLiteral("Rodzaj świadczenia:"), types);
    if (!FGroup)
        FPerson = AddSearchCombo(group, QStringLiteral("Pracownik:"), PersonItems(FPersons));
    TLayoutGroup* money = AddPanel(group, TLayoutDirection::Horizontal);
    FForm = AddCombo(money, QStringLiteral("Forma:"), FormItems(), 280);
    FAmount = AddNumber(money, FGroup ? QStringLiteral("Kwota (0 - z progu dla każdej osoby):") : QStringLiteral("Kwota:"), 2, 120);
    FAmount->setObjectName(QStringLiteral("edtAmount"));
    FGrantDate = AddDate(money, QStringLiteral("Przyznane dnia:"));
    TLayoutGroup* pay = AddPanel(group, TLayoutDirection::Horizontal);
    FPayYear = AddCombo(pay, QStringLiteral("Lista płac za:"), FundYearItems(today), 80);
    FPayMonth = AddCombo(pay, QString(), MonthNameItems(), 120);
    FPayMonth->setObjectName(QStringLiteral("cmbPayMonth"));
    FPayroll = AddCombo(pay, QStringLiteral("Lista:"), {}, 260);
    AddNotes(group, AGrant.Notes);
    FPreview = AddLabel(group, QString(), true);
    FPreview->setObjectName(QStringLiteral("lblPreview"));
    if (FGroup) {
        TLayoutGroup* persons = AddGroup(Body(), QStringLiteral("Pracownicy z umową o pracę w miesiącu listy płac"));
        TLayoutGroup* buttons = AddPanel(persons, TLayoutDirection::Horizontal);
        AddButton(buttons, QStringLiteral("Zaznacz / odznacz"), TAppIcon::aiOk, [this] { ToggleFocused(); });
        AddButton(buttons, QStringLiteral("Zaznacz wszystkich"), TAppIcon::aiOkAll, [this] { SelectAll(); });
        AddButton(buttons, QStringLiteral("Odznacz wszystkich"), TAppIcon::aiNo, [this] { SelectNone(); });
        FView = AddKeyedListGrid(this, persons, 240);
        AddGridColumn(FView, QStringLiteral("Świadczenie"), TGridValueType::Boolean, 90);
        AddGridColumn(FView, QStringLiteral("Pracownik"), TGridValueType::String, 220);
        AddGridColumn(FView, QStringLiteral("PESEL"), TGridValueType::String, 100);
        BindGridActions(FView, {[this] { ToggleFocused(); }, {}, {}});
    }

    const int typeIndex = SocialIndexOf(FTypes, AGrant.BenefitTypeId);
    // A type that is not in the list falls back to the first one. With no types at all the combo
    // stays empty, and UpdatePreview asks for a type to be added.
    FType->setCurrentIndex(typeIndex >= 0 ? typeIndex : (FTypes.isEmpty() ? -1 : 0));
    if (FPerson)
        FPerson->setCurrentIndex(TContractPersonArrayHelper::IndexOf(FPersons, AGrant.PersonId));
    TSocialBenefitType type;
    // A stored grant keeps its own form even if its type has since been given another one. A new
    // grant takes the form of the type selected just above, or cash when there is none, so FType
    // must already have its index.
    const TSocialBenefitForm form = AGrant.Id != 0 ? AGrant.Form : SelectedType(type) ? type.Form : TSocialBenefitForm::sbfCash;
    FForm->setCurrentIndex(int(form));
    SetCurrencyEditValue(FAmount, AGrant.Amount);
    SetDateEditValue(FGrantDate, AGrant.GrantDate != 0 ? AGrant.GrantDate : today);
    SelectYearItem(FPayYear, payYear);
    // Months are counted from 1 in the record and from 0 in the combo, so March (3) is item 2.
    FPayMonth->setCurrentIndex(payMonth - 1);
    // Both loads read the year and month from the combos, so they have to follow the two lines
    // that set them.
    LoadPayrolls();
    LoadGroupPersons();
    if (FPerson)
        SetControlEnabled(FPerson, CanEdit());

    // Connected only after the fields are filled, so setting the initial values starts no reload
    // and does not count as the user typing an amount.
    connect(FType, &QComboBox::currentIndexChanged, this, [this] { TypeChanged(); });
    if (FPerson)
        connect(FPerson, &QComboBox::currentIndexChanged, this, [this] { PersonChanged(); });
    connect(FPayYear, &QComboBox::currentIndexChanged, this, [this] { PayMonthChanged(); });
    connect(FPayMonth, &QComboBox::currentIndexChanged, this, [this] { PayMonthChanged(); });
    connect(FAmount, &TNumberEdit::ValueChanged, this, [this] { AmountChanged(); });
    connect(FForm, &QComboBox::currentIndexChanged, this, [this] { ValueChanged(); });
    connect(FGrantDate, &TDateEdit::DateChanged, this, [this] { ValueChanged(); });
    connect(FPayroll, &QComboBox::currentIndexChanged, this, [this] { ValueChanged(); });
    FLoading = false;
    // Only a new grant for one person gets a proposed amount. It comes after the flag is cleared,
    // and before the preview so that the text already uses the proposed amount.
    if (!FGroup && AGrant.Id == 0)
        ApplySuggestedAmount();
    UpdatePreview();
    FinishRecordDialog({FType, FForm, FAmount, FGrantDate, FPayYear, FPayMonth, FPayroll, FNotes});
}

// Clears the skipped list first, so a cancelled dialog leaves no names from an earlier call. The
// caller's grant is overwritten only after acceptance. In a group the returned record is the
// common pattern with person 0, not one of the stored grants.
bool TfrmSocialBenefitGrant::Execute(TSocialFundRepository* AFund, const TCompany& ACompany, TSocialBenefitGrant& AGrant,
                                     const QString& AUserName, bool ACanEdit, bool AGroup, QStringList& ASkipped)
{
    ASkipped.clear();
    TfrmSocialBenefitGrant dialog(nullptr, AFund, ACompany, AGrant, AUserName, ACanEdit, AGroup);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AGrant = dialog.Record();
    ASkipped = dialog.FSkipped;
    return true;
}

// Resets AType to a default record when nothing valid is selected, so a caller that ignores the
// result does not go on with an earlier type. The range check covers both -1 and an index past the
// list.
bool TfrmSocialBenefitGrant::SelectedType(TSocialBenefitType& AType) const
{
    const int index = FType->currentIndex();
    if (index < 0 || index >= FTypes.size()) {
        AType = TSocialBenefitType();
        return false;
    }
    AType = FTypes[index];
    return true;
}

// A group has no single person and reports 0, which makes the code that needs one person skip its
// part.
qint32 TfrmSocialBenefitGrant::SelectedPersonId() const { return FGroup ? 0 : ComboPersonId(FPerson, FPersons); }

// Falls back to the current year because the loads need a real year to query. ReadGrant uses 0 for
// the same case, so that a missing year stays visible to the validation.
int TfrmSocialBenefitGrant::PayYear() const { return ComboYear(FPayYear, YearOfDay(Date())); }

// Used for saving and for the preview alike, so both work on the same values. It starts from
// FRecord to keep the fields without an editor. In a group the person is left as it was, because
// DoSave decides what goes there.
TSocialBenefitGrant TfrmSocialBenefitGrant::ReadGrant() const
{
    TSocialBenefitGrant g = FRecord;
    TSocialBenefitType type;
    g.BenefitTypeId = SelectedType(type) ? type.Id : 0;
    if (!FGroup)
        g.PersonId = SelectedPersonId();
    g.Form = FForm->currentIndex() >= 0 ? TSocialBenefitForm(FForm->currentIndex()) : TSocialBenefitForm::sbfCash;
    g.Amount = NumberEditAmount(FAmount);
    g.GrantDate = DateEditValue(FGrantDate);
    g.PayYear = ComboYear(FPayYear, 0);
    g.PayMonth = ComboMonth(FPayMonth);
    // Maps the selected item through FPayrolls, so the combo and that list have to come from the
    // same call of LoadPayrolls.
    g.PayrollId = DraftPayrollComboId(FPayroll, FPayrolls);
    g.Notes = NotesText();
    return g;
}

// Refills the combo for the chosen year and month and keeps the returned list beside it, since the
// selected item is later turned into a payroll id through that list. The payroll stored in the
// record is passed along, not the one last picked on screen.
void TfrmSocialBenefitGrant::LoadPayrolls()
{
    FPayrolls = FillDraftPayrollCombo(FPayroll, FFund->Payroll(), FCompany.Id, PayYear(), ComboMonth(FPayMonth), FRecord.PayrollId);
}

// Reloads the employees for the chosen month and carries the ticks over by person id, because the
// same row may now be another person. With 4 and 9 ticked and a new month holding 4 and 7, only 4
// stays ticked; going back does not tick 9 again, since its tick was not kept.
void TfrmSocialBenefitGrant::LoadGroupPersons()
{
    if (!FGroup)
        return;
    // Must be taken before FPersons and FSelected are replaced, as it reads both. On the first
    // call both are empty and so is the result.
    const QList<qint32> kept = SelectedPersonIds();
    FPersons = FFund->Employees(FCompany.Id, PayYear(), ComboMonth(FPayMonth));
    // FSelected runs parallel to FPersons and gets its full size before the rows are written,
    // because the writer assigns to it by index.
    FSelected = QList<bool>(FPersons.size(), false);
    FillRows(FView, FPersons, [&](int i, const TContractPerson& p) {
        FSelected[i] = kept.contains(p.Id);
        SetGridValue(FView, i, grpId, p.Id);
        SetGridValue(FView, i, grpSelected, FSelected[i]);
        SetGridValue(FView, i, grpName, p.LastFirstName());
        SetGridValue(FView, i, grpPesel, p.Pesel);
    });
}

// The single place that changes a tick after loading. It updates the list that DoSave reads and
// the cell the user sees together. Calls outside a group, in a read-only dialog or with an index
// out of range change nothing.
void TfrmSocialBenefitGrant::SetSelected(int AIndex, bool ASelected)
{
    if (!FGroup || !CanEdit() || AIndex < 0 || AIndex >= FPersons.size())
        return;
    FSelected[AIndex] = ASelected;
    SetGridValue(FView, AIndex, grpSelected, ASelected);
}

// Stops at the shorter of the two lists, so it gives a valid answer even when they have not both
// been filled yet.
QList<qint32> TfrmSocialBenefitGrant::SelectedPersonIds() const
{
    QList<qint32> ids;
    for (int i = 0; i < FPersons.size() && i < FSelected.size(); ++i)
        if (FSelected[i])
            ids << FPersons[i].Id;
    return ids;
}

// Asks the repository what the regulations give this person for the selected type and year, and
// writes it into the amount field. Does nothing for a group or while the type or person is
// missing, which leaves the current amount standing. The reason is dropped here because
// UpdatePreview asks for it again and shows it.
void TfrmSocialBenefitGrant::ApplySuggestedAmount()
{
    TSocialBenefitType type;
    const qint32 person = SelectedPersonId();
    if (FGroup || !SelectedType(type) || person == 0)
        return;
    QString reason;
    const Currency amount = FFund->SuggestedAmount(type.Id, person, PayYear(), reason);
    // Without the flag the editor's change signal would reach AmountChanged, which would take the
    // proposed amount for a typed one and stop all later proposals. Call this method only while
    // FLoading is false, because it ends by clearing it.
    FLoading = true;
    SetCurrencyEditValue(FAmount, amount);
    FLoading = false;
}

// Composes the explanatory text from the current input and changes nothing but the label. Each
// part appears only when its data is known: the suggestion and the tax exemption need one person,
// the fund balance needs a year and a fund created for it. It queries the repository each time, so
// the figures are those stored at that moment.
void TfrmSocialBenefitGrant::UpdatePreview()
{
    const TSocialBenefitGrant g = ReadGrant();
    TSocialBenefitType type;
    if (!SelectedType(type)) {
        SetPlainLabelText(FPreview, QStringLiteral("Dodaj rodzaj świadczenia w zakładce „Regulamin”."));
        return;
    }
    QString text = Format(QStringLiteral("Regulamin: %s."),
                          type.Thresholds.isEmpty() ? QStringLiteral("bez progów - kwota wpisywana") : ThresholdsText(type.Thresholds));
    const qint32 person = SelectedPersonId();
    // A group has no common suggestion, as the amount may differ from person to person, so only
    // the meaning of amount 0 is explained.
    if (FGroup) {
        text += QStringLiteral(" Kwota 0 - z progu według oświadczenia każdej osoby (osoby bez prawa do świadczenia zostaną pominięte).");
    } else if (person != 0) {
        QString reason;
        const Currency suggested = FFund->SuggestedAmount(type.Id, person, g.PayYear, reason);
        text += Format(QStringLiteral(" Według oświadczenia: %s (%s)."), FormatZloty(suggested), reason);
    }
    if (g.Form == TSocialBenefitForm::sbfVoucher)
        text += QStringLiteral(" Bon / karta podarunkowa - PIT od całej kwoty.");
    if (!FGroup && person != 0 && g.PayYear != 0) {
        const Currency previous = FFund->PreviousExempt(person, g.PayYear);
        // Adds what an earlier program exempted to what this program's payrolls did. With the
        // yearly limit of 1000 zł, 300 before and 500 here make 800 used and 200 left. Should the
        // sum pass the limit, MaxCurrency shows 0 and not a negative remainder.
        const Currency used = FFund->ProgramExempt(person, g.PayYear) + previous;
        text += Format(QStringLiteral(" Zwolnienie z PIT w %d r.: wykorzystano %s%s, pozostało %s."), g.PayYear, FormatZloty(used),
                       previous > Currency() ? Format(QStringLiteral(" (w tym u poprzedniego programu %s)"), FormatZloty(previous)) : QString(),
                       FormatZloty(MaxCurrency(Currency(), SocialFundYearlyExemptLimit - used)));
        // The pension right is looked up on the day of the grant. If that date is empty, 1 January
        // of the pay year is used, so the lookup always has a real day.
        const TPersonStatement statement =
            FFund->Payroll().Persons().StatementOn(person, g.GrantDate != 0 ? g.GrantDate : EncodeDate(g.PayYear, 1, 1));
        if (statement.PensionRight != prNone)
            text += Format(QStringLiteral(" Pracownik z prawem do emerytury lub renty - świadczenie w związku z obecnym zatrudnieniem: zwolnienie "
                                          "do %s (art. 21 ust. 1 pkt 67); limit %s z art. 21 ust. 1 pkt 38 dotyczy byłych pracowników."),
                           FormatZloty(SocialFundYearlyExemptLimit), FormatZloty(SocialFundPensionerExemptLimit));
    }
    if (g.PayYear != 0) {
        const TSocialFundSummary summary = FFund->Summary(FCompany.Id, g.PayYear);
        if (!summary.CreatesFund) {
            text += Format(QStringLiteral(" Firma nie tworzy funduszu w %d r. - zapisz fundusz na rok w zakładce „Fundusz”."), g.PayYear);
        } else if (!FGroup) {
            // The grant's own stored amount is already among the year's benefits.
            Currency own;
            // The stored version is read from the repository because the amount in the editor may
            // already differ from it. It is added back only when it belongs to the selected year;
            // otherwise that year's benefits do not contain it.
            TSocialBenefitGrant stored;
            if (FRecord.Id != 0 && FFund->FindGrant(FRecord.Id, stored) && stored.PayYear == g.PayYear)
                own = stored.Amount;
            // With a balance of 1000 that already includes this grant at 300, changing the amount
            // to 500 shows 1000 + 300 - 500 = 800. For a new grant nothing is added back and the
            // full amount is taken off.
            text += Format(QStringLiteral(" Saldo funduszu %d r. po świadczeniu: %s."), g.PayYear, FormatZloty(summary.Balance() + own - g.Amount));
        }
    }
    SetPlainLabelText(FPreview, text);
}

// Choosing another type also sets the form to that type's form, for stored grants too. The amount
// follows only while FAutoAmount holds, and the preview comes last so that it describes the new
// form and amount.
void TfrmSocialBenefitGrant::TypeChanged()
{
    if (FLoading)
        return;
    TSocialBenefitType type;
    if (SelectedType(type)) {
        // Setting the form fires ValueChanged; the flag saves a preview that would be rebuilt a
        // few lines later anyway.
        FLoading = true;
        FForm->setCurrentIndex(int(type.Form));
        FLoading = false;
    }
    if (FAutoAmount)
        ApplySuggestedAmount();
    UpdatePreview();
}

// The suggestion depends on the person's income statement, so another person may mean another
// amount. An amount the user has typed is kept.
void TfrmSocialBenefitGrant::PersonChanged()
{
    if (FLoading)
        return;
    if (FAutoAmount)
        ApplySuggestedAmount();
    UpdatePreview();
}

// Another month means other draft payrolls and, in a group, other employees, so both lists are
// reloaded. The suggestion is asked for again because it depends on the year. The preview has to
// come last, as ReadGrant reads the payroll chosen from the new list.
void TfrmSocialBenefitGrant::PayMonthChanged()
{
    if (FLoading)
        return;
    LoadPayrolls();
    LoadGroupPersons();
    if (FAutoAmount)
        ApplySuggestedAmount();
    UpdatePreview();
}

// Reached with FLoading off, so the change counts as the user's own. From here on the type, person
// and month no longer replace the amount, and no code in the dialog switches the proposals back
// on.
void TfrmSocialBenefitGrant::AmountChanged()
{
    if (FLoading)
        return;
    FAutoAmount = false;
    UpdatePreview();
}

// Serves the form, the grant date and the payroll. None of them is an input of the suggestion, so
// only the text is refreshed.
void TfrmSocialBenefitGrant::ValueChanged()
{
    if (!FLoading)
        UpdatePreview();
}

// Identifies the person by the id in the focused row's key column and not by the row number. If
// the id is not in the list, nothing is changed.
void TfrmSocialBenefitGrant::ToggleFocused()
{
    const int index = TContractPersonArrayHelper::IndexOf(FPersons, FocusedGridInt(FView, grpId));
    if (index >= 0)
        SetSelected(index, !FSelected[index]);
}

// Goes through SetSelected for each person, so the read-only check applies and the grid cells
// follow the list.
void TfrmSocialBenefitGrant::SelectAll()
{
    for (int i = 0; i < FPersons.size(); ++i)
        SetSelected(i, true);
}

void TfrmSocialBenefitGrant::SelectNone()
{
    for (int i = 0; i < FPersons.size(); ++i)
        SetSelected(i, false);
}

// Saves one grant or one for each ticked person. Both paths validate first, then store inside
// ShowStoreRefusal, and return false to keep the dialog open when something is refused. FRecord is
// replaced only after success, so a failed attempt leaves the original record in place. FSkipped
// is emptied at the start because the dialog can be saved again after a refusal.
bool TfrmSocialBenefitGrant::DoSave()
{
    TSocialBenefitGrant grant = ReadGrant();
    FSkipped.clear();
    QList<qint32> ids;
    if (FGroup) {
        ids = SelectedPersonIds();
        if (ids.isEmpty()) {
            SetStatus(QStringLiteral("Zaznacz pracowników, którym przyznajesz świadczenie."), true);
            return false;
        }
        // The first ticked person stands in so that validation sees a person at all. The value is
        // put back to 0 before storing.
        grant.PersonId = ids.first();
    }
    // In a group 0 stands for each person's threshold amount.
    TSocialBenefitGrant checked = grant;
    // Only the copy used for validation gets this amount of 1. The grant that is stored keeps its
    // 0, which is what asks for each person's own threshold amount.
    if (FGroup && checked.Amount == Currency())
        checked.Amount = Currency::FromInt(1);
    if (!ShowValidation(this, ValidateSocialBenefitGrant(checked)))
        return false;
    if (FGroup) {
        // The ids are passed separately, so the pattern record must not point to the one person
        // used for validation.
        grant.PersonId = 0;
        int saved = 0;
        if (!ShowStoreRefusal(this, [&] { saved = FFund->GrantToGroup(grant, ids, UserName(), FSkipped); }))
            return false;
        FSavedCount = saved;
        // Nothing was stored although the call itself succeeded. The dialog stays open and names
        // the people who were passed over, so the user can tick others or enter an amount.
        if (saved == 0) {
            SetStatus(QStringLiteral("Nie zapisano świadczeń - bez prawa do świadczenia: ") + FSkipped.join(QStringLiteral("; ")) + u'.', true);
            return false;
        }
    } else {
        if (!ShowStoreRefusal(this, [&] { FFund->SaveGrant(grant, UserName()); }))
            return false;
        FSavedCount = 1;
    }
    // Execute hands this record to the caller, and after a single save the window uses its id to
    // find the new row.
    FRecord = grant;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

const QString SocialFundTitle = QStringLiteral("Fundusz socjalny");
// Personal data of the statements is kept no longer than this after the end of its year.
constexpr int StatementKeptYears = 5;

// Each value is a column position, with 0 for the record id that FocusedIndex and Refocus look at.
// The columns are created in the Build methods, and their order there must match these enums, or
// values would land under the wrong caption.
enum TFundEntryColumn { fundEcId, fundEcDate, fundEcKind, fundEcIncome, fundEcExpense, fundEcDescription, fundEcCreatedBy };
enum TFundGrantColumn { fundGcGrantId, fundGcPerson, fundGcType, fundGcForm, fundGcGranted, fundGcPayMonth, fundGcAmount, fundGcState, fundGcNotes };
enum TFundTypeColumn { fundTcId, fundTcName, fundTcForm, fundTcThresholds, fundTcNoStatement, fundTcActive, fundTcNotes };
enum TFundPreviousColumn { fundPcId, fundPcPerson, fundPcYear, fundPcAmount, fundPcProgram, fundPcRemaining, fundPcNotes };
enum TFundStatementColumn { fundScId, fundScPerson, fundScYear, fundScFiledOn, fundScIncome, fundScFamily, fundScReview, fundScNotes };

// Returns the column so that the caller can go on to exclude it from the totals where a sum would
// be meaningless.
TGridColumn* AddMoneyColumn(TGridTableView* AView, const QString& ACaption, int AWidth)
{
    TGridColumn* c = AddGridColumn(AView, ACaption, TGridValueType::Currency, AWidth);
    SetColumnDisplayFormat(c, QStringLiteral(",0.00"));
    return c;
}

QVariant MoneyValue(Currency AValue) { return QVariant::fromValue(AValue); }

// The tab's record list: double click and Enter edit, a change of row recomputes the buttons.
TGridTableView* AddTabGrid(TAppCodeForm* AForm, TLayoutGroup* APage, int AHeight, std::function<void()> AEdit, std::function<void()> AChanged)
{
    TGridTableView* view = AddRecordListGrid(AForm, APage, AHeight);
    BindGridActions(view, {std::move(AEdit), {}, {}});
    // The callback's row arguments are ignored: the handler looks the focused record up again by
    // its id, so it does not depend on which row the event reports.
    view->OnFocusedRecordChanged = [AChanged = std::move(AChanged)](TGridTableView*, int, int, bool) { AChanged(); };
    return view;
}

template <class T>
int FocusedIndex(TGridTableView* AView, const QList<T>& AItems)
{
    // Finds the record through the id in column 0 and not through the row number, so the result is
    // right even when rows and list positions differ. An id of 0 means no focused record and gives
    // -1.
    const qint32 id = FocusedGridInt(AView, 0);
    return id == 0 ? -1 : SocialIndexOf(AItems, id);
}

// Id 0 stands for no particular record and leaves the focus where the reload put it.
void Refocus(TGridTableView* AView, qint32 AId)
{
    if (AId != 0)
        LocateGridRow(AView, AId, 0);
}

} // namespace

// Sets up the rights and the editor functions first, because the tabs and buttons built next refer
// to them. The year is selected before its signal is connected, so the first load happens once,
// through LoadAll at the end.
TfrmSocialFund::TfrmSocialFund(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                               TDateTime AToday)
    : TPayrollCompanyForm(AOwner, SocialFundTitle, QStringLiteral("Okno funduszu socjalnego wymaga repozytorium kadr i płac."), ARepository,
                          ACompany, AAccess, AToday, QStringLiteral(" - zakładowy fundusz świadczeń socjalnych"))
{
    FFund = std::make_unique<TSocialFundRepository>(ARepository);
    // Income statements are personal data and follow the employment rights, while the other tabs
    // use the payroll rights in FCanEdit and FCanDelete. Each right includes the one before it, so
    // nobody can edit or delete statements without being allowed to see them.
    FCanViewStatements = AAccess.CanViewEmployment();
    FCanEditStatements = FCanViewStatements && AAccess.CanEditEmployment();
    FCanDeleteStatements = FCanEditStatements && AAccess.CanDeleteEmployment();

    // The editors are function members, so another function can take the dialog's place. The
    // lambdas read the rights when they are called and pass them on, which is how a user without
    // the edit right gets the same dialog in read-only form.
    FYearEditor = [this](TSocialFundYear& A) { return TfrmSocialFundYear::Execute(FFund.get(), A, FAccess.UserName, FCanEdit); };
    FEntryEditor = [this](TSocialFundEntry& A) { return TfrmSocialFundEntry::Execute(FFund.get(), A, FAccess.UserName, FCanEdit); };
    FTypeEditor = [this](TSocialBenefitType& A) { return TfrmSocialBenefitType::Execute(FFund.get(), A, FAccess.UserName, FCanEdit); };
    FPreviousEditor = [this](TSocialPreviousExemption& A) {
        return TfrmSocialPreviousExemption::Execute(FFund.get(), A, FAccess.UserName, FCanEdit);
    };
    FStatementEditor = [this](TSocialIncomeStatement& A) {
        return TfrmSocialIncomeStatement::Execute(FFund.get(), A, FAccess.UserName, FCanEditStatements);
    };
    FGrantEditor = [this](TSocialBenefitGrant& A, bool AGroup, QStringList& ASkipped) {
        ASkipped.clear();
        return TfrmSocialBenefitGrant::Execute(FFund.get(), FCompany, A, FAccess.UserName, FCanEdit, AGroup, ASkipped);
    };
    // The confirmation and the print display are replaceable in the same way, so deletions and
    // reports can run without a message box or a preview window.
    FConfirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, SocialFundTitle, false, QStringLiteral("Usuń")); };
    FShowDocument = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

    resize(1200, 620);
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Horizontal);
    FYear = AddCombo(top, QStringLiteral("Rok:"), FundYearItems(FToday), 80);
    FReminder = AddSummaryLabel(top);
    FReminder->setObjectName(QStringLiteral("lblReminder"));
    FTabs = AddBodyTabs(this);
    // The build order fixes the tab order, and with it the index used below.
    BuildFundPage();
    BuildGrantsPage();
    BuildTypesPage();
    BuildPreviousPage();
    BuildStatementsPage();
    // Index 4 is the statements page, the fifth one built above; a page inserted before it would
    // shift this number. Only the tab is hidden. Its widgets still exist, so UpdateButtons and
    // LoadStatements can use them without a test.
    if (!FCanViewStatements)
        FTabs->findChild<QTabWidget*>()->setTabVisible(4, false);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    SelectYearItem(FYear, YearOfDay(FToday));
    connect(FYear, &QComboBox::currentIndexChanged, this, [this] { YearChanged(); });
    ShowViewOnlyStatus();
    LoadAll();
}

// Defaulted here and not in the header because this file sees the complete TSocialFundRepository,
// which the unique_ptr needs in order to delete it.
TfrmSocialFund::~TfrmSocialFund() = default;

// AddTabGrid creates the grid with its id column, so the columns added here begin at position 1
// and follow TFundEntryColumn. The report button prints the data loaded last, and the refresh
// button reloads all the tabs.
void TfrmSocialFund::BuildFundPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Fundusz"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FYearButton = AddButton(tools, QStringLiteral("Fundusz na rok"), TAppIcon::aiSettings, [this] { EditYear(); });
    FAddEntryButton = AddButton(tools, QStringLiteral("Dodaj zapis"), TAppIcon::aiAdd, [this] { AddEntry(); });
    FEditEntryButton = AddButton(tools, QStringLiteral("Edytuj zapis"), TAppIcon::aiEdit, [this] { EditEntry(); });
    FDeleteEntryButton = AddButton(tools, QStringLiteral("Usuń zapis"), TAppIcon::aiDelete, [this] { DeleteEntry(); });
    AddButton(tools, QStringLiteral("Zestawienie"), TAppIcon::aiPrint, [this] { FShowDocument(Report()); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });
    FFundSummary = AddLabel(page, QString(), true);
    FFundSummary->setObjectName(QStringLiteral("lblFundSummary"));
    FEntryView = AddTabGrid(this, page, 260, [this] { EditEntry(); }, [this] { UpdateButtons(); });
    AddGridDateColumn(FEntryView, QStringLiteral("Data"), 90);
    AddGridColumn(FEntryView, QStringLiteral("Rodzaj"), TGridValueType::String, 220);
    AddMoneyColumn(FEntryView, QStringLiteral("Wpływ"), 110);
    AddMoneyColumn(FEntryView, QStringLiteral("Wydatek"), 110);
    AddGridColumn(FEntryView, QStringLiteral("Opis"), TGridValueType::String, 300);
    AddGridColumn(FEntryView, QStringLiteral("Wprowadził"), TGridValueType::String, 120);
}

// The search box stands in the toolbar but is created after the grid, because it takes the view it
// filters. Single and group grants share AddGrant and differ only in its argument.
void TfrmSocialFund::BuildGrantsPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Świadczenia"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FGrantButton = AddButton(tools, QStringLiteral("Przyznaj"), TAppIcon::aiAdd, [this] { AddGrant(false); });
    FGroupButton = AddButton(tools, QStringLiteral("Przyznaj grupowo"), TAppIcon::aiAdd, [this] { AddGrant(true); });
    FEditGrantButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditGrant(); });
    FDeleteGrantButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteGrant(); });
    AddButton(tools, QStringLiteral("Zestawienie"), TAppIcon::aiPrint, [this] { FShowDocument(Report()); });
    FGrantView = AddTabGrid(this, page, 330, [this] { EditGrant(); }, [this] { UpdateButtons(); });
    FGridSearch = new TAppGridSearch(this, tools, {FGrantView}, 200);
    AddGridColumn(FGrantView, QStringLiteral("Pracownik"), TGridValueType::String, 180);
    AddGridColumn(FGrantView, QStringLiteral("Rodzaj świadczenia"), TGridValueType::String, 180);
    AddGridColumn(FGrantView, QStringLiteral("Forma"), TGridValueType::String, 180);
    AddGridDateColumn(FGrantView, QStringLiteral("Przyznane"), 90);
    AddGridMonthColumn(FGrantView, QStringLiteral("Lista płac za"), 90);
    AddMoneyColumn(FGrantView, QStringLiteral("Kwota"), 100);
    AddGridColumn(FGrantView, QStringLiteral("Stan"), TGridValueType::String, 220);
    AddGridColumn(FGrantView, QStringLiteral("Uwagi"), TGridValueType::String, 200);
    FGrantSummary = AddLabel(page, QString(), true);
    FGrantSummary->setObjectName(QStringLiteral("lblGrantSummary"));
}

// The regulations apply to all years, so nothing on this page depends on the year combo.
void TfrmSocialFund::BuildTypesPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Regulamin"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FAddTypeButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddType(); });
    FAddTypeButton->setObjectName(QStringLiteral("btnAddType"));
    FEditTypeButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditType(); });
    FDeleteTypeButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteType(); });
    FTypeView = AddTabGrid(this, page, 300, [this] { EditType(); }, [this] { UpdateButtons(); });
    AddGridColumn(FTypeView, QStringLiteral("Nazwa"), TGridValueType::String, 200);
    AddGridColumn(FTypeView, QStringLiteral("Forma"), TGridValueType::String, 200);
    AddGridColumn(FTypeView, QStringLiteral("Progi dochodu na osobę"), TGridValueType::String, 340);
    AddGridColumn(FTypeView, QStringLiteral("Bez oświadczenia"), TGridValueType::String, 160);
    AddGridColumn(FTypeView, QStringLiteral("Aktywny"), TGridValueType::String, 70);
    AddGridColumn(FTypeView, QStringLiteral("Uwagi"), TGridValueType::String, 200);
    AddLabel(page,
             QStringLiteral("Regulamin funduszu (art. 8 ust. 2 ustawy o ZFŚS) określa rodzaje świadczeń i zasady ich przyznawania - według "
                            "sytuacji życiowej, rodzinnej i materialnej osoby (progi dochodu na osobę w rodzinie). Świadczenie z funduszu: bez "
                            "składek ZUS; PIT - zwolnione łącznie do 1000 zł w roku (bony - od całości). ") +
                 PensionerBenefitNote(),
             true);
}

void TfrmSocialFund::BuildPreviousPage()
{
    FPreviousTab = AddGroup(FTabs, QStringLiteral("Zwolnienie z PIT"));
    TLayoutGroup* tools = AddPanel(FPreviousTab, TLayoutDirection::Flow);
    FAddPreviousButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddPrevious(); });
    FAddPreviousButton->setObjectName(QStringLiteral("btnAddPrevious"));
    FEditPreviousButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditPrevious(); });
    FDeletePreviousButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeletePrevious(); });
    FPreviousView = AddTabGrid(this, FPreviousTab, 300, [this] { EditPrevious(); }, [this] { UpdateButtons(); });
    FPreviousSearch = new TAppGridSearch(this, tools, {FPreviousView}, 200);
    AddGridColumn(FPreviousView, QStringLiteral("Pracownik"), TGridValueType::String, 220);
    // Left out of the automatic totals, as a sum of year numbers says nothing.
    ExcludeFromAutoSummary(AddGridColumn(FPreviousView, QStringLiteral("Rok"), TGridValueType::Integer, 60));
    AddMoneyColumn(FPreviousView, QStringLiteral("Zwolnione u poprzedniego programu"), 170);
    AddMoneyColumn(FPreviousView, QStringLiteral("Zwolnione na listach płac programu"), 170);
    AddMoneyColumn(FPreviousView, QStringLiteral("Pozostały limit"), 120);
    AddGridColumn(FPreviousView, QStringLiteral("Uwagi"), TGridValueType::String, 220);
    FPreviousSummary = AddLabel(FPreviousTab, QString(), true);
    FPreviousSummary->setObjectName(QStringLiteral("lblPreviousSummary"));
}

void TfrmSocialFund::BuildStatementsPage()
{
    FStatementsTab = AddGroup(FTabs, QStringLiteral("Oświadczenia"));
    TLayoutGroup* tools = AddPanel(FStatementsTab, TLayoutDirection::Flow);
    FAddStatementButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddStatement(); });
    FAddStatementButton->setObjectName(QStringLiteral("btnAddStatement"));
    FEditStatementButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditStatement(); });
    FDeleteStatementButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteStatement(); });
    FReviewButton = AddButton(tools, QStringLiteral("Przegląd danych - usuń zbędne"), TAppIcon::aiWarning, [this] { ReviewStatements(); });
    FStatementView = AddTabGrid(this, FStatementsTab, 300, [this] { EditStatement(); }, [this] { UpdateButtons(); });
    FStatementSearch = new TAppGridSearch(this, tools, {FStatementView}, 200);
    AddGridColumn(FStatementView, QStringLiteral("Pracownik"), TGridValueType::String, 200);
    AddGridColumn(FStatementView, QStringLiteral("Rok"), TGridValueType::Integer, 60);
    AddGridDateColumn(FStatementView, QStringLiteral("Złożone"), 90);
    // Incomes per person and family sizes of different people do not add up to anything useful, so
    // both columns are kept out of the totals.
    ExcludeFromAutoSummary(AddMoneyColumn(FStatementView, QStringLiteral("Dochód na osobę"), 120));
    ExcludeFromAutoSummary(AddGridColumn(FStatementView, QStringLiteral("Liczba osób w rodzinie"), TGridValueType::Integer, 90));
    AddGridColumn(FStatementView, QStringLiteral("Przegląd danych"), TGridValueType::String, 280);
    AddGridColumn(FStatementView, QStringLiteral("Uwagi"), TGridValueType::String, 200);
    FStatementSummary = AddLabel(FStatementsTab, QString(), true);
    FStatementSummary->setObjectName(QStringLiteral("lblStatementSummary"));
}

// Falls back to the year of the window's day, so the loads always have a year even when the combo
// has no selection.
int TfrmSocialFund::Year() const { return ComboYear(FYear, YearOfDay(FToday)); }

// Reloads only what is fetched by year. Benefit types have no year, and the statements are
// requested without the chosen one, so those two lists stay as they are.
void TfrmSocialFund::YearChanged()
{
    LoadFund();
    LoadGrants(0);
    LoadPrevious(0);
}

void TfrmSocialFund::LoadAll()
{
    LoadTypes(0);
    LoadFund();
    LoadGrants(0);
    LoadPrevious(0);
    LoadStatements(0);
}

// Refreshes the summary, the entries and the reminder together. FSummary is kept because AddEntry
// tests it and Report prints it, so this has to run after each change that moves the fund's
// balance.
void TfrmSocialFund::LoadFund()
{
    const int year = Year();
    FSummary = FFund->Summary(FCompany.Id, year);
    FEntries = FFund->GetEntries(FCompany.Id, year);
    FillGridRecords(FEntryView, FEntries, [&](int i, const TSocialFundEntry& e) {
        const bool inflow = SocialFundEntryKindIsInflow(e.Kind);
        SetGridDate(FEntryView, i, fundEcDate, e.EntryDate);
        SetGridValue(FEntryView, i, fundEcKind, SocialFundEntryKindCaption(e.Kind));
        // An amount goes into either the income or the expense column according to its kind. The
        // other cell gets an empty QVariant and stays blank, so it is not shown as zero.
        SetGridValue(FEntryView, i, fundEcIncome, inflow ? MoneyValue(e.Amount) : QVariant());
        SetGridValue(FEntryView, i, fundEcExpense, inflow ? QVariant() : MoneyValue(e.Amount));
        SetGridValue(FEntryView, i, fundEcDescription, e.Description);
        SetGridValue(FEntryView, i, fundEcCreatedBy, e.CreatedBy);
    });

    const TSocialFundSummary& s = FSummary;
    // Three cases: no fund saved for the year, a fund created, or a saved decision not to create
    // one. In the second the arguments have to follow the order of the text. Transferred is passed
    // twice, once for the payments due by 30 September and once as part of the balance: opening +
    // transfers + other income - benefits - other expenses.
    QString text;
    if (!s.Configured) {
        text = Format(QStringLiteral("Nie zapisano funduszu na %d r. - przycisk „Fundusz na rok”. Etaty z umów o pracę: średniorocznie %s, 1 "
                                     "stycznia %s (fundusz obowiązkowy od 50 etatów - art. 3 ust. 1 ustawy o ZFŚS)."),
                      year, FteText(s.EmployeesComputed), FteText(s.EmployeesOnJanuary));
        // No write-off is proposed from a base the indicators do not hold.
        if (const QString missing = FFund->MissingBaseWageMessage(year); !missing.isEmpty())
            text += QStringLiteral(" ") + missing;
    }
    else if (s.CreatesFund)
        text = Format(QStringLiteral("Odpis podstawowy %s (%s etatów × %s) + zwiększenia %s = %s; do 31 maja co najmniej %s (wpłacono do 31 "
                                     "maja %s), do 30 września - całość (wpłacono %s, brakuje %s). Saldo z poprzedniego roku %s + wpłaty %s + "
                                     "inne wpływy %s - świadczenia %s - inne wydatki %s = saldo %s."),
                      FormatZloty(s.BasicWriteOff), FteText(s.Employees), FormatZloty(s.WriteOffPerEmployee), FormatZloty(s.Increase),
                      FormatZloty(s.TotalWriteOff()), FormatZloty(s.FirstInstallment), FormatZloty(s.TransferredByMay), FormatZloty(s.Transferred),
                      FormatZloty(s.RemainingToTransfer()), FormatZloty(s.OpeningBalance), FormatZloty(s.Transferred), FormatZloty(s.OtherIncome),
                      FormatZloty(s.Benefits), FormatZloty(s.OtherExpenses), FormatZloty(s.Balance()));
    else
        text = Format(QStringLiteral("Firma nie tworzy funduszu w %d r. (odpis na pełny etat %s - limit składek świadczenia urlopowego). Etaty "
                                     "1 stycznia: %s."),
                      year, FormatZloty(s.WriteOffPerEmployee), FteText(s.EmployeesOnJanuary));
    SetPlainLabelText(FFundSummary, text);
    // The reminder is about the window's day and not the year being viewed, so it stays the same
    // while the user looks through older years. The tooltip repeats it for when the label is too
    // narrow for the whole text.
    const QString reminder = FFund->TransferReminder(FCompany.Id, FToday);
    FReminder->setText(reminder);
    FReminder->setToolTip(reminder);
    UpdateButtons();
}

// Lists the grants by the year of the payroll that pays them, which can differ from the year they
// were granted in. The count and total below the grid are taken from the loaded list, so a search
// in the grid does not change them. ASelectId 0 asks for no particular row.
void TfrmSocialFund::LoadGrants(qint32 ASelectId)
{
    const int year = Year();
    FGrants = FFund->GetGrants(FCompany.Id, year, 0);
    FillGridRecords(FGrantView, FGrants, [&](int i, const TSocialBenefitGrant& g) {
        SetGridValue(FGrantView, i, fundGcPerson, g.PersonName);
        SetGridValue(FGrantView, i, fundGcType, g.TypeName);
        SetGridValue(FGrantView, i, fundGcForm, SocialBenefitFormCaption(g.Form));
        SetGridDate(FGrantView, i, fundGcGranted, g.GrantDate);
        SetGridMonth(FGrantView, i, fundGcPayMonth, g.PayYear, g.PayMonth);
        SetGridValue(FGrantView, i, fundGcAmount, MoneyValue(g.Amount));
        SetGridValue(FGrantView, i, fundGcState, g.PayoutText());
        SetGridValue(FGrantView, i, fundGcNotes, g.Notes);
    }, ASelectId);
    SetPlainLabelText(FGrantSummary, FGrants.isEmpty()
                                         ? Format(QStringLiteral("Brak świadczeń z funduszu na listach płac %d r."), year)
                                         : Format(QStringLiteral("Świadczenia z funduszu na listach płac %d r.: %d, razem %s."), year,
                                                  int(FGrants.size()), FormatZloty(SocialTotalAmount(FGrants))));
    UpdateButtons();
}

// Inactive types are loaded too, and the grid marks them in its own column. AddGrant therefore has
// to look for an active one itself before it opens the dialog.
void TfrmSocialFund::LoadTypes(qint32 ASelectId)
{
    FTypes = FFund->GetBenefitTypes(FCompany.Id, false);
    FillGridRecords(FTypeView, FTypes, [&](int i, const TSocialBenefitType& t) {
        SetGridValue(FTypeView, i, fundTcName, t.Name);
        SetGridValue(FTypeView, i, fundTcForm, SocialBenefitFormCaption(t.Form));
        SetGridValue(FTypeView, i, fundTcThresholds, t.Thresholds.isEmpty() ? QStringLiteral("bez progów - kwota wpisywana") : ThresholdsText(t.Thresholds));
        SetGridValue(FTypeView, i, fundTcNoStatement, SocialNoStatementRuleCaption(t.NoStatement));
        SetGridValue(FTypeView, i, fundTcActive, t.Active ? QStringLiteral("tak") : QStringLiteral("nie"));
        SetGridValue(FTypeView, i, fundTcNotes, t.Notes);
    }, ASelectId);
    UpdateButtons();
}

// Shows for each person what was exempted before the change of programs, what this program's
// payrolls exempted and what is left. The text below counts and sums only the first of these for
// the chosen year.
void TfrmSocialFund::LoadPrevious(qint32 ASelectId)
{
    const int year = Year();
    FPrevious = FFund->GetPreviousExemptions(FCompany.Id, year, 0);
    FillGridRecords(FPreviousView, FPrevious, [&](int i, const TSocialPreviousExemption& e) {
        SetGridValue(FPreviousView, i, fundPcPerson, e.PersonName);
        SetGridValue(FPreviousView, i, fundPcYear, e.Year);
        SetGridValue(FPreviousView, i, fundPcAmount, MoneyValue(e.Amount));
        SetGridValue(FPreviousView, i, fundPcProgram, MoneyValue(e.ProgramExempt));
        SetGridValue(FPreviousView, i, fundPcRemaining, MoneyValue(e.Remaining()));
        SetGridValue(FPreviousView, i, fundPcNotes, e.Notes);
    }, ASelectId);
    SetPlainLabelText(FPreviousSummary,
                      Format(QStringLiteral("Zwolnienie z PIT świadczeń z ZFŚS (łącznie do %s w roku - art. 21 ust. 1 pkt 67 ustawy o PIT) "
                                            "wykorzystane w %d r. u poprzedniego programu przed przejściem: pracowników %d, razem %s. Listy "
                                            "płac programu zwalniają świadczenia do limitu pomniejszonego o tę kwotę, nadwyżka jest "
                                            "opodatkowana."),
                             FormatZloty(SocialFundYearlyExemptLimit), year, int(FPrevious.size()), FormatZloty(SocialTotalAmount(FPrevious))));
    UpdateButtons();
}

void TfrmSocialFund::LoadStatements(qint32 ASelectId)
{
    // Cleared first, so that without the viewing right the grid and the counts below come out
    // empty and do not keep earlier rows.
    FStatements.clear();
    // Personal data: nothing is read without the right to see employees.
    if (FCanViewStatements)
        FStatements = FFund->GetStatements(FCompany.Id, 0, 0, FToday);
    // Counted while the rows are written, so the text that uses it has to come after the fill.
    // Twelve statements of which three carry a review reason give 12 and 3.
    int toReview = 0;
    FillGridRecords(FStatementView, FStatements, [&](int i, const TSocialIncomeStatement& s) {
        if (!s.ReviewReason.isEmpty())
            ++toReview;
        SetGridValue(FStatementView, i, fundScPerson, s.PersonName);
        SetGridValue(FStatementView, i, fundScYear, s.Year);
        SetGridDate(FStatementView, i, fundScFiledOn, s.FiledOn);
        SetGridValue(FStatementView, i, fundScIncome, MoneyValue(s.IncomePerPerson));
        SetGridValue(FStatementView, i, fundScFamily, s.FamilySize);
        SetGridValue(FStatementView, i, fundScReview,
                     s.ReviewReason.isEmpty() ? QStringLiteral("potrzebne") : QStringLiteral("do usunięcia - ") + s.ReviewReason);
        SetGridValue(FStatementView, i, fundScNotes, s.Notes);
    }, ASelectId);
    SetPlainLabelText(FStatementSummary,
                      Format(QStringLiteral("Oświadczenia: %d, do usunięcia przy przeglądzie danych: %d. Przegląd - nie rzadziej niż raz w roku "
                                            "(art. 8 ust. 2d ustawy o ZFŚS); usuwane są oświadczenia z lat, które minęły, bez świadczeń w tym "
                                            "roku, i wszystkie po %d latach od końca roku."),
                             int(FStatements.size()), toReview, StatementKeptYears));
    UpdateButtons();
}

// These return the position of the focused record in its loaded list, or -1 when there is none.
// The position holds only until the next load of that list.
int TfrmSocialFund::SelectedEntryIndex() const { return FocusedIndex(FEntryView, FEntries); }
int TfrmSocialFund::SelectedGrantIndex() const { return FocusedIndex(FGrantView, FGrants); }
int TfrmSocialFund::SelectedTypeIndex() const { return FocusedIndex(FTypeView, FTypes); }
int TfrmSocialFund::SelectedPreviousIndex() const { return FocusedIndex(FPreviousView, FPrevious); }
int TfrmSocialFund::SelectedStatementIndex() const { return FocusedIndex(FStatementView, FStatements); }

void TfrmSocialFund::UpdateButtons()
{
    // Called while the tabs are still being built.
    if (!FStatementView)
        return;
    // Add buttons need only the edit right. Edit buttons need only a selected record, because the
    // dialog opens read-only for users who may not change it. Delete buttons need both the delete
    // right and a selection. The statement buttons use the separate employment rights.
    const auto enable = [this](QPushButton* AButton, bool AEnabled) { SetControlEnabled(AButton, AEnabled); };
    enable(FAddEntryButton, FCanEdit);
    enable(FEditEntryButton, SelectedEntryIndex() >= 0);
    enable(FDeleteEntryButton, FCanDelete && SelectedEntryIndex() >= 0);
    enable(FGrantButton, FCanEdit);
    enable(FGroupButton, FCanEdit);
    enable(FEditGrantButton, SelectedGrantIndex() >= 0);
    enable(FDeleteGrantButton, FCanDelete && SelectedGrantIndex() >= 0);
    enable(FAddTypeButton, FCanEdit);
    enable(FEditTypeButton, SelectedTypeIndex() >= 0);
    enable(FDeleteTypeButton, FCanDelete && SelectedTypeIndex() >= 0);
    enable(FAddPreviousButton, FCanEdit);
    enable(FEditPreviousButton, SelectedPreviousIndex() >= 0);
    enable(FDeletePreviousButton, FCanDelete && SelectedPreviousIndex() >= 0);
    enable(FAddStatementButton, FCanEditStatements);
    enable(FReviewButton, FCanDeleteStatements);
    enable(FEditStatementButton, SelectedStatementIndex() >= 0);
    enable(FDeleteStatementButton, FCanDeleteStatements && SelectedStatementIndex() >= 0);
}

// Reads a new summary for the selected year and does not use FSummary, so it reflects a grant that
// has just been stored. A balance of exactly zero gives no warning. The text begins with a space
// because the callers append it to their status message.
QString TfrmSocialFund::BalanceWarning()
{
    const TSocialFundSummary s = FFund->Summary(FCompany.Id, Year());
    if (!s.CreatesFund || s.Balance() >= Currency())
        return {};
    return Format(QStringLiteral(" Uwaga: saldo funduszu %d r. jest ujemne (%s) - świadczenia przekraczają środki funduszu."), Year(),
                  FormatZloty(s.Balance()));
}

// Creates or changes the fund settings of the selected year. The editor is called before the right
// is tested, so a user without the edit right can still open the dialog to look, but then neither
// the reload nor the message about saving follows.
bool TfrmSocialFund::EditYear()
{
    TSocialFundYear year;
    FFund->FindYear(FCompany.Id, Year(), year);
    if (!FYearEditor(year) || !FCanEdit)
        return false;
    LoadFund();
    SetStatus(Format(QStringLiteral("Zapisano fundusz na %d r."), Year()));
    return true;
}

bool TfrmSocialFund::AddEntry()
{
    if (!FCanEdit)
        return false;
    const int year = Year();
    // Uses the summary left by the last LoadFund. Entries make sense only in a year for which the
    // company creates a fund, so the user is sent to the year's settings first.
    if (!FSummary.CreatesFund) {
        SetStatus(Format(QStringLiteral("Najpierw zapisz fundusz na %d r. (przycisk „Fundusz na rok”)."), year), true);
        return false;
    }
    TSocialFundEntry entry = NewSocialFundEntry(FCompany.Id, year, TSocialFundEntryKind::sfeTransfer);
    // The proposed date has to lie in the year being viewed: today when that is the current year,
    // otherwise 1 January of the viewed year.
    entry.EntryDate = year == YearOfDay(FToday) ? FToday : EncodeDate(year, 1, 1);
    // An editor may report success without having stored anything, so the id is checked too. A
    // record with id 0 is not announced as saved.
    if (!FEntryEditor(entry) || entry.Id == 0)
        return false;
    LoadFund();
    // LoadFund takes no id to select, so the new entry is looked up after the refill. The buttons
    // are then updated again for the row now focused.
    Refocus(FEntryView, entry.Id);
    UpdateButtons();
    SetStatus(Format(QStringLiteral("Zapisano: %s - %s."), SocialFundEntryKindCaption(entry.Kind), FormatZloty(entry.Amount)));
    return true;
}

// The edit step reports true only with the edit right, so closing a read-only view starts no
// reload and no message about saving. An entry changes the balance, which is why the whole fund
// summary is loaded again and not just the list.
bool TfrmSocialFund::EditEntry()
{
    return EditFocusedRecord(
        this, FEntries, SelectedEntryIndex(), QStringLiteral("Zaznacz zapis funduszu na liście."),
        [&](TSocialFundEntry& E) { return FEntryEditor(E) && FCanEdit; },
        [&](const TSocialFundEntry& E) {
            LoadFund();
            SetStatus(Format(QStringLiteral("Zapisano: %s - %s."), SocialFundEntryKindCaption(E.Kind), FormatZloty(E.Amount)));
        });
}

// The shared helper gets the right, the list, the selected position, the question, the delete call
// and the follow-up. The question names the kind and amount so that the user can recognise the
// entry.
bool TfrmSocialFund::DeleteEntry()
{
    return DeleteFocusedRecord(
        this, FCanDelete, FEntries, SelectedEntryIndex(), FConfirm,
        [](const TSocialFundEntry& E) {
            return Format(QStringLiteral("Usunąć zapis funduszu: %s - %s?"), SocialFundEntryKindCaption(E.Kind), FormatZloty(E.Amount));
        },
        [&](const TSocialFundEntry& E) { FFund->DeleteEntry(E.Id); },
        [&] {
            LoadFund();
            SetStatus(QStringLiteral("Usunięto zapis funduszu."));
        });
}

bool TfrmSocialFund::AddGrant(bool AGroup)
{
    if (!FCanEdit)
        return false;
    // Tests for an active type and not just for a non-empty list, because the dialog offers a new
    // grant active types only.
    if (std::none_of(FTypes.cbegin(), FTypes.cend(), [](const TSocialBenefitType& T) { return T.Active; })) {
        SetStatus(QStringLiteral("Najpierw dodaj rodzaj świadczenia (zakładka „Regulamin”)."), true);
        return false;
    }
    TSocialBenefitGrant grant = NewSocialBenefitGrant(FCompany.Id, 0);
    grant.PayYear = Year();
    // Proposes the current month in the current year. For any other year it proposes January,
    // since today's month has no special meaning there.
    grant.PayMonth = Year() == YearOfDay(FToday) ? MonthOfDay(FToday) : 1;
    QStringList skipped;
    // The id is required only for a single grant. A group save returns the common pattern, which
    // stands for many stored grants and has no id of its own to check.
    if (!FGrantEditor(grant, AGroup, skipped) || (!AGroup && grant.Id == 0))
        return false;
    // The user may have chosen another pay year in the dialog. Switching the year combo makes the
    // window show the year that holds the new grant, and the loads and the balance warning below
    // then use that year.
    if (grant.PayYear != 0 && grant.PayYear != Year())
        SelectYearItem(FYear, grant.PayYear);
    LoadFund();
    // Loads again even after a change of year, this time with the id, so that the new grant
    // becomes the selected row.
    LoadGrants(grant.Id);
    QString status = AGroup ? QStringLiteral("Zapisano świadczenia dla zaznaczonych pracowników.")
                            : Format(QStringLiteral("Zapisano świadczenie: %s - %s."), grant.PersonName, grant.TypeName);
    // In a group some people may have been passed over although others were saved, so the names
    // are added to the success message.
    if (!skipped.isEmpty())
        status += QStringLiteral(" Pominięto (bez prawa do świadczenia): ") + skipped.join(QStringLiteral("; ")) + u'.';
    SetStatus(status + BalanceWarning());
    return true;
}

// A stored grant is always opened in single mode, also when it was created for a group, so the
// skipped list is only there to satisfy the editor's signature. The fund is reloaded along with
// the grants because the amount affects the balance.
bool TfrmSocialFund::EditGrant()
{
    return EditFocusedRecord(
        this, FGrants, SelectedGrantIndex(), QStringLiteral("Zaznacz świadczenie na liście."),
        [&](TSocialBenefitGrant& G) {
            QStringList skipped;
            return FGrantEditor(G, false, skipped) && FCanEdit;
        },
        [&](const TSocialBenefitGrant& G) {
            LoadFund();
            LoadGrants(G.Id);
            SetStatus(Format(QStringLiteral("Zapisano świadczenie: %s."), G.PersonName) + BalanceWarning());
        });
}

// Removing a grant gives its amount back to the fund, so the summary is loaded again together with
// the list.
bool TfrmSocialFund::DeleteGrant()
{
    return DeleteFocusedRecord(
        this, FCanDelete, FGrants, SelectedGrantIndex(), FConfirm,
        [](const TSocialBenefitGrant& G) { return Format(QStringLiteral("Usunąć świadczenie: %s - %s?"), G.PersonName, G.TypeName); },
        [&](const TSocialBenefitGrant& G) { FFund->DeleteGrant(G.Id); },
        [&] {
            LoadFund();
            LoadGrants(0);
            SetStatus(QStringLiteral("Usunięto świadczenie."));
        });
}

// After the save the new type is selected in the grid by its id. FTypes is refreshed by the same
// load, so AddGrant can offer the type at once.
bool TfrmSocialFund::AddType()
{
    if (!FCanEdit)
        return false;
    TSocialBenefitType type = NewSocialBenefitType(FCompany.Id);
    if (!FTypeEditor(type) || type.Id == 0)
        return false;
    LoadTypes(type.Id);
    SetStatus(Format(QStringLiteral("Zapisano rodzaj świadczenia: %s."), type.Name));
    return true;
}

bool TfrmSocialFund::EditType()
{
    return EditFocusedRecord(
        this, FTypes, SelectedTypeIndex(), QStringLiteral("Zaznacz rodzaj świadczenia na liście."),
        [&](TSocialBenefitType& T) { return FTypeEditor(T) && FCanEdit; },
        [&](const TSocialBenefitType& T) {
            // The grants list shows the type's name, so it is reloaded too; otherwise it would
            // keep the old name after a rename.
            LoadTypes(0);
            LoadGrants(0);
            SetStatus(Format(QStringLiteral("Zapisano rodzaj świadczenia: %s."), T.Name));
        });
}

bool TfrmSocialFund::DeleteType()
{
    return DeleteFocusedRecord(
        this, FCanDelete, FTypes, SelectedTypeIndex(), FConfirm,
        [](const TSocialBenefitType& T) { return Format(QStringLiteral("Usunąć rodzaj świadczenia: %s?"), T.Name); },
        [&](const TSocialBenefitType& T) { FFund->DeleteBenefitType(T.Id); },
        [&] {
            LoadTypes(0);
            SetStatus(QStringLiteral("Usunięto rodzaj świadczenia."));
        });
}

// Starts with the viewed year and no person, so the user has to choose one in the dialog.
bool TfrmSocialFund::AddPrevious()
{
    if (!FCanEdit)
        return false;
    TSocialPreviousExemption exemption = NewSocialPreviousExemption(FCompany.Id, 0, Year());
    if (!FPreviousEditor(exemption) || exemption.Id == 0)
        return false;
    PreviousSaved(exemption);
    return true;
}

// Shared follow-up of adding and editing. The grants are loaded again as well, because saving an
// exemption recalculates the draft payrolls, and the grants grid shows the payout state of each
// benefit.
void TfrmSocialFund::PreviousSaved(const TSocialPreviousExemption& AExemption)
{
    LoadPrevious(AExemption.Id);
    LoadGrants(0);
    SetStatus(Format(QStringLiteral("Zapisano zwolnienie z poprzedniego programu: %s, %d r. - %s (listy robocze przeliczone)."),
                     AExemption.PersonName, AExemption.Year, FormatZloty(AExemption.Amount)));
}

bool TfrmSocialFund::EditPrevious()
{
    return EditFocusedRecord(this, FPrevious, SelectedPreviousIndex(), QStringLiteral("Zaznacz wpis na liście."),
                             [&](TSocialPreviousExemption& E) { return FPreviousEditor(E) && FCanEdit; },
                             [&](const TSocialPreviousExemption& E) { PreviousSaved(E); });
}

// Deleting an exemption also affects the draft payrolls, which the question tells the user
// beforehand. The grants are therefore reloaded along with this list.
bool TfrmSocialFund::DeletePrevious()
{
    return DeleteFocusedRecord(
        this, FCanDelete, FPrevious, SelectedPreviousIndex(), FConfirm,
        [](const TSocialPreviousExemption& E) {
            return Format(QStringLiteral("Usunąć zwolnienie wykorzystane u poprzedniego programu: %s, %d r.? Listy robocze zostaną przeliczone."),
                          E.PersonName, E.Year);
        },
        [&](const TSocialPreviousExemption& E) { FFund->DeletePreviousExemption(E.Id); },
        [&] {
            LoadPrevious(0);
            LoadGrants(0);
            SetStatus(QStringLiteral("Usunięto wpis zwolnienia z poprzedniego programu."));
        });
}

// Guarded by the right to edit employment data and not by the fund's own edit right. The filing
// date is preset to the window's day.
bool TfrmSocialFund::AddStatement()
{
    if (!FCanEditStatements)
        return false;
    TSocialIncomeStatement statement = NewSocialIncomeStatement(FCompany.Id, 0, Year());
    statement.FiledOn = FToday;
    if (!FStatementEditor(statement) || statement.Id == 0)
        return false;
    LoadStatements(statement.Id);
    SetStatus(Format(QStringLiteral("Zapisano oświadczenie: %s, %d r."), statement.PersonName, statement.Year));
    return true;
}

// Follows the same pattern as the other edits, but success depends on FCanEditStatements, the
// right that also decided whether the dialog was read-only.
bool TfrmSocialFund::EditStatement()
{
    return EditFocusedRecord(
        this, FStatements, SelectedStatementIndex(), QStringLiteral("Zaznacz oświadczenie na liście."),
        [&](TSocialIncomeStatement& S) { return FStatementEditor(S) && FCanEditStatements; },
        [&](const TSocialIncomeStatement& S) {
            LoadStatements(S.Id);
            SetStatus(Format(QStringLiteral("Zapisano oświadczenie: %s, %d r."), S.PersonName, S.Year));
        });
}

bool TfrmSocialFund::DeleteStatement()
{
    return DeleteFocusedRecord(
        this, FCanDeleteStatements, FStatements, SelectedStatementIndex(), FConfirm,
        [](const TSocialIncomeStatement& S) { return Format(QStringLiteral("Usunąć oświadczenie: %s, %d r.?"), S.PersonName, S.Year); },
        [&](const TSocialIncomeStatement& S) { FFund->DeleteStatement(S.Id); },
        [&] {
            LoadStatements(0);
            SetStatus(QStringLiteral("Usunięto oświadczenie."));
        });
}

// Removes the income statements that are no longer needed and returns how many were deleted. The
// result is 0 without the right, with nothing due, after a refusal by the user and when the store
// rejects the deletion, so a caller cannot tell these cases apart by the number.
int TfrmSocialFund::ReviewStatements()
{
    if (!FCanDeleteStatements)
        return 0;
    const TSocialIncomeStatements due = FFund->StatementsForReview(FCompany.Id, FToday);
    if (due.isEmpty()) {
        SetStatus(QStringLiteral("Przegląd danych: wszystkie oświadczenia są potrzebne - nic do usunięcia."));
        return 0;
    }
    if (!FConfirm(Format(QStringLiteral("Przegląd danych funduszu: usunąć %d zbędnych oświadczeń o dochodach (lata, które minęły, bez świadczeń, "
                                        "i starsze niż %d lat)?"),
                         int(due.size()), StatementKeptYears)))
        return 0;
    // The ids come from the list whose size the question gave, so what is deleted is what the user
    // agreed to, even if another statement has become due in the meantime.
    QList<qint32> ids;
    for (const TSocialIncomeStatement& s : due)
        ids << s.Id;
    int deleted = 0;
    // The count is assigned inside the lambda, so it is meaningful only when the call was not
    // refused. On a refusal the list is left as loaded.
    if (!ShowStoreRefusal(this, [&] { deleted = FFund->DeleteStatements(FCompany.Id, ids); }))
        return 0;
    LoadStatements(0);
    SetStatus(Format(QStringLiteral("Przegląd danych %s: usunięto oświadczeń - %d."), DateToText(FToday), deleted));
    return deleted;
}

// Builds the printout from FSummary and FGrants without asking the repository, so it shows the
// same figures as the screen. Both must have been loaded for the selected year, which YearChanged
// takes care of.
TPrintDocument TfrmSocialFund::Report() const
{
    TPrintDocument document =
        TPrintDocument::Make(QStringLiteral("Zakładowy fundusz świadczeń socjalnych"), Format(QStringLiteral("%s - %d r."), FCompany.ShortName, Year()), true);
    const TSocialFundSummary& s = FSummary;
    TPrintSection fund = TPrintSection::Make(QStringLiteral("Fundusz"));
    fund.AddPair(QStringLiteral("Firma tworzy fundusz"), s.CreatesFund ? QStringLiteral("tak") : QStringLiteral("nie"));
    fund.AddPair(QStringLiteral("Etaty (średniorocznie / 1 stycznia)"), FteText(s.Employees) + QStringLiteral(" / ") + FteText(s.EmployeesOnJanuary));
    fund.AddPair(QStringLiteral("Odpis na pełny etat"), PrintAmount(s.WriteOffPerEmployee));
    fund.AddPair(QStringLiteral("Odpis podstawowy i zwiększenia"), PrintAmount(s.TotalWriteOff()));
    fund.AddPair(QStringLiteral("Wpłacono (do 31 maja)"), PrintAmount(s.Transferred) + QStringLiteral(" (") + PrintAmount(s.TransferredByMay) + u')');
    fund.AddPair(QStringLiteral("Saldo z poprzedniego roku"), PrintAmount(s.OpeningBalance));
    fund.AddPair(QStringLiteral("Inne wpływy"), PrintAmount(s.OtherIncome));
    fund.AddPair(QStringLiteral("Świadczenia"), PrintAmount(s.Benefits));
    fund.AddPair(QStringLiteral("Inne wydatki"), PrintAmount(s.OtherExpenses));
    fund.AddPair(QStringLiteral("Saldo"), PrintAmount(s.Balance()));
    AddPrintSection(document, fund);

    // The table has six columns, so each row, the placeholder row and the total have to supply six
    // cells in this order. Cells without content are passed as empty strings.
    TPrintSection benefits = TPrintSection::Make(QStringLiteral("Świadczenia"));
    benefits.AddColumn(QStringLiteral("Pracownik"), 24, TPrintAlign::paLeft);
    benefits.AddColumn(QStringLiteral("Rodzaj świadczenia"), 22, TPrintAlign::paLeft);
    benefits.AddColumn(QStringLiteral("Forma"), 18, TPrintAlign::paLeft);
    benefits.AddColumn(QStringLiteral("Lista płac za"), 10, TPrintAlign::paCenter);
    benefits.AddColumn(QStringLiteral("Kwota"), 12, TPrintAlign::paRight);
    benefits.AddColumn(QStringLiteral("Stan"), 22, TPrintAlign::paLeft);
    for (const TSocialBenefitGrant& g : FGrants)
        benefits.AddRow({g.PersonName, g.TypeName, SocialBenefitFormCaption(g.Form), PrintMonth(g.PayYear, g.PayMonth), PrintAmount(g.Amount),
                         g.PayoutText()});
    // An empty list prints one row saying that there are no benefits, and no total, so the section
    // does not look cut off.
    if (FGrants.isEmpty())
        benefits.AddRow({QStringLiteral("brak świadczeń"), {}, {}, {}, {}, {}});
    else
        benefits.AddTotal({QStringLiteral("Razem"), {}, {}, {}, PrintAmount(SocialTotalAmount(FGrants)), {}});
    benefits.Notes = QStringLiteral("Świadczenia z funduszu według kryterium socjalnego - bez składek ZUS (§ 2 ust. 1 pkt 19 rozporządzenia "
                                    "składkowego); PIT - zwolnione łącznie do 1000 zł w roku (art. 21 ust. 1 pkt 67 ustawy o PIT), bony i "
                                    "karty podarunkowe - od całości.");
    AddPrintSection(document, benefits);
    return document;
}
