/*
 * Builds the fixed input that the invoice tests vary and checks the resulting XML with an external
 * validator. A test takes the sample invoice, changes its own copy, builds the XML with the fixed
 * creation time, then searches its lines or hands the text to xmllint. The functions share no
 * state, but the xmllint run needs an existing, writable folder for the schema files and the
 * document. Failures come back as an empty string or -1, not as test assertions, so the caller has
 * to check them.
 */
#include "ksef/tests/InvoiceXmlTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

QString Fa3TestData(const QString& AName)
{
    QFile f(QStringLiteral(":/testdata/") + AName);
    // A missing resource gives a null string, which a caller sees as empty text.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

TInvoice Fa3SampleInvoice()
{
    TInvoice inv = NewInvoice(1, TInvoiceKind::ikVat, EncodeDate(2026, 2, 1));
    inv.Number = QStringLiteral("FV/7/02/2026");
    inv.IssuePlace = QStringLiteral("Kraków");
    inv.SaleDate = EncodeDate(2026, 1, 30);
    // Lower case here, while the build test expects EUR in KodWaluty, so the builder has to
    // normalise the code.
    inv.CurrencyCode = QStringLiteral("eur");
    inv.ExchangeRate = 4.2153;

    TInvoiceParty seller;
    seller.TaxId = QStringLiteral("5265877635");
    seller.Name = QStringLiteral("Zakład \"Ślusarz\" & Syn Sp. z o.o.");
    seller.Address = {QStringLiteral("PL"), QStringLiteral("ul. Długa 5"), QStringLiteral("31-147 Kraków"), QString()};
    seller.Contacts = {{QStringLiteral("biuro@slusarz.pl"), QStringLiteral("124445566")}};
    inv.SetParty(TInvoicePartyKind::ipkSeller, seller);

    TInvoiceParty buyer;
    buyer.TaxIdType = TTaxIdType::tiInternal;
    buyer.TaxId = QStringLiteral("7740001454-00001");
    buyer.Name = QStringLiteral("Oddział Północ");
    buyer.Address = {QString(), QStringLiteral("ul. Portowa 1"), QStringLiteral("80-001 Gdańsk"), QString()};
    // One contact more than the three that the writer puts out, so the sample also exercises that
    // limit.
    for (int i = 1; i <= 4; ++i)
        buyer.Contacts.append({QStringLiteral("kontakt%1@polnoc.pl").arg(i), QString()});
    inv.SetParty(TInvoicePartyKind::ipkBuyer, buyer);

    TInvoiceParty recipient;
    recipient.TaxId = QStringLiteral("1111111111");
    recipient.Name = QStringLiteral("Odbiorca S.A.");
    recipient.Role = TPartyRole::rlRecipient;
    recipient.Address = {QStringLiteral("PL"), QStringLiteral("ul. Krótka 2"), QString(), QString()};
    inv.Parties.append(MakePartyEntry(TInvoicePartyKind::ipkThirdParty, recipient));

    TInvoiceLine a;
    a.LineNo = 1;
    a.Name = QStringLiteral("Usługa <montaż>");
    a.UnitName = QStringLiteral("godz.");
    a.Quantity = 12.5;
    a.NetPrice = 80;
    a.NetValue = Currency::FromString("1000");
    a.VatRate = QStringLiteral("23");
    TInvoiceLine b;
    b.LineNo = 2;
    b.Name = QStringLiteral("Śruby M8");
    b.UnitName = QStringLiteral("szt.");
    b.Quantity = 3;
    // 3 x 0.33333333 is 0.99999999, which rounds to the net value of 1 below.
    b.NetPrice = 0.33333333;
    b.NetValue = Currency::FromString("1");
    b.VatRate = QStringLiteral("8");
    inv.Lines = {a, b};
    // The last amount is the tax in PLN at the rate 4.2153: 230 gives 969.519, so 969.52, and 0.08
    // gives 0.337, so 0.34. Net and tax add up to the amount due: 1000 + 230 + 1 + 0.08 = 1231.08.
    // Change these values together.
    inv.Summary = {{TVatSummaryCategory::vsc1, Currency::FromString("1000"), Currency::FromString("230"),
                    Currency::FromString("969.52")},
                   {TVatSummaryCategory::vsc2, Currency::FromString("1"), Currency::FromString("0.08"),
                    Currency::FromString("0.34")}};
    inv.AmountDue = Currency::FromString("1231.08");

    inv.PaymentStatus = TPaymentStatus::psPartiallyPaid;
    inv.Payments = {{Currency::FromString("500"), EncodeDate(2026, 1, 25), TPaymentForm::pfTransfer, QString()},
                    {Currency::FromString("100"), EncodeDate(2026, 1, 28), TPaymentForm::pfNone, QStringLiteral("kompensata")}};
    inv.PaymentTerms = {{EncodeDate(2026, 2, 15), 0, QString(), QString()}};
    inv.PaymentForm = TPaymentForm::pfTransfer;
    inv.BankAccounts = {{false, QStringLiteral("PL61109010140000071219812874"), QStringLiteral("WBKPPLPP"), 0,
                         QStringLiteral("Bank"), QStringLiteral("EUR")}};
    inv.Footer = QStringLiteral("Kapitał zakładowy 5 000 zł");
    inv.Krs = QStringLiteral("0000099999");
    return inv;
}

TDateTime Fa3SampleCreated()
{
    return EncodeDateTime(2026, 2, 1, 10, 0, 0, 0);
}

int Fa3Xmllint(const QString& AFolder, const QString& AXml, QString* AOutput)
{
    QDir dir(AFolder);
    for (const QString& name : QDir(QStringLiteral(":/fa3-crd")).entryList(QDir::Files)) {
        // QFile::copy does not overwrite, so an old copy must go first; this lets one test
        // validate twice in the same folder.
        QFile::remove(dir.filePath(name));
        if (!QFile::copy(QStringLiteral(":/fa3-crd/") + name, dir.filePath(name)))
            return -1;
    }
    const QString doc = dir.filePath(QStringLiteral("faktura.xml"));
    QFile f(doc);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    f.write(AXml.toUtf8());
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With --nonet nothing is fetched, so schemas referred to by URL have to resolve through this
    // catalog.
    env.insert(QStringLiteral("XML_CATALOG_FILES"), dir.filePath(QStringLiteral("catalog.xml")));
    p.setProcessEnvironment(env);
    // xmllint reports errors on stderr; merging puts them into AOutput.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                                         dir.filePath(QStringLiteral("schemat_FA(3)_v1-0E.xsd")), doc});
    // Also false when xmllint could not be started, not just after 60 seconds.
    if (!p.waitForFinished(60000))
        return -1;
    if (AOutput)
        *AOutput = QString::fromUtf8(p.readAll());
    // The exit code means nothing after a crash, hence -1.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Returns the zero-based index of the first line that contains the needle as a substring.
int Fa3LineOf(const QStringList& ALines, const QString& ANeedle)
{
    for (int i = 0; i < ALines.size(); ++i)
        if (ALines[i].contains(ANeedle))
            return i;
    return -1;
}
