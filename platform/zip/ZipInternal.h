#pragma once
// What the file and memory readers of the zip layer share.

#include <QString>

#include <zip.h>

namespace zip_internal {

inline QString MegabytesText(quint64 ABytes)
{
    return QString::number(static_cast<double>(ABytes) / 1048576.0, 'f', 1);
}

struct TZipFileCloser {
    void operator()(zip_file_t* AFile) const
    {
        if (AFile)
            zip_fclose(AFile);
    }
};

} // namespace zip_internal
