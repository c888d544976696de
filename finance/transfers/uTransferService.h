#pragma once
// The workflow of transfer orders: new drafts, save, approve, cancel, delete, the white-list check of
// payments above 15 000 zł, the warnings of an export, the export to a file with its batch record, and
// the preview of a format. Data live in the transfer store; every write asks the session user's right.

#include "finance/transfers/uTransferRepository.h"

#include <functional>

class TWhiteListService;

struct TTransferExportResult {
    bool Executed = false;
    TTransferExport ExportInfo;
    TTransferTexts Warnings;
    QString Error;

    bool Succeeded() const { return Executed && Error.isEmpty(); }
    bool NeedsConfirmation() const { return !Executed && Error.isEmpty() && !Warnings.isEmpty(); }
    QString Summary() const;
};

class TTransferService {
public:
    // ARepository is required and not owned; without AWhiteList no white-list check runs.
    TTransferService(TTransferRepository* ARepository, TWhiteListService* AWhiteList);

    TTransferRepository* Repository() const { return FRepository; }
    TWhiteListService* WhiteList() const { return FWhiteList; }
    void SetWhiteList(TWhiteListService* AWhiteList) { FWhiteList = AWhiteList; }
    const std::function<TDateTime()>& Clock() const { return FClock; }
    void SetClock(std::function<TDateTime()> AClock) { FClock = std::move(AClock); }
    const QString& CurrentUser() const { return FCurrentUser; }
    void SetCurrentUser(const QString& AUser) { FCurrentUser = AUser; }

    TDateTime Now() const;
    TDateTime Today() const;

    // A draft of the company dated today, debiting its default active PLN account; nothing is stored.
    TTransfer NewTransfer(int ACompanyId);
    // Validates and stores the transfer as a draft; ATransfer receives the stored form.
    void Save(TTransfer& ATransfer);
    void Approve(int AId);
    void Cancel(int AId);
    void Delete(int AId);

    bool CanCheckWhiteList() const;
    // Runs the check and stores its outcome; AMessage receives a text in every case.
    bool CheckWhiteList(TTransfer& ATransfer, QString& AMessage);
    TTransferTexts ExportWarnings(const TTransfers& ATransfers) const;
    // Writes the file of the approved transfers and records the batch; expected failures come in Error.
    TTransferExportResult ExportToFile(int ACompanyId, const TTransferIds& AIds, int AFormatId, const QString& AFileName,
                                       bool AAcceptWarnings);
    // The file the format would make of the transfers, or of the sample data without ids.
    QString Preview(const TTransferFileFormat& AFormat, int ACompanyId, const TTransferIds& AIds);
    // The transfers of the ids in file order: execution date, then id.
    TTransfers LoadTransfers(int ACompanyId, const TTransferIds& AIds);

private:
    bool RunWhiteListCheck(TTransfer& ATransfer, QString& AMessage);
    bool CheckAndStoreWhiteList(TTransfer& ATransfer, QString& AMessage);
    TTransferExportResult Export(int ACompanyId, const TTransferIds& AIds, int AFormatId, const QString& AFileName, bool AAcceptWarnings);

    TTransferRepository* FRepository;
    TWhiteListService* FWhiteList;
    std::function<TDateTime()> FClock;
    QString FCurrentUser;
};
