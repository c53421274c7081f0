/*
 * Turns a link name into report texts once, in the constructor; `Dump` later only labels and lines
 * up what was stored. For a virtual object the relative name is decoded as well, and each key on
 * its path is looked up in the session's table to tell whether its solver is bound.
 * `GetIDsFromTPO` needs no dumper: it walks that whole table and adds up its sizes and bound
 * solvers.
 */
#include "varnholt/naming/names/QORLinkDumper_QORLinkName.h"

#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/naming/names/QORLinkName.h"
#include "varnholt/naming/names/QORNameServices.h"
#include "varnholt/naming/names/QORRnParser.h"
#include "varnholt/naming/path_objects/POIdentifier.h"
#include "varnholt/naming/path_objects/QORTPO.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/platform/text/Hex.h"

namespace {

const char* NameOf(QORTyxVOUpdateFlavour::UpdateFlavour flavour)
{
    switch (flavour) {
        using enum QORTyxVOUpdateFlavour::UpdateFlavour;
    case ContextOnly:
        return "Context Only";
    case TargetOnly:
        return "Target Only";
    case TargetInContext:
        return "Target In Context";
    case Neutral:
        return "Neutral";
    default:
        return "Not available";
    }
}

QORUnicodeString KeyText(_SHAREDSEQUENCE_octet key)
{
    return QORUnicodeString::FromNumber(QORTPO::GetKeyFromSequence(key));
}

QORDumpRNForVO DecodePath(_SHAREDSEQUENCE_octet relativeName)
{
    if (relativeName.empty())
        return {};
    // Only the first slice of the relative name is read; it holds the encoded path.
    QORRnParser parser(relativeName);
    parser.GoToFirst();
    _SHAREDSEQUENCE_octet identifier;
    parser.GetSliceSequence(identifier);
    // Tested before a decoder is built on these octets. A malformed path gives the same empty
    // result as no path.
    if (!QORTyxPODecoder::IsWellFormed(identifier))
        return {};

    QORTyxPODecoder decoder(identifier);
    const QORTyxVOUpdateFlavour flavour = decoder.GetUpdateFlavour();
    // Initialised by position, so the order must follow the members of `QORDumpRNForVO`. The
    // leading braces are the list of path objects, filled by the loop below.
    QORDumpRNForVO path{{},
                        QORUnicodeString::FromNumber(decoder.GetVersion()),
                        NameOf(flavour.GetUpdateFlavour()),
                        QORUnicodeString::FromNumber(flavour.GetLevelSensitivity())};
    const QORTPO& table = QORTPO::OfSession();
    // `i` only counts; `decoder++` moves on to the next key, so the two must step together.
    for (int i = 0; i < decoder.Size(); ++i, decoder++) {
        const _SHAREDSEQUENCE_octet key = decoder.GetSequence();
        // `HasKey` comes first, so `GetCouple` is asked only for keys in the table. A key that is
        // not there is still listed, with an empty status.
        const char* status = !table.HasKey(key) ? "" : table.GetCouple(key).IsBound() ? "Solved" : "Not solved";
        path.pathObjects.Append({KeyText(key), status});
    }
    return path;
}

}  // namespace

QORLinkDumper_QORLinkName::QORLinkDumper_QORLinkName(const QORLinkName& name)
    : m_isVirtualObject(name.IsVOLocator())
{
    // The size stays empty when the name cannot be assembled, for instance without a UUID.
    if (_SEQUENCE_octet complete; SUCCEEDED(name.GetCompleteName(complete)))
        m_size = std::to_string(complete.size());

    // The bindings must stand in the order of `QORSequenceFields`, because `GetField` uses the
    // enumerator as index: `Uuid` is 0, `AdditionalInfos` is 5.
    auto& [uuid, locator, environmentName, type, identifier, additionalInfos] = m_fields;
    QORDumpUUID(name, uuid);
    locator = SequenceToUnicode(name.GetType());
    // `GetEnvFromName_B` hands over a reference, which `Adopt` takes so that it is released here.
    if (const auto environment = QORRef<QORIDocEnvironment>::Adopt(name.GetEnvFromName_B()))
        static_cast<void>(environment->GetName(environmentName));  // a dump: a name that cannot be had stays empty
    name.GetDocTypeFromName_B(type);
    name.GetFileFromName_B(identifier);
    additionalInfos = name.GetAdd().empty() ? "Nothing" : SequenceToUnicode(name.GetAdd());
    if (m_isVirtualObject)
        m_path =
            DecodePath(_SEQUENCE_octet(name.GetRn()));  // a copy: asking a solver whether it is bound may unbind `name`
}

void QORLinkDumper_QORLinkName::Dump(QORListValQORUnicodeString& lines) const
{
    using enum QORSequenceFields;

    lines.Append("        UUID : " + GetField(Uuid));
    lines.Append("        Locator : " + GetField(Locator));
    lines.Append(" ");
    if (m_isVirtualObject) {
        lines.Append("        Link version : " + m_path.version);
        lines.Append("        Update flavour : " + m_path.updateFlavour);
        lines.Append("        Level sensitivity : " + m_path.levelSensitivity);
        lines.Append("        Path objects : ");
        for (const auto& [key, status] : m_path.pathObjects)
            lines.Append("            " + key + "     " + status);
    } else {
        lines.Append("        Hint");
        lines.Append("               Doc Ident");
        lines.Append("                              Doc Env : " + GetField(Environment));
        lines.Append("                              Doc Type : " + GetField(DocumentType));
        lines.Append("                              Doc Identifier : " + GetField(DocumentIdentifier));
        lines.Append("               AddInfos : " + GetField(AdditionalInfos));
    }
    lines.Append(" ");
}

void QORLinkDumper_QORLinkName::QORDumpUUID(const QORLinkName& name, QORUnicodeString& text)
{
    constexpr std::size_t kBinaryUuidSize = 17;

    // Both tests are needed: a native name whose UUID has another length is shown as text.
    const bool isBinary = name.GetLocatorType() == QORLocatorType::Native && name.GetUUID().size() == kBinaryUuidSize;
    text = isBinary ? QORUnicodeString(QORQuv::BytesToHex(name.GetUUID())) : SequenceToUnicode(name.GetUUID());
}

void QORLinkDumper_QORLinkName::GetIDsFromTPO(QORListPtr<QORLinkSolver>& solvers, QORListValQORUnicodeString& keys,
                                              int& totalSize, int& solvedCount)
{
    // The outputs are reset, so results of an earlier call do not add up with these.
    solvers.RemoveAll();
    keys.RemoveAll();
    totalSize = solvedCount = 0;
    const QORTPO& table = QORTPO::OfSession();
    // Keys are numbered from 1, so the count itself is the last valid number.
    for (int number = 1; number <= table.GetCoupleCount(); ++number) {
        const _SEQUENCE_octet key = QORTPO::GetSequenceFromKey(number);
        QORLinkSolver& solver = table.GetCouple(key);
        solvers.Append(&solver);
        keys.Append(KeyText(key));
        solvedCount += solver.IsBound();
        // A key of 4 octets with a name of 60 adds 64. A solver that gives no name adds nothing
        // here, though it is listed and may count as solved.
        if (_SEQUENCE_octet name; SUCCEEDED(solver.GetCompleteName(name)))
            totalSize += static_cast<int>(key.size() + name.size());
    }
}
