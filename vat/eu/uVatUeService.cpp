/*
 * Turns a company's VAT register entries and manual items for a month into an EU summary file,
 * files it electronically and follows its outcome. Prepare collects figures and issues, Generate
 * builds, validates and stores the XML, and the send methods transmit a stored file and record its
 * reference number, which RefreshStatus needs to ask for the result. Whether the month already has
 * a reported file decides between a first information and a correction, so that lookup is repeated
 * when preparing, generating, importing and sending to production. Moved corrections are applied
 * while entries are read; the register itself stays as it is. Errors of the XML and gateway layers
 * reach callers as EVatUeServiceError.
 */
#include "vat/eu/uVatUeService.h"

#include "db/uAppDateText.h"
#include "db/uLogger.h"
#include "ksef/uKsefWinCrypt.h"
#include "ksef/uKsefXades.h"
#include "platform/rtl/Format.h"
#include "refdata/schemas/uXmlSchema.h"
#include "refdata/schemas/uXmlSchemaRepository.h"
#include "vat/jpk/uJpkVatRepository.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatSettings.h"

#include <QSet>
#include <QStringDecoder>

namespace {

QString VatUeCompanyMissing(qint32 AId) { return Format(QStringLiteral("Firma o identyfikatorze %d nie istnieje."), AId); }

// Numbers months consecutively so that differences and comparisons work across a year boundary:
// December 2023 is 24287 and January 2024 is 24288. Reminders reverses it with i / 12 for the year
// and i % 12 + 1 for the month, so both places must change together.
int VatUeMonthIndex(int AYear, int AMonth) { return AYear * 12 + (AMonth - 1); }

// What a file states, in one comparable text: items, or the BYŁO/JEST lines in their order.
QString VatUeLinesText(const TVatUeCorrectionLines& ALines)
{
    QString text;
    for (const TVatUeCorrectionLine& l : ALines) {
        text += QString::number(TVatUeSectionHelper::Number(l.Section)) + u'|';
        // A missing side still writes a line of its own. Without it, a correction that only
        // removes an item and one that only adds the same item would give equal texts.
        text += l.HasBefore ? TVatUeItemArrayHelper::ToText({l.Before}) : QStringLiteral("-\r\n");
        text += l.HasAfter ? TVatUeItemArrayHelper::ToText({l.After}) : QStringLiteral("-\r\n");
    }
    return text;
}

// SendExternallySigned compares two files through this text. Items are sorted first, so their
// order in the XML does not count as a difference, while correction lines keep their order and a
// reordered correction does count.
QString VatUeContentText(const QString& AXml, TVatUeKind AKind)
{
    if (AKind == TVatUeKind::vukCorrection)
        return VatUeLinesText(TVatUeXml::ReadCorrections(AXml));
    TVatUeItems items = TVatUeXml::ReadItems(AXml);
    TVatUeItemArrayHelper::Sort(items);
    return TVatUeItemArrayHelper::ToText(items);
}

} // namespace

// ---- records ------------------------------------------------------------------------------------------------

TVatUeDocument TVatUeRequest::Document() const
{
    TVatUeDocument d;
    d.Kind = Kind();
    d.Year = Year;
    d.Month = Month;
    d.TaxOfficeCode = TaxOfficeCode;
    d.Taxpayer = Company;
    // Both lists are copied whatever the kind is; nothing is filtered here. Generate later picks
    // the list to count by the same kind.
    d.Items = Items;
    d.Corrections = Corrections;
    return d;
}

// Two-digit month, then year: March 2024 gives 03.2024.
QString TVatUeRequest::PeriodText() const { return Format(QStringLiteral("%.2d.%d"), Month, Year); }

QString TVatUeReminder::Text() const
{
    // Overdue is read as it was set when Reminders built the record; it is not worked out again
    // from the clock here.
    return Format(QStringLiteral("%s (termin %s%s)"), MonthYearToText(Year, Month), DateToText(Deadline),
                  Overdue ? QStringLiteral(" - minął") : QString());
}

QString TVatUeReminderArrayHelper::Text(const TVatUeReminders& AReminders)
{
    QStringList parts;
    for (const TVatUeReminder& r : AReminders)
        parts << r.Text();
    return parts.join(QStringLiteral(", "));
}

// Lists the sections in a fixed order and leaves out those with a zero total, so supplies of -100
// and services of 50 give two parts joined by a semicolon. The sign is kept. All totals at zero
// give an empty text.
QString TVatUeCorrectionCandidate::AmountText() const
{
    QStringList parts;
    for (const TVatUeSection s : {TVatUeSection::vusSupply, TVatUeSection::vusAcquisition, TVatUeSection::vusService}) {
        const Currency v = Totals.Value(s);
        if (!v.IsZero())
            parts << Format(QStringLiteral("%s: %s zł"), TVatUeSectionHelper::Letter(s), FormatCurr(QStringLiteral("#,##0.00"), v));
    }
    return parts.join(QStringLiteral("; "));
}

// Move is filled only for a moved entry, so its target may be read only after Moved has been
// tested.
QString TVatUeCorrectionCandidate::StateText() const
{
    return Moved ? QStringLiteral("przeniesiona do informacji za ") + Move.TargetText() : QStringLiteral("w informacji za okres ujęcia");
}

// ---- the service ----------------------------------------------------------------------------------------------

