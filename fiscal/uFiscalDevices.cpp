// The register cards and single receipts of the fiscal repository.
#include "fiscal/uFiscalRepository.h"

#include "db/uAppDateText.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "invoices/model/uInvoiceCalculator.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

namespace {

// Each saving, deleting and linking method below calls this first, before it reads or writes. The
// reading methods do not ask for a right.
void RequireFiscalCardRight(TUserPermission ARight)
{
    RequireSessionRight<EFiscalError>(QStringLiteral("FISCAL"), ARight);
}

// Columns are read by name, so their order in the SELECT * result does not matter. Both activity
// dates are cut to whole days, while the creation and modification stamps keep their time.
TFiscalDevice FiscalDeviceFromRow(const TDbRow& R)
{
    TFiscalDevice device;
    device.Id = R.Int("id");
    device.CompanyId = R.Int("id_firma");
    device.DeviceNo = R.Text("numer_unikatowy");
    device.RegistrationNo = R.Text("numer_ewidencyjny");
    device.Name = R.Text("nazwa");
    device.ActiveFrom = DateOf(R.DateTime("aktywna_od"));
    device.ActiveTo = DateOf(R.DateTime("aktywna_do"));
    device.Notes = R.Text("uwagi");
    device.CreatedAt = R.DateTime("data_utworzenia");
    device.ModifiedAt = R.DateTime("data_modyfikacji");
    device.Version = R.Int("wersja");
    // FindField gives a pointer that is tested before use, so a missing column and a NULL value
    // both leave LastReportBefore at its default instead of failing.
    if (const TDbField* last = R.FindField("ostatni_raport_przed_programem"); last && !last->IsNull())
        device.LastReportBefore = last->AsInteger();
    return device;
}

TFiscalReceipt FiscalReceiptFromRow(const TDbRow& R)
{
    TFiscalReceipt receipt;
    receipt.Id = R.Int("id");
    receipt.CompanyId = R.Int("id_firma");
    receipt.ReportId = R.Int("id_raport_dobowy");
    receipt.InvoiceId = R.Int("id_faktura");
    receipt.ReceiptNo = R.Text("numer");
    receipt.SaleDate = R.DateTime("data_sprzedazy");
    receipt.DeviceNo = R.Text("numer_unikatowy_kasy");
    const TDbField& gross = R.Field("kwota_brutto");
    // A NULL amount becomes a default Currency. Other amounts go through the invoice rounding, so
    // receipts compare with invoice amounts on the same footing.
    receipt.Gross = gross.IsNull() ? Currency() : RoundInvoiceAmount(gross.AsCurrency());
    receipt.BuyerNip = R.Text("nip_nabywcy");
    receipt.Notes = R.Text("uwagi");
    receipt.CreatedBy = R.Text("utworzyl");
    receipt.CreatedAt = R.DateTime("data_utworzenia");
    receipt.Version = R.Int("wersja");
    return receipt;
}

QString FiscalDeviceMissing(int AId)
{
    return Format(QString::fromUtf8("Kasa o identyfikatorze %d nie istnieje w tej firmie."), AId);
}

QString FiscalReceiptMissing(int AId)
{
    return Format(QString::fromUtf8("Paragon o identyfikatorze %d nie istnieje w tej firmie."), AId);
}

}  // namespace

TFiscalDevices TFiscalRepository::GetDevices()
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM kasa_fiskalna WHERE id_firma = :id_firma ORDER BY numer_unikatowy"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    // One row object serves the whole loop: it is tied to the query, and reads whichever record
    // the query stands on.
    TDbRow row(q);
    TFiscalDevices devices;
    for (q.Open(); !q.Eof(); q.Next())
        devices << FiscalDeviceFromRow(row);
    return devices;
}

// Searches the company's own cards in memory, so the id of another company's card counts as not
// found. ADevice is overwritten either way, and on a miss it holds an empty card.
bool TFiscalRepository::FindDevice(int AId, TFiscalDevice& ADevice)
{
    const TFiscalDevices devices = GetDevices();
    const int index = IndexOfFiscalDeviceId(devices, AId);
    ADevice = index < 0 ? TFiscalDevice() : devices.at(index);
    return index >= 0;
}

