/*
 * Picks the year a filing window starts on, shows it in the combo and hands later picks back to
 * the window. The first selection is made before the combo's signal is connected, and the shared
 * loading flag mutes the combo while code moves it.
 */
#include "ledger/statements/uKrFilingYears.h"

#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppCodeForm.h"

qint32 KrFilingYearToOpen(const TKrYears& AYears, qint32 AYearId, TDateTime AToday)
{
    if (AYears.isEmpty())
        return 0;
    qint32 chosen = AYears.last().Id;
    const TDateTime yearAgo = DateTimeFromQDate(ToQDate(AToday).addMonths(-12));
    // Without an id, a call on 15 March looks for the year that holds 15 March of the year before.
    // The loop runs to the end, so a later match replaces an earlier one.
    for (const TKrYear& y : AYears)
        if ((AYearId != 0 && y.Id == AYearId) || (AYearId == 0 && y.Contains(yearAgo)))
            chosen = y.Id;
    return chosen;
}

TKrYear KrShowFilingYear(const TKrYears& AYears, qint32 AYearId, TFilterComboBox* ACombo, bool& ALoading)
{
    for (int i = 0; i < AYears.size(); ++i)
        if (AYears[i].Id == AYearId) {
            ALoading = true;
            ACombo->setCurrentIndex(i);
            ALoading = false;
            return AYears[i];
        }
    return TKrYear();
}

void KrStartFilingYears(TAppCodeForm& AForm, TFilterComboBox* ACombo, const TKrYears& AYears, qint32 AYearId, TDateTime AToday,
                        const bool& ALoading, const std::function<void(qint32 AYearId)>& ASelect, const std::function<void()>& ANone)
{
    if (AYears.isEmpty()) {
        AForm.SetStatus(QStringLiteral("Firma nie ma roku obrotowego - najpierw załóż rok w księgach."), true);
        ANone();
    } else {
        ASelect(KrFilingYearToOpen(AYears, AYearId, AToday));
    }
    // The list and ASelect are copied into the lambda, but ALoading stays a reference, so the
    // caller's flag must live as long as this connection.
    QObject::connect(ACombo, &QComboBox::currentIndexChanged, &AForm, [AYears, &ALoading, ASelect](int AIndex) {
        if (!ALoading && AIndex >= 0 && AIndex < AYears.size())
            ASelect(AYears[AIndex].Id);
    });
}
