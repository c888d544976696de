/*
 * Values a fiscal year's foreign-currency positions at its last day and posts the unrealised
 * differences, later undoing them at the start of the next year. Preview gathers lines from open
 * settlements and from balances of currency accounts, then prices them through the rate source.
 * Execute stores those lines and a difference document in one transaction, and Reverse reads them
 * back through Find to post the opposite entries. The kr_wycena row ties this together: it holds
 * the ids of both documents, and the checks in Execute and Reverse depend on them. GetTaxReport
 * uses the same ids to tell valuation and reversal documents from realised differences.
 */
#include "ledger/core/uKrFxValuationRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbRow.h"
#include "ledger/core/uKrAccess.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <QSet>
#include <cmath>

namespace {

QString KrFvIsoDate(TDateTime AValue) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), AValue); }

// An entry on a valued account; on a currency account it carries the currency and the rate, not an amount in it.
void KrFvAddEntry(TKrDocument& ADocument, const TKrAccount& AAccount, TKrSide ASide, Currency AAmount, const QString& AText,
                  const TKrFxValuationLine& ALine, qint32 ASettlementId)
{
    // The text is cut to 500 characters because ValidateKrEntry rejects a longer entry
    // description.
    const int i = ADocument.AddEntry(ASide, AAccount.Id, AAmount, AText.left(500));
    TKrEntry& e = ADocument.Entries[i];
    e.SettlementId = ASettlementId;
    // ValidateKrEntry refuses an entry on a currency account whose code differs from the
    // account's, and a currency entry without a positive rate, so both are copied here. With no
    // currency amount, such an entry passes that check only when zero currency amounts are
    // allowed.
    if (AAccount.IsCurrency()) {
        e.CurrencyCode = AAccount.CurrencyCode;
        e.Rate = ALine.Rate;
        e.RateDate = ALine.RateDate;
    }
}

} // namespace

TKrFxValuationRepository::TKrFxValuationRepository(TKrSettlementRepository* ASettlements)
    : FSettlements(ASettlements), FConnection(nullptr), FIsSqlServer(false)
{
    // The check has to precede the first dereference below. The settlement repository must also
    // outlive this object, because Core, Journals and the connection are all reached through it.
    if (!ASettlements)
        throw EArgumentNilException(QStringLiteral("Wycena walut wymaga repozytorium rozrachunków."));
    FConnection = &ASettlements->Journals().Connection();
    FIsSqlServer = IsSqlServer(*FConnection);
}

TKrRepository& TKrFxValuationRepository::Core() const { return FSettlements->Journals().Core(); }

TKrJournalRepository& TKrFxValuationRepository::Journals() const { return FSettlements->Journals(); }

// Turns a missing year into an EKrError, so callers can use the returned year without testing it.
TKrYear TKrFxValuationRepository::RequireYear(qint32 AId)
{
    TKrYear y;
    if (!Core().FindYear(AId, y))
        throw EKrError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AId));
    return y;
}

// Sums the account's entries as signed values, with side 1 positive and the other side negative,
// counting only documents in state 2. For example, 100.00 EUR / 430.00 PLN on side 1 and 40.00 EUR
// / 172.00 PLN on the other give 60.00 and 258.00. COALESCE makes an account without entries
// return zeros instead of null.
void TKrFxValuationRepository::AccountBalance(qint32 AAccountId, Currency& ACurrency, Currency& AAmount)
{
    auto q = Core().NewQuery(QStringLiteral(
        "SELECT (COALESCE(SUM(CASE WHEN z.strona = 1 THEN z.kwota_waluta ELSE -z.kwota_waluta END), 0) + 0.0) AS waluta, "
        "(COALESCE(SUM(CASE WHEN z.strona = 1 THEN z.kwota ELSE -z.kwota END), 0) + 0.0) AS kwota FROM kr_zapis z JOIN "
        "kr_dokument d ON d.id = z.id_kr_dokument WHERE z.id_kr_konto = :konto AND d.stan = 2"));
    const TDbRow qRow(*q);
    SetParamInt(*q, QStringLiteral("konto"), AAccountId);
    q->Open();
    ACurrency = RoundAmount(KrFieldAsCurrency(qRow.Field("waluta")));
    AAmount = RoundAmount(KrFieldAsCurrency(qRow.Field("kwota")));
}

