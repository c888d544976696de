// The month's PPK files of a large employer: Contributions of 10,000 participants from 20,000 lines and its
// XML text, Registrations of 2,000 persons and the CSV forms, each in milliseconds (median of runs) beside
// xmllint --noout reading the written contribution file, with the ratio to it.
// Usage: bench_ppk_file [participants] [runs]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "payroll/model/uPpkFileBuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Builds persons, contribution lines and members in memory, with no database, and times how the
// file builder turns them into files. They are tied by number: person i + 1 has the lines with
// that PersonId and, within the first fifth, the member made for that id. Inside a run the steps
// depend on each other: the XML and the contribution CSV come from the file just built, the
// registration CSV from the registration files, and xmllint reads the XML just written. The
// medians over all runs are printed with their ratio to the xmllint median.
const QString BenchInstitution = QString::fromUtf8("Fundusz Przykładowy S.A.");
// The month's lines and the settings both carry this account and the institution above, so the two
// agree.
const QString BenchAccount = QStringLiteral("83101010230000261395100000");

// Gives ids from 1 to ACount without gaps. The names and the town hold Polish letters, which take
// two bytes in UTF-8 and one in Windows-1250, so both encodings have letters to convert.
TContractPersons BenchPersons(int ACount)
{
    TContractPersons persons;
    persons.reserve(ACount);
    for (int i = 0; i < ACount; ++i) {
        TContractPerson p = NewContractPerson(1);
        p.Id = i + 1;
        p.FirstName = QString::fromUtf8(i % 2 ? "Łucja" : "Paweł");
        // The surnames repeat after 997 persons: i = 0 and i = 997 both get number 0. The id, not
        // the surname, tells persons apart.
        p.LastName = QString::fromUtf8("Żółkiewska-Nowak %1").arg(i % 997);
        // Padding to 9 digits keeps the leading zero of the month: i = 0 gives 85031510002, whose
        // first six digits agree with the birth date below. They stay so up to i = 89997.
        p.Pesel = QStringLiteral("85%1").arg(31510002 + i, 9, 10, QLatin1Char('0'));
        p.BirthDate = EncodeDate(1985, 3, 15);
        p.City = QString::fromUtf8("Świętochłowice");
        p.Street = QString::fromUtf8("Źródlana");
        p.HouseNumber = QString::number(1 + i % 120);
        p.PostalCode = QStringLiteral("41-600");
        p.Phone = QStringLiteral("600 100 %1").arg(i % 1000, 3, 10, QLatin1Char('0'));
        p.Email = QStringLiteral("osoba%1@example.pl").arg(i);
        persons.append(p);
    }
    return persons;
}

// Two lines a person: the payroll item and a bill.
TPpkMonth BenchMonth(int APersons)
{
    TPpkMonth month;
    month.Year = 2024;
    month.Month = 3;
    // Room for both passes of the loop below, so the list does not grow step by step.
    month.Lines.reserve(2 * APersons);
    // The pass is the outer loop, so the two lines of a person lie APersons places apart, at 0 and
    // 10,000 for the first person of the default run. The builder cannot count on finding them
    // side by side.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < APersons; ++i) {
            TPpkMonthLine l;
            l.PersonId = i + 1;
            l.Approved = true;
            l.PaymentDate = EncodeDate(2024, 3, 10 + k);
            // The amounts share one raw unit and differ by person. The employee's part is exactly
            // 2% of the base: for i = 10 the base is 50001000 and the part 1000020.
            l.Base = Currency::FromRaw(50000000LL + i * 100);
            l.EmployeeBasic = Currency::FromRaw(1000000LL + i * 2);
            // Only the first of the two lines has an extra contribution; the second leaves it at
            // zero.
            l.EmployeeExtra = k == 0 ? Currency::FromRaw(200000) : Currency();
            l.EmployerBasic = Currency::FromRaw(750000LL + i);
            l.Institution = BenchInstitution;
            l.Account = BenchAccount;
            month.AddLine(l);
        }
    return month;
}

// The members start on days 1 to 28 of March 2024, the month whose registrations are asked for.
// Every third member gets its own basic rate and every fifth an extra one, so i = 0 and i = 15
// have both, while i = 1 keeps what NewPpkMember sets.
TPpkMembers BenchMembers(int ACount)
{
    TPpkMembers members;
    members.reserve(ACount);
    for (int i = 0; i < ACount; ++i) {
        TPpkMember m = NewPpkMember(1, i + 1, EncodeDate(2024, 3, 1 + i % 28));
        m.Id = i + 1;
        if (i % 3 == 0)
            m.EmployeeBasic = Currency::FromString(QStringLiteral("1.5"));
        if (i % 5 == 0)
            m.EmployeeExtra = Currency::FromInt(1);
        members.append(m);
    }
    return members;
}

// Runs the step once and returns its time in milliseconds. The step hands over its results through
// the variables it captures by reference. Nanoseconds divided by 1e6 keep the fraction that whole
// milliseconds would lose for short steps.
double Ms(const std::function<void()>& AStep)
{
    QElapsedTimer t;
    t.start();
    AStep();
    return t.nsecsElapsed() / 1e6;
}

