#pragma once

#include "varnholt/streams/loading_modes/QORITyxSwitchExits.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingModeAction.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

/// The entering actions that the switch exits of document types have widened. The loading modes share one object.
class QORTyxPatchedLoadingModeActions {
public:
    static std::shared_ptr<QORTyxPatchedLoadingModeActions> GetOrCreate();

    /// Null when the target's own action holds. The answer is kept, whatever it is.
    QORTyxLoadingModeAction* GetPatchedAction(const QORUnicodeString& lateType, const QORUnicodeString& role,
                                              const QORUnicodeString& source, const QORUnicodeString& target);
    /// For the end of a dictionary, whose definitions the actions name, while some of its modes are still held.
    void Forget();

private:
    using Names = std::pair<QORUnicodeString, QORUnicodeString>;
    struct NamesHash {
        std::size_t operator()(const Names& names) const
        {
            return static_cast<std::uint32_t>((names.first.ComputeHashKey() << 16) + names.second.ComputeHashKey());
        }
    };
    struct TypeRecord {
        QORITyxSwitchExits_var exits;
        std::unordered_map<Names, QORRef<QORTyxLoadingModeAction>, NamesHash> actionsByTransition;
    };

    std::unordered_map<Names, TypeRecord, NamesHash> m_recordsByTypeAndRole;
};