// Builds the lines in two passes, settlements and then accounts, and prices them together at the
// end. A missing rate does not raise here: its currency goes into MissingRates, so a caller can
// still show the lines, while Execute refuses to store them.
TKrFxValuation TKrFxValuationRepository::Preview(qint32 AYearId, IKrRateSource* ARates)
{
    if (!ARates)
        throw EKrError(QStringLiteral("Brak źródła kursów średnich NBP - wycena walut nie jest możliwa."));
    const TKrYear year = RequireYear(AYearId);
    TKrFxValuation v;
    v.CompanyId = year.CompanyId;
    v.YearId = year.Id;
    v.ValuationDate = DateOf(year.DateTo);

    TKrSettlementFilter filter = InitKrSettlementFilter(year.Id);
    filter.OpenOnly = true;
    filter.AsOfDate = year.DateTo;
    for (const TKrSettlement& s : FSettlements->GetSettlements(year.CompanyId, filter)) {
        // Settlements without a foreign currency, or with nothing left in it, have nothing to
        // revalue.
        if (!s.IsCurrency() || s.RemainingCurrency().IsZero())
            continue;
        TKrFxValuationLine l;
        l.Kind = kvkSettlement;
        l.SettlementId = s.Id;
        l.AccountId = s.AccountId;
        l.AccountNumber = s.AccountNumber;
        l.AccountName = s.AccountName;
        l.DocumentNumber = s.DocumentNumber;
        l.ContractorId = s.ContractorId;
        l.CurrencyCode = s.CurrencyCode;
        // A line holds a non-negative currency amount, so a negative remainder moves to the
        // opposite side. A debit settlement with -20.00 EUR remaining becomes a credit line of
        // 20.00 EUR, and its book value changes sign with it.
        const bool positive = s.RemainingCurrency() > Currency();
        l.Side = positive ? s.Side : KrSideOpposite(s.Side);
        l.CurrencyAmount = positive ? s.RemainingCurrency() : -s.RemainingCurrency();
        l.BookValue = positive ? s.Remaining() : -s.Remaining();
        v.Lines.append(l);
    }

    // Collects the accounts that have children. ValidateKrEntry allows posting only on the lowest
    // level, so parents are left out of the balance pass.
    const TKrAccounts chart = Core().GetAccounts(year.Id);
    QSet<qint32> parents;
    for (const TKrAccount& a : chart)
        if (a.ParentId != 0)
            parents.insert(a.ParentId);
    for (const TKrAccount& a : chart) {
        // Settlement accounts are skipped because the loop above values their items one by one;
        // adding their balances would count the same amounts twice.
        if (!a.IsCurrency() || a.Settlement || parents.contains(a.Id))
            continue;
        Currency currency, amount;
        AccountBalance(a.Id, currency, amount);
        // Both balances must be zero to skip the account. When the currency is used up but a zloty
        // remainder is left, the line stays so that the remainder is still revalued.
        if (currency.IsZero() && amount.IsZero())
            continue;
        TKrFxValuationLine l;
        l.Kind = kvkAccount;
        l.AccountId = a.Id;
        l.AccountNumber = a.Number;
        l.AccountName = a.Name;
        l.CurrencyCode = a.CurrencyCode;
        // The currency balance decides the side, and the zloty balance matters only when the
        // currency is zero. Balances of -60.00 EUR and -258.00 PLN give a credit line of 60.00
        // with book value 258.00; 0.00 EUR and -5.00 PLN give a credit line of 0.00 with book
        // value 5.00.
        l.Side = currency < Currency() || (currency.IsZero() && amount < Currency()) ? ksCredit : ksDebit;
        l.CurrencyAmount = currency.Abs();
        // The sign follows the side chosen above, not the amount itself, so the book value is
        // negative when the currency and zloty balances have opposite signs.
        l.BookValue = l.Side == ksCredit ? -amount : amount;
        v.Lines.append(l);
    }

    QStringList missing;
    for (TKrFxValuationLine& l : v.Lines) {
        double rate = 0;
        TDateTime rateDate = 0;
        QString table;
        // A rate counts only if the source reports success and the value is above zero. Otherwise
        // the line keeps no rate or valued amount, and its currency is listed once, however many
        // lines use it.
        if (ARates->AverageRate(l.CurrencyCode, year.DateTo, rate, rateDate, table) && rate > 0) {
            l.Rate = rate;
            // Zero stands for no rate date and is kept as it is; LoadLines applies the same rule
            // when reading.
            l.RateDate = rateDate == 0 ? 0 : DateOf(rateDate);
            l.RateTable = table;
            l.ValuedAmount = KrFxValuedAmount(l.CurrencyAmount, rate);
        } else if (!missing.contains(l.CurrencyCode)) {
            missing.append(l.CurrencyCode);
        }
    }
    v.MissingRates = missing.join(QStringLiteral(", "));
    return v;
}

