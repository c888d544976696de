// Grid view over 300 000 and 3 000 000 records beside a plain QAbstractTableModel over the same
// vectors: loading, grouping with group sums, the footer sum and the find text, in milliseconds.
// The footer repaint is the figure a user feels while scrolling: the view keeps its sums, the plain
// model has to add its column up again for every repaint.

#include "platform/widgets/GridView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

// Fills four parallel vectors with generated records and times the same steps over them twice:
// first with plain loops and a QTableView on TPlainModel, then with TGridTableView, printing both
// results side by side. BenchRun handles one record count from start to end, and main repeats it
// for each count. The stages build on one another: rows are grouped and expanded before the
// repaints are timed, and the find text is applied to the grouped view.
struct TBenchData {
    std::vector<QString> Names;
    std::vector<QString> Accounts;
    std::vector<std::int64_t> Amounts; // raw Currency
    std::vector<int> Quantities;
};

// The reference: the same vectors behind the plainest table model.
class TPlainModel : public QAbstractTableModel {
public:
    explicit TPlainModel(const TBenchData& AData) : FData(AData) {}
    int rowCount(const QModelIndex& = QModelIndex()) const override { return static_cast<int>(FData.Names.size()); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 4; }
    QVariant data(const QModelIndex& AIndex, int ARole) const override
    {
        if (ARole != Qt::DisplayRole)
            return {};
        const auto r = static_cast<size_t>(AIndex.row());
        switch (AIndex.column()) {
        case 0: return FData.Names[r];
        case 1: return FData.Accounts[r];
        // Raw amounts are ten-thousandths: record 5 holds 5 * 1234 = 6170, which becomes 0.617 and
        // is shown as 0.62.
        case 2: return QString::number(static_cast<double>(FData.Amounts[r]) / 10000, 'f', 2);
        default: return FData.Quantities[r];
        }
    }

private:
    // A reference, not a copy: the vectors must outlive the model and keep their size while a view
    // shows it. BenchRun declares data before plain, so the model is destroyed first.
    const TBenchData& FData;
};

double BenchMs(QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e6; }

