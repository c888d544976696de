/*
 * Lists a company's persons and edits one person and that person's dated statements, in three
 * windows that open one another. The list filters the persons in memory and opens the person
 * window through FEditor; that window keeps its statements in FStatements and opens the statement
 * window through FStatementEditor. Statements of a stored person are written at once. Those of a
 * new person wait in FStatements under negative ids until Save has stored the person and can give
 * them its id.
 */
#include "payroll/contracts/windows/uContractPersonsForm.h"

#include "payroll/contracts/windows/uContractFormParts.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppGridRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Column indexes in the order the constructor adds the columns. The id comes first, because the
// base's SelectRecord looks for it in column 0.
enum TContractPersonsColumn { cpcId, cpcName, cpcPesel, cpcBirthDate, cpcCity, cpcStatement, cpcActive };
// The id in the first column is read back by SelectedStatementIndex to find the record behind the
// focused row.
enum TPersonStatementsColumn { pscId, pscValidFrom, pscText, pscCreatedBy };
// Follows the order in which the constructor creates the tabs, since PersonFieldTab returns these
// values as tab indexes. A tab inserted between them has to be inserted here as well.
enum TContractPersonTab { cptPersonal, cptAddress, cptRegistered, cptStatements };

const QString PersonsDefaultTitle = QString::fromUtf8("Wykonawcy umów");
const QString PersonCaption = QStringLiteral("Wykonawca");
const QString NewPersonName = QStringLiteral("Nowy wykonawca");

void MakeEditableList(QComboBox* ACombo)
{
    // Lets the user type a value the list lacks without adding it to the list, and starts with
    // nothing picked, so the first item is not mistaken for the person's data.
    ACombo->setEditable(true);
    ACombo->setInsertPolicy(QComboBox::NoInsert);
    ACombo->setCurrentIndex(-1);
}

template <class TEnum>
TEnum ComboEnum(const QComboBox* ACombo)
{
    // A combo without a choice gives -1, which becomes the enumeration's first value. The cast
    // holds as long as the items stand in the enumeration's order from 0, as ContractEnumItems
    // builds them.
    return static_cast<TEnum>(qMax(0, ACombo->currentIndex()));
}

QString EditorText(const QWidget* AEditor)
{
    // The kinds are tried one after another to give a comparable text for EditorsSnapshot; a
    // widget of none of these kinds gives an empty one.
    if (const auto* check = qobject_cast<const QCheckBox*>(AEditor))
        return check->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(AEditor))
        return memo->toPlainText();
    if (const auto* combo = qobject_cast<const QComboBox*>(AEditor))
        return combo->currentText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(AEditor))
        return edit->text();
    return {};
}

// Newest valid-from first; of one day the larger absolute id, so a later pending statement leads.
void SortStatements(TPersonStatements& AList)
{
    // Insertion sort, enough for a short list. With pending ids -1 and -2 of the same day, -2 has
    // the larger absolute value, so -1 moves down and -2 takes the first place.
    for (int i = 1; i < AList.size(); ++i) {
        const TPersonStatement item = AList[i];
        int j = i - 1;
        // True when A belongs behind the item being placed. Both comparisons are strict, so
        // entries that tie keep their order.
        auto after = [&item](const TPersonStatement& A) {
            return A.ValidFrom < item.ValidFrom || (A.ValidFrom == item.ValidFrom && qAbs(A.Id) < qAbs(item.Id));
        };
        while (j >= 0 && after(AList[j])) {
            AList[j + 1] = AList[j];
            --j;
        }
        AList[j + 1] = item;
    }
}

int StatementIndexOfId(const TPersonStatements& AList, int AId)
{
    // Pending ids are negative and stored ones positive, so the two kinds cannot be confused here.
    // An id that is not listed gives -1.
    for (int i = 0; i < AList.size(); ++i)
        if (AList[i].Id == AId)
            return i;
    return -1;
}

} // namespace

// ---- persons ----

TfrmContractPersons::TfrmContractPersons(QWidget* AOwner, TCivilContractRepository* ARepository, const TCompany& ACompany,
                                         const TCivilContractAccess& AAccess, const QStringList& ATaxOffices, const QString& ATitle)
    : TContractListForm(AOwner, ATitle.isEmpty() ? PersonsDefaultTitle : ATitle, ACompany, AAccess.CanEditContracts()),
      FRepository(ARepository), FAccess(AAccess), FTaxOffices(ATaxOffices)
{
    // Stops before the first use of the repository; the first load at the end of the constructor
    // already needs it.
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno wykonawców wymaga repozytorium umów."));
    const QString title = TitleText();
    resize(1000, 560);
    FAddButton = AddButton(Tools(), QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddPerson(); });
    FEditButton = AddButton(Tools(), QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditPerson(); });
    FDeleteButton = AddButton(Tools(), QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeletePerson(); });
    AddButton(Tools(), QString::fromUtf8("Odśwież"), TAppIcon::aiRefresh, [this] { LoadPersons(0); });

    TGridTableView* view = AddListGrid(360);
    AddGridColumn(view, QString::fromUtf8("Nazwisko i imię"), TGridValueType::String, 220);
    AddGridColumn(view, QStringLiteral("PESEL"), TGridValueType::String, 110);
    AddGridDateColumn(view, QStringLiteral("Data urodzenia"), 100);
    AddGridColumn(view, QString::fromUtf8("Miejscowość"), TGridValueType::String, 140);
    AddGridColumn(view, QString::fromUtf8("Oświadczenie (dziś)"), TGridValueType::String, 300);
    AddGridColumn(view, QStringLiteral("Aktywny"), TGridValueType::String, 70);
    Body()->SetItemStretch(view, 1);
    AddListSummary();
    FinishList(cpcStatement, [this] { EditPerson(); });
    // The list's one search box: it narrows by name, PESEL and city and the counts follow it.
    FSearch = GridSearch()->Edit();
    FSearch->setMaxLength(100);
    FSearch->setFixedWidth(260);
    FSearch->setToolTip(QString::fromUtf8("Fragment nazwiska, imienia, PESEL-u albo miejscowości"));
    FInactive = AddCheck(Filters(), QString::fromUtf8("Pokaż nieaktywnych"));
    // Both filters reload the whole list instead of hiding rows, so the summary's counts are taken
    // from the filtered FItems.
    connect(FSearch, &QLineEdit::textChanged, this, [this] { LoadPersons(0); });
    connect(FInactive, &QCheckBox::toggled, this, [this] { LoadPersons(0); });

    FConfirm = ContractConfirm(title, QString::fromUtf8("Usuń"));
    // The editor works on the person in place. Execute also hands back a person that was stored
    // before the dialog was cancelled, which lets AddThroughEditor focus that row.
    FEditor = [this](TContractPerson& APerson) {
        return TfrmContractPerson::Execute(FRepository, FCompany, APerson, FAccess.UserName, FCanEdit, FTaxOffices);
    };
    if (!FCanEdit)
        SetStatus(QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa zmian umów."));
    // Comes last, because loading needs the grid, the summary, the buttons and both filters.
    LoadPersons(0);
}

