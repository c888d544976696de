/*
 * Takes a month's JPK_VAT file from the VAT register to the Ministry of Finance gateway and
 * records each step in the submissions table. PrepareRequest gathers settings, entries and the
 * carried-forward amount, and Generate builds, checks and stores the XML. The sending methods work
 * on that stored record: each goes through CheckCanSend and BuildPackage, then hands the package
 * to SendPackage, while RefreshStatus later asks for the outcome. An external signature takes two
 * calls, PrepareExternalSignature and then SendExternallySigned on the same object, because the
 * package waits in FPending in memory only. Failed checks here are raised as EJpkVatServiceError
 * with a message for the user.
 */
#include "vat/jpk/uJpkVatService.h"

#include "db/uLogger.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "refdata/schemas/uXmlSchema.h"
#include "refdata/schemas/uXmlSchemaRepository.h"
#include "refdata/schemas/uXmlSchemaValidator.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatSettings.h"

// Joins the summary, the skipped items (each closed with a full stop) and, on request, the
// warnings into one line separated by spaces.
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

// Purchase warnings are left out of the text, so a caller that needs them reads
// AImport.Purchases.Warnings.
QString VatDocumentsImportText(const TVatDocumentsImport& AImport)
{
    QString text = QStringLiteral("Sprzedaż: ") + VatImportResultText(AImport.Sales, true);
    const TVatRegisterImportResult& f = AImport.FiscalReports;
    // Adding up the counts and list sizes leaves the cash register part out entirely when that
    // import changed nothing and reported nothing.
    if (f.Added + f.Updated + f.Removed + f.Skipped.size() + f.Warnings.size() > 0)
        text += QStringLiteral(" Raporty z kasy (RO): ") + VatImportResultText(f, true);
    return text + QStringLiteral(" Zakupy: ") + VatImportResultText(AImport.Purchases, false);
}

// A null ACompanyData is replaced by the implementation working on AConnection. FValidator is
// given the raw pointer of FSchemas, and members are initialised in declaration order, so FSchemas
// must stay declared before FValidator and outlive it.
TJpkVatService::TJpkVatService(TDbConnection* AConnection, std::shared_ptr<IJpkTransport> ATransport,
                               std::shared_ptr<IVatCompanyData> ACompanyData)
    : FRegister(std::make_unique<TVatRegisterRepository>(AConnection)),
      FCompanyData(ACompanyData ? std::move(ACompanyData) : CreateVatCompanyData(AConnection)),
      FSubmissions(std::make_unique<TJpkVatSubmissionRepository>(AConnection)),
      FSendSettings(std::make_unique<TJpkSendSettingsRepository>(AConnection)), FTransport(std::move(ATransport)),
      FSchemas(std::make_unique<TXmlSchemaRepository>(AConnection)), FValidator(std::make_unique<TXmlSchemaValidator>(FSchemas.get()))
{
}

// Packages prepared for an external signature but never sent are cleared here; after that their
// signed metadata can no longer be used.
TJpkVatService::~TJpkVatService()
{
    for (TJpkPackage& p : FPending)
        p.Clear();
}

QString TJpkVatService::SchemaCacheDir() const { return FValidator->CacheDir(); }

// Builds a new validator on the same schema repository, so a pointer to the former validator must
// not be kept across this call.
void TJpkVatService::SetSchemaCacheDir(const QString& ADir) { FValidator = std::make_unique<TXmlSchemaValidator>(FSchemas.get(), ADir); }

void TJpkVatService::CreateSchema()
{
    FCompanyData->CreateSchema();
    FRegister->CreateSchema();
    FSubmissions->CreateSchema();
    FSchemas->CreateSchema();
    // Comes after FSchemas->CreateSchema(), since the built-in schemas need somewhere to be
    // stored.
    FSchemas->AddMissingBuiltIn();
}

