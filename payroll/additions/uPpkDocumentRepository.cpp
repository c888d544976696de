/*
 * Stores the PPK documents of employees and the refunds of contributions that follow from
 * resignations. Saving a document checks its links to other documents, works out the membership
 * change and the refunds, and writes them in one transaction with the person's recalculation.
 * Refunds are created only by saving a resignation; later edits touch just their payout and notes,
 * and PpkRefundComponents turns the payable ones into components of payroll items. The rest
 * derives the state of transfer cases and the reminders from the stored records, so neither is
 * saved anywhere. Methods that write ask the session user's right first.
 */
#include "payroll/additions/uPpkDocumentRepository.h"
#include "payroll/additions/uAdditionsStoreVersion.h"
#include "payroll/additions/uSocialFundStoreInternal.h"

#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchemaText.h"
#include "payroll/storage/uPayrollStoreInternal.h"

#include "db/uAppDateText.h"
#include "payroll/contracts/uPayrollRecordColumns.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "finance/transfers/uMonthTransferStatus.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QSet>
#include <algorithm>
#include "db/uDbTransaction.h"

namespace {

using K = TPpkDocumentKind;

QString RpText(const char* AText) { return QString::fromUtf8(AText); }

// Zero stands for "no date" throughout and has to stay zero, since the checks below compare with
// 0.
TDateTime RpDay(TDateTime AValue) { return AValue == 0 ? 0 : DateOf(AValue); }

bool RpSameMonth(TDateTime A, TDateTime B)
{
    const QDate a = ToQDate(A);
    const QDate b = ToQDate(B);
    return a.year() == b.year() && a.month() == b.month();
}

void RequirePayrollRight(TUserPermission ARight)
{
    RequireSessionRight<EPayrollError>(PayrollsFunction, TUserPermissions{ARight}, NoPermissionMessage(ARight));
}

// One map serves reading, the column list of the write and the binding, so a field added here is
// carried by all three. The company and the audit columns are not in it; the payroll helpers
// handle them. The table needs a column of the same name.
const TDbColumnMap<TPpkDocument> DocumentMap =
    TDbColumnMap<TPpkDocument>()
        .Int("id_umowa_wykonawca", &TPpkDocument::PersonId)
        .Coded("rodzaj", &TPpkDocument::Kind, PpkDocumentKindToDb, PpkDocumentKindFromDb)
        .Day("data", &TPpkDocument::Date)
        .Day("wplaty_od", &TPpkDocument::EffectiveFrom)
        .Money("wplata_podstawowa", &TPpkDocument::EmployeeBasic)
        .Money("wplata_dodatkowa", &TPpkDocument::EmployeeExtra)
        .Text("dokument_tozsamosci", &TPpkDocument::IdentityDocument)
        .Text("instytucje", &TPpkDocument::Institutions)
        .Coded("podstawa_transferu", &TPpkDocument::TransferSource, PpkTransferSourceToDb, PpkTransferSourceFromDb)
        .IntOrNull("id_ppk_ustawienia", &TPpkDocument::SettingsId)
        .IntOrNull("id_powiazany", &TPpkDocument::RelatedId)
        .Day("data_wniosku", &TPpkDocument::RequestDate)
        .Day("data_przekazania", &TPpkDocument::ReportedDate)
        .IntOrNull("id_ppk_uczestnik", &TPpkDocument::MemberId)
        .Text("uwagi", &TPpkDocument::Notes);

// The refund's source and amounts, fixed once it is written.
const TDbColumnMap<TPpkRefund> RefundSourceMap = TDbColumnMap<TPpkRefund>()
                                                     .Int("id_umowa_wykonawca", &TPpkRefund::PersonId)
                                                     .Int("id_ppk_dokument", &TPpkRefund::DocumentId)
                                                     .IntOrNull("id_lista_plac_pozycja", &TPpkRefund::ItemId)
                                                     .IntOrNull("id_umowa_rachunek", &TPpkRefund::BillId)
                                                     .Day("data_wyplaty_zrodla", &TPpkRefund::SourcePaymentDate)
                                                     .Money("pracownik_podstawowa", &TPpkRefund::EmployeeBasic)
                                                     .Money("pracownik_dodatkowa", &TPpkRefund::EmployeeExtra)
                                                     .Money("pracodawca_podstawowa", &TPpkRefund::EmployerBasic)
                                                     .Money("pracodawca_dodatkowa", &TPpkRefund::EmployerExtra);
// Where and when the refund is paid out: what an edit of the refund changes.
const TDbColumnMap<TPpkRefund> RefundPayoutMap = TDbColumnMap<TPpkRefund>()
                                                     .IntOrNull("rok_wyplaty", &TPpkRefund::PayYear)
                                                     .IntOrNull("miesiac_wyplaty", &TPpkRefund::PayMonth)
                                                     .IntOrNull("id_lista_plac", &TPpkRefund::PayrollId)
                                                     .Day("data_wyplaty_osobno", &TPpkRefund::PaidOn);

// InsertRefund makes a placeholder of the same name from each entry except wersja. A column added
// here must therefore also be bound there, through one of the two refund maps or by hand.
const QStringList RefundColumns = DbColumnList(QStringLiteral(
    "id_firma, id_umowa_wykonawca, id_ppk_dokument, id_lista_plac_pozycja, id_umowa_rachunek, numer, data_wyplaty_zrodla, "
    "pracownik_podstawowa, pracownik_dodatkowa, pracodawca_podstawowa, pracodawca_dodatkowa, rok_wyplaty, miesiac_wyplaty, "
    "id_lista_plac, data_wyplaty_osobno, bez_zwrotu, uwagi, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja"));

TPpkDocument ReadDocument(const TDbRow& r)
{
    return PayrollRowPersonRecord(r, DocumentMap);
}

// Needs more than the columns of ppk_zwrot: the person's names and the aliases pozycja_zrodla and
// rachunek_zrodla come from the joins in LoadRefunds. The payroll number and approval of the
// payout are filled in afterwards by that function.
TPpkRefund ReadRefund(const TDbRow& r)
{
    TPpkRefund z;
    z.Id = r.Int("id");
    z.CompanyId = r.Int("id_firma");
    RefundSourceMap.Read(r, z);
    z.SourceNumber = r.Text("numer");
    RefundPayoutMap.Read(r, z);
    z.Kept = r.Int("bez_zwrotu") != 0;
    z.Notes = r.Text("uwagi");
    PayrollRowAudit(r, z);
    z.PersonName = PayrollRowPersonName(r);
    // The refund outlives the payroll item or bill it came from. When the id is set but the left
    // join found no row, the source was deleted and the number shown says so. The suffix stays out
    // of the database because SaveRefund does not write numer.
    if (z.ItemId != 0 && r.IsNull("pozycja_zrodla"))
        z.SourceNumber = (z.SourceNumber + RpText(" (pozycja usunięta)")).trimmed();
    else if (z.BillId != 0 && r.IsNull("rachunek_zrodla"))
        z.SourceNumber = (z.SourceNumber + RpText(" (rachunek usunięty)")).trimmed();
    return z;
}

// Text of the question put to the user: one line per refund with both totals and the payout, then
// advice that depends on whether the month's contributions were already sent to the institution.
QString RefundDecisionMessage(const TPpkRefunds& ACandidates, bool ATransferred)
{
    QString text = RpText("W miesiącu deklaracji rezygnacji pobrano wpłaty PPK - podlegają zwrotowi (art. 23 ust. 4):");
    for (const TPpkRefund& r : ACandidates)
        text += QStringLiteral("\r\n") + Format(RpText("- %s: wpłaty pracownika %s, wpłaty pracodawcy %s; zwrot: %s"),
                                                r.SourceText(), FormatZloty(r.EmployeeTotal()),
                                                FormatZloty(r.EmployerTotal()), r.PayoutText());
    text += QStringLiteral("\r\n");
    if (ATransferred)
        text += RpText("Przelew wpłat PPK za ten miesiąc został wysłany - wpłaty przekazano instytucji finansowej: zalecany "
                       "zapis bez zwrotu (wpłaty ustają od następnego miesiąca).");
    else
        text += RpText("Zwrot: wpłaty pracownika wracają na liście płac za następny miesiąc (rachunek zlecenia - osobno), "
                       "wpłat pracodawcy nie przekazuje się instytucji finansowej. Zapisz deklarację ze zwrotem albo bez "
                       "zwrotu.");
    return text;
}

// What deleting a document does to the membership it had changed: nothing, remove the row, or save
// it with the resignation day cleared.
enum class TMemberUndo { muNone, muDelete, muSave };

} // namespace

// Besides the message, the exception carries the candidates and the transfer flag, so a caller can
// show the choice and call SaveDocument again with a definite mode.
EPpkRefundDecision::EPpkRefundDecision(const TPpkRefunds& ACandidates, bool ATransferred)
    : EPayrollError(RefundDecisionMessage(ACandidates, ATransferred)), FCandidates(ACandidates), FTransferred(ATransferred)
{
}

