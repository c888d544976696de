/*
 * Declares the card window for one contractor, with its outside parts plugged in by whoever opens
 * it. The record comes in through Execute or LoadContractor, the repository and check history
 * through setters, and the child editors, save handler and registry handlers as std::function
 * members handed out by reference. The contractors list host uses a configure callback to assign
 * OnSave, when the user may edit, and to add the registry commands. Handlers report back through
 * reference parameters, not return values or signals. After a save the outcome is read from
 * WasSaved and SavedContractor. The free functions give other windows program-wide slots that are
 * filled the same way.
 */
#pragma once
// The contractor card: one contractor in the terms of the FA(3) e-invoice (identification, addresses,
// contact, bank accounts, links to third parties, the parent contractor, payment terms), its save flow
// with the question about a second contractor with the same identifier, and its commands: accounts and
// links written at once, registry look-ups through the host's handlers, price list, e-invoice settings
// and the history. Beside it the program-wide slots through which other windows reach the card.

#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/windows/uBankAccountForm.h"
#include "contractors/windows/uContractorLinkForm.h"
#include "contractors/register/uContractorPriceLists.h"
#include "contractors/windows/uContractorWindowsCommon.h"

#include <QList>
#include <functional>
#include <memory>

// Only pointers to these classes appear below, so naming them is enough here; code that calls into
// a returned widget has to include that widget's own Qt header.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TContractorRepository;
// Named ahead of its definition because TContractorFormConfigure takes a pointer to the card
// before the class body is reached.
class TfrmContractor;

// The registry handlers of the host: the captured record in, the record as the registry left it out,
// with a message and its kind.
using TContractorActionEvent = std::function<void(QObject* ASender, TContractor& AContractor, QString& AMessage, TStatusKind& AKind)>;
using TContractorSaveEvent = std::function<void(QObject* ASender, TContractor& AContractor, QString& AMessage, bool& ASaved)>;
using TBankAccountEditor = std::function<bool(TContractorBankAccount& AAccount, const QString& AContractorName, const TBankAccountSaveFunc& ASave)>;
using TContractorLinkEditor = std::function<bool(TContractorLink& ALink, const TContractorParents& ACandidates,
                                                 const QString& AContractorName, const TContractorLinkSaveFunc& ASave)>;
using TContractorFormConfigure = std::function<void(TfrmContractor*)>;

// The e-invoice settings of a contractor, where a module offers them.
class IContractorEInvoiceSettings {
public:
    // Virtual so that a module's provider can be destroyed through a pointer to this interface.
    virtual ~IContractorEInvoiceSettings() = default;
    virtual QString SettingsText(int AContractorId) = 0;
    // The record arrives as const, so an implementation cannot hand changes back through it; the
    // bool is the only direct answer to the caller.
    virtual bool EditSettings(const TContractor& AContractor) = 0;
};

using TContractorCreator = std::function<bool(TContractor& AContractor)>;
using TContractorPreviewOpener = std::function<bool(int AContractorId)>;
using TContractorPartiesXmlFunc = std::function<QString(const TContractor& AContractor)>;

// Program-wide slots, empty at start and emptied when the application object goes.
std::shared_ptr<IContractorEInvoiceSettings>& ContractorEInvoiceProvider();
// Returning a reference makes the slot assignable through the call: ContractorCreator() = function
// installs a handler for the whole program. Test the slot before calling it, because an empty
// std::function throws std::bad_function_call.
TContractorCreator& ContractorCreator();
TContractorPreviewOpener& ContractorPreviewOpener();
// The FA(3) parties of a contractor shown on the preview tab; the e-invoice module fills it.
TContractorPartiesXmlFunc& ContractorInvoicePartiesXml();
void ClearContractorShortcuts();
void ClearContractorSlots();
bool OpenContractorPreview(int AContractorId);
void SetContractorColumnHints(TGridTableView* AView, const QList<int>& AColumns);

// The state falls into three parts: records and candidate lists, handlers supplied from outside,
// and pointers to the controls. Keep the handler and pointer setters usable from a configure
// callback, since that is where a host reaches a card it did not create itself.
class TfrmContractor : public TContractorCodeForm {
    Q_OBJECT
public:
    explicit TfrmContractor(QWidget* AOwner = nullptr);
    ~TfrmContractor() override;

