#include "varnholt/streams/access/QORTyxNonZYREXStreamsManager.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/exchange/foreign/QORITyxNonZYREXDocumentApplicativeBehavior.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXDocumentExt.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

namespace {

using Adapter = QORTyxNonZYREXDocumentApplicativeBehaviorAdapter;
using Foreign = QORTyxNonZYREXDocumentExt;
using Manager = QORTyxNonZYREXStreamsManager;

/// Runs the operation on the foreign document of the key.
template <class Operation>
[[nodiscard]] HRESULT OnDocument(Manager& manager, const Manager::Key& key, Operation operation)
{
    QORDocument* document = nullptr;
    if (key.GetRole() == tyx_cst().Archive)
        QOR_RETURN_IF_FAILED(manager.LoadStream(key, document));
    else
        document = manager.GetDocumentByKey(key);
    const QORRef<Foreign> foreign = Foreign::Get(document);
    return foreign ? operation(*foreign) : E_FAIL;
}

/// A behaviour over the persistency interface, for a key whose foreign document can be found; none otherwise.
QORRef<Adapter> BehaviorOf(Manager& manager, const Manager::Key& key, Manager::Persistency* persistency)
{
    QORRef<Adapter> adapter;
    if (SUCCEEDED(OnDocument(manager, key, [](Foreign&) { return S_OK; })))
        static_cast<void>(Adapter::Create(persistency, adapter));  // always S_OK
    return adapter;
}

}  // namespace

HRESULT Manager::ExportFile(const Key& key, const QORUnicodeString& path, bool overwrite)
{
    return OnDocument(*this, key, [&](Foreign& foreign) {
        return foreign.ExportFileOutOfSessionAsProjectionOnStreamDescriptor(path, overwrite);
    });
}

HRESULT Manager::ImportFile(const Key& key, const QORUnicodeString& path, Behavior* behavior, Key& newKey)
{
    if (IsOlderGenerationArchive(key))
        return E_FAIL;
    QOR_RETURN_IF_FAILED(RekeyForImport(Key(key), path, newKey));  // `newKey` may be `key`
    return OnDocument(*this, newKey, [&](Foreign& foreign) {
        return foreign.ImportFileAsProjectionOnStreamDescriptor(path, behavior);
    });
}

HRESULT Manager::ImportFile(const Key& key, const QORUnicodeString& path, Key& newKey, Persistency* persistency)
{
    return ImportFile(key, path, BehaviorOf(*this, key, persistency).Get(), newKey);
}

HRESULT Manager::ProjectFile(const Key& key, const QORUnicodeString& proposedName, Behavior* behavior,
                             QORUnicodeString& path)
{
    return OnDocument(*this, key, [&](Foreign& foreign) { return foreign.ProjectFile(proposedName, behavior, path); });
}

HRESULT Manager::ProjectFile(const Key& key, Behavior* behavior, QORUnicodeString& path)
{
    return ProjectFile(key, {}, behavior, path);
}

HRESULT Manager::MakeProjection(const Key& key, QORUnicodeString& path, const QORUnicodeString& proposedName,
                                Persistency* persistency)
{
    return ProjectFile(key, proposedName, BehaviorOf(*this, key, persistency).Get(), path);
}

HRESULT Manager::MakeProjection(const Key& key, QORUnicodeString& path, Persistency* persistency)
{
    return MakeProjection(key, path, {}, persistency);
}

HRESULT Manager::HasBeenProjected(const Key& key, QORUnicodeString& path)
{
    return OnDocument(*this, key, [&](Foreign& foreign) { return foreign.GetProjectedFilePath(path); });
}

HRESULT Manager::RemoveProjectedFile(const Key& key, const QORUnicodeString& path)
{
    return OnDocument(*this, key, [&](Foreign& foreign) { return foreign.RemoveProjectedFile(path); });
}

HRESULT Manager::SetWorkingFileAsProjection(const Key& key, const QORUnicodeString& path, Behavior* behavior)
{
    return OnDocument(
        *this, key, [&](Foreign& foreign) { return foreign.UpdateFileAsProjectionOnStreamDescriptor(path, behavior); });
}

HRESULT Manager::SetProjectionPath(const Key& key, const QORUnicodeString& path, Key& /*newKey*/,
                                   Persistency* persistency)
{
    return SetWorkingFileAsProjection(key, path, BehaviorOf(*this, key, persistency).Get());
}

HRESULT Manager::ForceDirtyCheck(const Key& key, bool /*flag*/)
{
    if (IsOlderGenerationArchive(key))
        return E_FAIL;
    return OnDocument(*this, key, [](Foreign& foreign) { return foreign.MarkDirty(); });
}

HRESULT Manager::ExportLocalStoragePath(const Key& key, QORUnicodeString& path)
{
    return m_access.ExportSD(key, path);
}

HRESULT Manager::ImportLocalStoragePath(const Key& key, const QORUnicodeString& path)
{
    return m_access.ImportSD(key, path);
}

unsigned char Manager::IsALocalStorage(const Key& key, FD::FileDescriptionBehavior& behavior) const
{
    return m_access.ReadLocalRepresentation(key, behavior) ? 1 : 0;
}

HRESULT Manager::SetAsLocalStorage(const Key& key)
{
    return m_access.ModifyLocalRepresentation(key, true);
}

HRESULT Manager::UnsetLocalStorage(const Key& key)
{
    return m_access.ModifyLocalRepresentation(key, false);
}

HRESULT Manager::RekeyForImport(const Key& key, const QORUnicodeString& path, Key& newKey)
{
    if (!m_access.IsArchiveRepRef()) {
        newKey = key;
        return S_OK;
    }
    const QORTyxStreamDescriptorObjectImpl* const descriptor = m_access.GetSDByKey(key);
    if (!descriptor)
        return E_TYX_BadSDKey;

    const Key renamed(descriptor->GetFormat(), descriptor->GetRole(), varnholt::FileNameOf(path));
    if (!renamed.IsValid(QORTyxKeyCheck::Declared))
        return E_FAIL;
    if (descriptor->MatchKey(renamed)) {
        newKey = renamed;
        return S_OK;
    }

    QORHovUrl url;
    QOR_RETURN_IF_FAILED(QORHovUrlUtils::FromNativeFilePathToUrl(path, url));
    QOR_RETURN_IF_FAILED(AddSD(renamed, GetFileExtensionName(path), url));
    newKey = renamed;
    return DeleteSD(key);
}

bool Manager::IsOlderGenerationArchive(const Key& key) const
{
    const QORTyxStreamDescriptorObjectImpl* const descriptor = m_access.GetSDByKey(key);
    return descriptor && descriptor->GetLateType() == tyx_cst().QORGubArchiveDocument;
}