// Creates the documents table before the refunds table, whose foreign key refers to it. The
// constraints listed tie rows to the company, the person and the refund's document only. Related
// documents, settings, memberships, source items and bills are plain numbers, which is why
// CheckLinks verifies links in code and LoadRefunds uses left joins for the sources.
void CreatePpkDocumentsV26(TDbConnection& C)
{
    using namespace PayrollSchemaText;
    const TPlaceTypes T(C);
    const auto col = [](const char* AName, const QString& AType, bool ANotNull = false) {
        return Col(QString::fromLatin1(AName), AType, ANotNull);
    };
    C.ExecSQL(CreateTable(
        T, QStringLiteral("ppk_dokument"),
        {col("id_firma", T.Integer, true), col("id_umowa_wykonawca", T.Integer, true), col("rodzaj", T.Small, true),
         col("data", T.Date, true), col("wplaty_od", T.Date), Rate(QStringLiteral("wplata_podstawowa")),
         Rate(QStringLiteral("wplata_dodatkowa")), col("dokument_tozsamosci", T.Text(50)), col("instytucje", T.Text(500)),
         SmallZero(T, QStringLiteral("podstawa_transferu")), col("id_ppk_ustawienia", T.Integer),
         col("id_powiazany", T.Integer), col("data_wniosku", T.Date), col("data_przekazania", T.Date),
         col("id_ppk_uczestnik", T.Integer), col("uwagi", T.Text(500))},
        Audit::Full,
        {QStringLiteral("CONSTRAINT fk_ppk_dokument_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_ppk_dokument_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
         QStringLiteral("CONSTRAINT ck_ppk_dokument_rodzaj CHECK (rodzaj BETWEEN 1 AND 8)"),
         QStringLiteral("CONSTRAINT ck_ppk_dokument_wplaty CHECK (wplata_podstawowa BETWEEN 0 AND 2 AND wplata_dodatkowa "
                        "BETWEEN 0 AND 2)"),
         QStringLiteral("CONSTRAINT ck_ppk_dokument_podstawa CHECK (podstawa_transferu BETWEEN 0 AND 2)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_ppk_dokument_osoba ON ppk_dokument (id_firma, id_umowa_wykonawca)"));
    // Column names must agree with RefundColumns and the refund maps. The pay month, the list and
    // the separate payment day are nullable, since a refund kept without payout has none of them.
    QStringList refundColumns{col("id_firma", T.Integer, true), col("id_umowa_wykonawca", T.Integer, true),
                              col("id_ppk_dokument", T.Integer, true), col("id_lista_plac_pozycja", T.Integer),
                              col("id_umowa_rachunek", T.Integer), col("numer", T.Text(50)),
                              col("data_wyplaty_zrodla", T.Date)};
    refundColumns << Moneys(QStringLiteral("pracownik_podstawowa, pracownik_dodatkowa, pracodawca_podstawowa, "
                                           "pracodawca_dodatkowa"));
    refundColumns << col("rok_wyplaty", T.Integer) << col("miesiac_wyplaty", T.Integer) << col("id_lista_plac", T.Integer)
                  << col("data_wyplaty_osobno", T.Date) << SmallZero(T, QStringLiteral("bez_zwrotu"))
                  << col("uwagi", T.Text(500));
    C.ExecSQL(CreateTable(
        T, QStringLiteral("ppk_zwrot"), refundColumns, Audit::Full,
        {QStringLiteral("CONSTRAINT fk_ppk_zwrot_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_ppk_zwrot_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
         QStringLiteral("CONSTRAINT fk_ppk_zwrot_dokument FOREIGN KEY (id_ppk_dokument) REFERENCES ppk_dokument (id)"),
         QStringLiteral("CONSTRAINT ck_ppk_zwrot_kwoty CHECK (pracownik_podstawowa >= 0 AND pracownik_dodatkowa >= 0 AND "
                        "pracodawca_podstawowa >= 0 AND pracodawca_dodatkowa >= 0)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_ppk_zwrot_osoba ON ppk_zwrot (id_firma, id_umowa_wykonawca)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_ppk_zwrot_dokument ON ppk_zwrot (id_ppk_dokument)"));
}

// Reads refunds in two steps: the rows with person and source, then the payroll lists on which
// they appear as components. The condition is joined into the SQL as text, so it must come from
// code and use the alias z; values go in as parameters. A refund found on no list keeps an empty
// PaidPayrollNumber, which the notices take as "not yet on a list".
TPpkRefunds LoadRefunds(TDbConnection& AConnection, const QString& ACondition, const QStringList& ANames,
                        const QList<qint32>& AValues)
{
    TPpkRefunds refunds =
        PayrollReadRows(AConnection,
                        QStringLiteral("SELECT z.*, w.nazwisko, w.imie, p.id AS pozycja_zrodla, r.id AS rachunek_zrodla FROM ppk_zwrot z "
                                       "JOIN umowa_wykonawca w ON w.id = z.id_umowa_wykonawca "
                                       "LEFT JOIN lista_plac_pozycja p ON p.id = z.id_lista_plac_pozycja "
                                       "LEFT JOIN umowa_rachunek r ON r.id = z.id_umowa_rachunek WHERE ") +
                            ACondition,
                        ANames, AValues, ReadRefund);
    // An empty result has to skip this part, because IN () with no ids is not valid SQL.
    if (!refunds.isEmpty()) {
        QStringList ids;
        for (const TPpkRefund& r : refunds)
            ids << QString::number(qint32(r.Id));
        TDbQuery paid(AConnection,
                      QStringLiteral("SELECT s.id_zrodla, l.numer, l.stan FROM lista_plac_skladnik s "
                                     "JOIN lista_plac_pozycja p ON p.id = s.id_lista_plac_pozycja "
                                     "JOIN lista_plac l ON l.id = p.id_lista_plac WHERE s.rodzaj = %1 AND s.id_zrodla IN (%2)")
                          .arg(PayComponentKindToDb(TPayComponentKind::pckPpkRefund))
                          .arg(ids.join(u',')));
        const TDbRow p(paid);
        const int approved = PayrollStatusToDb(TPayrollStatus::prsApproved);
        for (paid.Open(); !paid.Eof(); paid.Next()) {
            const int i = TPpkRefundArrayHelper::IndexOfId(refunds, p.Int("id_zrodla"));
            if (i < 0)
                continue;
            TPpkRefund& r = refunds[i];
            const bool isApproved = p.Int("stan") == approved;
            // A refund can be a component on several lists. The first one found is taken, but an
            // approved list replaces a draft, since approval is what blocks edits and a second
            // payout: draft A then approved B gives B, and a draft read after B changes nothing.
            if (r.PaidPayrollNumber.isEmpty() || isApproved) {
                r.PaidPayrollNumber = p.Text("numer");
                r.PaidApproved = isApproved;
            }
        }
    }
    // Newest source payment first, and among equal dates the higher id first, so the order does
    // not depend on how the database returned the rows.
    std::stable_sort(refunds.begin(), refunds.end(), [](const TPpkRefund& A, const TPpkRefund& B) {
        if (A.SourcePaymentDate != B.SourcePaymentDate)
            return A.SourcePaymentDate > B.SourcePaymentDate;
        return A.Id > B.Id;
    });
    return refunds;
}

TPpkDocumentRepository::TPpkDocumentRepository(TPayrollRepository* APayroll) : FPayroll(APayroll)
{
    if (!APayroll)
        throw EArgumentException(RpText("Dokumenty PPK wymagają repozytorium kadr i płac."));
}

// Common read behind GetDocuments and FindDocument. The condition must use the alias d, and the
// names and values are paired by position. The result is sorted by date, then id, both descending.
TPpkDocuments TPpkDocumentRepository::QueryDocuments(const QString& ACondition, const QStringList& ANames,
                                                     const QList<qint32>& AValues)
{
    TPpkDocuments list = PayrollReadRows(
        FPayroll->Connection(),
        QStringLiteral("SELECT d.*, w.nazwisko, w.imie FROM ppk_dokument d JOIN umowa_wykonawca w ON w.id = d.id_umowa_wykonawca WHERE ") +
            ACondition,
        ANames, AValues, ReadDocument);
    std::stable_sort(list.begin(), list.end(), [](const TPpkDocument& A, const TPpkDocument& B) {
        if (A.Date != B.Date)
            return A.Date > B.Date;
        return A.Id > B.Id;
    });
    return list;
}

TPpkDocuments TPpkDocumentRepository::GetDocuments(qint32 ACompanyId, qint32 APersonId)
{
    if (APersonId == 0)
        return QueryDocuments(QStringLiteral("d.id_firma = :id_firma"), {QStringLiteral("id_firma")}, {ACompanyId});
    return QueryDocuments(QStringLiteral("d.id_firma = :id_firma AND d.id_umowa_wykonawca = :id_osoby"),
                          {QStringLiteral("id_firma"), QStringLiteral("id_osoby")}, {ACompanyId, APersonId});
}

// When nothing is found the output is reset to an empty document, so data from an earlier call
// cannot remain in it.
bool TPpkDocumentRepository::FindDocument(qint32 AId, TPpkDocument& ADocument)
{
    const TPpkDocuments found = QueryDocuments(QStringLiteral("d.id = :id"), {QStringLiteral("id")}, {AId});
    ADocument = found.isEmpty() ? TPpkDocument() : found.first();
    return !found.isEmpty();
}

// Checks the document against the person's other documents and throws at the first conflict. The
// transfer case is a chain: an accounts statement or a change of institution leads to an
// information, which may get an objection or a request date, not both. Kinds outside the three
// cases have no links to check. It only reads, and SaveDocument calls it before opening the
// transaction.
void TPpkDocumentRepository::CheckLinks(const TPpkDocument& d)
{
    const TPpkDocuments documents = GetDocuments(d.CompanyId, d.PersonId);
    const auto fail = [](const QString& AMessage) { throw EPayrollError(AMessage); };
    // Leaves out the document being saved, so saving it again does not clash with its stored self.
    // The pointer refers into the local list and is valid only within this call.
    const auto other = [&](const std::function<bool(const TPpkDocument&)>& AMatch) -> const TPpkDocument* {
        for (const TPpkDocument& o : documents)
            if (o.Id != d.Id && AMatch(o))
                return &o;
        return nullptr;
    };
    // Gives null when no link is set, the target is not among the person's documents, or it is of
    // another kind. Callers report all these cases with the same message.
    const auto related = [&](K AKind) -> const TPpkDocument* {
        const int i = TPpkDocumentArrayHelper::IndexOfId(documents, d.RelatedId);
        if (d.RelatedId == 0 || i < 0 || documents.at(i).Kind != AKind || documents.at(i).PersonId != d.PersonId)
            return nullptr;
        return &documents.at(i);
    };
    switch (d.Kind) {
    case K::pdkTransferObjection: {
        const TPpkDocument* info = related(K::pdkTransferInfo);
        if (!info)
            fail(RpText("Brak zgody dotyczy informacji o wniosku o wypłatę transferową wydanej temu pracownikowi - wskaż "
                        "informację jeszcze raz."));
        // An objection has to precede the request. The case K::pdkTransferInfo holds the mirror
        // rule at its end, so the two cannot both be recorded, whichever is saved first.
        if (info->RequestDate != 0)
            fail(Format(RpText("Wniosek o wypłatę transferową złożono %s - brak zgody składa się przed złożeniem wniosku "
                               "(najpierw cofnij dzień złożenia wniosku)."),
                        DateToText(info->RequestDate)));
        if (d.Date < info->Date)
            fail(Format(RpText("Brak zgody nie może być wcześniejszy niż doręczenie informacji (%s)."), DateToText(info->Date)));
        // An objection dated on the deadline itself is accepted; the next day is refused. Delivery
        // on 3 March with the 7 days named in the message allows objections up to 10 March.
        if (d.Date > PpkObjectionDeadline(info->Date))
            fail(Format(RpText("Termin na brak zgody minął %s (7 dni od doręczenia informacji %s - art. 19 ust. 3, art. 12 "
                               "ust. 3): pracodawca składa wniosek o wypłatę transferową."),
                        DateToText(PpkObjectionDeadline(info->Date)), DateToText(info->Date)));
        if (const TPpkDocument* o = other([&](const TPpkDocument& o) {
                return o.Kind == K::pdkTransferObjection && o.RelatedId == d.RelatedId;
            }))
            fail(Format(RpText("Brak zgody na tę informację już zapisano (%s)."), DateToText(o->Date)));
        break;
    }
    // One re-enrolment information per person and year of its effective date. The years are
    // compared, not the days, so a second one with another day in the same year is refused as
    // well.
    case K::pdkReenrolInfo:
        if (const TPpkDocument* o = other([&](const TPpkDocument& o) {
                return o.Kind == K::pdkReenrolInfo && o.EffectiveFrom != 0 &&
                       ToQDate(o.EffectiveFrom).year() == ToQDate(d.EffectiveFrom).year();
            }))
            fail(Format(RpText("Informację o ponownym dokonywaniu wpłat od %s już wydano (%s)."),
                        DateToText(d.EffectiveFrom), DateToText(o->Date)));
        break;
    case K::pdkTransferInfo: {
        if (d.TransferSource == TPpkTransferSource::ptsNewEmployer) {
            const TPpkDocument* statement = related(K::pdkAccountsStatement);
            if (!statement)
                fail(RpText("Informacja dotyczy oświadczenia tego pracownika o umowach o prowadzenie PPK - wskaż "
                            "oświadczenie jeszcze raz."));
            if (d.Date < statement->Date)
                fail(Format(RpText("Informacji nie można doręczyć przed złożeniem oświadczenia (%s)."),
                            DateToText(statement->Date)));
            if (const TPpkDocument* o = other([&](const TPpkDocument& o) {
                    return o.Kind == K::pdkTransferInfo && o.TransferSource == TPpkTransferSource::ptsNewEmployer &&
                           o.RelatedId == d.RelatedId;
                }))
                fail(Format(RpText("Informację do oświadczenia z %s już wydano (%s)."), DateToText(statement->Date),
                            DateToText(o->Date)));
        } else {
            // The changes are derived from the company's PPK settings, so settings that no longer
            // count as a change of institution, perhaps after an edit, make the link fail here.
            // The pointer refers into this local list.
            const QList<TPpkInstitutionChange> changes =
                TPpkCalc::InstitutionChanges(FPayroll->GetPpkSettings(d.CompanyId));
            const TPpkInstitutionChange* change = nullptr;
            for (const TPpkInstitutionChange& c : changes)
                if (c.SettingsId == d.SettingsId)
                    change = &c;
            if (!change)
                fail(RpText("Wskazane ustawienia PPK nie są zmianą instytucji finansowej - wskaż zmianę jeszcze raz."));
            if (d.Date < RpDay(change->Date))
                fail(Format(RpText("Informacji o zmianie instytucji nie można doręczyć przed dniem zmiany (%s)."),
                            DateToText(RpDay(change->Date))));
            if (const TPpkDocument* o = other([&](const TPpkDocument& o) {
                    return o.Kind == K::pdkTransferInfo &&
                           o.TransferSource == TPpkTransferSource::ptsInstitutionChange && o.SettingsId == d.SettingsId;
                }))
                fail(Format(RpText("Informację o zmianie instytucji z %s na %s już wydano (%s)."), change->OldInstitution,
                            change->NewInstitution, DateToText(o->Date)));
        }
        // Entering the request date is an edit of the information, so the objection must be looked
        // for here too. A new document has id 0 and cannot have objections yet; without the id
        // test it could match objections that lack a link.
        if (d.RequestDate != 0)
            if (const TPpkDocument* o = other([&](const TPpkDocument& o) {
                    return o.Kind == K::pdkTransferObjection && d.Id != 0 && o.RelatedId == d.Id;
                }))
                fail(Format(RpText("Uczestnik nie zgodził się na wypłatę transferową (%s) - wniosku się nie składa, środki "
                                   "zostają w dotychczasowej instytucji (art. 19 ust. 5, art. 12 ust. 5)."),
                            DateToText(o->Date)));
        break;
    }
    default: break;
    }
}

// Serves both new and edited documents and returns the id, which SaveDocument needs for the
// refunds. The version read with the document goes along, so a row changed meanwhile by someone
// else ends in the conflict message.
qint32 TPpkDocumentRepository::WriteDocument(const TPpkDocument& d, const QString& AUser, TDateTime AAt)
{
    return PayrollWriteVersioned(
        FPayroll->Connection(), QStringLiteral("ppk_dokument"), DocumentMap.Names(), d.Id, d.Version, AUser, AAt,
        PayrollBindCompanyRecord(DocumentMap, d),
        RpText("Dokument PPK zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
}

// Placeholders follow RefundColumns, with the version starting at a literal 0. On insert the
// creating and the changing user and time are the same.
void TPpkDocumentRepository::InsertRefund(const TPpkRefund& r, const QString& AUser, TDateTime AAt)
{
    QStringList values;
    for (const QString& c : RefundColumns)
        values << (c == QStringLiteral("wersja") ? QStringLiteral("0") : u':' + c);
    DbInsertReturningId(FPayroll->Connection(), QStringLiteral("ppk_zwrot"), RefundColumns, values, [&](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("id_firma"), r.CompanyId);
        RefundSourceMap.Bind(Q, r);
        // The column holds 50 characters, so a longer source number is cut instead of failing the
        // insert.
        SetParamText(Q, QStringLiteral("numer"), r.SourceNumber.left(50));
        RefundPayoutMap.Bind(Q, r);
        SetParamInt(Q, QStringLiteral("bez_zwrotu"), r.Kept ? 1 : 0);
        SetParamText(Q, QStringLiteral("uwagi"), r.Notes.trimmed());
        SetParamText(Q, QStringLiteral("utworzyl"), AUser);
        SetParamDateTime(Q, QStringLiteral("data_utworzenia"), AAt);
        SetParamText(Q, QStringLiteral("zmienil"), AUser);
        SetParamDateTime(Q, QStringLiteral("data_modyfikacji"), AAt);
    });
}

// All checks, the membership change and the refund decision come before the transaction, so a
// refusal leaves nothing written. A resignation with refundable contributions throws
// EPpkRefundDecision in the prmAsk mode; the caller then repeats the call with the user's choice.
// Inside the transaction the order is document, new refunds, membership, dropped refunds,
// recalculation. On success ADocument is replaced by the row read back, with its new id and
// version.
void TPpkDocumentRepository::SaveDocument(TPpkDocument& ADocument, const QString& AUser, TPpkRefundMode AMode)
{
    RequirePayrollRight(ADocument.Id == 0 ? upAdd : upEdit);
    // From here on the normalised copy is used. The caller's document stays untouched until the
    // final read, so after an exception the dialog still has what was typed.
    TPpkDocument d = RequireValidRecord(*FPayroll, ADocument, NormalizePpkDocument, ValidatePpkDocument);
    TContractPerson person;
    if (!FPayroll->Persons().FindPerson(d.PersonId, person) || person.CompanyId != d.CompanyId)
        throw EPayrollError(RpText("Pracownik nie należy do firmy."));
    // The membership link is set by this method alone: any value from the caller is discarded, and
    // an edit takes over the stored one.
    d.MemberId = 0;
    if (d.Id != 0) {
        TPpkDocument stored;
        if (!FindDocument(d.Id, stored) || stored.CompanyId != d.CompanyId)
            throw EPayrollError(RpText("Nie znaleziono dokumentu PPK - mógł zostać usunięty."));
        RequireStoredVersion(stored, d.Version, QStringLiteral("Dokument PPK"));
        // The kind and the person determine the membership change and the refunds, so changing
        // either would leave the effects of the old values behind.
        if (stored.Kind != d.Kind || stored.PersonId != d.PersonId)
            throw EPayrollError(RpText("Rodzaju dokumentu i pracownika nie można zmienić - usuń dokument i dodaj nowy."));
        d.MemberId = stored.MemberId;
    }
    CheckLinks(d);
    TPpkMemberChange change;
    if (IsPpkMemberDocument(d.Kind)) {
        // The change is only computed here; SavePpkMember applies it inside the transaction. An
        // error in it stops the save before any write.
        change = PpkMemberChange(d, FPayroll->GetPpkMembers(d.CompanyId, d.PersonId), person);
        if (!change.Error.isEmpty())
            throw EPayrollError(change.Error);
    }
    QList<qint32> dropped;
    TPpkRefunds candidates;
    if (d.Kind == K::pdkResignation) {
        TPpkRefunds kept;
        for (const TPpkRefund& r : GetRefunds(d.CompanyId, d.PersonId)) {
            // Splits the person's refunds when a resignation is edited. Refunds of other
            // documents, and this document's own from the month of its date, are kept and passed
            // to the candidate search as existing. The document's others are dropped: moving the
            // day from 20 March to 3 April drops refunds of March payments, while moving it to 25
            // March drops none. An own refund without a source date is dropped too.
            if (d.Id == 0 || r.DocumentId != d.Id || (r.SourcePaymentDate != 0 && RpSameMonth(r.SourcePaymentDate, d.Date))) {
                kept.append(r);
                continue;
            }
            // A refund already paid cannot be withdrawn, so the day may not move to a month that
            // would drop it.
            if (r.IsPaid())
                throw EPayrollError(Format(RpText("Zwrot wpłat PPK z %s jest wypłacony (%s) - dnia deklaracji nie można "
                                                  "przenieść na inny miesiąc."),
                                           r.SourceText(), r.PayoutText()));
            dropped.append(r.Id);
        }
        bool transferred = false;
        candidates = PpkRefundCandidatesOf(d, FPayroll->GetPersonItems(d.PersonId),
                                           FPayroll->Persons().GetBills(d.CompanyId, TContractBillFilter::ForMonth(
                                                                                         ToQDate(d.Date).year(),
                                                                                         ToQDate(d.Date).month())),
                                           kept);
        if (!candidates.isEmpty()) {
            // A count of exported transfers above zero is enough to treat the month's
            // contributions as passed on. It changes the advice in the message; it does not choose
            // the mode.
            transferred =
                PpkMonthTransferStatus(FPayroll->Connection(), d.CompanyId, ToQDate(d.Date).year(), ToQDate(d.Date).month())
                    .Exported > 0;
            // Thrown before anything is written, so the question can be cancelled without trace.
            // With no candidates no question is asked and the mode has no effect.
            if (AMode == TPpkRefundMode::prmAsk)
                throw EPpkRefundDecision(candidates, transferred);
            // The decision not to refund is recorded as well: the rows are inserted marked as
            // kept, with no pay month. Being stored, they are among the existing refunds handed to
            // the search at the next save.
            if (AMode == TPpkRefundMode::prmNoRefund)
                for (TPpkRefund& r : candidates) {
                    r.Kept = true;
                    r.PayYear = 0;
                    r.PayMonth = 0;
                }
        }
    }
    const QString user = AUser.trimmed();
    const TDateTime at = FPayroll->Now();
    qint32 id = d.Id;
    RunInTransaction(FPayroll->Connection(), [&] {
        id = WriteDocument(d, user, at);
        // The document goes first because a new one has no id before, and each refund row must
        // refer to an existing document.
        for (TPpkRefund r : candidates) {
            r.DocumentId = id;
            InsertRefund(r, user, at);
        }
        // The membership's check of approved lists compares with the lists as they were: the old month's
        // refunds still keep its contributions then, the new month's already do.
        if (change.Kind != TPpkMemberChangeKind::pmcNone) {
            TPpkMember member = change.Member;
            FPayroll->SavePpkMember(member, AUser);
            // Writes the link only when the membership saved is another row than the one linked,
            // typically a newly created one. The document was written before the membership, so
            // its id could not go in with the first write.
            if (member.Id != d.MemberId) {
                TDbQuery q(FPayroll->Connection(),
                           QStringLiteral("UPDATE ppk_dokument SET id_ppk_uczestnik = :m WHERE id = :id"));
                SetParamInt(q, QStringLiteral("m"), member.Id);
                SetParamInt(q, QStringLiteral("id"), id);
                q.ExecSQL();
            }
        }
        // Comes after the membership is saved, since that step still needs to see the old refunds.
        // The recalculation below then works with the final set.
        for (const qint32 refundId : dropped) {
            TDbQuery q(FPayroll->Connection(), QStringLiteral("DELETE FROM ppk_zwrot WHERE id = :id"));
            SetParamInt(q, QStringLiteral("id"), refundId);
            q.ExecSQL();
        }
        if (!dropped.isEmpty() || !candidates.isEmpty())
            RecalculatePersonCausedBy(*FPayroll, d.PersonId, 0);
    });
    if (!FindDocument(id, ADocument))
        throw EPayrollError(RpText("Nie odczytano zapisanego dokumentu PPK."));
}

// Undoes what the document caused as well: the membership change and the refunds. A document that
// no longer exists is not an error; the call simply ends. All refusals come before the
// transaction.
void TPpkDocumentRepository::DeleteDocument(qint32 AId)
{
    RequirePayrollRight(upDelete);
    TPpkDocument d;
    if (!FindDocument(AId, d))
        return;
    // Documents are deleted from the end of the chain: first the objection, then the information,
    // then the statement. Removing an earlier one would leave a link to a missing document, since
    // the table lists no foreign key for it.
    for (const TPpkDocument& o : GetDocuments(d.CompanyId, d.PersonId))
        if (o.Id != d.Id && (o.Kind == K::pdkTransferObjection || o.Kind == K::pdkTransferInfo) && o.RelatedId == d.Id)
            throw EPayrollError(
                Format(RpText("Do dokumentu odnosi się: %s - najpierw usuń tamten dokument."), o.Caption()));
    TPpkRefunds refunds;
    for (const TPpkRefund& r : GetRefunds(d.CompanyId, d.PersonId))
        if (r.DocumentId == d.Id) {
            if (r.IsPaid())
                throw EPayrollError(Format(RpText("Zwrot wpłat PPK z %s jest wypłacony (%s) - dokumentu nie można usunąć."),
                                           r.SourceText(), r.PayoutText()));
            refunds.append(r);
        }
    TMemberUndo undo = TMemberUndo::muNone;
    TPpkMember member;
    // The membership is undone only while it still carries the document's day, which shows that
    // the effect is still there. A later change of the date, or a membership already gone, leaves
    // it alone.
    if (IsPpkMemberDocument(d.Kind) && d.MemberId != 0) {
        const TPpkMembers members = FPayroll->GetPpkMembers(d.CompanyId, d.PersonId);
        if (const int i = TPpkMemberArrayHelper::IndexOf(members, d.MemberId); i >= 0) {
            member = members.at(i);
            // Documents other than a resignation are undone by deleting the membership row that
            // starts on their effective day. If the row starts on another day, the document did
            // not open it and it stays.
            if (d.Kind != K::pdkResignation) {
                if (RpDay(member.DateFrom) == d.EffectiveFrom)
                    undo = TMemberUndo::muDelete;
            } else if (member.ResignedFromStart() && RpDay(member.DateFrom) == d.Date)
                undo = TMemberUndo::muDelete;
            else if (RpDay(member.ResignDate) == d.Date) {
                member.ResignDate = 0;
                undo = TMemberUndo::muSave;
            }
        }
    }
    RunInTransaction(FPayroll->Connection(), [&] {
        // The membership is undone while the refunds still exist, as in SaveDocument. Then the
        // refund rows go before the document, because their foreign key would otherwise refuse its
        // deletion.
        if (undo == TMemberUndo::muDelete)
            FPayroll->DeletePpkMember(member.Id);
        else if (undo == TMemberUndo::muSave)
            FPayroll->SavePpkMember(member, member.ModifiedBy);
        PayrollDeleteById(FPayroll->Connection(), {"DELETE FROM ppk_zwrot WHERE id_ppk_dokument = :id", "DELETE FROM ppk_dokument WHERE id = :id"}, d.Id);
        if (!refunds.isEmpty())
            RecalculatePersonCausedBy(*FPayroll, d.PersonId, 0);
    });
}

// Lets a dialog preview what SaveDocument would ask about, without writing or requiring a right.
// It gives nothing for other kinds, or without a date or person. All refunds of the person count
// as existing here, whereas SaveDocument leaves out those it is about to drop, so for a
// resignation moved to another month the two may differ.
TPpkRefunds TPpkDocumentRepository::RefundCandidates(const TPpkDocument& ADocument, bool& ATransferred)
{
    ATransferred = false;
    const TPpkDocument d = NormalizePpkDocument(ADocument);
    if (d.Kind != K::pdkResignation || d.Date == 0 || d.PersonId == 0)
        return {};
    const QDate month = ToQDate(d.Date);
    const TPpkRefunds candidates = PpkRefundCandidatesOf(
        d, FPayroll->GetPersonItems(d.PersonId),
        FPayroll->Persons().GetBills(d.CompanyId, TContractBillFilter::ForMonth(month.year(), month.month())),
        GetRefunds(d.CompanyId, d.PersonId));
    ATransferred = PpkMonthTransferStatus(FPayroll->Connection(), d.CompanyId, month.year(), month.month()).Exported > 0;
    return candidates;
}

// Person 0 means the whole company, which the notices and the exclusions rely on.
TPpkRefunds TPpkDocumentRepository::GetRefunds(qint32 ACompanyId, qint32 APersonId)
{
    if (APersonId == 0)
        return LoadRefunds(FPayroll->Connection(), QStringLiteral("z.id_firma = :id_firma"), {QStringLiteral("id_firma")},
                           {ACompanyId});
    return LoadRefunds(FPayroll->Connection(), QStringLiteral("z.id_firma = :id_firma AND z.id_umowa_wykonawca = :id_osoby"),
                       {QStringLiteral("id_firma"), QStringLiteral("id_osoby")}, {ACompanyId, APersonId});
}

bool TPpkDocumentRepository::FindRefund(qint32 AId, TPpkRefund& ARefund)
{
    const TPpkRefunds found =
        LoadRefunds(FPayroll->Connection(), QStringLiteral("z.id = :id"), {QStringLiteral("id")}, {AId});
    ARefund = found.isEmpty() ? TPpkRefund() : found.first();
    return !found.isEmpty();
}

// Edits where and when a refund is paid, and its notes. The source, the amounts and the kept mark
// come from the stored row, so changes to them in ARefund have no effect. The payout is either on
// a payroll list or on a separate day, and the other side is cleared. The person is recalculated
// in the same transaction, then ARefund is replaced by the row read back.
void TPpkDocumentRepository::SaveRefund(TPpkRefund& ARefund, const QString& AUser)
{
    RequirePayrollRight(upEdit);
    const TPpkRefund stored = RequireStoredRecord(*this, &TPpkDocumentRepository::FindRefund, ARefund,
                                                  RpText("Nie znaleziono zwrotu wpłat PPK - mógł zostać usunięty (zwroty powstają przy "
                                                         "zapisie deklaracji rezygnacji)."),
                                                  QStringLiteral("Zwrot wpłat PPK"));
    // An approved list already contains the amount, so even the notes stay locked until the
    // approval is withdrawn.
    if (stored.OnPayroll() && stored.PaidApproved && !stored.PaidPayrollNumber.isEmpty())
        throw EPayrollError(Format(
            RpText("Zwrot wpłat PPK jest na zatwierdzonej liście płac %s - najpierw cofnij zatwierdzenie listy."),
            stored.PaidPayrollNumber));
    FPayroll->RequireCompany(stored.CompanyId);
    TPpkRefund r = stored;
    // A refund kept without payout has no payout to edit; just its notes can change.
    if (!stored.Kept) {
        r.PayYear = ARefund.PayYear;
        r.PayMonth = ARefund.PayMonth;
        r.PayrollId = ARefund.PayrollId;
        r.PaidOn = RpDay(ARefund.PaidOn);
    }
    r.Notes = ARefund.Notes.trimmed();
    // A chosen list decides the pay month, whatever month was passed in: picking a list for May
    // 2025 sets 2025 and 5. The list must belong to the refund's company and still be a draft.
    if (r.PayrollId != 0) {
        TPayroll payroll;
        if (!FPayroll->FindPayroll(r.PayrollId, payroll) || payroll.CompanyId != r.CompanyId)
            throw EPayrollError(RpText("Nie znaleziono listy płac do zwrotu - wybierz listę jeszcze raz."));
        if (payroll.Status == TPayrollStatus::prsApproved)
            throw EPayrollError(
                Format(RpText("Lista płac %s jest zatwierdzona - zwrot można wypłacić na liście roboczej."), payroll.Number));
        r.PayYear = payroll.Year;
        r.PayMonth = payroll.Month;
    }
    // Makes the two ways of payout exclusive before validation: a payout on a list drops the
    // separate day, and a separate payout drops month and list. The kept refund passes through
    // unchanged.
    if (r.OnPayroll())
        r.PaidOn = 0;
    else if (!r.Kept) {
        r.PayYear = 0;
        r.PayMonth = 0;
        r.PayrollId = 0;
    }
    if (const TPayrollValidationResult v = ValidatePpkRefund(r); !v.Valid)
        throw EPayrollError(v.Message);
    if (r.PaidOn != 0 && r.SourcePaymentDate != 0 && r.PaidOn < r.SourcePaymentDate)
        throw EPayrollError(Format(RpText("Dzień wypłaty zwrotu nie może być wcześniejszy niż wypłata, z której pobrano "
                                          "wpłaty (%s)."),
                                   DateToText(r.SourcePaymentDate)));
    // With no list chosen the refund goes to the person's item of that month, which cannot take it
    // on an approved list. The test runs only when the month changes, so correcting the notes is
    // not blocked by it. Moving a refund from April to May is refused if the person is on an
    // approved list for May.
    if (r.OnPayroll() && r.PayrollId == 0 && (r.PayYear != stored.PayYear || r.PayMonth != stored.PayMonth))
        for (const TPayrollItem& item : FPayroll->GetPersonItems(r.PersonId))
            if (item.Year == r.PayYear && item.Month == r.PayMonth && item.PayrollStatus == TPayrollStatus::prsApproved)
                throw EPayrollError(Format(RpText("Lista płac %s za %s z pracownikiem jest zatwierdzona - wskaż listę "
                                                  "roboczą albo cofnij zatwierdzenie."),
                                           item.PayrollNumber, MonthYearText(r.PayYear, r.PayMonth)));
    const QString user = AUser.trimmed();
    const TDateTime at = FPayroll->Now();
    RunInTransaction(FPayroll->Connection(), [&] {
        // The statement sets just the payout columns, the notes and the change stamp. If the row's
        // version has moved on since it was read, no update happens and the conflict exception
        // also leaves the transaction before the recalculation.
        TDbQuery q(FPayroll->Connection(),
                   DbVersionedUpdateSql(QStringLiteral("ppk_zwrot"),
                                        RefundPayoutMap.Names() + DbColumnList(QStringLiteral("uwagi, zmienil, data_modyfikacji"))));
        RefundPayoutMap.Bind(q, r);
        SetParamText(q, QStringLiteral("uwagi"), r.Notes);
        SetParamText(q, QStringLiteral("zmienil"), user);
        SetParamDateTime(q, QStringLiteral("data_modyfikacji"), at);
        DbExecVersionedUpdate(q, QStringLiteral("ppk_zwrot"), r.Id, r.Version, [](const QString&) {
            throw EPayrollConflictError(
                RpText("Zwrot wpłat PPK zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
        });
        RecalculatePersonCausedBy(*FPayroll, r.PersonId, 0);
    });
    if (!FindRefund(r.Id, ARefund))
        throw EPayrollError(RpText("Nie odczytano zapisanego zwrotu wpłat PPK."));
}

// Gives up the payout but keeps the row, turning it into a record without refund. The
// contributions stay accounted for, and a later save of the same resignation still finds the row
// among the existing refunds. The row itself disappears only with its declaration, or when the
// declaration moves to another month.
void TPpkDocumentRepository::DeleteRefund(qint32 AId)
{
    RequirePayrollRight(upDelete);
    TPpkRefund r;
    if (!FindRefund(AId, r))
        return;
    if (r.Kept)
        throw EPayrollError(
            RpText("Zapis bez zwrotu (wpłaty przekazane instytucji) usuwa się razem z deklaracją rezygnacji."));
    if (r.IsPaid())
        throw EPayrollError(Format(RpText("Zwrot wpłat PPK z %s jest wypłacony (%s) - nie można z niego zrezygnować."),
                                   r.SourceText(), r.PayoutText()));
    RunInTransaction(FPayroll->Connection(), [&] {
        // Clears every payout column, as prmNoRefund does for a new row. Raising the version makes
        // an edit already open elsewhere end in a conflict instead of bringing the payout back.
        TDbQuery q(FPayroll->Connection(),
                   QStringLiteral("UPDATE ppk_zwrot SET bez_zwrotu = 1, rok_wyplaty = NULL, miesiac_wyplaty = NULL, "
                                  "id_lista_plac = NULL, data_wyplaty_osobno = NULL, wersja = wersja + 1 WHERE id = :id"));
        SetParamInt(q, QStringLiteral("id"), r.Id);
        q.ExecSQL();
        RecalculatePersonCausedBy(*FPayroll, r.PersonId, 0);
    });
}

// Built from all refunds of the company, the kept ones included; PpkRefundExclusions decides which
// of them count.
TPpkExclusions TPpkDocumentRepository::Exclusions(qint32 ACompanyId)
{
    return PpkRefundExclusions(GetRefunds(ACompanyId, 0));
}

// Works from a bare connection, without a repository or a right. A database that does not yet have
// the table gives an empty list, so callers can ask before the schema is upgraded. PersonRefunds
// follows the same rule.
TPpkRefunds TPpkDocumentRepository::CompanyRefunds(TDbConnection* AConnection, qint32 ACompanyId)
{
    if (!AConnection || !TableExists(*AConnection, QStringLiteral("ppk_zwrot")))
        return {};
    return LoadRefunds(*AConnection, QStringLiteral("z.id_firma = :id_firma"), {QStringLiteral("id_firma")}, {ACompanyId});
}

TPpkRefunds TPpkDocumentRepository::PersonRefunds(TDbConnection* AConnection, qint32 APersonId)
{
    if (!AConnection || APersonId == 0 || !TableExists(*AConnection, QStringLiteral("ppk_zwrot")))
        return {};
    return LoadRefunds(*AConnection, QStringLiteral("z.id_umowa_wykonawca = :id_osoby"), {QStringLiteral("id_osoby")},
                       {APersonId});
}

// Gives the refunds to be paid on one payroll item, each as a component linked back by SourceId,
// which is how LoadRefunds later finds the list it was paid on. Only the employee's contributions
// are paid out; a refund with none gives no component. AMain marks the item that takes refunds set
// for a month without a list.
TPayComponents PpkRefundComponents(TPayrollRepository& APayroll, const TPayrollItem& AItem,
                                   const TEmploymentContract& AContract, bool AMain)
{
    TPayComponents components;
    if (AContract.PersonId == 0 || AItem.Year == 0 || !APayroll.IsGrantContract(AItem, AContract))
        return components;
    for (const TPpkRefund& r : TPpkDocumentRepository::PersonRefunds(&APayroll.Connection(), AContract.PersonId)) {
        if (r.Kept || !r.OnPayroll() || r.EmployeeTotal() <= Currency())
            continue;
        // A refund bound to a list goes to the item on that list, whatever AMain is. Otherwise the
        // main item of the pay month takes it, if it has no list or its list can no longer be
        // found. So a refund for April 2025 without a list lands on the main April item, and one
        // bound to an existing list 12 waits for list 12.
        bool applies = r.PayrollId != 0 && r.PayrollId == AItem.PayrollId;
        if (!applies && AMain && r.PayYear == AItem.Year && r.PayMonth == AItem.Month) {
            TPayroll list;
            applies = r.PayrollId == 0 || !APayroll.FindPayroll(r.PayrollId, list);
        }
        if (!applies)
            continue;
        // Prevents a second payout: once on an approved list, the refund is given only to an item
        // of that same list. A draft elsewhere does not block it.
        if (r.PaidApproved && !r.PaidPayrollNumber.isEmpty() && r.PaidPayrollNumber != AItem.PayrollNumber)
            continue;
        TPayComponent c = NewPayComponent(TPayComponentKind::pckPpkRefund, r.EmployeeTotal());
        c.Name = (RpText("Zwrot wpłaty PPK (") + r.SourceNumber + u')').left(100);
        c.SourceId = r.Id;
        components.append(c);
    }
    return components;
}

// ---- transfer-payment cases, re-enrolment, reminders ------------------------------------------------------

namespace {

TDateTime RpMonthsBack(TDateTime ADay, int AMonths) { return DateTimeFromQDate(ToQDate(ADay).addMonths(-AMonths)); }

bool IsReenrolNotice(const TPpkNotice& ANotice)
{
    return ANotice.Kind == TPpkNoticeKind::pnkReenrol || ANotice.Kind == TPpkNoticeKind::pnkReenrolOnRequest;
}

// Compares the year in which contributions resume, not the year the information was handed over,
// the same key CheckLinks uses.
bool HasReenrolInfoOfYear(const TPpkDocuments& ADocuments, qint32 APersonId, int AYear)
{
    for (const TPpkDocument& d : ADocuments)
        if (d.Kind == K::pdkReenrolInfo && d.PersonId == APersonId && d.EffectiveFrom != 0 &&
            ToQDate(d.EffectiveFrom).year() == AYear)
            return true;
    return false;
}

} // namespace

namespace {

QString RpPersonName(const TContractPerson& APerson)
{
    return (APerson.LastName.trimmed() + u' ' + APerson.FirstName.trimmed()).trimmed();
}

// PpkPersonName of every person at once.
QHash<qint32, QString> RpPersonNames(const TContractPersons& APersons)
{
    QHash<qint32, QString> names;
    for (const TContractPerson& p : APersons)
        if (!names.contains(p.Id))
            names.insert(p.Id, RpPersonName(p));
    return names;
}

// Derives the state of a transfer case from its information and objection. The order of the tests
// matters: no information means it has still to be given, an objection ends the case, then a
// request date closes it. Only after these does today's date separate waiting for an objection
// from having to submit. Without an information the deadline is left as the caller set it.
void RpApplyState(TPpkTransferStatus& AStatus, const TPpkDocument* AInfo, const TPpkDocument* AObjection, TDateTime AToday)
{
    if (!AInfo) {
        AStatus.State = TPpkTransferState::pxsInform;
        return;
    }
    AStatus.InfoId = AInfo->Id;
    AStatus.InfoDate = AInfo->Date;
    if (AObjection) {
        AStatus.State = TPpkTransferState::pxsObjected;
        AStatus.ObjectionDate = AObjection->Date;
        AStatus.Deadline = 0;
    } else if (AInfo->RequestDate != 0) {
        AStatus.State = TPpkTransferState::pxsSubmitted;
        AStatus.RequestDate = AInfo->RequestDate;
        AStatus.Deadline = 0;
    } else if (PpkObjectionDeadline(AInfo->Date) >= RpDay(AToday)) {
        AStatus.State = TPpkTransferState::pxsWaitObjection;
        AStatus.Deadline = PpkObjectionDeadline(AInfo->Date);
    } else {
        AStatus.State = TPpkTransferState::pxsSubmit;
        // One day after the seven for objecting: an information delivered on 3 March gives 11
        // March.
        AStatus.Deadline = RpDay(AInfo->Date) + 8;
    }
}

// The first document of a kind by a key, as the array helpers find them, for thousands of participants.
template <typename TKey>
QHash<TKey, const TPpkDocument*> RpFirstBy(const TPpkDocuments& ADocuments,
                                           const std::function<bool(const TPpkDocument&, TKey&)>& AKeyOf)
{
    // The pointers refer into ADocuments, so the list must live and stay unchanged as long as the
    // hash is used. The first match wins, and since GetDocuments sorts newest first, that is the
    // newest one for lists read there.
    QHash<TKey, const TPpkDocument*> found;
    for (const TPpkDocument& d : ADocuments) {
        TKey key{};
        if (AKeyOf(d, key) && !found.contains(key))
            found.insert(key, &d);
    }
    return found;
}

QHash<qint32, const TPpkDocument*> RpFirstRelated(const TPpkDocuments& ADocuments, K AKind)
{
    return RpFirstBy<qint32>(ADocuments, [AKind](const TPpkDocument& d, qint32& AKey) {
        // The key is set even for documents that are then rejected; only the returned flag decides
        // whether it is used. Unlinked documents are left out, or they would all meet under key 0.
        AKey = d.RelatedId;
        return d.Kind == AKind && d.RelatedId != 0;
    });
}

} // namespace

QString PpkPersonName(const TContractPersons& APersons, qint32 APersonId)
{
    for (const TContractPerson& p : APersons)
        if (p.Id == APersonId)
            return RpPersonName(p);
    return {};
}

// The variant for a single case: it searches the list for the objection itself. The local copy
// only has to last until RpApplyState has taken its date.
void ApplyPpkTransferState(TPpkTransferStatus& AStatus, const TPpkDocuments& ADocuments, const TPpkDocument* AInfo,
                           TDateTime AToday)
{
    TPpkDocument objection;
    const bool objected =
        AInfo && TPpkDocumentArrayHelper::FindRelated(ADocuments, K::pdkTransferObjection, AInfo->Id, objection);
    RpApplyState(AStatus, AInfo, objected ? &objection : nullptr, AToday);
}

// Builds the transfer cases from two sources: each accounts statement, and each change of
// institution for everyone who was a member before it. The lookups are hashed first, so the
// company's documents are not searched again for every member. Nothing is stored, so the state
// follows the documents and the day passed in.
TPpkTransferStatuses BuildPpkTransferStatuses(const TPpkDocuments& ADocuments, const TPpkMembers& AMembers,
                                              const TPpkSettingsList& ASettings, const TContractPersons& APersons,
                                              TDateTime AToday, const TPpkEmployedFunc& AEmployed)
{
    TPpkTransferStatuses result;
    const TDateTime today = RpDay(AToday);
    const QHash<qint32, const TPpkDocument*> infoOfStatement = RpFirstRelated(ADocuments, K::pdkTransferInfo);
    const QHash<qint32, const TPpkDocument*> objectionOfInfo = RpFirstRelated(ADocuments, K::pdkTransferObjection);
    // A change concerns many persons, so the settings id alone would not identify a case; the key
    // is the person together with the change.
    const QHash<QPair<qint32, qint32>, const TPpkDocument*> infoOfChange =
        RpFirstBy<QPair<qint32, qint32>>(ADocuments, [](const TPpkDocument& d, QPair<qint32, qint32>& AKey) {
            AKey = {d.PersonId, d.SettingsId};
            return d.Kind == K::pdkTransferInfo && d.TransferSource == TPpkTransferSource::ptsInstitutionChange;
        });
    const QHash<qint32, TDateTime> firstContract = EarliestPpkMemberships(AMembers);
    const QHash<qint32, QString> names = RpPersonNames(APersons);
    const auto apply = [&](TPpkTransferStatus& AStatus, const TPpkDocument* AInfo) {
        RpApplyState(AStatus, AInfo, AInfo ? objectionOfInfo.value(AInfo->Id) : nullptr, today);
    };
    for (const TPpkDocument& s : ADocuments) {
        if (s.Kind != K::pdkAccountsStatement)
            continue;
        TPpkTransferStatus status;
        status.PersonId = s.PersonId;
        status.PersonName = s.PersonName.isEmpty() ? names.value(s.PersonId) : s.PersonName;
        status.Source = TPpkTransferSource::ptsNewEmployer;
        status.SourceId = s.Id;
        status.SourceDate = s.Date;
        status.Institutions = s.Institutions;
        status.NewInstitution = PpkSettingsOn(ASettings, s.Date).Institution;
        const TDateTime first = firstContract.value(s.PersonId);
        // Counts from the person's earliest membership: with 1 March, a statement of 8 March is in
        // time and one of 9 March is late. Without a known membership it is not called late.
        status.Late = first != 0 && s.Date > first + 7;
        apply(status, infoOfStatement.value(s.Id));
        result.append(status);
    }
    const TDateTime recentFrom = RpMonthsBack(today, 3);
    for (const TPpkInstitutionChange& change : TPpkCalc::InstitutionChanges(ASettings)) {
        const TDateTime day = RpDay(change.Date);
        for (const qint32 person : PpkMembersBefore(AMembers, day)) {
            const TPpkDocument* info = infoOfChange.value({person, change.SettingsId});
            // A case that already has an information is shown however old it is. One without it
            // appears only for a change within the last three months and a person employed on that
            // day, so old changes do not flood the list. With no employment function given, every
            // member counts as employed.
            if (!info && !(day >= recentFrom && (!AEmployed || AEmployed(person, day))))
                continue;
            TPpkTransferStatus status;
            status.PersonId = person;
            status.PersonName = names.value(person);
            status.Source = TPpkTransferSource::ptsInstitutionChange;
            status.SourceId = change.SettingsId;
            status.SourceDate = day;
            status.Institutions = change.OldInstitution;
            status.NewInstitution = change.NewInstitution;
            // The deadline while nobody has been informed yet. RpApplyState replaces it or clears
            // it as soon as there is an information.
            status.Deadline = day + 7;
            apply(status, info);
            result.append(status);
        }
    }
    return result;
}

// Drops the re-enrolment reminders of persons who already have the information for the year of the
// notice. All other notices pass through.
TPpkNotices FilterPpkReenrolNotices(const TPpkNotices& ANotices, const TPpkDocuments& ADocuments)
{
    return RecordsWhere(ANotices, [&ADocuments](const TPpkNotice& n) {
        return !IsReenrolNotice(n) || !HasReenrolInfoOfYear(ADocuments, n.PersonId, ToQDate(n.Date).year());
    });
}

// Collects reminders in three passes: documents to pass to the institution, transfer cases needing
// a step by the employer, and refunds not yet paid. A notice goes away once its record is
// completed, as nothing marks it as read.
TPpkNotices PpkDocumentNotices(const TPpkDocuments& ADocuments, const TPpkRefunds& ARefunds, const TPpkMembers& AMembers,
                               const TPpkSettingsList& ASettings, const TContractPersons& APersons, TDateTime AToday,
                               const TPpkEmployedFunc& AEmployed)
{
    using N = TPpkNoticeKind;
    TPpkNotices notices;
    const TDateTime today = RpDay(AToday);
    const TDateTime recentFrom = RpMonthsBack(today, 6);
    const QHash<qint32, QString> names = RpPersonNames(APersons);
    const auto nameOf = [&](const QString& AName, qint32 APersonId) { return AName.isEmpty() ? names.value(APersonId) : AName; };
    for (const TPpkDocument& d : ADocuments) {
        // Documents older than six months are no longer mentioned, even if no day of passing was
        // recorded. MarkReported sets that day and so ends the reminder.
        if (!IsPpkReportedDocument(d.Kind) || d.ReportedDate != 0 || d.Date < recentFrom)
            continue;
        const QString month = PpkMonthText(d.ReportMonth());
        const QString name = nameOf(d.PersonName, d.PersonId);
        if (d.Kind == K::pdkResignation)
            notices.append(TPpkNotice{d.PersonId, name, N::pnkReport, d.ReportDeadline(),
                                       Format(RpText("Deklarację rezygnacji z %s przekaż instytucji finansowej do %s (art. 23 "
                                                     "ust. 3) - „Zapisz plik deklaracji...” za %s."),
                                              DateToText(d.Date), DateToText(d.ReportDeadline()), month)});
        else
            notices.append(TPpkNotice{
                d.PersonId, name, N::pnkReport, 0,
                Format(d.Kind == K::pdkResume
                           ? RpText("Wniosek o dokonywanie wpłat z %s - wpłaty od %s; przekaż instytucji finansowej w pliku "
                                    "deklaracji za %s.")
                           : RpText("Deklaracja wysokości wpłat z %s - wpłaty od %s; przekaż instytucji finansowej w pliku "
                                    "deklaracji za %s."),
                       DateToText(d.Date), DateToText(d.EffectiveFrom), month)});
    }
    // Only states that need an action give a notice. Waiting for an objection, submitted and
    // objected cases are silent; the waiting ones return as requests to submit once the deadline
    // has passed.
    for (const TPpkTransferStatus& s : BuildPpkTransferStatuses(ADocuments, AMembers, ASettings, APersons, today, AEmployed)) {
        if (s.State == TPpkTransferState::pxsInform && s.Source == TPpkTransferSource::ptsNewEmployer)
            notices.append(TPpkNotice{
                s.PersonId, s.PersonName, N::pnkStatement, 0,
                Format(RpText("Oświadczenie z %s o umowach PPK u innych pracodawców (%s): niezwłocznie poinformuj uczestnika "
                              "o obowiązku złożenia w jego imieniu wniosku o wypłatę transferową (art. 19 ust. 2) - wydruk "
                              "informacji i dzień doręczenia.%s"),
                       DateToText(s.SourceDate), s.Institutions,
                       s.Late ? RpText(" Oświadczenie złożono po 7 dniach od umowy o prowadzenie PPK (art. 19 ust. 1).")
                              : QString())});
        else if (s.State == TPpkTransferState::pxsInform)
            notices.append(TPpkNotice{
                s.PersonId, s.PersonName, N::pnkInstitutionChange, s.Deadline,
                Format(RpText("Zmiana instytucji finansowej z %s na %s od %s: do %s zawrzyj umowę o prowadzenie PPK w nowej "
                              "instytucji (plik zgłoszenia za %s) i poinformuj uczestnika o obowiązku złożenia w jego imieniu "
                              "wniosku o wypłatę transferową (art. 12 ust. 2)."),
                       s.Institutions, s.NewInstitution, DateToText(s.SourceDate), DateToText(s.Deadline),
                       PpkMonthText(s.SourceDate))});
        else if (s.State == TPpkTransferState::pxsSubmit)
            notices.append(TPpkNotice{
                s.PersonId, s.PersonName, N::pnkTransferRequest, s.Deadline,
                Format(RpText("Brak sprzeciwu w 7 dni od informacji doręczonej %s: złóż w imieniu uczestnika wniosek o "
                              "wypłatę transferową środków z %s za pośrednictwem %s (%s) i zapisz dzień złożenia."),
                       DateToText(s.InfoDate), s.Institutions, s.NewInstitution,
                       s.Source == TPpkTransferSource::ptsNewEmployer ? RpText("art. 19 ust. 4")
                                                                      : RpText("art. 12 ust. 4"))});
    }
    for (const TPpkRefund& r : ARefunds) {
        if (r.Kept)
            continue;
        const QString name = nameOf(r.PersonName, r.PersonId);
        // A refund set for payroll is mentioned until some list, even a draft, contains it. A
        // separate payout is mentioned until its day is entered. Kept refunds were skipped above
        // because nothing will be paid.
        if (r.OnPayroll() && r.PaidPayrollNumber.isEmpty())
            notices.append(TPpkNotice{r.PersonId, name, N::pnkRefund, 0,
                                       Format(RpText("Zwrot wpłat PPK %s (deklaracja rezygnacji; %s) - doliczany do pierwszej "
                                                     "pozycji osoby na liście płac za %.2d.%d; dodaj osobę do tej listy."),
                                              FormatZloty(r.EmployeeTotal()), r.SourceText(), r.PayMonth, r.PayYear)});
        else if (!r.OnPayroll() && r.PaidOn == 0)
            notices.append(TPpkNotice{r.PersonId, name, N::pnkRefund, 0,
                                       Format(RpText("Zwrot wpłat PPK %s z rachunku %s (deklaracja rezygnacji) - wypłać osobno "
                                                     "i zapisz dzień wypłaty w zakładce „Zwroty”."),
                                              FormatZloty(r.EmployeeTotal()), r.SourceText())});
    }
    return notices;
}

// Reads the company's employment and civil contracts and leaves the work to the overload. Notices
// calls the overload directly with contracts it already has.
TPpkEmployedFunc TPpkDocumentRepository::EmployedFunc(qint32 ACompanyId)
{
    return EmployedFunc(FPayroll->GetContracts(ACompanyId, 0), FPayroll->Persons().GetContracts(ACompanyId, 0, 0));
}

TPpkEmployedFunc TPpkDocumentRepository::EmployedFunc(const TEmploymentContracts& AContracts, const TCivilContracts& ACivilContracts)
{
    // By person: the function is asked about every participant.
    const QHash<qint32, TEmploymentContracts> employment = RecordsByPerson(AContracts);
    QHash<qint32, TCivilContracts> mandates;
    // Of the civil contracts only those of the kind ckMandate count as employment here.
    for (const TCivilContract& c : ACivilContracts)
        if (c.Kind == ckMandate)
            mandates[c.PersonId].append(c);
    // Captured by value, so the returned function stays usable after this method and its arguments
    // are gone. A person without contracts gets an empty list from value() and counts as not
    // employed.
    return [employment, mandates](qint32 APersonId, TDateTime ADay) {
        for (const TEmploymentContract& c : employment.value(APersonId))
            if (c.ActiveOn(ADay))
                return true;
        for (const TCivilContract& c : mandates.value(APersonId))
            if (c.ActiveOn(ADay))
                return true;
        return false;
    };
}

TPpkTransferStatuses TPpkDocumentRepository::TransferStatuses(qint32 ACompanyId, TDateTime AToday)
{
    return BuildPpkTransferStatuses(GetDocuments(ACompanyId, 0), FPayroll->GetPpkMembers(ACompanyId, 0),
                                    FPayroll->GetPpkSettings(ACompanyId), FPayroll->Persons().GetPersons(ACompanyId, true),
                                    AToday, EmployedFunc(ACompanyId));
}

// Creates an information for each status still waiting to be given one and skips the rest, so a
// full list of statuses may be passed. Every document goes through SaveDocument with its checks. A
// refusal throws out of the common transaction and no list is returned, so one bad entry stops the
// whole batch.
TPpkDocuments TPpkDocumentRepository::IssueTransferInfos(qint32 ACompanyId, const TPpkTransferStatuses& AStatuses,
                                                         TDateTime ADeliveryDate, const QString& AUser)
{
    RequirePayrollRight(upAdd);
    TPpkDocuments saved;
    RunInTransaction(FPayroll->Connection(), [&] {
        for (const TPpkTransferStatus& s : AStatuses) {
            if (s.State != TPpkTransferState::pxsInform || s.Source == TPpkTransferSource::ptsNone)
                continue;
            TPpkDocument d = NewPpkDocument(ACompanyId, s.PersonId, K::pdkTransferInfo, ADeliveryDate);
            d.TransferSource = s.Source;
            // SourceId means different things by source: the id of the statement for a new
            // employer, the id of the settings for a change of institution. CheckLinks looks each
            // up in its own field.
            if (s.Source == TPpkTransferSource::ptsNewEmployer)
                d.RelatedId = s.SourceId;
            else
                d.SettingsId = s.SourceId;
            SaveDocument(d, AUser, TPpkRefundMode::prmAsk);
            saved.append(d);
        }
    });
    return saved;
}

// Enters the day the transfer request was submitted on the information. A date of 0 takes it back,
// which the objection check asks for first. Saving through SaveDocument keeps the rule that a
// request is refused once an objection exists.
void TPpkDocumentRepository::SaveTransferRequest(qint32 AInfoId, TDateTime ARequestDate, const QString& AUser)
{
    RequirePayrollRight(upEdit);
    TPpkDocument d;
    if (!FindDocument(AInfoId, d) || d.Kind != K::pdkTransferInfo)
        throw EPayrollError(
            RpText("Nie znaleziono informacji o wniosku o wypłatę transferową - mogła zostać usunięta."));
    d.RequestDate = RpDay(ARequestDate);
    SaveDocument(d, AUser, TPpkRefundMode::prmAsk);
}

// Takes the persons from the reminders that remain after filtering, so those already informed are
// missing. Someone with both kinds of reminder is listed once, in the order of the notices.
QList<qint32> TPpkDocumentRepository::ReenrolInfoPersons(qint32 ACompanyId, TDateTime AToday)
{
    QList<qint32> persons;
    for (const TPpkNotice& n : FilterPpkReenrolNotices(FPayroll->PpkNotices(ACompanyId, AToday), GetDocuments(ACompanyId, 0)))
        if (IsReenrolNotice(n) && n.PersonId != 0 && !persons.contains(n.PersonId))
            persons.append(n.PersonId);
    return persons;
}

// Issues the information to each person once and skips those who have one for the same effective
// year, so repeating the call for the same list and year adds nothing. The rights and checks of
// SaveDocument apply to each.
TPpkDocuments TPpkDocumentRepository::IssueReenrolInfos(qint32 ACompanyId, const QList<qint32>& APersonIds,
                                                        TDateTime ADeliveryDate, const QString& AUser)
{
    RequirePayrollRight(upAdd);
    const TPpkDocuments infos = TPpkDocumentArrayHelper::OfKind(GetDocuments(ACompanyId, 0), K::pdkReenrolInfo);
    TPpkDocuments saved;
    QSet<qint32> seen;
    RunInTransaction(FPayroll->Connection(), [&] {
        for (const qint32 person : APersonIds) {
            TPpkDocument d = NewPpkDocument(ACompanyId, person, K::pdkReenrolInfo, ADeliveryDate);
            // The list infos was read before the loop and does not contain documents saved in it.
            // Repeated ids must be caught by seen, otherwise the second one would fail in
            // CheckLinks and stop the batch.
            const bool repeated = seen.contains(person);
            seen.insert(person);
            if (repeated || (d.EffectiveFrom != 0 && HasReenrolInfoOfYear(infos, person, ToQDate(d.EffectiveFrom).year())))
                continue;
            SaveDocument(d, AUser, TPpkRefundMode::prmAsk);
            saved.append(d);
        }
    });
    return saved;
}

TPpkNotices TPpkDocumentRepository::Notices(qint32 ACompanyId, TDateTime AToday)
{
    // Both halves see the same persons, contracts, memberships and settings, read once.
    return Notices(ACompanyId, AToday, FPayroll->PpkNoticeSources(ACompanyId));
}

// Joins the payroll's own notices, without the re-enrolment ones already dealt with, and those
// from documents and refunds. Documents are read once and used by both; persons, contracts,
// memberships and settings come from ASources, which must belong to the same company.
TPpkNotices TPpkDocumentRepository::Notices(qint32 ACompanyId, TDateTime AToday, const TPpkNoticeSources& ASources)
{
    const TPpkDocuments documents = GetDocuments(ACompanyId, 0);
    TPpkNotices notices = FilterPpkReenrolNotices(FPayroll->PpkNotices(ACompanyId, AToday, ASources), documents);
    notices << PpkDocumentNotices(documents, GetRefunds(ACompanyId, 0), ASources.Members, ASources.Settings, ASources.Persons, AToday,
                                  EmployedFunc(ASources.Contracts, ASources.CivilContracts));
    return notices;
}

// Records the day on which the documents reported for one month were passed to the institution and
// returns how many were chosen. The month is the one ReportMonth gives, which need not be that of
// the document's date. Documents already marked keep their earlier day.
int TPpkDocumentRepository::MarkReported(qint32 ACompanyId, int AYear, int AMonth, TDateTime APassingDate,
                                         const QString& AUser)
{
    RequirePayrollRight(upEdit);
    if (APassingDate == 0)
        throw EPayrollError(RpText("Podaj dzień przekazania dokumentów instytucji finansowej."));
    const TDateTime passing = RpDay(APassingDate);
    TPpkDocuments marked;
    for (const TPpkDocument& d : GetDocuments(ACompanyId, 0)) {
        if (!IsPpkReportedDocument(d.Kind) || d.ReportedDate != 0 || d.ReportMonth() == 0)
            continue;
        const QDate month = ToQDate(d.ReportMonth());
        if (month.year() != AYear || month.month() != AMonth)
            continue;
        // The first document signed after the passing day stops the whole call, before anything is
        // written.
        if (d.Date > passing)
            throw EPayrollError(Format(RpText("%s - dzień przekazania instytucji (%s) nie może być wcześniejszy niż dzień "
                                              "złożenia."),
                                       d.Caption(), DateToText(passing)));
        marked.append(d);
    }
    // Nothing to mark is a normal result and is answered before the company is checked or a
    // transaction opened.
    if (marked.isEmpty())
        return 0;
    FPayroll->RequireCompany(ACompanyId);
    const QString user = AUser.trimmed();
    const TDateTime at = FPayroll->Now();
    RunInTransaction(FPayroll->Connection(), [&] {
        // The condition on data_przekazania keeps a day entered by someone else since the read.
        // Raising the version makes a dialog opened earlier end in a conflict instead of writing
        // its old state over the mark.
        TDbQuery q(FPayroll->Connection(),
                   QStringLiteral("UPDATE ppk_dokument SET data_przekazania = :dzien, zmienil = :zmienil, data_modyfikacji = "
                                  ":data_modyfikacji, wersja = wersja + 1 WHERE id = :id AND data_przekazania IS NULL"));
        for (const TPpkDocument& d : marked) {
            SetParamDate(q, QStringLiteral("dzien"), passing);
            SetParamText(q, QStringLiteral("zmienil"), user);
            SetParamDateTime(q, QStringLiteral("data_modyfikacji"), at);
            SetParamInt(q, QStringLiteral("id"), d.Id);
            q.ExecSQL();
        }
    });
    return int(marked.size());
}