// Loads the stored valuation of the year together with its lines. The output is reset first, so a
// false result leaves it empty and not with values from an earlier call. Only the first row is
// read, so the code relies on one valuation per year.
bool TKrFxValuationRepository::Find(qint32 AYearId, TKrFxValuation& AValuation)
{
    AValuation = TKrFxValuation();
    auto q = Core().NewQuery(QStringLiteral("SELECT * FROM kr_wycena WHERE id_kr_rok = :rok"));
    const TDbRow qRow(*q);
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    q->Open();
    if (q->Eof())
        return false;
    AValuation.Id = qRow.Int("id");
    AValuation.CompanyId = qRow.Int("id_firma");
    AValuation.YearId = qRow.Int("id_kr_rok");
    AValuation.ValuationDate = DateOf(qRow.DateTime("data_wyceny"));
    AValuation.DocumentId = qRow.Int("id_kr_dokument");
    AValuation.ReversalDocumentId = qRow.Int("id_kr_dokument_odwrocenia");
    AValuation.CreatedBy = qRow.Text("utworzyl");
    AValuation.CreatedAt = qRow.DateTime("data_utworzenia");
    // The row has been copied by now, and the document lookups and LoadLines below run queries of
    // their own.
    q->Close();
    // A document the user deleted from the buffer reads as none; the row stays as it is.
    TKrDocument d;
    if (AValuation.DocumentId != 0 && !Journals().FindDocument(AValuation.DocumentId, d))
        AValuation.DocumentId = 0;
    // Once this id reads as zero, Execute and Reverse no longer treat the year as reversed, so
    // either can be run again after the reversal document has been deleted.
    if (AValuation.ReversalDocumentId != 0 && !Journals().FindDocument(AValuation.ReversalDocumentId, d))
        AValuation.ReversalDocumentId = 0;
    AValuation.Lines = LoadLines(AValuation.Id);
    return true;
}

// Account number and name come from the joined kr_konto row, since the line itself stores just the
// account id. Ordering by lp restores the order in which SaveLines wrote the lines.
TKrFxValuationLines TKrFxValuationRepository::LoadLines(qint32 AValuationId)
{
    auto q = Core().NewQuery(QStringLiteral(
        "SELECT p.*, k.numer AS numer_konta, k.nazwa AS nazwa_konta FROM kr_wycena_pozycja p JOIN kr_konto k ON k.id = "
        "p.id_kr_konto WHERE p.id_kr_wycena = :id ORDER BY p.lp"));
    const TDbRow qRow(*q);
    SetParamInt(*q, QStringLiteral("id"), AValuationId);
    TKrFxValuationLines lines;
    for (q->Open(); !q->Eof(); q->Next()) {
        TKrFxValuationLine l;
        l.Kind = KrFxValuationKindFromDb(qRow.Int("rodzaj"));
        l.SettlementId = qRow.Int("id_kr_rozrachunek");
        l.AccountId = qRow.Int("id_kr_konto");
        l.AccountNumber = qRow.Text("numer_konta");
        l.AccountName = qRow.Text("nazwa_konta");
        l.DocumentNumber = qRow.Text("numer_dokumentu");
        l.ContractorId = qRow.Int("id_kontrahent");
        l.Side = KrSideFromDb(qRow.Int("strona"));
        l.CurrencyCode = qRow.Text("waluta");
        l.CurrencyAmount = KrFieldAsCurrency(qRow.Field("kwota_waluta"));
        l.BookValue = KrFieldAsCurrency(qRow.Field("wartosc_ksiegowa"));
        l.Rate = KrFieldAsRate(*q, QStringLiteral("kurs"));
        const TDateTime rateDate = qRow.DateTime("data_kursu");
        l.RateDate = rateDate == 0 ? 0 : DateOf(rateDate);
        l.RateTable = qRow.Text("tabela");
        l.ValuedAmount = KrFieldAsCurrency(qRow.Field("wartosc_wyceny"));
        lines.append(l);
    }
    return lines;
}

