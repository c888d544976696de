/*
 * Turns an invoice into finished display strings; nothing is drawn here. Build fills a
 * TInvoicePrintData section by section with the small text helpers and leaves the KSeF number,
 * notes and QR data to FillKsef. BuildProforma changes a copy of the document, sends it through
 * Build and then replaces what must read differently. Text flattens the finished data into plain
 * text. In the optional sections an empty string means there is nothing to print.
 */
#include "invoices/windows/uInvoicePrint.h"

#include "contractors/uContractor.h"
#include "ksef/uKsefEnvironment.h"
#include "platform/rtl/Format.h"

#include <QStringList>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

const TFormatSettings& PrintFormatSettings()
{
    // Built once, on first use, from a copy of the default settings. Fixing both separators keeps
    // amounts the same whatever the computer's regional settings are.
    static const TFormatSettings settings = [] {
        TFormatSettings s = DefaultFormatSettings();
        s.DecimalSeparator = u',';
        s.ThousandSeparator = u' ';
        return s;
    }();
    return settings;
}

QString FormatPrintAmount(Currency AValue)
{
    // The comma and point in the pattern are placeholders; the printed characters come from the
    // settings. 1234.5 becomes "1 234,50".
    return FormatCurr(QStringLiteral("#,##0.00"), AValue, PrintFormatSettings());
}

QString FormatPrintQuantity(double AValue)
{
    // Up to six decimals, with no trailing zeros: 2 prints as "2" and 1.5 as "1,5".
    return FormatFloat(QStringLiteral("#,##0.######"), AValue, PrintFormatSettings());
}

QString FormatPrintPrice(double AValue)
{
    // At least two and at most eight decimals, so that fine unit prices are not cut to grosze: 3.5
    // prints as "3,50" and 0.12345 as "0,12345".
    return FormatFloat(QStringLiteral("#,##0.00######"), AValue, PrintFormatSettings());
}

QString PrintDateText(TDateTime ADate)
{
    return FormatDateTime(QStringLiteral("yyyy.mm.dd"), ADate);
}

QString Base64ToBase64Url(const QString& AText)
{
    // Plus, slash and the padding sign have meanings of their own in a URL, so the hash must be
    // rewritten before it goes into the verification link. For example "ab+/cw==" becomes
    // "ab-_cw".
    QString s = AText.trimmed();
    s.replace(QLatin1Char('+'), QLatin1Char('-'));
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    while (s.endsWith(QLatin1Char('=')))
        s.chop(1);
    return s;
}

void AddLine(QStringList& ALines, const QString& AText)
{
    // Skipping empty texts here keeps blank lines out of the joined sections.
    if (!AText.isEmpty())
        ALines.append(AText);
}

QString PartyLines(const TInvoiceParty& AParty)
{
    QStringList lines;
    AddLine(lines, AParty.Name.trimmed());
    AddLine(lines, AParty.Address.Line1.trimmed());
    QString second = AParty.Address.Line2.trimmed();
    const QString country = AParty.Address.CountryCode.trimmed();
    // The country is added to the second address line only when it is not Poland, in upper or
    // lower case: "10115 Berlin" with "de" becomes "10115 Berlin, DE".
    if (!second.isEmpty() && !country.isEmpty() && country.compare(QStringLiteral("PL"), Qt::CaseInsensitive) != 0)
        second += QStringLiteral(", ") + country.toUpper();
    AddLine(lines, second);
    switch (AParty.TaxIdType) {
    case TTaxIdType::tiNip:
        lines.append(QStringLiteral("NIP: ") + FormatNipDashed(AParty.TaxId));
        break;
    case TTaxIdType::tiEuVat:
        // The EU prefix is joined directly to the number, as in "DE123456789"; the tiOther branch
        // puts a space after its country code, and leaves out both when there is no country.
        lines.append(QStringLiteral("NIP UE: ") + AParty.TaxIdCountry.toUpper() + AParty.TaxId);
        break;
    case TTaxIdType::tiOther:
        lines.append(QStringLiteral("Identyfikator podatkowy: ")
                     + (AParty.TaxIdCountry.isEmpty() ? QString() : AParty.TaxIdCountry.toUpper() + QLatin1Char(' ')) + AParty.TaxId);
        break;
    case TTaxIdType::tiInternal:
        lines.append(QStringLiteral("Identyfikator wewnętrzny: ") + AParty.TaxId);
        break;
    case TTaxIdType::tiNone:
        break;
    }
    return lines.join(kCrLf);
}

