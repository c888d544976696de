/*
 * Reads, checks, saves and deletes the daily register reports of one company, which is fixed in
 * the constructor. A report is a header row in raport_dobowy with rate lines in
 * raport_dobowy_stawka; header queries filter by the company, while rate lines are reached through
 * the id of a header. SaveReport runs the permission, validation, register card, duplicate and
 * date-order checks first, then writes header and lines in one transaction. The numbering methods
 * use the same duplicate and order queries, so a caller can learn of a refusal before it saves.
 */
#include "fiscal/uFiscalRepository.h"

#include "fiscal/uFiscalSchema.h"

#include "db/uAppDateText.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "invoices/model/uInvoiceCalculator.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

namespace {

const QString FiscalFunctionCode = QStringLiteral("FISCAL");

// Refuses, before anything is read or written, unless the session user holds the right on the fiscal records.
void RequireFiscalRight(TUserPermission ARight)
{
    RequireSessionRight<EFiscalError>(FiscalFunctionCode, ARight);
}

// Gives the form of a register number that queries search by, so " abc123 " and "ABC123" lead to
// the same reports.
QString FiscalDeviceKey(const QString& ADeviceNo)
{
    return ADeviceNo.trimmed().toUpper();
}

// Reads NULL as zero. The rounding matters on SQLite, where DECIMAL(18,2) is only a type affinity
// and does not hold a value to two decimals.
Currency FiscalAmount(const TDbRow& ARow, const char* AName)
{
    const TDbField& field = ARow.Field(AName);
    return field.IsNull() ? Currency() : RoundInvoiceAmount(field.AsCurrency());
}

// Fills the header fields only; Rates stays empty until LoadRates runs.
TFiscalDailyReport FiscalReportFromRow(const TDbRow& R)
{
    TFiscalDailyReport report;
    report.Id = R.Int("id");
    report.CompanyId = R.Int("id_firma");
    report.ReportNo = R.Int("numer_raportu");
    report.SaleDate = R.DateTime("data_sprzedazy");
    report.DeviceNo = R.Text("numer_unikatowy_kasy");
    report.DeviceRegistrationNo = R.Text("numer_ewidencyjny_kasy");
    report.ReceiptCount = R.Int("liczba_paragonow");
    report.CancelledCount = R.Int("liczba_anulowanych");
    report.CancelledGross = FiscalAmount(R, "wartosc_anulowanych");
    report.Notes = R.Text("uwagi");
    report.CreatedBy = R.Text("utworzyl");
    report.CreatedAt = R.DateTime("data_utworzenia");
    report.ModifiedBy = R.Text("zmienil");
    report.ModifiedAt = R.DateTime("data_modyfikacji");
    // The column holds 1 for a draft and 2 for a final report, as SaveReport writes it and
    // QueryReports filters it.
    report.Draft = R.Int("stan") == 1;
    report.Version = R.Int("wersja");
    return report;
}

QString FiscalReportMissing(int AId)
{
    return Format(QString::fromUtf8("Raport dobowy o identyfikatorze %d nie istnieje w tej firmie."), AId);
}

const char* const FiscalRatesSql =
    "SELECT stawka_vat, litera_ptu, brutto, podatek FROM raport_dobowy_stawka WHERE id_raport_dobowy = :id ORDER BY id";

}  // namespace

bool TFiscalRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