TVatUeService::TVatUeService(TDbConnection* AConnection, IEDeclarationTransportPtr ATransport, std::shared_ptr<IVatCompanyData> ACompanyData)
    : FRepository(std::make_unique<TVatUeRepository>(AConnection)), FRegister(std::make_unique<TVatRegisterRepository>(AConnection)),
      FCompanyData(ACompanyData ? std::move(ACompanyData) : CreateVatCompanyData(AConnection)), FTransport(std::move(ATransport)),
      FSchemas(std::make_unique<TXmlSchemaRepository>(AConnection)), FValidator(std::make_unique<TXmlSchemaValidator>(FSchemas.get())),
      FJpk(std::make_unique<TJpkVatSubmissionRepository>(AConnection))
{
}

// Defined here, where the included headers make the member types complete; unique_ptr needs the
// complete type to delete its object.
TVatUeService::~TVatUeService() = default;

QString TVatUeService::SchemaCacheDir() const { return FValidator->CacheDir(); }

// The directory is fixed when a validator is constructed, so a change means a new validator. It
// works over the same schema repository, which therefore has to outlive it.
void TVatUeService::SetSchemaCacheDir(const QString& ADir) { FValidator = std::make_unique<TXmlSchemaValidator>(FSchemas.get(), ADir); }

// Deadline checks and reminders take their time from here, so setting Clock shifts them together.
// The signing time in SendWithSignature does not go through it.
TDateTime TVatUeService::CurrentTime() const { return Clock ? Clock() : Now(); }

// The built-in schemas are added last because they are rows in the storage that the call before
// has to have created.
void TVatUeService::CreateSchema()
{
    FCompanyData->CreateSchema();
    FRegister->CreateSchema();
    FRepository->CreateSchema();
    FSchemas->CreateSchema();
    FSchemas->AddMissingBuiltIn();
}

// For March 2024 the middle part is 2024-03. ASequence is used only for a correction, since a
// month can have several of them and the other name parts would be equal; for an information it is
// ignored.
QString TVatUeService::FileNameFor(TVatUeKind AKind, int AYear, int AMonth, const QString& ANip, int ASequence)
{
    QString name = Format(QStringLiteral("%s_%d-%.2d_%s"), TVatUeKindHelper::Code(AKind), AYear, AMonth, ANip);
    if (AKind == TVatUeKind::vukCorrection)
        name += Format(QStringLiteral("_%d"), ASequence);
    return name + QStringLiteral(".xml");
}

// Compares the form version due for the month with the schema files the program has for this kind.
// CheckSendable makes a similar check, but against the schema code stored with the file.
TFormVersionCheck TVatUeService::FormCheck(TVatUeKind AKind, int AYear, int AMonth)
{
    return CheckFormVersionForMonth(TVatUeXml::FormCode(AKind), AYear, AMonth, TVatUeXml::SchemaFiles(AKind));
}

// When ValidateFunc is set it replaces the validator completely. Either way the form code and the
// first day of the period are handed over, so the schema can be matched to the period of the
// document and not to today.
TXmlSchemaValidationResult TVatUeService::ValidateXml(const QString& AXml, TVatUeKind AKind, int AYear, int AMonth) const
{
    const QString structure = TVatUeXml::FormCode(AKind);
    const TDateTime start = TVatUeXml::PeriodStart(AYear, AMonth);
    if (ValidateFunc)
        return ValidateFunc(AXml, structure, start);
    return FValidator->Validate(AXml, structure, start);
}

// Returns the month's register entries as the summary should see them: without those moved out and
// with those moved in. AMoved gets the net effect of the moves, to be added to totals that know
// nothing about them: an entry of -100 moved out counts as +100, the same entry moved in as -100.
// AMoved and both counters start from zero on each call, while AIssues is only appended to.
TVatRegisterEntries TVatUeService::EntriesWithMoves(qint32 ACompanyId, qint32 AYear, qint32 AMonth, TVatUeIssues& AIssues,
                                                    TVatUeTotals& AMoved, qint32& AMovedOut, qint32& AMovedIn)
{
    AMoved = TVatUeTotals();
    AMovedOut = 0;
    AMovedIn = 0;
    TVatRegisterEntries entries = FRegister->GetEntries(ACompanyId, AYear, AMonth, AMonth);
    for (const TVatUeMove& m : FRepository->GetMoves(ACompanyId, AYear, AMonth, true)) {
        for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i) {
            const TVatRegisterEntry& e = entries[static_cast<size_t>(i)];
            // The second way to recognise the entry, for a move whose recorded id no longer
            // matches one. It is limited to sales entries and to moves with a number, so that a
            // purchase with the same number or an empty number does not match.
            const bool byNumber = e.Kind == TVatRegisterKind::vrkSales && !m.DocumentNumber.isEmpty() && e.DocumentNumber == m.DocumentNumber;
            if (e.Id == m.EntryId || byNumber) {
                // The totals must be taken before the erase, because e refers to the element being
                // removed.
                AMoved.Add(VatUeTotalsOfEntry(e), -1);
                entries.erase(entries.begin() + i);
                ++AMovedOut;
                // One move takes out at most one entry. Leaving the loop here also ends the use of
                // e, which the erase has invalidated.
                break;
            }
        }
    }
    for (const TVatUeMove& m : FRepository->GetMoves(ACompanyId, AYear, AMonth, false)) {
        TVatRegisterEntry found;
        // The id alone is not enough: the entry found must also belong to the company. Otherwise
        // the source month is searched by document number, under the same conditions as for
        // entries moved out.
        bool ok = FRegister->FindById(m.EntryId, found) && found.CompanyId == ACompanyId;
        if (!ok) {
            for (const TVatRegisterEntry& e : FRegister->GetEntries(ACompanyId, m.SourceYear, m.SourceMonth, m.SourceMonth))
                if (e.Kind == TVatRegisterKind::vrkSales && !m.DocumentNumber.isEmpty() && e.DocumentNumber == m.DocumentNumber) {
                    found = e;
                    ok = true;
                    break;
                }
        }
        // An entry that cannot be found adds no amounts and does not raise AMovedIn; the user gets
        // a warning and the other moves are still processed.
        if (!ok) {
            TVatUeIssueArrayHelper::AddWarning(AIssues, Format(QStringLiteral("Przeniesiona korekta %s (ewidencja VAT %.2d.%d) nie istnieje - "
                                                                              "cofnij przeniesienie."),
                                                               m.DocumentNumber, m.SourceMonth, m.SourceYear));
            continue;
        }
        entries.push_back(found);
        AMoved.Add(VatUeTotalsOfEntry(found), 1);
        ++AMovedIn;
    }
    return entries;
}