QString TfrmContractPersons::SummaryText() const
{
    // With five persons in the company, one of them inactive and hidden, and no search text, this
    // reads 4 shown and 5 in all.
    return Format(QString::fromUtf8("Wykonawców: %d (wszystkich w firmie: %d)."), static_cast<int>(FItems.size()),
                  static_cast<int>(FAll.size()));
}

void TfrmContractPersons::LoadRecords(int)
{
    // Inactive persons are read too, because the summary counts them; the loop below leaves them
    // out of FItems unless the check is set.
    FAll = FRepository->GetPersons(FCompany.Id, true);
    // The null tests allow a load before the search box and the check exist.
    const QString search = FSearch ? FSearch->text().trimmed().toLower() : QString();
    const bool inactive = FInactive && FInactive->isChecked();
    FItems.clear();
    for (const TContractPerson& person : FAll) {
        if (!person.Active && !inactive)
            continue;
        // Name, PESEL and city are joined with blanks and compared in lower case, so "kow" finds
        // "Kowalski" and a search may also run from the end of one field into the next.
        const QString text = (person.LastFirstName() + u' ' + person.Pesel + u' ' + person.City).toLower();
        if (search.isEmpty() || text.contains(search))
            FItems.append(person);
    }
    const TDateTime today = Today();
    // One read for the whole list instead of one per person.
    const QHash<qint32, TPersonStatements> statements = FRepository->GetCompanyStatements(FCompany.Id);
    FillRows([this, today, &statements](int ARow) {
        const TContractPerson& person = FItems.at(ARow);
        TGridTableView* view = View();
        SetGridValue(view, ARow, cpcName, person.LastFirstName());
        SetGridValue(view, ARow, cpcPesel, person.Pesel);
        SetGridDate(view, ARow, cpcBirthDate, person.BirthDate);
        SetGridValue(view, ARow, cpcCity, person.City);
        // A person without statements has no entry in the hash; value() then gives an empty list,
        // and the cell shows the summary that StatementOn yields for it.
        SetGridValue(view, ARow, cpcStatement, TPersonStatementArrayHelper::StatementOn(statements.value(person.Id), today).Summary());
        SetGridValue(view, ARow, cpcActive, person.Active ? QStringLiteral("tak") : QStringLiteral("nie"));
    });
}

void TfrmContractPersons::UpdateActions()
{
    const bool chosen = ValidIndex(SelectedIndex());
    FAddButton->setEnabled(FCanEdit);
    // Does not depend on the edit right: without it the person window opens for viewing and its
    // Save refuses to write.
    FEditButton->setEnabled(chosen);
    FDeleteButton->setEnabled(FCanEdit && chosen);
}

void TfrmContractPersons::SetSearchText(const QString& AText)
{
    FSearch->setText(AText);
    // textChanged has already reloaded the list if the text differs; this call makes sure of a
    // reload when the same text is set again.
    LoadPersons(0);
}

void TfrmContractPersons::SetShowInactive(bool AShow)
{
    FInactive->setChecked(AShow);
    // toggled is not emitted when the state stays the same, so the list is loaded explicitly.
    LoadPersons(0);
}

bool TfrmContractPersons::AddPerson()
{
    // The new person starts with id 0. AddThroughEditor reports success just when the editor
    // returned true and the id is no longer 0.
    return AddThroughEditor([this] { return NewContractPerson(FCompany.Id); },
                            [](const TContractPerson& APerson) { return QString::fromUtf8("Zapisano wykonawcę ") + APerson.FullName() + u'.'; });
}

bool TfrmContractPersons::EditPerson()
{
    return EditFocused(QString::fromUtf8("Zaznacz wykonawcę na liście."));
}

