#include "payroll/additions/windows/uSocialFundForm.h"

#include "payroll/additions/uSocialFundRepository.h"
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
#include "ui/uAppFieldValues.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>

#include <cmath>

namespace {

const QString FundSubtitle = QStringLiteral("Zakładowy fundusz świadczeń socjalnych");
const QString FundReadOnly = QStringLiteral("Tylko podgląd.");
// 50 full-time equivalents on 1 January make the fund obligatory.
const Currency ObligatoryFundFte = Currency::FromInt(50);

QStringList PersonItems(const TContractPersons& APersons)
{
    QStringList items;
    for (const TContractPerson& p : APersons)
        items << Format(QStringLiteral("%s (PESEL %s)"), p.LastFirstName(), p.Pesel);
    return items;
}

QStringList FormItems()
{
    QStringList items;
    for (const TSocialBenefitForm f :
         {TSocialBenefitForm::sbfCash, TSocialBenefitForm::sbfFundTransfer, TSocialBenefitForm::sbfInKind, TSocialBenefitForm::sbfVoucher})
        items << SocialBenefitFormCaption(f);
    return items;
}

void EnableAll(TAppCodeForm* AForm, std::initializer_list<QWidget*> AControls, bool AEnabled)
{
    for (QWidget* w : AControls)
        AForm->SetControlEnabled(w, AEnabled);
}

// The person list of a fund dialog on the record's person (nothing chosen when it is not offered).
TFilterComboBox* AddPersonCombo(TAppCodeForm* AForm, TLayoutGroup* AParent, const TContractPersons& APersons, qint32 APersonId)
{
    TFilterComboBox* combo = AForm->AddSearchCombo(AParent, QStringLiteral("Pracownik:"), PersonItems(APersons));
    combo->setCurrentIndex(TContractPersonArrayHelper::IndexOf(APersons, APersonId));
    return combo;
}

TFilterComboBox* AddYearCombo(TAppCodeForm* AForm, TLayoutGroup* AParent, const QString& ACaption, int AYear)
{
    TFilterComboBox* combo = AForm->AddCombo(AParent, ACaption, FundYearItems(Date()), 80);
    SelectYearItem(combo, AYear != 0 ? AYear : YearOfDay(Date()));
    return combo;
}

qint32 ComboPersonId(const QComboBox* ACombo, const TContractPersons& APersons)
{
    const int index = ACombo->currentIndex();
    return index >= 0 && index < APersons.size() ? APersons[index].Id : 0;
}

} // namespace

QString FteText(Currency AFte) { return FormatFloat(QStringLiteral("0.00"), AFte.ToDouble()); }

TContractPersons FundPersons(TPayrollRepository& ARepository, qint32 ACompanyId, qint32 APersonId)
{
    QSet<qint32> employed;
    for (const TEmploymentContract& c : ARepository.GetContracts(ACompanyId, 0))
        employed.insert(c.PersonId);
    TContractPersons persons;
    for (const TContractPerson& p : ARepository.GetEmployees(ACompanyId, true))
        if (employed.contains(p.Id) || p.Id == APersonId)
            TContractPersonArrayHelper::Add(persons, p);
    return persons;
}

// ---------------------------------------------------------------------------------------------------------------

TfrmSocialFundYear::TfrmSocialFundYear(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialFundYear& AYear, const QString& AUserName,
                                       bool ACanEdit)
    : TAppCodeForm(AOwner, Format(QStringLiteral("Fundusz socjalny na %d r."), AYear.Year), FundSubtitle), FFund(AFund), FYear(AYear),
      FUserName(AUserName), FCanEdit(ACanEdit)
{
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
    FNotes = AddMemo(Body(), QStringLiteral("Uwagi:"), 30);

    const TSocialFundSummary summary = FFund->Summary(AYear.CompanyId, AYear.Year);
    const QString obligation =
        summary.EmployeesOnJanuary < ObligatoryFundFte
            ? QStringLiteral("fundusz nieobowiązkowy (mniej niż 50 etatów - pracodawca może tworzyć fundusz albo wypłacać świadczenie urlopowe)")
            : QStringLiteral("fundusz obowiązkowy (co najmniej 50 etatów - art. 3 ust. 1)");
    FInfo = AddLabel(Body(),
                     Format(QStringLiteral("Etaty z umów o pracę w %d r.: średniorocznie %s, 1 stycznia %s - %s. Odpis podstawowy: 37,5%% "
                                           "przeciętnego wynagrodzenia miesięcznego w gospodarce narodowej w roku poprzednim albo w drugim "
                                           "półroczu roku poprzedniego, jeżeli było wyższe (art. 5 ust. 2 ustawy o ZFŚS; 2026 r.: 7 848,60 zł - "
                                           "odpis 2 943,23 zł). Na rachunek funduszu: co najmniej 75%% odpisu do 31 maja, całość z zwiększeniami "
                                           "do 30 września (art. 6 ust. 2). Do końca roku odpis koryguje się do faktycznej średniorocznej "
                                           "liczby etatów."),
                            AYear.Year, FteText(summary.EmployeesComputed), FteText(summary.EmployeesOnJanuary), obligation),
                     true);
    AddEntryFooter(FCanEdit, [this] { return Save(); });

    FCreates->setChecked(AYear.CreatesFund);
    SetCurrencyEditValue(FBase, AYear.BaseWage);
    SetCurrencyEditValue(FWriteOff, AYear.WriteOffPerEmployee);
    SetCurrencyEditValue(FEmployees, AYear.Employees);
    SetCurrencyEditValue(FIncrease, AYear.Increase);
    SetCurrencyEditValue(FOpening, AYear.OpeningBalance);
    FNotes->setPlainText(AYear.Notes);
    EnableAll(this, {FCreates, FBase, FWriteOff, FEmployees, FIncrease, FOpening, FNotes}, FCanEdit);
    if (!FCanEdit)
        SetStatus(FundReadOnly);
}

