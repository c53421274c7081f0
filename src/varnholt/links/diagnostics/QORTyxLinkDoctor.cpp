/*
 * Diagnoses the links of the documents in session, repairs them by isolation if the listener
 * agrees, and reports the outcome. Run first checks the symbols of the link tables; only if that
 * finds errors does it look at tickets and external links, whose errors carry the function that
 * isolates the link. Repair calls those functions and checks the symbols again, and the result of
 * this second pass decides whether the session counts as compliant. Symbol errors gather in
 * m_symbolStatus and the repairable ones in m_mainStatus, and the listener sees the main one
 * whenever the first pass found errors.
 */
#include "varnholt/links/diagnostics/QORTyxLinkDoctor.h"

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/links/diagnostics/QORTyxExternalLinkSnapshot.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/functions/QORETyxSessionBehaviorsProvider.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/identifiers/QORPLMTypeH.h"
#include "varnholt/relations/complementary_data/QORLinkNameCData.h"
#include "varnholt/relations/rules/QORTyxLinkPLMChecker.h"
#include "varnholt/relations/rules/QORTyxSymbolPLMChecker.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"

#include <algorithm>
#include <array>
#include <optional>

using Error = QORTyxLinkDoctorErrorStatus;
using Phase = QORTyxLinkDoctorListener::Phase;
using Switch = QORTyxLinkToolbox;
using TypeOfError = Error::TypeOfError;

