/*
 * Works out a company's sales that count towards the duty to use a fiscal cash register, and turns
 * them into a yearly summary or a warning. Settings come from the kasa_obowiazek tables. ReadSales
 * gathers one list from invoices, daily register reports and registered outside sources, and
 * Summary passes it with the settings, the first active device date and two yearly limits to
 * BuildFiscalObligationSummary. The outside sources and the limit provider are process-wide, so
 * they must be registered before a summary is asked for. The two free functions at the end return
 * an empty text when there is nothing to say.
 */
#include "fiscal/uFiscalObligationRepository.h"

#include "fiscal/uFiscalRepository.h"

#include "db/uAppDateText.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "invoices/model/uInvoiceCalculator.h"
#include "invoices/model/uInvoiceTypes.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "refdata/indicators/uIndicatorFile.h"
#include "users/uUsers.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

const QString ObligationFunctionCode = QStringLiteral("FISCAL");
// The LIKE pattern and the plain mark below recognise the same lines, those whose name carries an
// inventory number. Change both together: the pattern finds the asset net to exclude, the mark
// keeps the same lines out of the part-one proportions.
const QString ObligationAssetPattern = QStringLiteral("%(nr inw. %");
const QString ObligationAssetMark = QStringLiteral("(nr inw. ");

QString ObligationU(const char* AText)
{
    return QString::fromUtf8(AText);
}

struct TObligationSourceEntry {
    QString Name;
    TFiscalObligationSourceFunc Func;
};

// A function-local static is built on first use, so a source can register even from another unit's
// static initialiser, before this unit's own globals exist.
std::vector<TObligationSourceEntry>& ObligationSources()
{
    static std::vector<TObligationSourceEntry> sources;
    return sources;
}

// Returned by reference so that the setter, the clearing function and the reader work on one slot.
// An empty function means no provider is set.
TFiscalYearlyLimitFunc& ObligationLimitProvider()
{
    static TFiscalYearlyLimitFunc provider;
    return provider;
}

// The built-in value of the indicator in force on 1 January; a year before the first value takes the first,
// the limit being the same under the earlier regulation.
Currency ObligationBuiltInLimit(int AYear)
{
    const TDateTime day = EncodeDate(AYear, 1, 1);
    Currency found;
    // Zero serves as "nothing found yet" for both dates. Suppose values start on 1 January 2021
    // and 1 July 2024: the year 2024 still takes the first, because on 1 January the second is not
    // yet in force, and 2025 takes the second.
    TDateTime foundFrom = 0;
    Currency earliest;
    TDateTime earliestFrom = 0;
    for (const TIndicatorValue& v : BuiltInIndicatorValues()) {
        if (v.Code.compare(FiscalYearlyLimitIndicator, Qt::CaseInsensitive) != 0)
            continue;
        if (earliestFrom == 0 || v.ValidFrom < earliestFrom) {
            earliestFrom = v.ValidFrom;
            earliest = v.Value;
        }
        // The table need not be sorted, since the latest start not after 1 January wins. With two
        // equal starts the later entry replaces the earlier one.
        if (DateOf(v.ValidFrom) <= day && v.ValidFrom >= foundFrom) {
            foundFrom = v.ValidFrom;
            found = v.Value;
        }
    }
    // A zero result means no value had started by 1 January, or the one in force is not positive.
    // Both cases fall back to the earliest value.
    return found > Currency() ? found : earliest;
}

// Goes through QDate, whose addMonths moves to the last valid day when the target month is
// shorter: 30 November plus three months gives 28 or 29 February.
TDateTime ObligationAddMonths(TDateTime ADay, int AMonths)
{
    return DateTimeFromQDate(ToQDate(DateOf(ADay)).addMonths(AMonths));
}

// Builds a list joined with "; ". The repeat test is a substring search, so a reason that is part
// of one already listed is not added either. That keeps one entry when several summary lines of an
// invoice share a reason.
void AddFiscalReason(QString& AReasons, const QString& AText)
{
    if (AReasons.contains(AText))
        return;
    if (!AReasons.isEmpty())
        AReasons += QStringLiteral("; ");
    AReasons += AText;
}

void SetObligationFlag(TDbQuery& AQuery, const QString& AName, bool AValue)
{
    SetParamInt(AQuery, AName, AValue ? 1 : 0);
}

// One invoice while its rows are read.
struct TInvoiceRow {
    int Id = 0;
    QString Number;
    QString Kind;
    TDateTime IssueDate = 0;
    TDateTime SaleDate = 0;
    TDateTime PeriodTo = 0;
    double Rate = 0;
    bool ReceiptInvoice = false;
    int CorrectionType = 0;
    TPaymentForm Planned = TPaymentForm::pfNone;
    bool PaidAtIssue = false;
    bool HasPartPayments = false;
    bool Bank = false;
    bool Other = false;
    bool BuyerFound = false;
    int BuyerCode = 0;
    QString BuyerTaxId;
    QString BuyerName;
    bool JstOrGroup = false;
    int CorrectedId = 0;
    TDateTime CorrectedDate = 0;
    Currency Net;
    Currency Excluded;
    QString Reasons;
    Currency AssetNet;
    TFiscalPaymentKind Payment = TFiscalPaymentKind::fpkNone;
    double LinesNet = 0;
    double PartOneNet = 0;
    double UncodedNet = 0;

    // Goes by the prefix of the kind, in either letter case, so the kinds that begin with KOR are
    // treated alike.
    bool IsCorrection() const { return Kind.startsWith(QStringLiteral("KOR"), Qt::CaseInsensitive); }
};

// Rounds the single converted amount, so sums over an invoice add rounded parts: 100.00 at a rate
// of 4.25 adds 425.00.
Currency ObligationPln(double AValue, double ARate)
{
    return RoundInvoiceAmount(AValue * ARate);
}

} // namespace

// Names are compared without letter case. Registering a known name again replaces its function in
// place, so the source keeps its position and is not read twice.
void RegisterFiscalObligationSource(const QString& AName, TFiscalObligationSourceFunc AFunc)
{
    auto& sources = ObligationSources();
    for (TObligationSourceEntry& entry : sources)
        if (entry.Name.compare(AName, Qt::CaseInsensitive) == 0) {
            entry = {AName, std::move(AFunc)};
            return;
        }
    sources.push_back({AName, std::move(AFunc)});
}