bool TfrmSocialFundYear::Execute(TSocialFundRepository* AFund, TSocialFundYear& AYear, const QString& AUserName, bool ACanEdit)
{
    TfrmSocialFundYear dialog(nullptr, AFund, AYear, AUserName, ACanEdit);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AYear = dialog.FYear;
    return true;
}

TSocialFundYear TfrmSocialFundYear::ReadYear() const
{
    TSocialFundYear y = FYear;
    y.CreatesFund = FCreates->isChecked();
    y.BaseWage = NumberEditAmount(FBase);
    y.WriteOffPerEmployee = NumberEditAmount(FWriteOff);
    y.Employees = NumberEditAmount(FEmployees);
    y.Increase = NumberEditAmount(FIncrease);
    y.OpeningBalance = NumberEditAmount(FOpening);
    y.Notes = FNotes->toPlainText().trimmed();
    return y;
}

void TfrmSocialFundYear::ApplyWriteOff() { SetCurrencyEditValue(FWriteOff, SocialFundWriteOffPerFte(NumberEditAmount(FBase))); }

void TfrmSocialFundYear::ApplyOpeningBalance()
{
    SetCurrencyEditValue(FOpening, FFund->PreviousBalance(FYear.CompanyId, FYear.Year));
    SetStatus(Format(QStringLiteral("Saldo z rozliczenia funduszu %d r.: %s."), FYear.Year - 1, FormatZloty(NumberEditAmount(FOpening))));
}

bool TfrmSocialFundYear::Save()
{
    return FCanEdit &&
           SaveValidated(this, ReadYear(), FYear, ValidateSocialFundYear, [this](TSocialFundYear& AYear) { FFund->SaveYear(AYear, FUserName); });
}

// ---------------------------------------------------------------------------------------------------------------

TfrmSocialFundEntry::TfrmSocialFundEntry(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialFundEntry& AEntry,
                                         const QString& AUserName, bool ACanEdit)
    : TAppCodeForm(AOwner, AEntry.Id != 0 ? QStringLiteral("Zapis funduszu") : QStringLiteral("Nowy zapis funduszu"),
                   Format(QStringLiteral("Zakładowy fundusz świadczeń socjalnych - %d r."), AEntry.Year)),
      FFund(AFund), FEntry(AEntry), FUserName(AUserName), FCanEdit(ACanEdit)
{
    if (!AFund)
        throw EArgumentNilException(QStringLiteral("Okno zapisu funduszu wymaga repozytorium ZFŚS."));
    resize(620, height());
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Zapis"));
    QStringList kinds;
    for (const TSocialFundEntryKind k : {TSocialFundEntryKind::sfeTransfer, TSocialFundEntryKind::sfeIncome, TSocialFundEntryKind::sfeExpense})
        kinds << SocialFundEntryKindCaption(k);
    FKind = AddCombo(group, QStringLiteral("Rodzaj:"), kinds);
    TLayoutGroup* panel = AddPanel(group, TLayoutDirection::Horizontal);
    FDate = AddDate(panel, QStringLiteral("Data:"));
    FAmount = AddNumber(panel, QStringLiteral("Kwota:"), 2, 120);
    FDescription = AddText(group, QStringLiteral("Opis:"), 200);
    AddLabel(group,
             QStringLiteral("Świadczenia przyznane w programie są wydatkami funduszu bez osobnego zapisu. Wpłaty odpisu liczą się do terminów "
                            "31 maja (75% odpisu podstawowego) i 30 września (całość)."),
             true);
    AddEntryFooter(FCanEdit, [this] { return Save(); });

    FKind->setCurrentIndex(int(AEntry.Kind));
    SetDateEditValue(FDate, AEntry.EntryDate);
    SetCurrencyEditValue(FAmount, AEntry.Amount);
    FDescription->setText(AEntry.Description);
    EnableAll(this, {FKind, FDate, FAmount, FDescription}, FCanEdit);
    if (!FCanEdit)
        SetStatus(FundReadOnly);
}

