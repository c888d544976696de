/*
 * Builds the program's look and switches it while running: a Fusion-based style, a light or dark
 * palette, the message colours and the logo. EnsureAppTheme sets the framework up, takes the
 * stored mode in a windowed process and applies it. After that SetThemeMode and SystemThemeChanged
 * resolve the mode to dark or light and hand a changed result to ApplyAppearance, which records
 * it, sets the palette and then calls the listeners. One process-wide state holds the mode, the
 * applied result, the listeners and the replaceable desktop query.
 */
#include "ui/uAppTheme.h"

#include "platform/registry/UserRegistry.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppDesktop.h"
#include "ui/uAppExitGuard.h"
#include "ui/uAppGrid.h"
#include "ui/uAppScale.h"
#include "ui/uAppSearchCombo.h"
#include "ui/uAppTexts.h"
#include "ui/uAppWindowState.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOption>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>
#include <memory>
#include <vector>

namespace {

// Mode is the choice, Dark is what was last applied: tmSystem on a dark desktop gives Dark = true.
// An empty SystemDark means the desktop's own settings are read.
struct TThemeState {
    TAppThemeMode Mode = TAppThemeMode::tmSystem;
    bool Dark = false;
    bool SetUp = false;
    std::vector<std::pair<const void*, std::function<void()>>> Listeners;
    TSystemDarkProvider SystemDark;
};

TThemeState& ThemeState()
{
    static TThemeState state;
    return state;
}

// Watches the desktop's appearance changes (in place of the broadcast of setting changes).
// Fusion draws an empty check box or radio button in a frame darker than the window: on the dark
// appearance it cannot be seen. A light frame is drawn over it there.
class TAppThemeStyle : public QProxyStyle {
public:
    explicit TAppThemeStyle(QStyle* ABase) : QProxyStyle(ABase) {}
    void drawPrimitive(PrimitiveElement AElement, const QStyleOption* AOption, QPainter* APainter, const QWidget* AWidget) const override
    {
        QProxyStyle::drawPrimitive(AElement, AOption, APainter, AWidget);
        const bool box = AElement == PE_IndicatorCheckBox || AElement == PE_IndicatorItemViewItemCheck;
        // Decided by the palette passed for the control, not by IsDarkTheme: the light window
        // colour 0xF3F3F3 has lightness 243 and returns here, the dark 0x202020 has 32 and gets
        // the frame.
        if ((!box && AElement != PE_IndicatorRadioButton) || AOption->palette.color(QPalette::Window).lightness() >= 128)
            return;
        APainter->save();
        APainter->setRenderHint(QPainter::Antialiasing, !box);
        QColor frame = AOption->palette.color(QPalette::WindowText);
        frame.setAlpha(AOption->state & State_Enabled ? 170 : 90);
        APainter->setPen(QPen(frame, 1));
        APainter->setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the rectangle's width and height; without
        // the -1 a 16-pixel box would be outlined 17 pixels wide, past its own area.
        const QRect r = AOption->rect.adjusted(0, 0, -1, -1);
        if (box)
            APainter->drawRect(r);
        else
            APainter->drawEllipse(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
        APainter->restore();
    }
};

class TThemeListener : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        // A filter on the application object sees events of other objects too, so the receiver is
        // checked as well as the type. Returning false lets the event go on.
        if (AWatched == qApp && AEvent->type() == QEvent::ThemeChange)
            SystemThemeChanged();
        return false;
    }
};

