// The write side of the purchase store: saving a purchase with its amounts, lines and parts, the narrow
// setters and deleting.

#include "purchases/storage/uPurchaseRepository.h"

#include "db/uAppDateText.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "invoices/storage/uProjectCostLinks.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "purchases/model/uPurchaseValidation.h"
#include "vat/model/uVatRegister.h"

namespace {

// Writes purchases of one company to the database. Save checks rights, validity, duplicates and
// reinvoiced projects, writes the header, amounts and lines in one transaction, then copies the
// new id, version and stamps back to the caller. The narrow setters and Delete work on stored rows
// without passing through Save, and the setters raise wersja so that an older copy held elsewhere
// fails its next Save. Save and the header setters also compare an approved purchase before and
// after the change, and a ledger difference runs the correction hook.
const QString PurchaseInsertColumns = QStringLiteral(
    "id_firma, stan, odrzucona, powod_odrzucenia, rodzaj_faktury, numer, numer_korygowanej, id_kontrahent, dostawca_nazwa, dostawca_kraj, "
    "dostawca_nip, data_wystawienia, data_zakupu, data_wplywu, oznaczenie_ksef, numer_ksef, dokument, import, podzielona_platnosc, waluta, "
    "kurs_waluty, data_kursu, suma_netto, suma_vat, suma_brutto, suma_vat_pln, termin_platnosci, forma_platnosci, odliczenie_vat, "
    "okres_vat_rok, okres_vat_miesiac, kolumna_kpir, id_pojazd, opis, uwagi, utworzyl, data_utworzenia, zmienil, data_modyfikacji, "
    "id_projekt, narzut_projekt, poprzedni_program, rodzaj_transakcji");

// WriteLines sets a parameter of the same name for each column here, so a new column has to be
// added in both places. konto_ksiegowe is missing on purpose: WriteLines appends it when a line
// carries an account.
const QString PurchaseLineColumns = QStringLiteral(
    "id_faktura_zakupu, kolejnosc, nr_wiersza_fa, nazwa, indeks, jednostka, ilosc, cena_netto, netto, stawka, vat, vat_pln, przeznaczenie, "
    "kolumna_kpir, do_wartosci_st, pozycja_st, id_srodek_trwaly, wlasne_rozliczenie, odliczenie_vat, id_pojazd, proporcja_vat, id_projekt, "
    "id_towar");

// Shifts the letters a to z down by 32 code points, so "pl" becomes "PL", while letters outside
// that range, such as "ł", stay as they are.
QString PurchaseUpperAscii(const QString& AText)
{
    QString r = AText;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return r;
}

// Amounts go to their DECIMAL(p,2) columns already rounded, so both engines hold the same value.
void SetPurchaseMoney(TDbQuery& Q, const QString& AName, Currency AValue)
{
    SetParamCurrency(Q, AName, AValue.Round(2));
}

// DECIMAL(22,6) columns; 0 is NULL.
void SetPurchaseDecimal6(TDbQuery& Q, const QString& AName, double AValue)
{
    // Rounding comes before the test for zero: 4.1234567 is stored as 4.123457, but 0.0000004
    // rounds to 0 and therefore ends as NULL.
    SetParamFloat(Q, AName, RoundTo(AValue, -6, TRoundingMode::HalfAwayFromZero), true);
}

void SetPurchaseDay(TDbQuery& Q, const QString& AName, TDateTime AValue)
{
    // Drops the time of day, so a date taken from a timestamp equals the same date typed by hand.
    // The value 0 stands for "no date" and is passed on untouched.
    SetParamDate(Q, AName, AValue == 0 ? 0 : DateOf(AValue));
}

// Trims before measuring, so leading blanks do not use up the limit. With AMax 50, a text of 3
// blanks and 50 letters keeps its 50 letters, and a longer one loses its end without an error.
QString PurchaseCut(const QString& AText, int AMax)
{
    const QString t = AText.trimmed();
    return t.size() > AMax ? t.left(AMax) : t;
}

} // namespace

