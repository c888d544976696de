/*
 * Turns purchase invoices into a filled-in transfer, either for one invoice or for several of the
 * same supplier. Both builders copy a base transfer, validate each invoice, overwrite the
 * recipient, amount, kind, title and linked documents, and leave the remaining fields of the base
 * as they were. The VAT and split payment flag of the invoices decide between a split payment and
 * a standard transfer, and that choice sets where KSeF numbers go. The collective builder
 * validates the list and measures the title before it asks the provider for an identifier, because
 * that call reaches outside this code. Refusals are raised as EPurchaseTransferError with a
 * message for the user.
 */
#include "finance/settlements/uPurchaseTransfer.h"

#include "contractors/uWhiteList.h"
#include "finance/settlements/uLatePaymentInterest.h"
#include "ksef/outbox/uKsefCollectiveId.h"
#include "platform/rtl/Format.h"
#include "vat/model/uVatRegister.h"

#include <QLocale>

namespace {

constexpr int kPurchaseTransferNameLength = 70;
constexpr int kPurchaseTransferLineLength = 35;
constexpr int kPurchaseTransferInvoiceLength = 35;
constexpr int kPurchaseTransferTitleLength = 140;
constexpr int kPurchaseTransferNotesLength = 250;

// The flag alone is not enough: a flagged invoice with zero or negative VAT is paid by a standard
// transfer.
bool IsPurchaseMppInvoice(const TPurchaseInvoice& APurchase)
{
    return APurchase.SplitPayment && APurchase.TotalVat > Currency();
}

QString PurchaseTransferJoin(const QString& APrefix, const QStringList& AItems)
{
    return AItems.isEmpty() ? APrefix : APrefix + AItems.join(QStringLiteral(", "));
}

// A text still equal to the prefix has no items yet, so the first item is added without a comma.
// The prefix has to bring its own trailing space.
QString PurchaseTransferAppend(const QString& AText, const QString& APrefix, const QString& AItem)
{
    return AText == APrefix ? AText + AItem : AText + QStringLiteral(", ") + AItem;
}

} // namespace

TPurchaseTransferInvoice MakePurchaseTransferInvoice(const TPurchaseInvoice& APurchase, Currency AOutstanding)
{
    TPurchaseTransferInvoice i;
    i.Purchase = APurchase;
    i.Outstanding = AOutstanding;
    return i;
}

void AddPurchaseTransferInvoice(TPurchaseTransferInvoices& AList, const TPurchaseTransferInvoice& AItem) { AList.push_back(AItem); }

// Trimming and upper-casing come before the format check, so the collective builder can find
// duplicates by plain comparison of the results.
QString PurchaseKsefNumber(const TPurchaseInvoice& APurchase)
{
    const QString k = APurchase.KsefNumber.trimmed().toUpper();
    if (APurchase.KsefMarker != TJpkKsefMarker::jkmKsefNumber || !IsKsefNumber(k))
        return {};
    return k;
}

// A blank currency code counts as PLN. Both builders call this before using an amount, so the
// amounts they add up or split are above zero.
void CheckPurchaseForTransfer(const TPurchaseInvoice& APurchase, Currency AAmount)
{
    const QString currency = APurchase.CurrencyCode.trimmed();
    if (!currency.isEmpty() && currency.compare(QLatin1String("PLN"), Qt::CaseInsensitive) != 0)
        throw EPurchaseTransferError(
            Format(QStringLiteral("Faktura %s jest w walucie %s - przelew krajowy wykonuje się w złotych."), APurchase.Number, APurchase.CurrencyCode));
    if (AAmount < Currency())
        throw EPurchaseTransferError(Format(QStringLiteral("Faktura %s ma kwotę do zwrotu (%s) - przelew obejmuje tylko faktury do zapłaty."),
                                            APurchase.Number, FormatCurr(QStringLiteral(",0.00"), -AAmount)));
    if (AAmount == Currency())
        throw EPurchaseTransferError(Format(QStringLiteral("Faktura %s jest zapłacona."), APurchase.Number));
}

