/*
 * Builds printable HR documents for one employment contract and works out how long a notice of
 * termination runs. BuildEmploymentDocument is the way in: a certificate request goes to the
 * certificate repository and builder, while other kinds get a fresh TEmploymentDocumentBuilder,
 * whose constructor loads the contract, person, company and contract list before Build picks the
 * document method. The text helpers read that loaded state, and some of them add remarks to
 * FWarnings, so AddWarningsSection has to run after them. The notice functions keep no state:
 * NoticePeriodOn combines the service counted by ServiceDays with the calendar rules of
 * WeeksNoticeEnd and MonthsNoticeEnd.
 */
#include "payroll/hr/uEmploymentDocuments.h"

#include "db/uCompanyRepository.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/hr/uEmploymentCertificateBuilder.h"
#include "payroll/hr/uEmploymentCertificatePrint.h"
#include "payroll/hr/uEmploymentCertificateRepository.h"
#include "payroll/hr/uEmploymentDocumentsInternal.h"
#include "payroll/model/uPayrollCalendar.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A day missing from the target month becomes that month's last day, as QDate::addMonths does: 31
// August plus 6 months gives 28 or 29 February.
TDateTime AddMonths(TDateTime ADate, int AMonths) { return DateTimeFromQDate(ToQDate(ADate).addMonths(AMonths)); }

// ServiceText stays empty here. Callers assign the whole struct, so they must fill ServiceText
// after the call or it is lost.
TEmploymentNotice Notice(const QString& AText, const QString& ABasis, TDateTime AEnd)
{
    TEmploymentNotice n;
    n.Text = AText;
    n.Basis = ABasis;
    n.EndDate = AEnd;
    return n;
}

// 1 Sunday ... 7 Saturday.
int SundayFirstDayOfWeek(TDateTime ADate) { return ToQDate(ADate).dayOfWeek() % 7 + 1; }

// The length of the probation contract itself decides the notice; earlier service plays no part. D
// must already be a whole day.
TEmploymentNotice ProbationNotice(const TEmploymentContract& AContract, TDateTime D)
{
    const TDateTime s = DateOf(AContract.StartDate);
    // Without an end date the contract counts as one day long and falls into the shortest notice.
    const TDateTime e = AContract.EndDate == 0 ? s : DateOf(AContract.EndDate);
    TEmploymentNotice n;
    // Both ends count: 1 to 14 January is 14 days and gets three working days, while 1 to 15
    // January gets a week.
    if (e - s + 1 <= 14) {
        TDateTime day = D;
        // The day is advanced before it is tested, so the day of giving notice never counts and
        // the loop stops on the third working day itself. Given on a Friday before a free weekend
        // and an ordinary week, the notice ends on Wednesday.
        for (int counted = 0; counted < 3;) {
            day += 1;
            if (IsWorkingDay(day))
                ++counted;
        }
        // The day before the same date three months on completes three full months: from 1
        // January, an end on 31 March gives two weeks, an end on 30 March only one.
        n = Notice(u"3 dni robocze"_s, u"art. 34 pkt 1 KP"_s, day);
    } else if (e >= AddMonths(s, 3) - 1) {
        n = Notice(u"2 tygodnie"_s, u"art. 34 pkt 3 KP"_s, WeeksNoticeEnd(D, 2));
    } else {
        n = Notice(u"1 tydzień"_s, u"art. 34 pkt 2 KP"_s, WeeksNoticeEnd(D, 1));
    }
    n.ServiceText = Format(u"okres próbny %s - %s"_s, PrintDate(s), PrintDate(e));
    return n;
}

} // namespace

QString EmploymentDocumentKindText(TEmploymentDocumentKind AKind)
{
    switch (AKind) {
    case TEmploymentDocumentKind::edkContract: return u"Umowa o pracę"_s;
    case TEmploymentDocumentKind::edkConditions: return u"Informacja o warunkach zatrudnienia (art. 29 § 3 KP)"_s;
    case TEmploymentDocumentKind::edkChange: return u"Zmiana warunków umowy (porozumienie zmieniające)"_s;
    case TEmploymentDocumentKind::edkTermination: return u"Rozwiązanie umowy (wypowiedzenie, porozumienie stron)"_s;
    case TEmploymentDocumentKind::edkMedical: return u"Skierowanie na badania lekarskie wstępne"_s;
    case TEmploymentDocumentKind::edkLeaveCard: return u"Karta urlopowa za rok"_s;
    default: return u"Świadectwo pracy"_s;
    }
}

bool EmploymentDocumentNeedsChange(TEmploymentDocumentKind AKind) { return AKind == TEmploymentDocumentKind::edkChange; }

bool EmploymentDocumentNeedsYear(TEmploymentDocumentKind AKind) { return AKind == TEmploymentDocumentKind::edkLeaveCard; }