// Fills the parameters named in PurchaseInsertColumns for both the INSERT and the UPDATE of Save.
// The UPDATE has no utworzyl or data_utworzenia, yet they are set here too, so the setters must
// put up with a name the statement lacks. Normalisation happens here and not in the invoice: the
// caller's object keeps its untrimmed texts and leftover values after a save.
void TPurchaseRepository::WriteHeaderParams(TDbQuery& Q, const TPurchaseInvoice& A) const
{
    SetParamInt(Q, QStringLiteral("id_firma"), FCompanyId);
    SetParamInt(Q, QStringLiteral("stan"), PurchaseStateCode(A.State));
    SetParamBool(Q, QStringLiteral("odrzucona"), A.Rejected);
    // The reason lives and dies with the flag: saving a purchase that is no longer rejected clears
    // the old reason. SetRejected follows the same rule.
    SetParamText(Q, QStringLiteral("powod_odrzucenia"), A.Rejected ? A.RejectReason.trimmed() : QString());
    SetParamBool(Q, QStringLiteral("poprzedni_program"), A.PreviousProgram);
    SetParamText(Q, QStringLiteral("rodzaj_faktury"), InvoiceKindCode(A.Kind));
    // numer, dostawca_nazwa and waluta are NOT NULL columns, so they go through the setter that
    // keeps an empty text as a text.
    SetParamTextAsIs(Q, QStringLiteral("numer"), A.Number.trimmed());
    SetParamText(Q, QStringLiteral("numer_korygowanej"), IsCorrectionKind(A.Kind) ? A.CorrectedNumber.trimmed() : QString());
    SetParamInt(Q, QStringLiteral("id_kontrahent"), A.ContractorId, true);
    SetParamTextAsIs(Q, QStringLiteral("dostawca_nazwa"), A.SupplierName.trimmed());
    SetParamText(Q, QStringLiteral("dostawca_kraj"), PurchaseUpperAscii(A.SupplierCountry.trimmed()));
    SetParamText(Q, QStringLiteral("dostawca_nip"), A.SupplierTaxId.trimmed());
    SetPurchaseDay(Q, QStringLiteral("data_wystawienia"), A.IssueDate);
    SetPurchaseDay(Q, QStringLiteral("data_zakupu"), A.PurchaseDate);
    SetPurchaseDay(Q, QStringLiteral("data_wplywu"), A.ReceiptDate);
    SetPurchaseDay(Q, QStringLiteral("termin_platnosci"), A.DueDate);
    // The enum ordinal is shifted by one to fit the column's check of 1 to 4, so ordinals 0 to 3
    // are valid. Reordering the enum would change the meaning of stored rows.
    SetParamInt(Q, QStringLiteral("oznaczenie_ksef"), static_cast<int>(A.KsefMarker) + 1);
    // A number left over from another marker is dropped. The unique index on id_firma and
    // numer_ksef compares these texts, so one spelling in capitals lets it recognise the same
    // number entered twice.
    SetParamText(Q, QStringLiteral("numer_ksef"),
                 A.KsefMarker == TJpkKsefMarker::jkmKsefNumber ? PurchaseUpperAscii(A.KsefNumber.trimmed()) : QString());
    SetParamText(Q, QStringLiteral("dokument"), JpkPurchaseDocumentCode(A.Document));
    SetParamBool(Q, QStringLiteral("import"), IsGoodsImport(A.Transaction));
    SetParamInt(Q, QStringLiteral("rodzaj_transakcji"), PurchaseTransactionCode(A.Transaction));
    SetParamBool(Q, QStringLiteral("podzielona_platnosc"), A.SplitPayment);
    const QString currency = A.CurrencyCode.trimmed().toUpper();
    SetParamTextAsIs(Q, QStringLiteral("waluta"), currency.isEmpty() ? QStringLiteral("PLN") : currency);
    // A rate and rate date left from an earlier currency choice are discarded once the purchase is
    // not in a foreign currency. The rate 0 then becomes NULL through SetPurchaseDecimal6.
    const bool foreign = A.IsForeignCurrency();
    SetPurchaseDecimal6(Q, QStringLiteral("kurs_waluty"), foreign ? A.ExchangeRate : 0);
    SetPurchaseDay(Q, QStringLiteral("data_kursu"), foreign ? A.ExchangeRateDate : 0);
    SetPurchaseMoney(Q, QStringLiteral("suma_netto"), A.TotalNet);
    SetPurchaseMoney(Q, QStringLiteral("suma_vat"), A.TotalVat);
    SetPurchaseMoney(Q, QStringLiteral("suma_brutto"), A.TotalGross);
    SetPurchaseMoney(Q, QStringLiteral("suma_vat_pln"), A.TotalVatPln);
    SetParamInt(Q, QStringLiteral("forma_platnosci"), PaymentFormToDb(A.PaymentForm), true);
    SetParamInt(Q, QStringLiteral("odliczenie_vat"), A.VatDeductionPercent);
    SetParamInt(Q, QStringLiteral("okres_vat_rok"), A.VatYear, true);
    // Year and month must be both NULL or both set, with the month from 1 to 12, or the table's
    // check refuses the row. A month without a year is therefore written as 0, which the last
    // argument turns into NULL.
    SetParamInt(Q, QStringLiteral("okres_vat_miesiac"), A.VatYear != 0 ? A.VatMonth : 0, true);
    SetParamInt(Q, QStringLiteral("kolumna_kpir"), PurchaseCostKindCode(A.CostKind));
    SetParamInt(Q, QStringLiteral("id_pojazd"), A.VehicleId, true);
    SetParamNonBlankText(Q, QStringLiteral("opis"), A.Description);
    SetParamNonBlankText(Q, QStringLiteral("uwagi"), A.Notes);
    SetParamNonBlankText(Q, QStringLiteral("utworzyl"), A.CreatedBy);
    SetParamDate(Q, QStringLiteral("data_utworzenia"), A.CreatedAt);
    SetParamNonBlankText(Q, QStringLiteral("zmienil"), A.ModifiedBy);
    SetParamDate(Q, QStringLiteral("data_modyfikacji"), A.ModifiedAt);
    SetParamInt(Q, QStringLiteral("id_projekt"), A.ProjectId >= 1 ? A.ProjectId : 0, true);
    // NULL means that no markup was given, which differs from a markup of 0.00, so the flag
    // decides and not the amount.
    if (A.HasProjectMarkup)
        SetPurchaseMoney(Q, QStringLiteral("narzut_projekt"), A.ProjectMarkup);
    else
        SetParamNull(Q, QStringLiteral("narzut_projekt"), TFieldType::Bcd);
}

