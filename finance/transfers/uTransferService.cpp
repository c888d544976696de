/*
 * Takes a payment order from draft through approval to an export file, checking the user's right,
 * the stored state and the recipient's account on the way. Approve, Cancel and Delete take an id
 * and judge the stored row, and Save compares an edited transfer with it. Export joins the parts:
 * LoadTransfers fixes the order, CheckAndStoreWhiteList refreshes the outcomes, ExportWarnings
 * judges them, and one transaction records the batch and marks the transfers. Refusals travel as
 * exceptions, which ExportToFile turns into text for its caller. Dates come from Now(), so a clock
 * that is set moves draft dates, white-list days and export stamps together.
 */
#include "finance/transfers/uTransferService.h"
#include "platform/rtl/LibraryText.h"
#include "contractors/whitelist/uWhiteListService.h"
#include "db/uDbTransaction.h"
#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

// A file that could not be written; reported as "Nie można zapisać pliku: ".
ARDENO_DECLARE_EXCEPTION(ETransferFileWriteError, Exception);

// Every right asked in this service is for this one function; only the permission differs.
const QStringList kTransfersFunction = {QStringLiteral("TRANSFERS")};

// True only for a positive outcome obtained on AToday. DateOf drops the time, so a check made at
// 08:15 today counts and one from 23:59 yesterday does not. AToday must itself carry no time, or
// the equality fails.
bool TransferCheckedToday(const TTransfer& ATransfer, TDateTime AToday)
{
    return ATransfer.WhiteListStatus == TTransferWhiteListStatus::twsListed && DateOf(ATransfer.WhiteListDate) == AToday;
}

} // namespace

QString TTransferExportResult::Summary() const
{
    // The order of the tests is the precedence: an error hides everything else, and warnings show
    // only while they await an answer. Accepted warnings are missing from the text because
    // Executed is then true, so Export adds them to its log line itself.
    if (!Error.isEmpty())
        return QStringLiteral("Przelewy: ") + Error;
    if (NeedsConfirmation())
        return QStringLiteral("Przelewy: eksport wymaga potwierdzenia - ") + JoinTransferTexts(Warnings);
    if (Executed)
        return Format(QStringLiteral("Przelewy: zapisano plik %s (%s) - przelewów %d, suma %s PLN."), QFileInfo(ExportInfo.FileName).fileName(),
                      ExportInfo.FormatName, ExportInfo.Count, FormatTransferAmount(ExportInfo.Total));
    return QStringLiteral("Przelewy: nie wykonano eksportu.");
}

TTransferService::TTransferService(TTransferRepository* ARepository, TWhiteListService* AWhiteList)
    : FRepository(ARepository), FWhiteList(AWhiteList)
{
    // Checked once here, so the methods use FRepository without a null test.
    if (!FRepository)
        throw EArgumentNilException(QStringLiteral("Usługa przelewów wymaga repozytorium."));
}

// An empty FClock falls back on the global function. The :: is needed, as a plain Now() would call
// this method again without end.
TDateTime TTransferService::Now() const { return FClock ? FClock() : ::Now(); }

TDateTime TTransferService::Today() const { return DateOf(Now()); }

TTransfer TTransferService::NewTransfer(int ACompanyId)
{
    TTransfer t;
    InitTransfer(t, ACompanyId, Today());
    TCompanyBankAccount account;
    // Without a default account the account fields stay as InitTransfer left them; the transfers
    // window looks for a CompanyAccountId of 0 and refuses to open the editor.
    if (FRepository->DefaultAccount(ACompanyId, QStringLiteral("PLN"), account)) {
        t.CompanyAccountId = account.Id;
        t.PayerAccount = account.AccountNumber;
    }
    return t;
}

