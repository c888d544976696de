/*
 * Stores window placement and grid column layouts in the user registry and brings them back,
 * converting sizes between scales and densities. AttachGridLayouts gives each suitable grid of a
 * window an entry, which captures the default layout and derives a storage name from the columns
 * before any saved layout is applied. From then on the entry is the link between the parts: it is
 * saved when its grid is destroyed or through SaveGridLayouts, and Reset and the header menu look
 * it up through the window's saver object. A layout is saved only while the grid's columns still
 * match those captured.
 */
#include "ui/uAppFormState.h"

#include "platform/registry/UserRegistry.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppGrid.h"
#include "ui/uAppScale.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace {

// The starting value is worked out on the first call; the returned reference lets
// SetLayoutsEnabled change it afterwards.
bool& FormStateLayoutsEnabled()
{
    static bool enabled = IsWindowedProcess();
    return enabled;
}

QString GridLayoutKey(const QString& AKey, const QString& AName)
{
    // Key "Listy\App\TForm" and name "Lista1" give "Listy\App\TForm\Listy1\Lista1".
    return AKey + QStringLiteral("\\Listy1\\") + AName;
}

int GridViewDpi(const TGridTableView* AView)
{
    // A scale factor of 1.25 gives 120.
    return static_cast<int>(std::lround(96.0 * AView->ScaleFactor()));
}

int FormStateRound(double AValue) { return static_cast<int>(std::lround(AValue)); }

// lookup3 mixing steps.
inline std::uint32_t Rot32(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
// The unsigned arithmetic is meant to wrap. Every rotation here and in Lookup3Final lies between 4
// and 25, so Rot32 does not shift by 32 bits, which would be undefined.
inline void Lookup3Mix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c)
{
    a -= c; a ^= Rot32(c, 4); c += b;
    b -= a; b ^= Rot32(a, 6); a += c;
    c -= b; c ^= Rot32(b, 8); b += a;
    a -= c; a ^= Rot32(c, 16); c += b;
    b -= a; b ^= Rot32(a, 19); a += c;
    c -= b; c ^= Rot32(b, 4); b += a;
}
inline void Lookup3Final(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c)
{
    c ^= b; c -= Rot32(b, 14);
    a ^= c; a -= Rot32(c, 11);
    b ^= a; b -= Rot32(a, 25);
    c ^= b; c -= Rot32(b, 16);
    a ^= c; a -= Rot32(c, 4);
    b ^= a; b -= Rot32(a, 14);
    c ^= b; c -= Rot32(b, 24);
}

// The column values carry a subkey in their names, such as "Kolumna3\Indeks", and the density goes
// under a subkey named after the grid. The reading side relies on exactly this arrangement.
void WriteGridLayoutToRegistry(const QString& ALayoutKey, const QString& AName, const TGridLayout& ALayout, int ADpi)
{
    QList<std::pair<QString, QVariant>> values;
    values.append({QStringLiteral("Kolumny"), static_cast<int>(ALayout.Columns.size())});
    for (const TGridLayout::TColumn& c : ALayout.Columns) {
        const QString key = QStringLiteral("Kolumna%1\\").arg(c.Id);
        values.append({key + QStringLiteral("Indeks"), c.Index});
        values.append({key + QStringLiteral("Szerokosc"), c.Width});
        values.append({key + QStringLiteral("Widoczna"), c.Visible ? 1 : 0});
        values.append({key + QStringLiteral("Grupowanie"), c.GroupIndex});
        values.append({key + QStringLiteral("Sortowanie"), c.SortOrder});
    }
    values.append({AName + QStringLiteral("\\SourceDPI"), ADpi});
    TUserRegistry::WriteValues(ALayoutKey, values, true);
}

