/*
 * Stores and reads VAT register entries in SQL Server and SQLite: a header row in rejestr_vat and
 * a row for each non-zero amount in rejestr_vat_kwota. Reads fill the headers first and then
 * attach the amounts by entry id. A save normalizes, rounds and validates the entry, checks that
 * its month is open, and checks again inside the transaction that writes it. Whether a month is
 * open follows from the JPK files recorded for it. An import batch keeps the lock answers it has
 * read and skips reads that single saves make.
 */
#include "vat/register/uVatRegisterRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/SQLiteColumnTexts.h"
#include "platform/data/SQLiteRows.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"
#include "vat/register/uVatRegisterSchema.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <list>
#include <string>
#include <string_view>

namespace {

const QString kVatRegisterRightsFunction = QStringLiteral("JPK_VAT");

// A column of a query's row, through its TDbField.
struct TVatQueryField {
    // The field belongs to the query, so this value must not be used after the query is gone.
    const TDbField* Field = nullptr;
    bool IsNull() const { return Field->IsNull(); }
    qint32 AsInteger() const { return Field->AsInteger(); }
    QString AsString() const { return Field->AsString(); }
    TDateTime AsDateTime() const { return Field->AsDateTime(); }
};

// The texts of a column that repeat between entries (the country, the counterparty, the document type, the
// marks) are shared, so a month of entries does not keep a copy per entry.
constexpr size_t kVatSharedTextsMax = 50000;

// A column of a row read straight from SQLite's statement, with the same conversions; with Shared its texts
// are shared between rows.
struct TVatRowsField {
    // The rows and the shared texts are borrowed: both must outlive the field. Column is the
    // zero-based position in the SELECT list.
    const TSQLiteRows* Rows = nullptr;
    int Column = 0;
    TSQLiteColumnTexts* Shared = nullptr;
    bool IsNull() const { return Rows->IsNull(Column); }
    qint32 AsInteger() const { return Rows->AsInteger(Column); }
    // With no shared store the text is made anew for the row, which suits columns whose values
    // hardly repeat.
    QString AsString() const { return Shared ? Shared->Get(*Rows, Column) : Rows->AsString(Column); }
    TDateTime AsDateTime() const { return Rows->AsDateTime(Column); }
};

// The GTU and procedure marks of the texts already read: splitting a text into its marks costs far more
// than finding it again. Bounded like the shared texts.
struct TVatMarkSets {
    QHash<QString, TJpkGtus> Gtus;
    QHash<QString, TJpkProcedures> Procedures;
};

// The fields of a read over "rejestr_vat", found once for all its rows; AFind gives the field of a name.
template <typename TField>
struct TVatEntryFieldSet {
    // Fields are found by name, so the order here need not match the SELECT. A new register column
    // needs a line here as well as one in EntryColumns and a value in SetEntryParams.
    template <typename TFind>
    explicit TVatEntryFieldSet(const TFind& AFind)
    {
        Id = AFind("id");
        CompanyId = AFind("id_firma");
        Kind = AFind("rodzaj");
        Year = AFind("rok");
        Month = AFind("miesiac");
        Source = AFind("zrodlo");
        InvoiceId = AFind("id_faktura");
        PurchaseInvoiceId = AFind("id_faktura_zakupu");
        DocumentNumber = AFind("numer_dokumentu");
        IssueDate = AFind("data_wystawienia");
        DeliveryDate = AFind("data_dostawy");
        ReceiptDate = AFind("data_wplywu");
        Country = AFind("kod_kraju");
        TaxId = AFind("nr_kontrahenta");
        Name = AFind("nazwa_kontrahenta");
        KsefMarker = AFind("oznaczenie_ksef");
        KsefNumber = AFind("numer_ksef");
        DocumentType = AFind("typ_dokumentu");
        Import = AFind("import_towarow");
        Gtu = AFind("gtu");
        Procedures = AFind("procedury");
        Correction89a = AFind("korekta_89a");
        DueDate89a = AFind("termin_platnosci_89a");
        PaymentDate89a = AFind("data_zaplaty_89a");
        Notes = AFind("uwagi");
        CreatedAt = AFind("data_utworzenia");
        ModifiedAt = AFind("data_modyfikacji");
        FiscalReports = AFind("raporty_kasy");
    }