// Gathers all that Generate needs and stores nothing. An unknown company, a month outside 1-12, a
// year before 2021 or missing VAT settings stop it with an exception, because no usable request
// could be formed. Problems in the data itself go to Issues, so that the user sees them together,
// next to the figures.
TVatUeRequest TVatUeService::Prepare(qint32 ACompanyId, qint32 AYear, qint32 AMonth)
{
    TVatUeRequest r;
    if (!FRepository->Companies().FindById(ACompanyId, r.Company))
        throw EVatUeServiceError(VatUeCompanyMissing(ACompanyId));
    if (AMonth < 1 || AMonth > 12)
        throw EVatUeServiceError(QStringLiteral("Miesiąc informacji VAT-UE musi być z zakresu 1-12."));
    if (AYear < 2021)
        throw EVatUeServiceError(QStringLiteral("Program tworzy informację VAT-UE(5) za okresy od stycznia 2021 r."));
    r.Year = AYear;
    r.Month = AMonth;
    TVatSettings settings;
    // The settings are looked up for the first day of the reported month, so the tax office comes
    // from that period and not from the present settings.
    if (!FCompanyData->FindVatAt(ACompanyId, EncodeDate(AYear, AMonth, 1), settings))
        throw EVatUeServiceError(Format(QStringLiteral("Brak ustawień VAT firmy na %.2d.%d - uzupełnij je w oknie „Ustawienia podatkowe” "
                                                       "(kod urzędu skarbowego)."),
                                        AMonth, AYear));
    r.TaxOfficeCode = settings.TaxOfficeCode;
    TVatUeIssues issues;
    TVatUeTotals moved;
    const TVatRegisterEntries entries = EntriesWithMoves(ACompanyId, AYear, AMonth, issues, moved, r.MovedOut, r.MovedIn);
    r.RegisterItems = VatUeItemsFromRegister(entries, issues);
    r.ManualItems = FRepository->GetManualItems(ACompanyId, AYear, AMonth);
    r.Items = MergeVatUeItems(r.RegisterItems, r.ManualItems, issues);
    // Generate repeats this lookup and compares it with the stored answer, so HasReported must
    // stay as it was found here.
    r.HasReported = FRepository->FindReported(ACompanyId, AYear, AMonth, r.Reported);
    r.Deadline = VatUeDeadline(AYear, AMonth);
    if (r.HasReported) {
        // The base is the item list kept in the State of the reported file. That list is complete
        // for a correction too, so a second correction is worked out against the result of the
        // first. No difference gives only a warning.
        r.Corrections = TVatUeCorrection::Diff(r.Reported.Items(), r.Items);
        if (r.Corrections.empty())
            TVatUeIssueArrayHelper::AddWarning(issues, Format(QStringLiteral("Pozycje nie różnią się od informacji wykazanej w urzędzie (%s) - "
                                                                             "korekta nie jest potrzebna."),
                                                              r.Reported.FileName));
    } else if (!r.Items.empty()) {
        if (CurrentTime() > r.Deadline)
            TVatUeIssueArrayHelper::AddWarning(issues, Format(QStringLiteral("Termin złożenia informacji za %s minął %s - złóż ją jak najszybciej."),
                                                              MonthYearToText(AYear, AMonth), DateToText(r.Deadline)));
    } else {
        TVatUeIssueArrayHelper::AddWarning(issues, QStringLiteral("Brak transakcji wewnątrzwspólnotowych w okresie - informacji VAT-UE się nie składa."));
    }
    if (!r.Items.empty()) {
        TJpkVatSubmission jpk;
        if (FJpk->FindAccepted(ACompanyId, AYear, AMonth, jpk)) {
            TVatUeTotals totals = VatUeTotalsOfJpk(jpk.Xml);
            // The accepted JPK_VAT file holds the amounts in their register month, so the moves
            // are applied to its totals before comparing. If it shows supplies of 900 including a
            // correction of -100 that was moved out, moved holds +100 and the items are compared
            // with 1000.
            totals.Add(moved, 1);
            CompareVatUeTotals(r.Items, totals,
                               QStringLiteral("przyjętym pliku JPK_VAT ") + jpk.FileName
                                   + (moved.IsZero() ? QString() : QStringLiteral(" po przeniesieniu korekt")),
                               issues);
        } else {
            // Without an accepted JPK_VAT file the register entries serve as the reference. The
            // moves are already applied to them, so adding moved here would count them twice.
            CompareVatUeTotals(r.Items, VatUeTotalsOfEntries(entries), QStringLiteral("ewidencji VAT"), issues);
        }
    }
    r.Issues = issues;
    return r;
}

