// The read side of the purchase store.

#include "purchases/storage/uPurchaseRepository.h"

#include "db/uDbIdList.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "ksef/uInvoiceXml.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/data/SQLiteRows.h"
#include "platform/rtl/Format.h"
#include "purchases/model/uPurchaseCalculation.h"
#include "purchases/model/uPurchaseFromKsef.h"
#include "vat/model/uVatRegister.h"

#include <QDate>
#include <QHash>

#include <utility>
#include <vector>

namespace {

// DECIMAL(18,2) amounts: read as floating point and rounded half away from zero to the grosz.
Currency PurchaseMoneyField(const TDbField& AField)
{
    return Currency::FromDouble(AField.AsFloat()).Round(2);
}

// A column the statement does not have gives zero instead of an error. The integer and text
// readers below follow the same rule with 0 and an empty text.
Currency PurchaseMoneyOf(const TDbQuery& Q, const QString& AName)
{
    const TDbField* f = Q.FindField(AName);
    return f ? PurchaseMoneyField(*f) : Currency();
}

int PurchaseIntOf(const TDbQuery& Q, const QString& AName)
{
    const TDbField* f = Q.FindField(AName);
    return f ? f->AsInteger() : 0;
}

QString PurchaseTextOf(const TDbQuery& Q, const QString& AName)
{
    const TDbField* f = Q.FindField(AName);
    return f ? f->AsString() : QString();
}

// The same through a row reader: each column found once per statement, not by name on every row.
Currency PurchaseMoneyOf(const TDbRow& R, const char* AName)
{
    const TDbField* f = R.FindField(AName);
    return f ? PurchaseMoneyField(*f) : Currency();
}

int PurchaseIntOf(const TDbRow& R, const char* AName)
{
    const TDbField* f = R.FindField(AName);
    return f ? f->AsInteger() : 0;
}

QString PurchaseTextOf(const TDbRow& R, const char* AName)
{
    const TDbField* f = R.FindField(AName);
    return f ? f->AsString() : QString();
}

// A missing column and a NULL both give 0, which stands for "no date" throughout this code. The
// time of day is cut off; PurchaseStampOf keeps it.
TDateTime PurchaseDayOf(const TDbRow& R, const char* AName)
{
    const TDbField* f = R.FindField(AName);
    return f && !f->IsNull() ? DateOf(f->AsDateTime()) : 0;
}

TDateTime PurchaseStampOf(const TDbRow& R, const char* AName)
{
    const TDbField* f = R.FindField(AName);
    return f && !f->IsNull() ? f->AsDateTime() : 0;
}

// Calendar months, not a number of days: 1 January 2024 less 12 months is 1 January 2023. QDate
// shortens a day the target month lacks, which does not arise here because the callers pass the
// first of a month.
TDateTime PurchaseAddMonths(TDateTime ADay, int AMonths)
{
    return DateTimeFromQDate(ToQDate(ADay).addMonths(AMonths));
}

// Upper case of the letters a to z only, as the stored KSeF numbers and keys are compared.
QString PurchaseAsciiUpper(const QString& AText)
{
    QString r = AText;
    // Other letters, Polish ones included, stay as they are. The distance between the cases is 32
    // in ASCII: 97 for "a" becomes 65 for "A".
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return r;
}

// The key of a supplier name: letters and digits only, upper-cased by the locale.
QString SupplierNameKey(const QString& AName)
{
    // The locale is fixed to Polish, so the key does not depend on the user's system. "ABC Sp. z
    // o.o." and "abc sp z oo" both give "ABCSPZOO".
    const QString upper = QLocale(QLocale::Polish, QLocale::Poland).toUpper(AName);
    QString r;
    for (const QChar c : upper)
        if (c.isLetter() || c.isDigit())
            r += c;
    return r;
}

// Makes tax numbers comparable however they were typed: separators go, and so does a leading
// two-letter country prefix. "PL 123-456-78-90" and "1234567890" both give "1234567890".
QString PurchaseTaxIdKey(const QString& ATaxId)
{
    QString r;
    for (const QChar c : PurchaseAsciiUpper(ATaxId))
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            r += c;
    // The length test keeps a text of just two letters from becoming empty.
    if (r.size() >= 3 && r[0].isLetter() && r[1].isLetter())
        r.remove(0, 2);
    return r;
}

// "dostawca_nip = :dostawca" by tax number, else by name among rows without one; the value to bind.
QString DuplicateSupplierCondition(const TPurchaseInvoice& AInvoice, QString& AValue)
{
    // The tax number decides when there is one. The caller must bind AValue to :dostawca, because
    // which value that is depends on the branch taken.
    const QString taxId = AInvoice.SupplierTaxId.trimmed();
    if (!taxId.isEmpty()) {
        AValue = taxId;
        return QStringLiteral("dostawca_nip = :dostawca");
    }
    // Rows that have a tax number are left out here, so a supplier known by name alone is not
    // matched with a namesake identified by number.
    AValue = AInvoice.SupplierName.trimmed();
    return QStringLiteral("dostawca_nip IS NULL AND dostawca_nazwa = :dostawca");
}

// Picks the supplier by tax number, else by contractor, else by name among rows without a tax
// number. Each branch ends with its parameter, so the suffix becomes part of the parameter name:
// "2" gives ":dostawca2". This lets one statement hold the condition twice.
QString SupplierCondition(const TPurchaseInvoice& AInvoice, const QString& ASuffix)
{
    if (!AInvoice.SupplierTaxId.trimmed().isEmpty())
        return QStringLiteral("f.dostawca_nip = :dostawca") + ASuffix;
    if (AInvoice.ContractorId != 0)
        return QStringLiteral("f.id_kontrahent = :kontrahent") + ASuffix;
    return QStringLiteral("f.dostawca_nip IS NULL AND f.dostawca_nazwa = :dostawca") + ASuffix;
}

// The counterpart of SupplierCondition and must get the same suffix. Both values are bound
// whichever branch was chosen; for :dostawca the tax number goes first and the name replaces it
// when blank, in step with that choice.
void BindSupplierCondition(TDbQuery& Q, const TPurchaseInvoice& AInvoice, const QString& ASuffix)
{
    const QString taxId = AInvoice.SupplierTaxId.trimmed();
    SetParamText(Q, QStringLiteral("dostawca") + ASuffix, taxId.isEmpty() ? AInvoice.SupplierName.trimmed() : taxId);
    SetParamInt(Q, QStringLiteral("kontrahent") + ASuffix, AInvoice.ContractorId);
}

// A candidate of the VAT months bound to the parameters ending in ASuffix: its stored period among them, or
// with none stored, issued at most 12 months before the first and issued and received (or, settled by the
// buyer, bought) before the end of the last.
QString VatMonthCandidateCondition(const QString& ASuffix)
{
    // The condition only narrows the rows; the exact period is worked out later by VatPeriod.
    // Suffix "3" yields :rok3, :od3 and so on, so that several months can stand side by side in
    // one statement. An empty suffix gives the plain names.
    return QStringLiteral("((okres_vat_rok = :rok%1 AND okres_vat_miesiac >= :miesiac_od%1 AND okres_vat_miesiac <= :miesiac_do%1) OR "
                          "(okres_vat_rok IS NULL AND data_wystawienia >= :od%1 AND ((data_wystawienia < :do%1 AND (data_wplywu IS NULL OR "
                          "data_wplywu < :wplyw%1)) OR (rodzaj_transakcji IN (%2) AND COALESCE(data_zakupu, data_wystawienia) < :zakup%1))))")
        .arg(ASuffix, BuyerSettledTransactionCodes());
}

// Fills the parameters of VatMonthCandidateCondition for the same suffix. For February to March
// 2024 the issue date runs from 1 February 2023, and the exclusive end is 1 April 2024.
void BindVatMonthCandidate(TDbQuery& Q, const QString& ASuffix, int AYear, int AFirstMonth, int ALastMonth)
{
    SetParamInt(Q, QStringLiteral("rok") + ASuffix, AYear);
    SetParamInt(Q, QStringLiteral("miesiac_od") + ASuffix, AFirstMonth);
    SetParamInt(Q, QStringLiteral("miesiac_do") + ASuffix, ALastMonth);
    SetParamDate(Q, QStringLiteral("od") + ASuffix, PurchaseAddMonths(EncodeDate(AYear, AFirstMonth, 1), -12));
    // The first day after the last month. The condition names it three times, each under its own
    // parameter, so the same day is bound to all three.
    const TDateTime end = PurchaseAddMonths(EncodeDate(AYear, ALastMonth, 1), 1);
    for (const char* name : {"do", "wplyw", "zakup"})
        SetParamDate(Q, QString::fromLatin1(name) + ASuffix, end);
}

// Many purchases are read a batch at a time: the headers, then each child table once for the whole batch,
// so a year costs a few queries per 500 purchases instead of four per purchase. The ids are numbers from
// the store itself and go into the statement as text, which keeps SQL Server's parameter limit out of it.
constexpr qsizetype PurchaseReadBatch = 500;

// Whether a purchase without lines of its own may take them from its stored FA(3) file.
bool MayTakeLinesFromFile(const TPurchaseInvoice& AInvoice)
{
    // Stored lines win over the file, and with no amounts there would be nothing to check the file
    // against. A purchase past the checking state keeps what is stored.
    if (AInvoice.State != TPurchaseState::pstToCheck || AInvoice.Amounts.isEmpty() || !AInvoice.Lines.isEmpty() || !AInvoice.HasXml)
        return false;
    // LinesFromStoredXml compares net and VAT totals only and would not notice the fixed asset
    // mark, so one marked amount is enough to leave the file aside.
    for (const TPurchaseAmount& a : AInvoice.Amounts)
        if (a.FixedAsset)
            return false;
    return true;
}

// Sums of the payments of AIds, one query a batch; ids without payments are left out.
QHash<int, Currency> PurchasePaymentSums(TDbConnection& C, const QList<int>& AIds)
{
    QHash<int, Currency> r;
    // 1200 ids make three queries, for 500, 500 and 200 of them; an empty list makes none. An id
    // repeated in another batch merely replaces its sum with the same one.
    for (qsizetype from = 0; from < AIds.size(); from += PurchaseReadBatch) {
        TDbQuery q(C, QStringLiteral("SELECT id_faktura_zakupu, SUM(kwota) FROM faktura_zakupu_zaplata WHERE id_faktura_zakupu IN (")
                          + DbIdList(AIds.mid(from, PurchaseReadBatch)) + QStringLiteral(") GROUP BY id_faktura_zakupu"));
        for (q.Open(); !q.Eof(); q.Next())
            r.insert(q.Fields(0).AsInteger(), PurchaseMoneyField(q.Fields(1)));
    }
    return r;
}

// A purchase's columns through a row reader.
struct TPurchaseDbRowFields {
    // Holds a reference only, so the row reader must outlive this object.
    const TDbRow& R;
    QString Text(const char* AName) const { return PurchaseTextOf(R, AName); }
    int Int(const char* AName) const { return PurchaseIntOf(R, AName); }
    TDateTime Day(const char* AName) const { return PurchaseDayOf(R, AName); }
    TDateTime Stamp(const char* AName) const { return PurchaseStampOf(R, AName); }
    Currency Money(const char* AName) const { return PurchaseMoneyOf(R, AName); }
    double Float(const char* AName) const
    {
        const TDbField* f = R.FindField(AName);
        return f ? f->AsFloat() : 0;
    }
    bool Has(const char* AName) const
    {
        const TDbField* f = R.FindField(AName);
        return f && !f->IsNull();
    }
};

// The same straight from SQLite's statement: the bank statement window lists every purchase on each
// reload, and a value made per column was much of that read.
struct TPurchaseSQLiteFields {
    // Keeps a reference to the rows, which must outlive it. One object serves a single statement,
    // because the column numbers it remembers are those of that statement.
    explicit TPurchaseSQLiteFields(const TSQLiteRows& ARows) : Rows(ARows) {}
    // Every row asks for the same names in the same order, so the next entry is tried first.
    int Column(const char* AName) const
    {
        // The names are compared by address, not by text, which is cheap and enough because
        // ReadPurchaseHeader passes the same literals for every row. The same text at another
        // address would just get an entry of its own with the same column number.
        if (Next < Entries.size() && Entries[Next].first == AName)
            return Entries[Next++].second;
        // Reached when the order breaks: at the start of a new row, where Next stands past the
        // last entry and the first name is found at 0, or when a name is asked for twice in a row.
        // Next then continues from the entry found.
        for (size_t i = 0; i < Entries.size(); ++i)
            if (Entries[i].first == AName) {
                Next = i + 1;
                return Entries[i].second;
            }
        // A negative index for a column that is not there is remembered too, so the search by name
        // is not repeated; the readers below turn it into zero or an empty value.
        Entries.emplace_back(AName, Rows.ColumnIndex(AName));
        Next = Entries.size();
        return Entries.back().second;
    }
    QString Text(const char* AName) const
    {
        const int c = Column(AName);
        return c >= 0 ? Rows.AsString(c) : QString();
    }
    int Int(const char* AName) const
    {
        const int c = Column(AName);
        return c >= 0 ? Rows.AsInteger(c) : 0;
    }
    TDateTime Day(const char* AName) const
    {
        const int c = Column(AName);
        return c >= 0 && !Rows.IsNull(c) ? DateOf(Rows.AsDateTime(c)) : 0;
    }
    TDateTime Stamp(const char* AName) const
    {
        const int c = Column(AName);
        return c >= 0 && !Rows.IsNull(c) ? Rows.AsDateTime(c) : 0;
    }
    Currency Money(const char* AName) const
    {
        const int c = Column(AName);
        return c >= 0 ? Currency::FromDouble(Rows.AsFloat(c)).Round(2) : Currency();
    }
    double Float(const char* AName) const
    {
        const int c = Column(AName);
        return c >= 0 ? Rows.AsFloat(c) : 0;
    }
    bool Has(const char* AName) const
    {
        const int c = Column(AName);
        return c >= 0 && !Rows.IsNull(c);
    }
    const TSQLiteRows& Rows;
    // Mutable because the readers are const but still move the position and add entries. An object
    // must therefore not be shared between threads.
    mutable std::vector<std::pair<const char*, int>> Entries;
    mutable size_t Next = 0;
};

// The one mapping from columns to a purchase header, used by both row readers so that a list on
// SQLite and a load through TDbQuery give the same values. TFields has to offer Text, Int, Day,
// Stamp, Money, Float and Has. Amounts and lines are not touched; LoadChildren adds them.
template <typename TFields>
TPurchaseInvoice ReadPurchaseHeader(const TFields& F)
{
    TPurchaseInvoice r;
    r.Id = F.Int("id");
    r.CompanyId = F.Int("id_firma");
    r.State = PurchaseStateFromCode(F.Int("stan"));
    r.Rejected = F.Int("odrzucona") != 0;
    r.RejectReason = F.Text("powod_odrzucenia");
    r.PreviousProgram = F.Int("poprzedni_program") != 0;
    r.Kind = InvoiceKindFromCode(F.Text("rodzaj_faktury"));
    r.Number = F.Text("numer");
    r.CorrectedNumber = F.Text("numer_korygowanej");
    r.ContractorId = F.Int("id_kontrahent");
    r.SupplierName = F.Text("dostawca_nazwa");
    r.SupplierCountry = F.Text("dostawca_kraj");
    r.SupplierTaxId = F.Text("dostawca_nip");
    r.IssueDate = F.Day("data_wystawienia");
    r.PurchaseDate = F.Day("data_zakupu");
    r.ReceiptDate = F.Day("data_wplywu");
    // The store counts the markers from 1 and the enumeration from 0, so 1 to 4 become 0 to 3. The
    // range is checked before the cast, which would otherwise let through a value the enumeration
    // does not have. A missing column reads as 0 and is refused as well.
    const int marker = F.Int("oznaczenie_ksef");
    if (marker < 1 || marker > 4)
        throw EPurchaseError(Format(QStringLiteral("Nieznane oznaczenie KSeF faktury zakupu: %d."), marker));
    r.KsefMarker = static_cast<TJpkKsefMarker>(marker - 1);
    r.KsefNumber = F.Text("numer_ksef");
    r.Document = JpkPurchaseDocumentFromCode(F.Text("dokument"));
    r.Import = F.Int("import") != 0;
    // A value below 1 means that no kind was stored and reads as a domestic purchase; only real
    // codes go to the conversion.
    const int transaction = F.Int("rodzaj_transakcji");
    r.Transaction = transaction >= 1 ? PurchaseTransactionFromCode(transaction) : TPurchaseTransaction::ptrDomestic;
    r.SplitPayment = F.Int("podzielona_platnosc") != 0;
    r.CurrencyCode = F.Text("waluta");
    r.ExchangeRate = F.Float("kurs_waluty");
    r.ExchangeRateDate = F.Stamp("data_kursu");
    r.TotalNet = F.Money("suma_netto");
    r.TotalVat = F.Money("suma_vat");
    r.TotalGross = F.Money("suma_brutto");
    r.TotalVatPln = F.Money("suma_vat_pln");
    r.DueDate = F.Day("termin_platnosci");
    r.PaymentForm = PaymentFormFromDb(F.Int("forma_platnosci"));
    r.VatDeductionPercent = F.Int("odliczenie_vat");
    r.VatYear = F.Int("okres_vat_rok");
    r.VatMonth = F.Int("okres_vat_miesiac");
    r.CostKind = PurchaseCostKindFromCode(F.Int("kolumna_kpir"));
    r.VehicleId = F.Int("id_pojazd");
    r.Description = F.Text("opis");
    r.Notes = F.Text("uwagi");
    r.ProjectId = F.Int("id_projekt");
    // A markup of zero and no markup are different things, so the flag is set by the column not
    // being NULL and not by its amount.
    if (F.Has("narzut_projekt")) {
        r.HasProjectMarkup = true;
        r.ProjectMarkup = F.Money("narzut_projekt");
    }
    // This count and the paid amount below are not columns of the table: SelectSql computes them,
    // and a statement without them would give "no file" and zero.
    r.HasXml = F.Int("ma_plik") > 0;
    r.PaidAmount = F.Money("zaplacono");
    r.CreatedBy = F.Text("utworzyl");
    r.CreatedAt = F.Stamp("data_utworzenia");
    r.ModifiedBy = F.Text("zmienil");
    r.ModifiedAt = F.Stamp("data_modyfikacji");
    r.Version = F.Int("wersja");
    return r;
}

} // namespace