// A zero date leaves both Date and Year at zero, which keeps their "today" and "year of the
// document's day" meaning; without the test Year would be taken from the zero date.
TEmploymentDocumentRequest MakeEmploymentDocumentRequest(TEmploymentDocumentKind AKind, qint32 AContractId, TDateTime ADate)
{
    TEmploymentDocumentRequest r;
    r.Kind = AKind;
    r.ContractId = AContractId;
    r.Date = DateOf(ADate);
    r.Year = ADate == 0 ? 0 : ToQDate(ADate).year();
    return r;
}

// Walks the contracts by start day and adds only the days after the last one counted. With 1 to 31
// January and 15 January to 10 February it adds 31 and then 10, giving 41. A contract starting
// after AAsOf adds nothing.
int ServiceDays(const TEmploymentContracts& AContracts, TDateTime AAsOf)
{
    TEmploymentContracts sorted = AContracts;
    // The overlap test looks only at the end of the last counted stretch, so it is right only when
    // starts never go backwards.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TEmploymentContract& A, const TEmploymentContract& B) { return DateOf(A.StartDate) < DateOf(B.StartDate); });
    const TDateTime asOf = DateOf(AAsOf);
    int total = 0;
    TDateTime stretchEnd = 0;
    for (const TEmploymentContract& c : sorted) {
        TDateTime start = DateOf(c.StartDate);
        const TDateTime end = c.EndDate == 0 ? asOf : std::min(DateOf(c.EndDate), asOf);
        // A contract lying wholly inside an earlier one now starts after its own end, so it is
        // skipped below and stretchEnd does not move back.
        if (stretchEnd != 0 && stretchEnd >= start)
            start = stretchEnd + 1;
        if (end >= start) {
            total += int(end - start) + 1;
            stretchEnd = end;
        }
    }
    return total;
}

TDateTime FirstStartDate(const TEmploymentContracts& AContracts)
{
    TDateTime first = 0;
    for (const TEmploymentContract& c : AContracts)
        if (first == 0 || DateOf(c.StartDate) < first)
            first = DateOf(c.StartDate);
    return first;
}

TDateTime WeeksNoticeEnd(TDateTime ADate, int AWeeks)
{
    const TDateTime d = DateOf(ADate);
    // Subtracting the weekday number gives the Saturday before ADate's week; 7 more days close
    // that week and each further 7 a full one. For two weeks from Wednesday 10 January 2024: 6
    // January plus 21 is Saturday 27 January. A notice given on a Sunday does not count the week
    // just begun.
    return d - SundayFirstDayOfWeek(d) + 8 + 7 * AWeeks - 1;
}

TDateTime MonthsNoticeEnd(TDateTime ADate, int AMonths)
{
    // Shortening the day to fit the month keeps 31 January plus one month in February instead of
    // running into March.
    const QDate month = ToQDate(DateOf(ADate)).addMonths(AMonths);
    return DateTimeFromQDate(QDate(month.year(), month.month(), month.daysInMonth()));
}

TEmploymentNotice NoticePeriodOn(const TEmploymentContract& AContract, const TEmploymentContracts& AContracts, TDateTime ADate)
{
    const TDateTime d = DateOf(ADate);
    if (AContract.Kind == TEmploymentKind::ekProbation)
        return ProbationNotice(AContract, d);

    // A list that is not empty is used as it stands; AContract is not added to it.
    const TEmploymentContracts set = AContracts.isEmpty() ? TEmploymentContracts{AContract} : AContracts;
    const TDateTime first = FirstStartDate(set);
    TEmploymentNotice result;
    int previousClass = -1;
    // The first pass classes the service on the day of notice, later ones on the end just found,
    // always counting the new notice from d. With unbroken service from 1 January 2024 and notice
    // on 20 June, two weeks end on 6 July, past the six-month mark of 1 July, so the notice
    // becomes one month, ending 31 July. Three classes need at most three passes.
    for (int pass = 0; pass < 3; ++pass) {
        const TDateTime reference = pass == 0 ? d : result.EndDate;
        // Service days are laid end to end from the first start, so gaps between contracts delay
        // the threshold. Service through 30 June from 1 January reaches 1 July, which completes
        // six months.
        const TDateTime reached = first + ServiceDays(set, reference);
        const int cls = reached >= AddMonths(first, 36) ? 2 : reached >= AddMonths(first, 6) ? 1 : 0;
        if (pass > 0 && cls <= previousClass)
            break;
        previousClass = cls;
        if (cls == 0)
            result = Notice(u"2 tygodnie"_s, u"art. 36 § 1 pkt 1 KP"_s, WeeksNoticeEnd(d, 2));
        else if (cls == 1)
            result = Notice(u"1 miesiąc"_s, u"art. 36 § 1 pkt 2 KP"_s, MonthsNoticeEnd(d, 1));
        else
            result = Notice(u"3 miesiące"_s, u"art. 36 § 1 pkt 3 KP"_s, MonthsNoticeEnd(d, 3));
        // Counted to the end of the notice, not to the day it was given, and rewritten whenever
        // the notice is lengthened.
        result.ServiceText =
            Format(u"zatrudnienie u pracodawcy: %d dni (od %s)"_s, ServiceDays(set, result.EndDate), PrintDate(first));
    }
    return result;
}

