// What makes a foreign document a document like any other.

#include "varnholt/document/object/QORIPersistent.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXDocumentExt.h"
#include "varnholt/naming/services/QORITyxLinkSynchroStamp.h"
#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/object/Registration.h"

namespace {

// The type name under which all the extensions below are registered.
constexpr const char* kForeignDocument = "QORNonZYREXDocument";
/// The library cannot tell one state of a foreign file from another.
constexpr int kOnlyStamp = 1;

/// There is nothing to load: the content stays behind the document's connection until somebody asks for it.
class QORETyxNonZYREXDocumentPersistent : public QORIPersistent {
    QOR_CLASS(QORETyxNonZYREXDocumentPersistent, QORIPersistent);

public:
    // Whether the document is modified is decided by the document extension, which is also what
    // writes the content in SaveAs. The other save and load calls do nothing here.
    bool Dirty() override { return QORTyxNonZYREXDocumentExt::Get(this)->Dirty(false); }
    void SaveAs(const char* path, bool) override { QORTyxNonZYREXDocumentExt::Get(this)->Save(path); }
    void Save() override {}
    void SaveAs_B(const _SEQUENCE_octet&, bool) override {}
    void Load(const char*, bool) override {}
    void Load_B(const _SEQUENCE_octet&, bool) override {}
};

// Initialisation adds nothing to the document, and there is no root container under any name, so
// callers have to expect null.
class QORETyxNonZYREXDocumentInit : public QORInit {
    QOR_CLASS(QORETyxNonZYREXDocumentInit, QORInit);

public:
    void Init(bool) override {}
    QORBaseUnknown_var GetRootContainer(const char*) override { return nullptr; }
};

// Nothing is ever computed for such a document, so it always reports itself up to date. The stamp
// is constant, so an edit of the file does not show through this interface.
class QORETyxNonZYREXDocumentUpdate : public QORITyxUpdate {
    QOR_CLASS(QORETyxNonZYREXDocumentUpdate, QORITyxUpdate);

public:
    [[nodiscard]] HRESULT Update() override { return S_OK; }
    bool IsUpToDate() override { return true; }
    int GetUpdateStamp() override { return kOnlyStamp; }
};

class QORNonZYREXDocumentLinkSynchroStamp : public QORITyxLinkSynchroStamp {
    QOR_CLASS(QORNonZYREXDocumentLinkSynchroStamp, QORITyxLinkSynchroStamp);

public:
    [[nodiscard]] HRESULT GetSynchroStamp(QORQuvAny& version, QORQuvAny& stamp) override
    {
        // A request for the latest version is answered as the compatibility version, and the
        // caller's value is rewritten to say so. Asking for the latest thus gives Compatibility,
        // stamp 1 and S_OK.
        if (version.GetOctet() == SynchroStampVersion_lastest)
            version = QORQuvAny::FromOctet(SynchroStampVersion_Compatibility);
        // The check comes after that rewrite, so only these two versions pass. For another one the
        // stamp is left as it was.
        if (version.GetOctet() != SynchroStampVersion_Compatibility)
            return E_FAIL;
        stamp = kOnlyStamp;
        return S_OK;
    }
};

}  // namespace

// Each extension needs both lines: one ties the class to the document type, the other names the
// interface it answers for. Another extension for foreign documents would need the same pair.
QOR_DEFINE_EXTENSION(QORETyxNonZYREXDocumentPersistent, kForeignDocument, QORExtensionKind::Cache);
QOR_ANSWERS(QORETyxNonZYREXDocumentPersistent, QORIPersistent);
QOR_DEFINE_EXTENSION(QORETyxNonZYREXDocumentInit, kForeignDocument, QORExtensionKind::Cache);
QOR_ANSWERS(QORETyxNonZYREXDocumentInit, QORInit);
QOR_DEFINE_EXTENSION(QORETyxNonZYREXDocumentUpdate, kForeignDocument, QORExtensionKind::Cache);
QOR_ANSWERS(QORETyxNonZYREXDocumentUpdate, QORITyxUpdate);
QOR_DEFINE_EXTENSION(QORNonZYREXDocumentLinkSynchroStamp, kForeignDocument, QORExtensionKind::Cache);
QOR_ANSWERS(QORNonZYREXDocumentLinkSynchroStamp, QORITyxLinkSynchroStamp);