// The common beginning of the header reads. Callers add their own WHERE and ORDER BY, where the
// purchase goes by the alias f. The paid amount and the number of files come as subqueries, so a
// purchase with several payments is still one row.
QString TPurchaseRepository::SelectSql() const
{
    QString paid = QStringLiteral("(SELECT SUM(z.kwota) FROM faktura_zakupu_zaplata z WHERE z.id_faktura_zakupu = f.id)");
    // SUM over no rows is NULL, and SQLite gives types to values and not to columns. The cast
    // makes the result floating point in each row, with 0 for a purchase without payments.
    if (!FIsSqlServer)
        paid = QStringLiteral("CAST(COALESCE(") + paid + QStringLiteral(", 0) AS REAL)");
    return QStringLiteral("SELECT f.*, (SELECT COUNT(*) FROM faktura_zakupu_plik p WHERE p.id_faktura_zakupu = f.id) AS ma_plik, ") + paid
           + QStringLiteral(" AS zaplacono FROM faktura_zakupu f");
}

TPurchaseInvoice TPurchaseRepository::ReadHeader(const TDbRow& R) const
{
    return ReadPurchaseHeader(TPurchaseDbRowFields{R});
}

// Fills amounts, lines and line parts of the purchases in place. The order matters: amounts come
// first because both the file and the generated lines are checked against them or built from them,
// and generated lines come last, for purchases still without any. Rows are appended, so the
// purchases must arrive with these lists empty.
void TPurchaseRepository::LoadChildren(QList<TPurchaseInvoice>& AInvoices)
{
    if (AInvoices.isEmpty())
        return;
    // The first of each id takes the rows; a repeated id copies them at the end.
    QHash<int, qsizetype> byId;
    // DbDistinctIds also fills byId with the place of each id in AInvoices. The statements below
    // ask for these ids only, which is why a row's purchase can be looked up without a test.
    const QList<int> ids = DbDistinctIds(AInvoices, byId);
    const QString idList = DbIdList(ids);

    {
        // Ordered by purchase, then by stored position, with the id settling equal positions, so
        // repeated loads give the amounts in the same order.
        TDbQuery q(*FConnection, QStringLiteral("SELECT id_faktura_zakupu, id, stawka, netto, vat, vat_pln, srodek_trwaly FROM faktura_zakupu_kwota "
                                                "WHERE id_faktura_zakupu IN (")
                                     + idList + QStringLiteral(") ORDER BY id_faktura_zakupu, kolejnosc, id"));
        for (q.Open(); !q.Eof(); q.Next()) {
            TPurchaseAmount a;
            a.Id = q.Fields(1).AsInteger();
            a.Rate = q.Fields(2).AsString();
            a.Net = PurchaseMoneyField(q.Fields(3));
            a.Vat = PurchaseMoneyField(q.Fields(4));
            a.VatPln = PurchaseMoneyField(q.Fields(5));
            a.FixedAsset = q.Fields(6).AsInteger() != 0;
            AInvoices[byId.value(q.Fields(0).AsInteger())].Amounts.append(a);
        }
    }

    // Line id -> the invoice and the line within it, for the parts.
    QHash<int, std::pair<qsizetype, qsizetype>> lineAt;
    {
        // All columns are selected and most are read through helpers that give zero or an empty
        // text for an absent one. Quantity and unit price go through FieldByName instead and are
        // not rounded to two places like the money.
        TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM faktura_zakupu_pozycja WHERE id_faktura_zakupu IN (") + idList
                                     + QStringLiteral(") ORDER BY id_faktura_zakupu, kolejnosc, id"));
        for (q.Open(); !q.Eof(); q.Next()) {
            TPurchaseLine l;
            l.Id = PurchaseIntOf(q, QStringLiteral("id"));
            l.Position = PurchaseIntOf(q, QStringLiteral("kolejnosc"));
            l.SourceLine = PurchaseIntOf(q, QStringLiteral("nr_wiersza_fa"));
            l.Name = PurchaseTextOf(q, QStringLiteral("nazwa"));
            l.ProductCode = PurchaseTextOf(q, QStringLiteral("indeks"));
            l.UnitName = PurchaseTextOf(q, QStringLiteral("jednostka"));
            l.Quantity = q.FieldByName(QStringLiteral("ilosc")).AsFloat();
            l.UnitNetPrice = q.FieldByName(QStringLiteral("cena_netto")).AsFloat();
            l.Net = PurchaseMoneyOf(q, QStringLiteral("netto"));
            l.Rate = PurchaseTextOf(q, QStringLiteral("stawka"));
            l.Vat = PurchaseMoneyOf(q, QStringLiteral("vat"));
            l.VatPln = PurchaseMoneyOf(q, QStringLiteral("vat_pln"));
            l.Use = PurchaseLineUseFromCode(PurchaseIntOf(q, QStringLiteral("przeznaczenie")));
            l.CostKind = PurchaseCostKindFromCode(PurchaseIntOf(q, QStringLiteral("kolumna_kpir")));
            l.Capitalize = PurchaseIntOf(q, QStringLiteral("do_wartosci_st")) != 0;
            l.AssetPosition = PurchaseIntOf(q, QStringLiteral("pozycja_st"));
            l.FixedAssetId = PurchaseIntOf(q, QStringLiteral("id_srodek_trwaly"));
            l.OwnSettlement = PurchaseIntOf(q, QStringLiteral("wlasne_rozliczenie")) != 0;
            // A line without its own settlement leaves the deduction, vehicle and proportion at
            // their defaults, even if the row holds values there.
            if (l.OwnSettlement) {
                l.VatDeductionPercent = PurchaseIntOf(q, QStringLiteral("odliczenie_vat"));
                l.VehicleId = PurchaseIntOf(q, QStringLiteral("id_pojazd"));
                l.VatProportion = PurchaseIntOf(q, QStringLiteral("proporcja_vat")) != 0;
            }
            l.ProjectId = PurchaseIntOf(q, QStringLiteral("id_projekt"));
            l.ProductId = PurchaseIntOf(q, QStringLiteral("id_towar"));
            l.AccountNumber = PurchaseTextOf(q, QStringLiteral("konto_ksiegowe")).trimmed();
            l.FromAmounts = false;
            const qsizetype at = byId.value(PurchaseIntOf(q, QStringLiteral("id_faktura_zakupu")));
            // Recorded before the append, so the size is the index the line is about to get: 2 for
            // the third line. Indexes are kept rather than pointers because a growing list may
            // move its lines.
            lineAt.insert(l.Id, {at, AInvoices[at].Lines.size()});
            AInvoices[at].Lines.append(l);
        }
    }

    // With no stored lines there can be no parts, so the query is spared.
    if (!lineAt.isEmpty()) {
        TDbQuery p(*FConnection, QStringLiteral("SELECT s.id_pozycja, s.rodzaj, s.netto, s.suma_ubezpieczenia FROM faktura_zakupu_pozycja_skladnik s "
                                                "INNER JOIN faktura_zakupu_pozycja p ON p.id = s.id_pozycja WHERE p.id_faktura_zakupu IN (")
                                     + idList + QStringLiteral(") ORDER BY s.id_pozycja, s.kolejnosc, s.id"));
        for (p.Open(); !p.Eof(); p.Next()) {
            const auto line = lineAt.constFind(p.Fields(0).AsInteger());
            // The parts are read by a separate statement; one whose line was not read above is
            // passed over.
            if (line == lineAt.cend())
                continue;
            AInvoices[line->first].Lines[line->second].Parts.append(TPurchaseLinePart::Make(
                PurchaseLinePartKindFromCode(p.Fields(1).AsInteger()), PurchaseMoneyField(p.Fields(2)), PurchaseMoneyField(p.Fields(3))));
        }
    }

    // Runs after the stored lines are in, since only purchases that got none may use the file.
    QList<int> fromFile;
    for (const int id : ids)
        if (MayTakeLinesFromFile(AInvoices[byId.value(id)]))
            fromFile.append(id);
    if (!fromFile.isEmpty()) {
        // One file at a time: each is parsed as it is read and not kept.
        TDbQuery q(*FConnection, QStringLiteral("SELECT id_faktura_zakupu, plik_xml FROM faktura_zakupu_plik WHERE id_faktura_zakupu IN (")
                                     + DbIdList(fromFile) + u')');
        for (q.Open(); !q.Eof(); q.Next()) {
            TPurchaseInvoice& invoice = AInvoices[byId.value(q.Fields(0).AsInteger())];
            // An empty result is not an error: the loop below then builds the lines from the
            // amounts.
            invoice.Lines = LinesFromStoredXml(invoice, q.Fields(1).AsString());
        }
    }

    for (qsizetype i = 0; i < AInvoices.size(); ++i) {
        TPurchaseInvoice& invoice = AInvoices[i];
        // For ids 7, 9, 7 the third purchase finds 0 as its first place and copies from there. The
        // first place comes earlier in the loop, so its generated lines are ready by the time they
        // are copied.
        const qsizetype first = byId.value(invoice.Id);
        if (first != i) {
            invoice.Amounts = AInvoices[first].Amounts;
            invoice.Lines = AInvoices[first].Lines;
        } else if (!invoice.HasOwnLines())
            invoice.BuildLinesFromAmounts();
    }
}