// Works on the register and company data passed in. Sales come first, then fiscal reports, then
// purchases, which alone depend on the VAT settings.
TVatDocumentsImport TJpkVatService::ImportDocuments(TVatRegisterRepository* ARegister, const std::shared_ptr<IVatCompanyData>& ACompanyData,
                                                    qint32 ACompanyId, qint32 AYear, qint32 AMonth)
{
    if (!ARegister)
        throw EArgumentNilException(QStringLiteral("Wczytanie dokumentów wymaga ewidencji VAT."));
    TVatDocumentsImport import;
    import.Sales = ARegister->ImportSalesInvoices(ACompanyId, AYear, AMonth);
    import.FiscalReports = ARegister->ImportFiscalReports(ACompanyId, AYear, AMonth);
    TVatSettings settings;
    // The cash method is judged by the settings valid on the first day of the month. Without
    // company data or settings for that day it is false, and short-circuiting keeps the unfilled
    // settings from being read.
    const bool cashMethod =
        ACompanyData && ACompanyData->FindVatAt(ACompanyId, EncodeDate(AYear, AMonth, 1), settings) && settings.CashMethod;
    import.Purchases = ARegister->ImportPurchaseInvoices(ACompanyId, AYear, AMonth, cashMethod);
    return import;
}

// A monthly filing for March 2024 gives JPK_V7M_2024-03_ followed by the NIP and .xml. ASequence
// matters only for a correction: with 2 the name ends in _KOR_2.xml.
QString TJpkVatService::FileNameFor(const TJpkVatRequest& ARequest, int ASequence)
{
    QString name = Format(QStringLiteral("%s_%d-%.2d_%s"),
                          ARequest.Variant == TJpkVatVariant::jvQuarterly ? QStringLiteral("JPK_V7K") : QStringLiteral("JPK_V7M"),
                          ARequest.Year, ARequest.Month, ARequest.Taxpayer.Nip);
    if (ARequest.Purpose == TJpkVatPurpose::jpCorrection)
        name += Format(QStringLiteral("_KOR_%d"), ASequence);
    return name + QStringLiteral(".xml");
}

// Shared by callers that need to know, before generating, whether the form version built here fits
// the month.
TFormVersionCheck TJpkVatService::FormCheck(TJpkVatVariant AVariant, int AYear, int AMonth)
{
    return CheckFormVersionForMonth(TJpkVatBuilder::FormCode(AVariant), AYear, AMonth, TJpkVatBuilder::SystemCodes(AVariant));
}

// Only reads data and stores nothing, so the result can be shown or changed before it goes to
// Generate, which repeats the checks on the purpose.
TJpkVatRequest TJpkVatService::PrepareRequest(qint32 ACompanyId, qint32 AYear, qint32 AMonth)
{
    TCompany company;
    if (!FRegister->Companies().FindById(ACompanyId, company))
        throw EJpkVatServiceError(Format(QStringLiteral("Firma o identyfikatorze %d nie istnieje."), ACompanyId));
    // Must precede the EncodeDate call below, which needs a real month.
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
    // The owner's address is a fallback for a company with a blank one. TaxpayerEmailSource is set
    // only then, so it tells whose address was used; if the owner has none either, the request
    // keeps the blank one.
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
        // A quarterly declaration covers three months while the register part covers one: for
        // June, Entries holds month 6 and DeclarationEntries months 4 to 6. This relies on
        // HasDeclaration() being true for a quarterly request only in the last month of a quarter;
        // otherwise AMonth - 2 could fall below 1.
        request.DeclarationEntries = quarterly ? FRegister->GetEntries(ACompanyId, AYear, AMonth - 2, AMonth) : request.Entries;
        TJpkVatSubmission previous;
        Currency opening;
        // An earlier stored declaration takes precedence over the opening amount from the company
        // data, and zero is used when neither exists. Both amounts go through TaxWholeZloty.
        if (FSubmissions->FindPreviousDeclaration(ACompanyId, AYear, AMonth, variant, previous))
            request.CarryForward = TaxWholeZloty(previous.CarryForward);
        else if (FCompanyData->CarryForwardFor(ACompanyId, AYear, AMonth, quarterly, opening))
            request.CarryForward = TaxWholeZloty(opening);
        else
            request.CarryForward = 0;
    }
    TJpkVatSubmission accepted;
    // An accepted file for the month turns the request into a correction; otherwise it keeps the
    // purpose set by Make.
    if (FSubmissions->FindAccepted(ACompanyId, AYear, AMonth, accepted))
        request.Purpose = TJpkVatPurpose::jpCorrection;
    return request;
}

