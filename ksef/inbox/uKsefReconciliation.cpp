/*
 * Compares one month of a company's invoices in the program and its VAT register with what was
 * downloaded from KSeF, and collects the differences as issues. Check resets the shared FResult,
 * sets the month's bounds and runs the steps in a fixed order: the environment first, then the
 * sync state, then purchases and sales, which depend on both. Each step appends to FResult.Issues.
 * A missing table narrows the comparison instead of failing it. Severity is not stored but derived
 * from the issue's kind, for the summary as well as the printout.
 */
#include "ksef/inbox/uKsefReconciliation.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "ksef/uKsefSettings.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "purchases/model/uPurchaseInvoice.h"
#include "purchases/model/uPurchaseLinks.h"

#include <QSet>

namespace {

const QString kMsgNotSynced =
    QStringLiteral("Nie pobierano faktur z KSeF - pobierz je w oknie „Faktury z KSeF”, inaczej uzgodnienie jest niepełne.");

// Register entries may differ from stored numbers in case or outer spaces, so both sides of the
// sales comparison go through this key.
QString KsefNumberKey(const QString& ANumber)
{
    return ANumber.trimmed().toUpper();
}

TDateTime LocalDateOf(TDateTime AUtc)
{
    // Zero means no date and must stay zero; converting it would turn it into something that looks
    // like a moment.
    return AUtc == 0 ? 0 : KsefLocalDate(AUtc);
}

// The sign does not matter: 1230.01 against 1230.00 differs, and so does 1230.00 against 1230.01.
// A gap below 0.01 is treated as equal.
bool DiffersByAGrosz(Currency AProgram, Currency AKsef)
{
    const Currency grosz = Currency::FromString(QStringLiteral("0.01"));
    const Currency d = AProgram - AKsef;
    return d >= grosz || -d >= grosz;
}

} // namespace

QString KsefIssueSeverityText(TKsefIssueSeverity AValue)
{
    switch (AValue) {
    case TKsefIssueSeverity::kisvInfo: return QStringLiteral("informacja");
    case TKsefIssueSeverity::kisvWarning: return QStringLiteral("ostrzeżenie");
    case TKsefIssueSeverity::kisvError: return QStringLiteral("błąd");
    }
    throw EArgumentOutOfRange(Format(QStringLiteral("Nieznana waga rozbieżności: %d."), static_cast<int>(AValue)));
}

TKsefIssueSeverity KsefIssueSeverityOf(TKsefIssueKind AKind)
{
    // A kind not named here counts as a warning, among them a missing sync, a purchase waiting for
    // a check and an unknown KSeF number. A new kind that should be an error or mere information
    // has to be added above the default.
    switch (AKind) {
    case TKsefIssueKind::kikPurchaseSkipped: return TKsefIssueSeverity::kisvInfo;
    case TKsefIssueKind::kikPurchaseNotInRegister:
    case TKsefIssueKind::kikPurchaseAmountDiffers:
    case TKsefIssueKind::kikSaleNotImported:
    case TKsefIssueKind::kikSaleAmountDiffers: return TKsefIssueSeverity::kisvError;
    default: return TKsefIssueSeverity::kisvWarning;
    }
}

QString KsefIssueKindText(TKsefIssueKind AKind)
{
    // The kind's numeric value is the index, so these texts must keep the order of the enum, and a
    // new kind needs its text at the same position.
    static const char16_t* const texts[] = {u"Pobieranie z KSeF",
                                            u"Zakup z KSeF poza programem",
                                            u"Zakup z KSeF pominięty",
                                            u"Zakup do sprawdzenia",
                                            u"Zakup poza ewidencją VAT",
                                            u"Zakup - inna kwota",
                                            u"Zakup - nieznany numer KSeF",
                                            u"Sprzedaż bez KSeF",
                                            u"Sprzedaż z KSeF poza programem",
                                            u"Sprzedaż - inna kwota",
                                            u"Sprzedaż - nieznany numer KSeF"};
    // As unsigned, a negative value becomes a very large one, so the single upper check catches
    // both ends.
    const auto i = static_cast<unsigned>(AKind);
    if (i >= std::size(texts))
        throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany rodzaj rozbieżności: %d."), static_cast<int>(i)));
    return QString::fromUtf16(texts[i]);
}