    TField Id, CompanyId, Kind, Year, Month, Source, InvoiceId, PurchaseInvoiceId, DocumentNumber, IssueDate, DeliveryDate, ReceiptDate,
        Country, TaxId, Name, KsefMarker, KsefNumber, DocumentType, Import, Gtu, Procedures, Correction89a, DueDate89a, PaymentDate89a,
        Notes, CreatedAt, ModifiedAt, FiscalReports;
};

// Q must be open and must outlive the set, as the fields point into it. A loop over many rows
// should call this once, since each call searches all the names again.
TVatEntryFieldSet<TVatQueryField> VatQueryFields(const TDbQuery& Q)
{
    return TVatEntryFieldSet<TVatQueryField>(
        [&Q](const char* AName) { return TVatQueryField{&Q.FieldByName(QString::fromLatin1(AName))}; });
}

// A null becomes zero, the register's mark for no date, and a time of day is cut off so that days
// compare equal.
template <typename TField>
TDateTime VatStoredDay(const TField& AField) { return AField.IsNull() ? 0 : DateOf(AField.AsDateTime()); }

// Keeps the time of day, unlike VatStoredDay; meant for the creation and modification moments.
template <typename TField>
TDateTime VatStoredTime(const TField& AField) { return AField.IsNull() ? 0 : AField.AsDateTime(); }

// Gives the marks of a text, from ASeen when the same text was met before. An empty text gives no
// marks, and a null ASeen means the text is parsed every time.
template <typename TMarks, typename TParse>
TMarks VatMarksOf(QHash<QString, TMarks>* ASeen, const QString& AText, TParse AParse)
{
    if (AText.isEmpty())
        return {};
    if (ASeen) {
        const auto it = ASeen->constFind(AText);
        if (it != ASeen->constEnd())
            return it.value();
    }
    // The parsers write into a whole entry, so an empty one serves as scratch space and only its
    // marks are taken out.
    TVatRegisterEntry parsed;
    const TMarks marks = AParse(parsed, AText);
    // When the store is full, further texts are still parsed correctly; they are just not
    // remembered.
    if (ASeen && ASeen->size() < 50000)
        ASeen->insert(AText, marks);
    return marks;
}

// Fills AEntry (a new one) from the current row; AMarks, when given, keeps the marks of texts already read.
template <typename TField>
void VatFillEntryRow(const TVatEntryFieldSet<TField>& F, TVatRegisterEntry& e, TVatMarkSets* AMarks = nullptr)
{
    e.Id = F.Id.AsInteger();
    e.CompanyId = F.CompanyId.AsInteger();
    e.Year = F.Year.AsInteger();
    e.Month = F.Month.AsInteger();
    e.InvoiceId = F.InvoiceId.AsInteger();
    e.PurchaseInvoiceId = F.PurchaseInvoiceId.AsInteger();
    e.Kind = VatRegisterKindFromDb(F.Kind.AsInteger());
    e.Source = VatRegisterSourceFromDb(F.Source.AsInteger());
    // Must follow the line that sets the source from its code: SetEntryParams stores fiscal report
    // entries with source code 1, and only this flag tells them from manual ones.
    if (F.FiscalReports.AsInteger() != 0)
        e.Source = TVatRegisterSource::vrsFiscalReport;
    e.KsefMarker = JpkKsefMarkerFromDb(F.KsefMarker.AsInteger());
    e.IssueDate = VatStoredDay(F.IssueDate);
    e.DeliveryDate = VatStoredDay(F.DeliveryDate);
    e.ReceiptDate = VatStoredDay(F.ReceiptDate);
    e.Correction89aDueDate = VatStoredDay(F.DueDate89a);
    e.Correction89aPaymentDate = VatStoredDay(F.PaymentDate89a);
    e.CreatedAt = VatStoredTime(F.CreatedAt);
    e.ModifiedAt = VatStoredTime(F.ModifiedAt);
    // Purchase and sales codes share one column, so the kind has to be known before the document
    // type can be read.
    if (e.Kind == TVatRegisterKind::vrkPurchase)
        e.PurchaseDocument = JpkPurchaseDocumentFromCode(F.DocumentType.AsString());
    else
        e.SalesDocument = JpkSalesDocumentFromCode(F.DocumentType.AsString());
    e.Import = F.Import.AsInteger() != 0;
    e.Correction89a = F.Correction89a.AsInteger() != 0;
    // The parser returns only the mark set, so a remembered text never carries anything over from
    // another entry.
    e.Gtu = VatMarksOf(AMarks ? &AMarks->Gtus : nullptr, F.Gtu.AsString(), [](TVatRegisterEntry& P, const QString& T) {
        ParseJpkGtus(P, T);
        return P.Gtu;
    });
    e.Procedures = VatMarksOf(AMarks ? &AMarks->Procedures : nullptr, F.Procedures.AsString(),
                              [](TVatRegisterEntry& P, const QString& T) {
                                  ParseJpkProcedures(P, T);
                                  return P.Procedures;
                              });
    e.DocumentNumber = F.DocumentNumber.AsString();
    e.CounterpartyCountry = F.Country.AsString();
    e.CounterpartyTaxId = F.TaxId.AsString();
    e.CounterpartyName = F.Name.AsString();
    e.KsefNumber = F.KsefNumber.AsString();
    e.Notes = F.Notes.AsString();
}

// For reads of single rows, where a store of marks would not pay for itself.
template <typename TField>
TVatRegisterEntry VatReadEntryRow(const TVatEntryFieldSet<TField>& F)
{
    TVatRegisterEntry e;
    VatFillEntryRow(F, e);
    return e;
}

QString VatSelectEntries() { return QStringLiteral("SELECT id, ") + TVatRegisterRepository::EntryColumns().join(QStringLiteral(", ")); }

// Amounts are kept to the grosz: the column has two decimals and both engines must hold the same value.
TJpkAmounts VatAmountsInGrosze(const TJpkAmounts& AAmounts)
{
    // Halves go away from zero: 10.005 becomes 10.01 and -10.005 becomes -10.01, so a correction
    // rounds to the exact opposite of its original. An amount of 0.004 becomes zero.
    TJpkAmounts r;
    // Most of an entry's fields are empty: a zero needs no rounding.
    for (TJpkField f : AllJpkFields())
        if (const Currency value = AAmounts.GetValue(f); !value.IsZero())
            r.SetValue(f, value.Round(2, TRoundingMode::HalfAwayFromZero));
    return r;
}

} // namespace

// ---- construction and schema ----------------------------------------------------------------------------

bool TVatRegisterRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

TVatRegisterRepository::TVatRegisterRepository(TDbConnection* AConnection) : FConnection(AConnection), FIsSqlServer(false)
{
    // The null check comes first because the provider check already reads from the connection. The
    // connection is only borrowed and must outlive the repository.
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Ewidencja VAT wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(AConnection->ProviderName()))
        throw EVatRegisterError(Format(QStringLiteral("Ewidencja VAT jest obsługiwana w bazach SQL Server i SQLite (wybrano: %s)."),
                                       AConnection->ProviderName()));
    FIsSqlServer = IsSqlServer(*AConnection);
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
}

TVatRegisterRepository::~TVatRegisterRepository() = default;

const QStringList& TVatRegisterRepository::EntryColumns()
{
    // The one list of columns behind the SELECT, INSERT and UPDATE statements. The id is left out:
    // reads put it in front, inserts get it from the database, and updates use it in their
    // condition. GetEntries relies on this order for its column positions.
    static const QStringList columns = {
        QStringLiteral("id_firma"),         QStringLiteral("rodzaj"),           QStringLiteral("rok"),
        QStringLiteral("miesiac"),          QStringLiteral("zrodlo"),           QStringLiteral("id_faktura"),
        QStringLiteral("id_faktura_zakupu"), QStringLiteral("numer_dokumentu"), QStringLiteral("data_wystawienia"),
        QStringLiteral("data_dostawy"),     QStringLiteral("data_wplywu"),      QStringLiteral("kod_kraju"),
        QStringLiteral("nr_kontrahenta"),   QStringLiteral("nazwa_kontrahenta"), QStringLiteral("oznaczenie_ksef"),
        QStringLiteral("numer_ksef"),       QStringLiteral("typ_dokumentu"),    QStringLiteral("import_towarow"),
        QStringLiteral("gtu"),              QStringLiteral("procedury"),        QStringLiteral("korekta_89a"),
        QStringLiteral("termin_platnosci_89a"), QStringLiteral("data_zaplaty_89a"), QStringLiteral("uwagi"),
        QStringLiteral("data_utworzenia"),  QStringLiteral("data_modyfikacji"), QStringLiteral("raporty_kasy")};
    return columns;
}

bool TVatRegisterRepository::SchemaExists()
{
    // Both tables are needed, since an entry without its amounts cannot be read.
    return TableExists(*FConnection, QStringLiteral("rejestr_vat")) && TableExists(*FConnection, QStringLiteral("rejestr_vat_kwota"));
}

void TVatRegisterRepository::CreateSchema()
{
    // The invoice tables are ensured before the register's own migrations. A failure there is
    // thrown again as EVatRegisterError, so callers have one type to catch for both steps.
    try {
        EnsureInvoiceTables(FConnection);
    } catch (const Exception& e) {
        throw EVatRegisterError(e.Message());
    }
    // The migrations must be registered before the migrator is asked to run the module.
    RegisterVatRegisterMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, VatRegisterModule, error))
        throw EVatRegisterError(error);
}

void TVatRegisterRepository::MoveLegacyPayments(TDbConnection* AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Ewidencja VAT wymaga połączenia z bazą danych."));
    // Copy and delete go together: if the copy fails, the old rows stay. A payment with the same
    // invoice, date and amount already in faktura_wplata is not copied again, and a second run
    // finds an empty table and changes nothing.
    RunInTransaction(*AConnection, [&] {
        AConnection->ExecSQL(QStringLiteral(
            "INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota, opis, utworzyl, data_utworzenia) "
            "SELECT z.id_faktura, z.data_zaplaty, z.kwota, z.uwagi, z.utworzyl, z.data_utworzenia FROM rejestr_vat_zaplata z "
            "WHERE NOT EXISTS (SELECT 1 FROM faktura_wplata w WHERE w.id_faktura = z.id_faktura "
            "AND w.data_zaplaty = z.data_zaplaty AND w.kwota = z.kwota)"));
        AConnection->ExecSQL(QStringLiteral("DELETE FROM rejestr_vat_zaplata"));
    });
}