bool TfrmSocialFundEntry::Execute(TSocialFundRepository* AFund, TSocialFundEntry& AEntry, const QString& AUserName, bool ACanEdit)
{
    TfrmSocialFundEntry dialog(nullptr, AFund, AEntry, AUserName, ACanEdit);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AEntry = dialog.FEntry;
    return true;
}

TSocialFundEntry TfrmSocialFundEntry::ReadEntry() const
{
    TSocialFundEntry e = FEntry;
    e.Kind = FKind->currentIndex() >= 0 ? TSocialFundEntryKind(FKind->currentIndex()) : TSocialFundEntryKind::sfeTransfer;
    e.EntryDate = DateEditValue(FDate);
    e.Amount = NumberEditAmount(FAmount);
    e.Description = FDescription->text().trimmed();
    return e;
}

bool TfrmSocialFundEntry::Save()
{
    return FCanEdit && SaveValidated(this, ReadEntry(), FEntry, ValidateSocialFundEntry,
                                     [this](TSocialFundEntry& AEntry) { FFund->SaveEntry(AEntry, FUserName); });
}

// ---------------------------------------------------------------------------------------------------------------

TfrmSocialBenefitType::TfrmSocialBenefitType(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialBenefitType& AType,
                                             const QString& AUserName, bool ACanEdit)
    : TAppCodeForm(AOwner, AType.Id != 0 ? QStringLiteral("Rodzaj świadczenia") : QStringLiteral("Nowy rodzaj świadczenia"),
                   AType.Name.isEmpty() ? QStringLiteral("Regulamin funduszu socjalnego") : AType.Name),
      FFund(AFund), FType(AType), FUserName(AUserName), FCanEdit(ACanEdit)
{
    if (!AFund)
        throw EArgumentNilException(QStringLiteral("Okno rodzaju świadczenia wymaga repozytorium ZFŚS."));
    resize(820, height());
    FThresholds = SortedThresholds(AType.Thresholds);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Rodzaj świadczenia"));
    FName = AddText(group, QStringLiteral("Nazwa (składnik listy płac):"), 100);
    TLayoutGroup* panel = AddPanel(group, TLayoutDirection::Horizontal);
    FForm = AddCombo(panel, QStringLiteral("Forma:"), FormItems(), 280);
    FNoStatement = AddCombo(panel, QStringLiteral("Bez oświadczenia o dochodach:"),
                            {SocialNoStatementRuleCaption(TSocialNoStatementRule::snsLowestAmount),
                             SocialNoStatementRuleCaption(TSocialNoStatementRule::snsNoRight)},
                            220);
    FActive = AddCheck(group, QStringLiteral("Aktywny (do wyboru przy przyznawaniu świadczeń)"));

    TLayoutGroup* thresholds = AddGroup(Body(), QStringLiteral("Progi dochodu na osobę w rodzinie (miesięcznie)"));
    TLayoutGroup* editors = AddPanel(thresholds, TLayoutDirection::Horizontal);
    FIncomeTo = AddNumber(editors, QStringLiteral("Dochód do (0 - bez górnej granicy):"), 2, 120);
    FAmount = AddNumber(editors, QStringLiteral("Kwota świadczenia:"), 2, 120);
    FAddButton = AddButton(editors, QStringLiteral("Dodaj próg"), TAppIcon::aiAdd,
                           [this] { AddThreshold(NumberEditAmount(FIncomeTo), NumberEditAmount(FAmount)); });
    FDeleteButton = AddButton(editors, QStringLiteral("Usuń próg"), TAppIcon::aiMinus, [this] { DeleteThreshold(FocusedGridRow(FView)); });
    FView = AddGrid(thresholds, 150);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Dochód na osobę"), TGridValueType::String, 220);
    TGridColumn* amount = AddGridColumn(FView, QStringLiteral("Kwota świadczenia"), TGridValueType::Currency, 140);
    SetColumnDisplayFormat(amount, QStringLiteral(",0.00"));
    ExcludeFromAutoSummary(amount);
    AddLabel(thresholds,
             QStringLiteral("Świadczenia z funduszu przyznaje się według sytuacji życiowej, rodzinnej i materialnej osoby (kryterium socjalne - "
                            "art. 8 ust. 1 ustawy o ZFŚS); świadczenie bez oceny sytuacji (wszystkim po równo) może zostać oskładkowane. Bony i "
                            "karty podarunkowe - PIT od całości (art. 21 ust. 1 pkt 67 ustawy o PIT)."),
             true);
    FNotes = AddMemo(Body(), QStringLiteral("Uwagi:"), 30);
    AddEntryFooter(FCanEdit, [this] { return Save(); });

    FName->setText(AType.Name);
    FForm->setCurrentIndex(int(AType.Form));
    FNoStatement->setCurrentIndex(int(AType.NoStatement));
    FActive->setChecked(AType.Active);
    FNotes->setPlainText(AType.Notes);
    ShowThresholds();
    EnableAll(this, {FName, FForm, FNoStatement, FActive, FIncomeTo, FAmount, FNotes}, FCanEdit);
    if (!FCanEdit)
        SetStatus(FundReadOnly);
}