// Nothing is stored until the purpose, the build, the consistency check, the form version and the
// schema validation have all passed, so a failure leaves no record behind.
TJpkVatSubmission TJpkVatService::Generate(const TJpkVatRequest& ARequest, const QString& ALogin)
{
    TJpkVatSubmission accepted;
    // Looked up again because the month's state may have changed since the request was prepared,
    // or the caller may have set another purpose.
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
    // All findings are reported together, one per line, so they can be corrected in one go.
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
    // Only an initial value: MarkSent receives the environment really used. An unsent file has no
    // reference number, so this value does not make it count as in progress in CheckCanSend.
    s.Environment = TJpkEnvironment::jgeProduction;
    // The sequence is the number of files already stored for the month plus one, not a count of
    // corrections: with a single filing stored, the first correction is named _KOR_2.
    s.FileName = FileNameFor(ARequest, FSubmissions->GetPeriodSubmissions(s.CompanyId, s.Year, s.Month).size() + 1);
    s.Xml = xml;
    // The digest is taken over the UTF-8 bytes, the same encoding BuildPackage uses for the
    // content it sends.
    s.Sha256 = QString::fromLatin1(KsefSha256(xml.toUtf8()).toBase64());
    // Keeps the schema the file was really validated against; CheckCanSend later judges the form
    // version by this code.
    s.SchemaCode = valid.Schema.Code;
    s.SchemaSha256 = valid.Schema.Sha256;
    s.HasDeclaration = ARequest.HasDeclaration();
    // Without a declaration both amounts stay at their defaults. The stored CarryForward is what
    // PrepareRequest picks up for a later period.
    if (s.HasDeclaration) {
        const TJpkVatDeclaration d = ARequest.Declaration();
        s.Payable = Currency::FromInt(d.P51);
        s.CarryForward = Currency::FromInt(d.P62);
    }
    s.CreatedBy = ALogin;
    FSubmissions->Add(s);
    return s;
}

// ---- sending and status ----------------------------------------------------------------------------------

TJpkVatSubmission TJpkVatService::FindSubmission(qint32 AId)
{
    TJpkVatSubmission s;
    if (!FSubmissions->FindById(AId, s))
        throw EJpkVatServiceError(Format(QStringLiteral("Plik JPK_VAT o identyfikatorze %d nie istnieje."), AId));
    return s;
}

