// The field catalogs, header matching, remembered columns and templates of the payroll import.

#include "payroll/import/uPayrollImportFields.h"

#include "payroll/import/uPayrollTableFile.h"
#include "payroll/model/uCivilContract.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Checks the path of a payroll import from field catalog to column mapping: the catalog lists a
// kind's fields, AutoMap pairs them with a file's headers, and the result can be remembered as
// text and recalled for the same headers. A mapping is indexed by field position and holds a file
// column, or -1 for none. ColumnOf looks a field up by key, which must exist in the catalog, since
// IndexOf gives -1 for an unknown key. The last test closes the circle by saving each template,
// loading it and mapping its headers.
int ColumnOf(TPayrollImportKind AKind, const TPayrollImportMapping& AMapping, const char* AKey)
{
    return AMapping[TPayrollImportFields::IndexOf(AKind, QString::fromLatin1(AKey))];
}

TEST(PayrollImportFieldsTest, CatalogsOfTheKinds)
{
    // Adding or removing a catalog field means changing its count here. KEDU is not a table kind,
    // so its catalog is empty.
    const struct {
        TPayrollImportKind Kind;
        int Count;
    } sizes[] = {{pikEmployees, 34}, {pikWages, 22}, {pikOpenings, 23}, {pikAbsences, 8}, {pikKedu, 0}};
    for (const auto& s : sizes) {
        const TPayrollImportFieldList fields = TPayrollImportFields::ForKind(s.Kind);
        EXPECT_EQ(fields.size(), s.Count) << ImportKindCaption(s.Kind).toStdString();
        QSet<QString> keys;
        for (const TPayrollImportField& f : fields)
            keys.insert(f.Key);
        EXPECT_EQ(keys.size(), fields.size()) << "a key is unique within a kind";
        // The empty KEDU catalog has no element to index. The other four kinds share the same
        // leading fields, with pesel at 0 and the first name at 2.
        if (s.Count > 0) {
            EXPECT_EQ(fields[0].Key, QStringLiteral("pesel"));
            EXPECT_EQ(fields[2].Caption, QString::fromUtf8("Imię"));
        }
    }
    const TPayrollImportFieldList employees = TPayrollImportFields::ForKind(pikEmployees);
    EXPECT_TRUE(employees[1].Required && employees[2].Required);
    // The field at position 1 is required for employees but optional for wages.
    EXPECT_FALSE(TPayrollImportFields::ForKind(pikWages)[1].Required);
    // The sample PESEL is valid and belongs to the sample birth date.
    const QString pesel = employees[0].Example;
    TDateTime born = 0;
    EXPECT_TRUE(IsValidPesel(pesel) && PeselBirthDate(pesel, born));
    // The birth date decoded from the sample PESEL is compared as text with the sample of another
    // field, so changing either sample requires changing the other.
    EXPECT_EQ(ToQDate(born).toString(QStringLiteral("yyyy-MM-dd")), employees[TPayrollImportFields::IndexOf(pikEmployees, QStringLiteral("data_urodzenia"))].Example);
    EXPECT_EQ(TPayrollImportFields::IndexOf(pikWages, QStringLiteral("Okres")), -1) << "keys are case-sensitive";
    EXPECT_EQ(TPayrollImportFields::ForKind(pikOpenings)[TPayrollImportFields::IndexOf(pikOpenings, QStringLiteral("przychod_autorskie"))].FieldType, iftAmount);
    EXPECT_FALSE(IsTableKind(pikKedu));
    EXPECT_TRUE(ImportTemplateFileName(pikKedu).isEmpty());
    EXPECT_EQ(ImportTemplateFileName(pikAbsences), QString::fromUtf8("Szablon - nieobecności.csv"));
    EXPECT_EQ(TPayrollImportFields::ColumnsKey(pikWages), QString::fromUtf8("Pelvan i płace\\Import z innego programu - kolumny - historia wynagrodzeń"));
}

