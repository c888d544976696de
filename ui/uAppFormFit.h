#pragma once
// Window fitting: a shown window grows to show all of its content inside the work area of its monitor,
// keeping its centre, becomes sizeable and gets the content's minimum size.

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

class TAppFormFitMarker : public QObject {
    Q_OBJECT
public:
    explicit TAppFormFitMarker(QWidget* AForm);
    static TAppFormFitMarker* Find(const QWidget* AForm);
    static TAppFormFitMarker* Attach(QWidget* AForm);
    QSize MinWindowSize() const;
    int MinClientWidth = 0;
    int MinClientHeight = 0;
    int Percent = 100;
    QString Signature;

private:
    QWidget* FForm;
};

class TAppFormFit {
public:
    // Puts the fitting (header, fit, second look) into FormScaledHook once.
    static void Initialize();
    static void Fit(QWidget* AForm);
    static void QueueFit(QWidget* AForm);
    // The idle growth: a shown window whose content no longer fits grows to it (never shrinks).
    static void GrowToContent(QWidget* AForm);
    // A window made narrower grows taller when its wrapped texts need more lines (its width stays).
    static void GrowForWrappedTexts(QWidget* AForm);
    static bool IsFitCurrent(QWidget* AForm);
    // What the frame adds to the window's size, and the window's bounds with it: before the window manager
    // has framed a window (and offscreen) the platform reports no frame, so a title bar and border are
    // estimated; a window fitted to the screen without them would lose its title bar above the screen.
    static QSize FrameBorder(const QWidget* AForm);
    static QRect OuterFrame(const QWidget* AForm);
    static void LayoutAllTabs(QWidget* AForm);
    static void StretchMemos(QWidget* AForm);
    static QSize ContentMinimum(QWidget* AForm);
    static bool HasStretchingContent(const QWidget* AForm);
    static bool IsSizeable(const QWidget* AForm);
    static bool IsAppDialog(const QWidget* AForm);
    static QString LayoutSignature(const QWidget* AForm);
};