void TTransferService::Save(TTransfer& ATransfer)
{
    // All work is done on a copy that is handed back at the very end, so a throw leaves the
    // caller's transfer as it was.
    TTransfer t = NormalizeTransfer(ATransfer);
    // Id 0 means a new transfer; it also decides whether the right to add or to edit is asked.
    const bool isStored = t.Id != 0;
    RequireTransferRight(kTransfersFunction, isStored ? TUserPermission::upEdit : TUserPermission::upAdd);
    TTransfer stored;
    if (isStored) {
        if (!FRepository->FindTransfer(t.Id, stored))
            throw ETransferError(QStringLiteral("Nie znaleziono przelewu do zmiany."));
        // The state is judged on the stored row, because the status in the caller's copy may be
        // out of date.
        if (!IsEditableTransferStatus(stored.Status))
            throw ETransferError(Format(QStringLiteral("Przelewu w stanie \"%s\" nie można zmieniać."), TransferStatusText(stored.Status)));
        if (stored.CompanyId != t.CompanyId)
            throw ETransferError(QStringLiteral("Przelew należy do innej firmy."));
        // Author, creation time and export link come from the stored row, so an edit cannot alter
        // them.
        t.CreatedBy = stored.CreatedBy;
        t.CreatedAt = stored.CreatedAt;
        t.ExportId = stored.ExportId;
    } else {
        t.CreatedBy = FCurrentUser;
    }
    t.Status = TTransferStatus::tsDraft; // a changed approved transfer goes back for approval
    TCompanyBankAccount account;
    // The account must belong to the transfer's company. Its number is copied before
    // ValidateTransfer runs, so the number validated is the one stored.
    if (!FRepository->FindAccount(t.CompanyAccountId, account) || account.CompanyId != t.CompanyId || !account.Active)
        throw ETransferError(QStringLiteral("Wybierz aktywny rachunek firmy, z którego ma być wykonany przelew."));
    t.PayerAccount = account.AccountNumber;
    const TTransferValidationResult v = ValidateTransfer(t);
    if (!v.IsValid())
        throw ETransferError(v.Message);
    // A white-list outcome belongs to a pair of account and NIP, so it survives an edit of the
    // title but not of either of these. The stored transfer must have needed the check too: one
    // raised from 10 000 to 20 000 zł was stored as not required, which is no outcome to keep, so
    // it becomes not checked.
    if (!t.RequiresWhiteListCheck()) {
        t.WhiteListStatus = TTransferWhiteListStatus::twsNotRequired;
        t.WhiteListDate = 0;
        t.WhiteListEvidence.clear();
    } else if (isStored && stored.RecipientAccount == t.RecipientAccount && stored.RecipientNip == t.RecipientNip
               && stored.RequiresWhiteListCheck()) {
        t.WhiteListStatus = stored.WhiteListStatus;
        t.WhiteListDate = stored.WhiteListDate;
        t.WhiteListEvidence = stored.WhiteListEvidence;
    } else {
        t.WhiteListStatus = TTransferWhiteListStatus::twsNotChecked;
        t.WhiteListDate = 0;
        t.WhiteListEvidence.clear();
    }
    // The save comes before the check because CheckAndStoreWhiteList writes an outcome only for a
    // transfer with an id.
    FRepository->SaveTransfer(t);
    if (t.RequiresWhiteListCheck() && t.WhiteListStatus == TTransferWhiteListStatus::twsNotChecked && CanCheckWhiteList()) {
        QString message; // the editor shows the stored outcome; a failed check leaves the transfer saved
        CheckAndStoreWhiteList(t, message);
    }
    ATransfer = t;
}

void TTransferService::Approve(int AId)
{
    RequireTransferRight(kTransfersFunction, TUserPermission::upEdit);
    TTransfer t;
    if (!FRepository->FindTransfer(AId, t))
        throw ETransferError(QStringLiteral("Nie znaleziono przelewu."));
    // Only a draft can be approved, so a second call for the same transfer throws; the window
    // skips approved ones for this reason.
    if (t.Status != TTransferStatus::tsDraft)
        throw ETransferError(Format(QStringLiteral("Zatwierdzić można tylko przelew roboczy (przelew jest w stanie \"%s\")."),
                                    TransferStatusText(t.Status)));
    const TTransferValidationResult v = ValidateTransfer(t);
    if (!v.IsValid())
        throw ETransferError(t.DisplayText() + QStringLiteral(": ") + v.Message);
    FRepository->SetTransferStatus(AId, TTransferStatus::tsApproved, 0);
}

void TTransferService::Cancel(int AId)
{
    RequireTransferRight(kTransfersFunction, TUserPermission::upEdit);
    TTransfer t;
    if (!FRepository->FindTransfer(AId, t))
        throw ETransferError(QStringLiteral("Nie znaleziono przelewu."));
    // Cancelling twice does nothing and logs nothing. Any other state, exported included, may be
    // cancelled.
    if (t.Status == TTransferStatus::tsCancelled)
        return;
    FRepository->SetTransferStatus(AId, TTransferStatus::tsCancelled, 0);
    // t was read before the change, so the log shows the state the transfer had until now.
    LogInfo(Format(QStringLiteral("Anulowano przelew %s (stan był: %s)%s."), t.DisplayText(), TransferStatusText(t.Status),
                   FCurrentUser.isEmpty() ? QString() : QStringLiteral(", użytkownik ") + FCurrentUser));
}