// An unknown name leaves the list as it was, so this may be called more than once.
void UnregisterFiscalObligationSource(const QString& AName)
{
    auto& sources = ObligationSources();
    sources.erase(std::remove_if(sources.begin(), sources.end(),
                                 [&](const TObligationSourceEntry& AEntry) {
                                     return AEntry.Name.compare(AName, Qt::CaseInsensitive) == 0;
                                 }),
                  sources.end());
}

void SetFiscalYearlyLimitProvider(TFiscalYearlyLimitFunc AProvider)
{
    ObligationLimitProvider() = std::move(AProvider);
}

void ClearFiscalYearlyLimitProvider()
{
    ObligationLimitProvider() = nullptr;
}

// Asks the provider first and takes its answer only when positive; zero or less means it has no
// value for that year, and the built-in limit is used. Years outside 1 to 9999 return zero before
// EncodeDate sees them.
Currency FiscalYearlyLimitOf(int AYear)
{
    if (AYear < 1 || AYear > 9999)
        return {};
    if (const auto& provider = ObligationLimitProvider()) {
        const Currency value = provider(AYear);
        if (value > Currency())
            return value;
    }
    return ObligationBuiltInLimit(AYear);
}

// ---- the repository ----

TFiscalObligationRepository::TFiscalObligationRepository(TDbConnection* AConnection, const TCompany& ACompany)
{
    // The checks run in this order because the second one already needs the connection. The
    // repository keeps the pointer, so the connection must outlive it.
    if (!AConnection)
        throw EArgumentNilException(ObligationU("Kontrola obowiązku kasy wymaga połączenia z bazą danych."));
    if (!TFiscalRepository::IsSupportedProvider(AConnection->ProviderName()))
        throw EFiscalObligationError(Format(ObligationU("Kontrola obowiązku kasy działa w bazach SQL Server i SQLite (wybrano: %s)."),
                                            AConnection->ProviderName()));
    if (ACompany.Id < 1)
        throw EFiscalObligationError(ObligationU("Wybierz firmę, dla której program ma sprawdzić obowiązek kasy."));
    FConnection = AConnection;
    FCompany = ACompany;
}

// Asks for three tables and not for kasa_obowiazek_pozycja, which LoadSettings and SaveSettings
// test on their own. Settings can therefore still be read from a database that lacks that table.
bool TFiscalObligationRepository::SchemaExists()
{
    for (const char* table : {"kasa_obowiazek", "kasa_obowiazek_czynnosc", "kasa_obowiazek_rolnik"})
        if (!TableExists(*FConnection, QString::fromLatin1(table)))
            return false;
    return true;
}

// The tables belong to the general fiscal schema, so creation is left to TFiscalRepository. Its
// error type is translated, letting callers of this class handle EFiscalObligationError alone.
void TFiscalObligationRepository::CreateSchema()
{
    try {
        TFiscalRepository(FConnection, FCompany.Id).CreateSchema();
    } catch (const EFiscalError& e) {
        throw EFiscalObligationError(e.Message());
    }
}

// Starts from the defaults and overwrites what the database holds. Without the schema, or without
// a row for the company, the defaults stay, and Saved is set here just when a row was found.
TFiscalObligationSettings TFiscalObligationRepository::LoadSettings()
{
    TFiscalObligationSettings settings = DefaultFiscalObligationSettings(FCompany.Id);
    if (!SchemaExists())
        return settings;

    TDbQuery head(*FConnection, QStringLiteral("SELECT * FROM kasa_obowiazek WHERE id_firma = :id_firma"));
    SetParamInt(head, QStringLiteral("id_firma"), FCompany.Id);
    head.Open();
    Count();
    if (!head.Eof()) {
        const TDbRow r(head);
        settings.Saved = true;
        settings.HasRegister = r.Int("ma_kase") != 0;
        settings.RegisterFrom = DateOf(r.DateTime("kasa_od"));
        settings.SalesStart = DateOf(r.DateTime("sprzedaz_od"));
        settings.BankServices = r.Int("zwolnienie_uslugi") != 0;
        settings.BankMailOrder = r.Int("zwolnienie_wysylka") != 0;
        settings.CardAsBank = r.Int("karta_jak_bank") != 0;
        settings.MobileAsBank = r.Int("blik_jak_bank") != 0;
        settings.RemoteServices = r.Int("uslugi_na_odleglosc") != 0;
        // FindField returns null when the column is absent, so on a table without it the default
        // remains. The same holds for the share setting and the version below.
        if (const TDbField* f = r.FindField("czesc_pierwsza_bez_symbolu"))
            settings.UncodedAsPartOne = f->AsInteger() != 0;
        if (const TDbField* f = r.FindField("udzial_przewidywany"))
            settings.PredictedPartOne = f->AsInteger() != 0;
        settings.ModifiedBy = r.Text("zmienil");
        settings.ModifiedAt = r.DateTime("data_modyfikacji");
        if (const TDbField* f = r.FindField("wersja"))
            settings.Version = f->AsInteger();
    }
    head.Close();

    TDbQuery codes(*FConnection, QStringLiteral("SELECT kod FROM kasa_obowiazek_czynnosc WHERE id_firma = :id_firma ORDER BY kod"));
    SetParamInt(codes, QStringLiteral("id_firma"), FCompany.Id);
    Count();
    for (codes.Open(); !codes.Eof(); codes.Next()) {
        TFiscalActivity activity{};
        // A code that is not recognised is skipped, so one unknown row does not stop the settings
        // from loading. The next SaveSettings with these settings drops it, because it rewrites
        // the whole list.
        if (TryFiscalActivityOfCode(codes.Fields(0).AsString(), activity))
            settings.Activities.insert(activity);
    }

    TDbQuery farmers(*FConnection,
                     QStringLiteral("SELECT nip, nazwa FROM kasa_obowiazek_rolnik WHERE id_firma = :id_firma ORDER BY nazwa, nip"));
    SetParamInt(farmers, QStringLiteral("id_firma"), FCompany.Id);
    Count();
    for (farmers.Open(); !farmers.Eof(); farmers.Next())
        AddFiscalFarmer(settings.Farmers, MakeFiscalFarmer(farmers.Fields(0).AsString(), farmers.Fields(1).AsString()));

    if (TableExists(*FConnection, QStringLiteral("kasa_obowiazek_pozycja"))) {
        TDbQuery items(*FConnection,
                       QStringLiteral("SELECT pozycja FROM kasa_obowiazek_pozycja WHERE id_firma = :id_firma ORDER BY pozycja"));
        SetParamInt(items, QStringLiteral("id_firma"), FCompany.Id);
        Count();
        for (items.Open(); !items.Eof(); items.Next()) {
            const int item = items.Fields(0).AsInteger();
            // Keeps the set within 1 to FiscalPartOneCount, whatever the table holds.
            if (item >= 1 && item <= FiscalPartOneCount)
                settings.PartOne.insert(item);
        }
    }
    return settings;
}

