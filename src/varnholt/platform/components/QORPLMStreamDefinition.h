#pragma once

#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORQuvKeyString.h"
#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/platform/vault/QORHovUrl.h"

#include <cstdint>
#include <optional>
#include <vector>

/// One stream of a representation, as a repository knows it.
class QORPLMStreamDefinition {
public:
    /// Without a secondary definition.
    QORPLMStreamDefinition(QORQuvKeyString format, QORUnicodeString role, QORUnicodeString persistencyName);
    QORPLMStreamDefinition(QORQuvKeyString format, QORUnicodeString role, QORUnicodeString lateType,
                           QORUnicodeString persistencyType, QORUnicodeString persistencyName, int synchroStamp);

    [[nodiscard]] HRESULT GetPrimaryDefinition(QORQuvKeyString& format, QORUnicodeString& role,
                                               QORUnicodeString& persistencyName) const;
    /// S_FALSE, and nothing written, when there is none.
    [[nodiscard]] HRESULT GetSecondaryDefinition(QORUnicodeString& persistencyType, QORUnicodeString& lateType,
                                                 int& synchroStamp) const;

    void SetStreamAccess(QORHovUrl url, int stamp);
    [[nodiscard]] HRESULT GetStreamAccess(QORHovUrl& url, int& stamp) const;

    /// The mark of the authoring stream from which this one was made.
    void SetAuthoringMark(int stamp, QORUnicodeString md5);
    /// E_FAIL when there is no mark.
    [[nodiscard]] HRESULT HasAuthoringMarkStamp(int& stamp) const;
    /// An empty text when there is no mark.
    [[nodiscard]] HRESULT GetAuthoringMarkStampAsMD5(QORUnicodeString& md5) const;

private:
    struct Secondary {
        QORUnicodeString persistencyType;
        QORUnicodeString lateType;
        int synchroStamp;
    };

    QORQuvKeyString m_format;
    QORUnicodeString m_role;
    QORUnicodeString m_persistencyName;
    std::optional<Secondary> m_secondary;
    QORHovUrl m_url;
    int m_stamp = 0;
    std::optional<int> m_markStamp;
    QORUnicodeString m_markMD5;
};

using QORPLMStreamDefinitionList = std::vector<QORPLMStreamDefinition>;

enum class QORPLMStreamingType { Save = 0, LocalSave = 1, Duplicate = 2, Unload = 3, Cloning = 4, Other = 5 };

/// Why, and in which transaction, the streams of a component are written.
class QORPLMStreamingContext {
public:
    QORPLMStreamingContext(QORPLMStreamingType type, const QORUuid& transaction)
        : m_type(type)
        , m_transaction(transaction)
    {
    }

    QORPLMStreamingType GetTransactionType() const { return m_type; }
    const QORUuid& GetTransactionUuid() const { return m_transaction; }

private:
    QORPLMStreamingType m_type;
    QORUuid m_transaction;
};

class QORPLMStreamingResult {
public:
    void RegisterStreamed(QORPLMStreamDefinition definition) { m_streamed.push_back(std::move(definition)); }
    const QORPLMStreamDefinitionList& GetStreamed() const { return m_streamed; }

private:
    QORPLMStreamDefinitionList m_streamed;
};