// The first sign of dark wins: environment, GTK 4, GTK 3, then KDE. A GTK_THEME without ":dark"
// settles nothing, the files are still asked. A missing file gives empty values, so with no sign
// at all the answer is light.
bool DesktopPrefersDark()
{
    // GTK desktops: GTK_THEME "Name:dark" or the preference in settings.ini; KDE: a dark colour scheme.
    if (qEnvironmentVariable("GTK_THEME").endsWith(QStringLiteral(":dark"), Qt::CaseInsensitive))
        return true;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString& gtk : {QStringLiteral("/gtk-4.0/settings.ini"), QStringLiteral("/gtk-3.0/settings.ini")}) {
        QSettings ini(config + gtk, QSettings::IniFormat);
        const QString prefer = ini.value(QStringLiteral("Settings/gtk-application-prefer-dark-theme")).toString().toLower();
        if (prefer == QStringLiteral("1") || prefer == QStringLiteral("true"))
            return true;
        if (ini.value(QStringLiteral("Settings/gtk-theme-name")).toString().contains(QStringLiteral("dark"), Qt::CaseInsensitive))
            return true;
    }
    QSettings kde(config + QStringLiteral("/kdeglobals"), QSettings::IniFormat);
    return kde.value(QStringLiteral("General/ColorScheme")).toString().contains(QStringLiteral("Dark"), Qt::CaseInsensitive);
}

bool EffectiveDark(TAppThemeMode AMode)
{
    switch (AMode) {
    case TAppThemeMode::tmLight: return false;
    case TAppThemeMode::tmDark: return true;
    default: return SystemPrefersDark();
    }
}

// Disabled controls: dimmed text on a flatter field and button, selection without colour.
void SetDisabledColours(QPalette& APalette, const QColor& AText, const QColor& ABase, const QColor& AButton)
{
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText,
                                     QPalette::HighlightedText})
        APalette.setColor(QPalette::Disabled, role, AText);
    APalette.setColor(QPalette::Disabled, QPalette::Base, ABase);
    APalette.setColor(QPalette::Disabled, QPalette::Button, AButton);
    // Takes Mid from the active group, so a palette must have its Mid set before this is called:
    // 0xD0D0D0 in the light one, 0x505050 in the dark one.
    APalette.setColor(QPalette::Disabled, QPalette::Highlight, APalette.color(QPalette::Active, QPalette::Mid));
}

QPalette ThemePalette(bool ADark)
{
    QPalette p;
    if (!ADark) {
        // QStyleFactory::create leaves the style to the caller, so it is freed here; the palette
        // is a copy and outlives it. Roles not set below keep Fusion's colours.
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        p = fusion->standardPalette();
        p.setColor(QPalette::Window, QColor(0xF3, 0xF3, 0xF3));
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF7, 0xF7));
        p.setColor(QPalette::Text, QColor(0x20, 0x20, 0x20));
        p.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
        p.setColor(QPalette::ButtonText, QColor(0x20, 0x20, 0x20));
        p.setColor(QPalette::Button, QColor(0xFB, 0xFB, 0xFB));
        p.setColor(QPalette::Highlight, QColor(0x00, 0x5F, 0xB8));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
        p.setColor(QPalette::ToolTipText, Qt::black);
        p.setColor(QPalette::Mid, QColor(0xD0, 0xD0, 0xD0));
        // Setting a role sets it in every group: the disabled look is put back after the roles.
        SetDisabledColours(p, QColor(0x8C, 0x8C, 0x8C), QColor(0xF0, 0xF0, 0xF0), QColor(0xF0, 0xF0, 0xF0));
        return p;
    }
    const QColor window(0x20, 0x20, 0x20), base(0x2B, 0x2B, 0x2B), text(0xE6, 0xE6, 0xE6);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x2D, 0x2D, 0x2D));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x4C, 0xC2, 0xFF));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, QColor(0x38, 0x38, 0x38));
    p.setColor(QPalette::ToolTipText, QColor(0xF2, 0xF2, 0xF2));
    p.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
    p.setColor(QPalette::Light, QColor(0x40, 0x40, 0x40));
    p.setColor(QPalette::Midlight, QColor(0x38, 0x38, 0x38));
    p.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Link, QColor(0x4C, 0xC2, 0xFF));
    SetDisabledColours(p, QColor(0x7A, 0x7A, 0x7A), QColor(0x26, 0x26, 0x26), QColor(0x27, 0x27, 0x27));
    return p;
}

void CallThemeListeners()
{
    // Iterates over a copy, because a listener may add or remove listeners while it runs and that
    // would invalidate the iterators of the shared vector. Such changes count from the next round.
    const auto listeners = ThemeState().Listeners;
    for (const auto& l : listeners)
        l.second();
}

