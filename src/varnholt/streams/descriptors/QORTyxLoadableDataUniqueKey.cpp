#include "varnholt/streams/descriptors/QORTyxLoadableDataUniqueKey.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/platform/components/QORPLMSDProperties.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

#include <algorithm>

using Key = QORTyxLoadableDataUniqueKey;

namespace {

enum class Names { Meaningless, Optional, Required };

struct RoleRule {
    std::string_view format;
    std::string_view role;
    Names names;
};

/// A format that has no row takes only the empty role.
constexpr RoleRule kRoleRules[] = {
    {"Authoring", "", Names::Optional},
    {"Authoring", "ZYREXGub", Names::Meaningless},
    {"Authoring", "ZYREXGubINZil", Names::Meaningless},
    {"Authoring", "EXTENDED", Names::Required},
    {"Authoring", "WebFormat", Names::Meaningless},
    {"Authoring", "Collaborative", Names::Meaningless},
    {"Authoring", "InvalidCollaborative", Names::Meaningless},
    {"Authoring", "DerivedFromCollaborative", Names::Meaningless},
    {"AuthoringVisu", "", Names::Meaningless},
    {"AuthoringVisu", "ZYREXGub", Names::Meaningless},
    {"AuthoringVisu", "ZYREXGubINZil", Names::Meaningless},
    {"AuthoringVisu", "EXTENDED", Names::Required},
    {"AuthoringVisu", "ALTERNATIVE", Names::Required},
    {"AuthoringVisu", "DerivedFromCollaborative", Names::Meaningless},
    {"AuthoringVisu2", "", Names::Meaningless},
    {"AuthoringVisu2", "DerivedFromCollaborative", Names::Meaningless},
    {"VisuRep", "DefaultVisuRep", Names::Meaningless},
    {"NavRep", "DefaultNavRep", Names::Meaningless},
    {"Jpeg_thumbnail", "Jpeg_64x48", Names::Optional},
    {"IndexRep", "", Names::Meaningless},
    {"RCA", "", Names::Meaningless},
};

/// The rules speak of the valid built-in formats, and not of custom ones that borrow their names.
const RoleRule* FindRule(const Key& key)
{
    if (!QORTyxIsValidStreamDescriptorFormat(key.GetFormat()))
        return nullptr;
    const std::string_view format = key.GetFormat().GetName();
    const auto rule = std::ranges::find_if(
        kRoleRules, [&](const RoleRule& row) { return row.format == format && key.GetRole() == row.role; });
    return rule == std::end(kRoleRules) ? nullptr : rule;
}

bool IsEntityArchive(const Key& key)
{
    return key.GetRole() == tyx_cst().Archive && QORPLMSDProperties::IsStreamsOnEntityActivated();
}

bool FollowsRules(const Key& key)
{
    const bool named = !key.GetPersistencyName().IsEmpty();
    const bool builtIn = QORTyxIsValidStreamDescriptorFormat(key.GetFormat());
    if (IsEntityArchive(key))
        return named && !builtIn && !key.GetFormat().IsEmpty();
    if (!builtIn)
        return !named && key.GetRole().IsEmpty();

    const RoleRule* const rule = FindRule(key);
    return rule && (named || rule->names != Names::Required);
}

}  // namespace

Key::QORTyxLoadableDataUniqueKey()
    : m_format(QORTyxStreamDescriptorFormat_Unknown)
{
}

Key::QORTyxLoadableDataUniqueKey(QORTyxStreamDescriptorFormat format)
    : m_format(format)
{
}

Key::QORTyxLoadableDataUniqueKey(QORTyxStreamDescriptorFormat format, QORUnicodeString role,
                                 QORUnicodeString persistencyName)
    : m_format(format)
    , m_role(std::move(role))
    , m_persistencyName(std::move(persistencyName))
{
}

HRESULT Key::Create(Key*& key, QORTyxStreamDescriptorFormat format, const QORUnicodeString& role,
                    const QORUnicodeString& persistencyName, QORTyxKeyCheck check)
{
    Key candidate(format, role, persistencyName);
    key = candidate.IsValid(check) ? new Key(std::move(candidate)) : nullptr;
    return key ? S_OK : E_FAIL;
}

HRESULT Key::Create(Key*& key, QORTyxStreamDescriptorFormat format, const QORUnicodeString& role, QORTyxKeyCheck check)
{
    return Create(key, format, role, {}, check);
}

