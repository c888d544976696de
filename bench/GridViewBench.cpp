// Grid view over many records: filling, grouping with group sums, footer sums and the find text.
// Prints milliseconds per step for 10 000, 100 000 and 300 000 records.

#include "platform/widgets/GridView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("%10s %8s %8s %8s %8s %8s\n", "records", "fill", "group", "footer", "find", "focus");
    for (int n : {10000, 100000, 300000}) {
        TGridTableView view;
        view.resize(800, 600);
        TGridColumn* name = view.CreateColumn();
        name->SetCaption(QStringLiteral("Kontrahent"));
        TGridColumn* kind = view.CreateColumn();
        kind->SetCaption(QStringLiteral("Konto"));
        TGridColumn* amount = view.CreateColumn();
        amount->SetCaption(QStringLiteral("Kwota"));
        amount->SetValueType(TGridValueType::Currency);
        TGridColumn* qty = view.CreateColumn();
        qty->SetCaption(QStringLiteral("Ilość"));
        qty->SetValueType(TGridValueType::Integer);
        view.FooterSummary().Add({amount, TGridSummaryKind::Sum, 0, QStringLiteral(",0.00"), false});
        view.DefaultGroupSummary().Add({amount, TGridSummaryKind::Sum, 0, QStringLiteral(",0.00"), true});
        view.SetFooterVisible(true);
        view.SetGroupFooterMode(TGridGroupFooterMode::VisibleWhenExpanded);

        QElapsedTimer t;
        t.start();
        view.BeginUpdate();
        view.SetRecordCount(n);
        for (int r = 0; r < n; ++r) {
            view.SetValue(r, name, QStringLiteral("Kontrahent %1").arg(r % 5000));
            view.SetValue(r, kind, QStringLiteral("20%1").arg(r % 100));
            view.SetValue(r, amount, QVariant::fromValue(Currency::FromRaw(static_cast<std::int64_t>(r) * 1234)));
            view.SetValue(r, qty, r % 17);
        }
        view.EndUpdate();
        const qint64 fill = t.restart();
        view.GroupBy(kind);
        view.FullExpand();
        const int rows = view.DisplayRowCount();
        const qint64 group = t.restart();
        const QString footer = view.FooterText(amount);
        const qint64 foot = t.restart();
        view.SetFindText(QStringLiteral("ent 49"));
        const int found = view.DisplayRowCount();
        const qint64 find = t.restart();
        view.SetFindText(QString());
        view.FocusRecord(n - 1);
        const qint64 focus = t.restart();
        std::printf("%10d %8lld %8lld %8lld %8lld %8lld   (rows %d, found rows %d, sum %s)\n", n, static_cast<long long>(fill),
                    static_cast<long long>(group), static_cast<long long>(foot), static_cast<long long>(find),
                    static_cast<long long>(focus), rows, found, qPrintable(footer));
    }
    return 0;
}