bool TFiscalRepository::FindDeviceByNo(const QString& ADeviceNo, TFiscalDevice& ADevice)
{
    // Cleared before the first return, so a caller that reuses its variable does not keep the
    // previous card after a miss. A blank number ends here without a query.
    ADevice = TFiscalDevice();
    if (ADeviceNo.trimmed().isEmpty())
        return false;
    const TFiscalDevices devices = GetDevices();
    const int index = IndexOfFiscalDeviceNo(devices, ADeviceNo);
    if (index < 0)
        return false;
    ADevice = devices.at(index);
    return true;
}

TFiscalDevices TFiscalRepository::ActiveDevices(TDateTime ADate)
{
    return FiscalDevicesActiveOn(GetDevices(), ADate);
}

// Reports are tied to a register by its number text, not by the id of the card. This is why
// SaveDevice and DeleteDevice ask for the count before they change a number or remove a card.
int TFiscalRepository::DeviceReportCount(const QString& ADeviceNo)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM raport_dobowy WHERE id_firma = :id_firma AND numer_unikatowy_kasy = :kasa"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamTextAsIs(q, QStringLiteral("kasa"), ADeviceNo);
    q.Open();
    return q.Fields(0).AsInteger();
}

// Works on a copy and assigns it back only after the write, so a throw leaves the caller's card as
// it was. On success the caller gets the normalised texts, the id, the stamps and the new version.
void TFiscalRepository::SaveDevice(TFiscalDevice& ADevice)
{
    RequireFiscalCardRight(ADevice.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    TFiscalDevice device = ADevice;
    device.CompanyId = FCompanyId;
    // Normalised before the checks, so validation, the duplicate search and the stored value all
    // see one form: " abc12345678 " becomes "ABC12345678".
    device.DeviceNo = device.DeviceNo.trimmed().toUpper();
    device.RegistrationNo = device.RegistrationNo.trimmed();
    device.Name = device.Name.trimmed();
    device.Notes = device.Notes.trimmed();
    device.ActiveFrom = DateOf(device.ActiveFrom);
    device.ActiveTo = DateOf(device.ActiveTo);
    const QString error = FiscalDeviceError(device);
    if (!error.isEmpty())
        throw EFiscalError(error);
    const TFiscalDevices devices = GetDevices();
    // The index has two uses: -1 with a nonzero id means the card is gone or belongs to another
    // company, and further down it chooses between update and insert.
    const int storedIndex = device.Id == 0 ? -1 : IndexOfFiscalDeviceId(devices, device.Id);
    if (device.Id != 0 && storedIndex < 0)
        throw EFiscalError(FiscalDeviceMissing(device.Id));
    // The card being edited finds itself here, so only a hit with a different id is a duplicate. A
    // new card still has id 0, which no stored card is expected to share.
    const int sameNo = IndexOfFiscalDeviceNo(devices, device.DeviceNo);
    if (sameNo >= 0 && devices.at(sameNo).Id != device.Id)
        throw EFiscalError(Format(QString::fromUtf8("Kasa %s jest już w kartotece kas fiskalnych."), device.DeviceNo));
    if (storedIndex >= 0) {
        // The number is locked once reports exist, since they would no longer match the card. A
        // change of letter case alone passes, and the count is queried only when the number really
        // differs.
        const QString oldNo = devices.at(storedIndex).DeviceNo;
        if (oldNo.compare(device.DeviceNo, Qt::CaseInsensitive) != 0 && DeviceReportCount(oldNo) > 0)
            throw EFiscalError(Format(QString::fromUtf8("Z kasy %s są zarejestrowane raporty dobowe - numeru unikatowego nie można "
                                                        "zmienić. Dodaj nową kasę."),
                                      oldNo));
    }
    device.ModifiedAt = Now();
    // A stored card keeps its creation time whatever the caller passed in. A new one gets the same
    // moment for both stamps.
    device.CreatedAt = storedIndex >= 0 ? devices.at(storedIndex).CreatedAt : device.ModifiedAt;
    const auto bind = [&device](TDbQuery& q) {
        SetParamInt(q, QStringLiteral("id_firma"), device.CompanyId);
        SetParamNonBlankText(q, QStringLiteral("numer_unikatowy"), device.DeviceNo);
        SetParamNonBlankText(q, QStringLiteral("numer_ewidencyjny"), device.RegistrationNo);
        SetParamNonBlankText(q, QStringLiteral("nazwa"), device.Name);
        SetParamDate(q, QStringLiteral("aktywna_od"), device.ActiveFrom);
        SetParamDate(q, QStringLiteral("aktywna_do"), device.ActiveTo);
        SetParamNonBlankText(q, QStringLiteral("uwagi"), device.Notes);
        SetParamDateTime(q, QStringLiteral("data_utworzenia"), device.CreatedAt);
        SetParamDateTime(q, QStringLiteral("data_modyfikacji"), device.ModifiedAt);
        SetParamInt(q, QStringLiteral("ostatni_raport_przed_programem"), device.LastReportBefore, true);
    };
    if (storedIndex >= 0) {
        // The creation time is absent from the column list, so an update leaves the stored one
        // alone. The company condition comes on top of the id and version check.
        TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("kasa_fiskalna"),
                                                      DbColumnList(QStringLiteral("numer_unikatowy, numer_ewidencyjny, nazwa, aktywna_od, "
                                                                                  "aktywna_do, uwagi, data_modyfikacji, "
                                                                                  "ostatni_raport_przed_programem")),
                                                      QStringLiteral("id_firma = :id_firma")));
        bind(q);
        // The version compared is the one the caller loaded, not the one GetDevices has just read,
        // so a change made while the window was open is noticed. If two users load version 4 and
        // the first one saves, the second ends in this callback. The message names the stored
        // number, as the new one may not be known to the user.
        DbExecVersionedUpdate(q, QStringLiteral("kasa_fiskalna"), device.Id, device.Version, [&](const QString&) {
            throw EFiscalError(Format(QString::fromUtf8("Kasę %s zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."),
                                      devices.at(storedIndex).DeviceNo));
        });
        // Keeps the copy in step with the updated row, so the caller can save the same object
        // again without reloading it.
        ++device.Version;
    } else {
        device.Version = 0;
        device.Id = InsertRow(QStringLiteral("kasa_fiskalna"),
                              QStringLiteral("id_firma, numer_unikatowy, numer_ewidencyjny, nazwa, aktywna_od, aktywna_do, uwagi, "
                                             "data_utworzenia, data_modyfikacji, ostatni_raport_przed_programem"),
                              bind);
    }
    ADevice = device;
}