bool TfrmContractPersons::DeletePerson()
{
    // Asked once, before the question: once deleted, the person is nobody's employee.
    QString whom;
    // ConfirmedWrite calls the three functions in order and before it returns: question, write,
    // status text. The first fills whom, the last reads it, so both capture it by reference.
    return ConfirmedWrite<ECivilContractError>(
        [&](const TContractPerson& APerson) {
            whom = FRepository->PersonIsEmployee(APerson.Id) ? QStringLiteral("pracownika ") : QString::fromUtf8("wykonawcę ");
            return QString::fromUtf8("Usunąć ") + whom + APerson.FullName() + QString::fromUtf8(" (z oświadczeniami)?");
        },
        [this](const TContractPerson& APerson) { FRepository->DeletePerson(APerson.Id); },
        [&](const TContractPerson& APerson) { return QString::fromUtf8("Usunięto ") + whom + APerson.FullName() + u'.'; });
}

// ---- one person ----

TfrmContractPerson::TfrmContractPerson(QWidget* AOwner, TCivilContractRepository* ARepository, const TCompany& ACompany,
                                       const TContractPerson& APerson, const QString& AUserName, bool ACanEdit,
                                       const QStringList& ATaxOffices)
    : TAppCodeForm(AOwner, APerson.Id != 0 ? APerson.FullName() : NewPersonName,
                   Format(ARepository && ARepository->PersonIsEmployee(APerson.Id) ? QStringLiteral("Pracownik - %s")
                                                                                  : QString::fromUtf8("Wykonawca umów zlecenia i o dzieło - %s"),
                          ACompany.ShortName)),
      FRepository(ARepository), FPerson(APerson), FUserName(AUserName), FCanEdit(ACanEdit), FTaxOffices(ATaxOffices)
{
    // The window's title above already asks the repository about the person, hence its own null
    // test there; from here on the pointer is used without one.
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno wykonawcy wymaga repozytorium umów."));
    resize(780, height());
    FClock = [] { return Now(); };
    // The four groups added to it become the tabs, in the order TContractPersonTab expects.
    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);

    TLayoutGroup* personal = AddGroup(FTabs, QStringLiteral("Dane osobowe"));
    TLayoutGroup* row = AddPanel(personal, TLayoutDirection::Horizontal);
    FFirstName = AddText(row, QString::fromUtf8("Imię:"), 100, 180);
    FSecondName = AddText(row, QString::fromUtf8("Drugie imię:"), 100, 160);
    FCitizenship = AddText(row, QStringLiteral("Obywatelstwo:"), 60, 140);
    FCitizenship->setToolTip(QString::fromUtf8("Zgłoszenie do ZUS (ZUA / ZZA); puste - obywatelstwo polskie"));
    row = AddPanel(personal, TLayoutDirection::Horizontal);
    FLastName = AddText(row, QStringLiteral("Nazwisko:"), 160, 260);
    FFamilyName = AddText(row, QStringLiteral("Nazwisko rodowe:"), 160, 220);
    row = AddPanel(personal, TLayoutDirection::Horizontal);
    FPesel = AddText(row, QStringLiteral("PESEL:"), 11, 130);
    FBirthDate = AddDate(row, QStringLiteral("Data urodzenia:"));
    FNip = AddText(row, QStringLiteral("NIP (opcjonalnie):"), 13, 130);
    row = AddPanel(personal, TLayoutDirection::Horizontal);
    FPhone = AddText(row, QStringLiteral("Telefon:"), 40, 160);
    FEmail = AddText(row, QStringLiteral("E-mail:"), 254);
    FBankAccount = AddText(personal, QString::fromUtf8("Rachunek bankowy (wypłata):"), 34);
    FActive = AddCheck(personal, QString::fromUtf8("Aktywny (na listach wyboru umów)"));
    FNotes = AddMemo(personal, QStringLiteral("Uwagi:"), 50);

    TLayoutGroup* addressTab = AddGroup(FTabs, QString::fromUtf8("Adres i urzędy"));
    TLayoutGroup* address = AddGroup(addressTab, QString::fromUtf8("Adres zamieszkania (PIT-11, zgłoszenie do ZUS)"));
    row = AddPanel(address, TLayoutDirection::Horizontal);
    FCountry = AddText(row, QStringLiteral("Kraj (kod):"), 2, 60);
    FVoivodeship = AddCombo(row, QString::fromUtf8("Województwo:"), VoivodeshipList(), 220);
    MakeEditableList(FVoivodeship);
    row = AddPanel(address, TLayoutDirection::Horizontal);
    FCounty = AddText(row, QStringLiteral("Powiat:"), 60, 200);
    FCommune = AddText(row, QStringLiteral("Gmina:"), 60, 200);
    FStreet = AddText(address, QStringLiteral("Ulica:"), 120);
    // The same helper builds the row for both addresses and sets the three pointers it is given;
    // the postal code gets an object name here so that it differs from the registered one.
    AddHouseRow(address, FHouse, FFlat, FPostalCode);
    FPostalCode->setObjectName(QStringLiteral("edtPostalCode"));
    row = AddPanel(address, TLayoutDirection::Horizontal);
    FCity = AddText(row, QString::fromUtf8("Miejscowość:"), 60, 220);
    FPost = AddText(row, QStringLiteral("Poczta:"), 60, 220);
    TLayoutGroup* offices = AddGroup(addressTab, QString::fromUtf8("Urzędy"));
    FTaxOffice = AddCombo(offices, QString::fromUtf8("Urząd skarbowy (PIT-11):"), FTaxOffices);
    MakeEditableList(FTaxOffice);
    FNfz = AddCombo(offices, QString::fromUtf8("Oddział NFZ (ZUS ZUA / ZZA):"), NfzBranchList(), 260);

    TLayoutGroup* registeredTab = AddGroup(FTabs, QStringLiteral("Adres zameldowania"));
    TLayoutGroup* registered = AddGroup(registeredTab, QString::fromUtf8("Adres zameldowania na pobyt stały (zgłoszenie do ZUS)"));
    FRegStreet = AddText(registered, QStringLiteral("Ulica:"), 120);
    FRegStreet->setObjectName(QStringLiteral("edtRegStreet"));
    AddHouseRow(registered, FRegHouse, FRegFlat, FRegPostalCode);
    FRegHouse->setObjectName(QStringLiteral("edtRegHouse"));
    FRegPostalCode->setObjectName(QStringLiteral("edtRegPostalCode"));
    row = AddPanel(registered, TLayoutDirection::Horizontal);
    FRegCity = AddText(row, QString::fromUtf8("Miejscowość:"), 60, 220);
    FRegCommune = AddText(row, QStringLiteral("Gmina / dzielnica:"), 60, 200);
    AddLabel(registeredTab,
             QString::fromUtf8("Wypełnij tylko wtedy, gdy adres zameldowania na pobyt stały jest inny niż adres zamieszkania - pusty "
                               "oznacza ten sam adres. W zgłoszeniu do ZUS (ZUA / ZZA) gmina jest wymagana."),
             true);

    // Named by what the user looks for: the PIT-2 and the ZUS statements live here.
    TLayoutGroup* statementsTab = AddGroup(FTabs, QString::fromUtf8("Oświadczenia (PIT-2, ZUS)"));
    TLayoutGroup* buttons = AddPanel(statementsTab, TLayoutDirection::Flow);
    FAddStatementButton = AddButton(buttons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddStatement(); });
    FEditStatementButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditStatement(); });
    FDeleteStatementButton = AddButton(buttons, QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeleteStatement(); });
    FStatementView = AddKeyedListGrid(this, statementsTab, 200);
    AddGridDateColumn(FStatementView, QStringLiteral("Obowiązuje od"), 100);
    AddGridColumn(FStatementView, QString::fromUtf8("Oświadczenie"), TGridValueType::String, 480);
    AddGridColumn(FStatementView, QString::fromUtf8("Wpisał"), TGridValueType::String, 100);
    SetGridStretchColumn(FStatementView, pscText);
    BindGridActions(FStatementView, {[this] { EditStatement(); }, {}, {}});
    AddLabel(statementsTab,
             QString::fromUtf8("Bez oświadczenia rachunek wylicza się jak dla osoby bez innych tytułów do ubezpieczeń i bez ulg (ulga "
                               "dla młodych - z wieku). Wersja obowiązuje od dnia do dnia przed następną."),
             true);
    AddEntryFooter(FCanEdit, [this] { return Save(); });
    // The close check below asks its own question.
    SetAsksBeforeDiscard(false);

    FConfirm = ContractConfirm(PersonCaption, QString::fromUtf8("Usuń"));
    FCloseConfirm = ContractConfirm(PersonCaption, QString::fromUtf8("Zamknij bez zapisu"));
    // The name is read from the editors when the statement window opens, so a name typed but not
    // yet saved already appears in its title.
    FStatementEditor = [this](TPersonStatement& AStatement) {
        return TfrmPersonStatement::Execute(FRepository, AStatement, StatementPersonName(), FUserName, FCanEdit);
    };
    connect(FPesel, &QLineEdit::textChanged, this, [this] {
        // Fills the birth date once 11 characters decode to one. A shorter or undecodable number
        // leaves the date alone, so correcting the PESEL does not wipe a date entered by hand.
        const QString pesel = FPesel->text().trimmed();
        TDateTime birth = 0;
        if (pesel.size() == 11 && PeselBirthDate(pesel, birth))
            SetDateEditValue(FBirthDate, birth);
    });

    FFirstName->setText(FPerson.FirstName);
    FSecondName->setText(FPerson.SecondName);
    FLastName->setText(FPerson.LastName);
    FFamilyName->setText(FPerson.FamilyName);
    FCitizenship->setText(FPerson.Citizenship);
    FPesel->setText(FPerson.Pesel);
    // After the PESEL: the stored birth date wins over the decoded one.
    SetDateEditValue(FBirthDate, FPerson.BirthDate);
    FNip->setText(FPerson.Nip);
    FPhone->setText(FPerson.Phone);
    FEmail->setText(FPerson.Email);
    FBankAccount->setText(FPerson.BankAccount);
    FActive->setChecked(FPerson.Active);
    FNotes->setPlainText(FPerson.Notes);
    // A blank country is shown as "PL" and is stored that way with the next save.
    FCountry->setText(FPerson.CountryCode.trimmed().isEmpty() ? QStringLiteral("PL") : FPerson.CountryCode);
    // Set as text and not by index, so a voivodeship that is not on the list is still shown and
    // kept.
    FVoivodeship->setEditText(FPerson.Voivodeship);
    FCounty->setText(FPerson.County);
    FCommune->setText(FPerson.Commune);
    FStreet->setText(FPerson.Street);
    FHouse->setText(FPerson.HouseNumber);
    FFlat->setText(FPerson.FlatNumber);
    FPostalCode->setText(FPerson.PostalCode);
    FCity->setText(FPerson.City);
    FPost->setText(FPerson.Post);
    FRegStreet->setText(FPerson.Registered.Street);
    FRegHouse->setText(FPerson.Registered.HouseNumber);
    FRegFlat->setText(FPerson.Registered.FlatNumber);
    FRegPostalCode->setText(FPerson.Registered.PostalCode);
    FRegCity->setText(FPerson.Registered.City);
    FRegCommune->setText(FPerson.Registered.Commune);
    // An office code missing from the list stays in the field as text and survives a save.
    const int office = ComboIndexOfCode(FTaxOffice, FPerson.TaxOfficeCode);
    if (office >= 0)
        FTaxOffice->setCurrentIndex(office);
    else
        FTaxOffice->setEditText(FPerson.TaxOfficeCode);
    // This combo is not made editable like the tax office, so a branch code without a matching
    // item is shown as no choice, and ReadPerson then gives an empty code.
    FNfz->setCurrentIndex(ComboIndexOfCode(FNfz, FPerson.NfzBranch));

    // The list serves the edit right and the snapshot alike. An editor left out of it would stay
    // enabled in a read-only window, and changes in it would not be noticed when a new person is
    // closed.
    FEditors = {FFirstName, FSecondName, FLastName, FFamilyName, FCitizenship, FPesel, FBirthDate, FNip, FPhone, FEmail, FBankAccount,
                FActive, FNotes, FCountry, FVoivodeship, FCounty, FCommune, FStreet, FHouse, FFlat, FPostalCode, FCity, FPost,
                FRegStreet, FRegHouse, FRegFlat, FRegPostalCode, FRegCity, FRegCommune, FTaxOffice, FNfz};
    for (QWidget* editor : FEditors)
        editor->setEnabled(FCanEdit);
    LoadStatements();
    if (!FCanEdit)
        SetStatus(QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa zmian umów."));
    // Taken after all fields are filled, the "PL" default included, so an untouched window
    // compares as equal.
    FInitialEditors = EditorsSnapshot();
}