void TTransferService::Delete(int AId)
{
    RequireTransferRight(kTransfersFunction, TUserPermission::upDelete);
    TTransfer t;
    // A missing row is no error here: what the caller wants is already so.
    if (!FRepository->FindTransfer(AId, t))
        return;
    // The export id is tested beside the status, so a transfer that still carries a batch number
    // is kept whatever its state.
    if (t.Status == TTransferStatus::tsExported || t.ExportId != 0)
        throw ETransferError(QStringLiteral("Przelewu wyeksportowanego do pliku nie można usunąć - można go anulować."));
    FRepository->DeleteTransfer(AId);
}

bool TTransferService::CanCheckWhiteList() const { return FWhiteList && FWhiteList->HasData(Today()); }

// Fills ATransfer and AMessage but does not write the transfer to the store. True means that the
// list gave an answer, be it good or bad; false means that no check took place, not that the
// account is unlisted. The date and evidence change only with an answer, so a failed attempt
// leaves the earlier ones in place.
bool TTransferService::RunWhiteListCheck(TTransfer& ATransfer, QString& AMessage)
{
    if (!ATransfer.RequiresWhiteListCheck()) {
        ATransfer.WhiteListStatus = TTransferWhiteListStatus::twsNotRequired;
        AMessage = QStringLiteral("Przelew nie wymaga sprawdzenia białej listy (kwota do 15 000 zł lub przelew podatkowy).");
        return false;
    }
    const QString nip = NormalizeWhiteListNip(ATransfer.RecipientNip);
    // The list is asked for NIP and account together, so a number with a wrong check digit is
    // turned away before the query.
    if (!IsValidNipChecksum(nip)) {
        AMessage = QStringLiteral("Podaj NIP odbiorcy - sprawdzenie rachunku na białej liście wymaga NIP.");
        return false;
    }
    if (!FWhiteList) {
        AMessage = QStringLiteral("Sprawdzanie białej listy nie jest dostępne w tym programie.");
        return false;
    }
    TWhiteListCheck check;
    // Only the white list's own errors become a message; other exceptions go on to the caller.
    try {
        check = FWhiteList->Check(nip, NormalizeWhiteListAccount(ATransfer.RecipientAccount), Today(),
                                  ATransfer.Id != 0 ? QStringLiteral("Przelew nr %1").arg(ATransfer.Id) : QStringLiteral("Przelew"));
    } catch (const EWhiteListError& e) {
        AMessage = e.Message();
        return false;
    }
    ATransfer.WhiteListStatus = check.IsOnList() ? TTransferWhiteListStatus::twsListed : TTransferWhiteListStatus::twsNotListed;
    ATransfer.WhiteListDate = check.CheckedAt;
    // Ties the outcome to the list file's date and the number of the check, so that it can be
    // traced later.
    ATransfer.WhiteListEvidence = Format(QStringLiteral("Plik płaski %s nr %d"), FormatDateTime(QStringLiteral("yyyy-mm-dd"), check.FileDate), check.Id);
    AMessage = check.Describe();
    return true;
}

// Save and Export call this after asking for their own right; CheckWhiteList is the entry that
// asks first. Without an id there is no row to update, and the outcome stays in ATransfer alone.
bool TTransferService::CheckAndStoreWhiteList(TTransfer& ATransfer, QString& AMessage)
{
    const bool checked = RunWhiteListCheck(ATransfer, AMessage);
    if (checked && ATransfer.Id != 0)
        FRepository->SetWhiteList(ATransfer.Id, ATransfer.WhiteListStatus, ATransfer.WhiteListDate, ATransfer.WhiteListEvidence);
    return checked;
}

bool TTransferService::CheckWhiteList(TTransfer& ATransfer, QString& AMessage)
{
    // Storing the outcome changes the transfer: the same right as editing it.
    if (ATransfer.Id != 0) {
        // A missing right comes back as false with a message, the same way as a check that could
        // not run, so the caller has one kind of refusal to handle.
        try {
            RequireTransferRight(kTransfersFunction, TUserPermission::upEdit);
        } catch (const ETransferError& e) {
            AMessage = e.Message();
            return false;
        }
    }
    return CheckAndStoreWhiteList(ATransfer, AMessage);
}

