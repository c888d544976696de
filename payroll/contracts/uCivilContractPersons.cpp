// Persons and their dated statements: saved with their checks, deleted with their refusals, and a change of
// statements carried to the person's drafts and to the payroll.

#include "payroll/contracts/uCivilContractRepository.h"

#include "payroll/contracts/uCivilContractStoreInternal.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

namespace {

// Both windows that edit persons: civil contracts and employment.
void CcpRequirePersonRight()
{
    CcRequireAnyRight({{CivilContractsFunction, {upEdit}}, {EmploymentContractsFunction, {upEdit}}});
}

const QStringList CcpPersonColumns{
    QStringLiteral("imie"),          QStringLiteral("drugie_imie"),    QStringLiteral("nazwisko"),
    QStringLiteral("pesel"),         QStringLiteral("nip"),            QStringLiteral("data_urodzenia"),
    QStringLiteral("kod_kraju"),     QStringLiteral("wojewodztwo"),    QStringLiteral("powiat"),
    QStringLiteral("gmina"),         QStringLiteral("ulica"),          QStringLiteral("nr_domu"),
    QStringLiteral("nr_lokalu"),     QStringLiteral("miejscowosc"),    QStringLiteral("kod_pocztowy"),
    QStringLiteral("poczta"),        QStringLiteral("kod_urzedu"),     QStringLiteral("oddzial_nfz"),
    QStringLiteral("rachunek"),      QStringLiteral("email"),          QStringLiteral("telefon"),
    QStringLiteral("uwagi"),         QStringLiteral("aktywny"),        QStringLiteral("nazwisko_rodowe"),
    QStringLiteral("obywatelstwo"),  QStringLiteral("zameldowanie_kod_pocztowy"), QStringLiteral("zameldowanie_miejscowosc"),
    QStringLiteral("zameldowanie_gmina"), QStringLiteral("zameldowanie_ulica"), QStringLiteral("zameldowanie_nr_domu"),
    QStringLiteral("zameldowanie_nr_lokalu")};

void CcpBindPerson(TDbQuery& Q, const TContractPerson& P)
{
    const auto text = [&](const char* AName, const QString& AValue) { SetParamText(Q, QString::fromLatin1(AName), AValue); };
    text("imie", P.FirstName);
    text("drugie_imie", P.SecondName);
    text("nazwisko", P.LastName);
    text("pesel", P.Pesel);
    text("nip", P.Nip);
    SetParamDate(Q, QStringLiteral("data_urodzenia"), P.BirthDate);
    text("kod_kraju", P.CountryCode);
    text("wojewodztwo", P.Voivodeship);
    text("powiat", P.County);
    text("gmina", P.Commune);
    text("ulica", P.Street);
    text("nr_domu", P.HouseNumber);
    text("nr_lokalu", P.FlatNumber);
    text("miejscowosc", P.City);
    text("kod_pocztowy", P.PostalCode);
    text("poczta", P.Post);
    text("kod_urzedu", P.TaxOfficeCode);
    text("oddzial_nfz", P.NfzBranch);
    text("rachunek", P.BankAccount);
    text("email", P.Email);
    text("telefon", P.Phone);
    text("uwagi", P.Notes);
    SetParamInt(Q, QStringLiteral("aktywny"), P.Active ? 1 : 0);
    text("nazwisko_rodowe", P.FamilyName);
    text("obywatelstwo", P.Citizenship);
    text("zameldowanie_kod_pocztowy", P.Registered.PostalCode);
    text("zameldowanie_miejscowosc", P.Registered.City);
    text("zameldowanie_gmina", P.Registered.Commune);
    text("zameldowanie_ulica", P.Registered.Street);
    text("zameldowanie_nr_domu", P.Registered.HouseNumber);
    text("zameldowanie_nr_lokalu", P.Registered.FlatNumber);
}

const QStringList CcpStatementColumns{
    QStringLiteral("obowiazuje_od"),        QStringLiteral("uczen_student"),        QStringLiteral("umowa_o_prace"),
    QStringLiteral("inne_zlecenie"),        QStringLiteral("dzialalnosc"),          QStringLiteral("prawo_do_emerytury"),
    QStringLiteral("niepelnosprawnosc"),    QStringLiteral("dobrowolne_chorobowe"), QStringLiteral("dobrowolne_spoleczne"),
    QStringLiteral("pit2"),                 QStringLiteral("bez_ulgi_dla_mlodych"), QStringLiteral("ulga"),
    QStringLiteral("uwagi")};

void CcpBindStatement(TDbQuery& Q, const TPersonStatement& S)
{
    const auto flag = [&](const char* AName, bool AValue) { SetParamInt(Q, QString::fromLatin1(AName), AValue ? 1 : 0); };
    SetParamDate(Q, QStringLiteral("obowiazuje_od"), S.ValidFrom);
    flag("uczen_student", S.Student);
    flag("umowa_o_prace", S.EmployedMinWage);
    flag("inne_zlecenie", S.OtherMandateMinWage);
    SetParamInt(Q, QStringLiteral("dzialalnosc"), PersonBusinessToDb(S.Business));
    SetParamInt(Q, QStringLiteral("prawo_do_emerytury"), PensionRightToDb(S.PensionRight));
    SetParamInt(Q, QStringLiteral("niepelnosprawnosc"), DisabilityDegreeToDb(S.Disability));
    flag("dobrowolne_chorobowe", S.VoluntarySickness);
    flag("dobrowolne_spoleczne", S.VoluntarySocial);
    SetParamInt(Q, QStringLiteral("pit2"), Pit2FractionToDb(S.Pit2));
    flag("bez_ulgi_dla_mlodych", S.YouthReliefWaived);
    SetParamInt(Q, QStringLiteral("ulga"), TaxReliefToDb(S.Relief));
    SetParamText(Q, QStringLiteral("uwagi"), S.Notes);
}

} // namespace