// Works from the figures in the request and does not read the register again; changes made after
// Prepare get into the file only through a new Prepare. Errors among the issues stop it, warnings
// do not. The file is stored only after the XML has been built, the form version allows it and the
// schema validation has passed.
TVatUeFile TVatUeService::Generate(const TVatUeRequest& ARequest, const QString& ALogin)
{
    RequireVatUeRight(false);
    if (TVatUeIssueArrayHelper::HasErrors(ARequest.Issues))
        throw EVatUeServiceError(QStringLiteral("Popraw błędy przed utworzeniem pliku:\r\n") + TVatUeIssueArrayHelper::Text(ARequest.Issues));
    TVatUeFile reported;
    // If a file was accepted or imported since Prepare, the month now needs a correction instead
    // of an information, and if the reported file is gone, the reverse. A request based on the old
    // answer is therefore refused.
    if (FRepository->FindReported(ARequest.Company.Id, ARequest.Year, ARequest.Month, reported) != ARequest.HasReported)
        throw EVatUeServiceError(QStringLiteral("Stan informacji za okres zmienił się - przelicz dane ponownie."));
    const TVatUeDocument document = ARequest.Document();
    QString xml;
    try {
        xml = TVatUeXml::Build(document);
    } catch (const EVatUeXmlError& e) {
        throw EVatUeServiceError(e.Message());
    }
    const TFormVersionCheck check = FormCheck(document.Kind, ARequest.Year, ARequest.Month);
    if (!check.CanGenerate())
        throw EVatUeServiceError(check.Message());
    const TXmlSchemaValidationResult valid = ValidateXml(xml, document.Kind, ARequest.Year, ARequest.Month);
    if (!valid.Error.isEmpty())
        throw EVatUeServiceError(valid.Error);

    TVatUeFile f;
    f.CompanyId = ARequest.Company.Id;
    f.Year = ARequest.Year;
    f.Month = ARequest.Month;
    f.Kind = document.Kind;
    // The sequence counts the stored files of the month of both kinds, plus one: with one
    // information stored, the first correction gets 2.
    f.FileName = FileNameFor(f.Kind, f.Year, f.Month, ARequest.Company.Nip,
                             static_cast<int>(FRepository->GetFiles(f.CompanyId, f.Year, f.Month).size()) + 1);
    f.Xml = xml;
    // The digest is taken over the UTF-8 bytes of exactly the text stored in Xml and kept as
    // Base64. A change to the text after this line would make the two disagree.
    f.Sha256 = KsefBase64Encode(KsefSha256(xml.toUtf8()));
    f.SchemaCode = valid.Schema.Code;
    f.SchemaNote = valid.StandInNote();
    f.SchemaSha256 = valid.Schema.Sha256;
    // State takes the full item list even for a correction, whose XML holds only the changes,
    // because the next comparison needs the complete picture. ItemCount follows the document
    // instead: correction lines for a correction, items otherwise.
    f.State = TVatUeItemArrayHelper::ToText(ARequest.Items);
    f.ItemCount = f.Kind == TVatUeKind::vukCorrection ? static_cast<qint32>(ARequest.Corrections.size())
                                                      : static_cast<qint32>(ARequest.Items.size());
    // Only a starting value; the environment really used is handed to MarkSent. The file does not
    // count as reported yet, as it is neither external nor accepted.
    f.Environment = TEDeclarationEnvironment::edeProduction;
    f.CreatedBy = ALogin;
    FRepository->AddFile(f);
    return f;
}

// ---- sending, status and import -------------------------------------------------------------------------------

TVatUeFile TVatUeService::RequireFile(qint32 AId)
{
    TVatUeFile f;
    if (!FRepository->FindFile(AId, f))
        throw EVatUeServiceError(Format(QStringLiteral("Plik VAT-UE o identyfikatorze %d nie istnieje."), AId));
    return f;
}

TCompany TVatUeService::RequireCompany(qint32 AId)
{
    TCompany c;
    if (!FRepository->Companies().FindById(AId, c))
        throw EVatUeServiceError(VatUeCompanyMissing(AId));
    return c;
}

// A gateway is made for each call, because the environment can differ from file to file; the
// transport behind it is shared.
TEDeclarationGateway TVatUeService::NewGateway(TEDeclarationEnvironment AEnvironment) const
{
    return TEDeclarationGateway(AEnvironment, FTransport);
}

