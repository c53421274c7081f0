#include "varnholt/exchange/downgrade/QORITyxDownwardData.h"

#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/object/QORRef.h"

#include <string>
#include <unordered_map>

QORITyxDownwardData& QORTyxGetDownwardData(const char* name)
{
    static std::unordered_map<std::string, QORHandle<QORITyxDownwardData>> byName;
    QORHandle<QORITyxDownwardData>& data = byName[name];
    if (!data && FAILED(QORInstantiateComponent(name, data)))
        data = QORMakeRef<QORETyxDownwardData>();
    return *data;
}
