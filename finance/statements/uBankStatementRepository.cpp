/*
 * Keeps one company's imported bank statements and their operations in the database and records
 * how each operation was settled. Schema steps are registered while the program loads, and
 * CreateSchema runs them. Import stores operations whose keys are new, and the reading methods
 * extend one shared SELECT through ReadOperations, which fills records through either of two row
 * readers. Writers check the session right first; settling, skipping and reopening then pass
 * through UpdateOperationState, which changes a row only from the expected state. Documents
 * settled together live in a link table, and its sums decide how much of a payment is still
 * surplus.
 */
#include "finance/statements/uBankStatementRepository.h"

#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/data/SQLiteColumnTexts.h"
#include "platform/data/SQLiteRows.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A function, not a static: other units register the module while theirs are being initialised.
QString BankModuleKey()
{
    // RegisterBankStatementMigrations and CreateSchema must pass the same key, or MigrateModule
    // would be asked for a module that was not registered.
    return QStringLiteral("WyciagiBankowe");
}

// Amount columns share this type whatever the connection. Amounts are rounded to its two places by
// BankStored before they are bound, so a value compared in memory equals the one read back.
QString BankDec(const TDbConnection&)
{
    return QStringLiteral("DECIMAL(18,2)");
}

// The order of statements matters: wyciag refers to firma, which the company migrations supply,
// and wyciag_operacja refers to wyciag, so each parent table has to exist before its child.
void CreateBankStatementTablesV1(TDbConnection& C)
{
    // Both balance columns accept NULL on purpose: NULL means the file gave no balance, and
    // AdoptBalances later looks for exactly that. A zero would count as a known balance.
    C.ExecSQL(QStringLiteral("CREATE TABLE wyciag (id ") + DbIdentityKeyType(C, false) + QStringLiteral(", id_firma INTEGER NOT NULL, ")
              + QStringLiteral("rachunek ") + DbVarCharType(C, 34) + QStringLiteral(", referencja ") + DbVarCharType(C, 35)
              + QStringLiteral(", numer ") + DbVarCharType(C, 35) + QStringLiteral(", waluta ") + DbVarCharType(C, 3)
              + QStringLiteral(", data_od ") + DbDateTimeType(C) + QStringLiteral(", saldo_poczatkowe ") + BankDec(C)
              + QStringLiteral(", data_do ") + DbDateTimeType(C) + QStringLiteral(", saldo_koncowe ") + BankDec(C)
              + QStringLiteral(", plik ") + DbVarCharType(C, 260) + QStringLiteral(", wczytal ") + DbVarCharType(C, 50)
              + QStringLiteral(", data_wczytania ") + DbDateTimeType(C) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("CONSTRAINT fk_wyciag_firma FOREIGN KEY (id_firma) REFERENCES firma (id))"));
    // stan holds 1 for open, 2 for settled and 3 for skipped, and the CHECK refuses anything else.
    // BankStateCode and BankStateOfCode must stay in step with these numbers, as must the
    // conditions on stan written into the queries below.
    C.ExecSQL(QStringLiteral("CREATE TABLE wyciag_operacja (id ") + DbIdentityKeyType(C, false)
              + QStringLiteral(", id_wyciag INTEGER NOT NULL, id_firma INTEGER NOT NULL, klucz ") + DbVarCharType(C, 64)
              + QStringLiteral(" NOT NULL, data_waluty ") + DbDateTimeType(C) + QStringLiteral(" NOT NULL, data_ksiegowania ")
              + DbDateTimeType(C) + QStringLiteral(", kwota ") + BankDec(C) + QStringLiteral(" NOT NULL, storno SMALLINT DEFAULT 0 NOT NULL")
              + QStringLiteral(", kod ") + DbVarCharType(C, 10) + QStringLiteral(", typ ") + DbVarCharType(C, 4)
              + QStringLiteral(", referencja ") + DbVarCharType(C, 40) + QStringLiteral(", referencja_banku ") + DbVarCharType(C, 40)
              + QStringLiteral(", tytul ") + DbVarCharType(C, 512) + QStringLiteral(", kontrahent ") + DbVarCharType(C, 256)
              + QStringLiteral(", adres ") + DbVarCharType(C, 256) + QStringLiteral(", rachunek_kontrahenta ") + DbVarCharType(C, 34)
              + QStringLiteral(", szczegoly ") + DbTextType(C) + QStringLiteral(", mpp SMALLINT DEFAULT 0 NOT NULL, mpp_vat ") + BankDec(C)
              + QStringLiteral(", mpp_nip ") + DbVarCharType(C, 30) + QStringLiteral(", mpp_faktura ") + DbVarCharType(C, 256)
              + QStringLiteral(", stan SMALLINT DEFAULT 1 NOT NULL, rodzaj_dokumentu SMALLINT, id_dokumentu INTEGER, id_zaplaty INTEGER")
              + QStringLiteral(", dokument ") + DbVarCharType(C, 256) + QStringLiteral(", rozliczyl ") + DbVarCharType(C, 50)
              + QStringLiteral(", data_rozliczenia ") + DbDateTimeType(C)
              + QStringLiteral(", CONSTRAINT fk_wyciag_operacja_wyciag FOREIGN KEY (id_wyciag) REFERENCES wyciag (id)"
                               ", CONSTRAINT fk_wyciag_operacja_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"
                               ", CONSTRAINT ck_wyciag_operacja_stan CHECK (stan BETWEEN 1 AND 3))"));
    // Operation keys are unique within a company, not across companies. This backs up the lookup
    // in OperationExists: if two workstations import the same file at once and both find a key
    // missing, the second insert fails instead of storing the operation twice.
    C.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX ux_wyciag_operacja_klucz ON wyciag_operacja (id_firma, klucz)"));
    // Serves the lists that filter one company's operations by state, such as the open ones.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_wyciag_operacja_stan ON wyciag_operacja (id_firma, stan)"));
}

// The added columns accept NULL and have no default, so operations stored before this step read as
// not checked: a NULL bl_status comes back as 0 and becomes bwsNone.
void AddBankWhiteListColumnsV2(TDbConnection& C)
{
    const QStringList columns{QStringLiteral("bl_status SMALLINT"),
                              QStringLiteral("bl_nip ") + DbVarCharType(C, 30),
                              QStringLiteral("bl_wartosc ") + BankDec(C),
                              QStringLiteral("bl_data_sprawdzenia ") + DbDateTimeType(C),
                              QStringLiteral("bl_dowod ") + DbVarCharType(C, 100),
                              QStringLiteral("bl_opis ") + DbVarCharType(C, 256),
                              QStringLiteral("bl_sprawdzil ") + DbVarCharType(C, 50),
                              QStringLiteral("zaw_nr_data ") + DbDateTimeType(C),
                              QStringLiteral("zaw_nr_zlozyl ") + DbVarCharType(C, 50)};
    // One column per statement and ADD without the word COLUMN is a form that both SQLite and SQL
    // Server accept.
    for (const QString& c : columns)
        C.ExecSQL(QStringLiteral("ALTER TABLE wyciag_operacja ADD ") + c);
    // Supports ForDocument, which looks up a company's operations by document kind and id.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_wyciag_operacja_dokument ON wyciag_operacja (id_firma, rodzaj_dokumentu, id_dokumentu)"));
}

// These columns also accept NULL. For older rows the foreign amount reads as zero, its currency as
// empty, and powiazana as not linked.
void AddBankPaymentCurrencyColumnsV3(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE wyciag_operacja ADD kwota_waluta ") + BankDec(C));
    C.ExecSQL(QStringLiteral("ALTER TABLE wyciag_operacja ADD waluta_platnosci ") + DbVarCharType(C, 3));
    C.ExecSQL(QStringLiteral("ALTER TABLE wyciag_operacja ADD powiazana SMALLINT"));
}

// Holds one row per document when an operation is settled by several. The table has no id_firma of
// its own, so queries and deletes must reach the company through wyciag_operacja, as Links and
// DeleteLinks do.
void CreateBankOperationDocumentsV4(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("CREATE TABLE wyciag_operacja_dokument (id ") + DbIdentityKeyType(C, false)
              + QStringLiteral(", id_wyciag_operacja INTEGER NOT NULL, kolejnosc SMALLINT NOT NULL, rodzaj_dokumentu SMALLINT NOT NULL"
                               ", id_dokumentu INTEGER NOT NULL, id_zaplaty INTEGER, kwota ")
              + BankDec(C) + QStringLiteral(" NOT NULL, dokument ") + DbVarCharType(C, 256) + QStringLiteral(", numer_ksef ")
              + DbVarCharType(C, 35) + QStringLiteral(", identyfikator_zbiorczy ") + DbVarCharType(C, 256)
              + QStringLiteral(", CONSTRAINT fk_wyciag_operacja_dokument_operacja FOREIGN KEY (id_wyciag_operacja) "
                               "REFERENCES wyciag_operacja (id))"));
    // Matches how Links reads the table: by operation, then by kolejnosc, the position given when
    // the rows were written.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_wyciag_operacja_dokument_operacja ON wyciag_operacja_dokument (id_wyciag_operacja, kolejnosc)"));
    // Supports the EXISTS branch of ForDocument, which starts from a document rather than from an
    // operation.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_wyciag_operacja_dokument_rodzaj ON wyciag_operacja_dokument (rodzaj_dokumentu, id_dokumentu)"));
}

// nadwyzka tells two sorts of row apart: NULL for a document the payment settles, a value for a
// part of the surplus. The sums in kOperationSelect and the delete in DeleteSurplusLinks both test
// for NULL, so a plain document row must not carry a value here.
void AddBankSurplusColumnsV5(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE wyciag_operacja_dokument ADD nadwyzka SMALLINT"));
    C.ExecSQL(QStringLiteral("ALTER TABLE wyciag_operacja_dokument ADD data_nadwyzki ") + DbDateTimeType(C));
    C.ExecSQL(QStringLiteral("ALTER TABLE wyciag_operacja_dokument ADD rozliczyl ") + DbVarCharType(C, 50));
    C.ExecSQL(QStringLiteral("ALTER TABLE wyciag_operacja_dokument ADD data_rozliczenia ") + DbDateTimeType(C));
}

