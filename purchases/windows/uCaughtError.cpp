/*
 * Rethrows a captured exception, which must not be null, and takes its text by type, the program's
 * own type first.
 */
#include "purchases/windows/uCaughtError.h"

#include "platform/rtl/Exception.h"

QString CaughtErrorText(std::exception_ptr AError)
{
    try {
        std::rethrow_exception(AError);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("nieznany błąd");
    }
}