// Checks the right, cleans and validates a copy, then writes the head row and its lists in one
// transaction. ASettings is replaced at the very end, so after an exception the caller still has
// its own values and version and can try again.
void TFiscalObligationRepository::SaveSettings(TFiscalObligationSettings& ASettings, const QString& AUser)
{
    // Settings steer what every user is told about the company: only who may add or edit fiscal records.
    RequireSessionRight<EFiscalObligationError>(ObligationFunctionCode, TUserPermissions{upAdd, upEdit},
                                                NoPermissionMessage(upEdit));

    TFiscalObligationSettings s = ASettings;
    s.CompanyId = FCompany.Id;
    // Without a register the start date has no meaning, so it is cleared rather than left behind
    // from an earlier choice.
    s.RegisterFrom = s.HasRegister ? DateOf(s.RegisterFrom) : 0;
    s.SalesStart = DateOf(s.SalesStart);
    TFiscalFarmers farmers;
    for (const TFiscalFarmer& farmer : s.Farmers) {
        const TFiscalFarmer clean = MakeFiscalFarmer(farmer.Nip, farmer.Name);
        // MakeFiscalFarmer runs before the search, so duplicates are compared in their cleaned
        // form. The first entry with a given number is kept, along with its name.
        if (IndexOfFiscalFarmer(farmers, clean.Nip) < 0)
            AddFiscalFarmer(farmers, clean);
    }
    s.Farmers = farmers;
    // Validation must follow the cleaning above, so that it judges the values that will be stored.
    const QString error = ValidateFiscalObligationSettings(s);
    if (!error.isEmpty())
        throw EFiscalObligationError(error);
    // Tests the item table as well, since SchemaExists does not cover it and the transaction below
    // deletes from it and inserts into it. The schema is created before the transaction starts.
    if (!SchemaExists() || !TableExists(*FConnection, QStringLiteral("kasa_obowiazek_pozycja")))
        CreateSchema();
    s.ModifiedBy = AUser.trimmed();
    s.ModifiedAt = Now();

    const int company = FCompany.Id;
    RunInTransaction(*FConnection, [&] {
        TDbQuery stored(*FConnection, QStringLiteral("SELECT id FROM kasa_obowiazek WHERE id_firma = :id_firma"));
        SetParamInt(stored, QStringLiteral("id_firma"), company);
        stored.Open();
        // Zero stands for "no row yet" and selects the INSERT. Otherwise the id is handed to the
        // versioned update, which needs it to check the row.
        const int rowId = stored.Eof() ? 0 : stored.Fields(0).AsInteger();
        stored.Close();
        const bool exists = rowId != 0;
        // Both statements use the same parameter names, so the binding below serves either. A new
        // setting has to be added to the update list, the INSERT columns, its values and the
        // binding, and to LoadSettings.
        TDbQuery head(*FConnection,
                      exists ? DbVersionedUpdateSql(QStringLiteral("kasa_obowiazek"),
                                                    DbColumnList(QStringLiteral(
                                                        "ma_kase, kasa_od, sprzedaz_od, zwolnienie_uslugi, zwolnienie_wysylka, "
                                                        "karta_jak_bank, blik_jak_bank, uslugi_na_odleglosc, czesc_pierwsza_bez_symbolu, "
                                                        "udzial_przewidywany, zmienil, data_modyfikacji")),
                                                    QStringLiteral("id_firma = :id_firma"))
                             : QStringLiteral(
                                   "INSERT INTO kasa_obowiazek (id_firma, ma_kase, kasa_od, sprzedaz_od, zwolnienie_uslugi, "
                                   "zwolnienie_wysylka, karta_jak_bank, blik_jak_bank, uslugi_na_odleglosc, "
                                   "czesc_pierwsza_bez_symbolu, udzial_przewidywany, zmienil, data_modyfikacji) VALUES "
                                   "(:id_firma, :ma_kase, :kasa_od, :sprzedaz_od, :zwolnienie_uslugi, :zwolnienie_wysylka, "
                                   ":karta_jak_bank, :blik_jak_bank, :uslugi_na_odleglosc, :czesc_pierwsza_bez_symbolu, "
                                   ":udzial_przewidywany, :zmienil, :data_modyfikacji)"));
        SetParamInt(head, QStringLiteral("id_firma"), company);
        SetObligationFlag(head, QStringLiteral("ma_kase"), s.HasRegister);
        SetParamDate(head, QStringLiteral("kasa_od"), s.RegisterFrom);
        SetParamDate(head, QStringLiteral("sprzedaz_od"), s.SalesStart);
        SetObligationFlag(head, QStringLiteral("zwolnienie_uslugi"), s.BankServices);
        SetObligationFlag(head, QStringLiteral("zwolnienie_wysylka"), s.BankMailOrder);
        SetObligationFlag(head, QStringLiteral("karta_jak_bank"), s.CardAsBank);
        SetObligationFlag(head, QStringLiteral("blik_jak_bank"), s.MobileAsBank);
        SetObligationFlag(head, QStringLiteral("uslugi_na_odleglosc"), s.RemoteServices);
        SetObligationFlag(head, QStringLiteral("czesc_pierwsza_bez_symbolu"), s.UncodedAsPartOne);
        SetObligationFlag(head, QStringLiteral("udzial_przewidywany"), s.PredictedPartOne);
        SetParamNonBlankText(head, QStringLiteral("zmienil"), s.ModifiedBy);
        SetParamDateTime(head, QStringLiteral("data_modyfikacji"), s.ModifiedAt);
        if (exists) {
            // The update goes against the version the caller loaded. On a conflict the callback
            // throws, which leaves the lambda before the lists below are touched and before the
            // version is raised.
            DbExecVersionedUpdate(head, QStringLiteral("kasa_obowiazek"), rowId, s.Version, [](const QString& AChangedBy) {
                throw EFiscalObligationError(
                    Format(QString::fromUtf8("Ustawienia obowiązku kasy zmienił w międzyczasie %s - zamknij okno i otwórz je ponownie."),
                           AChangedBy.isEmpty() ? QString::fromUtf8("inny użytkownik") : QStringLiteral("użytkownik ") + AChangedBy));
            });
            ++s.Version;
        } else {
            head.ExecSQL();
            // The INSERT names no version column, so a new row is taken to start at version 0, and
            // the next save compares against that.
            s.Version = 0;
        }

        // The lists are replaced as a whole: the company's rows are deleted, then the current ones
        // inserted. That removes unticked entries without comparing old and new, and it has to
        // share the transaction with the head row so that a failure does not leave the lists
        // empty.
        for (const char* table : {"kasa_obowiazek_czynnosc", "kasa_obowiazek_rolnik", "kasa_obowiazek_pozycja"}) {
            TDbQuery del(*FConnection, QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)
                                           + QStringLiteral(" WHERE id_firma = :id_firma"));
            SetParamInt(del, QStringLiteral("id_firma"), company);
            del.ExecSQL();
        }
        TDbQuery activity(*FConnection, QStringLiteral("INSERT INTO kasa_obowiazek_czynnosc (id_firma, kod) VALUES (:id_firma, :kod)"));
        for (TFiscalActivity a : s.Activities) {
            SetParamInt(activity, QStringLiteral("id_firma"), company);
            SetParamText(activity, QStringLiteral("kod"), FiscalActivityCode(a));
            activity.ExecSQL();
        }
        TDbQuery farmer(*FConnection,
                        QStringLiteral("INSERT INTO kasa_obowiazek_rolnik (id_firma, nip, nazwa) VALUES (:id_firma, :nip, :nazwa)"));
        for (const TFiscalFarmer& f : s.Farmers) {
            SetParamInt(farmer, QStringLiteral("id_firma"), company);
            SetParamText(farmer, QStringLiteral("nip"), f.Nip);
            // The stored name is cut to 512 characters; the number in nip identifies the farmer.
            SetParamNonBlankText(farmer, QStringLiteral("nazwa"), f.Name.left(512));
            farmer.ExecSQL();
        }
        TDbQuery item(*FConnection,
                      QStringLiteral("INSERT INTO kasa_obowiazek_pozycja (id_firma, pozycja) VALUES (:id_firma, :pozycja)"));
        for (TFiscalPartOneItem i : s.PartOne) {
            SetParamInt(item, QStringLiteral("id_firma"), company);
            SetParamInt(item, QStringLiteral("pozycja"), i);
            item.ExecSQL();
        }
    });
    s.Saved = true;
    ASettings = s;
}