bool TfrmSocialBenefitType::Execute(TSocialFundRepository* AFund, TSocialBenefitType& AType, const QString& AUserName, bool ACanEdit)
{
    TfrmSocialBenefitType dialog(nullptr, AFund, AType, AUserName, ACanEdit);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AType = dialog.FType;
    return true;
}

bool TfrmSocialBenefitType::AddThreshold(Currency AIncomeTo, Currency AAmount)
{
    if (!FCanEdit)
        return false;
    if (AIncomeTo < Currency() || AAmount < Currency()) {
        SetStatus(QStringLiteral("Dochód i kwota progu nie mogą być ujemne."), true);
        return false;
    }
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

void TfrmSocialBenefitType::DeleteThreshold(int AIndex)
{
    if (!FCanEdit || AIndex < 0 || AIndex >= FThresholds.size())
        return;
    FThresholds.removeAt(AIndex);
    ShowThresholds();
}

void TfrmSocialBenefitType::ShowThresholds()
{
    FView->BeginUpdate();
    SetGridRowCount(FView, int(FThresholds.size()));
    for (int i = 0; i < FThresholds.size(); ++i) {
        const TSocialBenefitThreshold& t = FThresholds[i];
        const QString bound = t.IncomeTo != Currency() ? QStringLiteral("do ") + FormatZloty(t.IncomeTo)
                              : i == 0                 ? QStringLiteral("bez progu")
                                                       : QStringLiteral("powyżej poprzedniego progu");
        SetGridValue(FView, i, 0, bound);
        SetGridValue(FView, i, 1, QVariant::fromValue(t.Amount));
    }
    FView->EndUpdate();
}

TSocialBenefitType TfrmSocialBenefitType::ReadType() const
{
    TSocialBenefitType t = FType;
    t.Name = FName->text().trimmed();
    t.Form = FForm->currentIndex() >= 0 ? TSocialBenefitForm(FForm->currentIndex()) : TSocialBenefitForm::sbfCash;
    t.NoStatement = FNoStatement->currentIndex() >= 0 ? TSocialNoStatementRule(FNoStatement->currentIndex())
                                                      : TSocialNoStatementRule::snsLowestAmount;
    t.Active = FActive->isChecked();
    t.Notes = FNotes->toPlainText().trimmed();
    t.Thresholds = FThresholds;
    return t;
}

bool TfrmSocialBenefitType::Save()
{
    return FCanEdit && SaveValidated(this, ReadType(), FType, ValidateSocialBenefitType,
                                     [this](TSocialBenefitType& AType) { FFund->SaveBenefitType(AType, FUserName); });
}

// ---------------------------------------------------------------------------------------------------------------

TfrmSocialIncomeStatement::TfrmSocialIncomeStatement(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialIncomeStatement& AStatement,
                                                     const QString& AUserName, bool ACanEdit)
    : TAppCodeForm(AOwner, AStatement.Id != 0 ? QStringLiteral("Oświadczenie o dochodach") : QStringLiteral("Nowe oświadczenie o dochodach"),
                   AStatement.PersonName.isEmpty() ? FundSubtitle : AStatement.PersonName),
      FFund(AFund), FStatement(AStatement), FUserName(AUserName), FCanEdit(ACanEdit)
{
    if (!AFund)
        throw EArgumentNilException(QStringLiteral("Okno oświadczenia wymaga repozytorium ZFŚS."));
    resize(720, height());
    FPersons = FundPersons(FFund->Payroll(), AStatement.CompanyId, AStatement.PersonId);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Oświadczenie"));
    FPerson = AddPersonCombo(this, group, FPersons, AStatement.PersonId);
    TLayoutGroup* when = AddPanel(group, TLayoutDirection::Horizontal);
    FYear = AddYearCombo(this, when, QStringLiteral("Rok:"), AStatement.Year);
    FFiledOn = AddDate(when, QStringLiteral("Złożone dnia:"));
    TLayoutGroup* income = AddPanel(group, TLayoutDirection::Horizontal);
    FIncome = AddNumber(income, QStringLiteral("Dochód na osobę w rodzinie (miesięcznie):"), 2, 120);
    FFamily = AddNumber(income, QStringLiteral("Liczba osób w rodzinie:"), 0, 70);
    FNotes = AddMemo(group, QStringLiteral("Uwagi:"), 30);
    AddLabel(group,
             QStringLiteral("Dane osobowe do funduszu udostępnia się w formie oświadczenia (art. 8 ust. 1a ustawy o ZFŚS); pracodawca przegląda "
                            "je nie rzadziej niż raz w roku i usuwa zbędne (zakładka „Oświadczenia” - przegląd danych)."),
             true);
    AddEntryFooter(FCanEdit, [this] { return Save(); });

    SetDateEditValue(FFiledOn, AStatement.FiledOn);
    SetCurrencyEditValue(FIncome, AStatement.IncomePerPerson);
    FFamily->SetValue(AStatement.FamilySize);
    FNotes->setPlainText(AStatement.Notes);
    EnableAll(this, {FPerson, FYear, FFiledOn, FIncome, FFamily, FNotes}, FCanEdit);
    if (!FCanEdit)
        SetStatus(FundReadOnly);
}

bool TfrmSocialIncomeStatement::Execute(TSocialFundRepository* AFund, TSocialIncomeStatement& AStatement, const QString& AUserName,
                                        bool ACanEdit)
{
    TfrmSocialIncomeStatement dialog(nullptr, AFund, AStatement, AUserName, ACanEdit);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AStatement = dialog.FStatement;
    return true;
}

TSocialIncomeStatement TfrmSocialIncomeStatement::ReadStatement() const
{
    TSocialIncomeStatement s = FStatement;
    s.PersonId = ComboPersonId(FPerson, FPersons);
    s.Year = ComboYear(FYear, 0);
    s.FiledOn = DateEditValue(FFiledOn);
    s.IncomePerPerson = NumberEditAmount(FIncome);
    s.FamilySize = int(std::llround(NumberEditAmount(FFamily).ToDouble()));
    s.Notes = FNotes->toPlainText().trimmed();
    return s;
}

bool TfrmSocialIncomeStatement::Save()
{
    return FCanEdit && SaveValidated(this, ReadStatement(), FStatement, ValidateSocialIncomeStatement,
                                     [this](TSocialIncomeStatement& AStatement) { FFund->SaveStatement(AStatement, FUserName); });
}

// ---------------------------------------------------------------------------------------------------------------

TfrmSocialPreviousExemption::TfrmSocialPreviousExemption(QWidget* AOwner, TSocialFundRepository* AFund,
                                                         const TSocialPreviousExemption& AExemption, const QString& AUserName, bool ACanEdit)
    : TAppCodeForm(AOwner, QStringLiteral("Zwolnienie z PIT u poprzedniego programu"),
                   AExemption.PersonName.isEmpty() ? QStringLiteral("Świadczenia z ZFŚS - przejście w trakcie roku") : AExemption.PersonName),
      FFund(AFund), FExemption(AExemption), FUserName(AUserName), FCanEdit(ACanEdit)
{
    if (!AFund)
        throw EArgumentNilException(QStringLiteral("Okno zwolnienia z poprzedniego programu wymaga repozytorium ZFŚS."));
    FLoading = true;
    resize(720, height());
    FPersons = FundPersons(FFund->Payroll(), AExemption.CompanyId, AExemption.PersonId);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Zwolnienie wykorzystane przed przejściem do programu"));
    FPerson = AddPersonCombo(this, group, FPersons, AExemption.PersonId);
    TLayoutGroup* panel = AddPanel(group, TLayoutDirection::Horizontal);
    FYear = AddYearCombo(this, panel, QStringLiteral("Rok podatkowy:"), AExemption.Year);
    FAmount = AddNumber(panel, QStringLiteral("Zwolnione świadczenia z ZFŚS:"), 2, 120);
    FNotes = AddMemo(group, QStringLiteral("Uwagi:"), 30);
    FInfo = AddLabel(group, QString(), true);
    AddEntryFooter(FCanEdit, [this] { return Save(); });

    SetCurrencyEditValue(FAmount, AExemption.Amount);
    FNotes->setPlainText(AExemption.Notes);
    EnableAll(this, {FPerson, FYear, FAmount, FNotes}, FCanEdit);
    connect(FPerson, &QComboBox::currentIndexChanged, this, [this] { UpdateInfo(); });
    connect(FYear, &QComboBox::currentIndexChanged, this, [this] { UpdateInfo(); });
    connect(FAmount, &TNumberEdit::ValueChanged, this, [this] { UpdateInfo(); });
    FLoading = false;
    UpdateInfo();
    if (!FCanEdit)
        SetStatus(FundReadOnly);
}

bool TfrmSocialPreviousExemption::Execute(TSocialFundRepository* AFund, TSocialPreviousExemption& AExemption, const QString& AUserName,
                                          bool ACanEdit)
{
    TfrmSocialPreviousExemption dialog(nullptr, AFund, AExemption, AUserName, ACanEdit);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AExemption = dialog.FExemption;
    return true;
}

TSocialPreviousExemption TfrmSocialPreviousExemption::ReadExemption() const
{
    TSocialPreviousExemption e = FExemption;
    e.PersonId = ComboPersonId(FPerson, FPersons);
    e.Year = ComboYear(FYear, 0);
    e.Amount = NumberEditAmount(FAmount);
    e.Notes = FNotes->toPlainText().trimmed();
    return e;
}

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
        e.ProgramExempt = FFund->ProgramExempt(e.PersonId, e.Year);
        text += Format(QStringLiteral(" Na listach płac programu w %d r. zwolniono %s; pozostały limit: %s."), e.Year,
                       FormatZloty(e.ProgramExempt), FormatZloty(e.Remaining()));
    }
    SetPlainLabelText(FInfo, text);
}