// ---- reading --------------------------------------------------------------------------------------------

std::unique_ptr<TDbQuery> TVatRegisterRepository::NewQuery(const QString& ASql)
{
    return std::make_unique<TDbQuery>(*FConnection, ASql);
}

void TVatRegisterRepository::InTransaction(const std::function<void()>& ABody) { RunInTransaction(*FConnection, ABody); }

// Looks up the fields anew for its one row; GetEntries finds them once instead. The amounts are
// not filled here, so callers follow with LoadAmounts.
TVatRegisterEntry TVatRegisterRepository::ReadEntry(const TDbQuery& AQuery) { return VatReadEntryRow(VatQueryFields(AQuery)); }

namespace {

// The JPK field of a stored field code, -1 for a code this program does not know (a later version's field).
int VatAmountFieldOf(const QString& ACode)
{
    TJpkField field{};
    return TryJpkFieldFromCode(ACode, field) ? static_cast<int>(field) : -1;
}

// The amount rows of a read as TDbQuery gives them. The codes are few, so each is looked up once.
struct TVatQueryAmounts {
    // Borrows the query, which must already have its parameters set; VatReadAmountRows opens it.
    TDbQuery& Query;
    QHash<QString, int> FieldOf = {};
    void Open() { Query.Open(); }
    bool Eof() const { return Query.Eof(); }
    void Next() { Query.Next(); }
    qint32 Entry() const { return Query.Fields(0).AsInteger(); }
    // Unknown codes are remembered as -1 too, so they also cost one lookup only.
    int Field()
    {
        const QString code = Query.Fields(1).AsString();
        auto known = FieldOf.constFind(code);
        if (known == FieldOf.constEnd())
            known = FieldOf.insert(code, VatAmountFieldOf(code));
        return known.value();
    }
    Currency Amount() const { return Query.Fields(2).AsCurrency(); }
};

// The same read straight from SQLite's statement; a code is matched by its bytes, with no text made for it.
struct TVatRowsAmounts {
    // Holds a reference, so passing this reader by value still moves the one underlying statement.
    TSQLiteRows& Rows;
    std::vector<std::pair<QByteArray, int>> FieldOf = {};
    void Open() { Rows.Open(); }
    bool Eof() const { return Rows.Eof(); }
    void Next() { Rows.Next(); }
    qint32 Entry() const { return Rows.AsInteger(0); }
    int Field()
    {
        QByteArrayView bytes;
        // When the column cannot be had as bytes, the code goes through a string and is not
        // remembered.
        if (!Rows.TextBytes(1, bytes))
            return VatAmountFieldOf(Rows.AsString(1));
        // A plain scan is enough, as the list never grows past 64 codes.
        for (const auto& [code, field] : FieldOf)
            if (code == bytes)
                return field;
        const int field = VatAmountFieldOf(QString::fromUtf8(bytes));
        // The bytes are copied because the view is good only for the current row.
        if (FieldOf.size() < 64)
            FieldOf.emplace_back(bytes.toByteArray(), field);
        return field;
    }
    Currency Amount() const { return Rows.AsCurrency(2); }
};

// Where each entry of [AFrom, ATo) stands, by its id (the last one of a repeated id): a table over the ids'
// range when they lie close together, as a month's do, else a hash.
class TVatEntryPlaces {
public:
    // The largest size_t value, which no index into a list of entries can reach.
    static constexpr size_t None = static_cast<size_t>(-1);

    TVatEntryPlaces(const TVatRegisterEntries& AEntries, size_t AFrom, size_t ATo)
    {
        // An empty range leaves both the table and the hash empty, and Find then answers None for
        // every id.
        if (AFrom >= ATo)
            return;
        qint32 low = AEntries[AFrom].Id, high = low;
        for (size_t i = AFrom; i < ATo; ++i) {
            low = std::min(low, AEntries[i].Id);
            high = std::max(high, AEntries[i].Id);
        }
        // Counted in 64 bits, as the distance between two 32-bit ids may not fit in 32. Ids 100 to
        // 109 give a span of 10.
        const qint64 span = static_cast<qint64>(high) - low + 1;
        // The table may waste a few places for each entry but not more: 100 entries allow a span
        // of 4 * 100 + 1024 = 1424, and with ids spread wider the hash is used.
        if (span <= static_cast<qint64>(4 * (ATo - AFrom) + 1024)) {
            FLow = low;
            FTable.assign(static_cast<size_t>(span), None);
            for (size_t i = AFrom; i < ATo; ++i)
                FTable[static_cast<size_t>(static_cast<qint64>(AEntries[i].Id) - low)] = i;
            return;
        }
        FHash.reserve(static_cast<qsizetype>(ATo - AFrom));
        for (size_t i = AFrom; i < ATo; ++i)
            FHash.insert(AEntries[i].Id, i);
    }

    size_t Find(qint32 AId) const
    {
        // A non-empty table tells which form was built. With a lowest id of 100, id 105 is looked
        // up at place 5, while 99 falls below the table and gives None. Gaps inside the range hold
        // None as well.
        if (!FTable.empty()) {
            const qint64 at = static_cast<qint64>(AId) - FLow;
            return at >= 0 && at < static_cast<qint64>(FTable.size()) ? FTable[static_cast<size_t>(at)] : None;
        }
        const auto it = FHash.constFind(AId);
        return it == FHash.constEnd() ? None : it.value();
    }

private:
    qint32 FLow = 0;
    std::vector<size_t> FTable;
    QHash<qint32, size_t> FHash;
};

// Amount rows (entry id, field code, amount) of ARead into the entries [AFrom, ATo) they belong to; a row of
// another entry (one written between the two reads) is left out, as is a field code this program does not
// know.
template <typename TRead>
void VatReadAmountRows(TRead ARead, TVatRegisterEntries& AEntries, size_t AFrom, size_t ATo)
{
    // Cleared first, so an entry without amount rows ends empty instead of keeping what it held
    // before.
    for (size_t i = AFrom; i < ATo; ++i)
        AEntries[i].Amounts.Clear();
    const TVatEntryPlaces places(AEntries, AFrom, ATo);
    for (ARead.Open(); !ARead.Eof(); ARead.Next()) {
        const size_t target = places.Find(ARead.Entry());
        if (target == TVatEntryPlaces::None)
            continue;
        // The code is read only after the row has found its entry, which saves the lookup for rows
        // that are dropped.
        const int field = ARead.Field();
        if (field >= 0)
            AEntries[target].Amounts.SetValue(static_cast<TJpkField>(field), ARead.Amount());
    }
}

} // namespace

