/*
 * Keeps one company's choices of how sales, purchases, fiscal sales, bank, depreciation and
 * payroll documents enter the ledgers, with the cash desk assigned to each fiscal device. Load
 * starts from the built-in defaults and lays the stored row over them, so a company that never
 * saved anything still gets usable settings. Save validates the record, compares its version with
 * the stored row, and writes the row and the device list in one transaction. The caller must pass
 * back the version that Load returned, because that number is how a change by another user is
 * noticed. The tables come from a migration step that registers itself at program start and that
 * CreateSchema runs.
 */
#include "ledger/posting/uKrSourceSettings.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/posting/uKrSchemes.h"
#include "platform/rtl/Format.h"

namespace {

// Registration and CreateSchema both find the migration step under this key. It must stay defined
// above kKrLinkMigrationsRegistered, because objects of one source file are initialised in order
// of definition and the registration reads it.
const QString KrLinkModule = QStringLiteral("VerbilPodpiecie");
// The three lengths serve both the checks in Validate and the column widths in
// CreateKrLinkTablesV1. Changing one alters the checks at once, but tables that already exist keep
// their old width until a further migration step changes them.
constexpr int KrCategoryLength = 30;
constexpr int KrOwnerNamesLength = 1000;
constexpr int KrDeviceNoLength = 30;

// Shared by the three places in Save that detect a concurrent change: the early version
// comparison, the unique violation on INSERT and the UPDATE that matches no row.
QString KrSourceSettingsConflictText()
{
    return QString::fromUtf8(
        "Ustawienia dokumentów w księgach zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");
}

// A stored category: trimmed, the default when empty or NULL.
QString KrStoredCategory(const TDbQuery& AQuery, const QString& AColumn, const QString& ADefault)
{
    const QString value = AQuery.FieldByName(AColumn).AsString().trimmed();
    return value.isEmpty() ? ADefault : value;
}

} // namespace

// The device number is kept as given; Validate and SaveFiscalDesks normalise it when they compare
// or store it.
TKrFiscalCashDesk InitKrFiscalCashDesk(const QString& ADeviceNo, qint32 ACashDeskId)
{
    TKrFiscalCashDesk desk;
    desk.DeviceNo = ADeviceNo;
    desk.CashDeskId = ACashDeskId;
    return desk;
}

// Services and lines without any hint start with the same code. Options not assigned here keep the
// initial values of their type.
TKrSalesSourceOptions DefaultKrSalesSourceOptions()
{
    TKrSalesSourceOptions o;
    o.GoodsCategory = QStringLiteral("TOWARY");
    o.ServicesCategory = QStringLiteral("USLUGI");
    o.DefaultCategory = QStringLiteral("USLUGI");
    return o;
}

TKrPurchaseSourceOptions DefaultKrPurchaseSourceOptions()
{
    TKrPurchaseSourceOptions o;
    o.GoodsCategory = QStringLiteral("TOWARY");
    o.DefaultCategory = QStringLiteral("USLUGI");
    o.FixedAssetCategory = QStringLiteral("SRODKI_TRWALE");
    o.IntangibleCategory = QStringLiteral("WNIP");
    o.NotCostCategory = QStringLiteral("NKUP");
    return o;
}

// The codes set here also act as the fallback in Load, where an empty stored category leaves them
// in force. Owner names and device assignments are not filled in.
TKrSourceSettings DefaultKrSourceSettings()
{
    TKrSourceSettings s;
    s.Sales = DefaultKrSalesSourceOptions();
    s.Purchases = DefaultKrPurchaseSourceOptions();
    s.FiscalCategory = QStringLiteral("TOWARY");
    return s;
}

// Replaces the whole record first, so no version, stored flag or device list of a previously
// loaded company survives in it.
void InitKrCompanySourceSettings(TKrCompanySourceSettings& ASettings)
{
    ASettings = TKrCompanySourceSettings{};
    ASettings.Sources = DefaultKrSourceSettings();
}

