#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORQuvUTF8String.h"

#include <optional>
#include <string_view>

/// Gathers the text that a producer writes. Outside `StartMemory` and `Close`, its operations answer E_UNEXPECTED.
class QORQuvTextStream {
public:
    /// Starts over with an empty output.
    void StartMemory() { m_output.emplace(); }
    void Close() { m_output.reset(); }

    [[nodiscard]] HRESULT Write(std::string_view text)
    {
        if (!m_output)
            return E_UNEXPECTED;
        m_output->Append(text);
        return S_OK;
    }

    [[nodiscard]] HRESULT GetOutputUTF8(QORQuvUTF8String& text) const
    {
        if (!m_output)
            return E_UNEXPECTED;
        text = *m_output;
        return S_OK;
    }

private:
    std::optional<QORQuvUTF8String> m_output;
};