// Throws when the file must not go out and returns quietly otherwise. Each sending path calls it
// before building a package, and SendExternallySigned calls it again because the state may have
// changed while the metadata was being signed.
void TJpkVatService::CheckCanSend(const TJpkVatSubmission& AFile, TJpkEnvironment AEnvironment)
{
    if (AFile.IsSent())
        throw EJpkVatServiceError(Format(QStringLiteral("Plik %s został już wysłany."), AFile.FileName));
    // A record without a stored schema code is judged by the code derived from its variant and
    // month.
    const QString code = AFile.SchemaCode.isEmpty() ? JpkVatSystemCode(AFile.Variant, JpkVatSchemaVersionFor(AFile.Year, AFile.Month))
                                                    : AFile.SchemaCode;
    const TFormVersionCheck check = CheckFormVersion(TJpkVatBuilder::FormCode(AFile.Variant), EncodeDate(AFile.Year, AFile.Month, 1),
                                                     {code}, TFormPeriodKind::fpkMonth);
    if (!check.CanSend())
        throw EJpkVatServiceError(check.SendBlockedMessage());
    // The rules below protect the production sequence of a month, so sending to another
    // environment skips them.
    if (AEnvironment != TJpkEnvironment::jgeProduction)
        return;
    const TJpkVatSubmissions month = FSubmissions->GetPeriodSubmissions(AFile.CompanyId, AFile.Year, AFile.Month);
    // While another production file for the month awaits its result, it is not known whether this
    // one should be a filing or a correction.
    for (const TJpkVatSubmission& other : month)
        if (other.Id != AFile.Id && other.Environment == TJpkEnvironment::jgeProduction && other.IsInProgress())
            throw EJpkVatServiceError(Format(QStringLiteral("Plik %s za ten okres jest jeszcze weryfikowany przez MF - sprawdź jego stan "
                                                            "przed wysłaniem kolejnego."),
                                             other.FileName));
    TJpkVatSubmission accepted;
    if (!FSubmissions->FindAccepted(AFile.CompanyId, AFile.Year, AFile.Month, accepted))
        return;
    if (AFile.Purpose == TJpkVatPurpose::jpFiling)
        throw EJpkVatServiceError(QStringLiteral("Za ten okres przyjęto już plik JPK_VAT - wygeneruj korektę."));
    // Ids serve as the order of generation: if correction 9 is accepted, file 7 was built from
    // older data and may not follow it.
    if (accepted.Id > AFile.Id)
        throw EJpkVatServiceError(QStringLiteral("Plik jest starszy niż przyjęta już korekta - wygeneruj plik ponownie."));
}

// The ministry certificate is chosen by environment, so a package must go to the environment it
// was built for.
TJpkPackage TJpkVatService::BuildPackage(const TJpkVatSubmission& AFile, TJpkEnvironment AEnvironment)
{
    try {
        return BuildJpkPackage(AFile.Xml.toUtf8(), AFile.FileName,
                               JpkVatSystemCode(AFile.Variant, JpkVatSchemaVersionFor(AFile.Year, AFile.Month)), QStringLiteral("1-0E"),
                               JpkMinistryCertificate(AEnvironment), QByteArray(), QByteArray(), JpkVatPartSize);
    } catch (const EJpkGatewayError& e) {
        throw EJpkVatServiceError(e.Message());
    }
}

TJpkGatewayClient TJpkVatService::GatewayFor(TJpkEnvironment AEnvironment) const { return TJpkGatewayClient(AEnvironment, FTransport); }

// Takes over APackage and clears it on every way out, so the caller must not use it afterwards.
TJpkVatSubmission TJpkVatService::SendPackage(const TJpkVatSubmission& AFile, TJpkEnvironment AEnvironment, TJpkVatAuthMethod AMethod,
                                              TJpkPackage& APackage, const QString& AInitUpload, const QString& ALogin)
{
    // Declared outside the try block so that the handler can tell a failed transmission from a
    // failure after the gateway accepted the file.
    QString reference;
    try {
        TJpkGatewayClient client = GatewayFor(AEnvironment);
        reference = client.Send(APackage, AInitUpload);
        // Written before the database is touched: a reference lost with a failed write cannot be asked for again.
        LogInfoFmt(QStringLiteral("Plik JPK_VAT %s (id %d) wysłano do MF (%s), numer referencyjny %s."), AFile.FileName, AFile.Id,
                   JpkEnvironmentCode(AEnvironment), reference);
        FSubmissions->MarkSent(AFile.Id, AEnvironment, AMethod, reference, ALogin);
    } catch (const Exception& e) {
        APackage.Clear();
        // Still empty means Send did not finish, so the original exception goes on unchanged.
        // Otherwise the file is already at the ministry, and the message must carry the reference
        // number, which the database may lack.
        if (reference.isEmpty())
            throw;
        const QString message =
            Format(QStringLiteral("Plik wysłano do Ministerstwa Finansów (numer referencyjny %s), ale nie zapisano tego w bazie: %s"), reference,
                   e.Message());
        LogError(message);
        throw EJpkVatServiceError(message);
    } catch (...) {
        APackage.Clear();
        throw;
    }
    APackage.Clear();
    // Read again so that the caller gets the record as MarkSent left it.
    return FindSubmission(AFile.Id);
}

