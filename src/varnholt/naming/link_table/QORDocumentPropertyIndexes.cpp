// The symbols of a link table and their indexes.

#include "varnholt/base/reporting/QORTyxDebugLink.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkIterator.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/meta_data/QORTyxLinkMetaData.h"
#include "varnholt/naming/names/QORLinkNameHelper.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/solvers/QORLinkSolverTable.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"

#include <algorithm>
#include <limits>

namespace {

const QORTyxLinkMetaData& DefaultMetaData()
{
    return QORTyxLinkMetaData::GetDefaultLinkMetaData();
}

/// With this switch on, what belongs to a component is pointed at through relations alone.
bool ArePlmSymbolsForbidden()
{
    return QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::BindV2_PLMSymbolSTRICTLYForbidden);
}

// Any one of three signs is enough: a PLM locator type, a virtual object locator, or a document
// identifier that reads as not null. The identifier is read first, but its failure alone decides
// nothing.
bool IsPlmName(const QORLinkName& name)
{
    QORPLMID id;
    static_cast<void>(name.GetDocumentPLMID(id));  // no identifier reads as none
    return name.GetLocatorType() == QORLocatorType::PlmId || name.IsVOLocator() || !id.IsNull();
}

/// Inside the document there is no symbol to supply the locator.
[[nodiscard]] HRESULT LightNameAt(int index, const QORLinkName& name, _SEQUENCE_octet& lightName)
{
    return index == 0 ? name.GetLigthNameWithType(lightName) : name.GetLigthName(lightName);
}

/// A link object keeps the symbol that it counts on, valid or kept for undo, so that symbol must outlive it. An invalid
/// link keeps only the index, and takes whatever symbol has it.
bool IsHeldByLinkObjects(const QORTyxLinkFactory* factory, const QORSymbolProperty& symbol)
{
    // A table that has no link factory has no link objects to protect, so its symbols count as
    // free to be replaced.
    if (!factory)
        return false;
    for (const QORTyxLinkInterface* link : factory->GetIterator(QORTyxLinkFilters::State::All)) {
        if (link->GetLinkType() != QORTyxLinkInterface::Kind::Invalid && link->GetSymbol() == &symbol)
            return true;
    }
    return false;
}

/// Room for one more symbol, so that filing one runs out of memory at no later step; the growth stays geometric.
void MakeRoomForOne(std::vector<QORSymbolProperty*>& symbols)
{
    // Growth happens only when the vector is full: an empty one gets room for 4, a full one of 4
    // gets room for 8, and one of 5 with a capacity of 8 is left alone.
    if (symbols.size() == symbols.capacity())
        symbols.reserve(std::max<std::size_t>(4, 2 * symbols.size()));
}

// Gives the first symbol whose index is not below the one asked for, which is also the place to
// insert it. The vector must be sorted by ascending index, or the binary search misses symbols
// that are there.
auto FirstFrom(const std::vector<QORSymbolProperty*>& symbols, int index)
{
    return std::ranges::lower_bound(symbols, index, {}, &QORSymbolProperty::GetIndex);
}

}  // namespace

// Turns an index into a position counted from 1, with 0 for none. With indexes 1, 2 and 5, index 2
// is found at once at position 2. Index 5 lies past the three positions, so the search finds it at
// offset 2 and returns 3. Index 3 first meets the symbol of index 5, then fails the search too and
// returns 0.
int QORDocumentProperty::RechercheDichotomique(int index) const
{
    if (index <= 0)
        return 0;
    if (const QORSymbolProperty* guess = Get(index); guess && guess->GetIndex() == index)
        return index;  // most tables have no gaps
    const auto symbol = FirstFrom(m_symbols, index);
    return symbol != m_symbols.end() && (*symbol)->GetIndex() == index
               ? static_cast<int>(symbol - m_symbols.begin()) + 1
               : 0;
}