bool TfrmSocialPreviousExemption::Save()
{
    return FCanEdit && SaveValidated(this, ReadExemption(), FExemption, ValidateSocialPreviousExemption,
                                     [this](TSocialPreviousExemption& AExemption) { FFund->SavePreviousExemption(AExemption, FUserName); });
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

enum TGroupColumn { gcId, gcSelected, gcName, gcPesel };

QString GrantTitle(const TSocialBenefitGrant& AGrant, bool AGroup)
{
    if (AGroup)
        return QStringLiteral("Świadczenie dla grupy pracowników");
    return AGrant.Id != 0 ? QStringLiteral("Świadczenie z funduszu socjalnego") : QStringLiteral("Nowe świadczenie z funduszu socjalnego");
}

} // namespace

TfrmSocialBenefitGrant::TfrmSocialBenefitGrant(QWidget* AOwner, TSocialFundRepository* AFund, const TCompany& ACompany,
                                               const TSocialBenefitGrant& AGrant, const QString& AUserName, bool ACanEdit, bool AGroup)
    : TAppCodeForm(AOwner, GrantTitle(AGrant, AGroup), AGrant.PersonName.isEmpty() ? ACompany.ShortName : AGrant.PersonName), FFund(AFund),
      FCompany(ACompany), FGrant(AGrant), FUserName(AUserName), FCanEdit(ACanEdit), FGroup(AGroup)
{
    if (!AFund)
        throw EArgumentNilException(QStringLiteral("Okno świadczenia wymaga repozytorium ZFŚS."));
    FLoading = true;
    FAutoAmount = AGrant.Id == 0;
    resize(900, height());
    const TDateTime today = Date();
    const int payYear = AGrant.PayYear != 0 ? AGrant.PayYear : YearOfDay(today);
    const int payMonth = AGrant.PayMonth != 0 ? AGrant.PayMonth : MonthOfDay(today);

    for (const TSocialBenefitType& t : FFund->GetBenefitTypes(FCompany.Id, false))
        if (t.Active || t.Id == AGrant.BenefitTypeId)
            FTypes.append(t);
    if (!FGroup)
        FPersons = FundPersons(FFund->Payroll(), FCompany.Id, AGrant.PersonId);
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
    FGrantDate = AddDate(money, QStringLiteral("Przyznane dnia:"));
    TLayoutGroup* pay = AddPanel(group, TLayoutDirection::Horizontal);
    FPayYear = AddCombo(pay, QStringLiteral("Lista płac za:"), FundYearItems(today), 80);
    FPayMonth = AddCombo(pay, QString(), MonthNameItems(), 120);
    FPayroll = AddCombo(pay, QStringLiteral("Lista:"), {}, 260);
    FNotes = AddMemo(group, QStringLiteral("Uwagi:"), 30);
    FPreview = AddLabel(group, QString(), true);
    if (FGroup) {
        TLayoutGroup* persons = AddGroup(Body(), QStringLiteral("Pracownicy z umową o pracę w miesiącu listy płac"));
        TLayoutGroup* buttons = AddPanel(persons, TLayoutDirection::Horizontal);
        AddButton(buttons, QStringLiteral("Zaznacz / odznacz"), TAppIcon::aiOk, [this] { ToggleFocused(); });
        AddButton(buttons, QStringLiteral("Zaznacz wszystkich"), TAppIcon::aiOkAll, [this] { SelectAll(); });
        AddButton(buttons, QStringLiteral("Odznacz wszystkich"), TAppIcon::aiNo, [this] { SelectNone(); });
        FView = AddGrid(persons, 240);
        SetupReadOnlyGrid(FView);
        AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
        AddGridColumn(FView, QStringLiteral("Świadczenie"), TGridValueType::Boolean, 90);
        AddGridColumn(FView, QStringLiteral("Pracownik"), TGridValueType::String, 220);
        AddGridColumn(FView, QStringLiteral("PESEL"), TGridValueType::String, 100);
        BindGridActions(FView, {[this] { ToggleFocused(); }, {}, {}});
    }
    AddEntryFooter(FCanEdit, [this] { return Save(); });

    const int typeIndex = SocialIndexOf(FTypes, AGrant.BenefitTypeId);
    FType->setCurrentIndex(typeIndex >= 0 ? typeIndex : (FTypes.isEmpty() ? -1 : 0));
    if (FPerson)
        FPerson->setCurrentIndex(TContractPersonArrayHelper::IndexOf(FPersons, AGrant.PersonId));
    TSocialBenefitType type;
    const TSocialBenefitForm form = AGrant.Id != 0 ? AGrant.Form : SelectedType(type) ? type.Form : TSocialBenefitForm::sbfCash;
    FForm->setCurrentIndex(int(form));
    SetCurrencyEditValue(FAmount, AGrant.Amount);
    SetDateEditValue(FGrantDate, AGrant.GrantDate != 0 ? AGrant.GrantDate : today);
    SelectYearItem(FPayYear, payYear);
    FPayMonth->setCurrentIndex(payMonth - 1);
    LoadPayrolls();
    LoadGroupPersons();
    FNotes->setPlainText(AGrant.Notes);
    EnableAll(this, {FType, FForm, FAmount, FGrantDate, FPayYear, FPayMonth, FPayroll, FNotes}, FCanEdit);
    if (FPerson)
        SetControlEnabled(FPerson, FCanEdit);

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
    if (!FGroup && AGrant.Id == 0)
        ApplySuggestedAmount();
    UpdatePreview();
    if (!FCanEdit)
        SetStatus(FundReadOnly);
}

