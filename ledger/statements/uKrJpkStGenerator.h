#pragma once
// The JPK_ST_KR file of a fiscal year gathered from the fixed-asset register and checked together with
// the subject data entered by the user.

#include "db/uCompany.h"
#include "ledger/core/uKr.h"
#include "ledger/statements/uKrJpk.h"
#include "ledger/statements/uKrJpkSt.h"

class TKrRepository;

struct TKrJpkStData {
    TCompany Company;
    TKrYear Year;
    TKrJpkStAssets Assets;
    bool SourceAvailable = false;
};

class TKrJpkStGenerator {
public:
    // Raises EArgumentNilException without the books (not owned); the source may be empty.
    TKrJpkStGenerator(TKrRepository* ABooks, std::shared_ptr<IKrJpkAssetSource> ASource);

    // Raises EKrJpkError for a missing year or one of another company; the source's failures pass on.
    TKrJpkStData Collect(const TCompany& ACompany, qint32 AYearId);
    // Errors stop the file, warnings do not; only the subject data of the file is read.
    static TKrJpkIssues Check(const TKrJpkStData& AData, const TKrJpkFile& AFile);

private:
    TKrRepository* FBooks;
    std::shared_ptr<IKrJpkAssetSource> FSource;
};