// Throws if the file must not be sent and changes nothing. External files, files already sent and
// blocked form versions are refused in every environment; the rules about other files of the month
// apply to production only.
void TVatUeService::CheckSendable(const TVatUeFile& AFile, TEDeclarationEnvironment AEnvironment)
{
    if (AFile.External)
        throw EVatUeServiceError(QStringLiteral("Plik złożony poza programem nie jest wysyłany."));
    if (AFile.IsSent())
        throw EVatUeServiceError(Format(QStringLiteral("Plik %s został już wysłany."), AFile.FileName));
    // A file stored without a schema code is judged by the first schema file of its kind, so the
    // version check has a code to work with.
    const QString code = AFile.SchemaCode.isEmpty() ? TVatUeXml::SchemaFiles(AFile.Kind).first() : AFile.SchemaCode;
    const TFormVersionCheck check = CheckFormVersion(TVatUeXml::FormCode(AFile.Kind), TVatUeXml::PeriodStart(AFile.Year, AFile.Month), {code},
                                                     TFormPeriodKind::fpkMonth);
    if (!check.CanSend())
        throw EVatUeServiceError(check.SendBlockedMessage());
    // Only a production file can become the reported one by sending, so a test sending may be
    // repeated or done out of order and stops here.
    if (AEnvironment != TEDeclarationEnvironment::edeProduction)
        return;
    // While another production file of the month is being verified, it is not known whether it
    // will become the reported one, and so whether an information or a correction is due next.
    for (const TVatUeFile& other : FRepository->GetFiles(AFile.CompanyId, AFile.Year, AFile.Month))
        if (other.Id != AFile.Id && other.Environment == TEDeclarationEnvironment::edeProduction && other.IsInProgress())
            throw EVatUeServiceError(Format(QStringLiteral("Plik %s za ten okres jest jeszcze weryfikowany - sprawdź jego stan przed wysłaniem "
                                                           "kolejnego."),
                                            other.FileName));
    TVatUeFile reported;
    const bool filed = FRepository->FindReported(AFile.CompanyId, AFile.Year, AFile.Month, reported);
    if (filed && AFile.Kind == TVatUeKind::vukInformation)
        throw EVatUeServiceError(QStringLiteral("Za ten okres wykazano już informację VAT-UE - utwórz korektę VAT-UEK."));
    // A lower id means the file was stored before the reported one, so its differences were worked
    // out from an older state. With file 12 reported, correction 10 is refused and correction 15
    // passes.
    if (filed && AFile.Id < reported.Id)
        throw EVatUeServiceError(QStringLiteral("Plik jest starszy niż informacja wykazana w urzędzie - utwórz plik ponownie."));
    if (!filed && AFile.Kind == TVatUeKind::vukCorrection)
        throw EVatUeServiceError(QStringLiteral("Za ten okres nie wykazano informacji VAT-UE - korekta nie ma podstawy."));
}

TVatUeFile TVatUeService::RecordSent(const TVatUeFile& AFile, TEDeclarationEnvironment AEnvironment, const TEDeclarationResult& AResult,
                                     const QString& ALogin)
{
    // Logged before the database is touched: the document is filed, and a reference lost with a failed write
    // could never be asked about again.
    LogInfoFmt(QStringLiteral("Plik VAT-UE %s (id %d) wysłano do e-Deklaracji (%s), numer referencyjny %s."), AFile.FileName, AFile.Id,
               EDeclarationEnvironmentCode(AEnvironment), AResult.ReferenceId);
    try {
        FRepository->MarkSent(AFile.Id, AEnvironment, AResult, ALogin);
    } catch (const Exception& e) {
        // The text carries the reference number to both the log and the user, since the failed
        // write may have left the database without it.
        const QString message = Format(QStringLiteral("Informację wysłano do e-Deklaracji (numer referencyjny %s), ale nie zapisano tego w "
                                                      "bazie: %s"),
                                       AResult.ReferenceId, e.Message());
        LogError(message);
        throw EVatUeServiceError(message);
    }
    return RequireFile(AFile.Id);
}

// Rights, file state, authorising data and company are checked before the gateway is called,
// because a document that has been sent cannot be taken back by a later check.
TVatUeFile TVatUeService::SendWithAuthData(qint32 AFileId, TEDeclarationEnvironment AEnvironment, const TJpkAuthData& AAuthData,
                                           const QString& ALogin)
{
    RequireVatUeRight(true);
    const TVatUeFile file = RequireFile(AFileId);
    CheckSendable(file, AEnvironment);
    const QString problem = AAuthData.Validate();
    if (!problem.isEmpty())
        throw EVatUeServiceError(problem);
    const TCompany company = RequireCompany(file.CompanyId);
    // One non-blank name, first or last, is enough to treat the taxpayer as a natural person.
    // Names made of spaces count as blank.
    if (company.FirstName.trimmed().isEmpty() && company.LastName.trimmed().isEmpty())
        throw EVatUeServiceError(QStringLiteral("Danymi autoryzującymi podpisuje dokument tylko podatnik będący osobą fizyczną."));
    TEDeclarationResult result;
    try {
        result = NewGateway(AEnvironment).SendWithAuthData(file.Xml, AAuthData);
    } catch (const EEDeclarationError& e) {
        throw EVatUeServiceError(e.Message());
    }
    return RecordSent(file, AEnvironment, result, ALogin);
}

