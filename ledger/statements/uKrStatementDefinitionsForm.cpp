/*
 * Shows the built-in positions of one statement structure and part in a grid that cannot be
 * edited, and reports in the status line whether their definitions hold together. The two combo
 * boxes are the state: Structure() and Part() translate their indexes, LoadRecords fetches the
 * matching positions, and RefreshPositions reloads the grid, the count and the check. The list of
 * parts depends on the structure, so a change of structure has to refill the parts before the
 * positions are refreshed.
 */
#include "ledger/statements/uKrStatementDefinitionsForm.h"

#include "ledger/statements/uKrStatementCalculator.h"
#include "ledger/statements/uKrStatementDefinitions.h"
#include "ledger/statements/uKrStatementExtraCalculator.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QSignalBlocker>

namespace {

// The order has to follow the AddGridColumn calls in the constructor. kdcNr holds index 0, for
// which the constructor makes no such call, so kdcSymbol is 1.
enum TKrStDefColumn { kdcNr, kdcSymbol, kdcName, kdcElement, kdcLevel, kdcSide, kdcFormula, kdcRequired };

// The combo index is an index into this array, while SetStructure casts the enum value straight to
// that index. The order here must therefore equal the numeric order of the enum.
const TKrStatementStructure KrStDefStructures[] = {kssMicro, kssSmall, kssOther, kssNonProfit};

} // namespace

TfrmKrStatementDefinitions::TfrmKrStatementDefinitions(QWidget* AOwner, TKrStatementStructure AStructure,
                                                       TKrStatementPart APart)
    : TAppRecordListForm(AOwner, QStringLiteral("Definicje sprawozdania finansowego"),
                         QStringLiteral("Pozycje bilansu i rachunku zysków i strat z formułami (znaczniki kont S_12_1)"))
{
    resize(1120, 600);
    QStringList structures;
    for (const TKrStatementStructure s : KrStDefStructures)
        structures << KrStatementStructureCaption(s);
    FStructureCombo = AddCombo(Tools(), QStringLiteral("Struktura:"), structures, 300);
    // Left empty here, because its items depend on the structure; FillParts supplies them.
    FPartCombo = AddCombo(Tools(), QStringLiteral("Część:"), {}, 260);
    FSummary = AddSummaryLabel(Tools());

    TGridTableView* view = AddListGrid(360);
    AddGridColumn(view, QStringLiteral("Symbol"), TGridValueType::String, 80);
    AddGridColumn(view, QStringLiteral("Pozycja"), TGridValueType::String, 380);
    AddGridColumn(view, QStringLiteral("Element XML"), TGridValueType::String, 150);
    AddGridColumn(view, QStringLiteral("Poziom"), TGridValueType::Integer, 50);
    AddGridColumn(view, QStringLiteral("Strona"), TGridValueType::String, 80);
    AddGridColumn(view, QStringLiteral("Formuła"), TGridValueType::String, 260);
    AddGridColumn(view, QStringLiteral("Obowiązkowa"), TGridValueType::String, 80);
    AddLabel(Body(),
             QStringLiteral("Formuła: M(wzory) - suma kont najniższego poziomu ze znacznikiem S_12_1 pasującym do wzoru "
                            "(„kod*” - kod i kody szczegółowe, „~kod*” - część kodu po „_”), CH - suma podpozycji, "
                            "@X - pozycja X, RZIS - wynik netto rachunku zysków i strat. Części dodatkowe: SO / SZ - saldo "
                            "Wn-Ma na początek / koniec roku, OW / OM - obroty Wn / Ma, PW / PR - wpływy / wydatki środków "
                            "pieniężnych według kont przeciwstawnych, ZN / SN - zysk / strata netto, T(X) - pozycja X z "
                            "modułu CIT; wzory: „;” - albo, „&” - i, „!” - nie, „#numer*” - numer konta."),
             true);
    // Only looks: a row opens nothing.
    FinishList(kdcName, nullptr);

    // Runs after the grid and the summary label exist, since it fills both, and before the
    // connections, so the first fill happens once.
    SetStructure(AStructure, APart);
    connect(FStructureCombo, &QComboBox::currentIndexChanged, this, [this] {
        // Part() still reads the old FParts at this point, so the part chosen so far is handed
        // over and kept if the new structure has it.
        FillParts(Part());
        RefreshPositions();
    });
    connect(FPartCombo, &QComboBox::currentIndexChanged, this, [this] { RefreshPositions(); });
}

