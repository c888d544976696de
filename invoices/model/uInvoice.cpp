#include "invoices/model/uInvoice.h"

#include <algorithm>

namespace {

template <typename T>
void DeleteAt(QList<T>& AList, int AIndex)
{
    if (AIndex < 0 || AIndex >= AList.size())
        throw ERangeError(QStringLiteral("Indeks %1 poza zakresem tablicy (0..%2).")
                              .arg(AIndex)
                              .arg(AList.size() - 1));
    AList.removeAt(AIndex);
}

bool AllOf(const QString& AText, bool (*APredicate)(QChar))
{
    return std::all_of(AText.begin(), AText.end(), APredicate);
}

bool IsAsciiDigit(QChar AChar)
{
    return AChar >= u'0' && AChar <= u'9';
}

bool IsHexDigit(QChar AChar)
{
    return IsAsciiDigit(AChar) || (AChar >= u'a' && AChar <= u'f') || (AChar >= u'A' && AChar <= u'F');
}

template <typename F>
Currency SumOf(const TInvoiceSummary& ASummary, F AField)
{
    Currency sum;
    for (const TInvoiceSummaryItem& item : ASummary)
        sum += AField(item);
    return sum;
}

} // namespace

TVatSummaryCategory TInvoiceLine::SummaryCategory(bool AMargin) const
{
    return VatSummaryCategoryOf(VatRate, OssRate != 0, AMargin);
}

bool TInvoiceKsefInfo::IsOfflinePending() const
{
    return Exists && Offline && State != TKsefInvoiceState::kisAccepted;
}

bool TInvoice::IsForeignCurrency() const
{
    return !CurrencyCode.isEmpty() && CurrencyCode.compare(QLatin1String("PLN"), Qt::CaseInsensitive) != 0;
}

TDateTime TInvoice::TaxPointDate() const
{
    if (SaleDate != 0 && (IssueDate == 0 || DateOf(SaleDate) < DateOf(IssueDate)))
        return DateOf(SaleDate);
    return DateOf(IssueDate);
}

bool TInvoice::HasParty(TInvoicePartyKind AKind) const
{
    return PartyEntryIndex(Parties, AKind) >= 0;
}

TInvoiceParty TInvoice::Party(TInvoicePartyKind AKind) const
{
    const int i = PartyEntryIndex(Parties, AKind);
    return i >= 0 ? Parties[i].Party : TInvoiceParty();
}

void TInvoice::SetParty(TInvoicePartyKind AKind, const TInvoiceParty& AParty)
{
    Parties.removeIf([AKind](const TInvoicePartyEntry& AEntry) { return AEntry.Kind == AKind; });
    Parties.append(MakePartyEntry(AKind, AParty));
}

TInvoiceParties TInvoice::GetParties() const
{
    TInvoiceParties r;
    r.Buyer = Party(TInvoicePartyKind::ipkBuyer);
    for (const TInvoicePartyEntry& e : Parties)
        if (e.Kind == TInvoicePartyKind::ipkThirdParty)
            r.ThirdParties.append(e.Party);
    return r;
}

QString TInvoice::EffectiveKsefNumber() const
{
    if (Ksef.Exists && Ksef.State == TKsefInvoiceState::kisAccepted)
        return Ksef.KsefNumber;
    return External ? ExternalKsefNumber.trimmed() : QString();
}

TInvoice NewInvoice(int ACompanyId, TInvoiceKind AKind, TDateTime AIssueDate)
{
    TInvoice invoice;
    invoice.CompanyId = ACompanyId;
    invoice.Kind = AKind;
    invoice.State = TInvoiceState::isDraft;
    invoice.IssueDate = DateOf(AIssueDate);
    invoice.CurrencyCode = QStringLiteral("PLN");
    invoice.Calculation = TInvoiceCalculation::icNet;
    return invoice;
}