// The card is loaded first because the report count needs its number, not its id. A card with
// reports stays, and the message points the user to the end date instead.
void TFiscalRepository::DeleteDevice(int AId)
{
    RequireFiscalCardRight(TUserPermission::upDelete);
    TFiscalDevice device;
    if (!FindDevice(AId, device))
        throw EFiscalError(FiscalDeviceMissing(AId));
    const int count = DeviceReportCount(device.DeviceNo);
    if (count > 0)
        throw EFiscalError(Format(QString::fromUtf8("Z kasy %s są zarejestrowane raporty dobowe (%d) - kasy nie można usunąć. Zamiast "
                                                    "tego wpisz datę zakończenia pracy („aktywna do”)."),
                                  device.DeviceNo, count));
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM kasa_fiskalna WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
}

// ACondition is joined into the SQL as text, so callers pass fixed conditions with named
// parameters and supply the values in ASetParams. A condition containing OR would need its own
// brackets, because AND binds tighter and the company filter would then cover just the first part.
// The parameter name id_firma is already taken here.
TFiscalReceipts TFiscalRepository::QueryReceipts(const QString& ACondition, const TBind& ASetParams)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM paragon WHERE id_firma = :id_firma AND ") + ACondition
                                 + QStringLiteral(" ORDER BY data_sprzedazy, numer_unikatowy_kasy, numer"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    ASetParams(q);
    TDbRow row(q);
    TFiscalReceipts receipts;
    for (q.Open(); !q.Eof(); q.Next())
        receipts << FiscalReceiptFromRow(row);
    return receipts;
}