// The null check comes first because the next check reads the provider name. The connection is
// kept as a plain pointer that the class does not delete, so it must outlive the repository.
TFiscalRepository::TFiscalRepository(TDbConnection* AConnection, int ACompanyId)
{
    if (!AConnection)
        throw EArgumentNilException(QString::fromUtf8("Repozytorium kasy wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(AConnection->ProviderName()))
        throw EFiscalError(Format(QString::fromUtf8("Raporty kasowe są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."),
                                  AConnection->ProviderName()));
    if (ACompanyId < 1)
        throw EFiscalError(QString::fromUtf8("Wybierz firmę, której raporty kasowe mają być rejestrowane."));
    FConnection = AConnection;
    FCompanyId = ACompanyId;
    FIsSqlServer = AConnection->ProviderName().compare(QStringLiteral("SQL Server"), Qt::CaseInsensitive) == 0;
}

// Looks for tables of migration steps 1 and 2 but not for columns, so true does not tell whether
// the later steps that add columns have run.
bool TFiscalRepository::SchemaExists()
{
    for (const char* table : {"raport_dobowy", "raport_dobowy_stawka", "paragon", "kasa_fiskalna"})
        if (!TableExists(*FConnection, QString::fromLatin1(table)))
            return false;
    return true;
}

void TFiscalRepository::CreateSchema()
{
    try {
        EnsureInvoiceTables(FConnection);
    } catch (const EInvoiceSchemaError& e) {
        throw EFiscalError(e.Message());
    }
    RegisterFiscalMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, FiscalModule(), error))
        throw EFiscalError(error);
}

int TFiscalRepository::InsertRow(const QString& ATable, const QString& AColumns, const TBind& ASetParams)
{
    // The provider's form of reading the new id (OUTPUT INSERTED on SQL Server) is chosen by the shared insert.
    return DbInsertReturningId(*FConnection, ATable, DbColumnList(AColumns), ASetParams);
}

void TFiscalRepository::InTransaction(const std::function<void()>& ABody)
{
    RunInTransaction(*FConnection, ABody);
}

// Expects a query built from FiscalRatesSql. Closing it at the end lets QueryReports bind the next
// report's id to the same query.
void TFiscalRepository::LoadRates(TDbQuery& ARates, TFiscalDailyReport& AReport)
{
    SetParamInt(ARates, QStringLiteral("id"), AReport.Id);
    TDbRow row(ARates);
    AReport.Rates.clear();
    for (ARates.Open(); !ARates.Eof(); ARates.Next())
        AReport.Rates << MakeFiscalRateTotal(row.Text("stawka_vat"), FiscalAmount(row, "brutto"), FiscalAmount(row, "podatek"),
                                             row.Text("litera_ptu"));
    ARates.Close();
}

// On false AReport is left blank, not with its earlier content, because the reset comes before the
// query. An id that belongs to another company counts as not found.
bool TFiscalRepository::FindReport(int AId, TFiscalDailyReport& AReport)
{
    AReport = TFiscalDailyReport();
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM raport_dobowy WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.Open();
    if (q.Eof())
        return false;
    TDbRow row(q);
    AReport = FiscalReportFromRow(row);
    q.Close();
    TDbQuery rates(*FConnection, QString::fromLatin1(FiscalRatesSql));
    LoadRates(rates, AReport);
    return true;
}

TFiscalDailyReport TFiscalRepository::LoadReport(int AId)
{
    TFiscalDailyReport report;
    if (!FindReport(AId, report))
        throw EFiscalError(FiscalReportMissing(AId));
    return report;
}

TFiscalDailyReports TFiscalRepository::QueryReports(TDateTime AFrom, TDateTime ATo, bool AWithDrafts)
{
    QString sql = QStringLiteral("SELECT * FROM raport_dobowy WHERE id_firma = :id_firma AND data_sprzedazy >= :data_od AND "
                                 "data_sprzedazy < :data_do");
    if (!AWithDrafts)
        sql += QStringLiteral(" AND stan = 2");
    sql += QStringLiteral(" ORDER BY data_sprzedazy, numer_unikatowy_kasy, numer_raportu");
    TDbQuery q(*FConnection, sql);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamDateTime(q, QStringLiteral("data_od"), DateOf(AFrom));
    // The upper bound is the start of the day after ATo and is compared with <, so a time of day
    // cannot push a sale out of the range: 1 to 31 March reads from 1 March 00:00 up to, but not
    // including, 1 April 00:00.
    SetParamDateTime(q, QStringLiteral("data_do"), DateOf(ATo) + 1);
    TDbRow row(q);
    TFiscalDailyReports reports;
    for (q.Open(); !q.Eof(); q.Next())
        reports << FiscalReportFromRow(row);
    // The headers are read to the end and closed before the rate query opens, so the two result
    // sets are not open together on one connection.
    q.Close();
    // One prepared statement for the rate lines, bound per report.
    TDbQuery rates(*FConnection, QString::fromLatin1(FiscalRatesSql));
    for (TFiscalDailyReport& report : reports)
        LoadRates(rates, report);
    return reports;
}