// Replaces the amounts instead of matching them with the old rows. It needs AInvoice.Id, so Save
// calls it after the header is written, and it must share that transaction or a failed INSERT
// would leave the purchase without its amounts.
void TPurchaseRepository::WriteAmounts(const TPurchaseInvoice& AInvoice)
{
    TDbQuery del(*FConnection, QStringLiteral("DELETE FROM faktura_zakupu_kwota WHERE id_faktura_zakupu = :id"));
    SetParamInt(del, QStringLiteral("id"), AInvoice.Id);
    del.ExecSQL();
    TDbQuery q(*FConnection, QStringLiteral("INSERT INTO faktura_zakupu_kwota (id_faktura_zakupu, kolejnosc, stawka, netto, vat, vat_pln, srodek_trwaly) "
                                            "VALUES (:id_faktura_zakupu, :kolejnosc, :stawka, :netto, :vat, :vat_pln, :srodek_trwaly)"));
    // One prepared statement serves the whole loop, so each pass has to set all seven parameters
    // or a value of the previous row would stay. kolejnosc follows the list order and starts at 1,
    // whatever numbers the rows had before.
    for (int i = 0; i < AInvoice.Amounts.size(); ++i) {
        const TPurchaseAmount& a = AInvoice.Amounts[i];
        SetParamInt(q, QStringLiteral("id_faktura_zakupu"), AInvoice.Id);
        SetParamInt(q, QStringLiteral("kolejnosc"), i + 1);
        SetParamText(q, QStringLiteral("stawka"), a.Rate.trimmed().isEmpty() ? QString() : a.Rate);
        SetPurchaseMoney(q, QStringLiteral("netto"), a.Net);
        SetPurchaseMoney(q, QStringLiteral("vat"), a.Vat);
        SetPurchaseMoney(q, QStringLiteral("vat_pln"), a.VatPln);
        SetParamBool(q, QStringLiteral("srodek_trwaly"), a.FixedAsset);
        q.ExecSQL();
    }
}