// An id from another company gives no row, because QueryReceipts adds the company filter. AReceipt
// is then reset to an empty receipt.
bool TFiscalRepository::FindReceipt(int AId, TFiscalReceipt& AReceipt)
{
    const TFiscalReceipts found = QueryReceipts(QStringLiteral("id = :id"), [AId](TDbQuery& q) { SetParamInt(q, QStringLiteral("id"), AId); });
    AReceipt = found.isEmpty() ? TFiscalReceipt() : found.first();
    return !found.isEmpty();
}

// Both days are included and any time of day in the arguments is ignored.
TFiscalReceipts TFiscalRepository::GetReceipts(TDateTime AFrom, TDateTime ATo)
{
    return QueryReceipts(QStringLiteral("data_sprzedazy >= :data_od AND data_sprzedazy < :data_do"), [AFrom, ATo](TDbQuery& q) {
        SetParamDateTime(q, QStringLiteral("data_od"), DateOf(AFrom));
        // The upper bound is the midnight after the last day, and it is excluded. For 1 to 31
        // March the range runs from 1 March 00:00 up to, but not including, 1 April 00:00, so a
        // sale stored with a time on the 31st is still found.
        SetParamDateTime(q, QStringLiteral("data_do"), DateOf(ATo) + 1);
    });
}

TFiscalReceipts TFiscalRepository::GetReportReceipts(int AReportId)
{
    return QueryReceipts(QStringLiteral("id_raport_dobowy = :id"),
                         [AReportId](TDbQuery& q) { SetParamInt(q, QStringLiteral("id"), AReportId); });
}

TFiscalReceipts TFiscalRepository::GetInvoiceReceipts(int AInvoiceId)
{
    return QueryReceipts(QStringLiteral("id_faktura = :id"),
                         [AInvoiceId](TDbQuery& q) { SetParamInt(q, QStringLiteral("id"), AInvoiceId); });
}

// The three outputs are set only when the invoice is found in this company; otherwise it throws
// and they keep the caller's values. As the callers' messages show, state 2 is an issued invoice
// and state 3 a cancelled one.
void TFiscalRepository::InvoiceInfo(int AInvoiceId, int& AState, bool& AReceiptInvoice, QString& ANumber)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT stan, faktura_do_paragonu, numer FROM faktura WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AInvoiceId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.Open();
    if (q.Eof())
        throw EFiscalError(Format(QString::fromUtf8("Faktura o identyfikatorze %d nie istnieje w tej firmie."), AInvoiceId));
    TDbRow row(q);
    AState = row.Int("stan");
    AReceiptInvoice = row.Int("faktura_do_paragonu") != 0;
    ANumber = row.Text("numer");
}

