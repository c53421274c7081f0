/*
 * Turns events of the link code into trace entries and answers the queries of debugging tools,
 * around one state kept for the process. Init fills that state from the environment and, if
 * objects must be followed, installs it as their observer. The trace functions then test an item's
 * toggle, apply the filters and append to its file. Leak tracking starts in Init and is settled in
 * OnSessionDelete.
 */
#include "varnholt/base/reporting/QORTyxDebugLink.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/links/diagnostics/LinkDebugging.h"
#include "varnholt/links/diagnostics/QORTyxDebugLinkParser.h"
#include "varnholt/links/diagnostics/QORTyxMLKTracker.h"
#include "varnholt/links/diagnostics/RelationDescriptions.h"
#include "varnholt/naming/link_table/QORDocumentEntity.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/path_objects/QORTPO.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/solvers/QORLinkSolverListener.h"
#include "varnholt/naming/solvers/ResolutionErrors.h"
#include "varnholt/platform/errors/QORStackTrace.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/Environment.h"

#include <algorithm>
#include <optional>
#include <set>

using std::to_string;

namespace {

using Item = QORTYXLinkTracking::TrackingItem;

constexpr int kLeakExitCode = 33;

/// The failures that the resolution trace keeps unless it is asked for all.
constexpr HRESULT kTargetAbsentCodes[] = {
    HR_LINKSOLVE_DocumentNotLoaded,    HR_LINKSOLVE_ObjectNotLoaded,       HR_LINKSOLVE_NoDocumentFound,
    HR_LINKSOLVE_ComponentToBeDeleted, HR_LINKSOLVE_ComponentNotInSession, HR_LINKSOLVE_ContainerNotLoaded,
};

struct Debugging final : QORTyxUnknown::Observer {
    void OnEvent(Event event, const QORTyxUnknown& object) override;

    QORTYXLinkTracking tracking;
    QORTyxMLKTracker leaks;
    // Storage name and index of each chosen symbol; choosing the same one twice has no further
    // effect.
    std::set<std::pair<QORUnicodeString, int>> symbolsForUnload;
};

Debugging& State()
{
    static auto* const state = varnholt::NeverFreed<Debugging>();  // it observes objects that are statics themselves
    return *state;
}

const QORTYXLinkTracking& Tracking()
{
    return State().tracking;
}

std::string CallersStack()
{
    return QORStackTrace::GetTrace().ToText(3, 99);
}

void WriteEntry(Item item, const QORUnicodeString& text)
{
    // Adds the call stack to the entry. Storage and resolution entries go straight to Register and
    // carry none.
    Tracking().Register(text + "\n\n" + CallersStack(), item);
}

void Debugging::OnEvent(Event event, const QORTyxUnknown& object)
{
    // Indexed by the numeric value of Event, so the order of the titles must follow its
    // enumerators.
    constexpr const char* kTitles[] = {
        "Construction of the object:", "Destruction of the object:", "AddRef On Object:", "Release On Object:"};

    // While MLK is on, creations and destructions go to the leak tracker only. The AddRelease file
    // then gets neither, even for the object it follows, but still receives the changes of its
    // count.
    if (tracking.IsTrackingMLKAllowed() && event == Event::New)
        leaks.AddNewObject(object);
    else if (tracking.IsTrackingMLKAllowed() && event == Event::Delete)
        leaks.RemoveObject(object);
    else if (tracking.IsTrackingAddReleaseAllowed() && tracking.CheckOUValidity(object))
        WriteEntry(Item::AddRelease, QORUnicodeString(kTitles[static_cast<int>(event)])
                                         + "\n     New McRef : " + to_string(object.GetReferenceCount()));
}

/// The document's tag, as the traces show it; nothing when the item is off or the document is filtered out.
std::optional<QORUnicodeString> TagIfTraced(Item item, QORDocument* document)
{
    QORUnicodeString tag;
    // A null document fails this check, so callers may dereference the document once they hold a
    // tag. With a document filter the tag is not filled: the result then holds an empty text,
    // which still means "traced". Test the optional, not the text.
    if (!Tracking().IsTrackingAllowed(item) || !Tracking().CheckDocumentValidadity(document, tag))
        return std::nullopt;
    return tag;
}

void TraceDocument(QORDocument& document, QORUnicodeString text)
{
    if (QORRef<QORIDocId> docId; SUCCEEDED(document.GetDocId(&docId.Out())) && docId)
        text += "-> New Doc identifier :\n" + varnholt::IdentifierOf(*docId) + "\n";
    WriteEntry(Item::Document, text);
}

void TraceChange(QORDocument* document, const char* title, const QORUnicodeString& oldValue,
                 const QORUnicodeString& newValue)
{
    if (const std::optional<QORUnicodeString> tag = TagIfTraced(Item::Document, document))
        TraceDocument(*document, title + *tag + "\nOld value : " + oldValue + "\nNew value : " + newValue + "\n");
}

void TraceStoredSymbol(const char* title, const QORComponentId& component, const QORSymbolProperty& symbol)
{
    // The callers have already tested the Storage toggle. The tag filter plays no part here,
    // because a component is compared with the document filter only.
    if (!Tracking().CheckCIDValidity(component) || !Tracking().CheckIndex(symbol.GetIndex()))
        return;
    const QORLinkName& name = *symbol.GetSolver();
    Tracking().Register(title + to_string(symbol.GetIndex()) + "\n\n" + QORTyxLinkInfoDumper(name).DumpToChar(),
                        Item::Storage);
}

void TraceComplementaryData(const char* title, const QORComponentId& component, const QORTyxComplementaryData& data)
{
    // The toggle is tested first so that the relations are not described when the item is off. No
    // index filter applies, since the data belongs to the whole component and not to one symbol.
    if (!Tracking().IsTrackingStorageAllowed() || !Tracking().CheckCIDValidity(component))
        return;
    Tracking().Register(QORUnicodeString(title) + "\n\n"
                            + varnholt::DescribeRelationsOf(component).Append(data).DumpToChar(),
                        Item::Storage);
}

bool IsUnloadTraced(const QORSymbolProperty& symbol, QORDocument& document)
{
    QORDocumentEntity* entity = symbol.GiveDocumentEntity();
    // Comes before the chosen symbols, so a symbol of a catalog document is not traced even when
    // it was chosen.
    if (entity && entity->GetCatalogStatus() == QORDocumentEntity::TypeKind::Catalog)
        return false;
    const auto& chosen = State().symbolsForUnload;
    // A chosen symbol passes whatever the tag, index and document filters say.
    if (chosen.contains({document.StorageName(), symbol.GetIndex()}))
        return true;
    // Once symbols were chosen, the others are traced only when a filter says which.
    QORUnicodeString tag;
    // Suppose index 12 of one document was chosen. With no filter set, index 3 of a document
    // tagged 0 passes the symbol check but is refused, because the set is not empty. With a tag
    // filter of 7, any index of the document tagged 7 is traced as well.
    return Tracking().CheckSymbolValidadity(symbol, tag)
           && (chosen.empty() || Tracking().GetTagFilter() != 0 || Tracking().GetIndexFilter() != 0
               || !Tracking().GetDocumentFilter().IsNull());
}

}  // namespace