// Positions start at 1, so position 0, the "not found" of the search above, gives null like one
// past the end.
QORSymbolProperty* QORDocumentProperty::Get(int position) const
{
    return position >= 1 && position <= GetNbRoot() ? m_symbols[position - 1] : nullptr;
}

// Null is the answer for index 0 too, which stands for the table's own document and has no symbol.
// Callers that accept links inside the document must test for 0 themselves.
QORSymbolProperty* QORDocumentProperty::GetSymbolFromIndex(int index) const
{
    return Get(RechercheDichotomique(index));
}

// An empty table answers S_FALSE and leaves the caller's list as it was, old contents included.
// Otherwise the list is refilled in table order.
HRESULT QORDocumentProperty::GetIndexList(QORRawCollint& indexes) const
{
    if (m_symbols.empty())
        return S_FALSE;
    indexes.RemoveAll();
    for (const QORSymbolProperty* symbol : m_symbols)
        indexes.Append(symbol->GetIndex());
    return S_OK;
}

// The mode decides how far the new symbol goes. CreateOnly returns it in neither the vector nor
// the solver map, so the caller must file and index it; InsertWithoutIndex files and appends it
// but sets no index; InsertAndIndex does all three. Null means that no index is left.
QORSymbolProperty* QORDocumentProperty::CreateRootSymbolProperty(QORLinkSolver& solver,
                                                                 const QORTyxRelationMetaData& metaData,
                                                                 bool pointedToSave, InsertMode mode)
{
    QOR_ASSERT_TEXT(mode != InsertMode::DoNotInsertInTables, "Mode != DoNotInsertInTables");
    const int lastIndex = m_symbols.empty() ? 0 : m_symbols.back()->GetIndex();
    // Tested before anything is built, since adding 1 to the largest int would overflow and a
    // symbol already filed would have to be taken out again.
    if (mode == InsertMode::InsertAndIndex && lastIndex == std::numeric_limits<int>::max())
        return nullptr;

    if (mode == InsertMode::CreateOnly)
        return new QORSymbolProperty(solver, metaData, pointedToSave, *this);
    // Must come before the symbol is filed: if the vector had to grow in push_back and failed, the
    // solver map would hold a symbol that the table does not.
    MakeRoomForOne(m_symbols);
    QORSymbolProperty* const symbol = FiledBySolver(new QORSymbolProperty(solver, metaData, pointedToSave, *this));
    m_symbols.push_back(symbol);
    if (mode == InsertMode::InsertAndIndex) {
        // The new index follows that of the last symbol, not the number of symbols, so gaps stay
        // open and the order stays ascending: after 1, 2 and 5 comes 6. The dummy index is stepped
        // over, because lookups use it to mean "no symbol"; if it were 50, index 49 would be
        // followed by 51.
        symbol->SetIndex(lastIndex + (lastIndex + 1 == _GetDummyIndex() ? 2 : 1));
        QORTyxDebugLink::TraceIndexCreation(m_document, symbol->GetIndex());
    }
    return symbol;
}