// A ratio below 1 means faster than xmllint: 30 ms against 20 ms prints 1.50. A reference of 0
// prints 0.00 instead of dividing by it.
void Line(const char* AName, double AMs, double AReference)
{
    std::printf("%-40s %9.2f ms   %6.2f x xmllint\n", AName, AMs, AReference > 0 ? AMs / AReference : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int participants = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    // At least one run, so that each series has a value for its median.
    const int runs = std::max(1, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5);
    // A fifth of the participants, 2,000 for 10,000. The minimum of 1 keeps a registration file to
    // build for small counts, where 3 / 5 would give 0.
    const int registrants = std::max(1, participants / 5);

    const TContractPersons persons = BenchPersons(participants);
    const TPpkMonth month = BenchMonth(participants);
    const TPpkMembers members = BenchMembers(registrants);
    TPpkSettings settings = NewPpkSettings(1, EncodeDate(2019, 7, 1));
    settings.Id = 1;
    settings.Institution = BenchInstitution;
    settings.Account = BenchAccount;
    settings.ContractNumber = QStringLiteral("PPK/2019/17");
    // A single settings entry, so the members all fall under one institution; the check after the
    // loop expects exactly one registration file.
    const TPpkSettingsList settingsList{settings};
    TCompany company;
    company.Id = 1;
    company.Nip = QStringLiteral("526-025-02-74");
    company.Regon = QStringLiteral("012345678");
    // A fixed time, so the content does not depend on when the bench is run.
    const TDateTime generated = EncodeDateTime(2024, 4, 5, 14, 30, 0, 0);

    QTemporaryDir dir;
    if (!CheckBenchReference(dir.isValid(), QStringLiteral("no temporary folder")))
        return BenchExitCode();
    const QString path = dir.filePath(QStringLiteral("skladka.PPK"));

    std::vector<double> contributions, xml, registrations, csvContributions, csvRegistrations, reference;
    // Declared outside the loop because the steps of a run pass these on to each other and the
    // check after the loop looks at those of the last run.
    TPpkFile file;
    QList<TPpkRegistrationFile> regFiles;
    qsizetype xmlBytes = 0, csvBytes = 0;
    for (int run = 0; run < runs; ++run) {
        contributions.push_back(Ms([&] { file = TPpkFileBuilder::Contributions(month, 0, persons, settingsList, company); }));
        QByteArray content;
        xml.push_back(Ms([&] { content = file.Content(generated); }));
        xmlBytes = content.size();
        QFile out(path);
        // The write is tried only if the file opened, and a short write counts as a failure too.
        // Opening for writing empties the file, so each run replaces the one before.
        if (!CheckBenchReference(out.open(QIODevice::WriteOnly) && out.write(content) == content.size(),
                                 QStringLiteral("cannot write %1").arg(path)))
            return BenchExitCode();
        // QFile buffers what it writes; without the close xmllint could read a file that lacks its
        // end.
        out.close();
        registrations.push_back(
            Ms([&] { regFiles = TPpkFileBuilder::Registrations(2024, 3, members, persons, settingsList, {}, company); }));
        csvContributions.push_back(Ms([&] {
            // A copy, so that file itself keeps its format. The copying is part of the measured
            // time.
            TPpkFile csv = file;
            csv.Format = TPpkFileFormat::pffCsv;
            csvBytes = csv.Content(generated).size();
        }));
        csvRegistrations.push_back(Ms([&] {
            // value(0) gives an empty file if the list has none, where an index would be out of
            // range; the count is checked only after the loop.
            TPpkRegistrationFile csv = regFiles.value(0);
            csv.Format = TPpkFileFormat::pffCsv;
            (void)csv.Content(generated);
            (void)csv.DeclarationContent();
        }));

        QProcess lint;
        QElapsedTimer t;
        // The time covers the start of the process as well as its reading, so the reference
        // includes the cost of launching xmllint.
        t.start();
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        if (!BenchProcessFinished(lint, QStringLiteral("xmllint --noout")))
            return BenchExitCode();
        reference.push_back(t.nsecsElapsed() / 1e6);
    }
    // The two lines a person have to be merged into one participant: 20,000 lines give 10,000, not
    // 20,000.
    if (!CheckBenchReference(file.Participants.size() == participants && regFiles.size() == 1
                                 && regFiles[0].Registrants.size() == registrants,
                             QStringLiteral("the files hold other counts than were built")))
        return BenchExitCode();

    const double ref = BenchMedian(reference);
    // The cast matches %lld, as the size type of the list is not long long on every platform. A
    // megabyte is 1,048,576 bytes here.
    std::printf("PPK files 2024-03: %d participants from %lld lines (XML %.1f MB, CSV %.1f MB), %d registrants; median of %d runs\n",
                participants, static_cast<long long>(month.Lines.size()), xmlBytes / 1048576.0, csvBytes / 1048576.0,
                registrants, runs);
    Line("Contributions", BenchMedian(contributions), ref);
    Line("XmlText (UTF-8 bytes)", BenchMedian(xml), ref);
    Line("Registrations", BenchMedian(registrations), ref);
    Line("contribution CSV (Windows-1250 bytes)", BenchMedian(csvContributions), ref);
    Line("registration CSV with declarations", BenchMedian(csvRegistrations), ref);
    std::printf("%-40s %9.2f ms\n", "xmllint --noout of the contribution file", ref);
    return BenchExitCode();
}
