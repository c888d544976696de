/*
 * Edits the settings of a fiscal year, or creates a new year together with its chart of accounts.
 * The controls are filled from FYear; ReadYear builds a changed copy from them, and Save validates
 * and writes that copy. FYear takes the copy only after a successful write, and Execute hands it
 * back to the caller. For a new year the start date decides which preceding year can lend its
 * chart, so BuildSources runs again when the dates change. The unit type and the two variants
 * decide which template is proposed. FUpdating holds back handlers while code fills the controls.
 */
#include "ledger/windows/uKrYearForm.h"

#include "ledger/core/uKrRepository.h"
#include "ledger/windows/uKrJournalUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Gives 0 for an empty or invalid date, which is why the callers test the result with > 0.
TDateTime KrYearEditDate(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

QString KrYearSourceCaption(TKrYearChartSource ASource, const TKrYear& APrevious)
{
    switch (ASource) {
    case kycTemplate: return QStringLiteral("Wzorcowy plan kont");
    case kycCopy: return QStringLiteral("Kopia planu kont roku poprzedniego ") + APrevious.DisplayName();
    case kycNone: return QStringLiteral("Bez planu kont (import albo konta wpisywane ręcznie)");
    }
    return {};
}

} // namespace

TfrmKrYear::TfrmKrYear(QWidget* AOwner, TKrRepository* ARepository, const TCompany& ACompany, const TKrYear& AYear,
                       const TKrAccess& AAccess)
    : TAppCodeForm(AOwner, AYear.Id == 0 ? QStringLiteral("Nowy rok obrotowy") : QStringLiteral("Rok obrotowy ") + AYear.DisplayName(),
                   Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(ARepository), FCompany(ACompany), FYear(AYear), FAccess(AAccess), FIsNew(AYear.Id == 0)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno roku obrotowego wymaga repozytorium ksiąg."));
    // A closed year is read-only whatever the rights. Otherwise a new year needs the right to add
    // accounts and an existing one the right to edit them.
    FCanEdit = !FYear.IsClosed() && (FIsNew ? FAccess.CanAddAccounts() : FAccess.CanEditAccounts());
    resize(640, height());

    TLayoutGroup* yearGroup = AddGroup(Body(), QStringLiteral("Rok obrotowy"));
    TLayoutGroup* dates = AddPanel(yearGroup, TLayoutDirection::Horizontal);
    FDateFrom = AddDate(dates, QStringLiteral("Od:"));
    FDateTo = AddDate(dates, QStringLiteral("Do:"));
    FName = AddText(dates, QStringLiteral("Nazwa:"), 20, 120);
    FName->setToolTip(QStringLiteral("Pusta nazwa - nazwa z dat, np. 2027 albo 2026/2027"));
    FMonths = AddSummaryLabel(yearGroup);

    TLayoutGroup* settings = AddGroup(Body(), QStringLiteral("Ustawienia"));
    // In the four settings combos the position is the enum value itself: it is cast to an index
    // when filled below and cast back in ReadYear, so the captions must keep the enum order.
    FUnitType = AddCombo(settings, QStringLiteral("Typ jednostki:"), KrEnumCaptions(kutNonProfit, &KrUnitTypeCaption));
    FIncomeVariant = AddCombo(settings, QStringLiteral("Rachunek zysków i strat:"),
                              KrEnumCaptions(kivCalculation, &KrIncomeVariantCaption));
    FCostVariant = AddCombo(settings, QStringLiteral("Ewidencja kosztów:"), KrEnumCaptions(kcvBoth, &KrCostVariantCaption));
    FFxMethod = AddCombo(settings, QStringLiteral("Różnice kursowe w CIT:"), KrEnumCaptions(kfmAccounting, &KrFxTaxMethodCaption));
    FThousands = AddCheck(settings, QStringLiteral("Sprawozdanie finansowe w tysiącach złotych"));
    FVariantNote = AddLabel(settings, QString(), true);
    FVariantNote->setWordWrap(true);

    FChartGroup = AddGroup(Body(), QStringLiteral("Plan kont nowego roku"));
    FSource = AddCombo(FChartGroup, QStringLiteral("Plan kont:"), {});
    FTemplate = AddCombo(FChartGroup, QStringLiteral("Wzorzec:"), KrChartTemplateKindCaptions());
    FTemplateInfo = AddLabel(FChartGroup, QString(), true);
    FTemplateInfo->setWordWrap(true);
    SetControlVisible(FChartGroup, FIsNew);

    AddEntryFooter(FCanEdit, [this] { return Save(); });
    StatusLabel()->setWordWrap(true);

    // The dates must be set before BuildSources, which reads FDateFrom to find the preceding year.
    FUpdating = true;
    if (FYear.DateFrom > 0)
        FDateFrom->SetDate(ToQDate(FYear.DateFrom));
    if (FYear.DateTo > 0)
        FDateTo->SetDate(ToQDate(FYear.DateTo));
    FName->setText(FYear.Name);
    FUnitType->setCurrentIndex(static_cast<int>(FYear.UnitType));
    FIncomeVariant->setCurrentIndex(static_cast<int>(FYear.IncomeVariant));
    FCostVariant->setCurrentIndex(static_cast<int>(FYear.CostVariant));
    FFxMethod->setCurrentIndex(static_cast<int>(FYear.FxTaxMethod));
    FThousands->setChecked(FYear.InThousands);
    FTemplate->setCurrentIndex(static_cast<int>(KrChartTemplateForYear(FYear)));
    BuildSources();
    // Copying the chart is preferred when a year ends the day before this one starts; BuildSources
    // alone would leave the first entry, the template.
    SetChartSource(FPrevious.Id != 0 ? kycCopy : kycTemplate);
    for (QWidget* w : std::initializer_list<QWidget*>{FName, FUnitType, FIncomeVariant, FCostVariant, FFxMethod, FThousands,
                                                      FSource, FTemplate})
        w->setEnabled(FCanEdit);
    // The dates can be set only while the year is being created; ReadYear keeps the stored ones
    // for an existing year.
    FDateFrom->setEnabled(FCanEdit && FIsNew);
    FDateTo->setEnabled(FCanEdit && FIsNew);
    FUpdating = false;

    connect(FDateFrom, &TDateEdit::DateChanged, this, [this] { UpdateFromDates(); });
    connect(FDateTo, &TDateEdit::DateChanged, this, [this] { UpdateFromDates(); });
    for (TFilterComboBox* c : {FUnitType, FIncomeVariant, FCostVariant})
        connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { UpdateTemplateDefault(); });
    connect(FSource, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!FUpdating)
            UpdateSourceView();
    });
    // Does not look at FUpdating, so the description also follows a template chosen by
    // UpdateTemplateDefault.
    connect(FTemplate, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        FTemplateInfo->setText(KrChartTemplateKindDescription(TemplateKind()));
    });

    // The months summary, the template description and the variant note, once.
    UpdateSourceView();
    ShowMonths();
    const QString note = VariantNoteText();
    FVariantNote->setText(note);
    SetControlVisible(FVariantNote, !note.isEmpty());

    // The closed state is reported first, because it blocks editing even for a user who has the
    // rights.
    if (FYear.IsClosed())
        SetStatus(QStringLiteral("Rok obrotowy jest zamknięty - ustawienia tylko do podglądu."));
    else if (!FCanEdit)
        SetStatus(FAccess.AccountsDeniedText(FIsNew ? upAdd : upEdit));
    else if (!FIsNew)
        SetStatus(QStringLiteral("Daty roku obrotowego nie zmieniają się po jego utworzeniu."));
}