    // The nullptr default turns into an empty std::function, so a caller with nothing to configure
    // can leave it out and the body has to test it before the call. A configure callback gets the
    // card itself and can use its whole public interface, for example to assign OnSave.
    static bool Execute(TContractor& AContractor, const TContractorFormConfigure& AConfigure = nullptr);

    void SetParentCandidates(const TContractorParents& AParents);
    void SetLinkCandidates(const TContractorParents& ACandidates);
    void LoadContractor(const TContractor& AContractor);
    bool Validate();
    bool Save();

    void AddBankAccount();
    void EditBankAccount();
    void DeleteBankAccount();
    void SetDefaultBankAccount();
    void SelectBankAccount(int AIndex);
    void AddLink();
    void EditLink();
    void DeleteLink();
    void SelectLink(int AIndex);
    // The card has two grids, accounts and links, and the argument is what tells them apart.
    bool OpenGridRow(TGridTableView* AGrid);
    bool CheckVat();
    bool FetchRegistry();
    bool FetchAllRegistries();
    bool CheckVies();
    bool EditEInvoice();
    void ShowHistory();
    void FitRelationLabels();

    // The captured, normalised record.
    TContractor Contractor();
    // Starts false. Ask this before using SavedContractor, which is a default-constructed record
    // until a save has filled it.
    bool WasSaved() const { return FWasSaved; }
    const TContractor& SavedContractor() const { return FSavedContractor; }
    const TContractorParents& ParentItems() const { return FParentItems; }
    int SelectedBankAccount() const;
    int SelectedLink() const;
    // A reference to the member, so its content changes when a later validation is stored; copy it
    // to compare two results.
    const TValidationResult& LastValidation() const { return FLastValidation; }

    TContractorRepository* Repository() const { return FRepository; }
    // Stores the plain pointer as given and does nothing with the previous one. It is null until
    // set, and the object has to stay alive for as long as the card may use it.
    void SetRepository(TContractorRepository* ARepository) { FRepository = ARepository; }
    TContractorCheckHistory* CheckHistory() const { return FCheckHistory; }
    void SetCheckHistory(TContractorCheckHistory* AHistory) { FCheckHistory = AHistory; }
    TBankAccountEditor& BankAccountEditor() { return FBankAccountEditor; }
    // TfrmContractorLink::Execute has exactly this signature, so it can be assigned directly; a
    // test can put in a function that opens no window.
    TContractorLinkEditor& LinkEditor() { return FLinkEditor; }
    // The handler may return without writing to its out parameters: the list host's one does
    // nothing once its QPointer to the hub is null. The caller therefore has to set ASaved to
    // false and clear the message before the call, or a stale value would pass for an answer.
    TContractorSaveEvent& OnSave() { return FOnSave; }
    // The four registry commands share one handler type, so RunRegistryAction can take whichever
    // applies and one function can serve several commands.
    TContractorActionEvent& OnCheckVat() { return FOnCheckVat; }
    TContractorActionEvent& OnFetchRegistry() { return FOnFetchRegistry; }
    TContractorActionEvent& OnFetchAllRegistries() { return FOnFetchAllRegistries; }
    TContractorActionEvent& OnCheckVies() { return FOnCheckVies; }