// Switching MLK or AddRelease on through the returned object does not install the observer; Init
// does that from the toggles it finds.
QORTYXLinkTracking& QORTyxDebugLink::GetLinkTrackingDesc()
{
    s_mayTrace = true;  // the caller may switch traces on
    return State().tracking;
}

void QORTyxDebugLink::Init()
{
    // The environment is read at the first call only. A later call parses the same text again into
    // the current tracking options.
    static const std::optional<QORUnicodeString> options =
        QORGetEnv("TYX_LINKS_DEBUG") ? std::optional<QORUnicodeString>(QORGetEnv("TYX_LINKS_DEBUG")) : std::nullopt;
    // Options that cannot be read are told with their help, and none is taken.
    if (options) {
        s_mayTrace = true;
        static_cast<void>(QORTyxDebugLinkParser(*options).Parse(State().tracking));
    }
    if (Tracking().IsTrackingMLKAllowed())
        State().leaks.SetActive(true);
    const bool followsObjects = Tracking().IsTrackingMLKAllowed() || Tracking().IsTrackingAddReleaseAllowed();
    // Passing null withdraws an observer that an earlier call installed, so objects are followed
    // only while one of the two items needs it.
    QORTyxUnknown::SetObserver(followsObjects ? &State() : nullptr);
}

void QORTyxDebugLink::OnSessionDelete()
{
    QORTyxMLKTracker& leaks = State().leaks;
    if (!Tracking().IsTrackingMLKAllowed())
        return;
    // The tracker is switched off before its content is examined; Init is where it is switched on
    // again. What it still holds are objects whose construction was recorded without a matching
    // destruction.
    leaks.SetActive(false);
    if (leaks.IsEmpty())
        return;
    QORTyxLinkError::Exit(kLeakExitCode, "MLK detected !!", "_CurrentTYXUSession.IsEmpty()",
                          QORTyxLinkInfoDumper(leaks));
}