int TKsefReconciliationResult::Count(TKsefIssueSeverity ASeverity) const
{
    int n = 0;
    for (const TKsefReconciliationIssue& i : Issues)
        n += KsefIssueSeverityOf(i.Kind) == ASeverity ? 1 : 0;
    return n;
}

QString TKsefReconciliationResult::Summary() const
{
    // The month is padded to two digits, so March 2026 reads 03.2026.
    if (Issues.isEmpty())
        return Format(QStringLiteral("Uzgodnienie z KSeF za %.2d.%d: bez rozbieżności."), Month, Year);
    return Format(QStringLiteral("Uzgodnienie z KSeF za %.2d.%d: błędy %d, ostrzeżenia %d, informacje %d."), Month, Year,
                  Count(TKsefIssueSeverity::kisvError), Count(TKsefIssueSeverity::kisvWarning), Count(TKsefIssueSeverity::kisvInfo));
}

TPrintDocument TKsefReconciliationResult::ToPrintDocument(const QString& ACompanyName) const
{
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Uzgodnienie z KSeF"),
                                              Format(QStringLiteral("%s - %s"), ACompanyName, PrintMonth(Year, Month)), true);
    doc.Footer = QStringLiteral("Solvik - QEV Software");
    TPrintSection s = TPrintSection::Make(Summary());
    s.Pairs << TPrintPair{QStringLiteral("Środowisko KSeF:"), EnvironmentCode.isEmpty() ? QStringLiteral("nieskonfigurowane") : EnvironmentCode};
    s.Pairs << TPrintPair{QStringLiteral("Faktury pobrane z KSeF do:"), SyncedTo == 0 ? QStringLiteral("nie pobierano") : PrintDateTime(SyncedTo)};
    // The cells of each row below are matched by position, so a column added or moved here needs
    // the same change in AddRow.
    s.AddColumn(QStringLiteral("Waga"), 11, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Rodzaj"), 22, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Dokument"), 18, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Kontrahent"), 25, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Numer KSeF"), 30, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("W programie"), 12, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("W KSeF"), 12, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Opis"), 40, TPrintAlign::paLeft);
    for (const TKsefReconciliationIssue& i : Issues) {
        const TKsefIssueSeverity severity = KsefIssueSeverityOf(i.Kind);
        // Amounts are printed only for issues that carry them; otherwise the cells stay blank,
        // since 0.00 would read as a real amount. The last argument marks the rows of errors.
        s.AddRow({KsefIssueSeverityText(severity), KsefIssueKindText(i.Kind), i.Document, i.Counterparty, i.KsefNumber,
                  i.HasAmounts ? PrintAmount(i.ProgramAmount) : QString(), i.HasAmounts ? PrintAmount(i.KsefAmount) : QString(), i.Message},
                 severity == TKsefIssueSeverity::kisvError);
    }
    // The note claims full agreement, so it appears only when no issue of any severity was found,
    // including those about the sync.
    if (Issues.isEmpty())
        s.Notes = QStringLiteral("Faktury w KSeF zgadzają się z programem i ewidencją VAT.");
    AddPrintSection(doc, s);
    return doc;
}

// The connection is kept as a raw pointer and used by every check, so it must outlive this object.
TKsefReconciliation::TKsefReconciliation(TDbConnection* AConnection, int ACompanyId) : FConnection(AConnection), FCompanyId(ACompanyId)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Uzgodnienie z KSeF wymaga połączenia z bazą danych."));
}

bool TKsefReconciliation::HasTable(const QString& AName)
{
    return TableExists(*FConnection, AName);
}