TGridLayout ReadGridLayoutFromRegistry(const QString& ALayoutKey)
{
    TGridLayout layout;
    for (const QString& sub : TUserRegistry::SubKeys(ALayoutKey)) {
        if (!sub.startsWith(QStringLiteral("Kolumna")))
            continue;
        bool ok = false;
        // 7 is the length of "Kolumna", so "Kolumna12" gives 12. The subkey that holds the density
        // fails either the prefix test or this conversion and is skipped.
        const int id = sub.mid(7).toInt(&ok);
        if (!ok)
            continue;
        const QString key = ALayoutKey + QLatin1Char('\\') + sub;
        TGridLayout::TColumn c;
        c.Id = id;
        // A missing value takes a default instead of losing the column; a missing position falls
        // back to the column's id.
        c.Index = TUserRegistry::ReadInteger(key, QStringLiteral("Indeks"), id);
        c.Width = TUserRegistry::ReadInteger(key, QStringLiteral("Szerokosc"), 100);
        c.Visible = TUserRegistry::ReadInteger(key, QStringLiteral("Widoczna"), 1) != 0;
        c.GroupIndex = TUserRegistry::ReadInteger(key, QStringLiteral("Grupowanie"), -1);
        c.SortOrder = TUserRegistry::ReadInteger(key, QStringLiteral("Sortowanie"), 0);
        layout.Columns.push_back(c);
    }
    return layout;
}

} // namespace

