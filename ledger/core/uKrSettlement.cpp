/*
 * Holds the settlement rules that work on values already in memory: aging, whether an item is
 * still open, the PLN share of a currency part, the sign of a clearing and the side of an FX
 * posting. One sign convention runs through them: a positive clearing reduces an item and a
 * negative one increases it, so the open balance is the original amount minus the signed sum of
 * clearings. TKrSettlement computes from settled totals that its reader must have filled in first.
 * The two procedures at the end are migration steps and must run in order, since the second alters
 * tables that the first creates.
 */
#include "ledger/core/uKrSettlement.h"

#include "db/uDbMigrations.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/core/uKrRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/DateTime.h"

#include <cmath>

// One sign is enough: the account's own dictionary, its parent's, or a synthetic number starting
// with 22. A caller whose account has no parent passes kdkNone, which leaves the other two tests
// to decide.
bool KrIsPublicLawAccount(const TKrAccount& AAccount, TKrDictionaryKind AParentDictionary)
{
    if (AAccount.Dictionary == kdkTaxOffice || AParentDictionary == kdkTaxOffice)
        return true;
    return SyntheticAccountNumber(AAccount.Number).startsWith(QLatin1String("22"));
}

// kabOver90 has no case of its own and takes the default caption, so a bucket added to the enum
// would also read as over 90 days until it gets a case here.
QString KrAgingBucketCaption(TKrAgingBucket ABucket)
{
    switch (ABucket) {
    case kabNotDue: return QStringLiteral("Przed terminem");
    case kabNoDueDate: return QStringLiteral("Bez terminu");
    case kab1To30: return QStringLiteral("1-30 dni");
    case kab31To60: return QStringLiteral("31-60 dni");
    case kab61To90: return QStringLiteral("61-90 dni");
    default: return QStringLiteral("Ponad 90 dni");
    }
}

// Upper limits are inclusive and the first match wins, so the tests must stay in ascending order:
// 0 days is not due, 1 and 30 fall in 1-30, 31 in 31-60, 90 in 61-90 and 91 in over 90. The
// missing date is tested first because its day count means nothing.
TKrAgingBucket KrAgingBucketOf(int ADaysPastDue, bool AHasDueDate)
{
    if (!AHasDueDate)
        return kabNoDueDate;
    if (ADaysPastDue <= 0)
        return kabNotDue;
    if (ADaysPastDue <= 30)
        return kab1To30;
    if (ADaysPastDue <= 60)
        return kab31To60;
    if (ADaysPastDue <= 90)
        return kab61To90;
    return kabOver90;
}

QString KrSettlementKindFilterCaption(TKrSettlementKindFilter AKind)
{
    switch (AKind) {
    case kkfReceivables: return QStringLiteral("Należności");
    case kkfLiabilities: return QStringLiteral("Zobowiązania");
    default: return QStringLiteral("Wszystkie");
    }
}

// The captions stand in the order of the enumerators, so the position in the list equals the value
// of TKrSettlementKindFilter. Keep both in step when adding a kind.
QStringList KrSettlementKindFilterCaptions()
{
    return {KrSettlementKindFilterCaption(kkfAll), KrSettlementKindFilterCaption(kkfReceivables),
            KrSettlementKindFilterCaption(kkfLiabilities)};
}

namespace {

// Dropping the time of day makes differences count calendar days: a due date of 45000.0 and a
// reference of 45000.75 give the same number, so the item is not a day late in the evening.
int KrSDayNumber(TDateTime AValue) { return static_cast<int>(std::floor(AValue)); }

} // namespace

// An empty code and PLN in upper or lower case both mean a plain PLN item, whose currency fields
// are then ignored by the balance methods.
bool TKrSettlement::IsCurrency() const
{
    return !CurrencyCode.isEmpty() && CurrencyCode.compare(QStringLiteral("PLN"), Qt::CaseInsensitive) != 0;
}

Currency TKrSettlement::RemainingCurrency() const { return IsCurrency() ? CurrencyAmount - SettledCurrencyAmount : Currency(); }