bool IsKsefNumberFormat(const QString& AText)
{
    const QString text = AText.trimmed();
    if (text.size() != 35)
        return false;
    const QStringList parts = text.split(u'-');
    if (parts.size() != 4 || parts[0].size() != 10 || parts[1].size() != 8 || parts[2].size() != 12
        || parts[3].size() != 2)
        return false;
    return AllOf(parts[0], IsAsciiDigit) && AllOf(parts[1], IsAsciiDigit) && AllOf(parts[2], IsHexDigit)
        && AllOf(parts[3], IsHexDigit);
}

TInvoiceLines FilterLines(const TInvoiceLines& ALines, bool ABefore)
{
    TInvoiceLines r;
    for (const TInvoiceLine& line : ALines)
        if (line.Before == ABefore)
            r.append(line);
    return r;
}

TInvoicePartyEntry MakePartyEntry(TInvoicePartyKind AKind, const TInvoiceParty& AParty)
{
    TInvoicePartyEntry e;
    e.Kind = AKind;
    e.Party = AParty;
    return e;
}

int PartyEntryIndex(const TInvoicePartyEntries& AEntries, TInvoicePartyKind AKind)
{
    for (int i = 0; i < AEntries.size(); ++i)
        if (AEntries[i].Kind == AKind)
            return i;
    return -1;
}

TInvoicePartyEntries PartyEntriesOfKind(const TInvoicePartyEntries& AEntries, TInvoicePartyKind AKind)
{
    TInvoicePartyEntries r;
    for (const TInvoicePartyEntry& e : AEntries)
        if (e.Kind == AKind)
            r.append(e);
    return r;
}

void AddToVatSummary(TInvoiceSummary& ASummary, TVatSummaryCategory ACategory, Currency ANet, Currency AVat,
                     Currency AVatPln)
{
    auto it = std::find_if(ASummary.begin(), ASummary.end(),
                           [ACategory](const TInvoiceSummaryItem& AItem) { return AItem.Category == ACategory; });
    if (it == ASummary.end()) {
        ASummary.append(TInvoiceSummaryItem{ACategory, {}, {}, {}});
        it = std::prev(ASummary.end());
    }
    it->Net += ANet;
    it->Vat += AVat;
    it->VatPln += AVatPln;
}

void SortSummary(TInvoiceSummary& ASummary)
{
    std::stable_sort(ASummary.begin(), ASummary.end(), [](const TInvoiceSummaryItem& A, const TInvoiceSummaryItem& B) {
        return A.Category < B.Category;
    });
}

Currency SummaryNet(const TInvoiceSummary& ASummary)
{
    return SumOf(ASummary, [](const TInvoiceSummaryItem& AItem) { return AItem.Net; });
}

Currency SummaryVat(const TInvoiceSummary& ASummary)
{
    return SumOf(ASummary, [](const TInvoiceSummaryItem& AItem) { return AItem.Vat; });
}

Currency SummaryVatPln(const TInvoiceSummary& ASummary)
{
    return SumOf(ASummary, [](const TInvoiceSummaryItem& AItem) { return AItem.VatPln; });
}

Currency ReceivedPaymentsTotal(const TInvoiceReceivedPayments& APayments)
{
    Currency sum;
    for (const TInvoiceReceivedPayment& p : APayments)
        sum += p.Amount;
    return sum;
}

Currency SettlementTotal(const TInvoiceSettlementItems& AItems, TSettlementEntryKind AKind)
{
    Currency sum;
    for (const TInvoiceSettlementItem& item : AItems)
        if (item.Kind == AKind)
            sum += item.Amount;
    return sum;
}

int SellerBankAccountIndex(const TInvoiceBankAccounts& AAccounts)
{
    for (int i = 0; i < AAccounts.size(); ++i)
        if (!AAccounts[i].Factor && !AAccounts[i].Number.trimmed().isEmpty())
            return i;
    return -1;
}

bool HasSellerBankAccount(const TInvoiceBankAccounts& AAccounts)
{
    return SellerBankAccountIndex(AAccounts) >= 0;
}

void DeleteLine(TInvoiceLines& ALines, int AIndex)
{
    DeleteAt(ALines, AIndex);
}

void DeletePartyEntry(TInvoicePartyEntries& AEntries, int AIndex)
{
    DeleteAt(AEntries, AIndex);
}