// Replaces the whole set of lines by deleting the old ones and inserting the new. Call it inside a
// transaction, as Execute does; a failure between the two steps would otherwise leave the
// valuation without some or all of its lines.
void TKrFxValuationRepository::SaveLines(qint32 AValuationId, const TKrFxValuationLines& ALines)
{
    auto del = Core().NewQuery(QStringLiteral("DELETE FROM kr_wycena_pozycja WHERE id_kr_wycena = :id"));
    SetParamInt(*del, QStringLiteral("id"), AValuationId);
    del->ExecSQL();
    auto q = Core().NewQuery(QStringLiteral(
        "INSERT INTO kr_wycena_pozycja (id_kr_wycena, lp, rodzaj, id_kr_rozrachunek, id_kr_konto, numer_dokumentu, "
        "id_kontrahent, strona, waluta, kwota_waluta, wartosc_ksiegowa, kurs, data_kursu, tabela, wartosc_wyceny) VALUES "
        "(:id_kr_wycena, :lp, :rodzaj, :id_kr_rozrachunek, :id_kr_konto, :numer_dokumentu, :id_kontrahent, :strona, :waluta, "
        ":kwota_waluta, :wartosc_ksiegowa, :kurs, :data_kursu, :tabela, :wartosc_wyceny)"));
    int lp = 0;
    for (const TKrFxValuationLine& l : ALines) {
        SetParamInt(*q, QStringLiteral("id_kr_wycena"), AValuationId);
        SetParamInt(*q, QStringLiteral("lp"), ++lp);
        SetParamInt(*q, QStringLiteral("rodzaj"), KrFxValuationKindToDb(l.Kind));
        // Account lines belong to no settlement, so this column, like the contractor below, goes
        // through the variant that can write null.
        SetParamIntOrNull(*q, QStringLiteral("id_kr_rozrachunek"), l.SettlementId);
        SetParamInt(*q, QStringLiteral("id_kr_konto"), l.AccountId);
        SetParamText(*q, QStringLiteral("numer_dokumentu"), l.DocumentNumber.left(100));
        SetParamIntOrNull(*q, QStringLiteral("id_kontrahent"), l.ContractorId);
        SetParamInt(*q, QStringLiteral("strona"), KrSideToDb(l.Side));
        SetParamText(*q, QStringLiteral("waluta"), l.CurrencyCode);
        SetParamCurrency(*q, QStringLiteral("kwota_waluta"), l.CurrencyAmount);
        SetParamCurrency(*q, QStringLiteral("wartosc_ksiegowa"), l.BookValue);
        // The rate is rounded for storage, but the valued amount is saved as computed. LoadLines
        // therefore reads that amount back and does not recalculate it from the rounded rate.
        SetParamFloat(*q, QStringLiteral("kurs"), KrRoundRate(l.Rate));
        SetParamDate(*q, QStringLiteral("data_kursu"), l.RateDate);
        SetParamText(*q, QStringLiteral("tabela"), l.RateTable.left(50));
        SetParamCurrency(*q, QStringLiteral("wartosc_wyceny"), l.ValuedAmount);
        q->ExecSQL();
    }
}

// Looks among the documents with the same source and source id for one that names this document as
// corrected. The document posted by Reverse shares that source too, but is not given a corrected
// document there, so it is not taken for a storno.
bool TKrFxValuationRepository::IsReversedByStorno(const TKrDocument& ADocument)
{
    for (const TKrDocument& d : Journals().FindDocumentsBySource(ADocument.CompanyId, ADocument.Source, ADocument.SourceId))
        if (d.CorrectedDocumentId == ADocument.Id)
            return true;
    return false;
}