TEST(PayrollImportFieldsTest, HeadersMapByCaptionThenAlias)
{
    EXPECT_EQ(TPayrollImportFields::Normalize(QString::fromUtf8("Składniki zmienne do średniej urlopowej")), QStringLiteral("skladnikizmiennedosredniejurlopowej"));
    // Spaces, case, underscores and Polish letters are levelled, but the percent sign survives.
    EXPECT_EQ(TPayrollImportFields::Normalize(QString::fromUtf8("Przychód z kosztami 50%")), QStringLiteral("przychodzkosztami50%"));
    EXPECT_EQ(TPayrollImportFields::Normalize(QStringLiteral("nr_domu")), QStringLiteral("nrdomu"));

    // Columns 1 and 3 both normalize to "nazwisko", and the first name is matched despite its
    // capitals.
    const TPayrollImportMapping m =
        TPayrollImportFields::AutoMap(pikEmployees, {QStringLiteral("Nr PESEL"), QStringLiteral("nazwisko"), QString::fromUtf8("IMIĘ"), QStringLiteral("Nazwisko")});
    EXPECT_EQ(ColumnOf(pikEmployees, m, "pesel"), 0) << "by the alias nrpesel";
    EXPECT_EQ(ColumnOf(pikEmployees, m, "nazwisko"), 1) << "the first of two alike takes it";
    EXPECT_EQ(ColumnOf(pikEmployees, m, "imie"), 2);
    // The second surname column must not be assigned to some other field either.
    EXPECT_FALSE(m.contains(3));

    const TPayrollImportMapping alias = TPayrollImportFields::AutoMap(pikEmployees, {QStringLiteral("Imie pracownika")});
    EXPECT_EQ(ColumnOf(pikEmployees, alias, "imie"), 0);
    // The caption pass runs first: "Numer umowy" goes to its field though the alias "numer" stands before it.
    const TPayrollImportMapping caption = TPayrollImportFields::AutoMap(pikEmployees, {QStringLiteral("Numer"), QStringLiteral("Numer umowy")});
    EXPECT_EQ(ColumnOf(pikEmployees, caption, "numer"), 1) << "the caption beats an alias";
    EXPECT_EQ(ColumnOf(pikEmployees, caption, "nr_domu"), -1) << "numer is no alias of the house number";

    const TPayrollImportMapping period = TPayrollImportFields::AutoMap(pikWages, {QStringLiteral("PESEL"), QStringLiteral("Okres")});
    EXPECT_EQ(ColumnOf(pikWages, period, "okres"), 1);
    // The period can be met in two ways: by one "Okres" column, or by "Rok" and "Miesiąc"
    // together, as the next check shows.
    EXPECT_TRUE(TPayrollImportFields::MissingRequired(pikWages, period).isEmpty());
    EXPECT_TRUE(TPayrollImportFields::MissingRequired(pikWages, TPayrollImportFields::AutoMap(pikWages, {QStringLiteral("PESEL"), QStringLiteral("Rok"), QString::fromUtf8("Miesiąc")})).isEmpty());
    // A year without a month does not complete the period, so the gap is reported as one entry
    // naming both ways to fill it, after the missing PESEL.
    EXPECT_EQ(TPayrollImportFields::MissingRequired(pikWages, TPayrollImportFields::AutoMap(pikWages, {QStringLiteral("Rok")})),
              (QStringList{QStringLiteral("PESEL"), QString::fromUtf8("Okres (RRRR-MM) albo Rok i Miesiąc")}));
    // An empty mapping is accepted and counts as nothing mapped, so the required fields are listed
    // by caption.
    EXPECT_EQ(TPayrollImportFields::MissingRequired(pikAbsences, {}),
              (QStringList{QStringLiteral("PESEL"), QString::fromUtf8("Rodzaj nieobecności (nazwa albo kod ZUS)"), QStringLiteral("Data od")}));
    EXPECT_TRUE(TPayrollImportFields::MissingRequired(pikKedu, {}).isEmpty());
}

TEST(PayrollImportFieldsTest, RememberedColumnsPerHeaderSet)
{
    const QStringList headers{QStringLiteral("Nr PESEL"), QStringLiteral("Zarobki")};
    // The signature joins the normalized headers in file order, so a change of case or spacing
    // still finds the remembered set.
    EXPECT_EQ(TPayrollImportFields::HeaderSignature(headers), QStringLiteral("nrpesel|zarobki"));
    // Each field starts at -1, unmapped, because 0 is a real column.
    TPayrollImportMapping m(TPayrollImportFields::ForKind(pikWages).size(), -1);
    m[0] = 0;
    m[TPayrollImportFields::IndexOf(pikWages, QStringLiteral("stale"))] = 1;
    m[TPayrollImportFields::IndexOf(pikWages, QStringLiteral("zmienne"))] = 5; // outside the file: not stored
    QString stored = TPayrollImportFields::RememberColumns(QString(), pikWages, headers, m);
    // A set takes one line: the signature, a tab, then key=column pairs. With two headers the
    // valid columns are 0 and 1, so zmienne=5 is left out. Storing keys rather than field
    // positions ties a pair to its field by name.
    EXPECT_EQ(stored, QStringLiteral("nrpesel|zarobki\tpesel=0,stale=1"));

    TPayrollImportMapping recalled;
    // A damaged line before the set, a Windows line end and an extra tab-separated part after it
    // must not prevent the recall.
    ASSERT_TRUE(TPayrollImportFields::RecallColumns(QStringLiteral("zepsute\r\n") + stored + QStringLiteral("\tx"), pikWages, headers, recalled));
    EXPECT_EQ(recalled[0], 0);
    EXPECT_EQ(ColumnOf(pikWages, recalled, "stale"), 1);
    EXPECT_EQ(ColumnOf(pikWages, recalled, "zmienne"), -1);
    EXPECT_FALSE(TPayrollImportFields::RecallColumns(stored, pikWages, {QStringLiteral("Zarobki"), QStringLiteral("Nr PESEL")}, recalled))
        << "another order is another set";
    // A file without headers matches no set.
    EXPECT_FALSE(TPayrollImportFields::RecallColumns(stored, pikWages, {}, recalled));
    // Of the four pairs only the last is usable: x is no number, nieznany is no field of this
    // kind, and 1=2 is no column. The recall still succeeds, with the skipped fields unmapped.
    ASSERT_TRUE(TPayrollImportFields::RecallColumns(QStringLiteral("nrpesel|zarobki\tpesel=x,nieznany=1,stale=1=2,zmienne=1"), pikWages, headers, recalled));
    EXPECT_EQ(recalled[0], -1);
    EXPECT_EQ(ColumnOf(pikWages, recalled, "zmienne"), 1) << "damaged entries are skipped, the others kept";

    // A set remembered without any column is still remembered.
    const QString empty = TPayrollImportFields::RememberColumns(QString(), pikWages, headers, {});
    EXPECT_EQ(empty, QStringLiteral("nrpesel|zarobki\t"));
    // The result tells whether the header set was found, not whether it holds a column, so a
    // caller can tell an empty choice from an unknown file.
    EXPECT_TRUE(TPayrollImportFields::RecallColumns(empty, pikWages, headers, recalled));
    EXPECT_FALSE(recalled.contains(0) || recalled.contains(1));

    // Newest first, twenty sets at most, a known set moved to the front.
    QString many;
    // Twenty-one sets, 0 to 20, go in one after another, each call taking the text returned by the
    // last. The limit of twenty drops kolumna0, which leaves kolumna20 in front and kolumna1 at
    // the end.
    for (int i = 0; i < 21; ++i)
        many = TPayrollImportFields::RememberColumns(many, pikWages, {QStringLiteral("kolumna%1").arg(i)}, {0});
    QStringList lines = many.split(u'\n');
    EXPECT_EQ(lines.size(), 20);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("kolumna20\t")));
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("kolumna1\t"))) << "the oldest set fell away";
    // Remembering a known set again replaces its line: the old column is gone and the count stays
    // at twenty.
    lines = TPayrollImportFields::RememberColumns(many, pikWages, {QStringLiteral("kolumna5")}, {}).split(u'\n');
    EXPECT_EQ(lines.size(), 20);
    EXPECT_EQ(lines.front(), QStringLiteral("kolumna5\t"));
    // The moved set must not also remain at its former place.
    EXPECT_EQ(lines.filter(QStringLiteral("kolumna5\t")).size(), 1);
}

