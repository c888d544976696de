/*
 * Defines the tables and columns the payroll additions need, as numbered migration steps, and
 * registers those steps with the payroll migrator. Each step builds its SQL from shared column
 * helpers and runs it on the connection it is given. Later steps extend earlier ones: 21 alters
 * the bonus tables of 13, and 39 the component tables of 37, so the numbers must keep that order.
 * Within a step, a table is created before those whose foreign keys point at it. The CHECK and
 * UNIQUE constraints repeat in the database some of the rules that the model code validates.
 */
#include "payroll/additions/uPayrollAdditionsSchema.h"

#include "payroll/additions/uPpkDocumentRepository.h"

#include "payroll/storage/uPayrollSchema.h"
#include "payroll/storage/uPayrollSchemaText.h"

#include "payroll/additions/uPayrollBonusRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "payroll/additions/uPayrollBonus.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

namespace {

using namespace PayrollSchemaText;

// Creates the bonus types first, because premia refers to them by foreign key. The CHECK
// constraints limit the period code to 0-3 and the payment month to 1-12, so a row outside those
// ranges is refused even when it bypasses the model's validation.
void BonusesV13(TDbConnection& C)
{
    const TPlaceTypes T(C);
    // Builds a small column that starts at 1. It serves code columns such as rodzaj and yes/no
    // flags such as aktywny alike, so a new type is active and subject to both zus and pit unless
    // the insert says otherwise.
    const auto one = [&](const char* AName) { return Col(QString::fromLatin1(AName), T.Small, true, QStringLiteral("1")); };
    C.ExecSQL(CreateTable(T, QStringLiteral("premia_rodzaj"),
                          {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("nazwa"), T.Text(100), true), one("rodzaj"),
                           one("okres"), one("sposob"), Money(QStringLiteral("wartosc")), one("zmniejszana"), one("zus"), one("pit"),
                           one("aktywny"), Col(QStringLiteral("uwagi"), T.Text(500))},
                          Audit::Full,
                          {QStringLiteral("CONSTRAINT fk_premia_rodzaj_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           QStringLiteral("CONSTRAINT ck_premia_rodzaj_okres CHECK (okres BETWEEN 0 AND 3)")}));
    // The period the bonus is for (za_okres_od, za_okres_do) is stored apart from the month it is
    // paid in, so a bonus for the first quarter can be paid in April. The id_lista_plac column
    // defaults to 0 and has no foreign key, which lets a grant be stored before a payroll list
    // takes it.
    C.ExecSQL(CreateTable(T, QStringLiteral("premia"),
                          {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("id_premia_rodzaj"), T.Integer, true),
                           Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true), Col(QStringLiteral("za_okres_od"), T.Date, true),
                           Col(QStringLiteral("za_okres_do"), T.Date, true), Col(QStringLiteral("rok_wyplaty"), T.Small, true),
                           Col(QStringLiteral("miesiac_wyplaty"), T.Small, true),
                           Col(QStringLiteral("id_lista_plac"), T.Integer, true, QStringLiteral("0")), Money(QStringLiteral("kwota")),
                           Col(QStringLiteral("uwagi"), T.Text(500))},
                          Audit::Full,
                          {QStringLiteral("CONSTRAINT fk_premia_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           QStringLiteral("CONSTRAINT fk_premia_rodzaj FOREIGN KEY (id_premia_rodzaj) REFERENCES premia_rodzaj (id)"),
                           QStringLiteral("CONSTRAINT fk_premia_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
                           QStringLiteral("CONSTRAINT ck_premia_miesiac CHECK (miesiac_wyplaty BETWEEN 1 AND 12)")}));
    // Person first, then payment year and month: the order that suits a search for one person's
    // bonuses in one payroll month.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_premia_osoba ON premia (id_umowa_wykonawca, rok_wyplaty, miesiac_wyplaty)"));
    // The column definitions come from ComponentColumnsOfStep13, so the payroll item table gets
    // the set that belongs to this step and not columns of later ones.
    AddColumns(C, QStringLiteral("lista_plac_skladnik"), ComponentColumnsOfStep13(T).Definitions);
}

QString S(const char* AText) { return QString::fromUtf8(AText); }

// Creates the jubilee award tables: the company's thresholds, the start of a person's seniority,
// earlier periods of employment and the awards themselves. The shared person and company columns
// are built once and reused, so their type and name stay the same across the four tables.
void JubileeV14(TDbConnection& C)
{
    const TPlaceTypes T(C);
    const auto person = Col(S("id_umowa_wykonawca"), T.Integer, true);
    const auto company = Col(S("id_firma"), T.Integer, true);
    // One percentage per company and number of years; a second row for the same years breaks
    // uq_nagroda_prog.
    C.ExecSQL(CreateTable(T, S("nagroda_jubileuszowa_prog"),
                          {company, Col(S("lata"), T.Small, true), S("procent DECIMAL(9,2) DEFAULT 0 NOT NULL")}, Audit::Modified,
                          {S("CONSTRAINT fk_nagroda_prog_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           S("CONSTRAINT uq_nagroda_prog UNIQUE (id_firma, lata)")}));
    // At most one row per person, whatever the company. The staz_od date is left optional, so a
    // row may exist without a start date, unlike the periods in staz_okres, where both dates are
    // required.
    C.ExecSQL(CreateTable(T, S("pracownik_staz"), {company, person, Col(S("staz_od"), T.Date)}, Audit::Modified,
                          {S("CONSTRAINT fk_pracownik_staz_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
                           S("CONSTRAINT uq_pracownik_staz UNIQUE (id_umowa_wykonawca)")}));
    C.ExecSQL(CreateTable(T, S("staz_okres"),
                          {company, person, Col(S("data_od"), T.Date, true), Col(S("data_do"), T.Date, true),
                           Col(S("pracodawca"), T.Text(200)), Col(S("uwagi"), T.Text(500))},
                          Audit::Modified,
                          {S("CONSTRAINT fk_staz_okres_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)")}));
    C.ExecSQL(S("CREATE INDEX ix_staz_okres_osoba ON staz_okres (id_umowa_wykonawca, data_od)"));
    // The award keeps its own procent and podstawa beside kwota and has no reference to the
    // threshold table, so a later change of thresholds leaves stored awards as they were. The
    // unique key allows one award per person for a given number of years, for example a single one
    // for 20 years.
    C.ExecSQL(CreateTable(T, S("nagroda_jubileuszowa"),
                          {company, person, Col(S("lata"), T.Small, true), Col(S("data_nabycia"), T.Date, true),
                           S("procent DECIMAL(9,2) DEFAULT 0 NOT NULL"), Money(S("podstawa")), Money(S("kwota")),
                           Col(S("rok_wyplaty"), T.Small, true), Col(S("miesiac_wyplaty"), T.Small, true),
                           Col(S("id_lista_plac"), T.Integer, true, S("0")), Col(S("uwagi"), T.Text(500))},
                          Audit::Full,
                          {S("CONSTRAINT fk_nagroda_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           S("CONSTRAINT fk_nagroda_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
                           S("CONSTRAINT ck_nagroda_miesiac CHECK (miesiac_wyplaty BETWEEN 1 AND 12)"),
                           S("CONSTRAINT uq_nagroda_osoba_lata UNIQUE (id_umowa_wykonawca, lata)")}));
}

void JubileeSettingV19(TDbConnection& C)
{
    const TPlaceTypes T(C);
    // The unique key on id_firma makes this at most one settings row per company; a save therefore
    // has to update the existing row, not insert a second.
    C.ExecSQL(CreateTable(T, S("nagroda_jubileuszowa_ustawienia"),
                          {Col(S("id_firma"), T.Integer, true), SmallZero(T, S("z_dodatkami"))}, Audit::Modified,
                          {S("CONSTRAINT fk_nagroda_ustawienia_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           S("CONSTRAINT uq_nagroda_ustawienia UNIQUE (id_firma)")}));
}

// Extends the tables of step 13 with sales thresholds and absence rules, adds the sales register
// and then converts the old sickness flag. The conversion reads and writes columns added here, so
// it has to stay behind the first AddColumns.
void SalesBonusesV21(TDbConnection& C)
{
    const TPlaceTypes T(C);
    const auto one = [&](const char* AName) { return Col(S(AName), T.Small, true, S("1")); };
    // The defaults decide what existing bonus types become. The code columns start at 1, while
    // nieobecnosci starts at 0, an empty set of absence kinds; the conversion at the end
    // recognises types still to be converted by that 0.
    AddColumns(C, S("premia_rodzaj"),
               {one("prog_wartosc"), one("prog_tryb"), Money(S("limit_kwoty")), Col(S("nieobecnosci"), T.Integer, true, S("0")),
                one("nieobecnosci_sposob"), one("utrata_od_dni")});
    AddColumns(C, S("premia"), {Money(S("sprzedaz"))});
    // The unique key matches the model's rule that two thresholds of one type cannot start from
    // the same sales amount. Amounts are stored to the grosz, so thresholds must differ after
    // rounding.
    C.ExecSQL(CreateTable(T, S("premia_rodzaj_prog"),
                          {Col(S("id_premia_rodzaj"), T.Integer, true), Money(S("od_kwoty")), Money(S("wartosc"))}, Audit::None,
                          {S("CONSTRAINT fk_premia_prog_rodzaj FOREIGN KEY (id_premia_rodzaj) REFERENCES premia_rodzaj (id)"),
                           S("CONSTRAINT uq_premia_prog UNIQUE (id_premia_rodzaj, od_kwoty)")}));
    // Sales are entered for a range of days, both ends required, and not for a payroll month;
    // TBonusSales::AmountIn later takes the share that falls in a bonus period. The kwota column
    // has no sign check, in line with the validation, which accepts negative entries.
    C.ExecSQL(CreateTable(T, S("premia_sprzedaz"),
                          {Col(S("id_firma"), T.Integer, true), Col(S("id_umowa_wykonawca"), T.Integer, true),
                           Col(S("data_od"), T.Date, true), Col(S("data_do"), T.Date, true), Money(S("kwota")), one("zrodlo"),
                           Col(S("uwagi"), T.Text(500))},
                          Audit::Full,
                          {S("CONSTRAINT fk_premia_sprzedaz_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           S("CONSTRAINT fk_premia_sprzedaz_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
                           S("CONSTRAINT ck_premia_sprzedaz_zrodlo CHECK (zrodlo BETWEEN 1 AND 2)")}));
    C.ExecSQL(S("CREATE INDEX ix_premia_sprzedaz_osoba ON premia_sprzedaz (id_umowa_wykonawca, data_od)"));
    ConvertBonusSicknessFlags(C);
}

// Makes the company foreign key. The argument goes only into the constraint's name, so it may be
// shorter than the table's: "zfss_osw" gives fk_zfss_osw_firma for the table zfss_oswiadczenie. It
// must differ between tables so that constraint names do not collide.
QString FirmaKey(const char* ATable)
{
    return QStringLiteral("CONSTRAINT fk_%1_firma FOREIGN KEY (id_firma) REFERENCES firma (id)").arg(QString::fromLatin1(ATable));
}

// Unlike FirmaKey, this takes the complete constraint name and adds no prefix or suffix.
QString PersonKey(const char* AName)
{
    return QStringLiteral("CONSTRAINT %1 FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)").arg(QString::fromLatin1(AName));
}

// Creates the social fund tables: the fund's year, its entries, the kinds of benefit with their
// income thresholds, the income declarations and the benefits granted. The kinds must come before
// zfss_prog and zfss_swiadczenie, which refer to them.
void CreateSocialFundTables(TDbConnection& C)
{
    const TPlaceTypes T(C);
    const QString firma = Col(QStringLiteral("id_firma"), T.Integer, true);
    const QString person = Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true);
    const QString year = Col(QStringLiteral("rok"), T.Small, true);
    const QString notes = Col(QStringLiteral("uwagi"), T.Text(500));
    const auto one = [&](const char* AName) { return Col(QString::fromLatin1(AName), T.Small, true, QStringLiteral("1")); };
    // One row per company and year. The etaty column has two decimals because jobs are counted in
    // fractions: ten full-time and one half-time employee make 10.50.
    C.ExecSQL(CreateTable(T, QStringLiteral("zfss_rok"),
                          {firma, year, one("tworzy_fundusz"), Money(QStringLiteral("podstawa")), Money(QStringLiteral("odpis_na_etat")),
                           QStringLiteral("etaty DECIMAL(9,2) DEFAULT 0 NOT NULL"), Money(QStringLiteral("zwiekszenia")),
                           Money(QStringLiteral("saldo_poczatkowe")), notes},
                          Audit::Full, {FirmaKey("zfss_rok"), QStringLiteral("CONSTRAINT uq_zfss_rok UNIQUE (id_firma, rok)")}));
    // Here rodzaj has no default and must lie within 1-3, so an insert that leaves it out fails
    // instead of landing under some kind unnoticed.
    C.ExecSQL(CreateTable(T, QStringLiteral("zfss_zapis"),
                          {firma, year, Col(QStringLiteral("rodzaj"), T.Small, true), Col(QStringLiteral("data_zapisu"), T.Date, true),
                           Money(QStringLiteral("kwota")), Col(QStringLiteral("opis"), T.Text(200))},
                          Audit::Created, {FirmaKey("zfss_zapis"), QStringLiteral("CONSTRAINT ck_zfss_zapis_rodzaj CHECK (rodzaj BETWEEN 1 AND 3)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_zfss_zapis_rok ON zfss_zapis (id_firma, rok)"));
    // Both forma and bez_oswiadczenia are codes starting at 1. The second takes 1 or 2 by its
    // CHECK, so it must not be written as a 0/1 flag.
    C.ExecSQL(CreateTable(T, QStringLiteral("zfss_rodzaj"),
                          {firma, Col(QStringLiteral("nazwa"), T.Text(100), true), one("forma"), one("bez_oswiadczenia"), one("aktywny"), notes},
                          Audit::Full,
                          {FirmaKey("zfss_rodzaj"), QStringLiteral("CONSTRAINT ck_zfss_rodzaj_forma CHECK (forma BETWEEN 1 AND 4)"),
                           QStringLiteral("CONSTRAINT ck_zfss_rodzaj_bez_osw CHECK (bez_oswiadczenia BETWEEN 1 AND 2)")}));
    C.ExecSQL(CreateTable(T, QStringLiteral("zfss_prog"),
                          {Col(QStringLiteral("id_zfss_rodzaj"), T.Integer, true), Money(QStringLiteral("dochod_do")), Money(QStringLiteral("kwota"))},
                          Audit::None,
                          {QStringLiteral("CONSTRAINT fk_zfss_prog_rodzaj FOREIGN KEY (id_zfss_rodzaj) REFERENCES zfss_rodzaj (id)")}));
    // A person has at most one declaration a year, so a corrected income replaces the figures in
    // the existing row.
    C.ExecSQL(CreateTable(T, QStringLiteral("zfss_oswiadczenie"),
                          {firma, person, year, Col(QStringLiteral("data_zlozenia"), T.Date, true), Money(QStringLiteral("dochod_na_osobe")),
                           one("liczba_osob"), notes},
                          Audit::Full,
                          {FirmaKey("zfss_osw"), PersonKey("fk_zfss_osw_wykonawca"),
                           QStringLiteral("CONSTRAINT uq_zfss_osw_osoba_rok UNIQUE (id_umowa_wykonawca, rok)")}));
    // The benefit stores its own forma next to the reference to its kind, so changing the form of
    // the kind does not rewrite benefits already granted. No unique key covers person and year,
    // since one person may receive several benefits in a year.
    C.ExecSQL(CreateTable(T, QStringLiteral("zfss_swiadczenie"),
                          {firma, Col(QStringLiteral("id_zfss_rodzaj"), T.Integer, true), person, one("forma"), Money(QStringLiteral("kwota")),
                           Col(QStringLiteral("data_przyznania"), T.Date, true), Col(QStringLiteral("rok_wyplaty"), T.Small, true),
                           Col(QStringLiteral("miesiac_wyplaty"), T.Small, true), Col(QStringLiteral("id_lista_plac"), T.Integer, true, QStringLiteral("0")),
                           notes},
                          Audit::Full,
                          {FirmaKey("zfss_sw"), QStringLiteral("CONSTRAINT fk_zfss_sw_rodzaj FOREIGN KEY (id_zfss_rodzaj) REFERENCES zfss_rodzaj (id)"),
                           PersonKey("fk_zfss_sw_wykonawca"), QStringLiteral("CONSTRAINT ck_zfss_sw_forma CHECK (forma BETWEEN 1 AND 4)"),
                           QStringLiteral("CONSTRAINT ck_zfss_sw_miesiac CHECK (miesiac_wyplaty BETWEEN 1 AND 12)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_zfss_sw_osoba ON zfss_swiadczenie (id_umowa_wykonawca, rok_wyplaty, miesiac_wyplaty)"));
}

// Holds one non-negative amount per person and year, taken over from the payroll program used
// before. It is a table of its own, so a person without such an amount simply has no row.
void CreateSocialFundPreviousTable(TDbConnection& C)
{
    const TPlaceTypes T(C);
    C.ExecSQL(CreateTable(T, QStringLiteral("zfss_poprzedni_program"),
                          {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true),
                           Col(QStringLiteral("rok"), T.Small, true), Money(QStringLiteral("kwota")), Col(QStringLiteral("uwagi"), T.Text(500))},
                          Audit::Full,
                          {FirmaKey("zfss_pp"), PersonKey("fk_zfss_pp_wykonawca"),
                           QStringLiteral("CONSTRAINT uq_zfss_pp_osoba_rok UNIQUE (id_umowa_wykonawca, rok)"),
                           QStringLiteral("CONSTRAINT ck_zfss_pp_kwota CHECK (kwota >= 0)")}));
}

// Creates the dictionary of pay components and the components attached to employment contracts.
// The dictionary comes first because the contract rows refer to it.
void PayComponentsV37(TDbConnection& C)
{
    const TPlaceTypes T(C);
    const auto one = [&](const char* AName) { return Col(S(AName), T.Small, true, S("1")); };
    // The CHECK admits kinds 2 to 5 only, so kind 1 cannot be put in the dictionary. Names are
    // unique within a company; two companies may use the same one.
    C.ExecSQL(CreateTable(T, S("pelvan_skladnik"),
                          {Col(S("id_firma"), T.Integer, true), Col(S("nazwa"), T.Text(100), true), Col(S("rodzaj"), T.Small, true),
                           Money(S("kwota")), SmallZero(T, S("staly")), one("zus"), one("pit"), SmallZero(T, S("chorobowe")), one("aktywny"),
                           Col(S("uwagi"), T.Text(500))},
                          Audit::Full,
                          {S("CONSTRAINT fk_pelvan_skladnik_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           S("CONSTRAINT ck_pelvan_skladnik_rodzaj CHECK (rodzaj BETWEEN 2 AND 5)"),
                           S("CONSTRAINT uq_pelvan_skladnik_nazwa UNIQUE (id_firma, nazwa)")}));
    // Either date may be left empty, which allows a component without a fixed start or end. There
    // is no id_firma, as the company follows from the contract and the dictionary entry. The two
    // foreign keys also block deleting a contract or a dictionary entry while a row here still
    // uses it.
    C.ExecSQL(CreateTable(T, S("umowa_o_prace_skladnik"),
                          {Col(S("id_umowa_o_prace"), T.Integer, true), Col(S("id_pelvan_skladnik"), T.Integer, true), Money(S("kwota")),
                           Col(S("data_od"), T.Date), Col(S("data_do"), T.Date), Col(S("uwagi"), T.Text(500))},
                          Audit::NoVersion,
                          {S("CONSTRAINT fk_umowa_o_prace_skladnik_umowa FOREIGN KEY (id_umowa_o_prace) REFERENCES umowa_o_prace (id)"),
                           S("CONSTRAINT fk_umowa_o_prace_skladnik_slownik FOREIGN KEY (id_pelvan_skladnik) REFERENCES pelvan_skladnik (id)")}));
    // The first index serves reading and deleting by contract, the second finding the contracts
    // that use a dictionary entry.
    C.ExecSQL(S("CREATE INDEX ix_umowa_o_prace_skladnik_umowa ON umowa_o_prace_skladnik (id_umowa_o_prace)"));
    C.ExecSQL(S("CREATE INDEX ix_umowa_o_prace_skladnik_slownik ON umowa_o_prace_skladnik (id_pelvan_skladnik)"));
}

// Written as plain SQL because the key is the pair (id_firma, zakres) and not the id column that
// the other tables here are referred to by. The primary key and the CHECK together allow two marks
// per company at most, one for each zakres, so inserting the same mark again fails.
void StarterMarksV38(TDbConnection& C)
{
    const TPlaceTypes T(C);
    C.ExecSQL(S("CREATE TABLE pelvan_start (") + Col(S("id_firma"), T.Integer, true) + S(", ") + Col(S("zakres"), T.Small, true) + S(", ") +
              Col(S("utworzyl"), T.Text(100)) + S(", ") + Col(S("data_utworzenia"), T.Date) +
              S(", CONSTRAINT ck_pelvan_start_zakres CHECK (zakres BETWEEN 1 AND 2), CONSTRAINT pk_pelvan_start PRIMARY KEY (id_firma, zakres))"));
}

// Adds percentage components to the tables of step 37. Existing entries get sposob 1 and zero
// percentages, so their stored amounts are not touched.
void PercentComponentsV39(TDbConnection& C)
{
    const TPlaceTypes T(C);
    // A whole column definition, name included, shared so that the dictionary and the contract
    // rows hold the percentage with the same precision.
    const QString percent = S("procent DECIMAL(9,2) DEFAULT 0 NOT NULL");
    AddColumns(C, S("pelvan_skladnik"),
               {Col(S("sposob"), T.Small, true, S("1")), percent, SmallZero(T, S("staz_od_lat")), S("procent_max DECIMAL(9,2) DEFAULT 0 NOT NULL")});
    AddColumns(C, S("umowa_o_prace_skladnik"), {percent});
}

// Creates the yearly settings and the benefits of the holiday allowance. Settings are kept per
// company and year, so the amount for a full-time job can change from one year to the next without
// affecting earlier ones.
void CreateHolidayBenefitTables(TDbConnection& C)
{
    const TPlaceTypes T(C);
    C.ExecSQL(CreateTable(T, QStringLiteral("swiadczenie_urlopowe_ustawienia"),
                          {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("rok"), T.Small, true),
                           SmallZero(T, QStringLiteral("wyplaca")), Money(QStringLiteral("kwota_etat"))},
                          Audit::Modified,
                          {FirmaKey("swiadczenie_urlopowe_ust"), QStringLiteral("CONSTRAINT uq_swiadczenie_urlopowe_ust UNIQUE (id_firma, rok)")}));
    // The unique key allows one benefit per person for a given rok. That year is separate from
    // rok_wyplaty, so a benefit for 2024 paid in January 2025 still counts as the one for 2024.
    C.ExecSQL(CreateTable(T, QStringLiteral("swiadczenie_urlopowe"),
                          {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true),
                           Col(QStringLiteral("rok"), T.Small, true), Col(QStringLiteral("urlop_od"), T.Date, true), Money(QStringLiteral("kwota")),
                           Col(QStringLiteral("rok_wyplaty"), T.Small, true), Col(QStringLiteral("miesiac_wyplaty"), T.Small, true),
                           Col(QStringLiteral("id_lista_plac"), T.Integer, true, QStringLiteral("0")), Col(QStringLiteral("uwagi"), T.Text(500))},
                          Audit::Full,
                          {FirmaKey("swiadczenie_urlopowe"), PersonKey("fk_swiadczenie_urlopowe_osoba"),
                           QStringLiteral("CONSTRAINT ck_swiadczenie_urlopowe_miesiac CHECK (miesiac_wyplaty BETWEEN 1 AND 12)"),
                           QStringLiteral("CONSTRAINT uq_swiadczenie_urlopowe_osoba_rok UNIQUE (id_umowa_wykonawca, rok)")}));
}

} // namespace

// Touches only types with the old flag set and no absence kinds yet. A second run therefore leaves
// types alone once they have a non-empty mask, and types that were not reduced keep 0, meaning no
// absence lowers them.
void ConvertBonusSicknessFlags(TDbConnection& AConnection)
{
    TDbQuery q(AConnection, QStringLiteral("UPDATE premia_rodzaj SET nieobecnosci = :maska, nieobecnosci_sposob = 1 "
                                           "WHERE zmniejszana = 1 AND nieobecnosci = 0"));
    // The mask is computed from the same default set that a new bonus type gets, so converted and
    // new types follow the same absence rules.
    SetParamInt(q, QStringLiteral("maska"), BonusAbsenceKindsToDb(DefaultBonusAbsenceKinds()));
    q.ExecSQL();
}

// Pairs each step number with its description and function. A number identifies its step in
// databases already migrated, so a further change needs a new number and not an edit of an
// existing step.
void AddPayrollAdditionsSteps()
{
    AddPayrollMigrationStep(13, "premie (rodzaje i przyznane, okres premii w składniku listy płac)", BonusesV13);
    AddPayrollMigrationStep(14, "nagrody jubileuszowe (progi, staż, wypłaty)", JubileeV14);
    AddPayrollMigrationStep(19, "podstawa nagrody jubileuszowej z dodatkami", JubileeSettingV19);
    AddPayrollMigrationStep(21, "premie od sprzedaży (progi, rejestr sprzedaży) i nieobecności w premiach", SalesBonusesV21);
    AddPayrollMigrationStep(22, "zakładowy fundusz świadczeń socjalnych (fundusz, regulamin, oświadczenia, świadczenia)", CreateSocialFundTables);
    AddPayrollMigrationStep(25, "świadczenie urlopowe pracodawcy bez ZFŚS", CreateHolidayBenefitTables);
    AddPayrollMigrationStep(26, "dokumenty PPK i zwroty wpłat", CreatePpkDocumentsV26);
    AddPayrollMigrationStep(35, "zwolnienie świadczeń z ZFŚS wykorzystane u poprzedniego programu", CreateSocialFundPreviousTable);
    AddPayrollMigrationStep(37, "słownik składników wynagrodzenia i składniki stałe umów o pracę", PayComponentsV37);
    AddPayrollMigrationStep(38, "znacznik składników i rodzajów premii startowych firmy", StarterMarksV38);
    AddPayrollMigrationStep(39, "składniki procentowe (% wynagrodzenia zasadniczego, % za lata stażu)", PercentComponentsV39);
}