// Turns each line with a non-zero difference into an entry on its own account and collects the
// counterpart in two totals. AValuation needs its final Id beforehand, because that becomes the
// SourceId by which IsReversedByStorno finds related documents. When no line has a difference the
// document comes back without entries, and the caller must not save it.
TKrDocument TKrFxValuationRepository::BuildValuationDocument(const TKrYear& AYear, const TKrFxValuation& AValuation)
{
    TKrDocument d;
    InitKrDocument(d, AYear.CompanyId, AYear.Id);
    d.Source = kskFxDifference;
    d.SourceId = AValuation.Id;
    d.PostingDate = DateOf(AYear.DateTo);
    d.DocumentKind = QStringLiteral("PK");
    d.DocumentNumber = QStringLiteral("WYCENA ") + AYear.DisplayName();
    d.Description = Format(QStringLiteral("Wycena bilansowa walut na dzień %s - różnice kursowe niezrealizowane"),
                           KrFvIsoDate(AYear.DateTo));
    Currency gains, losses;
    for (const TKrFxValuationLine& l : AValuation.Lines) {
        // A zero difference would make a zero entry, which ValidateKrEntry rejects.
        if (l.Difference().IsZero())
            continue;
        TKrAccount account;
        if (!Core().FindAccount(l.AccountId, account))
            throw EKrError(Format(QStringLiteral("Nie znaleziono konta rozrachunku %s."), l.Caption()));
        // The entry takes the absolute difference; its direction is expressed by the side alone.
        const Currency amount = l.Difference().Abs();
        KrFvAddEntry(d, account, l.EntrySide(), amount,
                     Format(QStringLiteral("Wycena %s: %s %s po kursie %s"), l.Caption(), FormatCurr(QStringLiteral(",0.00"), l.CurrencyAmount),
                            l.CurrencyCode, FormatFloat(QStringLiteral("0.0000####"), l.Rate)),
                     l, l.SettlementId);
        (l.IsGain() ? gains : losses) += amount;
    }
    // Gains and losses are posted separately and never netted. Gains of 50.00 and 20.00 with a
    // loss of 30.00 give one credit of 70.00 and one debit of 30.00. A zero total adds no entry
    // and needs no account lookup.
    if (gains > Currency())
        d.AddEntry(ksCredit, FSettlements->GetFxAccount(AYear.Id, true).Id, gains,
                   QStringLiteral("Dodatnie różnice kursowe z wyceny bilansowej"));
    if (losses > Currency())
        d.AddEntry(ksDebit, FSettlements->GetFxAccount(AYear.Id, false).Id, losses,
                   QStringLiteral("Ujemne różnice kursowe z wyceny bilansowej"));
    return d;
}

