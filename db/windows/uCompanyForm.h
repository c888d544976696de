/*
 * Declares a form that edits a copy of a company record and hands it back only after a successful
 * save. Execute does the whole round in one call; code that drives the form itself calls
 * Initialize first, then reads Company after Save. The repository and the registry lookup are both
 * optional: without the first nothing is stored, without the second the fetch button is hidden.
 */
#pragma once
// The window in which a company of the register is added or its data changed.

#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"

#include <QLineEdit>

class TDateEdit;

class QComboBox;
class TCompanyRepository;

// Fills the record from the public registries by NIP; always gives a message for the status line.
using TCompanyRegistryLookupFunc = std::function<bool(TCompany& ACompany, QString& AMessage)>;

class TfrmCompany : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmCompany(QWidget* AOwner = nullptr);
    ~TfrmCompany() override;

    static bool Execute(TCompany& ACompany, TCompanyRepository* ARepository, TCompanyRegistryLookupFunc ARegistryLookup);

    void Initialize(const TCompany& ACompany, TCompanyRepository* ARepository);
    // The last loaded or saved record; unsaved input is seen only through EditedCompany.
    const TCompany& Company() const { return FCompany; }
    QLineEdit* ZusShortNameEdit() const { return FZusShortName; }
    TLayoutItem* ZusShortNameItem() const { return FZusShortNameItem; }
    const TCompanyRegistryLookupFunc& RegistryLookup() const { return FRegistryLookup; }
    void SetRegistryLookup(TCompanyRegistryLookupFunc ALookup);
    bool FetchFromRegistry();
    TCompany EditedCompany() const;
    bool Save();
    void SetStatus(const QString& AText, bool AIsError);
    void ApplyTheme() override;

    // The controls are public so that other code can reach them directly. They belong to the
    // window through Qt's parent relation and must not be deleted by hand.
    QComboBox* cbKind = nullptr;
    QLineEdit* edShortName = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edNip = nullptr;
    QLineEdit* edRegon = nullptr;
    QLineEdit* edBdo = nullptr;
    QLineEdit* edEmail = nullptr;
    TDateEdit* deStartDate = nullptr;
    QPushButton* btnFetchRegistry = nullptr;
    QLineEdit* edFirstName = nullptr;
    QLineEdit* edLastName = nullptr;
    TDateEdit* deBirthDate = nullptr;
    QLineEdit* edPhone = nullptr;
    QLineEdit* edAddress1 = nullptr;
    QLineEdit* edAddress2 = nullptr;
    QLineEdit* edVoivodeship = nullptr;
    QLineEdit* edCounty = nullptr;
    QLineEdit* edCommune = nullptr;
    QLineEdit* edCorrAddress1 = nullptr;
    QLineEdit* edCorrAddress2 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    // The short name comes before the kind, which cannot be changed for an existing company.
    QWidget* InitialFocus() override { return edShortName; }

private:
    void ShowCompany(const TCompany& ACompany);
    void ApplyKindCaptions();
    QWidget* FieldControl(TCompanyField AField) const;

    TCompany FCompany;
    // Not owned; null means that Save checks the record without storing it.
    TCompanyRepository* FRepository = nullptr;
    TCompanyRegistryLookupFunc FRegistryLookup;
    QLineEdit* FZusShortName = nullptr;
    TLayoutItem* FZusShortNameItem = nullptr;
};

// A date field that can be empty: 0 stands for "no date".
void SetCompanyDateField(TDateEdit* AEdit, TDateTime ADate);
// Returns 0 for an empty or invalid date, so 0 must not be used as a real day.
TDateTime CompanyDateFieldValue(const TDateEdit* AEdit);