TEST(PayrollImportFieldsTest, TemplatesMapEveryColumnByCaption)
{
    TTempDir dir;
    // KEDU is left out because it has no template; the last check of this test covers its refusal.
    for (const TPayrollImportKind kind : {pikEmployees, pikWages, pikOpenings, pikAbsences}) {
        const QString path = dir.FilePath(ImportTemplateFileName(kind));
        TPayrollImportFields::SaveTemplate(kind, path);
        // Loading through the import's own reader shows that a saved template can be read back
        // with its captions intact.
        const TPayrollTableFile t = TPayrollTableFile::LoadFromFile(path);
        EXPECT_EQ(t.Headers, TPayrollImportFields::Captions(kind));
        const TPayrollImportMapping m = TPayrollImportFields::AutoMap(kind, t.Headers);
        // The template's columns stand in catalog order, so field f must map to column f. Two
        // captions that normalize alike would break this, since the first column would take the
        // match.
        for (qsizetype f = 0; f < m.size(); ++f)
            EXPECT_EQ(m[f], f) << ImportKindCaption(kind).toStdString() << " field " << f;
        // Employees and absences have three sample rows, the other kinds one.
        EXPECT_EQ(t.RowCount(), kind == pikEmployees || kind == pikAbsences ? 3 : 1);
    }
    const QList<QStringList> employees = TPayrollImportFields::SampleRows(pikEmployees);
    // Here kind is the position of the "wiersz" column, not an import kind as in the loop above.
    const int kind = TPayrollImportFields::IndexOf(pikEmployees, QStringLiteral("wiersz"));
    EXPECT_EQ(employees[0][kind], QStringLiteral("umowa"));
    EXPECT_EQ(employees[2][kind], QStringLiteral("zmiana"));
    EXPECT_EQ(employees[2][TPayrollImportFields::IndexOf(pikEmployees, QStringLiteral("kwota"))], QStringLiteral("8000"));
    // The sample row for a change carries the new amount but leaves the surname blank, showing
    // that such a row need not repeat it.
    EXPECT_TRUE(employees[2][TPayrollImportFields::IndexOf(pikEmployees, QStringLiteral("nazwisko"))].isEmpty());
    // This sample gives the absence as a ZUS code, one of the two forms that the field's caption
    // allows.
    EXPECT_EQ(TPayrollImportFields::SampleRows(pikAbsences)[1][TPayrollImportFields::IndexOf(pikAbsences, QStringLiteral("rodzaj"))], QStringLiteral("313"));
    // Saving a template for KEDU fails with a message for the user instead of writing a file with
    // no columns.
    EXPECT_EQ(MessageOf([&] { TPayrollImportFields::SaveTemplate(pikKedu, dir.FilePath(QStringLiteral("k.csv"))); }),
              QString::fromUtf8("Plik KEDU tworzy Płatnik albo program płacowy - bez szablonu."));
}

} // namespace