QString PrintRateText(const QString& ACode)
{
    if (ACode.isEmpty())
        return QString();
    int percent = 0;
    // Only a code that can be read as a percentage gets the sign, so "23" prints as "23%"; another
    // code is printed as it stands.
    return TryVatRatePercent(ACode, percent) ? ACode + QLatin1Char('%') : ACode;
}

QString SummaryCaption(TVatSummaryCategory ACategory)
{
    // These captions are the fallback for a summary row, used when Build finds no invoice line to
    // take the exact rate from. Some categories cover two rates, hence captions such as "23% /
    // 22%". A value outside the list gives an empty caption.
    switch (ACategory) {
    case TVatSummaryCategory::vsc1: return QStringLiteral("23% / 22%");
    case TVatSummaryCategory::vsc2: return QStringLiteral("8% / 7%");
    case TVatSummaryCategory::vsc3: return QStringLiteral("5%");
    case TVatSummaryCategory::vsc4: return QStringLiteral("4% / 3%");
    case TVatSummaryCategory::vsc5: return QStringLiteral("OSS");
    case TVatSummaryCategory::vsc6_1: return QStringLiteral("0% (kraj)");
    case TVatSummaryCategory::vsc6_2: return QStringLiteral("0% (WDT)");
    case TVatSummaryCategory::vsc6_3: return QStringLiteral("0% (eksport)");
    case TVatSummaryCategory::vsc7: return QStringLiteral("zw");
    case TVatSummaryCategory::vsc8: return QStringLiteral("np");
    case TVatSummaryCategory::vsc9: return QStringLiteral("np (usługi art. 100)");
    case TVatSummaryCategory::vsc10: return QStringLiteral("oo");
    case TVatSummaryCategory::vsc11: return QStringLiteral("marża");
    }
    return QString();
}

QString MarginText(TMarginProcedure AMargin)
{
    switch (AMargin) {
    case TMarginProcedure::mpTourism: return QStringLiteral("procedura marży dla biur podróży");
    case TMarginProcedure::mpUsedGoods: return QStringLiteral("procedura marży - towary używane");
    case TMarginProcedure::mpArt: return QStringLiteral("procedura marży - dzieła sztuki");
    case TMarginProcedure::mpAntiques: return QStringLiteral("procedura marży - przedmioty kolekcjonerskie i antyki");
    // No margin procedure yields an empty text, which AddLine then drops from the annotations.
    case TMarginProcedure::mpNone: break;
    }
    return QString();
}

// A period with one bound prints that bound alone: a zero date would print as day zero.
QString PeriodText(TDateTime AFrom, TDateTime ATo)
{
    if (AFrom != 0 && ATo != 0)
        return PrintDateText(AFrom) + QStringLiteral(" - ") + PrintDateText(ATo);
    if (AFrom != 0)
        return QStringLiteral("od ") + PrintDateText(AFrom);
    // Reached with the start at zero, so the caller must make sure that the end is set; Build
    // calls this only when at least one bound is non-zero. An end of 31 March 2024 alone gives "do
    // 2024.03.31".
    return QStringLiteral("do ") + PrintDateText(ATo);
}