void TKsefReconciliation::BindCompany(TDbQuery& AQuery) const
{
    SetParamInt(AQuery, QStringLiteral("id_firma"), FCompanyId);
}

// Amounts are not set here; AddAmountIssues fills them in on the last issue right after this call.
void TKsefReconciliation::AddIssue(TKsefIssueKind AKind, const QString& ADocument, const QString& ACounterparty, const QString& AKsefNumber,
                                   const QString& AMessage)
{
    TKsefReconciliationIssue i;
    i.Kind = AKind;
    i.Document = ADocument;
    i.Counterparty = ACounterparty;
    i.KsefNumber = AKsefNumber;
    i.Message = AMessage;
    FResult.Issues.append(i);
}

// Shared by the purchase and sales comparisons. The SQL must name all four parameters bound here
// and return its five columns in the expected order, because they are read by index. Rows whose
// amounts agree leave no trace.
void TKsefReconciliation::AddAmountIssues(const QString& ASql, TKsefIssueKind AKind)
{
    // The query gives the document, the counterparty, the KSeF number, the program's gross and KSeF's.
    TDbQuery q(*FConnection, ASql);
    BindCompany(q);
    SetParamText(q, QStringLiteral("srodowisko"), FResult.EnvironmentCode);
    // The lower bound is included and the upper one is not, so ASql has to compare with >= :od and
    // < :do to cover the month exactly once.
    SetParamDateTime(q, QStringLiteral("od"), FFrom);
    SetParamDateTime(q, QStringLiteral("do"), FTo);
    for (q.Open(); !q.Eof(); q.Next()) {
        const Currency program = q.Fields(3).AsCurrency();
        const Currency ksef = q.Fields(4).AsCurrency();
        if (!DiffersByAGrosz(program, ksef))
            continue;
        AddIssue(AKind, q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                 Format(QStringLiteral("Kwota brutto w programie %s, w KSeF %s - sprawdź fakturę (np. wpisaną ręcznie przed pobraniem z KSeF)."),
                        PrintAmount(program), PrintAmount(ksef)));
        // The issue just appended is the last one, so nothing may be added between AddIssue and
        // these lines.
        FResult.Issues.last().HasAmounts = true;
        FResult.Issues.last().ProgramAmount = program;
        FResult.Issues.last().KsefAmount = ksef;
    }
}

TKsefReconciliationResult TKsefReconciliation::Check(int AYear, int AMonth, bool ABuyerCashMethod)
{
    // A fresh result keeps issues of an earlier run on the same object from being carried over.
    FResult = TKsefReconciliationResult();
    FResult.Year = AYear;
    FResult.Month = AMonth;
    FFrom = EncodeDate(AYear, AMonth, 1);
    // FTo is the first day of the next month and lies outside the range: for December 2026 the
    // bounds are 1 December 2026 and 1 January 2027.
    FTo = AMonth == 12 ? EncodeDate(AYear + 1, 1, 1) : EncodeDate(AYear, AMonth + 1, 1);
    // This comes before the checks because they filter by the environment and skip the inbox when
    // it is empty. CheckSync must in turn precede CheckPurchases, which reads SyncedTo.
    FResult.EnvironmentCode = ReadEnvironment();
    CheckSync();
    CheckPurchases(ABuyerCashMethod);
    CheckSales();
    return FResult;
}

// An empty result stands for both a missing settings table and a company without a row. The upper
// case matters to the exact comparison with PROD in CheckPurchases.
QString TKsefReconciliation::ReadEnvironment()
{
    if (!HasTable(QStringLiteral("ksef_ustawienie")))
        return {};
    TDbQuery q(*FConnection, QStringLiteral("SELECT srodowisko FROM ksef_ustawienie WHERE id_firma = :id_firma"));
    BindCompany(q);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString().trimmed().toUpper();
}