// Puts a symbol at an index that the caller chooses, replacing the one that has it. The result is
// the position counted from 1, or E_FAIL, which is negative as an int, so the sign tells success
// from failure.
int QORDocumentProperty::CreateRootSymbolProperty(const _SEQUENCE_octet& name, int index, bool pointedToSave)
{
    const QORLinkSequenceName stored(name);
    if (index <= 0 || m_isRemoved || !stored.Validate())
        return E_FAIL;
    // Refusing here, before a solver is fetched or a symbol built, leaves the table unchanged.
    // Replacing a held symbol would leave link objects pointing at one that the table has dropped.
    if (const QORSymbolProperty* held = GetSymbolFromIndex(index);
        held && IsHeldByLinkObjects(m_linkFactory.get(), *held))
        return E_FAIL;
    QORLinkSolver* solver = GetSolverTable().Get(stored);
    QOR_ASSERT_TEXT(solver, "Solver");
    // Only a new entry needs room; a replacement reuses the slot of the old symbol.
    QORSymbolProperty* const replaced = GetSymbolFromIndex(index);
    if (!replaced)
        MakeRoomForOne(m_symbols);
    // CreateOnly keeps the symbol from being appended at the end, where its given index could
    // break the ascending order. It is placed by hand below.
    QORSymbolProperty* const symbol = FiledBySolver(CreateRootSymbolProperty(
        *solver, *DefaultMetaData().GetRelationMetaData(), pointedToSave, InsertMode::CreateOnly));
    symbol->SetIndex(index);

    // The same offset serves both cases. With indexes 1, 2 and 5, index 3 gives offset 2 and goes
    // in before 5, while index 5 gives offset 2 and overwrites that slot; both return position 3.
    const auto offset = FirstFrom(m_symbols, index) - m_symbols.cbegin();
    if (replaced) {
        m_symbols[offset] = symbol;
        // The old symbol leaves the solver map while it still exists, and its remove() comes last,
        // since the steps before it still use the symbol.
        static_cast<void>(m_symbolsBySolver.Remove(*replaced));  // always S_OK
        for (const bool save : {true, false})
            replaced->SetCount(0, QORLinkCountKind::Persistent, save);  // or its document would still be listed
        replaced->remove();
    } else {
        m_symbols.insert(m_symbols.begin() + offset, symbol);
    }
    return static_cast<int>(offset) + 1;
}

// Enters the symbol in the map by solver, which is what finds it again for the same solver and
// metadata. On an exception the symbol is given up here, so the caller has nothing to undo and
// must not have put it in the vector yet.
QORSymbolProperty* QORDocumentProperty::FiledBySolver(QORSymbolProperty* symbol)
{
    // The kept root is dropped before the map changes. When a symbol is being replaced, it may be
    // the very one that is kept, and KeptRootSymbol would otherwise read it after its removal.
    m_keptRoot = {};
    try {
        static_cast<void>(m_symbolsBySolver.Insert(*symbol));  // always S_OK
    } catch (...) {
        symbol->remove();  // and with it its hold on the solver
        throw;
    }
    return symbol;
}

// A symbol is identified by its solver together with its relation metadata, so one solver can have
// several symbols, one for each kind of relation. Null comes back when only a search was asked for
// and nothing matched, or when the indexes have run out.
QORSymbolProperty* QORDocumentProperty::GetRootSymbolProperty(QORLinkSolver& solver,
                                                              const QORTyxRelationMetaData& metaData, bool findOnly)
{
    QORSymbolProperty* symbol = m_symbolsBySolver.Find(&solver, &metaData);
    return symbol || findOnly ? symbol : CreateRootSymbolProperty(solver, metaData, false, InsertMode::InsertAndIndex);
}

// Creates a symbol without first looking for one with the same solver and metadata, unlike
// GetRootSymbolProperty. In detached mode the solver is made outside the solver table, and the
// mode is turned into CreateOnly because the creation below asserts against DoNotInsertInTables.
QORSymbolProperty* QORDocumentProperty::InjectSymbolProperty(const QORLinkName& name,
                                                             const QORTyxRelationMetaData& metaData, bool pointedToSave,
                                                             InsertMode mode)
{
    const bool isDetached = mode == InsertMode::DoNotInsertInTables;
    // The file keeps apart the links into two files of one name and one identity in two folders, as copies of one
    // document are: each seeks its own file, so that one whose file moved away leaves the other where it was.
    const QORLinkSolver_var solver = isDetached ? QORLinkSolver::Create(name, false, false)
                                                : GetSolverTable().GetRaw(name, QORLinkSolverTable::Folder::Same);
    QOR_ASSERT_TEXT(solver, "Solver");
    return CreateRootSymbolProperty(*solver, metaData, pointedToSave, isDetached ? InsertMode::CreateOnly : mode);
}