void BenchRun(int ACount)
{
    TBenchData data;
    data.Names.reserve(static_cast<size_t>(ACount));
    for (int r = 0; r < ACount; ++r) {
        // Of every 5000 names 111 contain "ent 49": those numbered 49, 490 to 499 and 4900 to
        // 4999. For 300 000 records refFound is therefore 60 * 111 = 6660.
        data.Names.push_back(QStringLiteral("Kontrahent %1").arg(r % 5000));
        data.Accounts.push_back(QStringLiteral("20%1").arg(r % 100));
        // Widened before multiplying: 2 999 999 * 1234 is about 3.7 billion, more than a 32-bit
        // int holds.
        data.Amounts.push_back(static_cast<std::int64_t>(r) * 1234);
        data.Quantities.push_back(r % 17);
    }
    QElapsedTimer t;

    // Reference: model over the vectors; grouping is a sort of record numbers and a sum per group.
    t.start();
    TPlainModel plain(data);
    QTableView plainView;
    plainView.resize(800, 600);
    plainView.setModel(&plain);
    plainView.show();
    // show() only queues the first paint; running the event loop here brings it into the measured
    // time.
    QApplication::processEvents();
    const double refLoad = BenchMs(t);
    t.restart();
    std::vector<int> order(static_cast<size_t>(ACount));
    std::iota(order.begin(), order.end(), 0);
    // Sorts record numbers and leaves the vectors in place. Equal accounts become neighbours,
    // which the loop below depends on.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return data.Accounts[static_cast<size_t>(a)] < data.Accounts[static_cast<size_t>(b)]; });
    std::vector<std::int64_t> groupSums;
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        std::int64_t sum = 0;
        // j runs to the end of the block that shares the account at i. The bound is tested before
        // order[j] is read, and j moves at least once, so i = j makes progress. With 300 000
        // records each of the 100 accounts gives a run of 3000.
        while (j < order.size() && data.Accounts[static_cast<size_t>(order[j])] == data.Accounts[static_cast<size_t>(order[i])])
            sum += data.Amounts[static_cast<size_t>(order[j++])];
        groupSums.push_back(sum);
        i = j;
    }
    const double refGroup = BenchMs(t);
    t.restart();
    // The start value sets the type of the running total; a plain 0 would add up in int.
    const std::int64_t refSum = std::accumulate(data.Amounts.begin(), data.Amounts.end(), std::int64_t(0));
    const double refFooter = BenchMs(t);
    t.restart();
    int refFound = 0;
    for (const QString& name : data.Names)
        refFound += name.contains(QStringLiteral("ent 49"), Qt::CaseInsensitive) ? 1 : 0;
    const double refFind = BenchMs(t);
    // Hidden so that its painting does not fall into the grid's timings.
    plainView.hide();

    // The grid view over the same values.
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
    // Columns and summaries are set up before the clock starts; the load figure covers the values,
    // EndUpdate and the first paint.
    t.restart();
    view.BeginUpdate();
    view.SetRecordCount(ACount);
    for (int r = 0; r < ACount; ++r) {
        const auto i = static_cast<size_t>(r);
        view.SetValue(r, name, data.Names[i]);
        view.SetValue(r, kind, data.Accounts[i]);
        view.SetValue(r, amount, QVariant::fromValue(Currency::FromRaw(data.Amounts[i])));
        view.SetValue(r, qty, data.Quantities[i]);
    }
    view.EndUpdate();
    view.show();
    QApplication::processEvents();
    const double load = BenchMs(t);
    t.restart();
    view.GroupBy(kind);
    view.FullExpand();
    const int rows = view.DisplayRowCount();
    QApplication::processEvents();
    const double group = BenchMs(t);
    t.restart();
    const QString footer = view.FooterText(amount);
    const double footerRead = BenchMs(t);
    constexpr int repaints = 50;
    t.restart();
    // repaint() paints at once, where update() could merge the requests, so the average is over
    // separate paints.
    for (int i = 0; i < repaints; ++i)
        view.FooterPanel()->repaint();
    const double footerRepaint = BenchMs(t) / repaints;
    t.restart();
    for (int i = 0; i < repaints; ++i)
        view.Table()->viewport()->repaint(); // group rows and group footers on screen
    const double rowsRepaint = BenchMs(t) / repaints;
    t.restart();
    // Grouping is still on, so found counts display rows while refFound counts records; the two
    // need not be equal.
    view.SetFindText(QStringLiteral("ent 49"));
    const int found = view.DisplayRowCount();
    QApplication::processEvents();
    const double find = BenchMs(t);

    const QString refText = QString::number(static_cast<double>(refSum) / 10000, 'f', 2);
    std::printf("\n%d records (display rows %d; after the find text %d, reference matches %d)\n", ACount, rows, found, refFound);
    std::printf("  %-34s %12s %12s\n", "", "grid view", "plain model");
    std::printf("  %-34s %12.1f %12.1f\n", "load [ms]", load, refLoad);
    std::printf("  %-34s %12.1f %12.1f\n", "group by account, group sums [ms]", group, refGroup);
    std::printf("  %-34s %12.3f %12.3f\n", "footer sum read [ms]", footerRead, refFooter);
    std::printf("  %-34s %12.3f %12.3f\n", "footer repaint [ms]", footerRepaint, refFooter);
    std::printf("  %-34s %12.3f %12s\n", "rows repaint (group footers) [ms]", rowsRepaint, "-");
    std::printf("  %-34s %12.1f %12.1f\n", "find text [ms]", find, refFind);
    std::printf("  footer %s, reference sum %s, groups %zu\n", qPrintable(footer), qPrintable(refText), groupSums.size());
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks the platform plugin in its constructor. A
    // QT_QPA_PLATFORM already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // One argument replaces both default sizes; text that is not a number gives 0 records.
    const std::vector<int> counts = args.size() > 1 ? std::vector<int>{args.at(1).toInt()} : std::vector<int>{300000, 3000000};
    for (int n : counts)
        BenchRun(n);
    return 0;
}
