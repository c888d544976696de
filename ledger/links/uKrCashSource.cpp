/*
 * Feeds cash documents, cash desks and the people of the cash module to the books. GetDocuments
 * reads a period from the cash store, finds a contractor for each document, through the settled
 * invoices if need be, and hands both to FromDocument, which builds a document with a single line
 * whose category chooses the posting. The dictionary turns desks into analytic items, and the
 * people provider maps the contract register to cash persons. Documents and desks are read through
 * a read-only repository created for each call, and a missing table gives an empty answer.
 */
#include "ledger/links/uKrCashSource.h"

#include "contractors/register/uContractorRepository.h"
#include "ledger/links/uKrLinkDictionaries.h"
#include "db/uDbMigrations.h"
#include "finance/cash/uCashDeskRepository.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "ledger/links/uKrSalesSource.h"
#include "ledger/links/uKrSettledInvoices.h"
#include "ledger/posting/uKrSourceTools.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <QRegularExpression>
#include <memory>

namespace {

// The longest text, in characters, kept for a document's description and for the list of settled
// invoice numbers; anything beyond it is cut off.
constexpr int KrCashTextLength = 200;

void KrCashAddValue(TKrNamedValues& AValues, const QString& AName, Currency AValue) { TKrNamedValueArrayHelper::Add(AValues, {AName, AValue}); }

} // namespace

QString TKrCashSource::LineCategory(TCashCategory ACategory)
{
    switch (ACategory) {
    case ccReceivable: return QStringLiteral("NALEZNOSC");
    case ccPayable: return QStringLiteral("ZOBOWIAZANIE");
    case ccOwnTransfer: return QStringLiteral("PRZELEW_WLASNY");
    case ccEmployee: return QStringLiteral("PRACOWNIK");
    case ccPartner: return QStringLiteral("WSPOLNIK");
    case ccSalaries: return QStringLiteral("WYNAGRODZENIA");
    case ccContracts: return QStringLiteral("UMOWY");
    case ccOtherTaxes: return QStringLiteral("PODATKI_INNE");
    case ccOtherCosts: return QStringLiteral("POZOSTALE_KOSZTY");
    case ccOtherRevenue: return QStringLiteral("POZOSTALE_PRZYCHODY");
    }
    // Reached only by a value outside the listed categories, which is then treated as other costs.
    return QStringLiteral("POZOSTALE_KOSZTY");
}

TKrCashSource::TKrCashSource(TDbConnection* AConnection) : FConnection(AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Źródło dowodów kasowych wymaga połączenia z bazą danych."));
}

TKrSourceDocuments TKrCashSource::GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrSourceDocuments result;
    if (!TableExists(*FConnection, QStringLiteral("kasa_dokument")))
        return result;
    std::unique_ptr<TCashDeskRepository> cash = TCashDeskRepository::CreateReadOnly(FConnection, ACompanyId);
    TKrSettledInvoiceContractors settled(FConnection, ACompanyId);
    // Sales and purchase invoices are looked up separately, so the settlement's kind must choose
    // the lookup; every kind other than a purchase is looked up as a sale.
    auto settledContractor = [&](const TCashSettlement& S) {
        return S.Kind == cskPurchase ? settled.OfPurchase(S.InvoiceId) : settled.OfSale(S.InvoiceId);
    };
    for (const TCashDocument& doc : cash->GetPeriodDocuments(DateOf(ADateFrom), DateOf(ADateTo))) {
        // The contractor named on the document wins. Otherwise the settlements are tried in order
        // until one yields a contractor: lookups giving 0, 7 and 9 end with 7. If none does, the
        // id stays 0 and FromDocument adds no contractor reference.
        qint32 contractor = doc.ContractorId;
        for (int i = 0; contractor == 0 && i < doc.Settlements.size(); ++i)
            contractor = settledContractor(doc.Settlements.at(i));
        result.append(FromDocument(doc, contractor));
    }
    return result;
}

