#pragma once
// The window "Schematy księgowań": a company's posting schemes with their lines, filtered by source kind,
// and a trial of the focused scheme on a sample source document (the accounting document it would give
// and the engine's remarks). Schemes and lines are added, edited, deleted and moved here; the standard
// schemes are installed for the sources that have none of the company's.

#include "db/uCompany.h"
#include "ledger/posting/uKrSchemeEngine.h"
#include "ui/uAppCodeForm.h"

#include <QList>
#include <functional>
#include <memory>

class QTabWidget;
class TAppGridSearch;
class TKrRepository;
class TKrSchemeRepository;

// Edits a scheme; True when it was saved.
using TKrSchemeEditorFunc = std::function<bool(TKrScheme& AScheme)>;
// Edits one line of a scheme (index -1: a new line); True when the scheme was saved.
using TKrSchemeLineEditorFunc = std::function<bool(TKrScheme& AScheme, int ALineIndex)>;
using TKrSchemesConfirmFunc = std::function<bool(const QString& AText)>;

class TfrmKrSchemes : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the books or the scheme repository.
    TfrmKrSchemes(QWidget* AOwner, TKrRepository* ABooks, TKrSchemeRepository* ASchemes, const TCompany& ACompany,
                  const TKrSchemeAccess& AAccess);
    ~TfrmKrSchemes() override;

    static void Execute(TKrRepository* ABooks, TKrSchemeRepository* ASchemes, const TCompany& ACompany,
                        const TKrSchemeAccess& AAccess);

    // Reloads everything and focuses the scheme ASelectId (0: the scheme focused before).
    void LoadData(qint32 ASelectId);
    void SelectSource(TKrSourceKind AKind);
    void SelectAllSources();
    // Index into Schemes of the focused scheme row; -1 without one.
    int SelectedScheme() const;
    // Index into the selected scheme's lines of the focused line row; -1 without one.
    int SelectedLine() const;

    bool AddScheme();
    bool EditScheme();
    bool DeleteScheme();
    bool InstallStandard();
    bool AddLine();
    bool EditLine();
    bool DeleteLine();
    bool MoveLine(int ADelta);
    // Tries the selected scheme again on its sample document.
    void UpdatePreview();

    const TKrSchemes& Schemes() const { return FList; }
    const TKrPostingResult& Preview() const { return FPreview; }
    TFilterComboBox* SourceFilter() const { return FSourceFilter; }
    TAppGridSearch* Search() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    QTabWidget* Tabs() const { return FTabs; }
    TGridTableView* SchemesView() const { return FSchemesView; }
    TGridTableView* LinesView() const { return FLinesView; }
    TGridTableView* PreviewView() const { return FPreviewView; }
    TGridTableView* IssuesView() const { return FIssuesView; }
    QPushButton* AddSchemeButton() const { return FAddButton; }
    QPushButton* EditSchemeButton() const { return FEditButton; }
    QPushButton* DeleteSchemeButton() const { return FDeleteButton; }
    QPushButton* StandardButton() const { return FStandardButton; }
    QPushButton* AddLineButton() const { return FAddLineButton; }
    QPushButton* EditLineButton() const { return FEditLineButton; }
    QPushButton* DeleteLineButton() const { return FDeleteLineButton; }
    QPushButton* UpButton() const { return FUpButton; }
    QPushButton* DownButton() const { return FDownButton; }
    TKrSchemeEditorFunc& SchemeEditor() { return FSchemeEditor; }
    TKrSchemeLineEditorFunc& LineEditor() { return FLineEditor; }
    TKrSchemesConfirmFunc& Confirm() { return FConfirm; }

private:
    void SetSourceFilter(int AIndex);
    void FillLines();
    void ShowPreview();
    void UpdateButtons();
    void UpdateSummary();
    void ShowTabTools();
    // Stores the scheme after a line was deleted or moved and focuses the line ALineIndex.
    bool SaveAfterLineAction(TKrScheme& AScheme, int ALineIndex);
    void FocusLine(int ALineIndex);

    TKrRepository* FBooks;
    TKrSchemeRepository* FSchemes;
    TCompany FCompany;
    TKrSchemeAccess FAccess;
    std::unique_ptr<TKrSchemeEngine> FEngine;
    QList<TKrSourceKind> FSources;
    TKrSchemes FList;
    TKrPostingResult FPreview;
    TKrAccounts FPreviewAccounts;
    TKrSchemeEditorFunc FSchemeEditor;
    TKrSchemeLineEditorFunc FLineEditor;
    TKrSchemesConfirmFunc FConfirm;
    bool FLoading = false;

    TFilterComboBox* FSourceFilter = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
    QTabWidget* FTabs = nullptr;
    QList<TLayoutGroup*> FTabTools;
    TGridTableView* FSchemesView = nullptr;
    TGridTableView* FLinesView = nullptr;
    TGridTableView* FPreviewView = nullptr;
    TGridTableView* FIssuesView = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FStandardButton = nullptr;
    QPushButton* FAddLineButton = nullptr;
    QPushButton* FEditLineButton = nullptr;
    QPushButton* FDeleteLineButton = nullptr;
    QPushButton* FUpButton = nullptr;
    QPushButton* FDownButton = nullptr;
};