const bool kBankStatementMigrationsRegistered = RegisterBankStatementMigrations();

// An amount as its DECIMAL(18,2) column holds it, on every engine alike.
Currency BankStored(Currency AValue)
{
    // Rounding happens before binding rather than being left to the database, since engines differ
    // in how they enforce a DECIMAL scale; SQLite does not enforce it at all.
    return AValue.Round(2);
}

// A missing column gives zero. The value is rounded on reading too, because an engine that stores
// the amount as a floating number may return slightly more or less than two decimals.
Currency BankFieldCurrency(const TDbField* AField)
{
    return AField ? AField->AsCurrency().Round(2) : Currency();
}

// Used where an UPDATE by id and company matched no row. An id that belongs to another company
// gets the same message as one that does not exist.
QString BankNotFoundMessage(qint32 AId)
{
    return Format(QStringLiteral("Operacja o identyfikatorze %d nie istnieje w tej firmie."), AId);
}

// Any code other than 2 or 3 counts as open, including the 0 that a NULL or a missing column reads
// as.
TBankOperationState BankStateOfCode(int ACode)
{
    switch (ACode) {
    case 2: return bosSettled;
    case 3: return bosSkipped;
    default: return bosOpen;
    }
}

// The inverse of BankStateOfCode, correct only while the enum runs open 0, settled 1, skipped 2:
// bosSettled gives 1 + 1 = 2. Reordering the enum would change the meaning of stored rows.
int BankStateCode(TBankOperationState AState)
{
    return static_cast<int>(AState) + 1;
}

// The file's own name: a path from another system keeps its folders after a backslash.
QString BankFileNameOnly(const QString& AFileName)
{
    // On a system where the backslash is no separator, QFileInfo returns "C:\bank\may.sta" whole;
    // the last backslash is at 7, so the text from 8, "may.sta", remains. With no backslash
    // lastIndexOf gives -1, and the name is kept from position 0.
    const QString name = QFileInfo(AFileName).fileName();
    return name.mid(name.lastIndexOf(u'\\') + 1);
}

// BankOperationColumns parses this text, so its shape is a rule: it begins with "SELECT ", columns
// are separated by a comma and one space, no column expression contains that separator, and the
// first " FROM " ends the list. It also ends inside a WHERE so that callers can append " AND ...".
// The LEFT JOIN keeps operations without links, whose link totals are then NULL. A link with
// id_dokumentu 0 adds to kwota_dokumentow but not to liczba_dokumentow.
const QString kOperationSelect = QStringLiteral(
    "SELECT o.id, o.id_wyciag, o.klucz, o.data_waluty, o.data_ksiegowania, o.kwota, o.storno, o.kod, o.typ, o.referencja, "
    "o.referencja_banku, o.tytul, o.kontrahent, o.adres, o.rachunek_kontrahenta, o.szczegoly, o.mpp, o.mpp_vat, o.mpp_nip, "
    "o.mpp_faktura, o.stan, o.rodzaj_dokumentu, o.id_dokumentu, o.id_zaplaty, o.dokument, o.rozliczyl, o.data_rozliczenia, "
    "o.bl_status, o.bl_nip, o.bl_wartosc, o.bl_data_sprawdzenia, o.bl_dowod, o.bl_opis, o.bl_sprawdzil, o.zaw_nr_data, "
    "o.zaw_nr_zlozyl, o.kwota_waluta, o.waluta_platnosci, o.powiazana, w.rachunek, w.waluta, w.numer AS wyciag_numer, "
    "w.data_od AS wyciag_data_od, w.data_do AS wyciag_data_do, d.liczba_dokumentow, d.identyfikator_zbiorczy, "
    "d.kwota_dokumentow, d.liczba_nadwyzki, d.kwota_nadwyzki "
    "FROM wyciag_operacja o JOIN wyciag w ON w.id = o.id_wyciag "
    "LEFT JOIN (SELECT id_wyciag_operacja, COUNT(CASE WHEN id_dokumentu <> 0 THEN 1 END) AS liczba_dokumentow, "
    "MAX(identyfikator_zbiorczy) AS identyfikator_zbiorczy, SUM(kwota) AS kwota_dokumentow, "
    "COUNT(CASE WHEN nadwyzka IS NOT NULL THEN 1 END) AS liczba_nadwyzki, "
    "SUM(CASE WHEN nadwyzka IS NOT NULL THEN kwota END) AS kwota_nadwyzki "
    "FROM wyciag_operacja_dokument GROUP BY id_wyciag_operacja) d ON d.id_wyciag_operacja = o.id "
    "WHERE o.id_firma = :id_firma");

// Relies on the alias o of kOperationSelect. Links with id_dokumentu 0 do not count, which is the
// same test as in liczba_dokumentow, so an operation it accepts is one that IsCollective accepts.
const QString kHasDocumentLink = QStringLiteral(
    "EXISTS (SELECT 1 FROM wyciag_operacja_dokument x WHERE x.id_wyciag_operacja = o.id AND x.id_dokumentu <> 0)");

// The fields of an operation query by name through TDbRow; the queries of operations and of their links
// share the readers, so a column a query lacks reads as empty.
struct TBankOperationFields {
    explicit TBankOperationFields(const TDbQuery& Q) : Row(Q) {}
    // A null pointer for a column the query lacks is what the readers below turn into empty text,
    // zero or no date.
    const TDbField* operator[](const char* AName) const { return Row.FindField(AName); }
    QString Text(const char* AName) const
    {
        const TDbField* f = (*this)[AName];
        return f ? f->AsString() : QString();
    }
    qint32 Int(const char* AName) const
    {
        const TDbField* f = (*this)[AName];
        return f ? f->AsInteger() : 0;
    }
    TDateTime Date(const char* AName) const
    {
        const TDbField* f = (*this)[AName];
        // Zero stands for no date throughout the records; IsPending and ZawNrInTime, for instance,
        // compare ZawNrDate with it.
        return f && !f->IsNull() ? f->AsDateTime() : 0;
    }
    TBankText BankText(const char* AName) const { return Text(AName); }
    Currency Money(const char* AName) const { return BankFieldCurrency((*this)[AName]); }
    // Separates a stored 0 from NULL or an absent column, which Int reports as 0 alike.
    bool Has(const char* AName) const
    {
        const TDbField* f = (*this)[AName];
        return f && !f->IsNull();
    }
    // Built once per query, after Open, and then reused for each row while the query moves on.
    TDbRow Row;
};

// The columns of kOperationSelect by the names SQLite gives them (an alias, else the column's own name).
const QStringList& BankOperationColumns()
{
    // Worked out once, on the first call. By then kOperationSelect has been initialised, which a
    // namespace-level constant used from another unit's initialisation could not promise.
    static const QStringList columns = [] {
        // 7 is the length of "SELECT ", and the cut stops at the first " FROM ". An item's
        // position in the resulting list is its column index in the SQLite result, so dropping or
        // splitting an item would shift the columns after it.
        const QString list = kOperationSelect.mid(7, kOperationSelect.indexOf(QStringLiteral(" FROM ")) - 7);
        QStringList r;
        for (const QString& item : list.split(QStringLiteral(", "))) {
            const qsizetype as = item.indexOf(QStringLiteral(" AS "));
            // "w.numer AS wyciag_numer" gives "wyciag_numer", since 4 is the length of " AS ";
            // "o.id" has no alias and gives "id", the part after the dot.
            r << (as >= 0 ? item.mid(as + 4) : item.mid(item.lastIndexOf(u'.') + 1)).trimmed();
        }
        return r;
    }();
    return columns;
}

// UTF-8 as QString::fromUtf8 gives it, for text that is well formed (no stray, overlong or surrogate
// sequence, no byte order mark): false for anything else, which the caller hands to Qt. AOut has room for
// ASize units (UTF-16 never needs more units than UTF-8 has bytes).
bool BankReadUtf8(const unsigned char* AText, qsizetype ASize, char16_t* AOut, qsizetype& AWritten)
{
    // True when the byte lies inside the text and has the form 10xxxxxx. The bounds test comes
    // first, so a sequence cut off at the end is refused without reading past it.
    const auto tail = [&](qsizetype AAt) { return AAt < ASize && (AText[AAt] & 0xC0) == 0x80; };
    qsizetype i = 0, w = 0;
    while (i < ASize) {
        const unsigned char c = AText[i];
        // ASCII takes one byte and becomes one unit unchanged.
        if (c < 0x80) {
            AOut[w++] = c;
            ++i;
        } else if (c >= 0xC2 && c < 0xE0 && tail(i + 1)) {
            AOut[w++] = static_cast<char16_t>(((c & 0x1F) << 6) | (AText[i + 1] & 0x3F));
            i += 2;
        } else if (c >= 0xE0 && c < 0xF0 && tail(i + 1) && tail(i + 2)) {
            // Three bytes carry 4 + 6 + 6 bits: E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC, the
            // euro sign.
            const char32_t u = ((c & 0x0F) << 12) | ((AText[i + 1] & 0x3F) << 6) | (AText[i + 2] & 0x3F);
            // Below 0x800 the form is overlong, D800 to DFFF are surrogates, which UTF-8 may not
            // contain, and FEFF is the byte order mark. All of these are left to Qt, whose result
            // for them differs from a plain copy.
            if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFEFF)
                return false;
            AOut[w++] = static_cast<char16_t>(u);
            i += 3;
        } else if (c >= 0xF0 && c < 0xF5 && tail(i + 1) && tail(i + 2) && tail(i + 3)) {
            // Four bytes can encode values outside what this length is for: below 0x10000 is
            // overlong and above 0x10FFFF is not Unicode.
            const char32_t u = ((c & 0x07) << 18) | ((AText[i + 1] & 0x3F) << 12) | ((AText[i + 2] & 0x3F) << 6) | (AText[i + 3] & 0x3F);
            if (u < 0x10000 || u > 0x10FFFF)
                return false;
            // The value is split into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
            // upper ten bits give D83D and lower ten DE00. Four bytes thus become two units,
            // within the room promised.
            AOut[w++] = static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10));
            AOut[w++] = static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
            i += 4;
        } else {
            // Reached by a stray continuation byte, by a lead byte outside the accepted ranges and
            // by a sequence with too few continuation bytes.
            return false;
        }
    }
    // Set on success only. After a false result AOut may hold part of the text, which the caller
    // must ignore.
    AWritten = w;
    return true;
}

