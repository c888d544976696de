#include "vat/jpk/uJpkVatService.h"

#include "ksef/uKsefWinCrypt.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "refdata/schemas/uXmlSchema.h"
#include "refdata/schemas/uXmlSchemaRepository.h"
#include "refdata/schemas/uXmlSchemaValidator.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatSettings.h"

namespace {

// Whole złoty, an exact half to the even neighbour.
std::int64_t JpkServiceZlotyHalfEven(Currency AAmount)
{
    return static_cast<std::int64_t>(RoundedDivide(AAmount.Raw(), Currency::Scale, TRoundingMode::HalfEven));
}

} // namespace

QString VatImportResultText(const TVatRegisterImportResult& AResult, bool AWithWarnings)
{
    QString text = ImportResultSummary(AResult);
    for (const QString& s : AResult.Skipped)
        text += u' ' + s + u'.';
    if (AWithWarnings)
        for (const QString& w : AResult.Warnings)
            text += u' ' + w;
    return text;
}

QString VatDocumentsImportText(const TVatDocumentsImport& AImport)
{
    QString text = QStringLiteral("Sprzedaż: ") + VatImportResultText(AImport.Sales, true);
    const TVatRegisterImportResult& f = AImport.FiscalReports;
    if (f.Added + f.Updated + f.Removed + f.Skipped.size() + f.Warnings.size() > 0)
        text += QStringLiteral(" Raporty z kasy (RO): ") + VatImportResultText(f, true);
    return text + QStringLiteral(" Zakupy: ") + VatImportResultText(AImport.Purchases, false);
}

TJpkVatService::TJpkVatService(TDbConnection* AConnection, std::shared_ptr<IJpkTransport> ATransport,
                               std::shared_ptr<IVatCompanyData> ACompanyData)
    : FRegister(std::make_unique<TVatRegisterRepository>(AConnection)),
      FCompanyData(ACompanyData ? std::move(ACompanyData) : CreateVatCompanyData(AConnection)),
      FSubmissions(std::make_unique<TJpkVatSubmissionRepository>(AConnection)),
      FSendSettings(std::make_unique<TJpkSendSettingsRepository>(AConnection)), FTransport(std::move(ATransport)),
      FSchemas(std::make_unique<TXmlSchemaRepository>(AConnection)), FValidator(std::make_unique<TXmlSchemaValidator>(FSchemas.get()))
{
}

TJpkVatService::~TJpkVatService() = default;

QString TJpkVatService::SchemaCacheDir() const { return FValidator->CacheDir(); }

void TJpkVatService::SetSchemaCacheDir(const QString& ADir) { FValidator = std::make_unique<TXmlSchemaValidator>(FSchemas.get(), ADir); }

void TJpkVatService::CreateSchema()
{
    FCompanyData->CreateSchema();
    FRegister->CreateSchema();
    FSubmissions->CreateSchema();
    FSchemas->CreateSchema();
    FSchemas->AddMissing(BuiltInSchemaFiles());
}

TVatDocumentsImport TJpkVatService::ImportDocuments(TVatRegisterRepository* ARegister, const std::shared_ptr<IVatCompanyData>& ACompanyData,
                                                    qint32 ACompanyId, qint32 AYear, qint32 AMonth)
{
    if (!ARegister)
        throw EArgumentNilException(QStringLiteral("Wczytanie dokumentów wymaga ewidencji VAT."));
    TVatDocumentsImport import;
    import.Sales = ARegister->ImportSalesInvoices(ACompanyId, AYear, AMonth);
    import.FiscalReports = ARegister->ImportFiscalReports(ACompanyId, AYear, AMonth);
    TVatSettings settings;
    const bool cashMethod =
        ACompanyData && ACompanyData->FindVatAt(ACompanyId, EncodeDate(AYear, AMonth, 1), settings) && settings.CashMethod;
    import.Purchases = ARegister->ImportPurchaseInvoices(ACompanyId, AYear, AMonth, cashMethod);
    return import;
}

QString TJpkVatService::FileNameFor(const TJpkVatRequest& ARequest, int ASequence)
{
    QString name = Format(QStringLiteral("%s_%d-%.2d_%s"),
                          ARequest.Variant == TJpkVatVariant::jvQuarterly ? QStringLiteral("JPK_V7K") : QStringLiteral("JPK_V7M"),
                          ARequest.Year, ARequest.Month, ARequest.Taxpayer.Nip);
    if (ARequest.Purpose == TJpkVatPurpose::jpCorrection)
        name += Format(QStringLiteral("_KOR_%d"), ASequence);
    return name + QStringLiteral(".xml");
}

TFormVersionCheck TJpkVatService::FormCheck(TJpkVatVariant AVariant, int AYear, int AMonth)
{
    return CheckFormVersionForMonth(TJpkVatBuilder::FormCode(AVariant), AYear, AMonth, TJpkVatBuilder::SystemCodes(AVariant));
}