// Creates the year's valuation or repeats it on the same row. All refusals and the Preview come
// before the transaction, so a closed year, a missing rate or an empty result leaves the earlier
// valuation and its document untouched.
TKrFxValuation TKrFxValuationRepository::Execute(qint32 AYearId, IKrRateSource* ARates, const QString& AUser)
{
    // The valuation posts a buffer document and replaces its own earlier one: the right to add documents.
    RequireKrPermission(KrFunctionJournal, upAdd);
    const TKrYear year = RequireYear(AYearId);
    Core().RequireBooksCompany(year.CompanyId);
    if (year.IsClosed())
        throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest zamknięty - wycena nie jest możliwa."), year.DisplayName()));
    TKrFxValuation existing;
    const bool exists = Find(AYearId, existing);
    TKrDocument oldDocument;
    const bool oldLoaded = exists && existing.DocumentId != 0 && Journals().FindDocument(existing.DocumentId, oldDocument);
    // Repeating a valuation would change the lines from which the next year's reversal was posted,
    // so an existing reversal blocks it.
    if (exists && existing.ReversalDocumentId != 0)
        throw EKrError(Format(QStringLiteral("Wycena roku %s została odwrócona w następnym roku (dokument %s) - nie można jej powtórzyć."),
                              year.DisplayName(), Journals().DocumentNumber(existing.ReversalDocumentId)));
    // An unapproved old document is simply deleted below. An approved one stays in the journal, so
    // it must have a storno first, or its differences would be posted twice.
    if (oldLoaded && oldDocument.IsApproved() && !IsReversedByStorno(oldDocument))
        throw EKrError(Format(QStringLiteral("Dokument wyceny %s jest zatwierdzony - aby powtórzyć wycenę, najpierw go wystornuj."),
                              oldDocument.Number));
    TKrFxValuation v = Preview(AYearId, ARates);
    if (!v.MissingRates.isEmpty())
        throw EKrError(Format(QStringLiteral("Brak kursu średniego NBP na dzień %s dla walut: %s."), DateToStr(year.DateTo), v.MissingRates));
    if (v.Lines.isEmpty())
        throw EKrError(Format(QStringLiteral("Na dzień %s nie ma rozrachunków ani sald kont w walutach - wycena nie jest potrzebna."),
                              DateToStr(year.DateTo)));
    const TDateTime now = Core().CurrentTime();
    Core().InTransaction([&] {
        if (exists) {
            // An approved document reaching this point has already been cancelled by a storno and
            // is kept; the update below only drops the link to it.
            if (oldLoaded && !oldDocument.IsApproved())
                Journals().DeleteDocument(oldDocument.Id, 0);
            // The document id is cleared here and set again only if a new document is saved. A
            // repeat that finds no differences thus leaves the row without a document.
            auto q = Core().NewQuery(QStringLiteral(
                "UPDATE kr_wycena SET data_wyceny = :data, id_kr_dokument = NULL, zmienil = :zmienil, data_modyfikacji = "
                ":data_modyfikacji, wersja = wersja + 1 WHERE id = :id"));
            SetParamDate(*q, QStringLiteral("data"), DateOf(year.DateTo));
            SetParamText(*q, QStringLiteral("zmienil"), AUser);
            SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), now);
            SetParamInt(*q, QStringLiteral("id"), existing.Id);
            q->ExecSQL();
            v.Id = existing.Id;
        } else {
            auto q = Core().NewQuery(Core().InsertStatement(
                QStringLiteral("kr_wycena"), QStringLiteral("id_firma, id_kr_rok, data_wyceny, utworzyl, data_utworzenia, wersja"),
                QStringLiteral(":id_firma, :id_kr_rok, :data_wyceny, :utworzyl, :data_utworzenia, 1")));
            SetParamInt(*q, QStringLiteral("id_firma"), year.CompanyId);
            SetParamInt(*q, QStringLiteral("id_kr_rok"), year.Id);
            SetParamDate(*q, QStringLiteral("data_wyceny"), DateOf(year.DateTo));
            SetParamText(*q, QStringLiteral("utworzyl"), AUser);
            SetParamDateTime(*q, QStringLiteral("data_utworzenia"), now);
            v.Id = Core().ExecuteInsert(*q);
        }
        // From here on v.Id must be set, by either branch above: the lines refer to it and the
        // document takes it as its source id.
        SaveLines(v.Id, v.Lines);
        TKrDocument d = BuildValuationDocument(year, v);
        if (!d.Entries.isEmpty()) {
            Journals().SaveDocument(d, AUser, 0);
            // The link is written in a second step because the document needs the valuation id
            // first, and its own id is known only after saving.
            auto q = Core().NewQuery(QStringLiteral("UPDATE kr_wycena SET id_kr_dokument = :dokument WHERE id = :id"));
            SetParamInt(*q, QStringLiteral("dokument"), d.Id);
            SetParamInt(*q, QStringLiteral("id"), v.Id);
            q->ExecSQL();
        }
    });
    // The result is read back so that the caller gets the stored state, including the creation
    // data and document id that v does not carry.
    TKrFxValuation stored;
    Find(AYearId, stored);
    return stored;
}

