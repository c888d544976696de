// The marks that an employee's ZUS registration documents were filed: set, moved to another day or cleared,
// one row per document.

#include "payroll/contracts/uPayrollRecordColumns.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollStoreInternal.h"

#include "db/uDbParams.h"
#include "db/uSessionUser.h"
#include "platform/data/DbQuery.h"
#include "users/uUsers.h"

namespace {

// The table keeps the kind as the enumerator's value plus one, which is how SaveZusFiling writes
// it, so the order of the enumerators is tied to stored rows. A code other than 2 or 3 reads as
// crkZua.
TContractRegistrationKind FilingKindFromDb(int ACode)
{
    switch (ACode) {
    case 3: return TContractRegistrationKind::crkZwua;
    case 2: return TContractRegistrationKind::crkZza;
    default: return TContractRegistrationKind::crkZua;
    }
}

} // namespace

// The sort keeps one person's marks together, in the order of the events they report; the document
// kind settles the order within one day.
TPayrollZusFilings TPayrollRepository::GetZusFilings(qint32 ACompanyId)
{
    return PayrollReadRows(*FConnection,
                           QStringLiteral("SELECT id_umowa_wykonawca, rodzaj, data_zdarzenia, kod_tytulu, data_zlozenia, utworzyl FROM "
                                          "pelvan_zgloszenie_zus WHERE id_firma = :id_firma ORDER BY id_umowa_wykonawca, data_zdarzenia, rodzaj"),
                           {QStringLiteral("id_firma")}, {ACompanyId}, [](const TDbRow& r) {
                               TPayrollZusFiling f;
                               f.PersonId = r.Int("id_umowa_wykonawca");
                               f.Kind = FilingKindFromDb(r.Int("rodzaj"));
                               f.EventDate = PayrollRowDay(r, "data_zdarzenia");
                               f.InsuranceCode = r.Text("kod_tytulu");
                               f.FiledOn = PayrollRowDay(r, "data_zlozenia");
                               f.FiledBy = r.Text("utworzyl");
                               return f;
                           });
}

// Replaces the mark instead of updating it: the row with the same key is deleted, then written
// again with the new day. One path thus serves a first mark, a moved day and a cleared one.
void TPayrollRepository::SaveZusFiling(qint32 ACompanyId, const TPayrollZusFiling& AFiling, const QString& AUser)
{
    // The payer's declarations window writes the marks.
    RequireSessionRight<EPayrollError>(CivilContractDeclarationsFunction, TUserPermissions{upAdd, upEdit}, NoPermissionMessage(upEdit));
    // Checked before the kind becomes a number, so crkRud gets no code in this table.
    if (AFiling.Kind == TContractRegistrationKind::crkRud)
        throw EPayrollError(QStringLiteral("Zgłoszenie pracownika do ZUS: ZUA, ZZA albo ZWUA."));
    // Trimmed before it becomes part of the row's key; otherwise the same code with a stray space
    // would address a different row.
    const QString code = AFiling.InsuranceCode.trimmed();
    if (AFiling.PersonId <= 0 || AFiling.EventDate == 0 || code.isEmpty())
        throw EPayrollError(QStringLiteral("Zgłoszenie do ZUS: brak osoby, daty albo kodu tytułu ubezpieczenia."));
    // Must stay the inverse of FilingKindFromDb.
    const int kind = static_cast<int>(AFiling.Kind) + 1;
    const TDateTime at = Now();
    // One transaction for both statements, so a failed insert does not lose the mark that was
    // there before.
    InTransaction([&] {
        // These five values identify a row. Both statements bind them here, so the insert writes
        // exactly the key that the delete emptied.
        const auto bind = [&](TDbQuery& Q) {
            SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId);
            SetParamInt(Q, QStringLiteral("osoba"), AFiling.PersonId);
            SetParamInt(Q, QStringLiteral("rodzaj"), kind);
            SetParamDate(Q, QStringLiteral("data"), DateOf(AFiling.EventDate));
            SetParamText(Q, QStringLiteral("kod"), code);
        };
        TDbQuery d(*FConnection, QStringLiteral("DELETE FROM pelvan_zgloszenie_zus WHERE id_firma = :id_firma AND id_umowa_wykonawca = :osoba "
                                                "AND rodzaj = :rodzaj AND data_zdarzenia = :data AND kod_tytulu = :kod"));
        bind(d);
        d.ExecSQL();
        // No filing day means the mark is cleared: the delete was the whole job. The return leaves
        // the lambda, not the method.
        if (AFiling.FiledOn == 0)
            return;
        TDbQuery i(*FConnection, QStringLiteral("INSERT INTO pelvan_zgloszenie_zus (id_firma, id_umowa_wykonawca, rodzaj, data_zdarzenia, "
                                                "kod_tytulu, data_zlozenia, utworzyl, data_utworzenia) VALUES (:id_firma, :osoba, :rodzaj, "
                                                ":data, :kod, :zlozono, :utworzyl, :data_utworzenia)"));
        bind(i);
        SetParamDate(i, QStringLiteral("zlozono"), DateOf(AFiling.FiledOn));
        SetParamText(i, QStringLiteral("utworzyl"), AUser);
        SetParamDateTime(i, QStringLiteral("data_utworzenia"), at);
        i.ExecSQL();
    });
}