// The ghost solver is made for this symbol alone and does not pass through the solver table. The
// symbol is appended, but no index is set on it here.
QORSymbolProperty* QORDocumentProperty::InjectGhostSymbolProperty(const QORTyxRelationMetaData& metaData,
                                                                  bool pointedToSave)
{
    QOR_ASSERT(QORTyxLinkProtectedServices::IsCheckRepMode());
    return CreateRootSymbolProperty(*QORLinkSolver::CreateGhost(), metaData, pointedToSave,
                                    InsertMode::InsertWithoutIndex);
}

// Failure, whether from a null solver or a symbol not found, leaves the index as the caller set
// it. GetSymbolFromSolver counts on this to keep its dummy index.
HRESULT QORDocumentProperty::GetIndexOfRoot(QORLinkSolver* solver, const QORTyxRelationMetaData& metaData, int& index,
                                            QORIndexResearch research)
{
    const QORSymbolProperty* symbol =
        solver ? GetRootSymbolProperty(*solver, metaData, research == QORIndexResearch::FindOnly) : nullptr;
    if (!symbol)
        return E_FAIL;
    index = symbol->GetIndex();
    return S_OK;
}

// A catalog is compared by its storage name, any other document by its identifier, in both cases
// without regard to case. A name without a file never matches, even if the document's own name is
// empty as well.
bool QORDocumentProperty::NamesOwnDocument(const QORLinkName& name) const
{
    if (!m_document || !m_document->GetPrivateData())
        return false;
    QORUnicodeString own, named;
    if (QORTyxWDoc(*m_document).IsACatalog())
        own = m_document->StorageName();
    else
        static_cast<void>(m_document->GetPrivateData()->GetIdentifier(own));  // always S_OK
    name.GetFileFromName_B(named);
    return !named.IsNull() && named.EqualsIgnoringCase(own);
}

HRESULT QORDocumentProperty::GetIndex(const QORLinkName& name, const QORTyxRelationMetaData& metaData, int& index,
                                      QORIndexResearch research)
{
    if (m_isRemoved)
        return E_FAIL;
    // This test comes before the one for PLM names, so a name of the document itself gets 0 even
    // while PLM symbols are forbidden.
    if (NamesOwnDocument(name)) {
        index = 0;
        return S_OK;
    }
    // Success with the dummy index: the caller gets S_OK, yet no symbol has that index.
    if (ArePlmSymbolsForbidden() && IsPlmName(name)) {
        index = _GetDummyIndex();
        return S_OK;
    }
    // A pure search uses Find and Get is kept for the creating case, so that asking does not fill
    // the solver table.
    QORLinkSolver* solver =
        research == QORIndexResearch::FindOnly ? GetSolverTable().Find(name) : GetSolverTable().Get(name);
    return GetIndexOfRoot(solver, metaData, index, research);
}

// No symbolic link is passed on, so this way neither consults nor renews the kept root.
HRESULT QORDocumentProperty::GetIndex(const QORILinkableObject_var& object, const QORTyxRelationMetaData& metaData,
                                      int& index, QORIndexResearch research)
{
    return GetIndexOf(object.Get(), nullptr, metaData, index, research);
}

