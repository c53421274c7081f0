// The lines by which reports describe each kind of object.

#include "varnholt/base/reporting/QORTyxLinkInfoDumper.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/links/diagnostics/LinkDebugging.h"
#include "varnholt/links/diagnostics/RelationDescriptions.h"
#include "varnholt/links/objects/QORTyxContextualLink.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkDumper_QORLinkName.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/path_objects/QORTPO.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/text/QORToken.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/platform/vault/QORHovUrl.h"

using std::to_string;

namespace {

using Lines = QORListValQORUnicodeString;
using Dumper = QORTyxLinkInfoDumper;

// Turns a list of lines into a dumper. The constructors below delegate to it for their opening
// lines, and append the rest in their bodies.
Dumper Of(std::initializer_list<QORUnicodeString> lines, QORUnicodeString responsible = {})
{
    return Dumper(Lines(lines), std::move(responsible));
}

// Flattens a dump and shifts each line by five spaces, so nesting adds up: an id inside a document
// id inside a document ends up ten spaces in. Callers may pass the object itself, which one of the
// dumper's constructors converts.
Dumper Indented(const Dumper& nested)
{
    Lines lines;
    nested.Dump(lines);
    for (QORUnicodeString& line : lines)
        line = "     " + line;
    QORUnicodeString responsible;
    static_cast<void>(nested.GetResponsible(responsible));  // null for a dump that names none
    return Dumper(std::move(lines), responsible);
}

QORUnicodeString Impossible(const char* type)
{
    return QORUnicodeString("Dump not possible for current ") + type + " !!!";
}

// Expects the implementation, because the framework is looked up by its class name. Empty text
// means that no responsible is known.
QORUnicodeString ResponsibleFor(const QORBaseUnknown& implementation)
{
    QORUnicodeString framework;
    if (FAILED(QORLinkPrivateServices::GetFwResponsible(implementation.IsA(), framework)))
        return {};
    return framework + " ( Fw:" + implementation.IsA() + " ) ";
}

const char* KindOf(const QORSymbolicLink& link)
{
    switch (link.GetClassType()) {
    case QORSymbolicLink::ClassType::Child:
        return " QORChildSymbolicLink";
    case QORSymbolicLink::ClassType::DocumentRoot:
        return " QORRootSymbolicLink";
    case QORSymbolicLink::ClassType::WindowRoot:
        return " QORRootSymbolicLinkForOle";
    default:
        return "";
    }
}

// Gives the link without its name, so that the dump of a solver can use it and print the solver's
// own name afterwards.
Dumper SymbolicLinkLines(const QORSymbolicLink& link)
{
    const QORUnicodeString kind = QORUnicodeString("Symbolic link type : ") + KindOf(link);
    // A null link may still have a pointed object, which is reported as a removed link; without
    // one, the line says NULL. Past this return the pointed object can be dereferenced.
    if (link.IsNull())
        return Of({kind, link.GetPointedObject() ? " SymbolicLink remove!!!" : "Pointed : NULL"});

    const QORBaseUnknown& pointed = *link.GetPointedObject();
    Dumper dumper =
        Of({kind, QORUnicodeString("QORILinkableObject implementation : ") + pointed.IsA()}, ResponsibleFor(pointed));
    if (link.GetClassType() == QORSymbolicLink::ClassType::Child)
        dumper.Append("Has a Father");
    dumper.Append(QORUnicodeString("Hash key : " + to_string(link.GetHk())));
    // The document is converted by its own constructor, so its document id is described here as
    // well.
    if (const QORDocument* document = link.GetPointedDocument())
        dumper.Append("Pointred Document:").Append(*document);
    return dumper;
}

}  // namespace

// The object must have an implementation, since GetImpl() is dereferenced before anything is
// checked.
QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORBaseUnknown& object)
    : Dumper(
        Of({"Dump of QORBaseUnknown", " ", " GetImpl() :", object.GetImpl()->IsA()}, ResponsibleFor(*object.GetImpl())))
{
    // A second class name is added only when another implementation answers for the object;
    // otherwise it would repeat the first.
    if (const QORBaseUnknown* answering = object.GetImpl(QORImplLevel::Answering); answering != object.GetImpl())
        Append(Of({" GetImpl(1) :", answering->IsA()}));
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORComponentId& component)
    : Dumper("Dump of QORComponentId : ")
{
    QORUnicodeString alias;
    static_cast<void>(component.HasAlias(alias));  // empty for none
    const QORPLMID id = component.GetPLMID();
    // Label and alias are given even when there is no valid id; only the last line then turns into
    // the notice.
    Append(Of({"Label = " + to_string(component.GetVolatileLabel()), "Alias = " + alias,
               id ? id.GetUnicodeDump() : Impossible("QORComponentId")}));
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORPLMID& id)
    : Dumper(Of({"Dump of QORPLMID : ", id ? id.GetUnicodeDump() : Impossible("PLMID")}))
{
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORDocument& document)
    : Dumper(Of({"Dump of QORDocument : ", " Document name : " + document.StorageName(),
                 "Document tag : " + to_string(document.GetSessionTag())}))
{
    QORRef<QORIDocId> docId;
    // Success alone is not enough, as the pointer is dereferenced next. The cast is there because
    // GetDocId is not const.
    if (SUCCEEDED(const_cast<QORDocument&>(document).GetDocId(&docId.Out())) && docId)
        Append(Indented(*docId));
    else
        Append("         No DocID associated to current Document !!!");
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORIDocId& documentId)
    : Dumper("Dump of QORDocId : ")
{
    auto& docId = const_cast<QORIDocId&>(documentId);
    const varnholt::DocIdTexts texts = varnholt::ReadDocIdTexts(docId);
    QORPLMID id;
    static_cast<void>(QORPLMDocEnvToolBox::GetPLMIdFromDocId(&docId, id));  // checked below
    // With a PLM id, its dump takes the place of environment and identifier. The type is printed
    // in both cases.
    if (id)
        Append("   ").Append(Indented(id));
    else
        Append(Of({"Env        = >" + texts.environment + "<", "Identifier = >" + texts.identifier + "<"}));
    Append("Type       = >" + texts.type + "<");
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORHovUrl& url)
    : Dumper("Dump of QORHovUrl : ")
{
    QORUnicodeString text;
    // Without the full text the single parts are left out too, and the dump ends after the notice.
    if (FAILED(url.ConvertToString(text))) {
        Append(Impossible("QORHovUrl"));
        return;
    }
    Append(Of({"Url=>" + text + "<", " ", "   Protocol=>" + url.GetProtocol().ToStdString() + "<",
               "   Site=>" + url.GetSite() + "<", "   Identifier=>" + url.GetIdentifier() + "<",
               "   SearchPart=>" + url.GetSearchPart() + "<"}));
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORHovURLConnection& connection)
    : Dumper("Dump of QORHovURLConnection : ")
{
    QORHovUrl url;
    // Both branches must have one type, hence the Dumper around the plain text.
    Append(SUCCEEDED(connection.GetUrl(url)) ? Indented(url) : Dumper(Impossible("QORHovURLConnection")));
}

