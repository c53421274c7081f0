#include "varnholt/document/files/QORFileDocEnv.h"
#include "varnholt/document/files/QORTyxPrivateDocPathServices.h"
#include "varnholt/document/files/SearchOrder.h"
#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocLocator.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/Paths.h"

using varnholt::IdentifierOf;
using varnholt::IsFileDocId;

namespace varnholt {

/// A locator that proposes one path for a pointed file, and succeeds when a file is there.
class FileLocator : public QORIDocLocator {
public:
    FileLocator(const char* nameKey, const char* defaultName)
        : m_nameKey(nameKey)
        , m_defaultName(defaultName)
    {
    }

    [[nodiscard]] HRESULT GetName(QORUnicodeString& name) override
    {
        name = QORGetNLSResourceFromKey(m_nameKey, m_defaultName);
        return S_OK;
    }

    [[nodiscard]] HRESULT RetrieveDocDescriptor(QORIDocId* pointed, QORIDocDescriptor** descriptor,
                                                QORIDocId* pointing) override
    {
        if (descriptor)
            *descriptor = nullptr;
        if (!descriptor || !IsFileDocId(pointed))
            return E_FAIL;

        const QORUnicodeString path = ProposePath(IdentifierOf(*pointed), pointing);
        if (!LinkExistUnicodeName(path))
            return E_FAIL;
        return QORGetDocDescriptorFromStorageName(path, TypeOf(*pointed), descriptor);
    }

private:
    /// Empty for none. `pointing` may be null.
    virtual QORUnicodeString ProposePath(const QORUnicodeString& storedPath, QORIDocId* pointing) const = 0;

    const char* m_nameKey;
    const char* m_defaultName;
};

}  // namespace varnholt

/// Beside the pointing document.
class QORFileDocLocCurrentDir : public varnholt::FileLocator {
    QOR_CLASS(QORFileDocLocCurrentDir, QORIDocLocator);

public:
    QORFileDocLocCurrentDir()
        : FileLocator("DocLocCurrentDir.Name", "Current directory")
    {
    }

private:
    QORUnicodeString ProposePath(const QORUnicodeString& storedPath, QORIDocId* pointing) const override
    {
        const QORUnicodeString folder = IsFileDocId(pointing) ? varnholt::DirectoryOf(IdentifierOf(*pointing)) : "";
        return folder.IsEmpty() ? folder : varnholt::JoinPath(folder, varnholt::FileNameOf(storedPath));
    }
};

/// Where it was, seen from the pointing document, when that one's links were stored.
class QORFileDocLocRelativeDir : public varnholt::FileLocator {
    QOR_CLASS(QORFileDocLocRelativeDir, QORIDocLocator);

public:
    QORFileDocLocRelativeDir()
        : FileLocator("DocLocRelativeDir.Name", "Relative directory")
    {
    }

private:
    using Paths = QORTyxPrivateDocPathServices;

    static QORUnicodeString FormerPathOf(QORIDocId& pointing)
    {
        if (const auto* wrapper = QORSysDynamicCast<QORDocIdPointingDoc>(&pointing))
            return wrapper->GetName();

        QORDocument* document = nullptr;
        // A document not in the session gives no path.
        static_cast<void>(QORDocumentServices::GetDocumentInSession(IdentifierOf(pointing), document));
        QORUnicodeString path;
        // A table never saved has no last name, which reads as none.
        if (const QORDocumentProperty* linkTable = document ? document->GetDocumentProperty(false) : nullptr)
            static_cast<void>(linkTable->GetLastStorageName(path));
        return path;
    }

    QORUnicodeString ProposePath(const QORUnicodeString& storedPath, QORIDocId* pointing) const override
    {
        QORUnicodeString relative;
        QORUnicodeString absolute;
        if (IsFileDocId(pointing)
            && SUCCEEDED(Paths::GetRelativePath(varnholt::RealPathOrSame(FormerPathOf(*pointing)),
                                                varnholt::RealPathOrSame(storedPath), relative)))
            // A failure leaves no path, which proposes none.
            static_cast<void>(
                Paths::GetAbsolutePath(varnholt::RealPathOrSame(IdentifierOf(*pointing)), relative, absolute));
        return absolute;
    }
};

/// In the search-order folders.
class QORFileDocLocSearchOrder : public varnholt::FileLocator {
    QOR_CLASS(QORFileDocLocSearchOrder, QORIDocLocator);

public:
    QORFileDocLocSearchOrder()
        : FileLocator("DocLocSearchOrder.Name", "Search order")
    {
    }

private:
    QORUnicodeString ProposePath(const QORUnicodeString& storedPath, QORIDocId*) const override
    {
        QORUnicodeString path;
        bool found = false;
        StorageToSearchOrder(storedPath, path, found);
        return found ? path : "";
    }
};

/// At the path that the link holds.
class QORFileDocLocStorageName : public varnholt::FileLocator {
    QOR_CLASS(QORFileDocLocStorageName, QORIDocLocator);

public:
    QORFileDocLocStorageName()
        : FileLocator("DocLocStorageName.Name", "Storage name")
    {
    }

private:
    QORUnicodeString ProposePath(const QORUnicodeString& storedPath, QORIDocId*) const override
    {
        QORPathKind kind = QORPathKind::Unknown;
        return SUCCEEDED(QORPathType(storedPath, kind)) && kind == QORPathKind::File ? storedPath : "";
    }
};

QOR_DEFINE_EXTENSION(QORFileDocLocCurrentDir, "File_CurrentDir", QORExtensionKind::Data);
QOR_ANSWERS(QORFileDocLocCurrentDir, QORIDocLocator);
QOR_DEFINE_EXTENSION(QORFileDocLocRelativeDir, "File_RelativeDir", QORExtensionKind::Data);
QOR_ANSWERS(QORFileDocLocRelativeDir, QORIDocLocator);
QOR_DEFINE_EXTENSION(QORFileDocLocSearchOrder, "File_SearchOrder", QORExtensionKind::Data);
QOR_ANSWERS(QORFileDocLocSearchOrder, QORIDocLocator);
QOR_DEFINE_EXTENSION(QORFileDocLocStorageName, "File_StorageName", QORExtensionKind::Data);
QOR_ANSWERS(QORFileDocLocStorageName, QORIDocLocator);