// AYear changes only when the dialog is accepted, and then holds the year as Save wrote it.
bool TfrmKrYear::Execute(TKrRepository* ARepository, const TCompany& ACompany, TKrYear& AYear, const TKrAccess& AAccess)
{
    EnsureAppTheme();
    TfrmKrYear form(nullptr, ARepository, ACompany, AYear, AAccess);
    if (form.exec() != mrOk)
        return false;
    AYear = form.FYear;
    return true;
}

// Proposes a year without writing anything. It continues the company's last year and takes over
// its settings; with no last year or no repository it gives the calendar year of AToday.
TKrYear TfrmKrYear::SuggestNew(TKrRepository* ARepository, qint32 ACompanyId, TDateTime AToday)
{
    TKrYear last;
    TKrYear y;
    if (ARepository && ARepository->LastYear(ACompanyId, last)) {
        const QDate from = ToQDate(last.DateTo).addDays(1);
        // Eleven months on is the last month of a twelve-month year, and its real length gives the
        // closing day. A last year ending on 28 February 2027 gives 1 March 2027 to 29 February
        // 2028.
        const QDate endMonth = from.addMonths(11);
        InitKrYear(y, ACompanyId, DateTimeFromQDate(from),
                   DateTimeFromQDate(QDate(endMonth.year(), endMonth.month(), endMonth.daysInMonth())));
        y.UnitType = last.UnitType;
        y.IncomeVariant = last.IncomeVariant;
        y.CostVariant = last.CostVariant;
        y.FxTaxMethod = last.FxTaxMethod;
        y.InThousands = last.InThousands;
    } else {
        const int year = ToQDate(AToday).year();
        InitKrYear(y, ACompanyId, EncodeDate(year, 1, 1), EncodeDate(year, 12, 31));
    }
    return y;
}