// Loads the matching invoices into rows, adds to them from the related tables, then turns the rows
// into sales. A non-zero AInvoiceId selects single mode, where AFrom and ATo are ignored and no
// sale is dropped for its date.
void TFiscalObligationRepository::ReadInvoices(TDateTime AFrom, TDateTime ATo, int AInvoiceId,
                                               const TFiscalObligationSettings& ASettings, TFiscalObligationSales& ASales,
                                               TFiscalNotes& AWarnings)
{
    if (!TableExists(*FConnection, QStringLiteral("faktura")))
        return;
    const bool single = AInvoiceId != 0;
    // The query filters by issue date while the result is filtered by sale day, which may lie
    // before or after it. The read is therefore three months wider at both ends: for 1 January
    // 2024 to 31 December 2025 it covers 1 October 2023 to 31 March 2026.
    const TDateTime from = single ? EncodeDate(2000, 1, 1) : ObligationAddMonths(AFrom, -3);
    // One day is added because the SQL compares with "less than". Invoices carrying a time of day
    // on the last date still fall inside.
    const TDateTime to = (single ? EncodeDate(2099, 12, 31) : ObligationAddMonths(ATo, 3)) + 1;
    // Shared by the queries below so that they agree on the set of invoices. Each query must
    // therefore give the faktura table the alias f and be opened through the lambda that binds
    // these parameters.
    const QString w = QStringLiteral("f.id_firma = :id_firma AND f.stan = 2 AND f.data_wystawienia >= :data_od AND "
                                     "f.data_wystawienia < :data_do")
        + (single ? QStringLiteral(" AND f.id = :id") : QString());
    // Binds one full set of parameters for any of the queries, although :id appears just in single
    // mode and :wzorzec just in the asset query.
    const auto open = [&](TDbQuery& AQuery) {
        SetParamInt(AQuery, QStringLiteral("id_firma"), FCompany.Id);
        SetParamDate(AQuery, QStringLiteral("data_od"), from);
        SetParamDate(AQuery, QStringLiteral("data_do"), to);
        SetParamInt(AQuery, QStringLiteral("id"), AInvoiceId);
        SetParamText(AQuery, QStringLiteral("wzorzec"), ObligationAssetPattern);
        AQuery.Open();
        Count();
    };

    std::vector<TInvoiceRow> rows;
    // Maps an invoice id to its position in rows, so the later queries can add to a row without
    // searching.
    QHash<int, int> indexOf;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT f.id, f.numer, f.rodzaj_faktury, f.data_wystawienia, f.data_sprzedazy, "
                                                "f.okres_do, f.waluta, f.kurs_waluty, f.faktura_do_paragonu, f.typ_korekty, "
                                                "f.forma_platnosci, f.stan_zaplaty FROM faktura f WHERE ")
                                     + w + QStringLiteral(" ORDER BY f.id"));
        const TDbRow r(q);
        for (open(q); !q.Eof(); q.Next()) {
            TInvoiceRow row;
            row.Id = r.Int("id");
            row.Number = r.Text("numer");
            row.Kind = r.Text("rodzaj_faktury").trimmed();
            row.IssueDate = DateOf(r.DateTime("data_wystawienia"));
            row.SaleDate = DateOf(r.DateTime("data_sprzedazy"));
            row.PeriodTo = DateOf(r.DateTime("okres_do"));
            const QString currency = r.Text("waluta").trimmed();
            // A foreign currency with no rate leaves zero here. The amount queries skip such a
            // row, and the final loop reports it instead of counting it as nothing.
            const double rate = r.Float("kurs_waluty");
            // An empty currency is the złoty, as everywhere in the invoices.
            row.Rate = currency.isEmpty() || currency.compare(QStringLiteral("PLN"), Qt::CaseInsensitive) == 0 ? 1.0 : rate;
            row.ReceiptInvoice = r.Int("faktura_do_paragonu") != 0;
            row.CorrectionType = r.Int("typ_korekty");
            row.Planned = PaymentFormFromDb(r.Int("forma_platnosci"));
            row.PaidAtIssue = r.Int("stan_zaplaty") == 1;
            indexOf.insert(row.Id, static_cast<int>(rows.size()));
            rows.push_back(std::move(row));
        }
    }
    if (rows.empty())
        return;
    // Pointers returned from here stay valid because rows does not grow after the first query. Do
    // not add rows once this is in use. Null means the id was not among the invoices read.
    const auto rowOf = [&](int AId) -> TInvoiceRow* {
        const auto it = indexOf.constFind(AId);
        return it == indexOf.constEnd() ? nullptr : &rows[static_cast<size_t>(*it)];
    };

    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT p.id_faktura, p.rodzaj_identyfikatora, p.identyfikator_podatkowy, p.nazwa, "
                                                "p.jst, p.gv FROM faktura_podmiot p JOIN faktura f ON f.id = p.id_faktura WHERE ")
                                     + w + QStringLiteral(" AND p.rodzaj = 2 ORDER BY p.id_faktura, p.kolejnosc, p.id"));
        const TDbRow r(q);
        for (open(q); !q.Eof(); q.Next()) {
            TInvoiceRow* row = rowOf(r.Int("id_faktura"));
            // The query sorts by kolejnosc and then by id, so the first party found is taken as
            // the buyer and further ones are ignored.
            if (!row || row->BuyerFound)
                continue;
            row->BuyerFound = true;
            row->BuyerCode = r.Int("rodzaj_identyfikatora");
            row->BuyerTaxId = r.Text("identyfikator_podatkowy");
            row->BuyerName = r.Text("nazwa");
            const bool jst = r.Int("jst") != 0;
            const bool gv = r.Int("gv") != 0;
            row->JstOrGroup = jst || gv;
        }
    }
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT k.id_faktura, k.id_faktura_korygowana, k.data_wystawienia FROM "
                                                "faktura_korygowana k JOIN faktura f ON f.id = k.id_faktura WHERE ")
                                     + w + QStringLiteral(" ORDER BY k.id_faktura, k.kolejnosc"));
        const TDbRow r(q);
        for (open(q); !q.Eof(); q.Next()) {
            TInvoiceRow* row = rowOf(r.Int("id_faktura"));
            const int corrected = r.Int("id_faktura_korygowana");
            const TDateTime issued = DateOf(r.DateTime("data_wystawienia"));
            if (!row)
                continue;
            // A correction may refer to several invoices. The first one with an id lends its
            // payment kind later, while the earliest issue date is kept separately: references
            // dated 5 March and 12 February give 12 February.
            if (row->CorrectedId == 0 && corrected != 0)
                row->CorrectedId = corrected;
            if (issued != 0 && (row->CorrectedDate == 0 || issued < row->CorrectedDate))
                row->CorrectedDate = issued;
        }
    }
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT p.id_faktura, p.kategoria, p.netto FROM faktura_podsumowanie p "
                                                "JOIN faktura f ON f.id = p.id_faktura WHERE ")
                                     + w);
        const TDbRow r(q);
        for (open(q); !q.Eof(); q.Next()) {
            TInvoiceRow* row = rowOf(r.Int("id_faktura"));
            const QString code = r.Text("kategoria");
            const double net = r.Float("netto");
            TVatSummaryCategory category{};
            // Without a usable rate nothing is added, not even a reason; the final loop deals with
            // that invoice.
            if (!row || row->Rate <= 0 || !TryVatSummaryCategory(code, category))
                continue;
            const Currency value = ObligationPln(net, row->Rate);
            // Sales supplied outside the country are kept apart in Excluded with a reason, not
            // dropped, so the result can show why they do not count. The remaining categories add
            // up to Net.
            if (category == TVatSummaryCategory::vsc5) {
                row->Excluded += value;
                AddFiscalReason(row->Reasons, ObligationU("sprzedaż OSS - miejsce dostawy poza krajem"));
            } else if (category == TVatSummaryCategory::vsc8 || category == TVatSummaryCategory::vsc9) {
                row->Excluded += value;
                AddFiscalReason(row->Reasons, ObligationU("usługi poza terytorium kraju (np)"));
            } else {
                row->Net += value;
            }
        }
    }
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT w.id_faktura, w.wartosc_netto FROM faktura_wiersz w JOIN faktura f ON "
                                                "f.id = w.id_faktura WHERE ")
                                     + w + QStringLiteral(" AND w.stan_przed = 0 AND w.nazwa LIKE :wzorzec"));
        const TDbRow r(q);
        for (open(q); !q.Eof(); q.Next()) {
            TInvoiceRow* row = rowOf(r.Int("id_faktura"));
            const double net = r.Float("wartosc_netto");
            // Corrections are passed over, so their AssetNet stays zero and the final loop moves
            // nothing for them.
            if (row && row->Rate > 0 && !row->IsCorrection())
                row->AssetNet += ObligationPln(net, row->Rate);
        }
    }
    // Lines are needed just when part-one items are chosen. Otherwise LinesNet stays zero and the
    // final loop marks the whole net as Uncoded.
    if (!ASettings.PartOne.empty()) {
        TDbQuery q(*FConnection, QStringLiteral("SELECT w.id_faktura, w.wartosc_netto, w.pkwiu, w.cn, w.nazwa FROM faktura_wiersz w "
                                                "JOIN faktura f ON f.id = w.id_faktura WHERE ")
                                     + w + QStringLiteral(" AND w.stan_przed = 0"));
        const TDbRow r(q);
        for (open(q); !q.Eof(); q.Next()) {
            TInvoiceRow* row = rowOf(r.Int("id_faktura"));
            const double net = r.Float("wartosc_netto");
            const QString pkwiu = r.Text("pkwiu");
            const QString cn = r.Text("cn");
            const QString name = r.Text("nazwa");
            // Asset lines are left out because their net is taken off the sale before the
            // proportions are applied. Counting them here would lower the share of the other
            // lines.
            if (!row || name.contains(ObligationAssetMark))
                continue;
            row->LinesNet += net;
            // Three outcomes: a part-one line, a line with no code at all, or a coded line outside
            // part one. The last adds to LinesNet alone, so it lowers both shares.
            if (IsFiscalPartOneLine(ASettings.PartOne, pkwiu, cn))
                row->PartOneNet += net;
            else if (pkwiu.trimmed().isEmpty() && cn.trimmed().isEmpty())
                row->UncodedNet += net;
        }
    }
    // Both payment tables mark what kind of money came in, but only faktura_zaplata sets
    // HasPartPayments, which switches off the paid-at-issue rule in the next loop.
    for (const char* table : {"faktura_zaplata", "faktura_wplata"}) {
        const bool atIssue = qstrcmp(table, "faktura_zaplata") == 0;
        TDbQuery q(*FConnection, QStringLiteral("SELECT z.id_faktura, z.kwota, z.forma_platnosci FROM %1 z JOIN faktura f ON "
                                                "f.id = z.id_faktura WHERE ")
                                         .arg(QString::fromLatin1(table))
                                     + w);
        const TDbRow r(q);
        for (open(q); !q.Eof(); q.Next()) {
            TInvoiceRow* row = rowOf(r.Int("id_faktura"));
            const Currency amount = r.Money("kwota");
            const int form = r.Int("forma_platnosci");
            if (!row)
                continue;
            if (atIssue)
                row->HasPartPayments = true;
            // Zero and negative amounts do not show how the buyer paid, so they set neither flag.
            // An invoice can end up with both Bank and Other set.
            if (amount > Currency()) {
                if (ASettings.IsBankForm(PaymentFormFromDb(form)))
                    row->Bank = true;
                else
                    row->Other = true;
            }
        }
    }

    for (TInvoiceRow& row : rows) {
        // An invoice marked as paid, with no payment rows from faktura_zaplata, is taken as paid
        // in its planned form.
        if (row.PaidAtIssue && !row.HasPartPayments) {
            if (ASettings.IsBankForm(row.Planned))
                row.Bank = true;
            else
                row.Other = true;
        }
        // Must be finished for the whole vector before the next loop, because a correction there
        // may take over the payment kind of another row.
        row.Payment = FiscalPaymentKindOf(row.Bank, row.Other, row.Planned, ASettings);
    }

    const TDateTime first = DateOf(AFrom);
    const TDateTime last = DateOf(ATo);
    for (const TInvoiceRow& row : rows) {
        // An invoice issued to a receipt repeats a sale already registered on the device.
        // ReadFiscalReports brings that sale in through the daily report, so counting it here
        // would double it.
        if (row.ReceiptInvoice)
            continue;
        const TFiscalBuyerKind kind =
            FiscalBuyerKindOf(row.BuyerFound ? row.BuyerCode : 0, row.BuyerTaxId, row.JstOrGroup, ASettings.Farmers);
        // Sales to businesses do not count towards the limit. The test stands before the rate
        // check so that a business invoice without a rate raises no warning.
        if (kind == TFiscalBuyerKind::fbkBusiness)
            continue;
        if (row.Rate <= 0) {
            AddFiscalNote(AWarnings, QStringLiteral("Uwaga"),
                          Format(ObligationU("Faktura %s w walucie bez kursu - nie wliczona."), row.Number));
            continue;
        }
        // The day of sale is the sale date, else the end of the period, else the issue date. Zero
        // means the date is not filled in.
        TDateTime day = row.SaleDate != 0 ? row.SaleDate : row.PeriodTo != 0 ? row.PeriodTo : row.IssueDate;
        TFiscalPaymentKind payment = row.Payment;
        if (row.IsCorrection()) {
            // A correction of type 1 goes back to the earliest corrected invoice's date when there
            // is one; any other correction counts on its own issue date.
            day = row.CorrectionType == 1 && row.CorrectedDate != 0 ? row.CorrectedDate : row.IssueDate;
            // A correction with no payment information of its own takes the kind worked out for
            // the corrected invoice, provided that invoice is among the rows read.
            if (payment == TFiscalPaymentKind::fpkNone && row.CorrectedId != 0)
                if (const TInvoiceRow* corrected = rowOf(row.CorrectedId))
                    payment = corrected->Payment;
        }
        // Cuts the widened read back to the requested range, both end days included.
        if (!single && (day < first || day > last))
            continue;
        TFiscalObligationSale sale =
            MakeFiscalObligationSale(TFiscalSaleSource::fssInvoice, row.Id, day, row.Number, row.BuyerName, kind, row.Net, payment);
        sale.Excluded = row.Excluded;
        sale.Reason = row.Reasons;
        if (row.AssetNet != Currency()) {
            // Moves the asset's net from Net to Excluded, leaving their sum unchanged: a net of
            // 10,000 with an asset of 8,000 leaves 2,000 counted. It has to come before the shares
            // below, which are taken from the reduced Net.
            sale.Net -= row.AssetNet;
            sale.Excluded += row.AssetNet;
            AddFiscalReason(sale.Reason, ObligationU("sprzedaż środka trwałego (poz. 50 załącznika)"));
        }
        if (row.LinesNet != 0) {
            // Spreads the counted net in the proportion of the lines, which also converts it to
            // złoty. With a Net of 1,000, lines of 500, part one 200 and uncoded 100, PartOne
            // becomes 400 and Uncoded 200; the other 400 is coded sale outside part one.
            sale.PartOne = RoundInvoiceAmount(sale.Net.ToDouble() * row.PartOneNet / row.LinesNet);
            sale.Uncoded = RoundInvoiceAmount(sale.Net.ToDouble() * row.UncodedNet / row.LinesNet);
        } else {
            // With no line total there is nothing to divide by, so the whole net is treated as
            // having no code.
            sale.Uncoded = sale.Net;
        }
        AddFiscalObligationSale(ASales, sale);
    }
}