// The texts of one read written one after another into shared blocks of UTF-16, each text a slice of its
// block as a QString shares one: the operations' texts then cost no allocation and no header each, and a
// block is freed with the last text in it.
class TBankReadTextBlocks {
public:
    // AUtf8 (not empty) as a slice, or false for a text the caller reads the usual way.
    bool Add(QByteArrayView AUtf8, TBankText& AText)
    {
        constexpr qsizetype blockSize = 32 * 1024 - 16; // 64 KiB with the header, below malloc's mmap threshold
        const qsizetype size = AUtf8.size();
        // A text longer than a quarter of a block, 8188 bytes, is refused. That bounds the waste:
        // when a new block is started because a text does not fit, at most 8188 of the old block's
        // 32752 units are left unused. The empty text is refused too, as it needs no slice.
        if (size == 0 || size > blockSize / 4)
            return false;
        // The byte count is an upper bound for the units, and one more is needed for the closing
        // zero. Replacing FBlock does not free the old block while texts read from it still hold
        // references.
        if (FLeft < size + 1) {
            FBlock = QString(blockSize, Qt::Uninitialized);
            // Written through this pointer only: the QString is shared from here on and never changed as one.
            FAt = reinterpret_cast<char16_t*>(FBlock.data());
            FLeft = blockSize;
        }
        qsizetype written = 0;
        // On failure FAt and FLeft have not moved, so the next text simply overwrites what was
        // half written.
        if (!BankReadUtf8(reinterpret_cast<const unsigned char*>(AUtf8.data()), size, FAt, written))
            return false;
        // Ended by a zero as every QString is, for callers of utf16() that read up to it.
        FAt[written] = 0;
        // data_ptr gives the block's header without detaching. A detach here would copy the whole
        // block and leave FAt pointing into the old one.
        QString::DataPointer& block = FBlock.data_ptr();
        // The DataPointer built on the next line takes over one reference without adding it, so it
        // is added here first. Without this, the slice's destruction would release a reference it
        // did not own, and the block could be freed while in use.
        block.d_ptr()->ref();
        AText = TBankText(QString(QString::DataPointer(block.d_ptr(), FAt, written)));
        // Moves past the text and its zero: three letters use 4 units, leaving 32748 of a fresh
        // block's 32752.
        FAt += written + 1;
        FLeft -= written + 1;
        return true;
    }

private:
    // Holds a reference to the block being filled, so that it stays alive even when no text in it
    // is kept.
    QString FBlock;
    // The next free unit in FBlock. It starts as null, but FLeft is then 0, so the first accepted
    // text allocates a block before anything is written.
    char16_t* FAt = nullptr;
    qsizetype FLeft = 0;
};

// The same readers over the rows of kOperationSelect read straight from SQLite's statement: a window reads
// every operation of the company on each reload, and a value made per column was much of that time.
struct TBankOperationRows {
    explicit TBankOperationRows(const TSQLiteRows& ARows) : Rows(ARows) {}
    // Every row asks for the same names in the same order: the next entry is tried first, as in TDbRow.
    size_t Entry(const char* AName) const
    {
        // The pointer test is the quick path for the same literal asked again. The text comparison
        // covers an equal name at another address, since the language does not promise that equal
        // literals share one.
        const auto same = [AName](const TEntry& AEntry) { return AEntry.Name == AName || std::strcmp(AEntry.Text.c_str(), AName) == 0; };
        // After a row's last field Next stands at the end of the list, so the first name of the
        // next row misses here, is found by the scan at index 0, and sets Next to 1; the fields
        // after it then match directly.
        if (Next < Entries.size() && same(Entries[Next]))
            return Next++;
        for (size_t i = 0; i < Entries.size(); ++i)
            if (same(Entries[i])) {
                Next = i + 1;
                return i;
            }
        // Runs once per name, on its first use. A name that is not in the SELECT is remembered
        // with column -1, and the readers return an empty value for it.
        const int column = static_cast<int>(BankOperationColumns().indexOf(QLatin1String(AName)));
        Entries.push_back({AName, AName, column, {}});
        Next = Entries.size();
        return Entries.size() - 1;
    }
    int Column(const char* AName) const { return Entries[Entry(AName)].Column; }
    // The statement's texts (account, currency, number) and who settled repeat from row to row: a text equal
    // to the column's previous one shares its QString.
    QString Text(const char* AName) const
    {
        // Entry may grow the vector and move its entries, so the reference is taken from the index
        // it returns and is not kept across another call of Entry.
        TEntry& e = Entries[Entry(AName)];
        return e.Column < 0 ? QString() : e.Texts.Get(Rows, e.Column);
    }
    TBankText BankText(const char* AName) const
    {
        const int c = Column(AName);
        if (c < 0)
            return {};
        // Texts here is the struct's block writer, not the per-column cache of the same name in
        // TEntry. Operation texts mostly differ from row to row, so they go into shared blocks;
        // when TextBytes or Add declines a value, the ordinary conversion below handles it.
        QByteArrayView bytes;
        TBankText r;
        if (Rows.TextBytes(c, bytes) && Texts.Add(bytes, r))
            return r;
        return Rows.AsString(c);
    }
    qint32 Int(const char* AName) const
    {
        const int c = Column(AName);
        return c >= 0 ? Rows.AsInteger(c) : 0;
    }
    TDateTime Date(const char* AName) const
    {
        const int c = Column(AName);
        return c >= 0 ? Rows.AsDateTime(c) : 0; // NULL reads as the zero date
    }
    Currency Money(const char* AName) const
    {
        const int c = Column(AName);
        // Rounded as in BankFieldCurrency, so both readers give the same amount for the same row.
        return c >= 0 ? Rows.AsCurrency(c).Round(2) : Currency();
    }
    bool Has(const char* AName) const
    {
        const int c = Column(AName);
        return c >= 0 && !Rows.IsNull(c);
    }
    // A reference, so the rows object must outlive this reader; in ReadOperations both are locals
    // and the rows are declared first.
    const TSQLiteRows& Rows;
    struct TEntry {
        const char* Name; // the caller's pointer, compared first
        // Own copy of the name, which lets same() match a literal that has equal text but another
        // address.
        std::string Text;
        int Column;
        TSQLiteColumnTexts Texts;
    };
    // Mutable because the readers are const to their callers while they fill this cache and move
    // Next. One instance therefore serves a single loop over rows at a time.
    mutable std::vector<TEntry> Entries;
    mutable size_t Next = 0;
    mutable TBankReadTextBlocks Texts;
};

// Into AOperation, a new one: made in place in the list, with nothing moved or destroyed after.
template <typename TFields>
void ReadStoredBankOperation(const TFields& F, TStoredBankOperation& s)
{
    // The field names are requested through either reader and must match the names or aliases in
    // kOperationSelect. A misspelt name raises no error; it just reads as empty.
    s.Id = F.Int("id");
    s.StatementId = F.Int("id_wyciag");
    s.Account = F.Text("rachunek");
    s.CurrencyCode = F.Text("waluta");
    TBankOperation& op = s.Operation;
    // Operation texts are requested with BankText and the repeating ones with Text. With the
    // SQLite reader this picks between shared blocks and a comparison with the previous row; with
    // the other reader both give the same content.
    op.Key = F.BankText("klucz");
    op.ValueDate = F.Date("data_waluty");
    op.BookingDate = F.Date("data_ksiegowania");
    op.Amount = F.Money("kwota");
    op.Reversal = F.Int("storno") != 0;
    op.Code = F.BankText("kod");
    op.TransactionType = F.BankText("typ");
    op.Reference = F.BankText("referencja");
    op.BankReference = F.BankText("referencja_banku");
    op.Title = F.BankText("tytul");
    op.CounterpartyName = F.BankText("kontrahent");
    op.CounterpartyAddress = F.BankText("adres");
    op.CounterpartyAccount = F.BankText("rachunek_kontrahenta");
    op.Details = F.BankText("szczegoly");
    op.SplitPayment = F.Int("mpp") != 0;
    op.SplitVat = F.Money("mpp_vat");
    op.SplitTaxId = F.BankText("mpp_nip");
    op.SplitInvoice = F.BankText("mpp_faktura");
    op.ForeignAmount = F.Money("kwota_waluta");
    op.ForeignCurrency = F.BankText("waluta_platnosci");
    s.State = BankStateOfCode(F.Int("stan"));
    s.DocumentKind = BankDocumentKindOfCode(F.Int("rodzaj_dokumentu"));
    s.DocumentId = F.Int("id_dokumentu");
    s.PaymentId = F.Int("id_zaplaty");
    // Only 1 counts as linked, so NULL in rows older than the column reads as false.
    s.Linked = F.Int("powiazana") == 1;
    s.DocumentText = F.Text("dokument");
    s.SettledBy = F.Text("rozliczyl");
    s.SettledAt = F.Date("data_rozliczenia");
    const int status = F.Int("bl_status");
    // The stored number is checked before the cast, so an unknown status becomes bwsNone rather
    // than an enum value that BankWhiteListStatusText would answer with an exception.
    s.WhiteList.Status = status >= 1 && status <= 6 ? static_cast<TBankWhiteListStatus>(status) : bwsNone;
    s.WhiteList.TaxId = F.Text("bl_nip");
    s.WhiteList.Value = F.Money("bl_wartosc");
    s.WhiteList.CheckedAt = F.Date("bl_data_sprawdzenia");
    s.WhiteList.Evidence = F.Text("bl_dowod");
    s.WhiteList.Message = F.Text("bl_opis");
    s.WhiteList.CheckedBy = F.Text("bl_sprawdzil");
    s.WhiteList.ZawNrDate = F.Date("zaw_nr_data");
    s.WhiteList.ZawNrBy = F.Text("zaw_nr_zlozyl");
    s.StatementNumber = F.Text("wyciag_numer").trimmed();
    s.StatementDateFrom = F.Date("wyciag_data_od");
    s.StatementDateTo = F.Date("wyciag_data_do");
    s.CollectiveId = F.Text("identyfikator_zbiorczy").trimmed();
    // The totals are NULL for an operation without links, and the record then keeps its initial
    // count. With links of 600 and 300 to documents and one of 40 with id_dokumentu 0 marked as
    // surplus, the count is 2, CollectiveAmount 940, SurplusCount 1 and SurplusAmount 40.
    if (F.Has("liczba_dokumentow"))
        s.DocumentCount = F.Int("liczba_dokumentow");
    s.CollectiveAmount = F.Money("kwota_dokumentow");
    if (F.Has("liczba_nadwyzki"))
        s.SurplusCount = F.Int("liczba_nadwyzki");
    s.SurplusAmount = F.Money("kwota_nadwyzki");
}