QWidget* TfrmKrYear::InitialFocus()
{
    // A read-only window has no field to start in. An existing year starts at the name, because
    // its dates are disabled.
    if (FCanEdit)
        return FIsNew ? static_cast<QWidget*>(FDateFrom) : static_cast<QWidget*>(FName);
    return nullptr;
}

TKrYearChartSource TfrmKrYear::ChartSource() const
{
    const int i = FSource->currentIndex();
    // FSources is parallel to the combo items. It is empty for an existing year, and the template
    // returned then has no effect, since Save uses the source only for a new year.
    return i >= 0 && i < FSources.size() ? FSources[i] : kycTemplate;
}

void TfrmKrYear::SetChartSource(TKrYearChartSource ASource)
{
    const int i = static_cast<int>(FSources.indexOf(ASource));
    // A source that is not on offer, such as a copy without a preceding year, falls back to the
    // first entry. The view is refreshed directly because an unchanged index sends no signal.
    FSource->setCurrentIndex(i >= 0 ? i : (FSources.isEmpty() ? -1 : 0));
    UpdateSourceView();
}

TKrChartTemplateKind TfrmKrYear::TemplateKind() const
{
    const int i = FTemplate->currentIndex();
    return i >= 0 ? static_cast<TKrChartTemplateKind>(i) : kctTradeServices;
}

void TfrmKrYear::BuildSources()
{
    FPrevious = TKrYear();
    if (!FIsNew) {
        FSources.clear();
        FSource->clear();
        return;
    }
    const TDateTime from = KrYearEditDate(FDateFrom);
    // The preceding year must end exactly one day before the new one starts, compared in whole
    // days: an end on 31 December 2026 fits a start on 1 January 2027, but not 2 January. Without
    // a start date there is none.
    if (from > 0)
        for (const TKrYear& y : FRepository->GetYears(FCompany.Id))
            if (DateOf(y.DateTo) + 1 == DateOf(from))
                FPrevious = y;
    // The present choice has to be read before FSources is replaced, because ChartSource looks it
    // up there.
    const bool hadItems = !FSources.isEmpty();
    const TKrYearChartSource chosen = ChartSource();
    const bool wasUpdating = FUpdating;
    // Clearing and refilling the combo changes its index several times; the flag keeps the handler
    // from reacting to these half-built states. The old value is restored since the constructor
    // calls this with the flag up.
    FUpdating = true;
    FSources = {kycTemplate};
    if (FPrevious.Id != 0)
        FSources << kycCopy;
    FSources << kycNone;
    QStringList items;
    for (TKrYearChartSource s : FSources)
        items << KrYearSourceCaption(s, FPrevious);
    FSource->clear();
    FSource->addItems(items);
    // The user's choice survives a change of dates if it is still offered. A chosen copy whose
    // preceding year no longer adjoins turns into the template.
    const int i = hadItems ? static_cast<int>(FSources.indexOf(chosen)) : -1;
    FSource->setCurrentIndex(i >= 0 ? i : 0);
    FUpdating = wasUpdating;
    UpdateSourceView();
}

void TfrmKrYear::UpdateSourceView()
{
    const bool showTemplate = ChartSource() == kycTemplate;
    SetControlVisible(FTemplate, showTemplate);
    SetControlVisible(FTemplateInfo, showTemplate);
    FTemplateInfo->setText(KrChartTemplateKindDescription(TemplateKind()));
}

void TfrmKrYear::UpdateFromDates()
{
    if (FUpdating)
        return;
    ShowMonths();
    BuildSources();
}

void TfrmKrYear::ShowMonths()
{
    // Counts on a copy so that FYear keeps its stored dates until Save. The text stays empty while
    // a date is missing or the range gives less than one month.
    TKrYear copy = FYear;
    copy.DateFrom = KrYearEditDate(FDateFrom);
    copy.DateTo = KrYearEditDate(FDateTo);
    const QString text = copy.DateFrom > 0 && copy.DateTo > 0 && copy.MonthCount() >= 1
                             ? Format(QStringLiteral("Miesięcy: %d, nazwa domyślna: %s"), copy.MonthCount(), copy.CalendarName())
                             : QString();
    FMonths->setText(text);
    FMonths->setToolTip(text);
}

QString TfrmKrYear::VariantNoteText() const
{
    TKrYear copy = FYear;
    // A combo with no selection has the index -1; the lower bound of 0 turns it into the first
    // enum value, so the cast gets no negative number.
    copy.UnitType = static_cast<TKrUnitType>(std::max(0, FUnitType->currentIndex()));
    copy.IncomeVariant = static_cast<TKrIncomeVariant>(std::max(0, FIncomeVariant->currentIndex()));
    copy.CostVariant = static_cast<TKrCostVariant>(std::max(0, FCostVariant->currentIndex()));
    return KrChartTemplateYearWarning(copy);
}

