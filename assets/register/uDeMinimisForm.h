/*
 * Declares a list window whose rows come from a list of aids held in memory: RecordCount and
 * RecordId answer the base form straight from FAids. The dialogs, the questions and the printing
 * are kept as std::function members, and the accessors return references to them, so a caller can
 * assign its own handler after construction. The repositories are held as plain pointers and have
 * to stay alive for as long as the window uses them.
 */
#pragma once
// The de minimis register of a company: its aids with the three-year total against the limit and the
// reminders, aids added from the one-off de minimis asset cards or by hand, and the three printouts.
// The dialogs, questions and printing are replaceable, so tests drive the window.

#include "assets/register/uDeMinimisRepository.h"
#include "assets/register/uFixedAssetRepository.h"
#include "db/uCompany.h"
#include "ui/drafts/uAppRecordListForm.h"
#include "ui/print/uPrintDocument.h"

#include <functional>

class QPushButton;

using TDeMinimisEditorFunc = std::function<bool(TDeMinimisAid& AAid)>;
using TDeMinimisApplicantEditorFunc = std::function<bool(TDeMinimisApplicant& AApplicant)>;
using TDeMinimisQuestionFunc = std::function<bool(const QString& AQuestion)>;
using TDeMinimisPrintProc = std::function<void(const TPrintDocument& ADocument)>;

class TfrmDeMinimis : public TAppRecordListForm {
    Q_OBJECT
public:
    // ARepository and AAssets are not owned; AAssets may be null (no aids from asset cards then).
    TfrmDeMinimis(QWidget* AOwner, TDeMinimisRepository* ARepository, TFixedAssetRepository* AAssets, const TCompany& ACompany,
                  const QString& AUser, bool ACanEdit);
    // Takes the euro rate function and the tax office on top of the constructor's arguments; code
    // that constructs the window itself sets those two through EuroRate() and TaxOffice().
    static void Execute(TDeMinimisRepository* ARepository, TFixedAssetRepository* AAssets, const TCompany& ACompany, const QString& AUser,
                        bool ACanEdit, TEuroRateFunc AEuroRate, const QString& ATaxOffice);

    void LoadAids(int ASelectId);
    Currency UsedEur() const;
    bool SelectAid(int AId);
    TFixedAssets Candidates() const;
    TDeMinimisAid AidFromAsset(const TFixedAsset& AAsset) const;
    int AddFromAssets();
    bool AddOther();
    bool EditAid();
    bool DeleteAid();
    bool PrintRequest();
    bool PrintInformationForm();
    void PrintRegister();

    // The result is a reference to the member, so assigning to it replaces the handler. Calling an
    // empty std::function throws std::bad_function_call.
    TDeMinimisEditorFunc& Editor() { return FEditor; }
    TDeMinimisApplicantEditorFunc& ApplicantEditor() { return FApplicantEditor; }
    TDeMinimisQuestionFunc& Confirm() { return FConfirm; }
    TDeMinimisQuestionFunc& NextAssetConfirm() { return FNextAssetConfirm; }
    TDeMinimisPrintProc& PrintProc() { return FPrintProc; }
    TEuroRateFunc& EuroRate() { return FEuroRate; }
    QString& TaxOffice() { return FTaxOffice; }

    // Refers to the window's own list, so the result changes along with FAids and must not be kept
    // longer than the window.
    const TDeMinimisAids& Aids() const { return FAids; }
    QString SummaryText() const;
    QPushButton* FromAssetsButton() const { return FFromAssets; }
    QPushButton* AddOtherButton() const { return FAddOther; }
    QPushButton* EditButton() const { return FEdit; }
    QPushButton* DeleteButton() const { return FDelete; }
    QPushButton* RequestButton() const { return FRequest; }
    QPushButton* InformationFormButton() const { return FInformationForm; }

protected:
    int RecordCount() const override { return static_cast<int>(FAids.size()); }
    // AIndex is a position in FAids, from 0 to RecordCount() - 1, not an aid id: with aids of ids
    // 7 and 9, index 1 gives 9.
    int RecordId(int AIndex) const override { return FAids.at(AIndex).Id; }
    void LoadRecords(int ASelectId) override;
    void UpdateActions() override;

private:
    TFixedAssets CompanyAssets() const;
    bool ReadAids();

    TDeMinimisRepository* FRepository;
    TFixedAssetRepository* FAssets;
    // A copy, so later changes to the caller's TCompany do not show up here.
    TCompany FCompany;
    QString FUser;
    bool FCanEdit;
    TDeMinimisAids FAids;
    TEuroRateFunc FEuroRate;
    QString FTaxOffice;
    TDeMinimisEditorFunc FEditor;
    TDeMinimisApplicantEditorFunc FApplicantEditor;
    TDeMinimisQuestionFunc FConfirm;
    TDeMinimisQuestionFunc FNextAssetConfirm;
    TDeMinimisPrintProc FPrintProc;
    // The button getters return these pointers as they are, so they give null until a button has
    // been assigned.
    QPushButton* FFromAssets = nullptr;
    QPushButton* FAddOther = nullptr;
    QPushButton* FEdit = nullptr;
    QPushButton* FDelete = nullptr;
    QPushButton* FRequest = nullptr;
    QPushButton* FInformationForm = nullptr;
};
