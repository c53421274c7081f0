/*
 * Finishes the reading of a local save by applying the representation records that still wait in
 * QORTyxRepRefSerializer. One object serves the process: the first retrieval creates it, and each
 * retrieval adds a reference for its caller.
 */
#include "varnholt/loading/services/QORTyxLocalSaveSessionInfo.h"

#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/representations/QORTyxRepRefSerializer.h"

namespace {

class QORTyxLocalSaveSessionInfoImpl : public QORTyxLocalSaveSessionInfo {
public:
    [[nodiscard]] HRESULT ApplyPendingRepRefs() override
    {
        // A failure does not stop the loop. With results E_FAIL, S_OK, E_ACCESSDENIED the answer
        // is E_ACCESSDENIED.
        HRESULT lastFailure = S_OK;
        for (const QORTyxStreamDescriptorsMediator* mediator : QORTyxRepRefSerializer::GetPendingRepRefs()) {
            const QORTyxStreamDescriptorsMediatorData* const data = mediator->FindData();
            QOR_ASSERT(data);
            if (!data->repRefRecord->IsDeserialized())
                continue;
            QORTyxComponentStreamsAccess access(mediator);
            if (const HRESULT result = data->repRefRecord->Apply(access); FAILED(result))
                lastFailure = result;
        }
        // The whole list goes, including records that were skipped or failed, so a second call
        // does not retry them.
        QORTyxRepRefSerializer::ClearPendingRepRefs();
        return lastFailure;
    }
};

QORRef<QORTyxLocalSaveSessionInfo> processInfo;

}  // namespace

HRESULT QORTyxLocalSaveSessionInfoServices::RetrieveTyxLocalSaveSessionInfo(const QORUnicodeString& iLocalSaveDirectory,
                                                                            QORTyxLocalSaveSessionInfo*& info)
{
    QOR_ASSERT(iLocalSaveDirectory.IsNull());  // an empty output: the caller's contract
    if (!processInfo)
        processInfo = QORMakeRef<QORTyxLocalSaveSessionInfoImpl>();
    info = QORAddRefed(processInfo.Get());
    return S_OK;
}

HRESULT QORTyxLocalSaveSessionInfoServices::RemoveTyxLocalSaveSessionInfo()
{
    // Callers that still hold a reference keep the old object; the next retrieval makes another.
    processInfo.Reset();
    return S_OK;
}