// Overwrites whatever recipient the base transfer had, including the contractor, even when the
// invoice has none. Texts are cut to the field lengths after trimming.
void ApplyPurchaseRecipient(TTransfer& ATransfer, const TPurchaseInvoice& APurchase, const QString& AAddress1, const QString& AAddress2,
                            const QString& AAccount)
{
    ATransfer.RecipientName = APurchase.SupplierName.trimmed().left(kPurchaseTransferNameLength);
    ATransfer.RecipientAddress1 = AAddress1.trimmed().left(kPurchaseTransferLineLength);
    ATransfer.RecipientAddress2 = AAddress2.trimmed().left(kPurchaseTransferLineLength);
    ATransfer.RecipientAccount = NormalizeWhiteListAccount(AAccount);
    const QString country = APurchase.SupplierCountry.trimmed().toUpper();
    const QString nip = NormalizeWhiteListNip(APurchase.SupplierTaxId);
    // The NIP is kept only for a Polish or blank country and a correct checksum, otherwise the
    // field is emptied. The collective builder relies on this when it compares the seller of the
    // identifier with the recipient.
    ATransfer.RecipientNip = (country.isEmpty() || country == QLatin1String("PL")) && IsValidNipChecksum(nip) ? nip : QString();
    ATransfer.ContractorId = APurchase.ContractorId;
}

// VAT share of a payment, in proportion to the gross amount. For 1230.00 gross with 230.00 VAT,
// paying 615.00 gives 230 * 615 / 1230 = 115.00. A payment of the whole gross or more takes the
// full VAT without division, and so does an invoice whose gross is not positive, which also avoids
// dividing by zero. The result is never above the payment or below zero.
Currency PurchaseVatPart(const TPurchaseInvoice& APurchase, Currency AAmount)
{
    Currency v = APurchase.TotalVat;
    if (APurchase.TotalGross > Currency() && AAmount < APurchase.TotalGross)
        v = RoundToCents((APurchase.TotalVat * AAmount).ToDouble() / APurchase.TotalGross.ToDouble());
    v = std::min(v, AAmount);
    return v < Currency() ? Currency() : v;
}

// Reduces a tax number to ASCII letters and digits so that spacing and dashes do not matter. The
// PL prefix is dropped only when exactly 12 characters remain: "PL 123-456-78-90" becomes
// "1234567890", while "DE123456789" keeps its country code.
QString SupplierTaxKey(const QString& ATaxId)
{
    QString key;
    for (QChar c : ATaxId.toUpper())
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            key += c;
    if (key.size() == 12 && key.startsWith(QLatin1String("PL")))
        key.remove(0, 2);
    return key;
}

bool SameSupplier(const TPurchaseInvoice& A, const TPurchaseInvoice& B)
{
    const QString a = SupplierTaxKey(A.SupplierTaxId);
    const QString b = SupplierTaxKey(B.SupplierTaxId);
    // One tax number is enough to settle the matter: an invoice with a number and one without are
    // different suppliers, even under the same name. Contractor ids, and then names regardless of
    // case, are used only when both numbers are empty.
    if (!a.isEmpty() || !b.isEmpty())
        return a == b;
    if (A.ContractorId > 0 && B.ContractorId > 0)
        return A.ContractorId == B.ContractorId;
    const QLocale locale;
    return locale.toLower(A.SupplierName.trimmed()) == locale.toLower(B.SupplierName.trimmed());
}

// On false, AText holds the mandatory text that was too long, so callers must not use it as a
// title. With no mandatory items, false means that the prefix alone exceeds the limit.
bool FitInvoiceList(const QString& APrefix, const QStringList& AMandatory, const QStringList& AOptional, int ALimit, QString& AText)
{
    AText = PurchaseTransferJoin(APrefix, AMandatory);
    if (AText.size() > ALimit)
        return false;
    QString full = AText;
    for (const QString& item : AOptional)
        full = PurchaseTransferAppend(full, APrefix, item);
    // The complete list is tried first, because it needs no room for an ending and may use the
    // limit in full.
    if (full.size() <= ALimit) {
        AText = full;
        return true;
    }
    for (const QString& item : AOptional) {
        const QString next = PurchaseTransferAppend(AText, APrefix, item);
        // Five characters are held back for ", ...". With prefix "F: ", limit 20 and items A/1 to
        // A/4, the full text has 21 characters; A/1 and A/2 give 11, A/3 would give 16, over 15,
        // so the result is "F: A/1, A/2, ..." with 16. The first item that does not fit ends the
        // loop, so later shorter ones are not pulled forward.
        if (next.size() > ALimit - 5)
            break;
        AText = next;
    }
    // The ending is added only where it fits. If the mandatory items leave fewer than five
    // characters, the text stays without it and the result is still true.
    if (AText != APrefix && AText.size() + 5 <= ALimit)
        AText += QStringLiteral(", ...");
    else if (AText == APrefix && AText.size() + 3 <= ALimit)
        AText += QStringLiteral("...");
    return true;
}