QString PaymentText(const TInvoice& A)
{
    QStringList lines;
    // A chosen payment form wins over the free description, which is printed only when no form is
    // set.
    if (A.PaymentForm != TPaymentForm::pfNone)
        lines.append(QStringLiteral("Forma płatności: ") + PaymentFormName(A.PaymentForm));
    else if (!A.OtherPaymentDescription.isEmpty())
        lines.append(QStringLiteral("Forma płatności: ") + A.OtherPaymentDescription);
    for (const TInvoicePaymentTerm& t : A.PaymentTerms) {
        // A fixed date wins over a relative term. Without a date, a quantity of 14, the unit "dni"
        // and a start event print as "14 dni od" followed by the event; a term with neither a date
        // nor a positive quantity is left out.
        if (t.DueDate != 0)
            lines.append(QStringLiteral("Termin płatności: ") + PrintDateText(t.DueDate));
        else if (t.Quantity > 0)
            lines.append(Format(QStringLiteral("Termin płatności: %d %s od %s"), t.Quantity, t.UnitName, t.StartEvent));
    }
    for (const TInvoiceBankAccount& b : A.BankAccounts) {
        if (b.Number.isEmpty())
            continue;
        lines.append((b.Factor ? QStringLiteral("Rachunek faktora: ") : QStringLiteral("Rachunek: ")) + b.Number
                     + (b.BankName.isEmpty() ? QString() : QStringLiteral(" (") + b.BankName + QLatin1Char(')')));
    }
    // The payment date is optional: without it the line is just "Zapłacono", as a zero date would
    // print as a real day.
    if (A.PaymentStatus == TPaymentStatus::psPaid)
        lines.append(QStringLiteral("Zapłacono") + (A.PaymentDate != 0 ? QLatin1Char(' ') + PrintDateText(A.PaymentDate) : QString()));
    else if (A.PaymentStatus == TPaymentStatus::psPartiallyPaid)
        lines.append(QStringLiteral("Zapłacono częściowo"));
    return lines.join(kCrLf);
}

QString AnnotationsText(const TInvoice& A)
{
    // The annotations do not exclude one another; each one that applies gets its own line, in this
    // fixed order.
    QStringList lines;
    if (A.CashMethod)
        lines.append(QStringLiteral("metoda kasowa"));
    if (A.SelfBilling)
        lines.append(QStringLiteral("samofakturowanie"));
    if (A.ReverseCharge)
        lines.append(QStringLiteral("odwrotne obciążenie"));
    if (A.SplitPayment)
        lines.append(QStringLiteral("mechanizm podzielonej płatności"));
    if (A.Exemption != TExemptionBasis::ebNone)
        lines.append(QStringLiteral("Podstawa zwolnienia z VAT: ") + A.ExemptionText);
    AddLine(lines, MarginText(A.Margin));
    if (A.TriangularProcedure)
        lines.append(QStringLiteral("procedura uproszczona (transakcja trójstronna)"));
    return lines.join(kCrLf);
}

QString CorrectionText(const TInvoice& A)
{
    if (!IsCorrectionKind(A.Kind))
        return QString();
    QStringList lines;
    for (const TInvoiceCorrectedRef& r : A.Corrected)
        lines.append(Format(QStringLiteral("Faktura korygowana: %s z %s%s"), r.Number, PrintDateText(r.IssueDate),
                            r.KsefNumber.isEmpty() ? QString() : QStringLiteral(", numer KSeF ") + r.KsefNumber));
    if (!A.CorrectionReason.isEmpty())
        lines.append(QStringLiteral("Przyczyna korekty: ") + A.CorrectionReason);
    if (A.CorrectionType != TCorrectionType::ctNone)
        lines.append(QStringLiteral("Ujęcie korekty: ") + CorrectionTypeName(A.CorrectionType));
    return lines.join(kCrLf);
}

QString FooterText(const TInvoice& A)
{
    QStringList items;
    AddLine(items, A.Footer);
    AddLine(items, A.Footer2);
    if (!A.Krs.isEmpty())
        items.append(QStringLiteral("KRS: ") + A.Krs);
    if (!A.Regon.isEmpty())
        items.append(QStringLiteral("REGON: ") + A.Regon);
    if (!A.Bdo.isEmpty())
        items.append(QStringLiteral("BDO: ") + A.Bdo);
    // Unlike the other sections, the footer is one run of items separated by three spaces. Line
    // breaks inside the two footer texts are kept.
    return items.join(QStringLiteral("   "));
}

