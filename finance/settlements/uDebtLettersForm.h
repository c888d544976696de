/*
 * Declares a list form whose base class learns about the rows through RecordCount, RecordId and
 * LoadRecords, all working on FRecords. Initialize must run before Reprint or CancelDocument can
 * be of use; Execute does this for the caller. Printer and Confirm return references, so both
 * functions can be replaced on a form built directly.
 */
#pragma once
// The register of payment demands and interest notes: the issued letters, a letter printed again exactly as
// issued, and a letter cancelled after a question.

#include "finance/settlements/uDebtLetterRepository.h"
#include "ui/drafts/uAppRecordListForm.h"

#include <functional>

using TDebtLettersPrinterProc = std::function<void(const TPrintDocument&)>;
using TDebtLettersConfirmFunc = std::function<bool(const QString& AMessage)>;

class TfrmDebtLetters : public TAppRecordListForm {
    Q_OBJECT
public:
    explicit TfrmDebtLetters(QWidget* AOwner);

    static void Execute(TDebtLetterRepository* ARepository, const QString& AUser);

    // EArgumentNilException without a repository.
    void Initialize(TDebtLetterRepository* ARepository, const QString& AUser);
    void LoadList();
    int FocusedIndex() const;
    bool Reprint(int AIndex);
    bool CancelDocument(int AIndex);

    const QList<TDebtLetterRecord>& Records() const { return FRecords; }
    QPushButton* ReprintButton() const { return FReprintButton; }
    QPushButton* CancelButton() const { return FCancelButton; }
    TDebtLettersPrinterProc& Printer() { return FPrinter; }
    TDebtLettersConfirmFunc& Confirm() { return FConfirm; }

protected:
    int RecordCount() const override { return static_cast<int>(FRecords.size()); }
    // No range check here: the index must lie between 0 and RecordCount() - 1.
    int RecordId(int AIndex) const override { return FRecords.at(AIndex).Id; }
    void LoadRecords(int ASelectId) override;

private:
    // Not owned: the form never deletes it, so the repository has to outlive the form.
    TDebtLetterRepository* FRepository = nullptr;
    QString FUser;
    QList<TDebtLetterRecord> FRecords;
    QPushButton* FReprintButton;
    QPushButton* FCancelButton;
    TDebtLettersPrinterProc FPrinter;
    TDebtLettersConfirmFunc FConfirm;
};