// In line, with the steps of its lookup through a kept root: every link that a bound solver makes asks it.
[[gnu::always_inline]] inline HRESULT QORDocumentProperty::GetIndexOf(QORILinkableObject* object, QORSymbolicLink* link,
                                                                      const QORTyxRelationMetaData& metaData,
                                                                      int& index, QORIndexResearch research)
{
    if (!object || m_isRemoved)
        return E_FAIL;
    const QORDocument* document = object->GetDocument();
    // Without the test of m_document, an object that has no document would match a table that has
    // none and be taken for an inner one.
    if (m_document && document == m_document) {
        index = 0;
        return S_OK;
    }
    // With the switch on, an object outside any document is treated like one in a PLM cell: S_OK
    // with the dummy index, and no symbol is made.
    if (ArePlmSymbolsForbidden() && (!document || PLMTyxVirtualObjectDescriptorImpl::GetPLMCell(object->GetImpl()))) {
        index = _GetDummyIndex();
        return S_OK;
    }
    if (research == QORIndexResearch::FindOnly) {
        QORLinkSolver* solver = GetSolverTable().Find(object->GetImpl());
        return GetIndexOfRoot(solver, metaData, index, research);
    }
    if (!link)
        return GetIndexOfRoot(GetSolverTable().Get(object->GetImpl()), metaData, index, research);
    // The kept symbol first: the links into one document come one after the other, and the lookup by object that it
    // spares is the only use of the object's implementation.
    if (const QORSymbolProperty* kept = KeptRootSymbol(*link, metaData)) {
        index = kept->GetIndex();
        return S_OK;
    }
    QORLinkSolver* solver = GetSolverTable().Get(object->GetImpl(), *link);
    const HRESULT result = GetIndexOfRoot(solver, metaData, index, research);
    // Keeping comes after the index is known, because creating a symbol on the way clears the kept
    // root. A failed lookup keeps nothing new.
    if (SUCCEEDED(result))
        KeepRootSymbol(*link, *solver, metaData, index);
    return result;
}

namespace {

/// The link that a lookup by object goes through in a table of roots.
[[gnu::always_inline]] inline QORSymbolicLink* RootOf(QORSymbolicLink& link)
{
    // A virtual object locator is its own root; any other link goes through its root father, which
    // can be null.
    return link.IsVOLocator() ? &link : link.GetRootFather();
}

/// Whether the solver is still bound through that root link.
[[gnu::always_inline]] inline bool IsBoundThrough(const QORLinkSolver& solver, const QORSymbolicLink* root)
{
    return root && solver.GetStatus() == QORLinkSolver::Status::Bound && solver.GetSymbolicLink() == root;
}

}  // namespace

[[gnu::always_inline]] inline QORSymbolProperty*
QORDocumentProperty::KeptRootSymbol(QORSymbolicLink& link, const QORTyxRelationMetaData& metaData) const
{
    // The kept symbol is usable only while everything it was found by still holds: the same
    // metadata object, a solver table without changes since, a solver bound through this link's
    // root, and the same pointed object. If the table stood at 7 changes when the symbol was kept
    // and now stands at 8, the answer is null and the full lookup runs.
    QORSymbolProperty* const symbol = m_keptRoot.symbol;
    if (!symbol || m_keptRoot.metaData != &metaData || !m_solvers || m_keptRoot.solverChanges != m_solvers->Changes())
        return nullptr;
    const QORLinkSolver* const solver = symbol->GetSolver();
    QORSymbolicLink* const root = RootOf(link);
    if (!solver || !IsBoundThrough(*solver, root))
        return nullptr;
    // A lookup by object unbinds the solver of an object that has become null: that one takes the long way. The root
    // holds the object that it was kept with when it holds the same pointer.
    const QORBaseUnknown_var& object = root->GetPointedObject();
    return object && object.Get() == m_keptRoot.object && !object->IsNull() ? symbol : nullptr;
}

void QORDocumentProperty::KeepRootSymbol(QORSymbolicLink& link, QORLinkSolver& solver,
                                         const QORTyxRelationMetaData& metaData, int index)
{
    // Cleared first, so that each early return below leaves nothing kept instead of an entry for
    // another link.
    m_keptRoot = {};
    QORSymbolProperty* const symbol = GetSymbolFromIndex(index);
    QORSymbolicLink* const root = RootOf(link);
    if (!symbol || symbol->GetSolver() != &solver || symbol->GetRelationMetaData() != &metaData
        || !IsBoundThrough(solver, root))
        return;
    // The solver table must lead from this object to this very solver. Otherwise the shortcut
    // would give another symbol than the lookup by object that it replaces.
    const QORBaseUnknown_var& object = root->GetPointedObject();
    if (!object || object->IsNull() || m_solvers->FindFiled(object.Get()) != &solver)
        return;
    // The change count is read last, after the lookups, so that it describes the table in the
    // state in which the symbol was found.
    m_keptRoot = {symbol, &metaData, object.Get(), m_solvers->Changes()};
}