// A currency item has two balances and closes when both reach zero. With 100 EUR fully paid but 10
// PLN of rate difference not yet cleared it stays open. The tests are for zero, not for a positive
// value, so an item cleared beyond its amount also counts as open.
bool TKrSettlement::IsOpen() const
{
    if (IsCurrency())
        return !RemainingCurrency().IsZero() || !Remaining().IsZero();
    return !Remaining().IsZero();
}

QString TKrSettlement::KindText() const { return IsReceivable() ? QStringLiteral("Należność") : QStringLiteral("Zobowiązanie"); }

// The due day itself gives 0 and so does a missing due date; AgingBucket is the method that tells
// these two cases apart.
int TKrSettlement::DaysOverdue(TDateTime AReferenceDate) const
{
    if (DueDate == 0)
        return 0;
    return std::max(0, KrSDayNumber(AReferenceDate) - KrSDayNumber(DueDate));
}

TKrAgingBucket TKrSettlement::AgingBucket(TDateTime AReferenceDate) const
{
    const bool has = DueDate != 0;
    // The 0 passed for a missing due date is a filler, because KrAgingBucketOf looks at the flag
    // before the days.
    return KrAgingBucketOf(has ? KrSDayNumber(AReferenceDate) - KrSDayNumber(DueDate) : 0, has);
}

Currency TKrSettlement::BookShare(Currency APart, Currency ASettledCurrency, Currency ASettledAmount) const
{
    // Without a currency amount there is no proportion to take, so the part is returned as it is.
    // This also keeps a zero divisor away from KrProportionalAmount.
    if (CurrencyAmount.IsZero())
        return APart;
    // The closing part takes what is left instead of its proportion. An item of 3 EUR booked at
    // 10.00 PLN and settled 1 EUR at a time gives 3.33, 3.33 and then 10.00 - 6.66 = 3.34, where a
    // third proportion of 3.33 would leave 0.01 open.
    if ((CurrencyAmount - ASettledCurrency - APart).IsZero())
        return Amount - ASettledAmount;
    return KrProportionalAmount(APart, Amount, CurrencyAmount);
}

// ACurrencyAmount is the divisor and must not be zero; both callers in the settlement code test
// this first. For 1 EUR out of 3 EUR booked at 10.00 PLN the raw values give 10000 × 100000 ÷
// (30000 × 100) = 333 grosze after rounding, and the last multiplication by 100 turns that into
// raw 33300, which is 3.33 PLN.
Currency KrProportionalAmount(Currency APart, Currency AAmount, Currency ACurrencyAmount)
{
    // Counted in grosze (100 raw units each) so that the quotient is rounded once, straight to the grosz.
    const Currency grosze = Currency::MulDiv(APart, AAmount.Raw(), ACurrencyAmount.Raw() * 100, TRoundingMode::HalfAwayFromZero);
    return Currency::FromRaw(grosze.Raw()) * 100;
}

// The fields left at their defaults set no restriction, and GetSettlements treats a year of 0 the
// same way, as items of all years.
TKrSettlementFilter InitKrSettlementFilter(qint32 AYearId)
{
    TKrSettlementFilter f;
    f.YearId = AYearId;
    return f;
}

Currency TKrAgingRow::Total() const
{
    Currency total;
    for (Currency a : Amounts)
        total += a;
    return total;
}

// The side belongs to the key because one account can hold receivables and payables, which get
// separate rows. Returns -1 when there is no such row.
int TKrAgingRowArrayHelper::IndexOf(const TKrAgingRows& ARows, qint32 AAccountId, TKrSide ASide)
{
    for (int i = 0; i < ARows.size(); ++i)
        if (ARows.at(i).AccountId == AAccountId && ARows.at(i).Side == ASide)
            return i;
    return -1;
}

// Id stays 0, which tells SaveSettings that the company has no stored row yet and needs an insert
// instead of an update.
TKrSettlementSettings KrDefaultSettlementSettings(qint32 ACompanyId)
{
    TKrSettlementSettings s;
    s.CompanyId = ACompanyId;
    s.FxGainAccount = QStringLiteral("750-02");
    s.FxLossAccount = QStringLiteral("751-02");
    return s;
}