// Judges only the outcomes held in ATransfers, so Export refreshes them first. Each transfer gives
// at most one warning: an unlisted account gets the first text whatever the age of its check,
// while a listed one checked yesterday and one never checked get the second.
TTransferTexts TTransferService::ExportWarnings(const TTransfers& ATransfers) const
{
    TTransferTexts warnings;
    const TDateTime today = Today();
    for (const TTransfer& t : ATransfers) {
        if (!t.RequiresWhiteListCheck())
            continue;
        if (t.WhiteListStatus == TTransferWhiteListStatus::twsNotListed)
            AddTransferText(warnings, Format(QStringLiteral("%s: rachunek odbiorcy nie jest na białej liście. Zapłata powyżej 15 000 zł na taki "
                                                            "rachunek oznacza brak kosztu podatkowego i odpowiedzialność solidarną za VAT - "
                                                            "chyba że w ciągu 7 dni od zlecenia przelewu złożysz zawiadomienie ZAW-NR do urzędu "
                                                            "skarbowego."),
                                             t.DisplayText()));
        else if (!TransferCheckedToday(t, today))
            AddTransferText(warnings, Format(QStringLiteral("%s: rachunek odbiorcy nie został sprawdzony na białej liście w dniu zlecenia "
                                                            "przelewu (dziś)."),
                                             t.DisplayText()));
    }
    return warnings;
}

TTransfers TTransferService::LoadTransfers(int ACompanyId, const TTransferIds& AIds)
{
    TTransfers list;
    for (int id : AIds) {
        TTransfer t;
        // All or nothing: one id that is unknown or belongs to another company stops the whole
        // load, so no shorter package slips through.
        if (!FRepository->FindTransfer(id, t) || t.CompanyId != ACompanyId)
            throw ETransferError(Format(QStringLiteral("Nie znaleziono przelewu (id %d) w wybranej firmie."), id));
        list.push_back(std::move(t));
    }
    // For example, ids 5 (dated the 4th), 9 and 7 (both dated the 3rd) come out as 7, 9, 5.
    std::stable_sort(list.begin(), list.end(), [](const TTransfer& A, const TTransfer& B) {
        return A.ExecutionDate != B.ExecutionDate ? A.ExecutionDate < B.ExecutionDate : A.Id < B.Id;
    });
    return list;
}

TTransferExportResult TTransferService::ExportToFile(int ACompanyId, const TTransferIds& AIds, int AFormatId, const QString& AFileName,
                                                     bool AAcceptWarnings)
{
    TTransferExportResult result;
    // Format and write errors get a prefix of their own, other transfer errors keep their text,
    // and exceptions of other types pass through. When Export throws, result is never assigned, so
    // it holds no warnings and cannot ask for confirmation.
    try {
        result = Export(ACompanyId, AIds, AFormatId, AFileName, AAcceptWarnings);
    } catch (const ETransferFormatError& e) {
        result.Error = QStringLiteral("Błąd formatu pliku: ") + e.Message();
    } catch (const ETransferFileWriteError& e) {
        result.Error = QStringLiteral("Nie można zapisać pliku: ") + e.Message();
    } catch (const ETransferError& e) {
        result.Error = e.Message();
    }
    if (!result.Error.isEmpty()) {
        result.Executed = false;
        LogError(result.Summary());
    }
    return result;
}

