#pragma once

#include "varnholt/platform/errors/QORMsgCatalog.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

enum class QORErrorType { Critical = 1, Error = 2, Warning = 3, Information = 4 };

/// The three texts of an error: what happened (KEY), why (KEY.Diagnostic) and what to do (KEY.Advice).
enum class QORErrorText { Message, Diagnostic, Advice };

/// A row of the table by which an error class may turn a bare identifier into a catalog entry.
struct QORErrorDescription {
    unsigned id;
    const char* key;
    const char* catalog;
};

/// First in the body of a class derived from `QORError`: gives it the constructors of its base and makes it clone and
/// throw as itself. Its source has `QOR_DEFINE_CLASS(Name);`.
#define QOR_ERROR_CLASS(Name, Base)                                                                                    \
public:                                                                                                                \
    using Base::Base;                                                                                                  \
    QORRef<QORError> CloneSelf() const override                                                                        \
    {                                                                                                                  \
        return QORMakeRef<Name>(*this);                                                                                \
    }                                                                                                                  \
    [[noreturn]] void Raise() const override                                                                           \
    {                                                                                                                  \
        throw *this;                                                                                                   \
    }                                                                                                                  \
    QOR_CLASS(Name, Base)

/// An error meant for the user: a key of a message catalog with parameters.
/// It is thrown by value and caught as `const QORError&`; `CloneSelf` gives one that may be kept and shared.
class QORError : public QORBaseUnknown {
    QOR_CLASS(QORError, QORBaseUnknown);

public:
    explicit QORError(unsigned id);
    QORError(unsigned id, std::string_view key, std::string_view catalog);
    QORError(std::string_view key, std::string_view catalog);
    /// The copy is a new object: it shares neither the count nor the extensions.
    QORError(const QORError& other);
    QORError& operator=(const QORError& other);

    virtual QORRef<QORError> CloneSelf() const;
    /// Throws a copy of the same class.
    [[noreturn]] virtual void Raise() const;
    /// Empty unless a class overrides it.
    virtual std::span<const QORErrorDescription> GetErrorTable() const;

    /// Notes where the error arose.
    QORError& Setup(const char* file, int line);
    /// `Setup`, then `Raise`.
    [[noreturn]] void Throw(const char* file, int line);
    const std::string& GetSourceFileName() const { return m_content.file; }
    int GetSourceLineNumber() const { return m_content.line; }

    unsigned GetId() const { return m_content.id; }
    /// The key. Never null.
    const char* GetMsgId() const;
    /// Never null.
    const char* GetMsgCatalog() const;

    QORErrorType GetInformationOnErrorType() const { return m_content.type; }
    void SetInformationOnErrorType(QORErrorType type) { m_content.type = type; }
    /// True for the types that are no mere warning or information.
    bool IsSevere() const { return m_content.type <= QORErrorType::Error; }

    /// E_FAIL until it is set.
    [[nodiscard]] HRESULT GetReturnCode() const { return m_content.returnCode; }
    void SetReturnCode(HRESULT code) { m_content.returnCode = code; }

    /// Whether the catalog has a message for the key.
    bool HasNLSMessage() const;
    /// Without a catalog text: the key, followed by the parameters.
    QORUnicodeString GetNLSMessage() const;
    /// These two give, without a catalog text, their parameters, a line each.
    QORUnicodeString GetNLSDiagnostic() const;
    QORUnicodeString GetNLSAdvice() const;

    void SetNLSParameters(QORMessageParameters parameters);
    void SetNLSDiagnosticParams(QORMessageParameters parameters);
    void SetNLSAdviceParams(QORMessageParameters parameters);
    const QORMessageParameters& GetNLSParametersArray(QORErrorText text = QORErrorText::Message) const;

    /// What the code that recorded the error said about the circumstances; it is not translated.
    const QORUnicodeString& GetContextText() const { return m_content.contextText; }
    void SetContextText(const QORUnicodeString& text) { m_content.contextText = text; }

    /// Keeps a copy as the thread's last error and gives a failure code that stands for it alone.
    [[nodiscard]] HRESULT GetReturn() const;
    /// Keeps the error itself in the same way; null forgets the last error and gives S_OK.
    [[nodiscard]] static HRESULT QORSetLastError(QORRef<QORError> error);
    /// The last error if `code` is the one that was given for it, else null.
    static QORRef<QORError> QORGetLastError(HRESULT code);
    /// The last error, whatever its code; may be null.
    static QORRef<QORError> QORGetLastError();

private:
    struct Content {
        unsigned id = 0;
        std::string key;
        std::string catalog;
        QORErrorType type = QORErrorType::Error;
        HRESULT returnCode = E_FAIL;
        std::array<QORMessageParameters, 3> parameters{};
        QORUnicodeString contextText{};
        std::string file;
        int line = 0;
    };

    const QORErrorDescription* FindDescription() const;
    QORUnicodeString BuildText(QORErrorText text, std::string_view keySuffix) const;

    Content m_content;
};

/// An error for which the program is to blame.
class QORInternalError : public QORError {
    QOR_ERROR_CLASS(QORInternalError, QORError);
};

/// An error for which the caller's or the user's input is to blame.
class QORInputError : public QORError {
    QOR_ERROR_CLASS(QORInputError, QORError);
};