HRESULT QORDocumentProperty::GetIndex(const QORILinkableObject_var& object, const QORTyxLinkMetaData& metaData,
                                      int& index, QORIndexResearch research)
{
    return GetIndex(object, *metaData.GetRelationMetaData(), index, research);
}

HRESULT QORDocumentProperty::GetIndex(const QORILinkableObject_var& object, int& index, QORIndexResearch research)
{
    return GetIndex(object, DefaultMetaData(), index, research);
}

// Finds the index that points to the same root with other relation metadata. S_OK means that the
// given index already fits, S_FALSE that another one was found or created. If index 4 has other
// metadata and its solver has no fitting symbol, a table ending at 9 gets a new one, at 10 unless
// that is the dummy index. An unknown index fails and leaves -1.
HRESULT QORDocumentProperty::GetIndex(int index, const QORTyxLinkMetaData& metaData, int& newIndex)
{
    const QORSymbolProperty* symbol = GetSymbolFromIndex(index);
    newIndex = -1;
    if (index == 0 || (symbol && symbol->GetRelationMetaData() == metaData.GetRelationMetaData())) {
        newIndex = index;
        return S_OK;
    }
    QOR_RETURN_IF_FAILED(GetIndexOfRoot(symbol ? symbol->GetSolver() : nullptr, *metaData.GetRelationMetaData(),
                                        newIndex, QORIndexResearch::FindOrCreate));
    return S_FALSE;
}

HRESULT QORDocumentProperty::GetIndexLightName(const _SEQUENCE_octet& name, const QORTyxLinkMetaData& metaData,
                                               int& index, _SEQUENCE_octet& lightName, QORIndexResearch research)
{
    const QORLinkSequenceName stored(name);
    // A name that is well formed but has no UUID is refused before the lookup, so it cannot create
    // a symbol.
    if (!stored.Validate() || stored.GetUUID().empty())
        return E_FAIL;
    QOR_RETURN_IF_FAILED(GetIndex(stored, *metaData.GetRelationMetaData(), index, research));
    return LightNameAt(index, stored, lightName);
}

HRESULT QORDocumentProperty::GetIndexLightName(const QORILinkableObject_var& object, const QORTyxLinkMetaData& metaData,
                                               int& index, _SEQUENCE_octet& lightName, QORIndexResearch research)
{
    QOR_RETURN_IF_FAILED(GetIndex(object, metaData, index, research));
    // The lookup above has already refused a null object, so it can be dereferenced here. If the
    // object then has no link, the call fails although its index is set and a symbol may have been
    // created.
    const QORSymbolicLink* link = QORSymbolicLink::create(*object);
    return link ? LightNameAt(index, *link, lightName) : E_FAIL;
}

HRESULT QORDocumentProperty::GetIndexLightName(const _SEQUENCE_octet& name, int& index, _SEQUENCE_octet& lightName,
                                               QORIndexResearch research)
{
    return GetIndexLightName(name, DefaultMetaData(), index, lightName, research);
}

HRESULT QORDocumentProperty::GetIndexLightName(const QORILinkableObject_var& object, int& index,
                                               _SEQUENCE_octet& lightName, QORIndexResearch research)
{
    return GetIndexLightName(object, DefaultMetaData(), index, lightName, research);
}

HRESULT QORDocumentProperty::GetRawLinkPersistency(const QORQuvKeyValueBlock& description,
                                                   const QORBaseUnknown_var& object, _SEQUENCE_octet& lightName,
                                                   int& index)
{
    // Search only: a target without a symbol makes the call fail and adds nothing to the table.
    // The light name is then told whether the target lies outside the document.
    QOR_RETURN_IF_FAILED(GetIndex(QORILinkableObject_var(object), index, QORIndexResearch::FindOnly));
    return QORLinkPrivateServices::GetLightName(description, object.Get(), index != 0, lightName);
}