// Signs the stored XML and passes the result to SendExternallySigned. That method reads the file
// and runs the checks again, and compares the signed content with the stored one, so both ways of
// signing meet the same conditions.
TVatUeFile TVatUeService::SendWithSignature(qint32 AFileId, TEDeclarationEnvironment AEnvironment, const IKsefSignerPtr& ASigner,
                                            const QString& ALogin)
{
    RequireVatUeRight(true);
    if (!ASigner)
        throw EVatUeServiceError(QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego."));
    const TVatUeFile file = RequireFile(AFileId);
    // Checked before signing as well, so that the signer is not used for a file that would be
    // refused afterwards.
    CheckSendable(file, AEnvironment);
    QString signedXml;
    try {
        // The signing time is converted to UTC before it is handed over.
        signedXml = EDeclarationSignXades(file.Xml, ASigner, DateTimeFromQDateTime(NowQDateTime().toUTC()));
    } catch (const EEDeclarationError& e) {
        throw EVatUeServiceError(e.Message());
    } catch (const EKsefCertificate& e) {
        throw EVatUeServiceError(e.Message());
    }
    return SendExternallySigned(AFileId, AEnvironment, signedXml, ALogin);
}

TVatUeFile TVatUeService::SendExternallySigned(qint32 AFileId, TEDeclarationEnvironment AEnvironment, const QString& ASignedXml,
                                               const QString& ALogin)
{
    RequireVatUeRight(true);
    const TVatUeFile file = RequireFile(AFileId);
    CheckSendable(file, AEnvironment);
    // A plain text search for the XML signature namespace, made before any parsing. It tells an
    // unsigned file from a signed one and does not verify the signature.
    if (!ASignedXml.contains(QLatin1String(XadesDsNamespace)))
        throw EVatUeServiceError(QStringLiteral("Plik nie zawiera podpisu elektronicznego."));
    TVatUeXmlHeader signedHeader, storedHeader;
    QString signedContent, storedContent;
    try {
        // Both texts go through the same reader and the parsed values are compared. Comparing the
        // raw XML would not work, as the signed file has the signature added.
        signedHeader = TVatUeXml::ReadHeader(ASignedXml);
        storedHeader = TVatUeXml::ReadHeader(file.Xml);
        signedContent = VatUeContentText(ASignedXml, signedHeader.Kind);
        storedContent = VatUeContentText(file.Xml, storedHeader.Kind);
    } catch (const EVatUeXmlError& e) {
        throw EVatUeServiceError(QStringLiteral("Podpisany plik nie zawiera informacji VAT-UE: ") + e.Message());
    }
    // The figures and the office too: the program keeps, and later corrects against, what this file states.
    if (signedHeader.Kind != storedHeader.Kind || signedHeader.Year != storedHeader.Year || signedHeader.Month != storedHeader.Month
        || signedHeader.Nip != storedHeader.Nip || signedHeader.TaxOfficeCode != storedHeader.TaxOfficeCode || signedContent != storedContent)
        throw EVatUeServiceError(
            Format(QStringLiteral("Podpisany plik nie dotyczy dokumentu %s (inny rodzaj, okres albo NIP)."), file.FileName));
    TEDeclarationResult result;
    try {
        // The signed text is what goes out. RecordSent gets the file as it was stored, so the
        // signed text is not handed on for storing.
        result = NewGateway(AEnvironment).SendSigned(ASignedXml);
    } catch (const EEDeclarationError& e) {
        throw EVatUeServiceError(e.Message());
    }
    return RecordSent(file, AEnvironment, result, ALogin);
}

// Can be called again while verification lasts: it asks, stores the answer and returns the file
// read anew. A file without a reference number is refused, as there is nothing to ask about.
TVatUeFile TVatUeService::RefreshStatus(qint32 AFileId)
{
    RequireVatUeRight(true);
    const TVatUeFile file = RequireFile(AFileId);
    if (!file.IsSent())
        throw EVatUeServiceError(QStringLiteral("Plik nie został wysłany."));
    const TCompany company = RequireCompany(file.CompanyId);
    TEDeclarationResult result;
    try {
        // The question goes to the environment recorded with the file, because the reference
        // number was issued there.
        result = NewGateway(file.Environment).RequestUpo(file.ReferenceNumber, company.Nip);
    } catch (const EEDeclarationError& e) {
        throw EVatUeServiceError(e.Message());
    }
    FRepository->UpdateStatus(file.Id, result);
    return RequireFile(file.Id);
}

// Takes raw bytes, and refuses those over the size limit before spending memory on decoding. The
// rest is left to ImportExternal.
TVatUeFile TVatUeService::ImportExternalFile(qint32 ACompanyId, const QByteArray& AData, const QString& AFileName, const QString& ALogin)
{
    RequireVatUeRight(false);
    if (AData.size() > VatUeMaxImportBytes)
        throw EVatUeServiceError(QStringLiteral("Plik jest większy niż 20 MB - to nie jest informacja VAT-UE."));
    // Stateless makes a sequence cut off at the end of the data an error; otherwise the decoder
    // would keep it and wait for the next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode returns a lazy object and the conversion runs when it becomes a QString. The type
    // must stay QString here, or hasError below would be asked before anything was decoded.
    const QString text = decoder.decode(AData);
    if (decoder.hasError())
        throw EVatUeServiceError(QStringLiteral("Plik nie jest zapisany w kodowaniu UTF-8 - to nie jest informacja VAT-UE."));
    return ImportExternal(ACompanyId, text, AFileName, ALogin);
}

// Records an information filed outside the program, so that later corrections have a base. It can
// be called directly with text, so it checks the right and the size itself. The file is stored
// only if it belongs to the company, passes the schema and its month has nothing reported yet.
TVatUeFile TVatUeService::ImportExternal(qint32 ACompanyId, const QString& AXml, const QString& AFileName, const QString& ALogin)
{
    RequireVatUeRight(false);
    // UTF-16 code units: never fewer than a quarter of the UTF-8 bytes, so a longer text is over the cap.
    if (AXml.size() > VatUeMaxImportBytes || AXml.toUtf8().size() > VatUeMaxImportBytes)
        throw EVatUeServiceError(QStringLiteral("Plik jest większy niż 20 MB - to nie jest informacja VAT-UE."));
    const TCompany company = RequireCompany(ACompanyId);
    TVatUeXmlHeader header;
    TVatUeItems items;
    try {
        header = TVatUeXml::ReadHeader(AXml);
        // A correction lists only changes, while State has to hold the complete items from which
        // later differences are worked out.
        if (header.Kind == TVatUeKind::vukCorrection)
            throw EVatUeServiceError(QStringLiteral("Wczytuje się informację VAT-UE (nie korektę VAT-UEK) złożoną poza programem."));
        items = TVatUeXml::ReadItems(AXml);
    } catch (const EVatUeXmlError& e) {
        throw EVatUeServiceError(e.Message());
    }
    if (header.Nip != company.Nip)
        throw EVatUeServiceError(Format(QStringLiteral("Plik dotyczy NIP %s, a firma ma NIP %s."), header.Nip, company.Nip));
    // Checked before the validation, which turns the year and month into a date. The lower year
    // limit is the same as in Prepare.
    if (header.Year < 2021 || header.Month < 1 || header.Month > 12)
        throw EVatUeServiceError(QStringLiteral("Plik nie zawiera poprawnego okresu informacji."));
    const TXmlSchemaValidationResult valid = ValidateXml(AXml, TVatUeKind::vukInformation, header.Year, header.Month);
    if (!valid.Error.isEmpty())
        throw EVatUeServiceError(valid.Error);
    TVatUeFile reported;
    if (FRepository->FindReported(ACompanyId, header.Year, header.Month, reported))
        throw EVatUeServiceError(Format(QStringLiteral("Za %.2d.%d jest już informacja wykazana w urzędzie (%s)."), header.Month, header.Year,
                                        reported.FileName));
    TVatUeFile f;
    f.CompanyId = ACompanyId;
    f.Year = header.Year;
    f.Month = header.Month;
    f.Kind = TVatUeKind::vukInformation;
    QString name = AFileName.trimmed();
    name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    f.FileName = name.isEmpty() ? FileNameFor(f.Kind, f.Year, f.Month, company.Nip, 1) : name;
    f.Xml = AXml;
    f.Sha256 = KsefBase64Encode(KsefSha256(AXml.toUtf8()));
    f.SchemaCode = valid.Schema.Code;
    f.SchemaNote = valid.StandInNote();
    f.SchemaSha256 = valid.Schema.Sha256;
    f.State = TVatUeItemArrayHelper::ToText(items);
    f.ItemCount = static_cast<qint32>(items.size());
    // Makes the file count as reported at once, without a reference number, and makes
    // CheckSendable refuse to send it.
    f.External = true;
    f.Environment = TEDeclarationEnvironment::edeProduction;
    f.CreatedBy = ALogin;
    FRepository->AddFile(f);
    return f;
}

// Offers values to start from and does not throw for an unknown company, but returns the data
// unfilled.
TJpkAuthData TVatUeService::DefaultAuthData(qint32 ACompanyId, TDateTime ASendDate)
{
    TJpkAuthData data;
    TCompany company;
    if (!FRepository->Companies().FindById(ACompanyId, company))
        return data;
    data.Nip = company.Nip;
    data.FirstName = company.FirstName;
    data.LastName = company.LastName;
    data.BirthDate = company.BirthDate;
    int y = 0, m = 0, d = 0;
    // A send date of 0 means today.
    DecodeDate(ASendDate == 0 ? Date() : ASendDate, y, m, d);
    Currency revenue;
    // The amount comes from the return for two years before the send date: for a sending in March
    // 2026 that is 2024. If none is found, Amount keeps its initial value.
    if (FCompanyData->TaxReturnRevenue(ACompanyId, y - 2, revenue))
        data.Amount = revenue;
    return data;
}

// Lists the past months that have something to report but no reported file and none in
// verification. It builds the items the same way as Prepare, so a month with only manual items is
// found too.
TVatUeReminders TVatUeService::Reminders(qint32 ACompanyId, int AMonthsBack)
{
    TVatUeReminders list;
    const TDateTime now = CurrentTime();
    int y = 0, m = 0, d = 0;
    DecodeDate(now, y, m, d);
    // The window ends with the previous month and goes AMonthsBack months back. In March 2024
    // (24290) with 3 it runs from 24287 to 24289, December to February. With 0 it is empty.
    const int last = VatUeMonthIndex(y, m) - 1;
    const int first = VatUeMonthIndex(y, m) - AMonthsBack;
    QSet<int> pending;
    for (const TVatUeFile& f : FRepository->GetPendingFiles(ACompanyId))
        pending.insert(f.Year * 100 + f.Month);
    for (int i = first; i <= last; ++i) {
        const int year = i / 12;
        const int month = i % 12 + 1;
        if (year < 2021 || pending.contains(year * 100 + month))
            continue;
        TVatUeFile reported;
        if (FRepository->FindReported(ACompanyId, year, month, reported))
            continue;
        // Needed only because the calls below require a list; these issues are not shown, Prepare
        // reports them when the month is opened.
        TVatUeIssues issues;
        TVatUeTotals moved;
        qint32 out = 0, in = 0;
        const TVatRegisterEntries entries = EntriesWithMoves(ACompanyId, year, month, issues, moved, out, in);
        const TVatUeItems items =
            MergeVatUeItems(VatUeItemsFromRegister(entries, issues), FRepository->GetManualItems(ACompanyId, year, month), issues);
        // A month without items needs no information, so it gives no reminder.
        if (items.empty())
            continue;
        TVatUeReminder r;
        r.Year = year;
        r.Month = month;
        r.Deadline = VatUeDeadline(year, month);
        r.Positions = static_cast<qint32>(items.size());
        r.Overdue = now > r.Deadline;
        list.push_back(r);
    }
    return list;
}

// ---- moved corrections ----------------------------------------------------------------------------------------

TVatUeCorrectionCandidates TVatUeService::CorrectionCandidates(qint32 ACompanyId, qint32 AYear, qint32 AMonth)
{
    TVatUeCorrectionCandidates list;
    const TVatUeMoves moves = FRepository->GetMoves(ACompanyId, AYear, AMonth, true);
    for (const TVatRegisterEntry& e : FRegister->GetEntries(ACompanyId, AYear, AMonth, AMonth)) {
        if (e.Kind != TVatRegisterKind::vrkSales)
            continue;
        TVatUeCorrectionCandidate c;
        c.Entry = e;
        c.Totals = VatUeTotalsOfEntry(e);
        if (c.Totals.IsZero())
            continue;
        c.CorrectionInvoice = FRepository->IsCorrectionInvoice(e.InvoiceId);
        // The entry id is tried first. Only if that fails is the document number compared, from
        // the end of the list, so the last move with that number is taken.
        int index = TVatUeMoveArrayHelper::IndexOfEntry(moves, e.Id);
        if (index < 0)
            for (int i = static_cast<int>(moves.size()) - 1; i >= 0 && index < 0; --i)
                if (moves[static_cast<size_t>(i)].DocumentNumber == e.DocumentNumber)
                    index = i;
        c.Moved = index >= 0;
        if (c.Moved)
            c.Move = moves[static_cast<size_t>(index)];
        // One negative section is enough, even when the other sections make the sum positive.
        const bool negative = c.Totals.Supply < Currency() || c.Totals.Acquisition < Currency() || c.Totals.Services < Currency();
        // An entry already moved stays on the list whatever its amounts, so that the move remains
        // visible and can be undone.
        if (!negative && !c.CorrectionInvoice && !c.Moved)
            continue;
        qint32 sy = 0, sm = 0;
        const bool known = FRepository->CorrectedPeriod(ACompanyId, e.InvoiceId, sy, sm);
        c.SuggestedYear = sy;
        c.SuggestedMonth = sm;
        // A suggestion holds only if the corrected period is known and earlier than this month; a
        // correction from the same month has nowhere to go. SuggestedYear and SuggestedMonth are
        // set regardless, so read them only when HasSuggestion is true.
        c.HasSuggestion = known && sy >= 1 && sm >= 1 && VatUeMonthIndex(sy, sm) < VatUeMonthIndex(AYear, AMonth);
        list.push_back(c);
    }
    return list;
}

// Records that an entry is to be reported in another month; the entry itself is not changed. Only
// sales entries with EU amounts qualify. The target period is handed to the repository as given,
// and what the repository rejects comes back as EVatUeServiceError.
TVatUeMove TVatUeService::MoveCorrection(qint32 ACompanyId, qint32 AEntryId, qint32 ATargetYear, qint32 ATargetMonth, const QString& ALogin)
{
    RequireVatUeRight(false);
    TVatRegisterEntry e;
    // An entry of another company is reported as not existing, in the same words as an unknown id.
    if (!FRegister->FindById(AEntryId, e) || e.CompanyId != ACompanyId)
        throw EVatUeServiceError(Format(QStringLiteral("Wpis ewidencji VAT o identyfikatorze %d nie istnieje."), AEntryId));
    if (e.Kind != TVatRegisterKind::vrkSales || VatUeTotalsOfEntry(e).IsZero())
        throw EVatUeServiceError(Format(QStringLiteral("Dokument %s nie zawiera kwot wykazywanych w informacji VAT-UE."), e.DocumentNumber));
    TVatUeMove m;
    m.CompanyId = ACompanyId;
    m.EntryId = e.Id;
    // Kept beside the id so that EntriesWithMoves can still find the entry by its number if the id
    // no longer matches.
    m.DocumentNumber = e.DocumentNumber;
    m.SourceYear = e.Year;
    m.SourceMonth = e.Month;
    m.TargetYear = ATargetYear;
    m.TargetMonth = ATargetMonth;
    m.ChangedBy = ALogin;
    try {
        FRepository->AddMove(m);
    } catch (const EVatUeRepositoryError& err) {
        throw EVatUeServiceError(err.Message());
    }
    return m;
}

// Moves are applied whenever entries are read, so once the record is gone the entry counts in its
// source month again from the next Prepare. Files already generated keep their content.
void TVatUeService::UndoMove(qint32 ACompanyId, qint32 AEntryId) { FRepository->DeleteMove(ACompanyId, AEntryId); }