void TKsefReconciliation::CheckSync()
{
    const TKsefIssueKind k = TKsefIssueKind::kikNotSynced;
    // Without an environment there is no download state to look up, so this one issue replaces the
    // rest of the sync check and SyncedTo stays 0.
    if (FResult.EnvironmentCode.isEmpty()) {
        AddIssue(k, {}, {}, {}, QStringLiteral("KSeF nie jest skonfigurowany dla firmy - uzgodnienie obejmuje tylko faktury sprzedaży programu."));
        return;
    }
    if (!HasTable(QStringLiteral("ksef_pobieranie"))) {
        AddIssue(k, {}, {}, {}, kMsgNotSynced);
        return;
    }
    TDbQuery q(*FConnection, QStringLiteral("SELECT kierunek, data_do FROM ksef_pobieranie WHERE id_firma = :id_firma AND srodowisko = :srodowisko"));
    BindCompany(q);
    SetParamText(q, QStringLiteral("srodowisko"), FResult.EnvironmentCode);
    bool any = false;
    for (q.Open(); !q.Eof(); q.Next()) {
        // A direction without a date counts as 0, the lowest value, so it pulls SyncedTo down to
        // never downloaded.
        const TDateTime local = q.Fields(1).IsNull() ? 0 : KsefUtcToLocal(q.Fields(1).AsDateTime());
        // The first row is taken as it is, since SyncedTo starts at 0 and nothing would be below
        // it. With one direction at 5 April and the other at 31 March, the result is 31 March,
        // whatever the row order.
        if (!any || local < FResult.SyncedTo)
            FResult.SyncedTo = local; // the direction that lags behind decides
        any = true;
    }
    // The month counts as covered only when both bounds allow it: for March, SyncedTo must reach 1
    // April 00:00. A month still running therefore gets this warning even right after a download.
    if (!any)
        AddIssue(k, {}, {}, {}, kMsgNotSynced);
    else if (FTo > FResult.SyncedTo)
        AddIssue(k, {}, {}, {},
                 Format(QStringLiteral("Faktury z KSeF pobrano do %s - pobierz je ponownie, aby uzgodnienie objęło cały miesiąc."),
                        PrintDateTime(FResult.SyncedTo)));
    // This is separate from the sync warning above, so a run outside PROD can carry both.
    if (FResult.EnvironmentCode.compare(QStringLiteral("PROD"), Qt::CaseInsensitive) != 0)
        AddIssue(k, {}, {}, {},
                 Format(QStringLiteral("Aktywne środowisko KSeF %s - faktury z niego nie są dokumentami i nie należą do ewidencji VAT."),
                        FResult.EnvironmentCode));
}