// Adds one sale for each daily report, using its net total. A report names no buyer, so the sale
// is entered as private and paid through the register.
void TFiscalObligationRepository::ReadFiscalReports(TDateTime AFrom, TDateTime ATo, TFiscalObligationSales& ASales)
{
    TFiscalRepository fiscal(FConnection, FCompany.Id);
    if (!fiscal.SchemaExists())
        return;
    // The reports, and the rate lines through one prepared statement.
    Count();
    Count();
    for (const TFiscalDailyReport& report : fiscal.GetReports(DateOf(AFrom), DateOf(ATo))) {
        TFiscalObligationSale sale = MakeFiscalObligationSale(
            TFiscalSaleSource::fssFiscalReport, report.Id, report.SaleDate, Format(QStringLiteral("Raport dobowy nr %d"), report.ReportNo),
            QStringLiteral("Kasa ") + report.DeviceNo, TFiscalBuyerKind::fbkPrivate, report.NetTotal(), TFiscalPaymentKind::fpkRegister);
        // The sale carries no product codes, so its whole net is Uncoded, and the UncodedAsPartOne
        // setting can then decide how it is treated.
        sale.Uncoded = sale.Net;
        AddFiscalObligationSale(ASales, sale);
    }
}

void TFiscalObligationRepository::ReadOtherFiscalSales(TDateTime AFrom, TDateTime ATo, TFiscalObligationSales& ASales,
                                                       TFiscalNotes& AWarnings)
{
    // A copy: a source may register or unregister while it is called.
    const std::vector<TObligationSourceEntry> sources = ObligationSources();
    for (const TObligationSourceEntry& entry : sources) {
        // The try block is inside the loop, so a failing source becomes a warning and the next
        // ones are still read. A source returns its whole list before the first sale is added, so
        // one that throws while reading contributes nothing.
        try {
            for (TFiscalObligationSale sale : entry.Func(*FConnection, FCompany.Id, DateOf(AFrom), DateOf(ATo))) {
                if (sale.BuyerKind == TFiscalBuyerKind::fbkBusiness)
                    continue;
                // The source kind, name and whole-day date are set here, whatever the source
                // filled in. The date range is passed to the source but not checked again, so
                // keeping to it is the source's duty.
                sale.Source = TFiscalSaleSource::fssOther;
                sale.SourceName = entry.Name;
                sale.Date = DateOf(sale.Date);
                // When the source gives no split by code, the whole net counts as Uncoded, as with
                // the daily reports.
                if (sale.PartOne == Currency() && sale.Uncoded == Currency())
                    sale.Uncoded = sale.Net;
                AddFiscalObligationSale(ASales, sale);
            }
        } catch (const Exception& e) {
            AddFiscalNote(AWarnings, QStringLiteral("Uwaga"),
                          Format(ObligationU("Nie udało się odczytać sprzedaży ze źródła „%s”: %s"), entry.Name, e.Message()));
        } catch (const std::exception& e) {
            AddFiscalNote(AWarnings, QStringLiteral("Uwaga"),
                          Format(ObligationU("Nie udało się odczytać sprzedaży ze źródła „%s”: %s"), entry.Name,
                                 QString::fromUtf8(e.what())));
        }
    }
}