void QORTyxDebugLink::TraceDocEnv(QORDocument* document, const QORUnicodeString& oldValue,
                                  const QORUnicodeString& newValue)
{
    TraceChange(document, "-> Doc env modified for document tag ", oldValue, newValue);
}

void QORTyxDebugLink::TraceStorageName(QORDocument* document, const QORUnicodeString& oldValue,
                                       const QORUnicodeString& newValue)
{
    TraceChange(document, "-> Storage name modified for document tag ", oldValue, newValue);
}

void QORTyxDebugLink::TraceStorageNameOnNewDoc(QORDocument* document, const QORUnicodeString& value)
{
    if (const std::optional<QORUnicodeString> tag = TagIfTraced(Item::Document, document))
        TraceDocument(*document, "-> Storage name valuated for document tag " + *tag + "\n value : " + value + "\n");
}

void QORTyxDebugLink::TraceIndexCreation(QORDocument* document, unsigned index)
{
    const std::optional<QORUnicodeString> tag = TagIfTraced(Item::Index, document);
    // Both filters must agree: with a tag filter of 3 and an index filter of 12, only index 12 of
    // the document tagged 3 is written. The document is dereferenced only after the tag has shown
    // that it is not null.
    if (tag && Tracking().CheckIndex(static_cast<int>(index)))
        WriteEntry(Item::Index, "-> Creation index : " + to_string(index) + " for document " + document->StorageName()
                                    + " (tag : " + *tag + ")");
}

void QORTyxDebugLink::TraceBind(QORSymbolProperty* symbol, bool bound)
{
    QORUnicodeString tag;
    // The toggle and the null test come before the symbol is read. Under a document filter the tag
    // stays empty, so the entry ends right after "document tag".
    if (Tracking().IsTrackingBindAllowed() && symbol && Tracking().CheckSymbolValidadity(*symbol, tag))
        WriteEntry(Item::Bind, QORUnicodeString("-> ") + (bound ? "Bind" : "Unload") + " of index "
                                   + to_string(symbol->GetIndex()) + " for document tag " + tag);
}

bool QORTyxDebugLink::IsUnloadTracked()
{
    return Tracking().IsTrackingUnloadAllowed();
}

// Does not look at the Unload toggle itself: callers have to ask IsUnloadTracked first, or entries
// are written while the item is off.
void QORTyxDebugLink::WriteUnload(QORSymbolProperty* symbol, int change, int mode, HRESULT result)
{
    if (!symbol || !symbol->GetDocProp())
        return;
    QORDocument* document = symbol->GetDocProp()->GetDocument();
    if (!document || !IsUnloadTraced(*symbol, *document))
        return;
    // Any change other than 1 is shown as a release. With change 1, index 12, a session count of
    // 2, mode 0 and S_OK, the line reads "--> AddRefForLink - Index : 12   Counter : 2   Mode : 0
    // Result : OK".
    QORUnicodeString text = change == 1 ? "--> AddRefForLink - Index : " : "<-- ReleaseForLink - Index : ";
    text += to_string(symbol->GetIndex()) + "   Counter : " + to_string(symbol->GetCount(QORLinkCountKind::Session));
    text += "   Mode : " + to_string(mode) + (FAILED(result) ? "   Result : FAILED" : "   Result : OK");
    WriteEntry(Item::Unload, text + "\n\n     Document : " + document->StorageName());
}

void QORTyxDebugLink::TraceMarshalling(const QORComponentId& component, QORSymbolProperty& symbol)
{
    if (Tracking().IsTrackingStorageAllowed())
        TraceStoredSymbol("-> Beginning marshalling : symbol property index ", component, symbol);
}

void QORTyxDebugLink::TraceUnmarshalling(const QORComponentId& component, QORDocumentProperty& property)
{
    if (!Tracking().IsTrackingStorageAllowed())
        return;
    // One entry for each symbol of the table that passes, so an index filter of 12 reduces a whole
    // table to the symbol with index 12.
    for (const QORSymbolProperty* symbol : property.GetSymbols())
        TraceStoredSymbol("-> Unmarshalling RESULT : symbol property index ", component, *symbol);
}

// Complementary data is shown once marshalling has produced it and before unmarshalling consumes
// it. Symbols are shown the other way round, before marshalling and after unmarshalling.
void QORTyxDebugLink::TraceMarshalling(const QORComponentId& component, const QORTyxComplementaryData& data)
{
    TraceComplementaryData("-> Marshalling RESULT :", component, data);
}

void QORTyxDebugLink::TraceUnmarshalling(const QORComponentId& component, const QORTyxComplementaryData& data)
{
    TraceComplementaryData("-> Beginning unmarshalling :", component, data);
}

