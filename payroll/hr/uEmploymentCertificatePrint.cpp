/*
 * Lays out an employment certificate as a print document made of titled sections. Both public
 * document functions hand a list of certificate fields and an issue date to
 * CertificatePrintSection, so a freshly built certificate and one from the register share one
 * layout. The fresh one is first turned into fields by CertificateFields, while the register one
 * prints the fields it carries. Remarks go into a second section of their own, which keeps them
 * out of the certificate text. Nothing here reads the database or changes the certificate passed
 * in.
 */
#include "payroll/hr/uEmploymentCertificatePrint.h"

#include "platform/rtl/Format.h"

using namespace Qt::StringLiterals;

namespace {

const QString CertificateTitle = u"Świadectwo pracy"_s;
const QString RemarksTitle = u"Do uzupełnienia i sprawdzenia (poza świadectwem)"_s;
const QString FormFooter = u" - wzór pomocniczy (Dz.U. 2024 poz. 1016)"_s;

// Shared by both documents so their remark tables look alike. The widths add up to 100, as do the
// 7, 43 and 50 of the certificate table; keep that sum when changing one of them.
void AddRemarkColumns(TPrintSection& ASection)
{
    ASection.AddColumn(u"Lp."_s, 6, TPrintAlign::paRight);
    ASection.AddColumn(u"Uwaga"_s, 94, TPrintAlign::paLeft);
}

// Numbers the rows from 1 and adds none for an empty list, which is why CertificatePrintDocument
// adds its own row in that case.
void AddRemarkRows(TPrintSection& ASection, const QStringList& AWarnings)
{
    for (int i = 0; i < AWarnings.size(); ++i)
        ASection.AddRow({QString::number(i + 1), AWarnings.at(i)});
}

} // namespace

TPrintSection CertificatePrintSection(const TCertificateFields& AFields, TDateTime AIssueDate)
{
    using H = TCertificateFieldArrayHelper;
    TPrintSection s = TPrintSection::Make(CertificateTitle);
    s.AddPair(u"Pracodawca oraz jego siedziba"_s, H::ValueOf(AFields, u"naglowek.pracodawca"_s));
    s.AddPair(u"Numer NIP lub REGON"_s, H::ValueOf(AFields, u"naglowek.nip"_s));
    // Trimming drops the leading space that would remain when the place is empty, leaving just the
    // date.
    s.AddPair(u"Miejscowość i data"_s, (H::ValueOf(AFields, u"naglowek.miejscowosc"_s) + u' ' + PrintDate(AIssueDate)).trimmed());
    s.AddColumn(u"Pkt"_s, 7, TPrintAlign::paCenter);
    s.AddColumn(u"Pozycja wzoru"_s, 43, TPrintAlign::paLeft);
    s.AddColumn(u"Treść"_s, 50, TPrintAlign::paLeft);
    for (const TCertificateField& f : AFields) {
        // Header fields were already printed as pairs above or are not meant for the table, so
        // they get no row here.
        if (IsHeaderFieldKey(f.Key))
            continue;
        // A part is a heading within the form: its value column stays empty whatever the field
        // holds, and the extra flag on AddRow sets it apart from ordinary rows.
        if (f.Part) {
            s.AddRow({f.Point, f.Caption, QString()}, true);
        } else if (f.Key.compare(u"pkt1.okresy"_s, Qt::CaseInsensitive) == 0) {
            // Works on a copy because replace changes the string in place. Each non-blank line
            // gets its own row with the point and caption repeated: "A", an empty line and "B"
            // give two rows. A value of one line is printed even when empty, so the position does
            // not vanish from the form.
            QString value = f.Value;
            const QStringList lines = value.replace(u"\r\n"_s, u"\n"_s).split(u'\n');
            for (const QString& line : lines)
                if (lines.size() == 1 || !line.trimmed().isEmpty())
                    s.AddRow({f.Point, f.Caption, line.trimmed()});
        } else {
            s.AddRow({f.Point, f.Caption, f.Value});
        }
    }
    // Fixed text that depends on no field; the deadlines and the article quoted in it have to be
    // edited here if the instruction changes.
    s.Notes = u"....................................................\r\n"
              "(podpis pracodawcy lub osoby reprezentującej pracodawcę albo osoby upoważnionej do składania oświadczeń w imieniu "
              "pracodawcy)\r\n\r\nPOUCZENIE\r\nPracownik może w ciągu 14 dni od otrzymania świadectwa pracy wystąpić z wnioskiem do "
              "pracodawcy o sprostowanie świadectwa pracy. W razie nieuwzględnienia wniosku pracownikowi przysługuje, w ciągu 14 dni od "
              "zawiadomienia o odmowie sprostowania świadectwa pracy, prawo wystąpienia z żądaniem jego sprostowania do sądu pracy. W "
              "przypadku niezawiadomienia przez pracodawcę o odmowie sprostowania świadectwa pracy, żądanie sprostowania świadectwa pracy "
              "wnosi się do sądu pracy (art. 97 § 2¹ Kodeksu pracy)."_s;
    return s;
}

