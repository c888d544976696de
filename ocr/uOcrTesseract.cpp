/*
 * Loads the Tesseract library at run time, finds its language data and turns a page image into
 * lines of words with boxes and confidences. TessApi fills one table of function pointers for the
 * process, which most code reaches through TessFns. Availability decides whether library, folder
 * and language fit together, and InitApi relies on it when the first Recognize call creates the
 * instance that the engine then keeps. An instance handles one image at a time, so threads working
 * in parallel need engines of their own.
 */
#include "ocr/uOcrTesseract.h"

#include "db/uAppDataDirectory.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/WorkCancel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <algorithm>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <omp.h>
#include <tesseract/capi.h>

namespace {

// The library is opened when recognition is first asked for, not at the program's start: it and what it
// pulls in (leptonica, libarchive, image codecs, OpenMP) are some megabytes of mappings the sign-in does not need.
#define ARDENO_TESS_FUNCTIONS(X) \
    X(TessBaseAPIClear) \
    X(TessBaseAPICreate) \
    X(TessBaseAPIDelete) \
    X(TessBaseAPIEnd) \
    X(TessBaseAPIGetIterator) \
    X(TessBaseAPIInit3) \
    X(TessBaseAPIRecognize) \
    X(TessBaseAPISetImage) \
    X(TessBaseAPISetPageSegMode) \
    X(TessBaseAPISetSourceResolution) \
    X(TessBaseAPISetVariable) \
    X(TessDeleteText) \
    X(TessMonitorCreate) \
    X(TessMonitorDelete) \
    X(TessMonitorSetCancelFunc) \
    X(TessMonitorSetCancelThis) \
    X(TessPageIteratorBoundingBox) \
    X(TessPageIteratorIsAtBeginningOf) \
    X(TessResultIteratorConfidence) \
    X(TessResultIteratorDelete) \
    X(TessResultIteratorGetPageIteratorConst) \
    X(TessResultIteratorGetUTF8Text) \
    X(TessResultIteratorNext) \
    X(TessVersion) \
    X(omp_set_max_active_levels)

// decltype reads just the declared type, so naming a function here needs no symbol from the
// library at link time. The same list drives the lookup in TessApi, so a function added to it is
// both declared and loaded.
struct TTessFunctions {
#define ARDENO_TESS_MEMBER(name) decltype(&::name) name = nullptr;
    ARDENO_TESS_FUNCTIONS(ARDENO_TESS_MEMBER)
#undef ARDENO_TESS_MEMBER
};

constexpr const char* TesseractSoname = ARDENO_TESSERACT_SONAME;

// The functions of the opened library, or null with the loader's reason; opened once per process.
const TTessFunctions* TessApi(QString* AError = nullptr)
{
    static QString error;
    // A static initialiser runs once even when several threads arrive together. Failure is
    // remembered as well, so a library installed later is found after the program restarts.
    static const TTessFunctions* api = [] () -> const TTessFunctions* {
        // RTLD_NOW makes unresolved symbols fail here instead of in the middle of recognition, and
        // RTLD_LOCAL keeps the library's symbols out of the global scope. The handle stays open
        // because the table is used until the process ends.
        void* handle = dlopen(TesseractSoname, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = dlerror();
            error = reason ? QString::fromLocal8Bit(reason) : QStringLiteral("nie znaleziono pliku");
            return nullptr;
        }
        static TTessFunctions functions;
// One missing function rejects the whole library, so code that holds the table can call any entry
// without a null check.
#define ARDENO_TESS_LOOKUP(name) \
        functions.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
        if (!functions.name) { \
            error = QStringLiteral("brak funkcji %1").arg(QLatin1String(#name)); \
            return nullptr; \
        }
        ARDENO_TESS_FUNCTIONS(ARDENO_TESS_LOOKUP)
#undef ARDENO_TESS_LOOKUP
        return &functions;
    }();
    if (!api && AError)
        *AError = error;
    return api;
}

// Only reached once TessApi() has succeeded (the engine is made after Availability).
const TTessFunctions& TessFns()
{
    const TTessFunctions* api = TessApi();
    if (!api)
        throw EOcrError(QStringLiteral("Nie można wczytać biblioteki Tesseract."));
    return *api;
}

const QString TesseractDataSubfolder = QStringLiteral("tessdata");
const QString TesseractDebianFolder = QStringLiteral("/usr/share/tesseract-ocr/5");

QMutex& TesseractCacheLock()
{
    static QMutex lock;
    return lock;
}

// Entries are never removed and each object stays at its own address, so the references that Load
// hands out remain valid. TesseractCacheLock must be held while using the map.
std::map<QString, std::unique_ptr<TTesseractLibrary>>& TesseractCache()
{
    static std::map<QString, std::unique_ptr<TTesseractLibrary>> cache;
    return cache;
}

QString TesseractWithoutTrailingSlash(const QString& AFolder)
{
    QString folder = AFolder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

void TesseractAddFolder(QStringList& AList, const QString& AFolder)
{
    if (!AFolder.isEmpty() && !AList.contains(AFolder))
        AList << AFolder;
}

// Releases the result iterator and clears the instance however recognition ends, so no image stays behind.
class TTesseractRunGuard {
public:
    explicit TTesseractRunGuard(TessBaseAPI* AApi) : FApi(AApi) {}
    // The iterator points into results held by the instance, so it has to go before they are
    // cleared. It is still null when recognition raised an exception.
    ~TTesseractRunGuard()
    {
        if (Iterator)
            TessFns().TessResultIteratorDelete(Iterator);
        TessFns().TessBaseAPIClear(FApi);
    }
    TessResultIterator* Iterator = nullptr;

private:
    TessBaseAPI* FApi;
};

} // namespace

// Asks the loader which file the address of TessVersion comes from, and resolves symbolic links so
// that Load can compare canonical paths. Empty when the library could not be opened.
QString TTesseractLibrary::LinkedPath()
{
    const TTessFunctions* api = TessApi();
    if (!api)
        return QString();
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(api->TessVersion), &info) == 0 || !info.dli_fname)
        return QString();
    const QFileInfo file(QString::fromLocal8Bit(info.dli_fname));
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

QString TTesseractLibrary::Version() const
{
    const char* version = TessFns().TessVersion();
    return version ? QString::fromUtf8(version) : QString();
}

// Accepts a path if it leads to the very file that TessApi opened, since the process works with
// one library. The object belongs to the cache, and the lock is held until it is stored there, so
// threads asking for the same path share it.
TTesseractLibrary& TTesseractLibrary::Load(const QString& APath)
{
    const QFileInfo file(APath);
    const QString fullPath = file.absoluteFilePath();
    const QString key = fullPath.toLower();
    QMutexLocker lock(&TesseractCacheLock());
    auto& cache = TesseractCache();
    if (auto found = cache.find(key); found != cache.end())
        return *found->second;
    if (!file.exists())
        throw EOcrError(Format("Brak biblioteki Tesseract %s.", fullPath));
    const QString linked = LinkedPath();
    const QString canonical = file.canonicalFilePath();
    if (linked.isEmpty() || canonical != linked)
        throw EOcrError(Format("Nie można wczytać biblioteki Tesseract %s: %s", fullPath,
                               Format("program używa tylko biblioteki %s, z którą został zbudowany.",
                                      linked.isEmpty() ? QStringLiteral("libtesseract") : linked)));
    auto library = std::unique_ptr<TTesseractLibrary>(new TTesseractLibrary(fullPath));
    TTesseractLibrary& result = *library;
    cache.emplace(key, std::move(library));
    return result;
}

// Settles folder and language but creates no instance; that waits for the first Recognize. The
// folder stays empty when no default folder fits.
TTesseractOcrEngine::TTesseractOcrEngine(const QString& AFolder, const QString& ALanguage)
    : FFolder(ResolveFolder(AFolder)), FLanguage(LanguageCode(ALanguage))
{
}

TTesseractOcrEngine::~TTesseractOcrEngine()
{
    if (FApi) {
        TessFns().TessBaseAPIEnd(FApi);
        TessFns().TessBaseAPIDelete(FApi);
    }
}

QStringList TTesseractOcrEngine::DownloadFolders()
{
    QStringList folders;
    TesseractAddFolder(folders, CommonDataRoot() + QStringLiteral("/Tesseract"));
    const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!local.isEmpty())
        TesseractAddFolder(folders, QDir::cleanPath(local) + QStringLiteral("/QEV Software/Tesseract"));
    return folders;
}

// The order is the priority: ResolveFolder takes the first fitting entry, so data beside the
// program wins over downloaded data, and that over the system package.
QStringList TTesseractOcrEngine::DefaultFolders()
{
    QStringList folders;
    TesseractAddFolder(folders, QDir::cleanPath(QCoreApplication::applicationDirPath()) + QStringLiteral("/Tesseract"));
    for (const QString& folder : DownloadFolders())
        TesseractAddFolder(folders, folder);
    TesseractAddFolder(folders, TesseractDebianFolder);
    return folders;
}

// Checks the folder for a tessdata subfolder, but returns the path of the library already opened,
// not of a file in the folder. An empty result can therefore mean a missing subfolder or a library
// that did not load.
QString TTesseractOcrEngine::FindLibrary(const QString& AFolder)
{
    const QString folder = AFolder.trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    if (!QFileInfo(folder + QLatin1Char('/') + TesseractDataSubfolder).isDir())
        return QString();
    return TTesseractLibrary::LinkedPath();
}

// A given folder is taken unchecked apart from trailing slashes, so that Availability can name it
// in its message. Default folders are tried in order and must contain tessdata.
QString TTesseractOcrEngine::ResolveFolder(const QString& AFolder)
{
    const QString folder = AFolder.trimmed();
    if (!folder.isEmpty())
        return TesseractWithoutTrailingSlash(folder);
    for (const QString& candidate : DefaultFolders())
        if (!FindLibrary(candidate).isEmpty())
            return TesseractWithoutTrailingSlash(candidate);
    return QString();
}

// "pl-PL" is cut to "pl" and gives "pol". A text outside the table comes back whole, so "pol" or
// "fra" passes unchanged and a second translation changes nothing.
QString TTesseractOcrEngine::LanguageCode(const QString& ALanguage)
{
    static const std::pair<const char*, const char*> codes[] = {
        {"pl", "pol"}, {"en", "eng"}, {"de", "deu"}, {"cs", "ces"}, {"uk", "ukr"}};
    const QString text = ALanguage.trimmed();
    const QString base = text.section(QLatin1Char('-'), 0, 0);
    for (const auto& [language, code] : codes)
        if (base.compare(QLatin1String(language), Qt::CaseInsensitive) == 0)
            return QLatin1String(code);
    return text;
}

QStringList TTesseractOcrEngine::DataLanguages(const QString& AFolder)
{
    const QString folder = AFolder.trimmed();
    if (folder.isEmpty())
        return {};
    const QDir data(folder + QLatin1Char('/') + TesseractDataSubfolder);
    if (!data.exists())
        return {};
    QStringList paths;
    for (const QFileInfo& file : data.entryInfoList({QStringLiteral("*.traineddata")}, QDir::Files))
        paths << file.absoluteFilePath();
    std::sort(paths.begin(), paths.end());
    QStringList languages;
    for (const QString& path : paths) {
        // The name without its last suffix is the language code: pol.traineddata gives "pol". The
        // osd file is left out because it holds orientation and script detection data, not a
        // language.
        const QString name = QFileInfo(path).completeBaseName();
        if (name.compare(QLatin1String("osd"), Qt::CaseInsensitive) != 0)
            languages << name;
    }
    return languages;
}

QString TTesseractOcrEngine::LibraryVersion(const QString& AFolder)
{
    const QString path = FindLibrary(AFolder);
    if (path.isEmpty())
        return QString();
    try {
        return TTesseractLibrary::Load(path).Version();
    } catch (const EOcrError&) {
        return QString(); // the version is only shown; a library that cannot be taken has none
    }
}

// Goes from the library up to the language and stops at the first obstacle. AReason is filled in
// both outcomes, with the obstacle or with version, language and folder.
bool TTesseractOcrEngine::Availability(const QString& AFolder, const QString& ALanguage, QString& AReason)
{
    QString loadError;
    // Has to come first: without the library FindLibrary returns an empty path, and the later
    // checks would blame the folder.
    if (!TessApi(&loadError)) {
        AReason = Format("Nie można wczytać biblioteki Tesseract %s: %s. Zainstaluj pakiet libtesseract5.",
                         QLatin1String(TesseractSoname), loadError);
        return false;
    }
    const QString folder = ResolveFolder(AFolder);
    if (folder.isEmpty()) {
        AReason = QStringLiteral("Nie znaleziono biblioteki Tesseract (szukano w: ") + DefaultFolders().join(QStringLiteral("; "))
            + QStringLiteral(") - zainstaluj Tesseract albo wskaż jego katalog.");
        return false;
    }
    const QString path = FindLibrary(folder);
    if (path.isEmpty()) {
        AReason = Format("Katalog %s nie zawiera danych Tesseract (tessdata).", folder);
        return false;
    }
    QString version;
    try {
        version = TTesseractLibrary::Load(path).Version();
    } catch (const EOcrError& e) {
        AReason = e.Message();
        return false;
    }
    const QString code = LanguageCode(ALanguage);
    const QStringList installed = DataLanguages(folder);
    if (installed.contains(code, Qt::CaseInsensitive)) {
        AReason = Format("Tesseract %s, język %s (katalog %s).", version, code, folder);
        return true;
    }
    AReason = Format("Tesseract %s nie ma danych języka %s (%s/%s/%s%s; zainstalowane: %s).", version, code, folder,
                     TesseractDataSubfolder, code, QStringLiteral(".traineddata"),
                     installed.isEmpty() ? QStringLiteral("brak") : installed.join(QStringLiteral(", ")));
    return false;
}

void TTesseractOcrEngine::InitApi()
{
    QString reason;
    if (!Availability(FFolder, FLanguage, reason))
        throw EOcrError(reason);
    FLibrary = &TTesseractLibrary::Load(FindLibrary(FFolder));
    FApi = TessFns().TessBaseAPICreate();
    if (!FApi)
        throw EOcrError(QStringLiteral("Nie można utworzyć silnika Tesseract."));
    TessFns().TessBaseAPISetVariable(FApi, "debug_file", "/dev/null");
    const QByteArray language = FLanguage.toUtf8();
    const QByteArray dataPath = (FFolder + QLatin1Char('/') + TesseractDataSubfolder).toUtf8();
    // The first try passes the tessdata folder itself and the second its parent, for a library
    // that adds tessdata to the path on its own.
    int failed = TessFns().TessBaseAPIInit3(FApi, dataPath.constData(), language.constData());
    if (failed != 0) {
        const QByteArray folderPath = (FFolder + QLatin1Char('/')).toUtf8();
        failed = TessFns().TessBaseAPIInit3(FApi, folderPath.constData(), language.constData());
    }
    if (failed != 0) {
        // The pointer is cleared as well, otherwise the destructor would delete the same instance
        // again and the next Recognize would use it.
        TessFns().TessBaseAPIDelete(FApi);
        FApi = nullptr;
        throw EOcrError(Format("Tesseract nie wczytał danych języka %s z katalogu %s/%s.", FLanguage, FFolder,
                               TesseractDataSubfolder));
    }
    FInitLanguage = FLanguage;
    TessFns().TessBaseAPISetPageSegMode(FApi, tesseract::PSM_AUTO);
}

TOcrPage TTesseractOcrEngine::Recognize(const TOcrImage& AImage)
{
    CheckOcrImage(AImage);
    if (!FApi)
        InitApi();
    TOcrPage page;
    page.Engine = TOcrEngineKind::oekTesseract;
    page.Language = FInitLanguage;
    page.Width = AImage.Width;
    page.Height = AImage.Height;

    // No OpenMP team for this thread's recognition: the library's helper threads spin while they wait, and
    // on a busy machine a page took 19 s instead of 0.3 s with them. Pages run in parallel on the caller's
    // threads instead.
    TessFns().omp_set_max_active_levels(0);
    TTesseractRunGuard guard(FApi);
    {
        const QByteArray gray = OcrImageGray(AImage);
        // One byte per pixel and Width bytes per row, so the gray copy must have no row padding.
        TessFns().TessBaseAPISetImage(FApi, reinterpret_cast<const unsigned char*>(gray.constData()), AImage.Width, AImage.Height,
                            1, AImage.Width);
        TessFns().TessBaseAPISetSourceResolution(FApi, AImage.Dpi < 1 ? 300 : AImage.Dpi);
        // The library copies the pixels, so the gray copy goes as soon as recognition has it.
        // The library asks between words whether to stop; the token is the caller's work's.
        TWorkCancelToken cancel = CurrentWorkCancel();
        // Declared after cancel, so the monitor is destroyed before the token it points to.
        std::unique_ptr<ETEXT_DESC, void (*)(ETEXT_DESC*)> monitor(TessFns().TessMonitorCreate(), TessFns().TessMonitorDelete);
        TessFns().TessMonitorSetCancelThis(monitor.get(), &cancel);
        TessFns().TessMonitorSetCancelFunc(monitor.get(), [](void* AToken, int) { return static_cast<TWorkCancelToken*>(AToken)->Cancelled(); });
        const int failed = TessFns().TessBaseAPIRecognize(FApi, monitor.get());
        // Asked before the failure code, so that a stopped run is reported as cancelled and not as
        // a failed image. A request that arrives as recognition finishes also discards the page.
        if (cancel.Cancelled())
            throw EOcrCancelled(OcrCancelledText());
        if (failed != 0)
            throw EOcrError(QStringLiteral("Tesseract nie rozpoznał obrazu."));
    }
    guard.Iterator = TessFns().TessBaseAPIGetIterator(FApi);
    if (!guard.Iterator)
        return page;
    // A view of the same iterator: it moves along with TessResultIteratorNext and must not be
    // deleted separately.
    const TessPageIterator* pageIterator = TessFns().TessResultIteratorGetPageIteratorConst(guard.Iterator);
    QList<TOcrWord> collected;
    do {
        // A word that starts a line closes the line before it. If "Data" starts the second line,
        // the words "Faktura nr" collected so far become one line; the first word of the page
        // finds nothing to close.
        if (TessFns().TessPageIteratorIsAtBeginningOf(pageIterator, tesseract::RIL_TEXTLINE) && !collected.isEmpty()) {
            page.Lines << MakeOcrLine(collected);
            collected.clear();
        }
        char* utf8 = TessFns().TessResultIteratorGetUTF8Text(guard.Iterator, tesseract::RIL_WORD);
        QString text;
        if (utf8) {
            // The text is copied, so the library's buffer can go back through TessDeleteText at
            // once.
            text = QString::fromUtf8(utf8);
            TessFns().TessDeleteText(utf8);
        }
        text = OcrTrimText(text);
        if (!text.isEmpty()) {
            int left = 0, top = 0, right = 0, bottom = 0;
            // A word without a box is kept with an all-zero rectangle, so its text is not lost.
            if (!TessFns().TessPageIteratorBoundingBox(pageIterator, tesseract::RIL_WORD, &left, &top, &right, &bottom))
                left = top = right = bottom = 0;
            const double confidence =
                std::clamp(static_cast<double>(TessFns().TessResultIteratorConfidence(guard.Iterator, tesseract::RIL_WORD)), 0.0, 100.0);
            collected << MakeOcrWord(text, TOcrRect{left, top, right, bottom}, confidence);
        }
    } while (TessFns().TessResultIteratorNext(guard.Iterator, tesseract::RIL_WORD));
    // No later word follows to close the last line.
    if (!collected.isEmpty())
        page.Lines << MakeOcrLine(collected);
    return page;
}