bool TfrmContractPerson::Execute(TCivilContractRepository* ARepository, const TCompany& ACompany, TContractPerson& APerson,
                                 const QString& AUserName, bool ACanEdit, const QStringList& ATaxOffices)
{
    EnsureAppTheme();
    TfrmContractPerson form(nullptr, ARepository, ACompany, APerson, AUserName, ACanEdit, ATaxOffices);
    // FPerson is passed by reference and read after the dialog has closed. If a new person was
    // stored, say id 0 became 17, but a statement was refused and the user then cancelled, the
    // caller still receives person 17.
    return ExecuteKeepingStored(form, form.FPerson, APerson);
}

QTabWidget* TfrmContractPerson::Tabs() const
{
    return qobject_cast<QTabWidget*>(FTabs->Content());
}

TDateTime TfrmContractPerson::Today() const
{
    // The time of day is dropped, since statements apply from a whole day.
    return DateOf(FClock ? FClock() : Now());
}

QString TfrmContractPerson::EditorsSnapshot() const
{
    QString snapshot;
    // The tab after each value keeps neighbouring fields apart: "Jan" followed by an empty field
    // gives a different text from an empty field followed by "Jan".
    for (const QWidget* editor : FEditors)
        snapshot += EditorText(editor) + u'\t';
    return snapshot;
}