// Checks and writes a copy, which goes back to the caller only after success. Id 0 means a new
// receipt; any other id must exist in this company.
void TFiscalRepository::SaveReceipt(TFiscalReceipt& AReceipt, const QString& AUser)
{
    RequireFiscalCardRight(AReceipt.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    const TInvoiceIssues issues = ValidateFiscalReceipt(AReceipt);
    // Issues that do not count as errors do not stop the save, and they are not passed back to the
    // caller.
    if (InvoiceHasErrors(issues))
        throw EFiscalValidation(issues);
    TFiscalReceipt receipt = AReceipt;
    TFiscalReceipt stored;
    if (receipt.Id != 0) {
        if (!FindReceipt(receipt.Id, stored))
            throw EFiscalError(FiscalReceiptMissing(receipt.Id));
        // On an edit the invoice link and the creation data come from the database, not from the
        // caller. A link is changed through LinkReceiptToInvoice and UnlinkReceipt, which look at
        // the state of the invoice first.
        receipt.InvoiceId = stored.InvoiceId;
        receipt.CreatedBy = stored.CreatedBy;
        receipt.CreatedAt = stored.CreatedAt;
    }
    // Loaded only to prove that the report exists in this company; its contents are not used.
    // ReportId 0 means that the receipt belongs to no report.
    TFiscalDailyReport report;
    if (receipt.ReportId != 0 && !FindReport(receipt.ReportId, report))
        throw EFiscalError(QString::fromUtf8("Wskazany raport dobowy nie istnieje w tej firmie."));
    receipt.CompanyId = FCompanyId;
    receipt.ReceiptNo = receipt.ReceiptNo.trimmed();
    // Cut to the day before the duplicate check, which compares the date for equality and would
    // miss a match if a time were left in.
    receipt.SaleDate = DateOf(receipt.SaleDate);
    {
        // A duplicate has the same number, day and register, so number 15 may occur again on the
        // next day or on another register. COALESCE brings in rows without a register, since NULL
        // does not equal anything in SQL. The id condition keeps an edited receipt from matching
        // itself.
        TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM paragon WHERE id_firma = :id_firma AND numer = :numer AND "
                                                "data_sprzedazy = :data_sprzedazy AND COALESCE(numer_unikatowy_kasy, '') = :kasa AND "
                                                "id <> :id"));
        SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
        SetParamText(q, QStringLiteral("numer"), receipt.ReceiptNo);
        SetParamDate(q, QStringLiteral("data_sprzedazy"), receipt.SaleDate);
        SetParamTextAsIs(q, QStringLiteral("kasa"), receipt.DeviceNo);
        SetParamInt(q, QStringLiteral("id"), receipt.Id);
        q.Open();
        if (q.Fields(0).AsInteger() > 0)
            throw EFiscalError(Format(QString::fromUtf8("Paragon nr %s z %s jest już zarejestrowany."), receipt.ReceiptNo,
                                      DateToText(receipt.SaleDate)));
    }
    // Captures the receipt by reference, so the values are read when the statement is prepared,
    // not here. The insert branch relies on this: it fills in the creator and the time after this
    // point.
    const auto bind = [&receipt](TDbQuery& q) {
        SetParamInt(q, QStringLiteral("id_firma"), receipt.CompanyId);
        SetParamInt(q, QStringLiteral("id_raport_dobowy"), receipt.ReportId, true);
        SetParamInt(q, QStringLiteral("id_faktura"), receipt.InvoiceId, true);
        SetParamNonBlankText(q, QStringLiteral("numer"), receipt.ReceiptNo);
        SetParamDate(q, QStringLiteral("data_sprzedazy"), receipt.SaleDate);
        SetParamNonBlankText(q, QStringLiteral("numer_unikatowy_kasy"), receipt.DeviceNo);
        SetParamCurrency(q, QStringLiteral("kwota_brutto"), receipt.Gross);
        SetParamNonBlankText(q, QStringLiteral("nip_nabywcy"), receipt.BuyerNip);
        SetParamNonBlankText(q, QStringLiteral("uwagi"), receipt.Notes);
        SetParamNonBlankText(q, QStringLiteral("utworzyl"), receipt.CreatedBy);
        SetParamDateTime(q, QStringLiteral("data_utworzenia"), receipt.CreatedAt);
    };
    if (receipt.Id != 0) {
        // The invoice link and the creation columns are not in the list, so an edit cannot
        // overwrite them, even if the link changes between the read above and this write.
        TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("paragon"),
                                                      DbColumnList(QStringLiteral("id_raport_dobowy, numer, data_sprzedazy, "
                                                                                  "numer_unikatowy_kasy, kwota_brutto, nip_nabywcy, uwagi")),
                                                      QStringLiteral("id_firma = :id_firma")));
        bind(q);
        DbExecVersionedUpdate(q, QStringLiteral("paragon"), receipt.Id, receipt.Version, [&](const QString&) {
            // Uses the number read from the database, because the edited one may differ from what
            // other users see.
            throw EFiscalError(Format(QString::fromUtf8("Paragon nr %s zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."),
                                      stored.ReceiptNo));
        });
        ++receipt.Version;
    } else {
        receipt.Version = 0;
        // Must be set before InsertRow runs the binding, or the row would get the creator and time
        // the caller passed in.
        receipt.CreatedBy = AUser.trimmed();
        receipt.CreatedAt = Now();
        receipt.Id = InsertRow(QStringLiteral("paragon"),
                               QStringLiteral("id_firma, id_raport_dobowy, id_faktura, numer, data_sprzedazy, numer_unikatowy_kasy, "
                                              "kwota_brutto, nip_nabywcy, uwagi, utworzyl, data_utworzenia"),
                               bind);
    }
    AReceipt = receipt;
}

