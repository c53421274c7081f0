/*
 * Works out which kind of complementary data describes a link name and which identifier the name
 * points to. The entry functions check the arguments and start an analysis at depth 0. Run
 * classifies the name, lets the checker judge the outcome and only then hands out the holder; a
 * path sends its steps back through Run one level deeper. The mode decides whether identifiers are
 * looked for and whether records are made.
 */
#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/naming/linkables/ComponentLinkables.h"
#include "varnholt/naming/names/QORLinkName.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/relations/complementary_data/CDataRecords.h"
#include "varnholt/relations/complementary_data/CData_ComplexName.h"
#include "varnholt/relations/rules/QORLinkNamePLMChecker.h"
#include "varnholt/virtual_objects/paths/QORPrivateServicesForVO.h"

#include <utility>
#include <vector>

namespace {

using Holder = QORRef<CData_LinkName>;
using InitMode = CData_LinkName::InitMode;

// Failures of GetDocumentPLMID that FindComponentOfDocument tells apart. The first is refused with
// its own message, the second falls back to the complete name, and the third passes when unloaded
// components are accepted or no identifier is wanted.
constexpr HRESULT kNotAPLMDocument = MakeResult(0x80040A70);
constexpr HRESULT kNoIdentifierText = MakeResult(0x80040A71);
constexpr HRESULT kComponentNotInSession = MakeResult(0x80040A72);

[[nodiscard]] HRESULT Refuse(const char* reason, const QORLinkName& name)
{
    QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Usage, reason, "0", name);
    return E_FAIL;
}

/// Decides the kind of a name and of the steps in it, and finds their targets.
class Analysis {
public:
    Analysis(const QORComponentId& pointing, InitMode mode, QORLinkNamePLMChecker* checker, bool acceptUnloaded)
        : m_pointing(pointing)
        , m_mode(mode)
        , m_checker(mode == InitMode::Complete ? nullptr : checker)
        , m_acceptUnloaded(acceptUnloaded)
    {
    }

    // The checker sees the steps of a path one by one and then the path itself, because
    // ClassifyPath calls this for its steps. Its result replaces that of the classification, also
    // an S_FALSE. When it refuses, `target` may already be filled, so the result has to be looked
    // at first.
    [[nodiscard]] HRESULT Run(const QORLinkName& name, QORPLMID& target, Holder& holder, unsigned depth) const
    {
        Holder made;
        HRESULT result = Classify(name, target, made, depth);
        if (SUCCEEDED(result) && m_checker)
            result = m_checker->SimpleLinkNameAnalysis(name, *made, target);
        holder = SUCCEEDED(result) ? made : nullptr;
        return result;
    }

private:
    bool FindsTargets() const { return m_mode != InitMode::ComplementaryWithoutExtractingPLMID; }

    // For `PLMIDOnly` the arguments are left unused and the holder carries the kind alone.
    template <class Record, class... Arguments>
    Holder Make(CData_LinkName::Kind kind, Arguments&&... arguments) const
    {
        if (m_mode == InitMode::PLMIDOnly)
            return QORMakeRef<CData_LinkName>(kind);
        return QORMakeRef<CData_LinkName>(kind, std::make_unique<Record>(std::forward<Arguments>(arguments)...));
    }

    [[nodiscard]] HRESULT Classify(const QORLinkName& name, QORPLMID& target, Holder& holder, unsigned depth) const
    {
        const QORLocatorType locator = name.GetLocatorType();
        // Paths come before the test for `Complete`, so in that mode too a path becomes a
        // ComplexName, while a step that is no path becomes a CompleteName.
        if (locator == QORLocatorType::VirtualObject)
            return ClassifyPath(name, target, holder, depth);
        if (m_mode == InitMode::Complete) {
            holder = Make<CData_CompleteName>(CData_LinkName::CompleteName, name);
            return S_OK;
        }
        if (locator == QORLocatorType::PlmId) {
            if (FindsTargets() && FAILED(QORPLMPrivateToolBox::GetPLMIDFromSequence(name.GetUUID(), target)))
                return Refuse("The UUID of the link name is not a PLMId !!!", name);
            holder = Make<CData_PLMUUID>(CData_LinkName::PLMUUID, name);
            return S_OK;
        }

        // S_FALSE is returned to the caller along with a holder: a native name whose document
        // belongs to no component gives a CompleteName and leaves `target` empty. As a step of a
        // path it does not show, since ClassifyPath answers S_OK.
        const HRESULT result = FindComponentOfDocument(name, target);
        QOR_RETURN_IF_FAILED(result);
        if (result == S_FALSE)
            holder = Make<CData_CompleteName>(CData_LinkName::CompleteName, name);
        else if (locator == QORLocatorType::Native)
            holder = Make<CData_PLMDocId_ZYREX>(CData_LinkName::PLMDocId_ZYREX, name);
        else if (locator == QORLocatorType::Generic)
            holder = Make<CData_PLMDocId_GenericLocate>(CData_LinkName::PLMDocId_GenericLocate, name);
        else
            holder = Make<CData_PLMDocId_Unknown>(CData_LinkName::PLMDocId_Unknown, name);
        return result;
    }