TContractPerson TfrmContractPerson::ReadPerson() const
{
    // Starts from the last stored record, so the id and whatever has no editor are carried over.
    TContractPerson p = FPerson;
    p.FirstName = FFirstName->text();
    p.SecondName = FSecondName->text();
    p.LastName = FLastName->text();
    p.FamilyName = FFamilyName->text();
    p.Citizenship = FCitizenship->text();
    p.Pesel = FPesel->text();
    p.BirthDate = DateEditValue(FBirthDate);
    p.Nip = FNip->text();
    p.Phone = FPhone->text();
    p.Email = FEmail->text();
    p.BankAccount = FBankAccount->text();
    p.Active = FActive->isChecked();
    p.Notes = FNotes->toPlainText();
    p.CountryCode = FCountry->text();
    p.Voivodeship = FVoivodeship->currentText();
    p.County = FCounty->text();
    p.Commune = FCommune->text();
    p.Street = FStreet->text();
    p.HouseNumber = FHouse->text();
    p.FlatNumber = FFlat->text();
    p.PostalCode = FPostalCode->text();
    p.City = FCity->text();
    p.Post = FPost->text();
    p.Registered.Street = FRegStreet->text();
    p.Registered.HouseNumber = FRegHouse->text();
    p.Registered.FlatNumber = FRegFlat->text();
    p.Registered.PostalCode = FRegPostalCode->text();
    p.Registered.City = FRegCity->text();
    p.Registered.Commune = FRegCommune->text();
    // "1471 Warszawa-Mokotów" picked or typed is stored as its code.
    const QString office = FTaxOffice->currentText().trimmed();
    const int blank = office.indexOf(u' ');
    p.TaxOfficeCode = blank < 0 ? office : office.left(blank);
    // The combo shows the item's text, so the code is taken from it; no choice gives an empty
    // code.
    p.NfzBranch = FNfz->currentIndex() < 0 ? QString() : NfzBranchCode(FNfz->currentText());
    // The editors' raw texts pass through the normalization here, so validation, storing and the
    // name shown for statements work on the same form of the data.
    return NormalizeContractPerson(p);
}

namespace {

// The tab that holds the field.
int PersonFieldTab(TContractField AField)
{
    // Used by ValidOnTab to bring the field at fault into view. A field that is not listed opens
    // the personal tab, so a new field on another tab needs its own case here.
    switch (AField) {
    case cfCity:
    case cfPostalCode:
    case cfHouseNumber:
    case cfTaxOffice:
    case cfNfz:
        return cptAddress;
    case cfRegisteredAddress:
        return cptRegistered;
    default:
        return cptPersonal;
    }
}

} // namespace