TPrintDocument CertificatePrintDocument(const TEmploymentCertificate& C)
{
    const QString range = DateRangeText(C.EmploymentFrom, C.EmploymentTo);
    TPrintDocument d = TPrintDocument::Make(CertificateTitle, C.PersonNames + u" - "_s + range, false);
    d.Footer = CertificateTitle + FormFooter;
    AddPrintSection(d, CertificatePrintSection(CertificateFields(C), C.IssueDate));

    TPrintSection remarks = TPrintSection::Make(RemarksTitle);
    remarks.AddPair(u"Ostatni okres zatrudnienia"_s, range);
    remarks.AddPair(u"Stosunek pracy ustał"_s, C.Ended ? u"tak"_s : u"nie - świadectwo wydaje się w dniu ustania"_s);
    AddRemarkColumns(remarks);
    AddRemarkRows(remarks, C.Warnings);
    // An empty list would leave the table without rows, so this one states that there are no
    // remarks; its number column stays blank.
    if (C.Warnings.isEmpty())
        remarks.AddRow({QString(), u"brak"_s});
    remarks.Notes = u"Świadectwo pracy wydaje się w dniu ustania stosunku pracy (art. 97 § 1¹ KP), a gdy nie jest to możliwe - w ciągu 7 "
                    "dni (przesyłka pocztowa albo doręczenie w inny sposób). Dane program pobrał z umów o pracę, nieobecności, urlopów i "
                    "tytułów potrąceń; pozostałe pola uzupełnij przed podpisaniem (rejestr świadectw: „Świadectwa pracy...” - zapis z "
                    "poprawioną treścią, numerem i dniem wystawienia)."_s;
    AddPrintSection(d, remarks);
    return d;
}

TPrintDocument SavedCertificatePrintDocument(const TSavedCertificate& C)
{
    const QString name = C.PersonName.trimmed();
    // With number SP/3/2024 the subtitle starts "nr SP/3/2024 - " followed by the name; without a
    // number it is the name alone. The range is appended only when there are periods to take it
    // from.
    QString subtitle = C.Number.isEmpty() ? name : Format(u"nr %s - %s"_s, C.Number, name);
    if (!C.Periods.isEmpty())
        subtitle += u" - "_s + C.RangeText();
    TPrintDocument d = TPrintDocument::Make(CertificateTitle, subtitle, false);
    d.Footer = CertificateTitle + (C.Number.isEmpty() ? QString() : u" nr "_s + C.Number) + FormFooter;
    AddPrintSection(d, CertificatePrintSection(C.Fields, C.IssueDate));
    // The section depends on Warnings alone, so the number of the corrected certificate is printed
    // only together with them. SaveCertificate does not store warnings; Recompute fills them in.
    if (!C.Warnings.isEmpty()) {
        TPrintSection remarks = TPrintSection::Make(RemarksTitle);
        if (C.CorrectsId != 0)
            remarks.AddPair(u"Sprostowanie świadectwa"_s, C.CorrectsNumber);
        AddRemarkColumns(remarks);
        AddRemarkRows(remarks, C.Warnings);
        AddPrintSection(d, remarks);
    }
    return d;
}