void TCivilContractRepository::SavePerson(TContractPerson& APerson, const QString& AUser)
{
    CcpRequirePersonRight();
    const TContractPerson copy = NormalizeContractPerson(APerson);
    CompanyById(copy.CompanyId);
    const TContractValidationResult check = ValidateContractPerson(copy);
    if (!check.Valid)
        throw ECivilContractError(check.Message);
    TDbQuery same(*FConnection, QStringLiteral("SELECT nazwisko, imie FROM umowa_wykonawca WHERE id_firma = :id_firma AND pesel = :pesel "
                                               "AND id <> :id"));
    SetParamInt(same, QStringLiteral("id_firma"), copy.CompanyId);
    SetParamText(same, QStringLiteral("pesel"), copy.Pesel);
    SetParamInt(same, QStringLiteral("id"), copy.Id);
    same.Open();
    if (!same.Eof())
        throw ECivilContractError(Format(QStringLiteral("Wykonawca z PESEL-em %s jest już w kartotece (%s %s)."), copy.Pesel,
                                         same.Fields(0).AsString(), same.Fields(1).AsString()));
    same.Close();

    const TDbAudit audit{AUser.trimmed(), FClock()};
    qint32 id = copy.Id;
    if (copy.Id != 0) {
        TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("umowa_wykonawca"),
                                                      CcpPersonColumns + QStringList{QStringLiteral("zmienil"), QStringLiteral("data_modyfikacji")}));
        CcpBindPerson(q, copy);
        BindDbAudit(q, audit);
        DbExecVersionedUpdate(q, QStringLiteral("umowa_wykonawca"), copy.Id, copy.Version, [&](const QString&) {
            throw ECivilContractConflictError(Format(
                QStringLiteral("Wykonawcę %s zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."), copy.FullName()));
        });
    } else {
        id = DbInsertReturningId(*FConnection, QStringLiteral("umowa_wykonawca"),
                                 QStringList{QStringLiteral("id_firma")} + CcpPersonColumns
                                     + QStringList{QStringLiteral("utworzyl"), QStringLiteral("data_utworzenia"), QStringLiteral("zmienil"),
                                                   QStringLiteral("data_modyfikacji"), QStringLiteral("wersja")},
                                 [&](TDbQuery& q) {
                                     SetParamInt(q, QStringLiteral("id_firma"), copy.CompanyId);
                                     CcpBindPerson(q, copy);
                                     BindDbAudit(q, audit, true);
                                     SetParamInt(q, QStringLiteral("wersja"), 0);
                                 });
    }
    if (!FindPerson(id, APerson))
        throw ECivilContractError(QStringLiteral("Nie odczytano zapisanego wykonawcy."));
}

void TCivilContractRepository::DeletePerson(qint32 AId)
{
    CcpRequirePersonRight();
    TContractPerson person;
    if (!FindPerson(AId, person))
        return;
    CompanyById(person.CompanyId);
    TDbQuery contracts(*FConnection, QStringLiteral("SELECT COUNT(*) FROM umowa WHERE id_umowa_wykonawca = :id"));
    SetParamInt(contracts, QStringLiteral("id"), AId);
    contracts.Open();
    if (contracts.Fields(0).AsInteger() > 0)
        throw ECivilContractError(
            Format(QStringLiteral("Wykonawca %s ma umowy - nie można go usunąć (można go wyłączyć)."), person.FullName()));
    contracts.Close();
    const QString usage = PersonUsageText(AId);
    if (!usage.isEmpty())
        throw ECivilContractError(
            Format(QStringLiteral("Osoba %s ma %s - nie można jej usunąć (można ją wyłączyć)."), person.FullName(), usage));
    RunInTransaction(*FConnection, [&] {
        for (const char* sql : {"DELETE FROM umowa_oswiadczenie WHERE id_umowa_wykonawca = :id", "DELETE FROM umowa_wykonawca WHERE id = :id"}) {
            TDbQuery q(*FConnection, QString::fromLatin1(sql));
            SetParamInt(q, QStringLiteral("id"), AId);
            q.ExecSQL();
        }
    });
}