namespace {

// GetDescription uses the numeric value of a TypeOfError as index, so the texts must stay in the
// order of the enumerators.
constexpr std::array kErrorTexts = {
    "Pointing outside Zil Repository",
    "Intra-PLMComponent relational",
    "Pointing non authoring content in PLMRepresentation",
    "Pointing some content in another document with an invalide link type (use tk_external)",
    "Internal Infrastructure Errror : unable to retrieve SymbolProperty on External link",
    "IMPORTANT ! Session data NOT compliant with Zil PLM Save. Failure expected.",
    "Unexpected error !",
};

// Indexed by the link type: 5 gives "FeatModeler_tk_External". LinkTypeName shows "---" for a
// value outside the array.
constexpr std::array kLinkTypeNames = {
    "FeatModeler_InstRef",
    "FeatModeler_Startup",
    "FeatModeler_Owner",
    "FeatModeler_SuperType",
    "FeatModeler_AutoName",
    "FeatModeler_tk_External",
    "FeatModeler_tk_SpecObject",
    "FeatModeler_tk_Component",
    "FeatModeler_Attribut",
    "FeatModeler_Proxy",
    "FeatModeler_Relative",
    "FeatModeler_Techno",
    "Undefined",
};
// This and the next constant are positions in kLinkTypeNames, and must move with their entries
// there. They are the two types that CheckExternalLink lets leave a document whatever the solver.
constexpr int kInstanceLink = 0;
constexpr int kExternalLink = 5;

// CheckSymbols skips documents of these types, because ObeysRepositoryRules answers false for
// them.
constexpr std::array kTypesOutsideTheRules = {"QORProduct",        "QORProcess", "catalog",    "QORAnalysis",
                                              "QORAnalysisResult", "QORSwl",     "QORMaterial"};

QORUnicodeString Number(long long value)
{
    return std::to_string(value);
}

QORUnicodeString LinkTypeName(long long type)
{
    return type >= 0 && type < std::ssize(kLinkTypeNames) ? kLinkTypeNames[type] : "---";
}

// Accepts a null document, so the result of FindDocument can be passed on unchecked. Callers test
// the returned id as a condition to learn whether there is a component.
QORComponentId ComponentOf(QORDocument* document)
{
    QORIComponent_var component;
    if (const QORITyxComponentObject_var inComponent = document)
        static_cast<void>(inComponent->GetComponent(component));  // an object outside any component has none
    QORComponentId id;
    static_cast<void>(QORComponentId::Get(component.Get(), id));  // null for none
    return id;
}

// Null both for a null id and for a document that is not in session.
QORDocument* FindDocument(QORIDocId* id)
{
    QORDocument* document = nullptr;
    return id && SUCCEEDED(QORDocumentServices::GetDocumentInSession(id, document)) ? document : nullptr;
}

/// The document may be given, or else found from its id.
QORUnicodeString DescribeSide(QORIDocId* id, QORDocument* document = nullptr)
{
    const QORComponentId component = ComponentOf(document ? document : FindDocument(id));
    // Only S_OK counts as having an alias. An alias A1 of type T gives "'A1' (T)", and without a
    // type name "'A1'". Without a component or an alias the identifier is shown, or "--Unknown--"
    // for a null id.
    if (QORUnicodeString alias; component && component.HasAlias(alias) == S_OK) {
        const QORUnicodeString type = component.GetPLMType().GetName();
        return "'" + alias + "'" + (type.IsEmpty() ? QORUnicodeString() : " (" + type + ")");
    }
    return "'" + (id ? varnholt::IdentifierOf(*id) : "--Unknown--") + "'";
}

QORUnicodeString DescribeDocument(QORDocument* document)
{
    QORRef<QORIDocId> id;
    if (!document)
        return "not found";
    static_cast<void>(document->GetDocId(&id.Out()));  // a document without one is described without it
    // Passing the document along spares the search by id, and lets a document without an id still
    // be described by the alias of its component.
    return DescribeSide(id.Get(), document);
}

QORUnicodeString DescribeTarget(QORIDocId* pointed, const QORTyxRelationMetaData& metaData)
{
    return ", pointed document " + DescribeSide(pointed) + ", role : " + metaData.GetRole()
           + ", category : " + metaData.GetCategory() + ".";
}

QORUnicodeString Describe(QORSymbolProperty& symbol)
{
    QORRef<QORIDocId> pointed;
    static_cast<void>(symbol.GetPointedDocId(&pointed.Out()));  // a dump shows what it can
    return "index " + Number(symbol.GetIndex()) + " inside symbol table of document "
           + DescribeDocument(symbol.GetDocProp()->GetDocument())
           + DescribeTarget(pointed.Get(), *symbol.GetRelationMetaData());
}

QORUnicodeString Describe(const QORTyxLinkInterface& link)
{
    QORRef<QORIDocId> pointed;
    static_cast<void>(link.GetPointedDocId(pointed.Out()));  // a dump shows what it can
    return "id " + Number(link.GetId()) + " (" + LinkTypeName(link.GetPointingLinkType())
           + ") inside TYX link table of document " + DescribeDocument(&link.GetFactory().GetDocument())
           + DescribeTarget(pointed.Get(), link.GetRelationMetaData());
}

QORUnicodeString Describe(const QORTyxPointingEntitySnapshot& pointing)
{
    // With this switch the modeler's own description replaces the whole text, so the other fields
    // are not even looked at.
    if (Switch::IsActivated(Switch::LinkDoctor_Reuse_ZERKDescription))
        return pointing.description;
    QORUnicodeString text = pointing.featureName + " (of type " + pointing.featureType + "). ";
    // kUnknown is the default of the field, so an attribute that the modeler did not fill in is
    // left out instead of being shown as "---".
    if (pointing.attributeName != QORTyxPointingEntitySnapshot::kUnknown) {
        text += " Attribute : " + pointing.attributeName;
        if (pointing.indexInList != 0)
            text += ", index in list : " + Number(pointing.indexInList);
    }
    return text;
}

QORUnicodeString Describe(const QORTyxExternalLinkSnapshot& link, QORIDocId& pointingId)
{
    QORRef<QORIDocId> pointedId;
    // If either call fails, pointedId stays null and DescribeSide shows "--Unknown--".
    if (QORTyxPointedEntitySnapshot pointed; SUCCEEDED(link.GetPointedEntity(pointed)))
        static_cast<void>(pointed.GetPointedDocId(pointedId.Out()));  // a dump shows what it can
    QORUnicodeString container;
    if (FAILED(link.GetContainerName(container)))
        container = "Fail to retrieve";
    QORTyxPointingEntitySnapshot pointing;

    // The condition of the last part fills `pointing` before Describe reads it, as a conditional
    // expression evaluates its condition first.
    return DescribeSide(pointedId.Get()) + " is pointed by " + DescribeSide(&pointingId)
           + ". Link type : " + LinkTypeName(link.GetLinkType()) + ", inside container : '" + container
           + "', symbol index : " + Number(link.GetSymbolIndex()) + ". "
           + (SUCCEEDED(link.GetPointingEntity(pointing)) ? "Pointing feature : " + Describe(pointing) + "."
                                                          : "Fail to retrieve infos about pointing object.");
}

// Adds one error at most, and none for Valid. A status without a case of its own, including one
// added to the checker later, is reported as Unexpected.
void AddTypeOf(QORLinkNamePLMChecker::Status status, std::vector<TypeOfError>& errors)
{
    using Checker = QORLinkNamePLMChecker;
    switch (status) {
    case Checker::Valid:
        return;
    case Checker::NotAuthoringDocument:
        return errors.push_back(TypeOfError::NotAuthoringContent);
    case Checker::NotInComponent:
    case Checker::InClipboard:
        return errors.push_back(TypeOfError::OutsideRepository);
    case Checker::SameComponent:
        return errors.push_back(TypeOfError::IntraComponent);
    case Checker::NoRelation:
        return errors.push_back(TypeOfError::InvalidLinkType);
    default:
        return errors.push_back(TypeOfError::Unexpected);
    }
}

/// False when the name cannot even be taken apart.
bool AnalyseName(const QORLinkNamePLMChecker& checker, const QORLinkName& name, QORPLMID& pointed,
                 std::vector<TypeOfError>& errors)
{
    QORLinkNameCData data;
    if (FAILED(data.InitFromComponentAndLinkName(checker.GetPointingComponentId(), name, QORLinkNameCData::PLMIDOnly,
                                                 nullptr, pointed, false))
        || !data) {
        errors.push_back(TypeOfError::Unexpected);
        return false;
    }
    // A verdict against the link still returns true: the name could be read, so the caller may go
    // on with `pointed`. The verdict itself is found in `errors`.
    AddTypeOf(checker.LinkNameAnalysis(name, *data.GetHolder(), pointed), errors);
    return true;
}

// Returns two errors at most, one for the name and one for the relation. The name comes first, and
// CheckExternalLink relies on this order when it keeps just the first.
std::vector<TypeOfError> CheckSymbol(QORSymbolProperty& symbol, const QORComponentId& component)
{
    // A symbol that is not to be streamed, has no persistent link or is a ghost is not checked,
    // and an empty result means no error.
    if (!symbol.ToBeStreamed() || symbol.GetCount(QORLinkCountKind::Persistent) < 1 || symbol.GetGhostSymbolStatus())
        return {};
    const QORLinkName& name = *symbol.GetSolver();
    if (name.IsVOLocator() && name.GetRn().empty())
        return {TypeOfError::Unexpected};

    const QORTyxSymbolPLMChecker checker(component, &symbol, QORLinkNamePLMChecker::CheckPhase::Marshalling);
    std::vector<TypeOfError> errors;
    // The relation is checked only if the name could be analysed, since `pointed` comes from
    // there, and only for a document in a component.
    if (QORPLMID pointed; AnalyseName(checker, name, pointed, errors) && component) {
        // The table may be null; the checker then gets a null relation table.
        const QORTyxComponentLinkTable* const links = QORTyxComponentLinkTable::GetLinkTable(component, false);
        std::uint32_t relationId = 0;
        AddTypeOf(checker.CheckAndRetrieveRelationalId(component, pointed, links ? links->GetRelationTable() : nullptr,
                                                       relationId),
                  errors);
    }
    return errors;
}

// Decides which documents CheckSymbols examines. A document without an environment is not excluded
// for that reason; one that IsNull reports as null is.
bool ObeysRepositoryRules(QORDocument& document)
{
    QORRef<QORIDocEnvironment> environment;
    static_cast<void>(document.GetDocEnvironment(&environment.Out()));  // checked below
    if ((environment && environment->GetImpl()->IsAKindOf("File")) || QORTyxIsInGubINZilStream(&document) == S_OK)
        return false;
    return !document.IsNull()
           && std::ranges::none_of(kTypesOutsideTheRules, [&](const char* type) { return document.IsAKindOf(type); });
}

/// The link is looked up when the time comes, since an earlier repair may have removed it.
std::function<HRESULT()> IsolationOf(const QORTyxLinkInterface& link)
{
    return [document = QORRef(&link.GetFactory().GetDocument()), id = link.GetId()] {
        QORTyxLinkInterface* const found =
            document->IsNull() ? nullptr : QORTyxLinkFactory::GetLinkInDocument(id, *document);
        // A link that has gone, or has lost its source, gives E_FAIL, so its error stays marked as
        // not repaired.
        return found && found->GetSource() ? found->Break() : E_FAIL;
    };
}

// The texts are built only while XML traces are active. Repair calls this after each attempt, so
// that the trace shows whether it succeeded.
void Trace(const Error& error)
{
    if (!QORFepXmlTraces::IsActive())
        return;
    QORUnicodeString description;
    QORUnicodeString proposal;
    error.GetDescription(description);
    error.GetRepairProposal(proposal);
    QORTyxXmlTraces::GetTyxXmlTracer("LinkDoctor", varnholt::trace::kError, InfoMessage())
        << "Description : " << description << "\nProposal : " << proposal
        << "\nepaired ? : " << (error.IsRepaired() ? "YES" : "NO") << EndXmlMessage;
}

}  // namespace