TJpkVatRequest TJpkVatService::PrepareRequest(qint32 ACompanyId, qint32 AYear, qint32 AMonth)
{
    TCompany company;
    if (!FRegister->Companies().FindById(ACompanyId, company))
        throw EJpkVatServiceError(Format(QStringLiteral("Firma o identyfikatorze %d nie istnieje."), ACompanyId));
    if (AMonth < 1 || AMonth > 12)
        throw EJpkVatServiceError(QStringLiteral("Miesiąc JPK_VAT musi być z zakresu 1-12."));
    TVatSettings settings;
    if (!FCompanyData->FindVatAt(ACompanyId, EncodeDate(AYear, AMonth, 1), settings))
        throw EJpkVatServiceError(
            Format(QStringLiteral("Brak ustawień VAT firmy na %.2d.%d - uzupełnij je w oknie „Ustawienia podatkowe”."), AMonth, AYear));
    if (settings.Status != TVatPayerStatus::vpsActive)
        throw EJpkVatServiceError(
            Format(QStringLiteral("Firma nie jest czynnym podatnikiem VAT w %.2d.%d - JPK_VAT nie jest składany."), AMonth, AYear));
    const bool quarterly = settings.Period == TVatPeriod::vpQuarterly;
    const TJpkVatVariant variant = quarterly ? TJpkVatVariant::jvQuarterly : TJpkVatVariant::jvMonthly;
    TJpkVatRequest request = TJpkVatRequest::Make(variant, AYear, AMonth, company, settings.TaxOfficeCode);
    if (company.Email.trimmed().isEmpty()) {
        QString ownerName;
        const QString email = FCompanyData->OwnerEmail(ACompanyId, AYear, AMonth, ownerName);
        if (!email.isEmpty()) {
            request.Taxpayer.Email = email;
            request.TaxpayerEmailSource = QStringLiteral("właściciela ") + ownerName;
        }
    }
    request.Entries = FRegister->GetEntries(ACompanyId, AYear, AMonth, AMonth);
    if (request.HasDeclaration()) {
        request.DeclarationEntries = quarterly ? FRegister->GetEntries(ACompanyId, AYear, AMonth - 2, AMonth) : request.Entries;
        TJpkVatSubmission previous;
        Currency opening;
        if (FSubmissions->FindPreviousDeclaration(ACompanyId, AYear, AMonth, variant, previous))
            request.CarryForward = JpkServiceZlotyHalfEven(previous.CarryForward);
        else if (FCompanyData->CarryForwardFor(ACompanyId, AYear, AMonth, quarterly, opening))
            request.CarryForward = JpkServiceZlotyHalfEven(opening);
        else
            request.CarryForward = 0;
    }
    TJpkVatSubmission accepted;
    if (FSubmissions->FindAccepted(ACompanyId, AYear, AMonth, accepted))
        request.Purpose = TJpkVatPurpose::jpCorrection;
    return request;
}

TJpkVatSubmission TJpkVatService::Generate(const TJpkVatRequest& ARequest, const QString& ALogin)
{
    TJpkVatSubmission accepted;
    const bool isAccepted = FSubmissions->FindAccepted(ARequest.Taxpayer.Id, ARequest.Year, ARequest.Month, accepted);
    if (isAccepted && ARequest.Purpose == TJpkVatPurpose::jpFiling)
        throw EJpkVatServiceError(Format(QStringLiteral("JPK_VAT za %.2d.%d został już przyjęty (UPO) - złóż korektę."), ARequest.Month,
                                         ARequest.Year));
    if (!isAccepted && ARequest.Purpose == TJpkVatPurpose::jpCorrection)
        throw EJpkVatServiceError(Format(QStringLiteral("Za %.2d.%d nie ma przyjętego pliku JPK_VAT - złóż plik (cel 1), nie korektę."),
                                         ARequest.Month, ARequest.Year));
    QString xml;
    try {
        xml = TJpkVatBuilder::Build(ARequest);
    } catch (const EJpkVatError& e) {
        throw EJpkVatServiceError(e.Message());
    }
    // The schema cannot see a declaration that disagrees with its register or its control sums.
    const QStringList findings = TJpkVatBuilder::CheckConsistency(ARequest, xml);
    if (!findings.isEmpty())
        throw EJpkVatServiceError(findings.join(QStringLiteral("\n")));
    const TFormVersionCheck check = FormCheck(ARequest.Variant, ARequest.Year, ARequest.Month);
    if (!check.CanGenerate())
        throw EJpkVatServiceError(check.Message());
    const TXmlSchemaValidationResult valid = TJpkVatBuilder::Validate(xml, ARequest.Variant, ARequest.Year, ARequest.Month, FValidator.get());
    if (!valid.IsValid())
        throw EJpkVatServiceError(valid.Error);

    TJpkVatSubmission s;
    s.CompanyId = ARequest.Taxpayer.Id;
    s.Year = ARequest.Year;
    s.Month = ARequest.Month;
    s.Variant = ARequest.Variant;
    s.Purpose = ARequest.Purpose;
    s.Environment = TJpkEnvironment::jgeProduction;
    s.FileName = FileNameFor(ARequest, FSubmissions->GetPeriodSubmissions(s.CompanyId, s.Year, s.Month).size() + 1);
    s.Xml = xml;
    s.Sha256 = QString::fromLatin1(KsefSha256(xml.toUtf8()).toBase64());
    s.SchemaCode = valid.Schema.Code;
    s.SchemaSha256 = valid.Schema.Sha256;
    s.HasDeclaration = ARequest.HasDeclaration();
    if (s.HasDeclaration) {
        const TJpkVatDeclaration d = ARequest.Declaration();
        s.Payable = Currency::FromInt(d.P51);
        s.CarryForward = Currency::FromInt(d.P62);
    }
    s.CreatedBy = ALogin;
    FSubmissions->Add(s);
    return s;
}