// Joins the three readers into one list; the zero passed to ReadInvoices selects the date range
// instead of a single invoice. Warnings from the readers are added to AWarnings, so the caller can
// show what was not counted.
TFiscalObligationSales TFiscalObligationRepository::ReadSales(TDateTime AFrom, TDateTime ATo,
                                                              const TFiscalObligationSettings& ASettings, TFiscalNotes& AWarnings)
{
    TFiscalObligationSales sales;
    ReadInvoices(AFrom, ATo, 0, ASettings, sales, AWarnings);
    ReadFiscalReports(AFrom, ATo, sales);
    ReadOtherFiscalSales(AFrom, ATo, sales, AWarnings);
    return sales;
}

// Returns the earliest start among the devices active on ADate, or zero when there is none. A
// device without a start date is ignored, as its zero would otherwise look like the earliest day.
TDateTime TFiscalObligationRepository::DeviceFrom(TDateTime ADate)
{
    if (!TableExists(*FConnection, QStringLiteral("kasa_fiskalna")))
        return 0;
    TFiscalRepository fiscal(FConnection, FCompany.Id);
    Count();
    TDateTime earliest = 0;
    for (const TFiscalDevice& device : fiscal.GetDevices())
        if (device.IsActiveOn(ADate) && device.ActiveFrom != 0 && (earliest == 0 || DateOf(device.ActiveFrom) < earliest))
            earliest = DateOf(device.ActiveFrom);
    return earliest;
}

