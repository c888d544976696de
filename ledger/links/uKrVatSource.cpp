/*
 * Builds a VAT settlement document for each month that ends in the range and whose request carries
 * a declaration. GetDocuments prepares the request from the register, takes its computed
 * declaration and, where a filed JPK holds the needed fields, puts the filed figures in their
 * place. FromDeclaration then sets the register's exact totals against the declared whole złoty
 * and books the difference as rounding. The document's ZRODLO attribute tells which of the two the
 * declared figures came from.
 */
#include "ledger/links/uKrVatSource.h"

#include "ledger/posting/uKrPostingPlan.h"

#include <algorithm>

#include "db/uDbMigrations.h"
#include "ledger/posting/uKrSourceTools.h"
#include "platform/rtl/Format.h"
#include "vat/jpk/uJpkVatRepository.h"
#include "vat/jpk/uJpkVatService.h"

#include <QRegularExpression>

namespace {

void KrVatAddValue(TKrNamedValues& AValues, const char* AName, Currency AValue)
{
    TKrNamedValueArrayHelper::Add(AValues, {QString::fromLatin1(AName), AValue});
}

Currency KrVatZloty(qint64 AValue) { return Currency::FromInt(AValue); }

} // namespace

TKrVatSettlementSource::TKrVatSettlementSource(TDbConnection* AConnection) : FConnection(AConnection)
{
    if (!FConnection)
        throw EArgumentNilException(QString::fromUtf8("Źródło rozliczenia VAT wymaga połączenia z bazą danych."));
}

QString TKrVatSettlementSource::Caption() { return QString::fromUtf8("Rozliczenie VAT (deklaracje JPK_V7)"); }

// Matches an opening tag without attributes, a whole number and the start of a closing tag:
// "<tns:P_38>1200</tns:P_38>" gives 1200, while "1200.50" in the same place gives false. AValue is
// 0 whenever the result is false.
bool TKrVatSettlementSource::XmlField(const QString& AXml, const QString& AField, qint64& AValue)
{
    AValue = 0;
    const QRegularExpression re(QStringLiteral("<(?:\\w+:)?") + QRegularExpression::escape(AField)
                                + QStringLiteral(">\\s*(-?\\d+)\\s*</"));
    const QRegularExpressionMatch m = re.match(AXml);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const qint64 v = m.captured(1).toLongLong(&ok);
    // A run of digits too long for qint64 passes the pattern but fails the conversion, so it
    // counts as not found.
    if (!ok)
        return false;
    AValue = v;
    return true;
}

TKrSourceDocument TKrVatSettlementSource::FromDeclaration(const TJpkVatRequest& ARequest, const TJpkVatDeclaration& ADeclaration,
                                                          const QString& ASource)
{
    const bool quarterly = ARequest.Variant == TJpkVatVariant::jvQuarterly;
    // Integer division turns the month into its quarter: month 6 gives (6 + 2) / 3 = 2, so "2 kw.
    // 2025". A monthly period is padded to two digits, as in "03/2025".
    const QString period = quarterly ? Format(QStringLiteral("%d kw. %d"), (ARequest.Month + 2) / 3, ARequest.Year)
                                     : Format(QStringLiteral("%.2d/%d"), ARequest.Month, ARequest.Year);
    const QString symbol = ARequest.DeclarationSymbol();
    TKrSourceDocument d;
    d.Kind = kskVat;
    // June 2025 gives 202506, so periods never collide within a company; the company itself is not
    // part of the id.
    d.Id = ARequest.Year * 100 + ARequest.Month;
    d.DocumentKind = QStringLiteral("VAT");
    d.Number = Format(QStringLiteral("%s %s"), symbol, period);
    const TDateTime end = TKrSourceTools::MonthEnd(ARequest.Year, ARequest.Month);
    d.IssueDate = end;
    d.OperationDate = end;
    d.PostingDate = end;
    d.Description = Format(QStringLiteral("Rozliczenie VAT za %s (%s)"), period, symbol);
    // Empty or non-numeric text converts to 0, which leaves the URZAD reference out.
    const int office = ARequest.TaxOfficeCode.trimmed().toInt();
    if (office > 0)
        TKrNamedIdArrayHelper::SetId(d.Refs, QStringLiteral("URZAD"), office);
    TKrNamedTextArrayHelper::Add(d.Attributes, {QStringLiteral("ZRODLO"), ASource});

    Currency output, input;
    for (const TVatRegisterEntry& e : ARequest.DeclarationEntries) {
        if (e.Kind == TVatRegisterKind::vrkSales) {
            // In JPK_V7 an invoice issued to a receipt documents a sale already counted through
            // the cash register, so adding its tax would count that sale twice.
            if (e.SalesDocument != TJpkSalesDocument::jsdReceiptInvoice)
                output += e.Amounts.OutputTax();
        } else {
            input += e.Amounts.InputTax();
        }
    }
    const Currency declaredOutput = KrVatZloty(ADeclaration.P38);
    // P_48 includes the surplus carried over from the previous period, P_39. It is taken out to
    // leave this period's input: 1500 less 300 gives 1200.
    const Currency declaredInput = KrVatZloty(ADeclaration.P48 - ADeclaration.P39);
    const Currency balance = declaredOutput - declaredInput;
    // Keeps output - input = balance + rounding, so the settlement balances to the grosz. Register
    // totals of 1000.40 and 400.70 against declared 1000 and 401 give a balance of 599 and a
    // rounding of 0.70, which goes to ZAOKRAGLENIE_PRZYCHOD. A negative rounding goes to
    // ZAOKRAGLENIE_KOSZT with its sign turned.
    const Currency rounding = (output - input) - balance;
    KrVatAddValue(d.Values, "VAT_NALEZNY", output);
    KrVatAddValue(d.Values, "VAT_NALICZONY", input);
    KrVatAddValue(d.Values, "VAT_NALEZNY_DEKLARACJA", declaredOutput);
    KrVatAddValue(d.Values, "VAT_NALICZONY_DEKLARACJA", declaredInput);
    // At most one of this pair is non-zero, and a balance of exactly zero leaves both at zero.
    KrVatAddValue(d.Values, "VAT_ZOBOWIAZANIE", balance > Currency() ? balance : Currency());
    KrVatAddValue(d.Values, "VAT_NADWYZKA", balance < Currency() ? -balance : Currency());
    KrVatAddValue(d.Values, "ZAOKRAGLENIE_PRZYCHOD", rounding > Currency() ? rounding : Currency());
    KrVatAddValue(d.Values, "ZAOKRAGLENIE_KOSZT", rounding < Currency() ? -rounding : Currency());
    KrVatAddValue(d.Values, "ULGA_KASY", KrVatZloty(ADeclaration.P49));
    KrVatAddValue(d.Values, "VAT_DO_ZAPLATY", KrVatZloty(ADeclaration.P51));
    KrVatAddValue(d.Values, "VAT_DO_PRZENIESIENIA", KrVatZloty(ADeclaration.P62));
    // A period with nothing but zeros is still returned, with the reason for skipping it as an
    // attribute.
    if (std::all_of(d.Values.cbegin(), d.Values.cend(), [](const TKrNamedValue& AValue) { return AValue.Value.IsZero(); }))
        TKrNamedTextArrayHelper::Add(d.Attributes, {QString::fromLatin1(KrPlanSkipAttribute),
                                                    QString::fromUtf8("Miesiąc bez zapisów VAT - rozliczenie pominięte, nie ma czego "
                                                                      "księgować.")});
    // Comes last, once the values and the skip attribute are in place; a hash taken earlier could
    // not reflect them.
    TKrSourceTools::UpdateHash(d);
    return d;
}