void TfrmKrStatementDefinitions::Execute(TKrStatementStructure AStructure, TKrStatementPart APart)
{
    EnsureAppTheme();
    TfrmKrStatementDefinitions form(nullptr, AStructure, APart);
    form.exec();
}

TKrStatementStructure TfrmKrStatementDefinitions::Structure() const
{
    const int i = FStructureCombo->currentIndex();
    // With no selection the index is -1, and kssSmall stands in.
    return i >= 0 && i < static_cast<int>(std::size(KrStDefStructures)) ? KrStDefStructures[i] : kssSmall;
}

TKrStatementPart TfrmKrStatementDefinitions::Part() const
{
    const int i = FPartCombo->currentIndex();
    return i >= 0 && i < FParts.size() ? FParts.at(i) : kspBalance;
}

void TfrmKrStatementDefinitions::SetStructure(TKrStatementStructure AStructure, TKrStatementPart APart)
{
    {
        // Without the blocker the handler would refill and reload for the old part, and the two
        // calls below would then do it again.
        const QSignalBlocker block(FStructureCombo);
        FStructureCombo->setCurrentIndex(static_cast<int>(AStructure));
    }
    FillParts(APart);
    RefreshPositions();
}

void TfrmKrStatementDefinitions::FillParts(TKrStatementPart AKeep)
{
    // Clearing and refilling move the current index; blocked signals keep the grid from reloading
    // for those passing states.
    const QSignalBlocker block(FPartCombo);
    FParts = StatementParts(Structure());
    QStringList captions;
    for (const TKrStatementPart p : FParts)
        captions << KrStatementPartCaption(p);
    FPartCombo->clear();
    FPartCombo->addItems(captions);
    // indexOf gives -1 when the structure lacks the part, and the first part is selected instead.
    const int keep = static_cast<int>(FParts.indexOf(AKeep));
    FPartCombo->setCurrentIndex(keep >= 0 ? keep : 0);
}

void TfrmKrStatementDefinitions::LoadRecords(int)
{
    // RecordCount() reads the size of FPositions, so the list is replaced before the rows are
    // filled.
    FPositions = StatementPositions(Structure(), Part());
    FillRows([this](int ARow) {
        const TKrStatementPosition& p = FPositions.at(ARow);
        SetGridValue(View(), ARow, kdcSymbol, KrStatementDisplayCode(p));
        // Three spaces per level show the hierarchy: a level 2 name is indented by six.
        SetGridValue(View(), ARow, kdcName, QString(3 * p.Level, QLatin1Char(' ')) + p.Name);
        SetGridValue(View(), ARow, kdcElement, p.Element);
        SetGridValue(View(), ARow, kdcLevel, p.Level);
        SetGridValue(View(), ARow, kdcSide, KrStatementSideCaption(p.Side));
        SetGridValue(View(), ARow, kdcFormula, p.Formula);
        SetGridValue(View(), ARow, kdcRequired, p.Required ? QStringLiteral("tak") : QString());
    });
}

void TfrmKrStatementDefinitions::RefreshPositions()
{
    // Comes first, because the count below is taken from the FPositions that LoadRecords replaces.
    Reload(0);
    const QString summary = Format(QStringLiteral("Pozycji: %d."), static_cast<int>(FPositions.size()));
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    const TKrStatementPart part = Part();
    // The two kinds of part have different formula languages, and CheckDefinitions answers a base
    // part with an error text, so the part decides which calculator checks it.
    const QString error = KrStatementPartIsExtra(part) ? TKrStatementExtraCalculator::CheckDefinitions(Structure(), part)
                                                       : TKrStatementCalculator::CheckDefinition(Structure(), part);
    if (!error.isEmpty())
        SetStatus(QStringLiteral("Błąd definicji: ") + error, true);
    else
        SetStatus(QStringLiteral("Definicje poprawne (odwołania, wzory, brak cykli)."));
}