void TfrmKrYear::UpdateTemplateDefault()
{
    if (FUpdating)
        return;
    const QString note = VariantNoteText();
    FVariantNote->setText(note);
    SetControlVisible(FVariantNote, !note.isEmpty());
    // For a new year a change of the unit type or a variant proposes the template again, replacing
    // one picked by hand. This also happens while the template combo is hidden, so it is up to
    // date when shown again.
    if (FIsNew) {
        TKrYear copy = FYear;
        copy.UnitType = static_cast<TKrUnitType>(std::max(0, FUnitType->currentIndex()));
        copy.IncomeVariant = static_cast<TKrIncomeVariant>(std::max(0, FIncomeVariant->currentIndex()));
        copy.CostVariant = static_cast<TKrCostVariant>(std::max(0, FCostVariant->currentIndex()));
        FTemplate->setCurrentIndex(static_cast<int>(KrChartTemplateForYear(copy)));
    }
}

// Returns the year even when it does not validate, so the caller must look at AError before using
// it.
TKrYear TfrmKrYear::ReadYear(QString& AError) const
{
    TKrYear y = FYear;
    if (FIsNew) {
        y.DateFrom = KrYearEditDate(FDateFrom);
        y.DateTo = KrYearEditDate(FDateTo);
    }
    y.Name = FName->text().trimmed();
    // A combo without a selection leaves the stored value untouched, unlike the previews above,
    // which take the first enum value.
    if (FUnitType->currentIndex() >= 0)
        y.UnitType = static_cast<TKrUnitType>(FUnitType->currentIndex());
    if (FIncomeVariant->currentIndex() >= 0)
        y.IncomeVariant = static_cast<TKrIncomeVariant>(FIncomeVariant->currentIndex());
    if (FCostVariant->currentIndex() >= 0)
        y.CostVariant = static_cast<TKrCostVariant>(FCostVariant->currentIndex());
    if (FFxMethod->currentIndex() >= 0)
        y.FxTaxMethod = static_cast<TKrFxTaxMethod>(FFxMethod->currentIndex());
    y.InThousands = FThousands->isChecked();
    AError = y.Validate();
    return y;
}

bool TfrmKrYear::Save()
{
    if (!FCanEdit)
        return false;
    // The date fields are checked before ReadYear, and only for a new year, since an existing one
    // does not take its dates from them.
    if (FIsNew && !CheckDateFields())
        return false;
    QString error;
    TKrYear y = ReadYear(error);
    if (!error.isEmpty()) {
        SetStatus(error, true);
        return false;
    }
    const TKrYearChartSource source = ChartSource();
    // Stops before the transaction, because CopyAccounts would otherwise get 0 as the id of the
    // year to copy from.
    if (FIsNew && source == kycCopy && FPrevious.Id == 0) {
        SetStatus(QStringLiteral("Brak roku poprzedniego kończącego się dzień przed początkiem nowego roku - wybierz wzorcowy plan kont."),
                  true);
        return false;
    }
    int count = 0;
    try {
        if (FIsNew) {
            const TKrChartTemplateKind kind = TemplateKind();
            const qint32 previous = FPrevious.Id;
            // The year and its chart together: a failure leaves no year without its chosen chart.
            FRepository->InTransaction([&] {
                // Has to run first: both chart steps need y.Id, which is 0 until the year is
                // created. The lambda captures y by reference, so the id is still there when FYear
                // is set below.
                FRepository->CreateYear(y, FAccess.UserName);
                if (source == kycTemplate)
                    count = TKrChartTemplates::Apply(FRepository, y.Id, kind, FAccess.UserName);
                else if (source == kycCopy) {
                    // The copied accounts are counted by reading the new year back, whereas Apply
                    // returns its own count. With kycNone neither branch runs and the count stays
                    // 0.
                    FRepository->CopyAccounts(previous, y.Id, FAccess.UserName);
                    count = static_cast<int>(FRepository->GetAccounts(y.Id).size());
                }
            });
        } else {
            FRepository->SaveYear(y, FAccess.UserName);
        }
    } catch (const std::exception& e) {
        // A handled error ends in false with FYear unchanged, so the entered values can be
        // corrected and saved again; other exceptions go on to the caller.
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    // Reached only after the write succeeded. FAccountCount is the size of the chart just made,
    // and 0 after saving an existing year.
    FYear = y;
    FAccountCount = count;
    return true;
}