TKrSourceDocuments TKrVatSettlementSource::GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrSourceDocuments result;
    if (!TableExists(*FConnection, QStringLiteral("rejestr_vat_jpk")))
        return result;
    // No transport and no company data of its own: the registered company VAT data answers.
    TJpkVatService service(FConnection);
    const TDateTime from = DateOf(ADateFrom);
    const TDateTime to = DateOf(ADateTo);
    if (from > to)
        return result;
    QDate month = ToQDate(from);
    month = QDate(month.year(), month.month(), 1);
    const QDate last = ToQDate(to);
    // Counting in months lets the comparison run across a turn of the year: December 2024 is 24300
    // and January 2025 is 24301.
    for (; month.year() * 12 + month.month() <= last.year() * 12 + last.month(); month = month.addMonths(1)) {
        const int year = month.year();
        const int m = month.month();
        // The settlement is dated on the month's last day, so a range from 15 January to 20 March
        // takes January and February but not March.
        if (!TKrSourceTools::DateInRange(TKrSourceTools::MonthEnd(year, m), from, to))
            continue;
        TJpkVatRequest request;
        try {
            request = service.PrepareRequest(ACompanyId, year, m);
        } catch (const EJpkVatServiceError&) {
            continue; // settings incomplete or not an active VAT payer: no settlement of the month
        } catch (const EJpkVatError&) {
            continue;
        }
        // With quarterly JPK_V7K files the declaration comes with the quarter's last month, so the
        // other months settle nothing.
        if (!request.HasDeclaration())
            continue;
        TJpkVatDeclaration declaration = request.Declaration();
        QString source = QStringLiteral("EWIDENCJA");

        TJpkVatSubmission sent;
        bool found = service.Submissions().FindAccepted(ACompanyId, year, m, sent);
        // Without an accepted file, the first one in the list that has a declaration and was not
        // rejected is used.
        if (!found)
            for (const TJpkVatSubmission& s : service.Submissions().GetPeriodSubmissions(ACompanyId, year, m))
                if (s.HasDeclaration && !s.IsRejected()) {
                    sent = s;
                    found = true;
                    break;
                }
        qint64 p38 = 0, p48 = 0;
        // Both fields must be readable, or the register's computed declaration stands untouched.
        // Once they are, a missing P_39 or P_49 is set to 0, since keeping the computed value
        // would mix two sources in one balance.
        if (found && sent.HasDeclaration && XmlField(sent.Xml, QStringLiteral("P_38"), p38)
            && XmlField(sent.Xml, QStringLiteral("P_48"), p48)) {
            qint64 p39 = 0, p49 = 0;
            declaration.P38 = p38;
            declaration.P48 = p48;
            declaration.P39 = XmlField(sent.Xml, QStringLiteral("P_39"), p39) ? p39 : 0;
            declaration.P49 = XmlField(sent.Xml, QStringLiteral("P_49"), p49) ? p49 : 0;
            declaration.P51 = TJpkVatDeclaration::RoundToZloty(sent.Payable);
            declaration.P62 = TJpkVatDeclaration::RoundToZloty(sent.CarryForward);
            source = QStringLiteral("JPK");
        }
        result.append(FromDeclaration(request, declaration, source));
    }
    return result;
}
