#pragma once
// A company's supplier templates: where the number, dates, amounts and lines of one supplier's documents
// were found. Deleting a template makes the supplier's next described document store it anew.

#include "archive/windows/uDocumentConfirm.h"
#include "db/uCompany.h"
#include "ocr/uDocumentTemplate.h"
#include "ui/uAppCodeForm.h"

class QPushButton;
class TDocumentService;

class TfrmDocumentTemplates : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a service.
    TfrmDocumentTemplates(QWidget* AOwner, TDocumentService* AService, const TCompany& ACompany, bool ACanEdit);

    // Modal; true when at least one template was deleted, whatever closed the window.
    static bool Execute(TDocumentService* AService, const TCompany& ACompany, bool ACanEdit);

    void LoadTemplates();
    bool SelectedTemplate(TDocumentTemplate& ATemplate) const;
    // Asks first; then DeleteSelected.
    bool DeleteAction();
    bool DeleteSelected();

    const QList<TDocumentTemplate>& Templates() const { return FTemplates; }
    TGridTableView* View() const { return FView; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    int DeletedCount() const { return FDeletedCount; }
    void SetConfirm(TDocumentConfirmFunc AConfirm) { FConfirm = std::move(AConfirm); }

protected:
    QWidget* InitialFocus() override;

private:
    void UpdateButtons();

    TDocumentService* FService;
    TCompany FCompany;
    bool FCanEdit;
    QList<TDocumentTemplate> FTemplates;
    int FDeletedCount = 0;
    TGridTableView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FDeleteButton = nullptr;
    TDocumentConfirmFunc FConfirm;
};