Error::QORTyxLinkDoctorErrorStatus(TypeOfError type, QORUnicodeString object, std::function<HRESULT()> isolate)
    : m_type(type)
    , m_object(std::move(object))
    , m_isolate(std::move(isolate))
{
}

void Error::GetDescription(QORUnicodeString& description) const
{
    description = QORUnicodeString("[Link Doctor diagnostic] : ") + kErrorTexts[static_cast<int>(m_type)];
    // The comparison relies on the order of the enumerators: types from NotCompliant on are
    // described without the object, even if one was given.
    if (m_type < TypeOfError::NotCompliant)
        description += ". " + m_object;
}

void Error::GetRepairProposal(QORUnicodeString& proposal) const
{
    proposal = QORUnicodeString("[Link Doctor repair proposal] : ")
               + (m_isolate ? "Link isolation." : "No proposal available.");
}

// An error without an isolation function answers E_NOTIMPL. Any success code becomes S_OK, so the
// caller can compare with S_OK to count the repairs; S_FALSE from the isolation, for instance,
// counts as repaired.
HRESULT Error::Repair()
{
    const HRESULT result = m_isolate ? m_isolate() : E_NOTIMPL;
    m_repaired = SUCCEEDED(result) ? 1 : 0;
    return m_repaired ? S_OK : result;
}

