#include "varnholt/naming/locating/QORBindParameters.h"

#include "varnholt/document/identity/QORITyxDocLocatorsSettingAtt.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/settings/QORSettingRepository.h"
#include "varnholt/platform/text/QORString.h"
#include "varnholt/platform/text/QORUnicodeString.h"

QOR_ANSWERS(QORBindParameters, QORIBindParameters);

using enum QORParameterKind;

namespace {

using Values = std::array<int, 3>;

constexpr std::size_t SlotOf(QORParameterKind kind)
{
    return static_cast<std::size_t>(kind) - 1;
}

int ValueOf(const Values& values, QORParameterKind kind)
{
    return SlotOf(kind) < values.size() ? values[SlotOf(kind)] : 0;
}

QORUnicodeString ReadSearchOrderActivity(const QORSettingRepository& repository)
{
    if (QORString plain; repository.ReadSetting("SOActivity", plain) > 0)
        return plain;
    QORUnicodeString text;
    repository.ReadSetting("SOActivity", text);
    return text;
}

Values ReadSettings()
{
    Values values = {};
    const QORSettingRepository* repository = QORSettingRepository::GetRepository(varnholt::kLinkSettings);
    if (!repository) {
        QORSysLogAbend("'SymbolicLinks' setting repository not available !!!");
        return values;
    }

    const QORUnicodeString activity = ReadSearchOrderActivity(*repository);
    values[SlotOf(SearchOrderOnly)] = activity == "SOOnly";
    values[SlotOf(SearchOrderPosition)] = activity == "SOFirst" ? -1 : activity == "SODeActivated";

    int loadLinks = -1;
    repository->ReadSetting("LoadLinkStatus", loadLinks);
    values[SlotOf(LoadProhibited)] = loadLinks == 0;
    return values;
}

}  // namespace

struct QORBindParameters::Shared {
    const Values settings = ReadSettings();
    Values defaults = settings;
    QORRef<QORBindParameters> current;
    QORRef<QORBindParameters> inSession;

    /// Null until the first use, so that a plain Set or the end of a session reads no settings.
    static inline Shared* instance = nullptr;

    QORRef<QORBindParameters> MakeDefault() const
    {
        auto parameters = QORMakeRef<QORBindParameters>();
        parameters->m_values = defaults;
        return parameters;
    }
};

QORBindParameters::Shared& QORBindParameters::GetShared()
{
    if (!Shared::instance)
        Shared::instance = new Shared;
    return *Shared::instance;
}

QORBindParameters::QORBindParameters(QORIBindParameters& other)
    : m_values{other.Get(SearchOrderOnly), other.Get(LoadProhibited), other.Get(SearchOrderPosition)}
{
}

int QORBindParameters::Get(QORParameterKind kind)
{
    return ValueOf(m_values, kind);
}

void QORBindParameters::Set(QORParameterKind kind, int value)
{
    Shared* shared = Shared::instance;
    QOR_ASSERT_TEXT(!shared || shared->inSession != this, "(QORIBindParameters*)(this)!=_InSession");
    if (SlotOf(kind) < m_values.size())
        m_values[SlotOf(kind)] = value;
    if (shared && shared->current == this)
        shared->current.Reset();
}

QORIBindParameters_var QORBindParameters::Default()
{
    Shared& shared = GetShared();
    if (!shared.current)
        shared.current = shared.MakeDefault();
    return shared.current.Get();
}

int QORBindParameters::GetDefaultParams(QORParameterKind kind)
{
    return ValueOf(GetShared().defaults, kind);
}

QORIBindParameters* QORBindParameters::GetInSessionBindParameters()
{
    Shared& shared = GetShared();
    if (!shared.inSession) {
        shared.inSession = shared.MakeDefault();
        shared.inSession->m_values[SlotOf(LoadProhibited)] = 1;
    }
    return shared.inSession.Get();
}

void QORBindParameters::SetDefaultLoadProhibited(int value)
{
    Shared& shared = GetShared();
    shared.defaults[SlotOf(LoadProhibited)] = value;
    if (shared.current)
        shared.current->m_values = shared.defaults;
}

void QORBindParameters::ProhibitLoad()
{
    SetDefaultLoadProhibited(1);
}

void QORBindParameters::ResetDefault()
{
    SetDefaultLoadProhibited(ValueOf(GetShared().settings, LoadProhibited));
}

void QORBindParameters::RemoveAll()
{
    if (Shared* shared = Shared::instance) {
        shared->inSession.Reset();
        shared->current.Reset();
    }
}

QORIBindParameters_var QORBindParams()
{
    return QORIBindParameters_var::Adopt(new QORBindParameters);
}