// Returns the first error found, or an empty string when the settings can be saved.
QString TKrSettlementSettings::Validate() const
{
    if (CompanyId <= 0)
        return QStringLiteral("Nie wskazano firmy.");
    for (const QString& number : {FxGainAccount, FxLossAccount}) {
        const QString error = ValidateAccountNumber(number);
        if (!error.isEmpty())
            return QStringLiteral("Konto różnic kursowych: ") + error;
    }
    // Normalized numbers are compared, so that one account written in two ways is not accepted as
    // two different accounts.
    if (NormalizeAccountNumber(FxGainAccount) == NormalizeAccountNumber(FxLossAccount))
        return QStringLiteral("Konta dodatnich i ujemnych różnic kursowych muszą być różne.");
    return {};
}

// Rights of three functions are collected because the Can tests combine them: a compensation, for
// instance, needs editing of settlements and adding in the journal.
TKrSettlementAccess KrSettlementAccessForUser(const TUser& AUser)
{
    TKrSettlementAccess a;
    a.UserName = AUser.DisplayName();
    a.Settlements = AUser.PermissionsFor(KrFunctionSettlements);
    a.Journal = AUser.PermissionsFor(QStringLiteral("KR_JOURNAL"));
    a.Reports = AUser.PermissionsFor(QStringLiteral("KR_REPORTS"));
    return a;
}

// On a receivable of 100, a credit of 40 gives +40 and leaves 60 open, while a further debit of 40
// gives -40 and raises the balance to 140. A negative debit of 40 gives +40 again, so red postings
// settle as well.
Currency KrClearingAmount(TKrSide AItemSide, TKrSide APostingSide, Currency AAmount)
{
    return APostingSide == AItemSide ? -AAmount : AAmount;
}

// ADifference is the PLN amount cleared minus the book value of the same part. A receivable booked
// at 430 and paid with 440 gives +10: the item is over-cleared by 10, and a debit of 10 on its own
// side brings the balance back to zero. Callers test for a zero difference beforehand, since it
// would yield a posting of 0 here.
void KrFxDifferenceSide(TKrSide AItemSide, Currency ADifference, TKrSide& ASide, Currency& AAmount, bool& AGain)
{
    if (ADifference > Currency()) {
        ASide = AItemSide;
        AAmount = ADifference;
    } else {
        ASide = KrSideOpposite(AItemSide);
        AAmount = -ADifference;
    }
    // The side on the settlement account decides, whatever the item's kind: a liability of 430
    // paid with 440 gets a credit of 10, which is a loss.
    AGain = ASide == ksDebit;
}

// ---- Tables ----