bool TfrmSocialBenefitGrant::Execute(TSocialFundRepository* AFund, const TCompany& ACompany, TSocialBenefitGrant& AGrant,
                                     const QString& AUserName, bool ACanEdit, bool AGroup, QStringList& ASkipped)
{
    ASkipped.clear();
    TfrmSocialBenefitGrant dialog(nullptr, AFund, ACompany, AGrant, AUserName, ACanEdit, AGroup);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AGrant = dialog.FGrant;
    ASkipped = dialog.FSkipped;
    return true;
}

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

qint32 TfrmSocialBenefitGrant::SelectedPersonId() const { return FGroup ? 0 : ComboPersonId(FPerson, FPersons); }

int TfrmSocialBenefitGrant::PayYear() const { return ComboYear(FPayYear, YearOfDay(Date())); }

TSocialBenefitGrant TfrmSocialBenefitGrant::ReadGrant() const
{
    TSocialBenefitGrant g = FGrant;
    TSocialBenefitType type;
    g.BenefitTypeId = SelectedType(type) ? type.Id : 0;
    if (!FGroup)
        g.PersonId = SelectedPersonId();
    g.Form = FForm->currentIndex() >= 0 ? TSocialBenefitForm(FForm->currentIndex()) : TSocialBenefitForm::sbfCash;
    g.Amount = NumberEditAmount(FAmount);
    g.GrantDate = DateEditValue(FGrantDate);
    g.PayYear = ComboYear(FPayYear, 0);
    g.PayMonth = ComboMonth(FPayMonth);
    g.PayrollId = DraftPayrollComboId(FPayroll, FPayrolls);
    g.Notes = FNotes->toPlainText().trimmed();
    return g;
}

