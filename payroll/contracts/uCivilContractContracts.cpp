// Contracts of mandate and for specific work: numbered, saved under their version with the drafts of their
// bills recalculated, deleted while they have no bills, and marked with the days of their ZUS filings.

#include "payroll/contracts/uCivilContractRepository.h"

#include "payroll/contracts/uCivilContractStoreInternal.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

namespace {

// Asked first by SaveContract and DeleteContract, before they read anything. SetRegistrationDates
// does not go through it, because it accepts a second function as well.
void CckRequireContractRight()
{
    CcRequireAnyRight({{CivilContractsFunction, {upEdit}}});
}

// The same map gives the names here and the values in CckBindContract, so the two must stay
// paired. id_firma, the audit columns and wersja are not in the list; the statements below add
// them where they need them.
const QStringList CckColumns = CcContractMap().Names();

void CckBindContract(TDbQuery& Q, const TCivilContract& C)
{
    CcContractMap().Bind(Q, C);
}

} // namespace

// Reads the company's numbers of this kind for all years and leaves the choice to
// CcNextRunningNumber, which gets the fixed beginning and end. With a short code of "X" and the
// year 2024 these are "X/" and "/2024", with the running part between them. Nothing is reserved
// here: SaveContract looks for a duplicate itself.
QString TCivilContractRepository::NextContractNumber(qint32 ACompanyId, TContractKind AKind, qint32 AYear)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT numer FROM umowa WHERE id_firma = :id_firma AND rodzaj = :rodzaj"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("rodzaj"), ContractKindToDb(AKind));
    return CcNextRunningNumber(q, ContractKindShortCode(AKind) + u'/', u'/' + QString::number(AYear));
}

// Inserts when Id is 0, otherwise updates under the version the caller read. Everything is checked
// and written from a normalised copy; AContract is assigned only at the end, from the row read
// back.
void TCivilContractRepository::SaveContract(TCivilContract& AContract, const QString& AUser)
{
    CckRequireContractRight();
    const TCivilContract copy = NormalizeCivilContract(AContract);
    CompanyById(copy.CompanyId);
    const TContractValidationResult check = ValidateCivilContract(copy);
    if (!check.Valid)
        throw ECivilContractError(check.Message);
    TContractPerson person;
    if (!FindPerson(copy.PersonId, person) || person.CompanyId != copy.CompanyId)
        throw ECivilContractError(QStringLiteral("Wykonawca umowy nie należy do firmy."));
    // Stays false for a new contract, which cannot have bills yet. The transaction uses it again
    // to decide whether there are drafts to recalculate.
    bool hasBills = false;
    if (copy.Id != 0) {
        TCivilContract stored;
        if (!FindContract(copy.Id, stored))
            throw ECivilContractError(QStringLiteral("Nie znaleziono umowy - mogła zostać usunięta."));
        // Compared early because the stored row can name the user who made the change. The
        // versioned update below tests the version once more, for a change that lands between this
        // read and the write.
        if (stored.Version != copy.Version)
            throw ECivilContractConflictError(
                Format(QStringLiteral("Umowę %s zmienił w międzyczasie inny użytkownik (%s) - zamknij okno i otwórz ją ponownie."),
                       stored.Number, stored.ModifiedBy));
        hasBills = !GetBills(copy.CompanyId, TContractBillFilter::ForContract(copy.Id)).isEmpty();
        // Each bill keeps its own person id and shows the kind of its contract, so a change of
        // either would leave existing bills at odds with the contract.
        if (hasBills && (stored.Kind != copy.Kind || stored.PersonId != copy.PersonId))
            throw ECivilContractError(QStringLiteral("Umowa ma rachunki - rodzaju umowy i wykonawcy nie można zmienić."));
    }
    // The id condition keeps a contract from clashing with itself when it is saved under an
    // unchanged number. COUNT gives one row in every case, so the field is read without an Eof
    // test.
    TDbQuery same(*FConnection, QStringLiteral("SELECT COUNT(*) FROM umowa WHERE id_firma = :id_firma AND numer = :numer AND id <> :id"));
    SetParamInt(same, QStringLiteral("id_firma"), copy.CompanyId);
    SetParamText(same, QStringLiteral("numer"), copy.Number);
    SetParamInt(same, QStringLiteral("id"), copy.Id);
    same.Open();
    if (same.Fields(0).AsInteger() > 0)
        throw ECivilContractError(Format(QStringLiteral("Umowa o numerze %s już jest - zmień numer."), copy.Number));
    same.Close();

    const TDbAudit audit{AUser.trimmed(), FClock()};
    qint32 id = copy.Id;
    RunInTransaction(*FConnection, [&] {
        if (copy.Id == 0) {
            id = DbInsertReturningId(*FConnection, QStringLiteral("umowa"),
                                     QStringList{QStringLiteral("id_firma")} + CckColumns
                                         + QStringList{QStringLiteral("utworzyl"), QStringLiteral("data_utworzenia"), QStringLiteral("zmienil"),
                                                       QStringLiteral("data_modyfikacji"), QStringLiteral("wersja")},
                                     [&](TDbQuery& q) {
                                         SetParamInt(q, QStringLiteral("id_firma"), copy.CompanyId);
                                         CckBindContract(q, copy);
                                         BindDbAudit(q, audit, true);
                                         SetParamInt(q, QStringLiteral("wersja"), 0);
                                     });
            // Leaves only the lambda: the method goes on to read the new row back under the id
            // just returned.
            return;
        }
        TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("umowa"),
                                                      CckColumns + QStringList{QStringLiteral("zmienil"), QStringLiteral("data_modyfikacji")}));
        CckBindContract(q, copy);
        BindDbAudit(q, audit);
        // The handler throws, so a conflict leaves the transaction as an exception and no draft is
        // recalculated.
        DbExecVersionedUpdate(q, QStringLiteral("umowa"), copy.Id, copy.Version, [&](const QString&) {
            throw ECivilContractConflictError(
                Format(QStringLiteral("Umowę %s zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz ją ponownie."), copy.Number));
        });
        if (!hasBills)
            return;
        // A change of the copyright share, the premises, the amount or the pay kind reaches the drafts.
        TContractBillFilter drafts = TContractBillFilter::ForContract(copy.Id);
        // Runs after the update and in the same transaction, so the drafts are counted from the
        // new terms and a failure here undoes the contract too. Each draft gives the person and
        // the month to recalculate: one paid on 10 March 2024 asks for 2024 and 3. Bills of
        // another status are left as they are.
        for (const TContractBill& bill : GetBills(copy.CompanyId, drafts))
            if (bill.Status == cbsDraft)
                RecalculateDraftBills(bill.PersonId, YearOfDay(bill.PaymentDate), MonthOfDay(bill.PaymentDate), 0);
    });
    // Gives the caller the stored version, which the next save of the same record is compared
    // with.
    if (!FindContract(id, AContract))
        throw ECivilContractError(QStringLiteral("Nie odczytano zapisanej umowy."));
}

