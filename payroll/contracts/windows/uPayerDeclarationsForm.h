#pragma once
// The payer's "ZUS i PIT płatnika" window: the month's ZUS reports and DRA file, the ZUS registrations with
// their KEDU files and filed marks, the year's PIT-4R and PIT-8AR, every payee's PIT-11, the month's
// payments as draft transfers and the declarations sent with their UPO. It computes nothing of its own:
// the payer's builders give the figures, and everything that reaches outside goes through callables the
// opener sets.

#include "db/uCompany.h"
#include "efiling/uOfficialSendPanel.h"
#include "efiling/uPayerSends.h"
#include "payroll/declarations/uPayerDeclarations.h"
#include "payroll/declarations/uPayerPayments.h"
#include "payroll/declarations/uPayerRegistrations.h"
#include "payroll/declarations/uPayerZusKedu.h"
#include "payroll/model/uCivilContract.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"

#include <QStringList>
#include <functional>
#include <memory>

class TPayrollRepository;

using TPayerDocumentProc = std::function<void(const TPrintDocument& ADocument)>;
using TPayerXmlSaveFunc = std::function<bool(const QString& AFileName, const QString& AXml)>;
using TPayerOwnerZusFunc = std::function<void(TPayerOwnerZus& AOwner, int AYear, int AMonth)>;
using TPayerPaymentCreateFunc = std::function<void(const TPayerPayment& APayment)>;
using TPayerPaymentKeysFunc = std::function<QStringList()>;
using TPayerSendDocumentFunc = std::function<bool(const QString& ADocument, int AYear, qint32 APersonId, const QString& APersonName,
                                                  bool ACorrection, const QString& AXml)>;
using TPayerRequestUpoFunc = std::function<bool(const TPayerSend& ASend)>;
// The path the default save chooses for the proposed name; empty when the user cancelled.
using TPayerSaveDialogFunc = std::function<QString(const QString& AProposedName)>;

// The UPO's proposed name; the gateway's reference keeps only letters, digits, "-" and "_".
QString PayerUpoFileName(const TPayerSend& ASend);

class TfrmPayerDeclarations : public TAppCodeForm {
    Q_OBJECT
public:
    // EArgumentNilException without the repository (not owned); AToday 0 is the system date.
    TfrmPayerDeclarations(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TCivilContractAccess& AAccess,
                          TDateTime AToday);

    TPayerXmlSaveFunc SaveXml;
    TPayerSaveDialogFunc SaveDialog;
    TPayerDocumentProc ShowDocument;
    TPayerOwnerZusFunc OwnerZus;
    TPayerKeduProgram KeduProgram;
    TPayerPaymentCreateFunc CreatePayment;
    TPayerPaymentKeysFunc PaymentKeys;
    TPayerSendRepository* SendRepository = nullptr;
    TPayerRequestUpoFunc RequestUpo;
    // Asked before a registration is marked filed.
    TContractConfirmFunc Confirm;

    const QString& ProgramDraInfo() const { return FProgramDraInfo; }
    void SetProgramDraInfo(const QString& AValue);
    const TPayerSendDocumentFunc& SendDocument() const { return FSendDocument; }
    void SetSendDocument(TPayerSendDocumentFunc AValue);

    // The sends, state questions and UPO files of the window go through its send panel.
    TOfficialSendPanel& SendPanel() const { return *FPanel; }
    TDateTime Today() const { return FToday; }
    bool CanEdit() const { return FCanEdit; }