TFiscalDailyReports TFiscalRepository::GetReports(TDateTime AFrom, TDateTime ATo)
{
    return QueryReports(AFrom, ATo, false);
}

TFiscalDailyReports TFiscalRepository::GetReportList(TDateTime AFrom, TDateTime ATo)
{
    return QueryReports(AFrom, ATo, true);
}

// Returns headers without rate lines, drafts included, in ascending number. A new report passes Id
// 0, which excludes no stored row.
TFiscalDailyReports TFiscalRepository::OtherDeviceReports(const QString& ADeviceNo, int AExcludeId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM raport_dobowy WHERE id_firma = :id_firma AND numer_unikatowy_kasy = :kasa "
                                            "AND id <> :id ORDER BY numer_raportu"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamText(q, QStringLiteral("kasa"), FiscalDeviceKey(ADeviceNo));
    SetParamInt(q, QStringLiteral("id"), AExcludeId);
    TDbRow row(q);
    TFiscalDailyReports reports;
    for (q.Open(); !q.Eof(); q.Next())
        reports << FiscalReportFromRow(row);
    return reports;
}

int TFiscalRepository::LastReportBeforeOf(const QString& ADeviceNo)
{
    TFiscalDevice device;
    return FindDeviceByNo(ADeviceNo, device) ? device.LastReportBefore : 0;
}

// Drafts count as well. The report's own id is left out, so saving it again is no duplicate. An
// empty string means no objection, as in the other text-returning checks here.
QString TFiscalRepository::DuplicateNumberError(const TFiscalDailyReport& AReport)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM raport_dobowy WHERE id_firma = :id_firma AND "
                                            "numer_unikatowy_kasy = :kasa AND numer_raportu = :numer AND id <> :id"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamTextAsIs(q, QStringLiteral("kasa"), AReport.DeviceNo);
    SetParamInt(q, QStringLiteral("numer"), AReport.ReportNo);
    SetParamInt(q, QStringLiteral("id"), AReport.Id);
    q.Open();
    if (q.Fields(0).AsInteger() > 0)
        return Format(QString::fromUtf8("Raport dobowy nr %d z kasy %s jest już zarejestrowany."), AReport.ReportNo, AReport.DeviceNo);
    return QString();
}