// Has no title of its own: the name dumper writes straight into the newly made list.
QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORLinkName& name)
{
    QORLinkDumper_QORLinkName(name).Dump(m_lines.emplace());
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORSymbolicLink& symbolicLink)
    : Dumper(Of({"Dump of QORSymbolicLink", " "}))
{
    Append(SymbolicLinkLines(symbolicLink));
    // The cast selects the constructor for names. Passing the link as it is would select this same
    // constructor again and never end.
    if (!symbolicLink.IsNull())
        Append(static_cast<const QORLinkName&>(symbolicLink));
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORLinkSolver& solver)
    : Dumper(Of({"Dump of QORLinkSolver : ", "   Tag : " + to_string(solver.GetTag()), "",
                 QORUnicodeString("State : ") + QORTyxLinkDebugServices::GetStateName(solver)}))
{
    // The pointed link is shown indented and before the name, and is left out altogether when the
    // solver has none.
    if (const QORSymbolicLink* link = solver.GetSymbolicLink())
        Append(Of({"", "Pointed QORSymbolic Info :", ""})).Append(Indented(SymbolicLinkLines(*link)));
    // Cast for the same reason as in the dump of a symbolic link: without it this constructor
    // would call itself.
    Append(Of({"", "Name Information:", ""})).Append(static_cast<const QORLinkName&>(solver));
    if (solver.HasId())
        Append(QORUnicodeString("   SO Id : " + to_string(QORTPO::GetKeyFromSequence(solver.GetId()))));
}

// The symbol must have relation meta data, which is dereferenced for both category and role.
QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORSymbolProperty& symbol)
    : Dumper(Of({"Dump of QORSymbolProperty", " Index : " + to_string(symbol.GetIndex()), " ",
                 "Category : " + symbol.GetRelationMetaData()->GetCategory(),
                 "Role : " + symbol.GetRelationMetaData()->GetRole(), " "}))
{
    // The broken rule goes ahead of the solver it concerns. A symbol without a solver ends after
    // its role.
    if (const QORLinkSolver* solver = symbol.GetSolver())
        Append(varnholt::DescribeBrokenRule(symbol)).Append(*solver);
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORTyxContextualLink& link)
    : Dumper("Dump of QORTyxContextualLink : ")
{
    // Kept as a table so that the three links are printed in a fixed order and in the same form.
    const std::pair<const char*, const QORTyxLinkInterface*> members[] = {{"Consumer Link:", link.GetConsumerLink()},
                                                                          {"Context Link:", link.GetContextLink()},
                                                                          {"Input Link:", link.GetInputLink()}};
    // A missing link still gets its title, followed by a NULL line, so a report shows which of the
    // three is absent.
    for (const auto& [title, member] : members)
        Append(Of({" ", title})).Append(member ? Dumper(*member) : Dumper("=> NULL"));
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORTyxLinkSource& source)
    : Dumper("Dump of QORTyxLinkSource : ")
{
    if (const QORBaseUnknown_var pointing = source.GetPointingObject())
        Append("     Pointing Object : ").Append(*pointing);
    else
        Append("     No Pointing Object !!");
    // Does not depend on the pointing object: an attribute link names its attribute even when that
    // object is missing.
    if (source.GetType() == QORTyxLinkPointingBehavior::kAttributeLink)
        Append("     Pointing attribute:" + source.GetAttributeName());
}

// Appends to the caller's list and leaves what is already in it.
void QORTyxLinkInfoDumperServices::DumpComponentId(const QORComponentId& component, QORListValQORUnicodeString& lines)
{
    const std::uint32_t label = component.GetVolatileLabel();
    lines.Append("<COMPONENT_ID Label=\"" + to_string(label) + "\" >");
    // Label 0 gives the opening and closing lines alone. Label 7 with an id dump of two lines
    // gives four: the opening, two indented pieces and the closing.
    if (label != 0) {
        // The dump is one text with line breaks in it, and is split so that each entry of the list
        // is a single indented line.
        for (const QORUnicodeString& piece : QORToken::Split(component.GetPLMID().GetUnicodeDump(), "\n"))
            lines.Append("   " + piece);
    }
    lines.Append("</COMPONENT_ID>");
}