TTransfer BuildPurchaseTransfer(const TTransfer& ABase, const TPurchaseInvoice& APurchase, const QString& AAddress1,
                                const QString& AAddress2, const QString& AAccount, Currency AAmount)
{
    CheckPurchaseForTransfer(APurchase, AAmount);
    TTransfer t = ABase;
    ApplyPurchaseRecipient(t, APurchase, AAddress1, AAddress2, AAccount);
    t.Amount = AAmount;
    t.CurrencyCode = QStringLiteral("PLN");
    t.Notes = QStringLiteral("Faktura zakupu ") + APurchase.Number;
    const QString k = PurchaseKsefNumber(APurchase);
    const QString number = APurchase.Number.trimmed();
    if (IsPurchaseMppInvoice(APurchase)) {
        t.Kind = TTransferKind::tkSplitPayment;
        t.InvoiceNumber = number.left(kPurchaseTransferInvoiceLength);
        t.VatAmount = PurchaseVatPart(APurchase, AAmount);
        t.Title = QStringLiteral("Zapłata za fakturę");
        if (!k.isEmpty()) {
            // The execution date, taken from the base transfer, decides which number goes where.
            // From 2027 the KSeF number fills the invoice field and the title names the supplier's
            // own number; before that the own number stays in the invoice field and the KSeF
            // number is the title.
            if (ToQDate(t.ExecutionDate).year() >= 2027) {
                t.InvoiceNumber = k;
                t.Title = QStringLiteral("Faktura ") + number;
            } else {
                t.Title = k;
            }
        }
        // The limit applies to the whole composed split payment text, so the VAT amount, invoice
        // number and title must be set before measuring. Only the free title is shortened, down to
        // empty if need be, and spaces left at the cut are removed.
        const qsizetype excess = SplitPaymentTitle(t).size() - kPurchaseTransferTitleLength;
        if (excess > 0) {
            t.Title.chop(std::min(excess, t.Title.size()));
            while (t.Title.endsWith(u' '))
                t.Title.chop(1);
        }
    } else {
        t.Kind = TTransferKind::tkStandard;
        t.VatAmount = Currency();
        t.InvoiceNumber.clear();
        // The KSeF number goes first so that cutting at 140 characters shortens the invoice number
        // at the end and not the KSeF number.
        t.Title = ((k.isEmpty() ? QString() : k + u' ') + QStringLiteral("Faktura ") + number).left(kPurchaseTransferTitleLength);
    }
    // The base may carry an identifier from elsewhere; a transfer for a single invoice must not
    // keep it.
    t.CollectiveId.clear();
    t.Documents = {NewTransferDocument(APurchase.Id, number, k, AAmount,
                                       t.Kind == TTransferKind::tkSplitPayment ? t.VatAmount : Currency())};
    return t;
}