// Looks for stored reports of the same register whose number and sale day run in opposite
// directions, and words a message about the one nearest in number. Without a register, number or
// date there is nothing to compare.
QString TFiscalRepository::OrderConflict(const TFiscalDailyReport& AReport)
{
    if (AReport.DeviceNo.trimmed().isEmpty() || AReport.ReportNo < 1 || AReport.SaleDate == 0)
        return QString();
    const TDateTime day = DateOf(AReport.SaleDate);
    const int n = AReport.ReportNo;
    const TFiscalDailyReport* kept = nullptr;
    const TFiscalDailyReports others = OtherDeviceReports(AReport.DeviceNo, AReport.Id);
    for (const TFiscalDailyReport& other : others) {
        const TDateTime e = DateOf(other.SaleDate);
        // Both comparisons are strict, so several reports on one day are accepted. For report 10
        // of 5 May, report 8 of 6 May conflicts and so does report 12 of 4 May, while report 9 of
        // 5 May does not.
        const bool conflicts = (other.ReportNo < n && e > day) || (other.ReportNo > n && e < day);
        // At equal distance the first one found stays, and the list ascends by number, so of 8 and
        // 12 around 10 the message names 8. The pointer refers into others, which must live until
        // the message is built.
        if (conflicts && (!kept || std::abs(other.ReportNo - n) < std::abs(kept->ReportNo - n)))
            kept = &other;
    }
    if (!kept)
        return QString();
    return Format(QString::fromUtf8("Numer raportu niezgodny z datami: raport nr %d kasy %s z %s ma %s datę sprzedaży niż raport nr "
                                    "%d z %s. Numery raportów dobowych kasy rosną z datą sprzedaży - popraw numer albo datę "
                                    "sprzedaży."),
                  kept->ReportNo, AReport.DeviceNo.trimmed(), DateToText(kept->SaleDate),
                  kept->ReportNo < n ? QString::fromUtf8("niższy numer, a późniejszą") : QString::fromUtf8("wyższy numer, a wcześniejszą"),
                  n, DateToText(AReport.SaleDate));
}

// A report whose register, number and day equal its stored row passes even if it conflicts with
// others, so its remaining fields can still be edited.
QString TFiscalRepository::ChangedOrderError(const TFiscalDailyReport& AReport)
{
    return KeepsNumber(AReport, true) ? QString() : OrderConflict(AReport);
}