// May run twice for one export. With AAcceptWarnings false it can stop at the warnings, having
// stored fresh white-list outcomes but no batch and no file; the second call repeats every check
// instead of relying on the first.
TTransferExportResult TTransferService::Export(int ACompanyId, const TTransferIds& AIds, int AFormatId, const QString& AFileName,
                                               bool AAcceptWarnings)
{
    TTransferExportResult result;
    RequireTransferRight(kTransfersFunction, TUserPermission::upEdit);
    if (AIds.empty())
        throw ETransferError(QStringLiteral("Zaznacz przelewy do eksportu."));
    if (AFileName.trimmed().isEmpty())
        throw ETransferError(QStringLiteral("Podaj nazwę pliku."));
    TTransferFileFormat format;
    if (!FRepository->FindFormat(AFormatId, format) || !format.Active)
        throw ETransferError(QStringLiteral("Wybierz aktywny format pliku przelewów."));
    TTransfers list = LoadTransfers(ACompanyId, AIds);
    const TDateTime today = Today();
    {
        // The package's checks and their single-row outcomes are committed together.
        TWhiteListCheckBatch checks(FWhiteList);
        // One unfit transfer stops the package here, before a batch record or a file exists.
        for (TTransfer& t : list) {
            if (t.Status != TTransferStatus::tsApproved)
                throw ETransferError(Format(QStringLiteral("%s: eksportować można tylko przelewy \"do wysłania\" (przelew jest w stanie \"%s\")."),
                                            t.DisplayText(), TransferStatusText(t.Status)));
            const TTransferValidationResult v = ValidateTransfer(t);
            if (!v.IsValid())
                throw ETransferError(t.DisplayText() + QStringLiteral(": ") + v.Message);
            // An account found unlisted earlier today is asked about again, since
            // TransferCheckedToday accepts only a positive outcome.
            if (t.RequiresWhiteListCheck() && !TransferCheckedToday(t, today) && CanCheckWhiteList()) {
                // The check works on a copy, so an attempt without an answer leaves t unchanged.
                TTransfer checked = t;
                QString message;
                if (CheckAndStoreWhiteList(checked, message))
                    t = checked;
            }
        }
    }
    result.Warnings = ExportWarnings(list);
    // Warnings with Executed still false are what NeedsConfirmation recognises.
    if (!result.Warnings.isEmpty() && !AAcceptWarnings)
        return result;

    TTransferExport batch;
    batch.CompanyId = ACompanyId;
    batch.FormatId = format.Id;
    batch.FormatName = format.Name;
    batch.FileName = AFileName;
    batch.Count = static_cast<int>(list.size());
    batch.Total = TransfersTotal(list);
    // Read once and used again as the file's date, so the record and the file agree.
    batch.ExportedAt = Now();
    batch.ExportedBy = FCurrentUser;

    // The bytes go to a private temporary file beside the target and replace it only once the batch and
    // the status changes are written, so a failure leaves an older file of that name as it was.
    bool replaced = false;
    try {
        RunInTransaction(FRepository->Connection(), [&] {
            // Comes first because batch.Id is needed below, in the file's data and in each status
            // change.
            FRepository->AddExport(batch);
            TTransferExportData data;
            data.Payer = FRepository->Payer(ACompanyId);
            data.Transfers = list;
            data.FileDate = batch.ExportedAt;
            data.ExportId = batch.Id;
            // Rendered before the disk is touched, so a format error creates neither folder nor
            // file.
            const QByteArray bytes = RenderTransferFileBytes(format, data);
            const QFileInfo target(AFileName);
            const QString folder = target.absolutePath();
            if (!QDir(folder).exists()) {
                if (!QDir().mkpath(folder))
                    throw ETransferFileWriteError(Format(QStringLiteral("nie można utworzyć folderu %s."), folder));
                // Only a folder created here is narrowed to its owner; an existing one keeps its
                // permissions.
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            }
            QSaveFile file(target.absoluteFilePath());
            if (!file.open(QIODevice::WriteOnly))
                throw ETransferFileWriteError(DeviceErrorText(file));
            // Set before the write, so the payment data do not lie in a file with wider access.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            if (file.write(bytes) != bytes.size())
                throw ETransferFileWriteError(DeviceErrorText(file));
            // The statuses change before the file is committed: if one fails, the uncommitted
            // QSaveFile is discarded and the target is not touched.
            for (const TTransfer& t : list)
                FRepository->SetTransferStatus(t.Id, TTransferStatus::tsExported, batch.Id);
            if (!file.commit())
                throw ETransferFileWriteError(DeviceErrorText(file));
            // From here on a failure can only come from closing the transaction, and the handler
            // below then has a file to remove.
            replaced = true;
        });
    } catch (...) {
        // The database kept nothing: a file already moved onto the name would describe an export that never was.
        if (replaced)
            QFile::remove(QFileInfo(AFileName).absoluteFilePath());
        throw;
    }
    result.Executed = true;
    result.ExportInfo = batch;
    // Summary() needs Executed and ExportInfo, so both are set before this.
    QString line = result.Summary();
    if (!result.Warnings.isEmpty())
        line += QStringLiteral(" Zaakceptowane ostrzeżenia: ") + JoinTransferTexts(result.Warnings);
    if (!FCurrentUser.isEmpty())
        line += QStringLiteral(" Użytkownik ") + FCurrentUser + u'.';
    LogInfo(line);
    return result;
}

// Records nothing and does not look at statuses or the white list, so drafts can be previewed too.
// The export id is 0 because no batch exists. Errors are not caught here: an unknown id throws
// from LoadTransfers.
QString TTransferService::Preview(const TTransferFileFormat& AFormat, int ACompanyId, const TTransferIds& AIds)
{
    TTransferExportData data = SampleExportData();
    if (!AIds.empty()) {
        data.Payer = FRepository->Payer(ACompanyId);
        data.Transfers = LoadTransfers(ACompanyId, AIds);
        data.FileDate = Now();
        data.ExportId = 0;
    }
    return RenderTransferFile(AFormat, data);
}