bool TfrmContractPerson::Save()
{
    if (!FCanEdit)
        return false;
    // A separate copy, so FPerson keeps the last stored state when validation or the store
    // refuses.
    TContractPerson person = ReadPerson();
    // Validation comes before the write; on failure the message goes to the status line and the
    // tab with the field at fault opens.
    if (!ValidOnTab(*this, ValidateContractPerson(person), Tabs(), PersonFieldTab))
        return false;
    if (!ContractStoreWrite(this, [&] { FRepository->SavePerson(person, FUserName); }))
        return false;
    // Takes over the record with its id, which the statements below need. From here on the person
    // counts as stored, so CanCloseWithoutSave no longer asks, even if a statement fails.
    FPerson = person;
    bool allStored = true;
    for (const TPersonStatement& pending : FStatements) {
        // Ids from 0 up belong to statements that are already in the store; pending ones are
        // negative.
        if (pending.Id >= 0)
            continue;
        TPersonStatement statement = pending;
        // The negative id has a meaning in this window alone; 0 marks the statement as new for the
        // store, and the person's id is known by now.
        statement.Id = 0;
        statement.PersonId = FPerson.Id;
        // Not ContractStoreWrite, because the message is wrapped in a sentence with the
        // statement's day. A refused statement does not stop the others; after several refusals
        // the last one stays in the status line.
        const QString error = ContractStoreError([&] { FRepository->SaveStatement(statement, FUserName); });
        if (!error.isEmpty()) {
            SetStatus(Format(QString::fromUtf8("Wykonawca zapisany, ale oświadczenie od %s nie: %s Dodaj je ponownie."),
                             PayrollDateText(pending.ValidFrom), error),
                      true);
            allStored = false;
        }
    }
    // Replaces the pending entries with what the store holds. Refused statements disappear from
    // the list here, which is why the message asks to add them again.
    LoadStatements();
    return allStored;
}

bool TfrmContractPerson::CanCloseWithoutSave()
{
    // The question concerns a person who has never been stored; a read-only window and a stored
    // person close without it.
    if (!FCanEdit || FPerson.Id != 0)
        return true;
    // While the person has no id, FStatements can hold nothing but pending entries, so a non-empty
    // list means work that would be lost.
    const bool pending = !FStatements.isEmpty();
    // Without pending statements the texts are compared with those at opening, so a change that
    // was typed and undone does not cause a question.
    if (!pending && EditorsSnapshot() == FInitialEditors)
        return true;
    QString question = QString::fromUtf8("Wykonawca nie jest zapisany. Zamknąć bez zapisu?");
    if (pending)
        question += QString::fromUtf8(" Dodane oświadczenia też zostaną odrzucone.");
    // Without a confirm function the answer counts as No and the window stays open.
    return FCloseConfirm && FCloseConfirm(question);
}

void TfrmContractPerson::done(int AResult)
{
    // Qt sends Escape and the close button through done as well, so this one check covers them.
    // Returning without the base call keeps the dialog open; mrOk passes unasked.
    if (AResult != mrOk && !CanCloseWithoutSave())
        return;
    TAppCodeForm::done(AResult);
}

QString TfrmContractPerson::StatementPersonName() const
{
    // Uses the editors' current content, so a new person has a name here before being stored; with
    // nothing entered the general caption is used.
    const QString name = ReadPerson().FullName().trimmed();
    return name.isEmpty() ? NewPersonName : name;
}

int TfrmContractPerson::SelectedStatementIndex() const
{
    const int row = FocusedGridRow(FStatementView);
    if (row < 0)
        return -1;
    // Goes by the id in the row and not by the row number, so the right record is found even if
    // the grid's order differs from that of FStatements.
    return StatementIndexOfId(FStatements, GetGridValue(FStatementView, row, pscId).toInt());
}

void TfrmContractPerson::LoadStatements()
{
    // The focused id must be taken before FStatements is replaced, because the lookup goes through
    // the old list.
    const int index = SelectedStatementIndex();
    const int focused = index >= 0 ? FStatements[index].Id : 0;
    // A new person has nothing in the store yet; reading would throw away the pending statements,
    // so they are just shown again.
    if (FPerson.Id != 0)
        FStatements = FRepository->GetStatements(FPerson.Id);
    FillStatements(focused);
}

void TfrmContractPerson::AddHouseRow(TLayoutGroup* AGroup, QLineEdit*& AHouse, QLineEdit*& AFlat, QLineEdit*& APostalCode)
{
    TLayoutGroup* row = AddPanel(AGroup, TLayoutDirection::Horizontal);
    AHouse = AddText(row, QStringLiteral("Nr domu:"), 20, 80);
    AFlat = AddText(row, QStringLiteral("Nr lokalu:"), 20, 80);
    APostalCode = AddText(row, QStringLiteral("Kod pocztowy:"), 12, 80);
}

void TfrmContractPerson::FillStatements(int AFocusId)
{
    FillGridRecords(FStatementView, FStatements, [this](int ARow, const TPersonStatement& s) {
        SetGridDate(FStatementView, ARow, pscValidFrom, s.ValidFrom);
        SetGridValue(FStatementView, ARow, pscText, s.Summary());
        SetGridValue(FStatementView, ARow, pscCreatedBy, s.CreatedBy);
    });
    // With no id given, or one that is no longer listed, such as a deleted statement or a pending
    // one that got its stored id, the focus goes to the first row. A list with entries thus has a
    // focused row.
    if (!FStatements.isEmpty() && (AFocusId == 0 || !LocateGridRow(FStatementView, AFocusId, pscId)))
        FStatementView->SetFocusedRow(0);
    UpdateStatementButtons();
}