// Deletes the stored lines with their parts and inserts the ones in the invoice. Links such as
// FixedAssetId and ProductId survive because they are written back from the object, so a caller
// that builds lines afresh has to carry them over. Needs the purchase id and the transaction of
// Save.
void TPurchaseRepository::WriteLines(const TPurchaseInvoice& AInvoice)
{
    // Line ids change at every save: other modules refer to a line by purchase and position.
    TDbQuery delParts(*FConnection, QStringLiteral("DELETE FROM faktura_zakupu_pozycja_skladnik WHERE id_pozycja IN "
                                                   "(SELECT id FROM faktura_zakupu_pozycja WHERE id_faktura_zakupu = :id)"));
    // The parts go first because the subselect finds them through the line rows, which the next
    // statement removes.
    SetParamInt(delParts, QStringLiteral("id"), AInvoice.Id);
    delParts.ExecSQL();
    TDbQuery delLines(*FConnection, QStringLiteral("DELETE FROM faktura_zakupu_pozycja WHERE id_faktura_zakupu = :id"));
    SetParamInt(delLines, QStringLiteral("id"), AInvoice.Id);
    delLines.ExecSQL();
    // A purchase without lines of its own stops here, after the deletes, so lines stored by an
    // earlier save do not remain.
    if (!AInvoice.HasOwnLines())
        return;
    TDbQuery part(*FConnection, QStringLiteral("INSERT INTO faktura_zakupu_pozycja_skladnik (id_pozycja, kolejnosc, rodzaj, netto, suma_ubezpieczenia) "
                                               "VALUES (:id_pozycja, :kolejnosc, :rodzaj, :netto, :suma_ubezpieczenia)"));
    for (const TPurchaseLine& l : AInvoice.Lines) {
        const QString account = PurchaseCut(l.AccountNumber, 50);
        // konto_ksiegowe comes from the separate module "ZakupyVerbil". Naming it just for lines
        // with an account keeps the other lines' INSERT independent of that module's step.
        const QString columns = account.isEmpty() ? PurchaseLineColumns : PurchaseLineColumns + QStringLiteral(", konto_ksiegowe");
        // The new key is needed at once, since the parts below refer to their line by id_pozycja.
        const int lineId = DbInsertReturningId(*FConnection, QStringLiteral("faktura_zakupu_pozycja"), DbColumnList(columns), [&](TDbQuery& Q) {
            const bool incidental = l.IsCapitalizedIncidental();
            SetParamInt(Q, QStringLiteral("id_faktura_zakupu"), AInvoice.Id);
            // The position comes from the line, not from the loop, and is the key that
            // SetLineFixedAsset and SetLineProducts search by. Two lines with the same position
            // break the unique key on purchase and position and fail the save.
            SetParamInt(Q, QStringLiteral("kolejnosc"), l.Position);
            SetParamInt(Q, QStringLiteral("nr_wiersza_fa"), l.SourceLine, true);
            // nazwa is NOT NULL: a blank name is stored as an empty text.
            SetParamTextAsIs(Q, QStringLiteral("nazwa"), PurchaseCut(l.Name, 512));
            SetParamTrimmedText(Q, QStringLiteral("indeks"), l.ProductCode, 50);
            SetParamTrimmedText(Q, QStringLiteral("jednostka"), l.UnitName, 20);
            SetPurchaseDecimal6(Q, QStringLiteral("ilosc"), l.Quantity);
            SetPurchaseDecimal6(Q, QStringLiteral("cena_netto"), l.UnitNetPrice);
            SetPurchaseMoney(Q, QStringLiteral("netto"), l.Net);
            SetParamText(Q, QStringLiteral("stawka"), l.Rate.trimmed().isEmpty() ? QString() : l.Rate);
            SetPurchaseMoney(Q, QStringLiteral("vat"), l.Vat);
            SetPurchaseMoney(Q, QStringLiteral("vat_pln"), l.VatPln);
            SetParamInt(Q, QStringLiteral("przeznaczenie"), PurchaseLineUseCode(l.Use));
            SetParamInt(Q, QStringLiteral("kolumna_kpir"), PurchaseCostKindCode(l.CostKind));
            SetParamBool(Q, QStringLiteral("do_wartosci_st"), incidental);
            // The position of the asset line is kept just while this line counts as an incidental
            // cost added to it; otherwise a leftover position becomes NULL.
            SetParamInt(Q, QStringLiteral("pozycja_st"), incidental ? l.AssetPosition : 0, true);
            SetParamInt(Q, QStringLiteral("id_srodek_trwaly"), l.FixedAssetId, true);
            SetParamBool(Q, QStringLiteral("wlasne_rozliczenie"), l.OwnSettlement);
            SetParamBool(Q, QStringLiteral("proporcja_vat"), l.OwnSettlement && l.VatProportion);
            // 0 is a real deduction percentage, so a line without its own settlement stores NULL
            // and not 0. Its vehicle and proportion flag are dropped for the same reason: they
            // belong to the line's own settlement.
            if (l.OwnSettlement)
                SetParamInt(Q, QStringLiteral("odliczenie_vat"), l.VatDeductionPercent);
            else
                SetParamNull(Q, QStringLiteral("odliczenie_vat"), TFieldType::Integer);
            SetParamInt(Q, QStringLiteral("id_pojazd"), l.OwnSettlement ? l.VehicleId : 0, true);
            SetParamInt(Q, QStringLiteral("id_projekt"), l.ProjectId, true);
            SetParamInt(Q, QStringLiteral("id_towar"), l.ProductId, true);
            SetParamText(Q, QStringLiteral("konto_ksiegowe"), account);
        });
        for (int k = 0; k < l.Parts.size(); ++k) {
            const TPurchaseLinePart& p = l.Parts[k];
            SetParamInt(part, QStringLiteral("id_pozycja"), lineId);
            SetParamInt(part, QStringLiteral("kolejnosc"), k + 1);
            SetParamInt(part, QStringLiteral("rodzaj"), PurchaseLinePartKindCode(p.Kind));
            SetPurchaseMoney(part, QStringLiteral("netto"), p.Net);
            // An insured value is stored for the kinds that have one and when it is above zero.
            // The NULL branch is needed because the statement is reused: without it, the value of
            // the previous part would be written again.
            if (PartKindHasInsuredValue(p.Kind) && p.InsuredValue > Currency())
                SetPurchaseMoney(part, QStringLiteral("suma_ubezpieczenia"), p.InsuredValue);
            else
                SetParamNull(part, QStringLiteral("suma_ubezpieczenia"), TFieldType::Bcd);
            part.ExecSQL();
        }
    }
}