void TKsefReconciliation::CheckPurchases(bool ABuyerCashMethod)
{
    // Without the purchase table none of the purchase checks run, not even the one that only reads
    // the register and the inbox.
    if (!HasTable(QStringLiteral("faktura_zakupu")))
        return;
    // The inbox is usable only with a known environment, because its rows are filtered by it.
    const bool inbox = !FResult.EnvironmentCode.isEmpty() && HasTable(QStringLiteral("ksef_faktura"));
    const bool vatRegister = HasTable(QStringLiteral("rejestr_vat"));

    // 1. Received and not taken over; the month of a KSeF time is that of its local date.
    if (inbox) {
        // The query has no month condition: the stored times are UTC and the month is decided on
        // the local date in the loop. In Poland 31 March 2026 22:30 UTC is already 1 April, so
        // that invoice belongs to April.
        TDbQuery q(*FConnection, QStringLiteral("SELECT stan, komunikat, numer_faktury, nazwa_sprzedawcy, numer_ksef, data_nadania_numeru, "
                                                "data_przyjecia FROM ksef_faktura WHERE id_firma = :id_firma AND srodowisko = :srodowisko "
                                                "AND kierunek = 2 AND stan <> 3 ORDER BY data_nadania_numeru, id"));
        BindCompany(q);
        SetParamText(q, QStringLiteral("srodowisko"), FResult.EnvironmentCode);
        for (q.Open(); !q.Eof(); q.Next()) {
            // The time the number was assigned comes first, the time of acceptance stands in for
            // it, and 0 remains when neither is stored.
            const TDateTime at = !q.Fields(5).IsNull() ? q.Fields(5).AsDateTime() : q.Fields(6).IsNull() ? 0 : q.Fields(6).AsDateTime();
            if (!InMonth(LocalDateOf(at)))
                continue;
            // State 3 is already left out by the query. State 4 is an invoice skipped in the inbox
            // and is mere information, with its note if there is one; the other states are
            // reported as not yet taken over.
            if (q.Fields(0).AsInteger() == 4) {
                const QString note = q.Fields(1).AsString();
                AddIssue(TKsefIssueKind::kikPurchaseSkipped, q.Fields(2).AsString(), q.Fields(3).AsString(), q.Fields(4).AsString(),
                         QStringLiteral("Pominięta w oknie „Faktury z KSeF”") + (note.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + note));
            } else {
                AddIssue(TKsefIssueKind::kikPurchaseNotImported, q.Fields(2).AsString(), q.Fields(3).AsString(), q.Fields(4).AsString(),
                         QStringLiteral("Faktura otrzymana w KSeF nie jest w zakupach - przenieś ją w oknie „Faktury z KSeF”."));
            }
        }
    }

    // 2. Waiting for approval.
    {
        // The month here is that of receipt, unlike the register check below, which goes by the
        // VAT period.
        TDbQuery q(*FConnection, QStringLiteral("SELECT numer, dostawca_nazwa, numer_ksef FROM faktura_zakupu WHERE id_firma = :id_firma "
                                                "AND stan = 1 AND odrzucona = 0 AND poprzedni_program = 0 AND data_wplywu >= :od "
                                                "AND data_wplywu < :do ORDER BY data_wplywu, id"));
        BindCompany(q);
        SetParamDateTime(q, QStringLiteral("od"), FFrom);
        SetParamDateTime(q, QStringLiteral("do"), FTo);
        // Whether the company has books at the start of the month changes only the wording; the
        // invoices reported are the same. No accounts object gives the KPiR wording.
        const auto accounts = CreatePurchaseAccounts(FConnection);
        const QString waiting = accounts && accounts->HasBooks(FCompanyId, FFrom)
                                    ? QStringLiteral("Faktura czeka na sprawdzenie - po zatwierdzeniu trafi do ewidencji VAT i do ksiąg.")
                                    : QStringLiteral("Faktura czeka na sprawdzenie - po zatwierdzeniu trafi do ewidencji VAT i KPiR.");
        for (q.Open(); !q.Eof(); q.Next())
            AddIssue(TKsefIssueKind::kikPurchaseToCheck, q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(), waiting);
    }

    // 3. Approved, deducted in this month and missing from the register.
    if (vatRegister && !ABuyerCashMethod) {
        int y = 0, m = 0, d = 0;
        DecodeDate(FFrom, y, m, d);
        // An invoice may be deducted in a later month than it was issued, so the query reaches a
        // year back: for March 2026 it reads issue dates from 1 March 2025 to 31 March 2026. The
        // exact period is decided per row in the loop.
        const TDateTime yearBefore = EncodeDate(y - 1, m, 1);
        // The subquery counts the invoice's register entries in the checked month only, so an
        // entry under another month does not hide a gap here. Invoices with zero VAT are left out.
        TDbQuery q(*FConnection, QStringLiteral(
            "SELECT z.numer, z.dostawca_nazwa, z.numer_ksef, z.data_wystawienia, z.data_zakupu, z.data_wplywu, z.okres_vat_rok, "
            "z.okres_vat_miesiac, z.rodzaj_transakcji, (SELECT COUNT(*) FROM rejestr_vat r WHERE r.id_faktura_zakupu = z.id AND r.rok = :rok "
            "AND r.miesiac = :miesiac) FROM faktura_zakupu z WHERE z.id_firma = :id_firma AND z.stan = 2 AND z.poprzedni_program = 0 "
            "AND (z.dokument IS NULL OR z.dokument <> 'MK') AND z.suma_vat <> 0 AND z.data_wystawienia >= :od AND z.data_wystawienia < :do "
            "ORDER BY z.data_wystawienia, z.id"));
        BindCompany(q);
        SetParamInt(q, QStringLiteral("rok"), FResult.Year);
        SetParamInt(q, QStringLiteral("miesiac"), FResult.Month);
        SetParamDateTime(q, QStringLiteral("od"), yearBefore);
        SetParamDateTime(q, QStringLiteral("do"), FTo);
        for (q.Open(); !q.Eof(); q.Next()) {
            // The invoice is filled only so that VatPeriod can apply the model's own rule. If that
            // rule comes to use another field, the field has to be selected and copied here too.
            TPurchaseInvoice p;
            p.IssueDate = DateOf(q.Fields(3).AsDateTime());
            p.PurchaseDate = q.Fields(4).IsNull() ? 0 : DateOf(q.Fields(4).AsDateTime());
            p.ReceiptDate = q.Fields(5).IsNull() ? 0 : DateOf(q.Fields(5).AsDateTime());
            p.VatYear = q.Fields(6).AsInteger();
            p.VatMonth = q.Fields(7).AsInteger();
            // Code 0 keeps the default transaction and is not passed to the conversion.
            if (q.Fields(8).AsInteger() != 0)
                p.Transaction = PurchaseTransactionFromCode(q.Fields(8).AsInteger());
            // Both parts are needed: an invoice deducted in another month is no gap in this one,
            // even though its count for this month is 0.
            if (p.VatPeriod() == std::make_pair(FResult.Year, FResult.Month) && q.Fields(9).AsInteger() == 0)
                AddIssue(TKsefIssueKind::kikPurchaseNotInRegister, q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                         QStringLiteral("Zatwierdzona faktura z odliczeniem w tym miesiącu nie jest w ewidencji VAT - użyj „Wczytaj faktury” w "
                                        "oknie JPK."));
        }
    }

    // 4. Gross amounts that differ, compared in money: REAL columns make 1230.01 - 1230.00 fall short of 0.01.
    if (inbox) {
        // Amounts in two different currencies are not compared: EUR against PLN is left out, while
        // a blank currency on either side is compared with anything.
        AddAmountIssues(QStringLiteral(
            "SELECT z.numer, z.dostawca_nazwa, z.numer_ksef, z.suma_brutto, k.brutto FROM faktura_zakupu z JOIN ksef_faktura k "
            "ON k.id_firma = z.id_firma AND k.srodowisko = :srodowisko AND k.kierunek = 2 AND k.numer_ksef = z.numer_ksef "
            "WHERE z.id_firma = :id_firma AND z.data_wplywu >= :od AND z.data_wplywu < :do "
            "AND (COALESCE(z.waluta, '') = '' OR COALESCE(k.waluta, '') = '' OR z.waluta = k.waluta) ORDER BY z.id"),
                        TKsefIssueKind::kikPurchaseAmountDiffers);
    }

    // 5. KSeF numbers of the register that no downloaded invoice has, once the month is fully downloaded.
    if (vatRegister && inbox && FResult.SyncedTo >= FTo && FResult.EnvironmentCode == QStringLiteral("PROD")) {
        TDbQuery q(*FConnection, QStringLiteral(
            "SELECT r.numer_dokumentu, r.nazwa_kontrahenta, r.numer_ksef FROM rejestr_vat r WHERE r.id_firma = :id_firma AND r.rodzaj = 2 "
            "AND r.rok = :rok AND r.miesiac = :miesiac AND r.oznaczenie_ksef = 1 AND NOT EXISTS (SELECT 1 FROM ksef_faktura k "
            "WHERE k.id_firma = r.id_firma AND k.srodowisko = 'PROD' AND k.numer_ksef = UPPER(TRIM(r.numer_ksef))) ORDER BY r.id"));
        BindCompany(q);
        SetParamInt(q, QStringLiteral("rok"), FResult.Year);
        SetParamInt(q, QStringLiteral("miesiac"), FResult.Month);
        for (q.Open(); !q.Eof(); q.Next())
            AddIssue(TKsefIssueKind::kikPurchaseUnknownKsef, q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                     QStringLiteral("Numeru KSeF wpisu nie ma wśród faktur pobranych z KSeF - sprawdź numer."));
    }
}

