/*
 * Manages at most one present clip cell for each space, with a flag on the space that tells
 * whether the clipboard's content is in it. A cell is created first, then marked as holding the
 * content; removing the cell or flushing the clipboard clears the mark.
 */
#include "varnholt/platform/components/QORIxoClipServices.h"

#include "varnholt/platform/components/QORIZogLinkServicesProvider.h"
#include "varnholt/platform/components/SpaceData.h"

using varnholt::ComponentData;
using varnholt::SpaceData;

namespace {

/// The space of which this is the present clip cell; else null.
SpaceData* SpaceOfCell(const QORComponentId& cell)
{
    SpaceData* const space = cell.GetProxySpace().Data();
    // Without the test for a present cell, a null simple component would equal the null `clipCell`
    // of a space that has none.
    return space && space->clipCell && space->clipCell == cell.GetSimple() ? space : nullptr;
}

}  // namespace

HRESULT QORIxoClipServices::CreateVRIMClipCell(const QORProxySpace& space, QORComponentId& cell)
{
    cell = {};
    SpaceData* const data = space.Data();
    if (!data || data->ended)
        return E_INVALIDARG;

    const bool isNew = !data->clipCell;
    if (isNew) {
        data->clipCell = &data->Reserve(varnholt::ProductStructure(space).NewIdentifier(PLMType_CoreRepReference));
        data->clipCell->Data().clipCell = true;
        data->clipCell->Data().stored = false;
    }
    cell.SetUsage(data->clipCell);
    return YesOrNo(isNew);
}

HRESULT QORIxoClipServices::GetClipCell(const QORBaseUnknown* object, QORComponentId& cell)
{
    const ComponentData* const component = ComponentData::OfObject(object);
    cell = component && component->clipCell ? component->Id() : QORComponentId();
    return cell ? S_OK : E_FAIL;
}

HRESULT QORIxoClipServices::SetClipboardCell(const QORComponentId& cell)
{
    SpaceData* const space = SpaceOfCell(cell);
    if (!space)
        return E_INVALIDARG;
    space->holdsClipboard = true;
    return S_OK;
}

HRESULT QORIxoClipServices::RemoveClipboardCell(const QORComponentId& cell)
{
    SpaceData* const space = SpaceOfCell(cell);
    if (!space)
        return S_FALSE;
    space->holdsClipboard = false;
    // The space forgets the cell before the cell leaves, so the next creation reserves a new one.
    std::exchange(space->clipCell, nullptr)->Data().Leave();
    return S_OK;
}

HRESULT QORIxoClipServices::FlushClipboard()
{
    bool inCell = false;
    // `|=` does not short-circuit, so the flag of every space is cleared, even after one was found
    // set. A second flush in a row therefore answers S_FALSE.
    for (const QORProxySpace& space : SpaceData::All())
        inCell |= std::exchange(space.Data()->holdsClipboard, false);

    const QORIZogLinkServicesProvider_var provider = varnholt::GetLinkServicesProvider();
    return inCell && provider ? provider->ResetClipboard() : S_FALSE;
}