// ---- the builder ----------------------------------------------------------------------------------------

TEmploymentDocumentBuilder::TEmploymentDocumentBuilder(TPayrollRepository* ARepository, const TEmploymentDocumentRequest& ARequest)
    : FRepository(ARepository), FRequest(ARequest)
{
    // FRequest keeps its zero date, so the day to print is FDate.
    FDate = ARequest.Date == 0 ? DateOf(FRepository->Now()) : DateOf(ARequest.Date);
    // The contract comes first because its person and company ids drive the lookups after it.
    // ARepository must not be null; BuildEmploymentDocument checks that beforehand.
    if (!FRepository->FindContract(FRequest.ContractId, FContract))
        throw EEmploymentDocumentError(u"Nie znaleziono umowy o pracę - mogła zostać usunięta."_s);
    if (!FRepository->Persons().FindPerson(FContract.PersonId, FPerson))
        throw EEmploymentDocumentError(u"Nie znaleziono pracownika umowy."_s);
    if (!FRepository->Companies().FindById(FContract.CompanyId, FCompany))
        throw EEmploymentDocumentError(u"Nie znaleziono firmy umowy."_s);
    FContracts = FRepository->GetContracts(FContract.CompanyId, FContract.PersonId);
}

TPrintDocument TEmploymentDocumentBuilder::Build()
{
    switch (FRequest.Kind) {
    case TEmploymentDocumentKind::edkContract: return ContractDocument();
    case TEmploymentDocumentKind::edkConditions: return ConditionsDocument();
    case TEmploymentDocumentKind::edkChange: return ChangeDocument();
    case TEmploymentDocumentKind::edkTermination: return TerminationDocument();
    case TEmploymentDocumentKind::edkMedical: return MedicalDocument();
    case TEmploymentDocumentKind::edkLeaveCard: return LeaveCardDocument();
    default: return {};
    }
}

QString TEmploymentDocumentBuilder::EmployerText() const
{
    QString text = FCompany.Name.trimmed();
    if (text.isEmpty())
        text = FCompany.ShortName.trimmed();
    const QString address = EmployerAddress();
    if (!address.isEmpty())
        text += u", "_s + address;
    text += u", NIP "_s + FCompany.NipText();
    if (!FCompany.Regon.trimmed().isEmpty())
        text += u", REGON "_s + FCompany.Regon.trimmed();
    return text;
}

QString TEmploymentDocumentBuilder::EmployerAddress() const
{
    QStringList parts;
    for (const QString& line : {FCompany.AddressLine1.trimmed(), FCompany.AddressLine2.trimmed()})
        if (!line.isEmpty())
            parts << line;
    return parts.join(u", "_s);
}

// Both names are needed; with just one of them the result is HrDots.
QString TEmploymentDocumentBuilder::RepresentativeText() const
{
    const QString first = FCompany.FirstName.trimmed();
    const QString last = FCompany.LastName.trimmed();
    return !first.isEmpty() && !last.isEmpty() ? first + u' ' + last : HrDots;
}

QString TEmploymentDocumentBuilder::EmployeeText()
{
    QString text = PersonFullName(FPerson);
    const QString address = FPerson.AddressText().trimmed();
    // The remark is added once however often the employee is described in one document.
    if (!address.isEmpty())
        text += u", zam. "_s + address;
    else if (!FWarnings.contains(NoAddressRemark))
        FWarnings << NoAddressRemark;
    if (!FPerson.Pesel.trimmed().isEmpty())
        text += u", PESEL "_s + FPerson.Pesel.trimmed();
    return text;
}

// Call it once per document, since a missing place adds its remark on every call. The leading
// comma left by an empty place is cut off.
QString TEmploymentDocumentBuilder::PlaceAndDate(TDateTime ADate)
{
    const QString city = PlaceFromAddress(FCompany.AddressLine2);
    if (city.isEmpty())
        FWarnings << u"Podaj miejscowość sporządzenia dokumentu (adres firmy bez miejscowości)."_s;
    QString text = (city + u", "_s + PrintDate(ADate)).trimmed();
    if (text.startsWith(u','))
        text = text.mid(1).trimmed();
    return text;
}