// Posts the mirror image of the valuation document on the first day of the next year. It works
// from the stored lines, not from fresh balances, so the amounts match those posted. The valuation
// document must be approved, not cancelled by a storno and not yet reversed.
TKrDocument TKrFxValuationRepository::Reverse(qint32 AYearId, const QString& AUser)
{
    RequireKrPermission(KrFunctionJournal, upAdd);
    const TKrYear year = RequireYear(AYearId);
    TKrFxValuation v;
    if (!Find(AYearId, v))
        throw EKrError(Format(QStringLiteral("Rok %s nie ma wyceny bilansowej walut."), year.DisplayName()));
    if (v.DocumentId == 0)
        throw EKrError(Format(QStringLiteral("Wycena roku %s nie ma dokumentu różnic - nie ma czego odwracać."), year.DisplayName()));
    const TKrDocument valued = Journals().GetDocument(v.DocumentId);
    if (!valued.IsApproved())
        throw EKrError(Format(QStringLiteral("Najpierw zatwierdź dokument wyceny %s."), valued.Number));
    if (IsReversedByStorno(valued))
        throw EKrError(Format(QStringLiteral("Dokument wyceny %s jest wystornowany - nie ma czego odwracać."), valued.Number));
    if (v.ReversalDocumentId != 0)
        throw EKrError(Format(QStringLiteral("Wycena roku %s jest już odwrócona (dokument %s)."), year.DisplayName(),
                              Journals().DocumentNumber(v.ReversalDocumentId)));
    // The next year is found by date: for a year ending on 31 December it is the one containing 1
    // January.
    const TDateTime nextDay = DateOf(year.DateTo) + 1;
    TKrYear next;
    if (!Core().FindYearForDate(year.CompanyId, nextDay, next))
        throw EKrError(Format(QStringLiteral("Brak następnego roku obrotowego (od %s) - najpierw go otwórz."), DateToStr(nextDay)));
    Core().RequireBooksCompany(next.CompanyId);

    TKrDocument d;
    InitKrDocument(d, next.CompanyId, next.Id);
    d.Source = kskFxDifference;
    d.SourceId = v.Id;
    d.PostingDate = DateOf(next.DateFrom);
    d.DocumentKind = QStringLiteral("PK");
    d.DocumentNumber = QStringLiteral("WYCENA ") + year.DisplayName();
    d.Description = Format(QStringLiteral("Odwrócenie wyceny bilansowej walut z dnia %s"), KrFvIsoDate(year.DateTo));
    Currency gains, losses;
    for (const TKrFxValuationLine& l : v.Lines) {
        if (l.Difference().IsZero())
            continue;
        TKrAccount account;
        qint32 settlementId = 0;
        if (l.Kind == kvkAccount) {
            // The stored account id belongs to the valued year's chart, so the matching account in
            // the next year is found by its number.
            if (!Core().FindAccountByNumber(next.Id, l.AccountNumber, account))
                throw EKrError(Format(QStringLiteral("Brak konta %s w planie kont roku %s."), l.AccountNumber, next.DisplayName()));
        } else {
            TKrSettlement carried;
            // A settlement line must hit the item carried into the next year, not the original.
            // Without a carried item the whole reversal stops, and nothing has been written yet.
            if (!FSettlements->FindCarried(l.SettlementId, carried))
                throw EKrError(Format(QStringLiteral("Rozrachunek %s nie został przeniesiony bilansem otwarcia roku %s - najpierw "
                                                     "zatwierdź bilans otwarcia z rozrachunkami."),
                                      l.Caption(), next.DisplayName()));
            if (!Core().FindAccount(carried.AccountId, account))
                throw EKrError(Format(QStringLiteral("Nie znaleziono konta rozrachunku %s."), l.Caption()));
            settlementId = carried.Id;
        }
        const Currency amount = l.Difference().Abs();
        // Same amount, opposite side to the entry made by BuildValuationDocument.
        KrFvAddEntry(d, account, KrSideOpposite(l.EntrySide()), amount, Format(QStringLiteral("Odwrócenie wyceny %s"), l.Caption()), l,
                     settlementId);
        (l.IsGain() ? gains : losses) += amount;
    }
    // The sides are swapped against the valuation: a 70.00 credit to the gain account there
    // becomes a 70.00 debit here, and losses go to the credit side.
    if (gains > Currency())
        d.AddEntry(ksDebit, FSettlements->GetFxAccount(next.Id, true).Id, gains,
                   QStringLiteral("Odwrócenie dodatnich różnic kursowych z wyceny"));
    if (losses > Currency())
        d.AddEntry(ksCredit, FSettlements->GetFxAccount(next.Id, false).Id, losses,
                   QStringLiteral("Odwrócenie ujemnych różnic kursowych z wyceny"));
    // The document and its link are saved together. A reversal saved without the link would not be
    // seen by the check above, and a second run would post it again.
    Core().InTransaction([&] {
        Journals().SaveDocument(d, AUser, 0);
        auto q = Core().NewQuery(QStringLiteral(
            "UPDATE kr_wycena SET id_kr_dokument_odwrocenia = :dokument, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
            "wersja = wersja + 1 WHERE id = :id"));
        SetParamInt(*q, QStringLiteral("dokument"), d.Id);
        SetParamText(*q, QStringLiteral("zmienil"), AUser);
        SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), Core().CurrentTime());
        SetParamInt(*q, QStringLiteral("id"), v.Id);
        q->ExecSQL();
    });
    return d;
}