    /// S_FALSE when the pointed document belongs to no component.
    [[nodiscard]] HRESULT FindComponentOfDocument(const QORLinkName& name, QORPLMID& target) const
    {
        // Kept apart from `target`, which is written only once nothing can be refused any more.
        QORPLMID found;
        const HRESULT result = name.GetDocumentPLMID(m_pointing, found);
        if (result == S_FALSE || result == kNoIdentifierText)
            return S_FALSE;
        if (result == kNotAPLMDocument) {
            return Refuse("Link not complient with creation rules. Link is probably pointing an element which is not "
                          "belonging to a component !!!",
                          name);
        }
        if (FAILED(result) && result != kComponentNotInSession) {
            return Refuse(
                FindsTargets()
                    ? "Researching PLMId from docid is not possible. Docid content has to be checked seriously !!!"
                    : "Unknown error  !!!",
                name);
        }
        // Without a wanted identifier an unloaded component is no obstacle, so this return has to
        // precede the next test.
        if (!FindsTargets())
            return S_OK;
        if (result == kComponentNotInSession && !m_acceptUnloaded)
            return Refuse(
                "Researching PLMId from docid is not possible because associated relation is no more loaded !!!", name);

        // An unloaded component that was accepted also gets here, and its identifier must have
        // been filled in despite the failing result.
        QOR_ASSERT_TEXT(found, "!!oPLMId");
        target = std::move(found);
        return S_OK;
    }

    [[nodiscard]] HRESULT ClassifyPath(const QORLinkName& name, QORPLMID& target, Holder& holder, unsigned depth) const
    {
        // Paths at depths 0 to 15 pass; one at depth 16 is refused before its steps are unpacked,
        // which bounds the recursion through Run.
        QORListPtr<const QORLinkName> steps;
        if (depth >= CData_ComplexName::kDeepestNesting
            || FAILED(QORPrivateServicesForVO::GetListOfQORLinkNameFromRN(name.GetRn(), steps)) || steps.Size() == 0)
            return Refuse("The relative name of the link name is not a path of objects !!!", name);

        std::vector<CData_Entry> entries;
        QORListValQORPLMID path;
        for (const QORLinkName* step : steps) {
            QOR_ASSERT_TEXT(step, "LNaux");
            QORPLMID stepTarget;
            Holder stepHolder;
            QOR_RETURN_IF_FAILED(Run(*step, stepTarget, stepHolder, depth + 1));
            const auto position = static_cast<std::uint32_t>(entries.size() + 1);
            // When no identifiers are looked for, the position stands in for the level: three
            // steps get 1, 2 and 3.
            entries.push_back({FindsTargets() ? EnterInPath(stepTarget, path) : position, std::move(stepHolder)});
        }

        // The list stays empty when the mode finds no targets or no step has one, and `target` is
        // then left as it was.
        if (path.Size() > 0) {
            const HRESULT defined = target.DefineComplex(path);
            QOR_ASSERT_TEXT(SUCCEEDED(defined), "SUCCEEDED(RC)");
        }
        holder = Make<CData_ComplexName>(CData_LinkName::ComplexName, name, std::move(entries));
        return S_OK;
    }

    /// Gives the step's level. Steps that follow one another inside one component share it.
    static std::uint32_t EnterInPath(const QORPLMID& id, QORListValQORPLMID& path)
    {
        if (!id)
            return 0;
        // The list counts from 1, so the index Size() is the last entry, and the test for an empty
        // list must come first. Steps leading to A, A, B, nothing and B get the levels 1, 1, 2, 0
        // and 2. A further A would get 3, because only the last entry is compared.
        if (path.Size() == 0 || !id.IsEqual(path[path.Size()], QORPLMID::ComparisonMode::Physical))
            path.Append(id);
        return static_cast<std::uint32_t>(path.Size());
    }

    // A reference: the component must outlive the analysis.
    const QORComponentId& m_pointing;
    const InitMode m_mode;
    QORLinkNamePLMChecker* const m_checker;
    const bool m_acceptUnloaded;
};

}  // namespace

HRESULT CData_LinkName::AnalyseForComponent(const QORComponentId& pointing, const QORLinkName& name, InitMode mode,
                                            QORLinkNamePLMChecker* checker, QORPLMID& target, Holder& holder,
                                            bool acceptUnloaded)
{
    // Some successful outcomes leave `target` untouched, so an identifier already in it would pass
    // for a finding.
    if (target)
        return E_INVALIDARG;
    QOR_ASSERT_TEXT(!checker || mode != InitMode::ComplementaryWithoutExtractingPLMID,
                    "iInitMode != QORLinkNameCData::ComplementaryWithoutExtractingPLMID");
    return Analysis(pointing, mode, checker, acceptUnloaded).Run(name, target, holder, 0);
}

HRESULT CData_LinkName::Analyse(const QORLinkName& name, InitMode mode, QORLinkNamePLMChecker* checker,
                                QORPLMID& target, Holder& holder)
{
    return AnalyseForComponent(QORComponentId_Null, name, mode, checker, target, holder, false);
}