// Serves the rows of Links, which selects d.*; the column names are those of
// wyciag_operacja_dokument.
TBankOperationLink ReadBankOperationLink(const TBankOperationFields& F)
{
    TBankOperationLink l;
    l.OperationId = F.Int("id_wyciag_operacja");
    l.Kind = BankDocumentKindOfCode(F.Int("rodzaj_dokumentu"));
    l.DocumentId = F.Int("id_dokumentu");
    l.PaymentId = F.Int("id_zaplaty");
    l.Amount = BankFieldCurrency(F["kwota"]);
    l.DocumentText = F.Text("dokument");
    l.KsefNumber = F.Text("numer_ksef");
    l.CollectiveId = F.Text("identyfikator_zbiorczy");
    const int surplus = F.Int("nadwyzka");
    // NULL reads as 0 and gives bskNone, an ordinary document row. Values outside 1 to 3 are
    // treated the same way.
    l.Surplus = surplus >= 1 && surplus <= 3 ? static_cast<TBankSurplusKind>(surplus) : bskNone;
    l.SurplusDate = F.Date("data_nadwyzki");
    l.SettledBy = F.Text("rozliczyl");
    l.SettledAt = F.Date("data_rozliczenia");
    return l;
}

// The statement's number, reference, currency, days and balances (NULL when the file gave none).
void BindStatementHead(TDbQuery& q, const TBankStatement& AStatement)
{
    SetParamTrimmedText(q, QStringLiteral("numer"), AStatement.Number, 35);
    SetParamTrimmedText(q, QStringLiteral("referencja"), AStatement.Reference, 35);
    SetParamTrimmedText(q, QStringLiteral("waluta"), AStatement.CurrencyCode.toUpper(), 3);
    SetParamDate(q, QStringLiteral("data_od"), AStatement.OpeningDate);
    SetParamDate(q, QStringLiteral("data_do"), AStatement.ClosingDate);
    // An absent opening balance must be stored as NULL, not as 0.00: AdoptBalances fills in
    // balances only where both columns are NULL.
    if (AStatement.HasOpening)
        SetParamCurrency(q, QStringLiteral("saldo_poczatkowe"), BankStored(AStatement.OpeningBalance));
    else
        SetParamNull(q, QStringLiteral("saldo_poczatkowe"), TFieldType::Bcd);
    if (AStatement.HasClosing)
        SetParamCurrency(q, QStringLiteral("saldo_koncowe"), BankStored(AStatement.ClosingBalance));
    else
        SetParamNull(q, QStringLiteral("saldo_koncowe"), TFieldType::Bcd);
}

} // namespace

// May be called repeatedly and from several units: the steps are added only if the module is not
// yet known. It runs while the program's globals are being initialised, so it should not depend on
// globals of other units.
bool RegisterBankStatementMigrations()
{
    RegisterCompanyMigrations(); // wyciag refers to firma
    TDbMigrator& m = TDbMigrator::Global();
    if (!m.HasModule(BankModuleKey())) {
        // Later steps build on earlier ones: 2 and 3 alter the wyciag_operacja of step 1, 4 refers
        // to it, and 5 alters the table that 4 creates. The version numbers have to keep that
        // order.
        m.AddProc(BankModuleKey(), 1, QStringLiteral("Wyciągi bankowe i ich operacje"), CreateBankStatementTablesV1);
        m.AddProc(BankModuleKey(), 2, QStringLiteral("Wyciągi bankowe - biała lista dla wydatków powyżej 15 000 zł i ZAW-NR"),
                  AddBankWhiteListColumnsV2);
        m.AddProc(BankModuleKey(), 3, QStringLiteral("Wyciągi bankowe - kwota w walucie płatności i powiązanie z zapisem w programie"),
                  AddBankPaymentCurrencyColumnsV3);
        m.AddProc(BankModuleKey(), 4,
                  QStringLiteral("Wyciągi bankowe - rozliczenie operacji kilkoma fakturami (identyfikator zbiorczy KSeF)"),
                  CreateBankOperationDocumentsV4);
        m.AddProc(BankModuleKey(), 5,
                  QStringLiteral("Wyciągi bankowe - rozliczenie nadwyżki operacji rozliczonej zbiorczo (zaliczenie na fakturę, zwrot, odsetki)"),
                  AddBankSurplusColumnsV5);
    }
    return true;
}

// The texts also complete the sentence "Operacja jest już ..." in UpdateOperationState, hence the
// lower case and the feminine forms. A value outside the enum throws instead of showing an empty
// state.
QString BankOperationStateText(TBankOperationState AState)
{
    switch (AState) {
    case bosOpen: return QStringLiteral("do rozliczenia");
    case bosSettled: return QStringLiteral("rozliczona");
    case bosSkipped: return QStringLiteral("pominięta");
    }
    throw EBankStatementRepositoryError(Format(QStringLiteral("Nieznany stan operacji: %d."), static_cast<int>(AState)));
}

// An operation that was not checked has empty text, so a list shows nothing for it. bwsUnchecked
// is a different case with a text of its own, and IsPending counts it as still to be dealt with.
QString BankWhiteListStatusText(TBankWhiteListStatus AStatus)
{
    switch (AStatus) {
    case bwsNone: return {};
    case bwsListed: return QStringLiteral("na wykazie");
    case bwsNotListed: return QStringLiteral("SPOZA WYKAZU");
    case bwsNotActive: return QStringLiteral("odbiorca nie jest czynnym podatnikiem VAT");
    case bwsNoTaxId: return QStringLiteral("brak NIP-u odbiorcy");
    case bwsUnchecked: return QStringLiteral("nie sprawdzono");
    case bwsBelowLimit: return QStringLiteral("poniżej 15 000 zł");
    }
    throw EBankStatementRepositoryError(Format(QStringLiteral("Nieznany wynik białej listy: %d."), static_cast<int>(AStatus)));
}

// AIncome matters for a refund only: surplus on money received goes back to the counterparty,
// while surplus on money paid out comes back from it.
QString BankSurplusKindText(TBankSurplusKind AKind, bool AIncome)
{
    switch (AKind) {
    case bskNone: return {};
    case bskInvoice: return QStringLiteral("zaliczenie na fakturę");
    case bskRefund: return AIncome ? QStringLiteral("zwrot do kontrahenta") : QStringLiteral("zwrot od kontrahenta");
    case bskOther: return QStringLiteral("odsetki / inne");
    }
    throw EBankStatementRepositoryError(Format(QStringLiteral("Nieznany rodzaj nadwyżki: %d."), static_cast<int>(AKind)));
}

// Looks at the status alone, so it stays true after the notice has been recorded; IsPending is the
// one that also takes ZawNrDate into account.
bool TBankWhiteListInfo::NeedsZawNr() const
{
    return Status == bwsNotListed;
}

// A recorded date clears only the bwsNotListed case. A missing tax id or an unchecked recipient
// stays pending until SaveWhiteList stores another status.
bool TBankWhiteListInfo::IsPending() const
{
    return (Status == bwsNotListed && ZawNrDate == 0) || Status == bwsNoTaxId || Status == bwsUnchecked;
}

// Compares whole days and includes the deadline itself: with a deadline on the 10th, a date of the
// 10th at 23:50 is in time and one on the 11th is not. Without a recorded date the answer is
// false.
bool TBankWhiteListInfo::ZawNrInTime(TDateTime ADeadline) const
{
    return ZawNrDate > 0 && DateOf(ADeadline) >= DateOf(ZawNrDate);
}

// An empty currency means PLN, and " eur " becomes "EUR". CurrencyCode itself is left as stored.
QString TStoredBankOperation::CurrencyOrPln() const
{
    const QString c = CurrencyCode.trimmed().toUpper();
    return c.isEmpty() ? QStringLiteral("PLN") : c;
}

// DocumentCount comes from the link table, so an operation settled by MarkSettled with a single
// document is not collective, and both surplus methods return zero for it.
bool TStoredBankOperation::IsCollective() const
{
    return DocumentCount > 0;
}

// What the links do not cover yet. The sign is dropped because link amounts are compared as
// positive: a payment of -1000 with links of 600 and 300 leaves 100, and a further surplus link of
// 40 leaves 60. When the links exceed the payment the result is zero, not negative.
Currency TStoredBankOperation::UnsettledSurplus() const
{
    if (!IsCollective())
        return {};
    const Currency rest = Operation.Amount.Abs() - CollectiveAmount;
    return rest > Currency() ? rest : Currency();
}