// Returns the empty text for a valid code, otherwise a message in which ALabel tells the user
// which field is meant. For example " uslugi " passes, because it is trimmed and checked in upper
// case, while "USŁUGI" fails, because KrUpperAscii leaves "Ł" as it is and the letter lies outside
// A to Z.
QString KrValidateSourceCategory(const QString& ACode, const QString& ALabel)
{
    const QString code = ACode.trimmed();
    if (code.isEmpty())
        return Format(QString::fromUtf8("Podaj kategorię: %s."), ALabel);
    if (code.size() > KrCategoryLength)
        return Format(QString::fromUtf8("Kategoria „%s” (%s) może mieć najwyżej %d znaków."), code, ALabel, KrCategoryLength);
    // Upper-casing serves the check only; the caller's text is untouched, and Save writes the
    // upper-case form.
    for (const QChar ch : KrUpperAscii(code))
        if (!(ch >= u'0' && ch <= u'9') && !(ch >= u'A' && ch <= u'Z') && ch != u'_')
            return Format(QString::fromUtf8("Kategoria „%s” (%s) może zawierać tylko litery bez polskich znaków, cyfry i „_”."), code,
                          ALabel);
    return {};
}

// Stops at the first failing rule, in the order categories, owner names, fiscal devices, and
// returns the empty text when all hold. Save refuses a record for which this gives a message.
QString TKrSourceSettings::Validate() const
{
    // Holds pointers to the fields, so no text is copied. The labels are plain UTF-8 literals and
    // need the fromUtf8 conversion below before they go into a message.
    const std::pair<const QString*, const char*> categories[] = {
        {&Sales.GoodsCategory, "sprzedaż rzeczy"},
        {&Sales.ServicesCategory, "sprzedaż usług"},
        {&Sales.DefaultCategory, "sprzedaż bez wskazówek"},
        {&Purchases.GoodsCategory, "zakup towarów"},
        {&Purchases.DefaultCategory, "zakup bez wskazówek"},
        {&Purchases.FixedAssetCategory, "zakup środka trwałego"},
        {&Purchases.IntangibleCategory, "zakup wartości niematerialnej"},
        {&Purchases.NotCostCategory, "zakup niebędący kosztem"},
        {&FiscalCategory, "sprzedaż z kas fiskalnych"},
    };
    for (const auto& [code, label] : categories) {
        const QString message = KrValidateSourceCategory(*code, QString::fromUtf8(label));
        if (!message.isEmpty())
            return message;
    }
    // The joined text is measured, since that is what the column stores. Three names of 10
    // characters take 34: 30 for the names and 4 for two "; " separators.
    if (OwnerNamesText().size() > KrOwnerNamesLength)
        return Format(QString::fromUtf8("Lista wspólników może mieć najwyżej %d znaków."), KrOwnerNamesLength);
    // Collects normalised numbers, so "ab 12" and "AB12" count as one device, just as they would
    // collide under the table's unique constraint once stored.
    QStringList seen;
    for (const TKrFiscalCashDesk& desk : FiscalDesks) {
        // Matches the CHECK on id_kasa, so the user gets a readable message instead of a database
        // error.
        if (desk.CashDeskId < 1)
            return QString::fromUtf8("Wskaż kasę gotówkową dla każdego przypisanego urządzenia fiskalnego.");
        const QString number = TKrSourceSettingsRepository::NormalizeDeviceNo(desk.DeviceNo);
        if (number.size() > KrDeviceNoLength)
            return Format(QString::fromUtf8("Numer urządzenia fiskalnego „%s” może mieć najwyżej %d znaków."), number,
                          KrDeviceNoLength);
        // An empty number is valid once: it stands for the devices that have no assignment of
        // their own. A second one gets its own message, as there is no number to show.
        if (seen.contains(number)) {
            if (number.isEmpty())
                return QString::fromUtf8("Przypisanie kasy dla wszystkich urządzeń bez własnego przypisania może być tylko jedno.");
            return Format(QString::fromUtf8("Urządzenie fiskalne %s ma już przypisaną kasę gotówkową."), number);
        }
        seen.append(number);
    }
    return {};
}

// The stored form of the list. SetOwnerNamesText reverses it by splitting at ";" and trimming the
// space, so the round trip holds for names without a semicolon or line break.
QString TKrSourceSettings::OwnerNamesText() const { return Bank.OwnerNames.join(QStringLiteral("; ")); }

