#pragma once
// The dialog of one person who signs the financial statements or acts for the company: a board member,
// a proxy or the person keeping the books, with the days of the function.

#include "db/uCompany.h"
#include "ledger/core/uKrRepository.h"
#include "ui/uAppCodeForm.h"

class QLineEdit;
class TDateEdit;
class TFilterComboBox;

class TfrmKrPerson : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the repository (not owned).
    TfrmKrPerson(QWidget* AOwner, TKrRepository* ARepository, const TCompany& ACompany, const TKrPerson& APerson,
                 bool ACanEdit, const QString& AUserName);
    // Shows the dialog; True with the stored person (a new one carries its id) after a save.
    static bool Execute(TKrRepository* ARepository, const TCompany& ACompany, TKrPerson& APerson, bool ACanEdit,
                        const QString& AUserName);

    // The person as the editors hold it now.
    TKrPerson ReadPerson() const;
    bool Save();

    const TKrPerson& Person() const { return FPerson; }
    bool CanEdit() const { return FCanEdit; }
    QLineEdit* FirstNameEdit() const { return FFirstName; }
    QLineEdit* LastNameEdit() const { return FLastName; }
    TFilterComboBox* RoleCombo() const { return FRole; }
    TDateEdit* DateFromEdit() const { return FDateFrom; }
    TDateEdit* DateToEdit() const { return FDateTo; }

private:
    TKrRepository* FRepository;
    TKrPerson FPerson;
    QString FUserName;
    bool FCanEdit;
    QLineEdit* FFirstName = nullptr;
    QLineEdit* FLastName = nullptr;
    TFilterComboBox* FRole = nullptr;
    TDateEdit* FDateFrom = nullptr;
    TDateEdit* FDateTo = nullptr;
};