void TFiscalRepository::DeleteReceipt(int AId)
{
    RequireFiscalCardRight(TUserPermission::upDelete);
    TFiscalReceipt receipt;
    if (!FindReceipt(AId, receipt))
        throw EFiscalError(FiscalReceiptMissing(AId));
    // A linked receipt is refused whatever the state of the invoice; InvoiceInfo is called just to
    // name it in the message. An invoice without a number is shown as a draft.
    if (receipt.InvoiceId != 0) {
        int state = 0;
        bool receiptInvoice = false;
        QString number;
        InvoiceInfo(receipt.InvoiceId, state, receiptInvoice, number);
        throw EFiscalError(Format(QString::fromUtf8("Paragon jest powiązany z fakturą %s - najpierw odłącz go od faktury."),
                                  number.trimmed().isEmpty() ? QStringLiteral("(robocza)") : number));
    }
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM paragon WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
}

void TFiscalRepository::LinkReceiptToInvoice(int AReceiptId, int AInvoiceId)
{
    RequireFiscalCardRight(TUserPermission::upEdit);
    TFiscalReceipt receipt;
    if (!FindReceipt(AReceiptId, receipt))
        throw EFiscalError(FiscalReceiptMissing(AReceiptId));
    // Linking again to the same invoice is allowed and writes the same value. A receipt on invoice
    // 7 accepts 7 but refuses 9 until it is unlinked.
    if (receipt.InvoiceId != 0 && receipt.InvoiceId != AInvoiceId)
        throw EFiscalError(QString::fromUtf8("Paragon jest już powiązany z inną fakturą."));
    int state = 0;
    bool receiptInvoice = false;
    QString number;
    InvoiceInfo(AInvoiceId, state, receiptInvoice, number);
    if (state == 3)
        throw EFiscalError(QString::fromUtf8("Nie można powiązać paragonu z anulowaną fakturą."));
    if (!receiptInvoice)
        throw EFiscalError(QString::fromUtf8("Paragon można powiązać tylko z fakturą do paragonu (oznaczenie FP)."));
    // Only the link column is written and the version stays as it was. A receipt window opened
    // earlier can therefore still save, and SaveReceipt then picks up the new link from the
    // database.
    TDbQuery q(*FConnection, QStringLiteral("UPDATE paragon SET id_faktura = :id_faktura WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId);
    SetParamInt(q, QStringLiteral("id"), AReceiptId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
}

void TFiscalRepository::UnlinkReceipt(int AReceiptId)
{
    RequireFiscalCardRight(TUserPermission::upEdit);
    TFiscalReceipt receipt;
    if (!FindReceipt(AReceiptId, receipt))
        throw EFiscalError(FiscalReceiptMissing(AReceiptId));
    // With no link there is nothing to undo, so the call ends quietly and can be repeated.
    if (receipt.InvoiceId == 0)
        return;
    int state = 0;
    bool receiptInvoice = false;
    QString number;
    InvoiceInfo(receipt.InvoiceId, state, receiptInvoice, number);
    // Only an issued invoice holds on to its receipt. In other states, a cancelled invoice
    // included, the link may be removed, which also makes the receipt deletable again.
    if (state == 2)
        throw EFiscalError(Format(QString::fromUtf8("Faktura %s jest wystawiona - dokumentuje sprzedaż z tego paragonu, odłączyć go nie "
                                                    "można."),
                                  number));
    // NULL is how a receipt without an invoice is stored; it is read back as InvoiceId 0, the
    // value tested above and in DeleteReceipt.
    TDbQuery q(*FConnection, QStringLiteral("UPDATE paragon SET id_faktura = NULL WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AReceiptId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
}
