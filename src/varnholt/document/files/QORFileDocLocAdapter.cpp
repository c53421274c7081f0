#include "varnholt/document/files/QORFileDocLocAdapter.h"

#include "varnholt/document/files/QORFileDocEnv.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/platform/errors/QORMsgCatalog.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/Paths.h"

QOR_DEFINE_EXTENSION(QORFileDocLocStartup, "File_Startup", QORExtensionKind::Data);
QOR_ANSWERS(QORFileDocLocStartup, QORIDocLocator);

namespace {

QORUnicodeString& StartupPath()
{
    static QORUnicodeString path;
    return path;
}

/// A path that only begins with "startup" is not under a start-up folder.
std::size_t FindAfterFirstCharacter(const QORUnicodeString& text, std::string_view key)
{
    return text.View().find(key, 1);
}

}  // namespace

HRESULT QORFileDocLocAdapter::GetName(QORUnicodeString&)
{
    return E_NOTIMPL;
}

HRESULT QORFileDocLocAdapter::GetNewPath(const QORUnicodeString&, const QORUnicodeString&, QORUnicodeString&)
{
    return E_NOTIMPL;
}

HRESULT QORFileDocLocAdapter::RetrieveDocDescriptor(QORIDocId* pointed, QORIDocDescriptor** descriptor, QORIDocId*)
{
    if (descriptor)
        *descriptor = nullptr;
    QORUnicodeString type;
    QORUnicodeString path;
    QORUnicodeString newPath;
    if (!varnholt::IsFileDocId(pointed) || FAILED(pointed->GetType(type)) || FAILED(pointed->GetIdentifier(path))
        || FAILED(GetNewPath(path, type, newPath)))
        return E_FAIL;
    return QORGetDocDescriptorFromStorageName(newPath, type, descriptor);
}

QORFileDocLocStartup::QORFileDocLocStartup()
{
    if (StartupPath().IsEmpty())
        StartupPath() = QORGetEnv("QORStartupPath");
}

HRESULT QORFileDocLocStartup::GetName(QORUnicodeString& name)
{
    name = QORMsgCatalog::BuildMessage("QORFileServices", "StartupLocator.Name", {}, "Catalog documents");
    return S_OK;
}

HRESULT QORFileDocLocStartup::GetNewPath(const QORUnicodeString& path, const QORUnicodeString& type,
                                         QORUnicodeString& newPath)
{
    constexpr std::size_t kNone = std::string_view::npos;
    const char* key = FindAfterFirstCharacter(path, "startup\\") != kNone ? "startup\\" : "startup/";
    if (StartupPath().IsEmpty() || type.IsEmpty() || FindAfterFirstCharacter(path, key) == kNone)
        return E_FAIL;

    QORUnicodeString folders = StartupPath() + ';';
    const QORUnicodeString directory = varnholt::DirectoryOf(path);
    if (const std::size_t start = FindAfterFirstCharacter(directory, key); start != kNone) {
        const QORUnicodeString subFolder = QORUnicodeString(directory.View().substr(start)) + ';';
        if (FindAfterFirstCharacter(subFolder, "startup;") == kNone)
            folders.ReplaceAll("startup;", subFolder);
    }
    return SUCCEEDED(QORFindPath(varnholt::FileNameOf(path), folders, newPath)) ? S_OK : E_FAIL;
}