void TVatRegisterRepository::LoadAmounts(TVatRegisterEntries& AEntries)
{
    // The single entry takes its own statement with a parameter. The text stays the same for every
    // id, which a list of ids written into the SQL could not offer.
    if (AEntries.size() == 1) {
        // One entry, read many times over in an import: a statement prepared once.
        auto q = PooledQuery(QStringLiteral("SELECT id_rejestr_vat, pole, kwota FROM rejestr_vat_kwota WHERE id_rejestr_vat = :id_rejestr_vat"));
        SetParamInt(*q, QStringLiteral("id_rejestr_vat"), AEntries.front().Id);
        VatReadAmountRows(TVatQueryAmounts{*q}, AEntries, 0, 1);
        return;
    }
    // Ids go into the text as numbers, a few hundred a statement, so any list takes a handful of reads.
    constexpr size_t kIdsPerRead = 500;
    // For 1200 entries the rounds cover 0 to 499, 500 to 999 and 1000 to 1199. An empty list makes
    // no read at all. Each round gives VatReadAmountRows only its own range, so amounts loaded by
    // earlier rounds are not cleared.
    for (size_t from = 0; from < AEntries.size(); from += kIdsPerRead) {
        const size_t to = std::min(AEntries.size(), from + kIdsPerRead);
        QString ids;
        for (size_t i = from; i < to; ++i) {
            if (i > from)
                ids += QLatin1Char(',');
            ids += QString::number(AEntries[i].Id);
        }
        auto q = NewQuery(QStringLiteral("SELECT id_rejestr_vat, pole, kwota FROM rejestr_vat_kwota WHERE id_rejestr_vat IN (") + ids
                          + QLatin1Char(')'));
        VatReadAmountRows(TVatQueryAmounts{*q}, AEntries, from, to);
    }
}

TVatRegisterEntries TVatRegisterRepository::GetEntries(qint32 ACompanyId, qint32 AYear, qint32 AMonthFrom, qint32 AMonthTo)
{
    // Both months are included and lie in the same year. The same condition, with the same four
    // parameters, is repeated for the amounts below.
    const QString monthWhere = QStringLiteral(" FROM rejestr_vat WHERE id_firma = :id_firma AND rok = :rok AND miesiac BETWEEN :miesiac_od AND "
                                              ":miesiac_do");
    const QString entriesOrder = QStringLiteral(" ORDER BY rodzaj, rok, miesiac, data_wystawienia, id");
    // The amounts of the same rows in one read, joined to their entries in memory.
    const QString amountsSql = QStringLiteral("SELECT k.id_rejestr_vat, k.pole, k.kwota FROM rejestr_vat_kwota k JOIN rejestr_vat r ON r.id = "
                                              "k.id_rejestr_vat WHERE r.id_firma = :id_firma AND r.rok = :rok AND r.miesiac BETWEEN "
                                              ":miesiac_od AND :miesiac_do");
    TVatRegisterEntries entries;
    if (FConnection->IsSQLite()) {
        // A month holds up to hundreds of thousands of rows: read straight from SQLite's statements.
        auto bind = [&](TSQLiteRows& R) {
            // Used for both statements, as the entries and their amounts must be picked by the
            // same company, year and months.
            R.SetInt(QStringLiteral("id_firma"), ACompanyId);
            R.SetInt(QStringLiteral("rok"), AYear);
            R.SetInt(QStringLiteral("miesiac_od"), AMonthFrom);
            R.SetInt(QStringLiteral("miesiac_do"), AMonthTo);
        };
        {
            // The rows' count comes with them (SQLite computes the subquery once), so the entries are made in
            // place once, not moved at every growth of the list.
            TSQLiteRows rows(*FConnection, VatSelectEntries() + QStringLiteral(", (SELECT COUNT(*)") + monthWhere + QStringLiteral(")")
                                               + monthWhere + entriesOrder);
            bind(rows);
            // Mirrors the SELECT list, so an index here is the column's position: id is 0,
            // id_firma is 1, and the count added after the 27 entry columns stands at 28, which is
            // the size of this list.
            static const QStringList columns = [] {
                QStringList c{QStringLiteral("id")};
                c << EntryColumns();
                return c;
            }();
            // Texts that repeat between entries are shared; the document number, the KSeF number and the
            // notes are the entry's own.
            std::list<TSQLiteColumnTexts> shared;
            // The fields keep pointers to the shared stores. A std::list leaves its elements in
            // place while new ones are added; in a vector the earlier pointers would dangle once
            // it grew.
            const TVatEntryFieldSet<TVatRowsField> fields([&](const char* AName) {
                const std::string_view name(AName);
                const bool repeats = name == "kod_kraju" || name == "nr_kontrahenta" || name == "nazwa_kontrahenta" || name == "typ_dokumentu"
                                     || name == "gtu" || name == "procedury";
                return TVatRowsField{&rows, static_cast<int>(columns.indexOf(QLatin1String(AName))), repeats ? &shared.emplace_back(kVatSharedTextsMax) : nullptr};
            });
            TVatMarkSets marks;
            rows.Open();
            // The count is a column of the rows, so it can be read only when there is a first row.
            if (!rows.Eof())
                entries.reserve(static_cast<size_t>(std::max(0, rows.AsInteger(static_cast<int>(columns.size())))));
            // Each row is filled in place as the list's new last element, with the marks store
            // carried from row to row.
            for (; !rows.Eof(); rows.Next())
                VatFillEntryRow(fields, entries.emplace_back(), &marks);
        }
        // Without entries there is nothing to attach amounts to, so the second read is saved.
        if (entries.empty())
            return entries;
        TSQLiteRows amounts(*FConnection, amountsSql);
        bind(amounts);
        VatReadAmountRows(TVatRowsAmounts{amounts}, entries, 0, entries.size());
        return entries;
    }
    {
        // The general path through TDbQuery, taken when the connection is not SQLite. It gives the
        // same entries in the same order.
        auto q = NewQuery(VatSelectEntries() + monthWhere + entriesOrder);
        SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(*q, QStringLiteral("rok"), AYear);
        SetParamInt(*q, QStringLiteral("miesiac_od"), AMonthFrom);
        SetParamInt(*q, QStringLiteral("miesiac_do"), AMonthTo);
        q->Open();
        if (!q->Eof()) {
            // The fields are found once before the loop; rows then only read through them.
            const auto fields = VatQueryFields(*q);
            for (; !q->Eof(); q->Next())
                entries.push_back(VatReadEntryRow(fields));
        }
    }
    if (entries.empty())
        return entries;
    auto q = NewQuery(amountsSql);
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(*q, QStringLiteral("rok"), AYear);
    SetParamInt(*q, QStringLiteral("miesiac_od"), AMonthFrom);
    SetParamInt(*q, QStringLiteral("miesiac_do"), AMonthTo);
    VatReadAmountRows(TVatQueryAmounts{*q}, entries, 0, entries.size());
    return entries;
}