// Lists the year's documents that touch the FX gain or loss accounts, with the net effect of each
// and its kind.
TKrFxTaxReport TKrFxValuationRepository::GetTaxReport(qint32 AYearId)
{
    const TKrYear year = RequireYear(AYearId);
    TKrFxTaxReport report;
    report.YearId = year.Id;
    report.Method = year.FxTaxMethod;
    const TKrSettlementSettings settings = FSettlements->GetSettings(year.CompanyId);

    qint32 valuationDocument = 0;
    QSet<qint32> reversals;
    {
        auto q = Core().NewQuery(QStringLiteral(
            "SELECT w.id_kr_rok, w.id_kr_dokument, w.id_kr_dokument_odwrocenia FROM kr_wycena w WHERE w.id_firma = :firma"));
        const TDbRow qRow(*q);
        SetParamInt(*q, QStringLiteral("firma"), year.CompanyId);
        // The rows of the whole company are read, because a reversal posted in this year is
        // recorded on the valuation row of another year.
        for (q->Open(); !q->Eof(); q->Next()) {
            if (qRow.Int("id_kr_rok") == year.Id)
                valuationDocument = qRow.Int("id_kr_dokument");
            const qint32 r = qRow.Int("id_kr_dokument_odwrocenia");
            if (r != 0)
                reversals.insert(r);
        }
    }
    QList<qint32> ids;
    {
        // The ids are collected first and each document is loaded after the query is done. Only
        // state 2 documents from the FX difference and settlement sources are taken, in posting
        // order.
        auto q = Core().NewQuery(QStringLiteral(
            "SELECT d.id FROM kr_dokument d WHERE d.id_kr_rok = :rok AND d.stan = 2 AND d.zrodlo IN (:roznica, :kompensata) "
            "ORDER BY d.data_ksiegowania, d.id"));
        SetParamInt(*q, QStringLiteral("rok"), year.Id);
        SetParamInt(*q, QStringLiteral("roznica"), KrSourceKindToDb(kskFxDifference));
        SetParamInt(*q, QStringLiteral("kompensata"), KrSourceKindToDb(kskSettlement));
        for (q->Open(); !q->Eof(); q->Next())
            ids.append(q->Fields(0).AsInteger());
    }
    for (qint32 id : ids) {
        const TKrDocument d = Journals().GetDocument(id);
        TKrFxTaxRow row;
        for (const TKrEntry& e : d.Entries) {
            // Debits are positive and credits negative, so a gain is subtracted and a loss added.
            // A 70.00 credit on the gain account yields Gain 70.00, and the debit that reverses it
            // yields -70.00.
            const Currency signed_ = e.Side == ksDebit ? e.Amount : -e.Amount;
            if (AccountIsUnder(e.AccountNumber, settings.FxGainAccount))
                row.Gain -= signed_;
            else if (AccountIsUnder(e.AccountNumber, settings.FxLossAccount))
                row.Loss += signed_;
        }
        if (row.Gain.IsZero() && row.Loss.IsZero())
            continue;
        // A storno is classed like the document it corrects: if document 12 corrects valuation
        // document 8, the key is 8 and both rows are of the valuation kind.
        const qint32 key = d.CorrectedDocumentId != 0 ? d.CorrectedDocumentId : d.Id;
        row.Kind = key == valuationDocument && key != 0 ? kfkValuation : reversals.contains(key) ? kfkReversal : kfkRealized;
        row.DocumentId = d.Id;
        row.DocumentNumber = d.Number;
        row.PostingDate = d.PostingDate;
        row.Description = d.Description;
        TKrFxTaxRowArrayHelper::Add(report.Rows, row);
    }
    return report;
}