// Takes the lines from the FA(3) file only if they agree with what is stored; an empty list tells
// LoadChildren to generate them instead.
QList<TPurchaseLine> TPurchaseRepository::LinesFromStoredXml(const TPurchaseInvoice& AInvoice, const QString& AXml) const
{
    if (AXml.trimmed().isEmpty())
        return {};
    QList<TPurchaseLine> lines;
    Currency net, vat;
    try {
        // Parsing and both conversions stay inside the try, because a malformed text or an
        // unexpected value may show up in any of them.
        const TInvoice invoice = TInvoiceXml::Parse(AXml);
        lines = PurchaseLinesFromInvoice(invoice, AInvoice);
        // Lines split from the stored amounts always add up to them, so the file is compared by the amounts
        // it gives itself: a stored amount changed since the file came leaves the lines generated.
        for (const TPurchaseAmount& a : PurchaseFromKsefInvoice(invoice, TKsefInvoiceMetadata(), FCompanyId).Amounts) {
            net += a.Net;
            vat += a.Vat;
        }
    } catch (const std::exception&) {
        // A broken stored file never fails a load: the purchase gets lines generated from its amounts.
        return {};
    }
    Currency amountsNet, amountsVat, linesNet, linesVat;
    for (const TPurchaseLine& l : lines) {
        linesNet += l.Net;
        linesVat += l.Vat;
    }
    for (const TPurchaseAmount& a : AInvoice.Amounts) {
        amountsNet += a.Net;
        amountsVat += a.Vat;
    }
    // Both totals, net and VAT, must agree to the grosz. Say the file gives 100.00 and 23.00 while
    // the stored net was later changed to 110.00: lines split from the stored amounts would add up
    // to 110.00, but the file's own 100.00 gives the change away and the lines are refused.
    if (lines.isEmpty() || linesNet != amountsNet || linesVat != amountsVat || net != amountsNet || vat != amountsVat)
        return {};
    // Marks them as real lines, the same way as those read from the table.
    for (TPurchaseLine& l : lines)
        l.FromAmounts = false;
    return lines;
}