// The surplus as it was before any of it was settled: surplus links are taken back out of the
// linked sum. With -1000, documents of 900 and a surplus link of 40 it gives 1000 - (940 - 40) =
// 100, while UnsettledSurplus gives 60.
Currency TStoredBankOperation::TotalSurplus() const
{
    if (!IsCollective())
        return {};
    const Currency rest = Operation.Amount.Abs() - (CollectiveAmount - SurplusAmount);
    return rest > Currency() ? rest : Currency();
}

// Seven calendar days after the operation's day, since a TDateTime counts in days: an operation on
// the 3rd has its deadline on the 10th. The time of day is dropped first.
TDateTime TStoredBankOperation::ZawNrDeadline() const
{
    return DateOf(OperationDate(Operation)) + 7;
}

// The amount keeps its sign, and the counterparty is added only when its name is not blank, so no
// trailing comma is left.
QString TStoredBankOperation::Caption() const
{
    QString r = Format(QStringLiteral("Wyciąg bankowy %s: %s %s"), FormatDateTime(QStringLiteral("yyyy-mm-dd"), OperationDate(Operation)),
                       FormatCurr(QStringLiteral(",0.00"), Operation.Amount), CurrencyOrPln());
    const QString name = Operation.CounterpartyName.trimmed();
    if (!name.isEmpty())
        r += QStringLiteral(", ") + name;
    return r;
}

// Identifies a link by kind code, document and payment, as in "1:42:7". The payment is part of it
// so that two payments of one document stay distinct; the operation and the amount are not
// included.
QString TBankOperationLink::Key() const
{
    return Format(QStringLiteral("%d:%d:%d"), BankDocumentKindCode(Kind), DocumentId, PaymentId);
}

// With 3 added from 1 statement and 2 duplicates it reads "Wczytano operacji: 3 (wyciągów: 1),
// pominięto wczytane wcześniej: 2." Warnings follow after the full stop, even when nothing was
// added.
QString BankImportResultText(const TBankImportResult& AResult)
{
    QString r = AResult.Added != 0 ? Format(QStringLiteral("Wczytano operacji: %d (wyciągów: %d)"), AResult.Added, AResult.Statements)
                                   : QStringLiteral("Brak nowych operacji");
    if (AResult.Duplicates > 0)
        r += Format(QStringLiteral(", pominięto wczytane wcześniej: %d"), AResult.Duplicates);
    r += u'.';
    if (!AResult.Warnings.isEmpty())
        r += u' ' + AResult.Warnings;
    return r;
}

// Returns -1 when the id is not in the list, so the result must be tested before it is used as an
// index.
int IndexOfStoredOperation(const TStoredBankOperations& AOperations, qint32 AId)
{
    for (size_t i = 0; i < AOperations.size(); ++i)
        if (AOperations[i].Id == AId)
            return static_cast<int>(i);
    return -1;
}

// Copies the operations in the same order, so index i here, in CurrenciesOf and in the source list
// means the same operation.
TBankOperations OperationsOf(const TStoredBankOperations& AOperations)
{
    TBankOperations r;
    r.reserve(AOperations.size());
    for (const TStoredBankOperation& s : AOperations)
        r.push_back(s.Operation);
    return r;
}

QStringList CurrenciesOf(const TStoredBankOperations& AOperations)
{
    QStringList r;
    // The stored code is passed on as it is, possibly empty; the PLN default of CurrencyOrPln is
    // not applied.
    for (const TStoredBankOperation& s : AOperations)
        r.append(s.CurrencyCode);
    return r;
}

// Surplus links are included in the sum, just as in CollectiveAmount. No links give zero.
Currency LinksAmount(const TBankOperationLinks& ALinks)
{
    Currency sum;
    for (const TBankOperationLink& l : ALinks)
        sum += l.Amount;
    return sum;
}

// A null connection is refused before IsSqlServer dereferences it, which is why FIsSqlServer
// starts as false and is set last. Later methods use FConnection without testing it again, and
// they all work within FCompanyId.
TBankStatementRepository::TBankStatementRepository(TDbConnection* AConnection, qint32 ACompanyId)
    : FConnection(AConnection), FCompanyId(ACompanyId), FIsSqlServer(false)
{
    (void)kBankStatementMigrationsRegistered;
    if (!FConnection)
        throw EArgumentNilException(QStringLiteral("Wyciągi bankowe wymagają połączenia z bazą danych."));
    if (ACompanyId < 1)
        throw EBankStatementRepositoryError(QStringLiteral("Wybierz firmę - wyciągi bankowe dotyczą wybranej firmy."));
    FIsSqlServer = IsSqlServer(*FConnection);
}

TBankStatementRepository::~TBankStatementRepository() = default;

// The migrator reports failure through its result and a text, which is turned into an exception
// here so that a caller cannot carry on with a missing schema.
void TBankStatementRepository::CreateSchema()
{
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, BankModuleKey(), error))
        throw EBankStatementRepositoryError(error);
}

// Public writing methods call this before they open a transaction. UpdateOperationState,
// InsertLink, DeleteLinks and UpdateSettledDocumentText do not check the right themselves, so a
// new caller of those has to do it.
void TBankStatementRepository::RequireWriteRight() const
{
    RequireSessionRight<EBankStatementRepositoryError>(QStringLiteral("SETTLEMENTS"), upEdit);
}

// Looks only within the current company, so the same operation may be imported separately for
// another one.
bool TBankStatementRepository::OperationExists(const QString& AKey)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT id FROM wyciag_operacja WHERE id_firma = :id_firma AND klucz = :klucz"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamText(q, QStringLiteral("klucz"), AKey);
    q.Open();
    return !q.Eof();
}

// All statements go into one transaction. For a statement with 5 operations of which 2 are stored
// already, Duplicates grows by 2, Added by 3 and Statements by 1. The new wyciag row then holds
// just the 3 new operations, though its header and balances come from the whole statement.
TBankImportResult TBankStatementRepository::Import(const TBankStatements& AStatements, const QString& AFileName, const QString& AUser)
{
    RequireWriteRight();
    TBankImportResult result;
    QStringList warnings;
    RunInTransaction(*FConnection, [&] {
        for (const TBankStatement& statement : AStatements) {
            TBankOperations fresh;
            for (const TBankOperation& op : statement.Operations) {
                // Earlier statements of the same import are already inserted at this point, so an
                // operation repeated in a later statement is found and counted as a duplicate.
                if (OperationExists(op.Key))
                    ++result.Duplicates;
                else
                    fresh.push_back(op);
            }
            // An imbalance only adds a warning and the statement is still imported. The test uses
            // all operations of the statement, not just the new ones, because its balances cover
            // them all.
            if (!IsStatementBalanced(statement))
                warnings.append(Format(QStringLiteral("Wyciąg %s: saldo początkowe i operacje nie dają salda końcowego - sprawdź, czy plik jest kompletny."),
                                       statement.Number.isEmpty() ? statement.Reference : statement.Number));
            // With nothing new no wyciag row is created, which would otherwise stand without
            // operations, and the statement is not counted. The result of AdoptBalances is ignored
            // because filling in balances is optional here.
            if (fresh.empty()) {
                AdoptBalances(statement);
                continue;
            }
            const qint32 statementId = InsertStatement(statement, AFileName, AUser);
            for (const TBankOperation& op : fresh)
                InsertOperation(statementId, op);
            ++result.Statements;
            result.Added += static_cast<int>(fresh.size());
        }
    });
    result.Warnings = warnings.join(u' ');
    return result;
}

