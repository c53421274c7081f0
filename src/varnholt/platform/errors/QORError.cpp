/*
 * Carries an error from the place that raises it to the one that shows it, also across calls that
 * return only an HRESULT. The texts start from a key and a catalog, given directly or found by
 * identifier in the class's table, and go through QORMsgCatalog, with a fallback built from the
 * parameters. For result codes, one counted error is kept per thread, and a numbered code leads
 * back to it until the next call of QORSetLastError.
 */
#include "varnholt/platform/errors/QORError.h"

#include "varnholt/platform/object/QORHandle.h"
#include "varnholt/platform/object/Registration.h"

#include <cstdint>
#include <utility>

QOR_DEFINE_CLASS(QORError);
QOR_DEFINE_CLASS(QORInternalError);
QOR_DEFINE_CLASS(QORInputError);

namespace {

/// A family of failure codes that nothing else uses; the low 16 bits count the errors kept.
constexpr std::uint32_t kKeptErrorCodes = 0xA0E00000;

struct LastError {
    QORRef<QORError> error;
    std::uint16_t serial = 0;

    // The serial has 16 bits and so cannot reach into the family bits: a serial of 3 makes
    // 0xA0E00003.
    [[nodiscard]] HRESULT Code() const { return MakeResult(kKeptErrorCodes | serial); }
};

// Error and serial belong to one thread, so a code has to be looked up on the thread that received
// it.
thread_local LastError lastError;

QORUnicodeString Join(const QORMessageParameters& parameters, const char* separator)
{
    std::string text;
    for (std::size_t i = 0; i < parameters.size(); ++i)
        text += (i == 0 ? "" : separator) + parameters[i].ToStdString();
    return QORUnicodeString(text);
}

}  // namespace

QORError::QORError(unsigned id)
    : m_content{.id = id}
{
}

QORError::QORError(unsigned id, std::string_view key, std::string_view catalog)
    : m_content{.id = id, .key = std::string(key), .catalog = std::string(catalog)}
{
}

QORError::QORError(std::string_view key, std::string_view catalog)
    : QORError(0, key, catalog)
{
}

QORError::QORError(const QORError& other)
    : QORBaseUnknown(other)
    , m_content(other.m_content)
{
}

QORError& QORError::operator=(const QORError& other)
{
    // Only the content is taken over; the base part, with this object's own count, stays as it
    // was.
    m_content = other.m_content;
    return *this;
}

QORRef<QORError> QORError::CloneSelf() const
{
    return QORMakeRef<QORError>(*this);
}

void QORError::Raise() const
{
    // A throw copies by static type, so a derived class needs its own override, which
    // QOR_ERROR_CLASS supplies; with this one it would be cut down to a QORError.
    throw *this;
}

std::span<const QORErrorDescription> QORError::GetErrorTable() const
{
    return {};
}

QORError& QORError::Setup(const char* file, int line)
{
    m_content.file = file ? file : "";
    m_content.line = line;
    return *this;
}

void QORError::Throw(const char* file, int line)
{
    Setup(file, line).Raise();
    __builtin_unreachable();  // the compiler does not trust [[noreturn]] through a virtual call
}

const QORErrorDescription* QORError::FindDescription() const
{
    // A key given to the constructor wins; the table is searched only without one, and the first
    // row with the identifier counts.
    if (m_content.key.empty()) {
        for (const QORErrorDescription& description : GetErrorTable()) {
            if (description.id == m_content.id)
                return &description;
        }
    }
    return nullptr;
}

const char* QORError::GetMsgId() const
{
    const QORErrorDescription* description = FindDescription();
    return description ? description->key : m_content.key.c_str();
}

const char* QORError::GetMsgCatalog() const
{
    const QORErrorDescription* description = FindDescription();
    return description ? description->catalog : m_content.catalog.c_str();
}

bool QORError::HasNLSMessage() const
{
    return QORMsgCatalog::HasMessage(GetMsgCatalog(), GetMsgId());
}

QORUnicodeString QORError::GetNLSMessage() const
{
    const QORMessageParameters& parameters = GetNLSParametersArray();
    if (HasNLSMessage())
        return QORMsgCatalog::BuildMessage(GetMsgCatalog(), GetMsgId(), parameters);

    // Key K with parameters a and b gives "K: a, b"; identifier 7 with neither key nor table row
    // gives "Error 7".
    std::string text = *GetMsgId() ? GetMsgId() : "Error " + std::to_string(GetId());
    if (!parameters.empty())
        text += ": " + Join(parameters, ", ").ToStdString();
    return QORUnicodeString(text);
}

QORUnicodeString QORError::BuildText(QORErrorText text, std::string_view keySuffix) const
{
    const QORMessageParameters& parameters = GetNLSParametersArray(text);
    // For the advice, the key "NullHandle" becomes "NullHandle.Advice".
    const std::string key = std::string(GetMsgId()).append(keySuffix);
    return QORMsgCatalog::BuildMessage(GetMsgCatalog(), key, parameters, Join(parameters, "\n"));
}

QORUnicodeString QORError::GetNLSDiagnostic() const
{
    return BuildText(QORErrorText::Diagnostic, ".Diagnostic");
}

QORUnicodeString QORError::GetNLSAdvice() const
{
    return BuildText(QORErrorText::Advice, ".Advice");
}

void QORError::SetNLSParameters(QORMessageParameters parameters)
{
    m_content.parameters[static_cast<std::size_t>(QORErrorText::Message)] = std::move(parameters);
}

void QORError::SetNLSDiagnosticParams(QORMessageParameters parameters)
{
    m_content.parameters[static_cast<std::size_t>(QORErrorText::Diagnostic)] = std::move(parameters);
}

void QORError::SetNLSAdviceParams(QORMessageParameters parameters)
{
    m_content.parameters[static_cast<std::size_t>(QORErrorText::Advice)] = std::move(parameters);
}

const QORMessageParameters& QORError::GetNLSParametersArray(QORErrorText text) const
{
    return m_content.parameters[static_cast<std::size_t>(text)];
}

HRESULT QORError::GetReturn() const
{
    // This object may be a local or a thrown one that ends before the code is looked up, so a
    // counted clone is kept instead.
    return QORSetLastError(CloneSelf());
}

HRESULT QORError::QORSetLastError(QORRef<QORError> error)
{
    lastError.error = std::move(error);
    // Counted even when null is stored, so that the code given just before no longer matches.
    ++lastError.serial;
    return lastError.error ? lastError.Code() : S_OK;
}

QORRef<QORError> QORError::QORGetLastError(HRESULT code)
{
    return code == lastError.Code() ? lastError.error : QORRef<QORError>();
}

QORRef<QORError> QORError::QORGetLastError()
{
    return lastError.error;
}

void QORBaseUnknown_var::ThrowErrorNullVar()
{
    throw QORInternalError("NullHandle", "QORFoundation");
}