// Replaces the list with the names found in the text, separated by semicolons or line ends. Blank
// pieces are dropped, so "A; ;B" gives two names and a CR LF pair adds no empty one between its
// two characters. Duplicates are kept.
void TKrSourceSettings::SetOwnerNamesText(const QString& AText)
{
    Bank.OwnerNames.clear();
    QString piece;
    auto flush = [&] {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            Bank.OwnerNames.append(name);
        piece.clear();
    };
    for (const QChar ch : AText) {
        if (ch == u';' || ch == u'\r' || ch == u'\n')
            flush();
        else
            piece += ch;
    }
    // The last name usually has no separator after it and would be lost without this call.
    flush();
}

// ---- Repository ----

TKrSourceSettingsRepository::TKrSourceSettingsRepository(TKrRepository* ABooks) : FBooks(ABooks), FConnection(nullptr)
{
    // Checked before the connection is taken from ABooks, which is why FConnection starts as
    // nullptr and is set in the body. ABooks must outlive this object, as the queries go through
    // it.
    if (!ABooks)
        throw EArgumentNilException(QString::fromUtf8("Ustawienia źródeł ksiąg wymagają repozytorium ksiąg."));
    FConnection = &ABooks->Connection();
}

// Gives the single form in which device numbers are compared and stored: " abc 12 34 " becomes
// "ABC1234". Code that looks up a device in the table must pass its number through here first.
QString TKrSourceSettingsRepository::NormalizeDeviceNo(const QString& ADeviceNo)
{
    QString s = ADeviceNo.trimmed();
    s.remove(u' ');
    return KrUpperAscii(s);
}

// Both tables are required. With either one absent, Load returns plain defaults and Save refuses
// to write.
bool TKrSourceSettingsRepository::SchemaExists()
{
    return TableExists(*FConnection, QStringLiteral("kr_zrodlo_ustawienia"))
           && TableExists(*FConnection, QStringLiteral("kr_zrodlo_kasa_fiskalna"));
}

// The books' own schema comes first, then registration, then the migration of this module; the new
// tables have foreign keys to firma, so that table must exist by then. Registering again is
// harmless, because the step is added only when the module is unknown. A failed migration raises
// EKrError with the migrator's message.
void TKrSourceSettingsRepository::CreateSchema()
{
    FBooks->CreateSchema();
    RegisterKrSourceSettingsMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, KrLinkModule, error))
        throw EKrError(error);
}

// A missing table or row is not an error: the result then holds the defaults and is not marked as
// stored, which differs from a row that happens to contain the default values.
TKrCompanySourceSettings TKrSourceSettingsRepository::Load(qint32 ACompanyId)
{
    TKrCompanySourceSettings result;
    InitKrCompanySourceSettings(result);
    if (!SchemaExists())
        return result;
    auto q = FBooks->NewQuery(QStringLiteral("SELECT * FROM kr_zrodlo_ustawienia WHERE id_firma = :id_firma"));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    q->Open();
    // One test is enough instead of a loop, because id_firma is unique in this table.
    if (!q->Eof()) {
        TKrSourceSettings& s = result.Sources;
        auto code = [&](const char* AColumn) { return q->FieldByName(QString::fromLatin1(AColumn)).AsInteger(); };
        // The second argument is the field's present value, so the defaults must already be in
        // place before the row is read.
        auto category = [&](const char* AColumn, const QString& ADefault) {
            return KrStoredCategory(*q, QString::fromLatin1(AColumn), ADefault);
        };
        // Code 1 selects the issue date and any other value the sale date; Save writes 1 and 0
        // accordingly.
        s.Sales.DateRule = code("sprzedaz_data") == 1 ? ksdIssueDate : ksdSaleDate;
        s.Sales.IncludeReceiptInvoices = code("sprzedaz_faktury_do_paragonu") == 1;
        s.Sales.IncludePreviousProgram = code("sprzedaz_poprzedni_program") == 1;
        s.Sales.GoodsCategory = category("sprzedaz_kategoria_rzeczy", s.Sales.GoodsCategory);
        s.Sales.ServicesCategory = category("sprzedaz_kategoria_uslug", s.Sales.ServicesCategory);
        s.Sales.DefaultCategory = category("sprzedaz_kategoria_domyslna", s.Sales.DefaultCategory);
        s.Sales.RetailContractorId = code("id_kontrahent_detaliczny");
        // Codes are 1 for the issue date and 2 for the receipt date; anything else reads as the
        // purchase date.
        const int purchaseDate = code("zakup_data");
        s.Purchases.DateRule = purchaseDate == 1 ? kpdIssueDate : purchaseDate == 2 ? kpdReceiptDate : kpdPurchaseDate;
        s.Purchases.GoodsCategory = category("zakup_kategoria_towarow", s.Purchases.GoodsCategory);
        s.Purchases.DefaultCategory = category("zakup_kategoria_domyslna", s.Purchases.DefaultCategory);
        s.Purchases.FixedAssetCategory = category("zakup_kategoria_st", s.Purchases.FixedAssetCategory);
        s.Purchases.IntangibleCategory = category("zakup_kategoria_wnip", s.Purchases.IntangibleCategory);
        s.Purchases.NotCostCategory = category("zakup_kategoria_nkup", s.Purchases.NotCostCategory);
        s.FiscalCategory = category("kasa_fiskalna_kategoria", s.FiscalCategory);
        s.SetOwnerNamesText(q->FieldByName(QStringLiteral("wspolnicy")).AsString());
        s.DepreciationPlan = code("plan_amortyzacji") == 1 ? kdpTax : kdpBook;
        result.PayrollPostingDate = code("place_data") == 1 ? kpdPaymentDate : kpdMonthEnd;
        // Save compares this number with the row, so it has to travel unchanged with the record
        // while the user edits it.
        result.Version = code("wersja");
        result.Stored = true;
    }
    // Read outside the row test, so device assignments are returned even when the company has no
    // settings row.
    result.Sources.FiscalDesks = LoadFiscalDesks(ACompanyId);
    return result;
}