// Reads one purchase with its amounts and lines. The result is reset first, so after false the
// caller holds an empty purchase and not the previous contents. Another company's purchase counts
// as not found.
bool TPurchaseRepository::FindById(int AId, TPurchaseInvoice& AInvoice)
{
    AInvoice = TPurchaseInvoice();
    TDbQuery q(*FConnection, SelectSql() + QStringLiteral(" WHERE f.id = :id AND f.id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.Open();
    if (q.Eof())
        return false;
    QList<TPurchaseInvoice> one{ReadHeader(TDbRow(q))};
    // The header statement is closed before LoadChildren opens its own queries on the same
    // connection.
    q.Close();
    LoadChildren(one);
    AInvoice = one.first();
    return true;
}

// FindById for callers that cannot go on without the purchase: not found becomes an exception.
TPurchaseInvoice TPurchaseRepository::Load(int AId)
{
    TPurchaseInvoice r;
    if (!FindById(AId, r))
        throw EPurchaseError(Format(QStringLiteral("Faktura zakupu o identyfikatorze %d nie istnieje."), AId));
    return r;
}

// Keeps the order of AIds and throws if one of them is missing, as LoadIds does.
QList<TPurchaseInvoice> TPurchaseRepository::LoadMany(const QList<int>& AIds) { return LoadIds(AIds); }

// A light check that reads no purchase data. The message is the same for an unknown id and for
// another company's, so it does not reveal which it was.
void TPurchaseRepository::RequireExists(int AInvoiceId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM faktura_zakupu WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AInvoiceId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.Open();
    if (q.Fields(0).AsInteger() == 0)
        throw EPurchaseError(Format(QStringLiteral("Faktura zakupu o identyfikatorze %d nie istnieje."), AInvoiceId));
}

// The id has to be the first column of the statement. The query is closed here, so the caller can
// go on to LoadIds with no open statement left behind.
QList<int> TPurchaseRepository::ReadIds(TDbQuery& AQuery)
{
    QList<int> ids;
    for (AQuery.Open(); !AQuery.Eof(); AQuery.Next())
        ids.append(AQuery.Fields(0).AsInteger());
    AQuery.Close();
    return ids;
}

// Loads whole purchases in the order of AIds, a batch at a time. AKeep sees the header only,
// without amounts or lines, and decides before the child tables are read, so a purchase it turns
// down costs just its header.
QList<TPurchaseInvoice> TPurchaseRepository::LoadIds(const QList<int>& AIds, const std::function<bool(const TPurchaseInvoice&)>& AKeep)
{
    QList<TPurchaseInvoice> r;
    r.reserve(AIds.size());
    for (qsizetype from = 0; from < AIds.size(); from += PurchaseReadBatch) {
        const QList<int> ids = AIds.mid(from, PurchaseReadBatch);
        QHash<int, TPurchaseInvoice> headers;
        {
            // By the keys alone: with the company in the condition SQLite walks the company's index instead.
            // Another company's purchase is left out below, as if it did not exist.
            TDbQuery q(*FConnection, SelectSql() + QStringLiteral(" WHERE f.id IN (") + DbIdList(ids) + u')');
            // One row reader for the whole statement, so the columns are looked up once and not
            // for every purchase.
            const TDbRow row(q);
            for (q.Open(); !q.Eof(); q.Next())
                if (PurchaseIntOf(q, QStringLiteral("id_firma")) == FCompanyId) {
                    TPurchaseInvoice header = ReadHeader(row);
                    headers.insert(header.Id, std::move(header));
                }
        }
        QList<TPurchaseInvoice> batch;
        batch.reserve(ids.size());
        // IN returns rows in no promised order, so the ids are walked instead of the rows. This
        // restores the caller's order and shows which id has no header.
        for (const int id : ids) {
            const auto header = headers.constFind(id);
            if (header == headers.cend())
                throw EPurchaseError(Format(QStringLiteral("Faktura zakupu o identyfikatorze %d nie istnieje."), id));
            // Copied, not moved out of the map, because the same id may come again in the batch.
            if (!AKeep || AKeep(*header))
                batch.append(*header);
        }
        LoadChildren(batch);
        r.append(batch);
    }
    return r;
}

// Headers for a list, newest first. Amounts and lines stay empty, so a caller that needs them must
// load the purchase. Conditions are added only for the filters in use, while the values below are
// bound in every case.
QList<TPurchaseInvoice> TPurchaseRepository::List(const TPurchaseListFilter& AFilter)
{
    QString sql = SelectSql() + QStringLiteral(" WHERE f.id_firma = :id_firma");
    if (AFilter.DateFrom != 0)
        sql += QStringLiteral(" AND f.data_wystawienia >= :data_od");
    // The end is exclusive and bound one day later: a filter up to 31 March compares with 1 April.
    if (AFilter.DateTo != 0)
        sql += QStringLiteral(" AND f.data_wystawienia < :data_do");
    // State code 0 means any state.
    if (AFilter.StateCode != 0)
        sql += QStringLiteral(" AND f.stan = :stan");
    if (!AFilter.IncludeRejected)
        sql += QStringLiteral(" AND f.odrzucona = 0");
    const QString text = AFilter.Text.trimmed();
    if (!text.isEmpty()) {
        // Both sides upper-cased the Polish way, and the user's "%" and "_" match themselves.
        const QString upper = FIsSqlServer ? QStringLiteral("UPPER") : QStringLiteral("PL_UPPER");
        sql += QStringLiteral(" AND (%1(f.numer) LIKE :tekst ESCAPE '\\' OR %1(f.dostawca_nazwa) LIKE :tekst ESCAPE '\\' "
                              "OR %1(f.dostawca_nip) LIKE :tekst ESCAPE '\\')")
                   .arg(upper);
    }
    sql += QStringLiteral(" ORDER BY f.data_wystawienia DESC, f.id DESC");
    QString pattern = text.toUpper();
    // The backslash is doubled first; done later, it would also double the ones just put before
    // "%" and "_". The text "5%_a" thus ends up as "5\%\_A", and only the outer "%" signs added
    // below act as wildcards.
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%")).replace(QLatin1Char('_'), QStringLiteral("\\_"));
    // In a LIKE pattern of SQL Server "[" opens a set of characters, so it needs escaping there
    // too.
    if (FIsSqlServer)
        pattern.replace(QLatin1Char('['), QStringLiteral("\\["));
    pattern = u'%' + pattern + u'%';
    QList<TPurchaseInvoice> r;
    // The direct reader for SQLite, with the same statement and the same values. A filter added to
    // one branch has to be bound in the other as well.
    if (FConnection->IsSQLite()) {
        TSQLiteRows rows(*FConnection, sql);
        rows.SetInt(QStringLiteral("id_firma"), FCompanyId);
        rows.SetDateTime(QStringLiteral("data_od"), DateOf(AFilter.DateFrom));
        rows.SetDateTime(QStringLiteral("data_do"), DateOf(AFilter.DateTo) + 1);
        rows.SetInt(QStringLiteral("stan"), AFilter.StateCode);
        rows.SetText(QStringLiteral("tekst"), pattern);
        const TPurchaseSQLiteFields fields(rows);
        for (rows.Open(); !rows.Eof(); rows.Next())
            r.append(ReadPurchaseHeader(fields));
        return r;
    }
    TDbQuery q(*FConnection, sql);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamDate(q, QStringLiteral("data_od"), DateOf(AFilter.DateFrom));
    SetParamDate(q, QStringLiteral("data_do"), DateOf(AFilter.DateTo) + 1);
    SetParamInt(q, QStringLiteral("stan"), AFilter.StateCode);
    SetParamText(q, QStringLiteral("tekst"), pattern);
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        r.append(ReadHeader(row));
    return r;
}

// The range of one month, so both methods share one set of rules.
QList<TPurchaseInvoice> TPurchaseRepository::GetForVatPeriod(int AYear, int AMonth)
{
    return GetForVatPeriods(AYear, AMonth, AMonth);
}

// Purchases of the VAT months, grouped by month and within a month by issue date. The statement
// finds candidates, deliberately more than needed; VatPeriod of the loaded header then decides.
// Without a stored period a purchase may be a candidate of several months, but it is returned in
// one only.
QList<TPurchaseInvoice> TPurchaseRepository::GetForVatPeriods(int AYear, int AFirstMonth, int ALastMonth)
{
    if (AFirstMonth > ALastMonth)
        return {};
    // One pass over the candidates of all the months, each row telling by the month's own condition
    // (column k<month>) which months list it.
    QString sql = QStringLiteral("SELECT id");
    // For January to March this adds the columns k1, k2 and k3. Both texts go in with a single arg
    // call, so the inserted condition is not searched for placeholders again.
    for (int month = AFirstMonth; month <= ALastMonth; ++month)
        sql += QStringLiteral(", CASE WHEN %1 THEN 1 ELSE 0 END AS k%2").arg(VatMonthCandidateCondition(QString::number(month)), QString::number(month));
    sql += QStringLiteral(" FROM faktura_zakupu WHERE id_firma = :id_firma AND stan = 2 AND odrzucona = 0 AND poprzedni_program = 0 AND ")
           + VatMonthCandidateCondition(QString())
           // Without a stored period a purchase whose days all fall before the first month has an earlier period
           // (its latest day of purchase, issue or receipt is the latest its period can be), so it is not read.
           + QStringLiteral(" AND (okres_vat_rok IS NOT NULL OR data_wystawienia >= :poczatek OR data_wplywu >= :poczatek2 OR "
                            "COALESCE(data_zakupu, data_wystawienia) >= :poczatek3) ORDER BY data_wystawienia, id");
    TDbQuery q(*FConnection, sql);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    for (const char* name : {"poczatek", "poczatek2", "poczatek3"})
        SetParamDate(q, QString::fromLatin1(name), EncodeDate(AYear, AFirstMonth, 1));
    // The whole range binds as the widest month: its stored months, the first month's start and the last one's end.
    BindVatMonthCandidate(q, QString(), AYear, AFirstMonth, ALastMonth);
    // Then each month alone, under the suffix its column used; a month missing here would leave
    // its parameters unbound.
    for (int month = AFirstMonth; month <= ALastMonth; ++month)
        BindVatMonthCandidate(q, QString::number(month), AYear, month, month);
    const int months = ALastMonth - AFirstMonth + 1;
    QList<int> ids;
    // Place i stands for month AFirstMonth + i, and column 1 + i of the statement belongs to it,
    // since column 0 is the id.
    QList<QList<int>> listed(months);
    for (q.Open(); !q.Eof(); q.Next()) {
        const int id = q.Fields(0).AsInteger();
        ids.append(id);
        for (int i = 0; i < months; ++i)
            if (q.Fields(1 + i).AsInteger() != 0)
                listed[i].append(id);
    }
    q.Close();
    // The period follows from the header alone, so a candidate of another month never reads its rows.
    const auto month = [&](const TPurchaseInvoice& P) {
        const auto [year, m] = P.VatPeriod();
        return year == AYear && m >= AFirstMonth && m <= ALastMonth ? m : 0;
    };
    QHash<int, TPurchaseInvoice> loaded;
    for (TPurchaseInvoice& p : LoadIds(ids, [&](const TPurchaseInvoice& P) { return month(P) != 0; }))
        loaded.insert(p.Id, std::move(p));
    QList<TPurchaseInvoice> r;
    r.reserve(loaded.size());
    // A purchase issued in January with no stored period may be listed under January, February and
    // March. The comparison with m lets it through only in the month VatPeriod names, so it does
    // not appear twice.
    for (int m = AFirstMonth; m <= ALastMonth; ++m)
        for (const int id : listed[m - AFirstMonth])
            if (const auto p = loaded.constFind(id); p != loaded.cend() && month(*p) == m)
                r.append(*p);
    return r;
}

// Purchases on which the buyer settles the output tax, for one month. As with the VAT months, the
// statement takes a wide range of dates and the exact period is decided on the header.
QList<TPurchaseInvoice> TPurchaseRepository::GetForOutputTaxPeriod(int AYear, int AMonth)
{
    const TDateTime start = EncodeDate(AYear, AMonth, 1);
    TDbQuery q(*FConnection,
               QStringLiteral("SELECT id FROM faktura_zakupu WHERE id_firma = :id_firma AND stan = 2 AND odrzucona = 0 AND poprzedni_program = 0 "
                              "AND rodzaj_transakcji IN (")
                   + BuyerSettledTransactionCodes()
                   + QStringLiteral(") AND data_wystawienia >= :od AND (data_wystawienia < :do OR COALESCE(data_zakupu, data_wystawienia) < :do2) "
                                    "ORDER BY data_wystawienia, id"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    // For March 2024 the issue date starts at 1 March 2023, and either the issue or the purchase
    // date must fall before 1 April 2024.
    SetParamDate(q, QStringLiteral("od"), PurchaseAddMonths(start, -12));
    SetParamDate(q, QStringLiteral("do"), PurchaseAddMonths(start, 1));
    SetParamDate(q, QStringLiteral("do2"), PurchaseAddMonths(start, 1));
    // The range of dates holds a year of earlier purchases as well; this filter leaves those whose
    // output tax falls exactly in the month, before their lines are read.
    return LoadIds(ReadIds(q), [&](const TPurchaseInvoice& P) { return P.OutputTaxPeriod() == std::make_pair(AYear, AMonth); });
}

// Approved, not rejected purchases issued in the period, both days included, leaving out those
// from the previous program. AWithFile narrows them to purchases with a stored file.
QList<TPurchaseInvoice> TPurchaseRepository::GetApproved(TDateTime AFrom, TDateTime ATo, bool AWithFile)
{
    QString sql = QStringLiteral("SELECT id FROM faktura_zakupu WHERE id_firma = :id_firma AND stan = 2 AND odrzucona = 0 AND poprzedni_program = 0 "
                                 "AND data_wystawienia >= :od AND data_wystawienia < :do");
    if (AWithFile)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM faktura_zakupu_plik p WHERE p.id_faktura_zakupu = faktura_zakupu.id)");
    sql += QStringLiteral(" ORDER BY data_wystawienia, id");
    TDbQuery q(*FConnection, sql);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    // A start of 0 goes as NULL and matches nothing.
    SetParamDate(q, QStringLiteral("od"), DateOf(AFrom));
    // A zero end stays zero instead of becoming day 1, so it goes as NULL too and the result is
    // empty.
    SetParamDate(q, QStringLiteral("do"), ATo == 0 ? 0 : DateOf(ATo) + 1);
    const QList<int> ids = ReadIds(q);
    const QHash<int, Currency> paid = PurchasePaymentSums(*FConnection, ids);
    QList<TPurchaseInvoice> r = LoadIds(ids);
    // PurchasePaymentSums has no entry for a purchase without payments, hence the zero as the
    // default.
    for (TPurchaseInvoice& p : r)
        p.PaidAmount = paid.value(p.Id, Currency());
    return r;
}

// Purchases tied to a project through the header or through at least one line; 0 asks for those
// tied to any project. EXISTS returns a purchase once even when several of its lines match.
// Purchases from the previous program are included here, unlike in the VAT reads.
QList<TPurchaseInvoice> TPurchaseRepository::GetWithProjects(int AProjectId)
{
    // The same comparison ends both conditions, so header and lines are tested alike. A NULL
    // project satisfies neither form.
    const QString c = AProjectId != 0 ? QStringLiteral(" = :projekt") : QStringLiteral(" > 0");
    TDbQuery q(*FConnection, QStringLiteral("SELECT f.id FROM faktura_zakupu f WHERE f.id_firma = :id_firma AND f.stan = 2 AND f.odrzucona = 0 "
                                            "AND (f.id_projekt")
                                 + c
                                 + QStringLiteral(" OR EXISTS (SELECT 1 FROM faktura_zakupu_pozycja p WHERE p.id_faktura_zakupu = f.id AND p.id_projekt")
                                 + c + QStringLiteral(")) ORDER BY f.data_wystawienia, f.id"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamInt(q, QStringLiteral("projekt"), AProjectId);
    return LoadIds(ReadIds(q));
}

// Looks for another purchase with the same number from the same supplier, then for one with the
// same KSeF number. AInvoice need not be stored.
bool TPurchaseRepository::FindDuplicate(const TPurchaseInvoice& AInvoice, TPurchaseInvoice& AExisting)
{
    AExisting = TPurchaseInvoice();
    QString supplier;
    const QString condition = DuplicateSupplierCondition(AInvoice, supplier);
    // Leaving out its own id keeps a stored purchase from being reported as a duplicate of itself.
    TDbQuery q(*FConnection, QStringLiteral("SELECT id FROM faktura_zakupu WHERE id_firma = :id_firma AND id <> :id AND numer = :numer AND ") + condition);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamInt(q, QStringLiteral("id"), AInvoice.Id);
    // Blank keys go as NULL and match nothing.
    SetParamText(q, QStringLiteral("numer"), AInvoice.Number.trimmed());
    SetParamText(q, QStringLiteral("dostawca"), supplier);
    q.Open();
    int found = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    // Tried only if the first search found nothing and the purchase is marked as having a KSeF
    // number. It catches the same document entered with a differently written number or supplier.
    if (found == 0 && AInvoice.KsefMarker == TJpkKsefMarker::jkmKsefNumber && !AInvoice.KsefNumber.trimmed().isEmpty()) {
        TPurchaseInvoice byKsef;
        // FindByKsefNumber does not leave anything out, so the purchase may find itself and the
        // ids are compared here.
        if (FindByKsefNumber(AInvoice.KsefNumber, byKsef) && byKsef.Id != AInvoice.Id)
            found = byKsef.Id;
    }
    if (found == 0)
        return false;
    return FindById(found, AExisting);
}

// Finds a purchase by number and a loosely compared supplier name, regardless of tax numbers.
// AExceptId leaves out the purchase being edited.
bool TPurchaseRepository::FindByNumberAndName(const QString& ANumber, const QString& ASupplierName, TPurchaseInvoice& AExisting, int AExceptId)
{
    AExisting = TPurchaseInvoice();
    const QString number = ANumber.trimmed();
    const QString key = SupplierNameKey(ASupplierName);
    // A name made of signs only gives an empty key, which would equal the key of any other such
    // name, so it finds nothing.
    if (number.isEmpty() || key.isEmpty())
        return false;
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, dostawca_nazwa FROM faktura_zakupu WHERE id_firma = :id_firma AND id <> :id AND numer = :numer "
                                            "ORDER BY id"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamInt(q, QStringLiteral("id"), AExceptId);
    SetParamText(q, QStringLiteral("numer"), number);
    int found = 0;
    // The names are compared here because the key is not stored. The loop stops at the first
    // match, which is the lowest id thanks to the ordering.
    for (q.Open(); !q.Eof() && found == 0; q.Next())
        if (SupplierNameKey(q.Fields(1).AsString()) == key)
            found = q.Fields(0).AsInteger();
    q.Close();
    return found != 0 && FindById(found, AExisting);
}

// The number is trimmed and upper-cased before the comparison, while the column is compared as
// stored.
bool TPurchaseRepository::FindByKsefNumber(const QString& AKsefNumber, TPurchaseInvoice& AInvoice)
{
    AInvoice = TPurchaseInvoice();
    const QString number = PurchaseAsciiUpper(AKsefNumber.trimmed());
    if (number.isEmpty())
        return false;
    TDbQuery q(*FConnection, QStringLiteral("SELECT id FROM faktura_zakupu WHERE id_firma = :id_firma AND numer_ksef = :numer_ksef"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamText(q, QStringLiteral("numer_ksef"), number);
    q.Open();
    if (q.Eof())
        return false;
    const int id = q.Fields(0).AsInteger();
    q.Close();
    return FindById(id, AInvoice);
}

// Finds the purchase behind a ledger entry. A KSeF number settles it at once; otherwise the
// document number gives candidates, which the tax number and then the month narrow down. An
// unclear result is false, never a guess among several.
bool TPurchaseRepository::FindForLedgerDocument(const QString& ANumber, const QString& AKsefNumber, const QString& ATaxId, TDateTime ADate,
                                                TPurchaseInvoice& AInvoice)
{
    AInvoice = TPurchaseInvoice();
    if (!AKsefNumber.trimmed().isEmpty() && FindByKsefNumber(AKsefNumber, AInvoice))
        return true;
    // Prepared the same way as the column in the query: "fv 12 / 2024" becomes "FV12/2024". Only a
    // to z change case, as with UPPER in SQLite.
    QString key = PurchaseAsciiUpper(ANumber.trimmed());
    key.remove(u' ');
    if (key.isEmpty() || ADate == 0)
        return false;
    struct TCandidate {
        int Id = 0;
        QString TaxId;
        TDateTime IssueDate = 0;
    };
    int year, month, day;
    DecodeDate(ADate, year, month, day);
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, dostawca_nip, data_wystawienia FROM faktura_zakupu WHERE id_firma = :id_firma AND "
                                            "UPPER(REPLACE(numer, ' ', '')) = :klucz AND data_wystawienia >= :od AND data_wystawienia < :do"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamText(q, QStringLiteral("klucz"), key);
    // From the start of the previous year to the end of the entry's own: a date in May 2024 takes
    // purchases issued from 1 January 2023 to 31 December 2024. A purchase may thus be booked the
    // year after its issue.
    SetParamDate(q, QStringLiteral("od"), EncodeDate(year - 1, 1, 1));
    SetParamDate(q, QStringLiteral("do"), EncodeDate(year + 1, 1, 1));
    QList<TCandidate> candidates;
    for (q.Open(); !q.Eof(); q.Next())
        candidates.append({q.Fields(0).AsInteger(), PurchaseTaxIdKey(q.Fields(1).AsString()), DateOf(q.Fields(2).AsDateTime())});
    q.Close();
    const QString taxKey = PurchaseTaxIdKey(ATaxId);
    // Consulted only to choose among several candidates. If none has this tax number, all of them
    // stay for the next step.
    if (candidates.size() > 1 && !taxKey.isEmpty()) {
        QList<TCandidate> same;
        for (const TCandidate& c : candidates)
            if (c.TaxId == taxKey)
                same.append(c);
        if (!same.isEmpty())
            candidates = same;
    }
    if (candidates.size() > 1) {
        QList<TCandidate> inMonth;
        for (const TCandidate& c : candidates) {
            int y, m, d;
            DecodeDate(c.IssueDate, y, m, d);
            if (y == year && m == month)
                inMonth.append(c);
        }
        // The month counts only when it leaves exactly one; with none or several the list is kept
        // and the last line gives false.
        if (inMonth.size() == 1)
            candidates = inMonth;
    }
    return candidates.size() == 1 && FindById(candidates.first().Id, AInvoice);
}

// Corrections that name this purchase's number, from the same supplier, the latest received first.
// A correction without a receipt date is placed by its issue date.
QList<TPurchaseInvoice> TPurchaseRepository::GetCorrections(const TPurchaseInvoice& AInvoice)
{
    const QString number = AInvoice.Number.trimmed();
    // A purchase without a number cannot be named by a correction, so the query is not run.
    if (number.isEmpty())
        return {};
    QString supplier;
    const QString condition = DuplicateSupplierCondition(AInvoice, supplier);
    TDbQuery q(*FConnection, QStringLiteral("SELECT id FROM faktura_zakupu WHERE id_firma = :id_firma AND id <> :id AND numer_korygowanej = :numer AND ")
                                 + condition + QStringLiteral(" ORDER BY COALESCE(data_wplywu, data_wystawienia) DESC, id DESC"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamInt(q, QStringLiteral("id"), AInvoice.Id);
    SetParamText(q, QStringLiteral("numer"), number);
    SetParamText(q, QStringLiteral("dostawca"), supplier);
    return LoadIds(ReadIds(q));
}

// Vehicles used on the supplier's other purchases, from headers and from lines that have their own
// settlement. On other lines the vehicle is not read by LoadChildren either, so it is not counted
// here.
QList<int> TPurchaseRepository::SupplierVehicleIds(const TPurchaseInvoice& AInvoice)
{
    // Without a tax number, contractor or name there is no supplier to search by.
    if (AInvoice.SupplierTaxId.trimmed().isEmpty() && AInvoice.ContractorId == 0 && AInvoice.SupplierName.trimmed().isEmpty())
        return {};
    TDbQuery q(*FConnection,
               QStringLiteral("SELECT f.id_pojazd FROM faktura_zakupu f WHERE f.id_firma = :id_firma AND f.id <> :id AND f.odrzucona = 0 AND "
                              "f.id_pojazd IS NOT NULL AND ")
                   + SupplierCondition(AInvoice, QStringLiteral("1"))
                   + QStringLiteral(" UNION SELECT p.id_pojazd FROM faktura_zakupu_pozycja p JOIN faktura_zakupu f ON f.id = p.id_faktura_zakupu "
                                    "WHERE f.id_firma = :id_firma2 AND f.id <> :id2 AND f.odrzucona = 0 AND p.wlasne_rozliczenie = 1 AND "
                                    "p.id_pojazd IS NOT NULL AND ")
                   + SupplierCondition(AInvoice, QStringLiteral("2")));
    // The parameters of the first half have no suffix for company and id but "1" for the supplier;
    // the second half uses "2" for both. Names and suffixes here must follow the statement.
    for (const char* suffix : {"", "2"}) {
        SetParamInt(q, QStringLiteral("id_firma") + QString::fromLatin1(suffix), FCompanyId);
        SetParamInt(q, QStringLiteral("id") + QString::fromLatin1(suffix), AInvoice.Id);
    }
    BindSupplierCondition(q, AInvoice, QStringLiteral("1"));
    BindSupplierCondition(q, AInvoice, QStringLiteral("2"));
    QList<int> r;
    for (q.Open(); !q.Eof(); q.Next())
        if (!r.contains(q.Fields(0).AsInteger()))
            r.append(q.Fields(0).AsInteger());
    return r;
}

// A text that names the supplier by the same order of choice as SupplierCondition, so purchases
// with equal keys are searched alike. The prefix keeps a tax number apart from a contractor id
// with the same digits: "N:125" and "K:125".
QString TPurchaseRepository::SupplierLinksKey(const TPurchaseInvoice& AInvoice)
{
    const QString taxId = AInvoice.SupplierTaxId.trimmed();
    if (!taxId.isEmpty())
        return QStringLiteral("N:") + taxId;
    if (AInvoice.ContractorId != 0)
        return QStringLiteral("K:") + QString::number(AInvoice.ContractorId);
    return QStringLiteral("S:") + AInvoice.SupplierName.trimmed();
}

// Products earlier given to the lines of this supplier's purchases, the newest purchase first and
// its lines in order. The same name or code can appear more than once, so the first match is the
// most recent choice. The purchase itself is left out.
QList<TPurchaseProductLink> TPurchaseRepository::SupplierProductLinks(const TPurchaseInvoice& AInvoice)
{
    const QString taxId = AInvoice.SupplierTaxId.trimmed();
    const QString key = taxId.isEmpty() ? AInvoice.SupplierName.trimmed() : taxId;
    // The contractor alone is enough to search by, so the result is empty only when all three ways
    // of naming the supplier are missing.
    if (key.isEmpty() && AInvoice.ContractorId == 0)
        return {};
    TDbQuery q(*FConnection, QStringLiteral("SELECT p.nazwa, p.indeks, p.id_towar, f.id FROM faktura_zakupu_pozycja p JOIN faktura_zakupu f ON "
                                            "f.id = p.id_faktura_zakupu WHERE f.id_firma = :id_firma AND f.id <> :id AND f.odrzucona = 0 AND "
                                            "p.id_towar IS NOT NULL AND ")
                                 + SupplierCondition(AInvoice, QString())
                                 + QStringLiteral(" ORDER BY f.data_wystawienia DESC, f.id DESC, p.kolejnosc"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamInt(q, QStringLiteral("id"), AInvoice.Id);
    BindSupplierCondition(q, AInvoice, QString());
    QList<TPurchaseProductLink> r;
    for (q.Open(); !q.Eof(); q.Next())
        r.append({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsInteger(), q.Fields(3).AsInteger()});
    return r;
}

// The sum over all payments, refunds included as negative amounts: 500.00 and -120.00 give 380.00.
// It is rounded after adding, which removes the tiny remainders of floating point.
Currency TPurchaseRepository::SumOfPayments(int AInvoiceId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT SUM(kwota) FROM faktura_zakupu_zaplata WHERE id_faktura_zakupu = :id"));
    SetParamInt(q, QStringLiteral("id"), AInvoiceId);
    q.Open();
    return PurchaseMoneyField(q.Fields(0));
}

// No row and an empty text look the same to the caller. The company is not checked here; LoadXml
// does that before calling.
QString TPurchaseRepository::StoredXml(int AInvoiceId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT plik_xml FROM faktura_zakupu_plik WHERE id_faktura_zakupu = :id"));
    SetParamInt(q, QStringLiteral("id"), AInvoiceId);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

// Counts purchase lines that point to the product, whatever the state of their purchase, rejected
// ones included.
int TPurchaseRepository::ProductLineCount(int AProductId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM faktura_zakupu_pozycja WHERE id_towar = :id_towar"));
    SetParamInt(q, QStringLiteral("id_towar"), AProductId);
    q.Open();
    return q.Fields(0).AsInteger();
}

// Tells whether a VAT register entry points to the purchase. The table or its link column may be
// absent from a database, and either case counts as "no" instead of failing the query.
bool TPurchaseRepository::IsInVatRegister(int AInvoiceId)
{
    if (!TableExists(*FConnection, QStringLiteral("rejestr_vat")))
        return false;
    {
        // A condition that is never true returns no rows but still describes the columns, which is
        // all this probe needs. Its block ends before the real query starts.
        TDbQuery probe(*FConnection, QStringLiteral("SELECT * FROM rejestr_vat WHERE 1 = 0"));
        probe.Open();
        if (!probe.FindField(QStringLiteral("id_faktura_zakupu")))
            return false;
    }
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM rejestr_vat WHERE id_faktura_zakupu = :id"));
    SetParamInt(q, QStringLiteral("id"), AInvoiceId);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

// Collects what VatPeriod rules need from outside the purchase: the company's VAT settings and the
// day of the first payment. Where there is no setting or payment, the defaults of
// TPurchaseVatRules stay.
TPurchaseVatRules TPurchaseRepository::VatRules(const TPurchaseInvoice& AInvoice)
{
    TPurchaseVatRules r;
    if (TableExists(*FConnection, QStringLiteral("ustawienie_vat"))) {
        const auto [year, month] = AInvoice.DefaultVatPeriod();
        // Settings apply from a day onwards, so the newest one not later than the first of the
        // month is the one in force, and only the first row is read. For May 2024, with settings
        // from 1 January and 1 July, it is the January one.
        TDbQuery q(*FConnection, QStringLiteral("SELECT okres_vat, metoda_kasowa FROM ustawienie_vat WHERE id_firma = :id_firma AND data_od <= :data "
                                                "ORDER BY data_od DESC"));
        SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
        // Year and month are checked before EncodeDate, which needs a real date. A purchase
        // without a usable period binds 0, which goes as NULL and finds no setting.
        SetParamDate(q, QStringLiteral("data"), year > 0 && month >= 1 && month <= 12 ? EncodeDate(year, month, 1) : 0);
        q.Open();
        if (!q.Eof()) {
            r.Quarterly = q.Fields(0).AsInteger() == 2;
            r.CashMethod = q.Fields(1).AsInteger() != 0;
        }
    }
    // A purchase not stored yet has no id and so no payments to look for.
    if (AInvoice.Id != 0) {
        // Refunds are negative and do not count as a payment. The earliest day comes first, so one
        // row is enough.
        TDbQuery q(*FConnection, QStringLiteral("SELECT data_zaplaty FROM faktura_zakupu_zaplata WHERE id_faktura_zakupu = :id AND kwota > 0 "
                                                "ORDER BY data_zaplaty"));
        SetParamInt(q, QStringLiteral("id"), AInvoice.Id);
        q.Open();
        if (!q.Eof())
            r.FirstPaymentDate = DateOf(q.Fields(0).AsDateTime());
    }
    return r;
}