TJpkVatSubmission TJpkVatService::SendWithAuthData(qint32 ASubmissionId, TJpkEnvironment AEnvironment, const TJpkAuthData& AAuthData,
                                                   const QString& ALogin)
{
    // MarkSent checks a right too, but only after the gateway has received the file, so the check
    // has to come first here.
    RequireJpkVatRight(TUserPermission::upSend);
    const TJpkVatSubmission file = FindSubmission(ASubmissionId);
    CheckCanSend(file, AEnvironment);
    const QString problem = AAuthData.Validate();
    if (!problem.isEmpty())
        throw EJpkVatServiceError(problem);
    TJpkPackage package = BuildPackage(file, AEnvironment);
    QString metadata;
    // SendPackage clears the package only once it has been called, so a failure while building the
    // metadata must clear it here.
    try {
        metadata = JpkInitUploadWithAuthData(package, AAuthData);
    } catch (...) {
        package.Clear();
        throw;
    }
    return SendPackage(file, AEnvironment, TJpkVatAuthMethod::jamAuthData, package, metadata, ALogin);
}

TJpkVatSubmission TJpkVatService::SendWithSignature(qint32 ASubmissionId, TJpkEnvironment AEnvironment, const IKsefSignerPtr& ASigner,
                                                    const QString& ALogin)
{
    RequireJpkVatRight(TUserPermission::upSend);
    if (!ASigner)
        throw EJpkVatServiceError(QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego."));
    const TJpkVatSubmission file = FindSubmission(ASubmissionId);
    CheckCanSend(file, AEnvironment);
    TJpkPackage package = BuildPackage(file, AEnvironment);
    QString metadata;
    try {
        // The signing time is passed in UTC, not local time.
        metadata = SignJpkInitUpload(package, ASigner, DateTimeFromQDateTime(NowQDateTime().toUTC()));
    } catch (...) {
        package.Clear();
        throw;
    }
    return SendPackage(file, AEnvironment, TJpkVatAuthMethod::jamQualifiedSignature, package, metadata, ALogin);
}

// First half of sending with an external signature: returns the metadata to be signed and keeps
// the matching package in FPending under the submission id.
QString TJpkVatService::PrepareExternalSignature(qint32 ASubmissionId, TJpkEnvironment AEnvironment)
{
    RequireJpkVatRight(TUserPermission::upSend);
    const TJpkVatSubmission file = FindSubmission(ASubmissionId);
    CheckCanSend(file, AEnvironment);
    TJpkPackage package = BuildPackage(file, AEnvironment);
    const auto previous = FPending.find(ASubmissionId);
    // One package is kept per submission. Preparing again discards the former one, and signed
    // metadata is from then on compared with the new package.
    if (previous != FPending.end()) {
        previous->Clear();
        FPending.erase(previous);
    }
    FPending.insert(ASubmissionId, package);
    return JpkInitUploadForSigning(package);
}

TJpkVatSubmission TJpkVatService::SendExternallySigned(qint32 ASubmissionId, TJpkEnvironment AEnvironment, const QString& ASignedInitUpload,
                                                       const QString& ALogin)
{
    RequireJpkVatRight(TUserPermission::upSend);
    const auto pending = FPending.find(ASubmissionId);
    if (pending == FPending.end())
        throw EJpkVatServiceError(QStringLiteral("Najpierw przygotuj metadane do podpisu - klucz szyfrujący nie jest zapisywany, więc "
                                                 "podpisany plik musi pochodzić z tej samej sesji programu."));
    const TJpkVatSubmission file = FindSubmission(ASubmissionId);
    CheckCanSend(file, AEnvironment);
    // Ties the signed file to the waiting package by looking for its encrypted key and digest in
    // the text. A mismatch leaves the package in FPending, so the right file can still be
    // supplied.
    if (!ASignedInitUpload.contains(pending->EncryptedKey) || !ASignedInitUpload.contains(pending->Sha256))
        throw EJpkVatServiceError(QStringLiteral("Podpisany plik metadanych nie dotyczy przygotowanej wysyłki."));
    if (!ASignedInitUpload.contains(QLatin1String(XadesDsNamespace)))
        throw EJpkVatServiceError(QStringLiteral("Plik metadanych nie zawiera podpisu."));
    // Copied before erase, which invalidates the iterator. The entry is gone before sending
    // starts, so after a failed transmission PrepareExternalSignature has to be called and the new
    // metadata signed again.
    TJpkPackage package = *pending;
    FPending.erase(pending);
    return SendPackage(file, AEnvironment, TJpkVatAuthMethod::jamExternalSignature, package, ASignedInitUpload, ALogin);
}

void TJpkVatService::CheckCompany(qint32 ACompanyId)
{
    TCompany company;
    if (!FRegister->Companies().FindById(ACompanyId, company))
        throw EJpkVatServiceError(Format(QStringLiteral("Firma o identyfikatorze %d nie istnieje."), ACompanyId));
}

TJpkVatSubmission TJpkVatService::RefreshStatus(qint32 ASubmissionId)
{
    RequireJpkVatRight(TUserPermission::upSend);
    const TJpkVatSubmission file = FindSubmission(ASubmissionId);
    if (!file.IsSent())
        throw EJpkVatServiceError(QStringLiteral("Plik nie został wysłany."));
    CheckCompany(file.CompanyId);
    // Asks the environment stored with the file, because the reference number was issued there.
    const TJpkStatus status = GatewayFor(file.Environment).Status(file.ReferenceNumber);
    FSubmissions->UpdateStatus(file.Id, status);
    return FindSubmission(file.Id);
}

// The revenue year is two years before the year of sending: a file sent in March 2025 needs the
// revenue of 2023. A zero date stands for today.
qint32 TJpkVatService::AuthRevenueYear(TDateTime ASendDate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ASendDate == 0 ? Date() : ASendDate, y, m, d);
    return y - 2;
}

// An unknown company gives empty data instead of an exception, and Amount keeps its default when
// no tax return revenue is found. SendWithAuthData validates the data before use.
TJpkAuthData TJpkVatService::DefaultAuthData(qint32 ACompanyId, TDateTime ASendDate)
{
    TJpkAuthData data;
    TCompany company;
    if (!FRegister->Companies().FindById(ACompanyId, company))
        return data;
    data.Nip = company.Nip;
    data.FirstName = company.FirstName;
    data.LastName = company.LastName;
    data.BirthDate = company.BirthDate;
    Currency revenue;
    if (FCompanyData->TaxReturnRevenue(ACompanyId, AuthRevenueYear(ASendDate), revenue))
        data.Amount = revenue;
    return data;
}

TJpkAuthData TJpkVatService::AuthDataFor(qint32 ACompanyId, const TJpkSendSettings& ASettings, TDateTime ASendDate)
{
    TJpkAuthData data = DefaultAuthData(ACompanyId, ASendDate);
    // Revenue entered in the send settings replaces the tax return amount, but only if it was
    // entered for the year required by this send date; a figure left from another year is ignored.
    if (ASettings.HasRevenueFor(AuthRevenueYear(ASendDate)))
        data.Amount = ASettings.Revenue;
    return data;
}