// An intraday statement brings the day's operations without balances; the evening statement repeats
// them with balances and would otherwise add nothing. Its balances go to the stored row when that row
// holds exactly these operations and no balances yet.
bool TBankStatementRepository::AdoptBalances(const TBankStatement& AStatement)
{
    // Without operations there is nothing to find the stored row by, and without any balance there
    // is nothing to bring. One balance of the two is enough.
    if (AStatement.Operations.empty() || (!AStatement.HasOpening && !AStatement.HasClosing))
        return false;
    qint32 statementId = 0;
    // Each operation must be stored, and all of them under the same statement; 0 means that no row
    // has been seen yet. If a morning file put 3 operations in one row and a later file put 2 more
    // in another, the full set of 5 spans two rows and is not adopted.
    for (const TBankOperation& op : AStatement.Operations) {
        TDbQuery q(*FConnection, QStringLiteral("SELECT id_wyciag FROM wyciag_operacja WHERE id_firma = :id_firma AND klucz = :klucz"));
        SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
        SetParamText(q, QStringLiteral("klucz"), op.Key);
        q.Open();
        if (q.Eof())
            return false;
        const qint32 id = q.Fields(0).AsInteger();
        if (statementId != 0 && id != statementId)
            return false;
        statementId = id;
    }
    {
        // The loop has shown that the incoming operations are in this row; equal counts show that
        // the row has no others. Otherwise balances for part of a day would be attached to a row
        // covering more.
        TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM wyciag_operacja WHERE id_firma = :id_firma AND id_wyciag = :id_wyciag"));
        SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
        SetParamInt(q, QStringLiteral("id_wyciag"), statementId);
        q.Open();
        if (q.Fields(0).AsInteger() != static_cast<int>(AStatement.Operations.size()))
            return false;
    }
    // The NULL conditions leave a row that has even one balance untouched, so importing the same
    // file again changes nothing. Account, file name, importer and import time keep the values of
    // the first import.
    TDbQuery q(*FConnection, QStringLiteral("UPDATE wyciag SET numer = :numer, referencja = :referencja, waluta = :waluta, data_od = :data_od, "
                                            "data_do = :data_do, saldo_poczatkowe = :saldo_poczatkowe, saldo_koncowe = :saldo_koncowe "
                                            "WHERE id = :id AND id_firma = :id_firma AND saldo_poczatkowe IS NULL AND saldo_koncowe IS NULL"));
    BindStatementHead(q, AStatement);
    SetParamInt(q, QStringLiteral("id"), statementId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
    // False also means that the matching row had a balance already, not only that no row matched.
    return q.RowsAffected() > 0;
}

qint32 TBankStatementRepository::InsertStatement(const TBankStatement& AStatement, const QString& AFileName, const QString& AUser)
{
    // The names bound here and in BindStatementHead together cover the twelve columns listed
    // below. A column added to the list needs a binding under its own name as well.
    const auto bind = [&](TDbQuery& q) {
        SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
        SetParamTrimmedText(q, QStringLiteral("rachunek"), AStatement.Account, 34);
        BindStatementHead(q, AStatement);
        // Only the file's own name is kept, so the folders of the importing workstation do not
        // reach the database.
        SetParamTrimmedText(q, QStringLiteral("plik"), BankFileNameOnly(AFileName), 260);
        SetParamTrimmedText(q, QStringLiteral("wczytal"), AUser, 50);
        SetParamDateTime(q, QStringLiteral("data_wczytania"), Now());
    };
    return DbInsertReturningId(*FConnection, QStringLiteral("wyciag"),
                               DbColumnList(QStringLiteral("id_firma, rachunek, referencja, numer, waluta, data_od, saldo_poczatkowe, "
                                                           "data_do, saldo_koncowe, plik, wczytal, data_wczytania")),
                               bind);
}

// The operation starts as open, through the literal 1 for stan. Document, settlement and white
// list columns are left out and get their values from later updates. The lengths given to the
// parameters repeat the column sizes of step 1 and must change together with them.
void TBankStatementRepository::InsertOperation(qint32 AStatementId, const TBankOperation& AOperation)
{
    TDbQuery q(*FConnection,
               QStringLiteral("INSERT INTO wyciag_operacja (id_wyciag, id_firma, klucz, data_waluty, data_ksiegowania, kwota, storno, kod, typ, "
                              "referencja, referencja_banku, tytul, kontrahent, adres, rachunek_kontrahenta, szczegoly, mpp, mpp_vat, mpp_nip, "
                              "mpp_faktura, stan, kwota_waluta, waluta_platnosci) VALUES (:id_wyciag, :id_firma, :klucz, :data_waluty, "
                              ":data_ksiegowania, :kwota, :storno, :kod, :typ, :referencja, :referencja_banku, :tytul, :kontrahent, :adres, "
                              ":rachunek_kontrahenta, :szczegoly, :mpp, :mpp_vat, :mpp_nip, :mpp_faktura, 1, :kwota_waluta, :waluta_platnosci)"));
    SetParamInt(q, QStringLiteral("id_wyciag"), AStatementId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamTrimmedText(q, QStringLiteral("klucz"), AOperation.Key, 64);
    SetParamDate(q, QStringLiteral("data_waluty"), AOperation.ValueDate);
    SetParamDate(q, QStringLiteral("data_ksiegowania"), AOperation.BookingDate);
    SetParamCurrency(q, QStringLiteral("kwota"), BankStored(AOperation.Amount));
    SetParamInt(q, QStringLiteral("storno"), AOperation.Reversal ? 1 : 0);
    SetParamTrimmedText(q, QStringLiteral("kod"), AOperation.Code, 10);
    SetParamTrimmedText(q, QStringLiteral("typ"), AOperation.TransactionType, 4);
    SetParamTrimmedText(q, QStringLiteral("referencja"), AOperation.Reference, 40);
    SetParamTrimmedText(q, QStringLiteral("referencja_banku"), AOperation.BankReference, 40);
    SetParamTrimmedText(q, QStringLiteral("tytul"), AOperation.Title, 512);
    SetParamTrimmedText(q, QStringLiteral("kontrahent"), AOperation.CounterpartyName, 256);
    SetParamTrimmedText(q, QStringLiteral("adres"), AOperation.CounterpartyAddress, 256);
    SetParamTrimmedText(q, QStringLiteral("rachunek_kontrahenta"), AOperation.CounterpartyAccount, 34);
    SetParamMemo(q, QStringLiteral("szczegoly"), AOperation.Details);
    SetParamInt(q, QStringLiteral("mpp"), AOperation.SplitPayment ? 1 : 0);
    // NULL rather than zero when the operation is no split payment, so that a stored 0.00 means a
    // split payment with no VAT. ReadStoredBankOperation turns NULL into zero, and SplitPayment
    // then tells the two apart.
    if (AOperation.SplitPayment)
        SetParamCurrency(q, QStringLiteral("mpp_vat"), BankStored(AOperation.SplitVat));
    else
        SetParamNull(q, QStringLiteral("mpp_vat"), TFieldType::Bcd);
    SetParamTrimmedText(q, QStringLiteral("mpp_nip"), AOperation.SplitTaxId, 30);
    SetParamTrimmedText(q, QStringLiteral("mpp_faktura"), AOperation.SplitInvoice, 256);
    const QString foreignCurrency = AOperation.ForeignCurrency.trimmed().toUpper();
    // The foreign amount and its currency are stored as a pair or not at all: 100.00 without a
    // currency, or "EUR" with a zero amount, is dropped, since one says nothing without the other.
    if (!AOperation.ForeignAmount.IsZero() && !foreignCurrency.isEmpty()) {
        SetParamCurrency(q, QStringLiteral("kwota_waluta"), BankStored(AOperation.ForeignAmount));
        SetParamTrimmedText(q, QStringLiteral("waluta_platnosci"), foreignCurrency, 3);
    } else {
        SetParamNull(q, QStringLiteral("kwota_waluta"), TFieldType::Bcd);
        SetParamText(q, QStringLiteral("waluta_platnosci"), QString());
    }
    q.ExecSQL();
}

// AWhere and AOrder are put into the SQL as text, so they should be fixed fragments, with values
// supplied through ABind. A condition with OR on its outer level must come in parentheses;
// otherwise AND would bind tighter and the second half would escape the company filter.
TStoredBankOperations TBankStatementRepository::ReadOperations(const QString& AWhere, const QString& AOrder,
                                                               const std::function<void(TDbQuery&)>& ABind)
{
    QString sql = kOperationSelect;
    if (!AWhere.isEmpty())
        sql += QStringLiteral(" AND ") + AWhere;
    if (!AOrder.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + AOrder;
    TStoredBankOperations r;
    // The direct SQLite path sets id_firma only, so it is taken just when the caller has nothing
    // to bind. Operations and OperationsToSettle qualify; the queries with parameters use TDbQuery
    // on SQLite too. Both paths must give equal records.
    if (!ABind && FConnection->IsSQLite()) {
        TSQLiteRows rows(*FConnection, sql);
        rows.SetInt(QStringLiteral("id_firma"), FCompanyId);
        // Can be built before Open because it takes column positions from the text of
        // kOperationSelect, not from the result.
        const TBankOperationRows fields(rows);
        for (rows.Open(); !rows.Eof(); rows.Next())
            ReadStoredBankOperation(fields, r.emplace_back());
        return r;
    }
    TDbQuery q(*FConnection, sql);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    if (ABind)
        ABind(q);
    q.Open();
    // Built after Open, unlike the SQLite reader, as it finds its fields by name in the opened
    // query.
    const TBankOperationFields fields(q);
    for (; !q.Eof(); q.Next())
        ReadStoredBankOperation(fields, r.emplace_back());
    return r;
}

TStoredBankOperations TBankStatementRepository::Operations(bool AOnlyOpen)
{
    // Newest first. The id settles the order of operations booked on the same day, so the list
    // does not shuffle between reloads.
    return ReadOperations(AOnlyOpen ? QStringLiteral("o.stan = 1") : QString(), QStringLiteral("o.data_ksiegowania DESC, o.id DESC"), {});
}

// Open operations plus settled ones that still have surplus to account for. SQL narrows the
// settled ones to those with a document link, and the rest of the test is made in memory by
// UnsettledSurplus, which keeps the surplus rule in one place.
TStoredBankOperations TBankStatementRepository::OperationsToSettle()
{
    TStoredBankOperations all = ReadOperations(QStringLiteral("(o.stan = 1 OR (o.stan = 2 AND ") + kHasDocumentLink + QStringLiteral("))"),
                                               QStringLiteral("o.data_ksiegowania DESC, o.id DESC"), {});
    // Of the settled operations, one of 1000 with links of 900 stays in the list and one with
    // links of 1000 is removed. Open ones stay without any test.
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](const TStoredBankOperation& s) { return s.State != bosOpen && s.UnsettledSurplus() <= Currency(); }),
              all.end());
    return all;
}

// Lists settled operations that were overpaid, oldest first, including those whose surplus has
// since been settled: it tests TotalSurplus, not UnsettledSurplus. AAsOf of 0 means no date limit.
TStoredBankOperations TBankStatementRepository::SurplusOperations(TDateTime AAsOf)
{
    QString where = QStringLiteral("o.stan = 2 AND ") + kHasDocumentLink;
    // The limit is the start of the following day, exclusive, so operations carrying a time on the
    // last day are included: for the 31st at 14:00 the bound is midnight starting the 1st. The
    // value date stands in when there is no booking date.
    if (AAsOf > 0)
        where += QStringLiteral(" AND COALESCE(o.data_ksiegowania, o.data_waluty) < :dzien_po");
    TStoredBankOperations all = ReadOperations(where, QStringLiteral("COALESCE(o.data_ksiegowania, o.data_waluty), o.id"),
                                               [&](TDbQuery& q) { SetParamDate(q, QStringLiteral("dzien_po"), DateOf(AAsOf) + 1); });
    TStoredBankOperations r;
    for (TStoredBankOperation& s : all)
        if (s.TotalSurplus() > Currency())
            r.push_back(std::move(s));
    return r;
}