TKrFiscalCashDesks TKrSourceSettingsRepository::LoadFiscalDesks(qint32 ACompanyId)
{
    TKrFiscalCashDesks desks;
    auto q = FBooks->NewQuery(QStringLiteral(
        "SELECT nr_unikatowy, id_kasa FROM kr_zrodlo_kasa_fiskalna WHERE id_firma = :id_firma ORDER BY nr_unikatowy"));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    for (q->Open(); !q->Eof(); q->Next())
        desks.append(InitKrFiscalCashDesk(q->FieldByName(QStringLiteral("nr_unikatowy")).AsString(),
                                          q->FieldByName(QStringLiteral("id_kasa")).AsInteger()));
    return desks;
}

// Checks run from permission through company, content and tables to version, all before the
// transaction opens. ASettings gets its new version and stored flag only after the transaction has
// returned, so a failed save leaves the caller's record as it was.
void TKrSourceSettingsRepository::Save(qint32 ACompanyId, TKrCompanySourceSettings& ASettings, const QString& AUser)
{
    RequireKrPermission(KrFunctionAccounts, upEdit);
    FBooks->RequireBooksCompany(ACompanyId);
    const TKrSourceSettings& s = ASettings.Sources;
    const QString message = s.Validate();
    if (!message.isEmpty())
        throw EKrError(message);
    if (!SchemaExists())
        throw EKrError(QString::fromUtf8(
            "Brak tabel ustawień dokumentów w księgach - uruchom program ponownie (aktualizacja bazy)."));
    // Reads the row again to choose between UPDATE and INSERT and to report an outdated record
    // early. Another save can still slip in after this read, so the statements below repeat the
    // check in the database itself.
    const TKrCompanySourceSettings stored = Load(ACompanyId);
    if (stored.Stored && stored.Version != ASettings.Version)
        throw EKrConflictError(KrSourceSettingsConflictText());

    // The settings row and the device list are written together, so that one is not changed
    // without the other.
    FBooks->InTransaction([&] {
        const TDateTime now = FBooks->CurrentTime();
        std::unique_ptr<TDbQuery> q;
        if (stored.Stored) {
            // The version in the WHERE clause guards the row. If two users loaded version 4, the
            // first save turns it into 5 and the second, still asking for 4, matches no row.
            q = FBooks->NewQuery(QStringLiteral(
                "UPDATE kr_zrodlo_ustawienia SET sprzedaz_data = :sprzedaz_data, sprzedaz_faktury_do_paragonu = "
                ":sprzedaz_faktury_do_paragonu, sprzedaz_poprzedni_program = :sprzedaz_poprzedni_program, "
                "sprzedaz_kategoria_rzeczy = :sprzedaz_kategoria_rzeczy, sprzedaz_kategoria_uslug = :sprzedaz_kategoria_uslug, "
                "sprzedaz_kategoria_domyslna = :sprzedaz_kategoria_domyslna, id_kontrahent_detaliczny = :id_kontrahent_detaliczny, "
                "zakup_data = :zakup_data, zakup_kategoria_towarow = :zakup_kategoria_towarow, zakup_kategoria_domyslna = "
                ":zakup_kategoria_domyslna, zakup_kategoria_st = :zakup_kategoria_st, zakup_kategoria_wnip = :zakup_kategoria_wnip, "
                "zakup_kategoria_nkup = :zakup_kategoria_nkup, kasa_fiskalna_kategoria = :kasa_fiskalna_kategoria, wspolnicy = "
                ":wspolnicy, plan_amortyzacji = :plan_amortyzacji, place_data = :place_data, zmienil = :uzytkownik, "
                "data_modyfikacji = :data, wersja = wersja + 1 WHERE id_firma = :id_firma AND wersja = :wersja"));
            // Bound only here, because the INSERT has no such parameter and writes version 1 as a
            // literal. The remaining parameter names are the same in both statements, which lets
            // the code below bind them once; "uzytkownik" and "data" fill the modification columns
            // in one and the creation columns in the other.
            SetParamInt(*q, QStringLiteral("wersja"), ASettings.Version);
        } else {
            q = FBooks->NewQuery(QStringLiteral(
                "INSERT INTO kr_zrodlo_ustawienia (id_firma, sprzedaz_data, sprzedaz_faktury_do_paragonu, "
                "sprzedaz_poprzedni_program, sprzedaz_kategoria_rzeczy, sprzedaz_kategoria_uslug, sprzedaz_kategoria_domyslna, "
                "id_kontrahent_detaliczny, zakup_data, zakup_kategoria_towarow, zakup_kategoria_domyslna, zakup_kategoria_st, "
                "zakup_kategoria_wnip, zakup_kategoria_nkup, kasa_fiskalna_kategoria, wspolnicy, plan_amortyzacji, place_data, "
                "utworzyl, data_utworzenia, wersja) VALUES (:id_firma, :sprzedaz_data, :sprzedaz_faktury_do_paragonu, "
                ":sprzedaz_poprzedni_program, :sprzedaz_kategoria_rzeczy, :sprzedaz_kategoria_uslug, :sprzedaz_kategoria_domyslna, "
                ":id_kontrahent_detaliczny, :zakup_data, :zakup_kategoria_towarow, :zakup_kategoria_domyslna, :zakup_kategoria_st, "
                ":zakup_kategoria_wnip, :zakup_kategoria_nkup, :kasa_fiskalna_kategoria, :wspolnicy, :plan_amortyzacji, "
                ":place_data, :uzytkownik, :data, 1)"));
        }
        // Stores the trimmed, upper-case code. The caller's record keeps the text as typed until
        // it is loaded again.
        auto category = [&](const char* AName, const QString& ACode) {
            SetParamText(*q, QString::fromLatin1(AName), KrUpperAscii(ACode.trimmed()));
        };
        SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(*q, QStringLiteral("sprzedaz_data"), s.Sales.DateRule == ksdIssueDate ? 1 : 0);
        SetParamInt(*q, QStringLiteral("sprzedaz_faktury_do_paragonu"), KrBoolToInt(s.Sales.IncludeReceiptInvoices));
        SetParamInt(*q, QStringLiteral("sprzedaz_poprzedni_program"), KrBoolToInt(s.Sales.IncludePreviousProgram));
        category("sprzedaz_kategoria_rzeczy", s.Sales.GoodsCategory);
        category("sprzedaz_kategoria_uslug", s.Sales.ServicesCategory);
        category("sprzedaz_kategoria_domyslna", s.Sales.DefaultCategory);
        SetParamInt(*q, QStringLiteral("id_kontrahent_detaliczny"), s.Sales.RetailContractorId);
        // The cast relies on the enumerators being numbered as Load decodes them: purchase date 0,
        // issue date 1, receipt date 2. Reordering them would change the meaning of stored rows.
        SetParamInt(*q, QStringLiteral("zakup_data"), static_cast<int>(s.Purchases.DateRule));
        category("zakup_kategoria_towarow", s.Purchases.GoodsCategory);
        category("zakup_kategoria_domyslna", s.Purchases.DefaultCategory);
        category("zakup_kategoria_st", s.Purchases.FixedAssetCategory);
        category("zakup_kategoria_wnip", s.Purchases.IntangibleCategory);
        category("zakup_kategoria_nkup", s.Purchases.NotCostCategory);
        category("kasa_fiskalna_kategoria", s.FiscalCategory);
        SetParamText(*q, QStringLiteral("wspolnicy"), s.OwnerNamesText());
        SetParamInt(*q, QStringLiteral("plan_amortyzacji"), s.DepreciationPlan == kdpTax ? 1 : 0);
        SetParamInt(*q, QStringLiteral("place_data"), ASettings.PayrollPostingDate == kpdPaymentDate ? 1 : 0);
        SetParamText(*q, QStringLiteral("uzytkownik"), AUser);
        SetParamDateTime(*q, QStringLiteral("data"), now);
        try {
            q->ExecSQL();
        } catch (const EDatabaseError& e) {
            // Another workstation saved the company's first settings since they were read.
            if (!stored.Stored && e.Kind() == TDbErrorKind::Unique)
                throw EKrConflictError(KrSourceSettingsConflictText());
            throw;
        }
        // No row matched, so the version moved on or the row disappeared after the earlier read.
        // This must come before SaveFiscalDesks, which would otherwise replace the other user's
        // device list.
        if (stored.Stored && q->RowsAffected() == 0)
            throw EKrConflictError(KrSourceSettingsConflictText());
        SaveFiscalDesks(ACompanyId, s.FiscalDesks, AUser, now);
    });
    // Repeats the arithmetic of the SQL, so the same record can be saved again without a reload:
    // version 4 becomes 5, and a first save gives 1.
    ASettings.Version = stored.Stored ? ASettings.Version + 1 : 1;
    ASettings.Stored = true;
}

