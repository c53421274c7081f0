/*
 * Compares stream descriptors with what the repository holds and removes the current ones from the
 * caller's set. Descriptors are grouped by component and by component kind, so that each kind
 * needs one query. What stays in the set is outdated, unknown to the repository, or has no
 * identifier to ask about. Callers therefore read the remainder as the streams they must not use.
 */
#include "varnholt/loading/stream_reading/DatabaseCheck.h"

#include "varnholt/base/diagnostics/QORTyxTestHooks.h"
#include "varnholt/loading/services/QORTyxPLMStreamDescriptorBridge.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/identifiers/QORPLMTypeH.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

#include <algorithm>
#include <unordered_map>

namespace {

using Kind = QORTyxPLMStreamDescriptorBridge::ComponentKind;
using SD = QORTyxStreamDescriptorObjectImpl;

/// The descriptors of the components of one kind.
struct Question {
    Kind kind;
    std::vector<QORPLMID> identifiers;
    std::unordered_map<QORPLMID, std::vector<SD*>> descriptors;

    void Add(const QORPLMID& identifier, SD* descriptor)
    {
        // The lookup creates an empty list for a new component, so emptiness shows that its
        // identifier is not yet in the question. Three descriptors of one component give one
        // identifier and three pointers.
        std::vector<SD*>& ofComponent = descriptors[identifier];
        if (ofComponent.empty())
            identifiers.push_back(identifier);
        ofComponent.push_back(descriptor);
    }
};

bool IsSnapshotOfIteration(const QORComponentId& component)
{
    if (component.IsSpaceCategoryMatching(QORPLMSpaceCategory::Remote) != S_OK)
        return false;
    std::vector<QORPLMTypeH> extensions;
    // None for none.
    static_cast<void>(QORIComponentSafeAccess::ListExtensions(component.GetObjectInSession(), extensions));
    return std::ranges::find(extensions, QORPLMTypeH("ItfSnapshotOfIteration")) != extensions.end();
}

bool IsUpToDate(const SD& descriptor, const QORTyxDBSDs& record)
{
    for (const QORTyxStreamDescriptorQualifiers& stored : record.descriptors) {
        // The first stored stream with the same key decides. Stamps are compared for equality, not
        // order: against a local stamp of 8, a stored 7 and a stored 9 both mean outdated.
        if (stored.GetKey() == descriptor.GetKey())
            return stored.GetObjectQualifiers().GetWatermarkStamp() == descriptor.GetModificationStatus().lastStream;
    }
    // The repository holds no stream under this key, so the descriptor stays in the set.
    return false;
}

void Ask(QORTyxPLMStreamDescriptorBridge& bridge, const Question& question, QORQuvSet<SD*>& outdated)
{
    if (question.identifiers.empty())
        return;
    for (const QORRef<QORTyxDBSDs>& record : bridge.QuerySDs(question.identifiers, question.kind)) {
        const auto asked = question.descriptors.find(record->identifier);
        // A record for an identifier that was not in the question is logged and skipped; the other
        // records still count.
        if (asked == question.descriptors.end()) {
            QORSysLogAbend("Invalid PLIMD returned by server");
            continue;
        }
        for (SD* descriptor : asked->second) {
            if (IsUpToDate(*descriptor, *record))
                outdated.Remove(descriptor);
        }
    }
}

}  // namespace

void QORTyxCheckSDsAgainstDatabase(QORQuvSet<SD*>& descriptors)
{
    QORTyxPLMStreamDescriptorBridge* const bridge = QORTyxGetPLMStreamDescriptorBridge();
    if (!bridge)
        return;

    const QORTyxTestHooksStruct* const hooks = QORTyxTestHooksStruct::Find();
    Question ordinary{Kind::Ordinary};
    Question snapshots{Kind::SnapshotOfIteration};
    for (SD* descriptor : descriptors) {
        const QORComponentId& component = descriptor->GetComponentId();
        const QORPLMID identifier = component.GetPLMID();
        if (!identifier) {
            QORSysLogAbend("QORComponentId::GetPLMID failed");
            // Skipped here, the descriptor is in neither question and so remains in the set.
            continue;
        }
        if (hooks && hooks->OnDatabaseQuery)
            hooks->OnDatabaseQuery(identifier);
        (IsSnapshotOfIteration(component) ? snapshots : ordinary).Add(identifier, descriptor);
    }
    // The questions are put after the loop above has ended, because Ask removes elements from the
    // set which that loop walks.
    Ask(*bridge, ordinary, descriptors);
    Ask(*bridge, snapshots, descriptors);
}