// Compares with the stored row. A new or incomplete report, or an id not found in this company,
// gives false, which makes ChangedOrderError run the full order check.
bool TFiscalRepository::KeepsNumber(const TFiscalDailyReport& AReport, bool AWithDate)
{
    if (AReport.Id == 0 || AReport.DeviceNo.trimmed().isEmpty() || AReport.ReportNo < 1)
        return false;
    TDbQuery q(*FConnection, QStringLiteral("SELECT numer_unikatowy_kasy, numer_raportu, data_sprzedazy FROM raport_dobowy "
                                            "WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AReport.Id);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.Open();
    if (q.Eof())
        return false;
    TDbRow row(q);
    // Case and outer spaces do not count as a change of register. The date is compared by day, and
    // only when AWithDate is set.
    return row.Text("numer_unikatowy_kasy").trimmed().compare(AReport.DeviceNo.trimmed(), Qt::CaseInsensitive) == 0
           && row.Int("numer_raportu") == AReport.ReportNo
           && (!AWithDate || DateOf(row.DateTime("data_sprzedazy")) == DateOf(AReport.SaleDate));
}

QString TFiscalRepository::NumberingError(const TFiscalDailyReport& AReport)
{
    if (AReport.DeviceNo.trimmed().isEmpty() || AReport.ReportNo < 1)
        return QString();
    const QString duplicate = DuplicateNumberError(AReport);
    return duplicate.isEmpty() ? ChangedOrderError(AReport) : duplicate;
}

// Speaks just where ChangedOrderError stays silent, for a report with unchanged register, number
// and day, so one conflict does not come back as both error and warning.
QString TFiscalRepository::NumberingWarning(const TFiscalDailyReport& AReport)
{
    if (!KeepsNumber(AReport, true))
        return QString();
    const QString conflict = OrderConflict(AReport);
    if (conflict.isEmpty())
        return QString();
    return QStringLiteral("Raport zapisany wcześniej. ") + conflict
           + QString::fromUtf8(" Zapis bez zmiany kasy, numeru i daty sprzedaży jest możliwy.");
}

// Combines the highest stored number, drafts included, with the last earlier number from the
// register card. A blank register gives 0, which is no valid report number.
int TFiscalRepository::NextReportNo(const QString& ADeviceNo)
{
    const QString key = FiscalDeviceKey(ADeviceNo);
    if (key.isEmpty())
        return 0;
    TDbQuery q(*FConnection, QStringLiteral("SELECT MAX(numer_raportu) FROM raport_dobowy WHERE id_firma = :id_firma AND "
                                            "numer_unikatowy_kasy = :kasa"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamText(q, QStringLiteral("kasa"), key);
    q.Open();
    // MAX without GROUP BY returns one row even when nothing matches, with NULL in it, so no Eof
    // test is needed and NULL becomes 0.
    const int maxNo = q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return NextFiscalReportNo(maxNo, LastReportBeforeOf(key));
}

TFiscalNumberGaps TFiscalRepository::SequenceGaps(const TFiscalDailyReport& AReport)
{
    if (AReport.DeviceNo.trimmed().isEmpty() || AReport.ReportNo < 1)
        return {};
    QList<int> numbers{AReport.ReportNo};
    for (const TFiscalDailyReport& other : OtherDeviceReports(AReport.DeviceNo, AReport.Id))
        numbers << other.ReportNo;
    TFiscalNumberGaps touching;
    // The report's own number is counted as if already stored. With report 10 and stored 5, 14 and
    // 20, the gaps 6 to 9 and 11 to 13 touch it, since 9 is 10 - 1 and 11 is 10 + 1; 15 to 19 is
    // dropped.
    for (const TFiscalNumberGap& gap : FiscalNumberGaps(AReport.DeviceNo, numbers, LastReportBeforeOf(AReport.DeviceNo)))
        if (gap.ToNo == AReport.ReportNo - 1 || gap.FromNo == AReport.ReportNo + 1)
            touching << gap;
    return touching;
}

TFiscalNumberGaps TFiscalRepository::NumberingGaps()
{
    const TFiscalDevices devices = GetDevices();
    TDbQuery q(*FConnection, QStringLiteral("SELECT numer_unikatowy_kasy, numer_raportu FROM raport_dobowy WHERE id_firma = :id_firma "
                                            "ORDER BY numer_unikatowy_kasy, numer_raportu"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    TDbRow row(q);
    QList<QPair<QString, QList<int>>> groups;
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString device = FiscalDeviceKey(row.Text("numer_unikatowy_kasy"));
        // Only the last group is compared, which relies on the query sorting by register. Without
        // that order one register could split into several groups and show false gaps.
        if (groups.isEmpty() || groups.last().first.compare(device, Qt::CaseInsensitive) != 0)
            groups.append({device, {}});
        groups.last().second << row.Int("numer_raportu");
    }
    TFiscalNumberGaps gaps;
    for (const auto& group : groups) {
        const int index = IndexOfFiscalDeviceNo(devices, group.first);
        gaps << FiscalNumberGaps(group.first, group.second, index < 0 ? 0 : devices.at(index).LastReportBefore);
    }
    return gaps;
}

void TFiscalRepository::SaveReport(TFiscalDailyReport& AReport, const QString& AUser)
{
    RequireFiscalRight(AReport.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    const TInvoiceIssues issues = ValidateFiscalReport(AReport);
    if (InvoiceHasErrors(issues))
        throw EFiscalValidation(issues);
    // For an edit, the stored row proves that the report exists in this company and supplies the
    // creator, the creation time and the number named in the message about a concurrent change.
    TFiscalDailyReport stored;
    if (AReport.Id != 0 && !FindReport(AReport.Id, stored))
        throw EFiscalError(FiscalReportMissing(AReport.Id));
    TFiscalDevice device;
    const bool hasCard = FindDeviceByNo(AReport.DeviceNo, device);
    // A draft may name a register that has no card or is not active that day. The duplicate and
    // order checks below apply to drafts too.
    if (!AReport.Draft) {
        if (!hasCard)
            throw EFiscalError(Format(QString::fromUtf8("Kasy %s nie ma w kartotece kas fiskalnych - dodaj ją (przycisk „Dodaj kasę”) "
                                                        "albo zapisz raport jako roboczy."),
                                      AReport.DeviceNo));
        if (!device.IsActiveOn(AReport.SaleDate))
            throw EFiscalError(Format(QString::fromUtf8("Kasa %s nie pracuje w dniu %s (aktywna od %s%s) - wybierz kasę aktywną w dniu "
                                                        "sprzedaży albo popraw daty w kartotece kas."),
                                      device.DeviceNo, DateToText(AReport.SaleDate), DateToText(device.ActiveFrom),
                                      device.ActiveTo == 0 ? QString() : QStringLiteral(" do ") + DateToText(device.ActiveTo)));
    }
    // Work goes on in a copy, and AReport is overwritten only after the transaction returns, so a
    // failed write leaves no new id or raised version in the caller's object.
    TFiscalDailyReport report = AReport;
    if (hasCard && !device.RegistrationNo.trimmed().isEmpty())
        report.DeviceRegistrationNo = device.RegistrationNo;
    // Gives a readable message before the write. Two users can still pass this check at the same
    // moment, and then the constraint uq_raport_dobowy_kasa_numer rejects the second insert.
    const QString duplicate = DuplicateNumberError(report);
    if (!duplicate.isEmpty())
        throw EFiscalError(duplicate);
    const QString order = ChangedOrderError(report);
    if (!order.isEmpty())
        throw EFiscalNumberingError(order);

    report.CompanyId = FCompanyId;
    report.SaleDate = DateOf(report.SaleDate);
    report.ModifiedBy = AUser.trimmed();
    report.ModifiedAt = Now();
    if (report.Id == 0) {
        report.CreatedBy = report.ModifiedBy;
        report.CreatedAt = report.ModifiedAt;
    } else {
        report.CreatedBy = stored.CreatedBy;
        report.CreatedAt = stored.CreatedAt;
    }
    // Serves both the insert and the update. The report is captured by reference, so its values
    // are read when the query is bound and must be complete by then.
    const auto bindHeader = [&report](TDbQuery& q) {
        SetParamInt(q, QStringLiteral("id_firma"), report.CompanyId);
        SetParamInt(q, QStringLiteral("numer_raportu"), report.ReportNo);
        SetParamDate(q, QStringLiteral("data_sprzedazy"), report.SaleDate);
        SetParamNonBlankText(q, QStringLiteral("numer_unikatowy_kasy"), report.DeviceNo);
        SetParamNonBlankText(q, QStringLiteral("numer_ewidencyjny_kasy"), report.DeviceRegistrationNo);
        SetParamInt(q, QStringLiteral("liczba_paragonow"), report.ReceiptCount);
        SetParamInt(q, QStringLiteral("liczba_anulowanych"), report.CancelledCount);
        SetParamCurrency(q, QStringLiteral("wartosc_anulowanych"), report.CancelledGross);
        SetParamNonBlankText(q, QStringLiteral("uwagi"), report.Notes);
        SetParamNonBlankText(q, QStringLiteral("utworzyl"), report.CreatedBy);
        SetParamDateTime(q, QStringLiteral("data_utworzenia"), report.CreatedAt);
        SetParamNonBlankText(q, QStringLiteral("zmienil"), report.ModifiedBy);
        SetParamDateTime(q, QStringLiteral("data_modyfikacji"), report.ModifiedAt);
        SetParamInt(q, QStringLiteral("stan"), report.Draft ? 1 : 2);
    };
    InTransaction([&] {
        if (report.Id != 0) {
            // The column list leaves out utworzyl and data_utworzenia, so an edit does not rewrite
            // who created the report and when. The company stands in the extra condition, which
            // keeps the update inside this company.
            TDbQuery q(*FConnection,
                       DbVersionedUpdateSql(QStringLiteral("raport_dobowy"),
                                            DbColumnList(QStringLiteral("numer_raportu, data_sprzedazy, numer_unikatowy_kasy, "
                                                                        "numer_ewidencyjny_kasy, liczba_paragonow, liczba_anulowanych, "
                                                                        "wartosc_anulowanych, uwagi, zmienil, data_modyfikacji, stan")),
                                            QStringLiteral("id_firma = :id_firma")));
            bindHeader(q);
            // The version is the one the caller holds. If someone else has saved since, the
            // callback throws and control leaves the transaction body before the rate lines are
            // touched.
            DbExecVersionedUpdate(q, QStringLiteral("raport_dobowy"), report.Id, report.Version, [&](const QString& AChangedBy) {
                throw EFiscalError(Format(QString::fromUtf8("Raport dobowy nr %d zmienił w międzyczasie %s - zamknij okno i otwórz je ponownie."),
                                          stored.ReportNo,
                                          AChangedBy.isEmpty() ? QString::fromUtf8("inny użytkownik") : QStringLiteral("użytkownik ") + AChangedBy));
            });
            ++report.Version;
            // Rate lines are replaced as a whole. The old ones must go first, because the table
            // allows one line per report and rate and the inserts below would break that
            // constraint.
            TDbQuery lines(*FConnection, QStringLiteral("DELETE FROM raport_dobowy_stawka WHERE id_raport_dobowy = :id"));
            SetParamInt(lines, QStringLiteral("id"), report.Id);
            lines.ExecSQL();
        } else {
            report.Id = InsertRow(QStringLiteral("raport_dobowy"),
                                  QStringLiteral("id_firma, numer_raportu, data_sprzedazy, numer_unikatowy_kasy, numer_ewidencyjny_kasy, "
                                                 "liczba_paragonow, liczba_anulowanych, wartosc_anulowanych, uwagi, utworzyl, "
                                                 "data_utworzenia, zmienil, data_modyfikacji, stan"),
                                  bindHeader);
            // The insert does not name wersja, so the row gets the default 0 from migration step
            // 6, and the copy has to match it for the next edit.
            report.Version = 0;
        }
        TDbQuery line(*FConnection, QStringLiteral("INSERT INTO raport_dobowy_stawka (id_raport_dobowy, stawka_vat, litera_ptu, brutto, "
                                                   "podatek) VALUES (:id_raport_dobowy, :stawka_vat, :litera_ptu, :brutto, :podatek)"));
        for (TFiscalRateTotal& rate : report.Rates) {
            // The cleaned letter goes into the copy, so after the save the caller's report holds
            // "A" where " a" was entered.
            rate.PtuLetter = rate.PtuLetter.trimmed().toUpper();
            SetParamInt(line, QStringLiteral("id_raport_dobowy"), report.Id);
            SetParamNonBlankText(line, QStringLiteral("stawka_vat"), rate.VatRate);
            SetParamNonBlankText(line, QStringLiteral("litera_ptu"), rate.PtuLetter);
            SetParamCurrency(line, QStringLiteral("brutto"), rate.Gross);
            SetParamCurrency(line, QStringLiteral("podatek"), rate.Vat);
            line.ExecSQL();
        }
    });
    AReport = report;
}

void TFiscalRepository::DeleteReport(int AId)
{
    RequireFiscalRight(TUserPermission::upDelete);
    // Throws if the report is not in this company. The UPDATE below filters by report id alone, so
    // this check has to come before it.
    LoadReport(AId);
    InTransaction([&] {
        // Receipts stay when their report goes. Their foreign key has no cascade, so they must be
        // detached before the header is deleted; the rate lines need no statement, as their key is
        // declared ON DELETE CASCADE.
        TDbQuery detach(*FConnection, QStringLiteral("UPDATE paragon SET id_raport_dobowy = NULL WHERE id_raport_dobowy = :id"));
        SetParamInt(detach, QStringLiteral("id"), AId);
        detach.ExecSQL();
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM raport_dobowy WHERE id = :id AND id_firma = :id_firma"));
        SetParamInt(q, QStringLiteral("id"), AId);
        SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
        q.ExecSQL();
    });
}