// Inserts when Id is 0 and updates otherwise. The checks throw before anything is written, but
// CompanyId and the recalculated totals are already changed in AInvoice by then. The id, version
// and stamps reach AInvoice after the transaction body has succeeded, so a failed save can be
// corrected and repeated with the same object.
void TPurchaseRepository::Save(TPurchaseInvoice& AInvoice, const QString& AUser)
{
    FCorrectionNotes.clear();
    const bool isNew = AInvoice.Id == 0;
    if (isNew)
        RequireAddRight();
    else
        RequireEditRight();
    AInvoice.CompanyId = FCompanyId;
    // Totals are recomputed before validation, so the rules judge the same figures that will be
    // stored.
    AInvoice.Recalculate();

    const QString invalid = ValidatePurchaseInvoice(AInvoice, VatRules(AInvoice));
    if (!invalid.isEmpty())
        throw EPurchaseError(invalid);
    TPurchaseInvoice existing;
    if (FindDuplicate(AInvoice, existing))
        throw EPurchaseError(Format(QStringLiteral("Faktura %s od %s jest już zapisana (z %s)."), existing.Number, existing.SupplierName,
                                    DateToText(existing.IssueDate)));
    if (!isNew) {
        RequireExists(AInvoice.Id);
        // Once the cost has been billed on to a client, the project key must stay as it was. The
        // stored purchase is loaded just in that case, and its number is used in the message
        // because the edited number may differ.
        if (!ReinvoicedCostBillings(TProjectCostSource::pcsPurchase, AInvoice.Id).isEmpty()) {
            const TPurchaseInvoice stored = Load(AInvoice.Id);
            if (stored.ProjectKey() != AInvoice.ProjectKey())
                throw EPurchaseError(ReinvoicedCostMessage(TProjectCostSource::pcsPurchase, AInvoice.Id,
                                                           QStringLiteral("faktura ") + stored.Number,
                                                           QStringLiteral("nie można zmienić projektu ani narzutu")));
        }
    }
    TPurchaseInvoice before;
    bool report = false;
    // The old state has to be read before the UPDATE overwrites it. A report needs an approved
    // purchase on both sides and at least one side that is neither rejected nor from the previous
    // program. Rejected before and plain after qualifies; rejected before and PreviousProgram
    // after does not.
    if (CorrectionHookActive() && !isNew && AInvoice.State == TPurchaseState::pstApproved) {
        before = Load(AInvoice.Id);
        report = before.State == TPurchaseState::pstApproved
                 && (!(before.Rejected || before.PreviousProgram) || !(AInvoice.Rejected || AInvoice.PreviousProgram));
    }

    // Stamps, id and version are set on a copy, so an exception inside the transaction leaves the
    // caller's version number matching what was loaded.
    TPurchaseInvoice work = AInvoice;
    const TDateTime now = Now();
    work.ModifiedBy = AUser.trimmed();
    work.ModifiedAt = now;
    if (isNew) {
        work.CreatedBy = work.ModifiedBy;
        work.CreatedAt = now;
    }
    RunInTransaction([&] {
        if (!isNew) {
            // The SET list is built from the INSERT list, so a new header column reaches both
            // statements. The creation stamp is left out to keep the first author, and id_firma
            // because it belongs to the WHERE.
            QStringList assignments;
            for (const QString& c : PurchaseInsertColumns.split(u',')) {
                const QString column = c.trimmed();
                if (column != u"utworzyl" && column != u"data_utworzenia" && column != u"id_firma")
                    assignments << column + QStringLiteral(" = :") + column;
            }
            TDbQuery q(*FConnection, QStringLiteral("UPDATE faktura_zakupu SET ") + assignments.join(QStringLiteral(", "))
                                         + QStringLiteral(", wersja = :wersja_nowa WHERE id = :id AND id_firma = :id_firma AND COALESCE(wersja, 0) = :wersja"));
            WriteHeaderParams(q, work);
            SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
            SetParamInt(q, QStringLiteral("wersja_nowa"), work.Version + 1);
            // Optimistic locking: if two windows load version 3, the first save matches wersja = 3
            // and stores 4, and the second finds no such row. The callback then throws, and the
            // rows of amounts and lines are not touched.
            DbExecVersionedUpdate(q, QStringLiteral("faktura_zakupu"), work.Id, work.Version, [](const QString&) {
                throw EPurchaseConflict(QStringLiteral("Faktura zakupu została zmieniona w międzyczasie (inne okno lub stanowisko) - zmian nie "
                                                       "zapisano. Wczytaj ją ponownie."));
            });
            ++work.Version;
        } else {
            work.Id = DbInsertReturningId(*FConnection, QStringLiteral("faktura_zakupu"), DbColumnList(PurchaseInsertColumns), [&](TDbQuery& Q) { WriteHeaderParams(Q, work); });
            // wersja is not in the INSERT list, so the row takes the column default of 0 and the
            // object has to say the same for its next save.
            work.Version = 0;
        }
        WriteAmounts(work);
        WriteLines(work);
    });
    AInvoice.Lines = work.Lines;
    AInvoice.Amounts = work.Amounts;
    AInvoice.Id = work.Id;
    // A transaction still open here belongs to the caller. Remembering its serial lets
    // RequireEditRightOf accept the add right for further work on this purchase within that same
    // transaction.
    if (isNew && FConnection->InTransaction())
        FAddedInTransaction.insert(work.Id, FConnection->TransactionSerial());
    AInvoice.Version = work.Version;
    AInvoice.CreatedBy = work.CreatedBy;
    AInvoice.CreatedAt = work.CreatedAt;
    AInvoice.ModifiedBy = work.ModifiedBy;
    AInvoice.ModifiedAt = work.ModifiedAt;
    NotifyPurchaseSaved(AInvoice, isNew);
    // The hook runs when data that matters to the ledger has changed; an edit that
    // LedgerDataDiffers does not count passes without a report.
    if (report && LedgerDataDiffers(before, AInvoice))
        RunCorrectionHook(AInvoice, AUser);
}

