#pragma once

#include "varnholt/platform/components/QORComponentId.h"

/// The clip cell of a space is the component that stands for the content of the clipboard.
class QORIxoClipServices {
public:
    /// Gives the space's one clip cell: S_OK when it is new, S_FALSE when it was there.
    [[nodiscard]] static HRESULT CreateVRIMClipCell(const QORProxySpace& space, QORComponentId& cell);
    /// The clip cell whose object `object` is; E_FAIL and null for any other object.
    [[nodiscard]] static HRESULT GetClipCell(const QORBaseUnknown* object, QORComponentId& cell);
    /// Tells that the clipboard's content is in this cell. E_INVALIDARG for any other component.
    [[nodiscard]] static HRESULT SetClipboardCell(const QORComponentId& cell);
    /// Ends the cell. S_FALSE for the null id and for any other component.
    [[nodiscard]] static HRESULT RemoveClipboardCell(const QORComponentId& cell);
    /// Empties the session's clipboard if its content is in a cell; S_FALSE when it is not.
    [[nodiscard]] static HRESULT FlushClipboard();
};