void FillKsef(const TInvoice& A, TInvoicePrintData& D)
{
    // The order of the tests decides the result. Invoices issued elsewhere, issued during a total
    // failure, not yet known to KSeF or rejected all return early, so their QR fields stay empty;
    // only the remaining ones reach the code that builds the link.
    if (A.External) {
        D.KsefNumber = A.ExternalKsefNumber;
        if (D.KsefNumber.isEmpty())
            D.KsefNote = QStringLiteral("Faktura wystawiona poza programem.");
        return;
    }
    if (A.Ksef.OutsideKsef) {
        D.KsefNote = QStringLiteral("Faktura wystawiona poza KSeF w czasie awarii całkowitej KSeF.");
        return;
    }
    if (!A.Ksef.Exists) {
        // Only an issued invoice is told that it has not been sent; a draft gets no note.
        if (A.State == TInvoiceState::isIssued)
            D.KsefNote = QStringLiteral("Faktura nie została jeszcze przesłana do KSeF.");
        return;
    }
    if (A.Ksef.State == TKsefInvoiceState::kisRejected) {
        D.KsefNote = QStringLiteral("Faktura odrzucona przez KSeF - wyślij ją ponownie.");
        return;
    }
    // The number is taken only in the accepted state. In other states that get this far it stays
    // empty, and the label below becomes "OFFLINE".
    if (A.Ksef.State == TKsefInvoiceState::kisAccepted)
        D.KsefNumber = A.Ksef.KsefNumber;
    D.QrLabel = D.KsefNumber.isEmpty() ? QStringLiteral("OFFLINE") : D.KsefNumber;
    // The starting value only initialises the variable; it is used for the link only after the
    // code has been recognised.
    TKsefEnvironment environment = TKsefEnvironment::keTest;
    if (!A.Ksef.FileHash.isEmpty() && TryKsefEnvironmentFromCode(A.Ksef.EnvironmentCode, environment)) {
        // The seller is tested first because an invoice may lack one; the NIP passed on is then
        // empty.
        const QString sellerNip = A.HasParty(TInvoicePartyKind::ipkSeller) ? A.Party(TInvoicePartyKind::ipkSeller).TaxId : QString();
        try {
            D.QrUrl = KsefInvoiceVerificationUrl(environment, sellerNip, A.IssueDate, Base64ToBase64Url(A.Ksef.FileHash));
        } catch (const Exception& e) {
            // The printout goes on without the code; the note tells why it is missing.
            D.QrUrl.clear();
            D.KsefNote = QStringLiteral("Nie można utworzyć kodu weryfikacji faktury: ") + e.Message();
        }
    }
    // The second QR code needs both the offline mark and a stored link; this code does not compute
    // that link itself.
    if (A.Ksef.Offline && !A.Ksef.OfflineQrUrl.isEmpty()) {
        D.CertificateQrUrl = A.Ksef.OfflineQrUrl;
        D.CertificateQrLabel = QStringLiteral("CERTYFIKAT");
        D.KsefNote = QStringLiteral("Faktura wystawiona w trybie offline.");
    }
    // The warning is added after an existing note rather than replacing it, and trimmed() removes
    // the leading space when there was none. An environment code "test" prints as "TEST".
    if (A.Ksef.EnvironmentCode.compare(QStringLiteral("PROD"), Qt::CaseInsensitive) != 0)
        D.KsefNote = (D.KsefNote + QLatin1Char(' ')
                      + Format(QStringLiteral("Faktura ze środowiska %s KSeF - bez mocy prawnej."), A.Ksef.EnvironmentCode.toUpper()))
                         .trimmed();
}

} // namespace