void ApplyAppearance(bool ADark)
{
    TThemeState& s = ThemeState();
    // Set before the listeners are called, since IsDarkTheme and the text colours they ask for
    // read this flag.
    s.Dark = ADark;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QPalette palette = ThemePalette(ADark);
        QApplication::setPalette(palette);
        QToolTip::setPalette(palette);
        // A control with a style sheet of its own keeps the palette it was polished with ("Plik" of the
        // ribbon stayed dark on dark): polished again, it takes the new one.
        for (QWidget* w : QApplication::allWidgets())
            if (!w->styleSheet().isEmpty())
                w->setStyleSheet(w->styleSheet());
    }
    CallThemeListeners();
    // Grids paint their group rows and footers from the palette: repaint them now.
    for (QWidget* form : QApplication::topLevelWidgets())
        for (TGridTableView* grid : form->findChildren<TGridTableView*>())
            grid->update();
}

} // namespace

QString AppFontFamily()
{
    // The order of the list is the order of preference, by exact family name; with none of the
    // three installed the system's general font is taken.
    const QStringList families = QFontDatabase::families();
    for (const QString& f : {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")})
        if (families.contains(f))
            return f;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

void EnsureAppTheme()
{
    // The calls above the SetUp check run every time, so whatever is added here must bear
    // repeating. TAppWindowState::Initialize, for one, returns early unless its hook has been
    // cleared.
    InitAppScale();
    InstallLabelCopy();
    TAppGridGrouping::Initialize();
    InstallAppMouseWheel();
    TAppWindowState::Initialize();
    TAppExitGuard::Initialize();
    TThemeState& s = ThemeState();
    if (s.SetUp)
        return;
    s.SetUp = true;
    // Automated runs (test mode of the standard paths) may put every window on one named screen.
    InitTestMonitorFromEnvironment(QStandardPaths::isTestModeEnabled());
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The application takes ownership of the proxy style, and the proxy takes ownership of the
        // Fusion style inside it.
        QApplication::setStyle(new TAppThemeStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
        QFont font(AppFontFamily());
        font.setPointSize(9);
        QApplication::setFont(font);
        app->installEventFilter(new TThemeListener(app));
        InstallAppTranslations();
    }
    // A process without windows leaves Mode at tmSystem and does not read the stored choice.
    if (IsWindowedProcess()) {
        s.Mode = ReadStoredThemeMode();
    }
    // Applied without comparing with Dark: it starts as false, and a light result would otherwise
    // leave the palette unset.
    ApplyAppearance(EffectiveDark(s.Mode));
}

TAppThemeMode ThemeMode() { return ThemeState().Mode; }

TAppThemeMode ReadStoredThemeMode()
{
    try {
        // Checked before the cast, so a stored 3 or -1 becomes tmSystem rather than an enum value
        // without a name. A failed read ends the same way.
        const int stored = TUserRegistry::ReadInteger(QString(), QStringLiteral("TrybWygladu"), 0);
        return stored >= 0 && stored <= 2 ? static_cast<TAppThemeMode>(stored) : TAppThemeMode::tmSystem;
    } catch (...) {
        return TAppThemeMode::tmSystem;
    }
}

void SetThemeMode(TAppThemeMode AMode, bool ASave)
{
    TThemeState& s = ThemeState();
    const TAppThemeMode previous = s.Mode;
    s.Mode = AMode;
    const bool dark = EffectiveDark(AMode);
    // Going from tmSystem to tmLight on a light desktop changes the mode but not the look: no
    // palette is set, yet the listeners are told, so that a display of the mode can follow.
    // Setting the same mode with the same result does neither.
    if (dark != s.Dark)
        ApplyAppearance(dark);
    else if (AMode != previous)
        CallThemeListeners();
    if (ASave) {
        try {
            TUserRegistry::WriteInteger(QString(), QStringLiteral("TrybWygladu"), static_cast<int>(AMode));
        } catch (const ERegistryError&) {
            // A choice that cannot be stored still applies for this run.
        }
    }
}

QString ThemeModeCaption(TAppThemeMode AMode)
{
    switch (AMode) {
    case TAppThemeMode::tmLight: return QStringLiteral("Jasny");
    case TAppThemeMode::tmDark: return QStringLiteral("Ciemny");
    default: return QStringLiteral("Jak Windows");
    }
}

void FillThemeModeList(QStringList& AList)
{
    // The order follows the enum values 0, 1, 2, so a row number of the list equals the mode's
    // number; keep the two in step.
    AList.clear();
    for (TAppThemeMode m : {TAppThemeMode::tmSystem, TAppThemeMode::tmLight, TAppThemeMode::tmDark})
        AList << ThemeModeCaption(m);
}

void AddThemeListener(const void* AOwner, std::function<void()> AListener)
{
    if (!AListener)
        return;
    // The owner's address is only compared, not used. A second registration for the same owner is
    // ignored and the first listener stays; to replace it, remove it first.
    auto& list = ThemeState().Listeners;
    for (const auto& l : list)
        if (l.first == AOwner)
            return;
    list.emplace_back(AOwner, std::move(AListener));
}

void RemoveThemeListener(const void* AOwner)
{
    auto& list = ThemeState().Listeners;
    // An owner that is not in the list changes nothing, so removal needs no check beforehand.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& l) { return l.first == AOwner; }), list.end());
}

bool IsDarkTheme() { return ThemeState().Dark; }
// These colours are worked out from the applied appearance at the time of the call. A control that
// stores one has to ask again after a switch, which is what a theme listener is for.
QColor ErrorTextColor() { return IsDarkTheme() ? QColor(0xFF, 0x6B, 0x6B) : QColor(0xD1, 0x1C, 0x1C); }
QColor SuccessTextColor() { return IsDarkTheme() ? QColor(0x6C, 0xCB, 0x5F) : QColor(0x03, 0x9C, 0x23); }
QColor WarningTextColor() { return IsDarkTheme() ? QColor(0xFC, 0xE1, 0x00) : QColor(0x8A, 0x53, 0x00); }
QColor NormalTextColor() { return IsDarkTheme() ? QColor(0xE6, 0xE6, 0xE6) : QColor(0x20, 0x20, 0x20); }

QImage CreateLogoImage()
{
    // A rounded blue square with a white ledger mark: the program's own sign.
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without the fill the area outside the rounded square
    // would not be transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x11, 0x77, 0xD7));
    p.drawRoundedRect(QRectF(4, 4, 120, 120), 26, 26);
    p.setBrush(Qt::white);
    QPainterPath a;
    a.moveTo(64, 22);
    a.lineTo(100, 106);
    a.lineTo(84, 106);
    a.lineTo(76, 86);
    a.lineTo(52, 86);
    a.lineTo(44, 106);
    a.lineTo(28, 106);
    a.closeSubpath();
    a.moveTo(64, 50);
    a.lineTo(57, 72);
    a.lineTo(71, 72);
    a.closeSubpath();
    // The second outline lies inside the first and must stay a hole. With odd-even filling the
    // point (64, 65) is inside both, an even count, and keeps the blue; (64, 80) is inside the
    // outer one only and turns white.
    a.setFillRule(Qt::OddEvenFill);
    p.drawPath(a);
    p.setBrush(QColor(0xFF, 0xB1, 0x15));
    p.drawRect(QRectF(28, 110, 72, 6));
    return image;
}

// Only replaces the query and does not re-apply anything; SystemThemeChanged has to be called for
// the new answer to show. An empty function brings back the reading of the desktop's settings.
void SetSystemDarkProvider(TSystemDarkProvider AProvider) { ThemeState().SystemDark = std::move(AProvider); }

bool SystemPrefersDark()
{
    const TThemeState& s = ThemeState();
    return s.SystemDark ? s.SystemDark() : DesktopPrefersDark();
}

void SystemThemeChanged()
{
    TThemeState& s = ThemeState();
    if (s.Mode != TAppThemeMode::tmSystem)
        return;
    // Compared with the applied look, so repeated notices of the same appearance do not set the
    // palette and repaint the windows again.
    const bool dark = SystemPrefersDark();
    if (dark != s.Dark)
        ApplyAppearance(dark);
}