void TfrmSocialBenefitGrant::LoadPayrolls()
{
    FPayrolls = FillDraftPayrollCombo(FPayroll, FFund->Payroll(), FCompany.Id, PayYear(), ComboMonth(FPayMonth), FGrant.PayrollId);
}

void TfrmSocialBenefitGrant::LoadGroupPersons()
{
    if (!FGroup)
        return;
    const QList<qint32> kept = SelectedPersonIds();
    FPersons = FFund->Employees(FCompany.Id, PayYear(), ComboMonth(FPayMonth));
    FSelected = QList<bool>(FPersons.size(), false);
    FView->BeginUpdate();
    SetGridRowCount(FView, int(FPersons.size()));
    for (int i = 0; i < FPersons.size(); ++i) {
        const TContractPerson& p = FPersons[i];
        FSelected[i] = kept.contains(p.Id);
        SetGridValue(FView, i, gcId, p.Id);
        SetGridValue(FView, i, gcSelected, FSelected[i]);
        SetGridValue(FView, i, gcName, p.LastFirstName());
        SetGridValue(FView, i, gcPesel, p.Pesel);
    }
    FView->EndUpdate();
}

void TfrmSocialBenefitGrant::SetSelected(int AIndex, bool ASelected)
{
    if (!FGroup || !FCanEdit || AIndex < 0 || AIndex >= FPersons.size())
        return;
    FSelected[AIndex] = ASelected;
    SetGridValue(FView, AIndex, gcSelected, ASelected);
}