TKrSourceDocument TKrCashSource::FromDocument(const TCashDocument& ADocument, qint32 AContractorId)
{
    TKrSourceDocument d;
    d.Kind = kskCash;
    d.Id = ADocument.Id;
    const QString kind = CashDocumentKindSymbol(ADocument.Kind);
    d.DocumentKind = kind;
    d.Number = ADocument.Number;
    d.IssueDate = d.OperationDate = d.PostingDate = DateOf(ADocument.Date);
    d.ContractorId = AContractorId;
    d.ContractorName = ADocument.ContractorName;
    d.CurrencyCode = TKrSourceTools::CurrencyCode(ADocument.CurrencyCode);
    // An empty code after the conversion marks a document that needs no exchange; its rate is then
    // left at 0.
    const bool foreign = !d.CurrencyCode.isEmpty();
    d.Rate = foreign ? ADocument.ExchangeRate : 0;
    d.Description = Format(QStringLiteral("%s %s %s"), kind, ADocument.Number, ADocument.Title).trimmed().left(KrCashTextLength);
    TKrNamedIdArrayHelper::Add(d.Refs, {QStringLiteral("KASA"), ADocument.DeskId});
    if (AContractorId > 0)
        TKrNamedIdArrayHelper::Add(d.Refs, {QStringLiteral("KONTRAHENT"), AContractorId});

    QString description = ADocument.Title.trimmed();
    if (!ADocument.ContractorName.trimmed().isEmpty())
        description = (description + QStringLiteral(" - ") + ADocument.ContractorName).trimmed();
    TKrSourceLine line = TKrSourceTools::NewLine(LineCategory(ADocument.Category), description);
    if (AContractorId > 0)
        TKrNamedIdArrayHelper::Add(line.Refs, {QStringLiteral("KONTRAHENT"), AContractorId});
    if (ADocument.EmployeeId > 0)
        TKrNamedIdArrayHelper::Add(line.Refs, {QStringLiteral("PRACOWNIK"), ADocument.EmployeeId});
    if (!ADocument.Settlements.isEmpty())
        TKrNamedTextArrayHelper::Add(line.Attributes,
                                     {QStringLiteral("OPERACJA"), CashSettlementsInvoiceNumbers(ADocument.Settlements).left(KrCashTextLength)});
    // Every kind other than a receipt is booked as an expense.
    const QString name = ADocument.Kind == cdkReceipt ? QStringLiteral("WPLYW") : QStringLiteral("WYDATEK");
    Currency amount = ADocument.Amount;
    // A foreign document carries two values: 100.00 received at a rate of 4.30 gives 100.00 under
    // WPLYW_WALUTA and the zloty amount under WPLYW. Without a rate above zero nothing can be
    // converted, so the category the user chose gives way to BRAK_KURSU and the plain value keeps
    // the amount in the foreign currency.
    if (foreign) {
        KrCashAddValue(line.Values, name + QStringLiteral("_WALUTA"), ADocument.Amount);
        if (ADocument.ExchangeRate > 0)
            amount = ADocument.AmountPln();
        else
            line.Category = QStringLiteral("BRAK_KURSU");
    }
    KrCashAddValue(line.Values, name, amount);
    d.Lines.append(line);
    TKrSourceTools::UpdateHash(d);
    return d;
}

TKrDictionaryItem TKrCashDeskDictionary::DeskItem(const TCashDesk& ADesk)
{
    // Only unaccented capitals and digits pass. " k1 " becomes "K1", while "KASA-1" is cleared, so
    // that the item falls back to a code made from the id.
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Z]*$"));
    QString code = ADesk.Symbol.trimmed().toUpper();
    if (!plain.match(code).hasMatch())
        code.clear();
    return TKrSourceTools::DictionaryItem(kdkCash, ADesk.Id, code, ADesk.DisplayText(), 3);
}

bool TKrCashDeskDictionary::Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem)
{
    // Reset first, so that a caller never sees an earlier item when the answer is false.
    AItem = TKrDictionaryItem();
    if (!HasTable("kasa"))
        return false;
    std::unique_ptr<TCashDeskRepository> cash = TCashDeskRepository::CreateReadOnly(FConnection, ACompanyId);
    TCashDesk desk;
    // A desk found under another company's id counts as not found.
    if (!cash->FindDesk(AObjectId, desk) || desk.CompanyId != ACompanyId)
        return false;
    AItem = DeskItem(desk);
    return true;
}

TKrDictionaryItems TKrCashDeskDictionary::GetItems(qint32 ACompanyId)
{
    TKrDictionaryItems items;
    if (!HasTable("kasa"))
        return items;
    std::unique_ptr<TCashDeskRepository> cash = TCashDeskRepository::CreateReadOnly(FConnection, ACompanyId);
    for (const TCashDesk& desk : cash->GetDesks(false))
        items.append(DeskItem(desk));
    return items;
}

TCashPersons TKrCashDeskPeople::Employees(int ACompanyId)
{
    // The constructor accepts a null connection, so the check is made here, at first use.
    if (!FConnection)
        throw EArgumentNilException(QStringLiteral("Osoby kasy wymagają połączenia z bazą danych."));
    TCashPersons people;
    for (const TContractPerson& p : KrCompanyPersons(FConnection, ACompanyId))
        people.append(TCashPerson::Create(p.Id, p.FullName()));
    return people;
}