// Lists buyers with a tax number from AYear and the year before, together with the farmers already
// in the settings. For 2025 the invoices run from 1 January 2024 up to, but not including, 1
// January 2026.
TFiscalFarmers TFiscalObligationRepository::BuyersWithNip(int AYear, const TFiscalObligationSettings& ASettings)
{
    TFiscalFarmers list;
    if (TableExists(*FConnection, QStringLiteral("faktura"))) {
        TDbQuery q(*FConnection, QStringLiteral("SELECT p.identyfikator_podatkowy, p.nazwa FROM faktura_podmiot p JOIN faktura f "
                                                "ON f.id = p.id_faktura WHERE f.id_firma = :id_firma AND f.stan = 2 AND "
                                                "f.data_wystawienia >= :data_od AND f.data_wystawienia < :data_do AND "
                                                "p.rodzaj = 2 AND p.rodzaj_identyfikatora = 1 ORDER BY f.id DESC"));
        SetParamInt(q, QStringLiteral("id_firma"), FCompany.Id);
        SetParamDate(q, QStringLiteral("data_od"), EncodeDate(AYear - 1, 1, 1));
        SetParamDate(q, QStringLiteral("data_do"), EncodeDate(AYear + 1, 1, 1));
        Count();
        // The newest invoices come first, so when a buyer's name differs between invoices the most
        // recent one is kept. Numbers that are not ten characters long after cleaning are left
        // out.
        for (q.Open(); !q.Eof(); q.Next()) {
            const TFiscalFarmer farmer = MakeFiscalFarmer(q.Fields(0).AsString(), q.Fields(1).AsString());
            if (farmer.Nip.size() == 10 && IndexOfFiscalFarmer(list, farmer.Nip) < 0)
                AddFiscalFarmer(list, farmer);
        }
    }
    // Farmers already chosen are added even if no recent invoice names them, so they do not vanish
    // from the list. For a buyer found above, the name from the invoice stays.
    for (const TFiscalFarmer& farmer : ASettings.Farmers)
        if (IndexOfFiscalFarmer(list, farmer.Nip) < 0)
            AddFiscalFarmer(list, farmer);
    // The Polish collator puts letters such as Ł where a Polish reader expects them, which a plain
    // comparison of character codes would not. Equal names are ordered by number, so the result is
    // the same on each call.
    QCollator collator{QLocale(QLocale::Polish, QLocale::Poland)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(), [&](const TFiscalFarmer& A, const TFiscalFarmer& B) {
        const int byName = collator.compare(A.Name, B.Name);
        return byName != 0 ? byName < 0 : A.Nip < B.Nip;
    });
    return list;
}