const Key& Key::Authoring()
{
    static const Key key(QORTyxStreamDescriptorFormat_Authoring);
    return key;
}

const Key& Key::AuthoringZYREXGub()
{
    static const Key key(QORTyxStreamDescriptorFormat_Authoring, tyx_cst().ZYREXGub);
    return key;
}

const Key& Key::AuthoringZYREXGubINZil()
{
    static const Key key(QORTyxStreamDescriptorFormat_Authoring, tyx_cst().ZYREXGubINZil);
    return key;
}

const Key& Key::AuthoringCollaborative()
{
    static const Key key(QORTyxStreamDescriptorFormat_Authoring, tyx_cst().Collaborative);
    return key;
}

const Key& Key::AuthoringInvalidCollaborative()
{
    static const Key key(QORTyxStreamDescriptorFormat_Authoring, tyx_cst().InvalidCollaborative);
    return key;
}

const Key& Key::AuthoringDerivedFromCollaborative()
{
    static const Key key(QORTyxStreamDescriptorFormat_Authoring, tyx_cst().DerivedFromCollaborative);
    return key;
}

const Key& Key::AuthoringVisu()
{
    static const Key key(QORTyxStreamDescriptorFormat_AuthoringVisu);
    return key;
}

const Key& Key::AuthoringVisuZYREXGubINZil()
{
    static const Key key(QORTyxStreamDescriptorFormat_AuthoringVisu, tyx_cst().ZYREXGubINZil);
    return key;
}

const Key& Key::AuthoringVisuDerivedFromCollaborative()
{
    static const Key key(QORTyxStreamDescriptorFormat_AuthoringVisu, tyx_cst().DerivedFromCollaborative);
    return key;
}

const Key& Key::AuthoringVisu2()
{
    static const Key key(QORTyxStreamDescriptorFormat_AuthoringVisu2);
    return key;
}

const Key& Key::AuthoringVisu2DerivedFromCollaborative()
{
    static const Key key(QORTyxStreamDescriptorFormat_AuthoringVisu2, tyx_cst().DerivedFromCollaborative);
    return key;
}

const Key& Key::JpegThumbnail()
{
    static const Key key(QORTyxStreamDescriptorFormat_JpegThumbnail, tyx_cst().Jpeg_64x48);
    return key;
}

bool Key::HasCollaborativeRole() const
{
    return m_role == tyx_cst().Collaborative || m_role == tyx_cst().InvalidCollaborative
           || m_role == tyx_cst().DerivedFromCollaborative;
}

bool Key::IsPersistencyNameMeaningLess() const
{
    static const bool streamsOnEntities = QORPLMSDProperties::IsStreamsOnEntityActivated();
    if (MatchFormatAndRole(Authoring()))
        return streamsOnEntities;
    const RoleRule* const rule = FindRule(*this);
    return rule && rule->names == Names::Meaningless;
}

bool Key::IsValid(QORTyxKeyCheck check) const
{
    const bool needsDeclaration = check != QORTyxKeyCheck::Rules && !IsEntityArchive(*this);
    if (FollowsRules(*this) && (!needsDeclaration || QORTyxSLDictionary::Get().IsDeclaredKey(*this)))
        return true;

    if (check != QORTyxKeyCheck::DeclaredSilently) {
        QORSysLogAbend(QORUnicodeString("Invalid QORTyxLoadableDataUniqueKey: (\"") + m_format.View() + "\",\"" + m_role
                       + "\",\"" + m_persistencyName + "\")");
    }
    return false;
}

QORUnicodeString Key::GetKeyAsString() const
{
    return QORUnicodeString(m_format.GetName()) + "+" + m_role + "+" + m_persistencyName;
}

unsigned Key::ComputeHashKey() const
{
    return (((m_persistencyName.ComputeHashKey() << 8) + m_role.ComputeHashKey()) << 8) + m_format.ComputeHashKey();
}

std::strong_ordering Key::operator<=>(const Key& other) const
{
    if (const int order = m_format.StrCompare(other.m_format))
        return order <=> 0;
    if (const int order = m_role.SortCompare(other.m_role))
        return order <=> 0;
    return m_persistencyName.SortCompare(other.m_persistencyName) <=> 0;
}