bool TVatRegisterRepository::FindById(qint32 AId, TVatRegisterEntry& AEntry)
{
    // A list of one, because LoadAmounts works on lists and has its own statement for a single
    // entry.
    TVatRegisterEntries found;
    {
        auto q = PooledQuery(VatSelectEntries() + QStringLiteral(" FROM rejestr_vat WHERE id = :id"));
        SetParamInt(*q, QStringLiteral("id"), AId);
        q->Open();
        if (q->Eof()) {
            // A miss also empties AEntry, so the caller never goes on with values of an earlier
            // search.
            AEntry = TVatRegisterEntry();
            return false;
        }
        found.push_back(ReadEntry(*q));
    }
    LoadAmounts(found);
    AEntry = found.front();
    return true;
}

bool TVatRegisterRepository::FindFirstId(const QString& ASql, const std::function<void(TDbQuery&)>& ABind, TVatRegisterEntry& AEntry)
{
    // Finds the id first and then reads the full entry by FindById. Zero stands for no row. ASql
    // must return a column named id, and when several rows match, the first in its order wins.
    qint32 id = 0;
    {
        auto q = PooledQuery(ASql);
        ABind(*q);
        q->Open();
        if (!q->Eof())
            id = q->FieldByName(QStringLiteral("id")).AsInteger();
    }
    if (id == 0) {
        AEntry = TVatRegisterEntry();
        return false;
    }
    return FindById(id, AEntry);
}

bool TVatRegisterRepository::FindInvoiceEntry(qint32 AInvoiceId, qint32 AYear, qint32 AMonth, TVatRegisterEntry& AEntry)
{
    // Searches by invoice and month alone, without the company: an invoice id already belongs to
    // one row of the invoice table.
    return FindFirstId(
        QStringLiteral("SELECT id FROM rejestr_vat WHERE id_faktura = :id_faktura AND rok = :rok AND miesiac = :miesiac"),
        [&](TDbQuery& Q) {
            SetParamInt(Q, QStringLiteral("id_faktura"), AInvoiceId);
            SetParamInt(Q, QStringLiteral("rok"), AYear);
            SetParamInt(Q, QStringLiteral("miesiac"), AMonth);
        },
        AEntry);
}

bool TVatRegisterRepository::FindPurchaseEntry(qint32 APurchaseId, TVatRegisterKind AKind, qint32 AYear, qint32 AMonth,
                                               TVatRegisterEntry& AEntry)
{
    // The kind is part of the search because a document can stand on both the purchase and the
    // sales side of the same month.
    return FindFirstId(QStringLiteral("SELECT id FROM rejestr_vat WHERE id_faktura_zakupu = :id_faktura_zakupu AND rodzaj = :rodzaj "
                                      "AND rok = :rok AND miesiac = :miesiac"),
                       [&](TDbQuery& Q) {
                           SetParamInt(Q, QStringLiteral("id_faktura_zakupu"), APurchaseId);
                           SetParamInt(Q, QStringLiteral("rodzaj"), VatRegisterKindToDb(AKind));
                           SetParamInt(Q, QStringLiteral("rok"), AYear);
                           SetParamInt(Q, QStringLiteral("miesiac"), AMonth);
                       },
                       AEntry);
}

bool TVatRegisterRepository::FindFiscalReportEntry(qint32 ACompanyId, qint32 AYear, qint32 AMonth, TVatRegisterEntry& AEntry)
{
    // Only the flag raporty_kasy tells this entry from other sales entries. With several of them
    // the lowest id is taken.
    return FindFirstId(QStringLiteral("SELECT id FROM rejestr_vat WHERE id_firma = :id_firma AND rodzaj = :rodzaj AND rok = :rok "
                                      "AND miesiac = :miesiac AND raporty_kasy = 1 ORDER BY id"),
                       [&](TDbQuery& Q) {
                           SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId);
                           SetParamInt(Q, QStringLiteral("rodzaj"), VatRegisterKindToDb(TVatRegisterKind::vrkSales));
                           SetParamInt(Q, QStringLiteral("rok"), AYear);
                           SetParamInt(Q, QStringLiteral("miesiac"), AMonth);
                       },
                       AEntry);
}

