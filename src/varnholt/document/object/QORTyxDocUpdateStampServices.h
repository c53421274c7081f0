#pragma once

#include "varnholt/platform/object/Result.h"

#include <cstdint>

class QORDocument;

/// The update stamp counts a document's modifications since its last save: the document is dirty while it is not 0.
///
/// Every operation gives E_FAIL for a null or removed document. A touch gives S_FALSE, and does nothing, while the
/// document's stamp storage is off or a PLM persistence context runs. `descriptorFlag` is only handed on to the
/// document's stream descriptor.
class QORTyxDocUpdateStampServices {
public:
    /// A touch that undo takes back. `touched` is 1 when the touch answered S_OK, else 0.
    [[nodiscard]] static HRESULT TouchUpdateStamp(QORDocument* document, unsigned char& touched,
                                                  bool descriptorFlag = true);
    /// A touch by the undo engine itself, which keeps the previous stamp.
    [[nodiscard]] static HRESULT TouchUpdateStamp(QORDocument* document, std::uint32_t& previousStamp,
                                                  bool descriptorFlag = true);
    /// A touch that no undo takes back: the document stays dirty when the changes before it are undone.
    [[nodiscard]] static HRESULT TouchNonUndoableUpdateStamp(QORDocument* document, bool descriptorFlag = true);

    /// Makes the document clean.
    [[nodiscard]] static HRESULT RegisterUpdateStampOnSave(QORDocument* document);
    [[nodiscard]] static HRESULT SwapUpdateStamp(QORDocument* document, std::uint32_t newStamp,
                                                 std::uint32_t& previousStamp);

    /// Deactivations nest. An activation gives S_FALSE while an outer one remains, and E_FAIL when there was none.
    [[nodiscard]] static HRESULT DeactivateUpdateStampStorage(QORDocument* document);
    [[nodiscard]] static HRESULT ActivateUpdateStampStorage(QORDocument* document);

    /// Whether recorded modifications make any document of the session dirty. These nest too.
    [[nodiscard]] static HRESULT GloballyDeactivateUpdateStampStorage();
    [[nodiscard]] static HRESULT GloballyActivateUpdateStampStorage();

    /// The older dirty-status mode, in which the four switches above do nothing.
    static int GWINPhase1();
    [[nodiscard]] static HRESULT IsOldDocDirtyStatusOn(int& on);
};