void CreateKrSettlementTablesV1(TDbConnection& C)
{
    // Items come before clearings, because the clearings' foreign keys refer to them. An item's
    // amount must be positive, its direction being held in strona, and one journal entry can open
    // a single item at most. A clearing must move PLN or currency, so one with both amounts zero
    // is refused by the database.
    const QString small = DbSmallIntType(C);
    const QString integer = DbIntegerType(C);
    const QString date = DbDateTimeType(C);
    const QString amount = QStringLiteral("DECIMAL(18,2)");
    auto text = [&](int ALength) { return DbVarCharType(C, ALength); };

    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_rozrachunek"),
        DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("id_kr_rok"), integer, true)
            + DbColumn(QStringLiteral("id_kr_konto"), integer, true) + DbColumn(QStringLiteral("id_kontrahent"), integer, false)
            + DbColumn(QStringLiteral("id_kr_zapis"), integer, true) + DbColumn(QStringLiteral("id_kr_dokument"), integer, true)
            + DbColumn(QStringLiteral("numer_dokumentu"), text(100), false)
            + DbColumn(QStringLiteral("data_dokumentu"), date, false)
            + DbColumn(QStringLiteral("data_ksiegowania"), date, true) + DbColumn(QStringLiteral("termin"), date, false)
            + DbColumn(QStringLiteral("strona"), small, true) + DbColumn(QStringLiteral("kwota"), amount, true)
            + DbColumn(QStringLiteral("waluta"), text(3), false)
            + DbColumn(QStringLiteral("kwota_waluta"), amount, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("kurs"), QStringLiteral("DECIMAL(18,8)"), false)
            + DbColumn(QStringLiteral("opis"), text(500), false),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_rozrachunek_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_kr_rozrachunek_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT fk_kr_rozrachunek_konto FOREIGN KEY (id_kr_konto) REFERENCES kr_konto (id)"),
         QStringLiteral("CONSTRAINT fk_kr_rozrachunek_zapis FOREIGN KEY (id_kr_zapis) REFERENCES kr_zapis (id)"),
         QStringLiteral("CONSTRAINT fk_kr_rozrachunek_dokument FOREIGN KEY (id_kr_dokument) REFERENCES kr_dokument (id)"),
         QStringLiteral("CONSTRAINT uq_kr_rozrachunek_zapis UNIQUE (id_kr_zapis)"),
         QStringLiteral("CONSTRAINT ck_kr_rozrachunek_strona CHECK (strona IN (1, 2))"),
         QStringLiteral("CONSTRAINT ck_kr_rozrachunek_kwota CHECK (kwota > 0)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_rozrachunek_konto ON kr_rozrachunek (id_kr_konto)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_rozrachunek_kontrahent ON kr_rozrachunek (id_firma, id_kontrahent)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_rozrachunek_rok ON kr_rozrachunek (id_kr_rok, strona)"));

    // Clearings are never updated except for their pair link and FX document, so they carry no audit columns.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_rozliczenie"),
        DbColumn(QStringLiteral("id_kr_rozrachunek"), integer, true) + DbColumn(QStringLiteral("id_kr_zapis"), integer, false)
            + DbColumn(QStringLiteral("id_kr_rozrachunek_przeciwny"), integer, false)
            + DbColumn(QStringLiteral("id_kr_rozliczenie_para"), integer, false) + DbColumn(QStringLiteral("kwota"), amount, true)
            + DbColumn(QStringLiteral("kwota_waluta"), amount, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("data"), date, true) + DbColumn(QStringLiteral("id_kr_dokument_roznicy"), integer, false)
            + DbColumn(QStringLiteral("utworzyl"), text(100), false) + DbColumn(QStringLiteral("data_utworzenia"), date, false),
        false,
        {QStringLiteral("CONSTRAINT fk_kr_rozliczenie_rozrachunek FOREIGN KEY (id_kr_rozrachunek) REFERENCES kr_rozrachunek (id)"),
         QStringLiteral("CONSTRAINT fk_kr_rozliczenie_zapis FOREIGN KEY (id_kr_zapis) REFERENCES kr_zapis (id)"),
         QStringLiteral("CONSTRAINT fk_kr_rozliczenie_przeciwny FOREIGN KEY (id_kr_rozrachunek_przeciwny) REFERENCES kr_rozrachunek (id)"),
         QStringLiteral("CONSTRAINT ck_kr_rozliczenie_kwota CHECK (kwota <> 0 OR kwota_waluta <> 0)")}));
    // Reading an item sums its clearings in subqueries by this column, so the index serves nearly
    // every read of items.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_rozliczenie_rozrachunek ON kr_rozliczenie (id_kr_rozrachunek)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_rozliczenie_zapis ON kr_rozliczenie (id_kr_zapis)"));

    // The unique constraint keeps one settings row per company, which the choice between update
    // and insert in SaveSettings relies on.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("kr_rozrachunki_ustawienia"),
                            DbColumn(QStringLiteral("id_firma"), integer, true)
                                + DbColumn(QStringLiteral("konto_roznic_dodatnich"), text(50), true)
                                + DbColumn(QStringLiteral("konto_roznic_ujemnych"), text(50), true),
                            true,
                            {QStringLiteral("CONSTRAINT fk_kr_rozrachunki_ustawienia_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                             QStringLiteral("CONSTRAINT uq_kr_rozrachunki_ustawienia_firma UNIQUE (id_firma)")}));
}

void AddKrSettlementValuationV2(TDbConnection& C)
{
    // SQL Server's ALTER TABLE takes ADD without the word COLUMN.
    const QString add = IsSqlServer(C) ? QStringLiteral(" ADD ") : QStringLiteral(" ADD COLUMN ");
    const QString integer = DbIntegerType(C);
    const QString date = DbDateTimeType(C);
    const QString amount = QStringLiteral("DECIMAL(18,2)");
    auto text = [&](int ALength) { return DbVarCharType(C, ALength); };

    // The default is needed because the table may already hold rows, and a NOT NULL column must
    // have a value for them. Those older clearings then count as not made by a valuation.
    C.ExecSQL(QStringLiteral("ALTER TABLE kr_rozliczenie") + add + QStringLiteral("wycena ") + DbSmallIntType(C)
              + QStringLiteral(" DEFAULT 0 NOT NULL"));
    // Links an item carried into a new year with the item it continues. It stays NULL for items
    // opened by ordinary postings.
    C.ExecSQL(QStringLiteral("ALTER TABLE kr_rozrachunek") + add + QStringLiteral("id_kr_rozrachunek_poprzedni ") + integer);
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_rozrachunek_poprzedni ON kr_rozrachunek (id_kr_rozrachunek_poprzedni)"));
    // One valuation per year, with the document that posted it and the one that reversed it;
    // IsValuationDocument searches both columns.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("kr_wycena"),
                            DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("id_kr_rok"), integer, true)
                                + DbColumn(QStringLiteral("data_wyceny"), date, true)
                                + DbColumn(QStringLiteral("id_kr_dokument"), integer, false)
                                + DbColumn(QStringLiteral("id_kr_dokument_odwrocenia"), integer, false),
                            true,
                            {QStringLiteral("CONSTRAINT fk_kr_wycena_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                             QStringLiteral("CONSTRAINT fk_kr_wycena_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
                             QStringLiteral("CONSTRAINT uq_kr_wycena_rok UNIQUE (id_kr_rok)")}));
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_wycena_pozycja"),
        DbColumn(QStringLiteral("id_kr_wycena"), integer, true) + DbColumn(QStringLiteral("lp"), integer, true)
            + DbColumn(QStringLiteral("rodzaj"), DbSmallIntType(C), true)
            + DbColumn(QStringLiteral("id_kr_rozrachunek"), integer, false) + DbColumn(QStringLiteral("id_kr_konto"), integer, true)
            + DbColumn(QStringLiteral("numer_dokumentu"), text(100), false)
            + DbColumn(QStringLiteral("id_kontrahent"), integer, false) + DbColumn(QStringLiteral("strona"), DbSmallIntType(C), true)
            + DbColumn(QStringLiteral("waluta"), text(3), true) + DbColumn(QStringLiteral("kwota_waluta"), amount, true)
            + DbColumn(QStringLiteral("wartosc_ksiegowa"), amount, true)
            + DbColumn(QStringLiteral("kurs"), QStringLiteral("DECIMAL(18,8)"), true)
            + DbColumn(QStringLiteral("data_kursu"), date, false) + DbColumn(QStringLiteral("tabela"), text(50), false)
            + DbColumn(QStringLiteral("wartosc_wyceny"), amount, true),
        false,
        {QStringLiteral("CONSTRAINT fk_kr_wycena_pozycja_wycena FOREIGN KEY (id_kr_wycena) REFERENCES kr_wycena (id)"),
         QStringLiteral("CONSTRAINT fk_kr_wycena_pozycja_rozrachunek FOREIGN KEY (id_kr_rozrachunek) REFERENCES kr_rozrachunek (id)"),
         QStringLiteral("CONSTRAINT fk_kr_wycena_pozycja_konto FOREIGN KEY (id_kr_konto) REFERENCES kr_konto (id)"),
         QStringLiteral("CONSTRAINT ck_kr_wycena_pozycja_strona CHECK (strona IN (1, 2))")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_wycena_pozycja_wycena ON kr_wycena_pozycja (id_kr_wycena)"));
}