void TKsefReconciliation::CheckSales()
{
    const bool invoices = HasTable(QStringLiteral("faktura")) && HasTable(QStringLiteral("faktura_ksef"));
    const bool inbox = !FResult.EnvironmentCode.isEmpty() && HasTable(QStringLiteral("ksef_faktura"));

    // 1. Issued in the program and not accepted in KSeF.
    if (invoices) {
        // The exclusion is added only when its table exists, since a query naming a missing table
        // would fail. Invoices listed there are not expected in KSeF.
        const QString outside = HasTable(QStringLiteral("faktura_poza_ksef"))
                                    ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM faktura_poza_ksef p WHERE p.id_faktura = f.id)")
                                    : QString();
        // The PROD condition belongs to the join, not to WHERE: an invoice with no PROD row must
        // survive with a null state, as it is the plainest case of one not sent. One sent only to
        // another environment is reported the same way.
        TDbQuery q(*FConnection, QStringLiteral(
            "SELECT f.numer, (SELECT s.nazwa FROM faktura_podmiot s WHERE s.id_faktura = f.id AND s.rodzaj = 2 AND s.kolejnosc = 0), "
            "k.stan FROM faktura f LEFT JOIN faktura_ksef k ON k.id_faktura = f.id AND k.srodowisko = 'PROD' WHERE f.id_firma = :id_firma "
            "AND f.stan = 2 AND f.spoza_programu = 0 AND f.data_wystawienia >= :od AND f.data_wystawienia < :do "
            "AND (k.id_faktura IS NULL OR k.stan <> 3)") + outside + QStringLiteral(" ORDER BY f.data_wystawienia, f.id"));
        BindCompany(q);
        SetParamDateTime(q, QStringLiteral("od"), FFrom);
        SetParamDateTime(q, QStringLiteral("do"), FTo);
        for (q.Open(); !q.Eof(); q.Next()) {
            QString state = QStringLiteral("niewysłana");
            // A null state means no PROD row and keeps the text for not sent. State 3, accepted,
            // never gets here because the query drops it, so what is left after 1 and 2 is shown
            // as rejected.
            if (!q.Fields(2).IsNull()) {
                const int s = q.Fields(2).AsInteger();
                state = s == 1 ? QStringLiteral("oczekuje") : s == 2 ? QStringLiteral("w przetwarzaniu") : QStringLiteral("odrzucona");
            }
            AddIssue(TKsefIssueKind::kikSaleNotInKsef, q.Fields(0).AsString(), q.Fields(1).AsString(), QString(),
                     Format(QStringLiteral("Faktura nie jest przyjęta w KSeF (%s) - wyślij ją z listy faktur; w JPK bez numeru KSeF."), state));
        }
    }

    // 2. Issued outside the program and not taken in.
    if (inbox) {
        // Sales are placed by issue date, so no conversion from UTC is needed here, unlike the
        // received purchases. States 3 and 4 are absent from the list, so a sale taken over or
        // skipped is not reported.
        TDbQuery q(*FConnection, QStringLiteral(
            "SELECT numer_faktury, nazwa_nabywcy, numer_ksef FROM ksef_faktura WHERE id_firma = :id_firma AND srodowisko = :srodowisko "
            "AND kierunek = 1 AND stan IN (1, 2, 5) AND data_wystawienia >= :od AND data_wystawienia < :do ORDER BY data_wystawienia, id"));
        BindCompany(q);
        SetParamText(q, QStringLiteral("srodowisko"), FResult.EnvironmentCode);
        SetParamDateTime(q, QStringLiteral("od"), FFrom);
        SetParamDateTime(q, QStringLiteral("do"), FTo);
        for (q.Open(); !q.Eof(); q.Next())
            AddIssue(TKsefIssueKind::kikSaleNotImported, q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                     QStringLiteral("Faktura sprzedaży z KSeF (wystawiona poza programem) nie jest w programie - przenieś ją w oknie „Faktury "
                                    "z KSeF”, inaczej nie trafi do ewidencji VAT."));
    }

    // 3. Gross amounts that differ, compared in money.
    if (invoices && inbox) {
        // The pairs are matched through the invoice id stored on the inbox row rather than by KSeF
        // number, and only for rows in state 3.
        AddAmountIssues(QStringLiteral(
            "SELECT f.numer, k.nazwa_nabywcy, k.numer_ksef, f.suma_brutto, k.brutto FROM ksef_faktura k JOIN faktura f ON f.id = k.id_faktura "
            "WHERE k.id_firma = :id_firma AND k.srodowisko = :srodowisko AND k.kierunek = 1 AND k.stan = 3 AND f.data_wystawienia >= :od "
            "AND f.data_wystawienia < :do ORDER BY f.id"),
                        TKsefIssueKind::kikSaleAmountDiffers);
    }

    // 4. KSeF numbers of the register that neither the program's invoices nor the inbox know.
    if (invoices && HasTable(QStringLiteral("rejestr_vat"))) {
        // All known numbers are gathered first and each register entry is then looked up in
        // memory. The set holds normalized keys, so a lookup without KsefNumberKey would miss
        // numbers written in another case.
        QSet<QString> known;
        {
            // Two sources are joined: numbers the program's invoices got in PROD, and numbers kept
            // on the invoice itself for those issued outside the program.
            TDbQuery q(*FConnection, QStringLiteral("SELECT k.numer_ksef FROM faktura_ksef k JOIN faktura f ON f.id = k.id_faktura "
                                                    "WHERE f.id_firma = :id_firma AND k.srodowisko = 'PROD' AND k.numer_ksef IS NOT NULL "
                                                    "UNION SELECT numer_ksef_spoza_programu FROM faktura WHERE id_firma = :id_firma "
                                                    "AND numer_ksef_spoza_programu IS NOT NULL"));
            BindCompany(q);
            for (q.Open(); !q.Eof(); q.Next())
                known.insert(KsefNumberKey(q.Fields(0).AsString()));
        }
        // Downloaded invoices widen the set and so can only remove warnings. PROD is fixed here
        // even when another environment is active.
        if (inbox) {
            TDbQuery q(*FConnection, QStringLiteral("SELECT numer_ksef FROM ksef_faktura WHERE id_firma = :id_firma AND srodowisko = 'PROD'"));
            BindCompany(q);
            for (q.Open(); !q.Eof(); q.Next())
                known.insert(KsefNumberKey(q.Fields(0).AsString()));
        }
        TDbQuery q(*FConnection, QStringLiteral("SELECT numer_dokumentu, nazwa_kontrahenta, numer_ksef FROM rejestr_vat WHERE id_firma = :id_firma "
                                                "AND rodzaj = 1 AND rok = :rok AND miesiac = :miesiac AND oznaczenie_ksef = 1 ORDER BY id"));
        BindCompany(q);
        SetParamInt(q, QStringLiteral("rok"), FResult.Year);
        SetParamInt(q, QStringLiteral("miesiac"), FResult.Month);
        // The entry's number is shown as it stands in the register, while the comparison uses its
        // key, so a difference in case or outer spaces alone raises no issue.
        for (q.Open(); !q.Eof(); q.Next())
            if (!known.contains(KsefNumberKey(q.Fields(2).AsString())))
                AddIssue(TKsefIssueKind::kikSaleUnknownKsef, q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                         QStringLiteral("Numeru KSeF wpisu nie ma w fakturach programu ani w pobranych z KSeF - sprawdź numer."));
    }
}