    // "ZUS za miesiąc"
    void SetZusPeriod(int AYear, int AMonth);
    void LoadZus();
    QString ZusSummaryText() const;
    bool SaveKedu();
    const TPayerZusMonth& Zus() const { return FZus; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    QLabel* ZusSummary() const { return FZusSummary; }

    // "Zgłoszenia do ZUS"
    void LoadRegistrations();
    void SetPendingOnly(bool AValue);
    bool MarkFiled();
    bool SaveRegistrationKedu();
    bool SavePendingKedu();
    const TPayerRegistrations& Registrations() const { return FVisibleRegistrations; }
    TAppGridSearch* RegistrationSearch() const { return FRegistrationSearch; }

    // "PIT za rok" and "PIT-11"
    void SetTaxYear(int AYear);
    void LoadTax();
    QString TaxSummaryText() const;
    bool SavePit4R();
    bool SavePit8AR();
    bool SendPit4R();
    bool SendPit8AR();
    void LoadPit11();
    bool SavePit11();
    bool PrintPit11();
    bool SendPit11();
    const TContractYearTax& Tax() const { return FTax; }
    QLabel* TaxSummary() const { return FTaxSummary; }
    const TPayerPit11List& Pit11() const { return FPit11; }
    TGridTableView* Pit11View() const { return FPit11View; }
    QLabel* Pit11Summary() const { return FPit11Summary; }

    // "Przelewy"
    void SetPaymentPeriod(int AYear, int AMonth);
    void LoadPayments();
    int CreatePayments();
    const TPayerPaymentList& Payments() const { return FPayments; }
    QLabel* PaymentSummary() const { return FPaymentSummary; }

    // "e-Deklaracje"
    void LoadSends();
    bool RequestSelectedUpo();
    bool SaveSelectedUpo();
    const TPayerSends& Sends() const { return FSends; }

    void RefreshAll();

private:
    void BuildZusTab();
    void BuildRegistrationTab();
    void BuildTaxTab();
    void BuildPit11Tab();
    void BuildPaymentTab();
    void BuildSendTab();
    TLayoutGroup* AddTab(const QString& ACaption);
    TFilterComboBox* AddYearCombo(TLayoutGroup* ARow, const QString& ACaption);
    // A tab whose first row, ARow, starts with the tab's year AYear ("Rok:", named AYearName).
    TLayoutGroup* AddYearTab(const QString& ACaption, const QString& AYearName, TLayoutGroup*& ARow, TFilterComboBox*& AYear);
    TFilterComboBox* AddMonthCombo(TLayoutGroup* ARow);
    QStringList YearItems() const;
    int ComboYear(const TFilterComboBox* ACombo) const;
    static void SelectYear(TFilterComboBox* ACombo, int AYear);
    static void SelectPeriod(TFilterComboBox* AYearCombo, TFilterComboBox* AMonthCombo, int AYear, int AMonth);
    bool WriteRegistrationKedu(const TPayerRegistrations& ARegistrations);
    int FocusedRegistration();
    void UpdateFileActions();
    void UpdateSendActions();
    bool SendAllowed() const;
    void BuildSendPanel();
    // PIT-4R or PIT-8AR of the loaded year, saved or sent.
    bool TaxDeclaration(const QString& ADocument, bool ASend);
    // The focused person's PIT-11, saved or sent.
    bool Pit11Declaration(bool ASend);
    bool SaveDeclarationFile(const QString& ADocument, const QString& AFileName, const std::function<QString()>& ABuildXml);
    // AXml built by ABuildXml; refuses a build error or a file its built-in schema finds invalid (the error in
    // the status line); ANote says when the form has no schema in the program.
    bool BuildDeclaration(const QString& ADocument, const std::function<QString()>& ABuildXml, QString& AXml, QString& ANote);
    int SelectedPit11Index();
    bool SendDeclaration(const QString& ADocument, int AYear, qint32 APersonId, const QString& APersonName, bool ACorrection,
                         const std::function<QString()>& ABuildXml);
    bool IsPaymentCreated(const QString& AKey) const;
    bool SaveXmlFile(const QString& AFileName, const QString& AXml);
    // SaveXml under the proposed AName; on success AName becomes the name of the file the user chose.
    bool SaveNamedXml(QString& AName, const QString& AXml);

    TPayrollRepository* FRepository;
    TCompany FCompany;
    TCivilContractAccess FAccess;
    bool FCanEdit = false;
    QString FSavedPath;
    TDateTime FToday = 0;
    TLayoutGroup* FTabs = nullptr;
    TPayerZusMonth FZus;
    TPayerRegistrations FRegistrations;
    TPayerRegistrations FVisibleRegistrations;
    TContractYearTax FTax;
    TPayerPit11List FPit11;
    TPayerPaymentList FPayments;
    QStringList FCreatedKeys;
    TPayerSends FSends;
    TPayerSendDocumentFunc FSendDocument;
    QString FProgramDraInfo;
    std::unique_ptr<TOfficialSendPanel> FPanel;

    TFilterComboBox* FZusYear = nullptr;
    TFilterComboBox* FZusMonth = nullptr;
    QPushButton* FKeduButton = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    TGridTableView* FZusView = nullptr;
    QLabel* FZusSummary = nullptr;

    QPushButton* FRegistrationKeduButton = nullptr;
    QPushButton* FPendingKeduButton = nullptr;
    QPushButton* FFiledButton = nullptr;
    QCheckBox* FPendingOnly = nullptr;
    TAppGridSearch* FRegistrationSearch = nullptr;
    TGridTableView* FRegistrationView = nullptr;

    TFilterComboBox* FTaxYear = nullptr;
    QCheckBox* FTaxCorrection = nullptr;
    QPushButton* FPit4RButton = nullptr;
    QPushButton* FPit8ARButton = nullptr;
    QPushButton* FSendPit4RButton = nullptr;
    QPushButton* FSendPit8ARButton = nullptr;
    TGridTableView* FTaxView = nullptr;
    QLabel* FTaxSummary = nullptr;

    TFilterComboBox* FPit11Year = nullptr;
    QCheckBox* FPit11Correction = nullptr;
    QPushButton* FPit11Button = nullptr;
    QPushButton* FPrintPit11Button = nullptr;
    QPushButton* FSendPit11Button = nullptr;
    TAppGridSearch* FPit11Search = nullptr;
    TGridTableView* FPit11View = nullptr;
    QLabel* FPit11Summary = nullptr;

    TFilterComboBox* FPaymentYear = nullptr;
    TFilterComboBox* FPaymentMonth = nullptr;
    QPushButton* FPaymentButton = nullptr;
    TAppGridSearch* FPaymentSearch = nullptr;
    TGridTableView* FPaymentView = nullptr;
    QLabel* FPaymentSummary = nullptr;

    TFilterComboBox* FSendYear = nullptr;
    QPushButton* FUpoButton = nullptr;
    QPushButton* FSaveUpoButton = nullptr;
    TAppGridSearch* FSendSearch = nullptr;
    TGridTableView* FSendView = nullptr;
};