TInvoicePrintData TInvoicePrintBuilder::Build(const TInvoice& A)
{
    TInvoicePrintData D;
    D.Title = InvoiceKindName(A.Kind);
    D.Number = A.Number.isEmpty() ? QStringLiteral("(faktura robocza - bez numeru)") : QStringLiteral("nr ") + A.Number;
    // An empty currency code is printed as PLN; others are put in upper case.
    D.CurrencyCode = A.CurrencyCode.isEmpty() ? QStringLiteral("PLN") : A.CurrencyCode.toUpper();

    const auto addDateLine = [&D](const QString& ACaption, const QString& AValue) { D.Dates.append({ACaption, AValue}); };
    addDateLine(QStringLiteral("Data wystawienia:"), PrintDateText(A.IssueDate));
    if (!A.IssuePlace.isEmpty())
        addDateLine(QStringLiteral("Miejsce wystawienia:"), A.IssuePlace);
    // A period replaces the sale date: when either bound is set, SaleDate is not printed even if
    // it is filled. For an advance invoice the same date is captioned as the day the payment was
    // received.
    if (A.PeriodFrom != 0 || A.PeriodTo != 0)
        addDateLine(QStringLiteral("Okres:"), PeriodText(A.PeriodFrom, A.PeriodTo));
    else if (A.SaleDate != 0)
        addDateLine(A.Kind == TInvoiceKind::ikAdvance ? QStringLiteral("Data otrzymania zapłaty:")
                                                      : QStringLiteral("Data dostawy / wykonania usługi:"),
                    PrintDateText(A.SaleDate));

    if (A.HasParty(TInvoicePartyKind::ipkSeller))
        D.Seller = PartyLines(A.Party(TInvoicePartyKind::ipkSeller));
    if (A.HasParty(TInvoicePartyKind::ipkBuyer))
        D.Buyer = PartyLines(A.Party(TInvoicePartyKind::ipkBuyer));
    QStringList others;
    for (const TInvoicePartyEntry& e : A.Parties)
        if (e.Kind == TInvoicePartyKind::ipkThirdParty)
            others.append(e.Party.RoleText() + QStringLiteral(": ") + PartyLines(e.Party).replace(kCrLf, QStringLiteral(", ")));
    D.OtherParties = others.join(kCrLf);

    // This one flag picks the captions as well as the price and value of each line, so the
    // headings always match the figures beneath them.
    const bool gross = A.Calculation == TInvoiceCalculation::icGross;
    D.PriceCaption = gross ? QStringLiteral("Cena brutto") : QStringLiteral("Cena netto");
    D.ValueCaption = gross ? QStringLiteral("Wartość brutto") : QStringLiteral("Wartość netto");
    int counter = 0;
    for (const TInvoiceLine& l : A.Lines) {
        TInvoicePrintLine p;
        // Lines showing the state before a correction are marked "przed" and do not advance the
        // counter: before, after, ordinary gives "przed", 1, 2.
        p.No = l.Before ? QStringLiteral("przed") : QString::number(++counter);
        p.Name = l.Name;
        p.Quantity = FormatPrintQuantity(l.Quantity);
        p.UnitName = l.UnitName;
        p.Price = FormatPrintPrice(gross ? l.GrossPrice : l.NetPrice);
        p.Value = FormatPrintAmount(gross ? l.GrossValue : l.NetValue);
        p.Rate = PrintRateText(l.VatRate);
        p.Before = l.Before;
        D.Lines.append(p);
    }

    D.ShowVatPln = A.IsForeignCurrency();
    for (const TInvoiceSummaryItem& s : A.Summary) {
        TInvoicePrintSummary row;
        row.Rate = SummaryCaption(s.Category);
        // The first current line of the same category supplies the exact rate, so a row with a
        // line at "23" reads "23%" instead of "23% / 22%". Lines from before the correction are
        // passed over, and if none matches the general caption stays.
        for (const TInvoiceLine& l : A.Lines) {
            if (!l.Before && IsVatRateCode(l.VatRate) && VatSummaryCategoryOf(l.VatRate, false, false) == s.Category) {
                row.Rate = PrintRateText(l.VatRate);
                break;
            }
        }
        const bool hasTax = VatCategoryHasTax(s.Category);
        row.Net = FormatPrintAmount(s.Net);
        // A category without tax shows a dash, which sets it apart from tax that came to 0,00.
        row.Vat = hasTax ? FormatPrintAmount(s.Vat) : QStringLiteral("-");
        row.Gross = FormatPrintAmount(s.Net + s.Vat);
        // The tax in PLN is filled only for a foreign-currency invoice and a taxed category;
        // otherwise the cell stays empty.
        if (D.ShowVatPln && hasTax)
            row.VatPln = FormatPrintAmount(s.VatPln);
        D.Summary.append(row);
    }
    // The totals are taken from the invoice as stored, not added up from the rows above.
    D.TotalNet = FormatPrintAmount(A.TotalNet);
    D.TotalVat = FormatPrintAmount(A.TotalVat);
    D.TotalGross = FormatPrintAmount(A.TotalGross);
    D.AmountDue = FormatPrintAmount(A.AmountDue);

    D.Payment = PaymentText(A);
    D.Annotations = AnnotationsText(A);
    D.Correction = CorrectionText(A);
    D.Footer = FooterText(A);
    FillKsef(A, D);
    return D;
}