// A contract already gone is no error, the method just returns. Bills of every status block the
// deletion, drafts too.
void TCivilContractRepository::DeleteContract(qint32 AId)
{
    CckRequireContractRight();
    TCivilContract contract;
    if (!FindContract(AId, contract))
        return;
    CompanyById(contract.CompanyId);
    if (!GetBills(contract.CompanyId, TContractBillFilter::ForContract(AId)).isEmpty())
        throw ECivilContractError(
            Format(QStringLiteral("Umowa %s ma rachunki - najpierw usuń rachunki albo anuluj umowę."), contract.Number));
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM umowa WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

// All three dates are written each time, so a caller changing one must pass the other two as they
// stand. DateOf drops the time of day.
void TCivilContractRepository::SetRegistrationDates(qint32 AContractId, TDateTime AZusRegistered, TDateTime AZusDeregistered,
                                                    TDateTime ARudSent, const QString& AUser)
{
    // The filed mark is set from the payer's declarations as well as from the contracts window.
    CcRequireAnyRight({{CivilContractsFunction, {upEdit}}, {CivilContractDeclarationsFunction, {upAdd, upEdit}}});
    TCivilContract contract;
    if (!FindContract(AContractId, contract))
        throw ECivilContractError(QStringLiteral("Nie znaleziono umowy."));
    CompanyById(contract.CompanyId);
    // The caller passes no version, yet the version rises. A window that read version 4 before
    // this call finds 5 when it saves, and gets the conflict message instead of saving its older
    // copy.
    TDbQuery q(*FConnection, QStringLiteral("UPDATE umowa SET zus_zgloszenie = :zus_zgloszenie, zus_wyrejestrowanie = :zus_wyrejestrowanie, "
                                            "rud_zgloszenie = :rud_zgloszenie, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
                                            "wersja = wersja + 1 WHERE id = :id"));
    SetParamDate(q, QStringLiteral("zus_zgloszenie"), DateOf(AZusRegistered));
    SetParamDate(q, QStringLiteral("zus_wyrejestrowanie"), DateOf(AZusDeregistered));
    SetParamDate(q, QStringLiteral("rud_zgloszenie"), DateOf(ARudSent));
    BindDbAudit(q, TDbAudit{AUser.trimmed(), FClock()});
    SetParamInt(q, QStringLiteral("id"), AContractId);
    q.ExecSQL();
}