// Reads sales for two years, since the state of AYear also depends on the year before and its own
// limit. The settings are loaded once and passed on, so the sales and the verdict rest on the same
// choices.
TFiscalObligationSummary TFiscalObligationRepository::Summary(int AYear, TDateTime AToday)
{
    const TFiscalObligationSettings settings = LoadSettings();
    TFiscalNotes warnings;
    const TFiscalObligationSales sales = ReadSales(EncodeDate(AYear - 1, 1, 1), EncodeDate(AYear, 12, 31), settings, warnings);
    const TDateTime deviceFrom = DeviceFrom(FiscalStateDay(AYear, AToday));
    return BuildFiscalObligationSummary(AYear, AToday, settings, FCompany.StartDate, deviceFrom, sales, warnings,
                                        FiscalYearlyLimitOf(AYear), FiscalYearlyLimitOf(AYear - 1));
}

// Returns false, with ASale reset, when the invoice yields no sale, for example when it is for a
// business buyer, was issued to a receipt or has no usable exchange rate. The warnings collected
// on the way are dropped.
bool TFiscalObligationRepository::InvoiceSale(int AInvoiceId, TFiscalObligationSale& ASale)
{
    ASale = TFiscalObligationSale();
    // This check also protects ReadInvoices, where zero would mean "read a date range" and not "no
    // such invoice".
    if (AInvoiceId <= 0)
        return false;
    const TFiscalObligationSettings settings = LoadSettings();
    TFiscalObligationSales sales;
    TFiscalNotes warnings;
    ReadInvoices(0, 0, AInvoiceId, settings, sales, warnings);
    if (sales.isEmpty())
        return false;
    ASale = sales.first();
    return true;
}

// Gives the notice for the year of AToday, or an empty text when no obligation applies. Without
// the schema it returns before any sales are read. An unsupported database or a missing company
// still throws from the constructor.
QString FiscalObligationNotice(TDbConnection& AConnection, const TCompany& ACompany, TDateTime AToday)
{
    TFiscalObligationRepository repository(&AConnection, ACompany);
    if (!repository.SchemaExists())
        return {};
    int year = 0, month = 0, day = 0;
    DecodeDate(AToday, year, month, day);
    const TFiscalObligationSummary summary = repository.Summary(year, AToday);
    return summary.ObligationApplies() ? FiscalObligationNoticeText(summary) : QString();
}

// Reads the invoice as a sale first, then judges it against the company's state. An invoice that
// does not count as a sale gives an empty text without the cost of a summary.
QString FiscalObligationInvoiceWarning(TDbConnection& AConnection, const TCompany& ACompany, int AInvoiceId, TDateTime AToday)
{
    TFiscalObligationRepository repository(&AConnection, ACompany);
    TFiscalObligationSale sale;
    if (!repository.SchemaExists() || !repository.InvoiceSale(AInvoiceId, sale))
        return {};
    int year = 0, month = 0, day = 0;
    // The year comes from the day of sale, not from AToday: an invoice issued in January 2026 for
    // a sale on 30 December 2025 is judged by the 2025 summary.
    DecodeDate(sale.Date, year, month, day);
    const TFiscalObligationSummary s = repository.Summary(year, AToday);
    switch (s.State) {
    case TFiscalObligationState::fosWarning:
        return FiscalObligationStateText(s);
    case TFiscalObligationState::fosExceeded:
    case TFiscalObligationState::fosActivity:
        // The detailed text is for a sale made on or after the first day of the obligation that
        // itself needs the register. Other sales, such as one before that day, get the general
        // state text, and that only if the obligation applies.
        if (s.ObligationFrom != 0 && sale.Date >= s.ObligationFrom && sale.NeedsRegister(s.Settings))
            return Format(ObligationU("Faktura %s z %s (%s; nabywca: %s; zapłata: %s) - sprzedaż trzeba zaewidencjonować na kasie "
                                      "rejestrującej, obowiązek od %s (%s; %s)."),
                          sale.Number, DateToText(sale.Date), FiscalMoneyText(sale.Net), FiscalBuyerKindText(sale.BuyerKind).toLower(),
                          FiscalPaymentKindText(sale.Payment).toLower(), DateToText(s.ObligationFrom),
                          ObligationU(FiscalActCitation), ObligationU(FiscalRegulationCitation));
        return s.ObligationApplies() ? FiscalObligationStateText(s) : QString();
    default:
        return {};
    }
}