void QORTyxDebugLink::RegisterLinkSolveError(const QORLinkSolver& binder, HRESULT code)
{
    // With the default error filter of 1, a code outside kTargetAbsentCodes is dropped; with 0
    // every code is written. The document, tag and index filters have no effect on this trace.
    if (!Tracking().IsTrackingResolutionAllowed()
        || (Tracking().GetErrorFilter() && std::ranges::count(kTargetAbsentCodes, code) == 0))
        return;
    QORUnicodeString reason;
    static_cast<void>(QORTYXLinkResolutionError::GetErrorReason(code, reason));  // traces are best effort
    Tracking().Register("========================\n Link resolution error because : \n" + reason
                            + "\n On Link Solver :\n" + QORTyxLinkInfoDumper(binder).DumpToChar(),
                        Item::Resolution);
}

void QORTyxDebugLink::TraceTPOIdCouple(const QORLinkSolver& solver, const QORLinkSolverEvent* event)
{
    // Only the solver whose identifier gives the filtered key passes. The filter is 0 by default,
    // which matches key 0 and does not mean "all".
    if (!Tracking().IsTrackingTPOIndexAllowed() || !Tracking().CheckCoupleValidity(solver))
        return;
    QORUnicodeString text = "New Event On SO   : \n";
    // A null event stands for the creation of the entry; otherwise the event tells which side of a
    // load or unload this is.
    if (event)
        text += QORUnicodeString(event->when == QORLinkSolverEvent::When::Before ? " Before " : " After ")
                + " Load/Unload operation \n";
    else
        text += " Entry creation \n";
    // The stack is placed before the solver's description, which is why the text goes to Register
    // and not through WriteEntry, which would add the stack at the end.
    text += "\n\n" + CallersStack() + "\nSO Value \n" + QORTyxLinkInfoDumper(solver).DumpToChar();
    Tracking().Register(text + "-------------------------------------------------\n", Item::TPOIndex);
}

const char* QORTyxLinkDebugServices::GetStateName(const QORLinkSolver& solver)
{
    constexpr const char* kNames[] = {"Bound", "IsBinding", "NotBound", "Broken"};
    // The cast turns a negative status into a very large number, so the single comparison below
    // refuses values on both sides of the table. The names are indexed by the status value and
    // must keep its order.
    const auto status = static_cast<std::size_t>(solver.GetStatus());
    return status < std::size(kNames) ? kNames[status] : "";
}

void QORTyxLinkDebugServices::GetBinderState(const QORSymbolProperty& symbol, QORUnicodeString& state)
{
    const QORLinkSolver* solver = symbol.GetSolver();
    // A missing solver is treated like an unnamed status: `state` keeps what the caller had in it,
    // so it should be initialized before the call.
    if (const char* name = solver ? GetStateName(*solver) : ""; *name != '\0')
        state = name;
}

void QORTyxLinkDebugServices::GetSymbolName(QORSymbolProperty* symbol, _SEQUENCE_octet& name)
{
    name = symbol ? symbol->GetName_B() : _SEQUENCE_octet();
}

void QORTyxLinkDebugServices::GetSymbolIndex(const QORSymbolProperty& symbol, int& index)
{
    index = symbol.GetIndex();
}

void QORTyxLinkDebugServices::GetSymbolicTag(const QORSymbolProperty&, std::int16_t& tag)
{
    tag = 0;
}

void QORTyxLinkDebugServices::UnloadSymbol(QORSymbolProperty& symbol)
{
    if (QORLinkSolver* solver = symbol.GetSolver())
        solver->Unbind();
}

void QORTyxLinkDebugServices::TraceUnloadOf(const QORUnicodeString& storageName, int index)
{
    // This does not switch the Unload item on. The first symbol added also narrows the trace,
    // since symbols that are not in the set then need a filter to pass.
    State().symbolsForUnload.emplace(storageName, index);
}

bool QORTyxLinkDebugServices::IsCoupleSolved(QORLinkSolver& solver)
{
    return solver.IsBound();
}

int QORTyxLinkDebugServices::GetTPOSize()
{
    return QORTPO::OfSession().GetCoupleCount();
}

HRESULT QORTyxLinkDebugServices::BindSO(std::uint32_t key, QORIBindParameters* parameters)
{
    const _SEQUENCE_octet octets = QORTPO::GetSequenceFromKey(key);
    QORBaseUnknown_var object;
    // The key is looked up first, so an unknown one returns without a bind attempt. The bound
    // object stays in the local variable, and the caller learns only the result code.
    return QORTPO::OfSession().HasKey(octets) ? QORTPO::OfSession().Bind(octets, parameters, object) : E_INVALIDARG;
}
