#pragma once
// The company's two invoice footer texts, copied into every invoice issued after they were saved; beside
// them the program's own line that every FA(3) file carries, shown and never edited.

#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"

#include <QString>

class QPlainTextEdit;
class QPushButton;
class TInvoiceRepository;
struct TInvoiceFooterSettings;

class TfrmInvoiceFooter : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a repository.
    TfrmInvoiceFooter(QWidget* AOwner, TInvoiceRepository* ARepository, const TCompany& ACompany, bool ACanEdit);

    // True when the texts were saved.
    static bool Execute(TInvoiceRepository* ARepository, const TCompany& ACompany, bool ACanEdit);

    TInvoiceFooterSettings Settings() const;
    bool Save();

    QPlainTextEdit* Text1Memo() const { return FText1Memo; }
    QPlainTextEdit* Text2Memo() const { return FText2Memo; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QString GeneratedLineText() const;

    QWidget* InitialFocus() override;

private:
    TInvoiceRepository* FRepository;
    QString FCompanyName;
    bool FCanEdit;
    QPlainTextEdit* FText1Memo = nullptr;
    QPlainTextEdit* FText2Memo = nullptr;
    QPushButton* FSaveButton = nullptr;
    QLabel* FGeneratedLine = nullptr;
};