bool TBankStatementRepository::FindById(qint32 AId, TStoredBankOperation& AOperation)
{
    // Cleared first, so a caller that ignores a false result does not go on with data of a
    // previous operation. An id of another company also gives false.
    AOperation = TStoredBankOperation();
    TStoredBankOperations r = ReadOperations(QStringLiteral("o.id = :id"), {}, [&](TDbQuery& q) { SetParamInt(q, QStringLiteral("id"), AId); });
    if (r.empty())
        return false;
    AOperation = std::move(r.front());
    return true;
}

// A document can be recorded on the operation itself or in a link row, and both are searched. The
// first document of a collective settlement is in both places; EXISTS, unlike a join, still
// returns that operation once. Kind and id are bound twice, under a separate name for each place.
TStoredBankOperations TBankStatementRepository::ForDocument(TBankDocumentKind AKind, qint32 ADocumentId)
{
    return ReadOperations(QStringLiteral("o.stan = 2 AND ((o.rodzaj_dokumentu = :rodzaj AND o.id_dokumentu = :id_dokumentu) OR EXISTS "
                                         "(SELECT 1 FROM wyciag_operacja_dokument x WHERE x.id_wyciag_operacja = o.id "
                                         "AND x.rodzaj_dokumentu = :rodzaj_linku AND x.id_dokumentu = :id_dokumentu_linku))"),
                          QStringLiteral("o.data_ksiegowania, o.id"), [&](TDbQuery& q) {
                              SetParamInt(q, QStringLiteral("rodzaj"), BankDocumentKindCode(AKind));
                              SetParamInt(q, QStringLiteral("id_dokumentu"), ADocumentId);
                              SetParamInt(q, QStringLiteral("rodzaj_linku"), BankDocumentKindCode(AKind));
                              SetParamInt(q, QStringLiteral("id_dokumentu_linku"), ADocumentId);
                          });
}

// Starts at midnight of the given day. An operation without a booking date is left out, because a
// comparison with NULL is not true.
TStoredBankOperations TBankStatementRepository::OperationsSince(TDateTime AFrom)
{
    return ReadOperations(QStringLiteral("o.data_ksiegowania >= :od"), QStringLiteral("o.data_ksiegowania DESC, o.id DESC"),
                          [&](TDbQuery& q) { SetParamDateTime(q, QStringLiteral("od"), DateOf(AFrom)); });
}

// 0 asks for the links of all the company's operations, which come grouped by operation and in
// their saved order. The join is there for the company filter, as the link table does not store
// the company.
TBankOperationLinks TBankStatementRepository::Links(qint32 AOperationId)
{
    QString sql = QStringLiteral("SELECT d.* FROM wyciag_operacja_dokument d JOIN wyciag_operacja o ON o.id = d.id_wyciag_operacja "
                                 "WHERE o.id_firma = :id_firma");
    if (AOperationId != 0)
        sql += QStringLiteral(" AND d.id_wyciag_operacja = :id_operacji");
    sql += QStringLiteral(" ORDER BY d.id_wyciag_operacja, d.kolejnosc");
    TDbQuery q(*FConnection, sql);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamInt(q, QStringLiteral("id_operacji"), AOperationId);
    TBankOperationLinks r;
    q.Open();
    const TBankOperationFields fields(q);
    for (; !q.Eof(); q.Next())
        r.push_back(ReadBankOperationLink(fields));
    return r;
}

// Reads the document kept on the operation row, so a collective settlement gives only its first
// document here, and Links has the full set. Amounts and texts of the returned links are left at
// their initial values.
TBankOperationLinks TBankStatementRepository::SettledDocuments()
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, rodzaj_dokumentu, id_dokumentu, id_zaplaty FROM wyciag_operacja "
                                            "WHERE id_firma = :id_firma AND stan = 2 AND id_dokumentu <> 0"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    TBankOperationLinks r;
    q.Open();
    const TBankOperationFields fields(q);
    for (; !q.Eof(); q.Next()) {
        TBankOperationLink l;
        l.OperationId = fields.Int("id");
        l.Kind = BankDocumentKindOfCode(fields.Int("rodzaj_dokumentu"));
        l.DocumentId = fields.Int("id_dokumentu");
        l.PaymentId = fields.Int("id_zaplaty");
        r.push_back(l);
    }
    return r;
}

QStringList TBankStatementRepository::Accounts()
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT DISTINCT rachunek FROM wyciag WHERE id_firma = :id_firma AND rachunek IS NOT NULL"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    QStringList r;
    for (q.Open(); !q.Eof(); q.Next()) {
        // DISTINCT compares the stored spelling, before normalising, so two spellings of one
        // account can both give an entry. Accounts that normalise to nothing are left out.
        const QString account = NormalizeBankAccount(q.Fields(0).AsString());
        if (!account.isEmpty())
            r.append(account);
    }
    return r;
}