// Moves a position kept in the status itself, so the errors can be walked once until m_position is
// set back to 0. Null marks the end.
const Error* QORTyxLinkDoctorGlobalStatus::nextError()
{
    return m_position < m_errors.size() ? &m_errors[m_position++] : nullptr;
}

void QORTyxLinkDoctorGlobalStatus::IntegrateIn(QORTyxLinkDoctorGlobalStatus& other)
{
    // The errors are moved, not copied, which leaves hollow entries in `other`; the Clean that
    // follows removes them.
    std::ranges::move(other.m_errors, std::back_inserter(m_errors));
    other.Clean();
}

void QORTyxLinkDoctorListener_NoRelationSymbol::Report(QORTyxLinkDoctorGlobalStatus& status)
{
    QORUnicodeString description;
    // Walks the status to its end, so nothing is left there for a later reader. m_report is
    // appended to and keeps what earlier calls wrote.
    while (const Error* error = status.nextError()) {
        error->GetDescription(description);
        m_report += description + "\n";
        QORQuv::LogError(1, "TYXSymb03", description.ToStdString());
    }
}

QORTyxLinkDoctor::QORTyxLinkDoctor()
{
    // Only one doctor may exist at a time: the constructor registers it in m_doctor and the
    // destructor frees the place for the next.
    QOR_ASSERT(!m_doctor);
    m_doctor = this;
}

QORTyxLinkDoctor::~QORTyxLinkDoctor()
{
    m_doctor = nullptr;
}

// Replaces the content of m_symbolStatus on each pass. The first pass gives the symbols the
// relation ids of their links; the pass after repair still finds these ids and unsets each one
// once its symbol has been checked.
void QORTyxLinkDoctor::CheckSymbols(SymbolPass pass)
{
    m_symbolStatus.Clean();
    const QORListPtrQORDocument* const documents = ListDocuments();
    // A null list counts as empty. As the other branch is a temporary, the loop walks a copy of
    // the list.
    for (QORDocument* document : documents ? *documents : QORListPtrQORDocument()) {
        QORDocumentProperty* const table =
            ObeysRepositoryRules(*document) ? document->GetDocumentProperty(false) : nullptr;
        if (!table)
            continue;
        if (const QORTyxLinkFactory* factory = pass == SymbolPass::First ? table->GetLinkFactory(false) : nullptr) {
            // All links of the document are handled before its symbols are checked, so no symbol
            // is checked ahead of its relation id.
            for (const QORTyxLinkInterface* link : factory->GetIterator(QORTyxLinkFilters::State::Valid)) {
                if (QORSymbolProperty* symbol = link->GetSymbol())
                    symbol->SetRelationId(link->GetRelationId());
            }
        }

        const QORComponentId component = ComponentOf(document);
        for (QORSymbolProperty* symbol : table->GetSymbols()) {
            for (const TypeOfError type : CheckSymbol(*symbol, component))
                m_symbolStatus.AddError(Error(type, Describe(*symbol)));
            if (pass == SymbolPass::AfterRepair)
                symbol->UnsetRelationId();
        }
    }
}

