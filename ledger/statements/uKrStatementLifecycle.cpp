// The statement's states and the calculation of a whole statement.
#include "ledger/statements/uKrStatementRepository.h"

#include "db/uCompanyRepository.h"
#include "db/uCompanySeat.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKrJournal.h"
#include "ledger/statements/uKrStatementDefinitions.h"
#include "ledger/statements/uKrStatementExtraDefinitions.h"
#include "platform/crypto/Crypto.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

#include <QHash>

#include <algorithm>

namespace {

// Creates a year's statement, calculates it and takes it from draft through prepared and approved
// to filed, with a way back from prepared to draft. A transition checks the permission, loads the
// stored row, checks the caller's version, tests its own conditions and writes through SaveState,
// which raises the version and reloads the row. Calculate turns account turnovers into balance
// sheet and income statement lines, applies stored amounts and corrections, collects issues and
// finally lets CalculateExtras add the optional parts. Prepare ties the two together: it
// recalculates and refuses a statement with errors.
const QString KrStlNoYear = QStringLiteral("Nie znaleziono roku obrotowego sprawozdania.");

// Gives 64 lower-case hex digits over the UTF-8 bytes. A change to the encoding here would make
// digests differ from those of files written by the form's SaveXml.
QString KrStlHash(const QString& AXml) { return QString::fromLatin1(Sha256(AXml.toUtf8()).toHex()); }

} // namespace

// Returns the year's statement and creates it as a draft if there is none, so repeated calls give
// the same row. The add permission is required even when the statement already exists.
TKrStatement TKrStatementRepository::Ensure(qint32 AYearId, const QString& AUser)
{
    RequireKrPermission(KrFunctionStatements, upAdd);
    TKrStatement found;
    if (FindForYear(AYearId, found))
        return found;
    TKrYear year;
    if (!FCore->FindYear(AYearId, year))
        throw EKrStatementError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AYearId));
    // The structure, income statement variant and rounding to thousands are copied from the year
    // at this moment; later changes to the year reach the statement through RefreshSettings.
    const TKrStatement s = NewKrStatement(year);
    TCompany company;
    // A missing company does not stop the creation: the default texts are then built from blank
    // company details.
    if (!FCore->Companies().FindById(year.CompanyId, company))
        company = TCompany();
    const TKrCompanyData data = FCore->GetCompanyData(year.CompanyId);
    const TKrStatementTexts texts = KrStatementDefaultTexts(CompanySeatOf(company), s.Structure, data.LegalForm);
    qint32 id = 0;
    try {
        // The statement and its texts are inserted in one transaction, so a failure on a text does
        // not leave a statement with half of its defaults. The id is set inside the lambda and
        // used after it.
        FCore->InTransaction([&] {
            const TDbAudit audit{AUser, Now()};
            id = DbInsertReturningId(*FConnection, QStringLiteral("kr_sprawozdanie"),
                                     DbColumnList(QStringLiteral("id_firma, id_kr_rok, struktura, wariant_rzis, w_tysiacach, stan, utworzyl, "
                                                                 "data_utworzenia, wersja")),
                                     [&](TDbQuery& Q) {
                                         SetParamInt(Q, QStringLiteral("id_firma"), s.CompanyId);
                                         SetParamInt(Q, QStringLiteral("id_kr_rok"), s.YearId);
                                         SetParamInt(Q, QStringLiteral("struktura"), KrStatementStructureCode(s.Structure));
                                         SetParamInt(Q, QStringLiteral("wariant_rzis"), KrIncomeVariantToDb(s.IncomeVariant));
                                         SetParamInt(Q, QStringLiteral("w_tysiacach"), s.InThousands ? 1 : 0);
                                         SetParamInt(Q, QStringLiteral("stan"), KrStatementStateCode(kstDraft));
                                         SetParamText(Q, QStringLiteral("utworzyl"), audit.User);
                                         SetParamDateTime(Q, QStringLiteral("data_utworzenia"), audit.At);
                                         SetParamInt(Q, QStringLiteral("wersja"), 1);
                                     });
            // One query object serves the whole loop; each pass binds the three parameters again.
            auto q = NewQuery(QStringLiteral("INSERT INTO kr_sprawozdanie_tekst (id_kr_sprawozdanie, klucz, tresc) "
                                             "VALUES (:id_kr_sprawozdanie, :klucz, :tresc)"));
            for (const TKrStatementText& t : texts) {
                // Empty defaults get no row, so a reader of the texts has to treat a missing key
                // as empty.
                if (t.Text.isEmpty())
                    continue;
                SetParamInt(*q, QStringLiteral("id_kr_sprawozdanie"), id);
                SetParamText(*q, QStringLiteral("klucz"), t.Key);
                SetParamMemo(*q, QStringLiteral("tresc"), t.Text);
                q->ExecSQL();
            }
        });
    } catch (const EDatabaseError&) {
        // Another workstation created the year's statement in between: its insert won the unique key.
        if (FindForYear(AYearId, found))
            return found;
        // No statement for the year turned up, so the insert failed for another reason and the
        // original error is passed on.
        throw;
    }
    return GetStatement(id);
}

