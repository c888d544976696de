/*
 * Presents a company's correction tasks in a grid window and declares two helper dialogs, one that
 * asks for a reason and one that shows the outcome of a run. The window keeps its tasks in FTasks,
 * and its methods exchange task ids rather than grid rows. Asking for a reason, showing a report
 * and running the corrections each have a replaceable function member, so these steps can be
 * driven without the real dialogs. Initialize supplies the repository, connection, company, user
 * and rights.
 */
#pragma once
// The correction tasks of a company: refreshed through the ledgers, a task's document opened, tasks marked
// as done with a reason and, for an administrator, the corrections run with its report.

#include "corrections/uCorrectionRunner.h"
#include "corrections/uCorrectionTask.h"
#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppReasonForm.h"

#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TAppGridSearch;
class TCorrectionRepository;
class TDbConnection;
class TGridTableView;

using TCorrectionReasonFunc = std::function<QString(const QString& ATitle, const QString& AInfo, const QString& AAcceptCaption)>;
using TCorrectionReportProc = std::function<void(const TCorrectionRunReport& AReport)>;
using TCorrectionRunFunc = std::function<TCorrectionRunReport(const QString& AReason)>;

class TfrmCorrectionReason : public TAppReasonForm {
    Q_OBJECT
public:
    TfrmCorrectionReason(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle, const QString& AInfo, const QString& AAcceptCaption);
    // Takes a subtitle that TCorrectionReasonFunc does not have, so it fits that type only through
    // a wrapper that supplies the subtitle.
    static QString Execute(const QString& ATitle, const QString& ASubtitle, const QString& AInfo, const QString& AAcceptCaption);
};

class TfrmCorrectionsReport : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmCorrectionsReport(QWidget* AOwner, const QString& ASubtitle, const TCorrectionRunReport& AReport);
    static void Execute(const QString& ASubtitle, const TCorrectionRunReport& AReport);
    static QString SummaryText(const TCorrectionRunReport& AReport);
    QWidget* InitialFocus() override;

private:
    QLabel* FSummary = nullptr;
    QPlainTextEdit* FMemo = nullptr;
};

class TfrmCorrections : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmCorrections(QWidget* AOwner = nullptr);
    // Defined out of line because FOwnedRepository points to a type that is only forward declared
    // here, and deleting it needs the complete type.
    ~TfrmCorrections() override;

    void Initialize(TCorrectionRepository* ARepository, TDbConnection* AConnection, const TCompany& ACompany, const QString& AUser,
                    bool ACanEdit, bool AIsAdministrator);
    // The window frees the repository with itself.
    void OwnRepository(std::unique_ptr<TCorrectionRepository> ARepository);

    // Null without a period; a whole year is noon of 31 December before it, so it sorts before its January.
    static QVariant PeriodValue(const TCorrectionTask& ATask);
    // The year of a whole-year value; empty for any other.
    static QString PeriodValueText(const QVariant& AValue);

    void LoadTasks(int ASelectId);
    bool RefreshTasks(bool AQuiet);
    int FocusedTaskId() const;
    bool FocusedTask(TCorrectionTask& ATask) const;
    bool FocusTask(int AId);
    std::vector<int> SelectedTaskIds() const;
    int OpenCount() const;
    bool OpenDocument();
    bool DismissSelected();
    // Takes the ids and the reason as arguments, so it can be called without a grid selection or a
    // reason dialog.
    int DismissTasks(const std::vector<int>& AIds, const QString& AReason);
    bool RunCorrections();

    // Refers to the window's own vector, so copy whatever must outlive a change of FTasks.
    const std::vector<TCorrectionTask>& Tasks() const { return FTasks; }
    bool CanEdit() const { return FCanEdit; }
    bool OpenOnly() const;
    void SetOpenOnly(bool AValue);
    // An empty std::function throws std::bad_function_call when called, so do not clear these
    // three.
    TCorrectionReasonFunc ReasonFunc;
    TCorrectionReportProc ReportProc;
    TCorrectionRunFunc RunFunc;

private:
    const TCorrectionTask* TaskById(int AId) const;
    std::vector<int> SelectedOpenIds() const;
    void UpdateSummary();
    void UpdateButtons();

    TCorrectionRepository* FRepository = nullptr;
    // Destroyed before the child widgets, which go later in the base class destructor; nothing
    // triggered by their teardown may use the repository.
    std::unique_ptr<TCorrectionRepository> FOwnedRepository;
    TDbConnection* FConnection = nullptr;
    TCompany FCompany;
    QString FUser;
    // Both rights start as false, so a new window has none until they are set.
    bool FCanEdit = false;
    bool FIsAdministrator = false;
    QString FCompanyText;
    std::vector<TCorrectionTask> FTasks;
    bool FFilterChanging = false;
    TGridTableView* FView = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
    QCheckBox* FOpenOnly = nullptr;
    QPushButton* FRefreshButton = nullptr;
    QPushButton* FOpenButton = nullptr;
    QPushButton* FDismissButton = nullptr;
    QPushButton* FRunButton = nullptr;
    QPushButton* FCloseButton = nullptr;
};