// Looks only at valid links without a relation. Each error carries an isolation function, unlike
// the symbol errors of CheckSymbols, which have none.
void QORTyxLinkDoctor::CheckTickets()
{
    for (const QORTyxLinkInterface* link : QORTyxLinkIteratorOnSession(QORTyxLinkFilters::State::Valid)) {
        if (link->GetRelation())
            continue;
        std::vector<TypeOfError> errors;
        if (link->GetLinkType() != QORTyxLinkInterface::Kind::ValidImpl) {
            errors.push_back(TypeOfError::Unexpected);
        } else if (const QORLinkSolver* solver = link->GetSolver()) {
            QORPLMID pointed;
            // The answer is not needed, as no check follows that would use `pointed`; any error is
            // already in `errors`.
            AnalyseName(QORTyxLinkPLMChecker(*link, QORLinkNamePLMChecker::CheckPhase::Marshalling), *solver, pointed,
                        errors);
            // Counts links of the kind ValidImpl that have a solver, whether or not the analysis
            // found errors. Run derives the number of checked links from both counters.
            ++(link->GetSymbol() ? m_ticketsWithSymbol : m_ticketsWithoutSymbol);
        }
        for (const TypeOfError type : errors)
            m_mainStatus.AddError(Error(type, Describe(*link), IsolationOf(*link)));
    }
}

void QORTyxLinkDoctor::CheckExternalLinks()
{
    QORRef<QORBaseUnknown> found;
    if (QORETyxSessionBehaviorsProvider* provider = QORETyxSessionBehaviorsProvider::GetSingleton()) {
        // None found is null.
        static_cast<void>(provider->GetImplementation(QORITyxSpecExternalLinkSessionBrowser::ClassId(), found.Out(),
                                                      QORITyxSessionBehaviorsProvider::Mode::ByClass));
    }
    const QORHandle<QORITyxSpecExternalLinkSessionBrowser> browser = found.Get();
    QORRef<QORTyxExternalLinkSnapshot> link;
    // Without a provider or a browser, or if browsing fails, no external link is examined and no
    // error is added.
    if (!browser || FAILED(browser->Browse(link.Out())))
        return;
    // The increment operator returns a counted reference, which Adopt takes over without adding
    // another; a plain QORRef would leave one too many. A null successor ends the loop.
    for (; link; link = QORRef<QORTyxExternalLinkSnapshot>::Adopt(++*link))
        CheckExternalLink(*link);
}

void QORTyxLinkDoctor::CheckExternalLink(QORTyxExternalLinkSnapshot& link)
{
    QORRef<QORIDocId> pointingId;
    // Without the pointing document neither the symbol nor a description can be obtained, so the
    // error has no object and no isolation function.
    if (FAILED(link.GetPointingDocId(pointingId.Out())) || !pointingId)
        return m_mainStatus.AddError(Error(TypeOfError::Unexpected));

    QORDocument* const document = FindDocument(pointingId.Get());
    const QORDocumentProperty* const table = document ? document->GetDocumentProperty(false) : nullptr;
    // Each step accepts a null from the one before, so a document that is not in session ends as a
    // null symbol and an empty component.
    QORSymbolProperty* const symbol = table ? table->GetSymbolFromIndex(link.GetSymbolIndex()) : nullptr;
    const QORComponentId component = ComponentOf(document);

    std::vector<TypeOfError> errors;
    // A link counts as examined if it has a symbol or its document has a component. NoSymbol is
    // reported only when both are missing, so the assignment from CheckSymbol below never
    // overwrites it.
    if (symbol || component)
        ++m_externalLinks;
    else
        errors.push_back(TypeOfError::NoSymbol);
    if (symbol) {
        errors = CheckSymbol(*symbol, component);
        // Keeps the error about the name, or the one about the relation if the name had none. The
        // minimum prevents resize from lengthening an empty list with a made-up error.
        errors.resize(std::min<std::size_t>(errors.size(), 1));
        const bool mayLeave = link.GetLinkType() == kInstanceLink || link.GetLinkType() == kExternalLink
                              || symbol->GetSolver()->IsACatalog();
        // Avoids reporting InvalidLinkType twice. Comparing with a one-element list is enough,
        // since at most one error is left here. With OutsideRepository already present, a
        // forbidden link type gives two errors in total.
        if (component && !mayLeave && errors != std::vector{TypeOfError::InvalidLinkType})
            errors.push_back(TypeOfError::InvalidLinkType);
    }

    // The errors of one link are all repaired by isolating it once.
    std::function<HRESULT()> isolate;
    if (link.CanBeIsolated()) {
        // Each error gets a copy of this function, and the copies share `result`. For a link with
        // two errors the first repair calls Isolate and the second returns the stored result, so
        // both count as repaired. The captured reference keeps the snapshot alive after the walk
        // along the chain.
        isolate = [link = QORRef(&link), result = std::make_shared<std::optional<HRESULT>>()] {
            if (!*result)
                *result = link->Isolate();
            return **result;
        };
    }
    for (const TypeOfError type : errors)
        m_mainStatus.AddError(Error(type, Describe(link, *pointingId), isolate));
}

