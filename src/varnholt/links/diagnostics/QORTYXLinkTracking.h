#pragma once

#include "varnholt/platform/text/QORUnicodeString.h"

#include <bitset>
#include <cstdio>
#include <memory>

class QORComponentId;
class QORDocument;
class QORDocumentProperty;
class QORLinkSolver;
class QORPLMID;
class QORSymbolProperty;
class QORTyxUnknown;

/// What link debugging traces: which items are on, to which objects they are restricted, and where their files are.
class QORTYXLinkTracking {
public:
    enum class TrackingItem { Index, Bind, Storage, Document, Unload, Resolution, TPOIndex, AddRelease, MLK };
    enum class FilterType { Index, Document, Tag, TPO, Error, Folder };

    using TraceFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

    /// The items that have a trace file, and those that a user interface lists.
    static TrackingItem First() { return TrackingItem::Index; }
    static TrackingItem Last() { return TrackingItem::AddRelease; }
    static TrackingItem FirstUI() { return TrackingItem::Index; }
    static TrackingItem LastUI() { return TrackingItem::TPOIndex; }
    static FilterType FirstUIFilter() { return FilterType::Index; }
    static FilterType LastUIFilter() { return FilterType::Error; }
    /// Whether that filter has an effect on that item.
    static bool TrackingFilterUsed(TrackingItem item, FilterType filter);

    void Activate(TrackingItem item) { m_toggles[GetToogle(item)] = true; }
    void Deactivate(TrackingItem item) { m_toggles[GetToogle(item)] = false; }
    /// 1 when the item is on, else 0; so are the readers of each item below.
    unsigned char IsTrackingAllowed(TrackingItem item) const { return m_toggles[GetToogle(item)] ? 1 : 0; }
    /// Whether another item that has a trace file is on.
    bool OtherTrackingAllowed(TrackingItem item) const;
    unsigned char IsTrackingIndexAllowed() const { return IsTrackingAllowed(TrackingItem::Index); }
    unsigned char IsTrackingBindAllowed() const { return IsTrackingAllowed(TrackingItem::Bind); }
    unsigned char IsTrackingStorageAllowed() const { return IsTrackingAllowed(TrackingItem::Storage); }
    unsigned char IsTrackingDocumentAllowed() const { return IsTrackingAllowed(TrackingItem::Document); }
    unsigned char IsTrackingUnloadAllowed() const { return IsTrackingAllowed(TrackingItem::Unload); }
    unsigned char IsTrackingResolutionAllowed() const { return IsTrackingAllowed(TrackingItem::Resolution); }
    unsigned char IsTrackingTPOIndexAllowed() const { return IsTrackingAllowed(TrackingItem::TPOIndex); }
    unsigned char IsTrackingAddReleaseAllowed() const { return IsTrackingAllowed(TrackingItem::AddRelease); }
    unsigned char IsTrackingMLKAllowed() const { return IsTrackingAllowed(TrackingItem::MLK); }

    /// A storage name, or a piece of a PLM identifier. Without it, only the document of the tag filter passes.
    const QORUnicodeString& GetDocumentFilter() const { return m_documentFilter; }
    void SetDocumentFilter(const QORUnicodeString& filter) { m_documentFilter = filter; }
    int GetTagFilter() const { return m_tagFilter; }
    void SetTagFilter(int tag) { m_tagFilter = tag; }
    /// 0 lets every index pass.
    int GetIndexFilter() const { return m_indexFilter; }
    void SetIndexFilter(int index) { m_indexFilter = index; }
    /// The key of the one path object, and the tag of the one light counted object, that are followed.
    int GetTPOFilter() const { return m_pathObjectFilter; }
    void SetTPOFilter(int key) { m_pathObjectFilter = key; }
    int GetTYXUnknowntag() const { return m_objectFilter; }
    void SetTYXUnknowntag(int tag) { m_objectFilter = tag; }
    /// Non-zero restricts the resolution trace to targets that are not loaded or not found; 1 by default.
    unsigned char GetErrorFilter() const { return m_errorFilter; }
    void SetErrorFilter(unsigned char filter) { m_errorFilter = filter; }

    bool CheckIndex(int index) const { return m_indexFilter == 0 || m_indexFilter == index; }
    bool CheckOUValidity(const QORTyxUnknown& object) const;
    bool CheckCoupleValidity(const QORLinkSolver& solver) const;
    bool CheckCIDValidity(const QORComponentId& component) const;
    /// These three set `tag` to the document's session tag, unless there is a document filter.
    bool CheckDocumentValidadity(QORDocument* document, QORUnicodeString& tag) const;
    bool CheckSymbolValidadity(const QORSymbolProperty& symbol, QORUnicodeString& tag) const;
    bool CheckDocumentPropertyValidadity(const QORDocumentProperty& table, QORUnicodeString& tag,
                                         QORUnicodeString& name) const;

    /// The folder of the trace files; the temporary one when empty. A path is fixed for the process at its first use.
    void SetFolderName(const QORUnicodeString& folder) { m_folder = folder; }
    /// The item's name or, with `asPath`, the path of its trace file.
    QORUnicodeString GetItemName(TrackingItem item, bool asPath) const;
    const char* GetOutPutDir(TrackingItem item) const;
    /// Empty when the file cannot be opened in that mode of `fopen`.
    TraceFile GetFileForTraces(TrackingItem item, const char* mode) const;
    void ClearTraces(TrackingItem item) const { GetFileForTraces(item, "wb"); }
    /// Appends the text and a line feed to the item's file, when that can be opened.
    void Register(std::string_view text, TrackingItem item) const;

private:
    static constexpr std::size_t kItemCount = 9;

    static std::size_t GetToogle(TrackingItem item);
    bool ISPLMIDTracked(const QORPLMID& id) const;

    QORUnicodeString m_documentFilter;
    QORUnicodeString m_folder;
    int m_indexFilter = 0;
    int m_pathObjectFilter = 0;
    int m_tagFilter = 0;
    int m_objectFilter = 0;
    unsigned char m_errorFilter = 1;
    std::bitset<kItemCount> m_toggles;
};