bool TVatRegisterRepository::IsSettledByPreviousProgram(qint32 AInvoiceId)
{
    auto q = NewQuery(QStringLiteral("SELECT spoza_programu FROM faktura WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AInvoiceId);
    q->Open();
    // An invoice that does not exist counts as not settled.
    return !q->Eof() && q->Fields(0).AsInteger() == 1;
}

// ---- writing --------------------------------------------------------------------------------------------

void TVatRegisterRepository::SetEntryParams(TDbQuery& AQuery, const TVatRegisterEntry& AEntry)
{
    // Sets the values shared by insert and update. The id is not among them: Save adds it for the
    // update, and InsertEntry receives it from the database.
    TDbQuery& Q = AQuery;
    const bool purchase = AEntry.Kind == TVatRegisterKind::vrkPurchase;
    const bool fiscal = AEntry.Source == TVatRegisterSource::vrsFiscalReport;
    SetParamInt(Q, QStringLiteral("id_firma"), AEntry.CompanyId);
    SetParamInt(Q, QStringLiteral("rok"), AEntry.Year);
    SetParamInt(Q, QStringLiteral("miesiac"), AEntry.Month);
    SetParamInt(Q, QStringLiteral("rodzaj"), VatRegisterKindToDb(AEntry.Kind));
    SetParamInt(Q, QStringLiteral("oznaczenie_ksef"), JpkKsefMarkerToDb(AEntry.KsefMarker));
    // The table takes only the codes 1 to 3: fiscal reports are a manual entry with a flag of their own.
    SetParamInt(Q, QStringLiteral("zrodlo"), fiscal ? 1 : VatRegisterSourceToDb(AEntry.Source));
    SetParamInt(Q, QStringLiteral("raporty_kasy"), fiscal ? 1 : 0);
    SetParamInt(Q, QStringLiteral("id_faktura"), AEntry.InvoiceId, true);
    SetParamInt(Q, QStringLiteral("id_faktura_zakupu"), AEntry.PurchaseInvoiceId, true);
    SetParamText(Q, QStringLiteral("numer_dokumentu"), AEntry.DocumentNumber);
    SetParamText(Q, QStringLiteral("kod_kraju"), AEntry.CounterpartyCountry);
    SetParamText(Q, QStringLiteral("nr_kontrahenta"), AEntry.CounterpartyTaxId);
    SetParamText(Q, QStringLiteral("nazwa_kontrahenta"), AEntry.CounterpartyName);
    SetParamText(Q, QStringLiteral("numer_ksef"), AEntry.KsefNumber);
    SetParamText(Q, QStringLiteral("uwagi"), AEntry.Notes);
    // The entry's kind picks the code set, as VatFillEntryRow does when it reads the column back.
    SetParamText(Q, QStringLiteral("typ_dokumentu"),
                 purchase ? JpkPurchaseDocumentCode(AEntry.PurchaseDocument) : JpkSalesDocumentCode(AEntry.SalesDocument));
    SetParamText(Q, QStringLiteral("gtu"), JpkGtusText(AEntry));
    SetParamText(Q, QStringLiteral("procedury"), JpkProceduresText(AEntry));
    SetParamDate(Q, QStringLiteral("data_wystawienia"), AEntry.IssueDate);
    SetParamDate(Q, QStringLiteral("data_dostawy"), AEntry.DeliveryDate);
    SetParamDate(Q, QStringLiteral("data_wplywu"), AEntry.ReceiptDate);
    SetParamDate(Q, QStringLiteral("termin_platnosci_89a"), AEntry.Correction89aDueDate);
    SetParamDate(Q, QStringLiteral("data_zaplaty_89a"), AEntry.Correction89aPaymentDate);
    SetParamDate(Q, QStringLiteral("data_utworzenia"), AEntry.CreatedAt);
    SetParamDate(Q, QStringLiteral("data_modyfikacji"), AEntry.ModifiedAt);
    SetParamInt(Q, QStringLiteral("import_towarow"), AEntry.Import ? 1 : 0);
    SetParamInt(Q, QStringLiteral("korekta_89a"), AEntry.Correction89a ? 1 : 0);
}

namespace {

// The insert of AFields amounts of one entry in one statement, made once for each count.
const QString& VatAmountsInsertSql(int AFields)
{
    // The text for n rows extends the one for n - 1. For two amounts the values are (:i0, :p0,
    // :k0), (:i1, :p1, :k1).
    static const auto statements = [] {
        std::array<QString, JpkFieldCount> all;
        QString values;
        for (int n = 0; n < JpkFieldCount; ++n) {
            values += (n == 0 ? QStringLiteral("(:i") : QStringLiteral(", (:i")) + QString::number(n) + QStringLiteral(", :p")
                      + QString::number(n) + QStringLiteral(", :k") + QString::number(n) + u')';
            all[static_cast<size_t>(n)] = QStringLiteral("INSERT INTO rejestr_vat_kwota (id_rejestr_vat, pole, kwota) VALUES ") + values;
        }
        return all;
    }();
    // AFields must lie between 1 and JpkFieldCount; one amount uses the statement at index 0.
    // SaveAmounts returns early for zero amounts and so never asks for it.
    return statements[static_cast<size_t>(AFields - 1)];
}

} // namespace

void TVatRegisterRepository::SaveAmounts(const TVatRegisterEntry& AEntry, bool AReplace)
{
    // An update drops the old rows first; otherwise a field that has become zero would keep its
    // former amount. A fresh entry has no rows, so its insert skips this step.
    if (AReplace) {
        auto del = PooledQuery(QStringLiteral("DELETE FROM rejestr_vat_kwota WHERE id_rejestr_vat = :id_rejestr_vat"));
        SetParamInt(*del, QStringLiteral("id_rejestr_vat"), AEntry.Id);
        del->ExecSQL();
    }
    // Non-zero amounts are packed to the front, and count says how many places are used.
    std::array<std::pair<TJpkField, Currency>, JpkFieldCount> amounts;
    int count = 0;
    for (TJpkField f : AllJpkFields()) {
        const Currency value = AEntry.Amounts.GetValue(f);
        if (value.IsZero())
            continue;
        // Rounding can turn a small amount into zero, such as 0.004, so the zero check is repeated
        // after it.
        const Currency amount = value.Round(2, TRoundingMode::HalfAwayFromZero);
        if (!amount.IsZero())
            amounts[static_cast<size_t>(count++)] = {f, amount};
    }
    if (count == 0)
        return;
    // Every amount of the entry in one statement, bound by position: the rows stand in the order of the fields.
    auto ins = PooledQuery(VatAmountsInsertSql(count));
    TDbParams& params = ins->Params();
    // The values are bound by position, so the statement must have exactly three parameters a row;
    // a different count would shift amounts to the wrong fields.
    if (params.Count() != 3 * count)
        throw EVatRegisterError(QStringLiteral("Wewnętrzny błąd zapisu kwot ewidencji VAT: niezgodna liczba parametrów."));
    // Row n takes three parameters from 3 * n on: the second row fills numbers 3, 4 and 5 with the
    // entry id, the field code and the amount.
    for (int n = 0; n < count; ++n) {
        params[3 * n].SetAsInteger(AEntry.Id);
        params[3 * n + 1].SetAsString(JpkFieldCode(amounts[static_cast<size_t>(n)].first));
        params[3 * n + 2].SetAsCurrency(amounts[static_cast<size_t>(n)].second);
    }
    ins->ExecSQL();
}

void TVatRegisterRepository::InsertEntry(TVatRegisterEntry& AEntry)
{
    // Made once: an import inserts thousands of entries.
    if (FInsertEntrySql.isEmpty())
        FInsertEntrySql = DbInsertSql(*FConnection, QStringLiteral("rejestr_vat"), EntryColumns(), true);
    // The new id is written back into the entry at once, because SaveAmounts needs it for the
    // amount rows.
    auto q = PooledQuery(FInsertEntrySql);
    SetEntryParams(*q, AEntry);
    AEntry.Id = DbExecInsertReturningId(*q);
}

void TVatRegisterRepository::RequireRegisterRight(TUserPermission ARight)
{
    // While this counter is above zero the session's right is not asked for.
    if (FCausedWrites > 0)
        return;
    RequireSessionRight(kVatRegisterRightsFunction, ARight);
}

void TVatRegisterRepository::Save(TVatRegisterEntry& AEntry)
{
    // An id of zero means a new entry, so the right to add is needed instead of the right to edit.
    RequireRegisterRight(AEntry.Id == 0 ? upAdd : upEdit);
    // The work goes on in a copy. AEntry changes only after the transaction, so a failed save
    // leaves the caller's entry as it was.
    TVatRegisterEntry e = NormalizeVatRegisterEntry(AEntry);
    // Validated as it will be stored: an amount below half a grosz has no row, so it is no amount.
    e.Amounts = VatAmountsInGrosze(e.Amounts);
    const TVatRegisterValidationResult check = ValidateVatRegisterEntry(e);
    if (check.HasError())
        throw EVatRegisterError(check.Message);
    // Refuses a locked month before a transaction is opened. The answer is not yet held, which is
    // why it is asked again inside.
    RequireOpenPeriod(e.CompanyId, e.Year, e.Month);

    const TDateTime now = Now();
    // An import's batch has just read the entry and checks its stored row under the write lock below; its
    // creation time is not written by an update.
    if (e.Id != 0 && !FInImportBatch) {
        TVatRegisterEntry stored;
        if (!FindById(e.Id, stored))
            throw EVatRegisterError(Format(QStringLiteral("Wpis ewidencji VAT o identyfikatorze %d nie istnieje."), e.Id));
        // An entry may move to another month but never to another company.
        if (stored.CompanyId != e.CompanyId)
            throw EVatRegisterError(QStringLiteral("Nie można przenieść wpisu ewidencji VAT do innej firmy."));
        // When the entry moves between months, the one it leaves must be open too: moving it from
        // March to April changes both registers.
        RequireOpenPeriod(stored.CompanyId, stored.Year, stored.Month);
        // The caller's creation time is replaced with the stored one, so an edit cannot alter it.
        e.CreatedAt = stored.CreatedAt;
    } else if (e.Id == 0) {
        e.CreatedAt = now;
    }
    e.ModifiedAt = now;

    InTransaction([&] {
        // Again under the write lock: a file sent from another workstation since the first check locks the month.
        RequireOpenPeriodHeld(e.CompanyId, e.Year, e.Month);
        // The stored row is read once more, since another user may have deleted or moved the entry
        // after the first check. An import batch has skipped that check and relies on this one
        // alone.
        if (e.Id != 0) {
            qint32 storedCompany = 0, storedYear = 0, storedMonth = 0;
            {
                auto q = PooledQuery(QStringLiteral("SELECT id_firma, rok, miesiac FROM rejestr_vat WHERE id = :id"));
                SetParamInt(*q, QStringLiteral("id"), e.Id);
                q->Open();
                if (q->Eof())
                    throw EVatRegisterError(Format(QStringLiteral("Wpis ewidencji VAT o identyfikatorze %d nie istnieje."), e.Id));
                // The values are copied out so that the block can close the query before the lock
                // check and the update run.
                storedCompany = q->Fields(0).AsInteger();
                storedYear = q->Fields(1).AsInteger();
                storedMonth = q->Fields(2).AsInteger();
            }
            if (storedCompany != e.CompanyId)
                throw EVatRegisterError(QStringLiteral("Nie można przenieść wpisu ewidencji VAT do innej firmy."));
            // Checks the month the entry is in at this moment, which need not be the one seen
            // before the transaction.
            RequireOpenPeriodHeld(storedCompany, storedYear, storedMonth);
            // Built once from EntryColumns, so a new column joins the update by itself. The
            // creation time is left out and keeps its stored value.
            static const QString update = [] {
                QStringList assignments;
                for (const QString& c : EntryColumns())
                    if (c != QLatin1String("data_utworzenia"))
                        assignments << c + QStringLiteral(" = :") + c;
                return QStringLiteral("UPDATE rejestr_vat SET ") + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = :id");
            }();
            auto q = PooledQuery(update);
            SetEntryParams(*q, e);
            SetParamInt(*q, QStringLiteral("id"), e.Id);
            q->ExecSQL();
            // The header and its amounts are written in the same transaction, so no reader finds
            // new amounts under an old header after a failure.
            SaveAmounts(e, true);
        } else {
            InsertEntry(e);
            SaveAmounts(e, false);
        }
    });

    // A single save hands back the entry as the database now holds it. A batch skips that read and
    // returns the normalized copy, which already has its id and times.
    if (FInImportBatch || !FindById(e.Id, AEntry))
        AEntry = e;
}

void TVatRegisterRepository::Delete(qint32 AId)
{
    RequireRegisterRight(upDelete);
    TVatRegisterEntry stored;
    // Deleting an entry that does not exist is no error; the call just ends.
    if (!FindById(AId, stored))
        return;
    RequireOpenPeriod(stored.CompanyId, stored.Year, stored.Month);
    InTransaction([&] {
        // Read again under the write lock: the entry may have moved or gone, and its month may have locked.
        qint32 company = 0, year = 0, month = 0;
        {
            auto q = NewQuery(QStringLiteral("SELECT id_firma, rok, miesiac FROM rejestr_vat WHERE id = :id"));
            SetParamInt(*q, QStringLiteral("id"), AId);
            q->Open();
            // The return leaves only the transaction's body, so an entry already deleted by
            // someone else also ends quietly.
            if (q->Eof())
                return;
            company = q->Fields(0).AsInteger();
            year = q->Fields(1).AsInteger();
            month = q->Fields(2).AsInteger();
        }
        // Uses the company and month just read, not those in stored, so an entry moved meanwhile
        // is judged by its new month.
        RequireOpenPeriodHeld(company, year, month);
        // The amounts go before their entry, so no amount row is left pointing to an entry that is
        // gone.
        for (const char* sql : {"DELETE FROM rejestr_vat_kwota WHERE id_rejestr_vat = :id", "DELETE FROM rejestr_vat WHERE id = :id"}) {
            auto q = NewQuery(QString::fromLatin1(sql));
            SetParamInt(*q, QStringLiteral("id"), AId);
            q->ExecSQL();
        }
    });
}

// ---- period lock ----------------------------------------------------------------------------------------

TVatPeriodLock TVatRegisterRepository::ReadPeriodLock(qint32 ACompanyId, qint32 AYear, qint32 AMonth, bool AHoldLock)
{
    if (FInImportBatch) {
        // Read once under the batch's write lock and held to its end: no file of the month can change meanwhile.
        const auto key = std::make_tuple(ACompanyId, AYear, AMonth);
        // The key holds the company as well as the month, so answers for different companies do
        // not mix.
        const auto kept = FBatchLocks.find(key);
        if (kept != FBatchLocks.end())
            return kept->second;
        // The flag is lowered so that the call below goes past this branch to the query; left up,
        // it would call itself without end. It is raised again on both ways out, also when the
        // read throws.
        FInImportBatch = false;
        TVatPeriodLock lock{};
        try {
            lock = ReadPeriodLock(ACompanyId, AYear, AMonth, true);
        } catch (...) {
            FInImportBatch = true;
            throw;
        }
        FInImportBatch = true;
        FBatchLocks.emplace(key, lock);
        return lock;
    }
    // Inside a write transaction on SQL Server the rows read are held, so no file of the month can be stored
    // or change its status until the write commits; SQLite's BEGIN IMMEDIATE already keeps other writers out.
    const QString hint = AHoldLock ? DbUpdateLockHint(*FConnection) : QString();
    // Files are read from the newest to the oldest, and only those of the 'PROD' environment can
    // lock a month. The third column, the reference number, shows whether a file was sent.
    auto q = PooledQuery(QStringLiteral("SELECT kod_statusu, korekta_otwarta, numer_referencyjny FROM rejestr_vat_jpk") + hint
                      + QStringLiteral(" WHERE id_firma = :id_firma AND rok = :rok AND miesiac = :miesiac AND srodowisko = 'PROD' "
                                       "ORDER BY id DESC"));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(*q, QStringLiteral("rok"), AYear);
    SetParamInt(*q, QStringLiteral("miesiac"), AMonth);
    // The first file that settles the question ends the loop. If the newest has status 400 and the
    // one before it has 200 with korekta_otwarta at 0, the newest is passed over and the month is
    // accepted.
    for (q->Open(); !q->Eof(); q->Next()) {
        const int status = q->Fields(0).AsInteger();
        // Status 200 decides at once, whatever older files say: the month is locked as accepted
        // unless korekta_otwarta is set, which opens it again.
        if (status == 200)
            return q->Fields(1).AsInteger() == 0 ? TVatPeriodLock::vplAccepted : TVatPeriodLock::vplOpen;
        const bool neverSent = q->Fields(2).AsString().trimmed().isEmpty();
        // A file without a reference number, or with status 300 or from 400 up, does not lock the
        // month, so the next older file is looked at.
        if (neverSent || status == 300 || status >= 400)
            continue;
        // A file with a reference number and any remaining status keeps the month locked until its
        // outcome is stored.
        return TVatPeriodLock::vplAwaitingUpo;
    }
    // Reached when the month has no file or only files that were passed over.
    return TVatPeriodLock::vplOpen;
}

TVatPeriodLock TVatRegisterRepository::PeriodLock(qint32 ACompanyId, qint32 AYear, qint32 AMonth)
{
    // Reads without holding the rows, so the answer may be out of date a moment later. Code about
    // to write asks RequireOpenPeriodHeld inside its transaction.
    return ReadPeriodLock(ACompanyId, AYear, AMonth, false);
}

bool TVatRegisterRepository::IsPeriodLocked(qint32 ACompanyId, qint32 AYear, qint32 AMonth)
{
    return PeriodLock(ACompanyId, AYear, AMonth) != TVatPeriodLock::vplOpen;
}

QString TVatRegisterRepository::LockReason(TVatPeriodLock ALock)
{
    switch (ALock) {
    case TVatPeriodLock::vplAccepted: return QStringLiteral("JPK_VAT przyjęty (UPO)");
    case TVatPeriodLock::vplAwaitingUpo: return QStringLiteral("JPK_VAT wysłany, czeka na UPO");
    case TVatPeriodLock::vplOpen: break;
    }
    // An open month has no reason, so the text is empty.
    return {};
}

QString TVatRegisterRepository::LockedMessage(TVatPeriodLock ALock, qint32 AYear, qint32 AMonth)
{
    switch (ALock) {
    case TVatPeriodLock::vplAccepted:
        // The month is padded to two digits: month 3 of 2024 is shown as 03.2024.
        return Format(QStringLiteral("Okres %.2d.%d jest zamknięty - JPK_VAT za ten miesiąc został przyjęty przez Ministerstwo Finansów "
                                     "(UPO). Zmiana ewidencji wymaga otwarcia okresu do korekty."),
                      AMonth, AYear);
    case TVatPeriodLock::vplAwaitingUpo:
        return Format(QStringLiteral("Okres %.2d.%d jest zamknięty - JPK_VAT za ten miesiąc wysłano do Ministerstwa Finansów i czeka na "
                                     "UPO. Sprawdź stan pliku w oknie JPK_VAT: po odrzuceniu pliku okres znów jest otwarty, a po "
                                     "przyjęciu (UPO) zmiana ewidencji wymaga otwarcia okresu do korekty."),
                      AMonth, AYear);
    case TVatPeriodLock::vplOpen: break;
    }
    return {};
}

void TVatRegisterRepository::RequireOpenPeriod(qint32 ACompanyId, qint32 AYear, qint32 AMonth)
{
    // The early check, made outside the write transaction so that a locked month is refused
    // cheaply. On its own it does not protect a write.
    const TVatPeriodLock lock = PeriodLock(ACompanyId, AYear, AMonth);
    if (lock != TVatPeriodLock::vplOpen)
        throw EVatRegisterLocked(LockedMessage(lock, AYear, AMonth));
}

void TVatRegisterRepository::RequireOpenPeriodHeld(qint32 ACompanyId, qint32 AYear, qint32 AMonth)
{
    // Meant to run inside a write transaction: the lock it takes lasts until that transaction
    // ends, so the answer still holds when the rows are written.
    const TVatPeriodLock lock = ReadPeriodLock(ACompanyId, AYear, AMonth, true);
    if (lock != TVatPeriodLock::vplOpen)
        throw EVatRegisterLocked(LockedMessage(lock, AYear, AMonth));
}

// ---- company VAT data -----------------------------------------------------------------------------------

IVatCompanyData& TVatRegisterRepository::CompanyData()
{
    // Created at first use and kept, so repositories that never ask for company VAT data do not
    // build it.
    if (!FCompanyData)
        FCompanyData = CreateVatCompanyData(FConnection);
    return *FCompanyData;
}

TDateTime TVatRegisterRepository::TransitionDate(qint32 ACompanyId) { return CompanyData().TransitionDate(ACompanyId); }

// Calls may nest, and each needs its EndSettingsCache. Until the outermost one ends, changed
// settings of the kept company are not seen.
void TVatRegisterRepository::BeginSettingsCache() { ++FSettingsCacheDepth; }

void TVatRegisterRepository::EndSettingsCache()
{
    --FSettingsCacheDepth;
    // Only the outermost end empties the cache. A surplus call is brought back to zero, so the
    // next begin still starts at depth 1.
    if (FSettingsCacheDepth <= 0) {
        FSettingsCacheDepth = 0;
        FSettingsCacheCompany = 0;
        FSettingsCache.clear();
    }
}

TVatSettingsList TVatRegisterRepository::CompanyVatSettings(qint32 ACompanyId)
{
    // The cache holds one company at a time; asking for another reads its settings and replaces
    // the list. Company zero is never answered from it, since zero marks an empty cache.
    if (FSettingsCacheDepth > 0 && FSettingsCacheCompany == ACompanyId && ACompanyId != 0)
        return FSettingsCache;
    // A true answer is kept; a false one is asked again, as the settings table may appear meanwhile.
    if (!FHasVatSettings)
        FHasVatSettings = CompanyData().HasVatSettings();
    // Without a settings table the list stays empty, and the callers read that as no cash method.
    TVatSettingsList list;
    if (FHasVatSettings)
        list = CompanyData().GetVatSettings(ACompanyId);
    if (FSettingsCacheDepth > 0) {
        // An empty list is kept as well, so a company without settings is not asked about again
        // within the cache's span.
        FSettingsCache = list;
        FSettingsCacheCompany = ACompanyId;
    }
    return list;
}

TDateTime TVatRegisterRepository::CashMethodStart(qint32 ACompanyId)
{
    TDateTime start = 0;
    // Takes the earliest start among the settings that use the cash method. If it applied from
    // 2020, was dropped in 2022 and returned in 2024, the answer is the 2020 day. With no such
    // settings it is zero.
    for (const TVatSettings& s : CompanyVatSettings(ACompanyId)) {
        if (!s.IsActiveTaxpayer() || !s.CashMethod)
            continue;
        const TDateTime from = DateOf(s.ValidFrom);
        if (start == 0 || from < start)
            start = from;
    }
    return start;
}

bool TVatRegisterRepository::IsCashMethodAt(qint32 ACompanyId, TDateTime ADay)
{
    const TVatSettingsList list = CompanyVatSettings(ACompanyId);
    // A negative index means that no settings apply on that day, and the answer is then false. The
    // index is tested before it is used on the list.
    const int i = TVatSettingsArrayHelper::IndexAt(list, ADay);
    return i >= 0 && list[static_cast<size_t>(i)].IsActiveTaxpayer() && list[static_cast<size_t>(i)].CashMethod;
}

// ---- import results -------------------------------------------------------------------------------------

QString ImportResultSummary(const TVatRegisterImportResult& AResult)
{
    // The three main counts are shown even when they are zero.
    QString text = Format(QStringLiteral("Dodano wpisów: %d, zaktualizowano: %d, pominięto faktur: %d."), AResult.Added, AResult.Updated,
                          static_cast<int>(AResult.Skipped.size()));
    // Removed entries and warnings get a sentence only when there are some, so an ordinary import
    // keeps a short message.
    if (AResult.Removed > 0)
        text += Format(QStringLiteral(" Usunięto nieaktualnych wpisów: %d."), AResult.Removed);
    if (!AResult.Warnings.isEmpty())
        text += Format(QStringLiteral(" Ostrzeżenia: %d."), static_cast<int>(AResult.Warnings.size()));
    return text;
}
