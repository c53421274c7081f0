#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorDefinition.h"

#include <vector>

/// What entering a loading mode unloads and loads.
class QORTyxLoadingModeAction : public QORQuvSharable {
public:
    using Definitions = std::vector<QORRef<QORTyxStreamDescriptorDefinition>>;

    enum class Selection {
        All = 0,   ///< Every stream descriptor of the component.
        List = 1,  ///< Those that match a definition of the action's list.
        Pick = 2,  ///< Those that the caller of the switch gives.
    };

    /// A list goes only with the selection `List`, and holds no definition twice. What is loaded is neither unloaded
    /// nor additional.
    QORTyxLoadingModeAction(QORUnicodeString name, Selection unloadSelection, Definitions toUnload,
                            Selection loadSelection, Definitions toLoad, Definitions additional = {});
    ~QORTyxLoadingModeAction() override;

    const QORUnicodeString& GetName() const { return m_name; }
    Selection SDsToUnloadSelectionMode() const { return m_unloadSelection; }
    Selection SDsToLoadSelectionMode() const { return m_loadSelection; }
    bool IsPickMode() const { return m_unloadSelection == Selection::Pick || m_loadSelection == Selection::Pick; }

    /// Each needs its selection to be `List`.
    const Definitions& GetSDsToUnload() const;
    const Definitions& GetSDsToLoad() const;
    /// The streams that are fetched along with those to load, for their documents to read.
    const Definitions& GetAdditionalUnitsForLoad() const;

    /// The document types to which the action applies; empty for all.
    const std::vector<QORUnicodeString>& GetLateTypes() const { return m_lateTypes; }
    void SetLateTypes(std::vector<QORUnicodeString> lateTypes) { m_lateTypes = std::move(lateTypes); }

private:
    QORUnicodeString m_name;
    Selection m_unloadSelection;
    Selection m_loadSelection;
    Definitions m_toUnload;
    Definitions m_toLoad;
    Definitions m_additional;
    std::vector<QORUnicodeString> m_lateTypes;
};
