#pragma once

#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>
#include <utility>

/// Values up to 9.
enum class WixTransactionStatus : std::uint32_t {
    WIXUNDO_T_NOSTATUS = 0,
    WIXUNDO_T_SPECIALSTEP = 1,
    WIXUNDO_T_UNDONE = 2,
    WIXUNDO_T_CONCATENATED = 3,
    WIXUNDO_T_OPENED = 7,   ///< set on every transaction that a command opens
    WIXUNDO_T_CRASHED = 8,  ///< a memento failed while the transaction was undone or redone
    WIXUNDO_T_CLOSEDTRANSACTION = 9,
};
using enum WixTransactionStatus;

// The application gives these their meaning: values up to 8, 7 and 8.
enum class WixCommandTransactionType : std::uint32_t { None = 0, Initial = 1 };
enum class WixCommandBehaviorType : std::uint32_t { None = 0 };
enum class WixCommandRequestType : std::uint32_t { None = 0 };

/// Describes a command and its transaction: a name and four sets of bits, one for each enumeration above.
/// The value 0 is no bit; a value out of range breaks the contract.
class WixUndoRedoContext {
public:
    WixUndoRedoContext() = default;
    explicit WixUndoRedoContext(QORUnicodeString commandName)
        : m_commandName(std::move(commandName))
    {
    }

    /// These two give false for the value 0.
    bool SetBit(auto value)
    {
        m_bits |= BitOf(value);
        return BitOf(value) != 0;
    }

    bool UnsetBit(auto value)
    {
        m_bits &= ~BitOf(value);
        return BitOf(value) != 0;
    }

    bool BitValuated(auto value) const { return (m_bits & BitOf(value)) != 0; }

    /// Becomes a copy of the other.
    void Init(const WixUndoRedoContext& other) { *this = other; }

    const QORUnicodeString& GetCommandName() const { return m_commandName; }
    void SetCommandName(QORUnicodeString name) { m_commandName = std::move(name); }

private:
    static std::uint32_t BitOf(WixTransactionStatus value);
    static std::uint32_t BitOf(WixCommandTransactionType value);
    static std::uint32_t BitOf(WixCommandBehaviorType value);
    static std::uint32_t BitOf(WixCommandRequestType value);

    std::uint32_t m_bits = 0;
    QORUnicodeString m_commandName;
};