// Replaces the whole list instead of comparing it, so an empty ADesks removes all assignments of
// the company. It must run inside the transaction of Save, or a failing INSERT would leave the
// list partly written. As rows are created anew, their user and date tell of the last save, not of
// when a device was first assigned.
void TKrSourceSettingsRepository::SaveFiscalDesks(qint32 ACompanyId, const TKrFiscalCashDesks& ADesks, const QString& AUser,
                                                  TDateTime ANow)
{
    // Deleting first also frees the unique device numbers that the INSERTs below may use again.
    auto d = FBooks->NewQuery(QStringLiteral("DELETE FROM kr_zrodlo_kasa_fiskalna WHERE id_firma = :id_firma"));
    SetParamInt(*d, QStringLiteral("id_firma"), ACompanyId);
    d->ExecSQL();
    auto q = FBooks->NewQuery(QStringLiteral(
        "INSERT INTO kr_zrodlo_kasa_fiskalna (id_firma, nr_unikatowy, id_kasa, utworzyl, data_utworzenia) VALUES (:id_firma, "
        ":nr_unikatowy, :id_kasa, :utworzyl, :data_utworzenia)"));
    // One prepared query serves the whole list, with each parameter bound again for every row.
    for (const TKrFiscalCashDesk& desk : ADesks) {
        SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
        SetParamText(*q, QStringLiteral("nr_unikatowy"), NormalizeDeviceNo(desk.DeviceNo));
        SetParamInt(*q, QStringLiteral("id_kasa"), desk.CashDeskId);
        SetParamText(*q, QStringLiteral("utworzyl"), AUser);
        SetParamDateTime(*q, QStringLiteral("data_utworzenia"), ANow);
        q->ExecSQL();
    }
}

