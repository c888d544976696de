#pragma once
// Pro forma invoices of one company: their own tables and numbering, kept apart from the invoices, and
// the draft invoice a pro forma is turned into.

#include "invoices/storage/uInvoiceRepository.h"

#include <QList>
#include <QString>

ARDENO_DECLARE_EXCEPTION(EProformaError, EInvoiceError);

enum class TProformaState { prsOpen, prsRealized, prsCancelled };

int ProformaStateToDb(TProformaState AState);
TProformaState ProformaStateFromDb(int ACode);   // EProformaError outside 1..3
QString ProformaStateText(TProformaState AState);

struct TProformaListItem {
    int Id = 0;
    QString Number;
    TProformaState State = TProformaState::prsOpen;
    TDateTime IssueDate = 0;
    TDateTime DueDate = 0;
    int ContractorId = 0;
    QString BuyerName;
    QString BuyerTaxId;
    QString BuyerTaxIdCountry;   // empty for a Polish NIP
    Currency TotalNet, TotalVat, TotalGross;
    QString CurrencyCode;
    int InvoiceId = 0;
    QString InvoiceNumber;
    TInvoiceState InvoiceState = TInvoiceState::isDraft;
    TDateTime RealizedAt = 0;

    // A realized pro forma whose invoice is gone or cancelled counts as open again.
    TProformaState EffectiveState() const;
    QString InvoiceText() const;
};
using TProformaListItems = QList<TProformaListItem>;

struct TProformaNumbering {
    QString Pattern;
    TNumberingPeriod Period = TNumberingPeriod::npMonthly;

    static TProformaNumbering Default();
    // The message that rejects the settings, empty when they are valid.
    QString Validate(bool AFullCheck) const;
    bool SameAs(const TProformaNumbering& AOther) const;
};

class TProformaRepository {
public:
    // The repository does not own AInvoices.
    explicit TProformaRepository(TInvoiceRepository* AInvoices);

    TInvoiceRepository& Invoices() const { return *FInvoices; }
    void CreateSchema();

    bool FindById(int AId, TInvoice& AProforma);
    TInvoice Load(int AId);
    TProformaState EffectiveState(int AId);
    // Inserts or updates under the version check; AProforma receives what was stored.
    void Save(TInvoice& AProforma, const QString& AUser);
    TProformaListItems List(TDateTime AFrom, TDateTime ATo);
    bool FindItem(int AId, TProformaListItem& AItem);
    void Cancel(int AId, const QString& AUser);
    void Restore(int AId, const QString& AUser);
    void Delete(int AId);
    QString DefaultIssuePlace();
    bool FindByInvoice(int AInvoiceId, int& AProformaId);

    // Numbering.
    TProformaNumbering Numbering();
    void SaveNumbering(const TProformaNumbering& ANumbering);
    QString PreviewNumber(TDateTime ADate);
    QString PreviewNumberFor(const TProformaNumbering& ANumbering, TDateTime ADate);

    // The draft invoice made from a pro forma; writes nothing.
    TInvoice ToInvoice(const TInvoice& AProforma, TDateTime AToday);
    // Saves the invoice of an open pro forma and marks the pro forma realized; the new invoice id.
    int Realize(int AId, const QString& AUser, TDateTime AToday);

private:
    QString NextNumber(TDateTime ADate, int& ANumberInPeriod);
    bool NumberTaken(const QString& ANumber);
    void ReadChildren(TInvoice& AProforma);
    void WriteChildren(const TInvoice& AProforma);
    void DeleteChildren(int AId);
    void SetState(int AId, TProformaState AState, const QString& AUser, bool AClearLink);
    TProformaListItems ReadList(const QString& AFilter, const std::function<void(TDbQuery&)>& ABind);

    TInvoiceRepository* FInvoices;
};
