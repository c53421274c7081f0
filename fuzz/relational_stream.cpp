// Takes the input as the relational stream of a representation and of a reference: it is checksummed, checked against
// the declarations, imported, dumped and exported again.

#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/relations/formats/QORTyxRelationalStream.h"
#include "varnholt/relations/recovery/QORTyxComponentRecovery.h"
#include "varnholt/relations/recovery/QORTyxRelationalCheckAndRecovery.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"

#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/storage/virtual/QORLnkConstants.h"

#include <cstdlib>

namespace {

// Called once for each component with the same storage, so the second call starts from the stream
// as the first call left it.
void Read(const QORComponentId& component, const QORRef<QORTyxVirtualStorage>& storage)
{
    QORTyxComponentLinkTable& table = *QORTyxComponentLinkTable::GetLinkTable(component, true);
    QORTyxRelationalImportFormat_QORStream format(storage, STGM_READ, QORLnkConstants().relationsStream);
    // The checksum is validated before the import, but its outcome does not decide whether the
    // import runs: input with a wrong checksum still reaches the importer.
    QORTyxComponentLinkTable::ValidateImportChecksum(component, format);
    // Any answer will do: only a crash is a finding.
    if (SUCCEEDED(table.ImportRelations(format)) && format.GetSRList())
        static_cast<void>(QORTyxRelationalCheckAndRecovery(component.GetPLMID(), *format.GetSRList()).RecoverSRs(true));

    // From here on the steps run whether or not the import succeeded, so dump, export and flush
    // also meet a table whose import was refused.
    QORListValQORUnicodeString lines;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(table.RelationTable().Dump(lines));
    // Declared before the export format that is built on it, so it is destroyed after that format.
    varnholt::OwnedSemanticRelations relations;
    QORTyxRelationalExportFormat_SRList exported(relations);
    static_cast<void>(table.ExportRelations(exported));

    // Any answer will do: only a crash is a finding.
    static_cast<void>(table.RelationTable().Flush());
    // Comes after the flush and is given the same storage that the import read from.
    QORTyxComponentRecovery::CheckRelationalViewAgainstStream(component, *storage);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const varnholt::LogListener silence([](const varnholt::LogRecord&) {});
    const QORRuzIncidentInhibitor noIncidents;
    // The declaration is made again for every input and has to succeed each time, as a failure
    // aborts the run.
    if (FAILED(GetTrelmIDicMgr()->DeclareRelation(PLMType_CoreReference, {"Origin", {"", "Default", "Reference"}})))
        std::abort();

    // Up to the reopening below, a failed status aborts: these steps prepare the storage, and the
    // content of the input is not yet interpreted.
    QORRef<QORILockBytes2> memory;
    QORRef<QORTyxVirtualStorage> storage;
    if (FAILED(QORCreateMemILockBytes(memory)))
        std::abort();
    if (FAILED(QORTyxVirtualStorage::CreateSimpleStorage(*memory, STGM_READWRITE, storage)))
        std::abort();
    varnholt::VirtualStream stream;
    // The stream is opened under the same name that Read gives to its import format; with
    // different names the import would not find the input.
    if (FAILED(stream.Open(*storage, QORLnkConstants().relationsStream, STGM_READWRITE)))
        std::abort();
    stream.WriteBytes(data, size);
    // The order matters: the stream is closed first, then the storage is committed and closed, and
    // only then is the memory opened again for reading.
    if (FAILED(stream.Close()))
        std::abort();
    if (FAILED(storage->Commit()))
        std::abort();
    if (FAILED(storage->Close()))
        std::abort();
    // The reference that held the writable storage now receives the one opened for reading, over
    // the same memory.
    if (FAILED(QORTyxVirtualStorage::OpenForRead(*memory, storage)))
        std::abort();

    const auto product = varnholt::ProductStructure::Authoring();
    Read(product.CreateRepresentation("Shape"), storage);
    Read(product.CreateReference("Part"), storage);
    static_cast<void>(storage->Close());  // only read
    // No session is created here, so the listener is told directly that one is ending, after both
    // components have been read and the storage is closed.
    QORVrimQORSessionListener::OnQORSessionDeleted("", QORVrimQORSessionListener::Phase::Ending, false);
    return 0;
}