void TEmploymentDocumentBuilder::AddAgreementParties(TPrintSection& ASection)
{
    ASection.AddPair(u"Miejscowość i data"_s, PlaceAndDate(FDate));
    ASection.AddPair(u"Pracodawca"_s, EmployerText());
    ASection.AddPair(u"reprezentowany przez"_s, RepresentativeText());
    ASection.AddPair(u"Pracownik"_s, EmployeeText());
    ASection.AddPair(u"Umowa o pracę"_s, ConclusionText());
}

QString TEmploymentDocumentBuilder::WorkTimeDescription(const TEmploymentTerms& ATerms)
{
    QString text = WorkTimeFractionText(ATerms.WorkTimeNumerator, ATerms.WorkTimeDenominator);
    // Guards the division. Three quarters of full time gives 6 hours a day and 30 a week, from a
    // base of 8 and 40.
    if (ATerms.WorkTimeDenominator > 0) {
        const double fraction = double(ATerms.WorkTimeNumerator) / ATerms.WorkTimeDenominator;
        text += Format(u" (%s godz. na dobę, przeciętnie %s godz. tygodniowo)"_s, FormatFloat(u"0.##"_s, fraction * 8),
                       FormatFloat(u"0.##"_s, fraction * 40));
    }
    return text;
}

// Any kind other than hourly is described by the monthly salary.
QString TEmploymentDocumentBuilder::PayDescription(const TEmploymentTerms& ATerms)
{
    if (ATerms.PayKind == TEmploymentPayKind::epkHourly)
        return Format(u"%s zł brutto za godzinę pracy"_s, PrintAmount(ATerms.HourlyRate));
    return Format(u"%s zł brutto miesięcznie (wynagrodzenie zasadnicze)"_s, PrintAmount(ATerms.MonthlySalary));
}

QString TEmploymentDocumentBuilder::SignatureBlock(const QString& ALeft, const QString& ARight)
{
    if (ARight.isEmpty())
        return u"\r\n\r\n"_s + HrDots + u"\r\n   "_s + ALeft;
    // Padding the left caption to 45 characters starts the right one at a fixed column; a longer
    // left caption pushes it further right.
    return u"\r\n\r\n"_s + HrDots + QString(10, u' ') + HrDots + u"\r\n"_s + Format(u"   %-45s          %s"_s, ALeft, ARight);
}

void TEmploymentDocumentBuilder::AddWarningsSection(TPrintDocument& ADocument) const
{
    if (FWarnings.isEmpty())
        return;
    TPrintSection s = TPrintSection::Make(u"Do uzupełnienia i sprawdzenia (poza dokumentem)"_s);
    s.AddColumn(u"Lp."_s, 6, TPrintAlign::paRight);
    s.AddColumn(u"Uwaga"_s, 94, TPrintAlign::paLeft);
    for (int i = 0; i < FWarnings.size(); ++i)
        s.AddRow({QString::number(i + 1), FWarnings.at(i)});
    AddPrintSection(ADocument, s);
}

QString TEmploymentDocumentBuilder::ContractSubtitle() const { return Format(u"%s - %s"_s, FContract.Number, FPerson.FullName()); }

QString TEmploymentDocumentBuilder::ConclusionText() const
{
    return Format(u"%s zawarta %s"_s, FContract.Number, PrintDate(ConclusionDay(FContract)));
}

QString TEmploymentDocumentBuilder::PayDayText() const
{
    return FRepository->Persons().GetPayerSettings(FContract.CompanyId).PayDayText();
}

// A contract without a conclusion date counts as concluded on its start day.
TDateTime ConclusionDay(const TEmploymentContract& AContract)
{
    return DateOf(AContract.ConclusionDate != 0 ? AContract.ConclusionDate : AContract.StartDate);
}

// ---- the entry point ------------------------------------------------------------------------------------

TPrintDocument BuildEmploymentDocument(TPayrollRepository* ARepository, const TEmploymentDocumentRequest& ARequest)
{
    if (!ARepository)
        throw EArgumentNilException(u"Dokumenty kadrowe wymagają repozytorium kadr i płac."_s);
    // Only the person is taken from the contract, as the certificate covers the person's
    // employment and not this contract alone.
    if (ARequest.Kind == TEmploymentDocumentKind::edkCertificate) {
        TEmploymentContract contract;
        if (!ARepository->FindContract(ARequest.ContractId, contract))
            throw EEmploymentDocumentError(u"Nie znaleziono umowy o pracę - mogła zostać usunięta."_s);
        TZ3Periods issued;
        {
            TEmploymentCertificateRepository certificates(ARepository);
            // Zero excepts no chain, so periods from each of the person's saved certificates are
            // passed on as already covered.
            issued = certificates.IssuedPeriods(contract.PersonId, 0);
        }
        return CertificatePrintDocument(
            BuildEmploymentCertificate(ARepository, contract.PersonId, ARequest.Date, ARequest.IncludePay, issued));
    }
    TEmploymentDocumentBuilder builder(ARepository, ARequest);
    return builder.Build();
}
