#pragma once

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/host/modeler/DataContainer.h"

#include <functional>
#include <utility>

namespace varnholt::test {

/// An application's container that runs an action when its document removes it.
class Tripwire : public host::DataContainer {
public:
    using DataContainer::DataContainer;
    std::function<void()> action;

private:
    void OnRemove() override { action(); }
};

/// Adds a tripwire to the document, after its other containers, so that it goes after them.
inline void AddTripwire(QORDocument& document, std::function<void()> action)
{
    host::DataContainer::DefineType<Tripwire>("Tripwire");
    static_cast<Tripwire*>(host::DataContainer::Create(document, "Tripwire", "wire"))->action = std::move(action);
}

}  // namespace varnholt::test
