#pragma once
// The check of a document's contractor (the buyer of an issued sales invoice, the supplier of a new
// purchase) in the public registries without making the user wait: which contractor, whether it was
// already checked today, the look-up on a thread of its own, and the application of its result on the
// main thread to the register, the check history and the other companies.

#include "contractors/registries/uContractorBatchCheck.h"
#include "contractors/uContractor.h"

#include <QString>
#include <functional>
#include <memory>

class TContractorRegistry;
class TContractorRepository;
class TContractorCheckHistory;

// The document that caused a check.
struct TContractorDocumentRef {
    QString Kind;
    int Id = 0;
    QString Description;
    QString Role; // the contractor's role on the document

    static TContractorDocumentRef Make(const QString& AKind, int AId, const QString& ADescription, const QString& ARole);
};

// What the session lends to a check; none of the pointers is owned.
struct TContractorDocumentContext {
    TContractorRegistry* Registry = nullptr;
    TContractorRepository* Contractors = nullptr;
    TContractorCheckHistory* History = nullptr;
    QString User;
    int CompanyId = 0;
    // Keeps what the pointers above point to alive while a look-up that started with them runs.
    std::shared_ptr<void> Keep;
};

// Called on the main thread with the contractor before the check, the one check item and the batch.
using TContractorDocumentCheckComplete =
    std::function<void(const TContractor& ABefore, const TContractorCheckItems& AItems, const TContractorRegistryBatch& ABatch)>;

class TContractorDocumentCheck {
public:
    // The stored contractor of the id, else one made of the document's data; true when it can be checked.
    static bool ResolveContractor(TContractorRepository* ARepository, int AContractorId, TTaxIdType ATaxIdType,
                                  const QString& ATaxIdCountry, const QString& ATaxId, const QString& AName,
                                  TContractor& AContractor);
    static bool CanCheck(TContractorRegistry* ARegistry, const TContractor& AContractor);
    static bool CheckedOnDay(const TContractor& AContractor, TContractorCheckHistory* AHistory, TDateTime ADay);
    // The store check runs here; the registry queries on a pool thread when AAsynchronous (the completion
    // is then queued to the main thread), else at once. AKeep is held until the completion was queued.
    static void Lookup(TContractorRegistry* ARegistry, const TContractor& AContractor,
                       const TContractorDocumentCheckComplete& AComplete, bool AAsynchronous,
                       const std::shared_ptr<void>& AKeep = {});
    // Applies and records the result; the result sentence, also logged.
    static QString Complete(TContractorRepository* AContractors, TContractorCheckHistory* AHistory, const TContractor& ABefore,
                            const TContractorCheckItem& AItem, const TContractorRegistryBatch& ABatch,
                            const TContractorDocumentRef& ARef, const QString& AUser, TDateTime ACheckedAt, bool& AWarn);
};