TInvoicePrintData TInvoicePrintBuilder::BuildProforma(const TInvoice& AProforma)
{
    // All changes go into a copy, so the caller's document stays as it was. The neutral values
    // steer Build: the plain VAT kind suppresses the correction section and the advance caption,
    // the draft state avoids the note about an unsent invoice, and the unpaid status removes the
    // payment confirmation.
    TInvoice copy = AProforma;
    copy.Kind = TInvoiceKind::ikVat;
    copy.State = TInvoiceState::isDraft;
    copy.External = false;
    copy.PaymentStatus = TPaymentStatus::psUnpaid;
    copy.PaymentDate = 0;
    copy.Ksef = TInvoiceKsefInfo();
    TInvoicePrintData D = Build(copy);
    D.Title = QStringLiteral("Faktura pro forma");
    // The number is read again from the source, because Build has already added its own prefix or
    // the text for an unnumbered invoice.
    const QString number = AProforma.Number.trimmed();
    D.Number = number.isEmpty() ? QStringLiteral("(pro forma niezapisana - bez numeru)") : QStringLiteral("nr ") + number;
    D.Notice = QStringLiteral("Dokument nie jest fakturą VAT ani dokumentem księgowym - nie stanowi podstawy do odliczenia "
                              "podatku VAT. Fakturę VAT wystawimy po otrzymaniu zapłaty lub wykonaniu dostawy (usługi).");
    for (TInvoicePrintPair& p : D.Dates)
        if (p.Caption == QStringLiteral("Data dostawy / wykonania usługi:"))
            p.Caption = QStringLiteral("Przewidywana data dostawy / wykonania usługi:");
    // Cleared whatever Build has put there, so a pro forma carries no KSeF number, code or note.
    D.KsefNumber.clear();
    D.QrUrl.clear();
    D.QrLabel.clear();
    D.CertificateQrUrl.clear();
    D.CertificateQrLabel.clear();
    D.KsefNote.clear();
    return D;
}

QString TInvoicePrintData::Text() const
{
    QStringList out;
    out.append(Title + QLatin1Char(' ') + Number);
    // Empty sections are added too and leave blank lines; there is no filtering as in AddLine. The
    // captions of the price and value columns are not part of this text.
    out.append(Notice);
    for (const TInvoicePrintPair& p : Dates)
        out.append(p.Caption + QLatin1Char(' ') + p.Value);
    out.append(Seller);
    out.append(Buyer);
    out.append(OtherParties);
    const QString sep = QStringLiteral(" | ");
    for (const TInvoicePrintLine& l : Lines)
        out.append(QStringList{l.No, l.Name, l.Quantity, l.UnitName, l.Price, l.Value, l.Rate}.join(sep));
    for (const TInvoicePrintSummary& s : Summary)
        out.append(QStringList{s.Rate, s.Net, s.Vat, s.Gross, s.VatPln}.join(sep));
    out.append(QStringList{TotalNet, TotalVat, TotalGross, AmountDue, CurrencyCode}.join(QLatin1Char(' ')));
    out << Payment << Annotations << Correction << Footer << KsefNumber << QrUrl << QrLabel << CertificateQrUrl
        << CertificateQrLabel << KsefNote;
    // The last line is terminated as well, so the text ends with a line break.
    return out.join(kCrLf) + kCrLf;
}