TTransfer BuildCollectivePurchaseTransfer(const TTransfer& ABase, const TPurchaseTransferInvoices& AInvoices, const QString& AAddress1,
                                          const QString& AAddress2, const QString& AAccount, IKsefCollectiveIdProvider* AProvider)
{
    // This check also makes the front() below valid.
    if (AInvoices.size() < 2)
        throw EPurchaseTransferError(
            QStringLiteral("Przelew za kilka faktur wymaga co najmniej dwóch faktur zakupu - za jedną fakturę użyj przelewu za fakturę."));
    const TPurchaseInvoice& first = AInvoices.front().Purchase;
    QStringList ksefNumbers;
    QStringList ksefInvoiceNumbers;
    QStringList otherNumbers;
    QStringList allNumbers;
    std::vector<QString> keys;
    bool mpp = false;
    Currency total;
    for (size_t i = 0; i < AInvoices.size(); ++i) {
        const TPurchaseInvoice& p = AInvoices[i].Purchase;
        CheckPurchaseForTransfer(p, AInvoices[i].Outstanding);
        // Invoices with Id 0 cannot be told apart by id, so they skip this test; a repeated KSeF
        // number is still caught below.
        if (p.Id != 0)
            for (size_t j = 0; j < i; ++j)
                if (AInvoices[j].Purchase.Id == p.Id)
                    throw EPurchaseTransferError(Format(QStringLiteral("Faktura %s jest na liście dwa razy - zaznacz każdą fakturę raz."), p.Number));
        if (!SameSupplier(first, p))
            throw EPurchaseTransferError(Format(QStringLiteral("Faktury %s (%s) i %s (%s) mają różnych dostawców - przelew za kilka faktur obejmuje "
                                                               "faktury jednego dostawcy."),
                                                first.Number, first.SupplierName.trimmed(), p.Number, p.SupplierName.trimmed()));
        const QString k = PurchaseKsefNumber(p);
        // Stays parallel to AInvoices, with an empty entry for an invoice without a KSeF number.
        // The loops below pair the two by index, so an entry must be added for every invoice.
        keys.push_back(k);
        if (!k.isEmpty()) {
            if (ksefNumbers.contains(k))
                throw EPurchaseTransferError(
                    Format(QStringLiteral("Faktura %s ma ten sam numer KSeF (%s) co inna faktura na liście - zaznacz każdą fakturę raz."), p.Number, k));
            ksefNumbers << k;
            ksefInvoiceNumbers << p.Number.trimmed();
        } else {
            otherNumbers << p.Number.trimmed();
        }
        allNumbers << p.Number.trimmed();
        // One split payment invoice is enough to make the whole transfer a split payment.
        mpp = mpp || IsPurchaseMppInvoice(p);
        total += AInvoices[i].Outstanding;
    }
    const bool collective = ksefNumbers.size() >= 2;

    TTransfer t = ABase;
    ApplyPurchaseRecipient(t, first, AAddress1, AAddress2, AAccount);
    // The recipient comes from the first invoice, which may have no contractor; the first one
    // found in the list is then used, as all invoices were checked to be of one supplier.
    if (t.ContractorId <= 0)
        for (const TPurchaseTransferInvoice& item : AInvoices)
            if (item.Purchase.ContractorId > 0) {
                t.ContractorId = item.Purchase.ContractorId;
                break;
            }
    t.Amount = total;
    t.CurrencyCode = QStringLiteral("PLN");
    t.CollectiveId.clear();
    t.Documents.clear();

    QString lead = ksefNumbers.size() == 1 ? ksefNumbers.front() : QString();
    // The identifier does not exist yet, so 35 characters are reserved for it. This lets the title
    // be checked before the provider is called.
    const int leadLength = collective ? kPurchaseTransferInvoiceLength : static_cast<int>(lead.size());
    Currency vat;
    QString listText;
    if (mpp) {
        // After this and the next check every invoice has its own KSeF number. As there are at
        // least two, a split payment that gets past them always takes the collective identifier
        // path below.
        if (ksefNumbers.isEmpty())
            throw EPurchaseTransferError(Format(QStringLiteral("Faktury %s są spoza KSeF - w podzielonej płatności (MPP) zapłać je osobnymi przelewami "
                                                               "(przelew za kilka faktur w MPP wymaga identyfikatora zbiorczego KSeF)."),
                                                otherNumbers.join(QStringLiteral(", "))));
        if (!otherNumbers.isEmpty())
            throw EPurchaseTransferError(Format(QStringLiteral("W podzielonej płatności (MPP) nie można łączyć faktur z KSeF i spoza KSeF - faktury "
                                                               "spoza KSeF (%s) zapłać osobnymi przelewami."),
                                                otherNumbers.join(QStringLiteral(", "))));
        // The parts are computed per invoice, including those not flagged for split payment,
        // exactly as for the documents at the end, so the document VAT amounts add up to the VAT
        // of the transfer.
        for (const TPurchaseTransferInvoice& item : AInvoices)
            vat += PurchaseVatPart(item.Purchase, item.Outstanding);
        vat = std::min(vat, total);
        // A copy with a 35-character placeholder and an empty title shows how much the fixed parts
        // of the composed text take; the invoice list gets what is left.
        TTransfer probe = t;
        probe.VatAmount = vat;
        probe.InvoiceNumber = QString(leadLength, u'X');
        probe.Title.clear();
        const int room = 135 - static_cast<int>(SplitPaymentTitle(probe).size());
        // Every invoice is covered by the identifier here, so the list is only informative: it may
        // be shortened or dropped without refusing the transfer.
        if (!FitInvoiceList(QStringLiteral("Faktury: "), {}, allNumbers, room, listText))
            listText.clear();
    } else {
        // One character goes to the space between the number and the list: with a 35-character
        // identifier the list gets 104, and 35 + 1 + 104 = 140.
        const int room = leadLength < 1 ? kPurchaseTransferTitleLength : 139 - leadLength;
        // Invoices from outside KSeF are named nowhere else in the title, so their numbers are
        // mandatory and the transfer is refused if they do not fit. The KSeF invoices are listed
        // only as room allows.
        if (!FitInvoiceList(QStringLiteral("Faktury: "), otherNumbers, ksefInvoiceNumbers, room, listText)) {
            QString with;
            if (collective)
                with = QStringLiteral("identyfikatorem zbiorczym KSeF");
            else if (leadLength > 0)
                with = QStringLiteral("numerem KSeF faktury ") + ksefInvoiceNumbers.join(QStringLiteral(", "));
            else
                with = QStringLiteral("początkiem „Faktury:”");
            throw EPurchaseTransferError(Format(QStringLiteral("Numery faktur spoza KSeF (%s) nie mieszczą się w tytule przelewu (%d znaków razem z %s) - "
                                                               "zapłać część faktur osobnym przelewem."),
                                                otherNumbers.join(QStringLiteral(", ")), kPurchaseTransferTitleLength, with));
        }
    }
    if (collective) {
        // A missing provider matters only here; a list with at most one KSeF number never needs
        // it.
        if (!AProvider)
            throw EPurchaseTransferError(Format(QStringLiteral("Przelew za kilka faktur z KSeF (%s) wymaga identyfikatora zbiorczego KSeF, a jego "
                                                               "utworzenie - połączenia z KSeF. Skonfiguruj połączenie z KSeF albo zapłać faktury "
                                                               "osobnymi przelewami."),
                                                ksefInvoiceNumbers.join(QStringLiteral(", "))));
        TKsefCollectiveInvoices invoices;
        // Only invoices with KSeF numbers go into the identifier, each with the amount paid now
        // and not its gross total. The others remain identified by the title.
        for (size_t i = 0; i < AInvoices.size(); ++i)
            if (!keys[i].isEmpty())
                invoices.append(TKsefCollectiveInvoice::Make(keys[i], AInvoices[i].Outstanding, QStringLiteral("PLN"),
                                                             AInvoices[i].Purchase.Number.trimmed()));
        QString id;
        // Both exception families are turned into EPurchaseTransferError, so the caller handles a
        // failed request like any other refusal and gets no half-built transfer.
        try {
            id = NormalizeCollectiveId(AProvider->Generate(invoices));
        } catch (const Exception& e) {
            throw EPurchaseTransferError(QStringLiteral("Nie utworzono identyfikatora zbiorczego KSeF - przelewu nie utworzono. ") + e.Message());
        } catch (const std::exception& e) {
            throw EPurchaseTransferError(QStringLiteral("Nie utworzono identyfikatora zbiorczego KSeF - przelewu nie utworzono. ")
                                         + QString::fromUtf8(e.what()));
        }
        if (!IsValidCollectiveId(id))
            throw EPurchaseTransferError(Format(QStringLiteral("KSeF zwrócił niepoprawny identyfikator zbiorczy „%s” - przelewu nie utworzono."), id));
        const QString sellerNip = CollectiveIdNip(id);
        // Guards against paying one supplier under an identifier issued for another seller. It is
        // skipped when the recipient has no valid NIP, as with a foreign supplier, since there is
        // nothing to compare.
        if (IsValidNipChecksum(t.RecipientNip) && sellerNip != t.RecipientNip)
            throw EPurchaseTransferError(Format(QStringLiteral("Identyfikator zbiorczy KSeF %s dotyczy sprzedawcy o NIP %s, a faktury dostawcy o NIP %s - "
                                                               "przelewu nie utworzono."),
                                                id, sellerNip, t.RecipientNip));
        lead = id;
        t.CollectiveId = id;
    }
    if (mpp) {
        t.Kind = TTransferKind::tkSplitPayment;
        t.InvoiceNumber = lead;
        t.VatAmount = vat;
        t.Title = listText;
    } else {
        // The invoice number and VAT are cleared because the base transfer may have been a split
        // payment.
        t.Kind = TTransferKind::tkStandard;
        t.InvoiceNumber.clear();
        t.VatAmount = Currency();
        t.Title = lead.isEmpty() ? listText : lead + u' ' + listText;
    }
    // The result can be ignored: there are no mandatory items and the prefix is far below 250
    // characters, so the call cannot fail and at worst shortens the list.
    FitInvoiceList(QStringLiteral("Faktury zakupu "), {}, allNumbers, kPurchaseTransferNotesLength, t.Notes);
    // One document per invoice, in list order. Their amounts add up to the transfer amount, so
    // each invoice can be credited with its own part.
    for (size_t i = 0; i < AInvoices.size(); ++i) {
        const TPurchaseTransferInvoice& item = AInvoices[i];
        t.Documents.push_back(NewTransferDocument(item.Purchase.Id, item.Purchase.Number.trimmed(), keys[i], item.Outstanding,
                                                  mpp ? PurchaseVatPart(item.Purchase, item.Outstanding) : Currency()));
    }
    return t;
}
