#pragma once
// One link of a contractor to a third party (Podmiot3 of an e-invoice): the related contractor, the
// role and, for an additional buyer, the share; stored through the caller's save function.

#include "contractors/windows/uContractorWindowsCommon.h"

#include <QDoubleSpinBox>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TFilterComboBox;

using TContractorLinkSaveFunc = std::function<bool(TContractorLink& ALink, QString& AMessage)>;

// A percentage typed with a comma or a point and any number of decimals.
class TShareSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit TShareSpinBox(QWidget* AParent = nullptr);
    QValidator::State validate(QString& AText, int& APos) const override;
    double valueFromText(const QString& AText) const override;
    QString textFromValue(double AValue) const override;
};

class TfrmContractorLink : public TContractorCodeForm {
    Q_OBJECT
public:
    explicit TfrmContractorLink(QWidget* AOwner = nullptr);

    static bool Execute(TContractorLink& ALink, const TContractorParents& ACandidates, const QString& AContractorName,
                        const TContractorLinkSaveFunc& ASave);

    void LoadLink(const TContractorLink& ALink, const TContractorParents& ACandidates, const QString& AContractorName);
    TContractorLink GetLink() const;
    TPartyRole SelectedRole() const;
    bool Save();

    const TContractorLink& Link() const { return FLink; }
    const TContractorParents& Candidates() const { return FCandidates; }
    TContractorLinkSaveFunc& SaveFunc() { return FSaveFunc; }

    TFilterComboBox* RelatedCombo() const { return cbRelated; }
    TFilterComboBox* RoleCombo() const { return cbRole; }
    QLineEdit* DescriptionEdit() const { return edDescription; }
    QCheckBox* ShareCheck() const { return chkShare; }
    TShareSpinBox* ShareSpin() const { return seShare; }
    QLabel* RoleHintLabel() const { return lblRoleHint; }
    QPushButton* SaveButton() const { return FSaveButton; }

    // The roles offered, in the order of the list.
    static const QList<TPartyRole>& OfferedRoles();

private:
    void FieldChanged();
    void RefreshRoleControls();
    void RefreshValidation();

    TContractorLink FLink;
    TContractorParents FCandidates;
    TContractorLinkSaveFunc FSaveFunc;
    bool FUpdating = false;
    bool FShowValidation = false;
    TFilterComboBox* cbRelated;
    TFilterComboBox* cbRole;
    QLineEdit* edDescription;
    QCheckBox* chkShare;
    TShareSpinBox* seShare;
    QLabel* lblRoleHint;
    QPushButton* FSaveButton;
};
