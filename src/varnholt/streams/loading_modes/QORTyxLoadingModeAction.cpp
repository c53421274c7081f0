/*
 * Takes over the three definition lists of an action and guards their consistency. The constructor
 * stores the lists and asserts that they agree with the two selections and with each other. The
 * list getters assert the selection once more, so a caller has to look at the selection mode
 * before it asks for a list.
 */
#include "varnholt/streams/loading_modes/QORTyxLoadingModeAction.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorDefinition.h"

#include <algorithm>

namespace {

using Definitions = QORTyxLoadingModeAction::Definitions;

// Counts by a linear scan for each entry, which suits short lists. A list {A, B, A} fails at its
// first entry, since A counts 2; an empty `excluded` leaves just the check for duplicates.
void CheckList(const Definitions& list, const Definitions& excluded)
{
    for (const auto& definition : list) {
        QOR_ASSERT_TEXT(std::ranges::count(list, definition) == 1, "pos2 == pos1");
        QOR_ASSERT_TEXT(std::ranges::count(excluded, definition) == 0, "pos2 == 0");
    }
}

}  // namespace

QORTyxLoadingModeAction::QORTyxLoadingModeAction(QORUnicodeString name, Selection unloadSelection, Definitions toUnload,
                                                 Selection loadSelection, Definitions toLoad, Definitions additional)
    : m_name(std::move(name))
    , m_unloadSelection(unloadSelection)
    , m_loadSelection(loadSelection)
    , m_toUnload(std::move(toUnload))
    , m_toLoad(std::move(toLoad))
    , m_additional(std::move(additional))
{
    // The parameters have been moved from by now, so the checks must read the members.
    QOR_ASSERT_TEXT(m_unloadSelection == Selection::List || m_toUnload.empty(),
                    "_SDsToUnloadSelectionMode == List || _LstUnitsToUnload.Size()==0");
    QOR_ASSERT_TEXT(m_loadSelection == Selection::List || m_toLoad.empty(),
                    "_SDsToLoadSelectionMode == List || _LstUnitsToLoad.Size()==0");
    QOR_ASSERT_TEXT(m_loadSelection == Selection::List || m_additional.empty(),
                    "_SDsToLoadSelectionMode == List || _LstAdditionalUnitsForLoad.Size()==0");
    CheckList(m_toUnload, {});
    CheckList(m_toLoad, m_toUnload);
    CheckList(m_additional, m_toLoad);
}

QORTyxLoadingModeAction::~QORTyxLoadingModeAction() = default;

const Definitions& QORTyxLoadingModeAction::GetSDsToUnload() const
{
    QOR_ASSERT_TEXT(m_unloadSelection == Selection::List, "_SDsToUnloadSelectionMode == List");
    return m_toUnload;
}

const Definitions& QORTyxLoadingModeAction::GetSDsToLoad() const
{
    QOR_ASSERT_TEXT(m_loadSelection == Selection::List, "_SDsToLoadSelectionMode == List");
    return m_toLoad;
}

const Definitions& QORTyxLoadingModeAction::GetAdditionalUnitsForLoad() const
{
    QOR_ASSERT_TEXT(m_loadSelection == Selection::List, "_SDsToLoadSelectionMode == List");
    return m_additional;
}