void TfrmContractPerson::UpdateStatementButtons()
{
    FAddStatementButton->setEnabled(FCanEdit);
    // A non-empty list is enough, since FillStatements has set the focus. Editing stays open
    // without the edit right, as a way to view a statement; deleting does not.
    FEditStatementButton->setEnabled(!FStatements.isEmpty());
    FDeleteStatementButton->setEnabled(FCanEdit && !FStatements.isEmpty());
}

bool TfrmContractPerson::AddStatement()
{
    if (!FCanEdit)
        return false;
    // The first statement serves as the template, so the user enters just what changed. Id, day
    // and notes are replaced, because they belong to the old version.
    TPersonStatement statement = FStatements.isEmpty() ? TPersonStatement() : FStatements.first();
    statement.Id = 0;
    statement.PersonId = FPerson.Id;
    statement.ValidFrom = Today();
    statement.Notes.clear();
    // For a stored person the statement window writes to the store itself, since PersonId is not
    // 0; a positive id afterwards proves the write. The list is read again even after a cancel.
    if (FPerson.Id != 0) {
        const bool saved = FStatementEditor && FStatementEditor(statement) && statement.Id > 0;
        LoadStatements();
        if (saved) {
            LocateGridRow(FStatementView, statement.Id, pscId);
            SetStatus(QString::fromUtf8("Zapisano oświadczenie od ") + PayrollDateText(statement.ValidFrom) + u'.');
        }
        return saved;
    }
    // Counts downwards, so pending ids are distinct and the later one has the larger absolute
    // value, which SortStatements uses for entries of one day. A cancelled dialog merely leaves a
    // gap.
    --FNextPendingId;
    statement.Id = FNextPendingId;
    // Filled in here because the statement does not reach the store yet and the grid has a column
    // for it.
    statement.CreatedBy = FUserName;
    // With PersonId 0 the window validates and returns the statement without storing it; on cancel
    // the list stays as it was.
    if (!FStatementEditor || !FStatementEditor(statement))
        return false;
    FStatements.append(statement);
    SortStatements(FStatements);
    FillStatements(statement.Id);
    SetStatus(QString::fromUtf8("Dodano oświadczenie od ") + PayrollDateText(statement.ValidFrom) +
              QString::fromUtf8(" - zapisze się razem z wykonawcą."));
    return true;
}

bool TfrmContractPerson::EditStatement()
{
    const int index = SelectedStatementIndex();
    if (index < 0) {
        SetStatus(QString::fromUtf8("Zaznacz oświadczenie na liście."), true);
        return false;
    }
    // A copy, so a cancelled dialog leaves the listed statement unchanged.
    TPersonStatement statement = FStatements[index];
    const bool ok = FStatementEditor && FStatementEditor(statement);
    // A pending statement exists in this list alone and must be put back by hand, then sorted
    // again because its day may have changed. A stored one was written by its window, so the list
    // is read again, after a cancel too.
    if (statement.Id < 0) {
        if (ok) {
            FStatements[index] = statement;
            SortStatements(FStatements);
            FillStatements(statement.Id);
        }
    } else {
        LoadStatements();
    }
    return ok;
}

bool TfrmContractPerson::DeleteStatement()
{
    const int index = SelectedStatementIndex();
    if (!FCanEdit || index < 0)
        return false;
    const TPersonStatement statement = FStatements[index];
    const QString day = PayrollDateText(statement.ValidFrom);
    // A pending statement is removed from the list without touching the store, so its question
    // does not mention the bills that deleting a stored one recalculates.
    if (statement.Id < 0) {
        if (!FConfirm(Format(QString::fromUtf8("Usunąć oświadczenie od %s?"), day)))
            return false;
        FStatements.removeAt(index);
        FillStatements(0);
        return true;
    }
    if (!FConfirm(Format(QString::fromUtf8("Usunąć oświadczenie od %s? Rachunki robocze zostaną przeliczone."), day)))
        return false;
    // If the store refuses, its message is in the status line and the list keeps the statement.
    if (!ContractStoreWrite(this, [&] { FRepository->DeleteStatement(statement.Id); }))
        return false;
    LoadStatements();
    return true;
}

// ---- one statement ----

