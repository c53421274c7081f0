#pragma once

#include "varnholt/document/session/QORTyxSessionContext.h"
#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/collections/QORQuvIter.h"
#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QORBaseUnknown;
class QORComponentId;
class QORDocument;
class QOREModelUndoRedoManager;
class QORITyxTransactionsStatsController;
class QORTyxExporterTable;
class QORTyxImporterTable;
class QORTyxNonZYREXStreamDescriptorManagerServices;
class QORTyxOutlinerTable;
class QORTyxSelectorTable;
class QORTyxUpdaterTable;
class UndoRedoContainer;

/// The session's one private companion, made and deleted by it: owns the session-wide objects that have no other home.
class QORTyxSessionPrivateData : public QORTyxSessionContext {
public:
    explicit QORTyxSessionPrivateData(QORSession* session);
    QORTyxSessionPrivateData(const QORTyxSessionPrivateData&) = delete;
    ~QORTyxSessionPrivateData() override;

    /// Null when there is no session.
    static QORTyxSessionPrivateData* Get() { return sPrivateData; }
    /// With `create`, makes the session "DefaultSession" when there is none. Otherwise a session must exist.
    static QORTyxSessionPrivateData& GetRef(bool create = true);

    /// Made on first use.
    QOREModelUndoRedoManager& GetSessionUndo();

    QORITyxTransactionsStatsController* GetStatsController() const { return m_statsController.Get(); }
    void SetStatsController(QORITyxTransactionsStatsController* controller);

    /// Filled when the session is made, since it defines late types.
    QORTyxNonZYREXStreamDescriptorManagerServices& GetNonZYREXSDTable() { return *m_foreignExtensions; }
    /// Made on first use.
    QORTyxExporterTable& GetExporterTable();
    QORTyxImporterTable& GetImporterTable();
    QORTyxOutlinerTable& GetOutlinerTable();
    QORTyxSelectorTable& GetSelectorTable();
    QORTyxUpdaterTable& GetUpdaterTable();

    /// The documents attached since the last end-of-open notification, in that order. The session keeps it up to date.
    QORQuvSet<QORDocument*>& GetAttachedDocuments() { return m_attachedDocuments; }

    /// The count of the session's documents by late type. It never goes below 0.
    void AddDocOfType(const QORDocument& document);
    void RemoveDocOfType(const QORDocument& document);
    /// Always S_OK.
    [[nodiscard]] HRESULT GetNbDocsOfType(const QORUnicodeString& type, unsigned& count) const;

    /// The names that new documents of the session gave up as they took a file: a link saved while its target was new
    /// names the target by such a name. A name stays its document's while that is in the session, so that such a link
    /// still finds it, and no new document is given it meanwhile.
    void NoteGivenUpName(const QORUnicodeString& name, QORDocument& document);
    /// Null when no document in session gave the name up.
    QORDocument* DocumentThatGaveUp(const QORUnicodeString& name) const;
    /// As the document leaves the session.
    void ForgetGivenUpNames(const QORDocument& document);

    /// The texts of the links found broken in this session, each once.
    void InsertBrokenLink(const QORUnicodeString& link) { m_brokenLinks.Insert(link); }
    void RemoveBrokenLink(const QORUnicodeString& link) { m_brokenLinks.Remove(link); }
    /// 1 when the link is noted, else 0.
    unsigned char LocateBrokenLink(const QORUnicodeString& link) const { return m_brokenLinks.Contains(link) ? 1 : 0; }
    void RemoveAllBrokenLinks() { m_brokenLinks.RemoveAll(); }
    unsigned GetBrokenLinksSize() const { return static_cast<unsigned>(m_brokenLinks.Size()); }
    QORQuvIter<QORUnicodeString> GetBrokenLinksIterator() const { return m_brokenLinks.ToVector(); }

    // Each setter answers S_FALSE when the value is unchanged.

    QORPLMActiveContext GetPLMPersistContext() const { return m_persistContext; }
    /// Tells the link services first. The list may be null.
    [[nodiscard]] HRESULT SetPLMPersistContext(QORPLMActiveContext context,
                                               const QORListVal<QORComponentId>* components);

    QORPLMImportContext GetPLMImportContext() const { return m_importContext; }
    /// E_FAIL from one import straight to another.
    [[nodiscard]] HRESULT SetPLMImportContext(QORPLMImportContext context);

    DowngradeRunning::Action GetDowngradeAction() const { return m_downgradeAction; }
    /// E_INVALIDARG from one downgrade straight to another.
    [[nodiscard]] HRESULT SetDowngradeAction(DowngradeRunning::Action action);

    // The guards that keep data of the older product generation, held inside a representation of the newer one, and
    // data derived from collaborative data from being modified.

    static bool IsGubNativeReadOnlySD(QORBaseUnknown* streamDescriptor);
    static bool CheckDerivedFromCollaborativeModificationContext(QORBaseUnknown* streamDescriptor);
    static bool IsGubNativeReadOnlyContainer(const UndoRedoContainer* record);
    /// The same for a record whose document's stream descriptor, or null, the caller has found already.
    static bool IsGubNativeReadOnlyContainer(QORBaseUnknown* streamDescriptorOfRecord);
    static bool IsGubNativeReadOnlyComponent(QORBaseUnknown* object);
    static bool IsReadOnlyContainer(const UndoRedoContainer* record);

    /// Tells the user that the command is aborted. True when the modification must stop.
    static bool CancelGubNativeModification();
    /// The same, but true when the modification may GO ON.
    static bool CancelDeriveFromCollaborativeModification();
    /// Raises "ERR_TYX_0500" and throws it. When that error is switched off, only logs and answers false.
    static bool RaiseGubNativeModificationError();

private:
    static QORTyxSessionPrivateData* sPrivateData;

    std::unique_ptr<QORTyxNonZYREXStreamDescriptorManagerServices> m_foreignExtensions;
    std::unique_ptr<QORTyxExporterTable> m_exporters;
    std::unique_ptr<QORTyxImporterTable> m_importers;
    std::unique_ptr<QORTyxOutlinerTable> m_outliners;
    std::unique_ptr<QORTyxSelectorTable> m_selectors;
    std::unique_ptr<QORTyxUpdaterTable> m_updaters;
    QORQuvSet<QORDocument*> m_attachedDocuments;
    QORPLMActiveContext m_persistContext = QORPLMNoPersistAction;
    QORPLMImportContext m_importContext = QORPLMNoImportAction;
    DowngradeRunning::Action m_downgradeAction = DowngradeRunning::Action::None;
    std::unordered_map<std::string, unsigned> m_documentsByType;
    QORRef<QORITyxTransactionsStatsController> m_statsController;
    QORRef<QOREModelUndoRedoManager> m_undoManager;
    QORQuvSet<QORUnicodeString> m_brokenLinks;
    std::unordered_map<QORUnicodeString, QORDocument*> m_givenUpNames;
    std::unordered_map<const QORDocument*, std::vector<QORUnicodeString>> m_namesGivenUpBy;
};