QList<qint32> TfrmSocialBenefitGrant::SelectedPersonIds() const
{
    QList<qint32> ids;
    for (int i = 0; i < FPersons.size() && i < FSelected.size(); ++i)
        if (FSelected[i])
            ids << FPersons[i].Id;
    return ids;
}

void TfrmSocialBenefitGrant::ApplySuggestedAmount()
{
    TSocialBenefitType type;
    const qint32 person = SelectedPersonId();
    if (FGroup || !SelectedType(type) || person == 0)
        return;
    QString reason;
    const Currency amount = FFund->SuggestedAmount(type.Id, person, PayYear(), reason);
    FLoading = true;
    SetCurrencyEditValue(FAmount, amount);
    FLoading = false;
}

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
        const Currency used = FFund->ProgramExempt(person, g.PayYear) + previous;
        text += Format(QStringLiteral(" Zwolnienie z PIT w %d r.: wykorzystano %s%s, pozostało %s."), g.PayYear, FormatZloty(used),
                       previous > Currency() ? Format(QStringLiteral(" (w tym u poprzedniego programu %s)"), FormatZloty(previous)) : QString(),
                       FormatZloty(MaxCurrency(Currency(), SocialFundYearlyExemptLimit - used)));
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
            TSocialBenefitGrant stored;
            if (FGrant.Id != 0 && FFund->FindGrant(FGrant.Id, stored) && stored.PayYear == g.PayYear)
                own = stored.Amount;
            text += Format(QStringLiteral(" Saldo funduszu %d r. po świadczeniu: %s."), g.PayYear, FormatZloty(summary.Balance() + own - g.Amount));
        }
    }
    SetPlainLabelText(FPreview, text);
}

void TfrmSocialBenefitGrant::TypeChanged()
{
    if (FLoading)
        return;
    TSocialBenefitType type;
    if (SelectedType(type)) {
        FLoading = true;
        FForm->setCurrentIndex(int(type.Form));
        FLoading = false;
    }
    if (FAutoAmount)
        ApplySuggestedAmount();
    UpdatePreview();
}

void TfrmSocialBenefitGrant::PersonChanged()
{
    if (FLoading)
        return;
    if (FAutoAmount)
        ApplySuggestedAmount();
    UpdatePreview();
}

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

void TfrmSocialBenefitGrant::AmountChanged()
{
    if (FLoading)
        return;
    FAutoAmount = false;
    UpdatePreview();
}

void TfrmSocialBenefitGrant::ValueChanged()
{
    if (!FLoading)
        UpdatePreview();
}

void TfrmSocialBenefitGrant::ToggleFocused()
{
    const int index = TContractPersonArrayHelper::IndexOf(FPersons, FocusedGridInt(FView, gcId));
    if (index >= 0)
        SetSelected(index, !FSelected[index]);
}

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

bool TfrmSocialBenefitGrant::Save()
{
    if (!FCanEdit)
        return false;
    TSocialBenefitGrant grant = ReadGrant();
    FSkipped.clear();
    QList<qint32> ids;
    if (FGroup) {
        ids = SelectedPersonIds();
        if (ids.isEmpty()) {
            SetStatus(QStringLiteral("Zaznacz pracowników, którym przyznajesz świadczenie."), true);
            return false;
        }
        grant.PersonId = ids.first();
    }
    // In a group 0 stands for each person's threshold amount.
    TSocialBenefitGrant checked = grant;
    if (FGroup && checked.Amount == Currency())
        checked.Amount = Currency::FromInt(1);
    const TPayrollValidationResult check = ValidateSocialBenefitGrant(checked);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        return false;
    }
    if (FGroup) {
        grant.PersonId = 0;
        int saved = 0;
        if (!ShowStoreRefusal(this, [&] { saved = FFund->GrantToGroup(grant, ids, FUserName, FSkipped); }))
            return false;
        FSavedCount = saved;
        if (saved == 0) {
            SetStatus(QStringLiteral("Nie zapisano świadczeń - bez prawa do świadczenia: ") + FSkipped.join(QStringLiteral("; ")) + u'.', true);
            return false;
        }
    } else {
        if (!ShowStoreRefusal(this, [&] { FFund->SaveGrant(grant, FUserName); }))
            return false;
        FSavedCount = 1;
    }
    FGrant = grant;
    return true;
}
