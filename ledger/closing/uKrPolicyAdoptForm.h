#pragma once
// The directive that puts a draft of the accounting-policy documentation into force: the dates, the basis,
// who adopted it and the description of the changes, edited and checked here; the policy window adopts.

#include "ledger/core/uKrPolicy.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TDateEdit;

// The year, the version, the proposed adoption (the accepted one on True), whether the change description
// is required and the numbers of the changed sections.
using TKrPolicyAdoptEditorFunc = std::function<bool(const TKrYear& AYear, const TKrPolicyVersion& AVersion,
                                                    TKrPolicyAdoption& AAdoption, bool ARequireChangeNote,
                                                    const QString& AChanged)>;

class TfrmKrPolicyAdopt : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrPolicyAdopt(QWidget* AOwner, const TKrYear& AYear, const TKrPolicyVersion& AVersion,
                      const TKrPolicyAdoption& AAdoption, bool ARequireChangeNote, const QString& AChanged);
    static bool Execute(const TKrYear& AYear, const TKrPolicyVersion& AVersion, TKrPolicyAdoption& AAdoption,
                        bool ARequireChangeNote, const QString& AChanged);

    // The check behind "Przyjmij": the first problem goes to the status line and the dialog stays.
    bool Accept();

    const TKrPolicyAdoption& Adoption() const { return FAdoption; }
    const TKrPolicyVersion& Version() const { return FVersion; }
    TDateEdit* AdoptedAtEdit() const { return FAdoptedAtEdit; }
    TDateEdit* ValidFromEdit() const { return FValidFromEdit; }
    QLineEdit* BasisEdit() const { return FBasisEdit; }
    QLineEdit* AdoptedByEdit() const { return FAdoptedByEdit; }
    QPlainTextEdit* ChangeNoteMemo() const { return FChangeNoteMemo; }
    QLabel* ChangedLabel() const { return FChangedLabel; }
    QWidget* InitialFocus() override;

private:
    TKrYear FYear;
    TKrPolicyVersion FVersion;
    bool FRequireChangeNote;
    TKrPolicyAdoption FAdoption;
    TDateEdit* FAdoptedAtEdit = nullptr;
    TDateEdit* FValidFromEdit = nullptr;
    QLineEdit* FBasisEdit = nullptr;
    QLineEdit* FAdoptedByEdit = nullptr;
    QPlainTextEdit* FChangeNoteMemo = nullptr;
    QLabel* FChangedLabel = nullptr;
};