void TCivilContractRepository::StatementsChanged(qint32 APersonId, TDateTime AFirstDay)
{
    const int firstYear = CcYearOf(AFirstDay);
    const int lastYear = CcYearOf(Today()) + 1;
    for (int year = firstYear; year <= lastYear; ++year)
        RecalculateDraftBills(APersonId, year, year == firstYear ? CcMonthOf(AFirstDay) : 1, 0);
    if (FStatementChanged)
        FStatementChanged(APersonId, AFirstDay);
}

void TCivilContractRepository::SaveStatement(TPersonStatement& AStatement, const QString& AUser)
{
    CcpRequirePersonRight();
    TPersonStatement copy = AStatement;
    copy.ValidFrom = DateOf(copy.ValidFrom);
    copy.Notes = copy.Notes.trimmed();
    TContractPerson person;
    if (!FindPerson(copy.PersonId, person))
        throw ECivilContractError(QStringLiteral("Nie znaleziono wykonawcy oświadczenia."));
    CompanyById(person.CompanyId);
    const TContractValidationResult check = ValidatePersonStatement(copy);
    if (!check.Valid)
        throw ECivilContractError(check.Message);
    TDateTime previous = 0;
    if (copy.Id != 0)
        for (const TPersonStatement& s : GetStatements(copy.PersonId))
            if (s.Id == copy.Id)
                previous = s.ValidFrom;

    RunInTransaction(*FConnection, [&] {
        if (copy.Id != 0) {
            QStringList sets;
            for (const QString& column : CcpStatementColumns)
                sets << column + QStringLiteral(" = :") + column;
            TDbQuery q(*FConnection, QStringLiteral("UPDATE umowa_oswiadczenie SET ") + sets.join(QStringLiteral(", "))
                                         + QStringLiteral(" WHERE id = :id"));
            CcpBindStatement(q, copy);
            SetParamInt(q, QStringLiteral("id"), copy.Id);
            q.ExecSQL();
            // Deleted on another workstation meanwhile: saving nothing must not look like saving.
            if (q.RowsAffected() == 0)
                throw ECivilContractConflictError(QStringLiteral("Nie znaleziono oświadczenia - mogło zostać usunięte."));
        } else {
            const TDbAudit audit{AUser.trimmed(), FClock()};
            copy.CreatedBy = audit.User;
            copy.CreatedAt = audit.At;
            copy.Id = DbInsertReturningId(*FConnection, QStringLiteral("umowa_oswiadczenie"),
                                          QStringList{QStringLiteral("id_umowa_wykonawca")} + CcpStatementColumns
                                              + QStringList{QStringLiteral("utworzyl"), QStringLiteral("data_utworzenia")},
                                          [&](TDbQuery& q) {
                                              SetParamInt(q, QStringLiteral("id_umowa_wykonawca"), copy.PersonId);
                                              CcpBindStatement(q, copy);
                                              SetParamText(q, QStringLiteral("utworzyl"), audit.User);
                                              SetParamDateTime(q, QStringLiteral("data_utworzenia"), audit.At);
                                          });
        }
        StatementsChanged(copy.PersonId, previous != 0 && previous < copy.ValidFrom ? previous : copy.ValidFrom);
    });
    AStatement = copy;
}

void TCivilContractRepository::DeleteStatement(qint32 AId)
{
    CcpRequirePersonRight();
    TDbQuery q(*FConnection, QStringLiteral("SELECT o.id_umowa_wykonawca, o.obowiazuje_od, w.id_firma FROM umowa_oswiadczenie o "
                                            "JOIN umowa_wykonawca w ON w.id = o.id_umowa_wykonawca WHERE o.id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof())
        return;
    const qint32 personId = q.Fields(0).AsInteger();
    const TDateTime firstDay = DateOf(q.Fields(1).AsDateTime());
    const qint32 companyId = q.Fields(2).AsInteger();
    q.Close();
    CompanyById(companyId);
    RunInTransaction(*FConnection, [&] {
        TDbQuery del(*FConnection, QStringLiteral("DELETE FROM umowa_oswiadczenie WHERE id = :id"));
        SetParamInt(del, QStringLiteral("id"), AId);
        del.ExecSQL();
        StatementsChanged(personId, firstDay);
    });
}