// The result becomes part of the registry name of a grid layout, so any change to it would leave
// saved layouts unfound.
std::uint32_t HashLittle(const void* AKey, size_t ALength, std::uint32_t AInitVal)
{
    // Byte-wise form of hashlittle: the same result as the aligned paths on a little-endian machine.
    const auto* k = static_cast<const std::uint8_t*>(AKey);
    std::uint32_t a, b, c;
    a = b = c = 0xdeadbeef + static_cast<std::uint32_t>(ALength) + AInitVal;
    size_t length = ALength;
    // Strictly greater than 12: a last full block must go through the switch and Lookup3Final. 24
    // bytes take one round here and leave 12; 30 bytes take two and leave 6.
    while (length > 12) {
        a += k[0] + (std::uint32_t(k[1]) << 8) + (std::uint32_t(k[2]) << 16) + (std::uint32_t(k[3]) << 24);
        b += k[4] + (std::uint32_t(k[5]) << 8) + (std::uint32_t(k[6]) << 16) + (std::uint32_t(k[7]) << 24);
        c += k[8] + (std::uint32_t(k[9]) << 8) + (std::uint32_t(k[10]) << 16) + (std::uint32_t(k[11]) << 24);
        Lookup3Mix(a, b, c);
        length -= 12;
        k += 12;
    }
    // Enters at the number of bytes left and falls through to the first byte: with 6 left, b gets
    // k[5] and k[4], then a gets k[3] down to k[0].
    switch (length) {
    case 12: c += std::uint32_t(k[11]) << 24; [[fallthrough]];
    case 11: c += std::uint32_t(k[10]) << 16; [[fallthrough]];
    case 10: c += std::uint32_t(k[9]) << 8; [[fallthrough]];
    case 9: c += k[8]; [[fallthrough]];
    case 8: b += std::uint32_t(k[7]) << 24; [[fallthrough]];
    case 7: b += std::uint32_t(k[6]) << 16; [[fallthrough]];
    case 6: b += std::uint32_t(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += std::uint32_t(k[3]) << 24; [[fallthrough]];
    case 3: a += std::uint32_t(k[2]) << 16; [[fallthrough]];
    case 2: a += std::uint32_t(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    // Reached only for an empty key, since the loop leaves at least one byte of any other. The
    // starting value is returned unmixed.
    case 0: return c;
    }
    Lookup3Final(a, b, c);
    return c;
}

QString TAppFormState::KeyPath(const QString& ARelative) { return TUserRegistry::KeyPath(ARelative); }

void TAppFormState::SavePlacement(QWidget* AForm, const QString& AKey)
{
    if (!AForm)
        return;
    // Qt keeps the restored bounds of a maximised or minimised window itself, in screen coordinates.
    const bool normal = !(AForm->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    const QRect bounds = normal ? AForm->geometry() : AForm->normalGeometry();
    const int scale = AppliedScale(AForm);
    // The centre is stored instead of the corner, so a window restored at another size stays
    // around the same point. The size is stored both converted to 100% and in pixels, because the
    // conversion rounds: 1000 pixels at 150% become 667, which converts back to 1001.
    TUserRegistry::WriteValues(AKey, {
        {QStringLiteral("SrodekX"), bounds.left() + bounds.width() / 2},
        {QStringLiteral("SrodekY"), bounds.top() + bounds.height() / 2},
        {QStringLiteral("Szerokosc"), FormStateRound(static_cast<double>(bounds.width()) * 100 / scale)},
        {QStringLiteral("Wysokosc"), FormStateRound(static_cast<double>(bounds.height()) * 100 / scale)},
        {QStringLiteral("SzerokoscPx"), bounds.width()},
        {QStringLiteral("WysokoscPx"), bounds.height()},
        {QStringLiteral("Skala"), scale},
        {QStringLiteral("Zmaksymalizowane"), AForm->isMaximized() ? 1 : 0},
    });
}

bool TAppFormState::LoadPlacement(QWidget* AForm, const QString& AKey, QRect& ABounds, bool& AMaximized)
{
    // Cleared first, so every refusal leaves empty bounds and no maximised flag.
    ABounds = QRect();
    AMaximized = false;
    try {
        if (!TUserRegistry::ValueExists(AKey, QStringLiteral("Szerokosc")))
            return false;
        const int cx = TUserRegistry::ReadInteger(AKey, QStringLiteral("SrodekX"), 0);
        const int cy = TUserRegistry::ReadInteger(AKey, QStringLiteral("SrodekY"), 0);
        const int w100 = TUserRegistry::ReadInteger(AKey, QStringLiteral("Szerokosc"), 0);
        const int h100 = TUserRegistry::ReadInteger(AKey, QStringLiteral("Wysokosc"), 0);
        const bool maximized = TUserRegistry::ReadInteger(AKey, QStringLiteral("Zmaksymalizowane"), 0) != 0;
        // The pixel size is usable only together with the scale it was measured at, so all three
        // values must exist; otherwise the 100% size is used.
        const bool hasPx = TUserRegistry::ValueExists(AKey, QStringLiteral("Skala"))
            && TUserRegistry::ValueExists(AKey, QStringLiteral("SzerokoscPx")) && TUserRegistry::ValueExists(AKey, QStringLiteral("WysokoscPx"));
        const int storedScale = hasPx ? TUserRegistry::ReadInteger(AKey, QStringLiteral("Skala"), 0) : 0;
        const int wPx = hasPx ? TUserRegistry::ReadInteger(AKey, QStringLiteral("SzerokoscPx"), 0) : 0;
        const int hPx = hasPx ? TUserRegistry::ReadInteger(AKey, QStringLiteral("WysokoscPx"), 0) : 0;

        // The stored centre must lie on a present screen. If that monitor is gone, or a stored
        // size is below 100, the placement is refused.
        QScreen* screen = QGuiApplication::screenAt(QPoint(cx, cy));
        if (!screen || w100 < 100 || h100 < 100)
            return false;
        const int current = AppliedScale(AForm);
        const QRect work = screen->availableGeometry();
        int width, height;
        // At an unchanged scale the exact pixels are taken, free of rounding. Either way the size
        // is cut to the work area, which the clamping below depends on.
        if (hasPx && storedScale == current && wPx >= 100 && hPx >= 100) {
            width = std::min(wPx, work.width());
            height = std::min(hPx, work.height());
        } else {
            width = std::min(FormStateRound(static_cast<double>(w100) * current / 100), work.width());
            height = std::min(FormStateRound(static_cast<double>(h100) * current / 100), work.height());
        }
        int left = cx - width / 2;
        // Pushes the window back inside the work area. With an area 1920 wide starting at 0, a
        // width of 800 and a centre at 1800, left is first 1400 and becomes 1120.
        left = std::max(std::min(left, work.left() + work.width() - width), work.left());
        int top = cy - height / 2;
        top = std::max(std::min(top, work.top() + work.height() - height), work.top());
        ABounds = QRect(left, top, width, height);
        AMaximized = maximized;
        return true;
    } catch (...) {
        ABounds = QRect();
        AMaximized = false;
        return false;
    }
}

void TAppFormState::PostMaximize(QWidget* AForm)
{
    // Queued, so the window is maximised only after control returns to the event loop. Qt drops
    // the call if the window is destroyed before that.
    if (AForm)
        QMetaObject::invokeMethod(AForm, &QWidget::showMaximized, Qt::QueuedConnection);
}

void TAppFormState::SaveGrid(TGridTableView* AView, const QString& AKey, const QString& AName)
{
    if (!AView)
        return;
    WriteGridLayoutToRegistry(GridLayoutKey(AKey, AName), AName, AView->Layout(), GridViewDpi(AView));
}

bool TAppFormState::RestoreGrid(TGridTableView* AView, const QString& AKey, const QString& AName)
{
    if (!AView)
        return false;
    const QString layoutKey = GridLayoutKey(AKey, AName);
    try {
        if (!TUserRegistry::KeyExists(layoutKey))
            return false;
        const int sourceDpi = TUserRegistry::ReadInteger(layoutKey + QLatin1Char('\\') + AName, QStringLiteral("SourceDPI"), 0);
        // A layout from a density that does not fit this view is deleted, not just skipped. A
        // missing density reads as 0 and passes this test, and the widths are then taken
        // unchanged.
        if (sourceDpi >= 1 && !LayoutDpiMatches(AView, sourceDpi)) {
            TUserRegistry::DeleteKey(layoutKey);
            return false;
        }
        const TGridLayout layout = ReadGridLayoutFromRegistry(layoutKey);
        // A key without readable columns leaves the grid as it is.
        if (layout.Columns.empty())
            return false;
        // Widths were stored at the source density: bring them to the view's.
        const double ratio = sourceDpi >= 1 ? static_cast<double>(GridViewDpi(AView)) / sourceDpi : 1.0;
        AView->RestoreLayout(layout, ratio);
        return true;
    } catch (...) {
        return false;
    }
}

void TAppFormState::WriteInteger(const QString& AKey, const QString& AName, int AValue) { TUserRegistry::WriteInteger(AKey, AName, AValue); }
// The reading functions turn a registry failure into the default, while the writing ones let the
// exception reach the caller.
int TAppFormState::ReadInteger(const QString& AKey, const QString& AName, int ADefault)
{
    try {
        return TUserRegistry::ReadInteger(AKey, AName, ADefault);
    } catch (...) {
        return ADefault;
    }
}
void TAppFormState::WriteString(const QString& AKey, const QString& AName, const QString& AValue) { TUserRegistry::WriteString(AKey, AName, AValue); }
QString TAppFormState::ReadString(const QString& AKey, const QString& AName, const QString& ADefault)
{
    try {
        return TUserRegistry::ReadString(AKey, AName, ADefault);
    } catch (...) {
        return ADefault;
    }
}
void TAppFormState::DeleteKey(const QString& AKey) { TUserRegistry::DeleteKey(AKey); }
bool TAppFormState::LayoutsEnabled() { return FormStateLayoutsEnabled(); }
void TAppFormState::SetLayoutsEnabled(bool AEnabled) { FormStateLayoutsEnabled() = AEnabled; }

// Accepts a density that the same view would have at a window scale of 100, 125 or 150 percent. A
// view at 144 in a window scaled to 150% has a base of 96, so 96, 120 and 144 pass and 192 does
// not. The tolerance of 1 absorbs rounding.
bool LayoutDpiMatches(const TGridTableView* AView, int ASourceDpi)
{
    if (!AView)
        return true;
    const int viewDpi = GridViewDpi(AView);
    if (viewDpi < 1)
        return true;
    const QWidget* form = AView->window();
    const int base = viewDpi * 100 / (form ? AppliedScale(form) : 100);
    for (int percent : {100, 125, 150})
        if (std::abs(ASourceDpi - base * percent / 100) <= 1)
            return true;
    return false;
}

QString AppProgramName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString FormClassName(const QWidget* AForm)
{
    if (!AForm)
        return QString();
    int status = 0;
    // Dereferencing makes typeid report the window's actual class, not QWidget.
    const char* mangled = typeid(*AForm).name();
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = status == 0 && demangled ? QString::fromUtf8(demangled) : QString::fromUtf8(mangled);
    // The demangled text is allocated with malloc and belongs to the caller; free accepts the null
    // left by a failed demangling.
    std::free(demangled);
    // The class's own name, as the window's designer knows it, without namespaces.
    if (!name.contains(QLatin1Char('<'))) {
        const int colon = name.lastIndexOf(QStringLiteral("::"));
        if (colon >= 0)
            name = name.mid(colon + 2);
    }
    return name;
}

// Must run while the grid still has its designed layout, because that becomes the default for
// Reset. It appends to Name, so the caller has to set a fresh Name before each call or the
// suffixes would pile up.
void TAppGridLayoutEntry::Capture()
{
    Columns = ColumnsText(View);
    Offered.clear();
    QString ids;
    for (TGridColumn* c : View->Columns())
        if (c->Visible()) {
            Offered << c->Id();
            ids += QLatin1Char('|') + QString::number(c->Id());
        }
    // Two visible columns with ids 1 and 2 and captions A and B give "2|A|B#|1|2". A changed
    // caption, column set or initial visibility therefore leads to a different name, and a layout
    // saved for the old columns is not applied to the new ones.
    const QString text = Columns + QLatin1Char('#') + ids;
    // UTF-16LE bytes of the text.
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar ch : text) {
        // Low byte first by explicit shifts, so the hash does not depend on the machine's byte
        // order.
        bytes.append(static_cast<char>(ch.unicode() & 0xFF));
        bytes.append(static_cast<char>(ch.unicode() >> 8));
    }
    const std::uint32_t hash = HashLittle(bytes.constData(), static_cast<size_t>(bytes.size()), 0);
    // Padded to eight digits: a hash of 0x1a2b appends "_00001A2B".
    Name += QStringLiteral("_%1").arg(hash, 8, 16, QLatin1Char('0')).toUpper();
    Default = View->Layout().ToBytes();
    DefaultScale = View->ScaleFactor();
}

bool TAppGridLayoutEntry::SaveAllowed() const
{
    // Once the columns differ from the captured ones, the layout no longer belongs to the name it
    // would be stored under.
    return TAppFormState::LayoutsEnabled() && View && ColumnsText(View) == Columns;
}

TAppGridLayoutSaver::TAppGridLayoutSaver(QWidget* AForm) : QObject(AForm) { setObjectName(QStringLiteral("AppGridLayoutSaver")); }

TAppGridLayoutSaver* TAppGridLayoutSaver::Find(const QWidget* AForm)
{
    // Direct children only, so a saver belonging to a nested window is not mistaken for this
    // one's.
    return AForm ? AForm->findChild<TAppGridLayoutSaver*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TAppGridLayoutSaver* TAppGridLayoutSaver::Ensure(QWidget* AForm)
{
    TAppGridLayoutSaver* saver = Find(AForm);
    return saver ? saver : new TAppGridLayoutSaver(AForm);
}

std::shared_ptr<TAppGridLayoutEntry> TAppGridLayoutSaver::EntryOf(const TGridTableView* AView) const
{
    for (const auto& e : FEntries)
        if (e->View == AView)
            return e;
    return nullptr;
}

std::shared_ptr<TAppGridLayoutEntry> TAppGridLayoutSaver::Add(TGridTableView* AView)
{
    // Ownership is shared with the handler below, so the entry stays valid there even while it is
    // being removed from FEntries.
    auto entry = std::make_shared<TAppGridLayoutEntry>();
    entry->View = AView;
    entry->Grid = AView;
    FEntries.push_back(entry);
    // The layout is stored when its grid goes away with the window, whichever of the two goes first.
    connect(AView, &TGridTableView::AboutToBeDestroyed, this, [this, entry](TGridTableView*) {
        try {
            if (entry->SaveAllowed())
                TAppFormState::SaveGrid(entry->View, entry->Key, entry->Name);
        } catch (...) {
            // A layout that cannot be stored is not worth failing the window's close.
        }
        // EntryOf compares addresses, so an entry left behind could be matched to a later grid
        // created at the same address.
        FEntries.erase(std::remove(FEntries.begin(), FEntries.end(), entry), FEntries.end());
    });
    return entry;
}

void TAppGridLayoutSaver::SaveAll()
{
    // The entries stay in place, so a window that lives on can be saved again later.
    for (const auto& entry : FEntries) {
        try {
            if (entry->SaveAllowed())
                TAppFormState::SaveGrid(entry->View, entry->Key, entry->Name);
        } catch (...) {
            // One layout failing does not stop the others.
        }
    }
}

// May be called again for the same window: a grid with unchanged columns keeps its entry and
// current layout, while one whose columns changed gets a new name, a new default and another
// restore.
void AttachGridLayouts(QWidget* AForm)
{
    if (!AForm)
        return;
    std::vector<TGridTableView*> views;
    for (TGridTableView* v : AForm->findChildren<TGridTableView*>())
        if (v->window() == AForm)
            views.push_back(v);
    if (views.empty())
        return;
    TAppGridLayoutSaver* saver = TAppGridLayoutSaver::Ensure(AForm);
    const QString program = AppProgramName();
    for (size_t i = 0; i < views.size(); ++i) {
        TGridTableView* view = views[i];
        TAppGridHeaderMenu::Attach(view);
        // A grid without columns, or in grid mode, gets the header menu but no stored layout.
        if (view->ColumnCount() == 0 || view->GridMode())
            continue;
        std::shared_ptr<TAppGridLayoutEntry> entry = saver->EntryOf(view);
        if (entry && entry->Columns == ColumnsText(view))
            continue;
        if (!entry)
            entry = saver->Add(view);
        entry->Key = QStringLiteral("Listy\\") + program + QLatin1Char('\\') + FormClassName(AForm);
        // The number counts every grid of the window, including skipped ones: an unnamed second
        // grid is "Lista2" even if the first has no entry. Adding or reordering unnamed grids
        // therefore changes which stored layout they find.
        entry->Name = view->objectName().isEmpty() ? QStringLiteral("Lista%1").arg(i + 1) : view->objectName();
        entry->Capture();
        if (TAppFormState::LayoutsEnabled()) {
            TAppFormState::RestoreGrid(view, entry->Key, entry->Name);
            UpdateAutoSummary(view);
        }
    }
}

void SaveGridLayouts(QWidget* AForm)
{
    // Uses Find, not Ensure: a window that never had layouts attached gets no saver from being
    // saved.
    if (TAppGridLayoutSaver* saver = TAppGridLayoutSaver::Find(AForm))
        saver->SaveAll();
}

bool TAppGridLayout::Reset(TGridTableView* AView)
{
    if (!AView)
        return false;
    TAppGridLayoutSaver* saver = TAppGridLayoutSaver::Find(AView->window());
    const auto entry = saver ? saver->EntryOf(AView) : nullptr;
    // The captured default describes the old columns, so it is not applied after they have
    // changed.
    if (!entry || entry->Columns != ColumnsText(AView))
        return false;
    AView->BeginUpdate();
    // The default was captured at its own scale: taken at 1.0 and restored at 1.5, the ratio is
    // 1.5.
    AView->RestoreLayout(TGridLayout::FromBytes(entry->Default), AView->ScaleFactor() / entry->DefaultScale);
    UpdateAutoSummary(AView);
    AView->EndUpdate();
    // The saved copy goes too, so it cannot bring the discarded layout back; the next save writes
    // the grid's layout at that time.
    if (TAppFormState::LayoutsEnabled())
        TAppFormState::DeleteKey(GridLayoutKey(entry->Key, entry->Name));
    return true;
}

QString ColumnsText(const TGridTableView* AView)
{
    if (!AView)
        return QString();
    std::vector<TGridColumn*> columns = AView->Columns();
    // Sorted by id, so a column moved by the user does not change the text and the entry still
    // counts as matching.
    std::sort(columns.begin(), columns.end(), [](TGridColumn* a, TGridColumn* b) { return a->Id() < b->Id(); });
    QString text = QString::number(columns.size());
    for (TGridColumn* c : columns)
        text += QLatin1Char('|') + c->Caption();
    return text;
}

// Counts only columns the user may hide or show; a visible column outside customization does not
// count towards the one that must remain.
int VisibleColumnCount(const TGridTableView* AView)
{
    int n = 0;
    if (AView)
        for (TGridColumn* c : AView->Columns())
            n += c->Visible() && c->VisibleForCustomization() ? 1 : 0;
    return n;
}

// True means the visibility really changed.
bool SetColumnShown(TGridColumn* AColumn, bool AShow)
{
    if (!AColumn || !AColumn->VisibleForCustomization() || AColumn->Visible() == AShow)
        return false;
    // The column is itself in the count here, so a count of 1 means it is the last one and hiding
    // it is refused.
    if (!AShow && VisibleColumnCount(AColumn->View()) - 1 < 1)
        return false;
    AColumn->SetVisible(AShow);
    return true;
}

TAppGridHeaderMenu::TAppGridHeaderMenu(TGridTableView* AView) : QObject(AView), FView(AView)
{
    setObjectName(QStringLiteral("AppGridHeaderMenu"));
}

TAppGridHeaderMenu* TAppGridHeaderMenu::Find(const TGridTableView* AView)
{
    return AView ? AView->findChild<TAppGridHeaderMenu*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TAppGridHeaderMenu* TAppGridHeaderMenu::Attach(TGridTableView* AView)
{
    // A second call returns the existing object; otherwise the handler below would be chained onto
    // itself.
    if (!AView || Find(AView))
        return Find(AView);
    auto* menu = new TAppGridHeaderMenu(AView);
    auto previous = AView->OnHeaderContextMenu;
    AView->OnHeaderContextMenu = [menu, previous](TGridTableView* AGrid, TGridColumn* AColumn, const QPoint& AGlobal) {
        if (AColumn) {
            menu->Build(AColumn)->popup(AGlobal);
            return true;
        }
        // The earlier handler is consulted only for a click outside any column; on a column this
        // menu replaces it.
        return previous ? previous(AGrid, AColumn, AGlobal) : false;
    };
    return menu;
}

QMenu* TAppGridHeaderMenu::Build(TGridColumn* AColumn)
{
    // Rebuilt at each opening to show the current columns. The returned menu is valid only until
    // the next call.
    delete FMenu;
    FMenu = new QMenu(FView);
    FMenu->setObjectName(QStringLiteral("AppGridHeaderPopup"));
    // Qt reads a single ampersand in menu text as a shortcut mark: "R&D" must be passed as "R&&D"
    // to appear as written.
    auto literal = [](QString AText) { return AText.replace(QLatin1Char('&'), QStringLiteral("&&")); };
    TAppGridLayoutSaver* saver = TAppGridLayoutSaver::Find(FView->window());
    const auto entry = saver ? saver->EntryOf(FView) : nullptr;
    const int visible = VisibleColumnCount(FView);

    QAction* hide = FMenu->addAction(literal(QStringLiteral("Ukryj kolumnę „%1”").arg(AColumn->Caption())));
    hide->setEnabled(AColumn->Visible() && AColumn->VisibleForCustomization() && visible > 1);
    connect(hide, &QAction::triggered, FView, [AColumn] { SetColumnShown(AColumn, false); });

    QMenu* columns = FMenu->addMenu(QStringLiteral("Kolumny"));
    for (TGridColumn* c : FView->Columns()) {
        if (!c->VisibleForCustomization())
            continue;
        // A column that was hidden when the entry was captured is not offered, unless it is
        // visible now. Without an entry there is no such record, and all customizable columns are
        // listed.
        if (!(c->Visible() || !entry || entry->Offered.contains(c->Id())))
            continue;
        QAction* item = columns->addAction(literal(c->Caption()));
        item->setCheckable(true);
        item->setChecked(c->Visible());
        // The last shown column cannot be unticked, the same limit that SetColumnShown applies.
        item->setEnabled(!c->Visible() || visible > 1);
        // Toggles from the column's state at the time of the click, not from the tick drawn when
        // the menu was built.
        connect(item, &QAction::triggered, FView, [c] { SetColumnShown(c, !c->Visible()); });
    }
    columns->setEnabled(!columns->actions().isEmpty());
    FMenu->addSeparator();
    QAction* fit = FMenu->addAction(QStringLiteral("Dopasuj szerokość kolumn"));
    connect(fit, &QAction::triggered, FView, [this] { FView->ApplyBestFit(); });
    QAction* reset = FMenu->addAction(QStringLiteral("Przywróć układ domyślny"));
    // Without an entry there is no captured default to return to.
    reset->setEnabled(entry != nullptr);
    connect(reset, &QAction::triggered, FView, [this] { TAppGridLayout::Reset(FView); });
    return FMenu;
}