// True only if the second symbol check finds nothing. A failed isolation does not stop the loop,
// and does not by itself make the answer false.
bool QORTyxLinkDoctor::Repair(QORTyxLinkDoctorListener& listener)
{
    for (Error& error : m_mainStatus.m_errors) {
        if (error.Repair() == S_OK)
            ++m_mainStatus.m_repaired;
        Trace(error);
    }
    listener.OnProgress(50, Phase::Repair);

    CheckSymbols(SymbolPass::AfterRepair);
    if (m_symbolStatus.m_errors.empty())
        return true;
    // Must come before IntegrateIn, which empties m_symbolStatus.
    std::ranges::for_each(m_symbolStatus.m_errors, Trace);
    // Symbol errors join the main report if it would otherwise show no cause, or if the switch
    // asks for them.
    if (m_mainStatus.m_errors.empty() || Switch::IsActivated(Switch::LinkDoctor_ReportSymbolError))
        m_mainStatus.IntegrateIn(m_symbolStatus);
    return false;
}

// Returns S_OK on every path; the outcome reaches the caller through the listener, whose calls
// come in the order progress, Decide, Report.
HRESULT QORTyxLinkDoctor::Run(QORTyxLinkDoctorListener& listener)
{
    m_mainStatus.Clean();
    m_externalLinks = m_ticketsWithSymbol = m_ticketsWithoutSymbol = 0;
    listener.OnProgress(0, Phase::Diagnosis);
    CheckSymbols(SymbolPass::First);
    if (m_symbolStatus.m_errors.empty()) {
        listener.OnProgress(100, Phase::Diagnosis);
        // With no errors there is nothing to repair, whatever the answer.
        static_cast<void>(listener.Decide(m_mainStatus));
        listener.Report(m_symbolStatus);
        return S_OK;
    }

    const bool checksTickets = Switch::IsActivated(Switch::LinkDoctor_ReportTicketError);
    if (checksTickets) {
        listener.OnProgress(33, Phase::Diagnosis);
        CheckTickets();
    }
    listener.OnProgress(checksTickets ? 66 : 50, Phase::Diagnosis);
    CheckExternalLinks();
    listener.OnProgress(100, Phase::Diagnosis);
    // A link counted without a symbol rules out the ticket count. With 4 external links and 6
    // tickets with a symbol the result is 6, but 4 as soon as one ticket has none. When tickets
    // are not checked, both counters are 0 and the external links decide.
    m_mainStatus.m_checked =
        m_ticketsWithoutSymbol > 0 ? m_externalLinks : std::max(m_externalLinks, m_ticketsWithSymbol);

    // Only S_OK permits the repair; another success code such as S_FALSE declines it.
    const bool mayRepair = listener.Decide(m_mainStatus) == S_OK;
    listener.OnProgress(0, Phase::Repair);
    // A declined repair leaves this false without a second check, as the first pass has already
    // found symbol errors. The report then ends with NotCompliant.
    const bool isCompliant = mayRepair && Repair(listener);
    // Empties only the report: repairs already made stay in place, and NotCompliant is not added.
    if (Switch::IsActivated(Switch::NeutralizeLinkDoctorReporting))
        m_mainStatus.Clean();
    else if (!isCompliant)
        m_mainStatus.AddError(Error(TypeOfError::NotCompliant));

    listener.OnProgress(100, Phase::Repair);
    m_mainStatus.m_position = 0;  // the decision may have walked the errors
    listener.Report(m_mainStatus);
    return S_OK;
}