// ---- Migration ----

void CreateKrLinkTablesV1(TDbConnection& C)
{
    const QString small = DbSmallIntType(C);
    const QString integer = DbIntegerType(C);
    const QString category = DbVarCharType(C, KrCategoryLength);
    auto column = [](const char* AName, const QString& AType, bool ANotNull, const char* ADefault = "") {
        return DbColumn(QString::fromLatin1(AName), AType, ANotNull, QString::fromLatin1(ADefault));
    };
    // Category columns may be NULL, which KrStoredCategory reads as the default. The CHECK lists
    // mirror the codes Save writes, so a new date rule needs a wider constraint too. The unique
    // id_firma makes a second simultaneous first save fail, which Save turns into a conflict
    // message.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_zrodlo_ustawienia"),
        column("id_firma", integer, true) + column("sprzedaz_data", small, true, "0")
            + column("sprzedaz_faktury_do_paragonu", small, true, "0") + column("sprzedaz_poprzedni_program", small, true, "0")
            + column("sprzedaz_kategoria_rzeczy", category, false) + column("sprzedaz_kategoria_uslug", category, false)
            + column("sprzedaz_kategoria_domyslna", category, false) + column("id_kontrahent_detaliczny", integer, true, "0")
            + column("zakup_data", small, true, "0") + column("zakup_kategoria_towarow", category, false)
            + column("zakup_kategoria_domyslna", category, false) + column("zakup_kategoria_st", category, false)
            + column("zakup_kategoria_wnip", category, false) + column("zakup_kategoria_nkup", category, false)
            + column("kasa_fiskalna_kategoria", category, false) + column("wspolnicy", DbVarCharType(C, KrOwnerNamesLength), false)
            + column("plan_amortyzacji", small, true, "0") + column("place_data", small, true, "0"),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_zrodlo_ustawienia_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT uq_kr_zrodlo_ustawienia_firma UNIQUE (id_firma)"),
         QStringLiteral("CONSTRAINT ck_kr_zrodlo_ustawienia_sprzedaz CHECK (sprzedaz_data IN (0, 1))"),
         QStringLiteral("CONSTRAINT ck_kr_zrodlo_ustawienia_zakup CHECK (zakup_data IN (0, 1, 2))"),
         QStringLiteral("CONSTRAINT ck_kr_zrodlo_ustawienia_plan CHECK (plan_amortyzacji IN (0, 1))"),
         QStringLiteral("CONSTRAINT ck_kr_zrodlo_ustawienia_place CHECK (place_data IN (0, 1))")}));
    // Uniqueness covers company and device number together, so two companies may assign the same
    // device. This table lists its creation columns itself and passes false, where the settings
    // table passes true.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_zrodlo_kasa_fiskalna"),
        column("id_firma", integer, true) + column("nr_unikatowy", DbVarCharType(C, KrDeviceNoLength), false)
            + column("id_kasa", integer, true) + column("utworzyl", DbVarCharType(C, 100), false)
            + column("data_utworzenia", DbDateTimeType(C), false),
        false,
        {QStringLiteral("CONSTRAINT fk_kr_zrodlo_kasa_fiskalna_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT uq_kr_zrodlo_kasa_fiskalna_urzadzenie UNIQUE (id_firma, nr_unikatowy)"),
         QStringLiteral("CONSTRAINT ck_kr_zrodlo_kasa_fiskalna_kasa CHECK (id_kasa > 0)")}));
}

namespace {

// The HasModule test lets this run both at program start and from
// RegisterKrSourceSettingsMigrations without adding the step twice. The result is always true and
// exists so that a constant can be initialised by the call.
bool AddKrLinkMigrationSteps()
{
    TDbMigrator& m = TDbMigrator::Global();
    if (!m.HasModule(KrLinkModule))
        m.AddProc(KrLinkModule, 1,
                  QString::fromUtf8("Księgi rachunkowe: ustawienia źródeł dokumentów firmy, kasy gotówkowe urządzeń fiskalnych"),
                  CreateKrLinkTablesV1);
    return true;
}

// The unit registers its own step when it is linked in; only this unit's constants are used here, since
// other units may not be initialised yet.
const bool kKrLinkMigrationsRegistered = AddKrLinkMigrationSteps();

} // namespace

// Registers the books' migrations before this module's step. It is meant for calls after start-up,
// since RegisterKrMigrations belongs to another unit whose constants may not be ready during
// static initialisation.
bool RegisterKrSourceSettingsMigrations()
{
    RegisterKrMigrations();
    return AddKrLinkMigrationSteps();
}
