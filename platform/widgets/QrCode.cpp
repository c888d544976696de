/*
 * Forwards QR encoding and decoding to entry points looked up by name in the QR module, and turns
 * their int results into bool. The result and the error text are reset first, so false with an
 * empty AError means the module ran but gave no code.
 */
#include "platform/widgets/QrCode.h"

#include "platform/widgets/ModuleFolder.h"
#include "platform/widgets/ProgramModule.h"

namespace {

// TFn has to match the exported function's signature exactly: the cast checks nothing.
template <typename TFn>
TFn QrFunction(const char* ASymbol, QString& AError)
{
    return reinterpret_cast<TFn>(
        ProgramModuleSymbol(QStringLiteral(ARDENO_QR_MODULE_NAME), ASymbol, QStringLiteral("kodów QR"), AError));
}

} // namespace

bool EncodeQrCode(const QString& AText, const TQrEncodeOptions& AOptions, TQrMatrix& AMatrix, QString& AError)
{
    AMatrix = TQrMatrix();
    AError.clear();
    const TQrEncodeFn encode = QrFunction<TQrEncodeFn>("ArdenoEncodeQrCode", AError);
    if (!encode)
        return false;
    return encode(AText, AOptions, AMatrix) != 0;
}

bool DecodeQrCode(const uchar* APixels, int AWidth, int AHeight, bool ALocalAverage, TQrDecoded& ACode, QString& AError)
{
    ACode = TQrDecoded();
    AError.clear();
    const TQrDecodeFn decode = QrFunction<TQrDecodeFn>("ArdenoDecodeQrCode", AError);
    if (!decode)
        return false;
    return decode(APixels, AWidth, AHeight, ALocalAverage, ACode) != 0;
}