// Copies the structure, variant and rounding from the accounting year into the statement again.
// Stored amounts and texts are left as they are.
void TKrStatementRepository::RefreshSettings(TKrStatement& AStatement, const QString& AUser)
{
    RequireKrPermission(KrFunctionStatements, upEdit);
    // The year and id used below come from the stored row, not from the caller's object, which
    // serves for the version check and receives the result.
    const TKrStatement stored = LoadForChange(AStatement.Id, true);
    CheckVersion(AStatement);
    TKrYear year;
    if (!FCore->FindYear(stored.YearId, year))
        throw EKrStatementError(KrStlNoYear);
    auto q = NewQuery(QStringLiteral("UPDATE kr_sprawozdanie SET struktura = :struktura, wariant_rzis = :wariant_rzis, w_tysiacach = :w_tysiacach, "
                                     "zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("struktura"), KrStatementStructureCode(KrStatementStructureOfUnit(year.UnitType)));
    SetParamInt(*q, QStringLiteral("wariant_rzis"), KrIncomeVariantToDb(year.IncomeVariant));
    SetParamInt(*q, QStringLiteral("w_tysiacach"), year.InThousands ? 1 : 0);
    BindDbAudit(*q, TDbAudit{AUser, Now()});
    SetParamInt(*q, QStringLiteral("id"), stored.Id);
    q->ExecSQL();
    // Reloading gives the caller the raised version number; with the old one its next change would
    // be taken for a stale copy.
    AStatement = GetStatement(stored.Id);
}

void TKrStatementRepository::Delete(qint32 AId)
{
    RequireKrPermission(KrFunctionStatements, upDelete);
    // Called for its checks alone; the loaded row is not needed.
    LoadForChange(AId, true);
    FCore->InTransaction([&] {
        // The dependent rows go before the statement they point to, and all in one transaction. A
        // table name cannot be a bound parameter, so the names come from this fixed list. A new
        // table that refers to the statement has to be added here.
        for (const char* table : {"kr_sprawozdanie_kwota", "kr_sprawozdanie_tekst", "kr_sprawozdanie_informacja"}) {
            auto q = NewQuery(QStringLiteral("DELETE FROM ") + QLatin1String(table) + QStringLiteral(" WHERE id_kr_sprawozdanie = :id"));
            SetParamInt(*q, QStringLiteral("id"), AId);
            q->ExecSQL();
        }
        auto q = NewQuery(QStringLiteral("DELETE FROM kr_sprawozdanie WHERE id = :id"));
        SetParamInt(*q, QStringLiteral("id"), AId);
        q->ExecSQL();
    });
}

// Combines the year's account list with turnovers from period 1 to the period of the closing
// journal. Without a turnover source the list is still processed, with no turnovers.
TKrStatementAccounts TKrStatementRepository::YearAccounts(const TKrYear& AYear, TKrStatementStructure AStructure)
{
    TKrTurnovers turnovers;
    if (FTurnovers)
        turnovers = FTurnovers->GetTurnovers(AYear.CompanyId, AYear.Id, 1, KrJournalKindPeriodNumber(kjkClosing), false);
    return TKrStatementCalculator::Accounts(FCore->GetAccounts(AYear.Id), turnovers, AStructure);
}

// Gives the accounts as they stood at the opening of the year. Calculate uses them as comparatives
// when there is no previous year in the program.
TKrStatementAccounts TKrStatementRepository::OpeningAccounts(const TKrYear& AYear, TKrStatementStructure AStructure)
{
    TKrTurnovers turnovers;
    if (FTurnovers)
        turnovers = FTurnovers->GetTurnovers(AYear.CompanyId, AYear.Id, 1, 1, false);
    // Clearing the movements leaves the opening amounts as the basis of the balance. An account
    // opened with debit 1000 and debited with 200 in period 1 counts as 1000, not 1200.
    for (TKrTurnover& t : turnovers)
        t.PeriodDebit = t.PeriodCredit = t.CumulativeDebit = t.CumulativeCredit = Currency();
    return TKrStatementCalculator::Accounts(FCore->GetAccounts(AYear.Id), turnovers, AStructure);
}

// Works for a stored statement and for a preview with Id 0, and writes nothing to the database.
// The steps depend on their order: accounts, comparatives, lines, stored amounts, adjustments,
// checks, extra parts.
TKrStatementResult TKrStatementRepository::Calculate(const TKrStatement& AStatement)
{
    TKrStatementResult r;
    r.Statement = AStatement;
    if (!FCore->FindYear(AStatement.YearId, r.Year))
        throw EKrStatementError(KrStlNoYear);
    const TKrStatementStructure structure = AStatement.Structure;
    const TKrStatementPart incomePart = AStatement.IncomePart();
    r.Accounts = YearAccounts(r.Year, structure);
    // This is the result according to the books, before stored amounts and corrections. It feeds
    // the balance sheet lines; the final figure is read from the income statement further down.
    const Currency netResult = TKrStatementCalculator::NetResult(structure, incomePart, r.Accounts);
    // A preview has no row that stored amounts could belong to, so it starts with none.
    const TKrStatementAmounts amounts = AStatement.Id == 0 ? TKrStatementAmounts() : GetAmounts(AStatement.Id);
    const bool storedPrevious = std::any_of(amounts.begin(), amounts.end(), [](const TKrStatementAmount& a) { return a.HasPrevious; });

    TKrYear previousYear;
    bool previousFound = false;
    TKrStatementAccounts previousAccounts;
    Currency previousNet;
    // A link to a previous year that cannot be found is handled like no link at all, as the first
    // year in the program.
    if (r.Year.PreviousYearId != 0 && FCore->FindYear(r.Year.PreviousYearId, previousYear)) {
        previousFound = true;
        // The previous year is calculated with this statement's structure and income variant, not
        // with its own, so both columns have the same positions.
        previousAccounts = YearAccounts(previousYear, structure);
        previousNet = TKrStatementCalculator::NetResult(structure, incomePart, previousAccounts);
    } else {
        previousYear = TKrYear();
        // The first year in the program: the balance sheet's comparatives are the opening balance, which is the
        // closing balance of the year before; the income statement's stay 0 unless entered or imported.
        previousAccounts = OpeningAccounts(r.Year, structure);
        // Opening balances that are all zero say nothing about the year before. Clearing them
        // keeps fromOpening false, so a new unit is reported as having no comparatives; a single
        // balance of 0.01 is enough to keep the list.
        if (std::none_of(previousAccounts.begin(), previousAccounts.end(), [](const TKrStatementAccount& a) { return !a.Balance.IsZero(); }))
            previousAccounts.clear();
    }
    const bool fromOpening = !previousFound && !previousAccounts.isEmpty();
    // Comparatives can come from the previous year's books, from stored amounts or from the
    // opening balance, and one of these is enough. The text chosen below names the source, with a
    // mention of stored amounts where they are mixed in.
    r.HasPrevious = previousFound || storedPrevious || fromOpening;
    if (fromOpening)
        r.PreviousSource = QStringLiteral("Kwoty roku poprzedniego w bilansie z bilansu otwarcia (pierwszy rok w programie)")
                           + (storedPrevious ? QStringLiteral("; część pozycji wpisana albo z importu e-Sprawozdania.")
                                             : QStringLiteral("; w rachunku zysków i strat - kwoty 0 albo import e-Sprawozdania poprzedniego roku."));
    else if (previousFound && storedPrevious)
        r.PreviousSource = Format(QStringLiteral("Kwoty roku poprzedniego z ksiąg roku %s; część pozycji wpisana albo z importu e-Sprawozdania."),
                                  previousYear.DisplayName());
    else if (previousFound)
        r.PreviousSource = Format(QStringLiteral("Kwoty roku poprzedniego z ksiąg roku %s."), previousYear.DisplayName());
    else if (storedPrevious)
        r.PreviousSource = QStringLiteral("Kwoty roku poprzedniego wpisane albo z importu e-Sprawozdania poprzedniego roku.");
    else
        r.PreviousSource =
            QStringLiteral("Brak danych roku poprzedniego (pierwszy rok w programie) - kwoty 0 albo import e-Sprawozdania poprzedniego roku.");

    // The income statement yields the net result itself, so it gets zeros where the balance sheet
    // gets the results of the two years.
    r.Income = TKrStatementCalculator::Lines(structure, incomePart, r.Accounts, previousAccounts, Currency(), Currency());
    r.Balance = TKrStatementCalculator::Lines(structure, kspBalance, r.Accounts, previousAccounts, netResult, previousNet);
    // Stored amounts go into both statements before any adjustment is worked out, because the
    // adjustments are derived from lines that already carry them.
    ApplyAmounts(r.Balance, kspBalance, amounts);
    ApplyAmounts(r.Income, incomePart, amounts);
    // The income statement has to be adjusted first: the change in its net result is passed to the
    // balance sheet. If corrections raise the net result by 20, the balance sheet receives 20 as
    // well, so the two statements can still agree. Without a net result line it receives zero.
    TKrStatementCalculator::Adjustments(r.Income, Currency());
    const QString netElement = TKrStatementCalculator::NetResultElement(StatementPositions(structure, incomePart));
    const int netIndex = TKrStatementLineArrayHelper::IndexOf(r.Income, netElement);
    TKrStatementCalculator::Adjustments(r.Balance, netIndex >= 0 ? r.Income.at(netIndex).Adjustment : Currency());
    // Read after the adjustments, so it includes corrections and may differ from netResult above.
    // The extra parts are calculated and checked against this value.
    r.NetResult = TKrStatementLineArrayHelper::ValueOf(r.Income, netElement);
    r.Issues = TKrStatementCalculator::Check(structure, incomePart, r.Balance, r.Income, r.Accounts, r.HasPrevious);
    // Recorded as an error and not as a hint, so Prepare refuses a statement without notes.
    if (GetNotes(AStatement.Id).isEmpty())
        TKrStatementIssueArrayHelper::AddIssue(r.Issues, true,
                                               QStringLiteral("Brak informacji dodatkowej - struktura e-Sprawozdania wymaga co najmniej jednej "
                                                              "pozycji (zakładka „Informacja dodatkowa”)."));
    // Has to come last: it reads the finished balance sheet, income statement and net result, and
    // appends to the issues collected so far.
    CalculateExtras(r, amounts, previousYear, previousFound, previousAccounts);
    return r;
}

// Writes the new state with all the dates, the XML, the digest and the notes from AStatement. A
// caller must therefore pass a fully loaded statement, since a field left blank overwrites the
// stored value. Permission, version and the allowed order of states are checked by the callers
// beforehand.
void TKrStatementRepository::SaveState(TKrStatement& AStatement, TKrStatementState AState, const QString& AUser)
{
    auto q = NewQuery(QStringLiteral("UPDATE kr_sprawozdanie SET stan = :stan, data_sporzadzenia = :data_sporzadzenia, "
                                     "data_zatwierdzenia = :data_zatwierdzenia, data_zlozenia = :data_zlozenia, plik_xml = :plik_xml, "
                                     "skrot = :skrot, uwagi = :uwagi, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
                                     "wersja = wersja + 1 WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("stan"), KrStatementStateCode(AState));
    SetParamDate(*q, QStringLiteral("data_sporzadzenia"), AStatement.PreparedAt);
    SetParamDate(*q, QStringLiteral("data_zatwierdzenia"), AStatement.ApprovedAt);
    SetParamDate(*q, QStringLiteral("data_zlozenia"), AStatement.FiledAt);
    // The XML exactly as prepared (its digest is over these characters); empty as NULL.
    SetParamMemo(*q, QStringLiteral("plik_xml"), AStatement.Xml);
    SetParamText(*q, QStringLiteral("skrot"), AStatement.XmlHash);
    SetParamText(*q, QStringLiteral("uwagi"), AStatement.Notes);
    BindDbAudit(*q, TDbAudit{AUser, Now()});
    SetParamInt(*q, QStringLiteral("id"), AStatement.Id);
    q->ExecSQL();
    // The state was given as a separate argument and the version was raised in SQL; the reload
    // brings both into AStatement.
    AStatement = GetStatement(AStatement.Id);
}

// Moves a draft to prepared and fixes its XML and digest. The checks run before anything is
// written, and AStatement is assigned last, so an exception leaves the caller's copy unchanged.
void TKrStatementRepository::Prepare(TKrStatement& AStatement, const QString& AXml, TDateTime APreparedAt, const QString& AUser)
{
    RequireKrPermission(KrFunctionStatements, upEdit);
    TKrStatement s = LoadForChange(AStatement.Id, true);
    CheckVersion(AStatement);
    // Trimming serves this test alone. The text is stored and hashed exactly as passed, because
    // changing even a space would change the digest.
    if (AXml.trimmed().isEmpty())
        throw EKrStatementError(QStringLiteral("Brak pliku XML sprawozdania."));
    if (APreparedAt == 0)
        throw EKrStatementError(QStringLiteral("Podaj datę sporządzenia sprawozdania."));
    const TDateTime day = DateOf(APreparedAt);
    TKrYear year;
    if (!FCore->FindYear(s.YearId, year))
        throw EKrStatementError(KrStlNoYear);
    // The year end itself is too early: with a year ending on day 100, day 100 is refused and day
    // 101 accepted. The form proposes its date by the same rule.
    if (day <= DateOf(year.DateTo))
        throw EKrStatementError(QStringLiteral("Data sporządzenia musi być późniejsza niż koniec roku obrotowego."));
    // Calculated anew from stored data, because books, amounts or texts may have changed since the
    // window last calculated.
    const TKrStatementResult r = Calculate(s);
    const int errors = TKrStatementIssueArrayHelper::ErrorCount(r.Issues);
    if (errors > 0) {
        // The count above zero guarantees that the search finds an issue, so first can be
        // dereferenced.
        const auto first = std::find_if(r.Issues.begin(), r.Issues.end(), [](const TKrStatementIssue& i) { return i.IsError; });
        throw EKrStatementError(Format(QStringLiteral("Sprawozdanie ma błędy kontroli (%d) - pierwszy: %s"), errors, first->Text));
    }
    s.PreparedAt = day;
    s.Xml = AXml;
    // The XML and its digest are set together and cleared together in Reopen, so the digest
    // describes the text stored beside it.
    s.XmlHash = KrStlHash(AXml);
    SaveState(s, kstPrepared, AUser);
    AStatement = s;
}

// Accepts a prepared statement and leaves its XML and digest as they were.
void TKrStatementRepository::Approve(TKrStatement& AStatement, TDateTime AApprovedAt, const QString& AUser)
{
    RequireKrPermission(KrFunctionStatements, upEdit);
    TKrStatement s = LoadForChange(AStatement.Id, false);
    CheckVersion(AStatement);
    if (s.State != kstPrepared)
        throw EKrStatementError(QStringLiteral("Zatwierdzić można tylko sprawozdanie sporządzone."));
    // Compares whole days with the stored preparation date. Approval on the same day is allowed:
    // for a statement prepared on day 130, day 130 passes and day 129 does not.
    if (AApprovedAt == 0 || DateOf(AApprovedAt) < DateOf(s.PreparedAt))
        throw EKrStatementError(QStringLiteral("Data zatwierdzenia nie może być wcześniejsza niż data sporządzenia."));
    s.ApprovedAt = DateOf(AApprovedAt);
    SaveState(s, kstApproved, AUser);
    AStatement = s;
}

// Records that an approved statement was filed; the filing itself happens outside the program. No
// transition here leads out of the filed state.
void TKrStatementRepository::MarkFiled(TKrStatement& AStatement, TDateTime AFiledAt, const QString& ANotes, const QString& AUser)
{
    RequireKrPermission(KrFunctionStatements, upEdit);
    TKrStatement s = LoadForChange(AStatement.Id, false);
    CheckVersion(AStatement);
    if (s.State != kstApproved)
        throw EKrStatementError(QStringLiteral("Złożone może być tylko sprawozdanie zatwierdzone."));
    if (AFiledAt == 0 || DateOf(AFiledAt) < DateOf(s.ApprovedAt))
        throw EKrStatementError(QStringLiteral("Data złożenia nie może być wcześniejsza niż data zatwierdzenia."));
    // The length is measured before trimming, so surrounding spaces count towards the 500
    // characters.
    if (ANotes.size() > 500)
        throw EKrStatementError(QStringLiteral("Uwagi mogą mieć najwyżej 500 znaków."));
    s.FiledAt = DateOf(AFiledAt);
    s.Notes = ANotes.trimmed();
    SaveState(s, kstFiled, AUser);
    AStatement = s;
}

// Returns a prepared statement to draft, so that amounts and texts can be edited again.
void TKrStatementRepository::Reopen(TKrStatement& AStatement, const QString& AUser)
{
    RequireKrPermission(KrFunctionStatements, upEdit);
    TKrStatement s = LoadForChange(AStatement.Id, false);
    CheckVersion(AStatement);
    if (s.State != kstPrepared)
        throw EKrStatementError(QStringLiteral("Do stanu roboczego można przywrócić tylko sprawozdanie sporządzone (sprawozdania zatwierdzonego "
                                               "i złożonego nie zmienia się - korekta to nowe sprawozdanie)."));
    // The date, XML and digest describe the version being given up, so they are cleared together;
    // a new Prepare call sets all three again. A prepared statement has no approval or filing date
    // yet, so those need no reset.
    s.PreparedAt = 0;
    s.Xml.clear();
    s.XmlHash.clear();
    SaveState(s, kstDraft, AUser);
    AStatement = s;
}

// ---- Extra parts ----

TKrStatementCashItems TKrStatementRepository::CashItems(const TKrYear& AYear, TKrStatementStructure AStructure)
{
    // Without the journal entry table there are no cash movements to report, so the result is
    // empty instead of a query error.
    if (!TableExists(*FConnection, QStringLiteral("kr_zapis")))
        return {};
    const QString cash = CashAccounts(AStructure);
    const TKrMarkerDictionary dictionary = MarkerDictionaryFor(kmfS12_1, AStructure);
    // Number, marker and the cash test depend on the account alone, so they are worked out once
    // per account and not for each of its postings, which can be far more numerous.
    QHash<qint32, TKrStatementCashEntry> templates;
    for (const TKrAccount& a : FCore->GetAccounts(AYear.Id)) {
        TKrStatementCashEntry e;
        e.AccountNumber = a.Number;
        e.Marker = NormalizeMarkerCode(dictionary, a.MarkerS12_1);
        e.IsCash = TKrStatementExtraCalculator::Matches(cash, e.AccountNumber, e.Marker);
        templates.insert(a.Id, e);
    }
    // Takes periods 1 to the number of months: for a 12-month year an entry in period 0 or 13 is
    // left out. Sorting by document keeps the entries of one document together and in their own
    // order.
    auto q = NewQuery(QStringLiteral("SELECT z.id_kr_dokument, z.id_kr_konto, z.strona, z.kwota FROM kr_zapis z "
                                     "JOIN kr_dokument d ON d.id = z.id_kr_dokument JOIN kr_okres o ON o.id = d.id_kr_okres "
                                     "WHERE d.id_kr_rok = :rok AND o.numer >= 1 AND o.numer <= :do ORDER BY z.id_kr_dokument, z.lp"));
    SetParamInt(*q, QStringLiteral("rok"), AYear.Id);
    SetParamInt(*q, QStringLiteral("do"), AYear.MonthCount());
    TKrStatementCashEntries entries;
    for (q->Open(); !q->Eof(); q->Next()) {
        const auto it = templates.constFind(q->Fields(1).AsInteger());
        // Postings to an account that is not in the year's list have no number or marker to
        // classify them by, so they are skipped.
        if (it == templates.constEnd())
            continue;
        // Copied because the template is shared by all postings to the account; the document, side
        // and amount are filled in on the copy.
        TKrStatementCashEntry e = *it;
        e.DocumentId = q->Fields(0).AsInteger();
        e.Debit = KrSideFromDb(q->Fields(2).AsInteger()) == ksDebit;
        e.Amount = KrFieldAsCurrency(q->Fields(3));
        entries.append(e);
    }
    return TKrStatementExtraCalculator::CashFlowsFrom(entries);
}

// Fills the optional parts: cash flow, changes in equity and income tax reconciliation. R must
// already hold the finished main statements.
void TKrStatementRepository::CalculateExtras(TKrStatementResult& R, const TKrStatementAmounts& AAmounts, const TKrYear& APreviousYear,
                                             bool APreviousFound, const TKrStatementAccounts& APreviousAccounts)
{
    const TKrStatement& s = R.Statement;
    R.Options = GetOptions(s);
    // The results are reset first, so a part that is not selected stays empty even if R was filled
    // before.
    R.CashFlow.clear();
    R.Equity.clear();
    R.Tax.clear();
    R.TaxData = TKrStatementTaxData();
    R.HasTaxData = false;
    // Reminds a unit marked as subject to audit when the cash flow or the equity part is switched
    // off. It stands before the early return, since with no part selected the reminder matters
    // just as much. The Id test comes before GetTexts, so a preview does not look up texts.
    if (s.Structure == kssOther && (R.Options.CashFlow == kcmNone || !R.Options.EquityChanges) && s.Id != 0
        && TKrStatementTextArrayHelper::TextOf(GetTexts(s.Id), QStringLiteral("BADANIE")).trimmed() == QLatin1String("1"))
        TKrStatementIssueArrayHelper::AddIssue(
            R.Issues, false,
            QStringLiteral("Sprawozdanie jednostki podlegającej badaniu obejmuje także rachunek przepływów pieniężnych i zestawienie zmian w "
                           "kapitale (funduszu) własnym (art. 45 ust. 3 ustawy o rachunkowości)."));
    const QList<TKrStatementPart> parts = R.Options.ExtraParts();
    if (parts.isEmpty())
        return;
    const QString netElement = TKrStatementCalculator::NetResultElement(StatementPositions(s.Structure, s.IncomePart()));
    TKrStatementExtraData current;
    current.Accounts = R.Accounts;
    current.NetResult = R.NetResult;
    TKrStatementExtraData previous;
    // Without a previous year in the program this stays empty. APreviousAccounts may then hold
    // opening balances, which have no movements to calculate these parts from.
    if (APreviousFound) {
        previous.Accounts = APreviousAccounts;
        // Taken from the finished income statement, so a stored comparative amount counts here as
        // well.
        previous.NetResult = TKrStatementLineArrayHelper::PreviousOf(R.Income, netElement);
    }
    // Reading the year's postings is needed for the direct method alone, so the query is skipped
    // for the others.
    if (R.Options.CashFlow == kcmDirect && parts.contains(kspCashFlowDirect)) {
        current.CashItems = CashItems(R.Year, s.Structure);
        if (APreviousFound)
            previous.CashItems = CashItems(APreviousYear, s.Structure);
    }
    if (R.Options.TaxReconciliation) {
        if (FTaxSource) {
            current.HasTax = FTaxSource->GetTaxData(s.CompanyId, R.Year.Id, current.Tax);
            if (APreviousFound)
                previous.HasTax = FTaxSource->GetTaxData(s.CompanyId, APreviousYear.Id, previous.Tax);
        } else {
            // Explains why there are no tax figures; the text reaches CheckTax through R.TaxData.
            current.Tax.Info = QStringLiteral("program nie przekazał modułu CIT");
        }
        R.TaxData = current.Tax;
        R.HasTaxData = current.HasTax;
    }
    for (const TKrStatementPart part : parts) {
        TKrStatementLines lines = TKrStatementExtraCalculator::CalculatePart(s.Structure, part, current, previous);
        // As in the main statements, stored amounts are put in before the corrections are worked
        // out, and the checks below see the corrected lines.
        ApplyAmounts(lines, part, AAmounts);
        TKrStatementExtraCalculator::ApplyCorrections(lines);
        TKrStatementIssues issues;
        if (part == kspEquity) {
            R.Equity = lines;
            // Equity is checked against the balance sheet and cash flow against the net result,
            // which is why both must be final by now.
            issues = TKrStatementExtraCalculator::CheckEquity(lines, R.Balance, R.HasPrevious);
        } else if (part == kspIncomeTax) {
            R.Tax = lines;
            issues = TKrStatementExtraCalculator::CheckTax(lines, R.HasTaxData, R.TaxData);
        } else {
            // Both cash flow methods share this member, so it holds one of them at a time.
            R.CashFlow = lines;
            issues = TKrStatementExtraCalculator::CheckCashFlow(part, lines, R.NetResult, R.HasPrevious);
        }
        // These issues join those of the main statements, so an error in an optional part also
        // stops Prepare.
        R.Issues.append(issues);
    }
}