TfrmPersonStatement::TfrmPersonStatement(QWidget* AOwner, TCivilContractRepository* ARepository, const TPersonStatement& AStatement,
                                         const QString& APersonName, const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(AOwner,
                         QString::fromUtf8(AStatement.Id > 0 ? "Oświadczenie " : "Nowe oświadczenie ")
                             + (ARepository && ARepository->PersonIsEmployee(AStatement.PersonId) ? QStringLiteral("pracownika")
                                                                                                  : QStringLiteral("wykonawcy")),
                         APersonName, AStatement, AUserName, ACanEdit, QString::fromUtf8("Tylko podgląd.")),
      FRepository(ARepository)
{
    // The title above tests the pointer itself, because it is built before this check can run.
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno oświadczenia wymaga repozytorium umów."));
    resize(720, height());
    TLayoutGroup* head = AddGroup(Body(), QString::fromUtf8("Oświadczenie"));
    FValidFrom = AddDate(head, QString::fromUtf8("Obowiązuje od:"));
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    TLayoutGroup* titles = AddGroup(tabs, QString::fromUtf8("Inne tytuły do ubezpieczeń (umowy zlecenia)"));
    FStudent = AddCheck(titles, QString::fromUtf8("Uczeń szkoły ponadpodstawowej / student (do 26 lat - bez składek ZUS)"));
    FEmployed = AddCheck(titles, QString::fromUtf8("Umowa o pracę u innego pracodawcy z wynagrodzeniem co najmniej minimalnym"));
    FOtherMandate =
        AddCheck(titles, QString::fromUtf8("Wcześniejsza umowa zlecenia (inny zleceniodawca) z podstawą co najmniej minimalną"));
    // The last value is named explicitly here and in the lists below: a value added behind it has
    // no item until this argument is changed as well.
    FBusiness = AddCombo(titles, QString::fromUtf8("Własna działalność:"), ContractEnumItems(&PersonBusinessText, pbStartRelief));
    TLayoutGroup* insurances = AddGroup(tabs, QStringLiteral("Ubezpieczenia"));
    FPensionRight = AddCombo(insurances, QStringLiteral("Emerytura / renta:"), ContractEnumItems(&PensionRightText, prDisability), 300);
    FDisability = AddCombo(insurances, QString::fromUtf8("Stopień niepełnosprawności:"), ContractEnumItems(&DisabilityDegreeText, ddSevere),
                           200);
    FSickness = AddCheck(insurances, QStringLiteral("Dobrowolne ubezpieczenie chorobowe"));
    FVoluntary = AddCheck(insurances, QString::fromUtf8("Dobrowolne ubezpieczenia emerytalne i rentowe (gdy z umowy jest tylko zdrowotna)"));
    TLayoutGroup* tax = AddGroup(tabs, QStringLiteral("Podatek i uwagi"));
    FPit2 = AddCombo(tax, QStringLiteral("PIT-2:"), ContractEnumItems(&Pit2FractionText, p2ThirtySixth), 300);
    FYouthWaived = AddCheck(tax, QString::fromUtf8("Wniosek o niestosowanie ulgi dla młodych (płatnik pobiera zaliczki)"));
    FRelief = AddCombo(tax, QStringLiteral("Ulga w PIT (wniosek):"), ContractEnumItems(&TaxReliefText, trReturn));
    FNotes = AddMemo(tax, QStringLiteral("Uwagi:"), 50);
    AddLabel(Body(),
             QString::fromUtf8("Oświadczenie obowiązuje od wskazanego dnia do dnia przed następną wersją. Zmiana przelicza rachunki "
                               "robocze wykonawcy od miesiąca, od którego obowiązuje."),
             true);

    SetDateEditValue(FValidFrom, FRecord.ValidFrom);
    FStudent->setChecked(FRecord.Student);
    FEmployed->setChecked(FRecord.EmployedMinWage);
    FOtherMandate->setChecked(FRecord.OtherMandateMinWage);
    // The enumeration's value is used as the index, which fits because ContractEnumItems starts at
    // 0 and leaves no gaps.
    FBusiness->setCurrentIndex(static_cast<int>(FRecord.Business));
    FPensionRight->setCurrentIndex(static_cast<int>(FRecord.PensionRight));
    FDisability->setCurrentIndex(static_cast<int>(FRecord.Disability));
    FSickness->setChecked(FRecord.VoluntarySickness);
    FVoluntary->setChecked(FRecord.VoluntarySocial);
    FPit2->setCurrentIndex(static_cast<int>(FRecord.Pit2));
    FYouthWaived->setChecked(FRecord.YouthReliefWaived);
    FRelief->setCurrentIndex(static_cast<int>(FRecord.Relief));
    FNotes->setPlainText(FRecord.Notes);
    // An editor missing from this list would stay enabled in a read-only window.
    FEditors = {FValidFrom, FStudent, FEmployed, FOtherMandate, FBusiness, FPensionRight, FDisability,
                FSickness,  FVoluntary, FPit2, FYouthWaived, FRelief, FNotes};
    for (QWidget* editor : FEditors)
        editor->setEnabled(CanEdit());
    FinishRecordDialog();
}

TPersonStatement TfrmPersonStatement::ReadStatement() const
{
    // The copy keeps the id, the person's id and the author, none of which has an editor here.
    TPersonStatement s = FRecord;
    s.ValidFrom = DateEditValue(FValidFrom);
    s.Student = FStudent->isChecked();
    s.EmployedMinWage = FEmployed->isChecked();
    s.OtherMandateMinWage = FOtherMandate->isChecked();
    s.Business = ComboEnum<TPersonBusiness>(FBusiness);
    s.PensionRight = ComboEnum<TPensionRight>(FPensionRight);
    s.Disability = ComboEnum<TDisabilityDegree>(FDisability);
    s.VoluntarySickness = FSickness->isChecked();
    s.VoluntarySocial = FVoluntary->isChecked();
    s.Pit2 = ComboEnum<TPit2Fraction>(FPit2);
    s.YouthReliefWaived = FYouthWaived->isChecked();
    s.Relief = ComboEnum<TTaxRelief>(FRelief);
    s.Notes = FNotes->toPlainText().trimmed();
    return s;
}

bool TfrmPersonStatement::DoSave()
{
    // Refuses the save itself too, so the rule does not depend on the state of the editors.
    if (!CanEdit())
        return false;
    const TPersonStatement statement = ReadStatement();
    // A new person's statement is stored with the person.
    return StoreValidated<ECivilContractError, ECompanyError>(*this, statement, FRecord, ValidatePersonStatement(statement),
                                                              [this](TPersonStatement& AStatement) {
                                                                  // With PersonId 0 nothing is written, yet the save
                                                                  // goes through, and AddStatement or EditStatement
                                                                  // keeps the record as pending.
                                                                  // TfrmContractPerson::Save later sets the real
                                                                  // PersonId and writes it.
                                                                  if (AStatement.PersonId != 0)
                                                                      FRepository->SaveStatement(AStatement, UserName());
                                                              });
}