// The one place where stan changes. Settling and skipping start from an open operation, so a
// skipped one must be reopened before it can be settled. Callers that also change links do it
// after this call, since it throws when the state does not fit.
void TBankStatementRepository::UpdateOperationState(qint32 AId, TBankOperationState AState, TBankDocumentKind AKind, qint32 ADocumentId,
                                                    qint32 APaymentId, const QString& ADocumentText, const QString& AUser, bool ALinked)
{
    // Only from the state the change starts from, so that two workstations cannot both settle one operation.
    const bool reopening = AState == bosOpen;
    // The state test is part of the UPDATE itself and not a separate read, so no other workstation
    // can slip in between test and change.
    TDbQuery q(*FConnection, QStringLiteral("UPDATE wyciag_operacja SET stan = :stan, rodzaj_dokumentu = :rodzaj_dokumentu, "
                                            "id_dokumentu = :id_dokumentu, id_zaplaty = :id_zaplaty, powiazana = :powiazana, "
                                            "dokument = :dokument, rozliczyl = :rozliczyl, data_rozliczenia = :data_rozliczenia "
                                            "WHERE id = :id AND id_firma = :id_firma AND ")
                                 + (reopening ? QStringLiteral("stan <> 1") : QStringLiteral("stan = 1")));
    SetParamInt(q, QStringLiteral("stan"), BankStateCode(AState));
    // Without a document the kind is written as 0 whatever AKind says, which is why MarkSkipped
    // and Reopen can pass any kind.
    SetParamInt(q, QStringLiteral("rodzaj_dokumentu"), ADocumentId != 0 ? BankDocumentKindCode(AKind) : 0, true);
    SetParamInt(q, QStringLiteral("id_dokumentu"), ADocumentId, true);
    SetParamInt(q, QStringLiteral("id_zaplaty"), APaymentId, true);
    // The mark belongs to a settled operation, so skipping or reopening clears it even if ALinked
    // were set.
    SetParamInt(q, QStringLiteral("powiazana"), ALinked && AState == bosSettled ? 1 : 0, true);
    SetParamTrimmedText(q, QStringLiteral("dokument"), ADocumentText, 256);
    SetParamTrimmedText(q, QStringLiteral("rozliczyl"), AUser, 50);
    SetParamDate(q, QStringLiteral("data_rozliczenia"), reopening ? 0 : Now());
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
    // One matching row means that the change was made. What follows only finds out why there was
    // none, to word the error.
    if (q.RowsAffected() > 0)
        return;
    TDbQuery s(*FConnection, QStringLiteral("SELECT stan FROM wyciag_operacja WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(s, QStringLiteral("id"), AId);
    SetParamInt(s, QStringLiteral("id_firma"), FCompanyId);
    s.Open();
    // No row means a wrong id or another company. Otherwise the state explains the refusal: when a
    // second workstation settles an operation already settled, the UPDATE matches nothing, stan
    // reads 2, and the message is "Operacja jest już rozliczona."
    if (s.Eof())
        throw EBankStatementRepositoryError(BankNotFoundMessage(AId));
    throw EBankStatementRepositoryError(QStringLiteral("Operacja jest już ") + BankOperationStateText(BankStateOfCode(s.Fields(0).AsInteger()))
                                        + u'.');
}

// Settles with one document at most and writes no link rows. ADocumentId may be 0, in which case
// only the text says what the operation was settled with.
void TBankStatementRepository::MarkSettled(qint32 AId, TBankDocumentKind AKind, qint32 ADocumentId, qint32 APaymentId,
                                           const QString& ADocumentText, const QString& AUser, bool ALinked)
{
    RequireWriteRight();
    UpdateOperationState(AId, bosSettled, AKind, ADocumentId, APaymentId, ADocumentText, AUser, ALinked);
}

void TBankStatementRepository::MarkSkipped(qint32 AId, const QString& AUser, const QString& AReason)
{
    RequireWriteRight();
    // The reason is stored in dokument, the column that holds the document text of a settled
    // operation. bdkSale has no effect, because the document id is 0.
    UpdateOperationState(AId, bosSkipped, bdkSale, 0, 0, AReason, AUser, false);
}

// Works for settled and skipped operations alike. The state is changed first, so an operation that
// is already open throws before its links are touched, and the transaction keeps the two changes
// together. White list results stay as they were.
void TBankStatementRepository::Reopen(qint32 AId)
{
    RequireWriteRight();
    RunInTransaction(*FConnection, [&] {
        UpdateOperationState(AId, bosOpen, bdkSale, 0, 0, QString(), QString(), false);
        DeleteLinks(AId);
    });
}

void TBankStatementRepository::MarkSettledCollective(qint32 AId, const QString& ACollectiveId, const TBankOperationLinks& ALinks,
                                                     const QString& ADocumentText, const QString& AUser)
{
    RequireWriteRight();
    // Checked before the transaction, as front() must not be called on an empty list.
    if (ALinks.empty())
        throw EBankStatementRepositoryError(QStringLiteral("Rozliczenie zbiorcze wymaga co najmniej jednego dokumentu."));
    RunInTransaction(*FConnection, [&] {
        const TBankOperationLink& first = ALinks.front();
        // The operation row gets the first link's document, so the order of ALinks decides which
        // one SettledDocuments reports. As this runs first, a failed state change leaves the
        // existing links alone.
        UpdateOperationState(AId, bosSettled, first.Kind, first.DocumentId, first.PaymentId, ADocumentText, AUser, false);
        // Clears any rows left for this operation, so the new positions start from a clean set at
        // 1.
        DeleteLinks(AId);
        int position = 0;
        for (const TBankOperationLink& link : ALinks)
            InsertLink(AId, ++position, ACollectiveId, link);
    });
}

// The subquery limits the delete to operations of this company, since the link rows themselves do
// not show whose they are.
void TBankStatementRepository::DeleteLinks(qint32 AOperationId)
{
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM wyciag_operacja_dokument WHERE id_wyciag_operacja = :id AND id_wyciag_operacja IN "
                                            "(SELECT id FROM wyciag_operacja WHERE id_firma = :id_firma)"));
    SetParamInt(q, QStringLiteral("id"), AOperationId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
}

// Does not check that the operation belongs to the company. Both callers first update the
// operation row under a company condition, in the same transaction, and that throws for a foreign
// id.
void TBankStatementRepository::InsertLink(qint32 AOperationId, int APosition, const QString& ACollectiveId, const TBankOperationLink& ALink)
{
    TDbQuery q(*FConnection, QStringLiteral("INSERT INTO wyciag_operacja_dokument (id_wyciag_operacja, kolejnosc, rodzaj_dokumentu, "
                                            "id_dokumentu, id_zaplaty, kwota, dokument, numer_ksef, identyfikator_zbiorczy, nadwyzka, "
                                            "data_nadwyzki, rozliczyl, data_rozliczenia) VALUES (:id_wyciag_operacja, :kolejnosc, "
                                            ":rodzaj_dokumentu, :id_dokumentu, :id_zaplaty, :kwota, :dokument, :numer_ksef, "
                                            ":identyfikator_zbiorczy, :nadwyzka, :data_nadwyzki, :rozliczyl, :data_rozliczenia)"));
    SetParamInt(q, QStringLiteral("id_wyciag_operacja"), AOperationId);
    SetParamInt(q, QStringLiteral("kolejnosc"), APosition);
    SetParamInt(q, QStringLiteral("rodzaj_dokumentu"), BankDocumentKindCode(ALink.Kind));
    SetParamInt(q, QStringLiteral("id_dokumentu"), ALink.DocumentId);
    SetParamInt(q, QStringLiteral("id_zaplaty"), ALink.PaymentId, true);
    SetParamCurrency(q, QStringLiteral("kwota"), BankStored(ALink.Amount));
    SetParamTrimmedText(q, QStringLiteral("dokument"), ALink.DocumentText, 256);
    SetParamTrimmedText(q, QStringLiteral("numer_ksef"), ALink.KsefNumber, 35);
    // The identifier comes from the parameter, not from ALink.CollectiveId, so a collective
    // settlement gives all its links the same one.
    SetParamTrimmedText(q, QStringLiteral("identyfikator_zbiorczy"), ACollectiveId, 256);
    SetParamInt(q, QStringLiteral("nadwyzka"), static_cast<int>(ALink.Surplus), true);
    // A plain document row gets no surplus date, even if the caller filled one in.
    SetParamDate(q, QStringLiteral("data_nadwyzki"), ALink.Surplus != bskNone ? DateOf(ALink.SurplusDate) : 0);
    SetParamTrimmedText(q, QStringLiteral("rozliczyl"), ALink.SettledBy, 50);
    SetParamDate(q, QStringLiteral("data_rozliczenia"), ALink.SettledAt);
    q.ExecSQL();
}

// Also serves as the guard of the surplus methods, which call it first: unless the operation
// exists in this company and is settled, it throws before any link is added or deleted. Saving an
// unchanged text still passes, as SQLite and SQL Server count matched rows.
void TBankStatementRepository::UpdateSettledDocumentText(qint32 AId, const QString& ADocumentText)
{
    TDbQuery q(*FConnection, QStringLiteral("UPDATE wyciag_operacja SET dokument = :dokument WHERE id = :id AND id_firma = :id_firma AND stan = 2"));
    SetParamTrimmedText(q, QStringLiteral("dokument"), ADocumentText, 256);
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
    if (q.RowsAffected() == 0)
        throw EBankStatementRepositoryError(Format(QStringLiteral("Operacja o identyfikatorze %d nie jest rozliczona w tej firmie."), AId));
}

// Takes the link by value because it fills in missing fields before saving. Kind and amount are
// checked before the transaction starts; a zero or negative amount would leave the surplus
// unchanged or enlarge it.
void TBankStatementRepository::AddSurplusLink(qint32 AOperationId, TBankOperationLink ALink, const QString& ADocumentText, const QString& AUser)
{
    RequireWriteRight();
    if (ALink.Surplus == bskNone)
        throw EBankStatementRepositoryError(
            QStringLiteral("Rozliczenie nadwyżki wymaga rodzaju: zaliczenie na fakturę, zwrot albo odsetki / inne."));
    if (ALink.Amount <= Currency())
        throw EBankStatementRepositoryError(QStringLiteral("Kwota rozliczenia nadwyżki musi być dodatnia."));
    // The caller's values win; only blanks are filled, with the user, the current moment and
    // today's date.
    if (ALink.SettledBy.trimmed().isEmpty())
        ALink.SettledBy = AUser;
    if (ALink.SettledAt == 0)
        ALink.SettledAt = Now();
    if (ALink.SurplusDate == 0)
        ALink.SurplusDate = Date();
    RunInTransaction(*FConnection, [&] {
        UpdateSettledDocumentText(AOperationId, ADocumentText);
        TDbQuery q(*FConnection, QStringLiteral("SELECT MAX(kolejnosc) FROM wyciag_operacja_dokument WHERE id_wyciag_operacja = :id"));
        SetParamInt(q, QStringLiteral("id"), AOperationId);
        q.Open();
        // The surplus goes after the existing rows: with documents at positions 1 to 3 it gets 4,
        // so Links lists the documents first.
        const int last = q.Eof() ? 0 : q.Fields(0).AsInteger();
        InsertLink(AOperationId, last + 1, ALink.CollectiveId, ALink);
    });
}

// Removes all surplus links at once and keeps the document links, so the operation stays settled
// and its surplus is open again: with 1000 paid, 900 in documents and 40 settled, the unsettled
// part goes from 60 back to 100.
void TBankStatementRepository::DeleteSurplusLinks(qint32 AOperationId, const QString& ADocumentText)
{
    RequireWriteRight();
    RunInTransaction(*FConnection, [&] {
        UpdateSettledDocumentText(AOperationId, ADocumentText);
        // Has no company condition of its own; the update just before it has already thrown if the
        // operation is not this company's.
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM wyciag_operacja_dokument WHERE id_wyciag_operacja = :id AND nadwyzka IS NOT NULL"));
        SetParamInt(q, QStringLiteral("id"), AOperationId);
        q.ExecSQL();
    });
}

// Replaces the whole result of a check but leaves the ZAW-NR columns alone, so a recorded notice
// survives a repeated check. The operation's state does not matter here.
void TBankStatementRepository::SaveWhiteList(qint32 AId, const TBankWhiteListInfo& AInfo)
{
    RequireWriteRight();
    TDbQuery q(*FConnection, QStringLiteral("UPDATE wyciag_operacja SET bl_status = :bl_status, bl_nip = :bl_nip, bl_wartosc = :bl_wartosc, "
                                            "bl_data_sprawdzenia = :bl_data_sprawdzenia, bl_dowod = :bl_dowod, bl_opis = :bl_opis, "
                                            "bl_sprawdzil = :bl_sprawdzil WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("bl_status"), static_cast<int>(AInfo.Status), true);
    SetParamTrimmedText(q, QStringLiteral("bl_nip"), AInfo.TaxId, 30);
    // The value is stored only together with a result; clearing the status clears the value as
    // well.
    if (AInfo.Status != bwsNone)
        SetParamCurrency(q, QStringLiteral("bl_wartosc"), BankStored(AInfo.Value));
    else
        SetParamNull(q, QStringLiteral("bl_wartosc"), TFieldType::Bcd);
    SetParamDate(q, QStringLiteral("bl_data_sprawdzenia"), AInfo.CheckedAt);
    SetParamTrimmedText(q, QStringLiteral("bl_dowod"), AInfo.Evidence, 100);
    SetParamTrimmedText(q, QStringLiteral("bl_opis"), AInfo.Message, 256);
    SetParamTrimmedText(q, QStringLiteral("bl_sprawdzil"), AInfo.CheckedBy, 50);
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
    if (q.RowsAffected() == 0)
        throw EBankStatementRepositoryError(BankNotFoundMessage(AId));
}

// A date of 0 withdraws the entry: date and user are cleared together, so no user remains without
// a date, and IsPending is true again for a recipient that is not listed. Any time of day is
// dropped.
void TBankStatementRepository::SetZawNr(qint32 AId, TDateTime ADate, const QString& AUser)
{
    RequireWriteRight();
    TDbQuery q(*FConnection, QStringLiteral("UPDATE wyciag_operacja SET zaw_nr_data = :zaw_nr_data, zaw_nr_zlozyl = :zaw_nr_zlozyl "
                                            "WHERE id = :id AND id_firma = :id_firma"));
    SetParamDate(q, QStringLiteral("zaw_nr_data"), ADate > 0 ? DateOf(ADate) : 0);
    SetParamTrimmedText(q, QStringLiteral("zaw_nr_zlozyl"), ADate > 0 ? AUser : QString(), 50);
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
    if (q.RowsAffected() == 0)
        throw EBankStatementRepositoryError(BankNotFoundMessage(AId));
}