HRESULT QORDocumentProperty::GetRootNameFromIndex(int index, _SEQUENCE_octet& name) const
{
    QORSymbolProperty* symbol = GetSymbolFromIndex(index);
    return symbol ? symbol->GetName_B(name) : E_FAIL;
}

// A light name lacks its document part. A symbol supplies it through its solver; for index 0 this
// document's own linkable name is put in instead. Only in that second case is the light name
// validated here.
HRESULT QORDocumentProperty::GetCompleteName(int index, const _SEQUENCE_octet& lightName, _SEQUENCE_octet& name) const
{
    const QORLinkSequenceName light(lightName);
    if (const QORSymbolProperty* symbol = GetSymbolFromIndex(index))
        return symbol->GetSolver()->GetCompleteNameFromRoot(light, name);
    if (index != 0 || !m_document || !light.Validate())
        return E_FAIL;
    return QORLinkNameHelper(light).SetDocId(QORTyxWDoc(*m_document).GetDocLinkableName()).GetCompleteName(name);
}

HRESULT QORDocumentProperty::Bind(int index, const _SEQUENCE_octet& lightName, QORILinkableObject_var& object,
                                  QORIBindParameters* parameters, QORUnicodeString*)
{
    const QORLinkSequenceName light(lightName);
    // The counted reference keeps the symbol alive until its Bind returns, even if the table lets
    // go of it meanwhile.
    if (const QORRef<QORSymbolProperty> symbol = GetSymbolFromIndex(index)) {
        // A damaged light name must not be taken for that of the root.
        const bool isUsable = light.Validate() || lightName.empty() || symbol->GetSolver()->IsVOLocator();
        return isUsable ? symbol->Bind(object, light, parameters) : HR_LINKSOLVE_InvalidLink;
    }
    if (index != 0 || !m_document)
        return E_FAIL;

    QORBaseUnknown_var pointed;
    const HRESULT result = QORLinkPrivateServices::BindFromLinkName(light, m_document, parameters, &pointed.Out(),
                                                                    QORILinkableObject::ClassName());
    QOR_ASSERT_TEXT(pointed || FAILED(result), "Pointed");
    // Assigned on failure too, so the caller's former object does not survive a failed bind.
    object = pointed;
    return result;
}

// While the document is being removed the counts are left alone and S_FALSE is returned. Index 0
// fails, as links inside the document have no symbol to count on.
HRESULT QORDocumentProperty::SetRefForLink(int index, QORLinkRefMode mode, bool save, int delta)
{
    if (m_document && m_document->IsUnderRemove())
        return S_FALSE;
    QORSymbolProperty* symbol = GetSymbolFromIndex(index);
    return symbol ? symbol->SetRefForLink(mode, save, delta) : E_FAIL;
}

// The result carries a reference that passes to the caller, who must release or adopt it.
QORLinkSolver* QORDocumentProperty::CreateInnerSolver(const QORLinkName& name,
                                                      const _SEQUENCE_octet& functionCall) const
{
    const QORLinkStaticSolver_var inner = QORLinkStaticSolver::Create(name, true, m_document);
    QOR_ASSERT_TEXT(inner, "StatSolver");
    return QORLinkSolver::CreateFromStaticSolver(inner.Get(), true, false, functionCall).Detach();
}