    // Controls, for the hosts and the tests.
    QTabWidget* Tabs() const { return FTabs; }
    // These accessors are const but return modifiable widgets. A setText from outside emits
    // textChanged just as typing does, though not textEdited, so code connected to textChanged
    // reacts to a host's change too.
    QLineEdit* ShortNameEdit() const { return edShortName; }
    QLineEdit* NameEdit() const { return edName; }
    QComboBox* TaxIdTypeCombo() const { return cbTaxIdType; }
    QComboBox* TaxIdCountryCombo() const { return cbTaxIdCountry; }
    QLineEdit* TaxIdEdit() const { return edTaxId; }
    QLineEdit* RegonEdit() const { return edRegon; }
    QLineEdit* EoriEdit() const { return edEori; }
    QToolButton* RegistryButton() const { return btnRegistry; }
    QPushButton* ViesButton() const { return btnVies; }
    QPushButton* CheckVatButton() const { return btnCheckVat; }
    QComboBox* CountryCombo() const { return cbCountry; }
    QLineEdit* AddressLine1Edit() const { return edAddressLine1; }
    QLineEdit* AddressLine2Edit() const { return edAddressLine2; }
    QLineEdit* GlnEdit() const { return edGln; }
    QLineEdit* EmailEdit() const { return edEmail; }
    QLineEdit* DocumentEmailEdit() const { return FDocumentEmail; }
    QLineEdit* PhoneEdit() const { return edPhone; }
    QCheckBox* CorrespondenceCheck() const { return chkCorrespondence; }
    QComboBox* RelationCombo() const { return cbRelation; }
    QComboBox* ParentCombo() const { return cbParent; }
    QComboBox* PaymentMethodCombo() const { return cbPaymentMethod; }
    QSpinBox* PaymentDaysSpin() const { return sePaymentDays; }
    QPlainTextEdit* NotesMemo() const { return mmNotes; }
    QCheckBox* ActiveCheck() const { return chkActive; }
    QCheckBox* RelatedPartyCheck() const { return FRelatedParty; }
    // Can be null, as the field starts at nullptr; check the result before using it. The same
    // holds for EInvoiceButton.
    QComboBox* PriceListCombo() const { return FPriceList; }
    QPushButton* EInvoiceButton() const { return FEInvoiceButton; }
    QPushButton* HistoryButton() const { return FHistoryButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* AddAccountButton() const { return btnAccountAdd; }
    QPushButton* EditAccountButton() const { return btnAccountEdit; }
    QPushButton* DeleteAccountButton() const { return btnAccountDelete; }
    QPushButton* DefaultAccountButton() const { return btnAccountDefault; }
    QPushButton* AddLinkButton() const { return btnLinkAdd; }
    QPushButton* EditLinkButton() const { return btnLinkEdit; }
    QPushButton* DeleteLinkButton() const { return btnLinkDelete; }
    TGridTableView* AccountsView() const { return FAccountsView; }
    TGridTableView* LinksView() const { return FLinksView; }
    QLabel* AccountsInfoLabel() const { return lblAccountsInfo; }
    QLabel* LinksInfoLabel() const { return lblLinksInfo; }
    QLabel* VatStatusLabel() const { return lblVatStatus; }
    QLabel* BuyerLabel() const { return lblBuyer; }
    QLabel* RecipientLabel() const { return lblRecipient; }
    QLabel* RelationNoteLabel() const { return lblRelationNote; }
    QLabel* CreatedLabel() const { return lblCreated; }
    QLabel* ModifiedLabel() const { return lblModified; }
    QPlainTextEdit* PreviewMemo() const { return mmPreview; }
    QGroupBox* VatGroupBox() const;

protected:
    void AppearanceChanged() override;

private:
    void BuildIdentification(TLayoutGroup* ATab);
    void BuildContact(TLayoutGroup* ATab);
    void BuildOtherTabs(TLayoutGroup* ATabs);
    void ConnectEditors();
    // LoadControls and CaptureControls neither take nor return a record, so the transfer between
    // record and widgets runs through the object's own members.
    void LoadControls();
    void CaptureControls();
    void FillTaxIdCountries(TTaxIdType AKind, const QString& ACode);
    void FillParentCombo();
    void UpdateIdentificationLayout();
    bool ConvertPrefixedTaxId(const QString& AText);
    void EditorChange(QObject* AEditor);
    void EditorExit(QLineEdit* AEditor);
    void RefreshSummary();
    void RefreshRelationTexts();
    void RefreshValidation();
    void ShowResult(const QString& AText, TStatusKind AKind);
    void FocusValidationField(const TValidationResult& AResult);
    bool CheckDuplicateTaxId();
    void UpdateCommandState();
    bool EnsureSaved(const QString& AWhat);
    void ReloadAccountsAndLinks();
    void FillAccountsGrid();
    void FillLinksGrid();
    // Returned by value, so the caller can add or remove candidates without touching the lists the
    // card keeps.
    TContractorParents LinkCandidateList() const;
    TBankAccountSaveFunc AccountSaveFunc();
    // Makes the function that a link editor receives as ASave. TfrmContractorLink calls it from
    // inside its own Save, before it takes over the link, so the write happens while the editor is
    // still running. Anything it captures from the card has to outlive that editor.
    TContractorLinkSaveFunc LinkSaveFunc();
    // An initializer_list does not own its elements: with a braced list in the call they live only
    // until that call ends, so AKinds may be read here but not stored or captured for later.
    bool PrepareRegistryAction(const TContractorActionEvent& AHandler, std::initializer_list<TTaxIdType> AKinds, const QString& AMessage);
    bool RunRegistryAction(const TContractorActionEvent& AHandler);
    void LoadPriceLists();
    void SavePriceList();
    void RefreshEInvoiceHint();

    TContractor FContractor;
    TContractorParents FParents;
    TContractorParents FParentItems;
    TContractorParents FLinkCandidates;
    // Kept apart from the list so that an empty list of candidates can be told from no list having
    // been given.
    bool FLinkCandidatesSet = false;
    TContractorRepository* FRepository = nullptr;
    TContractorCheckHistory* FCheckHistory = nullptr;
    TBankAccountEditor FBankAccountEditor;
    TContractorLinkEditor FLinkEditor;
    bool FWasSaved = false;
    // A record separate from FContractor, so what is reported as saved need not follow later edits
    // in the controls.
    TContractor FSavedContractor;
    bool FUpdating = false;
    bool FShowValidation = false;
    TValidationResult FLastValidation;
    // Empty until a host assigns them, and each can be set without the others, so every command
    // needs its own test before the call.
    TContractorActionEvent FOnCheckVat, FOnFetchRegistry, FOnFetchAllRegistries, FOnCheckVies;
    TContractorSaveEvent FOnSave;
    QList<int> FPriceListIds;
    int FLoadedPriceListId = 0;

    // The control pointers without an initialiser hold no defined value until the constructor
    // assigns them, so nothing called during construction may read one before it is built.
    QTabWidget* FTabs;
    QWidget* tabBasic;
    QWidget* tabCorrespondence;
    QWidget* tabAccounts;
    QWidget* tabRelations;
    QWidget* tabLinks;
    QWidget* tabPayments;
    QLineEdit* edShortName;
    QLineEdit* edName;
    QComboBox* cbTaxIdType;
    QComboBox* cbTaxIdCountry;
    QLineEdit* edTaxId;
    QToolButton* btnRegistry;
    QPushButton* btnVies;
    QLineEdit* edRegon;
    QLineEdit* edEori;
    QComboBox* cbCountry;
    QLineEdit* edGln;
    QLineEdit* edAddressLine1;
    QLineEdit* edAddressLine2;
    QLineEdit* edEmail;
    QLineEdit* FDocumentEmail;
    QLineEdit* edPhone;
    QLineEdit* edCustomerNo;
    // A TLayoutGroup, while VatGroupBox returns a QGroupBox pointer; that accessor is defined
    // outside the class, unlike the one-line accessors around it.
    TLayoutGroup* grpVat;
    QLabel* lblVatStatus;
    QPushButton* btnCheckVat;
    QLabel* lblVatDate;
    QLabel* lblVatRequest;
    QLabel* lblSource;
    QLabel* lblCreated;
    QLabel* lblModified;
    QCheckBox* chkActive;
    QCheckBox* FRelatedParty;
    QLabel* lblHeaderSource;
    QLabel* lblHeaderVat;
    QCheckBox* chkCorrespondence;
    QComboBox* cbCorrCountry;
    QLineEdit* edCorrLine1;
    QLineEdit* edCorrLine2;
    QLineEdit* edCorrGln;
    QPushButton* btnAccountAdd;
    QPushButton* btnAccountEdit;
    QPushButton* btnAccountDelete;
    QPushButton* btnAccountDefault;
    TGridTableView* FAccountsView;
    QLabel* lblAccountsInfo;
    QComboBox* cbRelation;
    QComboBox* cbParent;
    QLabel* lblBuyer;
    QLabel* lblRecipient;
    QLabel* lblRelationNote;
    QLabel* lblWhen;
    QPushButton* btnLinkAdd;
    QPushButton* btnLinkEdit;
    QPushButton* btnLinkDelete;
    TGridTableView* FLinksView;
    QLabel* lblLinksInfo;
    QComboBox* cbPaymentMethod;
    QSpinBox* sePaymentDays;
    // This and FEInvoiceButton are the only control pointers that start at null, so code can test
    // whether they were created.
    QComboBox* FPriceList = nullptr;
    QPushButton* FEInvoiceButton = nullptr;
    QPlainTextEdit* mmNotes;
    QPlainTextEdit* mmPreview;
    QPushButton* FHistoryButton;
    QPushButton* FSaveButton;
};