// Marks the header as changed after an edit of its lines. Raising wersja matters most: Save
// rewrites the lines from its object, so an editor that loaded the purchase earlier would wipe the
// new link if its version still matched.
void TPurchaseRepository::StampChange(int AInvoiceId, const QString& AUser)
{
    TDbQuery q(*FConnection, QStringLiteral("UPDATE faktura_zakupu SET zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 "
                                            "WHERE id = :id AND id_firma = :id_firma"));
    SetParamText(q, QStringLiteral("zmienil"), AUser.trimmed());
    SetParamDateTime(q, QStringLiteral("data_modyfikacji"), Now());
    SetParamInt(q, QStringLiteral("id"), AInvoiceId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
}

// Asks for the delete right, then rules out payments, VAT register entries, reinvoiced costs and
// asset cards one by one, each with a message that tells the user what to undo first.
void TPurchaseRepository::Delete(int AId)
{
    RequireDeleteRight();
    RequireExists(AId);
    // Payments of 100 and -100 add up to zero and pass this test. Their foreign key has no
    // cascade, so the DELETE then fails and ends in the general message below.
    if (!SumOfPayments(AId).IsZero())
        throw EPurchaseError(QStringLiteral("Faktura ma zapisane zapłaty - usuń je przed usunięciem faktury."));
    if (IsInVatRegister(AId))
        throw EPurchaseError(QStringLiteral("Faktura jest ujęta w ewidencji VAT - usuń jej wpisy w oknie JPK_VAT (albo wczytaj zakupy ponownie po "
                                            "zmianie faktury) przed usunięciem faktury."));
    const QString reinvoiced = ReinvoicedCostMessage(TProjectCostSource::pcsPurchase, AId, QStringLiteral("faktura zakupu"),
                                                     QStringLiteral("nie można jej usunąć"));
    if (!reinvoiced.isEmpty())
        throw EPurchaseError(reinvoiced);
    {
        // id_srodek_trwaly has no foreign key to the asset card, so the database would not object;
        // the count is what protects the link.
        TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM faktura_zakupu_pozycja WHERE id_faktura_zakupu = :id AND id_srodek_trwaly IS NOT NULL"));
        SetParamInt(q, QStringLiteral("id"), AId);
        q.Open();
        if (q.Fields(0).AsInteger() > 0)
            throw EPurchaseError(QStringLiteral("Z faktury utworzono kartę środka trwałego / WNiP - usuń najpierw kartę (albo odłącz ją od faktury) "
                                                "przed usunięciem faktury."));
    }
    try {
        RunInTransaction([&] {
            // Just the header is deleted here. Amounts, lines with their parts, the source file
            // and attachments follow through ON DELETE CASCADE.
            TDbQuery q(*FConnection, QStringLiteral("DELETE FROM faktura_zakupu WHERE id = :id AND id_firma = :id_firma"));
            SetParamInt(q, QStringLiteral("id"), AId);
            SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
            q.ExecSQL();
        });
    } catch (const EDatabaseError&) {
        throw EPurchaseError(QStringLiteral("Nie można usunąć faktury zakupu, do której odwołują się inne dane (np. wpis w ewidencji VAT albo zapłaty)."));
    }
}

// Changes the contractor without the version check of Save: the last call wins, and the raised
// wersja makes open editors reload. Contractor 0 clears the link.
void TPurchaseRepository::SetContractor(int AInvoiceId, int AContractorId, const QString& AUser)
{
    FCorrectionNotes.clear();
    RequireEditRight();
    RequireExists(AInvoiceId);
    TPurchaseInvoice before;
    // Has to come before the UPDATE, since NoteCorrectionsAfterChange compares this copy with the
    // row read back afterwards.
    const bool approved = LoadIfApproved(AInvoiceId, before);
    TDbQuery q(*FConnection, QStringLiteral("UPDATE faktura_zakupu SET id_kontrahent = :id_kontrahent, zmienil = :zmienil, data_modyfikacji = "
                                            ":data_modyfikacji, wersja = wersja + 1 WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_kontrahent"), AContractorId, true);
    SetParamText(q, QStringLiteral("zmienil"), AUser.trimmed());
    SetParamDateTime(q, QStringLiteral("data_modyfikacji"), Now());
    SetParamInt(q, QStringLiteral("id"), AInvoiceId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
    if (approved)
        NoteCorrectionsAfterChange(before, AUser);
}

// Setting the flag is refused for an approved purchase, one in the VAT register or one with an
// asset card. Clearing it skips these checks. The correction report can therefore follow just a
// call with ARejected false, because rejecting an approved purchase has already thrown.
void TPurchaseRepository::SetRejected(int AInvoiceId, bool ARejected, const QString& AReason, const QString& AUser)
{
    FCorrectionNotes.clear();
    RequireEditRight();
    const TPurchaseInvoice before = Load(AInvoiceId);
    const bool report = CorrectionHookActive() && before.State == TPurchaseState::pstApproved;
    if (ARejected) {
        if (before.State == TPurchaseState::pstApproved)
            throw EPurchaseError(Format(QStringLiteral("Faktura %s jest zatwierdzona - otwórz ją i zmień stan na „do sprawdzenia” (faktura może być "
                                                       "w ewidencji VAT i KPiR), zanim ją odrzucisz."),
                                        before.Number));
        if (IsInVatRegister(AInvoiceId))
            throw EPurchaseError(Format(QStringLiteral("Faktura %s jest ujęta w ewidencji VAT - usuń jej wpisy w oknie JPK_VAT, zanim ją odrzucisz."),
                                        before.Number));
        for (const TPurchaseLine& l : before.Lines)
            if (l.FixedAssetId != 0)
                throw EPurchaseError(Format(QStringLiteral("Z faktury %s utworzono kartę środka trwałego / WNiP - usuń najpierw kartę (albo odłącz "
                                                           "ją od faktury), zanim odrzucisz fakturę."),
                                            before.Number));
    }
    TDbQuery q(*FConnection, QStringLiteral("UPDATE faktura_zakupu SET odrzucona = :odrzucona, powod_odrzucenia = :powod_odrzucenia, zmienil = :zmienil, "
                                            "data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 WHERE id = :id AND id_firma = :id_firma"));
    SetParamBool(q, QStringLiteral("odrzucona"), ARejected);
    SetParamText(q, QStringLiteral("powod_odrzucenia"), ARejected ? AReason.trimmed() : QString());
    SetParamText(q, QStringLiteral("zmienil"), AUser.trimmed());
    SetParamDateTime(q, QStringLiteral("data_modyfikacji"), Now());
    SetParamInt(q, QStringLiteral("id"), AInvoiceId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
    if (report)
        NoteCorrectionsAfterChange(before, AUser);
}

void TPurchaseRepository::SetPreviousProgram(int AInvoiceId, bool AValue, const QString& AUser)
{
    FCorrectionNotes.clear();
    RequireEditRight();
    RequireExists(AInvoiceId);
    // Only setting the flag is blocked by VAT register entries; taking it back is allowed at any
    // time.
    if (AValue && IsInVatRegister(AInvoiceId))
        throw EPurchaseError(Format(QStringLiteral("Faktura %s jest ujęta w ewidencji VAT programu - nie można jej oznaczyć jako rozliczonej w "
                                                   "poprzednim programie."),
                                    Load(AInvoiceId).Number));
    TPurchaseInvoice before;
    const bool approved = LoadIfApproved(AInvoiceId, before);
    TDbQuery q(*FConnection, QStringLiteral("UPDATE faktura_zakupu SET poprzedni_program = :poprzedni_program, zmienil = :zmienil, data_modyfikacji = "
                                            ":data_modyfikacji, wersja = wersja + 1 WHERE id = :id AND id_firma = :id_firma"));
    SetParamBool(q, QStringLiteral("poprzedni_program"), AValue);
    SetParamText(q, QStringLiteral("zmienil"), AUser.trimmed());
    SetParamDateTime(q, QStringLiteral("data_modyfikacji"), Now());
    SetParamInt(q, QStringLiteral("id"), AInvoiceId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
    if (approved)
        NoteCorrectionsAfterChange(before, AUser);
}

// Links a line, found by its position, with an asset card; 0 removes the link. The line table has
// no company column to filter by, so the purchase is checked first.
void TPurchaseRepository::SetLineFixedAsset(int AInvoiceId, int APosition, int AFixedAssetId, const QString& AUser)
{
    RequireEditRight();
    RequireExists(AInvoiceId);
    RunInTransaction([&] {
        TDbQuery q(*FConnection, QStringLiteral("UPDATE faktura_zakupu_pozycja SET id_srodek_trwaly = :id_srodek_trwaly WHERE id_faktura_zakupu = :id "
                                                "AND kolejnosc = :kolejnosc"));
        SetParamInt(q, QStringLiteral("id_srodek_trwaly"), AFixedAssetId, true);
        SetParamInt(q, QStringLiteral("id"), AInvoiceId);
        SetParamInt(q, QStringLiteral("kolejnosc"), APosition);
        q.ExecSQL();
        // No row means the position does not exist. Throwing inside the transaction also prevents
        // a version stamp for a change that did not happen.
        if (q.RowsAffected() == 0)
            throw EPurchaseError(Format(QStringLiteral("Faktura nie ma zapisanej pozycji %d."), APosition));
        StampChange(AInvoiceId, AUser);
    });
}

void TPurchaseRepository::SetLineProducts(int AInvoiceId, const QList<int>& APositions, const QList<int>& AProductIds, const QString& AUser)
{
    if (APositions.size() != AProductIds.size())
        throw EArgumentException(QStringLiteral("Liczba pozycji i towarów musi być taka sama."));
    if (APositions.isEmpty())
        return;
    RequireEditRight();
    RequireExists(AInvoiceId);
    RunInTransaction([&] {
        TDbQuery q(*FConnection, QStringLiteral("UPDATE faktura_zakupu_pozycja SET id_towar = :id_towar WHERE id_faktura_zakupu = :id AND "
                                                "kolejnosc = :kolejnosc"));
        for (int i = 0; i < APositions.size(); ++i) {
            SetParamInt(q, QStringLiteral("id_towar"), AProductIds[i], true);
            SetParamInt(q, QStringLiteral("id"), AInvoiceId);
            SetParamInt(q, QStringLiteral("kolejnosc"), APositions[i]);
            q.ExecSQL();
            // One unknown position undoes the whole batch, including lines updated earlier in the
            // loop.
            if (q.RowsAffected() == 0)
                throw EPurchaseError(Format(QStringLiteral("Faktura nie ma zapisanej pozycji %d."), APositions[i]));
        }
        // One stamp covers the batch, so wersja rises by 1 however many lines were changed.
        StampChange(AInvoiceId, AUser);
    });
}

// ---- reporting changes of approved purchases -------------------------------------------------------------

bool TPurchaseRepository::IsApprovedForBooks(int AInvoiceId, bool AIncludeOutside)
{
    // Reads three columns instead of the whole purchase. A missing row and one of another company
    // both count as not approved; AIncludeOutside decides whether rejected and previous-program
    // purchases pass.
    TDbQuery q(*FConnection, QStringLiteral("SELECT stan, odrzucona, poprzedni_program FROM faktura_zakupu WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AInvoiceId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.Open();
    if (q.Eof() || q.Fields(0).AsInteger() != PurchaseStateCode(TPurchaseState::pstApproved))
        return false;
    return AIncludeOutside || (q.Fields(1).AsInteger() == 0 && q.Fields(2).AsInteger() == 0);
}

// Takes the "before" copy for a header setter. It is empty when the result is false, and the full
// Load is skipped when no hook is active or the purchase is not approved. Outside purchases are
// included because the coming change may bring them into the books.
bool TPurchaseRepository::LoadIfApproved(int AInvoiceId, TPurchaseInvoice& ABefore)
{
    ABefore = TPurchaseInvoice();
    if (!CorrectionHookActive() || !IsApprovedForBooks(AInvoiceId, true))
        return false;
    ABefore = Load(AInvoiceId);
    return true;
}

// Reads the purchase again after a setter's UPDATE and applies the same rule as Save: approved on
// both sides, and in the books on at least one. Keep the two conditions in step.
void TPurchaseRepository::NoteCorrectionsAfterChange(const TPurchaseInvoice& ABefore, const QString& AUser)
{
    const TPurchaseInvoice after = Load(ABefore.Id);
    const bool touches = ABefore.State == TPurchaseState::pstApproved && after.State == TPurchaseState::pstApproved
                         && (!(ABefore.Rejected || ABefore.PreviousProgram) || !(after.Rejected || after.PreviousProgram));
    if (touches && LedgerDataDiffers(ABefore, after))
        RunCorrectionHook(after, AUser);
}