// The solver comes back with a reference that the caller owns, the symbol as a plain pointer
// without one. Index 0 succeeds with a solver and a null symbol, so a null symbol alone is no sign
// of failure; an unknown index gives E_FAIL and two nulls.
HRESULT QORDocumentProperty::GetSymbolAndSolver(int index, const _SEQUENCE_octet& lightName, QORLinkSolver*& solver,
                                                QORSymbolProperty*& symbol, const _SEQUENCE_octet& functionCall)
{
    const QORLinkSequenceName light(lightName);
    light.Validate();
    QORSymbolProperty* root = GetSymbolFromIndex(index);
    if (root)
        solver = QORLinkSolver::CreateFromRoot(*root->GetSolver(), light, true, false, functionCall).Detach();
    else
        solver = index == 0 ? CreateInnerSolver(light, functionCall) : nullptr;
    symbol = solver ? root : nullptr;
    return solver ? S_OK : E_FAIL;
}

QORSymbolProperty* QORDocumentProperty::GetSymbolFromSolver(QORLinkSolver& solver,
                                                            const QORTyxRelationMetaData& metaData,
                                                            QORLinkSolver** rootSolver)
{
    QOR_ASSERT_TEXT(m_document, "_doc");
    QORSymbolicLink* link = nullptr;
    // An unbound solver gets one attempt limited to what is in session. If that fails, its root is
    // looked up by name instead of by object.
    bool isBound = solver.GetStatus() == QORLinkSolver::Status::Bound;
    if (!isBound) {
        // The status tells.
        static_cast<void>(solver.BindSymbolicLink(QORBindParameters::GetInSessionBindParameters(), link));
        isBound = solver.GetStatus() == QORLinkSolver::Status::Bound;
    }

    int index = _GetDummyIndex();
    // A failure of a lookup leaves the dummy index, which holds no symbol.
    if (QORSymbolicLink* const held = isBound && !solver.IsULR() ? solver.GetSymbolicLink() : nullptr) {
        // A plain bound solver holds its target's symbolic link, which knows the target's linkable face and keeps it
        // while the solver keeps the link.
        QORILinkableObject* const target = held->GetLinkable();
        QOR_ASSERT_TEXT(target, "pCBU");
        static_cast<void>(GetIndexOf(target, held, metaData, index, QORIndexResearch::FindOrCreate));
    } else if (isBound) {
        const QORILinkableObject_var target(solver.GetPointedObject());
        QOR_ASSERT_TEXT(target, "pCBU");
        static_cast<void>(GetIndexOf(target.Get(), nullptr, metaData, index, QORIndexResearch::FindOrCreate));
    } else {
        QOR_ASSERT_TEXT(!link, "Target==NULL");
        // The solver serves as its own name here. A name of this document gives index 0, for which
        // the symbol returned at the end is null.
        static_cast<void>(GetIndex(solver, metaData, index, QORIndexResearch::FindOrCreate));
    }
    // A kept symbol is in the table, whose indexes are each held by one symbol.
    QORSymbolProperty* symbol =
        m_keptRoot.symbol && m_keptRoot.symbol->GetIndex() == index ? m_keptRoot.symbol : GetSymbolFromIndex(index);

    // A bound solver is handed back itself with one more reference, so that the caller releases
    // the result in the same way in all cases.
    if (rootSolver && isBound) {
        *rootSolver = QORAddRefed(&solver);
    } else if (rootSolver) {
        _SEQUENCE_octet functionCall;
        // What cannot be packed leaves the record empty, and the root is kept without one.
        static_cast<void>(solver.GetComplementaryULRData(functionCall));
        // An unbound solver is rebuilt on the symbol's own solver, or as an inner one for index 0.
        // With the dummy index neither applies and the given solver is returned. Adopt takes over
        // the reference from CreateInnerSolver without adding a second.
        QORLinkSolver_var kept;
        if (symbol)
            kept = QORLinkSolver::CreateFromRoot(*symbol->GetSolver(), solver, true, false, functionCall);
        else if (index == 0)
            kept = QORLinkSolver_var::Adopt(CreateInnerSolver(solver, functionCall));
        *rootSolver = kept ? kept.Detach() : QORAddRefed(&solver);
    }
    return symbol;
}
